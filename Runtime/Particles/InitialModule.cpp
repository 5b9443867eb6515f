/*
 * Gives new particles their starting attributes and applies gravity to living ones. Start fills
 * slots the store already has and places them by a matrix, while StartProcedural appends particles
 * at the origin, already aged by their place in the step. Both take two numbers per particle from
 * m_Random, first for the attributes and then for the particle's own seed, so changing the number
 * or order of draws changes every later particle.
 */
#include "Runtime/Particles/InitialModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Particles/ParticleSystemParticles.h"

namespace
{
}

namespace
{
    // Every attribute of a new particle in slot i.
    void WriteStartValues(ParticleSystemParticles& ps, std::size_t i, const Vector3f& position, const Vector3f& direction, float lifetime,
                          float startLifetime, float size, float rotation, ColorRGBA color, std::uint32_t seed)
    {
        ps.position[i] = position;
        ps.velocity[i] = direction;
        ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        ps.lifetime[i] = lifetime;
        ps.startLifetime[i] = startLifetime;
        ps.size[i] = size;
        ps.rotation[i] = rotation;
        if (ps.usesRotationalSpeed)
            ps.rotationalSpeed[i] = 0.0f;
        ps.color[i] = color;
        ps.randomSeed[i] = seed;
        if (ps.usesAxisOfRotation)
            ps.axisOfRotation[i] = Vector3f(0.0f, 0.0f, 1.0f);
        // Without this a particle in a reused slot would start with the emission fraction of the
        // one before it.
        for (int a = 0; a < ps.numEmitAccumulators; ++a)
            ps.emitAccumulator[a][i] = 0.0f;
    }
}

InitialModule::InitialModule()
    : ParticleSystemModule(true), m_GravityModifier(0.0f), m_InheritVelocity(0.0f), m_MaxNumParticles(1000)
{
    m_Lifetime.BuildCurves();
    m_Speed.BuildCurves();
    m_Size.BuildCurves();
    m_Rotation.BuildCurves();
}

void InitialModule::ResetSeed(std::uint32_t seed)
{
    // Zero asks for a fresh seed; another value makes the sequence repeatable.
    m_Random.SetSeed(seed != 0 ? seed : NextParticleSeed());
}

void InitialModule::CheckConsistency()
{
    m_Lifetime.SetScalar(std::clamp(m_Lifetime.GetScalar(), 0.05f, 100000000.0f));
    m_Size.SetScalar(std::max(m_Size.GetScalar(), 0.0f));
    m_MaxNumParticles = std::max(m_MaxNumParticles, 0);
    // A store never holds more than its ceiling, whatever a file asks for.
    m_MaxNumParticles = std::min<std::int32_t>(m_MaxNumParticles, std::int32_t(ParticleSystemParticles::kMaxParticleCount));
}

bool InitialModule::Sanitize()
{
    bool replaced = false;
    replaced |= m_Lifetime.Sanitize(1.0f);
    replaced |= m_Speed.Sanitize(1.0f);
    replaced |= m_Size.Sanitize(1.0f);
    replaced |= m_Rotation.Sanitize(1.0f);
    replaced |= SanitizeStoredFloat(m_GravityModifier, 0.0f);
    replaced |= SanitizeStoredFloat(m_InheritVelocity, 0.0f);
    return replaced;
}

// The caller must have grown the store first: slots from fromIndex to its current size are
// overwritten. The starting velocity is the matrix's z axis, without m_Speed.
void InitialModule::Start(ParticleSystemParticles& ps, const Matrix4x4f& matrix, std::size_t fromIndex, float time, float lengthInSec)
{
    const float nt = time / lengthInSec;
    const Vector3f origin = matrix.GetPosition();
    const Vector3f direction = matrix.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
    const std::size_t count = ps.array_size();
    for (std::size_t i = fromIndex; i < count; ++i)
    {
        const std::uint32_t r = m_Random.Get();
        // The multiplication wraps and drops the top nine bits, so the shift leaves bits 15 to 22
        // of r as a number from 0 to 255. The same r also drives lifetime, size and rotation,
        // which therefore vary together.
        const ColorRGBA color = m_Color.Evaluate(nt, (r * 512u) >> 24);
        const float u = XorShiftRandom::BitsToFloat(r);
        const float lifetime = std::max(m_Lifetime.Evaluate(nt, u), 0.0f);
        WriteStartValues(ps, i, origin, direction, lifetime, lifetime, std::max(m_Size.Evaluate(nt, u), 0.0f), m_Rotation.Evaluate(nt, u),
                         color, m_Random.Get());
    }
}

void InitialModule::StartProcedural(ParticleSystemParticles& ps, float time, float lengthInSec, float age, float accumulator, float spreadStep,
                                    int count, int rateCount)
{
    const float nt = time / lengthInSec;
    for (int k = 0; k < count; ++k)
    {
        const std::uint32_t r = m_Random.Get();
        const ColorRGBA color = m_Color.Evaluate(nt, (r * 512u) >> 24);
        const float u = XorShiftRandom::BitsToFloat(r);
        const float lifetime = std::max(m_Lifetime.Evaluate(nt, u), 0.0f);
        // With lifetime 5, age 0.1, spreadStep 0.02 and accumulator 0.5, particle k = 2 has 5 -
        // 0.1 - 0.05 = 4.85 left. Particles from rateCount on are burst particles and lose only
        // the age, leaving 4.9.
        const float remaining = lifetime - age - (k < rateCount ? spreadStep * (accumulator + float(k)) : 0.0f);
        // The seed is drawn before the test below so that a skipped particle uses up as many
        // numbers as a kept one.
        const std::uint32_t seed = m_Random.Get();
        // Written this way round, the test also skips a NaN.
        if (!(remaining >= 0.0f))
            continue;
        // Appending one slot at a time leaves no gaps for skipped particles; a refused resize ends
        // the batch.
        const std::size_t i = ps.array_size();
        if (!ps.array_resize(i + 1))
            return;
        WriteStartValues(ps, i, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f), remaining, lifetime, std::max(m_Size.Evaluate(nt, u), 0.0f),
                         m_Rotation.Evaluate(nt, u), color, seed);
    }
}

void InitialModule::Update(ParticleSystemParticles& ps, std::size_t fromIndex, std::size_t toIndex, const Vector3f& gravity, float dt)
{
    // Gravity is used as passed in; m_GravityModifier is not applied here.
    const Vector3f dv = gravity * dt;
    // A velocity change shorter than about 0.0001 is left out, which spares the loop when gravity
    // or dt is zero.
    if (SqrMagnitude(dv) >= 9.999999e-9f)
        for (std::size_t i = fromIndex; i < toIndex; ++i)
            ps.velocity[i] += dv;
    // These per-step values restart at zero so that contributions do not pile up across steps;
    // anything written to the range before this call is lost.
    std::fill(ps.animatedVelocity.begin() + fromIndex, ps.animatedVelocity.begin() + toIndex, Vector3f(0.0f, 0.0f, 0.0f));
    if (ps.usesRotationalSpeed)
        std::fill(ps.rotationalSpeed.begin() + fromIndex, ps.rotationalSpeed.begin() + toIndex, 0.0f);
}
