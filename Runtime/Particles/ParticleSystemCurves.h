#pragma once
// Parameters of particle modules that are a constant or a function of normalised time (0 at a
// particle's birth or the start of a loop, 1 at its end), optionally randomised per particle
// between two bounds: MinMaxCurve for scalars, MinMaxGradient for colours.
//
// A MinMaxCurve keeps, next to its stored curves, a cached two-segment cubic form of each
// (OptimizedPolynomialCurve) so that the per-particle loops evaluate with Horner's rule instead
// of searching keys; the cache applies to curves of up to three keys spanning 0..1, and
// isOptimized says whether it does. The integrated forms of the cache give closed-form motion
// (velocity and force over a lifetime) and bounds.
//
// The cached forms are rebuilt by BuildCurves after every read and every setter; evaluation
// only reads them, so one curve may be evaluated from one job at a time (the curve's system's).

#include <cstdint>

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"

// Two cubic segments, coefficients highest power first, segment 1 in time past split.
struct OptimizedPolynomialCurve
{
    float segments[2][4];
    float split;
    float integralAtSplit;

    float Evaluate(float t) const
    {
        const float* c = segments[0];
        if (t > split)
        {
            c = segments[1];
            t -= split;
        }
        return ((c[0] * t + c[1]) * t + c[2]) * t + c[3];
    }
};

// Builds the two-segment form of curve × scale. False (poly untouched) when the curve does not
// fit: more than three keys, or a first key not at 0 or last key not at 1 (within 0.0001).
bool BuildOptimizedCurve(OptimizedPolynomialCurve& poly, const AnimationCurve& curve, float scale);
// Turns each segment into its integral (no constant term).
void OptimizedIntegrate(OptimizedPolynomialCurve& poly);
// Turns each segment into its double integral and records the first integral at split.
void OptimizedDoubleIntegrate(OptimizedPolynomialCurve& poly);
float OptimizedEvaluateIntegrated(const OptimizedPolynomialCurve& poly, float t);
float OptimizedEvaluateDoubleIntegrated(const OptimizedPolynomialCurve& poly, float t);
// (min, max) over [0, 1] of the integrated form (from 0 at t = 0): segment ends and the roots of
// the derivative inside each segment.
void OptimizedIntegratedRange(const OptimizedPolynomialCurve& integrated, const OptimizedPolynomialCurve& plain, float& outMin, float& outMax);
// (min, max) over [0, 1] of the double-integrated form, sampled at 0.05 steps.
void OptimizedDoubleIntegratedRange(const OptimizedPolynomialCurve& poly, float& outMin, float& outMax);

// Real roots of a·x³ + b·x² + c·x + d in double precision; returns how many were written (0..3).
int SolveCubic(double a, double b, double c, double d, double roots[3]);

enum MinMaxCurveState
{
    kMinMaxScalar = 0,
    kMinMaxCurve = 1,
    kMinMaxTwoCurves = 2,
    kMinMaxTwoScalars = 3
};

class MinMaxCurve
{
public:
    MinMaxCurve();

    // Value at normalised time t with the random blend r in [0, 1].
    float Evaluate(float t, float r) const;
    // Value at t with r = 1 (the upper curve or constant).
    float Evaluate(float t) const { return Evaluate(t, 1.0f); }
    // Smallest and largest value the parameter can take, ordered after scaling by the scalar; a
    // curve without keys contributes 0.
    void GetRange(float& outMin, float& outMax) const;
    void BuildCurves();
    bool IsIntegrable() const;

    float GetScalar() const { return scalar; }
    void SetScalar(float value)
    {
        scalar = value;
        BuildCurves();
    }
    int GetMinMaxState() const { return minMaxState; }
    void SetMinMaxState(int state)
    {
        minMaxState = std::int16_t(state);
        BuildCurves();
    }
    AnimationCurve& GetMaxCurve() { return maxCurve; }
    AnimationCurve& GetMinCurve() { return minCurve; }
    const AnimationCurve& GetMaxCurve() const { return maxCurve; }
    const AnimationCurve& GetMinCurve() const { return minCurve; }
    bool IsOptimized() const { return isOptimized; }
    const OptimizedPolynomialCurve& GetPolyMax() const { return polyMax; }
    const OptimizedPolynomialCurve& GetPolyMin() const { return polyMin; }

    // Replaces non-finite values with the defaults (scalar 1, the default curves); true when
    // something was replaced. Infinite slopes keep their step meaning.
    bool Sanitize(float defaultScalar);

    static const char* GetTypeString() { return "MinMaxCurve"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scalar, "scalar");
        transfer.Transfer(maxCurve, "maxCurve");
        transfer.Transfer(minCurve, "minCurve");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
            BuildCurves();
    }

private:
    OptimizedPolynomialCurve polyMax;
    OptimizedPolynomialCurve polyMin;
    float scalar;
    std::int16_t minMaxState;
    bool isOptimized;
    AnimationCurve maxCurve;
    AnimationCurve minCurve;
};

// Range of an animation curve's values: keys and the extrema inside each segment. False for a
// curve without keys (outMin, outMax untouched).
bool GetAnimationCurveRange(const AnimationCurve& curve, float& outMin, float& outMax);

enum MinMaxGradientState
{
    kMinMaxGradientColor = 0,
    kMinMaxGradientGradient = 1,
    kMinMaxGradientTwoColors = 2,
    kMinMaxGradientTwoGradients = 3
};

class MinMaxGradient
{
public:
    MinMaxGradient();

    // Colour at t with the 8-bit blend b (0: lower, 255: nearly upper).
    ColorRGBA Evaluate(float t, std::uint32_t blend) const;
    // Optimized forms of maxGradient and, between two gradients, of minGradient.
    void InitializeOptimized(OptimizedGradient& maxOut, OptimizedGradient& minOut) const;

    static const char* GetTypeString() { return "MinMaxGradient"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxGradient, "maxGradient");
        transfer.Transfer(minGradient, "minGradient");
        transfer.Transfer(minColor, "minColor");
        transfer.Transfer(maxColor, "maxColor");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
    }

    GradientNEW maxGradient;
    GradientNEW minGradient;
    ColorRGBA minColor;
    ColorRGBA maxColor;
    std::int16_t minMaxState;
};

// Blend of two colours by b/256: r, g, b rounded down, alpha towards hi rounded up.
ColorRGBA BlendColorRGBA(ColorRGBA lo, ColorRGBA hi, std::uint32_t b);

// The integrable form of a curve: up to eight cubic segments (a leading and a trailing constant
// where the keys do not span 0..1), each in local time from its start, with the integrals at the
// segment starts cached. Used where the two-segment form does not fit (closed-form motion).
struct PolynomialCurve
{
    enum { kMaxSegments = 8 };
    float segments[kMaxSegments][4];
    float integrationCache[kMaxSegments];
    float doubleIntegrationCache[kMaxSegments];
    float times[kMaxSegments];
    std::int32_t segmentCount;
};

void BuildPolynomialCurve(PolynomialCurve& poly, const AnimationCurve& curve, float scale);
void PolynomialIntegrate(PolynomialCurve& poly);
void PolynomialDoubleIntegrate(PolynomialCurve& poly);
float PolynomialEvaluateIntegrated(const PolynomialCurve& poly, float t);
float PolynomialEvaluateDoubleIntegrated(const PolynomialCurve& poly, float t);
// (min, max) over [0, 1] of an integrated form, from 0 at t = 0 (sampled at the segment ends and
// at twenty even steps).
void PolynomialIntegratedRange(const PolynomialCurve& poly, float& outMin, float& outMax);
void PolynomialDoubleIntegratedRange(const PolynomialCurve& poly, float& outMin, float& outMax);

// The integral (or double integral) of a MinMaxCurve over normalised time: its two bounds in the
// two-segment form when optimized, else in the polynomial form, blended by a particle random.
class MinMaxCurveIntegral
{
public:
    void Prepare(const MinMaxCurve& curve, bool useOptimized, bool doubleIntegral);
    float Evaluate(float t, float r) const;
    // Union of the ranges of both bounds over [0, 1].
    void GetRange(float& outMin, float& outMax) const;

private:
    OptimizedPolynomialCurve m_OptimizedMin, m_OptimizedMax, m_PlainMin, m_PlainMax;
    PolynomialCurve m_PolyMin, m_PolyMax;
    bool m_Optimized = true;
    bool m_Double = false;
};
