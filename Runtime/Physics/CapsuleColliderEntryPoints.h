#pragma once
// The capsule collider's entry points for libraries below physics (the runtime does not link
// physics). Kept apart from the class header, which brings the physics kit's interface with it.

#include "Runtime/Utilities/EntryPoint.h"

class Component;

// Primitive creation sets the capsule height through this.
ORVEL_ENTRY_POINT(CapsuleCollider, void, CapsuleColliderSetHeight, (Component& collider, float height));
