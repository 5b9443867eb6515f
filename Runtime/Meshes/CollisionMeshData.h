#pragma once
// The physics meshes a mesh keeps for its colliders: prepared while loading when the mesh's usage
// flags ask for them, cooked again after its positions or indices change, released with it.

#include "Runtime/Utilities/EntryPoint.h"

class Mesh;

ORVEL_ENTRY_POINT(CollisionMeshData, void, CollisionMeshDataPrepare, (Mesh& mesh, int usageFlags));
ORVEL_ENTRY_POINT(CollisionMeshData, void, CollisionMeshDataSetNeedsCooking, (Mesh& mesh));
ORVEL_ENTRY_POINT(CollisionMeshData, void, CollisionMeshDataAwake, (Mesh& mesh, int awakeMode));
ORVEL_ENTRY_POINT(CollisionMeshData, void, CollisionMeshDataRelease, (Mesh& mesh));
