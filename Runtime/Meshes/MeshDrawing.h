#pragma once
// Drawing one sub-mesh of a mesh through the vertex buffer that holds the channels a pass binds.

#include <cstdint>

class Mesh;
class VBO;
class VertexChannelBindings;

// Asks the mesh for its buffer with the bindings' source channels (uploading what is dirty) and
// draws the sub-mesh; a mesh that has no buffer draws nothing.
void DrawMesh(const VertexChannelBindings& bindings, Mesh& mesh, int subMeshIndex);
// Draws the sub-mesh record at min(subMeshIndex, count - 1) through the buffer; a mesh without
// sub-meshes draws nothing.
void DrawSubMesh(VBO& vbo, Mesh& mesh, const VertexChannelBindings& bindings, int subMeshIndex);
