// The sprite kit on the real player loop and the headless ES 2.0 device, measured in one run:
//   - 1 000 own-mesh sprite quads rebuilt through the kit (SetSize, SetUVs, SetColor) against the
//     same vertex, UV and colour arrays filled by hand and given to the same meshes: ns per quad,
//     the ratio, and the managed bytes one rebuild allocates;
//   - 500 sprites of one atlas drawn through one batcher against 500 own-mesh sprites: draw calls
//     and frame time, the own meshes with the engine's dynamic batching (which merges them into
//     few draws) and without it;
//   - a frame in which the 500 batched sprites only move their transforms: frame time, the bytes
//     the batcher sends to its mesh, and the skinned vertex bytes the device uploads.
// The scenes are GameBenchmarks.dll (Benchmarks/Game/Managed) over the build's engine API and
// game assembly. A brief run (as CTest runs it) rebuilds 200 quads and draws 100 sprites.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Benchmarks/Common/HeadlessES20Device.h"
#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Common/SpriteShaderSource.h"

namespace
{
    using ManagedBenchmark::Invoke;

    constexpr int kSurface = 512;
    const int kRebuiltQuads = FullOrBrief(1000, 200);
    const int kDrawnSprites = FullOrBrief(500, 100);
    const int kRounds = FullOrBrief(20, 3);

    struct Device : HeadlessES20Device
    {
        Device() : HeadlessES20Device(kSurface) {}
    };

    MonoImage* gScenes = nullptr;
    GfxDeviceGLES20* gDevice = nullptr;

    const ManagedBenchmark::SceneClass gSceneClass{ &gScenes, "GameBenchmarks", "SpriteScenes" };
    MonoMethod* Scene(const char* name, int parameters) { return gSceneClass.Method(name, parameters); }
    bool Call(const char* name, void** arguments = nullptr, int parameters = 0, MonoObject** result = nullptr)
    {
        return gSceneClass.Call(name, arguments, parameters, result);
    }
    bool CallWithInt(const char* name, int value) { return gSceneClass.CallWithInt(name, value); }

    long long CallForLong(const char* name)
    {
        MonoObject* result = nullptr;
        if (!Call(name, nullptr, 0, &result) || result == nullptr)
            return -1;
        return *static_cast<long long*>(mono_object_unbox(result));
    }

    // The sprite material over a 256 × 256 atlas, and an orthographic camera of one unit per pixel.
    bool MakeMaterialAndCamera()
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemShader, kCreateObjectDefault));
        shader->SetScriptText(kSpriteShaderSource);
        shader->AwakeAfterLoad(kDidLoadFromDisk);
        Material* material = Material::CreateForShader(shader, 0);
        Texture2D* atlas = NewObjectWithLabel<Texture2D>(kMemTexture);
        AllocateAndRegisterInstanceID(atlas);
        atlas->Reset();
        atlas->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        if (!atlas->InitTexture(256, 256, kTexFormatRGBA32, 0, 1))
            return false;
        std::uint8_t* texels = atlas->GetRawImageData();
        for (int i = 0; i < 256 * 256; ++i)
        {
            texels[4 * i] = std::uint8_t(i);
            texels[4 * i + 1] = std::uint8_t(i >> 8);
            texels[4 * i + 2] = 128;
            texels[4 * i + 3] = 255;
        }
        atlas->SetFilterMode(0);
        atlas->UpdateImageData();
        void* arguments[2] = { GetManagedWrapper(material), GetManagedWrapper(atlas) };
        if (!Call("SetMaterial", arguments, 2))
            return false;
        GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", static_cast<const char*>(nullptr));
        if (go == nullptr)
            return false;
        go->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -10));
        Camera& camera = *go->QueryComponent<Camera>();
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(kSurface / 2);
        camera.SetClearFlags(2);
        return true;
    }

    // The runtime with the engine API, the game and the scenes; the frame managers; the device,
    // the material and the camera. False (the benchmark skipped) when any is missing.
    bool Start(benchmark::State* state)
    {
        if (gScenes != nullptr)
            return true;
        Device* device = state != nullptr ? ReadyDevice<Device>(*state) : nullptr;
        if (state != nullptr && device == nullptr)
            return false;
        gScenes = ManagedBenchmark::StartEngineWithAssembly("GameBenchmarks.dll", { "Assembly-Game.dll" });
        if (gScenes == nullptr)
            return false;
        ManagedBenchmark::MakeFrameManagers(&ManagedBenchmark::ReadSteppedClock);
        if (device != nullptr)
        {
            gDevice = device->device;
            CreateGlobalShaderState();
            BuiltinTextures::Init();
            CameraRegistrySetWindowRect(0.0f, 0.0f, float(kSurface), float(kSurface));
        }
        return MakeMaterialAndCamera();
    }

    bool StartOrSkip(benchmark::State& state)
    {
        if (Start(&state))
            return true;
        state.SkipWithError("scripting runtime, game assembly, scenes or headless device unavailable");
        return false;
    }

    void Frame() { ManagedBenchmark::SteppedFrame(); }
    void Frames(int count) { ManagedBenchmark::SteppedFrames(count); }

    // The rendering part of one frame with the device's counters cleared first: draw calls and the
    // bytes of vertex data uploaded.
    struct DrawCounts
    {
        int drawCalls;
        int vertexUploadBytes;
        int mergedRenderers;   // renderers drawn inside dynamic batches
    };
    DrawCounts RenderCounted()
    {
        gDevice->ClearDrawStats();
        gDevice->BeginFrame();
        RendererSceneSendVisibilityChanges();
        UpdateAllRenderers();
        SkinnedMeshRendererUpdateAll(true);
        RenderCameras();
        gDevice->EndFrame();
        const GfxDeviceStats::Counters& counters = gDevice->GetFrameStats().counters;
        return { counters.drawCalls, counters.vertexUploadBytes, counters.batchedDrawCalls };
    }

    std::map<std::string, double> gFigures;

    void RebuildLoop(benchmark::State& state, const char* loop, const char* figure)
    {
        if (!StartOrSkip(state) || !CallWithInt("BuildOwnMeshSprites", kRebuiltQuads))
            return;
        int rounds = 1;
        void* arguments[1] = { &rounds };
        MonoMethod* method = Scene(loop, 1);
        if (method != nullptr && ManagedBenchmark::TimeManagedLoop(state, method, arguments, kRebuiltQuads))
            gFigures[figure] = 0;
        Call("DestroyAll");
    }

    void BM_QuadRebuildThroughKit(benchmark::State& state) { RebuildLoop(state, "KitRebuilds", "kit"); }
    BENCHMARK(BM_QuadRebuildThroughKit)->Unit(benchmark::kMicrosecond);

    void BM_QuadRebuildByHand(benchmark::State& state) { RebuildLoop(state, "DirectRebuilds", "hand"); }
    BENCHMARK(BM_QuadRebuildByHand)->Unit(benchmark::kMicrosecond);

    // Counted in a child before this process starts the runtime: allocation events must be on
    // before the runtime comes up.
    void BM_QuadRebuildAllocations(benchmark::State& state)
    {
        double perQuad = -1;
        for (auto _ : state)
        {
            const std::map<std::string, double> bytes = ManagedBenchmark::CountManagedBytesInChild(
                [] { return Start(nullptr) && CallWithInt("BuildOwnMeshSprites", kRebuiltQuads); },
                { { "kit", [] { return CallWithInt("KitRebuilds", 10); } } });
            auto counted = bytes.find("kit");
            perQuad = counted != bytes.end() ? counted->second / (10.0 * kRebuiltQuads) : -1.0;
        }
        state.counters["managed_bytes_per_quad"] = perQuad;
        gFigures["bytes per quad"] = perQuad;
    }
    BENCHMARK(BM_QuadRebuildAllocations)->Iterations(1);

    // Dynamic batching of small meshes, on by default (no build settings).
    void SetDynamicBatching(bool on)
    {
        if (GetBuildSettings() == nullptr)
        {
            BuildSettings* settings = NewObjectWithLabel<BuildSettings>(kMemManager);
            AllocateAndRegisterInstanceID(settings);
            SetManagerInContext(ManagerContext::kBuildSettings, settings);
        }
        GetBuildSettings()->enableDynamicBatching = on;
    }

    void DrawScene(benchmark::State& state, const char* build, const char* name, bool dynamicBatching = true)
    {
        if (!StartOrSkip(state) || !CallWithInt(build, kDrawnSprites))
            return;
        SetDynamicBatching(dynamicBatching);
        Frames(3);
        const DrawCounts counts = RenderCounted();
        for (auto _ : state)
            Frame();
        const double frame = BestNanoseconds(&Frame, kRounds);
        state.counters["draw_calls"] = counts.drawCalls;
        state.counters["frame_us"] = frame / 1000.0;
        gFigures[std::string(name) + " draw calls"] = counts.drawCalls;
        gFigures[std::string(name) + " frame us"] = frame / 1000.0;
        gFigures[std::string(name) + " merged"] = counts.mergedRenderers;
        SetDynamicBatching(true);
        Call("DestroyAll");
        Frames(2);
    }

    void BM_DrawBatched(benchmark::State& state) { DrawScene(state, "BuildBatchedSprites", "batched"); }
    BENCHMARK(BM_DrawBatched)->Unit(benchmark::kMicrosecond)->Iterations(10);

    void BM_DrawOwnMeshes(benchmark::State& state) { DrawScene(state, "BuildOwnMeshSprites", "own"); }
    BENCHMARK(BM_DrawOwnMeshes)->Unit(benchmark::kMicrosecond)->Iterations(10);

    void BM_DrawOwnMeshesUnmerged(benchmark::State& state) { DrawScene(state, "BuildOwnMeshSprites", "unmerged", false); }
    BENCHMARK(BM_DrawOwnMeshesUnmerged)->Unit(benchmark::kMicrosecond)->Iterations(10);

    void MoveFrame()
    {
        Call("MoveBatched");
        Frame();
    }

    void BM_BatchedTransformsOnly(benchmark::State& state)
    {
        if (!StartOrSkip(state) || !CallWithInt("BuildBatchedSprites", kDrawnSprites))
            return;
        Frames(3);
        for (auto _ : state)
            MoveFrame();
        const double frame = BestNanoseconds(&MoveFrame, kRounds);
        Call("ResetBatcherUploads");
        Call("MoveBatched");
        Frame();
        const long long sent = CallForLong("BatcherUploadedBytes");
        Call("MoveBatched");
        const DrawCounts counts = RenderCounted();
        state.counters["frame_us"] = frame / 1000.0;
        state.counters["batcher_bytes"] = double(sent);
        state.counters["skinned_upload_bytes"] = counts.vertexUploadBytes;
        gFigures["moving frame us"] = frame / 1000.0;
        gFigures["moving batcher bytes"] = double(sent);
        gFigures["moving skinned bytes"] = counts.vertexUploadBytes;
        Call("DestroyAll");
        Frames(2);
    }
    BENCHMARK(BM_BatchedTransformsOnly)->Unit(benchmark::kMicrosecond)->Iterations(10);

    double Figure(const char* name)
    {
        auto found = gFigures.find(name);
        return found != gFigures.end() ? found->second : -1.0;
    }
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ManagedBenchmark::NsPerCallReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto kit = reporter.nsPerCall.find("BM_QuadRebuildThroughKit");
    auto hand = reporter.nsPerCall.find("BM_QuadRebuildByHand");
    if (kit != reporter.nsPerCall.end() && hand != reporter.nsPerCall.end() && hand->second > 0)
        std::printf("Quad rebuild of %d own-mesh sprites: %.0f ns per quad through the kit, %.0f ns by hand, ratio %.2fx; "
            "%.1f managed bytes per quad\n", kRebuiltQuads, kit->second, hand->second, kit->second / hand->second,
            Figure("bytes per quad"));
    std::printf("%d sprites of one atlas: batcher %.0f draw call, frame %.1f us; own meshes %.0f draw calls (%.0f renderers "
        "merged by dynamic batching), frame %.1f us; own meshes without dynamic batching %.0f draw calls, frame %.1f us\n",
        kDrawnSprites, Figure("batched draw calls"), Figure("batched frame us"), Figure("own draw calls"), Figure("own merged"),
        Figure("own frame us"), Figure("unmerged draw calls"), Figure("unmerged frame us"));
    std::printf("%d batched sprites moving their transforms only: frame %.1f us, %.0f bytes sent by the batcher, "
        "%.0f skinned vertex bytes uploaded by the device\n",
        kDrawnSprites, Figure("moving frame us"), Figure("moving batcher bytes"), Figure("moving skinned bytes"));
    return 0;
}
