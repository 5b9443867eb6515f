// Arbitrary bytes read as a stored ParticleSystem on a live game object, woken as after a file
// load, played, updated for 30 frames of the particle pipeline with the jobs run inline (its
// collision module colliding with a static box of the physics kit), and read back through the
// script's particle copy; the bytes the system's read left over are read as its stored
// ParticleSystemRenderer, which then draws 10 frames through a camera on a headless ES 2.0 device.
// Nothing may crash, hang, overflow, draw uninitialised memory or allocate without bound, whatever
// counts, rates, curves, modes or references the bytes hold. The seeds (seeds/ParticleSystemFuzz)
// are stored systems with every module enabled.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/GraphicsCapsGLES20.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/Rendering/ParticleSystemRendererComponent.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Common/EngineClasses.h"
#include "Tests/Common/HeadlessDevice.h"

#include <memory>

namespace
{
void Quiet(const char*, const char*, LogType) {}
void QuietConsole(int, const char*, va_list) {}

const char kParticleShader[] = "Shader \"Fuzz/Particles\" { SubShader { Tags { \"Queue\"=\"Transparent\" } Pass { "
                               "ZWrite Off Cull Off Blend SrcAlpha OneMinusSrcAlpha "
                               "BindChannels { Bind \"vertex\", vertex Bind \"color\", color } } } }";

struct Scene
{
    TimeManager* time;
    PhysicsManager* physics;
    GameObject* gameObject;
    JobScheduler scheduler{0, JobScheduler::kGlobalGroupCount};
    double now = 0.0;
    // Drawing: null without a headless context (the renderer is then read and woken only).
    // Kept for the whole run, never torn down (the process ends with the fuzzer).
    HeadlessDevice* headless = new HeadlessDevice;
    GfxDevice* device = nullptr;
    Material* material = nullptr;

    Scene()
    {
        StartEngineClassesOnce();
        time = NewObjectWithLabel<TimeManager>(kMemDefault);
        AllocateAndRegisterInstanceID(time);
        time->ResetTime();
        SetManagerInContext(ManagerContext::kTimeManager, time);
        physics = ProduceObject<PhysicsManager>(kMemManager);
        physics->Reset();
        SetManagerInContext(ManagerContext::kPhysicsManager, physics);
        physics->AwakeAfterLoad(kDefaultAwakeFromLoad);
        // A static box under the system for world collisions.
        GameObject* ground = NewGameObjectWithTransform("Ground");
        ground->QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, -2.0f, 0.0f));
        if (auto* box = static_cast<BoxCollider*>(AddComponent(*ground, ClassID(BoxCollider))))
            box->SetSize(Vector3f(20.0f, 1.0f, 20.0f));
        gameObject = NewGameObjectWithTransform("Fuzzed");
        ParticleSystem::SetJobSchedulerOverride(&scheduler);

        if (!headless->Start(16, 16))
            return;
        device = headless->device;
        Tintcraft::InitializeTintcraft();
        CreateGlobalShaderState();
        CameraRegistrySetWindowRect(0.0f, 0.0f, 16.0f, 16.0f);
        GameObject* camera = CreateGameObjectWithComponents("Camera", "Transform", "Camera", static_cast<const char*>(nullptr));
        camera->QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemShader, kCreateObjectDefault));
        shader->SetScriptText(kParticleShader);
        shader->AwakeAfterLoad(kDidLoadFromDisk);
        material = Material::CreateForShader(shader, 0);
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SetLogCallback(&Quiet, true);
    SetConsoleCallback(&QuietConsole);
    Scene& scene = TheScene();
    ParticleSystem* system = static_cast<ParticleSystem*>(AddComponent(*scene.gameObject, ClassID(ParticleSystem)));
    if (system == nullptr)
        return 0;
    std::size_t consumed = 0;
    {
        // An in-memory read keeps the component's link to its game object.
        MemoryCacheReader reader(data, size);
        BinaryReadTransfer transfer(kInMemoryObjectCopy);
        transfer.SetCachedReader(reader, 0, size);
        system->TransferRead(transfer);
        consumed = std::min<std::size_t>(transfer.EndReading(), size);
    }
    system->AwakeAfterLoad(kDidLoadFromDisk);
    system->Play(true);
    system->Emit(int(size));
    for (int frame = 0; frame < 30; ++frame)
    {
        scene.now += frame % 7 == 0 ? 0.25 : 1.0 / 60.0;
        scene.time->SetTime(scene.now);
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }
    system->BecameInvisible();
    scene.now += 3.0;
    scene.time->SetTime(scene.now);
    system->BecameVisible();
    std::vector<ParticleRecord> records(std::size_t(system->GetParticleCount()));
    system->GetParticles(records.data(), int(records.size()));
    system->SetParticles(records.data(), int(records.size()));

    // The rest of the bytes as the system's renderer, checked and woken as a load does, drawn with
    // the fuzz material in its first slot.
    auto* renderer = static_cast<ParticleSystemRenderer*>(AddComponent(*scene.gameObject, ClassID(ParticleSystemRenderer)));
    if (renderer != nullptr)
    {
        {
            MemoryCacheReader reader(data + consumed, size - consumed);
            BinaryReadTransfer transfer(kInMemoryObjectCopy);
            transfer.SetCachedReader(reader, 0, size - consumed);
            renderer->TransferRead(transfer);
            transfer.EndReading();
        }
        renderer->CheckConsistency();
        renderer->AwakeAfterLoad(kDidLoadFromDisk);
        if (renderer->GetMaterialCount() == 0)
            renderer->SetMaterialCount(1);
        renderer->SetMaterialAt(PPtr<Material>(scene.material), 0);
        for (int frame = 0; frame < 10 && scene.device != nullptr; ++frame)
        {
            scene.now += 1.0 / 60.0;
            scene.time->SetTime(scene.now);
            ParticleSystem::BeginUpdateAll();
            ParticleSystem::EndUpdateAll();
            scene.device->BeginFrame();
            RendererSceneSendVisibilityChanges();
            UpdateAllRenderers();
            RenderCameras();
            scene.device->EndFrame();
        }
        DestroyObjectWithChecks(renderer);
    }
    DestroyObjectWithChecks(system);
    return 0;
}
