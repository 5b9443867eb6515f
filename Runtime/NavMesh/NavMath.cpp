/*
 * Works on float triples flattened onto the x-z plane; y is read only when a triangle's height is
 * interpolated. The functions keep no state: they read the caller's arrays in place and hand
 * results back through reference or pointer parameters. The polygon distance query combines the
 * segment distance with the containment test, and the overlap test projects both polygons onto the
 * edge normals of each in turn.
 */
#include "Runtime/NavMesh/NavMath.h"

namespace nav
{
float DistancePtSegSqr2D(const float* pt, const float* p, const float* q, float& t)
{
    const float pqx = q[0] - p[0], pqz = q[2] - p[2];
    float dx = pt[0] - p[0], dz = pt[2] - p[2];
    const float d = pqx * pqx + pqz * pqz;
    t = pqx * dx + pqz * dz;
    // A zero-length segment leaves t at 0, so the result is the distance to p and nothing is
    // divided by zero.
    if (d > 0.0f)
        t /= d;
    t = Clamp(t, 0.0f, 1.0f);
    dx = p[0] + t * pqx - pt[0];
    dz = p[2] + t * pqz - pt[2];
    return dx * dx + dz * dz;
}

// Convex polygons of either winding: inside when no edge has the point strictly on its outer side.
bool PointInPolygon2D(const float* pt, const float* verts, int count)
{
    bool positive = false, negative = false;
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const float side = TriArea2D(&verts[j * 3], &verts[i * 3], pt);
        if (side > 0.0f)
            positive = true;
        else if (side < 0.0f)
            negative = true;
        if (positive && negative)
            return false;
    }
    return true;
}

bool DistancePtPolyEdgesSqr(const float* pt, const float* verts, int count, float* edgeDist, float* edgeT)
{
    for (int j = 0; j < count; ++j)
    {
        // The last edge wraps back to vertex 0; edgeDist and edgeT each need room for count
        // entries.
        const int i = j + 1 < count ? j + 1 : 0;
        edgeDist[j] = DistancePtSegSqr2D(pt, &verts[j * 3], &verts[i * 3], edgeT[j]);
    }
    // The distances are the same on either side of an edge, so containment has to be tested
    // separately.
    return PointInPolygon2D(pt, verts, count);
}

bool ClosestHeightPointTriangle(const float* p, const float* a, const float* b, const float* c, float& height)
{
    float v0[3], v1[3], v2[3];
    Sub(v0, c, a);
    Sub(v1, b, a);
    Sub(v2, p, a);
    const float dot00 = Dot2D(v0, v0), dot01 = Dot2D(v0, v1), dot02 = Dot2D(v0, v2);
    const float dot11 = Dot2D(v1, v1), dot12 = Dot2D(v1, v2);
    const float denom = dot00 * dot11 - dot01 * dot01;
    // denom is the square of twice the triangle's planar area; a sliver or vertical triangle has
    // no usable height and is rejected before the division.
    if (std::fabs(denom) < 1e-12f)
        return false;
    const float invDenom = 1.0f / denom;
    const float u = (dot11 * dot02 - dot01 * dot12) * invDenom;
    const float v = (dot00 * dot12 - dot01 * dot02) * invDenom;
    const float eps = 1e-4f;
    if (u >= -eps && v >= -eps && (u + v) <= 1.0f + eps)
    {
        // u weights c and v weights b. With heights a = 1, b = 3, c = 5 and u = 0.25, v = 0.5, the
        // result is 1 + 4 * 0.25 + 2 * 0.5 = 3.
        height = a[1] + v0[1] * u + v1[1] * v;
        return true;
    }
    return false;
}

bool IntersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int count, float& tmin,
    float& tmax, int& segMin, int& segMax)
{
    const float eps = 1e-8f;
    tmin = 0.0f;
    tmax = 1.0f;
    segMin = -1;
    segMax = -1;
    // Inward side of the edges from the polygon's winding.
    float area = 0.0f;
    for (int i = 0, j = count - 1; i < count; j = i++)
        area += verts[j * 3 + 0] * verts[i * 3 + 2] - verts[i * 3 + 0] * verts[j * 3 + 2];
    const float orient = area < 0.0f ? -1.0f : 1.0f;
    float dir[3];
    Sub(dir, p1, p0);
    for (int j = 0; j < count; ++j)
    {
        const float* a = &verts[j * 3];
        const float* b = &verts[(j + 1 < count ? j + 1 : 0) * 3];
        // f(t) >= 0 inside: the (oriented) side of p0 + t*dir relative to a->b.
        const float ex = b[0] - a[0], ez = b[2] - a[2];
        const float f0 = orient * (ex * (p0[2] - a[2]) - ez * (p0[0] - a[0]));
        const float df = orient * (ex * dir[2] - ez * dir[0]);
        // A segment parallel to the edge is either wholly outside it, which is a miss, or not
        // limited by it.
        if (std::fabs(df) < eps)
        {
            if (f0 < 0.0f)
                return false;
            continue;
        }
        const float t = -f0 / df;
        // A falling f means the segment leaves through this edge. In the unit square, going from x
        // = 0.5 to x = 2.5 meets the edge x = 1 with f0 = 0.5 and df = -2, so tmax becomes 0.25;
        // tmin stays 0 and segMin -1 because the start is inside.
        if (df < 0.0f)
        {
            if (t < tmax)
            {
                tmax = t;
                segMax = j;
                if (tmax < tmin)
                    return false;
            }
        }
        else if (t > tmin)
        {
            tmin = t;
            segMin = j;
            if (tmin > tmax)
                return false;
        }
    }
    return true;
}

namespace
{
void ProjectPoly(const float* axis, const float* poly, int count, float& rmin, float& rmax)
{
    rmin = rmax = Dot2D(axis, &poly[0]);
    for (int i = 1; i < count; ++i)
    {
        const float d = Dot2D(axis, &poly[i * 3]);
        rmin = Min(rmin, d);
        rmax = Max(rmax, d);
    }
}

bool Separated(const float* polyA, int countA, const float* polyB, int countB)
{
    const float eps = 1e-4f;
    for (int i = 0, j = countA - 1; i < countA; j = i++)
    {
        const float* va = &polyA[j * 3];
        const float* vb = &polyA[i * 3];
        // The edge normal is not normalized, so eps is measured in projections scaled by edge
        // length. Polygons that merely touch count as separated.
        const float n[3] = { vb[2] - va[2], 0.0f, -(vb[0] - va[0]) };
        float amin, amax, bmin, bmax;
        ProjectPoly(n, polyA, countA, amin, amax);
        ProjectPoly(n, polyB, countB, bmin, bmax);
        if ((amin + eps) > bmax || (amax - eps) < bmin)
            return true;
    }
    return false;
}
}  // namespace

bool OverlapPolyPoly2D(const float* polyA, int countA, const float* polyB, int countB)
{
    // The separating axis may be an edge normal of either polygon, so both orders are tested.
    return !Separated(polyA, countA, polyB, countB) && !Separated(polyB, countB, polyA, countA);
}
}  // namespace nav
