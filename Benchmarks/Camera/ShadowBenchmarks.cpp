// Real-time shadows on a headless ES 2.0 context: a frame of 200 cubes over a plane under one
// shadow-casting directional light against the same frame with the quality level's shadows off
// (frame time, draw calls, shadow-caster parts; the shadow map's own render alone gives the share
// of the frame spent culling and drawing casters), the same scene under four shadowed spot lights
// against one (time per shadowed light), and the caster culling of 5 000 renderers for one
// directional light against the camera's own CullScene of the same renderers.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/CubeScene.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowCasters.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

#include <GLES2/gl2.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace cubescene;

// A base pass that samples the depth map under SHADOWS_DEPTH, an additive pass doing the same,
// and a depth-only caster pass.
std::string Variant(const char* keywords, const char* fragment)
{
    // The vertex stage carries each point into shadow space through world space and hands it on as
    // `s`. `fragment` is pasted after the declarations, so it may use `s`, `_ShadowMapTexture` and
    // `_LightShadowData`. `keywords` goes into the text as it stands, so the caller supplies the
    // quotes.
    return std::string("SubProgram \"gles \" { Keywords { ") + keywords +
        " } \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex; uniform mat4 glstate_matrix_mvp; uniform mat4 _Object2World;\n"
        "uniform mat4 _World2Shadow; varying highp vec4 s;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; s = _World2Shadow * (_Object2World * _glesVertex); }\n"
        "#endif\n#ifdef FRAGMENT\nuniform sampler2D _ShadowMapTexture; uniform highp vec4 _LightShadowData; varying highp vec4 s;\n" +
        fragment + "\n#endif\n\" }\n";
}

std::string LitPass(const char* mode, const char* blend)
{
    const char* lit = "void main() { gl_FragColor = vec4(0.5); }";
    // The divide by `w` is needed for perspective shadow matrices. A fragment is shadowed when the
    // stored depth is more than 0.01 nearer: with 0.50 stored, a fragment at 0.505 stays lit (0.50
    // < 0.495 is false), while one at 0.52 is shadowed (0.50 < 0.51). The margin keeps a surface
    // from shadowing itself through rounding.
    const char* shadowed = "void main() { highp vec3 c = s.xyz / s.w; highp float l = texture2D(_ShadowMapTexture, c.xy).r < c.z - 0.01 "
                           "? _LightShadowData.x : 1.0; gl_FragColor = vec4(0.5 * l); }";
    // Both stages sit in the "vp" text, so the "fp" entries have empty bodies and only repeat the
    // two keyword sets. A keyword set added to one list belongs in the other too.
    return std::string("Pass { Tags { \"LightMode\"=\"") + mode + "\" } " + blend + "\nProgram \"vp\" {\n" +
        Variant("\"SHADOWS_OFF\"", lit) + Variant("\"SHADOWS_DEPTH\"", shadowed) +
        "}\nProgram \"fp\" { SubProgram \"gles \" { Keywords { \"SHADOWS_OFF\" } \"!!GLES\" }\n"
        "SubProgram \"gles \" { Keywords { \"SHADOWS_DEPTH\" } \"!!GLES\" } } }\n";
}

std::string ShadowShader()
{
    // The caster pass writes a constant colour, so distance reaches the map through the depth
    // buffer alone.
    return "Shader \"Bench/Shadowed\" { SubShader { " + LitPass("ForwardBase", "") + LitPass("ForwardAdd", "Blend One One") +
        "Pass { Tags { \"LightMode\"=\"ShadowCaster\" }\nProgram \"vp\" { SubProgram \"gles \" { \"!!GLES\n"
        "#ifdef VERTEX\nattribute vec4 _glesVertex; uniform mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n\" } }\n"
        "Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }";
}

// Counts the receiving plane as well: 199 cubes and one plane stay active. It must lie between 1
// and `kCubeCount`, because `kShadowCubes - 1` is used as an index.
const int kShadowCubes = 200;

// A light whose fields are filled in directly, so values that depend on each other have to be kept
// in step here. Whoever adds one to the manager removes it again before it is destroyed.
class BenchLight : public Light
{
public:
    BenchLight(int kind, const Vector3f& position, const Vector3f& eulerDegrees) : Light(kMemBaseObject)
    {
        type = kind;
        range = 40.0f;
        spotAngle = 60.0f;
        // Derived from `spotAngle`, so the two change together: half of 60 degrees is 30, and 1 /
        // tan(30°) is about 1.732.
        spotCotangent = 1.0f / std::tan(0.5f * spotAngle * kDeg2Rad);
        worldPosition = position;
        worldToLight.SetTRInverse(position, EulerToQuaternion(eulerDegrees * kDeg2Rad));
        finalColor = ColorRGBAf(1, 1, 1, 1);
        keyword = kind == kLightDirectional ? 1 : 0;
        textureProjection = kind == kLightDirectional ? 2 : 0;
        renderMode = kLightRenderImportant;
        shadowType = kShadowHard;
        shadowStrength = 0.6f;
    }
    int GetClassID() const override { return 108; }
};

// The world the benchmarks share. Check `Ready()` before using anything else in it: without a
// context the constructor stops early and `quality` stays null, which `Level()` would dereference.
struct ShadowScene
{
    std::unique_ptr<CubeScene> cubes;
    QualitySettings* quality = nullptr;

    ShadowScene()
    {
        cubes = std::make_unique<CubeScene>(2, ShadowShader().c_str());
        if (!cubes->Ready())
            return;
        // The cubes past the first 200 are only deactivated, so they stay allocated but take no
        // part in the frames.
        for (int i = kShadowCubes; i < kCubeCount; ++i)
            cubes->objects[std::size_t(i)]->Deactivate(kNormalDeactivate);
        // The last active cube becomes the receiving plane behind the others.
        Transform& plane = *cubes->objects[std::size_t(kShadowCubes - 1)]->QueryComponent<Transform>();
        plane.SetPosition(Vector3f(0, 0, 3));
        plane.SetLocalScale(Vector3f(60, 50, 0.5f));
        cubes->camera->SetRenderingPath(1);
        quality = NewObjectWithLabel<QualitySettings>(kMemDefault);
        AllocateAndRegisterInstanceID(quality);
        quality->Reset();
        SetManagerInContext(ManagerContext::kQualitySettings, quality);
        // These writes go to whichever level is current, and they are the state every benchmark
        // expects to find.
        Level().shadows = 1;
        Level().shadowDistance = 60.0f;
        Level().shadowProjection = 0;
        Level().shadowResolution = 2;
        // Matches the largest spot light run, which registers four lights.
        Level().pixelLightCount = 4;
        if (GetLightManager() == nullptr)
            InitializeLightManager();
        // `BM_DirectionalShadowMapOnly` dereferences the pool without a check, so it has to exist
        // from here on.
        if (GetTempRenderTexturePool() == nullptr)
            CreateTempRenderTexturePool();
        UpdateAllRenderers();
    }
    QualitySetting& Level() { return quality->m_QualitySettings[std::size_t(quality->GetCurrentIndex())]; }
    bool Ready() const { return cubes->Ready() && IsShadowCapable(); }
};

ShadowScene& Scene()
{
    // Built on the first call and kept until exit. The library may call a benchmark several times
    // while it settles the iteration count, and all those calls reuse this scene, so a benchmark
    // must undo what it changes.
    static ShadowScene scene;
    return scene;
}

void RunFrames(benchmark::State& state, ShadowScene& scene)
{
    GfxDevice& device = *scene.cubes->device;
    for (auto _ : state)
    {
        // Cleared in each iteration, so the counters reported after the loop describe the last
        // frame and not a sum over all of them.
        device.GetFrameStats().ClearCounters();
        UpdateAllRenderers();
        RenderCameras();
        // Waits for the GPU, so the time covers the drawing itself and not just the issuing of
        // commands.
        glFinish();
        if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
            pool->NextFrame();
    }
    state.counters["drawCalls"] = double(device.GetFrameStats().counters.drawCalls);
    state.counters["shadowCasters"] =
        double(device.GetFrameStats().counters.renderingCounters[GfxDeviceStats::kShadowCasterCounter]);
}

// Arg: the quality level's "shadows" (0 off, 1 hard).
void BM_DirectionalShadowFrame(benchmark::State& state)
{
    ShadowScene& scene = Scene();
    if (!scene.Ready())
    {
        state.SkipWithError("no shadow-capable headless OpenGL ES 2.0 context");
        return;
    }
    scene.Level().shadows = int(state.range(0));
    BenchLight light(kLightDirectional, Vector3f(0, 0, -20), Vector3f(20, 20, 0));
    light.AddToManager();
    RunFrames(state, scene);
    light.RemoveFromManager();
    // Puts back the shared level's value; after the Arg 0 run, later benchmarks would otherwise
    // render without shadows.
    scene.Level().shadows = 1;
}
BENCHMARK(BM_DirectionalShadowFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The directional light's shadow map alone: caster culling and drawing, per frame.
void BM_DirectionalShadowMapOnly(benchmark::State& state)
{
    ShadowScene& scene = Scene();
    if (!scene.Ready())
    {
        state.SkipWithError("no shadow-capable headless OpenGL ES 2.0 context");
        return;
    }
    BenchLight light(kLightDirectional, Vector3f(0, 0, -20), Vector3f(20, 20, 0));
    // This light is never added to the manager, so its screen rectangle is set by hand, to the
    // whole view.
    light.screenRect = Rectf(0, 0, 1, 1);
    Camera& camera = *scene.cubes->camera;
    UpdateAllRenderers();
    GetCameraRegistry().SetCurrentCamera(&camera);
    ShadowCullData data;
    // Prepared once, outside the timing, which is enough because the camera does not move during
    // the loop.
    PrepareShadowCullData(camera, camera.GetPosition(), data);
    // Encloses the scene around the plane: x ±30 and y ±25 are half its scale of 60 by 50, and the
    // z range contains its centre at 3.
    const MinMaxAABB receivers(Vector3f(-30, -25, -1), Vector3f(30, 25, 3.5f));
    Matrix4x4f matrices[4];
    TempRenderTexturePool& pool = *GetTempRenderTexturePool();
    for (auto _ : state)
    {
        SetShadowsKeywords(kShadowLightDirectional, kShadowHard, false, false);
        RenderTexture* map = RenderShadowMap(data, receivers, true, light, matrices);
        glFinish();
        // Handing the map back in each iteration keeps the loop from holding one more texture per
        // frame.
        if (map != nullptr)
            pool.Release(map);
    }
    // Keywords, active target and current camera are global, so all three are reset for the
    // benchmarks that follow.
    SetNoShadowsKeywords();
    RenderTexture::SetActiveTexture(nullptr);
    GetCameraRegistry().SetCurrentCamera(nullptr);
}
BENCHMARK(BM_DirectionalShadowMapOnly)->Unit(benchmark::kMillisecond);

// Arg: shadowed spot lights (1 or 4), each aimed at the cubes from in front.
void BM_ShadowedSpotLights(benchmark::State& state)
{
    ShadowScene& scene = Scene();
    if (!scene.Ready())
    {
        state.SkipWithError("no shadow-capable headless OpenGL ES 2.0 context");
        return;
    }
    std::vector<std::unique_ptr<BenchLight>> lights;
    // The lights stand at x = -15, -5, 5 and 15, so the single-light run uses only the leftmost.
    // The plane's centre depth is 18 units ahead, within the range of 40, where a 30 degree
    // half-angle gives a radius of about 10.4, so neighbouring cones overlap.
    for (int i = 0; i < int(state.range(0)); ++i)
        lights.emplace_back(new BenchLight(kLightSpot, Vector3f(float(i) * 10.0f - 15.0f, 0.0f, -15.0f), Vector3f(0, 0, 0)));
    for (auto& light : lights)
        light->AddToManager();
    RunFrames(state, scene);
    for (auto& light : lights)
        light->RemoveFromManager();
}
// The two times differ by three lights, so a third of the difference is the cost of one more
// shadowed light.
BENCHMARK(BM_ShadowedSpotLights)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// 5 000 caster renderers (the 1 000 cubes five deep) for the culls below.
struct ManyRenderers
{
    std::vector<GameObject*> objects;
    ManyRenderers(CubeScene& scene)
    {
        for (int i = 0; i < 5000; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("Caster", "Transform", "MeshFilter", "MeshRenderer",
                static_cast<const char*>(nullptr));
            // The integer division picks the layer: with 1 000 cubes, i = 2345 takes cube 345's
            // place, moved 2 along z.
            go->QueryComponent<Transform>()->SetPosition(CubePosition(i % kCubeCount) + Vector3f(0, 0, float(i / kCubeCount)));
            go->QueryComponent<MeshFilter>()->SetSharedMesh(scene.mesh);
            MeshRenderer& renderer = *go->QueryComponent<MeshRenderer>();
            renderer.SetMaterialCount(1);
            renderer.SetMaterialAt(scene.material, 0);
            objects.push_back(go);
        }
        UpdateAllRenderers();
    }
    // The shared scene outlives this object, so casters left behind would be culled and drawn in
    // later benchmarks.
    ~ManyRenderers()
    {
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        UpdateAllRenderers();
    }
};

// Arg 0: the directional light's caster culling; 1: the camera's CullScene.
void BM_CullFiveThousand(benchmark::State& state)
{
    ShadowScene& scene = Scene();
    if (!scene.Ready())
    {
        state.SkipWithError("no shadow-capable headless OpenGL ES 2.0 context");
        return;
    }
    // Created and destroyed outside the timed loop. The scene's own 200 active objects remain
    // beside these 5 000.
    ManyRenderers many(*scene.cubes);
    Camera& camera = *scene.cubes->camera;
    BenchLight light(kLightDirectional, Vector3f(0, 0, -20), Vector3f(20, 20, 0));
    ShadowCullData data;
    PrepareShadowCullData(camera, camera.GetPosition(), data);
    SceneCullingContext* context = NewSceneCullingContext();
    dynamic_array<VisibleRendererNode> visible(kMemTempAlloc);
    std::size_t found = 0;
    for (auto _ : state)
    {
        if (state.range(0) == 0)
        {
            MinMaxAABB bounds;
            // A new collection in each iteration, so the casters counted are those of one cull.
            ShadowCasterCollection collection;
            collection.cullData = &data;
            collection.casterBounds = &bounds;
            CollectShadowCasters(light, collection);
            found = collection.casters.size();
        }
        else
        {
            CullingParameters parameters;
            // Worked out inside the loop, so the camera's figure includes it, while the light's
            // cull data was prepared beforehand.
            camera.CalculateCullingParameters(parameters, false);
            CullScene(*context, parameters, nullptr, visible);
            found = visible.size();
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["renderers"] = double(found);
    DeleteSceneCullingContext(context);
}
BENCHMARK(BM_CullFiveThousand)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
