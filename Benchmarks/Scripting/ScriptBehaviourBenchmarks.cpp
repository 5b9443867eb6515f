// The script component on the real player loop, measured in one run:
//   - the Update pass over 1 000, 10 000 and 100 000 script components whose Update increments a
//     field, against the same pass over as many native behaviours (the player-loop benchmark's
//     setup, in a manager of their own), the two passes alternated round by round: ns per call
//     and the ratio (target: at most 2.5 at 1 000), the frame with the scripts in ns per script
//     call, and for the larger sizes both per-call figures against those of 1 000 (target: at
//     most 2);
//   - 1 000 coroutines yielding null: ns per resume and managed bytes allocated per resume;
//   - SendMessage of a one-int method against a direct managed call of it: ns each.
// The scripts are EngineBenchmarks.dll (Benchmarks/Scripting/Managed) over the build's engine API.
// A brief run (as CTest runs it) takes 20 000 behaviours for the largest size, fewer rounds, frames
// and calls.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Benchmarks/Common/CountingBehaviour.h"
#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScriptServices.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Tests/Runtime/Scripting/ScriptingTestEnvironment.h"

extern "C" int64_t mono_gc_get_used_size(void);

namespace
{
    const int kCoroutineCount = 1000;

    double gClock = 10.0;
    double ReadClock() { return gClock; }

    MonoImage* gScripts = nullptr;

    bool Start()
    {
        if (gScripts != nullptr)
            return true;
        gScripts = ManagedBenchmark::StartEngineWithAssembly("EngineBenchmarks.dll");
        if (gScripts == nullptr)
            return false;
        ManagedBenchmark::MakeFrameManagers(&ReadClock);
        return true;
    }

    void Frame()
    {
        gClock += 1.0 / 60.0;
        PlayerLoop();
    }

    MonoScript* ScriptFor(const char* className)
    {
        MonoClass* klass = mono_class_from_name(gScripts, "EngineBenchmarks", className);
        return klass ? CreateMonoScriptForClass(klass) : nullptr;
    }

    MonoBehaviour* AddScript(GameObject& gameObject, MonoScript* script)
    {
        return static_cast<MonoBehaviour*>(AddComponentInternal(gameObject, ClassID(MonoBehaviour), script));
    }

    // Frame-included and pass-only ns per script call of each size run so far, for the scaling
    // figures of the larger sizes.
    std::map<int, std::pair<double, double> > gNsPerCall;

    void BM_ScriptUpdatePass(benchmark::State& state)
    {
        if (!Start())
        {
            state.SkipWithError("scripting runtime or the benchmark scripts unavailable");
            return;
        }
        const int count = (int)state.range(0);
        const int rounds = FullOrBrief(31, 5);
        // The natives in a manager of their own, so that each side's pass runs alone while both
        // sides' objects share the heap and the caches.
        BehaviourManager nativePass;
        std::vector<GameObject*> natives;
        for (int i = 0; i < count; ++i)
        {
            GameObject* gameObject = NewGameObjectWithTransform("Native");
            CountingBehaviour* behaviour = NewObjectWithLabel<CountingBehaviour>(kMemBaseObject, &nativePass);
            AllocateAndRegisterInstanceID(behaviour);
            gameObject->AttachComponent(*behaviour);
            natives.push_back(gameObject);
        }
        MonoScript* script = ScriptFor("Counter");
        std::vector<GameObject*> scripted;
        for (int i = 0; i < count; ++i)
        {
            GameObject* gameObject = NewGameObjectWithTransform("Scripted");
            AddScript(*gameObject, script);
            scripted.push_back(gameObject);
        }
        Frame();
        nativePass.Update();
        for (auto _ : state)
            Frame();
        const auto runNatives = [&nativePass] { nativePass.Update(); };
        const AlternatedNanoseconds pass = AlternateNanoseconds([] { GetBehaviourManager().Update(); }, runNatives, rounds);
        const AlternatedNanoseconds frame = AlternateNanoseconds(&Frame, runNatives, rounds);
        for (GameObject* gameObject : scripted)
            DestroyObjectWithChecks(gameObject);
        for (GameObject* gameObject : natives)
            DestroyObjectWithChecks(gameObject);

        const double frameNsPerCall = frame.first / count;
        const double scriptNsPerCall = pass.first / count;
        gNsPerCall[count] = std::make_pair(frameNsPerCall, scriptNsPerCall);
        state.counters["frame_us"] = frame.first / 1000.0;
        state.counters["frame_ns_per_call"] = frameNsPerCall;
        state.counters["script_ns_per_call"] = scriptNsPerCall;
        state.counters["native_ns_per_call"] = pass.second / count;
        state.counters["ratio"] = pass.ratio;
        std::printf("Update pass over %d behaviours: script %.2f ns/call, native %.2f ns/call, ratio %.2fx "
            "(target 2.5x at 1 000); frame with the scripts %.1f us, %.2f ns per script call\n", count, scriptNsPerCall,
            pass.second / count, pass.ratio, frame.first / 1000.0, frameNsPerCall);
        auto smallest = gNsPerCall.find(1000);
        if (count > 1000 && smallest != gNsPerCall.end())
        {
            state.counters["frame_ns_per_call_vs_1000"] = frameNsPerCall / smallest->second.first;
            state.counters["script_ns_per_call_vs_1000"] = scriptNsPerCall / smallest->second.second;
            std::printf("  per call against 1 000 behaviours: frame included %.2fx, pass alone %.2fx (target 2x)\n",
                frameNsPerCall / smallest->second.first, scriptNsPerCall / smallest->second.second);
        }
    }
    BENCHMARK(BM_ScriptUpdatePass)->ArgName("behaviours")->Arg(1000)->Arg(10000)->Arg(FullOrBrief(100000, 20000))
        ->Unit(benchmark::kMicrosecond)->Iterations(FullOrBrief(20, 2));

    void BM_CoroutineResume(benchmark::State& state)
    {
        if (!Start())
        {
            state.SkipWithError("scripting runtime or the benchmark scripts unavailable");
            return;
        }
        const int rounds = FullOrBrief(30, 5);
        for (int i = 0; i < 3; ++i)
            Frame();
        const double emptyFrameNs = BestNanoseconds(&Frame, rounds);

        GameObject* holder = NewGameObjectWithTransform("Yielders");
        MonoBehaviour* yielder = AddScript(*holder, ScriptFor("Yielder"));
        for (int i = 0; i < kCoroutineCount; ++i)
            yielder->StartCoroutine("Loop", nullptr);
        Frame();
        for (auto _ : state)
            Frame();
        const double frameNs = BestNanoseconds(&Frame, rounds);

        const int frames = FullOrBrief(100, 10);
        const std::int64_t before = mono_gc_get_used_size();
        for (int i = 0; i < frames; ++i)
            Frame();
        const std::int64_t after = mono_gc_get_used_size();
        const double bytesPerResume = after > before ? (double)(after - before) / (frames * (double)kCoroutineCount) : 0.0;
        DestroyObjectWithChecks(holder);

        const double nsPerResume = (frameNs - emptyFrameNs) / kCoroutineCount;
        state.counters["ns_per_resume"] = nsPerResume;
        state.counters["managed_bytes_per_resume"] = bytesPerResume;
        std::printf("%d coroutines yielding null: %.1f ns per resume, %.2f managed bytes per resume\n", kCoroutineCount,
            nsPerResume, bytesPerResume);
    }
    BENCHMARK(BM_CoroutineResume)->Unit(benchmark::kMicrosecond)->Iterations(FullOrBrief(20, 2));

    void BM_SendMessageOneInt(benchmark::State& state)
    {
        if (!Start())
        {
            state.SkipWithError("scripting runtime or the benchmark scripts unavailable");
            return;
        }
        GameObject* holder = NewGameObjectWithTransform("Receiver");
        MonoBehaviour* receiver = AddScript(*holder, ScriptFor("Receiver"));
        std::int32_t value = 1;
        MonoObject* boxed = mono_value_box(mono_domain_get(), mono_get_int32_class(), &value);
        const int count = FullOrBrief(100000, 10000);
        for (auto _ : state)
            for (int i = 0; i < count; ++i)
                SendMessageToMonoBehaviours(*holder, "Take", boxed);
        const double messageNs = BestNanoseconds([&] {
            for (int i = 0; i < count; ++i)
                SendMessageToMonoBehaviours(*holder, "Take", boxed);
        }, 5) / count;

        MonoClass* klass = mono_class_from_name(gScripts, "EngineBenchmarks", "Receiver");
        MonoMethod* direct = mono_class_get_method_from_name(klass, "CallDirectly", 2);
        const int directCount = FullOrBrief(10000000, 1000000);
        const double directNs = BestNanoseconds([&] {
            void* arguments[2] = { receiver->GetInstance(), const_cast<int*>(&directCount) };
            MonoObject* thrown = nullptr;
            benchmark::DoNotOptimize(mono_runtime_invoke(direct, nullptr, arguments, &thrown));
        }, 5) / directCount;
        DestroyObjectWithChecks(holder);

        state.counters["send_message_ns"] = messageNs;
        state.counters["direct_call_ns"] = directNs;
        std::printf("SendMessage of a one-int method: %.1f ns; direct managed call: %.2f ns\n", messageNs, directNs);
    }
    BENCHMARK(BM_SendMessageOneInt)->Unit(benchmark::kMillisecond)->Iterations(FullOrBrief(3, 1));
}

BENCHMARK_MAIN();
