/*
 * Turns a sub-mesh number into a draw call: DrawMesh obtains the buffer and passes it to
 * DrawSubMesh, which reads the index and vertex ranges from the sub-mesh record.
 */
#include "Runtime/Meshes/MeshDrawing.h"

#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Meshes/Mesh.h"

#include <algorithm>

void DrawMesh(const VertexChannelBindings& bindings, Mesh& mesh, int subMeshIndex)
{
    if (VBO* vbo = mesh.GetVBOForChannels(bindings.GetSourceMask()))
        DrawSubMesh(*vbo, mesh, bindings, subMeshIndex);
}

void DrawSubMesh(VBO& vbo, Mesh& mesh, const VertexChannelBindings& bindings, int subMeshIndex)
{
    const dynamic_array<SubMesh>& subMeshes = mesh.GetSubMeshes();
    if (subMeshes.empty())
        return;
    // With three sub-meshes, 7 draws the last and -1 the first.
    const int index = std::clamp(subMeshIndex, 0, int(subMeshes.size()) - 1);
    const SubMesh& sub = subMeshes[std::size_t(index)];
    if (sub.indexCount == 0)
        return;
    vbo.Draw(bindings, sub.firstByte, sub.indexCount, sub.topology, sub.firstVertex, sub.vertexCount);
}
