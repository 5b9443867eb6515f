// SendMouseEvents.DoSendMouseEvents over 2 cameras and a wall of 1 000 box colliders with the
// first touch (the mouse) held over it, against the two Physics.Raycast calls of the same rays
// alone: µs per frame of each, and the managed bytes each frame allocates (counted by allocation
// events in a child process). The scene is EngineBenchmarks.dll's MouseLoops.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace
{
    using ManagedBenchmark::Invoke;

    constexpr int kColliders = 1000;
    constexpr float kMouseX = 320.0f;
    constexpr float kMouseY = 240.0f;

    MonoImage* gLoops = nullptr;
    MonoMethod* gDispatch = nullptr;
    MonoMethod* gRaycasts = nullptr;
    // Filled by Raycasts; -1 means that benchmark has not run in this process.
    int gHits = -1;

    MonoMethod* Loop(const char* name, int parameters)
    {
        MonoClass* klass = gLoops != nullptr ? mono_class_from_name(gLoops, "EngineBenchmarks", "MouseLoops") : nullptr;
        return klass != nullptr ? mono_class_get_method_from_name(klass, name, parameters) : nullptr;
    }

    // Builds the scene once, with gDispatch, assigned at the very end, as the mark of success. The
    // order matters: the runtime starts first, then the physics and input managers are put in the
    // context, and only then does the script's Setup create the scene that depends on them.
    bool Start()
    {
        if (gDispatch != nullptr)
            return true;
        gLoops = ManagedBenchmark::StartEngineWithAssembly("EngineBenchmarks.dll");
        MonoManager* manager = GetMonoManagerPtr();
        MonoMethod* setup = Loop("Setup", 3);
        gRaycasts = Loop("Raycasts", 0);
        if (manager == nullptr || setup == nullptr || gRaycasts == nullptr)
            return false;
        PhysicsManager* physics = NewObjectWithLabel<PhysicsManager>(kMemManager);
        AllocateAndRegisterInstanceID(physics);
        physics->Reset();
        // The manager is registered before it awakes and before Setup makes any collider.
        SetManagerInContext(ManagerContext::kPhysicsManager, physics);
        physics->AwakeAfterLoad(kDefaultAwakeFromLoad);
        // In a window of 640 x 480 the mouse position (320, 240) is the exact centre.
        CameraRegistrySetWindowRect(0.0f, 0.0f, 640.0f, 480.0f);
        // The finger is down and held (it went down in an earlier frame).
        InputManager* input = NewObjectWithLabel<InputManager>(kMemManager);
        AllocateAndRegisterInstanceID(input);
        SetManagerInContext(ManagerContext::kInputManager, input);
        input->SetMousePosition(Vector2f(kMouseX, kMouseY));
        // The press is set before the frame is ended; in the opposite order it would still count
        // as new in the first measured frame.
        input->SetKeyState(kMouseButtonKeyCode, true);
        input->InputEndFrame();

        int colliders = kColliders;
        float x = kMouseX, y = kMouseY;
        void* arguments[3] = { &colliders, &x, &y };
        MonoObject* result = nullptr;
        if (!Invoke(setup, arguments, &result))
            return false;
        // SendMouseEvents is looked up in the image that holds the MonoBehaviour class, the
        // engine's own assembly, and not in the benchmark's assembly as the loops are.
        MonoClass* dispatch = mono_class_from_name(mono_class_get_image(manager->GetCommonClasses().monoBehaviour),
            "OrvelEngine", "SendMouseEvents");
        gDispatch = dispatch != nullptr ? mono_class_get_method_from_name(dispatch, "DoSendMouseEvents", 2) : nullptr;
        return gDispatch != nullptr;
    }

    bool Dispatch()
    {
        // Both values are passed by address and set afresh on each call, so no frame depends on
        // what the one before left in them.
        int mouseUsed = 0, skipTextureCameras = 1;
        void* arguments[2] = { &mouseUsed, &skipTextureCameras };
        MonoObject* result = nullptr;
        return Invoke(gDispatch, arguments, &result);
    }

    bool Raycasts()
    {
        MonoObject* result = nullptr;
        if (!Invoke(gRaycasts, nullptr, &result))
            return false;
        MonoClass* loops = mono_class_from_name(gLoops, "EngineBenchmarks", "MouseLoops");
        // The script leaves its hit count in a static field, which is copied to gHits after the
        // call for main to check. This read is part of each timed frame of the ray cast benchmark.
        mono_field_static_get_value(mono_class_vtable(mono_domain_get(), loops), mono_class_get_field_from_name(loops, "Hits"), &gHits);
        return true;
    }

    // Both benchmarks go through this one loop and the same kind of function pointer, so the
    // harness adds equal overhead to each and their ratio stays fair.
    void Run(benchmark::State& state, bool (*frame)())
    {
        if (!Start())
        {
            state.SkipWithError("scripting runtime, engine assemblies or scene unavailable");
            return;
        }
        for (auto _ : state)
        {
            if (!frame())
            {
                state.SkipWithError("the frame's call raised");
                return;
            }
        }
        // An iteration is one frame, so inverting the rate gives the time per frame.
        state.counters["ns_per_call"] = benchmark::Counter(double(state.iterations()),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    // Managed bytes per frame of each, over 100 counted frames (before the timed runs: the
    // child must start its own runtime).
    constexpr int kCountedFrames = 100;
    std::map<std::string, double> gBytesPerFrame;

    void CountBytesPerFrame()
    {
        std::vector<std::pair<std::string, std::function<bool()>>> runs;
        // The list compiles only because the two functions have the same signature, which gives
        // both pairs one type.
        for (auto run : { std::make_pair("DoSendMouseEvents", &Dispatch), std::make_pair("TwoRaycastsAlone", &Raycasts) })
        {
            // The lambda runs after this loop has ended, so it captures a copy of the pointer; a
            // reference to the loop's variable would dangle.
            bool (*frame)() = run.second;
            runs.emplace_back(run.first, [frame] {
                for (int i = 0; i < kCountedFrames; ++i)
                    if (!frame())
                        return false;
                return true;
            });
        }
        // Start is handed over as a function for the child to call. The counts cover all the
        // frames of a run, so a total of 4800 bytes becomes 48 a frame.
        for (const auto& counted : ManagedBenchmark::CountManagedBytesInChild(&Start, runs))
            gBytesPerFrame[counted.first] = counted.second / kCountedFrames;
    }

    void BM_DoSendMouseEvents(benchmark::State& state) { Run(state, &Dispatch); }
    void BM_TwoRaycastsAlone(benchmark::State& state) { Run(state, &Raycasts); }
}

BENCHMARK(BM_DoSendMouseEvents)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoRaycastsAlone)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // This is not a registered benchmark, so it runs whatever filter was given on the command
    // line.
    CountBytesPerFrame();
    const std::map<std::string, double>& bytes = gBytesPerFrame;
    ManagedBenchmark::NsPerCallReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::map<std::string, double>& ns = reporter.nsPerCall;
    auto dispatch = ns.find("BM_DoSendMouseEvents"), raycasts = ns.find("BM_TwoRaycastsAlone");
    if (dispatch != ns.end() && raycasts != ns.end() && raycasts->second > 0.0)
    {
        // A run with no byte count is printed as -1, which can't be mistaken for a frame that
        // allocates nothing.
        auto dispatchBytes = bytes.find("DoSendMouseEvents"), raycastBytes = bytes.find("TwoRaycastsAlone");
        std::printf("DoSendMouseEvents over 2 cameras and %d colliders: %.2f us per frame (%.0f managed bytes); "
            "the two ray casts alone %.2f us (%.0f bytes, %d hits); ratio %.2f\n",
            kColliders, dispatch->second / 1000.0, dispatchBytes != bytes.end() ? dispatchBytes->second : -1.0,
            raycasts->second / 1000.0, raycastBytes != bytes.end() ? raycastBytes->second : -1.0, gHits,
            dispatch->second / raycasts->second);
    }
    benchmark::Shutdown();
    // Each of the two rays should strike the wall once. Any other count means the scene was not
    // the intended one, so the process fails; -1 passes because nothing was measured.
    if (gHits >= 0 && gHits != 2)
    {
        std::fprintf(stderr, "the two rays hit %d colliders of the wall, not 2\n", gHits);
        return 1;
    }
    return 0;
}
