// Cost of crossing between native and managed code:
//   - an internal call with two int arguments made from C# in a loop, against the same loop
//     calling an empty C# method (nanoseconds per iteration each, and their difference);
//   - ScriptingInvocation of a parameterless managed method from native code (ns per call).
// The C# side is the scripting tests' fixture assembly, found beside the build's test data.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethodCache.h"
#include "Tests/Runtime/Scripting/ScriptingTestEnvironment.h"

namespace
{
    int Add(int a, int b) { return a + b; }

    MonoManager* gManager = nullptr;

    std::string FixtureData()
    {
        return BenchmarkBuildFolder() + "/Tests/ScriptingData";
    }

    bool Start()
    {
        if (gManager != nullptr)
            return true;
        if (!ScriptingTest::StartRuntime(FixtureData()))
            return false;
        mono_add_internal_call("Fixtures.Calls::Add", reinterpret_cast<const void*>(&Add));
        gManager = ScriptingTest::CreateMonoManager({ "OrvelEngine.dll", "", "Assembly-Fixture.dll" });
        return gManager->ReloadAssembly(gManager->BuildLoadableAssemblyMask()) == kAssemblyLoadSucceeded;
    }

    // One managed call that runs `count` iterations of the named loop.
    void RunManagedLoop(benchmark::State& state, const char* loop)
    {
        if (!Start())
        {
            state.SkipWithError("scripting runtime or fixture assemblies unavailable");
            return;
        }
        ScriptingInvocation invocation("Fixtures", "Calls", loop);
        const int count = 1 << 20;
        for (auto _ : state)
        {
            invocation.arguments = InvocationArguments();
            invocation.arguments.PushInt(count);
            MonoObject* result = invocation.Invoke();
            benchmark::DoNotOptimize(result);
        }
        state.counters["ns_per_call"] = benchmark::Counter((double)count * state.iterations(),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    double gInternalNs = 0;
    double gEmptyNs = 0;

    void BM_InternalCallTwoInts(benchmark::State& state)
    {
        RunManagedLoop(state, "AddLoop");
    }

    void BM_EmptyManagedCall(benchmark::State& state)
    {
        RunManagedLoop(state, "EmptyLoop");
    }

    void BM_InvocationFromNative(benchmark::State& state)
    {
        if (!Start())
        {
            state.SkipWithError("scripting runtime or fixture assemblies unavailable");
            return;
        }
        ScriptingInvocation invocation(gManager->GetMethodCache().GetMethod("Fixtures", "Calls", "Empty"));
        for (auto _ : state)
            benchmark::DoNotOptimize(invocation.Invoke());
        state.counters["ns_per_call"] = benchmark::Counter((double)state.iterations(),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    // Reports both loops measured in one run and their difference.
    class RatioReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns(const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns(runs);
            for (const Run& run : runs)
            {
                auto counter = run.counters.find("ns_per_call");
                if (counter == run.counters.end())
                    continue;
                const double ns = counter->second.value * 1e9;
                if (run.benchmark_name().find("InternalCallTwoInts") != std::string::npos)
                    gInternalNs = ns;
                if (run.benchmark_name().find("EmptyManagedCall") != std::string::npos)
                    gEmptyNs = ns;
            }
        }
    };
}

BENCHMARK(BM_InternalCallTwoInts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyManagedCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvocationFromNative);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (gInternalNs > 0 && gEmptyNs > 0)
        std::printf("internal call (two ints): %.2f ns per iteration; empty managed call: %.2f ns; "
                    "internal call costs %.2f ns more (%.2fx)\n",
            gInternalNs, gEmptyNs, gInternalNs - gEmptyNs, gInternalNs / gEmptyNs);
    benchmark::Shutdown();
    return 0;
}
