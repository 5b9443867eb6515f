/*
 * Builds one mesh from several in three passes over the same instance array. The first pass checks
 * the sources, sums their vertices and gathers the union of their channels; the second writes
 * vertices, skin and bind poses; the third rebases and stores triangles. IsValidSource decides in
 * each pass which instances count, so the running vertex offsets of the second and third passes
 * agree. Errors return during or right after the first pass, while the destination still holds its
 * old content. With a count of zero the destination ends up empty.
 */
#include "Runtime/Meshes/MeshCombiner.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    // With 65535 vertices the highest index is 65534, so a total of exactly 65535 is still
    // accepted.
    const std::uint32_t kMaxCombinedVertices = 65535;
    const float kScaleTolerance = 0.00001f;

    // All three passes must skip by this same test. If one pass counted a source that another left
    // out, the triangles of later sources would point at the wrong vertices.
    bool IsValidSource(const CombineInstance& instance)
    {
        const Mesh* mesh = instance.mesh;
        return mesh != nullptr && mesh->GetVertexData().GetDataPointer() != nullptr && instance.subMeshIndex >= 0 &&
               instance.subMeshIndex < mesh->GetSubMeshCount();
    }

    bool HasDefaultTiling(const Vector4f& tiling) { return tiling == Vector4f(1, 1, 0, 0); }

    // Expands along the first row of the upper 3x3, so translation plays no part. Only the sign
    // matters to the caller: a scale of (-1, 1, 1) gives -1, a mirror. The caller then reverses
    // the whole index list, 0 1 2 3 4 5 becoming 5 4 3 2 1 0, which flips each triangle and also
    // their order.
    float Determinant3x3(const Matrix4x4f& m)
    {
        return m.Get(0, 0) * (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1)) -
               m.Get(0, 1) * (m.Get(1, 0) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 0)) +
               m.Get(0, 2) * (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0));
    }

    // The matrix that moves a source's normals and tangents, and whether they need renormalising.
    struct NormalTransform
    {
        Matrix4x4f matrix;
        bool nonUniform;
    };

    // Picks the cheaper path when the scale is the same on every axis: the matrix divided by that
    // scale keeps unit vectors at unit length, so MoveDirection can skip the square root.
    NormalTransform MakeNormalTransform(const Matrix4x4f& transform)
    {
        NormalTransform result;
        float scale = 1.0f;
        const int type = ComputeMatrixScaleType(transform, scale, kScaleTolerance);
        result.nonUniform = (type & kNonUniformScaleTransform) != 0;
        if (result.nonUniform)
        {
            // Under uneven scale a normal needs the inverse transpose to stay perpendicular to its
            // surface. For scale (2, 1, 1) that is (0.5, 1, 1): normal (0.707, 0.707, 0) becomes
            // (0.354, 0.707, 0), which MoveDirection then stretches to (0.447, 0.894, 0).
            InvertMatrix4x4Affine(transform, result.matrix);
            result.matrix.Transpose();
        }
        else
        {
            result.matrix = transform;
            const float inverse = 1.0f / scale;
            for (int column = 0; column < 3; ++column)
                for (int row = 0; row < 3; ++row)
                    result.matrix.Get(row, column) *= inverse;
        }
        return result;
    }

    Vector3f MoveDirection(const NormalTransform& t, const Vector3f& v)
    {
        const Vector3f moved = t.matrix.MultiplyVector3(v);
        if (!t.nonUniform)
            return moved;
        // A zero vector has no direction to restore and is returned as it is, which avoids
        // dividing by zero.
        const float length = Magnitude(moved);
        return length > 0.0f ? moved / length : moved;
    }

    // Copies one source's values into the destination's channel, starting at vertex first. The
    // iterator steps by the stride of the layout, so interleaved and separate streams both work.
    // As sizeof(T) raw bytes are copied per vertex, T must match the format the channel is stored
    // in.
    template<class T>
    void WriteChannel(VertexData& data, int channel, std::uint32_t first, const std::vector<T>& values)
    {
        // A null iterator means there is no storage to write for this channel, and the values are
        // dropped.
        StrideIterator<T> out = data.MakeStrideIterator<T>(channel);
        if (out.IsNull())
            return;
        out = out + int(first);
        for (const T& v : values)
        {
            std::memcpy(out.GetPointer(), &v, sizeof(T));
            ++out;
        }
    }
}

void CombineMeshes(const CombineInstance* instances, std::size_t count, Mesh& destination, bool mergeSubMeshes, bool useMatrices)
{
    if (!destination.IsReadable())
    {
        ErrorStringObject(FormatString("Cannot combine into mesh that does not allow access: %s", destination.GetName()), &destination);
        return;
    }
    // Summed in 64 bits so that many large sources cannot wrap round to a small total and pass the
    // limit check below.
    std::uint64_t vertexTotal = 0;

    // Positions are present in any case; the other channels join as soon as one counted source has
    // them.
    std::uint32_t channels = kVertexChannelMaskVertex;
    bool anySkin = false;
    for (std::size_t i = 0; i < count; ++i)
    {
        const CombineInstance& instance = instances[i];
        Mesh* mesh = instance.mesh;
        if (mesh == nullptr)
        {
            WarningString(FormatString("Combine mesh instance %zu is null.", i));
            continue;
        }
        // A bad index only warns here. The checks below still run for this mesh and can stop the
        // whole combine; if they pass, IsValidSource skips it.
        if (instance.subMeshIndex < 0 || instance.subMeshIndex >= mesh->GetSubMeshCount())
            WarningStringObject(FormatString("Submesh index %d is invalid for mesh %s.", instance.subMeshIndex, mesh->GetName()), mesh);
        if (!mesh->IsReadable())
        {
            ErrorStringObject(FormatString("Cannot combine mesh that does not allow access: %s", mesh->GetName()), mesh);
            return;
        }
        if (mesh == &destination)
        {
            ErrorStringObject(FormatString("Cannot combine into a mesh that is also in the CombineInstances input: %s", mesh->GetName()),
                mesh);
            return;
        }
        if (!IsValidSource(instance))
            continue;
        vertexTotal += mesh->GetVertexCount();
        const std::uint32_t available = mesh->GetAvailableChannels();
        channels |= available & (kVertexChannelMaskNormal | kVertexChannelMaskColor | kVertexChannelMaskTexCoord0 | kVertexChannelMaskTangent);
        // A tiling other than the default creates the second coordinates even when no source has
        // them, because the scaled and offset result has to be stored somewhere.
        if ((available & kVertexChannelMaskTexCoord1) || !HasDefaultTiling(instance.lightmapTilingOffset))
            channels |= kVertexChannelMaskTexCoord1;
        // Weights without bind poses, or the reverse, do not make the result skinned.
        anySkin = anySkin || (!mesh->GetSkin().empty() && !mesh->GetBindPoses().empty());
    }
    // 16-bit indices address no more; cutting the offsets would store wrong triangles silently.
    if (vertexTotal > kMaxCombinedVertices)
    {
        ErrorStringObject(FormatString("Cannot combine into mesh %s: the sources hold %llu vertices, more than the %u that "
                                       "16-bit indices can address.",
                              destination.GetName(), (unsigned long long)vertexTotal, kMaxCombinedVertices),
            &destination);
        return;
    }

    // Vertices, channel by channel, source by source.
    destination.Clear(true);
    // The total is at most 65535 here, so the cast loses nothing. Float formats are requested
    // because WriteChannel copies the float vectors without converting them.
    destination.FormatVertices(std::uint32_t(vertexTotal), channels, anySkin ? VertexStreamsSkinned : destination.GetStreamsLayout(),
        VertexFormatsFloat);
    VertexData& data = destination.GetVertexData();
    std::vector<BoneInfluence> skin;
    std::vector<Matrix4x4f> bindPoses;
    if (anySkin)
        skin.reserve(std::size_t(vertexTotal));
    // first is the destination vertex where the current source begins; bindPoseOffset is the same
    // for its bones. Both advance only past sources that count.
    std::uint32_t first = 0;
    std::uint32_t bindPoseOffset = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const CombineInstance& instance = instances[i];
        if (!IsValidSource(instance))
            continue;
        const Mesh& source = *instance.mesh;
        const std::uint32_t n = source.GetVertexCount();
        const std::uint32_t available = source.GetAvailableChannels();
        const NormalTransform normalTransform = MakeNormalTransform(instance.transform);

        std::vector<Vector3f> positions;
        source.GetChannel(kVertexChannelVertex, positions);
        if (useMatrices)
            for (Vector3f& p : positions)
                p = instance.transform.MultiplyPoint3(p);
        WriteChannel(data, kVertexChannelVertex, first, positions);

        if (channels & kVertexChannelMaskNormal)
        {
            std::vector<Vector3f> normals;
            if (available & kVertexChannelMaskNormal)
            {
                source.GetChannel(kVertexChannelNormal, normals);
                if (useMatrices)
                    for (Vector3f& normal : normals)
                        normal = MoveDirection(normalTransform, normal);
            }
            else
                normals.assign(n, Vector3f(0, 1, 0));
            WriteChannel(data, kVertexChannelNormal, first, normals);
        }
        if (channels & kVertexChannelMaskTangent)
        {
            std::vector<Vector4f> tangents;
            if (available & kVertexChannelMaskTangent)
            {
                source.GetChannel(kVertexChannelTangent, tangents);
                if (useMatrices)
                    for (Vector4f& tangent : tangents)
                    {
                        // Only x, y and z form a direction; w is carried over unchanged.
                        const Vector3f moved = MoveDirection(normalTransform, Vector3f(tangent.x, tangent.y, tangent.z));
                        tangent = Vector4f(moved.x, moved.y, moved.z, tangent.w);
                    }
            }
            else
                tangents.assign(n, Vector4f(1, 0, 0, 1));
            WriteChannel(data, kVertexChannelTangent, first, tangents);
        }
        if (channels & kVertexChannelMaskTexCoord0)
        {
            std::vector<Vector2f> uv;
            if (available & kVertexChannelMaskTexCoord0)
                source.GetChannel(kVertexChannelTexCoord0, uv);
            else
                uv.assign(n, Vector2f(0, 0));
            WriteChannel(data, kVertexChannelTexCoord0, first, uv);
        }
        if (channels & kVertexChannelMaskTexCoord1)
        {
            std::vector<Vector2f> uv;
            // Falls back from the second set to the first, then to zeros, before the tiling is
            // applied.
            if (available & kVertexChannelMaskTexCoord1)
                source.GetChannel(kVertexChannelTexCoord1, uv);
            else if (available & kVertexChannelMaskTexCoord0)
                source.GetChannel(kVertexChannelTexCoord0, uv);
            else
                uv.assign(n, Vector2f(0, 0));
            // With tiling (0.5, 0.5, 0.25, 0) the coordinate (1, 1) lands at (0.75, 0.5), so each
            // source can be given its own part of a shared lightmap.
            const Vector4f& tiling = instance.lightmapTilingOffset;
            if (!HasDefaultTiling(tiling))
                for (Vector2f& c : uv)
                    c = Vector2f(c.x * tiling.x + tiling.z, c.y * tiling.y + tiling.w);
            WriteChannel(data, kVertexChannelTexCoord1, first, uv);
        }
        if (channels & kVertexChannelMaskColor)
        {
            std::vector<ColorRGBA> colors;
            if (available & kVertexChannelMaskColor)
                source.GetColors32(colors);
            else
                colors.assign(n, ColorRGBA(255, 255, 255, 255));
            WriteChannel(data, kVertexChannelColor, first, colors);
        }
        if (anySkin)
        {
            // One influence is pushed for each vertex even when the source has no skin, which
            // keeps the skin array in step with the vertices.
            const dynamic_array<BoneInfluence>& from = source.GetSkin();
            for (std::uint32_t v = 0; v < n; ++v)
            {
                BoneInfluence influence;
                if (v < from.size())
                {
                    influence = from[v];
                    // Bone indices are relative to their own mesh's bind poses. After a source
                    // with 2 bind poses, bone 1 of the next source becomes 3.
                    for (int k = 0; k < 4; ++k)
                        influence.boneIndex[k] += std::int32_t(bindPoseOffset);
                }
                skin.push_back(influence);
            }
            bindPoses.insert(bindPoses.end(), source.GetBindPoses().begin(), source.GetBindPoses().end());
        }
        bindPoseOffset += std::uint32_t(source.GetBindPoses().size());
        first += n;
    }
    if (anySkin)
    {
        destination.SetBindPoses(bindPoses.data(), std::uint32_t(bindPoses.size()));
        destination.SetBoneWeights(skin.data(), std::uint32_t(skin.size()));
    }

    // Triangles.
    destination.SetSubMeshCount(mergeSubMeshes ? 1u : std::uint32_t(count));
    std::vector<std::int32_t> merged;
    std::vector<std::int32_t> triangles;
    // Starts again from zero and must advance exactly as first did in the vertex pass.
    std::uint32_t vertexOffset = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const CombineInstance& instance = instances[i];
        if (!IsValidSource(instance))
            continue;
        instance.mesh->GetTrianglesOfSubMesh(instance.subMeshIndex, triangles);
        // Source indices count from the source's own first vertex. Behind a source of 4 vertices,
        // index 2 becomes 6.
        for (std::int32_t& index : triangles)
            index += std::int32_t(vertexOffset);
        // A mirroring matrix turns the winding: reversed, the source keeps its visible side.
        if (Determinant3x3(instance.transform) < 0.0f)
            std::reverse(triangles.begin(), triangles.end());
        // Advances by the whole vertex count, not just by what the sub-mesh uses, since all
        // vertices were copied. Two instances of one mesh therefore hold its vertices twice.
        vertexOffset += instance.mesh->GetVertexCount();
        if (mergeSubMeshes)
            merged.insert(merged.end(), triangles.begin(), triangles.end());
        else if (!triangles.empty())
            destination.SetSubMeshIndices(int(i), triangles.data(), std::uint32_t(triangles.size()), kPrimitiveTriangles, 0);
    }
    // The merged list is stored once, after all sources have added to it. Without merging,
    // sub-mesh i belongs to instance i, and a skipped instance leaves its slot empty so that later
    // numbers do not shift.
    if (mergeSubMeshes && !merged.empty())
        destination.SetSubMeshIndices(0, merged.data(), std::uint32_t(merged.size()), kPrimitiveTriangles, 0);
    // Needs the final positions and sub-meshes, so it comes after both are written.
    destination.RecalculateBounds();
    destination.UpdateVertexFormat();
}
