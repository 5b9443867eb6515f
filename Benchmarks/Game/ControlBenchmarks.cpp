// The controls kit on the player loop, measured in one run:
//   - a frame of the pointer router with five fingers held over a wall of 200 push buttons with
//     trigger boxes, against a frame of the same scene whose script casts the five pick rays itself:
//     the ratio of frame times, and the managed bytes each frame allocates (target: none for the
//     router, whose records are updated in place);
//   - one push button's press-and-tap processing (two records: two state changes, their
//     transitions started, the change handler called) against a direct call of the change
//     handler: ns each.
// The scenes are GameBenchmarks.dll's ControlScenes (Benchmarks/Game/Managed) over the build's
// game assembly; the fingers are in the platform's touch table, every library linked whole.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Benchmarks/Game/GameBenchmarkWorld.h"
#include "External/iOS/UITouch.h"
#include "External/iOS/UIView.h"
#include "PlatformDependent/iOS/iPhoneInput.h"
#include "Runtime/Camera/RenderManager.h"

namespace
{
    constexpr int kButtons = 200;
    constexpr int kFingers = 5;
    const int kRounds = FullOrBrief(30, 3);
    const int kCountedFrames = FullOrBrief(60, 10);
    constexpr int kTaps = 20000;

    // Five fingers on the glass: down in the first frame, held still after it.
    void PlaceFingers(bool first)
    {
        static UIView view(CGRect{ { 0, 0 }, { 320, 480 } });
        static std::vector<std::unique_ptr<UITouch>> fingers;
        if (fingers.empty())
            for (int i = 0; i < kFingers; ++i)
            {
                fingers.push_back(std::make_unique<UITouch>());
                fingers.back()->setView(&view);
                fingers.back()->placeAt(CGPoint{ 60.0f + 50.0f * i, 120.0f + 20.0f * i });
            }
        UITouchSet all;
        for (auto& finger : fingers)
        {
            finger->setPhase(first ? UITouchPhaseBegan : UITouchPhaseStationary);
            finger->setTimestamp(1.0);
            all.push_back(finger.get());
        }
        UIEvent event;
        event.setAllTouches(all);
        ResetTouches();
        UpdateTouches(&all, &event);
        EndTouchFrame();
    }

    bool Start()
    {
        if (!GameBenchmark::Start())
            return false;
        CameraRegistrySetWindowRect(0.0f, 0.0f, 640.0f, 960.0f);
        return true;
    }

    void HeldFrame()
    {
        PlaceFingers(false);
        GameBenchmark::Frame();
    }

    bool Build(const char* scene)
    {
        int buttons = kButtons;
        void* arguments[1] = { &buttons };
        if (!GameBenchmark::CallScene("ControlScenes", scene, arguments, 1))
            return false;
        PlaceFingers(true);
        GameBenchmark::Frame();
        for (int i = 0; i < 5; ++i)
            HeldFrame();
        return true;
    }

    int RouterHits()
    {
        MonoObject* result = nullptr;
        if (!GameBenchmark::CallScene("ControlScenes", "RouterHits", nullptr, 0, &result) || result == nullptr)
            return -1;
        return *static_cast<int*>(mono_object_unbox(result));
    }

    void DestroyAll()
    {
        GameBenchmark::CallScene("ControlScenes", "DestroyAll");
        GameBenchmark::Frames(2);
    }

    void BM_RouterFrameAgainstScriptRaycasts(benchmark::State& state)
    {
        double routed = 0, scripted = 0;
        int hits = -1;
        for (auto _ : state)
        {
            if (!Start() || !Build("BuildRouterScene"))
            {
                state.SkipWithError("scripting runtime, game assembly or scenes unavailable");
                return;
            }
            hits = RouterHits();
            routed = BestNanoseconds(&HeldFrame, kRounds);
            DestroyAll();
            if (!Build("BuildScriptScene"))
            {
                state.SkipWithError("the script scene did not build");
                return;
            }
            scripted = BestNanoseconds(&HeldFrame, kRounds);
            DestroyAll();
        }
        state.counters["fingers_on_buttons"] = hits;
        state.counters["router_frame_us"] = routed / 1000.0;
        state.counters["script_frame_us"] = scripted / 1000.0;
        state.counters["ratio"] = scripted > 0 ? routed / scripted : -1.0;
        std::printf("%d fingers over %d push buttons (%d on a button): router frame %.1f us, script casting the same rays "
            "%.1f us, ratio %.2fx\n", kFingers, kButtons, hits, routed / 1000.0, scripted / 1000.0,
            scripted > 0 ? routed / scripted : -1.0);
    }
    BENCHMARK(BM_RouterFrameAgainstScriptRaycasts)->Unit(benchmark::kMicrosecond)->Iterations(1);

    // Counted in a child before this process starts the runtime: allocation events must be on
    // before the runtime comes up.
    void BM_RouterAllocations(benchmark::State& state)
    {
        double routed = -1.0;
        for (auto _ : state)
        {
            const std::map<std::string, double> bytes = ManagedBenchmark::CountManagedBytesInChild(
                [] { return Start() && Build("BuildRouterScene"); },
                { { "router", [] {
                      for (int i = 0; i < kCountedFrames; ++i)
                          HeldFrame();
                      return true; } } });
            auto found = bytes.find("router");
            routed = found != bytes.end() ? found->second / kCountedFrames : -1.0;
        }
        state.counters["router_managed_bytes_per_frame"] = routed;
        std::printf("router over %d push buttons with %d fingers held: %.0f managed bytes allocated per frame\n",
            kButtons, kFingers, routed);
    }
    BENCHMARK(BM_RouterAllocations)->Iterations(1);

    double TimeLoop(const char* loop)
    {
        int rounds = kTaps;
        void* arguments[1] = { &rounds };
        const auto start = std::chrono::steady_clock::now();
        if (!GameBenchmark::CallScene("ControlScenes", loop, arguments, 1))
            return -1.0;
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kTaps;
    }

    void BM_PressAndTapAgainstDirectChange(benchmark::State& state)
    {
        double tapped = -1, direct = -1;
        for (auto _ : state)
        {
            if (!Start() || !GameBenchmark::CallScene("ControlScenes", "BuildButton"))
            {
                state.SkipWithError("scripting runtime, game assembly or scenes unavailable");
                return;
            }
            GameBenchmark::Frames(2);
            TimeLoop("PressAndTap");
            TimeLoop("DirectChange");
            tapped = TimeLoop("PressAndTap");
            direct = TimeLoop("DirectChange");
            DestroyAll();
        }
        state.counters["press_and_tap_ns"] = tapped;
        state.counters["direct_change_ns"] = direct;
        std::printf("a push button's press and tap: %.0f ns; its change handler called directly: %.1f ns\n", tapped, direct);
    }
    BENCHMARK(BM_PressAndTapAgainstDirectChange)->Iterations(1);
}

BENCHMARK_MAIN();
