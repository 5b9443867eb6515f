// One queued game-service answer delivered into managed code, as the frame delivers it
// (DeliverQueuedScriptEvents: the main-thread work queue checked, the answer taken and the
// platform class's static entry called by name), against an empty managed static call of
// EngineBenchmarks.dll's GameServiceLoops in the same run: ns per answer, ns per call, ratio.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "PlatformDependent/iOS/GameCenter.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

namespace
{
    MonoMethod* gEmpty = nullptr;
    bool gStarted = false;

    bool Start()
    {
        if (gStarted)
            return gEmpty != nullptr;
        gStarted = true;
        MonoImage* loops = ManagedBenchmark::StartEngineWithAssembly("EngineBenchmarks.dll");
        MonoClass* klass = loops != nullptr ? mono_class_from_name(loops, "EngineBenchmarks", "GameServiceLoops") : nullptr;
        gEmpty = klass != nullptr ? mono_class_get_method_from_name(klass, "Empty", 0) : nullptr;
        MonoManager* manager = GetMonoManagerPtr();
        if (manager == nullptr || manager->GetCommonClasses().gameCenterPlatform == nullptr)
            gEmpty = nullptr;
        return gEmpty != nullptr;
    }

    void BM_DeliverQueuedAnswer(benchmark::State& state)
    {
        if (!Start())
        {
            state.SkipWithError("the engine API or the benchmark assembly did not load");
            return;
        }
        for (auto _ : state)
        {
            // No callback is stored, so the entry converts its argument and returns.
            GameCenterBridge::QueueScriptAnswer("ScoreCallbackWrapper", 1);
            DeliverQueuedScriptEvents();
        }
        if (GameCenterBridge::Instance().PendingAnswerCount() != 0)
            state.SkipWithError("an answer was left in the queue");
        state.counters["ns_per_call"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    void BM_EmptyManagedStaticCall(benchmark::State& state)
    {
        if (!Start())
        {
            state.SkipWithError("the engine API or the benchmark assembly did not load");
            return;
        }
        for (auto _ : state)
        {
            MonoObject* result = nullptr;
            if (!ManagedBenchmark::Invoke(gEmpty, nullptr, &result))
            {
                state.SkipWithError("the empty call raised");
                return;
            }
        }
        state.counters["ns_per_call"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

BENCHMARK(BM_DeliverQueuedAnswer);
BENCHMARK(BM_EmptyManagedStaticCall);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ManagedBenchmark::NsPerCallReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ratio = ManagedBenchmark::Ratio(reporter.nsPerCall, "BM_DeliverQueuedAnswer", "BM_EmptyManagedStaticCall");
    auto deliver = reporter.nsPerCall.find("BM_DeliverQueuedAnswer"), empty = reporter.nsPerCall.find("BM_EmptyManagedStaticCall");
    if (deliver != reporter.nsPerCall.end() && empty != reporter.nsPerCall.end())
        std::printf("one queued game-service answer delivered: %.1f ns; empty managed static call: %.1f ns; ratio %.2f\n",
            deliver->second, empty->second, ratio);
    benchmark::Shutdown();
    return 0;
}
