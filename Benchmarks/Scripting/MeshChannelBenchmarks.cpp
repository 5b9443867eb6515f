// Mesh vertex arrays across the script boundary, with 10 000 vertices:
//   - `mesh.vertices = v` from a C# loop, against Mesh::SetVertices alone on the same data from
//     native code (ns per call, and the ratio of the two);
//   - reading `mesh.vertices` back from C# (ns per read, and the managed bytes one read allocates:
//     the new array, 12 bytes a vertex plus the array header).
// The engine API is the build's OrvelEngine.dll; the loops are EngineBenchmarks.dll beside this
// program.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Tests/Runtime/Scripting/ScriptingTestEnvironment.h"

namespace
{
    using ManagedBenchmark::Invoke;

    constexpr int kVertexCount = 10000;

    MonoImage* gLoops = nullptr;
    MonoObject* gVertices = nullptr;
    MonoObject* gMesh = nullptr;
    // Zero means no handle was taken; main frees only the others.
    std::uint32_t gHandles[2] = {};
    double gBytesPerRead = -1;

    MonoMethod* Method(const char* name, int parameters)
    {
        MonoClass* klass = gLoops != nullptr ? mono_class_from_name(gLoops, "EngineBenchmarks", "MeshLoops") : nullptr;
        return klass ? mono_class_get_method_from_name(klass, name, parameters) : nullptr;
    }

    // Prepares the inputs once: the vertex array first, because MakeMesh takes it as its argument,
    // then the mesh. The script and native benchmarks share both objects, so they set the same
    // data on the same mesh.
    bool Start()
    {
        if (gMesh != nullptr)
            return true;
        if (gLoops == nullptr)
            gLoops = ManagedBenchmark::StartEngineWithAssembly("EngineBenchmarks.dll");
        MonoMethod* makeVertices = Method("MakeVertices", 1);
        MonoMethod* makeMesh = Method("MakeMesh", 1);
        if (makeVertices == nullptr || makeMesh == nullptr)
            return false;
        int count = kVertexCount;
        void* countArgument[1] = { &count };
        if (!Invoke(makeVertices, countArgument, &gVertices) || gVertices == nullptr)
            return false;
        void* verticesArgument[1] = { gVertices };
        if (!Invoke(makeMesh, verticesArgument, &gMesh) || gMesh == nullptr)
            return false;
        // Pinned handles keep both objects alive and in place. The benchmarks hold raw object
        // pointers between calls, and the native one also holds a pointer into the array's
        // elements.
        gHandles[0] = mono_gchandle_new(gVertices, true);
        gHandles[1] = mono_gchandle_new(gMesh, true);
        return WrapperToNative<Mesh>(gMesh) != nullptr;
    }

    // The rate flag divides the calls by the measured time and the invert flag turns that into
    // time per call. With 64 calls in each of 100 iterations, 6400 calls in 0.064 s give 0.00001
    // s, or 10 000 ns, a call.
    void Record(benchmark::State& state, double callsPerIteration)
    {
        state.counters["ns_per_call"] = benchmark::Counter(callsPerIteration * double(state.iterations()),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    // Runs the loop with the arguments once per iteration; `count` calls of the member each.
    void RunScriptLoop(benchmark::State& state, const char* loop, int parameters, void** arguments, int count)
    {
        // Start has to run before Method, which finds nothing until the assembly is loaded.
        MonoMethod* method = Start() ? Method(loop, parameters) : nullptr;
        if (method == nullptr)
        {
            state.SkipWithError("scripting runtime or the engine assemblies unavailable");
            return;
        }
        for (auto _ : state)
        {
            MonoObject* result = nullptr;
            if (!Invoke(method, arguments, &result))
            {
                // After SkipWithError the function must leave the loop itself; returning here also
                // avoids recording a time for a failed run.
                state.SkipWithError("the loop raised");
                return;
            }
            benchmark::DoNotOptimize(result);
        }
        Record(state, count);
    }

    void BM_ScriptSetVertices(benchmark::State& state)
    {
        // One invocation makes 64 assignments, which spreads the cost of entering managed code
        // over them. The same number goes to the script as its loop count and to Record as the
        // divisor, so the two can't drift apart.
        int count = 64;
        void* arguments[3] = { nullptr, nullptr, &count };
        // Objects are passed as they are, while the count goes by address. If Start fails the
        // nulls are never used, because RunScriptLoop calls Start again and skips the run.
        if (Start())
        {
            arguments[0] = gMesh;
            arguments[1] = gVertices;
        }
        RunScriptLoop(state, "SetVertices", 3, arguments, count);
    }

    void BM_NativeSetVertices(benchmark::State& state)
    {
        if (!Start())
        {
            state.SkipWithError("scripting runtime or the engine assemblies unavailable");
            return;
        }
        Mesh& mesh = *WrapperToNative<Mesh>(gMesh);
        MonoArray* array = reinterpret_cast<MonoArray*>(gVertices);
        // Points at the first element, so SetVertices reads the managed array directly with no
        // copy made for the benchmark. This relies on the script's vector having the same layout
        // as Vector3f and on the array being pinned.
        const Vector3f* data = reinterpret_cast<const Vector3f*>(mono_array_addr_with_size(array, int(sizeof(Vector3f)), 0));
        for (auto _ : state)
        {
            mesh.SetVertices(data, kVertexCount);
            // Makes the compiler treat the mesh's memory as read, so the repeated identical writes
            // can't be dropped.
            benchmark::ClobberMemory();
        }
        // Each iteration is a single call here, against 64 in the script loop; Record's division
        // makes the two figures comparable.
        Record(state, 1);
    }

    void BM_ScriptGetVertices(benchmark::State& state)
    {
        int count = 64;
        // The elements of a braced list are evaluated in order and gMesh is read only after Start
        // returns, so the pointer is the one just created.
        void* arguments[2] = { Start() ? gMesh : nullptr, &count };
        RunScriptLoop(state, "GetVertices", 2, arguments, count);
        // The allocation is measured after the timed loop and leaves the time per read untouched.
        // Without a mesh there is nothing to read.
        if (gMesh == nullptr)
            return;
        int tries = 16;
        void* bytesArguments[2] = { gMesh, &tries };
        MonoObject* bytes = nullptr;
        if (Invoke(Method("BytesPerRead", 2), bytesArguments, &bytes) && bytes != nullptr)
        {
            // The script returns a boxed 64-bit integer, so the value is read from inside the
            // object.
            gBytesPerRead = double(*static_cast<std::int64_t*>(mono_object_unbox(bytes)));
            state.counters["managed_bytes_per_read"] = gBytesPerRead;
        }
    }
}

BENCHMARK(BM_ScriptSetVertices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NativeSetVertices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptGetVertices)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ManagedBenchmark::NsPerCallReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::map<std::string, double>& nsPerCall = reporter.nsPerCall;
    for (const auto& entry : nsPerCall)
        std::printf("%s: %.0f ns per call\n", entry.first.c_str(), entry.second);
    const auto script = nsPerCall.find("BM_ScriptSetVertices");
    const auto native = nsPerCall.find("BM_NativeSetVertices");
    if (script != nsPerCall.end() && native != nsPerCall.end() && native->second > 0)
        std::printf("mesh.vertices = v (%d vertices) from C# / Mesh::SetVertices: %.2f\n", kVertexCount,
            script->second / native->second);
    // The figure stays at -1 when the read benchmark did not run or its measurement failed.
    std::printf("mesh.vertices read: %.0f managed bytes per read (%d vertices)\n", gBytesPerRead, kVertexCount);
    // The handles can go only now, when no benchmark will use the raw pointers again.
    for (std::uint32_t handle : gHandles)
        if (handle != 0)
            mono_gchandle_free(handle);
    benchmark::Shutdown();
    return 0;
}
