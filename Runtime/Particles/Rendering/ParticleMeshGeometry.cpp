/*
 * Expands each particle into a transformed copy of one cached mesh and draws the copies in indexed
 * chunks. The renderer's meshes are first checked and reduced to raw channel pointers. Then each
 * chunk is handled in two passes: one counts how many particles fit, the other writes exactly
 * those. Both passes pick meshes through the same seed-based function, and the written totals
 * match the requested ones only because of that. The channel mask given to the chunk also decides
 * which fields are written for a vertex, so the two must stay in step.
 */
#include "Runtime/Particles/Rendering/ParticleMeshGeometry.h"

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Particles/ParticleRenderData.h"
#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Runtime/Particles/Rendering/ParticleSystemRendererComponent.h"
#include "Runtime/Particles/XorShiftRandom.h"

namespace
{
    const std::uint32_t kMeshChoiceSeedOffset = 0xBC524E5Fu;

    // One channel of a mesh's vertices; an absent channel reads one default element (stride 0).
    struct MeshChannel
    {
        const std::uint8_t* data;
        int stride;
    };

    // Borrows pointers from the mesh and from the renderer's index cache, so it is valid only
    // while neither changes. RenderParticleMeshes builds it anew for each draw.
    struct UsableMesh
    {
        std::uint32_t vertexCount;
        MeshChannel position, normal, tangent, uv, color;
        const UInt16* indices;
        std::uint32_t indexCount;
    };

    // Four elements, because the tangent fallback reads that many.
    const float kZeros[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    // White leaves the particle colour as it is: in MultiplyParticleMeshColor a byte times 255 +
    // 1, shifted down by 8, gives the same byte.
    const std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;

    // Falls back when the channel is absent, has another format, has too few dimensions or has no
    // data. With stride 0 every vertex index reads the same fallback, so the writing loop needs no
    // special case.
    MeshChannel ChannelOf(const VertexData& data, int channel, std::uint8_t format, int minimumDimension, const void* fallback)
    {
        const ChannelInfo& info = data.GetChannel(channel);
        if (data.HasChannel(channel) && info.format == format && info.dimension >= minimumDimension)
        {
            if (const std::uint8_t* pointer = data.GetChannelPointer(channel))
                return MeshChannel{ pointer, data.GetChannelStride(channel) };
        }
        return MeshChannel{ static_cast<const std::uint8_t*>(fallback), 0 };
    }

    // The usable meshes, in cache order, stopping at the first that cannot be drawn.
    int CollectUsableMeshes(const ParticleSystemRenderer& renderer, UsableMesh out[ParticleSystemRenderer::kMaxMeshes])
    {
        // Stopping at the first unusable mesh keeps the result dense, so indices 0 to count - 1
        // are all valid choices for ChooseParticleMesh.
        int count = 0;
        for (int position = 0; position < ParticleSystemRenderer::kMaxMeshes; ++position)
        {
            const dynamic_array<UInt16>& indices = renderer.GetCachedMeshIndices(position);
            Mesh* mesh = renderer.GetCachedMesh(position);
            if (indices.empty() || mesh == nullptr)
                break;
            const VertexData& data = mesh->GetVertexData();
            const std::uint32_t vertexCount = data.GetVertexCount();
            const ChannelInfo& positions = data.GetChannel(kVertexChannelVertex);
            // A mesh changed since the cache was made may no longer match its indices.
            if (vertexCount == 0 || vertexCount > kParticleMeshChunkVertices || !data.HasChannel(kVertexChannelVertex) ||
                positions.format != kChannelFormatFloat || positions.dimension < 3 || data.GetChannelPointer(kVertexChannelVertex) == nullptr)
                break;
            // Indices are shifted by the vertices written before the copy, so one beyond this
            // mesh's count would refer to another particle's vertices or run past the chunk.
            bool inRange = true;
            for (UInt16 index : indices)
                inRange = inRange && index < vertexCount;
            if (!inRange)
                break;
            UsableMesh& usable = out[count++];
            usable.vertexCount = vertexCount;
            usable.position = ChannelOf(data, kVertexChannelVertex, kChannelFormatFloat, 3, kZeros);
            usable.normal = ChannelOf(data, kVertexChannelNormal, kChannelFormatFloat, 3, kZeros);
            usable.tangent = ChannelOf(data, kVertexChannelTangent, kChannelFormatFloat, 4, kZeros);
            usable.uv = ChannelOf(data, kVertexChannelTexCoord0, kChannelFormatFloat, 2, kZeros);
            usable.color = ChannelOf(data, kVertexChannelColor, kChannelFormatColor, 1, &kOpaqueWhite);
            usable.indices = indices.data();
            usable.indexCount = std::uint32_t(indices.size());
        }
        return count;
    }

    // Copied bytewise, so the channel data needs no particular alignment; Put does the same on the
    // output side.
    Vector3f ReadVector3(const MeshChannel& channel, std::uint32_t vertex)
    {
        float v[3];
        std::memcpy(v, channel.data + std::size_t(channel.stride) * vertex, sizeof(v));
        return Vector3f(v[0], v[1], v[2]);
    }

    template<class T>
    std::uint8_t* Put(std::uint8_t* out, const T& value)
    {
        std::memcpy(out, &value, sizeof(T));
        return out + sizeof(T);
    }

    // Writes one particle's copy of `mesh`; returns the end of the written vertices.
    std::uint8_t* WriteMeshParticle(const UsableMesh& mesh, const ParticleSystemParticles& ps, const ParticleRenderData& renderData,
        std::size_t i, std::uint32_t mask, std::uint8_t* out)
    {
        // Without stored axes the particle turns about y. A stored axis is normalized, since the
        // quaternion below needs unit length, and one too short to normalize also becomes y.
        const Vector3f storedAxis = ps.usesAxisOfRotation ? ps.axisOfRotation[i] : Vector3f(0.0f, 1.0f, 0.0f);
        const float axisLength = Magnitude(storedAxis);
        const Vector3f axis = axisLength > 0.00001f ? storedAxis / axisLength : Vector3f(0.0f, 1.0f, 0.0f);
        // A quaternion holds the half angle: a rotation of pi about y gives a sine of 1 and a
        // cosine near 0, so q is about (0, 1, 0, 0).
        const float half = ps.rotation[i] * 0.5f;
        const float s = std::sin(half);
        const Quaternionf q(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
        Matrix4x4f rotation;
        rotation.SetTR(ps.position[i], q);
        Matrix4x4f scaled = rotation;
        const float size = renderData.sizes[i];
        // Scales the three axis columns and leaves the last column, the translation, alone, so the
        // particle grows about its own position. Normals and tangents use the unscaled matrix and
        // keep their length.
        for (int k = 0; k < 12; ++k)
            scaled.m_Data[k] *= size;
        const std::uint32_t particleColor = renderData.colors[i].GetUInt32();
        const bool withNormal = (mask & kVertexChannelMaskNormal) != 0;
        const bool withTangent = (mask & kVertexChannelMaskTangent) != 0;
        for (std::uint32_t v = 0; v < mesh.vertexCount; ++v)
        {
            // The order of the writes is the vertex layout: position, normal if masked, colour,
            // texture coordinates, tangent if masked.
            out = Put(out, scaled.MultiplyPoint3(ReadVector3(mesh.position, v)));
            if (withNormal)
                out = Put(out, rotation.MultiplyVector3(ReadVector3(mesh.normal, v)));
            std::uint32_t meshColor;
            std::memcpy(&meshColor, mesh.color.data + std::size_t(mesh.color.stride) * v, sizeof(meshColor));
            out = Put(out, MultiplyParticleMeshColor(particleColor, meshColor));
            float uv[2];
            std::memcpy(uv, mesh.uv.data + std::size_t(mesh.uv.stride) * v, sizeof(uv));
            out = Put(out, uv);
            if (withTangent)
            {
                float tangent[4];
                std::memcpy(tangent, mesh.tangent.data + std::size_t(mesh.tangent.stride) * v, sizeof(tangent));
                const Vector3f turned = rotation.MultiplyVector3(Vector3f(tangent[0], tangent[1], tangent[2]));
                // The fourth component is carried over unturned, as it is not part of the
                // direction.
                const float written[4] = { turned.x, turned.y, turned.z, tangent[3] };
                out = Put(out, written);
            }
        }
        return out;
    }
}

// Splits 0 to 1 into equal closed intervals and takes the first that holds the seed's random
// value. With three meshes 0.5 falls in the second interval and gives 1; with two it lies on the
// shared border and gives 0. The same seed and count give the same mesh each time.
int ChooseParticleMesh(std::uint32_t randomSeed, int meshCount)
{
    if (meshCount <= 1)
        return 0;
    const float r = XorShiftRandom::GetFloatForSeed(randomSeed, kMeshChoiceSeedOffset);
    for (int j = 0; j < meshCount; ++j)
        if (float(j) / float(meshCount) <= r && r <= float(j + 1) / float(meshCount))
            return j;
    return 0;
}

std::uint32_t MultiplyParticleMeshColor(std::uint32_t particle, std::uint32_t mesh)
{
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const std::uint32_t a = (particle >> shift) & 0xFFu;
        const std::uint32_t b = (mesh >> shift) & 0xFFu;
        // Adding 1 lets 255 act as exactly one without a division: 255 * 256 >> 8 is 255, and 128
        // * 129 >> 8 is 64. A zero on either side gives 0.
        result |= ((a * (b + 1u)) >> 8) << shift;
    }
    return result;
}

void RenderParticleMeshes(GfxDevice& device, const ParticleSystemRenderer& renderer, const ParticleSystemParticles& ps,
    const ParticleRenderData& renderData, std::size_t count, const Matrix4x4f& viewMatrix, const Matrix4x4f& model,
    const VertexChannelBindings& bindings)
{
    UsableMesh meshes[ParticleSystemRenderer::kMaxMeshes];
    const int meshCount = CollectUsableMeshes(renderer, meshes);
    // Must come before any choice, because ChooseParticleMesh answers 0 even for an empty list.
    if (meshCount == 0 || count == 0)
        return;

    std::uint32_t mask = kVertexChannelMaskVertex | kVertexChannelMaskColor | kVertexChannelMaskTexCoord0;
    const std::uint32_t used = bindings.GetSourceMask();
    // Tangents bring normals with them, so a tangent never appears in the layout without a normal.
    if ((used & (kVertexChannelMaskNormal | kVertexChannelMaskTangent)) != 0)
        mask |= kVertexChannelMaskNormal;
    if ((used & kVertexChannelMaskTangent) != 0)
        mask |= kVertexChannelMaskTangent;

    DynamicVBO& vbo = device.GetDynamicVBO();
    std::size_t next = 0;
    while (next < count)
    {
        // Which particles fit: every mesh fits an empty chunk, so each chunk takes at least one.
        std::uint32_t vertices = 0, indices = 0;
        std::size_t end = next;
        // The vertex limit is tested with the next copy included, the index limit only before
        // adding it, so the last copy may pass the latter. A mesh of 24 vertices and 36 indices
        // stops after 889 particles, at 32004 indices and 21336 vertices.
        while (end < count && vertices < kParticleMeshChunkVertices && indices < kParticleMeshChunkIndices)
        {
            const UsableMesh& mesh = meshes[ChooseParticleMesh(ps.randomSeed[end], meshCount)];
            if (vertices + mesh.vertexCount > kParticleMeshChunkVertices)
                break;
            vertices += mesh.vertexCount;
            indices += mesh.indexCount;
            ++end;
        }
        void* vertexOut = nullptr;
        void* indexOut = nullptr;
        if (!vbo.GetChunk(mask, vertices, indices, kDrawIndexedTriangles, &vertexOut, &indexOut))
            return;
        std::uint8_t* out = static_cast<std::uint8_t*>(vertexOut);
        UInt16* indexCursor = static_cast<UInt16*>(indexOut);
        std::uint32_t written = 0;
        for (std::size_t i = next; i < end; ++i)
        {
            const UsableMesh& mesh = meshes[ChooseParticleMesh(ps.randomSeed[i], meshCount)];
            out = WriteMeshParticle(mesh, ps, renderData, i, mask, out);
            // Rebases the mesh's indices onto this copy. The sum fits 16 bits: a chunk holds at
            // most 65536 vertices, so the highest index is 65535.
            for (std::uint32_t k = 0; k < mesh.indexCount; ++k)
                *indexCursor++ = UInt16(mesh.indices[k] + written);
            written += mesh.vertexCount;
        }
        vbo.ReleaseChunk(vertices, indices);
        device.SetViewMatrix(viewMatrix);
        // Positions were written in the store's space, so the world matrix takes them on from
        // there; it is identity for a gathered store.
        device.SetWorldMatrix(model);
        vbo.DrawChunk(bindings);
        next = end;
    }
}
