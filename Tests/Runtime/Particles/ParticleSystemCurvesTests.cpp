/*
 * Checks the curve, gradient and cubic-solver maths of the particle system against hand-computed
 * values, the plain key evaluation or a numeric integration. MakeCurve builds most curves from
 * short key lists, and the tests then read them through the general evaluation and through
 * polynomial forms derived from the same keys. Integration rewrites a polynomial in place, and the
 * result has to be read with the matching integrated evaluator, so the single and the double
 * integral each need their own copy. The tests share no state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Particles/ParticleSystemCurves.h"

namespace
{
    // An empty list is valid input, and the range test uses it to get a curve without keys.
    void SetKeys(AnimationCurve& curve, std::vector<Keyframe> keys) { curve.Assign(keys.begin(), keys.end()); }

    // With the default zero slopes a segment is flat at both ends and passes halfway between its
    // values at its middle, so values 0 and 1 give 0.5 there. Slopes equal to rise over run give a
    // straight line instead, as Key(0, 0, 1, 1) followed by Key(1, 1, 1, 1) does.
    Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
    {
        Keyframe key(time, value);
        key.inSlope = inSlope;
        key.outSlope = outSlope;
        return key;
    }

    // Fills the keys before setting state and scalar, so whatever those setters derive from the
    // keys sees the final ones. Keep that order when adding parameters.
    MinMaxCurve MakeCurve(int state, float scalar, std::vector<Keyframe> maxKeys, std::vector<Keyframe> minKeys = {})
    {
        MinMaxCurve curve;
        SetKeys(curve.GetMaxCurve(), std::move(maxKeys));
        // Without min keys the lower curve stays as constructed, so the two-constant and two-curve
        // states should be given both lists.
        if (!minKeys.empty())
            SetKeys(curve.GetMinCurve(), std::move(minKeys));
        curve.SetMinMaxState(state);
        curve.SetScalar(scalar);
        return curve;
    }

    // One row of the evaluation table: t is the time on the curve and r the blend from the lower
    // curve (0) to the upper (1). Rows in a single-curve or constant state must give the same
    // result whatever r is.
    struct EvaluateCase
    {
        const char* name;
        MinMaxCurve curve;
        float t, r;
        float expected;
        bool optimized;
    };

    TEST(MinMaxCurve, EvaluationTable)
    {
        // The two-constant row ignores t and blends the first keys: 2 + 0.5 * (5 - 2) = 3.5. The
        // row starting at 0.2 samples 0.6, the middle of its only segment, hence 0.5. The
        // two-curve row gives 0 + 0.25 * (2 - 0) = 0.5. Rows marked false still have to evaluate
        // correctly, through the keys.
        const EvaluateCase cases[] = {
            {"constant", MakeCurve(kMinMaxScalar, 4.0f, {Key(0, 1), Key(1, 1)}), 0.3f, 0.2f, 4.0f, true},
            {"two constants from the first keys", MakeCurve(kMinMaxTwoScalars, 1.0f, {Key(0, 5), Key(1, 9)}, {Key(0, 2), Key(1, 7)}), 0.8f, 0.5f, 3.5f, true},
            {"first key not at 0 is not optimized", MakeCurve(kMinMaxCurve, 1.0f, {Key(0.2f, 0), Key(1, 1)}), 0.6f, 1.0f, 0.5f, false},
            {"three keys split at the middle key", MakeCurve(kMinMaxCurve, 1.0f, {Key(0, 0), Key(0.5f, 1), Key(1, 0)}), 0.5f, 0.0f, 1.0f, true},
            {"scalar multiplies a curve", MakeCurve(kMinMaxCurve, 2.0f, {Key(0, 0, 1, 1), Key(1, 1, 1, 1)}), 0.25f, 1.0f, 0.5f, true},
            {"random between two curves", MakeCurve(kMinMaxTwoCurves, 1.0f, {Key(0, 2), Key(1, 2)}, {Key(0, 0), Key(1, 0)}), 0.5f, 0.25f, 0.5f, true},
            {"four keys are searched", MakeCurve(kMinMaxCurve, 1.0f, {Key(0, 0, 1, 1), Key(0.3f, 0.3f, 1, 1), Key(0.6f, 0.6f, 1, 1), Key(1, 1, 1, 1)}), 0.45f, 1.0f, 0.45f, false},
        };
        for (const EvaluateCase& c : cases)
        {
            EXPECT_NEAR(c.curve.Evaluate(c.t, c.r), c.expected, 1e-5f) << c.name;
            EXPECT_EQ(c.curve.IsOptimized(), c.optimized) << c.name;
        }
        // The split is the time of the middle key, and 0.5 is exact in binary, so equality needs
        // no tolerance.
        const MinMaxCurve threeKeys = MakeCurve(kMinMaxCurve, 1.0f, {Key(0, 0), Key(0.5f, 1), Key(1, 0)});
        EXPECT_EQ(threeKeys.GetPolyMax().split, 0.5f);
    }

    // The polynomial already contains the scalar, so only the key side is multiplied by it. For
    // the second curve at t = 0 the key value is 1 and the polynomial must give -2.
    TEST(MinMaxCurve, OptimizedFormMatchesTheKeysAtEveryTime)
    {
        const MinMaxCurve curves[] = {
            MakeCurve(kMinMaxCurve, 1.5f, {Key(0, 0, 0, 3), Key(0.4f, 1, -1, -1), Key(1, 0.2f, 2, 2)}),
            MakeCurve(kMinMaxCurve, -2.0f, {Key(0, 1, 0, -4), Key(1, 0, 1, 1)}),
            MakeCurve(kMinMaxCurve, 1.0f, {Key(0, 3)}),
        };
        for (const MinMaxCurve& curve : curves)
        {
            // Stops here if the form was not built, since the comparison below would then mean
            // nothing.
            ASSERT_TRUE(curve.IsOptimized());
            for (int i = 0; i <= 100; ++i)
            {
                const float t = float(i) / 100.0f;
                EXPECT_NEAR(curve.GetPolyMax().Evaluate(t), curve.GetMaxCurve().Evaluate(t) * curve.GetScalar(), 1e-5f) << "t " << t;
            }
        }
    }

    // A negative scalar turns the largest key value into the smallest result, so the bounds must
    // be ordered after the multiplication: 0..1 times -2 is reported as -2..0, not 0..-2.
    TEST(MinMaxCurve, RangeIsOrderedAfterScalingAndEmptyCurvesGiveZero)
    {
        struct RangeCase
        {
            const char* name;
            MinMaxCurve curve;
            float lo, hi;
        };
        MinMaxCurve empty;
        // Assigns no keys explicitly, so the case does not depend on what a new curve starts with.
        SetKeys(empty.GetMaxCurve(), {});
        empty.SetMinMaxState(kMinMaxCurve);
        // The extremum row is 4t(1 - t): both keys are 0 but the curve reaches 1 at t = 0.5, so
        // looking at key values alone would miss the upper bound.
        const RangeCase cases[] = {
            {"constant-1 curve, scalar -2", MakeCurve(kMinMaxCurve, -2.0f, {Key(0, 1), Key(1, 1)}), -2.0f, -2.0f},
            {"rising curve, negative scalar swaps the ends", MakeCurve(kMinMaxCurve, -2.0f, {Key(0, 0, 1, 1), Key(1, 1, 1, 1)}), -2.0f, 0.0f},
            {"extremum inside a segment", MakeCurve(kMinMaxCurve, 1.0f, {Key(0, 0, 4, 4), Key(1, 0, -4, -4)}), 0.0f, 1.0f},
            {"two constants span both curves", MakeCurve(kMinMaxTwoScalars, 1.0f, {Key(0, 5), Key(1, 5)}, {Key(0, -1), Key(1, -1)}), -1.0f, 5.0f},
            {"empty curve contributes zero", empty, 0.0f, 0.0f},
        };
        for (const RangeCase& c : cases)
        {
            float lo, hi;
            c.curve.GetRange(lo, hi);
            EXPECT_NEAR(lo, c.lo, 1e-5f) << c.name;
            EXPECT_NEAR(hi, c.hi, 1e-5f) << c.name;
            EXPECT_TRUE(std::isfinite(lo) && std::isfinite(hi)) << c.name;
        }
    }

    TEST(MinMaxCurve, NonFiniteValuesTakeTheDefaults)
    {
        // Two separate faults: the scalar is not a number, and neither is the time of the second
        // key.
        MinMaxCurve curve = MakeCurve(kMinMaxCurve, std::nanf(""), {Key(0, 1), Key(std::nanf(""), 2)});
        // Returns true when something had to be repaired; the argument is the scalar to fall back
        // to. The bad key is kept with a repaired time, which is why the count stays 2.
        EXPECT_TRUE(curve.Sanitize(1.0f));
        EXPECT_EQ(curve.GetScalar(), 1.0f);
        EXPECT_EQ(curve.GetMaxCurve().GetKeyCount(), 2);
        EXPECT_TRUE(std::isfinite(curve.Evaluate(0.5f, 1.0f)));
        // An infinite slope is a step, not a fault.
        MinMaxCurve step = MakeCurve(kMinMaxCurve, 1.0f, {Key(0, 1, 0, INFINITY), Key(1, 2, INFINITY, 0)});
        EXPECT_FALSE(step.Sanitize(1.0f));
    }

    // Leading zero coefficients must reduce the problem to a quadratic, a linear equation or no
    // equation, instead of dividing by zero.
    TEST(SolveCubic, OneDoubleAndThreeRoots)
    {
        struct CubicCase
        {
            const char* name;
            double a, b, c, d;
            std::vector<double> roots;
        };
        const CubicCase cases[] = {
            {"three roots (x-1)(x-2)(x-3)", 1, -6, 11, -6, {1, 2, 3}},
            {"double root (x-1)^2(x+2)", 1, 0, -3, 2, {-2, 1}},
            {"one root x^3 + x + 2", 1, 0, 1, 2, {-1}},
            {"quadratic 2x^2 - 8", 0, 2, 0, -8, {-2, 2}},
            {"linear 4x - 2", 0, 0, 4, -2, {0.5}},
            {"constant", 0, 0, 0, 3, {}},
        };
        for (const CubicCase& c : cases)
        {
            double roots[3];
            const int n = SolveCubic(c.a, c.b, c.c, c.d, roots);
            // The count has to be checked before the loop, because the buffer holds three entries
            // and the loop reads n of them.
            ASSERT_LE(n, 3);
            // Puts every returned root back into the polynomial, so a wrong extra root fails as
            // well. How often a double root is listed is left open.
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(((c.a * roots[i] + c.b) * roots[i] + c.c) * roots[i] + c.d, 0.0, 1e-6) << c.name;
            // Looks for the expected roots in any order. The tolerance is wider than for the
            // residual, because near a double root a small residual allows a much larger error in
            // the root.
            for (double expected : c.roots)
                EXPECT_TRUE(std::any_of(roots, roots + n, [&](double r) { return std::fabs(r - expected) < 1e-4; }))
                    << c.name << ": root " << expected << " missing";
            if (c.roots.empty())
            {
                EXPECT_EQ(n, 0) << c.name;
            }
        }
    }

    TEST(OptimizedPolynomialCurve, IntegralsMatchSubSteppedMotion)
    {
        // Velocity v(t) from a curve: the first integral is the distance, the double integral the
        // distance under a force; both against 300 explicit sub-steps over the lifetime.
        const MinMaxCurve curve = MakeCurve(kMinMaxCurve, 3.0f, {Key(0, 0.5f, 0, 2), Key(0.3f, 1, 1, -1), Key(1, -0.5f, 0, 0)});
        ASSERT_TRUE(curve.IsOptimized());
        // Works on a copy: the plain polynomial is still needed below for sampling and for the
        // range.
        OptimizedPolynomialCurve integrated = curve.GetPolyMax();
        OptimizedIntegrate(integrated);
        OptimizedPolynomialCurve doubleIntegrated = curve.GetPolyMax();
        OptimizedDoubleIntegrate(doubleIntegrated);

        const int steps = 300;
        const double h = 1.0 / steps;
        double distance = 0.0, velocity = 0.0, forced = 0.0;
        for (int i = 0; i < steps; ++i)
        {
            // Samples the middle of the step. The key at 0.3 falls on the boundary after 90 of the
            // 300 steps, so no step straddles two segments.
            const float mid = float((i + 0.5) * h);
            const double a = curve.GetPolyMax().Evaluate(mid);
            distance += a * h;
            // Uses the velocity from the start of the step, so it must run before velocity is
            // advanced; swapping the two lines would count this step's acceleration too much.
            forced += velocity * h + 0.5 * a * h * h;
            velocity += a * h;
            const float t = float((i + 1) * h);
            ASSERT_NEAR(OptimizedEvaluateIntegrated(integrated, t), distance, 1e-3) << "t " << t;
            ASSERT_NEAR(OptimizedEvaluateDoubleIntegrated(doubleIntegrated, t), forced, 1e-3) << "t " << t;
        }

        float lo, hi;
        // Takes the unintegrated curve as well, since an integral can only turn around where its
        // integrand changes sign.
        OptimizedIntegratedRange(integrated, curve.GetPolyMax(), lo, hi);
        // The integral is 0 at time 0, so the lower bound can't be above 0.
        EXPECT_LE(lo, 0.0f);
        for (int i = 0; i <= 100; ++i)
        {
            const float v = OptimizedEvaluateIntegrated(integrated, float(i) / 100.0f);
            EXPECT_GE(v, lo - 1e-4f);
            EXPECT_LE(v, hi + 1e-4f);
        }
    }

    // The second argument is a blend factor in 0..255. At 128 red goes from 0 to 127 of 255 and
    // green to 50 of 100; at 0 the lower colour comes back, so alpha is 255.
    TEST(MinMaxGradient, ModesAndBlend)
    {
        MinMaxGradient gradient;
        gradient.minColor = ColorRGBA(0, 0, 0, 255);
        gradient.maxColor = ColorRGBA(255, 100, 50, 0);
        EXPECT_EQ(gradient.Evaluate(0.5f, 200).r, 255) << "colour mode returns the upper colour";
        gradient.minMaxState = kMinMaxGradientTwoColors;
        const ColorRGBA half = gradient.Evaluate(0.0f, 128);
        EXPECT_EQ(half.r, 127);
        EXPECT_EQ(half.g, 50);
        EXPECT_EQ(half.a, 127) << "alpha rounds towards the upper colour";
        EXPECT_EQ(gradient.Evaluate(0.0f, 0).a, 255);
        gradient.minMaxState = kMinMaxGradientGradient;
        // The factor is 0 here, yet the upper gradient is expected: the single-gradient mode does
        // not blend.
        EXPECT_EQ(gradient.Evaluate(1.0f, 0).r, gradient.maxGradient.Evaluate(1.0f).r);
    }

    // The polynomial form covers curves the two-segment form does not: keys not spanning 0..1
    // (a leading and a trailing constant) and more than three keys. Its integrals follow 300
    // sub-steps of the key evaluation.
    TEST(PolynomialCurve, IntegralsOfCurvesBeyondTheTwoSegmentForm)
    {
        struct Case
        {
            const char* what;
            std::vector<Keyframe> keys;
        } cases[] = {
            {"keys at 0.2 and 0.7", {Key(0.2f, 1.0f, 0, 0), Key(0.7f, -2.0f, 0, 0)}},
            {"five keys", {Key(0, 0.5f, 0, 1), Key(0.25f, 1, 0, 0), Key(0.5f, -1, 2, 2), Key(0.75f, 0, 0, 0), Key(1, 2, 1, 0)}},
            {"seven keys from 0.1", {Key(0.1f, 1), Key(0.2f, 2), Key(0.3f, 0), Key(0.5f, 1), Key(0.6f, 3), Key(0.8f, 1), Key(0.9f, 0)}},
        };
        for (const Case& c : cases)
        {
            // The scalar 2 must equal the scale given to BuildPolynomialCurve below, because the
            // sub-steps sample the scaled curve.
            const MinMaxCurve curve = MakeCurve(kMinMaxCurve, 2.0f, c.keys);
            ASSERT_FALSE(curve.IsOptimized()) << c.what;
            ASSERT_TRUE(curve.IsIntegrable()) << c.what;
            PolynomialCurve single, twice;
            BuildPolynomialCurve(single, curve.GetMaxCurve(), 2.0f);
            BuildPolynomialCurve(twice, curve.GetMaxCurve(), 2.0f);
            PolynomialIntegrate(single);
            PolynomialDoubleIntegrate(twice);
            const int steps = 300;
            const double h = 1.0 / steps;
            double distance = 0.0, velocity = 0.0, forced = 0.0;
            for (int i = 0; i < steps; ++i)
            {
                // The key times of the three cases are multiples of 1/300, so the midpoints never
                // land on a key.
                const double a = curve.Evaluate(float((i + 0.5) * h));
                distance += a * h;
                forced += velocity * h + 0.5 * a * h * h;
                velocity += a * h;
                const float t = float((i + 1) * h);
                ASSERT_NEAR(PolynomialEvaluateIntegrated(single, t), distance, 2e-3) << c.what << " t " << t;
                ASSERT_NEAR(PolynomialEvaluateDoubleIntegrated(twice, t), forced, 2e-3) << c.what << " t " << t;
            }
            float lo, hi;
            MinMaxCurveIntegral integral;
            integral.Prepare(curve, false, false);
            integral.GetRange(lo, hi);
            for (int i = 0; i <= 100; ++i)
            {
                const float v = integral.Evaluate(float(i) / 100.0f, 1.0f);
                // The margin is wider than in the two-segment test, so this checks the range only
                // to within 0.02.
                EXPECT_GE(v, lo - 0.02f) << c.what;
                EXPECT_LE(v, hi + 0.02f) << c.what;
            }
        }
    }

    // A lone key is constant from time 0, wherever the key itself lies: 3 * 0.5 = 1.5 and 3 * 1.01
    // = 3.03. Slightly past 1 still integrates, but at 1.5 the result is a fixed 1 and not an
    // extrapolated 4.5.
    TEST(PolynomialCurve, OneKeyIntegratesToValueTimesTimeUpToItsEnd)
    {
        AnimationCurve curve;
        SetKeys(curve, {Key(0.4f, 3.0f)});
        PolynomialCurve poly;
        BuildPolynomialCurve(poly, curve, 1.0f);
        PolynomialIntegrate(poly);
        EXPECT_NEAR(PolynomialEvaluateIntegrated(poly, 0.5f), 1.5f, 1e-6f);
        EXPECT_NEAR(PolynomialEvaluateIntegrated(poly, 1.01f), 3.03f, 1e-5f);
        EXPECT_EQ(PolynomialEvaluateIntegrated(poly, 1.5f), 1.0f) << "beyond every segment";
    }
}
