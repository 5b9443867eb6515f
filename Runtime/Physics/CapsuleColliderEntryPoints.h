#pragma once
// The capsule collider's functions for libraries below physics (the runtime does not link
// physics). Kept apart from the class header, which brings the physics kit's interface with it.

class Component;

// Primitive creation sets the capsule height through this.
void CapsuleColliderSetHeight(Component& collider, float height);
