// The belt, the faces and the critter on the real player loop, measured in one run:
//   - a play frame: twelve groceries in the bag, six on the belt and one dragged over the bag
//     (placement search, intermediate-point test, grid rebuild, belt spacing, eyes on every
//     grocery) against the same frame with the game's scripts disabled: the ratio, and the
//     managed bytes per frame;
//   - applying a face frame (OffsetEyesUV on the 21 eye vertices of a 31-vertex face of a
//     500-vertex mesh): ns and managed bytes per call;
//   - 20 excited critters' update against the same objects with the critter scripts disabled:
//     the ratio.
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

    constexpr int kCritters = 20;
    constexpr int kFaceCalls = 2000;
    const int kRounds = FullOrBrief(30, 3);
    const int kCountedFrames = FullOrBrief(60, 10);

    bool Belt(const char* name) { return GameBenchmark::CallScene("BeltScenes", name); }

    bool BeltWithInt(const char* name, int value)
    {
        void* arguments[1] = { &value };
        return GameBenchmark::CallScene("BeltScenes", name, arguments, 1);
    }

    bool BeltWithBool(const char* name, bool value)
    {
        MonoBoolean flag = value ? 1 : 0;
        void* arguments[1] = { &flag };
        return GameBenchmark::CallScene("BeltScenes", name, arguments, 1);
    }

    // The best frame with the scripts and without them (switched by `enable`), for the scene
    // built by `build` and taken down by `destroy`.
    bool TimeScene(benchmark::State& state, const std::function<bool()>& build, const char* enable, const char* destroy,
        double& withScripts, double& without)
    {
        if (!Start() || !build())
        {
            state.SkipWithError("scripting runtime, game assembly or scenes unavailable");
            return false;
        }
        Frames(10);
        for (auto _ : state)
            Frame();
        withScripts = BestNanoseconds(&Frame, kRounds);
        BeltWithBool(enable, false);
        Frames(2);
        without = BestNanoseconds(&Frame, kRounds);
        Belt(destroy);
        Frames(2);
        return true;
    }

    // Counted in a child before this process starts the runtime: allocation events must be on
    // before the runtime comes up.
    double gPlayBytesPerFrame = -1.0;
    double gFaceBytesPerCall = -1.0;

    void BM_PlayFrameAllocations(benchmark::State& state)
    {
        for (auto _ : state)
        {
            const std::map<std::string, double> bytes = ManagedBenchmark::CountManagedBytesInChild(
                [] { return Start() && Belt("BuildPlayFrame"); },
                { { "frames", [] { Frames(10); return true; } }, { "counted", [] { Frames(kCountedFrames); return true; } } });
            auto counted = bytes.find("counted");
            gPlayBytesPerFrame = counted != bytes.end() ? counted->second / kCountedFrames : -1.0;
        }
        state.counters["managed_bytes_per_frame"] = gPlayBytesPerFrame;
        std::printf("Play frame with a drag: %.0f managed bytes allocated per frame\n", gPlayBytesPerFrame);
    }
    BENCHMARK(BM_PlayFrameAllocations)->Iterations(1);

    void BM_FaceFrameAllocations(benchmark::State& state)
    {
        for (auto _ : state)
        {
            const std::map<std::string, double> bytes = ManagedBenchmark::CountManagedBytesInChild(
                [] { return Start() && Belt("BuildFace"); },
                { { "calls", [] { return BeltWithInt("FaceLoop", kFaceCalls); } } });
            auto counted = bytes.find("calls");
            gFaceBytesPerCall = counted != bytes.end() ? counted->second / kFaceCalls : -1.0;
        }
        state.counters["managed_bytes_per_call"] = gFaceBytesPerCall;
        std::printf("OffsetEyesUV on a 500-vertex face mesh: %.0f managed bytes per call (the mesh's UV copy)\n",
            gFaceBytesPerCall);
    }
    BENCHMARK(BM_FaceFrameAllocations)->Iterations(1);

    void BM_PlayFrame(benchmark::State& state)
    {
        double with = 0, without = 0;
        if (!TimeScene(state, [] { return Belt("BuildPlayFrame"); }, "SetPlayScriptsEnabled", "DestroyPlayFrame", with, without))
            return;
        state.counters["frame_us"] = with / 1000.0;
        state.counters["ratio"] = with / without;
        std::printf("Play frame, 6 on the belt and a drag: %.1f us with the game's scripts, %.1f us without, ratio %.2fx\n",
            with / 1000.0, without / 1000.0, with / without);
    }
    BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond)->Iterations(10);

    void BM_OffsetEyesUV(benchmark::State& state)
    {
        if (!Start() || !Belt("BuildFace"))
        {
            state.SkipWithError("scripting runtime, game assembly or scenes unavailable");
            return;
        }
        MonoMethod* loop = GameBenchmark::SceneMethod("BeltScenes", "FaceLoop", 1);
        int count = kFaceCalls;
        void* arguments[1] = { &count };
        if (loop == nullptr || !ManagedBenchmark::TimeManagedLoop(state, loop, arguments, kFaceCalls))
            return;
        Belt("DestroyFace");
        Frames(2);
    }
    BENCHMARK(BM_OffsetEyesUV)->Unit(benchmark::kMillisecond);

    void BM_ExcitedCritters(benchmark::State& state)
    {
        double with = 0, without = 0;
        if (!TimeScene(state, [] { return BeltWithInt("BuildCritters", kCritters); }, "SetCrittersEnabled", "DestroyCritters",
                with, without))
            return;
        state.counters["frame_us"] = with / 1000.0;
        state.counters["ratio"] = with / without;
        std::printf("%d excited critters: frame %.1f us with their scripts, %.1f us without, ratio %.2fx\n", kCritters,
            with / 1000.0, without / 1000.0, with / without);
    }
    BENCHMARK(BM_ExcitedCritters)->Unit(benchmark::kMicrosecond)->Iterations(10);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ManagedBenchmark::NsPerCallReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto face = reporter.nsPerCall.find("BM_OffsetEyesUV");
    if (face != reporter.nsPerCall.end())
        std::printf("OffsetEyesUV on a 500-vertex face mesh: %.0f ns per call\n", face->second);
    return 0;
}
