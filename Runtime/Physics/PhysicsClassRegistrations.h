#pragma once
// The physics classes' registrations, for the engine's class list below physics (the core does not
// link physics). Kept apart from the class headers, which bring the physics kit's interface.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(Rigidbody, void, RegisterClass_Rigidbody, ());
ORVEL_ENTRY_POINT(PhysicsManager, void, RegisterClass_PhysicsManager, ());
ORVEL_ENTRY_POINT(Collider, void, RegisterClass_Collider, ());
ORVEL_ENTRY_POINT(BoxCollider, void, RegisterClass_BoxCollider, ());
ORVEL_ENTRY_POINT(PhysicMaterial, void, RegisterClass_PhysicMaterial, ());
ORVEL_ENTRY_POINT(SphereCollider, void, RegisterClass_SphereCollider, ());
ORVEL_ENTRY_POINT(CapsuleCollider, void, RegisterClass_CapsuleCollider, ());
ORVEL_ENTRY_POINT(MeshCollider, void, RegisterClass_MeshCollider, ());
