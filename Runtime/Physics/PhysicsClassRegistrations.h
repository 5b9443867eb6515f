#pragma once
// The physics classes' registrations, for the engine's class list below physics (the core does not
// link physics). Kept apart from the class headers, which bring the physics kit's interface.

void RegisterClass_Rigidbody();
void RegisterClass_PhysicsManager();
void RegisterClass_Collider();
void RegisterClass_BoxCollider();
void RegisterClass_PhysicMaterial();
void RegisterClass_SphereCollider();
void RegisterClass_CapsuleCollider();
void RegisterClass_MeshCollider();
