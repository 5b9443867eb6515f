// Object registry figures:
//   InstanceIDLookup        main-thread instance-ID lookups (no lock) against lookups of the same
//                           keys in a bare dense_hash_map with the same hash: counter "ratio"
//                           (registry time / bare time) should stay within 1.3.
//   ProduceDestroy          100 000 game objects with one component each, produced through the
//                           class registry and destroyed through the destroy functions: objects
//                           per second, the memory in use at the peak of each run, and the growth
//                           of that peak from the first run to the last (0 when nothing leaks).
//                           A brief run (as CTest runs it) makes 20 000 in two runs.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Benchmarks/Core/ObjectModelSetup.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Threads/Thread.h"

namespace
{
    // Times instance-ID lookups and whole create-and-destroy cycles of game objects. Both
    // benchmarks bring up the object model first, then add up their own steady_clock spans inside
    // the library's loop, and report those sums as counters and as one printed line. The lookup
    // benchmark copies the registry's map after creating its objects, so both tables hold the same
    // entries; nothing may be created or destroyed between that copy and the end of its loop. The
    // cycle benchmark keeps its figures in locals across iterations, which is how the first and
    // last peaks come to be compared.
    typedef google::dense_hash_map<SInt32, Object*, InstanceIDHash> BareMap;

    double SecondsSince(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // Each iteration times a full pass over the registry and then a full pass over the bare map
    // with the same keys, so a slow spell of the machine tends to hit both sides of the ratio.
    void BM_InstanceIDLookup(benchmark::State& state)
    {
        InitializeObjectModelOnce();
        const int objectCount = 20000;
        std::vector<Object*> objects;
        std::vector<SInt32> keys;
        for (int i = 0; i < objectCount; ++i)
        {
            Object* object = ProduceObject<GameObject>();
            objects.push_back(object);
            keys.push_back(object->GetInstanceID());
        }
        // Without the shuffle the keys would be looked up in creation order. The fixed seed gives
        // the same order for the same keys on every run, and both sides walk this one vector.
        std::shuffle(keys.begin(), keys.end(), std::mt19937(7));

        BareMap bare(kInstanceIDMapSizingHint);   // the registry map's 131072 buckets
        // dense_hash_map must be given its empty key before the first insert. Both special keys
        // are the registry's own, so an ID the registry can store can be stored here too.
        bare.set_empty_key(kInstanceIDMapEmptyKey);
        bare.set_deleted_key(kInstanceIDMapDeletedKey);
        // Copies the whole registry, not just the objects made above, so the bare map is as full
        // as the one it is compared with.
        for (const auto& entry : *Object::GetInstanceIDMap())
            bare[entry.first] = entry.second;

        double registrySeconds = 0.0;
        double bareSeconds = 0.0;
        // Counts the keys of one side only: 20000 per iteration, the divisor for both times.
        size_t lookups = 0;
        for (auto _ : state)
        {
            std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
            for (SInt32 key : keys)
                benchmark::DoNotOptimize(Object::IDToPointerNoLock(key));
            registrySeconds += SecondsSince(start);

            start = std::chrono::steady_clock::now();
            for (SInt32 key : keys)
            {
                // A miss must not be read through end(), so it yields null; the test is part of
                // the bare lookup's cost.
                BareMap::const_iterator it = bare.find(key);
                benchmark::DoNotOptimize(it == bare.end() ? nullptr : it->second);
            }
            bareSeconds += SecondsSince(start);
            lookups += keys.size();
        }

        // Seconds to nanoseconds per lookup: 0.002 s over 200000 lookups gives 10 ns.
        state.counters["registry_ns"] = registrySeconds * 1e9 / (double)lookups;
        state.counters["bare_ns"] = bareSeconds * 1e9 / (double)lookups;
        state.counters["ratio"] = bareSeconds > 0.0 ? registrySeconds / bareSeconds : 0.0;
        std::printf("instance-ID lookup: registry %.2f ns, bare map %.2f ns, ratio %.3f (limit 1.3)\n",
            registrySeconds * 1e9 / (double)lookups, bareSeconds * 1e9 / (double)lookups,
            bareSeconds > 0.0 ? registrySeconds / bareSeconds : 0.0);

        // The library may call this function several times while it settles the iteration count,
        // so each call removes what it created.
        for (Object* object : objects)
            DestroySingleObject(object);
    }
    BENCHMARK(BM_InstanceIDLookup);

    void BM_ProduceDestroy(benchmark::State& state)
    {
        InitializeObjectModelOnce();
        const int gameObjectCount = FullOrBrief(100000, 20000);
        // Sized before the loop, so the timed part only assigns elements and never grows a vector.
        std::vector<GameObject*> gameObjects(gameObjectCount);
        std::vector<Component*> components(gameObjectCount);

        size_t firstPeak = 0;
        size_t lastPeak = 0;
        size_t runs = 0;
        double seconds = 0.0;
        for (auto _ : state)
        {
            const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
            for (int i = 0; i < gameObjectCount; ++i)
            {
                GameObject* gameObject = static_cast<GameObject*>(
                    Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault));
                Component* component = static_cast<Component*>(
                    Object::Produce(ClassID(Component), 0, kMemBaseObject, kCreateObjectDefault));
                gameObject->Reset();
                gameObject->AttachComponent(*component);
                gameObjects[i] = gameObject;
                components[i] = component;
            }
            // Read between the two loops, while everything made in this run is still alive: in a
            // brief run 20000 game objects and 20000 components.
            const size_t peak = GetMemoryManager().GetTotalUsedBytes();
            for (int i = 0; i < gameObjectCount; ++i)
            {
                // The game object is notified while its component still exists; the component then
                // goes before the game object that holds it.
                gameObjects[i]->NotifyWillDestroy();
                DestroySingleObject(components[i]);
                DestroySingleObject(gameObjects[i]);
            }
            seconds += SecondsSince(start);
            if (runs == 0)
                firstPeak = peak;
            lastPeak = peak;
            ++runs;
        }

        // Counts game objects, not components: three full runs give 300000.
        const double objects = (double)runs * gameObjectCount;
        state.counters["game_objects_per_s"] = seconds > 0.0 ? objects / seconds : 0.0;
        state.counters["peak_bytes_first"] = (double)firstPeak;
        state.counters["peak_bytes_last"] = (double)lastPeak;
        // Subtracted as doubles because a last peak below the first would wrap around in size_t;
        // here it gives a negative growth.
        state.counters["peak_growth_bytes"] = (double)lastPeak - (double)firstPeak;
        state.counters["runs"] = (double)runs;
        std::printf("produce+destroy: %.0f game objects/s (each with a component), peak %zu bytes first run, "
                    "%zu bytes run %zu, growth %lld bytes\n",
            seconds > 0.0 ? objects / seconds : 0.0, firstPeak, lastPeak, runs,
            (long long)lastPeak - (long long)firstPeak);
    }
    // At least two runs, so the second run's peak is compared with the first.
    BENCHMARK(BM_ProduceDestroy)->Iterations(FullOrBrief(3, 2))->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
