/*
 * Declares five modules that turn a particle's age or speed into a colour factor, an angular speed
 * or a sheet position. Each holds only its settings, and its Update is const, so per-particle
 * results go to the caller's array or to the store. Setters store values unchecked; where a module
 * has CheckConsistency, that call brings them into range, and Sanitize replaces non-finite values
 * and reports whether it did. The free functions at the top are the shared arithmetic of the
 * colour and by-speed modules.
 */
#pragma once
// Modules that vary a particle's look. The colour and texture-sheet modules work at render time
// on arrays the render-data pass fills (the stored colour is never changed); the rotation
// modules add angular speed in the simulation step, and only while the store keeps rotational
// speeds.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Particles/ParticleSystemCurves.h"
#include "Runtime/Particles/ParticleSystemModule.h"
#include "Runtime/Serialize/TransferFlags.h"

class ParticleSystemParticles;

// Per-particle random offsets of the look modules.
enum : std::uint32_t
{
    // Each offset is added to a particle's seed before a generator is seeded, so modules draw
    // unrelated values for the same particle. Keep the numbers distinct and fixed: changing one
    // changes the random look of every effect that uses that module.
    kColorModuleSeedOffset = 0x591BC05Cu,
    kColorBySpeedModuleSeedOffset = 0x40EB95E4u,
    kRotationModuleSeedOffset = 0x6AED452Eu,
    kRotationBySpeedModuleSeedOffset = 0xDEC4AEA1u,
    kUVFrameSeedOffset = 0x13740583u,
    kUVRowSeedOffset = 0xAF502044u
};

// The gradient's optimized form at t, in 16-bit time and 8-bit colour fixed point.
ColorRGBA EvaluateOptimizedGradient(const OptimizedGradient& gradient, float t);
// Each channel ((factor + 1) × old) >> 8: white keeps the colour, black gives 0.
ColorRGBA ModulateColor(ColorRGBA factor, ColorRGBA old);
// Speed mapped into [0, 1] by a range (x to 0, y to 1).
float MapSpeed(float speed, const Vector2f& range);

// Tints by age: the gradient is sampled at the particle's normalised age and multiplied into the
// colour.
class ColorModule : public ParticleSystemModule
{
public:
    ColorModule() : ParticleSystemModule(false) {}
    // colors is indexed like the store, not from zero at from, and must already hold the colours
    // to be tinted.
    void Update(const ParticleSystemParticles& ps, ColorRGBA* colors, std::size_t from, std::size_t to) const;
    MinMaxGradient& GetGradient() { return m_Gradient; }

    static const char* GetTypeString() { return "ColorModule"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(m_Gradient, "gradient");
    }

private:
    MinMaxGradient m_Gradient;
};

// Tints by speed: m_Range maps the particle's total speed to the gradient position, and speeds
// outside it use the nearer end.
class ColorBySpeedModule : public ParticleSystemModule
{
public:
    ColorBySpeedModule() : ParticleSystemModule(false), m_Range(0.0f, 1.0f) {}
    void Update(const ParticleSystemParticles& ps, ColorRGBA* colors, std::size_t from, std::size_t to) const;
    void CheckConsistency();
    bool Sanitize();
    MinMaxGradient& GetGradient() { return m_Gradient; }
    Vector2f GetRange() const { return m_Range; }
    // Stored as given. Until CheckConsistency runs, a range whose y is not above its x makes
    // MapSpeed return 0 for all speeds.
    void SetRange(const Vector2f& range) { m_Range = range; }

    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(m_Gradient, "gradient");
        transfer.Transfer(m_Range, "range", kVectorValue);
    }

private:
    MinMaxGradient m_Gradient;
    Vector2f m_Range;
};

// Turns particles by a curve over age. Update adds to the step's angular speed, while
// UpdateProcedural writes the rotation itself and so doesn't depend on the store keeping
// rotational speeds.
class RotationModule : public ParticleSystemModule
{
public:
    RotationModule() : ParticleSystemModule(false) { m_Curve.BuildCurves(); }
    // Adds to rotationalSpeed, so that value must have been reset at the start of the step or it
    // grows from step to step.
    void Update(ParticleSystemParticles& ps, std::size_t from, std::size_t to) const;
    // Closed form: rotation += startLifetime × the integral of the curve up to the age.
    void UpdateProcedural(ParticleSystemParticles& ps) const;
    bool Sanitize() { return m_Curve.Sanitize(1.0f); }
    MinMaxCurve& GetCurve() { return m_Curve; }
    const MinMaxCurve& GetCurve() const { return m_Curve; }

    static const char* GetTypeString() { return "RotationModule"; }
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

// Turns particles by a curve over speed. It has no closed form here, since its input is the
// current speed and not the age.
class RotationBySpeedModule : public ParticleSystemModule
{
public:
    RotationBySpeedModule() : ParticleSystemModule(false), m_Range(0.0f, 1.0f) { m_Curve.BuildCurves(); }
    void Update(ParticleSystemParticles& ps, std::size_t from, std::size_t to) const;
    void CheckConsistency();
    bool Sanitize();
    MinMaxCurve& GetCurve() { return m_Curve; }
    Vector2f GetRange() const { return m_Range; }
    void SetRange(const Vector2f& range) { m_Range = range; }

    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(m_Curve, "curve");
        transfer.Transfer(m_Range, "range", kVectorValue);
    }

private:
    MinMaxCurve m_Curve;
    Vector2f m_Range;
};

// Picks where in a tiled texture sheet each particle is, as one number running through the sheet
// row by row. A particle either plays the whole sheet or stays within one row, fixed or drawn from
// its seed.
class UVModule : public ParticleSystemModule
{
public:
    // The numbers are what Transfer stores, so they must not be renumbered. CheckConsistency
    // clamps to the first and last of them, so a new value needs that clamp widened.
    enum AnimationType
    {
        kWholeSheet = 0,
        kSingleRow = 1
    };

    UVModule();
    // Sheet positions in [0, 1) for particles [from, to).
    void Update(const ParticleSystemParticles& ps, float* frames, std::size_t from, std::size_t to) const;
    void GetNumTiles(int& x, int& y) const
    {
        x = m_TilesX;
        y = m_TilesY;
    }
    void CheckConsistency();
    bool Sanitize();

    MinMaxCurve& GetFrameOverTime() { return m_FrameOverTime; }
    // Doesn't adjust the row index; after lowering y, CheckConsistency is needed to bring it back
    // below the row count.
    void SetTiles(int x, int y)
    {
        m_TilesX = x;
        m_TilesY = y;
    }
    void SetAnimationType(int type) { m_AnimationType = type; }
    // Zero-based, and read only in single-row mode with the random row off.
    void SetRowIndex(int row) { m_RowIndex = row; }
    int GetRowIndex() const { return m_RowIndex; }
    // Counts how often the frame curve's 0 to 1 span is played over; CheckConsistency drops any
    // fraction.
    void SetCycles(float cycles) { m_Cycles = cycles; }
    float GetCycles() const { return m_Cycles; }
    void SetRandomRow(bool random) { m_RandomRow = random; }

    static const char* GetTypeString() { return "UVModule"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(m_FrameOverTime, "frameOverTime");
        transfer.Transfer(m_TilesX, "tilesX");
        transfer.Transfer(m_TilesY, "tilesY");
        transfer.Transfer(m_AnimationType, "animationType");
        transfer.Transfer(m_RowIndex, "rowIndex");
        transfer.Transfer(m_Cycles, "cycles");
        transfer.Transfer(m_RandomRow, "randomRow");
        // The bool before this takes less than an aligned unit, so the stream is aligned again for
        // whatever follows.
        transfer.Align();
    }

private:
    MinMaxCurve m_FrameOverTime;
    std::int32_t m_TilesX;
    std::int32_t m_TilesY;
    // Kept as an integer, not the enum, so an out-of-range stored number can be read and then
    // clamped.
    std::int32_t m_AnimationType;
    std::int32_t m_RowIndex;
    float m_Cycles;
    bool m_RandomRow;
};
