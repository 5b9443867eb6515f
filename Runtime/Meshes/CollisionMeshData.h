#pragma once
// The physics meshes a mesh keeps for its colliders: prepared while loading when the mesh's usage
// flags ask for them, cooked again after its positions or indices change, released with it.

class Mesh;

void CollisionMeshDataPrepare(Mesh& mesh, int usageFlags);
void CollisionMeshDataSetNeedsCooking(Mesh& mesh);
void CollisionMeshDataAwake(Mesh& mesh, int awakeMode);
void CollisionMeshDataRelease(Mesh& mesh);
