#pragma once
// What the benchmarks that time C# loops inside the engine's runtime share besides the build
// folder (Benchmarks/Common/BenchmarkSupport.h): a managed call whose exception is logged, and
// the start of the runtime with the engine API and one benchmark assembly, for scripts that run on
// the real player loop.

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchmarkSupport.h"

#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingExceptionLog.h"
#include "Tests/Runtime/Scripting/ScriptingTestEnvironment.h"

namespace ManagedBenchmark
{
    // Starts the runtime over the build's data folder, loads the engine API, then opens
    // <build>/Benchmarks/Managed/<assembly>; its image, null when any step fails.
    inline MonoImage* StartEngineWithAssembly(const std::string& assembly)
    {
        const std::string build = BenchmarkBuildFolder();
        if (!ScriptingTest::StartRuntime(build + "/Data", { build + "/Benchmarks/Managed" }))
            return nullptr;
        MonoManager* manager = ScriptingTest::CreateMonoManager({ "OrvelEngine.dll", "" });
        if (manager->ReloadAssembly(manager->BuildLoadableAssemblyMask()) != kAssemblyLoadSucceeded)
            return nullptr;
        MonoAssembly* scripts = mono_domain_assembly_open(mono_domain_get(), (build + "/Benchmarks/Managed/" + assembly).c_str());
        return scripts != nullptr ? mono_assembly_get_image(scripts) : nullptr;
    }

    // The managers a player-loop frame needs, the time manager reading `clock`.
    inline void MakeFrameManagers(double (*clock)())
    {
        TimeManager::SetRealtimeSource(clock);
        SetManagerInContext(ManagerContext::kTimeManager, NewObjectWithLabel<TimeManager>(kMemManager));
        SetManagerInContext(ManagerContext::kDelayedCallManager, NewObjectWithLabel<DelayedCallManager>(kMemManager));
    }

    // The console report, keeping each run's "ns_per_call" counter (in nanoseconds) by benchmark
    // name for the figures a program prints after its runs.
    class NsPerCallReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns(const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns(runs);
            for (const Run& run : runs)
            {
                auto ns = run.counters.find("ns_per_call");
                if (ns != run.counters.end())
                    nsPerCall[run.benchmark_name()] = ns->second.value * 1e9;
            }
        }

        std::map<std::string, double> nsPerCall;
    };

    // Calls a static method; false (the exception logged) when it raised.
    inline bool Invoke(MonoMethod* method, void** arguments, MonoObject** result)
    {
        MonoObject* thrown = nullptr;
        *result = mono_runtime_invoke(method, nullptr, arguments, &thrown);
        if (thrown != nullptr)
            LogManagedException(thrown);
        return thrown == nullptr;
    }
}
