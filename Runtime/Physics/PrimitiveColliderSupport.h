#pragma once

// What the three primitive colliders share beyond the Collider base: their registration and the
// local-bounds query that sizes a collider added by code.

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Math/AABB.h"

// Rendering may be absent from the program; the colliders then size themselves from their defaults.
ORVEL_ENTRY_POINT_WEAK_BINDING(CalculateLocalBoundsForCollider);

// The game object's local bounds for sizing a new collider; false when no renderer or mesh
// gives any (or the renderers are not part of the program).
inline bool GetLocalBoundsForCollider(Component& collider, AABB& bounds)
{
    GameObject* gameObject = collider.GetGameObjectPtr();
    if (gameObject == nullptr || !ORVEL_ENTRY_BOUND(CalculateLocalBoundsForCollider))
        return false;
    return CalculateLocalBoundsForCollider(*gameObject, bounds);
}

inline float LargestAbsolute(float a, float b) { return std::fmax(std::fabs(a), std::fabs(b)); }
