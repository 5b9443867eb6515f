// The scrolling list and the text field on the player loop, measured in one run:
//   - the clipping pass while scrolling: the pass after one scroll step of a 1 000-entry list
//     against a 30-entry list with the same three-entry viewing area (best of the rounds, ns each,
//     and the ratio: the pass walks the shown entries only, so near 1), and the whole step (mover
//     moved and the pass) of each, where the engine's transform update of the mover's children
//     follows the entry count;
//   - the managed bytes allocated per scroll step of the long list (counted in a child);
//   - a full relayout of 200 entries (ms);
//   - one accepted keystroke on a 200-character multi-line text field: filter, label rebuild and
//     caret (us, the cost of setting the old text back taken off).
// The scenes are GameBenchmarks.dll's ListScenes (Benchmarks/Game/Managed) over the build's game
// assembly, every library linked whole. A brief run (as CTest runs it) takes a 200-entry list for the
// long one, 20 rounds, and counts 10 scroll steps.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "Benchmarks/Game/GameBenchmarkWorld.h"

namespace
{
    const int kLong = FullOrBrief(1000, 200);
    constexpr int kShort = 30;
    constexpr int kRelayout = 200;
    const int kRounds = FullOrBrief(200, 20);
    const int kCountedSteps = FullOrBrief(100, 10);

    bool Build(int entries)
    {
        void* arguments[1] = { &entries };
        if (!GameBenchmark::Start() || !GameBenchmark::CallScene("ListScenes", "Build", arguments, 1))
            return false;
        GameBenchmark::Frames(1);
        return true;
    }

    double Cost(const char* loop, int rounds)
    {
        void* arguments[1] = { &rounds };
        MonoObject* result = nullptr;
        if (!GameBenchmark::CallScene("ListScenes", loop, arguments, 1, &result) || result == nullptr)
            return -1.0;
        return *static_cast<double*>(mono_object_unbox(result));
    }

    void DestroyAll()
    {
        GameBenchmark::CallScene("ListScenes", "DestroyAll");
        GameBenchmark::Frames(2);
    }

    void BM_ClippingLongAgainstShortList(benchmark::State& state)
    {
        double longStep = -1, shortStep = -1, longClip = -1, shortClip = -1, relayout = -1;
        for (auto _ : state)
        {
            if (!Build(kShort))
            {
                state.SkipWithError("scripting runtime, game assembly or scenes unavailable");
                return;
            }
            shortStep = Cost("ScrollCost", kRounds);
            shortClip = Cost("ClipCost", kRounds);
            DestroyAll();
            if (!Build(kLong))
            {
                state.SkipWithError("the long list was not built");
                return;
            }
            longStep = Cost("ScrollCost", kRounds);
            longClip = Cost("ClipCost", kRounds);
            DestroyAll();
            Build(kRelayout);
            relayout = Cost("RelayoutCost", 20);
            DestroyAll();
        }
        state.counters["long_clip_ns"] = longClip;
        state.counters["short_clip_ns"] = shortClip;
        state.counters["clip_ratio"] = shortClip > 0 ? longClip / shortClip : -1.0;
        state.counters["long_step_ns"] = longStep;
        state.counters["short_step_ns"] = shortStep;
        state.counters["step_ratio"] = shortStep > 0 ? longStep / shortStep : -1.0;
        state.counters["relayout_200_ms"] = relayout / 1e6;
        std::printf("clipping pass: %d entries %.2f us, %d entries %.2f us, ratio %.2fx; whole scroll step: %.1f us against "
            "%.1f us, ratio %.2fx; full relayout of %d entries: %.3f ms\n", kLong, longClip / 1000.0, kShort,
            shortClip / 1000.0, shortClip > 0 ? longClip / shortClip : -1.0, longStep / 1000.0, shortStep / 1000.0,
            shortStep > 0 ? longStep / shortStep : -1.0, kRelayout, relayout / 1e6);
    }
    BENCHMARK(BM_ClippingLongAgainstShortList)->Unit(benchmark::kMicrosecond)->Iterations(1);

    void BM_Keystroke(benchmark::State& state)
    {
        double keystroke = -1;
        for (auto _ : state)
        {
            if (!GameBenchmark::Start() || !GameBenchmark::CallScene("ListScenes", "BuildField"))
            {
                state.SkipWithError("scripting runtime, game assembly or scenes unavailable");
                return;
            }
            keystroke = Cost("KeystrokeCost", kRounds);
            DestroyAll();
        }
        state.counters["keystroke_us"] = keystroke / 1000.0;
        std::printf("one accepted keystroke on a 200-character multi-line field: %.1f us\n", keystroke / 1000.0);
    }
    BENCHMARK(BM_Keystroke)->Unit(benchmark::kMicrosecond)->Iterations(1);

    // Counted in a child before this process starts the runtime: allocation events must be on
    // before the runtime comes up.
    void BM_ScrollAllocations(benchmark::State& state)
    {
        double perStep = -1.0;
        for (auto _ : state)
        {
            const std::map<std::string, double> bytes = ManagedBenchmark::CountManagedBytesInChild(
                [] {
                    if (!Build(kLong))
                        return false;
                    int one = 1;
                    void* arguments[1] = { &one };
                    return GameBenchmark::CallScene("ListScenes", "ScrollCycles", arguments, 1);
                },
                { { "scroll", [] {
                    int count = kCountedSteps;
                    void* arguments[1] = { &count };
                    return GameBenchmark::CallScene("ListScenes", "ScrollCycles", arguments, 1);
                } } });
            auto found = bytes.find("scroll");
            perStep = found != bytes.end() ? found->second / kCountedSteps : -1.0;
        }
        state.counters["scroll_step_managed_bytes"] = perStep;
        std::printf("managed bytes allocated per scroll step of the %d-entry list: %.0f\n", kLong, perStep);
    }
    BENCHMARK(BM_ScrollAllocations)->Iterations(1);
}

BENCHMARK_MAIN();
