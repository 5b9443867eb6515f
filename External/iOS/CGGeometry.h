#pragma once
// Plain geometry values of the platform, in points unless a caller says pixels.

struct CGSize
{
    float width = 0;
    float height = 0;
};

struct CGPoint
{
    float x = 0;
    float y = 0;
};

struct CGRect
{
    CGPoint origin;
    CGSize size;
};
