#pragma once
// Small vector helpers on float triples (x, y, z; y up; "2D" means the x-z plane), shared by the
// navigation queries and the crowd. Triples are plain arrays because the tile records store them
// that way; the queries read them in place.

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace nav
{
inline float Sqr(float a) { return a * a; }
inline float Min(float a, float b) { return a < b ? a : b; }
inline float Max(float a, float b) { return a > b ? a : b; }
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

inline void Copy(float* d, const float* s) { d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; }
inline void Set(float* d, float x, float y, float z) { d[0] = x; d[1] = y; d[2] = z; }
inline void Add(float* d, const float* a, const float* b) { d[0] = a[0] + b[0]; d[1] = a[1] + b[1]; d[2] = a[2] + b[2]; }
inline void Sub(float* d, const float* a, const float* b) { d[0] = a[0] - b[0]; d[1] = a[1] - b[1]; d[2] = a[2] - b[2]; }
inline void Scale(float* d, const float* a, float s) { d[0] = a[0] * s; d[1] = a[1] * s; d[2] = a[2] * s; }
// d = a + b * s
inline void Mad(float* d, const float* a, const float* b, float s)
{
    d[0] = a[0] + b[0] * s; d[1] = a[1] + b[1] * s; d[2] = a[2] + b[2] * s;
}
inline void Lerp(float* d, const float* a, const float* b, float t)
{
    d[0] = a[0] + (b[0] - a[0]) * t; d[1] = a[1] + (b[1] - a[1]) * t; d[2] = a[2] + (b[2] - a[2]) * t;
}
inline void Min3(float* mn, const float* v) { mn[0] = Min(mn[0], v[0]); mn[1] = Min(mn[1], v[1]); mn[2] = Min(mn[2], v[2]); }
inline void Max3(float* mx, const float* v) { mx[0] = Max(mx[0], v[0]); mx[1] = Max(mx[1], v[1]); mx[2] = Max(mx[2], v[2]); }
inline float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline float Dot2D(const float* a, const float* b) { return a[0] * b[0] + a[2] * b[2]; }
inline float LengthSqr(const float* v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }
inline float Length(const float* v) { return std::sqrt(LengthSqr(v)); }
inline float Length2DSqr(const float* v) { return v[0] * v[0] + v[2] * v[2]; }
inline float Length2D(const float* v) { return std::sqrt(Length2DSqr(v)); }
inline float DistSqr(const float* a, const float* b) { return Sqr(b[0] - a[0]) + Sqr(b[1] - a[1]) + Sqr(b[2] - a[2]); }
inline float Dist(const float* a, const float* b) { return std::sqrt(DistSqr(a, b)); }
inline float Dist2DSqr(const float* a, const float* b) { return Sqr(b[0] - a[0]) + Sqr(b[2] - a[2]); }
inline float Dist2D(const float* a, const float* b) { return std::sqrt(Dist2DSqr(a, b)); }
inline void Normalize(float* v)
{
    const float length = Length(v);
    if (length > 0.0f)
        Scale(v, v, 1.0f / length);
}
// Points closer than 1/16384 are the same point.
inline bool Equal(const float* a, const float* b) { return DistSqr(a, b) < Sqr(1.0f / 16384.0f); }
inline bool IsFinite3(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// Twice the signed area of (a, b, c) in the x-z plane, positive when c lies to the right of a->b
// as the navigation mesh's polygons are wound (clockwise seen from above).
inline float TriArea2D(const float* a, const float* b, const float* c)
{
    const float abx = b[0] - a[0], abz = b[2] - a[2];
    const float acx = c[0] - a[0], acz = c[2] - a[2];
    return acx * abz - abx * acz;
}

// Squared planar distance from pt to segment p-q; t receives the segment parameter.
float DistancePtSegSqr2D(const float* pt, const float* p, const float* q, float& t);
// Planar containment in a convex polygon; a point on an edge counts as inside.
bool PointInPolygon2D(const float* pt, const float* verts, int count);
// Squared planar distances to every edge (edge j runs from vertex j to j + 1) and their
// parameters; returns whether the point is inside.
bool DistancePtPolyEdgesSqr(const float* pt, const float* verts, int count, float* edgeDist, float* edgeT);
// Height of the triangle at p when p lies in it (barycentric tolerance 1e-4).
bool ClosestHeightPointTriangle(const float* p, const float* a, const float* b, const float* c, float& height);
// Clips the planar segment p0-p1 against a convex polygon: entry and exit parameters and the
// edges crossed there (-1 when none). False when the segment misses the polygon.
bool IntersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int count, float& tmin,
    float& tmax, int& segMin, int& segMax);
// Separating-axis overlap of two convex polygons in the plane, with a tolerance.
bool OverlapPolyPoly2D(const float* polyA, int countA, const float* polyB, int countB);
inline bool OverlapBounds(const float* amin, const float* amax, const float* bmin, const float* bmax)
{
    return !(amin[0] > bmax[0] || amax[0] < bmin[0] || amin[1] > bmax[1] || amax[1] < bmin[1] ||
        amin[2] > bmax[2] || amax[2] < bmin[2]);
}
inline bool OverlapQuantBounds(const std::uint16_t* amin, const std::uint16_t* amax, const std::uint16_t* bmin,
    const std::uint16_t* bmax)
{
    return !(amin[0] > bmax[0] || amax[0] < bmin[0] || amin[1] > bmax[1] || amax[1] < bmin[1] ||
        amin[2] > bmax[2] || amax[2] < bmin[2]);
}
inline std::uint32_t NextPow2(std::uint32_t v)
{
    v--;
    v |= v >> 1; v |= v >> 2; v |= v >> 4; v |= v >> 8; v |= v >> 16;
    return v + 1;
}
inline std::uint32_t Log2(std::uint32_t v)
{
    std::uint32_t r = 0;
    while (v > 1) { v >>= 1; ++r; }
    return r;
}
}  // namespace nav
