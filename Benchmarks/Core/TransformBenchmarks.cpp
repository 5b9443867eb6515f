// Transform hierarchy benchmarks.
//   LeafWorldPositionCached     world position of the leaf of a 40-deep chain read through the
//                               cached world matrix (valid cache: one copy, no walk).
//   LeafWorldPositionAfterMove  the same read right after the root moved, so the cache of the
//                               whole chain is rebuilt (the move's notification is included).
//   LeafWorldPositionWalk       the leaf's GetPosition, which walks the chain every time.
// The program prints the ratio of the read after a move to the cached read.

#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Core/ObjectModelSetup.h"

#include "Benchmarks/Core/MathBenchmarkReporter.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Threads/Thread.h"

namespace
{
    // Measures three ways of finding where the last transform of a deep chain is, and prints how
    // much dearer two of them are than the cached read. Each benchmark builds its own Chain before
    // its loop and lets the destructor take it down afterwards, so neither cost is timed and no
    // transform is shared. main reads the times back by function name, so renaming a benchmark
    // means changing its string there too.
    const int kChainDepth = 40;

    // Owns a single line of transforms, each on its own game object: links[0] is the root and
    // every later link is a child of the one before. A copy would destroy the same objects twice.
    struct Chain
    {
        std::vector<Transform*> links;

        Chain()
        {
            InitializeObjectModelOnce();
            Transform* parent = nullptr;
            for (int i = 0; i < kChainDepth; ++i)
            {
                GameObject* gameObject = ProduceObject<GameObject>();
                gameObject->Reset();
                Transform* transform = ProduceObject<Transform>();
                gameObject->AddComponentEntry(*transform);
                transform->Reset();
                // Offsets and angles vary along the chain, x from 0 at the root to about 3.9 at
                // the leaf.
                transform->SetLocalPosition(Vector3f(0.1f * i, 1.0f, -0.5f));
                transform->SetLocalRotation(EulerToQuaternion(Vector3f(0.01f * i, 0.02f, 0.03f)));
                if (parent != nullptr)
                    transform->SetParent(parent, 0);
                links.push_back(transform);
                parent = transform;
            }
        }
        ~Chain()
        {
            // Goes from leaf to root, so a link's parent is still alive when the link detaches
            // from it. The test comes before the decrement takes effect in the body: i runs 39 to
            // 0 without the unsigned index wrapping.
            for (size_t i = links.size(); i-- > 0;)
            {
                // Fetched first, because it is reached through the transform, which is destroyed
                // before it.
                GameObject* gameObject = links[i]->GetGameObjectPtr();
                links[i]->RemoveFromParent();
                gameObject->NotifyWillDestroy();
                DestroySingleObject(links[i]);
                DestroySingleObject(gameObject);
            }
        }
        Transform& Leaf() { return *links.back(); }
        Transform& Root() { return *links.front(); }
    };

    void BM_LeafWorldPositionCached(benchmark::State& state)
    {
        Chain chain;
        Matrix4x4f world;
        // Fills the cache before timing, so the first iteration already finds it valid.
        chain.Leaf().GetCachedWorldMatrix(world);
        for (auto _ : state)
        {
            chain.Leaf().GetCachedWorldMatrix(world);
            benchmark::DoNotOptimize(world.m_Data[12]);
        }
    }
    BENCHMARK(BM_LeafWorldPositionCached);

    void BM_LeafWorldPositionAfterMove(benchmark::State& state)
    {
        Chain chain;
        Matrix4x4f world;
        float x = 0.0f;
        for (auto _ : state)
        {
            // The root gets a new position as x steps on, 0.001 and then about 0.002, instead of
            // being set to the same place again.
            x += 0.001f;
            chain.Root().SetLocalPosition(Vector3f(x, 0.0f, 0.0f));
            chain.Leaf().GetCachedWorldMatrix(world);
            benchmark::DoNotOptimize(world.m_Data[12]);
        }
    }
    BENCHMARK(BM_LeafWorldPositionAfterMove);

    void BM_LeafWorldPositionWalk(benchmark::State& state)
    {
        Chain chain;
        for (auto _ : state)
        {
            Vector3f position = chain.Leaf().GetPosition();
            benchmark::DoNotOptimize(position.x);
        }
    }
    BENCHMARK(BM_LeafWorldPositionWalk);
}

int main(int argc, char** argv)
{
    RecordingReporter reporter;
    if (!RunBenchmarks(argc, argv, reporter))
        return 1;
    double cached = 0.0, moved = 0.0, walk = 0.0;
    // Prints only when all three times were recorded, and the last test keeps the ratios from
    // dividing by zero. With 10 ns cached and 400 ns after a move, the line shows 40.0x.
    if (reporter.Seconds("BM_LeafWorldPositionCached", cached) && reporter.Seconds("BM_LeafWorldPositionAfterMove", moved) &&
        reporter.Seconds("BM_LeafWorldPositionWalk", walk) && cached > 0.0)
        std::printf("40-deep leaf world position: cached %.1f ns, after a root move %.1f ns (%.1fx), walk %.1f ns (%.1fx)\n",
            cached * 1e9, moved * 1e9, moved / cached, walk * 1e9, walk / cached);
    return 0;
}
