#pragma once

// What the three primitive colliders share beyond the Collider base: their registration and the
// local-bounds query that sizes a collider added by code.

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Physics/PhysicsUpperServices.h"

// The game object's local bounds for sizing a new collider, from the renderers; false when no
// renderer or mesh gives any (the colliders then size themselves from their defaults).
inline bool GetLocalBoundsForCollider(Component& collider, AABB& bounds)
{
    GameObject* gameObject = collider.GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    auto calculate = PHYSICS_UPPER_SERVICE(calculateLocalBoundsForCollider);
    return calculate != nullptr && calculate(*gameObject, bounds);
}

inline float LargestAbsolute(float a, float b) { return std::fmax(std::fabs(a), std::fabs(b)); }
