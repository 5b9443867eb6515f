#pragma once
// The start values of every new particle (lifetime, speed, colour, size, rotation) and the per
// step work every particle gets: gravity and the reset of the values other modules add to in a
// step. Always enabled: its flag is forced on before every transfer.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Particles/ParticleSystemCurves.h"
#include "Runtime/Particles/ParticleSystemModule.h"
#include "Runtime/Particles/XorShiftRandom.h"

class ParticleSystemParticles;

class InitialModule : public ParticleSystemModule
{
public:
    InitialModule();

    // Seeds the start-value generator with seed, or with the shared counter's next value for 0.
    void ResetSeed(std::uint32_t seed);
    void CheckConsistency();
    // Non-finite stored values take their defaults; true when one did.
    bool Sanitize();

    // Start values of particles fromIndex to the end of the store, born at loop time `time` under
    // the emission matrix (its translation is the birth point, its rotation turns +Z).
    void Start(ParticleSystemParticles& ps, const Matrix4x4f& matrix, std::size_t fromIndex, float time, float lengthInSec);
    // One step of particles [fromIndex, toIndex): velocity += gravity × dt; the animated velocity
    // and rotational speed start the step at zero.
    // Closed-form replay of one recorded emission: appends the particles still alive after `age`
    // (the spread ones younger by their share of the step), drawing exactly as Start does.
    void StartProcedural(ParticleSystemParticles& ps, float time, float lengthInSec, float age, float accumulator, float spreadStep, int count,
                         int rateCount);
    static void Update(ParticleSystemParticles& ps, std::size_t fromIndex, std::size_t toIndex, const Vector3f& gravity, float dt);

    MinMaxCurve& GetLifeTimeCurve() { return m_Lifetime; }
    MinMaxCurve& GetSpeedCurve() { return m_Speed; }
    MinMaxCurve& GetSizeCurve() { return m_Size; }
    MinMaxCurve& GetRotationCurve() { return m_Rotation; }
    MinMaxGradient& GetColor() { return m_Color; }
    const MinMaxCurve& GetLifeTimeCurve() const { return m_Lifetime; }
    const MinMaxCurve& GetSpeedCurve() const { return m_Speed; }
    const MinMaxCurve& GetSizeCurve() const { return m_Size; }
    float GetGravityModifier() const { return m_GravityModifier; }
    void SetGravityModifier(float value) { m_GravityModifier = value; }
    float GetInheritVelocity() const { return m_InheritVelocity; }
    void SetInheritVelocity(float value) { m_InheritVelocity = value; }
    int GetMaxNumParticles() const { return m_MaxNumParticles; }
    void SetMaxNumParticles(int value) { m_MaxNumParticles = value; }
    XorShiftRandom& GetRandom() { return m_Random; }

    static const char* GetTypeString() { return "InitialModule"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        m_Enabled = true;
        TransferEnabled(transfer);
        transfer.Transfer(m_Lifetime, "startLifetime");
        transfer.Transfer(m_Speed, "startSpeed");
        transfer.Transfer(m_Color, "startColor");
        transfer.Transfer(m_Size, "startSize");
        transfer.Transfer(m_Rotation, "startRotation");
        transfer.Transfer(m_GravityModifier, "gravityModifier");
        transfer.Transfer(m_InheritVelocity, "inheritVelocity");
        transfer.Transfer(m_MaxNumParticles, "maxNumParticles");
    }

private:
    MinMaxCurve m_Lifetime;
    MinMaxCurve m_Speed;
    MinMaxGradient m_Color;
    MinMaxCurve m_Size;
    MinMaxCurve m_Rotation;
    float m_GravityModifier;
    float m_InheritVelocity;
    std::int32_t m_MaxNumParticles;
    XorShiftRandom m_Random;
};
