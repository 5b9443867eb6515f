#pragma once
// What physics asks of the renderers above it (the cameras' library): the local bounds that size a
// box, sphere or capsule collider added by code (the renderer's bounds, else the mesh filter mesh's;
// false when there is neither), and the shared mesh of the mesh filter a new mesh collider takes.
// The owners fill their fields from a registration in their own files, in the form
// Runtime/Utilities/UpperServices.h describes; a field nobody filled is reported once by name.

#include "Runtime/Utilities/UpperServices.h"

class AABB;
class Component;
class GameObject;

struct PhysicsUpperServices
{
    bool (*calculateLocalBoundsForCollider)(GameObject& gameObject, AABB& bounds) = nullptr;
    int (*getMeshFilterSharedMeshInstanceID)(Component& filter) = nullptr;
};

PhysicsUpperServices& GetPhysicsUpperServices();

// A field of the table, or null after the report naming it.
#define PHYSICS_UPPER_SERVICE(FIELD) UpperService(GetPhysicsUpperServices().FIELD, "physics", #FIELD)
