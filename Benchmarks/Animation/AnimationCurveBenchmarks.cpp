// Curve evaluation benchmarks.
//   CachedCurves       1000 float curves of 8 keys, each evaluated at advancing times (Evaluate).
//   PlainHermiteLoop   the same keys and times: a linear search for the segment and the Hermite
//                      form, with no cache (the baseline).
//   PingPongCurves     the same curves in ping-pong mode past their end (the one uncached path).
// The program prints nanoseconds per evaluation and the ratios to the baseline.

#include "Benchmarks/Core/MathBenchmarkReporter.h"
#include "Runtime/Animation/AnimationCurve.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

namespace
{
const int kCurves = 1000;
const int kKeys = 8;
// 240 steps of 1/60 s cover 0 to 239/60 = 3.98 s, so the times stay just inside the last key at 4
// s.
const int kSteps = 240;
const float kStep = 1.0f / 60.0f;

// Built once, on the first call, from a fixed seed, so the benchmarks all see the same keys. The
// reference is mutable because wrap modes are set on the shared curves. A mode set by one
// benchmark is still there in the next.
std::vector<AnimationCurve>& Curves()
{
    static std::vector<AnimationCurve> curves = [] {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        std::vector<AnimationCurve> made(kCurves);
        for (AnimationCurve& curve : made)
        {
            for (int k = 0; k < kKeys; ++k)
            {
                // Keys lie 4/7 = 0.571 s apart: key 0 at 0 s, key 7 at 4 s.
                Keyframe key(float(k) * (4.0f / (kKeys - 1)), value(random));
                key.inSlope = value(random);
                key.outSlope = key.inSlope;
                curve.AddKey(key);
            }
        }
        return made;
    }();
    return curves;
}

// Needs a curve of at least two keys, because it always reads the key after lhs.
float PlainHermite(const AnimationCurve& curve, float t)
{
    const int n = curve.GetKeyCount();
    int lhs = 0;
    // Stops at key n - 2 at the latest, so lhs + 1 is a valid key. With t = 1.0 and keys at 0,
    // 0.571 and 1.143, lhs ends at 1.
    while (lhs + 1 < n - 1 && curve.GetKey(lhs + 1).time <= t)
        ++lhs;
    const Keyframe& a = curve.GetKey(lhs);
    const Keyframe& b = curve.GetKey(lhs + 1);
    const float dx = b.time - a.time;
    float u = (t - a.time) / dx;
    // Clamping holds the end values outside the keys, which matches the clamp modes CachedCurves
    // sets.
    u = u < 0.0f ? 0.0f : u > 1.0f ? 1.0f : u;
    const float u2 = u * u;
    const float u3 = u2 * u;
    // Slopes are per second while u runs from 0 to 1, so both slope terms are scaled by dx. At u =
    // 0 only a.value remains, at u = 1 only b.value.
    return (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * a.outSlope * dx + (u3 - u2) * b.inSlope * dx
        + (-2 * u3 + 3 * u2) * b.value;
}

void CachedCurves(benchmark::State& state)
{
    std::vector<AnimationCurve>& curves = Curves();
    for (AnimationCurve& curve : curves)
    {
        // Set outside the timed loop, and needed whenever PingPongCurves has already changed the
        // shared curves.
        curve.SetPreInfinity(kWrapModeClampForever);
        curve.SetPostInfinity(kWrapModeClampForever);
    }
    float sum = 0.0f;
    for (auto _ : state)
    {
        // Time is the outer loop, so 999 other curves are evaluated between two visits to the same
        // curve.
        for (int step = 0; step < kSteps; ++step)
            for (const AnimationCurve& curve : curves)
                sum += curve.Evaluate(float(step) * kStep);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kSteps * kCurves);
}

void PlainHermiteLoop(benchmark::State& state)
{
    const std::vector<AnimationCurve>& curves = Curves();
    float sum = 0.0f;
    for (auto _ : state)
    {
        for (int step = 0; step < kSteps; ++step)
            for (const AnimationCurve& curve : curves)
                sum += PlainHermite(curve, float(step) * kStep);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kSteps * kCurves);
}

void PingPongCurves(benchmark::State& state)
{
    std::vector<AnimationCurve>& curves = Curves();
    for (AnimationCurve& curve : curves)
    {
        curve.SetPreInfinity(kWrapModePingPong);
        curve.SetPostInfinity(kWrapModePingPong);
    }
    float sum = 0.0f;
    for (auto _ : state)
    {
        // Times run from 4.0 to 7.98 s, which keeps every evaluation at or past the last key.
        for (int step = 0; step < kSteps; ++step)
            for (const AnimationCurve& curve : curves)
                sum += curve.Evaluate(4.0f + float(step) * kStep);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kSteps * kCurves);
}

BENCHMARK(CachedCurves);
BENCHMARK(PlainHermiteLoop);
BENCHMARK(PingPongCurves);
}

int main(int argc, char** argv)
{
    RecordingReporter reporter;
    if (!RunBenchmarks(argc, argv, reporter))
        return 1;
    // One iteration makes 240 * 1000 = 240,000 evaluations, so 2.4 ms per iteration prints as 10
    // ns.
    const double evaluations = double(kSteps) * kCurves;
    double cached = 0, plain = 0, pingPong = 0;
    if (reporter.Seconds("CachedCurves", cached) && reporter.Seconds("PlainHermiteLoop", plain)
        && reporter.Seconds("PingPongCurves", pingPong))
    {
        std::printf("cached curves: %.2f ns per evaluation\n", cached / evaluations * 1e9);
        std::printf("plain loop:    %.2f ns per evaluation\n", plain / evaluations * 1e9);
        std::printf("ping-pong:     %.2f ns per evaluation\n", pingPong / evaluations * 1e9);
        std::printf("cached / plain: %.2f, ping-pong / plain: %.2f\n", cached / plain, pingPong / plain);
    }
    return 0;
}
