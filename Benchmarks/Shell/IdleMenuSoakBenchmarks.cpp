// The game's main menu left idling on the real clock: orvel-player --realtime, headless, on the
// build's game bundle, its resident memory sampled every few seconds once the menu has settled, and
// its growth per minute (the least-squares slope of the samples); beside it the builder's default
// bundle idling the same way at the same time, whose scene keeps nothing, as the baseline. The
// counters: the menu's growth and the default bundle's in MB per minute, the menu's resident size
// at the end, and the machine's load average (the player is paced by the clock, so a loaded
// machine draws fewer frames in the same minutes).
//
// By hand it measures three minutes after half a minute of settling; a brief run (as CTest runs
// it, --benchmark_min_time below 0.1) ten seconds after ten.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <string>

#include "Tests/Common/ResidentMemorySoak.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

namespace
{
    bool gBrief = false;

    ChildProgram IdlePlayer(const std::string& bundle, const std::string& home)
    {
        return { ORVEL_PLAYER_PATH, { "--bundle", bundle, "--realtime", "--frames", "0" }, { { "XDG_DATA_HOME", home } } };
    }

    void BM_IdleMenuResidentGrowth(benchmark::State& state)
    {
        const double settle = gBrief ? 10.0 : 30.0;
        const double measured = gBrief ? 10.0 : 180.0;
        const double interval = gBrief ? 1.0 : 5.0;
        TemporaryFolder menuHome, defaultHome;
        for (auto _ : state)
        {
            auto baseline = std::async(std::launch::async, [&] {
                return SoakChildProgram(IdlePlayer(ORVEL_DEFAULT_BUNDLE, defaultHome / "Home"), settle, measured, interval);
            });
            const MemorySoak menu = SoakChildProgram(IdlePlayer(ORVEL_GAME_BUNDLE, menuHome / "Home"), settle, measured, interval);
            const MemorySoak idle = baseline.get();
            if (menu.samples.size() < 2 || idle.samples.size() < 2)
            {
                state.SkipWithError("a player ended before its memory was sampled");
                return;
            }
            state.SetIterationTime(menu.samples.back().seconds - menu.samples.front().seconds);
            state.counters["menu_MB_per_min"] = GrowthPerMinute(menu.samples);
            state.counters["default_MB_per_min"] = GrowthPerMinute(idle.samples);
            state.counters["menu_MB_at_end"] = menu.samples.back().megabytes;
            state.counters["load_average"] = LoadAverage();
        }
    }
    BENCHMARK(BM_IdleMenuResidentGrowth)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_min_time=", 21) == 0 && std::atof(argv[i] + 21) < 0.1)
            gBrief = true;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
