// One player-loop frame over 10 000 game objects, each with a native behaviour registered for
// the Update pass: microseconds per frame, and the per-behaviour cost of the manager's pass
// against a plain loop of virtual calls over the same behaviours, measured in the same run.

#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include "Tests/Common/EngineClasses.h"
#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Benchmarks/Common/CountingBehaviour.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Threads/Thread.h"

namespace
{
    const int kObjectCount = 10000;

    double g_Clock = 10.0;
    double ReadClock() { return g_Clock; }

    struct Scene
    {
        std::vector<GameObject*> objects;
        std::vector<Behaviour*> behaviours;
    };

    Scene& GetScene()
    {
        static Scene* scene = nullptr;
        if (scene != nullptr)
            return *scene;
        StartEngineClassesOnce();

        TimeManager::SetRealtimeSource(&ReadClock);
        SetManagerInContext(ManagerContext::kTimeManager, new TimeManager(kMemManager));
        SetManagerInContext(ManagerContext::kDelayedCallManager, new DelayedCallManager(kMemManager));

        scene = new Scene();
        for (int i = 0; i < kObjectCount; ++i)
        {
            GameObject* gameObject = ProduceObject<GameObject>();
            gameObject->Reset();
            gameObject->Activate();
            CountingBehaviour* behaviour = NewObjectWithLabel<CountingBehaviour>(kMemBaseObject);
            AllocateAndRegisterInstanceID(behaviour);
            gameObject->AttachComponent(*behaviour);
            scene->objects.push_back(gameObject);
            scene->behaviours.push_back(behaviour);
        }
        return *scene;
    }

    void Frame()
    {
        g_Clock += 1.0 / 60.0;
        PlayerLoop();
    }

    void BM_PlayerLoopFrame(benchmark::State& state)
    {
        Scene& scene = GetScene();
        for (int i = 0; i < 3; ++i)
            Frame();
        for (auto _ : state)
            Frame();

        // Same run, same objects: the manager's pass against a plain loop of virtual calls.
        std::vector<Behaviour*>& behaviours = scene.behaviours;
        const int rounds = 30;
        const double frameNs = BestNanoseconds(&Frame, rounds);
        const double passNs = BestNanoseconds([] { GetBehaviourManager().Update(); }, rounds);
        const double virtualNs = BestNanoseconds([&] {
            for (Behaviour* behaviour : behaviours)
                behaviour->Update();
            benchmark::ClobberMemory();
        }, rounds);

        const double ratio = passNs / virtualNs;
        state.counters["frame_us"] = frameNs / 1000.0;
        state.counters["pass_ns_per_behaviour"] = passNs / kObjectCount;
        state.counters["virtual_ns_per_behaviour"] = virtualNs / kObjectCount;
        state.counters["overhead_ratio"] = ratio;
        std::printf("PlayerLoop frame over %d behaviours: %.1f us; Update pass %.2f ns/behaviour, plain virtual "
            "loop %.2f ns/behaviour, ratio %.2fx (limit 3x)\n", kObjectCount, frameNs / 1000.0, passNs / kObjectCount,
            virtualNs / kObjectCount, ratio);
    }
    BENCHMARK(BM_PlayerLoopFrame)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
