#pragma once
// ParticleSystem (class 198): the component that emits, simulates and owns particles. It is
// made of its stored playback settings (ParticleSystemReadOnlyState), its runtime state
// (ParticleSystemState), two particle stores (the main one and an intake that other systems'
// sub-emitters fill outside the jobs) and sixteen modules in a fixed order.
//
// Systems that need updating sit in one global list. Each frame BeginUpdateAll prepares every
// listed system on the main thread and starts one scheduler job per system; EndUpdateAll (or any
// earlier SyncJobs) waits for them and finishes each system on the main thread. A job touches
// only its own system: emissions into other systems are recorded as commands and performed by
// the main thread after the jobs, so nothing is locked. Every main-thread reader of a system
// (scripts, the renderer, destruction, deactivation) calls SyncJobs first.
//
// The list holds raw pointers: a system leaves it in Deactivate and in its destructor (after
// waiting for the jobs), so the list never names a dead system. Generation-counted handles lost
// here because a job is only ever handed a system the main thread keeps alive until SyncJobs.

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Particles/CollisionCellGrid.h"
#include "Runtime/Particles/CollisionModule.h"
#include "Runtime/Particles/EmissionModule.h"
#include "Runtime/Particles/InitialModule.h"
#include "Runtime/Particles/LookModules.h"
#include "Runtime/Particles/MotionModules.h"
#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Runtime/Particles/ShapeModule.h"
#include "Runtime/Particles/SizeModules.h"
#include "Runtime/Utilities/dynamic_array.h"

void ParticleSystemBeginUpdateAll();
void ParticleSystemEndUpdateAll();
void SeedParticleRandomGenerator(int generator, const std::uint32_t state[4]);

class JobScheduler;
struct ParticleRenderData;

// Stored playback settings.
struct ParticleSystemReadOnlyState
{
    float lengthInSec = 5.0f;
    float startDelay = 0.0f;
    float speed = 1.0f;
    std::uint32_t randomSeed = 0;
    bool looping = true;
    bool prewarm = false;
    bool playOnAwake = true;
    bool moveWithTransform = true;
};

// A target's emission settings as a sub-emitter reads them, copied once per frame.
struct SubEmitterEmitter
{
    EmissionModule emission;
    float startLifetime = 0.0f;
    float startDelay = 0.0f;
    float lengthInSec = 0.0f;
    class ParticleSystem* target = nullptr;
};

// A sub-emitter emission recorded during the job and performed after it.
struct SubEmitterEmitCommand
{
    ParticleEmissionState emissionState;
    Vector3f position;
    Vector3f velocity;
    std::int32_t kind;
    std::int32_t index;
    std::int32_t count;
    std::int32_t rateCount;
    float dt;
    float time;
    float age;
};

// An emission recorded for closed-form catch-up.
struct ProceduralEmissionRecord
{
    float time;
    float age;
    float accumulator;
    float spreadStep;
    std::int32_t count;
    std::int32_t rateCount;
    std::int32_t reserved;
};

struct ParticleSystemState
{
    float accumulatedDt = 0.0f;
    float delayT = 0.0f;
    bool playing = false;
    bool needRestart = true;
    bool stopEmitting = false;
    std::int32_t rayBudget = 0;
    std::int32_t nextRaycastIndex = 0;
    bool isSubEmitter = false;
    bool recordSubEmitters = false;
    bool supportsProcedural = true;
    bool invalidateProcedural = false;
    bool culled = false;
    double cullTime = 0.0;
    std::int32_t numLoops = 0;
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    Matrix4x4f worldToLocal = Matrix4x4f::identity;
    Vector3f emitterVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
    // The physics gravity, taken with the transform on the main thread so jobs never read the
    // physics manager.
    Vector3f worldGravity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f minBounds = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f maxBounds = Vector3f(0.0f, 0.0f, 0.0f);
    float maxSize = 0.0f;
    float t = 0.0f;
    dynamic_array<SubEmitterEmitter> subEmitters[kSubEmitterKindCount];
    dynamic_array<WindZoneRecord> windRecords;
    dynamic_array<ParticleCollisionPlane> collisionPlanes;
    dynamic_array<SubEmitterEmitCommand> subEmitterCommands;  // capacity fixed for the frame
    std::int32_t subEmitterCommandCapacity = 0;
    dynamic_array<ProceduralEmissionRecord> emissionRecords;
    std::int64_t emissionRecordTotal = 0;  // particles in emissionRecords
    ParticleEmissionState emissionState;
    bool warnedSubSteps = false;
};

class ParticleSystem : public Component
{
    DECLARE_OBJECT_CLASS(ParticleSystem, Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The most sub-steps one update takes; a longer span keeps its remainder for later frames.
    static constexpr int kMaxSubStepsPerUpdate = 1000;
    // The most sub-emitter commands one system records in a frame.
    static constexpr int kMaxSubEmitterCommands = 1024;

    explicit ParticleSystem(MemLabelId label);
    ~ParticleSystem() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CallScriptReset() override;
    void Deactivate(DeactivateOperation operation) override;

    // --- Playback ---
    void Play(bool allowPrewarm = true);
    void Stop();
    // Emits count particles at once, outside the update.
    void Emit(int count);
    // The renderer's visibility callbacks (closed-form catch-up while culled).
    void BecameVisible();
    void BecameInvisible();
    // Restarts and brings the system to total time t at once (prewarm, catch-up).
    void Simulate(double t);
    bool IsPlaying() const { return m_State.playing; }
    bool IsListed() const { return m_SystemIndex >= 0; }
    bool IsCulled() const { return m_State.culled; }

    // --- Particles ---
    int GetParticleCount() const { return int(m_Particles.array_size()); }
    void GetParticles(ParticleRecord* records, int count);
    void SetParticles(const ParticleRecord* records, int count);
    void GetNumTiles(int& x, int& y) const;
    // Fills the render data of particles [first, end) of `ps` (this system's store or a gathered
    // copy of it, the same particles at `first`): stored colour and size, then the colour and size
    // modules, and the sheet position while the sheet module is enabled (zero otherwise, when
    // another system of the draw made the sheet array). The arrays are sized by the caller.
    void ComputeRenderData(const ParticleSystemParticles& ps, ParticleRenderData& renderData, std::size_t first, std::size_t end) const;
    ParticleSystemParticles& GetParticlesStore() { return m_Particles; }
    ParticleSystemParticles& GetIntakeStore() { return m_ParticlesIntake; }

    // --- Script values ---
    float GetEmissionRate() const { return m_EmissionModule.GetRate().GetScalar(); }
    void SetEmissionRate(float value);
    float GetStartSpeed() const { return m_InitialModule.GetSpeedCurve().GetScalar(); }
    void SetStartSpeed(float value);
    float GetStartSize() const { return m_InitialModule.GetSizeCurve().GetScalar(); }
    void SetStartSize(float value);
    float GetStartLifetime() const { return m_InitialModule.GetLifeTimeCurve().GetScalar(); }
    void SetStartLifetime(float value);
    float GetGravityModifier() const { return m_InitialModule.GetGravityModifier(); }
    void SetGravityModifier(float value);

    // --- Settings and modules ---
    ParticleSystemReadOnlyState& GetReadOnlyState() { return m_ReadOnlyState; }
    ParticleSystemState& GetState() { return m_State; }
    const ParticleSystemState& GetState() const { return m_State; }
    InitialModule& GetInitialModule() { return m_InitialModule; }
    ShapeModule& GetShapeModule() { return m_ShapeModule; }
    EmissionModule& GetEmissionModule() { return m_EmissionModule; }
    SizeModule& GetSizeModule() { return m_SizeModule; }
    RotationModule& GetRotationModule() { return m_RotationModule; }
    ColorModule& GetColorModule() { return m_ColorModule; }
    UVModule& GetUVModule() { return m_UVModule; }
    VelocityModule& GetVelocityModule() { return m_VelocityModule; }
    ForceModule& GetForceModule() { return m_ForceModule; }
    ExternalForcesModule& GetExternalForcesModule() { return m_ExternalForcesModule; }
    ClampVelocityModule& GetClampVelocityModule() { return m_ClampVelocityModule; }
    SizeBySpeedModule& GetSizeBySpeedModule() { return m_SizeBySpeedModule; }
    RotationBySpeedModule& GetRotationBySpeedModule() { return m_RotationBySpeedModule; }
    ColorBySpeedModule& GetColorBySpeedModule() { return m_ColorBySpeedModule; }
    CollisionModule& GetCollisionModule() { return m_CollisionModule; }
    SubModule& GetSubModule() { return m_SubModule; }
    int GetRaycastBudget() const { return m_RaycastBudget; }
    int GetCollisionSkipCountdown() const { return m_CollisionSkipCountdown; }
    const CollisionCellGrid& GetCollisionCache() const { return m_CollisionCache; }
    AABB GetBounds() const;
    // Whether closed-form catch-up may run now.
    bool CanUseProcedural() const;
    void ComputeSupportsProcedural();
    // The longest time a particle of this system or of its sub-emitter chain lives.
    float GetLongestLifetimeThroughSubEmitters() const;

    // --- The frame (main thread) ---
    static void BeginUpdateAll();
    static void EndUpdateAll();
    // Waits for the running jobs and finishes every system; nothing when no jobs run.
    static void SyncJobs();
    static bool AreJobsRunning();
    static int GetListedCount();
    static ParticleSystem* GetListed(int index);
    // The scheduler the jobs use: the engine's global one unless a test or benchmark names its
    // own (null: back to the global one).
    static void SetJobSchedulerOverride(JobScheduler* scheduler);

    // One system's simulation of dt seconds (in a job or on the main thread).
    static void Update(ParticleSystem& system, ParticleSystemParticles& ps, float dt, bool useFixedStep, bool procedural, int raycastBudget);
    static void UpdateBounds(ParticleSystem& system);

    // Renderer values while no particle renderer exists: billboard mode.
    int GetRenderMode() const;

    void AddToList();
    void RemoveFromList();

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();

private:
    friend struct ParticleSystemPipeline;
    friend struct ParticleSystemFrame;

    void ApplyLoadRepairs(bool sanitized);
    void TakeTransform();

    ParticleSystemParticles m_Particles;
    ParticleSystemParticles m_ParticlesIntake;
    ParticleSystemReadOnlyState m_ReadOnlyState;
    ParticleSystemState m_State;
    InitialModule m_InitialModule;
    ShapeModule m_ShapeModule;
    EmissionModule m_EmissionModule;
    SizeModule m_SizeModule;
    RotationModule m_RotationModule;
    ColorModule m_ColorModule;
    UVModule m_UVModule;
    VelocityModule m_VelocityModule;
    ForceModule m_ForceModule;
    ExternalForcesModule m_ExternalForcesModule;
    ClampVelocityModule m_ClampVelocityModule;
    SizeBySpeedModule m_SizeBySpeedModule;
    RotationBySpeedModule m_RotationBySpeedModule;
    ColorBySpeedModule m_ColorBySpeedModule;
    CollisionModule m_CollisionModule;
    SubModule m_SubModule;
    // Planes found by world raycasts, for the particles the budget leaves without one.
    CollisionCellGrid m_CollisionCache;
    bool m_WarnedCellSize = false;
    float m_JobDeltaTime;
    std::int32_t m_CollisionQualitySeen;
    std::int32_t m_CollisionSkipFrames;
    std::int32_t m_CollisionSkipCountdown;
    std::int32_t m_RaycastBudget;
    std::int32_t m_SystemIndex;
};

// The wind records the external-forces module reads this frame (tests and the wind zones' owner
// fill them; the engine has no wind zones, so the list stays empty).
dynamic_array<WindZoneRecord>& GetParticleWindZoneList();
