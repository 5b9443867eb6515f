// The game's bag world on the real player loop, measured in one run:
//   - a frame of a full bag (40 unit groceries resting, loads pushed and evaluated, the grid
//     rebuilt, the fill watched) against the same frame with the game's scripts disabled: the
//     ratio, and the managed bytes the game's scripts allocate per frame;
//   - the physics phase: the 40 groceries as free bodies with the tilt and the impact loads,
//     against the same bodies with the game's scripts disabled: the ratio;
//   - FindNearestFreePosition for a 2 x 2 grocery on a half-full grid: ns per call.
// The scenes are GameBenchmarks.dll (Benchmarks/Game/Managed) over the build's engine API and
// game assembly.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "Benchmarks/Game/GameBenchmarkWorld.h"

namespace
{
    using GameBenchmark::Frame;
    using GameBenchmark::Frames;
    using GameBenchmark::Start;

    constexpr int kFullBag = 40;
    constexpr int kHalfBag = 48;
    constexpr int kNearestCalls = 2000;
    const int kRounds = FullOrBrief(30, 3);
    const int kCountedFrames = FullOrBrief(60, 10);

    MonoMethod* Scene(const char* name, int parameters) { return GameBenchmark::SceneMethod("BagWorldScenes", name, parameters); }

    bool Call(const char* name, void** arguments = nullptr, int parameters = 0, MonoObject** result = nullptr)
    {
        return GameBenchmark::CallScene("BagWorldScenes", name, arguments, parameters, result);
    }

    bool CallWithInt(const char* name, int value)
    {
        void* arguments[1] = { &value };
        return Call(name, arguments, 1);
    }

    bool CallWithBool(const char* name, bool value)
    {
        MonoBoolean flag = value ? 1 : 0;
        void* arguments[1] = { &flag };
        return Call(name, arguments, 1);
    }

    // The best frame with the game's scripts and without them, for the scene built by `build`.
    bool TimeScene(benchmark::State& state, const std::function<bool()>& build, double& withScripts, double& without)
    {
        if (!Start() || !build())
        {
            state.SkipWithError("scripting runtime, game assembly or scenes unavailable");
            return false;
        }
        Frames(30);
        for (auto _ : state)
            Frame();
        withScripts = BestNanoseconds(&Frame, kRounds);
        CallWithBool("SetScriptsEnabled", false);
        Frames(2);
        without = BestNanoseconds(&Frame, kRounds);
        MonoObject* crushed = nullptr;
        Call("Crushed", nullptr, 0, &crushed);
        state.counters["crushed"] = crushed != nullptr ? *static_cast<int*>(mono_object_unbox(crushed)) : -1;
        Call("DestroyAll");
        Frames(2);
        return true;
    }

    // Counted in a child before this process starts the runtime: allocation events must be on
    // before the runtime comes up.
    double gBytesPerFrame = -1.0;

    void BM_FullBagAllocations(benchmark::State& state)
    {
        for (auto _ : state)
        {
            const std::map<std::string, double> bytes = ManagedBenchmark::CountManagedBytesInChild(
                [] { return Start() && CallWithInt("BuildFullBag", kFullBag); },
                { { "frames", [] { Frames(kCountedFrames); return true; } } });
            auto counted = bytes.find("frames");
            gBytesPerFrame = counted != bytes.end() ? counted->second / kCountedFrames : -1.0;
        }
        state.counters["managed_bytes_per_frame"] = gBytesPerFrame;
        std::printf("Full bag of %d groceries: %.0f managed bytes allocated per frame\n", kFullBag, gBytesPerFrame);
    }
    BENCHMARK(BM_FullBagAllocations)->Iterations(1);

    void BM_FullBagFrame(benchmark::State& state)
    {
        double with = 0, without = 0;
        if (!TimeScene(state, [] { return CallWithInt("BuildFullBag", kFullBag); }, with, without))
            return;
        state.counters["frame_us"] = with / 1000.0;
        state.counters["ratio"] = with / without;
        std::printf("Full bag of %d groceries: frame %.1f us with the game's scripts, %.1f us without, ratio %.2fx\n",
            kFullBag, with / 1000.0, without / 1000.0, with / without);
    }
    BENCHMARK(BM_FullBagFrame)->Unit(benchmark::kMicrosecond)->Iterations(10);

    void BM_PhysicsPhaseFrame(benchmark::State& state)
    {
        double with = 0, without = 0;
        if (!TimeScene(state, [] { return CallWithInt("BuildFullBag", kFullBag) && Call("EnterPhysicsPhase"); }, with, without))
            return;
        state.counters["frame_us"] = with / 1000.0;
        state.counters["ratio"] = with / without;
        std::printf("Physics phase of %d groceries: frame %.1f us with tilt and impact loads, %.1f us for the bodies alone, "
            "ratio %.2fx\n", kFullBag, with / 1000.0, without / 1000.0, with / without);
    }
    BENCHMARK(BM_PhysicsPhaseFrame)->Unit(benchmark::kMicrosecond)->Iterations(10);

    bool CallModeD(const char* name, void** arguments = nullptr, int parameters = 0, MonoObject** result = nullptr)
    {
        return GameBenchmark::CallScene("ModeDScenes", name, arguments, parameters, result);
    }

    // A mode-D play frame: the full bag with a goal, eight rules checked each frame (the goal
    // tracker among them) and a delivery, against the same frame with those scripts disabled.
    void BM_ModeDPlayFrame(benchmark::State& state)
    {
        int count = kFullBag;
        void* build[1] = { &count };
        if (!Start() || !CallModeD("Build", build, 1))
        {
            state.SkipWithError("scripting runtime, game assembly or scenes unavailable");
            return;
        }
        Frames(30);
        for (auto _ : state)
            Frame();
        const double with = BestNanoseconds(&Frame, kRounds);
        MonoBoolean off = 0;
        void* flag[1] = { &off };
        CallModeD("SetScriptsEnabled", flag, 1);
        Frames(2);
        const double without = BestNanoseconds(&Frame, kRounds);
        MonoObject* fired = nullptr;
        CallModeD("Fired", nullptr, 0, &fired);
        state.counters["fired"] = fired != nullptr ? *static_cast<int*>(mono_object_unbox(fired)) : -1;
        CallModeD("DestroyAll");
        Frames(2);
        state.counters["frame_us"] = with / 1000.0;
        state.counters["ratio"] = with / without;
        std::printf("Mode-D play frame (%d groceries, goal, eight rules, tracker, belt, grid): %.1f us with the game's scripts, "
            "%.1f us without, ratio %.2fx\n", kFullBag, with / 1000.0, without / 1000.0, with / without);
    }
    BENCHMARK(BM_ModeDPlayFrame)->Unit(benchmark::kMicrosecond)->Iterations(10);

    // Parsing the ten packs and opening a 500-key configuration, against reading the same files
    // and splitting them without the game's code.
    void BM_StartupReading(benchmark::State& state)
    {
        double figures[3] = {};
        const std::string folder = BenchmarkBuildFolder() + "/Benchmarks";
        for (auto _ : state)
        {
            MonoString* path = mono_string_new(mono_domain_get(), folder.c_str());
            int rounds = kRounds;
            void* arguments[2] = { path, &rounds };
            MonoObject* result = nullptr;
            if (!Start() || !GameBenchmark::CallScene("StartupLoops", "PacksAndConfig", arguments, 2, &result) || result == nullptr)
            {
                state.SkipWithError("scripting runtime, game assembly or loops unavailable");
                return;
            }
            MonoArray* values = reinterpret_cast<MonoArray*>(result);
            for (int i = 0; i < 3; ++i)
                figures[i] = mono_array_get(values, double, i);
        }
        state.counters["game_us"] = figures[0] / 1000.0;
        state.counters["plain_us"] = figures[1] / 1000.0;
        state.counters["ratio"] = figures[0] / figures[1];
        std::printf("Ten packs parsed and a %.0f-key configuration opened: %.1f us; the same files read and split: %.1f us; "
            "ratio %.2fx\n", figures[2], figures[0] / 1000.0, figures[1] / 1000.0, figures[0] / figures[1]);
    }
    BENCHMARK(BM_StartupReading)->Unit(benchmark::kMillisecond)->Iterations(1);

    void BM_FindNearestFreePosition(benchmark::State& state)
    {
        if (!Start() || !CallWithInt("BuildFullBag", kHalfBag))
        {
            state.SkipWithError("scripting runtime, game assembly or scenes unavailable");
            return;
        }
        Frames(3);
        MonoMethod* loop = Scene("NearestLoop", 1);
        int count = kNearestCalls;
        void* arguments[1] = { &count };
        if (loop == nullptr || !ManagedBenchmark::TimeManagedLoop(state, loop, arguments, kNearestCalls))
            return;
        Call("DestroyAll");
        Frames(2);
    }
    BENCHMARK(BM_FindNearestFreePosition)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ManagedBenchmark::NsPerCallReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto nearest = reporter.nsPerCall.find("BM_FindNearestFreePosition");
    if (nearest != reporter.nsPerCall.end())
        std::printf("FindNearestFreePosition, 2 x 2 on a half-full bag: %.0f ns per call\n", nearest->second);
    return 0;
}
