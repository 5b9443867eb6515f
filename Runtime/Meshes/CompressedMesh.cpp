/*
 * Turns a mesh's geometry into packed bit vectors and back. Compress copies the channels out
 * through the mesh's getters, quantises them and leaves a vector empty where the mesh has no such
 * channel, so the item counts alone tell Decompress which channels to create. Decompress works in
 * two phases: it checks the record and decodes indices and skin into locals, then it writes to the
 * mesh, with no failure exit after the first write. The two functions share one unwritten format
 * for bone weights: a vertex has no stored influence count, and its end is found from a running
 * sum that reaches 31.
 */
#include "Runtime/Meshes/CompressedMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // Bits for one stored float, not for a whole vector. At level 3 a position takes 3 * 10 = 30
    // bits, a texture coordinate 2 * 8 = 16, and the x and y of a normal 2 * 6 = 12, with the sign
    // kept in its own vector.
    struct LevelBits
    {
        int positions, uv, normals, tangents;
    };

    LevelBits BitsForLevel(int level)
    {
        switch (level)
        {
        case 1: return { 20, 16, 8, 8 };
        case 2: return { 16, 10, 8, 8 };
        case 3: return { 10, 8, 6, 6 };
        default: return { 0, 0, 0, 0 };
        }
    }

    // The largest vertex count 16-bit indices can address, and a bound on stored bind poses.
    const std::uint32_t kMaxVertices = 65535;
    const std::uint32_t kMaxBindPoses = 65536;

    // Allocates by the stored item count, so the caller has to bound that count and test
    // consistency first; Decompress does both before it calls this. An empty vector skips the
    // unpack call, as there is no element to point at.
    std::vector<UInt32> Unpacked(const PackedIntVector& vector)
    {
        std::vector<UInt32> values(vector.m_NumItems);
        if (!values.empty())
            vector.UnpackInts(values.data());
        return values;
    }

    // x and y of a unit vector with the sign of z apart: z from the unit length, the plane part
    // renormalised when quantisation put it outside the unit circle.
    void RebuildUnitVector(float x, float y, bool zPositive, float out[3])
    {
        // This is z squared. For x = 0.6 and y = 0 it is 0.64, so z is 0.8. For x = 0.8 and y =
        // 0.61 it is about -0.012, a vector that rounding pushed out of the unit circle; its
        // square root would be NaN, so that case scales x and y back by their length and sets z to
        // 0.
        const float s = 1.0f - x * x - y * y;
        float z;
        if (s >= 0.0f)
            z = std::sqrt(s);
        else
        {
            const float length = std::sqrt(x * x + y * y);
            x /= length;
            y /= length;
            z = 0.0f;
        }
        out[0] = x;
        out[1] = y;
        out[2] = zPositive ? z : -z;
    }
}

void CompressedMesh::Compress(Mesh& mesh, int level)
{
    // Channels the mesh lacks are not written below, so without this they would keep the contents
    // of an earlier call. m_BindPoses also stays empty, because Mesh::Transfer stores the bind
    // poses as a plain field.
    Clear();
    const LevelBits bits = BitsForLevel(level);
    const std::uint32_t channels = mesh.GetAvailableChannels();

    std::vector<Vector3f> positions;
    mesh.GetChannel(kVertexChannelVertex, positions);
    if (!positions.empty())
        m_Vertices.PackFloats(&positions[0].x, 3, sizeof(Vector3f), int(positions.size()), bits.positions, false);

    const dynamic_array<std::uint8_t>& indexBuffer = mesh.GetIndexBuffer();
    // Two bytes make one index. They are widened to 32 bits because PackInts takes 32-bit values;
    // order and count are kept, so the byte offsets in the sub-meshes still fit after Decompress.
    std::vector<UInt32> triangles(indexBuffer.size() / 2);
    for (std::size_t i = 0; i < triangles.size(); ++i)
    {
        std::uint16_t index;
        std::memcpy(&index, indexBuffer.data() + i * 2, 2);
        triangles[i] = index;
    }
    m_Triangles.PackInts(triangles.data(), int(triangles.size()));

    const bool uv0 = (channels & kVertexChannelMaskTexCoord0) != 0;
    const bool uv1 = (channels & kVertexChannelMaskTexCoord1) != 0;
    if (uv0)
    {
        std::vector<Vector2f> uv;
        mesh.GetChannel(kVertexChannelTexCoord0, uv);
        if (uv1)
        {
            std::vector<Vector2f> second;
            mesh.GetChannel(kVertexChannelTexCoord1, second);
            // Both sets go into one vector, the second after the whole first. With 100 vertices
            // that is 400 floats, and the second set starts at float 200; Decompress recognises
            // two sets by this doubled count.
            uv.insert(uv.end(), second.begin(), second.end());
        }
        if (!uv.empty())
            m_UV.PackFloats(&uv[0].x, 2, sizeof(Vector2f), int(uv.size()), bits.uv, true);
    }
    else if (uv1)
        ErrorString("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs will be dropped.");

    if (channels & kVertexChannelMaskNormal)
    {
        std::vector<Vector3f> normals;
        mesh.GetChannel(kVertexChannelNormal, normals);
        std::vector<float> planar(normals.size() * 2);
        std::vector<UInt32> signs(normals.size());
        for (std::size_t i = 0; i < normals.size(); ++i)
        {
            planar[i * 2] = normals[i].x;
            planar[i * 2 + 1] = normals[i].y;
            // Only x, y and this flag survive, so the normal is taken to have unit length: (0, 0,
            // 2) comes back as (0, 0, 1).
            signs[i] = normals[i].z > 0.0f ? 1u : 0u;
        }
        if (!normals.empty())
            m_Normals.PackFloats(planar.data(), 2, 8, int(normals.size()), bits.normals, false);
        m_NormalSigns.PackInts(signs.data(), int(signs.size()));
    }

    if (channels & kVertexChannelMaskTangent)
    {
        std::vector<Vector4f> tangents;
        mesh.GetChannel(kVertexChannelTangent, tangents);
        std::vector<float> planar(tangents.size() * 2);
        std::vector<UInt32> signs(tangents.size() * 2);
        for (std::size_t i = 0; i < tangents.size(); ++i)
        {
            planar[i * 2] = tangents[i].x;
            planar[i * 2 + 1] = tangents[i].y;
            // Two flags a vertex, z at the even item and w at the odd one. The size of w is lost:
            // it comes back as 1 or -1, and a w of 0 comes back as -1.
            signs[i * 2] = tangents[i].z > 0.0f ? 1u : 0u;
            signs[i * 2 + 1] = tangents[i].w > 0.0f ? 1u : 0u;
        }
        if (!tangents.empty())
            m_Tangents.PackFloats(planar.data(), 2, 8, int(tangents.size()), bits.tangents, false);
        m_TangentSigns.PackInts(signs.data(), int(signs.size()));
    }

    if (channels & kVertexChannelMaskColor)
    {
        std::vector<ColorRGBA> colors;
        mesh.GetColors32(colors);
        std::vector<UInt32> packed(colors.size());
        for (std::size_t i = 0; i < colors.size(); ++i)
            std::memcpy(&packed[i], &colors[i], 4);
        m_Colors.PackInts(packed.data(), int(packed.size()));
    }

    const dynamic_array<BoneInfluence>& skin = mesh.GetSkin();
    if (!skin.empty())
    {
        std::vector<UInt32> weights, indices;
        weights.reserve(skin.size() * 3);
        indices.reserve(skin.size() * 4);
        for (const BoneInfluence& influence : skin)
        {
            // Finds the last slot with a non-zero weight, so trailing unused slots take no space.
            // When the last three weights are zero it stays 0, and slot 0 is still stored.
            int last = 0;
            for (int k = 3; k >= 1; --k)
                if (influence.weight[k] != 0.0f)
                {
                    last = k;
                    break;
                }
            UInt32 sum = 0;
            int k = 0;
            for (;;)
            {
                const float scaled = influence.weight[k] * 31.0f;
                // Truncates to 31ths: 0.5 gives 15.5 and is stored as 15. The comparison sends
                // negative values and NaN to 0, and the upper bound is the largest float below
                // 2^32, which keeps the conversion to UInt32 defined.
                const UInt32 q = scaled > 0.0f ? UInt32(std::min(scaled, 4294967040.0f)) : 0u;
                weights.push_back(q);
                indices.push_back(UInt32(influence.boneIndex[k]));
                sum += q;
                // At most three weights are stored for a vertex, and fewer when the sum has
                // reached 31 or no used slot is left. The reader stops on the same sum, so this
                // condition cannot change on one side alone.
                if (!(k + 1 <= last && k + 1 <= 2 && sum < 31))
                    break;
                ++k;
            }
            // Rounding down usually leaves the sum short of 31, and the reader would then take the
            // next vertex's weight for this one. Weights 0.5, 0.3, 0.2 give 15, 9, 6, which sum to
            // 30, so the last becomes 7. Weights 0.4, 0.3, 0.2, 0.1 give 12, 9, 6; the fourth bone
            // stores just its index and is read back as (31 - 27) / 31, about 0.129.
            if (last == 3 && sum <= 30)
                indices.push_back(UInt32(influence.boneIndex[3]));  // its weight is what remains
            else if (last <= 2 && sum <= 30)
                weights.back() += 31 - sum;
        }
        m_Weights.PackInts(weights.data(), int(weights.size()));
        m_BoneIndices.PackInts(indices.data(), int(indices.size()));
    }
}

bool CompressedMesh::Decompress(Mesh& mesh) const
{
    // Every count and size is checked before the mesh is touched.
    if (m_Vertices.m_NumItems % 3 != 0)
        return false;
    const std::uint32_t n = m_Vertices.m_NumItems / 3;
    if (n > kMaxVertices || !m_Vertices.CanUnpack(0, m_Vertices.m_NumItems))
        return false;
    // Held in 64 bits and used as the expected float count for channels with two values a vertex.
    // For 100 vertices, 200 texture floats mean one set, 400 mean two, and another non-zero count
    // refuses the record.
    const std::uint64_t n2 = std::uint64_t(n) * 2;
    const bool hasUV = m_UV.m_NumItems != 0;
    const bool hasUV1 = hasUV && m_UV.m_NumItems == 2 * n2;
    if (hasUV && m_UV.m_NumItems != n2 && !hasUV1)
        return false;
    if (hasUV && !m_UV.CanUnpack(0, m_UV.m_NumItems))
        return false;
    const bool hasNormals = m_Normals.m_NumItems != 0;
    if (hasNormals && (m_Normals.m_NumItems != n2 || !m_Normals.CanUnpack(0, n2) || m_NormalSigns.m_NumItems != n ||
                          !m_NormalSigns.IsConsistent()))
        return false;
    const bool hasTangents = m_Tangents.m_NumItems != 0;
    if (hasTangents && (m_Tangents.m_NumItems != n2 || !m_Tangents.CanUnpack(0, n2) || m_TangentSigns.m_NumItems != n2 ||
                           !m_TangentSigns.IsConsistent()))
        return false;
    const bool hasColors = m_Colors.m_NumItems != 0;
    if (hasColors && (m_Colors.m_NumItems != n || !m_Colors.IsConsistent()))
        return false;
    if (m_BindPoses.m_NumItems % 16 != 0 || m_BindPoses.m_NumItems / 16 > kMaxBindPoses ||
        (m_BindPoses.m_NumItems != 0 && !m_BindPoses.CanUnpack(0, m_BindPoses.m_NumItems)))
        return false;
    // The limit of 2^26 indices keeps the 16-bit index buffer built below within 128 MiB.
    if (!m_Triangles.IsConsistent() || m_Triangles.m_NumItems > (1u << 26))
        return false;
    const std::vector<UInt32> triangles = Unpacked(m_Triangles);
    // With n at most 65535, an index that passes here also fits 16 bits, so the narrowing cast
    // below loses nothing.
    for (UInt32 index : triangles)
        if (index >= n)
            return false;

    // The skin: walk the weights, one vertex at a time, and end exactly at the end of both lists.
    dynamic_array<BoneInfluence> skin(kMemGeometry);
    if (m_Weights.m_NumItems != 0)
    {
        // The packing rule gives a vertex at most three weights and four bone indices. Checking
        // this before unpacking also bounds the two allocations.
        if (!m_Weights.IsConsistent() || !m_BoneIndices.IsConsistent() || m_Weights.m_NumItems > 3 * std::uint64_t(n) ||
            m_BoneIndices.m_NumItems > 4 * std::uint64_t(n))
            return false;
        const std::vector<UInt32> weights = Unpacked(m_Weights);
        const std::vector<UInt32> indices = Unpacked(m_BoneIndices);
        skin.resize_initialized(n);
        std::size_t w = 0, b = 0;
        for (std::uint32_t v = 0; v < n; ++v)
        {
            BoneInfluence& influence = skin[v];
            // Adds up to three 32-bit values, which cannot wrap in 64 bits.
            std::uint64_t sum = 0;
            for (int j = 0; j < 4; ++j)
            {
                if (b >= indices.size())
                    return false;
                // The fourth slot is reached when three weights sum to 30 or less, so 31 - sum
                // lies between 1 and 31. It consumes a bone index but no weight.
                if (j == 3)
                {
                    influence.weight[3] = float(double(31 - sum) / 31.0);
                    influence.boneIndex[3] = std::int32_t(indices[b++]);
                    break;
                }
                if (w >= weights.size())
                    return false;
                influence.weight[j] = float(double(weights[w]) / 31.0);
                influence.boneIndex[j] = std::int32_t(indices[b++]);
                sum += weights[w++];
                // The vertex is complete; its remaining slots keep what resize_initialized put
                // there.
                if (sum >= 31)
                    break;
            }
        }
        if (w != weights.size() || b != indices.size())
            return false;
    }
    else if (m_BoneIndices.m_NumItems != 0)
        return false;

    // Decode into the mesh.
    std::uint32_t channels = 0;
    if (n != 0)
        channels |= kVertexChannelMaskVertex;
    if (hasNormals)
        channels |= kVertexChannelMaskNormal;
    if (hasUV)
        channels |= kVertexChannelMaskTexCoord0;
    if (hasUV1)
        channels |= kVertexChannelMaskTexCoord1;
    if (hasTangents)
        channels |= kVertexChannelMaskTangent;
    if (hasColors)
        channels |= kVertexChannelMaskColor;

    // The skin has to be in place before GetStreamsLayout is called below, since that picks the
    // layout by whether m_Skin is empty.
    mesh.m_Skin.swap(skin);
    mesh.ClearSkinCache();
    {
        VertexData empty;
        mesh.m_VertexData.Swap(empty);
    }
    // Float formats are passed whatever the mesh's stream compression says, because the unpack
    // calls below write floats straight into the channels. Mesh::AwakeAfterLoad converts to the
    // mesh's own formats later.
    mesh.FormatVertices(n, channels, mesh.GetStreamsLayout(), VertexFormatsFloat);
    VertexData& data = mesh.m_VertexData;

    mesh.m_IndexBuffer.resize_uninitialized(triangles.size() * 2);
    for (std::size_t i = 0; i < triangles.size(); ++i)
    {
        const std::uint16_t index = std::uint16_t(triangles[i]);
        std::memcpy(mesh.m_IndexBuffer.data() + i * 2, &index, 2);
    }

    if (n != 0)
    {
        m_Vertices.UnpackFloats(reinterpret_cast<float*>(data.GetChannelPointer(kVertexChannelVertex)), 3,
            data.GetChannelStride(kVertexChannelVertex), 0, int(n));
        if (hasUV)
        {
            m_UV.UnpackFloats(reinterpret_cast<float*>(data.GetChannelPointer(kVertexChannelTexCoord0)), 2,
                data.GetChannelStride(kVertexChannelTexCoord0), 0, int(n));
            // The start is counted in floats and the length in vertices: the second set begins n2
            // floats in and covers n vertices.
            if (hasUV1)
                m_UV.UnpackFloats(reinterpret_cast<float*>(data.GetChannelPointer(kVertexChannelTexCoord1)), 2,
                    data.GetChannelStride(kVertexChannelTexCoord1), int(n2), int(n));
        }
    }

    // A record without bind poses leaves m_BindPose alone, which by then holds the poses read from
    // the plain field.
    if (m_BindPoses.m_NumItems != 0)
    {
        mesh.m_BindPose.resize_uninitialized(m_BindPoses.m_NumItems / 16);
        m_BindPoses.UnpackFloats(mesh.m_BindPose.data()->m_Data, 16, sizeof(Matrix4x4f), 0, -1);
    }

    if (hasNormals)
    {
        std::vector<float> planar(n2);
        m_Normals.UnpackFloats(planar.data(), 2, 8, 0, -1);
        const std::vector<UInt32> signs = Unpacked(m_NormalSigns);
        StrideIterator<Vector3f> normal = data.MakeStrideIterator<Vector3f>(kVertexChannelNormal);
        for (std::uint32_t v = 0; v < n; ++v, ++normal)
            RebuildUnitVector(planar[v * 2], planar[v * 2 + 1], signs[v] != 0, &normal->x);
    }

    if (hasTangents)
    {
        std::vector<float> planar(n2);
        m_Tangents.UnpackFloats(planar.data(), 2, 8, 0, -1);
        const std::vector<UInt32> signs = Unpacked(m_TangentSigns);
        StrideIterator<Vector4f> tangent = data.MakeStrideIterator<Vector4f>(kVertexChannelTangent);
        for (std::uint32_t v = 0; v < n; ++v, ++tangent)
        {
            float xyz[3];
            RebuildUnitVector(planar[v * 2], planar[v * 2 + 1], signs[v * 2] != 0, xyz);
            *tangent = Vector4f(xyz[0], xyz[1], xyz[2], signs[v * 2 + 1] != 0 ? 1.0f : -1.0f);
        }
    }

    if (hasColors)
    {
        const std::vector<UInt32> colors = Unpacked(m_Colors);
        StrideIterator<UInt32> color = data.MakeStrideIterator<UInt32>(kVertexChannelColor);
        for (std::uint32_t v = 0; v < n; ++v, ++color)
            std::memcpy(&*color, &colors[v], 4);
    }
    return true;
}
