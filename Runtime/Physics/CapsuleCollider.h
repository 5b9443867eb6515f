#pragma once
// Capsule colliders: the height primitives are given.

#include "Runtime/Utilities/EntryPoint.h"

class Component;

ORVEL_ENTRY_POINT(CapsuleCollider, void, CapsuleColliderSetHeight, (Component& collider, float height));
