/*
 * Multiplies an array of particle sizes by a curve factor, read at the particle's age in one
 * module and at its speed in the other. Each ScaleSizes changes the array in place, so the factors
 * of both modules combine, and GetMaxFactor gives the matching upper limit.
 */
#include "Runtime/Particles/SizeModules.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Runtime/Particles/XorShiftRandom.h"

namespace
{
    float MaxFactor(const MinMaxCurve& curve)
    {
        float lo, hi;
        curve.GetRange(lo, hi);
        // Clamped at zero as in ScaleSizes, so a wholly negative curve reports 0.
        return std::max(hi, 0.0f);
    }
}

SizeModule::SizeModule() : ParticleSystemModule(false)
{
    m_Curve.BuildCurves();
}

void SizeModule::ScaleSizes(const ParticleSystemParticles& ps, float* sizes, std::size_t first, std::size_t end) const
{
    for (std::size_t i = first; i < end; ++i)
    {
        const float age = GetNormalisedAge(ps, i);
        // Derived from the particle's own seed, so a particle gets the same r on every call and
        // its size does not flicker.
        const float r = XorShiftRandom::GetFloatForSeed(ps.randomSeed[i], kSizeModuleSeedOffset);
        sizes[i] *= std::max(m_Curve.Evaluate(age, r), 0.0f);
    }
}

float SizeModule::GetMaxFactor() const { return MaxFactor(m_Curve); }

SizeBySpeedModule::SizeBySpeedModule() : ParticleSystemModule(false), m_Range(0.0f, 1.0f)
{
    m_Curve.BuildCurves();
}

void SizeBySpeedModule::ScaleSizes(const ParticleSystemParticles& ps, float* sizes, std::size_t first, std::size_t end) const
{
    // A range too large for its 0.001 gap to survive in float maps every speed to 0.
    const float span = m_Range.y - m_Range.x;
    // The range becomes a line, speed * a + b: for 2 to 6, a is 0.25 and b is -0.5, so speed 5
    // maps to 0.75.
    const float a = span > 0.0f && std::isfinite(span) ? 1.0f / span : 0.0f;
    const float b = a != 0.0f ? -m_Range.x * a : 0.0f;
    for (std::size_t i = first; i < end; ++i)
    {
        const float mapped = Magnitude(ps.velocity[i] + ps.animatedVelocity[i]) * a + b;
        // NaN fails the comparison and maps to 0.
        const float t = mapped > 0.0f ? std::min(mapped, 1.0f) : 0.0f;
        const float r = XorShiftRandom::GetFloatForSeed(ps.randomSeed[i], kSizeBySpeedModuleSeedOffset);
        sizes[i] *= std::max(m_Curve.Evaluate(t, r), 0.0f);
    }
}

float SizeBySpeedModule::GetMaxFactor() const { return MaxFactor(m_Curve); }

void SizeBySpeedModule::CheckConsistency() { KeepSpeedRangeLowBelowHigh(m_Range); }

bool SizeBySpeedModule::Sanitize()
{
    bool replaced = m_Curve.Sanitize(1.0f);
    replaced |= SanitizeSpeedRange(m_Range);
    return replaced;
}
