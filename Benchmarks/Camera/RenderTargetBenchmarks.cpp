// Render targets on a 512 x 512 headless ES 2.0 context, each figure a ratio against a baseline run
// in the same process:
// - the temporary pool: 1 000 acquisitions and releases (200 in a brief run, as CTest runs it) of
//   a 256 x 256 target made active once per use, against creating, activating and destroying a
//   RenderTexture each time;
// - a frame of 1 000 cubes with one full-screen invert filter against the same frame without it;
// - RecreateResources after a lost context on a scene of 1 000 meshes and 100 textures, against
//   drawing one frame of that scene.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Benchmarks/Common/CubeScene.h"
#include "Benchmarks/Common/HeadlessES20Device.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/BuiltinImageShaders.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceShellServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/RenderSurfaceGLES20.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Common/EngineClasses.h"
#include "Tests/Runtime/GfxDevice/HeadlessGLContext.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
const int kSize = 512;
const char kTextured[] = "Shader \"Bench/Textured\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} }\n"
                         "SubShader { Pass { SetTexture [_MainTex] { combine texture } } } }";
// Depth testing, depth writes and culling are off so that the full-screen draw reaches the whole
// target whatever its depth holds. A channel of 0.2 comes out as 0.8.
const char kInvert[] = "Shader \"Bench/Invert\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} }\n"
                       "SubShader { Pass { ZTest Always Cull Off ZWrite Off SetTexture [_MainTex] { combine one - texture } } } }";

// The source text has to be set before AwakeAfterLoad, which works from it. The caller gets a
// plain pointer, and nothing in this benchmark destroys the shader.
Shader* NewShader(const char* source)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemShader, kCreateObjectDefault));
    shader->SetScriptText(source);
    shader->AwakeAfterLoad(kDidLoadFromDisk);
    return shader;
}

// 1 000 cubes, each with a mesh of its own, drawn with 100 materials over 100 textures.
struct Scene
{
    // Declared first, so the context exists before the constructor body runs and is the last
    // member to be destroyed.
    HeadlessES20Device gl{ kSize };
    GfxDeviceGLES20* device = nullptr;
    Camera* camera = nullptr;
    Material* invert = nullptr;

    // Returns early when there is no device, leaving camera null, which is what Ready tests. The
    // order matters further down: the engine classes are started before the first Produce, and the
    // shader state and the texture pool exist before anything is drawn.
    Scene()
    {
        device = gl.device;
        if (device == nullptr)
            return;
        StartEngineClassesOnce();
        CreateGlobalShaderState();
        CreateTempRenderTexturePool();
        // The window rectangle matches the square context, so the camera's view is as wide as it
        // is high.
        CameraRegistrySetWindowRect(0.0f, 0.0f, float(kSize), float(kSize));
        ScriptMapper* mapper = static_cast<ScriptMapper*>(
            Object::Produce(ClassID(ScriptMapper), 0, kMemManager, kCreateObjectDefault));
        SetManagerInContext(ManagerContext::kScriptMapper, mapper);
        Shader* blit = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemShader, kCreateObjectDefault));
        blit->SetScriptText(GetBuiltinImageShaderSource("Hidden/BlitCopy"));
        // Registers the shader under the name its source was fetched by, so the two strings have
        // to stay the same.
        mapper->AddShader(*blit, "Hidden/BlitCopy");
        blit->AwakeAfterLoad(kDidLoadFromDisk);
        invert = Material::CreateForShader(NewShader(kInvert), 0);

        Shader* textured = NewShader(kTextured);
        std::vector<Material*> materials;
        for (int t = 0; t < 100; ++t)
        {
            Texture2D* texture = NewObjectWithLabel<Texture2D>(kMemTexture);
            AllocateAndRegisterInstanceID(texture);
            texture->Reset();
            texture->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
            // Allocates 16 x 16 pixels of 4 bytes, the 1 024 bytes that the loop below fills; the
            // data has to be complete before UploadTexture.
            texture->InitTexture(16, 16, kTexFormatRGBA32, 0, 1);
            // The cast wraps at 256: byte 100 of texture 5 is 700 + 65 = 765, stored as 253. As 13
            // is odd, the offset t * 13 differs for all 100 textures, so no two have the same
            // content.
            for (int i = 0; i < 16 * 16 * 4; ++i)
                texture->GetImageData()[i] = std::uint8_t(i * 7 + t * 13);
            texture->UploadTexture(true);
            Material* material = Material::CreateForShader(textured, 0);
            material->SetTexture(FastPropertyName(FastPropertyName::Intern("_MainTex")), texture);
            materials.push_back(material);
        }
        for (int i = 0; i < 1000; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("Cube", "Transform", "MeshFilter", "MeshRenderer",
                static_cast<const char*>(nullptr));
            // Forty columns and 25 rows, with centres from -19.5 to 19.5 in x and -12 to 12 in y.
            // The camera below, with an orthographic half height of 21, has them all in view.
            go->QueryComponent<Transform>()->SetPosition(Vector3f(float(i % 40) - 19.5f, float(i / 40) - 12.0f, 0.0f));
            go->QueryComponent<Transform>()->SetLocalScale(Vector3f(0.8f, 0.8f, 0.8f));
            go->QueryComponent<MeshFilter>()->SetSharedMesh(cubescene::NewCubeMesh());
            MeshRenderer& renderer = *go->QueryComponent<MeshRenderer>();
            renderer.SetMaterialCount(1);
            // Ten cubes share a material, but they are 100 apart: cubes 0, 100, 200 and so on up
            // to 900 use material 0, while neighbours in creation order differ.
            renderer.SetMaterialAt(materials[std::size_t(i % 100)], 0);
        }
        GameObject* cameraObject =
            CreateGameObjectWithComponents("Camera", "Transform", "Camera", static_cast<const char*>(nullptr));
        cameraObject->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -10));
        camera = cameraObject->QueryComponent<Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(21.0f);
        camera->SetClearFlags(2);
        UpdateAllRenderers();
    }
    bool Ready() const { return camera != nullptr; }
    // Pending renderer changes are taken in before the cameras render, and the temporary targets
    // are collected after they have been used. The closing glFinish makes a timed call cover the
    // GL work too.
    void Frame()
    {
        UpdateAllRenderers();
        RenderCameras();
        GarbageCollectTempRenderTextures();
        glFinish();
    }
};

// Built on first use and shared by the three benchmarks, so each of them has to leave the scene as
// it found it. InvertFilter also reaches its material through here.
Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// Counts filter calls, to show that the filter really ran in the timed frames.
int gInvertRuns = 0;

void InvertFilter(Object*, RenderTexture* source, RenderTexture* destination)
{
    ++gInvertRuns;
    BlitWithMaterial(source, destination, TheScene().invert, -1, true);
}

void BM_TemporaryPoolAgainstCreateAndDestroy(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.Ready())
    {
        state.SkipWithError("no headless OpenGL ES 2.0 context");
        return;
    }
    // Ready() being true means the Scene constructor got past CreateTempRenderTexturePool, so the
    // pool can be dereferenced here.
    TempRenderTexturePool& pool = *GetTempRenderTexturePool();
    const int kUses = FullOrBrief(1000, 200);
    double poolNs = 0, createNs = 0;
    for (auto _ : state)
    {
        poolNs = BestNanoseconds([&] {
            for (int i = 0; i < kUses; ++i)
            {
                // The request has the same parameters each time and the target is released before
                // the next one, so one texture can serve the whole loop. It is made inactive
                // first, so that an active target is not handed back.
                RenderTexture* texture = pool.Acquire(256, 256, 2, 0, 0, TempRenderTexturePool::kLinear, 1);
                RenderTexture::SetActiveTexture(texture);
                RenderTexture::SetActiveTexture(nullptr);
                pool.Release(texture);
            }
            glFinish();
        }, 3);
        createNs = BestNanoseconds([&] {
            for (int i = 0; i < kUses; ++i)
            {
                // The depth format is set before AwakeAfterLoad and the other settings stay as
                // CreateFromCode leaves them. The texture is made inactive before it is destroyed.
                RenderTexture* texture = RenderTexture::CreateFromCode();
                texture->SetDepthFormat(2);
                texture->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
                RenderTexture::SetActiveTexture(texture);
                RenderTexture::SetActiveTexture(nullptr);
                DestroySingleObject(texture);
            }
            glFinish();
        }, 1);
    }
    state.counters["poolMs"] = poolNs / 1e6;
    state.counters["createDestroyMs"] = createNs / 1e6;
    // Above 1 the pool is the cheaper way: 50 ms against 5 ms gives 10.
    state.counters["createDestroyOverPool"] = createNs / poolNs;
}
// The body repeats its own measurements, so one iteration is enough; further ones would just
// overwrite the figures.
BENCHMARK(BM_TemporaryPoolAgainstCreateAndDestroy)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_InvertFilterFrameAgainstPlainFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.Ready())
    {
        state.SkipWithError("no headless OpenGL ES 2.0 context");
        return;
    }
    double plainNs = 0, filteredNs = 0;
    for (auto _ : state)
    {
        // An untimed frame before each measurement, here and after the filter is added, keeps
        // first-use work out of the timed frames.
        scene.Frame();
        plainNs = BestNanoseconds([&] { scene.Frame(); }, 5);
        scene.camera->AddImageFilter(scene.camera, &InvertFilter, false, false);
        scene.Frame();
        // Reset after the untimed filtered frame, so that the count covers the timed frames alone.
        gInvertRuns = 0;
        filteredNs = BestNanoseconds([&] { scene.Frame(); }, 5);
        // The scene is shared, so a filter left in place would also slow the frames of the next
        // benchmark.
        scene.camera->RemoveImageFilter(scene.camera, &InvertFilter);
    }
    // The 5 has to match the repeat count given to BestNanoseconds above: five calls in five
    // frames give 1.0.
    state.counters["filterRunsPerFrame"] = gInvertRuns / 5.0;
    state.counters["plainFrameMs"] = plainNs / 1e6;
    state.counters["filteredFrameMs"] = filteredNs / 1e6;
    state.counters["filteredOverPlain"] = filteredNs / plainNs;
}
BENCHMARK(BM_InvertFilterFrameAgainstPlainFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RecreateResourcesAgainstOneFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.Ready())
    {
        state.SkipWithError("no headless OpenGL ES 2.0 context");
        return;
    }
    double frameNs = 0, recreateNs = 0;
    for (auto _ : state)
    {
        scene.Frame();
        // The baseline is taken before the first rebuild, from a scene whose resources are already
        // in use.
        frameNs = BestNanoseconds([&] { scene.Frame(); }, 5);
        // The context stays: the device rebuilds everything as after a loss (the old GL objects
        // are leaked to the driver, as they would have died with a lost context).
        recreateNs = BestNanoseconds([&] {
            scene.device->RecreateResources();
            // Inside the timed part, so that uploads still queued in the driver count towards the
            // rebuild.
            glFinish();
        }, 3);
        // Draws once more with the rebuilt resources, outside both measurements.
        scene.Frame();
    }
    state.counters["frameMs"] = frameNs / 1e6;
    state.counters["recreateMs"] = recreateNs / 1e6;
    state.counters["recreateOverFrame"] = recreateNs / frameNs;
}
BENCHMARK(BM_RecreateResourcesAgainstOneFrame)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

BENCHMARK_MAIN();
