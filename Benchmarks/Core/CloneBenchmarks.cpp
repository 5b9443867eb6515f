// Cloning a hierarchy of 1 000 game objects (each with its Transform; a root with ten branches
// of ten children of nine leaves and so on), through the block memory stream and the reference
// remap. Reports objects (game objects) per second.

#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Core/ObjectModelSetup.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/CloneObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Threads/Thread.h"

namespace
{
    const int kGameObjectCount = 1000;

    GameObject* BuildHierarchy()
    {
        std::vector<Transform*> nodes;
        GameObject* root = NewGameObjectWithTransform("Root");
        nodes.push_back(root->QueryComponent<Transform>());
        // Breadth first, ten children per node, until the count is reached.
        for (size_t parent = 0; nodes.size() < (size_t)kGameObjectCount; ++parent)
            for (int i = 0; i < 10 && nodes.size() < (size_t)kGameObjectCount; ++i)
            {
                GameObject* child = NewGameObjectWithTransform("Node");
                Transform* transform = child->QueryComponent<Transform>();
                transform->SetLocalPosition(Vector3f((float)i, 1.0f, 0.0f));
                transform->SetParent(nodes[parent], 0);
                nodes.push_back(transform);
            }
        return root;
    }

    void BM_CloneHierarchy(benchmark::State& state)
    {
        InitializeObjectModelOnce();
        GameObject* source = BuildHierarchy();
        for (auto _ : state)
        {
            Object* copy = CloneObject(*source);
            state.PauseTiming();
            DestroyObjectWithChecks(copy);
            state.ResumeTiming();
        }
        state.counters["objects_per_s"] =
            benchmark::Counter((double)kGameObjectCount * (double)state.iterations(), benchmark::Counter::kIsRate);
        DestroyObjectWithChecks(source);
    }
    BENCHMARK(BM_CloneHierarchy)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
