#include "Runtime/Particles/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/CloneObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Meshes/SegmentRaycast.h"
#include "Runtime/Particles/ParticleCollisionMessages.h"
#include "Runtime/Particles/ParticleUpperServices.h"
#include "Runtime/Particles/XorShiftRandom.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/PlayerLoopSteps.h"

// The family's global generators: emission draws from the one seeded 5, the animator's random
// force from the one seeded 2.
namespace
{
    enum { kForceGenerator = 0, kEmissionGenerator = 3 };

    // The global list: circular through this sentinel, empty at start-up.
    ParticleEmitter2::ListNode gEmitters;

    Transform* TransformOf(Component& component)
    {
        GameObject* gameObject = component.GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    }

    Quaternionf RotationOf(Component& component)
    {
        Transform* transform = TransformOf(component);
        return transform != nullptr ? transform->GetRotation() : Quaternionf::identity();
    }

    // Byte-wise from a towards b by blend/256.
    ColorRGBA BlendBytes(const ColorRGBA& a, const ColorRGBA& b, int blend)
    {
        const auto mix = [blend](std::uint8_t x, std::uint8_t y) {
            return std::uint8_t((int(x) * (256 - blend) + int(y) * blend) >> 8);
        };
        return ColorRGBA(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a));
    }

    void RemoveParticle(dynamic_array<Emitter2Particle>& particles, std::size_t index)
    {
        particles[index] = particles.back();
        particles.pop_back();
    }
}

ParticleEmitter2::ParticleEmitter2(MemLabelId label)
    : Component(label), m_Particles(kMemParticles)
{
}

ParticleEmitter2::~ParticleEmitter2()
{
    RemoveFromList();
}

void ParticleEmitter2::AddToList()
{
    if (IsInList())
        return;
    m_Node.owner = this;
    m_Node.previous = gEmitters.previous;
    m_Node.next = &gEmitters;
    gEmitters.previous->next = &m_Node;
    gEmitters.previous = &m_Node;
}

void ParticleEmitter2::RemoveFromList()
{
    if (!IsInList())
        return;
    m_Node.previous->next = m_Node.next;
    m_Node.next->previous = m_Node.previous;
    m_Node.next = m_Node.previous = nullptr;
}

void ParticleEmitter2::UpdateAll()
{
    TimeManager* time = GetTimeManager();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (!(dt >= 0.0001f))
        return;
    // The next emitter is read before each update: an emitter may leave the list in its own.
    for (ListNode* node = gEmitters.next; node != &gEmitters;)
    {
        ListNode* next = node->next;
        node->owner->UpdateParticles(dt);
        node = next;
    }
}

void ParticleEmitterUpdateAll()
{
    ParticleEmitter2::UpdateAll();
}

void ParticleEmitter2::UpdateParticles(float dt)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive() || !enabled)
        return;

    m_Record = Emitter2FrameRecord();
    m_Record.largestSize = largestSize;
    m_Record.maxEnergy = std::clamp(maxEnergy, 0.0f, 1e20f);
    if (!(m_Record.maxEnergy >= 0.0f))
        m_Record.maxEnergy = 0.0f;
    m_Record.useWorldSpace = useWorldSpace;
    m_Record.emitted = m_HasEmitted;
    m_Record.emitting = emit;

    ParticleAnimator2* animator = static_cast<ParticleAnimator2*>(gameObject->QueryComponentExactClassID(ClassID(ParticleAnimator)));
    if (emit)
    {
        if (animator == nullptr || !oneShot || !m_Particles.empty() || !animator->WantsAutoDestruct(m_Record))
            EmissionStep(dt);
    }
    m_Record.emitted = m_HasEmitted;

    if (animator != nullptr)
        animator->UpdateAnimator(*this, m_Record, dt);
    if (auto* collider = static_cast<WorldParticleCollider2*>(gameObject->QueryComponentExactClassID(ClassID(WorldParticleCollider))))
        collider->UpdateCollider(*this, m_Record, dt);
    if (Component* renderer = gameObject->QueryComponentExactClassID(ClassID(ParticleRenderer)))
        if (auto queueSceneUpdate = PARTICLE_UPPER_SERVICE(queueRendererSceneUpdate))
            queueSceneUpdate(*renderer);
}

void ParticleEmitter2::EmissionStep(float dt)
{
    const float cap = float(kMaxParticles);
    const double wanted = oneShot ? double(std::min(maxEmission, cap)) + 0.5
                                  : double(std::min(maxEmission * m_Record.maxEnergy, cap)) + 0.99999994;
    // A non-finite or negative setting reserves nothing.
    const int reserved = wanted >= 0.0 && wanted <= double(kMaxParticles) + 1.0 ? int(wanted) : 0;
    if (reserved > 0 && std::size_t(reserved) > m_Particles.capacity())
        m_Particles.reserve(std::size_t(reserved));

    const float r = GetParticleGlobalGenerator(kEmissionGenerator).GetFloat();
    float rate = r * minEmission + (1.0f - r) * maxEmission;
    if (!(rate >= 0.0f))
        rate = 0.0f;
    rate = std::min(rate, float(reserved));
    int count = 0;
    if (oneShot)
        count = m_Particles.empty() ? int(rate + 0.5f) : 0;
    else
    {
        emissionRemainder += rate * dt;
        if (!std::isfinite(emissionRemainder) || emissionRemainder < 0.0f)
            emissionRemainder = 0.0f;
        count = int(std::min(emissionRemainder, cap));
        emissionRemainder -= float(count);
    }
    const int freeRoom = std::max(reserved - int(m_Particles.size()), 0);
    count = std::min(count, freeRoom);

    previousPosition = currentPosition;
    Transform* transform = TransformOf(*this);
    currentPosition = useWorldSpace && transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    if (!useWorldSpace)
        previousPosition = Vector3f(0.0f, 0.0f, 0.0f);
    if (count >= 1)
        Emit(count, dt > 0.00001f ? 1.0f / dt : 1.0f);
}

void ParticleEmitter2::Emit(int count, float inverseDelta)
{
    if (count <= 0)
        return;
    Transform* transform = TransformOf(*this);
    if (resetPositions)
    {
        const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
        currentPosition = previousPosition = position;
        resetPositions = false;
    }
    const std::size_t first = m_Particles.size();
    const std::size_t total = std::min<std::size_t>(first + std::size_t(count), std::size_t(kMaxParticles));
    if (total <= first)
        return;
    m_Particles.resize_uninitialized(total);
    std::memset(static_cast<void*>(m_Particles.data() + first), 0, (total - first) * sizeof(Emitter2Particle));
    m_HasEmitted = true;

    const Quaternionf rotation = transform != nullptr ? transform->GetRotation() : Quaternionf::identity();
    Vector3f velocity;
    if (useWorldSpace)
        velocity = RotateVectorByQuat(rotation, localVelocity) + worldVelocity +
                   (currentPosition - previousPosition) * (emitterVelocityScale * inverseDelta);
    else
        velocity = localVelocity + RotateVectorByQuat(Inverse(rotation), worldVelocity);
    InitParticles(first, total - first, velocity, rotation);
}

void ParticleEmitter2::InitParticles(std::size_t, std::size_t, const Vector3f&, const Quaternionf&)
{
}

// --- Animator ---

bool ParticleAnimator2::WantsAutoDestruct(const Emitter2FrameRecord& record) const
{
    // The player is always in play mode.
    return autodestruct != 0 && (autodestruct == 2 || (record.emitted && !record.emitting));
}

void ParticleAnimator2::UpdateAnimator(ParticleEmitter2& emitter, Emitter2FrameRecord& record, float dt)
{
    dynamic_array<Emitter2Particle>& particles = emitter.GetParticles();
    if (particles.empty())
    {
        if (WantsAutoDestruct(record))
            if (GameObject* gameObject = GetGameObjectPtr())
                DestroyObjectDelayed(gameObject, -100.0f);
        return;
    }
    if (autodestruct == 1)
        autodestruct = 2;

    const Quaternionf rotation = RotationOf(*this);
    const Vector3f axis = record.useWorldSpace ? worldRotationAxis + RotateVectorByQuat(rotation, localRotationAxis)
                                               : localRotationAxis + RotateVectorByQuat(Inverse(rotation), worldRotationAxis);
    record.bounds.Init();
    XorShiftRandom& random = GetParticleGlobalGenerator(kForceGenerator);
    const float dampingFactor = std::pow(damping, dt);
    const float growFactor = std::pow(1.0f + sizeGrow, dt);
    const Vector3f turn = axis * dt;

    for (std::size_t i = 0; i < particles.size();)
    {
        Emitter2Particle& p = particles[i];
        p.energy -= dt;
        if (!(p.energy > 0.0f))
        {
            // The last particle takes the slot and is processed next.
            RemoveParticle(particles, i);
            continue;
        }
        if (animateColor)
        {
            const float t = p.startEnergy > 0.0f ? std::min(p.energy * 4.0f / p.startEnergy, 4.0f - 0.00001f) : 0.0f;
            const int k = std::clamp(int(t), 0, 3);
            const int blend = int((t - float(k)) * 255.0f + 0.5f);
            p.color = BlendBytes(colorKeys[4 - k], colorKeys[3 - k], std::clamp(blend, 0, 255));
        }
        p.velocity = p.velocity * dampingFactor + force * dt;
        for (int axisIndex = 0; axisIndex < 3; ++axisIndex)
            p.velocity[axisIndex] += randomForce[axisIndex] * dt * (1.0f - 2.0f * random.GetFloat());
        p.velocity += Cross(turn, p.velocity);
        p.position += p.velocity * dt;
        p.size *= growFactor;
        p.rotation += p.angularVelocity * dt;
        record.bounds.Encapsulate(p.position);
        ++i;
    }
    record.largestSize = sizeGrow >= 0.0f ? emitter.largestSize * std::pow(1.0f + sizeGrow, record.maxEnergy) : emitter.largestSize;
}

// --- World collider ---

void WorldParticleCollider2::UpdateCollider(ParticleEmitter2& emitter, Emitter2FrameRecord& record, float dt)
{
    IRaycast* raycast = GetPhysXRaycast();
    if (raycast == nullptr)
        return;
    dynamic_array<Emitter2Particle>& particles = emitter.GetParticles();
    Matrix4x4f toWorld = Matrix4x4f::identity, toLocal = Matrix4x4f::identity;
    if (!record.useWorldSpace)
        if (Transform* transform = TransformOf(emitter))
        {
            transform->GetLocalToWorldMatrixNoScale(toWorld);
            transform->GetWorldToLocalMatrixNoScale(toLocal);
        }
    dynamic_array<RaycastSegment> segment(kMemTempAlloc);
    segment.resize_uninitialized(1);
    for (std::size_t i = 0; i < particles.size();)
    {
        Emitter2Particle& p = particles[i];
        Vector3f position = p.position, velocity = p.velocity;
        if (!record.useWorldSpace)
        {
            position = toWorld.MultiplyPoint3(position);
            velocity = toWorld.MultiplyVector3(velocity);
        }
        const Vector3f step = velocity * dt;
        const float length = Magnitude(step);
        if (!(length >= 0.00001f))
        {
            ++i;
            continue;
        }
        const Vector3f start = position - step;
        const float reach = length + p.size * 0.5f;
        segment[0].tag = 0;
        segment[0].start = start;
        segment[0].end = start + step * (reach / length);
        RaycastResult hit;
        if (raycast->Raycast(segment, &hit, int(collisionLayers), false) == 0)
        {
            ++i;
            continue;
        }
        const Vector3f n = hit.normal;
        const float distance = Magnitude(hit.point - start);
        velocity *= bounceFactor;
        velocity -= n * (2.0f * Dot(velocity, n));
        position = hit.point + n * (p.size * 0.51f) + velocity * dt * ((reach - distance) / length);
        if (sendCollisionMessage)
        {
            // A handler may have destroyed the emitter with its particles, or changed them.
            if (!SendParticleCollisionPair(emitter, hit.colliderInstanceID))
                return;
            if (i >= particles.size())
                break;
        }
        Emitter2Particle& q = particles[i];
        q.energy -= collisionEnergyLoss;
        if (!(q.energy > 0.0f) || SqrMagnitude(velocity) < minKillVelocity * minKillVelocity)
        {
            RemoveParticle(particles, i);
            continue;
        }
        if (!record.useWorldSpace)
        {
            position = toLocal.MultiplyPoint3(position);
            velocity = toLocal.MultiplyVector3(velocity);
        }
        q.position = position;
        q.velocity = velocity;
        record.bounds.Encapsulate(position);
        ++i;
    }
}

namespace
{
    // A replacing level change updates the emitters once in its clean-up.
    const bool gParticleEmitterLevelChangeStepRegistered = RegisterLevelChangeStep(kLevelChangeUpdateParticleEmitters, &ParticleEmitterUpdateAll);
}

namespace
{
    // Each frame updates the emitters after the audio.
    const bool gParticleEmitterPlayerLoopStepRegistered =
        RegisterPlayerLoopStep(kPlayerLoopUpdateParticleEmitters, &ParticleEmitterUpdateAll);
}
