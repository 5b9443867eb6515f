// Physics.Raycast from C# against PhysicsManager::Raycast from native code, on the same scene of
// 1 000 static boxes (a 40 x 25 field, heights varying) with 10 000 rays cast straight down,
// about a third of them striking a box: ns per ray of each and their ratio (the cost of the
// script boundary: the call, the direction's normalisation and the hit record written field by
// field with its collider's wrapper). Both loops must count the same hits, or the run fails.
// The engine API is the build's OrvelEngine.dll; the loop is EngineBenchmarks.dll beside this
// program.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace
{
    using ManagedBenchmark::Invoke;

    constexpr int kColumns = 40;
    constexpr int kRows = 25;
    constexpr int kRays = 10000;
    constexpr float kHeight = 20.0f;

    MonoImage* gLoops = nullptr;
    // The ray origins, used by both loops so that they cast the same rays. A non-null value also
    // tells Start that the scene is ready.
    MonoObject* gOrigins = nullptr;
    PhysicsManager* gPhysics = nullptr;
    int gManagedHits = -1;
    int gNativeHits = -1;

    MonoMethod* Loop(const char* name, int parameters)
    {
        MonoClass* klass = gLoops != nullptr ? mono_class_from_name(gLoops, "EngineBenchmarks", "PhysicsLoops") : nullptr;
        return klass != nullptr ? mono_class_get_method_from_name(klass, name, parameters) : nullptr;
    }

    // Boxes of 0.6 x h x 0.6 on a unit grid, h from 0.5 to 2.
    void MakeField()
    {
        // 25 rows of 40 columns give the 1 000 boxes.
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
            {
                GameObject* box = NewGameObjectWithTransform("Box");
                // The remainder runs from 0 to 3, so heights are 0.5, 1, 1.5 or 2, the same on
                // every run. Row 1, column 2 gives 13 % 4 = 1 and a height of 1.
                const float height = 0.5f + 0.5f * float((row * 7 + column * 3) % 4);
                // Raising the centre by half the height stands each box on y = 0: a box of height
                // 2 has its centre at 1.
                box->QueryComponent<Transform>()->SetPosition(Vector3f(float(column), height * 0.5f, float(row)));
                auto* collider = static_cast<BoxCollider*>(AddComponent(*box, ClassID(BoxCollider)));
                // A footprint of 0.6 x 0.6 covers 0.36 of its unit cell, which is where the hit
                // rate of about a third comes from.
                collider->SetSize(Vector3f(0.6f, height, 0.6f));
                // Activation waits until the position and size are set, and is skipped for an
                // object that is already active.
                if (!box->IsSelfActive())
                    box->Activate();
            }
    }

    // Prepares the scene once for both benchmarks. The physics manager has to be in the context
    // and awake before MakeField adds colliders, and gOrigins is set last, so it is non-null only
    // when everything succeeded.
    bool Start()
    {
        if (gOrigins != nullptr)
            return true;
        if (gLoops == nullptr)
            gLoops = ManagedBenchmark::StartEngineWithAssembly("EngineBenchmarks.dll");
        MonoMethod* makeOrigins = Loop("MakeOrigins", 3);
        if (makeOrigins == nullptr)
            return false;
        gPhysics = NewObjectWithLabel<PhysicsManager>(kMemManager);
        AllocateAndRegisterInstanceID(gPhysics);
        gPhysics->Reset();
        SetManagerInContext(ManagerContext::kPhysicsManager, gPhysics);
        gPhysics->AwakeAfterLoad(kDefaultAwakeFromLoad);
        MakeField();
        int count = kRays;
        // These are distances between the first and last box centres, 39 and 24, one less than the
        // counts.
        float width = float(kColumns - 1), depth = float(kRows - 1);
        void* arguments[3] = { &count, &width, &depth };
        MonoObject* origins = nullptr;
        if (!Invoke(makeOrigins, arguments, &origins) || origins == nullptr)
            return false;
        // The handle is pinned because the native loop reads the floats through a raw pointer. It
        // is kept until the process ends.
        mono_gchandle_new(origins, true);
        gOrigins = origins;
        return true;
    }

    void Record(benchmark::State& state)
    {
        // An iteration casts all 10 000 rays, so the divisor is rays, not iterations, and the
        // result is time per ray.
        state.counters["ns_per_call"] = benchmark::Counter(double(kRays) * double(state.iterations()),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    void BM_ManagedRaycast(benchmark::State& state)
    {
        // Loop can find the method only after Start has loaded the assembly, hence the order in
        // this expression.
        MonoMethod* raycasts = Start() ? Loop("Raycasts", 2) : nullptr;
        if (raycasts == nullptr)
        {
            state.SkipWithError("scripting runtime, engine assemblies or loop unavailable");
            return;
        }
        float height = kHeight;
        void* arguments[2] = { gOrigins, &height };
        for (auto _ : state)
        {
            MonoObject* result = nullptr;
            if (!Invoke(raycasts, arguments, &result) || result == nullptr)
            {
                state.SkipWithError("the loop raised");
                return;
            }
            // The loop returns its hits as a boxed int. Each iteration overwrites the last, so
            // this is the count of one pass.
            gManagedHits = *static_cast<int*>(mono_object_unbox(result));
        }
        Record(state);
        state.counters["hits"] = gManagedHits;
    }

    void BM_NativeRaycast(benchmark::State& state)
    {
        if (!Start())
        {
            state.SkipWithError("scripting runtime or engine assemblies unavailable");
            return;
        }
        MonoArray* array = reinterpret_cast<MonoArray*>(gOrigins);
        // The array is flat, with x and z alternating: ray 3 uses elements 6 and 7. It must
        // therefore hold two floats for each ray.
        const float* xz = reinterpret_cast<const float*>(mono_array_addr_with_size(array, int(sizeof(float)), 0));
        for (auto _ : state)
        {
            int hits = 0;
            RaycastHitRecord hit;
            // Rays start at y = 20, above the tallest box at 2, and a reach of 100 takes them past
            // the ground. The result of each cast adds 1 for a hit and 0 for a miss.
            for (int i = 0; i < kRays; ++i)
                hits += gPhysics->Raycast(Ray(Vector3f(xz[2 * i], kHeight, xz[2 * i + 1]), Vector3f(0, -1, 0)), 100.0f, hit, -1);
            gNativeHits = hits;
            // Keeps the compiler from discarding the hit record, which nothing else here reads.
            benchmark::DoNotOptimize(hit);
        }
        Record(state);
        state.counters["hits"] = gNativeHits;
    }
}

// Benchmarks run in the order of registration, so unless filtered out this one builds the scene,
// before its timed loop begins.
BENCHMARK(BM_NativeRaycast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagedRaycast)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ManagedBenchmark::NsPerCallReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::map<std::string, double>& nsPerCall = reporter.nsPerCall;
    auto managed = nsPerCall.find("BM_ManagedRaycast"), native = nsPerCall.find("BM_NativeRaycast");
    // The ratio is printed only when both benchmarks ran and the native time is above zero.
    if (managed != nsPerCall.end() && native != nsPerCall.end() && native->second > 0.0)
        std::printf("Physics.Raycast: C# %.0f ns, native %.0f ns per ray, ratio %.2f (%d and %d hits of %d)\n",
            managed->second, native->second, managed->second / native->second, gManagedHits, gNativeHits, kRays);
    benchmark::Shutdown();
    // The times compare like with like only if both loops struck the same boxes. A count of -1
    // means one of them did not run, and the check is passed over.
    if (gManagedHits >= 0 && gNativeHits >= 0 && gManagedHits != gNativeHits)
    {
        std::fprintf(stderr, "the C# and native loops counted different hits (%d, %d)\n", gManagedHits, gNativeHits);
        return 1;
    }
    return 0;
}
