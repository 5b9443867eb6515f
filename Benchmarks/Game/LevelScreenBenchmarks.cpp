// The level screens' per-frame work on the real player loop: a frame of play with a counting
// clock widget, the overlay's three star bars, a running time limit, 10 floating coins and a
// tutorial prompt, against the same objects carrying one empty behaviour each instead: the
// ratio, and the managed bytes the screens allocate per frame in steady play (expected 0).
// The scenes are GameBenchmarks.dll (Benchmarks/Game/Managed).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "Benchmarks/Game/GameBenchmarkWorld.h"

namespace
{
    using GameBenchmark::Frame;
    using GameBenchmark::Frames;
    using GameBenchmark::Start;

    const int kRounds = FullOrBrief(30, 3);
    const int kCountedFrames = FullOrBrief(120, 10);

    bool Call(const char* name, void** arguments = nullptr, int parameters = 0)
    {
        return GameBenchmark::CallScene("LevelScreenScenes", name, arguments, parameters);
    }

    bool SetScripts(bool on)
    {
        MonoBoolean flag = on ? 1 : 0;
        void* arguments[1] = { &flag };
        return Call("SetScriptsEnabled", arguments, 1);
    }

    // Counted in a child before this process starts the runtime: allocation events must be on
    // before the runtime comes up.
    void BM_LevelScreenAllocations(benchmark::State& state)
    {
        double perFrame = -1.0, baseline = -1.0;
        for (auto _ : state)
        {
            // The same frames with the empty behaviours: what the rest of the world allocates.
            const std::map<std::string, double> bytes = ManagedBenchmark::CountManagedBytesInChild(
                [] { return Start() && Call("Build"); },
                { { "frames", [] { Frames(kCountedFrames); return true; } },
                    { "empty", [] { SetScripts(false); Frames(kCountedFrames); return true; } } });
            auto counted = bytes.find("frames");
            perFrame = counted != bytes.end() ? counted->second / kCountedFrames : -1.0;
            counted = bytes.find("empty");
            baseline = counted != bytes.end() ? counted->second / kCountedFrames : -1.0;
        }
        state.counters["managed_bytes_per_frame"] = perFrame;
        state.counters["baseline_bytes_per_frame"] = baseline;
        std::printf("Level screens in play (clock, 3 star bars, time limit, 10 coins, prompt): %.1f managed bytes per frame, "
            "%.1f with empty behaviours\n", perFrame, baseline);
    }
    BENCHMARK(BM_LevelScreenAllocations)->Iterations(1);

    void BM_LevelScreenFrame(benchmark::State& state)
    {
        if (!Start() || !Call("Build"))
        {
            state.SkipWithError("scripting runtime, game assembly or scenes unavailable");
            return;
        }
        Frames(30);
        for (auto _ : state)
            Frame();
        const double with = BestNanoseconds(&Frame, kRounds);
        SetScripts(false);
        Frames(2);
        const double without = BestNanoseconds(&Frame, kRounds);
        Call("DestroyAll");
        Frames(2);
        state.counters["frame_us"] = with / 1000.0;
        state.counters["ratio"] = with / without;
        std::printf("Level screens in play: frame %.1f us with the screens' scripts, %.1f us with empty behaviours, ratio %.2fx\n",
            with / 1000.0, without / 1000.0, with / without);
    }
    BENCHMARK(BM_LevelScreenFrame)->Unit(benchmark::kMicrosecond)->Iterations(10);
}

BENCHMARK_MAIN();
