#pragma once

// Batched segment ray casts: the process's raycast object (physics installs its own), the
// records of a batch, and the two box tests that let a caster skip what cannot hit. The particle
// system's world collisions cast their particles' steps through the installed object.

#include <cstdint>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

struct RaycastSegment
{
    std::int32_t tag;  // the caller's own value, carried through untouched
    Vector3f start;
    Vector3f end;
};

struct RaycastResult
{
    std::int32_t segmentIndex;
    Vector3f point;
    Vector3f normal;
    std::int32_t colliderInstanceID;
    std::int32_t bodyInstanceID;  // the collider's rigid body, or the collider itself without one
};

class IRaycast
{
public:
    virtual ~IRaycast() {}
    // Casts every segment of the batch; writes at most one result per segment (its closest hit)
    // into results and answers how many were written.
    virtual size_t Raycast(const dynamic_array<RaycastSegment>& segments, RaycastResult* results, int layerMask,
        bool staticOnly) = 0;
};

// The installed raycast object, or null; the pointer owns nothing.
IRaycast* GetPhysXRaycast();
void SetPhysXRaycast(IRaycast* raycast);

// The bounds of every start and end point of the batch: minimum (+inf, +inf, +inf) and maximum
// (-inf, -inf, -inf) for an empty batch, and a NaN coordinate never enters them.
void CalculateMinMaxAABBOfSegments(MinMaxAABB& out, const dynamic_array<RaycastSegment>& segments);
// True when the box spanned by the segment (centre start + (end - start) / 2) overlaps at least one
// of the boxes, touching included; a NaN coordinate overlaps nothing.
bool IntersectSegmentBoundsAnyAABB(const RaycastSegment& segment, const AABB* boxes, std::uint32_t count);
