#include "Runtime/Allocator/LabelAllocationCounts.h"

#include <atomic>

namespace
{
    std::atomic<uint64_t> g_Counts[kMemLabelCount];
}

void CountLabelAllocation(MemLabelId label)
{
    if (unsigned(label) < unsigned(kMemLabelCount))
    {
        std::atomic<uint64_t>& count = g_Counts[label];
        count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
}

uint64_t GetLabelAllocationCount(MemLabelId label)
{
    return unsigned(label) < unsigned(kMemLabelCount) ? g_Counts[label].load(std::memory_order_relaxed) : 0;
}
