/*
 * Evaluates curves and gradients that can span a minimum and a maximum, and integrates the curves
 * once or twice over time 0 to 1, with ranges for the results. Curves of up to three keys can
 * become a two-segment polynomial; others use a general piecewise polynomial for integrals and the
 * curve itself for plain values. Cubic coefficients run from the highest power down, in time
 * measured from their segment's start. Build a polynomial, integrate it in place once, then call
 * the evaluator of the same order. The scale is baked into the coefficients, so a changed scalar
 * or mode needs a rebuild.
 */
#include "Runtime/Particles/ParticleSystemCurves.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    void SetDefaultKeys(AnimationCurve& curve, float value)
    {
        const Keyframe keys[2] = {Keyframe(0.0f, value), Keyframe(1.0f, value)};
        curve.Assign(keys, keys + 2);
    }

    // The cubic of one segment between keys lhs and rhs in local time from key lhs.
    void SegmentCoefficients(const AnimationCurve& curve, int lhs, int rhs, float out[4])
    {
        AnimationCurve::Cache cache;
        curve.CalculateCacheData(cache, lhs, rhs, 0.0f);
        for (int i = 0; i < 4; ++i)
            out[i] = cache.coeff[i];
    }

    float EvaluateCubic(const float c[4], float t) { return ((c[0] * t + c[1]) * t + c[2]) * t + c[3]; }

    bool KeyIsFinite(const Keyframe& key)
    {
        // Infinite slopes are steps; only NaN slopes are broken.
        return std::isfinite(key.time) && std::isfinite(key.value) && !std::isnan(key.inSlope) && !std::isnan(key.outSlope);
    }

    // Widens [lo, hi] to take in v. The integral ranges start from 0, 0 because an integral is 0
    // at time 0, while GetAnimationCurveRange starts from inverted infinities so that the first
    // key sets both ends.
    void AddToRange(float v, float& lo, float& hi)
    {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

// Fits the curve into two cubics that meet at split, with scale multiplied in. More than three
// keys, or end keys more than 0.0001 away from 0 and 1, return false before poly is written. A
// curve without keys succeeds and gives zero everywhere.
bool BuildOptimizedCurve(OptimizedPolynomialCurve& poly, const AnimationCurve& curve, float scale)
{
    const int keyCount = curve.GetKeyCount();
    if (keyCount > 3)
        return false;
    if (keyCount >= 2)
    {
        if (std::fabs(curve.GetKey(0).time) > 0.0001f || std::fabs(curve.GetKey(keyCount - 1).time - 1.0f) > 0.0001f)
            return false;
    }
    for (auto& segment : poly.segments)
        std::fill(segment, segment + 4, 0.0f);
    poly.split = 1.0f;
    poly.integralAtSplit = 0.0f;
    if (keyCount == 1)
    {
        poly.segments[0][3] = poly.segments[1][3] = curve.GetKey(0).value;
    }
    else if (keyCount >= 2)
    {
        // With two keys the single cubic is copied into the second segment and split stays 1, so
        // times up to 1 use segment 0 alone. With three keys each segment gets its own cubic and
        // split moves to the middle key.
        for (int i = 0; i < 2; ++i)
        {
            if (i + 1 < keyCount)
                SegmentCoefficients(curve, i, i + 1, poly.segments[i]);
            else
                std::copy(poly.segments[0], poly.segments[0] + 4, poly.segments[1]);
        }
        if (keyCount == 3)
            poly.split = curve.GetKey(1).time;
    }
    for (auto& segment : poly.segments)
        for (float& c : segment)
            c *= scale;
    return true;
}

// Divides each coefficient by its new power but leaves out the extra factor t, which
// OptimizedEvaluateIntegrated multiplies back in. That keeps four coefficients per segment: a
// constant 2 stays 2 here and evaluates to 2 * t. A second call on the same polynomial would
// divide again.
void OptimizedIntegrate(OptimizedPolynomialCurve& poly)
{
    for (auto& c : poly.segments)
    {
        c[0] = c[0] / 4.0f;
        c[1] = c[1] / 3.0f;
        c[2] = c[2] / 2.0f;
    }
}

// Prepares the second integral, leaving out a factor t * t that the evaluator restores. The
// divisors are the products of the two new powers: 4 * 5, 3 * 4, 2 * 3 and 1 * 2.
void OptimizedDoubleIntegrate(OptimizedPolynomialCurve& poly)
{
    // First integral of segment 0 at split, before the coefficients change.
    const float* s = poly.segments[0];
    const float x = poly.split;
    poly.integralAtSplit = (((s[0] / 4.0f * x + s[1] / 3.0f) * x + s[2] / 2.0f) * x + s[3]) * x;
    for (auto& c : poly.segments)
    {
        c[0] = c[0] / 20.0f;
        c[1] = c[1] / 12.0f;
        c[2] = c[2] / 6.0f;
        c[3] = c[3] / 2.0f;
    }
}

// Adds the area of segment 0 up to split to the area of segment 1 after it. Before split t1 is 0
// and the second term vanishes; after it t0 stays at split, so the first term is the whole area of
// segment 0.
float OptimizedEvaluateIntegrated(const OptimizedPolynomialCurve& poly, float t)
{
    const float t0 = std::min(t, poly.split);
    const float t1 = std::max(t - poly.split, 0.0f);
    return EvaluateCubic(poly.segments[0], t0) * t0 + EvaluateCubic(poly.segments[1], t1) * t1;
}

// Past split the first integral does not restart from zero: its value there, integralAtSplit,
// keeps adding at a constant rate, hence the last term. Without it the result would be too low by
// integralAtSplit * t1.
float OptimizedEvaluateDoubleIntegrated(const OptimizedPolynomialCurve& poly, float t)
{
    const float t0 = std::min(t, poly.split);
    const float t1 = std::max(t - poly.split, 0.0f);
    return EvaluateCubic(poly.segments[0], t0) * t0 * t0 + EvaluateCubic(poly.segments[1], t1) * t1 * t1 + poly.integralAtSplit * t1;
}

// Needs both forms of the same curve: integrated supplies the values, plain supplies the
// derivative whose roots mark the turning points. The range includes 0, the value at time 0.
void OptimizedIntegratedRange(const OptimizedPolynomialCurve& integrated, const OptimizedPolynomialCurve& plain, float& outMin, float& outMax)
{
    float lo = 0.0f, hi = 0.0f;
    AddToRange(OptimizedEvaluateIntegrated(integrated, std::min(integrated.split, 1.0f)), lo, hi);
    AddToRange(OptimizedEvaluateIntegrated(integrated, 1.0f), lo, hi);
    // Extrema of the integral lie where the plain cubic (its derivative) is zero.
    const float segmentStart[2] = {0.0f, integrated.split};
    // Roots come in segment-local time, so they are checked against the segment's length and
    // shifted by its start before evaluation. When split is 1 the second length is 0 and no root
    // passes.
    const float segmentLength[2] = {std::min(integrated.split, 1.0f), std::max(1.0f - integrated.split, 0.0f)};
    for (int s = 0; s < 2; ++s)
    {
        const float* c = plain.segments[s];
        double roots[3];
        const int count = SolveCubic(c[0], c[1], c[2], c[3], roots);
        for (int i = 0; i < count; ++i)
            if (roots[i] > 0.0 && roots[i] < segmentLength[s])
                AddToRange(OptimizedEvaluateIntegrated(integrated, segmentStart[s] + float(roots[i])), lo, hi);
    }
    outMin = lo;
    outMax = hi;
}

// Samples 20 steps of 0.05 up to time 1 instead of solving for extrema, so a peak between two
// samples can lie slightly outside the returned range.
void OptimizedDoubleIntegratedRange(const OptimizedPolynomialCurve& poly, float& outMin, float& outMax)
{
    float lo = 0.0f, hi = 0.0f;
    for (int i = 1; i <= 20; ++i)
        AddToRange(OptimizedEvaluateDoubleIntegrated(poly, float(i) * 0.05f), lo, hi);
    outMin = lo;
    outMax = hi;
}

// Writes the real roots of a·x³ + b·x² + c·x + d and returns how many entries of roots are valid;
// the rest stay unwritten. Tiny leading coefficients drop to the quadratic or linear case, which
// avoids dividing by nearly zero. Equal roots may be listed twice, the order is not sorted, and a
// constant returns 0 even when it is zero everywhere.
int SolveCubic(double a, double b, double c, double d, double roots[3])
{
    if (std::fabs(a) >= 0.0001)
    {
        const double b3 = b / (3.0 * a);
        const double ca = c / a;
        const double da = d / a;
        const double p = ca / 3.0 - b3 * b3;
        const double q = b3 * b3 * b3 - ca * b3 / 2.0 + da / 2.0;
        const double disc = p * p * p + q * q;
        double x;
        if (disc >= 0.0)
        {
            // y³ + 3p·y + 2q = 0 with x = y - b/(3a); u = 0 only when p = 0, leaving y³ = -2q.
            const double u = std::cbrt(std::sqrt(disc) - q);
            x = u == 0.0 ? std::cbrt(-2.0 * q) - b3 : -b3 - p / u + u;
        }
        else
        {
            // Three distinct real roots: p is negative here, m is sqrt(-p) and m - p / m is twice
            // that. For x³ - 6x² + 11x - 6, p = -1/3 and q = 0, so y = 1.1547 * cos(30°) = 1 and x
            // = 1 + 2 = 3. The clamp keeps rounding from pushing acos out of its domain.
            const double r = std::sqrt(-p * p * p);
            const double m = std::cbrt(r);
            x = (m - p / m) * std::cos(std::acos(std::clamp(-q / r, -1.0, 1.0)) / 3.0) - b3;
        }
        int n = 0;
        roots[n++] = x;
        // Deflate: a·x² + e·x + g is what remains.
        const double e = x * a + b;
        // Continuing that example with x = 3: e = -3, g = 2 and qd = 1, which gives the remaining
        // roots 2 and 1. A negative qd means the other two roots are complex, and x is returned
        // alone.
        const double g = x * b + c + x * a * x;
        const double qd = e * e - 4.0 * a * g;
        if (qd >= 0.0)
        {
            const double s = std::sqrt(qd);
            roots[n++] = (s - e) / (2.0 * a);
            roots[n++] = (-e - s) / (2.0 * a);
        }
        return n;
    }
    if (std::fabs(b) < 0.00001)
    {
        if (std::fabs(c) > 0.00001)
        {
            roots[0] = -d / c;
            return 1;
        }
        return 0;
    }
    const double qd = c * c - 4.0 * b * d;
    if (qd < 0.0)
        return 0;
    const double s = std::sqrt(qd);
    roots[0] = (-c + s) / (2.0 * b);
    roots[1] = (-c - s) / (2.0 * b);
    return 2;
}

MinMaxCurve::MinMaxCurve() : scalar(1.0f), minMaxState(kMinMaxScalar), isOptimized(false)
{
    SetDefaultKeys(maxCurve, 1.0f);
    SetDefaultKeys(minCurve, 0.0f);
    BuildOptimizedCurve(polyMax, maxCurve, 1.0f);
    BuildOptimizedCurve(polyMin, minCurve, 1.0f);
}

// Here t is the time on the curve and r the blend between minimum (0) and maximum (1). In the
// plain scalar mode neither matters.
float MinMaxCurve::Evaluate(float t, float r) const
{
    switch (minMaxState)
    {
        // The two scalars are stored as the first key of each curve, relative to scalar. With
        // scalar 2, keys 0.5 and 1 and r = 0.25 the result is 0.75 * 2 * 0.5 + 0.25 * 2 * 1 =
        // 1.25.
        case kMinMaxTwoScalars:
        {
            const float lo = minCurve.GetKeyCount() > 0 ? minCurve.GetKey(0).value : 0.0f;
            const float hi = maxCurve.GetKeyCount() > 0 ? maxCurve.GetKey(0).value : 0.0f;
            return (1.0f - r) * scalar * lo + r * scalar * hi;
        }
        case kMinMaxCurve:
        case kMinMaxTwoCurves:
            // The polynomials already contain scalar, so it is not applied again. In single-curve
            // mode BuildCurves fills both from maxCurve, and the blend gives the same value for
            // every r.
            if (isOptimized)
                return (1.0f - r) * polyMin.Evaluate(t) + r * polyMax.Evaluate(t);
            {
                const float v = maxCurve.Evaluate(t) * scalar;
                if (minMaxState == kMinMaxTwoCurves)
                    return r * v + (1.0f - r) * minCurve.Evaluate(t) * scalar;
                return v;
            }
        default:
            return scalar;
    }
}

// Refreshes the polynomials from the keys, scalar and mode; run it after any of them changes.
// isOptimized ends up true only when both polynomials could be built, so a stale one left by a
// failed build is not evaluated.
void MinMaxCurve::BuildCurves()
{
    isOptimized = BuildOptimizedCurve(polyMax, maxCurve, scalar);
    if (isOptimized)
    {
        const bool twoCurves = minMaxState == kMinMaxTwoCurves || minMaxState == kMinMaxTwoScalars;
        isOptimized = BuildOptimizedCurve(polyMin, twoCurves ? minCurve : maxCurve, scalar);
    }
}

// Finds the exact extremes from the key values and the points inside each segment where the slope
// is zero. Returns false for a curve without keys and leaves the outputs unwritten.
bool GetAnimationCurveRange(const AnimationCurve& curve, float& outMin, float& outMax)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return false;
    float lo = std::numeric_limits<float>::infinity();
    float hi = -std::numeric_limits<float>::infinity();
    for (int i = 0; i < n; ++i)
        AddToRange(curve.GetKey(i).value, lo, hi);
    for (int i = 0; i + 1 < n; ++i)
    {
        float c[4];
        SegmentCoefficients(curve, i, i + 1, c);
        const float span = curve.GetKey(i + 1).time - curve.GetKey(i).time;
        // Coefficients of the derivative, 3·c0·t² + 2·c1·t + c2. For the segment -4t² + 4t with
        // both keys at 0, a3 is 0, b2 is -8 and c1 is 4: the root 0.5 adds the peak value 1, which
        // the keys alone would miss.
        const float a3 = 3.0f * c[0], b2 = 2.0f * c[1], c1 = c[2];
        float roots[2];
        int count = 0;
        if (std::fabs(a3) < 0.00001f)
        {
            if (std::fabs(b2) > 0.00001f)
                roots[count++] = -c1 / b2;
        }
        else
        {
            const float disc = b2 * b2 - 4.0f * a3 * c1;
            if (disc >= 0.0f)
            {
                const float s = std::sqrt(disc);
                roots[count++] = (-b2 + s) / (2.0f * a3);
                roots[count++] = (-b2 - s) / (2.0f * a3);
            }
        }
        for (int r = 0; r < count; ++r)
            if (roots[r] >= 0.0f && roots[r] < span)
                AddToRange(EvaluateCubic(c, roots[r]), lo, hi);
    }
    outMin = lo;
    outMax = hi;
    return true;
}

// Bounds Evaluate over curve time and blend. A curve without keys counts as 0, matching the
// two-scalar case there.
void MinMaxCurve::GetRange(float& outMin, float& outMax) const
{
    if (minMaxState == kMinMaxScalar)
    {
        outMin = outMax = scalar;
        return;
    }
    float lo = 0.0f, hi = 0.0f;
    bool any = false;
    auto add = [&](const AnimationCurve& curve) {
        float a, b;
        if (!GetAnimationCurveRange(curve, a, b))
        {
            a = b = 0.0f;
        }
        if (!any)
        {
            lo = a;
            hi = b;
            any = true;
        }
        else
        {
            lo = std::min(lo, a);
            hi = std::max(hi, b);
        }
    };
    add(maxCurve);
    if (minMaxState == kMinMaxTwoCurves || minMaxState == kMinMaxTwoScalars)
        add(minCurve);
    // A negative scalar swaps the ends, so they are ordered again: a curve range of 0.5 to 1 with
    // scalar -2 gives -1 and -2, returned as -2 to -1.
    const float a = lo * scalar, b = hi * scalar;
    outMin = std::min(a, b);
    outMax = std::max(a, b);
}

// Tells whether the curves in use need at most eight segments in the form BuildPolynomialCurve
// makes.
bool MinMaxCurve::IsIntegrable() const
{
    auto fits = [](const AnimationCurve& curve) {
        const int n = curve.GetKeyCount();
        if (n == 0)
            return true;
        // n keys give n - 1 cubics, plus a flat piece before a first key that is not at 0 and one
        // after a last key that is not at 1. Nine keys from 0 to 1 need 8 and fit; eight keys from
        // 0.1 to 0.9 need 9 and do not.
        const int segments = n + (curve.GetKey(n - 1).time != 1.0f ? 1 : 0) - (curve.GetKey(0).time == 0.0f ? 1 : 0);
        return segments < 9;
    };
    if (minMaxState == kMinMaxTwoCurves || minMaxState == kMinMaxTwoScalars)
        return fits(maxCurve) && fits(minCurve);
    return fits(maxCurve);
}

// Replaces non-finite data and returns whether anything was replaced. One bad key discards its
// whole curve for the flat default the constructor uses.
bool MinMaxCurve::Sanitize(float defaultScalar)
{
    bool replaced = false;
    if (!std::isfinite(scalar))
    {
        scalar = defaultScalar;
        replaced = true;
    }
    auto check = [&](AnimationCurve& curve, float defaultValue) {
        for (int i = 0; i < curve.GetKeyCount(); ++i)
            if (!KeyIsFinite(curve.GetKey(i)))
            {
                SetDefaultKeys(curve, defaultValue);
                replaced = true;
                return;
            }
    };
    check(maxCurve, 1.0f);
    check(minCurve, 0.0f);
    if (minMaxState < kMinMaxScalar || minMaxState > kMinMaxTwoScalars)
    {
        minMaxState = kMinMaxScalar;
        replaced = true;
    }
    // Runs even when nothing was replaced, and after the mode check because BuildCurves picks its
    // second curve by mode.
    BuildCurves();
    return replaced;
}

MinMaxGradient::MinMaxGradient()
    : minColor(255, 255, 255, 255), maxColor(255, 255, 255, 255), minMaxState(kMinMaxGradientColor)
{
}

// Blends in integers with b from 0 to 255 over a divisor of 256, rounding down. Going from 0 to
// 255 with b = 255 gives 65025 >> 8 = 254, so the upper end is not quite reached, while going from
// 255 to 0 does arrive at 0.
ColorRGBA BlendColorRGBA(ColorRGBA lo, ColorRGBA hi, std::uint32_t b)
{
    auto channel = [b](int l, int h) { return std::uint8_t(l + ((int(b) * (h - l)) >> 8)); };
    ColorRGBA out;
    out.r = channel(lo.r, hi.r);
    out.g = channel(lo.g, hi.g);
    out.b = channel(lo.b, hi.b);
    // Alpha subtracts a difference rounded up, which equals adding one rounded down, so it matches
    // the colour channels.
    out.a = std::uint8_t(int(lo.a) - ((int(b) * (int(lo.a) - int(hi.a)) + 255) >> 8));
    return out;
}

ColorRGBA MinMaxGradient::Evaluate(float t, std::uint32_t blend) const
{
    // Only the low eight bits select the blend, so a wider random value can be passed in directly.
    blend &= 0xFFu;
    switch (minMaxState)
    {
        case kMinMaxGradientGradient: return maxGradient.Evaluate(t);
        case kMinMaxGradientTwoColors: return BlendColorRGBA(minColor, maxColor, blend);
        case kMinMaxGradientTwoGradients: return BlendColorRGBA(minGradient.Evaluate(t), maxGradient.Evaluate(t), blend);
        default: return maxColor;
    }
}

// minOut is written only in the two-gradient mode; in the others it keeps whatever the caller had
// in it.
void MinMaxGradient::InitializeOptimized(OptimizedGradient& maxOut, OptimizedGradient& minOut) const
{
    maxGradient.BuildOptimizedGradient(maxOut);
    if (minMaxState == kMinMaxGradientTwoGradients)
        minGradient.BuildOptimizedGradient(minOut);
}

namespace
{
    void ConstantSegment(float out[4], float value)
    {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = value;
    }

    // Integral of a cubic (highest power first) from 0 to x.
    float CubicIntegral(const float c[4], float x) { return (((c[0] / 4.0f * x + c[1] / 3.0f) * x + c[2] / 2.0f) * x + c[3]) * x; }
    float CubicDoubleIntegral(const float c[4], float x)
    {
        return (((c[0] / 20.0f * x + c[1] / 12.0f) * x + c[2] / 6.0f) * x + c[3] / 2.0f) * x * x;
    }

    // times[i] is the end of segment i, so the first end at or after t names the segment, and a
    // time exactly on a boundary belongs to the earlier one. u receives the time since that
    // segment's start. Returns -1 with u unset when t lies past the last end.
    int PolynomialSegmentAt(const PolynomialCurve& poly, float t, float& u)
    {
        float start = 0.0f;
        for (int i = 0; i < poly.segmentCount; ++i)
        {
            if (poly.times[i] >= t)
            {
                u = t - start;
                return i;
            }
            start = poly.times[i];
        }
        return -1;
    }

    template<class Evaluate>
    void SampledRange(const PolynomialCurve& poly, Evaluate evaluate, float& outMin, float& outMax)
    {
        float lo = 0.0f, hi = 0.0f;
        for (int i = 1; i <= 20; ++i)
            AddToRange(evaluate(poly, float(i) * 0.05f), lo, hi);
        // Segment ends are added because they can fall between the 0.05 steps. The test leaves out
        // the last end, 1.01, which lies beyond the curve's time.
        for (int i = 0; i < poly.segmentCount; ++i)
            if (poly.times[i] <= 1.0f)
                AddToRange(evaluate(poly, poly.times[i]), lo, hi);
        outMin = lo;
        outMax = hi;
    }
}

void BuildPolynomialCurve(PolynomialCurve& poly, const AnimationCurve& curve, float scale)
{
    std::memset(&poly, 0, sizeof(poly));
    poly.segmentCount = 1;
    poly.times[0] = 1.01f;
    const int keyCount = curve.GetKeyCount();
    if (keyCount == 0)
        return;
    if (keyCount == 1)
    {
        poly.segments[0][3] = scale * curve.GetKey(0).value;
        return;
    }
    int segment = 0;
    if (curve.GetKey(0).time != 0.0f)
    {
        ConstantSegment(poly.segments[segment], curve.GetKey(0).value);
        poly.times[segment++] = curve.GetKey(0).time;
    }
    for (int i = 0; i + 1 < keyCount && segment < PolynomialCurve::kMaxSegments; ++i)
    {
        SegmentCoefficients(curve, i, i + 1, poly.segments[segment]);
        poly.times[segment++] = curve.GetKey(i + 1).time;
    }
    if (curve.GetKey(keyCount - 1).time != 1.0f && segment < PolynomialCurve::kMaxSegments)
    {
        ConstantSegment(poly.segments[segment], curve.GetKey(keyCount - 1).value);
        poly.times[segment++] = 1.0f;
    }
    // The last end is pushed slightly past 1 so that t = 1, even with some rounding error, still
    // finds a segment.
    poly.times[segment - 1] = 1.01f;
    poly.segmentCount = segment;
    // The flat pieces were stored unscaled, so one pass here scales every segment alike; the
    // single-key path above returned early with scale already applied.
    for (int s = 0; s < segment; ++s)
        for (float& c : poly.segments[s])
            c *= scale;
}

namespace
{
    // Stores the first and second integral from time 0 to the start of each segment, so evaluation
    // needs just one segment. It reads the plain coefficients and must therefore run before they
    // are divided.
    void FillIntegrationCaches(PolynomialCurve& poly)
    {
        poly.integrationCache[0] = 0.0f;
        poly.doubleIntegrationCache[0] = 0.0f;
        float start = 0.0f;
        for (int i = 1; i < poly.segmentCount; ++i)
        {
            const float length = poly.times[i - 1] - start;
            poly.integrationCache[i] = poly.integrationCache[i - 1] + CubicIntegral(poly.segments[i - 1], length);
            // Over the segment the first integral's earlier value adds length times itself, and
            // the segment adds its own double integral. For a constant 2 and a first end of 0.5
            // the caches at segment 1 become 1 and 0.25.
            poly.doubleIntegrationCache[i] = poly.doubleIntegrationCache[i - 1] + poly.integrationCache[i - 1] * length +
                                             CubicDoubleIntegral(poly.segments[i - 1], length);
            start = poly.times[i - 1];
        }
    }
}

void PolynomialIntegrate(PolynomialCurve& poly)
{
    FillIntegrationCaches(poly);
    for (int i = 0; i < poly.segmentCount; ++i)
    {
        float* c = poly.segments[i];
        c[0] /= 4.0f;
        c[1] /= 3.0f;
        c[2] /= 2.0f;
    }
}

void PolynomialDoubleIntegrate(PolynomialCurve& poly)
{
    FillIntegrationCaches(poly);
    for (int i = 0; i < poly.segmentCount; ++i)
    {
        float* c = poly.segments[i];
        c[0] /= 20.0f;
        c[1] /= 12.0f;
        c[2] /= 6.0f;
        c[3] /= 2.0f;
    }
}

float PolynomialEvaluateIntegrated(const PolynomialCurve& poly, float t)
{
    float u = 0.0f;
    const int i = PolynomialSegmentAt(poly, t, u);
    if (i < 0)
        return 1.0f;
    const float* c = poly.segments[i];
    return poly.integrationCache[i] + u * (c[3] + u * (c[2] + u * (c[1] + u * c[0])));
}

// Adds the stored second integral, the stored first integral carried on for u, and the segment's
// own part. With the constant 2 split at 0.5 and t = 0.8: 0.25 + 1 * 0.3 + 0.09 * 1 = 0.64, which
// is 0.8².
float PolynomialEvaluateDoubleIntegrated(const PolynomialCurve& poly, float t)
{
    float u = 0.0f;
    const int i = PolynomialSegmentAt(poly, t, u);
    if (i < 0)
        return 1.0f;
    const float* c = poly.segments[i];
    return poly.doubleIntegrationCache[i] + poly.integrationCache[i] * u + u * u * (c[3] + u * (c[2] + u * (c[1] + u * c[0])));
}

void PolynomialIntegratedRange(const PolynomialCurve& poly, float& outMin, float& outMax)
{
    SampledRange(poly, &PolynomialEvaluateIntegrated, outMin, outMax);
}

void PolynomialDoubleIntegratedRange(const PolynomialCurve& poly, float& outMin, float& outMax)
{
    SampledRange(poly, &PolynomialEvaluateDoubleIntegrated, outMin, outMax);
}

// Sets up both ends of the blend for one kind of integral. With useOptimized the curve's own
// polynomials are copied, so BuildCurves must have succeeded on its current values; otherwise new
// ones are built from the keys and scalar.
void MinMaxCurveIntegral::Prepare(const MinMaxCurve& curve, bool useOptimized, bool doubleIntegral)
{
    m_Optimized = useOptimized;
    m_Double = doubleIntegral;
    if (useOptimized)
    {
        // The plain copies are taken before integration because the single-integral range still
        // needs the underived cubics to find its turning points.
        m_PlainMin = m_OptimizedMin = curve.GetPolyMin();
        m_PlainMax = m_OptimizedMax = curve.GetPolyMax();
        if (doubleIntegral)
        {
            OptimizedDoubleIntegrate(m_OptimizedMin);
            OptimizedDoubleIntegrate(m_OptimizedMax);
        }
        else
        {
            OptimizedIntegrate(m_OptimizedMin);
            OptimizedIntegrate(m_OptimizedMax);
        }
        return;
    }
    const int mode = curve.GetMinMaxState();
    const bool twoCurves = mode == kMinMaxTwoCurves || mode == kMinMaxTwoScalars;
    BuildPolynomialCurve(m_PolyMax, curve.GetMaxCurve(), curve.GetScalar());
    // A single curve serves as its own minimum, so Evaluate needs no separate case for it.
    BuildPolynomialCurve(m_PolyMin, twoCurves ? curve.GetMinCurve() : curve.GetMaxCurve(), curve.GetScalar());
    if (doubleIntegral)
    {
        PolynomialDoubleIntegrate(m_PolyMin);
        PolynomialDoubleIntegrate(m_PolyMax);
    }
    else
    {
        PolynomialIntegrate(m_PolyMin);
        PolynomialIntegrate(m_PolyMax);
    }
}

float MinMaxCurveIntegral::Evaluate(float t, float r) const
{
    float lo, hi;
    if (m_Optimized)
    {
        lo = m_Double ? OptimizedEvaluateDoubleIntegrated(m_OptimizedMin, t) : OptimizedEvaluateIntegrated(m_OptimizedMin, t);
        hi = m_Double ? OptimizedEvaluateDoubleIntegrated(m_OptimizedMax, t) : OptimizedEvaluateIntegrated(m_OptimizedMax, t);
    }
    else
    {
        lo = m_Double ? PolynomialEvaluateDoubleIntegrated(m_PolyMin, t) : PolynomialEvaluateIntegrated(m_PolyMin, t);
        hi = m_Double ? PolynomialEvaluateDoubleIntegrated(m_PolyMax, t) : PolynomialEvaluateIntegrated(m_PolyMax, t);
    }
    // Integration is linear, so blending the two integrals equals integrating the blended curve,
    // as long as r stays fixed for the whole span.
    return (1.0f - r) * lo + r * hi;
}

void MinMaxCurveIntegral::GetRange(float& outMin, float& outMax) const
{
    float lo0, hi0, lo1, hi1;
    if (m_Optimized)
    {
        if (m_Double)
        {
            OptimizedDoubleIntegratedRange(m_OptimizedMin, lo0, hi0);
            OptimizedDoubleIntegratedRange(m_OptimizedMax, lo1, hi1);
        }
        else
        {
            OptimizedIntegratedRange(m_OptimizedMin, m_PlainMin, lo0, hi0);
            OptimizedIntegratedRange(m_OptimizedMax, m_PlainMax, lo1, hi1);
        }
    }
    else if (m_Double)
    {
        PolynomialDoubleIntegratedRange(m_PolyMin, lo0, hi0);
        PolynomialDoubleIntegratedRange(m_PolyMax, lo1, hi1);
    }
    else
    {
        PolynomialIntegratedRange(m_PolyMin, lo0, hi0);
        PolynomialIntegratedRange(m_PolyMax, lo1, hi1);
    }
    // Blends with r from 0 to 1 lie between the two ends, so the union of both ranges covers them.
    outMin = std::min(lo0, lo1);
    outMax = std::max(hi0, hi1);
}
