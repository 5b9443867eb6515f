#pragma once
// The live particles of one particle system, as a structure of arrays: one array per attribute,
// all of the same length, element i of each describing particle i. The update loops walk one or
// two attributes over thousands of particles, so each attribute is its own contiguous array of
// plain values; an array of particle records lost because every pass would drag all 84 bytes
// through the cache to touch 12.
//
// The axis of rotation, the rotational speed and the two emit accumulators are optional: they
// are sized only once something asks for them and are then kept (a flag is never cleared).
// Particle order is not stable: a dead particle's slot takes the last particle.
//
// A store is used by one thread at a time (the main thread, or the one job updating its
// system); nothing is locked.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

// One collision of one particle in the last step.
struct ParticleCollisionEvent
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    std::int32_t otherInstanceID;     // the collider that was hit
    std::int32_t colliderInstanceID;  // the body hit (its rigid body when it has one): the sort key
};

// Two buffers: the one being filled and the one filled last frame, which is dispatched.
struct ParticleCollisionEvents
{
    dynamic_array<ParticleCollisionEvent> buffers[2];
    std::int32_t currentBuffer = 0;

    void AddEvent(const ParticleCollisionEvent& event) { buffers[currentBuffer].push_back(event); }
    // Makes the other buffer current and empties it; the one just filled stays readable.
    void SwapBuffers()
    {
        currentBuffer = (currentBuffer + 1) % 2;
        buffers[currentBuffer].clear_dealloc();
    }
    const dynamic_array<ParticleCollisionEvent>& GetFilledBuffer() const { return buffers[(currentBuffer + 1) % 2]; }
    void Clear()
    {
        buffers[0].clear_dealloc();
        buffers[1].clear_dealloc();
    }
};

// The managed particle record (ParticleSystem.Particle): 21 little-endian 32-bit words.
struct ParticleRecord
{
    Vector3f position;
    Vector3f velocity;
    Vector3f animatedVelocity;
    Vector3f axisOfRotation;
    float rotation;
    float rotationalSpeed;
    float size;
    ColorRGBA color;
    std::uint32_t randomSeed;
    float lifetime;
    float startLifetime;
    float emitAccumulator[2];
};
static_assert(sizeof(ParticleRecord) == 84, "the managed particle record is 84 bytes");

class ParticleSystemParticles
{
public:
    enum { kMaxEmitAccumulators = 2 };
    // The most particles one store may hold: a stored capacity above it is clamped at load. At
    // 84 bytes a particle this bounds one store at about 84 MB.
    static constexpr std::size_t kMaxParticleCount = 1000000;

    ParticleSystemParticles();

    std::size_t array_size() const { return position.size(); }
    // Sets every array in use to n particles; new elements are left unset. False (and the store
    // unchanged) when the memory cannot be had or n is above kMaxParticleCount.
    bool array_resize(std::size_t n);
    void element_assign(std::size_t dst, std::size_t src);
    void element_swap(std::size_t i, std::size_t j);
    // Copies every particle of other into this store from slot offset on (already sized).
    void array_merge_preallocated(const ParticleSystemParticles& other, std::size_t offset, bool withAxisOfRotation, bool withAccumulators);

    void SetUsesAxisOfRotation();
    void SetUsesRotationalSpeed();
    void SetUsesCollisionEvents(bool uses);
    bool GetUsesCollisionEvents() const { return usesCollisionEvents; }
    void SetNumEmitAccumulators(int count);

    // Views every array into one packed buffer of count particles laid out attribute by
    // attribute (position, velocity, animated velocity, rotation, rotational speed when used,
    // size, colour, seed, lifetime, start lifetime, axis when used, each accumulator in use).
    void AttachToPackedBuffer(void* buffer, std::size_t count);
    std::size_t GetPackedBufferSize(std::size_t count) const;

    static int GetParticleSize() { return int(sizeof(ParticleRecord)); }
    void CopyFromArrayAOS(const ParticleRecord* records, std::size_t count);
    void CopyToArrayAOS(ParticleRecord* records, std::size_t count) const;

    dynamic_array<Vector3f> position;
    dynamic_array<Vector3f> velocity;
    dynamic_array<Vector3f> animatedVelocity;
    dynamic_array<Vector3f> axisOfRotation;
    dynamic_array<float> rotation;
    dynamic_array<float> rotationalSpeed;
    dynamic_array<float> size;
    dynamic_array<ColorRGBA> color;
    dynamic_array<std::uint32_t> randomSeed;
    dynamic_array<float> lifetime;
    dynamic_array<float> startLifetime;
    dynamic_array<float> emitAccumulator[kMaxEmitAccumulators];
    ParticleCollisionEvents collisionEvents;
    bool usesAxisOfRotation;
    bool usesRotationalSpeed;
    bool usesCollisionEvents;
    std::int32_t numEmitAccumulators;

private:
    template<class Visitor>
    void ForEachArrayInUse(Visitor&& visit);
};

// The normalised age of particle i: 0 at birth, 1 at death (0 for a particle born dead).
inline float GetNormalisedAge(const ParticleSystemParticles& ps, std::size_t i)
{
    const float start = ps.startLifetime[i];
    return start > 0.0f ? (start - ps.lifetime[i]) / start : 0.0f;
}
