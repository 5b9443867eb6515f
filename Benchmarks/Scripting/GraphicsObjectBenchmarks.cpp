// The rendering objects' calls from C# against the engine's own calls on the same objects:
//   - Camera.WorldToScreenPoint (an internal call with a Vector3 in and out by reference)
//     against Camera::WorldToScreenPoint;
//   - Texture2D.GetPixels of a 256x256 block (a new managed Color array per call) against
//     Texture2D::GetPixels into a native buffer;
// ns per call each and the ratio C# / native. The loops are EngineBenchmarks.dll beside this
// program; every engine library is linked, as the player links them.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    using ManagedBenchmark::Invoke;

    MonoImage* gLoops = nullptr;
    // The managed and native benchmarks of a pair share this one object, and the texture below
    // likewise, so both sides work on the same engine state.
    Camera* gCamera = nullptr;
    Texture2D* gTexture = nullptr;

    bool Start()
    {
        if (gLoops != nullptr)
            return true;
        gLoops = ManagedBenchmark::StartEngineWithAssembly("EngineBenchmarks.dll");
        if (gLoops == nullptr)
            return false;
        CameraRegistrySetWindowRect(0.0f, 0.0f, 640.0f, 480.0f);
        GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", static_cast<const char*>(nullptr));
        gCamera = go != nullptr ? go->QueryComponent<Camera>() : nullptr;
        gTexture = NewObjectWithLabel<Texture2D>(kMemBaseObject);
        AllocateAndRegisterInstanceID(gTexture);
        gTexture->Reset();
        // The 256 by 256 size has to match the block that the native loop reads and the length of
        // its buffer.
        if (!gTexture->InitTexture(256, 256, 5, 0, 1))
            return false;
        return gCamera != nullptr;
    }

    // Mono matches by name and parameter count, so a loop is found only if it takes exactly two
    // parameters, the target object and the count. A missing class or method gives null. The image
    // must already be loaded, which is why RunManaged calls Start first.
    MonoMethod* Loop(const char* name)
    {
        MonoClass* klass = mono_class_from_name(gLoops, "EngineBenchmarks", "GraphicsObjectLoops");
        return klass ? mono_class_get_method_from_name(klass, name, 2) : nullptr;
    }

    void RunManaged(benchmark::State& state, const char* loop, Object* target, int count)
    {
        MonoMethod* method = Start() ? Loop(loop) : nullptr;
        if (method == nullptr)
        {
            state.SkipWithError("scripting runtime, engine assemblies or loop unavailable");
            return;
        }
        // mono_runtime_invoke takes a reference argument as the object pointer itself and a value
        // type as the address of its value, hence the wrapper directly but &count.
        void* arguments[2] = { GetManagedWrapper(target), &count };
        // The count goes in twice: inside the arguments it tells the C# loop how often to run, and
        // here it scales the time per call. The two must agree or the figure is wrong.
        ManagedBenchmark::TimeManagedLoop(state, method, arguments, count);
    }

    void BM_ManagedWorldToScreenPoint(benchmark::State& state)
    {
        // One invoke covers 65536 operations, so the cost of entering managed code is spread thin.
        // The native loop uses the same count.
        RunManaged(state, "WorldToScreenPoint", Start() ? gCamera : nullptr, 1 << 16);
    }

    void BM_NativeWorldToScreenPoint(benchmark::State& state)
    {
        if (!Start())
        {
            state.SkipWithError("engine unavailable");
            return;
        }
        const int count = 1 << 16;
        for (auto _ : state)
        {
            float sum = 0.0f;
            for (int i = 0; i < count; ++i)
            {
                Vector3f screen(0.0f, 0.0f, 0.0f);
                // The mask cycles x through 0 to 7, so successive calls don't all get the same
                // point.
                gCamera->WorldToScreenPoint(Vector3f(float(i & 7), 2.0f, 10.0f), screen);
                sum += screen.x;
            }
            // Without a visible use of the sum the compiler could drop the work being timed.
            benchmark::DoNotOptimize(sum);
        }
        // The rate is calls per second and the inversion makes it seconds per call: 10 iterations
        // are 655360 calls, and if they take 0.065536 s the counter is 1e-7, which the reporter
        // stores as 100 ns.
        state.counters["ns_per_call"] = benchmark::Counter((double)count * state.iterations(),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    void BM_ManagedGetPixels256(benchmark::State& state)
    {
        RunManaged(state, "GetPixels", Start() ? gTexture : nullptr, 16);
    }

    void BM_NativeGetPixels256(benchmark::State& state)
    {
        if (!Start())
        {
            state.SkipWithError("engine unavailable");
            return;
        }
        const int count = 16;
        // Allocated once, outside the timed loop, so the native figure holds no allocation cost.
        std::vector<ColorRGBAf> pixels(256 * 256);
        for (auto _ : state)
        {
            for (int i = 0; i < count; ++i)
                gTexture->GetPixels(0, 0, 256, 256, 0, pixels.data());
            benchmark::DoNotOptimize(pixels.data());
        }
        state.counters["ns_per_call"] = benchmark::Counter((double)count * state.iterations(),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    // Looks up with find, so a benchmark that was filtered out or skipped prints no line instead
    // of a false zero. Timings of 300 ns managed and 100 ns native print a ratio of 3.00.
    void PrintRatio(const std::map<std::string, double>& nsPerCall, const char* what, const char* managed, const char* native)
    {
        auto m = nsPerCall.find(managed), n = nsPerCall.find(native);
        if (m != nsPerCall.end() && n != nsPerCall.end() && n->second > 0.0)
            std::printf("%s: C# %.1f ns, native %.1f ns per call, ratio %.2f\n", what, m->second, n->second, m->second / n->second);
    }
}

// The unit changes only the time columns, not the counter. Options such as Arg or MinTime would
// add a suffix to the reported name, and the lookups in main would then miss it.
BENCHMARK(BM_ManagedWorldToScreenPoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NativeWorldToScreenPoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagedGetPixels256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NativeGetPixels256)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Replaces the default console reporter but still prints its table, and has to outlive the run
    // because the ratios are read from it afterwards.
    ManagedBenchmark::NsPerCallReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatio(reporter.nsPerCall, "Camera.WorldToScreenPoint", "BM_ManagedWorldToScreenPoint", "BM_NativeWorldToScreenPoint");
    PrintRatio(reporter.nsPerCall, "GetPixels 256x256", "BM_ManagedGetPixels256", "BM_NativeGetPixels256");
    benchmark::Shutdown();
    return 0;
}
