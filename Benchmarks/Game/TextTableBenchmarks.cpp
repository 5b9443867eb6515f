// The text table, in one run:
//   - GetText of 1 000 keys in a 2 000-entry sheet (the table's walk of the sheet's list, ignoring
//     case) against looking the same keys up in the sheet's exact-key index: microseconds for the
//     1 000 keys, and the managed bytes each lookup allocates (counted in a child process);
//   - a language switch with 500 registered localised texts (100 in a brief run): the sheet read
//     and indexed, then applied to every text; the total and the two shares.
// The loops are GameBenchmarks.dll (Benchmarks/Game/Managed) over the build's game assembly. Each
// figure is the best of 20 rounds; of 2 in a brief run (as CTest runs it).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Tests/Runtime/Scripting/ScriptingTestEnvironment.h"

namespace
{
    const int kRounds = FullOrBrief(20, 2);

    MonoImage* gLoops = nullptr;

    const ManagedBenchmark::SceneClass gTableLoops{ &gLoops, "GameBenchmarks", "TextTableLoops" };

    bool Start()
    {
        if (gLoops != nullptr)
            return true;
        gLoops = ManagedBenchmark::StartEngineWithAssembly("GameBenchmarks.dll", { "Assembly-Game.dll", "GameBenchmarks.dll" });
        return gLoops != nullptr && gTableLoops.CallWithInt("Sizes", FullOrBrief(500, 100));
    }

    bool Call(const char* name) { return gTableLoops.Call(name); }

    bool Figures(const char* name, double* out, int count)
    {
        int rounds = kRounds;
        void* arguments[1] = { &rounds };
        return Start() && gTableLoops.CallForDoubles(name, arguments, 1, out, count);
    }

    // Runs before the runtime starts in this process: the child that counts must start it itself.
    void BM_LookupAllocations(benchmark::State& state)
    {
        std::map<std::string, double> bytes;
        for (auto _ : state)
            bytes = ManagedBenchmark::CountManagedBytesInChild([] { return Start() && Call("PrepareLookups"); },
                { { "walk", [] { return Call("WalkLookups"); } }, { "index", [] { return Call("IndexLookups"); } } });
        if (bytes.count("walk") == 0 || bytes.count("index") == 0)
        {
            state.SkipWithError("scripting runtime, game assembly or loops unavailable");
            return;
        }
        state.counters["walk_bytes_per_call"] = bytes["walk"] / 1000.0;
        state.counters["index_bytes_per_call"] = bytes["index"] / 1000.0;
        std::printf("Managed bytes per lookup: the table's walk %.1f, the index %.1f\n", bytes["walk"] / 1000.0,
            bytes["index"] / 1000.0);
    }
    BENCHMARK(BM_LookupAllocations)->Iterations(1);

    void BM_LookupAgainstIndex(benchmark::State& state)
    {
        double figures[4] = {};
        for (auto _ : state)
        {
            if (!Figures("LookupAgainstIndex", figures, 4))
            {
                state.SkipWithError("scripting runtime, game assembly or loops unavailable");
                return;
            }
        }
        state.counters["walk_us"] = figures[0] / 1000.0;
        state.counters["index_us"] = figures[1] / 1000.0;
        state.counters["ratio"] = figures[0] / figures[1];
        std::printf("GetText of %.0f keys in a %.0f-entry sheet: the walk %.1f us, the index %.1f us; ratio %.0fx\n", figures[3],
            figures[2], figures[0] / 1000.0, figures[1] / 1000.0, figures[0] / figures[1]);
    }
    BENCHMARK(BM_LookupAgainstIndex)->Unit(benchmark::kMillisecond)->Iterations(1);

    void BM_LanguageSwitch(benchmark::State& state)
    {
        double figures[4] = {};
        for (auto _ : state)
        {
            if (!Figures("LanguageSwitch", figures, 4))
            {
                state.SkipWithError("scripting runtime, game assembly or loops unavailable");
                return;
            }
        }
        state.counters["switch_ms"] = figures[0] / 1e6;
        state.counters["loading_share"] = figures[1] / figures[0];
        state.counters["applying_share"] = figures[2] / figures[0];
        std::printf("A language switch with %.0f localised texts: %.2f ms, of which reading the sheet %.0f %% and "
            "applying it %.0f %%\n", figures[3], figures[0] / 1e6, 100.0 * figures[1] / figures[0], 100.0 * figures[2] / figures[0]);
    }
    BENCHMARK(BM_LanguageSwitch)->Unit(benchmark::kMillisecond)->Iterations(1);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
