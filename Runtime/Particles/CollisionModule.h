#pragma once
// Particles bouncing off up to six planes named by transforms (a plane through the transform's
// position, facing its up axis), or off the physics world. A plane collision moves the particle
// back to the surface, reflects its velocity with the module's dampen and bounce, shortens its
// life, fires the collision sub-emitters and kills particles left too slow or out of life.
//
// The planes are prepared on the main thread before the system's job (they read transforms) and
// freed after it; the job only reads them. With type world, each particle's step is raycast
// against the physics scene within the frame's raycast budget; below the highest quality the
// planes found are cached by space cell and direction and answer the particles outside the
// budget's window.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Particles/ParticleSystemModule.h"

class Transform;

// A layer mask as stored ("BitField" holding "m_Bits").
struct ParticleLayerMask
{
    std::uint32_t m_Bits = 0xFFFFFFFFu;

    static const char* GetTypeString() { return "BitField"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits");
    }
};

// A normalised plane n·p + d = 0 in the particles' space.
struct ParticleCollisionPlane
{
    Vector3f normal;
    float distance;
};

enum ParticleCollisionType
{
    kCollisionPlanes = 0,
    kCollisionWorld = 1
};

class CollisionModule : public ParticleSystemModule
{
public:
    enum { kMaxPlanes = 6 };

    CollisionModule();

    void CheckConsistency();
    // Non-finite stored values take their defaults; true when one did.
    bool Sanitize();

    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }
    bool IsWorld() const { return m_Type != kCollisionPlanes; }
    PPtr<Transform> GetPlane(int i) const { return m_Planes[i]; }
    void SetPlane(int i, PPtr<Transform> plane) { m_Planes[i] = plane; }
    float GetDampen() const { return m_Dampen; }
    void SetDampen(float value) { m_Dampen = value; }
    float GetBounce() const { return m_Bounce; }
    void SetBounce(float value) { m_Bounce = value; }
    float GetEnergyLoss() const { return m_EnergyLossOnCollision; }
    void SetEnergyLoss(float value) { m_EnergyLossOnCollision = value; }
    float GetMinKillSpeed() const { return m_MinKillSpeed; }
    void SetMinKillSpeed(float value) { m_MinKillSpeed = value; }
    float GetParticleRadius() const { return m_ParticleRadius; }
    void SetParticleRadius(float value) { m_ParticleRadius = value; }
    std::uint32_t GetCollidesWith() const { return m_CollidesWith.m_Bits; }
    void SetCollidesWith(std::uint32_t bits) { m_CollidesWith.m_Bits = bits; }
    int GetQuality() const { return m_Quality; }
    void SetQuality(int quality) { m_Quality = quality; }
    float GetVoxelSize() const { return m_VoxelSize; }
    void SetVoxelSize(float value) { m_VoxelSize = value; }
    bool GetCollisionMessages() const { return m_CollisionMessages; }
    void SetCollisionMessages(bool send) { m_CollisionMessages = send; }

    static const char* GetTypeString() { return "CollisionModule"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kPlaneNames[kMaxPlanes] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
        TransferEnabled(transfer);
        transfer.Transfer(m_Type, "type");
        for (int i = 0; i < kMaxPlanes; ++i)
            transfer.Transfer(m_Planes[i], kPlaneNames[i]);
        transfer.Transfer(m_Dampen, "dampen");
        transfer.Transfer(m_Bounce, "bounce");
        transfer.Transfer(m_EnergyLossOnCollision, "energyLossOnCollision");
        transfer.Transfer(m_MinKillSpeed, "minKillSpeed");
        transfer.Transfer(m_ParticleRadius, "particleRadius");
        transfer.Align();
        transfer.Transfer(m_CollidesWith, "collidesWith");
        transfer.Transfer(m_Quality, "quality");
        transfer.Align();
        transfer.Transfer(m_VoxelSize, "voxelSize");
        transfer.Transfer(m_CollisionMessages, "collisionMessages");
    }

private:
    std::int32_t m_Type;
    PPtr<Transform> m_Planes[kMaxPlanes];
    float m_Dampen;
    float m_Bounce;
    float m_EnergyLossOnCollision;
    float m_MinKillSpeed;
    float m_ParticleRadius;
    ParticleLayerMask m_CollidesWith;
    std::int32_t m_Quality;
    float m_VoxelSize;
    bool m_CollisionMessages;
};

// The sub-emitter slots: two per kind (birth, collision, death), each a reference to another
// system. Only the references live here; the pipeline resolves them once per frame.
class ParticleSystem;

enum ParticleSubEmitterKind
{
    kSubEmitterBirth = 0,
    kSubEmitterCollision = 1,
    kSubEmitterDeath = 2,
    kSubEmitterKindCount = 3
};

class SubModule : public ParticleSystemModule
{
public:
    enum { kSlotsPerKind = 2, kMaxSubEmitters = 6 };

    SubModule() : ParticleSystemModule(false) {}

    // The resolved targets of a kind in slot order, skipping empty slots; how many (0..2).
    int GetSubEmitters(int kind, ParticleSystem* out[kSlotsPerKind]) const;
    // Every resolved target in stored order (at most six).
    int GetAllSubEmitters(ParticleSystem* out[kMaxSubEmitters]) const;
    int GetSubEmitterCount(int kind) const;

    PPtr<ParticleSystem> GetSlot(int kind, int slot) const { return m_Slots[kind][slot]; }
    void SetSlot(int kind, int slot, PPtr<ParticleSystem> target) { m_Slots[kind][slot] = target; }

    static const char* GetTypeString() { return "SubModule"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(m_Slots[kSubEmitterBirth][0], "subEmitterBirth");
        transfer.Transfer(m_Slots[kSubEmitterBirth][1], "subEmitterBirth1");
        transfer.Transfer(m_Slots[kSubEmitterCollision][0], "subEmitterCollision");
        transfer.Transfer(m_Slots[kSubEmitterCollision][1], "subEmitterCollision1");
        transfer.Transfer(m_Slots[kSubEmitterDeath][0], "subEmitterDeath");
        transfer.Transfer(m_Slots[kSubEmitterDeath][1], "subEmitterDeath1");
    }

private:
    PPtr<ParticleSystem> m_Slots[kSubEmitterKindCount][kSlotsPerKind];
};
