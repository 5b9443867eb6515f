#pragma once
// What every particle module shares. A module holds its stored settings and the caches derived
// from them (curves' cached forms, a random generator); it holds no particles and no pointer to
// its system: the system hands each call what it needs (its settings, its state, the store and a
// range of particles). The system calls modules directly and only while they are enabled (the
// initial module always): a virtual update per module per step lost to plain calls the compiler
// can see through in the per-particle loops.

#include <cmath>

// A stored float that is not a finite number takes the field's default (files are outside
// input); true when it did.
inline bool SanitizeStoredFloat(float& value, float fallback)
{
    if (std::isfinite(value))
        return false;
    value = fallback;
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
