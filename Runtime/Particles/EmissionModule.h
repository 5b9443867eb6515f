#pragma once
// How many particles a step gives birth to: a rate over time or over the distance the emitter
// moved, carried over between steps as a fraction, plus up to four bursts per loop.
//
// The count of one step is computed in double and limited to what a store can hold: stored rates
// and script values are outside input, and a float product of 10^30 converted to an integer is
// undefined.

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Particles/ParticleSystemCurves.h"
#include "Runtime/Particles/ParticleSystemModule.h"

// The emission accumulator of a system (or of a sub-emitter target's copy): [0] the reciprocal of
// the last step's emission amount (to spread its particles over the step), [1] the fractional
// particle carried into the next step.
struct ParticleEmissionState
{
    float amountReciprocal = 0.0f;
    float carried = 0.0f;
    void Clear()
    {
        amountReciprocal = 0.0f;
        carried = 0.0f;
    }
};

enum ParticleEmissionType
{
    kParticleEmitOverTime = 0,
    kParticleEmitOverDistance = 1
};

class EmissionModule : public ParticleSystemModule
{
public:
    enum { kMaxBursts = 4 };

    EmissionModule();

    // The particles born in one step from t0 to t1 (loop times; t1 < t0 when the loop wrapped)
    // of length dt. count includes the bursts; rateCount is the part spread over the step.
    void Emit(ParticleEmissionState& state, int& count, int& rateCount, float t0, float t1, float dt, float length,
              const Vector3f& emitterVelocity) const;
    // Sum of the counts of the bursts in use with from <= time < to.
    int CountBursts(float from, float to) const;
    void CheckConsistency();
    // Non-finite stored values take their defaults; true when one did.
    bool Sanitize();

    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }
    MinMaxCurve& GetRate() { return m_Rate; }
    const MinMaxCurve& GetRate() const { return m_Rate; }
    int GetBurstCount() const { return m_BurstCount; }
    void SetBurstCount(int count) { m_BurstCount = std::uint8_t(count < 0 ? 0 : count > 255 ? 255 : count); }
    void SetBurst(int index, float time, int count)
    {
        m_BurstTime[index] = time;
        m_BurstParticleCount[index] = std::uint16_t(count < 0 ? 0 : count > 65535 ? 65535 : count);
    }

    static const char* GetTypeString() { return "EmissionModule"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Rate, "rate");
        // The counts precede the times in the stream.
        static const char* const kCountNames[kMaxBursts] = {"cnt0", "cnt1", "cnt2", "cnt3"};
        static const char* const kTimeNames[kMaxBursts] = {"time0", "time1", "time2", "time3"};
        for (int i = 0; i < kMaxBursts; ++i)
            transfer.Transfer(m_BurstParticleCount[i], kCountNames[i]);
        for (int i = 0; i < kMaxBursts; ++i)
            transfer.Transfer(m_BurstTime[i], kTimeNames[i]);
        transfer.Transfer(m_BurstCount, "m_BurstCount");
        transfer.Align();
    }

private:
    std::int32_t m_Type;
    MinMaxCurve m_Rate;
    float m_BurstTime[kMaxBursts];
    std::uint16_t m_BurstParticleCount[kMaxBursts];
    std::uint8_t m_BurstCount;
};

// A particle count from a wide value: non-finite and negative values give 0, and the result never
// exceeds limit.
int ClampParticleCount(double value, int limit);
