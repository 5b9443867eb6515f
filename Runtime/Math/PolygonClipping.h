#pragma once

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Matrix4x4f;
class MinMaxAABB;
struct Plane;

// Convex-polygon clipping and the shadow-volume helpers built on it. Polygon lists are a packed
// array of vertices plus one vertex count byte per polygon, polygon i's vertices following
// polygon i - 1's.

// Clips the polygon to the inner side of the plane (dot(normal, v) + d >= 0). Emits into `out`
// and sets outCount; every crossing point is also appended to `cap` (capCount is a running count
// the caller empties before a set of polygons is clipped by one plane). A polygon of 2 or fewer
// vertices gives 0. Returns outCount != 0. The caller provides room in out and cap.
bool ClipPolygonAgainstPlane(int count, const Vector3f* in, const Plane& plane,
                             std::uint8_t& outCount, Vector3f* out,
                             std::uint8_t& capCount, Vector3f* cap);

// Limits of the working buffers of ProjectedBoundsOfClippedPolygons.
enum
{
    kProjectedBoundsMaxPolygons = 64,
    kProjectedBoundsMaxVertices = 128,
};

// Clips each polygon to the plane and grows `bounds` by every surviving vertex projected
// through m (with the perspective divide; (0, 0, 0) when |w| is not above 1e-7); finally the
// x and y of bounds are clamped to -1..1. At most 64 polygons and 128 surviving vertices are
// handled: when the input would pass either bound, clipping stops before the polygon that does
// not fit, the vertices gathered so far still count, and the result is false. True when every
// polygon was handled.
bool ProjectedBoundsOfClippedPolygons(const Vector3f* vertices, const std::uint8_t* polygonVertexCounts,
                                      int polygonCount, const Plane& plane, const Matrix4x4f& m,
                                      MinMaxAABB& bounds);

// Clips the convex solid given by eight frustum corners to the box and appends, for every
// surviving vertex, the vertex and the point where the ray from it along -direction leaves the
// box (the vertex alone when the ray misses). Nothing is appended when no part of the solid lies
// in the box. Returns false, appending nothing, if the working buffers (128 polygons and 256
// vertices per pass, 256 crossing points) would overflow, which only a degenerate solid can do.
bool ClipFrustumToBoxAndExtrude(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
                                dynamic_array<Vector3f>& out);
