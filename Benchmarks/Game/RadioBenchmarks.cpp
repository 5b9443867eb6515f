// A radio group on the player loop: switching one member of a group of 100 buttons on (the member
// that was on switched off, both states applied, both change handlers called) against setting the
// two members' flags directly: microseconds each and the ratio, and the change handlers one switch
// raises (two: the member switched off, then the one switched on). The group is GameBenchmarks.dll's
// RadioScenes (Benchmarks/Game/Managed) over the build's game assembly, every library linked whole.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "Benchmarks/Game/GameBenchmarkWorld.h"

namespace
{
    constexpr int kButtons = 100;
    constexpr int kSwitches = 2000;

    // Nanoseconds per round of the loop, and what the loop answered.
    double TimeLoop(const char* loop, int* answer)
    {
        int rounds = kSwitches;
        void* arguments[1] = { &rounds };
        MonoObject* result = nullptr;
        const auto start = std::chrono::steady_clock::now();
        if (!GameBenchmark::CallScene("RadioScenes", loop, arguments, 1, &result) || result == nullptr)
            return -1.0;
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        if (answer != nullptr)
            *answer = *static_cast<int*>(mono_object_unbox(result));
        return ns / kSwitches;
    }

    void BM_RadioSwitchAgainstFlags(benchmark::State& state)
    {
        double switched = -1, flags = -1;
        int raised = -1;
        for (auto _ : state)
        {
            int buttons = kButtons;
            void* arguments[1] = { &buttons };
            if (!GameBenchmark::Start() || !GameBenchmark::CallScene("RadioScenes", "BuildGroup", arguments, 1))
            {
                state.SkipWithError("scripting runtime, game assembly or scenes unavailable");
                return;
            }
            GameBenchmark::Frames(2);
            TimeLoop("SwitchOn", nullptr);
            switched = TimeLoop("SwitchOn", &raised);
            TimeLoop("SetFlags", nullptr);
            flags = TimeLoop("SetFlags", nullptr);
            GameBenchmark::CallScene("RadioScenes", "DestroyAll");
            GameBenchmark::Frames(2);
        }
        state.counters["switch_on_us"] = switched / 1000.0;
        state.counters["set_flags_us"] = flags / 1000.0;
        state.counters["ratio"] = flags > 0 ? switched / flags : -1.0;
        state.counters["change_handlers_per_switch"] = raised;
        std::printf("switching on one member of a %d-button radio group: %.2f us (%d change handlers raised); setting "
            "the two flags directly: %.4f us; ratio %.0fx\n", kButtons, switched / 1000.0, raised, flags / 1000.0,
            flags > 0 ? switched / flags : -1.0);
    }
    BENCHMARK(BM_RadioSwitchAgainstFlags)->Iterations(1);
}

BENCHMARK_MAIN();
