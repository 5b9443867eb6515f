// A panel's Present on the player loop, measured in one run: a basic panel holding 50 push
// buttons, each with a text label, whose bring-in transition scales the panel and fades every
// button and label in (101 tweens), against the same 101 tweens started directly through the tween
// kinds' starters:
//   - the start: one Present against the direct starts (best of the rounds, ns each, and the
//     ratio);
//   - the per-frame cost while the tweens run: a player-loop frame with the transition's tweens
//     against one with the directly started tweens (the ratio);
//   - the managed bytes allocated per Present and its end after the first, against a direct start
//     and its end.
// The scene is GameBenchmarks.dll's PanelScenes (Benchmarks/Game/Managed) over the build's game
// assembly, every library linked whole.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "Benchmarks/Game/GameBenchmarkWorld.h"

namespace
{
    constexpr int kControls = 50;
    const int kStartRounds = FullOrBrief(200, 20);
    const int kFrameRounds = FullOrBrief(30, 3);
    const int kCountedCycles = FullOrBrief(100, 10);

    bool Build()
    {
        int controls = kControls;
        void* arguments[1] = { &controls };
        if (!GameBenchmark::Start() || !GameBenchmark::CallScene("PanelScenes", "Build", arguments, 1))
            return false;
        GameBenchmark::Frames(2);
        return true;
    }

    int Running()
    {
        MonoObject* result = nullptr;
        if (!GameBenchmark::CallScene("PanelScenes", "Running", nullptr, 0, &result) || result == nullptr)
            return -1;
        return *static_cast<int*>(mono_object_unbox(result));
    }

    void DestroyAll()
    {
        GameBenchmark::CallScene("PanelScenes", "DestroyAll");
        GameBenchmark::Frames(2);
    }

    void BM_PresentAgainstDirectStarters(benchmark::State& state)
    {
        double present = -1, direct = -1, transitionFrame = -1, directFrame = -1;
        int presented = -1, started = -1;
        for (auto _ : state)
        {
            if (!Build())
            {
                state.SkipWithError("scripting runtime, game assembly or scenes unavailable");
                return;
            }
            int rounds = kStartRounds;
            void* arguments[1] = { &rounds };
            MonoObject* costs = nullptr;
            if (!GameBenchmark::CallScene("PanelScenes", "StartCosts", arguments, 1, &costs) || costs == nullptr)
            {
                state.SkipWithError("the start loops did not run");
                return;
            }
            present = mono_array_get(reinterpret_cast<MonoArray*>(costs), double, 0);
            direct = mono_array_get(reinterpret_cast<MonoArray*>(costs), double, 1);

            GameBenchmark::CallScene("PanelScenes", "Present");
            presented = Running();
            transitionFrame = BestNanoseconds(&GameBenchmark::Frame, kFrameRounds);
            GameBenchmark::CallScene("PanelScenes", "EndAll");
            GameBenchmark::CallScene("PanelScenes", "StartDirectly");
            started = Running();
            directFrame = BestNanoseconds(&GameBenchmark::Frame, kFrameRounds);
            DestroyAll();
        }
        state.counters["present_ns"] = present;
        state.counters["direct_start_ns"] = direct;
        state.counters["start_ratio"] = direct > 0 ? present / direct : -1.0;
        state.counters["transition_frame_us"] = transitionFrame / 1000.0;
        state.counters["direct_frame_us"] = directFrame / 1000.0;
        state.counters["frame_ratio"] = directFrame > 0 ? transitionFrame / directFrame : -1.0;
        std::printf("Present of a panel of %d labelled buttons (%d tweens running): %.1f us, the same tweens started directly (%d "
            "running): %.1f us, ratio %.2fx; a frame with them running: %.1f us against %.1f us, ratio %.2fx\n",
            kControls, presented, present / 1000.0, started, direct / 1000.0, direct > 0 ? present / direct : -1.0,
            transitionFrame / 1000.0, directFrame / 1000.0, directFrame > 0 ? transitionFrame / directFrame : -1.0);
    }
    BENCHMARK(BM_PresentAgainstDirectStarters)->Unit(benchmark::kMicrosecond)->Iterations(1);

    bool RunCycles(const char* loop)
    {
        int count = kCountedCycles;
        void* arguments[1] = { &count };
        return GameBenchmark::CallScene("PanelScenes", loop, arguments, 1);
    }

    // Counted in a child before this process starts the runtime: allocation events must be on
    // before the runtime comes up. The first Present (and the first direct start) fill the pools.
    void BM_PresentAllocations(benchmark::State& state)
    {
        double presented = -1.0, direct = -1.0;
        for (auto _ : state)
        {
            const std::map<std::string, double> bytes = ManagedBenchmark::CountManagedBytesInChild(
                [] {
                    if (!Build())
                        return false;
                    int one = 1;
                    void* arguments[1] = { &one };
                    return GameBenchmark::CallScene("PanelScenes", "PresentCycles", arguments, 1) &&
                           GameBenchmark::CallScene("PanelScenes", "DirectCycles", arguments, 1);
                },
                { { "present", [] { return RunCycles("PresentCycles"); } },
                  { "direct", [] { return RunCycles("DirectCycles"); } } });
            auto found = bytes.find("present");
            presented = found != bytes.end() ? found->second / kCountedCycles : -1.0;
            found = bytes.find("direct");
            direct = found != bytes.end() ? found->second / kCountedCycles : -1.0;
        }
        state.counters["present_managed_bytes"] = presented;
        state.counters["direct_managed_bytes"] = direct;
        std::printf("managed bytes allocated per Present and end after the first: %.0f; per direct start and end of the same "
            "tweens: %.0f\n", presented, direct);
    }
    BENCHMARK(BM_PresentAllocations)->Iterations(1);
}

BENCHMARK_MAIN();
