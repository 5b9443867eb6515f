#include "Runtime/Allocator/TLSAllocator.h"

namespace TLSAllocatorDetail
{
    constinit thread_local ThreadAllocatorEntry t_ThreadAllocators[kMaxThreadAllocators + 1] = {};
    constinit thread_local ThreadAllocatorEntry t_ProcessStackAllocator = {};
    constinit std::atomic<uint32_t> gProcessTempGeneration(0);

    static_assert(kMaxThreadAllocators <= 32, "the taken indices are one 32-bit mask");
    // Bit i set: index i belongs to a live TLSAllocator.
    constinit std::atomic<uint32_t> s_TakenIndices(0);
    // Generations start at 1, so a zero-filled entry is never current.
    constinit std::atomic<uint32_t> s_NextGeneration(1);

    int TakeTableIndex()
    {
        uint32_t taken = s_TakenIndices.load(std::memory_order_relaxed);
        for (;;)
        {
            const uint32_t free = ~taken;
            if (free == 0)
                return kMaxThreadAllocators;
            const int index = __builtin_ctz(free);
            if (s_TakenIndices.compare_exchange_weak(taken, taken | (1u << index), std::memory_order_acq_rel))
                return index;
        }
    }

    void ReleaseTableIndex(int index)
    {
        if (index < kMaxThreadAllocators)
            s_TakenIndices.fetch_and(~(1u << index), std::memory_order_acq_rel);
    }

    int GetTakenTableIndexCount()
    {
        return __builtin_popcount(s_TakenIndices.load(std::memory_order_acquire));
    }
}

using namespace TLSAllocatorDetail;

TLSAllocator::TLSAllocator(const char* name)
    : BaseAllocator(name)
    , m_TableIndex(TakeTableIndex())
    , m_Generation(s_NextGeneration.fetch_add(1, std::memory_order_relaxed))
{
}

TLSAllocator::~TLSAllocator()
{
    ReleaseTableIndex(m_TableIndex);
}

void* TLSAllocator::Allocate(size_t size, int alignment)
{
    StackAllocator* allocator = GetThreadAllocator();
    return allocator != nullptr ? allocator->Allocate(size, alignment) : nullptr;
}

void* TLSAllocator::Reallocate(void* p, size_t size, int alignment)
{
    StackAllocator* allocator = GetThreadAllocator();
    return allocator != nullptr ? allocator->Reallocate(p, size, alignment) : nullptr;
}

void TLSAllocator::Deallocate(void* p)
{
    TryDeallocate(p);
}

bool TLSAllocator::TryDeallocate(void* p)
{
    StackAllocator* allocator = GetThreadAllocator();
    return allocator != nullptr && allocator->TryDeallocate(p);
}

bool TLSAllocator::Contains(const void* p) const
{
    StackAllocator* allocator = GetThreadAllocator();
    return allocator != nullptr && allocator->Contains(p);
}

bool TLSAllocator::VerifyHeap()
{
    StackAllocator* allocator = GetThreadAllocator();
    return allocator == nullptr || allocator->VerifyHeap();
}

size_t TLSAllocator::GetUsedBytes() const
{
    StackAllocator* allocator = GetThreadAllocator();
    return allocator != nullptr ? allocator->GetUsedBytes() : 0;
}

size_t TLSAllocator::GetUsedBytesWithOverhead() const
{
    StackAllocator* allocator = GetThreadAllocator();
    return allocator != nullptr ? allocator->GetUsedBytesWithOverhead() : 0;
}

size_t TLSAllocator::GetReservedBytes() const
{
    StackAllocator* allocator = GetThreadAllocator();
    return allocator != nullptr ? allocator->GetReservedBytes() : 0;
}

size_t TLSAllocator::GetPeakUsedBytes() const
{
    StackAllocator* allocator = GetThreadAllocator();
    return allocator != nullptr ? allocator->GetPeakUsedBytes() : 0;
}

size_t TLSAllocator::GetPtrSize(const void* p) const
{
    StackAllocator* allocator = GetThreadAllocator();
    return allocator != nullptr && allocator->Contains(p) ? allocator->GetPtrSize(p) : 0;
}

void TLSAllocator::SetThreadAllocator(BaseAllocator* allocator)
{
    if (m_TableIndex >= kMaxThreadAllocators || GetThreadAllocator() != nullptr)
        return;
    t_ThreadAllocators[m_TableIndex] = ThreadAllocatorEntry{ static_cast<StackAllocator*>(allocator), m_Generation };
}

StackAllocator* TLSAllocator::RemoveThreadAllocator()
{
    StackAllocator* allocator = GetThreadAllocator();
    if (allocator != nullptr)
        t_ThreadAllocators[m_TableIndex] = ThreadAllocatorEntry{};
    return allocator;
}
