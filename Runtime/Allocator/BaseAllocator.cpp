#include "Runtime/Allocator/BaseAllocator.h"

namespace
{
    // Allocator indices start at 16; one per constructed allocator.
    std::atomic<int> s_NextAllocatorIndex(16);
}

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_AllocatorIndex(s_NextAllocatorIndex.fetch_add(1, std::memory_order_relaxed)),
      m_UsedBytes(0), m_ReservedBytes(0), m_OverheadBytes(0), m_PeakUsedBytes(0), m_NumAllocations(0)
{
}

BaseAllocator::~BaseAllocator()
{
}

void* BaseAllocator::Reallocate(void*, size_t, int)
{
    return nullptr;
}

bool BaseAllocator::TryDeallocate(void* p)
{
    if (!Contains(p))
        return false;
    Deallocate(p);
    return true;
}
