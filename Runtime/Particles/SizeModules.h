#pragma once
// Two modules that scale a particle's drawn size, never its stored one: by a curve over the
// particle's normalised age (SizeModule) and over its speed mapped into a range
// (SizeBySpeedModule). The render-data pass fills a sizes array from the store and hands it to
// ScaleSizes, the size module first.

#include <cstddef>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Particles/ParticleSystemCurves.h"
#include "Runtime/Particles/ParticleSystemModule.h"
#include "Runtime/Serialize/TransferFlags.h"

class ParticleSystemParticles;

class SizeModule : public ParticleSystemModule
{
public:
    SizeModule();

    // sizes[i] *= max(curve(age, r), 0) for particles [first, end).
    void ScaleSizes(const ParticleSystemParticles& ps, float* sizes, std::size_t first, std::size_t end) const;
    // The largest factor the curve can give (for the bounds' size margin).
    float GetMaxFactor() const;
    bool Sanitize() { return m_Curve.Sanitize(1.0f); }

    MinMaxCurve& GetCurve() { return m_Curve; }

    static const char* GetTypeString() { return "SizeModule"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(m_Curve, "curve");
    }

private:
    MinMaxCurve m_Curve;
};

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    SizeBySpeedModule();

    // sizes[i] *= max(curve(speed mapped into range, r), 0) for particles [first, end).
    void ScaleSizes(const ParticleSystemParticles& ps, float* sizes, std::size_t first, std::size_t end) const;
    float GetMaxFactor() const;
    void CheckConsistency();
    bool Sanitize();

    MinMaxCurve& GetCurve() { return m_Curve; }
    Vector2f GetRange() const { return m_Range; }
    void SetRange(const Vector2f& range) { m_Range = range; }

    static const char* GetTypeString() { return "SizeBySpeedModule"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(m_Curve, "curve");
        transfer.Transfer(m_Range, "range", kVectorValue);
        CheckConsistency();
    }

private:
    MinMaxCurve m_Curve;
    Vector2f m_Range;
};

// Per-particle random offsets of the two modules.
enum : std::uint32_t
{
    kSizeModuleSeedOffset = 0x8D2C9A31u,
    kSizeBySpeedModuleSeedOffset = 0xF3857F6Fu
};
