#include "Runtime/Meshes/SegmentRaycast.h"

#include <algorithm>
#include <cmath>

namespace
{
    IRaycast* g_Raycast = nullptr;
}

IRaycast* GetPhysXRaycast() { return g_Raycast; }
void SetPhysXRaycast(IRaycast* raycast) { g_Raycast = raycast; }

void CalculateMinMaxAABBOfSegments(MinMaxAABB& out, const dynamic_array<RaycastSegment>& segments)
{
    out = MinMaxAABB();
    for (const RaycastSegment& segment : segments)
    {
        out.Encapsulate(segment.start);
        out.Encapsulate(segment.end);
    }
}

bool IntersectSegmentBoundsAnyAABB(const RaycastSegment& segment, const AABB* boxes, std::uint32_t count)
{
    const Vector3f low(std::min(segment.start.x, segment.end.x), std::min(segment.start.y, segment.end.y),
        std::min(segment.start.z, segment.end.z));
    const Vector3f high(std::max(segment.start.x, segment.end.x), std::max(segment.start.y, segment.end.y),
        std::max(segment.start.z, segment.end.z));
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const Vector3f boxLow = boxes[i].GetMin();
        const Vector3f boxHigh = boxes[i].GetMax();
        if (low.x <= boxHigh.x && high.x >= boxLow.x && low.y <= boxHigh.y && high.y >= boxLow.y && low.z <= boxHigh.z &&
            high.z >= boxLow.z)
            return true;
    }
    return false;
}
