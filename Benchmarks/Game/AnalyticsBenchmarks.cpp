// The analytics reporter's queue inside the engine's runtime, in one run:
//   - flushing 10 000 queued events of 8 parameters against 10 000 direct binding calls with the
//     same map, both crossing to the native service stand-in with its journal off: the ratio
//     (target at most 1.5; a queue that shifts its list at every send turns the flush quadratic),
//     best of 9 rounds on a shared machine, with the collections each side ran;
//   - one report: ns, and its managed bytes against one copy of the same map.
// The loops are GameBenchmarks.dll (Benchmarks/Game/Managed) over the build's game assembly. A brief
// run (as CTest runs it) flushes 2 000 events in 2 rounds and times 500 reports.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "Classes/RegisterMonoModules.h"
#include "External/Plugins/ServicePlugins.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace
{
    const int kEvents = FullOrBrief(10000, 2000);
    const int kReports = FullOrBrief(2000, 500);

    MonoImage* gLoops = nullptr;
    double gClock = 10.0;
    double ReadClock() { return gClock; }

    MonoMethod* Method(const char* name, int parameters)
    {
        MonoClass* klass = gLoops != nullptr ? mono_class_from_name(gLoops, "GameBenchmarks", "AnalyticsLoops") : nullptr;
        return klass != nullptr ? mono_class_get_method_from_name(klass, name, parameters) : nullptr;
    }

    bool Start()
    {
        if (gLoops != nullptr)
            return true;
        RegisterMonoModules();
        ServicePlugins::SetJournalEnabled(false);
        ManagedBenchmark::MakeFrameManagers(&ReadClock);
        gLoops = ManagedBenchmark::StartEngineWithAssembly("GameBenchmarks.dll", { "Assembly-Game.dll", "GameBenchmarks.dll" });
        MonoObject* ready = nullptr;
        return gLoops != nullptr && ManagedBenchmark::Invoke(Method("Setup", 0), nullptr, &ready) && ready != nullptr
            && *static_cast<MonoBoolean*>(mono_object_unbox(ready));
    }

    bool RunCounted(const char* name, int count)
    {
        void* arguments[1] = { &count };
        MonoObject* done = nullptr;
        return ManagedBenchmark::Invoke(Method(name, 1), arguments, &done) && done != nullptr
            && *static_cast<MonoBoolean*>(mono_object_unbox(done));
    }

    std::map<std::string, double> gBytes;

    void BM_FlushAgainstDirectCalls(benchmark::State& state)
    {
        double figures[4] = {};
        for (auto _ : state)
        {
            int count = kEvents;
            int rounds = FullOrBrief(9, 2);
            void* arguments[2] = { &count, &rounds };
            MonoObject* result = nullptr;
            if (!Start() || !ManagedBenchmark::Invoke(Method("FlushAgainstDirect", 2), arguments, &result) || result == nullptr)
            {
                state.SkipWithError("scripting runtime, game assembly or loops unavailable");
                return;
            }
            MonoArray* values = reinterpret_cast<MonoArray*>(result);
            figures[0] = mono_array_get(values, double, 0);
            for (int i = 1; i < 4; ++i)
                figures[i] = mono_array_get(values, double, i);
        }
        state.counters["flush_ms"] = figures[0];
        state.counters["direct_ms"] = figures[1];
        state.counters["ratio"] = figures[0] / figures[1];
        state.counters["flush_collections"] = figures[2];
        state.counters["direct_collections"] = figures[3];
        std::printf("Flushing %d queued events of 8 parameters: %.2f ms; %d direct binding calls: %.2f ms; ratio %.2fx "
            "(target at most 1.5); collections %.0f against %.0f\n", kEvents, figures[0], kEvents, figures[1],
            figures[0] / figures[1], figures[2], figures[3]);
    }
    BENCHMARK(BM_FlushAgainstDirectCalls)->Unit(benchmark::kMillisecond)->Iterations(1);

    void BM_OneReport(benchmark::State& state)
    {
        double ns = 0.0;
        for (auto _ : state)
        {
            int count = kReports;
            int rounds = FullOrBrief(10, 2);
            void* arguments[2] = { &count, &rounds };
            MonoObject* result = nullptr;
            if (!Start() || !ManagedBenchmark::Invoke(Method("NanosecondsPerReport", 2), arguments, &result) || result == nullptr)
            {
                state.SkipWithError("scripting runtime, game assembly or loops unavailable");
                return;
            }
            ns = *static_cast<double*>(mono_object_unbox(result));
        }
        auto reports = gBytes.find("reports");
        auto copies = gBytes.find("copies");
        const double reportBytes = reports != gBytes.end() ? reports->second / kReports : -1.0;
        const double copyBytes = copies != gBytes.end() ? copies->second / kReports : -1.0;
        state.counters["ns_per_report"] = ns;
        state.counters["managed_bytes_per_report"] = reportBytes;
        state.counters["managed_bytes_per_copy"] = copyBytes;
        std::printf("One report of 8 parameters: %.0f ns, %.0f managed bytes; one copy of its map: %.0f managed bytes\n",
            ns, reportBytes, copyBytes);
    }
    BENCHMARK(BM_OneReport)->Unit(benchmark::kMillisecond)->Iterations(1);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Allocation events must be on before a runtime starts: counted in a child, first.
    gBytes = ManagedBenchmark::CountManagedBytesInChild(&Start, {
        { "reports", [] { return RunCounted("Reports", kReports); } },
        { "copies", [] { return RunCounted("Copies", kReports); } } });
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
