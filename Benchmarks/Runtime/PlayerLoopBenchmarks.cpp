// One player-loop frame over 1 000, 10 000 and 100 000 game objects, each with a native behaviour
// registered for the Update pass, made from the main thread's heap reserve as the player's
// start-up prepares it (on large pages where the system has them): microseconds per frame, and
// the per-behaviour cost of the manager's pass against a plain loop of virtual calls over the
// same behaviours (limit 3x), the two alternated round by round in the same run; for the larger
// sizes, the pass's per-behaviour cost against that of 1 000 (target 2x), beside the same
// scaling of the plain loop. A brief run (as CTest runs it) takes 20 000 for the largest size and
// fewer frames and rounds.

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "Tests/Common/EngineClasses.h"
#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Benchmarks/Common/CountingBehaviour.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Threads/Thread.h"

namespace
{
    double gClock = 10.0;
    double ReadClock() { return gClock; }

    void StartOnce()
    {
        static bool started = false;
        if (started)
            return;
        started = true;
        // The main thread's heap as the player's start-up leaves it: the scene's objects are made
        // from its reserve, as objects made while the game runs are.
        LowLevelAllocator::RetainFreedMemory();
        ReserveMainThreadHeap();
        LowLevelAllocator::WaitForThreadHeapReserves();
        StartEngineClassesOnce();
        TimeManager::SetRealtimeSource(&ReadClock);
        SetManagerInContext(ManagerContext::kTimeManager, new TimeManager(kMemManager));
        SetManagerInContext(ManagerContext::kDelayedCallManager, new DelayedCallManager(kMemManager));
    }

    struct Scene
    {
        explicit Scene(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                GameObject* gameObject = ProduceObject<GameObject>();
                gameObject->Reset();
                gameObject->Activate();
                CountingBehaviour* behaviour = NewObjectWithLabel<CountingBehaviour>(kMemBaseObject);
                AllocateAndRegisterInstanceID(behaviour);
                gameObject->AttachComponent(*behaviour);
                objects.push_back(gameObject);
                behaviours.push_back(behaviour);
            }
        }
        ~Scene()
        {
            for (GameObject* gameObject : objects)
                DestroyObjectWithChecks(gameObject);
        }
        std::vector<GameObject*> objects;
        std::vector<Behaviour*> behaviours;
    };

    void Frame()
    {
        gClock += 1.0 / 60.0;
        PlayerLoop();
    }

    // The manager pass's and the plain loop's ns per behaviour of each size run so far, for the
    // larger sizes' scaling.
    std::map<int, std::pair<double, double> > gNsPerBehaviour;

    void BM_PlayerLoopFrame(benchmark::State& state)
    {
        StartOnce();
        const int count = (int)state.range(0);
        Scene scene(count);
        for (int i = 0; i < 3; ++i)
            Frame();
        for (auto _ : state)
            Frame();

        // Same run, same objects, alternated round by round: the manager's pass against a plain
        // loop of virtual calls, and the frame.
        std::vector<Behaviour*>& behaviours = scene.behaviours;
        const int rounds = FullOrBrief(31, 5);
        const auto virtualLoop = [&behaviours] {
            for (Behaviour* behaviour : behaviours)
                behaviour->Update();
            benchmark::ClobberMemory();
        };
        const AlternatedNanoseconds pass = AlternateNanoseconds([] { GetBehaviourManager().Update(); }, virtualLoop, rounds);
        const AlternatedNanoseconds frame = AlternateNanoseconds(&Frame, virtualLoop, rounds);

        const double passNs = pass.first / count, virtualNs = pass.second / count;
        gNsPerBehaviour[count] = { passNs, virtualNs };
        state.counters["frame_us"] = frame.first / 1000.0;
        state.counters["pass_ns_per_behaviour"] = passNs;
        state.counters["virtual_ns_per_behaviour"] = virtualNs;
        state.counters["overhead_ratio"] = pass.ratio;
        std::printf("PlayerLoop frame over %d behaviours: %.1f us; Update pass %.2f ns/behaviour, plain virtual "
            "loop %.2f ns/behaviour, ratio %.2fx (limit 3x)\n", count, frame.first / 1000.0, passNs, virtualNs, pass.ratio);
        auto smallest = gNsPerBehaviour.find(1000);
        if (count > 1000 && smallest != gNsPerBehaviour.end())
        {
            const double passScaling = passNs / smallest->second.first;
            // The same scaling of the plain loop over the same objects: what the memory under them
            // costs at this size in this run, whatever the pass does.
            const double virtualScaling = virtualNs / smallest->second.second;
            state.counters["pass_ns_per_behaviour_vs_1000"] = passScaling;
            state.counters["virtual_ns_per_behaviour_vs_1000"] = virtualScaling;
            std::printf("  pass per behaviour against 1 000 behaviours: %.2fx (target 2x); the plain loop's: %.2fx\n",
                passScaling, virtualScaling);
        }
    }
    BENCHMARK(BM_PlayerLoopFrame)->ArgName("behaviours")->Arg(1000)->Arg(10000)->Arg(FullOrBrief(100000, 20000))
        ->Unit(benchmark::kMicrosecond)->Iterations(FullOrBrief(20, 2));
}

BENCHMARK_MAIN();
