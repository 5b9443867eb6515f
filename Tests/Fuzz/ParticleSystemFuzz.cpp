// Arbitrary bytes read as a stored ParticleSystem on a live game object, woken as after a file
// load, played, updated for 30 frames of the particle pipeline with the jobs run inline, and read
// back through the script's particle copy. Nothing may crash, hang, overflow or allocate without
// bound, whatever counts, rates, curves or references the bytes hold. The seeds
// (seeds/ParticleSystemFuzz) are stored systems with every module enabled.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Common/EngineClasses.h"

namespace
{
void Quiet(const char*, const char*, LogType) {}
void QuietConsole(int, const char*, va_list) {}

struct Scene
{
    TimeManager* time;
    GameObject* gameObject;
    JobScheduler scheduler{0, JobScheduler::kGlobalGroupCount};
    double now = 0.0;

    Scene()
    {
        StartEngineClassesOnce();
        time = NewObjectWithLabel<TimeManager>(kMemDefault);
        AllocateAndRegisterInstanceID(time);
        time->ResetTime();
        SetManagerInContext(ManagerContext::kTimeManager, time);
        gameObject = NewGameObjectWithTransform("Fuzzed");
        ParticleSystem::SetJobSchedulerOverride(&scheduler);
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
    {
        // An in-memory read keeps the component's link to its game object.
        MemoryCacheReader reader(data, size);
        BinaryReadTransfer transfer(kInMemoryObjectCopy);
        transfer.SetCachedReader(reader, 0, size);
        system->TransferRead(transfer);
        transfer.EndReading();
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
    DestroyObjectWithChecks(system);
    return 0;
}
