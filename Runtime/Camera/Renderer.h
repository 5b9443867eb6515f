#pragma once

// Entry points of the renderers (rendering) that lower libraries call.

#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/EntryPoint.h"

class GameObject;

// The bounds that size a new box, sphere or capsule collider, in the game object's local space:
// the renderer's bounds, else the mesh filter mesh's; false when there is neither.
ORVEL_ENTRY_POINT(Renderer, bool, CalculateLocalBoundsForCollider, (GameObject& gameObject, AABB& bounds));
