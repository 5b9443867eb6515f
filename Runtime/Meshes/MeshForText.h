#pragma once
// What the text-mesh generator needs of meshes: a hidden mesh of its own, filled with one quad per
// character, and drawing its first sub-mesh.

#include <cstdint>

class Object;

// A new Mesh with a fresh instance ID, reset, awoken as created by code (mode 4), hide flags 13,
// its vertex-buffer hint set.
Object* CreateMeshForText();
// Resizes the mesh to vertexCount interleaved vertices of channel mask 13 (position, colour, first
// texture coordinate: 24 bytes each, copied from vertices), gives it subMeshCount triangle-list
// sub-meshes (an empty index list leaves its sub-mesh empty), the bounds (min x, y, z, max x, y,
// z) and marks every channel changed.
void MeshSetTextGeometry(Object& mesh, const void* vertices, int vertexCount,
    const std::uint16_t* const* subMeshIndices, const int* subMeshIndexCounts, int subMeshCount, const float* bounds);
// DrawMesh of one sub-mesh, every channel of the mesh bound to its default input (the binding of
// a pass that binds no channel itself, as the text shaders do).
void DrawMeshSubMesh(Object& mesh, int subMesh);
