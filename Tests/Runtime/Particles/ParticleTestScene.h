#pragma once
// A headless scene for the particle tests: the engine's classes, a time manager stepped by hand,
// a physics manager for gravity, and particle systems on fresh game objects. Frames run the
// particle part of the player loop (BeginUpdateAll, EndUpdateAll).

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Tests/Common/EngineClasses.h"

// The older emitter family's classes, which the player never registers, for this program's
// tests (called from the program's class start-up).
void RegisterEmitter2TestClasses();

class ParticleTestScene
{
public:
    ParticleTestScene()
    {
        StartEngineClassesOnce();
        m_Time = NewObjectWithLabel<TimeManager>(kMemDefault);
        AllocateAndRegisterInstanceID(m_Time);
        m_Time->ResetTime();
        SetManagerInContext(ManagerContext::kTimeManager, m_Time);
        m_Physics = NewObjectWithLabel<PhysicsManager>(kMemDefault);
        AllocateAndRegisterInstanceID(m_Physics);
        m_Physics->SetGravity(Vector3f(0.0f, 0.0f, 0.0f));
        SetManagerInContext(ManagerContext::kPhysicsManager, m_Physics);
        ResetParticleSeedCounter();
    }
    ~ParticleTestScene()
    {
        ParticleSystem::SyncJobs();
        for (GameObject* gameObject : m_Objects)
            DestroyObjectWithChecks(gameObject, true);
        SetManagerInContext(ManagerContext::kPhysicsManager, nullptr);
        SetManagerInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(m_Physics);
        DestroySingleObject(m_Time);
        ParticleSystem::SetJobSchedulerOverride(nullptr);
    }

    // A system on a new game object, woken (and playing, as a new component is) after
    // `configure` has set it up.
    template<class Configure>
    ParticleSystem* Make(Configure configure, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        GameObject* gameObject = NewGameObjectWithTransform("Particles");
        gameObject->QueryComponent<Transform>()->SetPosition(position);
        m_Objects.push_back(gameObject);
        ParticleSystem* system = static_cast<ParticleSystem*>(AddComponent(*gameObject, ClassID(ParticleSystem)));
        system->Stop();
        system->GetParticlesStore().array_resize(0);
        system->RemoveFromList();
        system->GetState().playing = false;
        configure(*system);
        system->ComputeSupportsProcedural();
        system->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return system;
    }
    ParticleSystem* Make()
    {
        return Make([](ParticleSystem&) {});
    }

    // One frame of dt seconds through the pipeline.
    void Frame(float dt)
    {
        m_Now += dt;
        m_Time->SetTime(m_Now);
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }
    void Frames(int count, float dt)
    {
        for (int i = 0; i < count; ++i)
            Frame(dt);
    }
    void SetGravity(const Vector3f& gravity) { m_Physics->SetGravity(gravity); }
    TimeManager& Time() { return *m_Time; }
    void Forget(GameObject* gameObject)
    {
        for (auto& entry : m_Objects)
            if (entry == gameObject)
                entry = nullptr;
        std::erase(m_Objects, nullptr);
    }

private:
    TimeManager* m_Time;
    PhysicsManager* m_Physics;
    std::vector<GameObject*> m_Objects;
    double m_Now = 0.0;
};

namespace particletest
{
    // A component made by code, registered and put on the game object without waking it (the
    // older emitter family's classes have no place in scene loading).
    template<class T>
    T* Attach(GameObject& gameObject)
    {
        T* component = NewObjectWithLabel<T>(kMemDefault);
        AllocateAndRegisterInstanceID(component);
        gameObject.AddComponentEntry(*component);
        return component;
    }

    // No emission by rate, no shape: particles come only from Emit, bursts and sub-emitters.
    inline void Quiet(ParticleSystem& s)
    {
        s.GetEmissionModule().GetRate().SetScalar(0.0f);
        s.GetShapeModule().SetEnabled(false);
        s.GetReadOnlyState().randomSeed = 7;
    }

    // The system's particles as the script records hold them, byte for byte.
    inline std::vector<std::uint8_t> Snapshot(ParticleSystem& s)
    {
        std::vector<ParticleRecord> records(std::size_t(s.GetParticleCount()));
        s.GetParticles(records.data(), int(records.size()));
        std::vector<std::uint8_t> bytes(records.size() * sizeof(ParticleRecord));
        if (!bytes.empty())
            std::memcpy(bytes.data(), records.data(), bytes.size());
        return bytes;
    }
}
