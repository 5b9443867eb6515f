#pragma once

#include <cstdint>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Sphere.h"

// Culling and overlap tests. Plane sets keep the side their normals point to (into the frustum
// for a camera's six planes); the tests stop at the first rejecting plane.

// |a.centre - b.centre| <= a.extent + b.extent on every axis (touching boxes overlap).
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// The same with < (touching boxes do not overlap).
bool IntersectAABBAABBStrict(const AABB& a, const AABB& b);
// Squared distance from the sphere's centre to the box below radius squared.
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);
// False at the first plane that has the whole box outside; true otherwise (and for count 0).
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count);
bool IntersectAABBFrustum(const AABB& box, const Plane planes[6]);
// As IntersectAABBPlanes, testing plane k only when bit k of the mask is set.
bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, std::uint32_t mask);
// False at the first plane with dot(normal, centre) + d + radius < 0 (unit normals).
bool IntersectSpherePlanes(const Vector3f& center, float radius, const Plane* planes, int count);
bool IntersectSphereFrustum(const Vector3f& center, float radius, const Plane planes[6]);
// Point where the segment p0-p1 crosses the plane; false when it does not, or when the segment
// runs parallel to the plane (|dot(p1 - p0, normal)| < 1e-6).
bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& outPoint);
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);
