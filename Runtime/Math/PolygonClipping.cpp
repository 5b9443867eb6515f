/*
 * Clips polygons against planes and builds three operations on that: cutting a single polygon,
 * bounding the projection of a clipped set, and clipping a frustum to a box with its points
 * extended along a direction. ClipPolygon is the shared core; it walks the edges once and reports
 * overflow as -1, which its callers turn into an incomplete or failed result. Polygons of a set
 * are stored back to back, so a reader finds the next one by adding up the vertex counts.
 */
#include "Runtime/Math/PolygonClipping.h"

#include <climits>
#include <cmath>
#include <utility>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Plane.h"

namespace
{
// Clips one polygon to the inner side of the plane. Emits at most outCapacity vertices into out
// and appends crossing points to cap (when given) up to capCapacity. Returns the number emitted,
// or -1 when either buffer would overflow; capCount is then left as it was.
int ClipPolygon(const Vector3f* in, int count, const Plane& plane,
                Vector3f* out, int outCapacity, Vector3f* cap, int& capCount, int capCapacity)
{
    // Fewer than three vertices enclose no area; the result is empty and the cap list stays as it
    // was.
    if (count <= 2)
        return 0;

    int emitted = 0;
    // Counting in a local lets an overflow return leave the caller's count alone, although some
    // cap slots may already have been written.
    int caps = capCount;
    auto emit = [&](const Vector3f& v) {
        if (emitted >= outCapacity)
            return false;
        out[emitted++] = v;
        return true;
    };
    auto addCap = [&](const Vector3f& v) {
        // Without a cap buffer this reports success, so the crossing is still emitted and is not
        // mistaken for an overflow.
        if (cap == nullptr)
            return true;
        if (caps >= capCapacity)
            return false;
        cap[caps++] = v;
        return true;
    };

    // The negated comparison counts a point on the plane, and a NaN distance, as inside. The state
    // is carried from edge to edge, so each step tests only the edge's end point.
    bool insideI = !(plane.GetDistanceToPoint(in[0]) < 0.0f);
    for (int i = 0; i < count; ++i)
    {
        const int j = i + 1 == count ? 0 : i + 1;
        const Vector3f& vi = in[i];
        const Vector3f& vj = in[j];
        const bool insideJ = !(plane.GetDistanceToPoint(vj) < 0.0f);
        Vector3f crossing;
        // Each edge emits its end point, never its start, so no vertex is emitted twice. Take the
        // square (0,0), (2,0), (2,2), (0,2) and keep x >= 1: the edges yield (1,0) and (2,0), then
        // (2,2), then (1,2), then nothing, which makes four vertices and two cap points.
        if (insideI && insideJ)
        {
            if (!emit(vj))
                return -1;
        }
        else if (insideI)
        {
            // If no intersection is reported, the crossing is skipped and clipping goes on; only a
            // full buffer leads to -1.
            if (IntersectSegmentPlane(vi, vj, plane, crossing) && !(emit(crossing) && addCap(crossing)))
                return -1;
        }
        else if (insideJ)
        {
            // On the way in, the crossing must come before the end point to keep the vertices in
            // order round the polygon.
            if (IntersectSegmentPlane(vi, vj, plane, crossing) && !(emit(crossing) && addCap(crossing)))
                return -1;
            if (!emit(vj))
                return -1;
        }
        insideI = insideJ;
    }
    capCount = caps;
    return emitted;
}

inline Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& v)
{
    const float* e = m.m_Data;
    const float w = e[3] * v.x + e[7] * v.y + e[11] * v.z + e[15];
    // A w close to zero, or NaN, yields the zero vector instead of a huge quotient, and the caller
    // then includes that point in its bounds.
    if (!(std::fabs(w) > 1.0e-7f))
        return Vector3f::zero;
    const float invW = 1.0f / w;
    return Vector3f(e[0] * v.x + e[4] * v.y + e[8] * v.z + e[12],
                    e[1] * v.x + e[5] * v.y + e[9] * v.z + e[13],
                    e[2] * v.x + e[6] * v.y + e[10] * v.z + e[14]) * invW;
}

// Working polygon list of the box clipper.
struct PolygonList
{
    enum { kMaxPolygons = 128, kMaxVertices = 256 };
    Vector3f vertices[kMaxVertices];
    int counts[kMaxPolygons];
    int polygonCount = 0;
    int vertexCount = 0;

    // Resetting the counts is enough, since vertices past vertexCount are never read.
    void Clear() { polygonCount = vertexCount = 0; }
    // Adds the polygon of the `count` vertices already written at vertices + vertexCount.
    bool Commit(int count)
    {
        // Only the polygon limit is tested; whoever wrote the vertices must already have kept
        // within the vertex limit.
        if (polygonCount >= kMaxPolygons)
            return false;
        counts[polygonCount++] = count;
        vertexCount += count;
        return true;
    }
    bool Add(const Vector3f* v, int count)
    {
        // Tested before copying. If Commit refuses afterwards, the copied vertices lie past
        // vertexCount and have no effect.
        if (count > kMaxVertices - vertexCount)
            return false;
        for (int i = 0; i < count; ++i)
            vertices[vertexCount + i] = v[i];
        return Commit(count);
    }
};

// Where the ray p - t * d (t >= 0) leaves the box, by the slab method (z, then y, then x).
bool RayExitFromBox(const Vector3f& p, const Vector3f& d, const MinMaxAABB& box, float& outExit)
{
    const float kFar = 1e30f;
    float tMin = 0.0f, tMax = kFar;
    for (int axis = 2; axis >= 0; --axis)
    {
        // The ray runs parallel to this pair of faces, so it either lies between them all along or
        // misses the box. This also avoids dividing by a tiny component.
        if (std::fabs(d[axis]) <= 1e-10f)
        {
            if (p[axis] < box.m_Min[axis] || p[axis] > box.m_Max[axis])
                return false;
            continue;
        }
        // Solves p - t * d = face for t. With p = 1, d = -1 and a box from 0 to 4, the values are
        // -1 and 3; the exit is at 3, where the point has reached 4.
        float t1 = (p[axis] - box.m_Min[axis]) / d[axis];
        float t2 = (p[axis] - box.m_Max[axis]) / d[axis];
        if (t1 > t2)
            std::swap(t1, t2);
        if (t1 > tMin)
            tMin = t1;
        if (t2 < tMax)
            tMax = t2;
        // The intervals of the axes no longer overlap, so the ray misses the box.
        if (tMin > tMax)
            return false;
    }
    if (tMin > kFar)
        return false;
    outExit = tMax < kFar ? tMax : kFar;
    return true;
}
} // namespace

bool ClipPolygonAgainstPlane(int count, const Vector3f* in, const Plane& plane,
                             std::uint8_t& outCount, Vector3f* out,
                             std::uint8_t& capCount, Vector3f* cap)
{
    // Starts from the caller's count, so cap points from several calls accumulate; capCount must
    // be set before the first call.
    int caps = capCount;
    // INT_MAX switches the overflow checks off in effect, so the caller has to provide enough room
    // in out and cap. The totals must also fit in 8 bits.
    const int emitted = ClipPolygon(in, count, plane, out, INT_MAX, cap, caps, INT_MAX);
    capCount = std::uint8_t(caps);
    outCount = std::uint8_t(emitted);
    return outCount != 0;
}

bool ProjectedBoundsOfClippedPolygons(const Vector3f* vertices, const std::uint8_t* polygonVertexCounts,
                                      int polygonCount, const Plane& plane, const Matrix4x4f& m,
                                      MinMaxAABB& bounds)
{
    bool complete = true;
    // Surplus polygons are dropped, but the rest are still processed and the false result tells
    // the caller that the bounds are partial.
    if (polygonCount > kProjectedBoundsMaxPolygons)
    {
        polygonCount = kProjectedBoundsMaxPolygons;
        complete = false;
    }

    Vector3f survivors[kProjectedBoundsMaxVertices];
    int survivorCount = 0;
    const Vector3f* polygon = vertices;
    for (int p = 0; p < polygonCount; ++p)
    {
        const int count = polygonVertexCounts[p];
        int noCaps = 0;
        // Survivors of all polygons share one buffer, and each call gets only the room that is
        // left. On overflow the polygon's partial output is not counted, while earlier survivors
        // still enter the bounds.
        const int emitted = ClipPolygon(polygon, count, plane, survivors + survivorCount,
                                        kProjectedBoundsMaxVertices - survivorCount, nullptr, noCaps, 0);
        if (emitted < 0)
        {
            complete = false;
            break;
        }
        survivorCount += emitted;
        // Advances by the input count, not the emitted one, because this pointer walks the
        // unclipped vertices.
        polygon += count;
    }

    // The bounds are extended, not reset, so the caller must initialise them and can gather
    // several calls in one box.
    for (int i = 0; i < survivorCount; ++i)
        bounds.Encapsulate(ProjectPoint(m, survivors[i]));

    // Only x and y are limited to the -1 to 1 view square; depth keeps its full range.
    if (bounds.m_Min.x < -1.0f) bounds.m_Min.x = -1.0f;
    if (bounds.m_Min.y < -1.0f) bounds.m_Min.y = -1.0f;
    if (bounds.m_Max.x > 1.0f) bounds.m_Max.x = 1.0f;
    if (bounds.m_Max.y > 1.0f) bounds.m_Max.y = 1.0f;
    return complete;
}

bool ClipFrustumToBoxAndExtrude(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
                                dynamic_array<Vector3f>& out)
{
    // Corners 0 to 3 form one end of the frustum and 4 to 7 the other, with corner i joined to
    // corner i + 4. Another corner order would produce twisted faces.
    static const int kFaces[6][4] = {
        {0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2},
    };
    // The normals point into the box, so inside distances are not negative: for a minimum y of 2,
    // a point at y = 5 gets 5 - 2 = 3.
    const Plane planes[6] = {
        Plane(0, 1, 0, -box.m_Min.y), Plane(0, -1, 0, box.m_Max.y),
        Plane(1, 0, 0, -box.m_Min.x), Plane(-1, 0, 0, box.m_Max.x),
        Plane(0, 0, 1, -box.m_Min.z), Plane(0, 0, -1, box.m_Max.z),
    };

    PolygonList lists[2];
    PolygonList* current = &lists[0];
    PolygonList* next = &lists[1];
    for (const auto& face : kFaces)
    {
        const Vector3f quad[4] = {corners[face[0]], corners[face[1]], corners[face[2]], corners[face[3]]};
        // The result needs no check: six quads take 24 of the 256 vertices and 6 of the 128
        // polygons.
        current->Add(quad, 4);
    }

    for (int k = 0; k < 6; ++k)
    {
        next->Clear();
        // Collects the crossings of every polygon with this plane. They become the face that
        // closes the cut, so the following planes clip that face too.
        Vector3f caps[256];
        int capCount = 0;
        const Vector3f* polygon = current->vertices;
        for (int p = 0; p < current->polygonCount; ++p)
        {
            const int count = current->counts[p];
            const int emitted = ClipPolygon(polygon, count, planes[k], next->vertices + next->vertexCount,
                                            PolygonList::kMaxVertices - next->vertexCount, caps, capCount, 256);
            if (emitted < 0)
                return false;
            if (emitted > 0 && !next->Commit(emitted))
                return false;
            polygon += count;
        }
        // No plane follows the last one, so its cap isn't needed: ClipPolygon has already emitted
        // each of those points as a polygon vertex.
        if (k < 5 && capCount > 0 && !next->Add(caps, capCount))
            return false;
        std::swap(current, next);
        // Nothing of the frustum lies inside the box. That is a success with no points added,
        // unlike the overflow returns, which also leave out untouched.
        if (current->polygonCount == 0)
            return true;
    }

    // Each vertex adds at most two points to what out already holds. Corners shared by several
    // faces are repeated, not merged.
    out.reserve(out.size() + 2 * std::size_t(current->vertexCount));
    for (int i = 0; i < current->vertexCount; ++i)
    {
        const Vector3f& p = current->vertices[i];
        out.push_back(p);
        float exit;
        // The extension runs against direction to where it leaves the box. If the ray test fails,
        // exit is unset and only the vertex itself is kept.
        if (RayExitFromBox(p, direction, box, exit))
            out.push_back(p - direction * exit);
    }
    return true;
}
