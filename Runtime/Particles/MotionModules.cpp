/*
 * Moves particles by curves, wind and a speed limit, either one step at a time or in closed form
 * from their age. Curve velocity goes into animatedVelocity, while forces, wind and the limit
 * change velocity; the two together are the particle's motion. The limit must therefore run after
 * the others, as it measures their sum. The closed forms replace stepping with integrals of the
 * same curves and draw the same per-particle randoms as the steps do. The bounds functions use
 * those integrals' ranges to find how far a particle can be carried.
 */
#include "Runtime/Particles/MotionModules.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Math/Intersection.h"
#include "Runtime/Math/Sphere.h"
#include "Runtime/Particles/ParticleSystemParticles.h"

namespace
{
    // The particle's three random values of a module: the first three floats of a fresh
    // generator seeded with its seed plus the module's offset.
    void ParticleRandoms(std::uint32_t seed, std::uint32_t offset, float r[3])
    {
        // Seeding afresh on each call gives a particle the same three values in every step, so it
        // keeps its place between the curves. The draw order is x, y, z and must stay so, or the
        // axes would swap their random values.
        XorShiftRandom random(seed + offset);
        r[0] = random.GetFloat();
        r[1] = random.GetFloat();
        r[2] = random.GetFloat();
    }

    // The comparison is exact because it only decides whether a multiplication can be skipped; a
    // nearly identical matrix simply takes the general path.
    bool IsIdentity(const Matrix4x4f& m)
    {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                if (m.Get(r, c) != (r == c ? 1.0f : 0.0f))
                    return false;
        return true;
    }
}

Matrix4x4f GetModuleSpaceMatrix(bool particlesInWorld, bool moduleInWorld, const Matrix4x4f& localToWorld)
{
    Matrix4x4f result;
    result.SetIdentity();
    if (particlesInWorld == moduleInWorld)
        return result;
    if (particlesInWorld)
        return localToWorld;
    // A transform with zero scale has no inverse. Identity is then set again, in case the failed
    // call wrote to result, and the vectors pass through unchanged.
    if (!InvertMatrix4x4Affine(localToWorld, result))
        result.SetIdentity();
    return result;
}

void VelocityModule::Update(ParticleSystemParticles& ps, std::size_t from, std::size_t to, const Matrix4x4f& toSimulation) const
{
    const bool identity = IsIdentity(toSimulation);
    for (std::size_t i = from; i < to; ++i)
    {
        float r[3];
        ParticleRandoms(ps.randomSeed[i], kVelocityModuleSeedOffset, r);
        Vector3f v = m_Curves.Evaluate(GetNormalisedAge(ps, i), r[0], r[1], r[2]);
        if (!identity)
            v = toSimulation.MultiplyVector3(v);
        // Added, not assigned, so the step must start with animatedVelocity at zero.
        ps.animatedVelocity[i] += v;
    }
}

void ForceModule::Update(ParticleSystemParticles& ps, std::size_t from, std::size_t to, const Matrix4x4f& toSimulation, float dt)
{
    const bool identity = IsIdentity(toSimulation);
    for (std::size_t i = from; i < to; ++i)
    {
        float r[3];
        // Draws from the module's own generator, which advances with each particle. Results then
        // depend on the order and number of particles processed, and two ranges must not be
        // updated at once on the same module.
        if (m_RandomizePerFrame)
        {
            r[0] = m_Random.GetFloat();
            r[1] = m_Random.GetFloat();
            r[2] = m_Random.GetFloat();
        }
        else
            ParticleRandoms(ps.randomSeed[i], kForceModuleSeedOffset, r);
        Vector3f f = m_Curves.Evaluate(GetNormalisedAge(ps, i), r[0], r[1], r[2]);
        if (!identity)
            f = toSimulation.MultiplyVector3(f);
        // The force acts as an acceleration, with no mass: 10 over a step of 0.02 adds 0.2.
        ps.velocity[i] += f * dt;
    }
}

void ExternalForcesModule::Update(ParticleSystemParticles& ps, std::size_t from, std::size_t to, const dynamic_array<WindZoneRecord>& winds,
                                  const Matrix4x4f& worldToSimulation, const AABB& bounds, float dt) const
{
    for (const WindZoneRecord& wind : winds)
    {
        const Vector3f p = worldToSimulation.MultiplyPoint3(wind.position);
        const float s = wind.strength * m_Multiplier;
        // Modes other than 0 and 1 have no effect.
        if (wind.mode == 0)
        {
            // The same change applies to all particles, so it is worked out once; position and
            // radius play no part. Strength 2, multiplier 0.5 and dt 0.02 give 0.02 along a unit
            // direction.
            const Vector3f dv = worldToSimulation.MultiplyVector3(wind.direction) * s * dt;
            for (std::size_t i = from; i < to; ++i)
                ps.velocity[i] += dv;
        }
        else if (wind.mode == 1)
        {
            // Skips a zone that can't reach any particle. This loses nothing as long as bounds
            // encloses the particles, since the pull is zero from the radius outward.
            if (!IntersectAABBSphere(bounds, Sphere(p, wind.radius)))
                continue;
            for (std::size_t i = from; i < to; ++i)
            {
                const Vector3f v = p - ps.position[i];
                const float length = Magnitude(v);
                // A particle almost at the centre has no usable direction; zero avoids dividing by
                // a tiny length.
                const Vector3f n = length > 0.00001f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
                const float w = wind.radius > 0.0f ? length / wind.radius : 1.0f;
                const float clamped = w > 0.0f ? std::min(w, 1.0f) : 0.0f;
                // Positive strength pulls toward the centre, fading with the square of the
                // distance: at 5 of a radius of 10 the factor is 1 - 0.25 = 0.75. A radius of zero
                // gives w = 1 and so no pull.
                ps.velocity[i] += n * s * (1.0f - clamped * clamped) * dt;
            }
        }
    }
}

bool ExternalForcesModule::Sanitize()
{
    if (std::isfinite(m_Multiplier))
        return false;
    m_Multiplier = 1.0f;
    return true;
}

void ClampVelocityModule::Update(ParticleSystemParticles& ps, std::size_t from, std::size_t to, const Matrix4x4f& toSimulation) const
{
    if (m_SeparateAxis)
    {
        Matrix4x4f toModule;
        // The limits are per axis of the module's space, so velocities are taken there and back.
        // If there is no inverse, the limits are compared along the particles' own axes.
        if (!InvertMatrix4x4Affine(toSimulation, toModule))
            toModule.SetIdentity();
        for (std::size_t i = from; i < to; ++i)
        {
            float r[3];
            ParticleRandoms(ps.randomSeed[i], kClampVelocityModuleSeedOffset, r);
            const Vector3f limit = m_Curves.Evaluate(GetNormalisedAge(ps, i), r[0], r[1], r[2]);
            Vector3f v = toModule.MultiplyVector3(ps.velocity[i] + ps.animatedVelocity[i]);
            for (int c = 0; c < 3; ++c)
            {
                // The limit applies to the size of the component, so its sign is set aside here
                // and put back after; negative zero counts as positive.
                const float sign = std::signbit(v[c]) && v[c] != 0.0f ? -1.0f : 1.0f;
                float a = std::fabs(v[c]);
                // Dampen is the share of the excess removed in this step: 10 against a limit of 4
                // with dampen 0.25 gives 1 + 7.5 = 8.5. At 1 the value drops to the limit, at 0 it
                // stays.
                if (a > limit[c])
                    a = limit[c] * m_Dampen + (1.0f - m_Dampen) * a;
                v[c] = a * sign;
            }
            // Taking animatedVelocity off again makes the sum of the two equal the limited
            // velocity.
            ps.velocity[i] = toSimulation.MultiplyVector3(v) - ps.animatedVelocity[i];
        }
        return;
    }
    for (std::size_t i = from; i < to; ++i)
    {
        float r[3];
        ParticleRandoms(ps.randomSeed[i], kClampVelocityModuleSeedOffset, r);
        // Only the first random value is needed, since one curve limits the whole length.
        const float limit = m_Magnitude.Evaluate(GetNormalisedAge(ps, i), r[0]);
        const Vector3f v = ps.velocity[i] + ps.animatedVelocity[i];
        float length = Magnitude(v);
        // For a sum too short to have a direction, n is zero and the line below sets velocity to
        // cancel animatedVelocity exactly.
        const Vector3f n = length > 0.00001f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
        if (length > limit)
            length = (1.0f - m_Dampen) * length + m_Dampen * limit;
        ps.velocity[i] = n * length - ps.animatedVelocity[i];
    }
}

void ClampVelocityModule::CheckConsistency()
{
    m_Dampen = m_Dampen < 0.0f ? 0.0f : std::min(m_Dampen, 1.0f);
    // A negative limit would put every speed above it, so scalars are raised to 0; a NaN scalar
    // fails the test and also becomes 0.
    for (MinMaxCurve* curve : {&m_Curves.x, &m_Curves.y, &m_Curves.z, &m_Magnitude})
        curve->SetScalar(curve->GetScalar() > 0.0f ? curve->GetScalar() : 0.0f);
}

bool ClampVelocityModule::Sanitize()
{
    bool replaced = m_Curves.Sanitize();
    replaced |= m_Magnitude.Sanitize(1.0f);
    if (!std::isfinite(m_Dampen))
    {
        m_Dampen = 1.0f;
        replaced = true;
    }
    return replaced;
}

namespace
{
    // The three axis integrals of a module, in the two-segment form when all three curves have
    // it, else in the polynomial form.
    struct AxisIntegrals
    {
        MinMaxCurveIntegral axis[3];
        AxisIntegrals(const ParticleAxisCurves& curves, bool doubleIntegral)
        {
            // One flag serves all three axes, so a single curve without the optimized form moves
            // the whole set to the polynomial form.
            const bool optimized = curves.x.IsOptimized() && curves.y.IsOptimized() && curves.z.IsOptimized();
            axis[0].Prepare(curves.x, optimized, doubleIntegral);
            axis[1].Prepare(curves.y, optimized, doubleIntegral);
            axis[2].Prepare(curves.z, optimized, doubleIntegral);
        }
        Vector3f Evaluate(float t, const float r[3]) const
        {
            return Vector3f(axis[0].Evaluate(t, r[0]), axis[1].Evaluate(t, r[1]), axis[2].Evaluate(t, r[2]));
        }
    };

    void ExtentFromIntegrals(const AxisIntegrals& integrals, float scale, bool inWorldSpace, const Matrix4x4f& matrix, Vector3f& outMin,
                             Vector3f& outMax)
    {
        for (int k = 0; k < 3; ++k)
        {
            float lo, hi;
            integrals.axis[k].GetRange(lo, hi);
            // Both products are compared so that the result stays ordered whatever the sign of
            // scale: a range of -1 to 2 at scale 5 gives -5 to 10.
            outMin[k] = std::min(scale * lo, scale * hi);
            outMax[k] = std::max(scale * lo, scale * hi);
        }
        if (!inWorldSpace)
            return;
        Matrix4x4f worldToSystem;
        // Without an inverse the extent is left as measured along the world axes.
        if (!InvertMatrix4x4Affine(matrix, worldToSystem))
            return;
        // Only the rotation acts on an extent: it is a displacement, not a point.
        worldToSystem.Get(0, 3) = worldToSystem.Get(1, 3) = worldToSystem.Get(2, 3) = 0.0f;
        // The box is built from centre and half-size, and the turned result is again axis-aligned,
        // so it can be larger than the extent it encloses.
        const AABB box = TransformAABB(AABB((outMin + outMax) * 0.5f, (outMax - outMin) * 0.5f), worldToSystem);
        outMin = box.GetMin();
        outMax = box.GetMax();
    }
}

void VelocityModule::UpdateProcedural(ParticleSystemParticles& ps, const Matrix4x4f& toSimulation) const
{
    const AxisIntegrals integrals(m_Curves, false);
    const std::size_t count = ps.array_size();
    for (std::size_t i = 0; i < count; ++i)
    {
        float r[3];
        ParticleRandoms(ps.randomSeed[i], kVelocityModuleSeedOffset, r);
        const float t = GetNormalisedAge(ps, i);
        // The integral is over normalised age, so one factor of lifetime turns it into a distance:
        // constant velocity 3 at half of a lifetime of 2 gives 1.5 × 2 = 3.
        const Vector3f offset = integrals.Evaluate(t, r) * ps.startLifetime[i];
        ps.position[i] += toSimulation.MultiplyVector3(offset);
    }
    // The position is already complete; this only adds the curve's velocity at the current age to
    // animatedVelocity, for code that reads the particle's speed.
    Update(ps, 0, count, toSimulation);
}

void VelocityModule::CalculateProceduralBounds(Vector3f& outMin, Vector3f& outMax, const Matrix4x4f& matrix, float T) const
{
    ExtentFromIntegrals(AxisIntegrals(m_Curves, false), T, m_InWorldSpace, matrix, outMin, outMax);
}

void ForceModule::UpdateProcedural(ParticleSystemParticles& ps, const Matrix4x4f& toSimulation) const
{
    // Both integrals are prepared once and shared by all particles: the single one gives velocity,
    // the double one position.
    const AxisIntegrals single(m_Curves, false);
    const AxisIntegrals twice(m_Curves, true);
    const std::size_t count = ps.array_size();
    for (std::size_t i = 0; i < count; ++i)
    {
        float r[3];
        ParticleRandoms(ps.randomSeed[i], kForceModuleSeedOffset, r);
        const float t = GetNormalisedAge(ps, i);
        const float life = ps.startLifetime[i];
        // Integrating twice over normalised age needs lifetime squared. Constant force 2 at half
        // of a lifetime of 4 gives 0.25 × 16 = 4, the same as ½ × 2 × 2², and the velocity below
        // gains 1 × 4 = 4.
        ps.position[i] += toSimulation.MultiplyVector3(twice.Evaluate(t, r) * (life * life));
        ps.velocity[i] += toSimulation.MultiplyVector3(single.Evaluate(t, r) * life);
    }
}

void ForceModule::CalculateProceduralBounds(Vector3f& outMin, Vector3f& outMax, const Matrix4x4f& matrix, float T) const
{
    // Uses T squared to match the double integral. The extent covers the force's own displacement,
    // not that of the start velocity.
    ExtentFromIntegrals(AxisIntegrals(m_Curves, true), T * T, m_InWorldSpace, matrix, outMin, outMax);
}
