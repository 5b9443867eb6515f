/*
 * Turns script calls on a mesh into calls of the Mesh class, keeping no state of its own. Getters
 * that fill a vector empty or replace its contents, so earlier contents never show through. Where
 * CanAccess guards a member, a refusal logs that member's message and the call ends there, leaving
 * a getter's vector empty and a setter's mesh untouched. Checks of counts and index values are
 * mostly left to Mesh, which logs its own errors; the functions here return no success flag for
 * them.
 */
#include "Runtime/Meshes/MeshScriptInterface.h"

#include "Runtime/Meshes/TriangleStripifier.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    // The readable flag guards every array; `format` names the member and takes the mesh's name.
    bool CanAccess(const Mesh& mesh, const char* format)
    {
        if (mesh.IsReadable())
            return true;
        // The text serves as a format string with the mesh's name as its single argument, so a new
        // message needs exactly one %s.
        ErrorStringObject(FormatString(format, mesh.GetName()), &mesh);
        return false;
    }

    // Getter and setter of a member share one text, so reading and writing are refused in the same
    // words.
    const char* const kVertices = "Not allowed to access vertices on mesh '%s'";
    const char* const kNormals = "Not allowed to access normals on mesh '%s'";
    const char* const kTangents = "Not allowed to access tangents on mesh '%s'";
    const char* const kUV = "Not allowed to access uv on mesh '%s'";
    const char* const kUV2 = "Not allowed to access uv2 on mesh '%s'";
    const char* const kColors = "Not allowed to access colors on mesh '%s'";
    const char* const kTriangles = "Not allowed to access triangles on mesh '%s'";
}

Mesh* Mesh_Internal_Create()
{
    // A failed allocation is answered with null. Otherwise the instance ID is registered first, so
    // Reset and AwakeAfterLoad already run on an object that has one.
    Mesh* mesh = NewObjectWithLabel<Mesh>(kMemGeometry);
    if (mesh == nullptr)
        return nullptr;
    AllocateAndRegisterInstanceID(mesh);
    mesh->Reset();
    mesh->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return mesh;
}

void Mesh_Clear(Mesh& mesh, bool keepVertexLayout) { mesh.Clear(keepVertexLayout); }
bool Mesh_get_isReadable(const Mesh& mesh) { return mesh.IsReadable(); }
// Answers the same flag as isReadable.
bool Mesh_get_canAccess(const Mesh& mesh) { return mesh.IsReadable(); }

void Mesh_get_vertices(const Mesh& mesh, std::vector<Vector3f>& out)
{
    // Cleared before the check, so that a refused call gives an empty array instead of the
    // caller's old contents.
    out.clear();
    if (CanAccess(mesh, kVertices))
        mesh.GetChannel(kVertexChannelVertex, out);
}

void Mesh_set_vertices(Mesh& mesh, const Vector3f* vertices, std::uint32_t count)
{
    // A refused array is reported by SetVertices, if at all; a null pointer with a count above 0
    // changes nothing and logs nothing.
    if (CanAccess(mesh, kVertices))
        mesh.SetVertices(vertices, count);
}

void Mesh_get_normals(const Mesh& mesh, std::vector<Vector3f>& out)
{
    out.clear();
    if (CanAccess(mesh, kNormals))
        mesh.GetChannel(kVertexChannelNormal, out);
}

void Mesh_set_normals(Mesh& mesh, const Vector3f* normals, std::uint32_t count)
{
    // A null or empty array removes the normals; the other channel setters below behave the same
    // way.
    if (CanAccess(mesh, kNormals))
        mesh.SetNormals(normals, count);
}

void Mesh_get_tangents(const Mesh& mesh, std::vector<Vector4f>& out)
{
    out.clear();
    if (CanAccess(mesh, kTangents))
        mesh.GetChannel(kVertexChannelTangent, out);
}

void Mesh_set_tangents(Mesh& mesh, const Vector4f* tangents, std::uint32_t count)
{
    if (CanAccess(mesh, kTangents))
        mesh.SetTangents(tangents, count);
}

void Mesh_get_uv(const Mesh& mesh, std::vector<Vector2f>& out)
{
    out.clear();
    if (CanAccess(mesh, kUV))
        mesh.GetChannel(kVertexChannelTexCoord0, out);
}

void Mesh_set_uv(Mesh& mesh, const Vector2f* uv, std::uint32_t count)
{
    if (CanAccess(mesh, kUV))
        mesh.SetUV(0, uv, count);
}

void Mesh_get_uv2(const Mesh& mesh, std::vector<Vector2f>& out)
{
    out.clear();
    if (CanAccess(mesh, kUV2))
        mesh.GetChannel(kVertexChannelTexCoord1, out);
}

void Mesh_set_uv2(Mesh& mesh, const Vector2f* uv, std::uint32_t count)
{
    if (CanAccess(mesh, kUV2))
        mesh.SetUV(1, uv, count);
}

void Mesh_get_colors(const Mesh& mesh, std::vector<ColorRGBAf>& out)
{
    out.clear();
    // The components come from stored bytes, so a script may read back slightly different values
    // than it set.
    if (CanAccess(mesh, kColors))
        mesh.GetColors(out);
}

void Mesh_set_colors(Mesh& mesh, const ColorRGBAf* colors, std::uint32_t count)
{
    // Components are clamped to 0..1 on the way into bytes, so brighter values are lost.
    if (CanAccess(mesh, kColors))
        mesh.SetColors(colors, count);
}

void Mesh_get_colors32(const Mesh& mesh, std::vector<ColorRGBA>& out)
{
    out.clear();
    if (CanAccess(mesh, kColors))
        mesh.GetColors32(out);
}

void Mesh_set_colors32(Mesh& mesh, const ColorRGBA* colors, std::uint32_t count)
{
    if (CanAccess(mesh, kColors))
        mesh.SetColors32(colors, count);
}

// The bounds are a single box and hand out no vertex or index array, so the readable flag is not
// asked for either direction.
AABB Mesh_INTERNAL_get_bounds(const Mesh& mesh) { return mesh.GetLocalAABB(); }
void Mesh_INTERNAL_set_bounds(Mesh& mesh, const AABB& bounds) { mesh.SetBounds(bounds); }

void Mesh_RecalculateBounds(Mesh& mesh)
{
    if (CanAccess(mesh, "Not allowed to call RecalculateBounds() on mesh '%s'"))
        mesh.RecalculateBounds();
}

void Mesh_RecalculateNormals(Mesh& mesh)
{
    if (CanAccess(mesh, "Not allowed to call RecalculateNormals() on mesh '%s'"))
        mesh.RecalculateNormals();
}

void Mesh_Optimize(Mesh&) {}

void Mesh_get_triangles(const Mesh& mesh, std::vector<std::int32_t>& out)
{
    out.clear();
    if (!CanAccess(mesh, kTriangles))
        return;
    // The triangles of the triangle, strip and quad sub-meshes; lines and points are no triangles.
    mesh.GetTriangles(out);
}

void Mesh_set_triangles(Mesh& mesh, const std::int32_t* triangles, std::uint32_t count)
{
    if (!CanAccess(mesh, kTriangles))
        return;
    // Reduces the mesh to one sub-mesh, dropping the indices of the others, or creates sub-mesh 0
    // when there was none. It has to come first, since setting triangles fails on a sub-mesh that
    // does not exist.
    mesh.SetSubMeshCount(1);
    mesh.SetTriangles(triangles, count, 0);
}

void Mesh_GetTriangles(const Mesh& mesh, int subMesh, std::vector<std::int32_t>& out)
{
    out.clear();
    if (CanAccess(mesh, "Not allowed to call GetTriangles() on mesh '%s'"))
        mesh.GetTrianglesOfSubMesh(subMesh, out);
}

void Mesh_SetTriangles(Mesh& mesh, const std::int32_t* triangles, std::uint32_t count, int subMesh)
{
    if (CanAccess(mesh, "Not allowed to call SetTriangles() on mesh '%s'"))
        mesh.SetTriangles(triangles, count, subMesh);
}

void Mesh_GetIndices(const Mesh& mesh, int subMesh, std::vector<std::int32_t>& out)
{
    out.clear();
    if (CanAccess(mesh, "Not allowed to call GetIndices() on mesh '%s'"))
        mesh.GetIndices(subMesh, out);
}

void Mesh_SetIndices(Mesh& mesh, const std::int32_t* indices, std::uint32_t count, int topology, int subMesh)
{
    // Topology and sub-mesh change places between the two parameter lists. Both are ints, so
    // passing them in the wrong order would still compile.
    if (CanAccess(mesh, "Not allowed to call SetIndices() on mesh '%s'"))
        mesh.SetTriangles(indices, count, subMesh, topology);
}

int Mesh_GetTopology(const Mesh& mesh, int subMesh)
{
    // After the error the answer is 0, which is also a valid topology; a caller cannot tell the
    // two apart by the result.
    if (subMesh < 0 || subMesh >= mesh.GetSubMeshCount())
    {
        ErrorStringObject("Failed getting topology. Submesh index is out of bounds.", &mesh);
        return 0;
    }
    return mesh.GetSubMeshes()[std::size_t(subMesh)].topology;
}

int Mesh_get_vertexCount(const Mesh& mesh) { return int(mesh.GetVertexCount()); }
int Mesh_get_subMeshCount(const Mesh& mesh) { return mesh.GetSubMeshCount(); }

void Mesh_set_subMeshCount(Mesh& mesh, int count)
{
    // Tested before the cast, which would turn -1 into 4294967295 and have SetSubMeshCount
    // complain about a number the script never passed.
    if (count < 0)
    {
        ErrorStringObject("subMeshCount can't be set to negative value", &mesh);
        return;
    }
    mesh.SetSubMeshCount(std::uint32_t(count));
}

void Mesh_SetTriangleStrip(Mesh& mesh, const std::int32_t* strip, std::uint32_t count, int subMesh)
{
    // The strip is stored as a plain triangle list: four different indices make two triangles, six
    // stored indices. A null strip leaves this list empty, and the sub-mesh is then set to no
    // indices.
    std::vector<std::int32_t> triangles;
    if (strip != nullptr)
        AppendStripAsTriangles(strip, int(count), triangles);
    mesh.SetTriangles(triangles.data(), std::uint32_t(triangles.size()), subMesh);
}

void Mesh_GetTriangleStrip(const Mesh& mesh, int subMesh, std::vector<std::int32_t>& out)
{
    out.clear();
    std::vector<std::int32_t> triangles;
    mesh.GetTrianglesOfSubMesh(subMesh, triangles);
    // No triangle means an empty answer without a strip error. A sub-mesh index out of bounds also
    // ends here, already reported by the call above.
    if (triangles.size() < 3)
        return;
    std::vector<std::uint32_t> strip;
    if (!BuildTriangleStrip(triangles.data(), int(triangles.size()), strip))
    {
        ErrorStringObject(FormatString("Failed getting a triangle strip of mesh '%s': an edge of sub-mesh %d is shared by more "
            "than two triangles.", mesh.GetName(), subMesh), &mesh);
        return;
    }
    out.assign(strip.begin(), strip.end());
}

void Mesh_get_boneWeights(const Mesh& mesh, std::vector<BoneInfluence>& out)
{
    out.assign(mesh.GetSkin().begin(), mesh.GetSkin().end());
}

void Mesh_set_boneWeights(Mesh& mesh, const BoneInfluence* weights, std::uint32_t count)
{
    // Null counts as no weights, whatever count says.
    mesh.SetBoneWeights(weights, weights != nullptr ? count : 0);
}

void Mesh_get_bindposes(const Mesh& mesh, std::vector<Matrix4x4f>& out)
{
    const dynamic_array<Matrix4x4f>& poses = mesh.GetBindPoses();
    out.assign(poses.begin(), poses.end());
}

void Mesh_set_bindposes(Mesh& mesh, const Matrix4x4f* matrices, std::uint32_t count)
{
    mesh.SetBindPoses(matrices, count);
}

void Mesh_MarkDynamic(Mesh& mesh)
{
    // On a mesh that is not readable this does nothing and, unlike the array members, logs
    // nothing.
    if (mesh.IsReadable())
        mesh.MarkDynamic();
}
