#pragma once
// Modules that change how live particles move in each simulation step: a velocity that follows
// curves over the particle's life (added to the animated velocity, never to the velocity), a
// force that accelerates, the wind zones' pull, and a speed limit. They run in that order, each
// over a range of the store, in the system's update job.
//
// A module may work in world space while the particles live in local space or the other way
// round: the caller hands in the matrix that takes the module's vectors into the particles'
// space (GetModuleSpaceMatrix), so the modules themselves never look at the transform.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Particles/ParticleSystemCurves.h"
#include "Runtime/Particles/ParticleSystemModule.h"
#include "Runtime/Particles/XorShiftRandom.h"
#include "Runtime/Utilities/dynamic_array.h"

class ParticleSystemParticles;

enum : std::uint32_t
{
    kVelocityModuleSeedOffset = 0xE0FBD834u,
    kForceModuleSeedOffset = 0x12460F3Bu,
    kClampVelocityModuleSeedOffset = 0x13371337u
};

// The matrix that takes a module's vectors into the particles' space: identity when both are in
// the same space, localToWorld when only the particles are in world space, its inverse when only
// the module is.
Matrix4x4f GetModuleSpaceMatrix(bool particlesInWorld, bool moduleInWorld, const Matrix4x4f& localToWorld);

// One wind zone as the external-forces module reads it for a frame.
struct WindZoneRecord
{
    Vector3f position;
    Vector3f direction;
    std::int32_t mode;  // 0 directional, 1 spherical
    float radius;
    float strength;
};

// Three curves, one per axis.
struct ParticleAxisCurves
{
    MinMaxCurve x, y, z;
    Vector3f Evaluate(float t, float rx, float ry, float rz) const
    {
        return Vector3f(x.Evaluate(t, rx), y.Evaluate(t, ry), z.Evaluate(t, rz));
    }
    bool Sanitize()
    {
        bool replaced = x.Sanitize(1.0f);
        replaced |= y.Sanitize(1.0f);
        replaced |= z.Sanitize(1.0f);
        return replaced;
    }
    // The three curves in their stored order, each under its axis's name.
    template<class TransferFunction>
    void TransferAxes(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

class VelocityModule : public ParticleSystemModule
{
public:
    VelocityModule() : ParticleSystemModule(false), m_InWorldSpace(false) {}
    // animatedVelocity += the curves' velocity, taken into the particles' space by toSimulation.
    void Update(ParticleSystemParticles& ps, std::size_t from, std::size_t to, const Matrix4x4f& toSimulation) const;
    // Closed form for every particle of the store: position += startLifetime × the integral of
    // the curves up to the particle's age, then the step's animated velocity.
    void UpdateProcedural(ParticleSystemParticles& ps, const Matrix4x4f& toSimulation) const;
    // The extent the curves can move a particle over lifetime T, in the system's space (matrix:
    // the system's position-and-rotation, for a module in world space).
    void CalculateProceduralBounds(Vector3f& outMin, Vector3f& outMax, const Matrix4x4f& matrix, float T) const;
    bool Sanitize() { return m_Curves.Sanitize(); }

    ParticleAxisCurves& GetCurves() { return m_Curves; }
    const ParticleAxisCurves& GetCurves() const { return m_Curves; }
    bool GetInWorldSpace() const { return m_InWorldSpace; }
    void SetInWorldSpace(bool world) { m_InWorldSpace = world; }

    static const char* GetTypeString() { return "VelocityModule"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        m_Curves.TransferAxes(transfer);
        transfer.Transfer(m_InWorldSpace, "inWorldSpace");
        transfer.Align();
    }

private:
    ParticleAxisCurves m_Curves;
    bool m_InWorldSpace;
};

class ForceModule : public ParticleSystemModule
{
public:
    ForceModule() : ParticleSystemModule(false), m_InWorldSpace(false), m_RandomizePerFrame(false) {}
    // velocity += dt × the curves' force, taken into the particles' space by toSimulation.
    void Update(ParticleSystemParticles& ps, std::size_t from, std::size_t to, const Matrix4x4f& toSimulation, float dt);
    // Closed form: position += startLifetime² × the double integral, velocity += startLifetime ×
    // the integral, always with the particle random.
    void UpdateProcedural(ParticleSystemParticles& ps, const Matrix4x4f& toSimulation) const;
    void CalculateProceduralBounds(Vector3f& outMin, Vector3f& outMax, const Matrix4x4f& matrix, float T) const;
    bool Sanitize() { return m_Curves.Sanitize(); }

    ParticleAxisCurves& GetCurves() { return m_Curves; }
    const ParticleAxisCurves& GetCurves() const { return m_Curves; }
    bool GetRandomizePerFrame() const { return m_RandomizePerFrame; }
    void SetInWorldSpace(bool world) { m_InWorldSpace = world; }
    bool GetInWorldSpace() const { return m_InWorldSpace; }
    void SetRandomizePerFrame(bool randomize) { m_RandomizePerFrame = randomize; }

    static const char* GetTypeString() { return "ForceModule"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        m_Curves.TransferAxes(transfer);
        transfer.Transfer(m_InWorldSpace, "inWorldSpace");
        transfer.Transfer(m_RandomizePerFrame, "randomizePerFrame");
        transfer.Align();
    }

private:
    ParticleAxisCurves m_Curves;
    bool m_InWorldSpace;
    bool m_RandomizePerFrame;
    XorShiftRandom m_Random;  // seeded with 0, drawn only when randomizing per frame
};

class ExternalForcesModule : public ParticleSystemModule
{
public:
    ExternalForcesModule() : ParticleSystemModule(false), m_Multiplier(1.0f) {}
    // Applies the frame's wind records. worldToSimulation takes world positions into the
    // particles' space (identity for world-space particles); bounds are the particles' current
    // bounds in that space.
    void Update(ParticleSystemParticles& ps, std::size_t from, std::size_t to, const dynamic_array<WindZoneRecord>& winds,
                const Matrix4x4f& worldToSimulation, const AABB& bounds, float dt) const;
    bool Sanitize();

    float GetMultiplier() const { return m_Multiplier; }
    void SetMultiplier(float multiplier) { m_Multiplier = multiplier; }

    static const char* GetTypeString() { return "ExternalForcesModule"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(m_Multiplier, "multiplier");
    }

private:
    float m_Multiplier;
};

class ClampVelocityModule : public ParticleSystemModule
{
public:
    ClampVelocityModule() : ParticleSystemModule(false), m_SeparateAxis(false), m_InWorldSpace(false), m_Dampen(1.0f) {}
    // Limits velocity + animatedVelocity by writing velocity only. toSimulation is used with
    // separate axes (the limits are in the module's space).
    void Update(ParticleSystemParticles& ps, std::size_t from, std::size_t to, const Matrix4x4f& toSimulation) const;
    void CheckConsistency();
    bool Sanitize();

    ParticleAxisCurves& GetCurves() { return m_Curves; }
    MinMaxCurve& GetMagnitude() { return m_Magnitude; }
    void SetSeparateAxis(bool separate) { m_SeparateAxis = separate; }
    void SetInWorldSpace(bool world) { m_InWorldSpace = world; }
    bool GetInWorldSpace() const { return m_InWorldSpace; }
    float GetDampen() const { return m_Dampen; }
    void SetDampen(float dampen) { m_Dampen = dampen; }

    static const char* GetTypeString() { return "ClampVelocityModule"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        m_Curves.TransferAxes(transfer);
        transfer.Transfer(m_Magnitude, "magnitude");
        transfer.Transfer(m_SeparateAxis, "separateAxis");
        transfer.Transfer(m_InWorldSpace, "inWorldSpace");
        transfer.Align();
        transfer.Transfer(m_Dampen, "dampen");
    }

private:
    ParticleAxisCurves m_Curves;
    MinMaxCurve m_Magnitude;
    bool m_SeparateAxis;
    bool m_InWorldSpace;
    float m_Dampen;
};
