#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Particles/ParticleRenderData.h"
#include "Runtime/Particles/ParticleSystemClassRegistration.h"
#include "Runtime/Particles/ParticleSystemPipeline.h"
#include "Runtime/Particles/ParticleUpperServices.h"
#include "Runtime/Utilities/LogAssert.h"


namespace
{

    void OnDidDeleteMesh(Object* receiver, int, MessagePayload&) { static_cast<ParticleSystem*>(receiver)->GetShapeModule().DidDeleteMesh(); }
    void OnDidModifyMesh(Object* receiver, int, MessagePayload&) { static_cast<ParticleSystem*>(receiver)->GetShapeModule().BuildMeshCache(); }
}

ParticleSystem::ParticleSystem(MemLabelId label)
    : Component(label), m_JobDeltaTime(1.0f), m_CollisionQualitySeen(0), m_CollisionSkipFrames(0), m_CollisionSkipCountdown(0),
      m_RaycastBudget(0), m_SystemIndex(-1)
{
}

ParticleSystem::~ParticleSystem()
{
    // A job may be updating this system, and the list must not name it once it is gone.
    SyncJobs();
    RemoveFromList();
}

template<class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    ParticleSystemReadOnlyState& ro = m_ReadOnlyState;
    transfer.Transfer(ro.lengthInSec, "lengthInSec");
    transfer.Transfer(ro.startDelay, "startDelay");
    transfer.Transfer(ro.speed, "speed");
    transfer.Transfer(ro.randomSeed, "randomSeed");
    transfer.Transfer(ro.looping, "looping");
    transfer.Transfer(ro.prewarm, "prewarm");
    transfer.Transfer(ro.playOnAwake, "playOnAwake");
    transfer.Transfer(ro.moveWithTransform, "moveWithTransform");

    constexpr bool reading = TransferFunction::IsReading();
    bool sanitized = false;
    if constexpr (reading)
    {
        sanitized |= SanitizeStoredFloat(ro.lengthInSec, 5.0f);
        sanitized |= SanitizeStoredFloat(ro.startDelay, 0.0f);
        sanitized |= SanitizeStoredFloat(ro.speed, 1.0f);
        ro.lengthInSec = std::max(ro.lengthInSec, 0.1f);
        ro.startDelay = std::max(ro.startDelay, 0.0f);
        ro.speed = std::max(ro.speed, 0.0f);
    }

    // Each module is followed by its repairs; a non-finite stored value first takes its default.
    m_InitialModule.SetEnabled(true);
    transfer.Transfer(m_InitialModule, "InitialModule");
    if constexpr (reading)
    {
        sanitized |= m_InitialModule.Sanitize();
        if (m_InitialModule.GetMaxNumParticles() > int(ParticleSystemParticles::kMaxParticleCount))
            WarningStringObject(std::string("Particle system capacity ") + std::to_string(m_InitialModule.GetMaxNumParticles()) +
                                    " is above the ceiling of " + std::to_string(ParticleSystemParticles::kMaxParticleCount) +
                                    " particles; clamped",
                                this);
        m_InitialModule.CheckConsistency();
    }
    transfer.Transfer(m_ShapeModule, "ShapeModule");
    if constexpr (reading)
    {
        sanitized |= m_ShapeModule.Sanitize();
        m_ShapeModule.CheckConsistency();
    }
    transfer.Transfer(m_EmissionModule, "EmissionModule");
    if constexpr (reading)
    {
        sanitized |= m_EmissionModule.Sanitize();
        m_EmissionModule.CheckConsistency();
    }
    transfer.Transfer(m_SizeModule, "SizeModule");
    if constexpr (reading)
        sanitized |= m_SizeModule.Sanitize();
    transfer.Transfer(m_RotationModule, "RotationModule");
    if constexpr (reading)
        sanitized |= m_RotationModule.Sanitize();
    transfer.Transfer(m_ColorModule, "ColorModule");
    transfer.Transfer(m_UVModule, "UVModule");
    if constexpr (reading)
    {
        sanitized |= m_UVModule.Sanitize();
        m_UVModule.CheckConsistency();
    }
    transfer.Transfer(m_VelocityModule, "VelocityModule");
    if constexpr (reading)
        sanitized |= m_VelocityModule.Sanitize();
    transfer.Transfer(m_ForceModule, "ForceModule");
    if constexpr (reading)
        sanitized |= m_ForceModule.Sanitize();
    transfer.Transfer(m_ExternalForcesModule, "ExternalForcesModule");
    if constexpr (reading)
        sanitized |= m_ExternalForcesModule.Sanitize();
    transfer.Transfer(m_ClampVelocityModule, "ClampVelocityModule");
    if constexpr (reading)
    {
        sanitized |= m_ClampVelocityModule.Sanitize();
        m_ClampVelocityModule.CheckConsistency();
    }
    transfer.Transfer(m_SizeBySpeedModule, "SizeBySpeedModule");
    if constexpr (reading)
    {
        sanitized |= m_SizeBySpeedModule.Sanitize();
        m_SizeBySpeedModule.CheckConsistency();
    }
    transfer.Transfer(m_RotationBySpeedModule, "RotationBySpeedModule");
    if constexpr (reading)
    {
        sanitized |= m_RotationBySpeedModule.Sanitize();
        m_RotationBySpeedModule.CheckConsistency();
    }
    transfer.Transfer(m_ColorBySpeedModule, "ColorBySpeedModule");
    if constexpr (reading)
    {
        sanitized |= m_ColorBySpeedModule.Sanitize();
        m_ColorBySpeedModule.CheckConsistency();
    }
    transfer.Transfer(m_CollisionModule, "CollisionModule");
    if constexpr (reading)
    {
        sanitized |= m_CollisionModule.Sanitize();
        m_CollisionModule.CheckConsistency();
    }
    transfer.Transfer(m_SubModule, "SubModule");
    if constexpr (reading)
        ApplyLoadRepairs(sanitized);
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleSystem)

void ParticleSystem::ApplyLoadRepairs(bool sanitized)
{
    if (sanitized)
        WarningStringObject("Particle system has stored values that are not finite numbers; they take their defaults", this);
    ComputeSupportsProcedural();
    m_State.invalidateProcedural = true;
}

void ParticleSystem::TakeTransform()
{
    PhysicsManager* physics = GetPhysicsManager();
    m_State.worldGravity = physics != nullptr ? physics->GetGravity() : Vector3f(0.0f, 0.0f, 0.0f);
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    transform->GetLocalToWorldMatrixNoScale(m_State.localToWorld);
    transform->GetWorldToLocalMatrixNoScale(m_State.worldToLocal);
    m_State.emitterScale = transform->GetWorldScaleLossy();
}

void ParticleSystem::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    m_InitialModule.ResetSeed(m_ReadOnlyState.randomSeed);
    m_ShapeModule.AwakeFromLoad(*this, m_ReadOnlyState.randomSeed);
    if (mode == kDefaultAwakeFromLoad || !IsActive())
        return;
    TakeTransform();
    m_State.maxSize = 0.0f;
    m_State.invalidateProcedural = false;
    // The player is always in play mode.
    if (m_ReadOnlyState.playOnAwake)
        Play(true);
    if (m_Particles.array_size() > 0 || m_State.playing)
        AddToList();
}

void ParticleSystem::CallScriptReset()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->QueryComponentExactClassID(ClassID(ParticleSystemRenderer)) != nullptr)
        return;
    std::string error;
    Component* renderer = AddComponent(*gameObject, ClassID(ParticleSystemRenderer), nullptr, &error);
    if (renderer == nullptr)
    {
        LogString(error.empty() ? std::string("Can't add component 'ParticleSystemRenderer'") : error);
        return;
    }
    if (auto setMaterialToNone = PARTICLE_UPPER_SERVICE(setMaterialToNone))
        setMaterialToNone(*renderer);
}

void ParticleSystem::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    SyncJobs();
    RemoveFromList();
}

void ParticleSystem::Play(bool allowPrewarm)
{
    if (!IsActive() || m_State.isSubEmitter)
        return;
    m_State.stopEmitting = false;
    m_State.playing = true;
    if (m_State.needRestart)
    {
        if (m_ReadOnlyState.prewarm)
        {
            if (allowPrewarm && m_ReadOnlyState.looping)
                Simulate(0.0);
        }
        else
            m_State.delayT = m_ReadOnlyState.startDelay;
        m_State.playing = true;
        m_State.t = 0.0f;
        m_State.numLoops = 0;
        m_State.invalidateProcedural = false;
        m_State.accumulatedDt = 0.0f;
        m_State.emissionState.Clear();
    }
    if (m_State.culled && CanUseProcedural())
    {
        // Still invisible: stay culled and catch up when seen.
        m_Particles.array_resize(0);
        m_ParticlesIntake.array_resize(0);
        TimeManager* time = GetTimeManager();
        m_State.cullTime = time != nullptr ? time->GetCurTime() : 0.0;
        RemoveFromList();
        return;
    }
    AddToList();
}

void ParticleSystem::Stop()
{
    m_State.needRestart = true;
    m_State.stopEmitting = true;
}

void ParticleSystem::Emit(int count)
{
    if (count <= 0)
        return;
    if (IsActive())
    {
        m_State.playing = true;
        m_State.stopEmitting = true;
        AddToList();
    }
    const Matrix4x4f savedLocalToWorld = m_State.localToWorld;
    const Matrix4x4f savedWorldToLocal = m_State.worldToLocal;
    const Vector3f savedScale = m_State.emitterScale;
    TakeTransform();
    ParticleSystemPipeline::EmitParticles(*this, m_Particles, m_State.t, 0.0f, 0, count, 0);
    m_State.localToWorld = savedLocalToWorld;
    m_State.worldToLocal = savedWorldToLocal;
    m_State.emitterScale = savedScale;
}

void ParticleSystem::GetParticles(ParticleRecord* records, int count)
{
    count = std::clamp(count, 0, GetParticleCount());
    m_Particles.SetUsesAxisOfRotation();
    m_Particles.SetNumEmitAccumulators(ParticleSystemParticles::kMaxEmitAccumulators);
    m_Particles.CopyToArrayAOS(records, std::size_t(count));
}

void ParticleSystem::SetParticles(const ParticleRecord* records, int count)
{
    count = std::clamp(count, 0, int(ParticleSystemParticles::kMaxParticleCount));
    m_State.invalidateProcedural = true;
    m_Particles.SetUsesAxisOfRotation();
    m_Particles.SetNumEmitAccumulators(ParticleSystemParticles::kMaxEmitAccumulators);
    if (!m_Particles.array_resize(std::size_t(count)))
    {
        ErrorStringObject("Particle system could not hold the particles it was given", this);
        return;
    }
    m_Particles.CopyFromArrayAOS(records, std::size_t(count));
    std::size_t alive = m_Particles.array_size();
    for (std::size_t i = 0; i < alive; ++i)
    {
        m_Particles.lifetime[i] = std::min(m_Particles.lifetime[i], m_Particles.startLifetime[i]);
        if (std::isfinite(m_Particles.size[i]))
            m_State.maxSize = std::max(m_State.maxSize, m_Particles.size[i]);
    }
    for (std::size_t i = 0; i < alive;)
    {
        // Not-a-number lifetimes die too: such a particle would never age out.
        if (!(m_Particles.lifetime[i] >= 0.0f))
            ParticleSystemPipeline::KillParticle(*this, m_Particles, i, alive);
        else
            ++i;
    }
    m_Particles.array_resize(alive);
    if (!m_State.playing)
        UpdateBounds(*this);
}

void ParticleSystem::ComputeRenderData(const ParticleSystemParticles& ps, ParticleRenderData& renderData, std::size_t first, std::size_t end) const
{
    if (end <= first)
        return;
    for (std::size_t i = first; i < end; ++i)
    {
        renderData.colors[i] = ps.color[i];
        renderData.sizes[i] = ps.size[i];
    }
    if (m_ColorModule.GetEnabled())
        m_ColorModule.Update(ps, renderData.colors.data(), first, end);
    if (m_ColorBySpeedModule.GetEnabled())
        m_ColorBySpeedModule.Update(ps, renderData.colors.data(), first, end);
    if (m_SizeModule.GetEnabled())
        m_SizeModule.ScaleSizes(ps, renderData.sizes.data(), first, end);
    if (m_SizeBySpeedModule.GetEnabled())
        m_SizeBySpeedModule.ScaleSizes(ps, renderData.sizes.data(), first, end);
    if (m_UVModule.GetEnabled())
    {
        if (renderData.frames.size() < renderData.sizes.size())
            renderData.frames.resize_initialized(renderData.sizes.size(), 0.0f);
        m_UVModule.Update(ps, renderData.frames.data(), first, end);
    }
    else if (renderData.HasFrames())
    {
        for (std::size_t i = first; i < end; ++i)
            renderData.frames[i] = 0.0f;
    }
}

void ParticleSystem::GetNumTiles(int& x, int& y) const
{
    x = y = 1;
    if (m_UVModule.GetEnabled())
        m_UVModule.GetNumTiles(x, y);
}

void ParticleSystem::SetEmissionRate(float value)
{
    m_EmissionModule.GetRate().SetScalar(value);
    m_State.invalidateProcedural = true;
}

void ParticleSystem::SetStartSpeed(float value)
{
    m_InitialModule.GetSpeedCurve().SetScalar(value);
    m_State.invalidateProcedural = true;
}

void ParticleSystem::SetStartSize(float value) { m_InitialModule.GetSizeCurve().SetScalar(value); }

void ParticleSystem::SetStartLifetime(float value)
{
    m_InitialModule.GetLifeTimeCurve().SetScalar(value);
    m_State.invalidateProcedural = true;
}

void ParticleSystem::SetGravityModifier(float value)
{
    m_InitialModule.SetGravityModifier(value);
    m_State.invalidateProcedural = true;
}

AABB ParticleSystem::GetBounds() const
{
    return AABB((m_State.minBounds + m_State.maxBounds) * 0.5f, (m_State.maxBounds - m_State.minBounds) * 0.5f);
}

int ParticleSystem::GetRenderMode() const { return ParticleSystemPipeline::RenderModeOf(*this); }

bool ParticleSystem::CanUseProcedural() const
{
    return GetRenderMode() != 1 && m_State.supportsProcedural && !m_State.invalidateProcedural;
}

void ParticleSystem::ComputeSupportsProcedural()
{
    const auto axesFit = [](const ParticleAxisCurves& curves) {
        return curves.x.IsIntegrable() && curves.y.IsIntegrable() && curves.z.IsIntegrable();
    };
    const int lifetimeMode = m_InitialModule.GetLifeTimeCurve().GetMinMaxState();
    bool supports = m_ReadOnlyState.moveWithTransform;
    supports &= lifetimeMode == kMinMaxScalar || lifetimeMode == kMinMaxCurve;
    supports &= m_EmissionModule.GetType() == kParticleEmitOverTime;
    supports &= !m_ExternalForcesModule.GetEnabled() && !m_ClampVelocityModule.GetEnabled() && !m_RotationBySpeedModule.GetEnabled() &&
                !m_CollisionModule.GetEnabled() && !m_SubModule.GetEnabled();
    supports &= !m_RotationModule.GetEnabled() || m_RotationModule.GetCurve().IsIntegrable();
    supports &= !m_VelocityModule.GetEnabled() || axesFit(m_VelocityModule.GetCurves());
    supports &= !m_ForceModule.GetEnabled() || (axesFit(m_ForceModule.GetCurves()) && !m_ForceModule.GetRandomizePerFrame());
    m_State.supportsProcedural = supports;
}

void ParticleSystem::BecameInvisible()
{
    if (m_State.culled || !CanUseProcedural())
        return;
    m_State.culled = true;
    m_Particles.array_resize(0);
    m_ParticlesIntake.array_resize(0);
    TimeManager* time = GetTimeManager();
    m_State.cullTime = time != nullptr ? time->GetCurTime() : 0.0;
    RemoveFromList();
}

void ParticleSystem::BecameVisible()
{
    if (!m_State.culled)
        return;
    m_State.culled = false;
    if (m_State.stopEmitting || !m_State.playing || !CanUseProcedural())
        return;
    TimeManager* time = GetTimeManager();
    const double now = time != nullptr ? time->GetCurTime() : m_State.cullTime;
    Simulate(double(m_State.t) + double(m_State.numLoops) * m_ReadOnlyState.lengthInSec + (now - m_State.cullTime));
    Play(true);
}

Object* ParticleSystem::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<ParticleSystem>(label);
}

void ParticleSystem::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(ParticleSystem), sizeof(ParticleSystem), &ParticleSystem::CreateInstance);
}

void ParticleSystem::InitializeClass()
{
    RegisterMessageHandler(ClassID(ParticleSystem), kDidDeleteMesh, &OnDidDeleteMesh, kMessageKindNone);
    RegisterMessageHandler(ClassID(ParticleSystem), kDidModifyMesh, &OnDidModifyMesh, kMessageKindNone);
}

void RegisterClass_ParticleSystem()
{
    RegisterClassCallbacks(ClassID(ParticleSystem), &ParticleSystem::RegisterClassRecord, &ParticleSystem::InitializeClass, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(ParticleSystem);
