/*
 * Keeps the parallel arrays of a particle store the same length while particles are added, moved,
 * merged and exchanged with packed buffers or records. Resizing, single-element moves and buffer
 * attachment go through one visitor, which consults the use flags, so an optional attribute takes
 * part only after its setter has run. Merging and record copies name the attributes themselves and
 * check the same flags. Callers size the store first: the element, merge and record functions
 * write into existing slots and check no bounds.
 */
#include "Runtime/Particles/ParticleSystemParticles.h"

#include <algorithm>
#include <cstring>
#include <utility>

// The optional attributes start switched off, so their arrays stay empty and outside every visit
// until a setter sizes them to the particle count.
ParticleSystemParticles::ParticleSystemParticles()
    : position(kMemParticles), velocity(kMemParticles), animatedVelocity(kMemParticles), axisOfRotation(kMemParticles),
      rotation(kMemParticles), rotationalSpeed(kMemParticles), size(kMemParticles), color(kMemParticles),
      randomSeed(kMemParticles), lifetime(kMemParticles), startLifetime(kMemParticles),
      emitAccumulator{dynamic_array<float>(kMemParticles), dynamic_array<float>(kMemParticles)},
      usesAxisOfRotation(false), usesRotationalSpeed(false), usesCollisionEvents(false), numEmitAccumulators(0)
{
}

// The visiting order is also the memory layout of the packed buffer, so moving a line here changes
// where each attribute is found. A new attribute needs a visit here and matching entries in
// GetPackedBufferSize, array_merge_preallocated and both record copies.
template<class Visitor>
void ParticleSystemParticles::ForEachArrayInUse(Visitor&& visit)
{
    visit(position);
    visit(velocity);
    visit(animatedVelocity);
    visit(rotation);
    if (usesRotationalSpeed)
        visit(rotationalSpeed);
    visit(size);
    visit(color);
    visit(randomSeed);
    visit(lifetime);
    visit(startLifetime);
    if (usesAxisOfRotation)
        visit(axisOfRotation);
    for (int i = 0; i < numEmitAccumulators; ++i)
        visit(emitAccumulator[i]);
}

bool ParticleSystemParticles::array_resize(std::size_t n)
{
    if (n > kMaxParticleCount)
        return false;
    // Reserve everything first: a store whose arrays disagree in length is never left behind.
    bool reserved = true;
    // An array that views external memory cannot grow, so an attached store accepts only sizes up
    // to its present one. After the first failure the remaining arrays are skipped; lengths have
    // not changed yet, though some capacities may have.
    ForEachArrayInUse([&](auto& array) {
        if (reserved && array.owns_data() && !array.reserve(n))
            reserved = false;
        else if (reserved && !array.owns_data() && n > array.size())
            reserved = false;
    });
    if (!reserved)
        return false;
    // Every array now has room for n, so this pass changes all the lengths together.
    ForEachArrayInUse([&](auto& array) { array.resize_uninitialized(n); });
    return true;
}

void ParticleSystemParticles::element_assign(std::size_t dst, std::size_t src)
{
    ForEachArrayInUse([&](auto& array) { array[dst] = array[src]; });
}

void ParticleSystemParticles::element_swap(std::size_t i, std::size_t j)
{
    ForEachArrayInUse([&](auto& array) { std::swap(array[i], array[j]); });
}

// The caller has already resized this store to at least offset + count. Merging 4 particles into a
// store grown from 10 to 14 uses offset 10 and fills slots 10 to 13.
void ParticleSystemParticles::array_merge_preallocated(const ParticleSystemParticles& other, std::size_t offset, bool withAxisOfRotation, bool withAccumulators)
{
    const std::size_t count = other.array_size();
    if (count == 0)
        return;
    auto copy = [&](auto& to, const auto& from) { std::copy(from.begin(), from.begin() + count, to.begin() + offset); };
    copy(position, other.position);
    copy(velocity, other.velocity);
    copy(animatedVelocity, other.animatedVelocity);
    copy(rotation, other.rotation);
    copy(size, other.size);
    copy(color, other.color);
    copy(randomSeed, other.randomSeed);
    copy(lifetime, other.lifetime);
    copy(startLifetime, other.startLifetime);
    // This store's flags decide what is written: an attribute only other uses is dropped, and one
    // only this store uses gets a default, because resizing left the new slots unset.
    if (usesRotationalSpeed)
    {
        if (other.usesRotationalSpeed)
            copy(rotationalSpeed, other.rotationalSpeed);
        else
            std::fill(rotationalSpeed.begin() + offset, rotationalSpeed.begin() + offset + count, 0.0f);
    }
    if (withAxisOfRotation && usesAxisOfRotation)
    {
        if (other.usesAxisOfRotation)
            copy(axisOfRotation, other.axisOfRotation);
        else
            std::fill(axisOfRotation.begin() + offset, axisOfRotation.begin() + offset + count, Vector3f(0.0f, 0.0f, 1.0f));
    }
    if (withAccumulators)
        for (int i = 0; i < numEmitAccumulators; ++i)
        {
            if (i < other.numEmitAccumulators)
                copy(emitAccumulator[i], other.emitAccumulator[i]);
            else
                std::fill(emitAccumulator[i].begin() + offset, emitAccumulator[i].begin() + offset + count, 0.0f);
        }
}

void ParticleSystemParticles::SetUsesAxisOfRotation()
{
    // Turning on an array that is already on keeps what it holds (scripts' particles, the
    // rotation module's per-frame use).
    if (usesAxisOfRotation)
        return;
    usesAxisOfRotation = true;
    // The length comes from position, so particles already alive get an element too and indices
    // stay aligned.
    axisOfRotation.resize_uninitialized(array_size());
    std::fill(axisOfRotation.begin(), axisOfRotation.end(), Vector3f(0.0f, 1.0f, 0.0f));
}

void ParticleSystemParticles::SetUsesRotationalSpeed()
{
    if (usesRotationalSpeed)
        return;
    usesRotationalSpeed = true;
    rotationalSpeed.resize_uninitialized(array_size());
    std::fill(rotationalSpeed.begin(), rotationalSpeed.end(), 0.0f);
}

void ParticleSystemParticles::SetUsesCollisionEvents(bool uses)
{
    // Events are dropped only on the change from on to off, and from both buffers; repeating the
    // current setting keeps them.
    if (usesCollisionEvents && !uses)
        collisionEvents.Clear();
    usesCollisionEvents = uses;
}

void ParticleSystemParticles::SetNumEmitAccumulators(int count)
{
    count = std::clamp(count, 0, int(kMaxEmitAccumulators));
    // Only newly enabled accumulators are zeroed: going from 1 to 2 leaves the first as it is.
    // Lowering the count just takes arrays out of use, and raising it again restarts them at zero.
    for (int i = numEmitAccumulators; i < count; ++i)
    {
        emitAccumulator[i].resize_uninitialized(array_size());
        std::fill(emitAccumulator[i].begin(), emitAccumulator[i].end(), 0.0f);
    }
    numEmitAccumulators = count;
}

std::size_t ParticleSystemParticles::GetPackedBufferSize(std::size_t count) const
{
    // Nine words for the three vectors and six for the single-word attributes in constant use.
    // With rotational speed and one accumulator that makes 17 words, so 100 particles need 6800
    // bytes.
    std::size_t words = 9 + 6 + (usesRotationalSpeed ? 1 : 0) + (usesAxisOfRotation ? 3 : 0) + std::size_t(numEmitAccumulators);
    return words * 4 * count;
}

// The flags and accumulator count must be the same as when the buffer was sized and filled, since
// they decide which arrays get a slice. The arrays point into the buffer, which must outlive their
// use.
void ParticleSystemParticles::AttachToPackedBuffer(void* buffer, std::size_t count)
{
    char* cursor = static_cast<char*>(buffer);
    ForEachArrayInUse([&](auto& array) {
        using Element = std::remove_reference_t<decltype(array[0])>;
        Element* first = reinterpret_cast<Element*>(cursor);
        array.assign_external(first, first + count);
        // For 100 particles, position takes bytes 0 to 1199 and velocity starts at 1200.
        cursor += sizeof(Element) * count;
    });
}

// The store must already hold count particles; record fields for attributes not in use are
// ignored.
void ParticleSystemParticles::CopyFromArrayAOS(const ParticleRecord* records, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        const ParticleRecord& record = records[i];
        position[i] = record.position;
        velocity[i] = record.velocity;
        animatedVelocity[i] = record.animatedVelocity;
        if (usesAxisOfRotation)
            axisOfRotation[i] = record.axisOfRotation;
        rotation[i] = record.rotation;
        if (usesRotationalSpeed)
            rotationalSpeed[i] = record.rotationalSpeed;
        size[i] = record.size;
        color[i] = record.color;
        randomSeed[i] = record.randomSeed;
        lifetime[i] = record.lifetime;
        startLifetime[i] = record.startLifetime;
        for (int a = 0; a < numEmitAccumulators; ++a)
            emitAccumulator[a][i] = record.emitAccumulator[a];
    }
}

// Fields of attributes not in use are left as they were in the record, so a caller that reads them
// must set them beforehand.
void ParticleSystemParticles::CopyToArrayAOS(ParticleRecord* records, std::size_t count) const
{
    for (std::size_t i = 0; i < count; ++i)
    {
        ParticleRecord& record = records[i];
        record.position = position[i];
        record.velocity = velocity[i];
        record.animatedVelocity = animatedVelocity[i];
        if (usesAxisOfRotation)
            record.axisOfRotation = axisOfRotation[i];
        record.rotation = rotation[i];
        if (usesRotationalSpeed)
            record.rotationalSpeed = rotationalSpeed[i];
        record.size = size[i];
        record.color = color[i];
        record.randomSeed = randomSeed[i];
        record.lifetime = lifetime[i];
        record.startLifetime = startLifetime[i];
        for (int a = 0; a < numEmitAccumulators; ++a)
            record.emitAccumulator[a] = emitAccumulator[a][i];
    }
}
