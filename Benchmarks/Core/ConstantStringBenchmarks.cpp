// Creating a constant string of an interned name must not allocate at all. The benchmark counts
// the live blocks of every allocator of the memory manager around a batch of creations that are
// all kept alive, so any allocation would show up once per creation; a name that is not interned
// is measured the same way to show what the counter sees when blocks are made.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/ConstantString.h"

namespace
{
long LiveBlocks()
{
    MemoryManager& manager = GetMemoryManager();
    long count = 0;
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
        count += manager.GetAllocatorAtIndex(i)->GetAllocationCount();
    if (BaseAllocator* fallback = manager.GetFallbackAllocator())
        count += fallback->GetAllocationCount();
    return count;
}

const int kBatch = 1024;

void CreateNames(benchmark::State& state, const char* name)
{
    // The holders' own storage is made before counting starts.
    std::unique_ptr<ConstantString[]> holders(new ConstantString[kBatch]);
    long allocations = 0;
    long created = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < kBatch; ++i)
            holders[i].Assign("", kMemBaseObject);
        const long before = LiveBlocks();
        state.ResumeTiming();

        for (int i = 0; i < kBatch; ++i)
            holders[i].Assign(name, kMemBaseObject);
        benchmark::ClobberMemory();

        state.PauseTiming();
        allocations += LiveBlocks() - before;
        created += kBatch;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(created);
    state.counters["allocations"] = double(allocations);
    state.counters["allocations_per_name"] = created ? double(allocations) / double(created) : 0.0;
}

void BM_ConstantStringInternedName(benchmark::State& state)
{
    CreateNames(state, "TextMesh");
}
BENCHMARK(BM_ConstantStringInternedName);

void BM_ConstantStringHeapName(benchmark::State& state)
{
    CreateNames(state, "Grocery Bag (Clone)");
}
BENCHMARK(BM_ConstantStringHeapName);
} // namespace

int main(int argc, char** argv)
{
    // Measure in the running state of the engine: the main thread's allocators exist, so the
    // names are served by "ALLOC_GAMEOBJECT" as they are for real objects.
    MemoryManager::RegisterThread();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
