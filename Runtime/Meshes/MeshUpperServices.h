#pragma once
// What a mesh asks of the libraries above it that keep data made from it: of physics the collision
// meshes its colliders cook (prepared while loading when the mesh's usage flags ask for them, marked
// for cooking again after its positions or indices change, made when it awakes, released with it);
// of the renderers (the cameras' library) the intermediate renderers that draw it, which forget it
// when it goes. They are asked for every mesh, so every program that makes meshes links the owners
// or installs doubles. Each owner fills its fields from a registration in its own file, in the form
// Runtime/Utilities/UpperServices.h describes; a field nobody filled is reported once by name.

#include "Runtime/Utilities/UpperServices.h"

class Mesh;

struct MeshUpperServices
{
    void (*prepareCollisionData)(Mesh& mesh, int usageFlags) = nullptr;
    void (*collisionDataNeedsCooking)(Mesh& mesh) = nullptr;
    void (*awakeCollisionData)(Mesh& mesh, int awakeMode) = nullptr;
    void (*releaseCollisionData)(Mesh& mesh) = nullptr;
    void (*forgetIntermediateRenderers)(Mesh& mesh) = nullptr;
};

MeshUpperServices& GetMeshUpperServices();

// A field of the table, or null after the report naming it.
#define MESH_UPPER_SERVICE(FIELD) UpperService(GetMeshUpperServices().FIELD, "mesh", #FIELD)
