// Lit frames on a headless ES 2.0 context: 200 of the benchmark scene's cubes under one
// directional light and four point lights (their additive passes) against the same frame under
// the directional light alone (frame time and draw calls; the ratio is the two times' quotient),
// and 1 000 halos drawn by the halo manager (time per frame of the halo draw and its draw calls).

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/CubeScene.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Tests/Runtime/Camera/BuiltinResourceFile.h"

#include <GLES2/gl2.h>

#include <memory>
#include <vector>

namespace
{
using namespace cubescene;

// Constant colours make the passes easy to tell apart: the base pass writes 0.25 red and an
// additive pass adds 0.2 green, so a pixel hit by two of them ends at (0.25, 0.4, 0).
const char kLitShader[] = "Shader \"Bench/Lit\" { SubShader { "
                          "Pass { Tags { \"LightMode\"=\"ForwardBase\" } Color (0.25,0,0,1) } "
                          "Pass { Tags { \"LightMode\"=\"ForwardAdd\" } Blend One One Color (0,0.2,0,1) } } }";
const int kLitCubes = 200;

class BenchLight : public Light
{
public:
    // Fills in by hand the fields the light code reads, with the matrix as the inverse of a plain
    // translation. Any kind other than kLightPoint takes the directional settings.
    BenchLight(int kind, const Vector3f& position, float lightRange) : Light(kMemBaseObject)
    {
        type = kind;
        range = lightRange;
        worldPosition = position;
        worldToLight.SetTranslate(Vector3f(-position.x, -position.y, -position.z));
        finalColor = ColorRGBAf(1, 1, 1, 1);
        keyword = kind == kLightPoint ? 3 : 1;
        textureProjection = kind == kLightPoint ? 1 : 2;
        renderMode = kind == kLightPoint ? kLightRenderImportant : kLightRenderAuto;
    }
    int GetClassID() const override { return 108; }
};

// Both benchmarks share this scene, so whichever runs first does the trimming and the other finds
// it done. Without a context the trimming is left out and the callers skip themselves.
CubeScene& Scene()
{
    static CubeScene scene(2, kLitShader);
    static bool trimmed = false;
    if (scene.Ready() && !trimmed)
    {
        // Only the first 200 cubes take part.
        for (int i = kLitCubes; i < kCubeCount; ++i)
            scene.objects[std::size_t(i)]->Deactivate(kNormalDeactivate);
        scene.camera->SetRenderingPath(1);
        // Takes in the deactivations here, so that the first timed frame does not pay for them.
        UpdateAllRenderers();
        trimmed = true;
    }
    return scene;
}

void BM_LitFrameOf200Cubes(benchmark::State& state)
{
    CubeScene& scene = Scene();
    if (!scene.Ready())
    {
        state.SkipWithError("no headless OpenGL ES 2.0 context");
        return;
    }
    if (GetLightManager() == nullptr)
        InitializeLightManager();
    std::vector<std::unique_ptr<BenchLight>> lights;
    lights.emplace_back(new BenchLight(kLightDirectional, Vector3f(0, 0, -20), 10.0f));
    const int pointLights = int(state.range(0));
    // Four lights stand at x = -12, -4, 4 and 12. With a range of 6 and a spacing of 8,
    // neighbouring spheres overlap by 4 units along x. With an argument of 0 the directional light
    // stays alone.
    for (int i = 0; i < pointLights; ++i)
        lights.emplace_back(new BenchLight(kLightPoint, Vector3f(float(i) * 8.0f - 12.0f, -10.0f, -2.0f), 6.0f));
    for (auto& light : lights)
        light->AddToManager();

    GfxDevice& device = *scene.device;
    for (auto _ : state)
    {
        // Cleared per frame, so the drawCalls counter read after the loop is that of the last
        // frame and not a sum.
        device.GetFrameStats().ClearCounters();
        UpdateAllRenderers();
        RenderCameras();
        // Waits for the GL work to complete, so that the iteration's time covers the drawing and
        // not just the issuing of commands.
        glFinish();
    }
    state.counters["drawCalls"] = double(device.GetFrameStats().counters.drawCalls);
    for (auto& light : lights)
        light->RemoveFromManager();
}
BENCHMARK(BM_LitFrameOf200Cubes)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_RenderHalos1000(benchmark::State& state)
{
    CubeScene& scene = Scene();
    if (!scene.Ready())
    {
        state.SkipWithError("no headless OpenGL ES 2.0 context");
        return;
    }
    // The halo shader in a built-in resource file of its own.
    scenetest::BuiltinResourceFile resources;
    if (!resources.Write({ { 105, GetHaloShaderSource() } }))
    {
        state.SkipWithError("the halo shader could not be written");
        return;
    }
    // Reset after the file is written and again after it is closed, so that a halo material is not
    // carried over from one side to the other.
    HaloManager::ResetHaloMaterial();

    HaloManager* halos = static_cast<HaloManager*>(Object::Produce(ClassID(HaloManager), 0, kMemManager, kCreateObjectDefault));
    for (int i = 0; i < 1000; ++i)
    {
        const std::int32_t handle = halos->AddHalo();
        // A grid of 40 columns and 25 rows, centred on the origin: halo 0 is at (-19.5, -12) and
        // halo 999 at (19.5, 12).
        halos->UpdateHalo(handle, Vector3f(float(i % 40) - 19.5f, float(i / 40) - 12.0f, 0.0f), ColorRGBA(255, 200, 100, 255),
            0.6f, 1u);
    }
    GfxDevice& device = *scene.device;
    // RenderHalos is called directly and not through RenderCameras, so the current camera and the
    // projection have to be set by hand first.
    GetCameraRegistry().SetCurrentCamera(scene.camera);
    device.SetProjectionMatrix(scene.camera->GetProjectionMatrix());
    for (auto _ : state)
    {
        device.GetFrameStats().ClearCounters();
        halos->RenderHalos(false);
        glFinish();
    }
    state.counters["drawCalls"] = double(device.GetFrameStats().counters.drawCalls);
    // Undoes the set-up in order: no current camera is left behind, and the manager goes before
    // the resource file it drew with is closed.
    GetCameraRegistry().SetCurrentCamera(nullptr);
    DestroySingleObject(halos);
    resources.Close();
    HaloManager::ResetHaloMaterial();
}
BENCHMARK(BM_RenderHalos1000)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
