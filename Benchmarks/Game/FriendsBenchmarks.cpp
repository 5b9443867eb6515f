// The social network's reading of a friends answer, in one run: a graph answer of 5 000 friends
// decoded by the REST kit's codec and read friend by friend through FacebookControl.ParseFriend,
// against decoding the same text alone: the ratio (best of 15 rounds; a brief run, as CTest runs
// it, 1 000 friends in 2 rounds). The loops are GameBenchmarks.dll
// (Benchmarks/Game/Managed) over the build's game assembly and plug-in bindings.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Tests/Runtime/Scripting/ScriptingTestEnvironment.h"

namespace
{
    const int kFriends = FullOrBrief(5000, 1000);
    const int kRounds = FullOrBrief(15, 2);

    MonoImage* gLoops = nullptr;
    double gClock = 10.0;
    double ReadClock() { return gClock; }

    bool Start()
    {
        if (gLoops != nullptr)
            return true;
        ManagedBenchmark::MakeFrameManagers(&ReadClock);
        gLoops = ManagedBenchmark::StartEngineWithAssembly("GameBenchmarks.dll",
            { "Z48RestKit.dll", "Assembly-GamePlugins.dll", "Assembly-Game.dll", "GameBenchmarks.dll" });
        return gLoops != nullptr;
    }

    const ManagedBenchmark::SceneClass gFriendLoops{ &gLoops, "GameBenchmarks", "FriendLoops" };

    void BM_ParseFriendsAgainstDecode(benchmark::State& state)
    {
        double figures[5] = {};
        for (auto _ : state)
        {
            int friends = kFriends, rounds = kRounds;
            void* arguments[2] = { &friends, &rounds };
            if (!Start() || !gFriendLoops.CallForDoubles("ParseAgainstDecode", arguments, 2, figures, 5))
            {
                state.SkipWithError("scripting runtime, game assembly or loops unavailable");
                return;
            }
        }
        if (figures[2] != kFriends)
        {
            state.SkipWithError("the answer's friends were not all read");
            return;
        }
        state.counters["decode_ms"] = figures[0] / 1e6;
        state.counters["parse_ms"] = figures[1] / 1e6;
        state.counters["ratio"] = figures[1] / figures[0];
        std::printf("A graph answer of %d friends (%.0f playing): decoded alone %.2f ms, decoded and read through ParseFriend "
            "%.2f ms; ratio %.2fx\n", kFriends, figures[3], figures[0] / 1e6, figures[1] / 1e6, figures[1] / figures[0]);
    }
    BENCHMARK(BM_ParseFriendsAgainstDecode)->Unit(benchmark::kMillisecond)->Iterations(1);
}

BENCHMARK_MAIN();
