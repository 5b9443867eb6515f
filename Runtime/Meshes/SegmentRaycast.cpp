/*
 * Keeps the process-wide raycast pointer and does the box arithmetic for segment batches: the
 * bounds of a whole batch, and a test of one segment's box against a list of boxes.
 */
#include "Runtime/Meshes/SegmentRaycast.h"

#include "Runtime/Math/Intersection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // Replacing the object deletes nothing, so its installer keeps it alive while it is set.
    IRaycast* gRaycast = nullptr;
}

IRaycast* GetPhysXRaycast() { return gRaycast; }
void SetPhysXRaycast(IRaycast* raycast) { gRaycast = raycast; }

void CalculateMinMaxAABBOfSegments(MinMaxAABB& out, const dynamic_array<RaycastSegment>& segments)
{
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f minimum(inf, inf, inf), maximum(-inf, -inf, -inf);
    // Strict comparisons: a NaN coordinate never replaces a bound.
    auto fold = [&](const Vector3f& p) {
        for (int axis = 0; axis < 3; ++axis)
        {
            if (p[axis] < minimum[axis])
                minimum[axis] = p[axis];
            if (p[axis] > maximum[axis])
                maximum[axis] = p[axis];
        }
    };
    for (const RaycastSegment& segment : segments)
    {
        fold(segment.start);
        fold(segment.end);
    }
    out = MinMaxAABB(minimum, maximum);
}

bool IntersectSegmentBoundsAnyAABB(const RaycastSegment& segment, const AABB* boxes, std::uint32_t count)
{
    // Negative on an axis the segment runs down, hence the fabs below: x from 4 to 0 gives half
    // -2, centre 2 and extent 2. The segment itself can still miss a box that this one overlaps.
    const Vector3f half = (segment.end - segment.start) * 0.5f;
    const AABB segmentBox(segment.start + half, Vector3f(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)));
    for (std::uint32_t i = 0; i < count; ++i)
        if (IntersectAABBAABB(segmentBox, boxes[i]))
            return true;
    return false;
}
