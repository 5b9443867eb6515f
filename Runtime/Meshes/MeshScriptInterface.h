#pragma once
// The native side of the script members of OrvelEngine.Mesh, one function per member, named after
// it. Each array member first checks that the mesh is readable and otherwise logs its own access
// message (with the mesh's name) and answers an empty array or changes nothing; the rest is the
// Mesh operation behind the member. The bindings marshal script arrays into the pointers and
// vectors used here and attach the managed wrapper; nothing here knows the scripting runtime.
// Main thread only.

#include "Runtime/Meshes/Mesh.h"

#include <cstdint>
#include <vector>

// A new mesh with a fresh instance ID, reset and awoken as created by code (mode 4).
Mesh* Mesh_Internal_Create();
void Mesh_Clear(Mesh& mesh, bool keepVertexLayout);
bool Mesh_get_isReadable(const Mesh& mesh);
bool Mesh_get_canAccess(const Mesh& mesh);

void Mesh_get_vertices(const Mesh& mesh, std::vector<Vector3f>& out);
void Mesh_set_vertices(Mesh& mesh, const Vector3f* vertices, std::uint32_t count);
void Mesh_get_normals(const Mesh& mesh, std::vector<Vector3f>& out);
void Mesh_set_normals(Mesh& mesh, const Vector3f* normals, std::uint32_t count);
void Mesh_get_tangents(const Mesh& mesh, std::vector<Vector4f>& out);
void Mesh_set_tangents(Mesh& mesh, const Vector4f* tangents, std::uint32_t count);
void Mesh_get_uv(const Mesh& mesh, std::vector<Vector2f>& out);
void Mesh_set_uv(Mesh& mesh, const Vector2f* uv, std::uint32_t count);
void Mesh_get_uv2(const Mesh& mesh, std::vector<Vector2f>& out);
void Mesh_set_uv2(Mesh& mesh, const Vector2f* uv, std::uint32_t count);
void Mesh_get_colors(const Mesh& mesh, std::vector<ColorRGBAf>& out);
void Mesh_set_colors(Mesh& mesh, const ColorRGBAf* colors, std::uint32_t count);
void Mesh_get_colors32(const Mesh& mesh, std::vector<ColorRGBA>& out);
void Mesh_set_colors32(Mesh& mesh, const ColorRGBA* colors, std::uint32_t count);

AABB Mesh_INTERNAL_get_bounds(const Mesh& mesh);
void Mesh_INTERNAL_set_bounds(Mesh& mesh, const AABB& bounds);
void Mesh_RecalculateBounds(Mesh& mesh);
void Mesh_RecalculateNormals(Mesh& mesh);
// Kept for scripts that call it; the stored layout is already what the device draws.
void Mesh_Optimize(Mesh& mesh);

void Mesh_get_triangles(const Mesh& mesh, std::vector<std::int32_t>& out);
void Mesh_set_triangles(Mesh& mesh, const std::int32_t* triangles, std::uint32_t count);
void Mesh_GetTriangles(const Mesh& mesh, int subMesh, std::vector<std::int32_t>& out);
void Mesh_SetTriangles(Mesh& mesh, const std::int32_t* triangles, std::uint32_t count, int subMesh);
void Mesh_GetIndices(const Mesh& mesh, int subMesh, std::vector<std::int32_t>& out);
void Mesh_SetIndices(Mesh& mesh, const std::int32_t* indices, std::uint32_t count, int topology, int subMesh);
int Mesh_GetTopology(const Mesh& mesh, int subMesh);
int Mesh_get_vertexCount(const Mesh& mesh);
int Mesh_get_subMeshCount(const Mesh& mesh);
void Mesh_set_subMeshCount(Mesh& mesh, int count);
// The strip unrolled into triangles, degenerate ones dropped.
void Mesh_SetTriangleStrip(Mesh& mesh, const std::int32_t* strip, std::uint32_t count, int subMesh);
// The sub-mesh's triangles as one strip; empty (with an error) when they cannot form one.
void Mesh_GetTriangleStrip(const Mesh& mesh, int subMesh, std::vector<std::int32_t>& out);

void Mesh_get_boneWeights(const Mesh& mesh, std::vector<BoneInfluence>& out);
void Mesh_set_boneWeights(Mesh& mesh, const BoneInfluence* weights, std::uint32_t count);
void Mesh_get_bindposes(const Mesh& mesh, std::vector<Matrix4x4f>& out);
void Mesh_set_bindposes(Mesh& mesh, const Matrix4x4f* matrices, std::uint32_t count);
void Mesh_MarkDynamic(Mesh& mesh);
