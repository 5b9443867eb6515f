// Input.touches from C# with five fingers on the screen: ns per read and managed bytes allocated
// per read (counted by allocation events in a child process), against the baseline of the same five touches read one by one through Input.GetTouch
// (no array), in the same process. The fingers are in the platform's touch table (every library
// linked whole, as the player links them, so the scripts' input calls reach it); the loops are
// EngineBenchmarks.dll (Benchmarks/Scripting/Managed) over the build's engine API.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "Classes/ShellServices.h"
#include "External/iOS/UITouch.h"
#include "External/iOS/UIView.h"
#include "PlatformDependent/iOS/iPhoneInput.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace
{
    using ManagedBenchmark::Invoke;

    const int kFingers = 5;

    const int kCountedReads = 1000;

    MonoClass* gLoops = nullptr;
    std::map<std::string, double> gBytesPerRead;

    // Five fingers down in the current touch frame, for as long as the process runs.
    void PutFingersDown()
    {
        static UIView view(CGRect{ { 0, 0 }, { 320, 480 } });
        static std::vector<std::unique_ptr<UITouch>> fingers;
        UITouchSet all;
        for (int i = 0; i < kFingers; ++i)
        {
            fingers.push_back(std::make_unique<UITouch>());
            UITouch& finger = *fingers.back();
            finger.setView(&view);
            finger.placeAt(CGPoint{ 20.0f + 50.0f * i, 100.0f });
            finger.setPhase(UITouchPhaseBegan);
            finger.setTimestamp(1.0);
            all.push_back(&finger);
        }
        UIEvent event;
        event.setAllTouches(all);
        ResetTouches();
        UpdateTouches(&all, &event);
        EndTouchFrame();
    }

    bool Start()
    {
        if (gLoops != nullptr)
            return true;
        // Input.touches reads the shell's touch table, installed as the player installs it.
        InstallScriptingServices();
        MonoImage* image = ManagedBenchmark::StartEngineWithAssembly("EngineBenchmarks.dll");
        gLoops = image != nullptr ? mono_class_from_name(image, "EngineBenchmarks", "TouchLoops") : nullptr;
        if (gLoops == nullptr)
            return false;
        PutFingersDown();
        return GetTouchCount() == kFingers;
    }

    void RunLoop(benchmark::State& state, const char* loop)
    {
        if (!Start())
        {
            state.SkipWithError("scripting runtime, the benchmark loops or the touch table unavailable");
            return;
        }
        MonoMethod* method = mono_class_get_method_from_name(gLoops, loop, 1);
        int count = 1 << 16;
        void* arguments[1] = { &count };
        if (!ManagedBenchmark::TimeManagedLoop(state, method, arguments, count))
            return;
        auto bytes = gBytesPerRead.find(loop);
        if (bytes != gBytesPerRead.end())
            state.counters["managed_bytes_per_read"] = bytes->second;
    }

    // One call of a loop over `count` reads; false when it raised.
    bool RunReads(const char* loop, int count)
    {
        void* arguments[1] = { &count };
        MonoObject* result = nullptr;
        return Invoke(mono_class_get_method_from_name(gLoops, loop, 1), arguments, &result);
    }

    void CountBytesPerRead()
    {
        std::vector<std::pair<std::string, std::function<bool()>>> runs;
        for (const char* loop : { "ReadTouches", "ReadEachTouch" })
            runs.emplace_back(loop, [loop] { return RunReads(loop, kCountedReads); });
        for (const auto& counted : ManagedBenchmark::CountManagedBytesInChild(&Start, runs))
            gBytesPerRead[counted.first] = counted.second / kCountedReads;
    }

    void BM_InputTouchesFiveFingers(benchmark::State& state) { RunLoop(state, "ReadTouches"); }
    void BM_GetTouchEachOfFiveFingers(benchmark::State& state) { RunLoop(state, "ReadEachTouch"); }
}

BENCHMARK(BM_InputTouchesFiveFingers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetTouchEachOfFiveFingers)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CountBytesPerRead();
    ManagedBenchmark::NsPerCallReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double touches = reporter.nsPerCall["BM_InputTouchesFiveFingers"];
    const double each = reporter.nsPerCall["BM_GetTouchEachOfFiveFingers"];
    std::printf("Input.touches with %d touches: %.1f ns per read, %.1f managed bytes per read; five GetTouch: %.1f ns, "
        "%.1f managed bytes; ratio %.2f\n", kFingers, touches, gBytesPerRead["ReadTouches"], each, gBytesPerRead["ReadEachTouch"],
        each > 0 ? touches / each : 0.0);
    benchmark::Shutdown();
    return 0;
}
