/*
 * Lets text code create, fill and draw a mesh while handling it only as an Object. Filling
 * replaces vertices, indices and sub-mesh records together, then derives ranges and bounds from
 * them, so the order of steps matters. Drawing goes through DrawMesh with bindings built from the
 * channels the mesh holds at that moment.
 */
#include "Runtime/Meshes/MeshForText.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Meshes/MeshScriptInterface.h"

#include <cstring>

Object* CreateMeshForText()
{
    Mesh* mesh = Mesh_Internal_Create();
    if (mesh == nullptr)
        return nullptr;
    mesh->SetHideFlags(13);
    mesh->MarkDynamic();
    return mesh;
}

void MeshSetTextGeometry(Object& object, const void* vertices, int vertexCount, const std::uint16_t* const* subMeshIndices,
    const int* subMeshIndexCounts, int subMeshCount, const float* bounds)
{
    // An object of another class, or a negative count, leaves everything as it was.
    Mesh* mesh = DynamicCastByClassID<Mesh>(&object);
    if (mesh == nullptr || vertexCount < 0 || subMeshCount < 0)
        return;
    // The wait must come before the first resize, because the render thread may still be using the
    // data that is about to be replaced.
    mesh->WaitOnRenderThreadUse();
    const std::uint32_t channels = kVertexChannelMaskVertex | kVertexChannelMaskColor | kVertexChannelMaskTexCoord0;
    mesh->ResizeVertices(std::uint32_t(vertexCount), channels);

    // Position, colour and first texture coordinate, 24 bytes a vertex, copied channel by channel
    // into whatever layout the mesh chose.
    ChannelInfo sourceChannels[kVertexChannelCount] = {};
    StreamInfo sourceStreams[kMaxVertexStreams] = {};
    // The offsets follow from the sizes: three floats fill bytes 0 to 11, the colour 12 to 15 and
    // two floats 16 to 23, giving the stride of 24.
    sourceChannels[kVertexChannelVertex] = { 0, 0, kChannelFormatFloat, 3 };
    sourceChannels[kVertexChannelColor] = { 0, 12, kChannelFormatColor, 1 };
    sourceChannels[kVertexChannelTexCoord0] = { 0, 16, kChannelFormatFloat, 2 };
    sourceStreams[0].channelMask = channels;
    sourceStreams[0].stride = 24;
    VertexData& data = mesh->GetVertexData();
    if (vertexCount > 0 && vertices != nullptr && data.GetDataPointer() != nullptr)
        VertexData::CopyChannels(std::uint32_t(vertexCount), channels, sourceChannels, sourceStreams,
            static_cast<const std::uint8_t*>(vertices), data.GetChannels(), data.GetStreams(), data.GetDataPointer());

    dynamic_array<std::uint8_t>& indexBuffer = mesh->GetIndexBuffer();
    dynamic_array<SubMesh>& subMeshes = mesh->GetSubMeshes();
    indexBuffer.clear();
    subMeshes.clear();
    for (int s = 0; s < subMeshCount; ++s)
    {
        SubMesh sub;
        // Sub-meshes share one byte buffer of 16-bit indices. If the first has 6 indices, the
        // second starts at byte 12.
        sub.firstByte = std::uint32_t(indexBuffer.size());
        // A missing list or a negative count becomes zero, yet the record is still added, so
        // sub-mesh numbers keep matching the caller's arrays.
        const int count = subMeshIndexCounts != nullptr && subMeshIndices != nullptr && subMeshIndices[s] != nullptr
            ? std::max(subMeshIndexCounts[s], 0) : 0;
        sub.indexCount = std::uint32_t(count);
        sub.topology = kPrimitiveTriangles;
        const std::size_t at = indexBuffer.size();
        indexBuffer.resize_uninitialized(at + std::size_t(count) * 2);
        if (count > 0)
            std::memcpy(indexBuffer.data() + at, subMeshIndices[s], std::size_t(count) * 2);
        subMeshes.push_back(sub);
        // Runs after the indices are copied and the record is added, since it addresses the record
        // by its number.
        mesh->UpdateSubMeshVertexRange(s);
    }
    for (int s = 0; s < subMeshCount; ++s)
        mesh->RecalculateSubmeshBounds(s);
    // The caller's box is set last, after the sub-mesh bounds are calculated; with null no box is
    // set here.
    if (bounds != nullptr)
    {
        MinMaxAABB box(Vector3f(bounds[0], bounds[1], bounds[2]), Vector3f(bounds[3], bounds[4], bounds[5]));
        mesh->SetLocalAABB(AABB(box));
    }
    mesh->SetChannelsDirty(channels, true);
}

void DrawMeshSubMesh(Object& object, int subMesh)
{
    Mesh* mesh = DynamicCastByClassID<Mesh>(&object);
    if (mesh == nullptr)
        return;
    // The text passes bind no channel of their own: every channel the mesh has feeds its default
    // input, which is what such a pass draws with.
    VertexChannelBindings bindings;
    // Channels the mesh lacks are left out, so the source mask DrawMesh requests names only data
    // that exists.
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
        if (mesh->GetVertexData().HasChannel(channel))
            bindings.Bind(VertexChannel(channel), VertexChannelBindings::DefaultSlotForChannel(VertexChannel(channel)));
    DrawMesh(bindings, *mesh, subMesh);
}
