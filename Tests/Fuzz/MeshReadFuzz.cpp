// Arbitrary bytes read as a stored Mesh, woken as after a file load (the checks of what was
// read, the compressed record expanded, the conversion to this device's formats, the vertex
// buffer), drawn sub-mesh by sub-mesh with every channel bound on a headless ES 2.0 device, walked
// by the triangle, bounds and skin queries, skinned by a job over its own bind poses, compressed
// and expanded again, combined into another mesh, cooked for collision, and destroyed. Nothing may read or write outside the mesh's blocks or the input. The
// seeds (seeds/MeshReadFuzz) are written and checked by the mesh tests (MeshFuzzSeedTests.cpp).

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/GraphicsCapsGLES20.h"
#include "External/PhysX/NxPhysics.h"
#include "Runtime/Meshes/CollisionMeshData.h"
#include "Runtime/Meshes/CompressedMesh.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshCombiner.h"
#include "Runtime/Meshes/SkinJob.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Meshes/MeshScriptInterface.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Common/HeadlessDevice.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>


namespace
{
void Quiet(const char*, const char*, LogType) {}
void QuietConsole(int, const char*, va_list) {}

// One context and device for the whole run; null when there is no headless context (the mesh is
// then read, woken and queried without drawing).
GfxDevice* Device()
{
    // Kept for the whole run, and kept where the leak checker sees it held.
    static HeadlessDevice* headless = new HeadlessDevice;
    static GfxDevice* device = [] () -> GfxDevice* {
        if (!headless->Start(16, 16))
            return nullptr;
        headless->ResetTransforms();
        return headless->device;
    }();
    return device;
}

void Query(Mesh& mesh)
{
    std::vector<std::int32_t> triangles;
    mesh.GetTriangles(triangles);
    std::int32_t triangle[3];
    mesh.GetTriangle(int(triangles.size() / 3), triangle);
    if (!triangles.empty())
        mesh.GetTriangle(0, triangle);
    mesh.GetPrimitiveCount();
    std::vector<std::int32_t> all;
    Mesh_get_triangles(mesh, all);
    std::vector<Vector3f> vertices;
    Mesh_get_vertices(mesh, vertices);
    std::vector<ColorRGBA> colors;
    Mesh_get_colors32(mesh, colors);
    mesh.GetSkinInfluence(1);
    mesh.GetSkinInfluence(2);
    mesh.GetMaxBoneIndex();
    mesh.GetCachedBonesBounds();
    Mesh_RecalculateBounds(mesh);
    Mesh_RecalculateNormals(mesh);
}

// Skins stream 0 with the bind poses as bones when the skin's indices fit them, as the skinned
// renderer's preparation does.
void Skin(Mesh& mesh)
{
    const int bones = int(mesh.GetBindPoses().size());
    const VertexData& data = mesh.GetVertexData();
    if (bones == 0 || bones > 256 || data.GetDataPointer() == nullptr || mesh.GetSkin().empty() ||
        mesh.GetMaxBoneIndex() >= bones || mesh.GetMinBoneIndex() < 0)
        return;
    const StreamInfo& stream = data.GetStream(0);
    std::vector<std::uint8_t> out(std::size_t(stream.stride) * data.GetVertexCount());
    for (int bonesPerVertex : { 1, 2, 4 })
    {
        SkinJob job;
        job.Clear();
        job.bonesPerVertex = bonesPerVertex;
        job.influences = mesh.GetSkinInfluence(bonesPerVertex);
        job.boneCount = bones;
        job.source = data.GetDataPointer() + stream.offset;
        job.destination = out.data();
        job.sourceStride = job.destinationStride = stream.stride;
        const ChannelInfo& normal = data.GetChannel(kVertexChannelNormal);
        const ChannelInfo& tangent = data.GetChannel(kVertexChannelTangent);
        job.hasNormals = normal.dimension != 0 && normal.stream == 0 && normal.format == kChannelFormatFloat;
        job.normalOffset = normal.offset;
        job.hasTangents = tangent.dimension != 0 && tangent.stream == 0 && tangent.format == kChannelFormatFloat;
        job.tangentOffset = tangent.offset;
        job.vertexCount = int(data.GetVertexCount());
        job.AllocateBoneMatrices(bones);
        for (int b = 0; b < bones; ++b)
            job.boneMatrices[b] = mesh.GetBindPoses()[std::size_t(b)];
        if (job.influences != nullptr)
            job.Run();
        job.FreeBuffers();
    }
}

void CompressCombineAndCook(Mesh& mesh)
{
    for (int level : { 1, 3 })
    {
        CompressedMesh record;
        record.Compress(mesh, level);
        Mesh* expanded = NewObjectWithLabel<Mesh>(kMemGeometry);
        record.Decompress(*expanded);
        DeleteObjectMemory(expanded);
    }
    Mesh* combined = NewObjectWithLabel<Mesh>(kMemGeometry);
    CombineInstance sources[2];
    sources[0].mesh = &mesh;
    sources[1].mesh = &mesh;
    sources[1].subMeshIndex = 1;
    sources[1].transform.Get(0, 0) = -1.0f;
    sources[1].lightmapTilingOffset = Vector4f(0.5f, 0.5f, 0.25f, 0.0f);
    CombineMeshes(sources, 2, *combined, false, true);
    CombineMeshes(sources, 2, *combined, true, false);
    DeleteObjectMemory(combined);
    static const bool cooking = NxInitCooking();
    if (cooking)
    {
        CollisionMeshDataPrepare(mesh, 6);
        CollisionMeshDataRelease(mesh);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SetLogCallback(&Quiet, true);
    SetConsoleCallback(&QuietConsole);
    GfxDevice* device = Device();

    Mesh* mesh = NewObjectWithLabel<Mesh>(kMemGeometry);
    {
        MemoryCacheReader reader(data, size);
        BinaryReadTransfer transfer;
        transfer.SetCachedReader(reader, 0, size);
        mesh->TransferRead(transfer);
        transfer.EndReading();
    }
    mesh->AwakeAfterLoad(kDidLoadFromDisk);
    if (device != nullptr)
    {
        VertexChannelBindings bindings;
        for (int channel = 0; channel < kVertexChannelCount; ++channel)
            bindings.Bind(VertexChannel(channel), VertexChannelBindings::DefaultSlotForChannel(VertexChannel(channel)));
        for (int s = 0; s <= int(mesh->GetSubMeshes().size()) && s < 8; ++s)
            DrawMesh(bindings, *mesh, s);
    }
    Query(*mesh);
    Skin(*mesh);
    CompressCombineAndCook(*mesh);
    if (device != nullptr)
    {
        VertexChannelBindings positions;
        positions.Bind(kVertexChannelVertex, kVertexInputVertex);
        DrawMesh(positions, *mesh, 0);
    }
    DeleteObjectMemory(mesh);
    return 0;
}
