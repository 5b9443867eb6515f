#pragma once

// The batch raycaster the particle system's world collisions use, and the texture coordinate of
// a hit. The scene queries themselves are PhysicsManager's (PhysicsManager.h).
//
// PhysXRaycast may be called from several threads at once (the particle jobs and the main thread)
// while the scene stands still; every call it makes into the kit holds its one lock, so no two of
// its kit calls run at the same time.

#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Meshes/SegmentRaycast.h"
#include "Runtime/Threads/SemaphoreLock.h"

class Collider;
class NxShape;

class PhysXRaycast : public IRaycast
{
public:
    // Per segment the closest hit of a non-trigger shape in the layer mask (static shapes only
    // when asked); segments not longer than 1e-6 give nothing.
    size_t Raycast(const dynamic_array<RaycastSegment>& segments, RaycastResult* results, int layerMask,
        bool staticOnly) override;

private:
    SemaphoreLock m_Lock;
};

// Made and installed at the physics class initialisation, taken back and deleted at its clean-up.
void CreatePhysXRaycast();
void DestroyPhysXRaycast();

// The texture coordinate at a hit: interpolated from the hit triangle of a mesh collider's mesh
// (channel 1 when asked and present, else channel 0); (0, 0) for any other collider, a missing
// mesh or UV channel, or a face the mesh does not have.
Vector2f CalculateRaycastTexCoord(Collider* collider, const Vector2f& barycentric, const Vector3f& point, UInt32 face,
    int textureChannel);
