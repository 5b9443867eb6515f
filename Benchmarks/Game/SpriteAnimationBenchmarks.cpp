// Frame-animated sprites on the real player loop, in one run: 500 state sprites playing a looping
// state at 15 frames per second, every frame a little over 1/15 s long so that each step changes
// each sprite's frame, against the same 500 SetFrame calls in a plain C# loop. The updater's share
// of a frame is the frame with the sprites playing minus the same frame with them paused; the
// ratio is that share over the loop; and the managed bytes a frame of the 500 playing sprites
// allocates (none wanted). The scenes are GameBenchmarks.dll (Benchmarks/Game/Managed)
// over the build's game assembly.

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
    using ManagedBenchmark::Invoke;

    constexpr int kSprites = 500;
    const int kRounds = FullOrBrief(40, 3);
    // A little over 1/15 s, so that rounding in the seconds the updater measures never leaves a
    // step just short of a frame.
    constexpr double kFrameSeconds = 0.07;

    double gClock = 10.0;
    double ReadClock() { return gClock; }

    MonoImage* gScenes = nullptr;

    MonoMethod* Scene(const char* name, int parameters)
    {
        MonoClass* klass = gScenes != nullptr ? mono_class_from_name(gScenes, "GameBenchmarks", "SpriteAnimationScenes") : nullptr;
        return klass != nullptr ? mono_class_get_method_from_name(klass, name, parameters) : nullptr;
    }

    bool Call(const char* name, void** arguments = nullptr, int parameters = 0, MonoObject** result = nullptr)
    {
        MonoMethod* method = Scene(name, parameters);
        MonoObject* ignored = nullptr;
        return method != nullptr && Invoke(method, arguments, result != nullptr ? result : &ignored);
    }

    bool Start()
    {
        if (gScenes != nullptr)
            return true;
        gScenes = ManagedBenchmark::StartEngineWithAssembly("GameBenchmarks.dll", { "Assembly-Game.dll", "GameBenchmarks.dll" });
        if (gScenes == nullptr)
            return false;
        ManagedBenchmark::MakeFrameManagers(&ReadClock);
        return true;
    }

    void Frame()
    {
        gClock += kFrameSeconds;
        PlayerLoop();
    }

    float FrameSum()
    {
        MonoObject* result = nullptr;
        return Call("FrameSum", nullptr, 0, &result) && result != nullptr ? *static_cast<float*>(mono_object_unbox(result)) : -1.0f;
    }

    bool BuildScene()
    {
        int count = kSprites;
        void* build[1] = { &count };
        return Start() && Call("Build", build, 1);
    }

    // Counted in a child before this process starts the runtime: allocation events must be on
    // before the runtime comes up.
    void BM_StateSpritesAllocations(benchmark::State& state)
    {
        static const int kCountedFrames = FullOrBrief(30, 10);
        double perFrame = -1.0;
        for (auto _ : state)
        {
            const std::map<std::string, double> bytes = ManagedBenchmark::CountManagedBytesInChild(&BuildScene,
                { { "frames", [] { for (int i = 0; i < kCountedFrames; ++i) Frame(); return true; } } });
            auto counted = bytes.find("frames");
            perFrame = counted != bytes.end() ? counted->second / kCountedFrames : -1.0;
        }
        state.counters["managed_bytes_per_frame"] = perFrame;
        std::printf("%d state sprites at 15 fps: %.0f managed bytes allocated per frame\n", kSprites, perFrame);
    }
    BENCHMARK(BM_StateSpritesAllocations)->Iterations(1);

    void BM_StateSpritesStepped(benchmark::State& state)
    {
        if (!BuildScene())
        {
            state.SkipWithError("scripting runtime, game assembly or scenes unavailable");
            return;
        }
        for (int i = 0; i < 4; ++i)
            Frame();
        const float before = FrameSum();
        Frame();
        const bool moved = FrameSum() != before;
        double playing = 0;
        for (auto _ : state)
            playing = BestNanoseconds(&Frame, kRounds);
        MonoBoolean off = 0;
        void* pause[1] = { &off };
        Call("SetPlaying", pause, 1);
        Frame();
        const double paused = BestNanoseconds(&Frame, kRounds);
        int rounds = kRounds;
        void* loop[1] = { &rounds };
        MonoObject* result = nullptr;
        const double plain = Call("SetFrameLoop", loop, 1, &result) && result != nullptr
            ? *static_cast<double*>(mono_object_unbox(result)) : -1.0;
        Call("DestroyAll");
        if (!moved || plain <= 0)
        {
            state.SkipWithError("the updater did not step the sprites, or the plain loop failed");
            return;
        }
        const double updater = playing - paused;
        state.counters["frame_us"] = playing / 1000.0;
        state.counters["updater_us"] = updater / 1000.0;
        state.counters["set_frame_loop_us"] = plain / 1000.0;
        state.counters["ratio"] = updater / plain;
        std::printf("%d state sprites at 15 fps: frame %.1f us playing, %.1f us paused, the updater's share %.1f us; "
            "the same SetFrame calls in a loop %.1f us; ratio %.2fx\n", kSprites, playing / 1000.0, paused / 1000.0,
            updater / 1000.0, plain / 1000.0, updater / plain);
    }
    BENCHMARK(BM_StateSpritesStepped)->Unit(benchmark::kMicrosecond)->Iterations(1);
}

BENCHMARK_MAIN();
