// The bagging mode's evaluation of the bag on the real player loop, measured in one run:
//   - the managed bytes one evaluation allocates (the adjacency table, its lists and the group
//     searches);
//   - a play frame of a full bag (40 unit groceries) in which the bag grid evaluates its
//     neighbours (two themes and the of-a-kind search for the ten types) against the same frame
//     with the game's scripts disabled: the ratio.
// The scenes are GameBenchmarks.dll (Benchmarks/Game/Managed) over the build's game assembly.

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

    constexpr int kFullBag = 40;
    const int kRounds = FullOrBrief(30, 3);
    constexpr int kEvaluations = 200;

    bool Call(const char* name, void** arguments = nullptr, int parameters = 0, MonoObject** result = nullptr)
    {
        return GameBenchmark::CallScene("BaggingScenes", name, arguments, parameters, result);
    }

    bool CallWithInt(const char* name, int value, MonoObject** result = nullptr)
    {
        void* arguments[1] = { &value };
        return Call(name, arguments, 1, result);
    }

    bool Build()
    {
        MonoObject* built = nullptr;
        return CallWithInt("Build", kFullBag, &built) && built != nullptr && *static_cast<MonoBoolean*>(mono_object_unbox(built)) != 0;
    }

    // Counted in a child before this process starts the runtime: allocation events must be on
    // before the runtime comes up.
    void BM_BaggingEvaluationAllocations(benchmark::State& state)
    {
        double perEvaluation = -1.0;
        for (auto _ : state)
        {
            const std::map<std::string, double> bytes = ManagedBenchmark::CountManagedBytesInChild(
                [] { return Start() && Build() && (Frames(5), true); },
                { { "evaluations", [] { return CallWithInt("EvaluateLoop", kEvaluations); } } });
            auto counted = bytes.find("evaluations");
            perEvaluation = counted != bytes.end() ? counted->second / kEvaluations : -1.0;
        }
        state.counters["managed_bytes_per_evaluation"] = perEvaluation;
        std::printf("Bagging evaluation of %d groceries: %.0f managed bytes per evaluation\n", kFullBag, perEvaluation);
    }
    BENCHMARK(BM_BaggingEvaluationAllocations)->Iterations(1);

    void BM_BaggingEvaluationFrame(benchmark::State& state)
    {
        if (!Start() || !Build())
        {
            state.SkipWithError("scripting runtime, game assembly or scenes unavailable");
            return;
        }
        Frames(30);
        MonoObject* before = nullptr;
        CallWithInt("EvaluateLoop", 0, &before);
        for (auto _ : state)
            Frame();
        const double with = BestNanoseconds(&Frame, kRounds);
        MonoObject* after = nullptr;
        CallWithInt("EvaluateLoop", 0, &after);
        const int evaluated = before != nullptr && after != nullptr
            ? *static_cast<int*>(mono_object_unbox(after)) - *static_cast<int*>(mono_object_unbox(before)) : -1;
        state.counters["evaluations"] = evaluated;
        MonoBoolean off = 0;
        void* arguments[1] = { &off };
        Call("SetScriptsEnabled", arguments, 1);
        Frames(2);
        const double without = BestNanoseconds(&Frame, kRounds);
        Call("DestroyAll");
        Frames(2);
        state.counters["frame_us"] = with / 1000.0;
        state.counters["ratio"] = without > 0 ? with / without : -1.0;
        std::printf("Bagging play frame, %d groceries, %d evaluations in the timed frames: %.1f us with the game's scripts, "
            "%.1f us without, ratio %.2fx\n", kFullBag, evaluated, with / 1000.0, without / 1000.0, without > 0 ? with / without : -1.0);
    }
    BENCHMARK(BM_BaggingEvaluationFrame)->Unit(benchmark::kMicrosecond)->Iterations(10);

}

BENCHMARK_MAIN();
