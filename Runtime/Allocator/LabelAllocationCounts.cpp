/*
 * Keeps one counter per memory label; the unsigned comparison rejects negative and too large
 * labels alike, so counting ignores them and reading returns 0.
 */
#include "Runtime/Allocator/LabelAllocationCounts.h"

#include <atomic>

namespace
{
    std::atomic<uint64_t> gCounts[kMemLabelCount];
}

void CountLabelAllocation(MemLabelId label)
{
    if (unsigned(label) < unsigned(kMemLabelCount))
    {
        std::atomic<uint64_t>& count = gCounts[label];
        count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
}

uint64_t GetLabelAllocationCount(MemLabelId label)
{
    return unsigned(label) < unsigned(kMemLabelCount) ? gCounts[label].load(std::memory_order_relaxed) : 0;
}
