/*
 * Computes each particle's colour factor, angular speed and sheet position from its age or its
 * speed. An Update walks [from, to) of the store and writes output element i from particle i.
 * Random picks come from the particle's seed plus a module offset, so a particle gets the same
 * pick on every call and none has to be stored. The colour modules build the gradient's fast forms
 * once per call and multiply their factor into the colour already in the array, so they can follow
 * one another. The by-speed modules read velocity plus animatedVelocity, so both must be up to
 * date before they run.
 */
#include "Runtime/Particles/LookModules.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Runtime/Particles/XorShiftRandom.h"

namespace
{
    // Bits 15..22 of the first draw of the particle's generator: the gradient blend byte.
    std::uint32_t RandomByte(std::uint32_t seed, std::uint32_t offset)
    {
        // The unsigned sum may wrap; it only has to repeat for the same particle and module.
        XorShiftRandom random(seed + offset);
        return (random.Get() & 0x7FFFFFu) >> 15;
    }

    ColorRGBA Lerp8(ColorRGBA lo, ColorRGBA hi, std::uint32_t f)
    {
        // The floor also rounds falling channels down, where an integer division would round
        // toward zero: 255 to 0 at f = 1 gives 255 + floor(-0.996) = 254. At f = 256 the result is
        // exactly h, while a blend byte stops at 255, so 0 to 255 then reaches 254.
        auto channel = [f](int l, int h) { return std::uint8_t(l + int(std::floor(float((h - l) * int(f)) / 256.0f))); };
        return ColorRGBA(channel(lo.r, hi.r), channel(lo.g, hi.g), channel(lo.b, hi.b), channel(lo.a, hi.a));
    }

    // The gradient of a particle at t by its mode: the fast forms for gradients, the general
    // evaluation for colours.
    struct GradientSampler
    {
        // Keeps a reference, so the gradient must outlive the sampler and stay unchanged while it
        // is in use.
        explicit GradientSampler(const MinMaxGradient& gradient) : source(gradient)
        {
            gradient.InitializeOptimized(maxForm, minForm);
        }
        ColorRGBA Sample(float t, std::uint32_t byte) const
        {
            switch (source.minMaxState)
            {
                case kMinMaxGradientGradient: return EvaluateOptimizedGradient(maxForm, t);
                case kMinMaxGradientTwoGradients:
                    return Lerp8(EvaluateOptimizedGradient(minForm, t), EvaluateOptimizedGradient(maxForm, t), byte);
                default: return source.Evaluate(t, byte);
            }
        }
        const MinMaxGradient& source;
        OptimizedGradient maxForm;
        OptimizedGradient minForm;
    };
}

ColorRGBA EvaluateOptimizedGradient(const OptimizedGradient& gradient, float t)
{
    const std::uint32_t count = std::min<std::uint32_t>(gradient.sampleCount, OptimizedGradient::kMaxSamples);
    // White is the neutral factor: ModulateColor then returns the old colour.
    if (count < 2)
        return ColorRGBA(255, 255, 255, 255);
    const float clamped = t > 0.0f ? std::min(t, 1.0f) : 0.0f;  // NaN gives 0
    const std::uint32_t k = std::uint32_t(clamped * 65535.0f + 0.5f);
    const std::uint32_t kc = std::min(gradient.times[count - 1], std::max(gradient.times[0], k));
    std::uint32_t i = 0;
    // Stops at the first segment whose end key is at or past kc. A start key reached by stepping
    // is below kc, and kc is at least times[0], so with ascending times the unsigned subtraction
    // below can't wrap.
    while (i + 1 < count && gradient.times[i + 1] < kc)
        ++i;
    if (i + 1 >= count)
        i = count - 2;
    // The reciprocal kept with the segment's end key saves a division. The result is a weight in
    // 256ths, capped because Lerp8 would run past the end colour above 256.
    const std::uint32_t f = ((kc - gradient.times[i]) * gradient.reciprocals[i + 1]) >> 16;
    return Lerp8(ColorRGBA(gradient.colors[i]), ColorRGBA(gradient.colors[i + 1]), std::min<std::uint32_t>(f, 256));
}

ColorRGBA ModulateColor(ColorRGBA factor, ColorRGBA old)
{
    // Adding 1 lets 255 act as a full 256 / 256. A factor of 128 on 200 gives (129 × 200) >> 8 =
    // 100.
    auto channel = [](int f, int o) { return std::uint8_t(((f + 1) * o) >> 8); };
    return ColorRGBA(channel(factor.r, old.r), channel(factor.g, old.g), channel(factor.b, old.b), channel(factor.a, old.a));
}

float MapSpeed(float speed, const Vector2f& range)
{
    const float span = range.y - range.x;
    // The negated test also catches a NaN span; an empty or reversed range maps every speed to 0.
    if (!(span > 0.0f) || !std::isfinite(span))
        return 0.0f;
    const float a = 1.0f / span;
    // Range (2, 6) gives a = 0.25, so speed 5 maps to 1.25 - 0.5 = 0.75. A NaN speed fails the
    // test below and gives 0.
    const float u = speed * a - range.x * a;
    return u > 0.0f ? std::min(u, 1.0f) : 0.0f;
}

void ColorModule::Update(const ParticleSystemParticles& ps, ColorRGBA* colors, std::size_t from, std::size_t to) const
{
    const GradientSampler sampler(m_Gradient);
    for (std::size_t i = from; i < to; ++i)
        colors[i] = ModulateColor(sampler.Sample(GetNormalisedAge(ps, i), RandomByte(ps.randomSeed[i], kColorModuleSeedOffset)), colors[i]);
}

void ColorBySpeedModule::Update(const ParticleSystemParticles& ps, ColorRGBA* colors, std::size_t from, std::size_t to) const
{
    const GradientSampler sampler(m_Gradient);
    for (std::size_t i = from; i < to; ++i)
    {
        const float u = MapSpeed(Magnitude(ps.velocity[i] + ps.animatedVelocity[i]), m_Range);
        colors[i] = ModulateColor(sampler.Sample(u, RandomByte(ps.randomSeed[i], kColorBySpeedModuleSeedOffset)), colors[i]);
    }
}

void ColorBySpeedModule::CheckConsistency() { KeepSpeedRangeLowBelowHigh(m_Range); }

bool ColorBySpeedModule::Sanitize() { return SanitizeSpeedRange(m_Range); }

void RotationModule::Update(ParticleSystemParticles& ps, std::size_t from, std::size_t to) const
{
    // Tested before the array is touched: without rotational speeds in the store there is nothing
    // to add to.
    if (!ps.usesRotationalSpeed)
        return;
    for (std::size_t i = from; i < to; ++i)
    {
        const float r = XorShiftRandom::GetFloatForSeed(ps.randomSeed[i], kRotationModuleSeedOffset);
        ps.rotationalSpeed[i] += m_Curve.Evaluate(GetNormalisedAge(ps, i), r);
    }
}

void RotationBySpeedModule::Update(ParticleSystemParticles& ps, std::size_t from, std::size_t to) const
{
    if (!ps.usesRotationalSpeed)
        return;
    for (std::size_t i = from; i < to; ++i)
    {
        const float u = MapSpeed(Magnitude(ps.velocity[i] + ps.animatedVelocity[i]), m_Range);
        const float r = XorShiftRandom::GetFloatForSeed(ps.randomSeed[i], kRotationBySpeedModuleSeedOffset);
        ps.rotationalSpeed[i] += m_Curve.Evaluate(u, r);
    }
}

void RotationBySpeedModule::CheckConsistency() { KeepSpeedRangeHighAboveLow(m_Range); }

bool RotationBySpeedModule::Sanitize()
{
    bool replaced = m_Curve.Sanitize(1.0f);
    replaced |= SanitizeSpeedRange(m_Range);
    return replaced;
}

UVModule::UVModule()
    : ParticleSystemModule(false), m_TilesX(1), m_TilesY(1), m_AnimationType(kWholeSheet), m_RowIndex(0), m_Cycles(1.0f), m_RandomRow(true)
{
    m_FrameOverTime.BuildCurves();
}

void UVModule::Update(const ParticleSystemParticles& ps, float* frames, std::size_t from, std::size_t to) const
{
    // Tile products in float: stored counts are outside input and their int product overflows.
    const float tilesX = float(m_TilesX), tilesY = float(m_TilesY);
    // This comes to 1 / tilesY, one row's share of the sheet, so both counts must be nonzero;
    // CheckConsistency raises them to at least 1. With four rows, row 2 starts at 0.5.
    const float rowSize = tilesX * (1.0f / (tilesX * tilesY));
    const float fixedRowStart = std::floor(float(m_RowIndex) * rowSize * tilesY) * rowSize;
    for (std::size_t i = from; i < to; ++i)
    {
        const float r = XorShiftRandom::GetFloatForSeed(ps.randomSeed[i], kUVFrameSeedOffset);
        const float v = m_FrameOverTime.Evaluate(GetNormalisedAge(ps, i), r);
        const float x = m_Cycles * v;
        // Keeps the part within the current cycle: 3 cycles at v = 0.5 give 1.5, so f = 0.5. With
        // whole cycles, v = 1 wraps back to 0.
        const float f = x - std::floor(x);
        if (m_AnimationType == kWholeSheet)
        {
            frames[i] = f;
            continue;
        }
        float rowStart = fixedRowStart;
        if (m_RandomRow)
        {
            const float rowRandom = XorShiftRandom::GetFloatForSeed(ps.randomSeed[i], kUVRowSeedOffset);
            // The cap keeps a random value of 1 from naming a row past the last. With four rows,
            // 0.6 gives floor(2.4) = 2.
            const float row = std::min(std::floor(rowRandom * tilesY), tilesY - 1.0f);
            rowStart = row * rowSize;
        }
        // Blends from the row's start to its end: start 0.5, size 0.25 and f = 0.5 give 0.625.
        frames[i] = (rowStart + rowSize) * f + (1.0f - f) * rowStart;
    }
}

void UVModule::CheckConsistency()
{
    m_AnimationType = std::clamp(m_AnimationType, std::int32_t(kWholeSheet), std::int32_t(kSingleRow));
    if (m_TilesX < 2)
        m_TilesX = 1;
    if (m_TilesY < 2)
        m_TilesY = 1;
    // Cycles become a whole number of at least 1: 2.7 turns into 2, and 0.4 or a non-finite value
    // into 1.
    const float whole = std::isfinite(m_Cycles) ? std::trunc(m_Cycles) : 1.0f;
    m_Cycles = whole < 2.0f ? 1.0f : whole;
    // Must follow the tile clamps, since the highest valid row depends on the corrected m_TilesY.
    m_RowIndex = m_RowIndex < 0 ? 0 : std::min(m_RowIndex, m_TilesY - 1);
    const float scalar = m_FrameOverTime.GetScalar();
    m_FrameOverTime.SetScalar(scalar < 0.0f ? 0.0f : std::min(scalar, 1.0f));
}

bool UVModule::Sanitize()
{
    bool replaced = m_FrameOverTime.Sanitize(1.0f);
    if (!std::isfinite(m_Cycles))
    {
        m_Cycles = 1.0f;
        replaced = true;
    }
    return replaced;
}

void RotationModule::UpdateProcedural(ParticleSystemParticles& ps) const
{
    MinMaxCurveIntegral integral;
    integral.Prepare(m_Curve, m_Curve.IsOptimized(), false);
    const std::size_t count = ps.array_size();
    for (std::size_t i = 0; i < count; ++i)
    {
        const float r = XorShiftRandom::GetFloatForSeed(ps.randomSeed[i], kRotationModuleSeedOffset);
        // The integral runs over normalised age, so the lifetime scales it back to seconds. A
        // constant speed of 2 at half of a lifetime of 4 gives 1 × 4 = 4. The seed offset is the
        // one Update uses, so both follow the same random pick.
        ps.rotation[i] += ps.startLifetime[i] * integral.Evaluate(GetNormalisedAge(ps, i), r);
    }
}
