#pragma once

#include "Runtime/Math/Vector3.h"

// Plane of normal (a, b, c) and distance d. A point p is on the inner side when
// dot(normal, p) + d >= 0 (a point on the plane is inside) and outside when the sum is below 0.
struct Plane
{
    Vector3f normal;
    float distance;

    Plane() = default;
    constexpr Plane(float a, float b, float c, float d) : normal(a, b, c), distance(d) {}
    constexpr Plane(const Vector3f& n, float d) : normal(n), distance(d) {}

    const Vector3f& GetNormal() const { return normal; }
    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
    // Plane through `point` whose inner side faces along `n` (n of unit length).
    void SetNormalAndPosition(const Vector3f& n, const Vector3f& point)
    {
        normal = n;
        distance = -Dot(n, point);
    }
};

static_assert(sizeof(Plane) == 16, "Plane is four floats");
