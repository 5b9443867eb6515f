// The game's main menu left idling, headless, on the build's game bundle.
//
// BM_IdleMenuResidentGrowth: orvel-player --realtime on the real clock, its resident memory sampled
// every few seconds once the menu has settled, and its growth per minute (the least-squares slope
// of the samples); beside it the builder's default bundle idling the same way at the same time,
// whose scene keeps nothing, as the baseline. The counters: the menu's growth and the default
// bundle's in MB per minute, the menu's resident size at the end, and the machine's load average
// (the player is paced by the clock, so a loaded machine draws fewer frames in the same minutes).
//
// BM_IdleMenuEngineGrowth/real:0 and /real:1: the player's own run in a child of this program, on
// the virtual display (real:0, which steps without waiting: the same frames however busy the
// machine is) or on the real clock (real:1), read from inside the engine at the end of a frame
// once per interval: the growth per minute of the run's clock of each allocator's used bytes
// (`<allocator>_KB_per_min`; "IOS new_delete", the system heap, keeps no count: its bytes are in
// `malloc_heap_KB_per_min`, the C library's heap), of the resident size (`resident_MB_per_min`)
// and of the live objects (`objects_per_min`), with the frames drawn per second of the run's clock
// and the load average. The classes whose count of live objects changed between the first and the
// last sample are printed above the table.
//
// By hand each measures three minutes after half a minute of settling; a brief run (as CTest runs
// it) half a second after half a second, sampled every quarter second: enough for its checks, not
// for a slope.

#define ORVEL_SOAK_ENGINE_FIGURES 1

#include <benchmark/benchmark.h>

#include <cstdio>
#include <future>
#include <set>
#include <string>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Tests/Common/ResidentMemorySoak.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

namespace
{
    ChildProgram IdlePlayer(const std::string& bundle, const std::string& home)
    {
        return { ORVEL_PLAYER_PATH, { "--bundle", bundle, "--realtime", "--frames", "0" }, { { "XDG_DATA_HOME", home } } };
    }

    void BM_IdleMenuResidentGrowth(benchmark::State& state)
    {
        const double settle = FullOrBrief(30.0, 0.5);
        const double measured = FullOrBrief(180.0, 0.5);
        const double interval = FullOrBrief(5.0, 0.25);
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
            // A player ends only when it is told to: one that left early says how in what it printed.
            for (const MemorySoak* soak : { &menu, &idle })
                if (soak->samples.back().seconds < settle + measured - interval)
                {
                    std::fprintf(stderr, "%s\n", soak->printed.c_str());
                    state.SkipWithError(soak == &menu ? "the menu's player ended early" : "the default bundle's player ended early");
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

    std::string CounterName(const std::string& allocator)
    {
        std::string name = allocator;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    }

    void BM_IdleMenuEngineGrowth(benchmark::State& state)
    {
        const bool realClock = state.range(0) != 0;
        const double settle = FullOrBrief(30.0, 0.5);
        const double measured = FullOrBrief(180.0, 0.5);
        const double interval = FullOrBrief(5.0, 0.25);
        TemporaryFolder home;
        for (auto _ : state)
        {
            const double wallStart = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
            const EngineMemorySoak soak = SoakPlayerRunInChild(ORVEL_GAME_BUNDLE, home / "Home", realClock, settle, measured, interval,
                (settle + measured) * 20.0 + 60.0);
            if (soak.samples.size() < 2 || soak.status != 0)
            {
                state.SkipWithError("the player ended before its memory was sampled");
                std::fprintf(stderr, "%s\n", soak.printed.c_str());
                return;
            }
            const EngineMemorySample& first = soak.samples.front();
            const EngineMemorySample& last = soak.samples.back();
            const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count() - wallStart;
            state.SetIterationTime(wallSeconds);
            for (const auto& figure : last.bytes)
                state.counters[CounterName(figure.first) + "_KB_per_min"] = EngineGrowthPerMinute(soak, figure.first, true) / 1024.0;
            std::vector<std::pair<double, double>> resident, objects;
            for (const EngineMemorySample& sample : soak.samples)
            {
                long long count = 0;
                for (const auto& figure : sample.objects)
                    count += figure.second;
                resident.push_back({ sample.seconds, sample.megabytes });
                objects.push_back({ sample.seconds, double(count) });
            }
            state.counters["resident_MB_per_min"] = SlopePerMinute(resident);
            state.counters["objects_per_min"] = SlopePerMinute(objects);
            state.counters["frames_per_s"] = double(last.frame - first.frame) / (last.seconds - first.seconds);
            state.counters["load_average"] = LoadAverage();
            std::set<std::string> classes;
            for (const auto& figure : first.objects)
                classes.insert(figure.first);
            for (const auto& figure : last.objects)
                classes.insert(figure.first);
            for (const std::string& name : classes)
            {
                const auto before = first.objects.find(name), after = last.objects.find(name);
                const long long a = before != first.objects.end() ? before->second : 0;
                const long long b = after != last.objects.end() ? after->second : 0;
                if (a != b)
                    std::printf("%s clock: %s objects %lld -> %lld over %.0f s\n", realClock ? "real" : "virtual", name.c_str(), a, b,
                        last.seconds - first.seconds);
            }
        }
    }
    BENCHMARK(BM_IdleMenuEngineGrowth)->ArgName("real")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
}

BENCHMARK_MAIN();
