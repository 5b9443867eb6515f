#pragma once
// Render surface records: a colour or depth buffer backed by a GL texture (through its engine
// texture ID) or a GL renderbuffer. RenderSurfaceHandle points at one.

#include <cstdint>

struct RenderSurfaceBase
{
    std::int32_t textureID; // 0: renderbuffer-only surface
    std::int32_t width;
    std::int32_t height;
    std::int32_t samples;
    // Bit 1 (2): mip chain; bit 2 (4): sRGB colour; bit 3 (8): shadow-map compare; others carried.
    std::uint32_t flags;
    bool colorSurface;
    bool hasStencil;
    bool shouldDiscard;
    bool shouldClear;
};

typedef RenderSurfaceBase* RenderSurfaceHandle;

enum RenderSurfaceFlags
{
    kSurfaceCreateMipmap = 2,
    kSurfaceCreateSRGB = 4,
    kSurfaceCreateShadowmap = 8
};
