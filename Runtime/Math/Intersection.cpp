/*
 * Tests boxes, spheres and segments against each other and against planes. The box-plane tests
 * share BoxOutsidePlane, and the frustum versions pass six planes to the general loops. Plane
 * rejection is conservative: a shape outside the frustum near an edge may still pass if no single
 * plane excludes it.
 */
#include "Runtime/Math/Intersection.h"

#include <cmath>

namespace
{
inline bool BoxOutsidePlane(const AABB& box, const Plane& p)
{
    const Vector3f& n = p.normal;
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    // The absolute terms are the box's reach along the normal, so this tests its farthest corner.
    // Centre x = -3, extent 1, normal (1, 0, 0) and distance 1 give -1: outside.
    return Dot(n, c) + p.distance + std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z < 0.0f;
}
} // namespace

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    // The negated comparison makes a NaN in either box count as no overlap.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBAABBStrict(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    return SqrDistancePointAABB(sphere.center, box) < sphere.radius * sphere.radius;
}

bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count)
{
    for (int k = 0; k < count; ++k)
        if (BoxOutsidePlane(box, planes[k]))
            return false;
    return true;
}

bool IntersectAABBFrustum(const AABB& box, const Plane planes[6])
{
    return IntersectAABBPlanes(box, planes, 6);
}

// The array must reach the highest set bit; planes at clear bits are not read.
bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, std::uint32_t mask)
{
    // Bits are visited from bit 0 while the bit value does not exceed the mask. A 64-bit walker
    // keeps the loop finite when bit 31 is set.
    int k = 0;
    for (std::uint64_t bit = 1; bit <= mask; bit <<= 1, ++k)
        if ((mask & bit) && BoxOutsidePlane(box, planes[k]))
            return false;
    return true;
}

bool IntersectSpherePlanes(const Vector3f& center, float radius, const Plane* planes, int count)
{
    for (int k = 0; k < count; ++k)
        if (Dot(planes[k].normal, center) + planes[k].distance + radius < 0.0f)
            return false;
    return true;
}

bool IntersectSphereFrustum(const Vector3f& center, float radius, const Plane planes[6])
{
    return IntersectSpherePlanes(center, radius, planes, 6);
}

bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& outPoint)
{
    const Vector3f delta = p1 - p0;
    const float denom = Dot(delta, plane.normal);
    if (std::fabs(denom) < 1e-6f)
        return false;
    // From y = 0 to y = 4 against normal (0, 1, 0) and distance -1, t is 0.25 and the point lies
    // at y = 1. On failure outPoint keeps its old value.
    const float t = (-Dot(p0, plane.normal) - plane.distance) / denom;
    if (t < 0.0f || t > 1.0f)
        return false;
    outPoint = p0 + delta * t;
    return true;
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return Magnitude(Cross(b - a, c - a)) * 0.5f;
}
