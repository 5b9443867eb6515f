#pragma once
// The older particle family: an emitter component keeping its particles in one growable array,
// and the companions on its game object that act on them each frame (an animator, a world
// collider and a renderer). The player loop updates every emitter of one global list once per
// frame. None of these classes is in the class registry, so a scene can neither make nor load
// one; code (and the tests) can.

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Mesh;

void ParticleEmitterUpdateAll();

struct Emitter2Particle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;
    float angularVelocity;
    float energy;
    float startEnergy;
    ColorRGBA color;
};

// What one frame's update hands from the emitter to its companions.
struct Emitter2FrameRecord
{
    float largestSize = 0.0f;
    float maxEnergy = 0.0f;
    bool useWorldSpace = true;
    bool emitted = false;
    bool emitting = false;
    MinMaxAABB bounds;
};

class ParticleEmitter2 : public Component
{
public:
    // The most particles one emitter holds.
    static constexpr int kMaxParticles = 16250;

    explicit ParticleEmitter2(MemLabelId label);
    ~ParticleEmitter2() override;
    // The emitter is abstract: each variant has its class.
    int GetClassID() const override = 0;

    // Every emitter of the list with the frame's delta time; nothing below 0.0001 s.
    static void UpdateAll();
    // One emitter's frame: emission, then the animator, the collider and the renderer present.
    void UpdateParticles(float dt);
    // Emits count particles at once (inverseDelta scales the emitter's own motion).
    void Emit(int count, float inverseDelta);

    // Joins and leaves the global list (the emitter leaves it when destroyed).
    void AddToList();
    void RemoveFromList();
    bool IsInList() const { return m_Node.next != nullptr; }

    // A link of the global list; the list's own head has no owner.
    struct ListNode
    {
        ListNode* next = this;
        ListNode* previous = this;
        ParticleEmitter2* owner = nullptr;
    };

    dynamic_array<Emitter2Particle>& GetParticles() { return m_Particles; }
    const Emitter2FrameRecord& GetFrameRecord() const { return m_Record; }

    // Settings.
    bool enabled = true;
    bool emit = true;
    bool oneShot = false;
    bool useWorldSpace = true;
    float minEmission = 50.0f;
    float maxEmission = 100.0f;
    float maxEnergy = 5.0f;
    float largestSize = 0.0f;
    float emitterVelocityScale = 0.05f;
    Vector3f worldVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f localVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    // State.
    float emissionRemainder = 0.0f;
    Vector3f currentPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f previousPosition = Vector3f(0.0f, 0.0f, 0.0f);
    bool resetPositions = true;

protected:
    // The variant's own start of count new particles from `first` (zeroed when called), moving
    // with `velocity` and turned by `rotation`. None of the variants here has one: the base
    // leaves them as they are.
    virtual void InitParticles(std::size_t first, std::size_t count, const Vector3f& velocity, const Quaternionf& rotation);

private:
    void EmissionStep(float dt);

    dynamic_array<Emitter2Particle> m_Particles;
    Emitter2FrameRecord m_Record;
    bool m_HasEmitted = false;
    ListNode m_Node{nullptr, nullptr, nullptr};
};

// The mesh-shaped emitter: its mesh comes from the game object's mesh filter.
class MeshParticleEmitter2 : public ParticleEmitter2
{
public:
    explicit MeshParticleEmitter2(MemLabelId label) : ParticleEmitter2(label) {}
    int GetClassID() const override { return ClassID(MeshParticleEmitter); }
    // Called by the mesh filter when its mesh changes.
    void SetMeshSource(const PPtr<Mesh>& mesh) { m_Mesh = mesh; }
    const PPtr<Mesh>& GetMeshSource() const { return m_Mesh; }

private:
    PPtr<Mesh> m_Mesh;
};

class ParticleAnimator2 : public Component
{
public:
    explicit ParticleAnimator2(MemLabelId label) : Component(label) {}
    int GetClassID() const override { return ClassID(ParticleAnimator); }

    // Ages, colours, pushes and moves the emitter's particles by dt, removing the dead.
    void UpdateAnimator(ParticleEmitter2& emitter, Emitter2FrameRecord& record, float dt);
    // Whether the game object should go once the emitter has no particles.
    bool WantsAutoDestruct(const Emitter2FrameRecord& record) const;

    bool animateColor = true;
    ColorRGBA colorKeys[5] = {ColorRGBA(255, 255, 255, 255), ColorRGBA(255, 255, 255, 255), ColorRGBA(255, 255, 255, 255),
                              ColorRGBA(255, 255, 255, 255), ColorRGBA(255, 255, 255, 255)};
    Vector3f worldRotationAxis = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f localRotationAxis = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f force = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f randomForce = Vector3f(0.0f, 0.0f, 0.0f);
    float damping = 1.0f;
    float sizeGrow = 0.0f;
    // 0 off, 1 armed, 2 fired once particles have existed.
    std::int32_t autodestruct = 0;
};

class WorldParticleCollider2 : public Component
{
public:
    explicit WorldParticleCollider2(MemLabelId label) : Component(label) {}
    int GetClassID() const override { return ClassID(WorldParticleCollider); }

    // Casts each particle's step of the frame against the physics scene and bounces the hits.
    void UpdateCollider(ParticleEmitter2& emitter, Emitter2FrameRecord& record, float dt);

    float bounceFactor = 0.5f;
    float collisionEnergyLoss = 0.0f;
    float minKillVelocity = 0.0f;
    std::uint32_t collisionLayers = 0xFFFFFFFFu;
    bool sendCollisionMessage = false;
};
