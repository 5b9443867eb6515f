// The kit's tween runner on the real player loop, measured in one run:
//   - 1 000 running position tweens stepped by the runner against a plain per-frame loop that
//     computes the same eased values and writes the same local positions (with the same message):
//     the ratio of frame times;
//   - the managed bytes allocated per frame while the 1 000 tweens run (target: none);
//   - 1 000 start-end cycles through the pools: managed bytes per start (target: none).
// The scenes are GameBenchmarks.dll (Benchmarks/Game/Managed) over the build's game assembly.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Tests/Runtime/Scripting/ScriptingTestEnvironment.h"

namespace
{
    constexpr int kTweens = 1000;
    constexpr int kCycles = 1000;
    const int kRounds = FullOrBrief(30, 3);
    const int kCountedFrames = FullOrBrief(60, 10);

    double gClock = 10.0;
    double ReadClock() { return gClock; }

    MonoImage* gLoops = nullptr;

    bool Call(const char* name, int* argument = nullptr, MonoObject** result = nullptr)
    {
        MonoClass* klass = gLoops != nullptr ? mono_class_from_name(gLoops, "GameBenchmarks", "TweenLoops") : nullptr;
        MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, name, argument != nullptr ? 1 : 0) : nullptr;
        void* arguments[1] = { argument };
        MonoObject* ignored = nullptr;
        return method != nullptr && ManagedBenchmark::Invoke(method, argument != nullptr ? arguments : nullptr,
                                                             result != nullptr ? result : &ignored);
    }

    bool CallWithInt(const char* name, int value) { return Call(name, &value); }

    bool Start()
    {
        if (gLoops != nullptr)
            return true;
        gLoops = ManagedBenchmark::StartEngineWithAssembly("GameBenchmarks.dll", { "Assembly-Game.dll", "GameBenchmarks.dll" });
        if (gLoops == nullptr)
            return false;
        ManagedBenchmark::MakeFrameManagers(&ReadClock);
        return true;
    }

    void Frame()
    {
        gClock += 1.0 / 60.0;
        PlayerLoop();
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    int RunningTweens()
    {
        MonoObject* result = nullptr;
        if (!Call("Running", nullptr, &result) || result == nullptr)
            return -1;
        return *static_cast<int*>(mono_object_unbox(result));
    }

    void BM_RunnerAgainstPlainLoop(benchmark::State& state)
    {
        double tweened = 0, plain = 0;
        int running = -1;
        for (auto _ : state)
        {
            if (!Start() || !CallWithInt("BuildTweens", kTweens))
            {
                state.SkipWithError("scripting runtime, game assembly or loops unavailable");
                return;
            }
            Frames(5);
            running = RunningTweens();
            tweened = BestNanoseconds(&Frame, kRounds);
            Call("DestroyAll");
            Frames(2);
            CallWithInt("BuildPlainLoop", kTweens);
            Frames(5);
            plain = BestNanoseconds(&Frame, kRounds);
            Call("DestroyAll");
            Frames(2);
        }
        state.counters["tweens"] = running;
        state.counters["tween_frame_us"] = tweened / 1000.0;
        state.counters["plain_frame_us"] = plain / 1000.0;
        state.counters["ratio"] = plain > 0 ? tweened / plain : -1.0;
        std::printf("%d running position tweens: frame %.1f us through the runner, %.1f us through a plain loop writing "
            "the same positions, ratio %.2fx\n", running, tweened / 1000.0, plain / 1000.0, plain > 0 ? tweened / plain : -1.0);
    }
    BENCHMARK(BM_RunnerAgainstPlainLoop)->Unit(benchmark::kMicrosecond)->Iterations(1);

    // Counted in a child before this process starts the runtime: allocation events must be on
    // before the runtime comes up.
    void BM_RunnerAllocations(benchmark::State& state)
    {
        double perFrame = -1.0, perStart = -1.0;
        for (auto _ : state)
        {
            const std::map<std::string, double> bytes = ManagedBenchmark::CountManagedBytesInChild(
                [] { return Start() && CallWithInt("BuildTweens", kTweens) && (Frames(5), true); },
                { { "frames", [] { Frames(kCountedFrames); return true; } },
                  { "cycles", [] { return CallWithInt("StartEndCycles", kCycles); } } });
            auto frames = bytes.find("frames");
            auto cycles = bytes.find("cycles");
            perFrame = frames != bytes.end() ? frames->second / kCountedFrames : -1.0;
            perStart = cycles != bytes.end() ? cycles->second / kCycles : -1.0;
        }
        state.counters["managed_bytes_per_frame"] = perFrame;
        state.counters["managed_bytes_per_start"] = perStart;
        std::printf("%d running position tweens: %.0f managed bytes allocated per frame; %d start-end cycles through the "
            "pools: %.1f managed bytes per start\n", kTweens, perFrame, kCycles, perStart);
    }
    BENCHMARK(BM_RunnerAllocations)->Iterations(1);
}

BENCHMARK_MAIN();
