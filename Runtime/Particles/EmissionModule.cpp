/*
 * Works out how many particles a step emits. The rate gives a fractional amount, whole particles
 * are taken from it and the rest stays in the caller's ParticleEmissionState for the next call;
 * bursts are added on top. Emit changes nothing in the module, so the caller must pass the same
 * state from step to step.
 */
#include "Runtime/Particles/EmissionModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Particles/ParticleSystemParticles.h"

int ClampParticleCount(double value, int limit)
{
    if (!(value > 0.0))  // NaN as well
        return 0;
    if (value >= double(limit))
        return limit;
    return int(value);
}

EmissionModule::EmissionModule() : ParticleSystemModule(true), m_Type(kParticleEmitOverTime), m_BurstCount(0)
{
    m_Rate.BuildCurves();
    for (int i = 0; i < kMaxBursts; ++i)
    {
        m_BurstTime[i] = 0.0f;
        m_BurstParticleCount[i] = 30;
    }
}

int EmissionModule::CountBursts(float from, float to) const
{
    // A stored count above four never reads past the four slots.
    const int bursts = std::min<int>(m_BurstCount, kMaxBursts);
    // The interval is half-open so that a burst on the border of two steps fires once: time 0.5 is
    // left out of 0.4 to 0.5 and counted in 0.5 to 0.6.
    int count = 0;
    for (int i = 0; i < bursts; ++i)
        if (from <= m_BurstTime[i] && m_BurstTime[i] < to)
            count += m_BurstParticleCount[i];
    return count;
}

void EmissionModule::Emit(ParticleEmissionState& state, int& count, int& rateCount, float t0, float t1, float dt, float length,
                          const Vector3f& emitterVelocity) const
{
    const int limit = int(ParticleSystemParticles::kMaxParticleCount);
    double amount;
    const float T0 = std::max(t0, 0.0f);
    const float T1 = std::max(t1, 0.0f);
    const bool wrapped = m_Type == kParticleEmitOverTime && T1 < T0;
    if (m_Type == kParticleEmitOverTime)
    {
        // A wrapped step is split at the loop's end. With length 5, T0 4.9, T1 0.1 and a constant
        // rate of 10, each part gives 1, so the amount is 2.
        const double rateAtEnd = std::max(m_Rate.Evaluate(T1 / length, 1.0f), 0.0f);
        if (wrapped)
            amount = rateAtEnd * T1 + double(std::max(m_Rate.Evaluate(1.0f, 1.0f), 0.0f)) * (double(length) - T0);
        else
            amount = rateAtEnd * (double(T1) - T0);
    }
    else
    {
        amount = double(std::max(m_Rate.Evaluate(t1 / length, 1.0f), 0.0f)) * dt * Magnitude(emitterVelocity);
    }
    if (!std::isfinite(amount) || amount < 0.0)
        amount = 0.0;
    amount = std::min(amount, double(limit));

    // An amount of 4 gives 0.25, the share of the step between two particles.
    state.amountReciprocal = amount >= 0.0001 ? float(1.0 / amount) : 1.0f;
    // A carried 0.7 plus an amount of 0.6 emits 1 particle and carries 0.3.
    const double carried = double(state.carried) + amount;
    count = ClampParticleCount(carried, limit);
    state.carried = float(carried - count);
    // Rounding to float can turn 0.99999999 into 1, and a NaN carried in would otherwise persist;
    // both restart at 0.
    if (!std::isfinite(state.carried) || state.carried < 0.0f || state.carried >= 1.0f)
        state.carried = 0.0f;
    rateCount = count;

    if (m_Type == kParticleEmitOverTime)
    {
        // The small margin past length lets a burst set exactly at the loop's end fire when the
        // loop wraps.
        const int bursts = wrapped ? CountBursts(0.0f, T1) + CountBursts(T0, length + 0.0001f) : CountBursts(T0, T1);
        count = int(std::min<long long>(static_cast<long long>(count) + bursts, limit));
    }
}

void EmissionModule::CheckConsistency()
{
    if (m_Rate.GetScalar() < 0.0f)
        m_Rate.SetScalar(0.0f);
    const int bursts = std::min<int>(m_BurstCount, kMaxBursts);
    for (int i = 0; i < bursts; ++i)
        m_BurstTime[i] = std::max(m_BurstTime[i], 0.0f);
}

bool EmissionModule::Sanitize()
{
    bool replaced = m_Rate.Sanitize(1.0f);
    for (float& time : m_BurstTime)
        if (!std::isfinite(time))
        {
            time = 0.0f;
            replaced = true;
        }
    return replaced;
}
