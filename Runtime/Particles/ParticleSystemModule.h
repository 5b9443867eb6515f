#pragma once
// What every particle module shares. A module holds its stored settings and the caches derived
// from them (curves' cached forms, a random generator); it holds no particles and no pointer to
// its system: the system hands each call what it needs (its settings, its state, the store and a
// range of particles). The system calls modules directly and only while they are enabled (the
// initial module always): a virtual update per module per step lost to plain calls the compiler
// can see through in the per-particle loops.

#include <algorithm>
#include <cmath>

#include "Runtime/Math/Vector2.h"

// A stored float that is not a finite number takes the field's default (files are outside
// input); true when it did.
inline bool SanitizeStoredFloat(float& value, float fallback)
{
    if (std::isfinite(value))
        return false;
    value = fallback;
    return true;
}

// The speed range of the by-speed modules keeps its ends a thousandth apart, by moving the low end
// down or the high end up.
constexpr float kSpeedRangeMinSpan = 0.001f;
inline void KeepSpeedRangeLowBelowHigh(Vector2f& range) { range.x = std::min(range.x, range.y - kSpeedRangeMinSpan); }
inline void KeepSpeedRangeHighAboveLow(Vector2f& range) { range.y = std::max(range.y, range.x + kSpeedRangeMinSpan); }

// A stored speed range with an end that is not a finite number becomes (0, 1); true when it did.
inline bool SanitizeSpeedRange(Vector2f& range)
{
    if (std::isfinite(range.x) && std::isfinite(range.y))
        return false;
    range = Vector2f(0.0f, 1.0f);
    return true;
}

class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool enabledByDefault) : m_Enabled(enabledByDefault) {}
    virtual ~ParticleSystemModule() = default;

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

protected:
    // The stored form of every module starts with its flag and the alignment after it.
    template<class TransferFunction>
    void TransferEnabled(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "enabled");
        transfer.Align();
    }

    bool m_Enabled;
};
