/*
 * `Sphere{}` zeroes centre and radius; a plain declaration leaves both unset, and nothing checks
 * the radius.
 */
#pragma once

#include "Runtime/Math/Vector3.h"

// Sphere of centre and radius.
struct Sphere
{
    Vector3f center;
    float radius;

    Sphere() = default;
    constexpr Sphere(const Vector3f& c, float r) : center(c), radius(r) {}
};

static_assert(sizeof(Sphere) == 16, "Sphere is four floats");
