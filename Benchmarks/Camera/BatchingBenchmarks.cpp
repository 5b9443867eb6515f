// Batching and level-of-detail figures on a headless ES 2.0 context, each against a baseline run
// in the same process:
// - static batching: 1 000 small meshes (24 vertices, 12 triangles) as sub-meshes of one combined
//   mesh, drawn through the mesh renderer's batch walk (static batches) against the same 1 000
//   sub-meshes drawn singly with the same pass: the frame-time ratio and the draw calls;
// - dynamic batching: 1 000 sprite quads (position, colour, UV0) of one material through the walk
//   (dynamic batches) against the same quads drawn singly: the ratio, the draw calls, and the
//   share of the batched frame spent transforming vertices on the CPU;
// - LODGroupManager::CalculateLODMasks over 10 000 groups: nanoseconds per group.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/DrawCallBatcher.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/LightmapKeywords.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceShellServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Meshes/MeshEntryPoints.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Common/EngineClasses.h"
#include "Tests/Common/HeadlessDevice.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
const int kObjectCount = 1000;
// The three channels that the scene's shader binds, used both to build the meshes and to select
// what the transform test copies.
const std::uint32_t kSpriteChannels = kVertexChannelMaskVertex | kVertexChannelMaskColor | kVertexChannelMaskTexCoord0;

// Gives every requested channel its default contents. The callers then write positions only, so
// colours and UVs keep those defaults. Sub-meshes and indices are emptied so that AddSubMesh
// starts at byte 0.
Mesh* NewMesh(std::uint32_t vertexCount, std::uint32_t channels)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemGeometry, kCreateObjectDefault));
    mesh->Reset();
    mesh->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    mesh->ResizeVertices(vertexCount, channels);
    mesh->InitChannelsToDefault(0, vertexCount, channels);
    mesh->GetSubMeshes().clear();
    mesh->GetIndexBuffer().clear();
    return mesh;
}

// Finds the vertex by the channel's own stride, so it works whether or not channels are
// interleaved. It does not check the index, which must be below the mesh's vertex count. Callers
// recalculate the bounds and mark the channels dirty once all positions are written.
void SetPosition(Mesh& mesh, std::uint32_t vertex, float x, float y, float z)
{
    VertexData& data = mesh.GetVertexData();
    const float p[3] = { x, y, z };
    std::memcpy(data.GetChannelPointer(kVertexChannelVertex) + std::size_t(vertex) * data.GetChannelStride(kVertexChannelVertex), p, 12);
}

// Indices are appended as they are, so they must already count from the start of the mesh's
// vertices and not from the sub-mesh.
void AddSubMesh(Mesh& mesh, const std::vector<std::uint16_t>& indices)
{
    SubMesh sub;
    // An offset in bytes, not in indices. With six 16-bit indices per sub-mesh, sub-mesh 0 starts
    // at 0, sub-mesh 1 at 12 and sub-mesh 2 at 24.
    sub.firstByte = std::uint32_t(mesh.GetIndexBuffer().size());
    sub.indexCount = std::uint32_t(indices.size());
    const std::size_t at = mesh.GetIndexBuffer().size();
    mesh.GetIndexBuffer().resize_uninitialized(at + indices.size() * 2);
    std::memcpy(mesh.GetIndexBuffer().data() + at, indices.data(), indices.size() * 2);
    mesh.GetSubMeshes().push_back(sub);
    // Runs after push_back because it looks up the new sub-mesh by its index in the list.
    mesh.UpdateSubMeshVertexRange(int(mesh.GetSubMeshes().size()) - 1);
}

// The engine up on a headless context with one unlit material (one process, one scene).
struct Scene
{
    HeadlessDevice headless;
    GfxDevice* device = nullptr;
    Material* material = nullptr;
    BuildSettings* buildSettings = nullptr;

    // If no context can be made, the constructor returns early with material still null. Ready
    // reports that, and the drawing benchmarks then skip themselves.
    Scene()
    {
        if (!headless.Start(256, 256))
            return;
        device = headless.device;
        device->SetViewport(0, 0, 256, 256);
        // The engine classes and the global shader state are started before the shader, material
        // and build settings are created.
        StartEngineClassesOnce();
        CreateGlobalShaderState();
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemShader, kCreateObjectDefault));
        shader->SetScriptText("Shader \"Bench/Vertex Colors\" { SubShader { Pass { BindChannels { Bind \"vertex\", vertex "
                              "Bind \"color\", color Bind \"texcoord\", texcoord } } } }");
        shader->AwakeAfterLoad(kDidLoadFromDisk);
        material = Material::CreateForShader(shader, 0);
        buildSettings = static_cast<BuildSettings*>(Object::Produce(ClassID(BuildSettings), 0, kMemManager, kCreateObjectDefault));
        SetManagerInContext(ManagerContext::kBuildSettings, buildSettings);
        Matrix4x4f projection;
        // The view spans -40 to 40 on both axes. The objects lie on a grid from -20 to 19 in x and
        // -12 to 12 in y, with depths from 0 to 0.5, so none falls outside the view.
        projection.SetOrtho(-40, 40, -40, 40, -10, 10);
        device->SetProjectionMatrix(projection);
        device->SetViewMatrix(Matrix4x4f::identity);
    }
    bool Ready() const { return material != nullptr; }

    // Renderers of the mesh, one per subset index (statically batched) or all on sub-mesh 0.
    std::vector<BatchedDrawEntry> MakeEntries(Mesh& mesh, bool staticBatch)
    {
        std::vector<BatchedDrawEntry> entries;
        for (int i = 0; i < kObjectCount; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("Object", "Transform", "MeshFilter", "MeshRenderer",
                static_cast<const char*>(nullptr));
            // Static vertices are already in world space, so those objects stay at the origin. The
            // others are placed 40 to a row: object 41 has column 1 and row 1, which gives (-19,
            // -11).
            go->QueryComponent<Transform>()->SetPosition(staticBatch ? Vector3f(0, 0, 0)
                                                                     : Vector3f(float(i % 40) - 20.0f, float(i / 40) - 12.0f, 0));
            go->QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
            MeshRenderer& renderer = *go->QueryComponent<MeshRenderer>();
            renderer.SetMaterialCount(1);
            renderer.SetMaterialAt(material, 0);
            if (staticBatch)
            {
                // Renderer i draws sub-mesh i of the combined mesh, and entry.subsetIndex below
                // must name the same one.
                const UInt32 subset = UInt32(i);
                renderer.SetSubsetIndices(&subset, 1);
            }
            AABB bounds;
            renderer.GetWorldBounds(bounds);
            BatchedDrawEntry entry;
            entry.matrix = renderer.GetTransformInfo().worldMatrix;
            // The entry points at the renderer without owning it, so the game objects must outlive
            // the returned list. Nothing here destroys them.
            entry.renderer = &renderer;
            entry.subsetIndex = staticBatch ? i : 0;
            entry.transformType = renderer.GetTransformInfo().transformType;
            entries.push_back(entry);
        }
        return entries;
    }

    // The pass is applied once, before timing starts, so the measurement covers the batch walk and
    // its drawing but not the material setup.
    double Batched(const std::vector<BatchedDrawEntry>& entries, int& drawCalls)
    {
        const VertexChannelBindings* bindings = material->ApplyPass(0);
        const double ns = BestNanoseconds([&] {
            // Cleared on every repetition, so drawCalls below is the count for one frame and not
            // the sum over the repetitions.
            device->GetFrameStats().ClearCounters();
            MeshRenderer::RenderMultiple(entries.data(), int(entries.size()), *bindings);
            // GL may queue commands and return early. Waiting inside the timed part makes the
            // figure include their execution.
            glFinish();
        }, 20);
        drawCalls = device->GetFrameStats().counters.drawCalls;
        return ns;
    }

    // The same entries, every one drawn on its own with its own transform.
    double Single(const std::vector<BatchedDrawEntry>& entries, int& drawCalls)
    {
        const VertexChannelBindings* bindings = material->ApplyPass(0);
        const double ns = BestNanoseconds([&] {
            device->GetFrameStats().ClearCounters();
            for (const BatchedDrawEntry& entry : entries)
            {
                // The unchecked downcast relies on MakeEntries, which fills every entry with a
                // MeshRenderer.
                MeshRenderer& renderer = *static_cast<MeshRenderer*>(static_cast<Renderer*>(entry.renderer));
                Mesh* mesh = renderer.GetMeshForRendering();
                // Looked up again for every entry, so the cost of finding the buffer counts
                // towards drawing singly.
                VBO* vbo = mesh->GetVBOForChannels(bindings->GetSourceMask());
                // The transform is set before each draw, since the quads share one mesh and differ
                // only in their matrix.
                SetModelTransform(entry.matrix, entry.transformType);
                DrawSubMesh(*vbo, *mesh, *bindings, entry.subsetIndex);
            }
            glFinish();
        }, 20);
        drawCalls = device->GetFrameStats().counters.drawCalls;
        return ns;
    }
};

// The context and engine objects are created on the first call and then shared by both drawing
// benchmarks.
Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_StaticBatchOf1000Meshes(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.Ready())
    {
        state.SkipWithError("no headless OpenGL ES 2.0 context");
        return;
    }
    // One combined mesh: 1 000 boxes of 24 vertices (four per face) and 12 triangles, in world space.
    static Mesh* combined = nullptr;
    // Static, like the combined mesh, so a second call of this function reuses the scene objects
    // instead of creating another thousand.
    static std::vector<BatchedDrawEntry> entries;
    if (combined == nullptr)
    {
        combined = NewMesh(24 * kObjectCount, kSpriteChannels);
        for (int i = 0; i < kObjectCount; ++i)
        {
            // The same 40-column grid that MakeEntries uses for separate objects, here written
            // into the vertices themselves.
            const float cx = float(i % 40) - 20.0f, cy = float(i / 40) - 12.0f;
            std::vector<std::uint16_t> indices;
            for (int face = 0; face < 6; ++face)
            {
                // The highest index is 999 * 24 + 5 * 4 + 3 = 23,999, which fits the 16-bit index
                // type. More than 2,730 objects of 24 vertices would exceed it.
                const std::uint32_t first = std::uint32_t(i * 24 + face * 4);
                // Bit 0 of the corner chooses left or right and bit 1 bottom or top, so corners 0
                // to 3 are (-,-), (+,-), (-,+) and (+,+). The six faces are parallel squares at
                // depths 0.0 to 0.5.
                for (int corner = 0; corner < 4; ++corner)
                    SetPosition(*combined, first + std::uint32_t(corner), cx + ((corner & 1) ? 0.4f : -0.4f),
                        cy + ((corner & 2) ? 0.4f : -0.4f), float(face) * 0.1f);
                const std::uint16_t f = std::uint16_t(first);
                // The triangles (0, 1, 2) and (2, 1, 3) share the edge between corners 1 and 2 and
                // wind the same way.
                indices.insert(indices.end(), { f, std::uint16_t(f + 1), std::uint16_t(f + 2), std::uint16_t(f + 2),
                    std::uint16_t(f + 1), std::uint16_t(f + 3) });
            }
            AddSubMesh(*combined, indices);
        }
        // Done once all positions are in place and before MakeEntries, which asks each renderer
        // for its world bounds.
        combined->RecalculateBounds();
        combined->SetChannelsDirty(kSpriteChannels, true);
        entries = scene.MakeEntries(*combined, true);
    }
    double batched = 0, single = 0;
    int batchedDraws = 0, singleDraws = 0;
    for (auto _ : state)
    {
        batched = scene.Batched(entries, batchedDraws);
        single = scene.Single(entries, singleDraws);
    }
    state.counters["batchedMs"] = batched / 1e6;
    state.counters["singleMs"] = single / 1e6;
    // Above 1 means batching is faster: 6 ms singly against 1.5 ms batched gives 4.
    state.counters["singleOverBatched"] = single / batched;
    state.counters["batchedDrawCalls"] = batchedDraws;
    state.counters["singleDrawCalls"] = singleDraws;
}
// One iteration is enough, because Batched and Single repeat the frame themselves.
BENCHMARK(BM_StaticBatchOf1000Meshes)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DynamicBatchOf1000Sprites(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.Ready())
    {
        state.SkipWithError("no headless OpenGL ES 2.0 context");
        return;
    }
    static Mesh* quad = nullptr;
    static std::vector<BatchedDrawEntry> entries;
    if (quad == nullptr)
    {
        quad = NewMesh(4, kSpriteChannels);
        for (std::uint32_t corner = 0; corner < 4; ++corner)
            SetPosition(*quad, corner, (corner & 1) ? 0.4f : -0.4f, (corner & 2) ? 0.4f : -0.4f, 0);
        AddSubMesh(*quad, { 0, 1, 2, 2, 1, 3 });
        quad->RecalculateBounds();
        quad->SetChannelsDirty(kSpriteChannels, true);
        // All thousand entries share this quad and its sub-mesh 0. They differ in renderer and
        // matrix, so a batch has to move the vertices on the CPU.
        entries = scene.MakeEntries(*quad, false);
    }
    double batched = 0, single = 0, transform = 0;
    int batchedDraws = 0, singleDraws = 0;
    for (auto _ : state)
    {
        // The setting matters to the batched run only. Single issues its draws directly, without
        // the batch walk.
        scene.buildSettings->enableDynamicBatching = true;
        batched = scene.Batched(entries, batchedDraws);
        single = scene.Single(entries, singleDraws);
        // What the batch spends moving vertices: the same 4 000 vertices through the transform.
        VertexBufferData data;
        quad->GetVertexBufferData(data, kSpriteChannels);
        // Each output vertex takes 24 bytes: 12 for position, 4 for colour and 8 for UV0. The
        // buffer for 4,000 vertices is therefore 96,000 bytes.
        std::vector<std::uint8_t> out(std::size_t(kObjectCount) * 4 * 24);
        // Channels not filled in below stay null with stride 0. The loop must therefore cover
        // every channel named in kSpriteChannels, which is the mask passed to the transform.
        const void* channels[kVertexChannelCount] = {};
        int strides[kVertexChannelCount] = {};
        for (int c : { int(kVertexChannelVertex), int(kVertexChannelColor), int(kVertexChannelTexCoord0) })
        {
            const ChannelInfo& info = data.channels[c];
            // A channel starts at its stream's offset within the buffer plus its own offset within
            // the stream. The step between vertices belongs to the stream.
            channels[c] = data.buffer + data.streams[info.stream].offset + info.offset;
            strides[c] = data.streams[info.stream].stride;
        }
        transform = BestNanoseconds([&] {
            for (int i = 0; i < kObjectCount; ++i)
                TransformVertexChannels(out.data() + std::size_t(i) * 4 * 24, channels, strides, kSpriteChannels,
                    entries[std::size_t(i)].matrix, 4);
            benchmark::DoNotOptimize(out.data());
        }, 20);
    }
    state.counters["batchedMs"] = batched / 1e6;
    state.counters["singleMs"] = single / 1e6;
    state.counters["singleOverBatched"] = single / batched;
    state.counters["batchedDrawCalls"] = batchedDraws;
    state.counters["singleDrawCalls"] = singleDraws;
    // The transform is timed by itself and not inside the batch, so the share is an estimate: 0.3
    // ms out of 1.5 ms gives 0.2.
    state.counters["transformShare"] = transform / batched;
}
BENCHMARK(BM_DynamicBatchOf1000Sprites)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CalculateLODMasksOf10000Groups(benchmark::State& state)
{
    StartEngineClassesOnce();
    // One group description shared by every record of a manager of our own (the selection reads
    // only the records).
    static LODGroup* group = nullptr;
    static LODGroupManager manager;
    // The manager is static too, so this guard keeps a second call from adding another 10,000
    // records and upsetting the division by 10,000 below.
    if (group == nullptr)
    {
        GameObject* go = CreateGameObjectWithComponents("Group", "Transform", "LODGroup", static_cast<const char*>(nullptr));
        group = go->QueryComponent<LODGroup>();
        group->Reset();
        group->CallScriptReset();
        group->SetScreenRelativeTransitionHeight(0.05f);
        for (int i = 0; i < 10000; ++i)
            manager.AddLODGroup(*group, Vector3f(float(i % 100), float(i / 100), 0), 1.0f);
    }
    // Fields not set here are zero. The camera sits 20 units in front of the middle of the 100 by
    // 100 grid of groups, so their distances vary.
    CullingParameters parameters = {};
    parameters.lodFieldOfView = 60.0f;
    parameters.lodCameraPosition = Vector3f(50, 50, -20);
    double best = 0;
    for (auto _ : state)
        best = BestNanoseconds([&] { benchmark::DoNotOptimize(manager.CalculateLODMasks(parameters)); }, 50);
    // One call handles all the groups, so 50,000 ns for the call is 5 ns per group.
    state.counters["nsPerGroup"] = best / 10000.0;
}
BENCHMARK(BM_CalculateLODMasksOf10000Groups)->Iterations(1);
} // namespace

BENCHMARK_MAIN();
