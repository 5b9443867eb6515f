// The engine API's hottest crossings, measured from C# loops inside the engine's runtime:
//   - reading and writing transform.position (an internal call with a Vector3 by reference on a
//     live transform), against an empty internal call taking one Vector3 by reference;
//   - Quaternion.Euler (an internal call into the engine's Euler conversion) against the
//     managed Quaternion * Vector3;
// ns per call each, and the managed bytes allocated per million calls of each (0 expected).
// The engine API is the build's OrvelEngine.dll; the loops are EngineBenchmarks.dll beside this
// program.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Tests/Runtime/Scripting/ScriptingTestEnvironment.h"

namespace
{
    using ManagedBenchmark::Invoke;

    // Native end of the baseline call. It receives the address of the vector's first float, not a
    // copy, and does no work with it, so the loop's time is the cost of the crossing itself.
    void EmptyByReference(const float* value) { benchmark::DoNotOptimize(value); }

    MonoManager* gManager = nullptr;
    MonoImage* gLoops = nullptr;
    // Managed wrapper of the crate's transform, handed to the loops that read or write a position.
    MonoObject* gTransform = nullptr;

    bool Start()
    {
        if (gLoops != nullptr)
            return true;
        const std::string build = BenchmarkBuildFolder();
        if (!ScriptingTest::StartRuntime(build + "/Data", { build + "/Benchmarks/Managed" }))
            return false;
        // Mono binds an internal call by this full name when the method is first used, so the
        // registration has to come before any loop runs and must match the C# declaration exactly.
        mono_add_internal_call("EngineBenchmarks.Loops::EmptyByReference", reinterpret_cast<const void*>(&EmptyByReference));
        gManager = ScriptingTest::CreateMonoManager({ "OrvelEngine.dll", "" });
        if (gManager->ReloadAssembly(gManager->BuildLoadableAssemblyMask()) != kAssemblyLoadSucceeded)
            return false;
        // The loops are opened directly through Mono, not listed with the manager, and only once
        // the engine API has loaded.
        MonoAssembly* loops = mono_domain_assembly_open(mono_domain_get(), (build + "/Benchmarks/Managed/EngineBenchmarks.dll").c_str());
        if (loops == nullptr)
            return false;
        gLoops = mono_assembly_get_image(loops);
        GameObject* crate = NewGameObjectWithTransform("Crate");
        gTransform = crate ? GetManagedWrapper(crate->QueryComponent<Transform>()) : nullptr;
        return gTransform != nullptr;
    }

    // Finds a loop by name and parameter count only, so overloads with equal counts can't be told
    // apart. Returns null if the class or the method is missing.
    MonoMethod* Method(const char* name, int parameters)
    {
        MonoClass* klass = mono_class_from_name(gLoops, "EngineBenchmarks", "Loops");
        return klass ? mono_class_get_method_from_name(klass, name, parameters) : nullptr;
    }


    // Shared body of all five benchmarks: times the named loop, then asks the managed side for its
    // allocations. The flag must match the C# signature, (transform, count) or (count), since it
    // picks both the overload and the argument array.
    void RunLoop(benchmark::State& state, const char* loop, bool takesTransform)
    {
        if (!Start())
        {
            state.SkipWithError("scripting runtime or the engine assemblies unavailable");
            return;
        }
        MonoMethod* method = Method(loop, takesTransform ? 2 : 1);
        if (method == nullptr)
        {
            state.SkipWithError("loop missing");
            return;
        }
        // 262,144 calls per invocation, enough to make the cost of entering the loop negligible.
        // The same number goes to the timer, which needs it for the time per call.
        int count = 1 << 18;
        // Mono takes a reference type as the object pointer itself and a value type as a pointer
        // to the value, hence gTransform beside &count.
        void* withTransform[2] = { gTransform, &count };
        void* plain[1] = { &count };
        if (!ManagedBenchmark::TimeManagedLoop(state, method, takesTransform ? withTransform : plain, count))
            return;
        // Counted after the timing, so it adds nothing to the measured time. The transform is
        // passed for every loop, including those that take none.
        void* bytesArguments[2] = { mono_string_new(mono_domain_get(), loop), gTransform };
        MonoObject* bytes = nullptr;
        // The result comes back as a boxed 64-bit integer and is unboxed only if it is not null.
        // If the call fails, the counter is simply absent.
        if (Invoke(Method("BytesPerMillion", 2), bytesArguments, &bytes) && bytes != nullptr)
            state.counters["bytes_per_million"] = (double)*static_cast<std::int64_t*>(mono_object_unbox(bytes));
    }

    void BM_ReadTransformPosition(benchmark::State& state) { RunLoop(state, "ReadPosition", true); }
    void BM_WriteTransformPosition(benchmark::State& state) { RunLoop(state, "WritePosition", true); }
    void BM_EmptyInternalCallVector3ByReference(benchmark::State& state) { RunLoop(state, "EmptyCallByReference", false); }
    void BM_QuaternionEuler(benchmark::State& state) { RunLoop(state, "Euler", false); }
    void BM_QuaternionTimesVector3(benchmark::State& state) { RunLoop(state, "RotatePoint", false); }

}

// Milliseconds suit one whole loop: at 10 ns per call, 262,144 calls take about 2.6 ms.
BENCHMARK(BM_ReadTransformPosition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteTransformPosition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyInternalCallVector3ByReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuaternionEuler)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuaternionTimesVector3)->Unit(benchmark::kMillisecond);

// Written out instead of using BENCHMARK_MAIN because the run needs its own reporter, whose
// collected times per call are printed after the last benchmark.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ManagedBenchmark::NsPerCallReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& entry : reporter.nsPerCall)
        std::printf("%s: %.2f ns per call\n", entry.first.c_str(), entry.second);
    benchmark::Shutdown();
    return 0;
}
