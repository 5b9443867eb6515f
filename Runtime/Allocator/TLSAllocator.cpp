#include "Runtime/Allocator/TLSAllocator.h"

namespace TLSAllocatorDetail
{
    constinit thread_local StackAllocator* t_ThreadAllocators[kMaxThreadAllocators + 1] = {};
    constinit thread_local StackAllocator* t_ProcessStackAllocator = nullptr;
    constinit std::atomic<int> s_NextTableIndex(0);
}

using namespace TLSAllocatorDetail;

TLSAllocator::TLSAllocator(const char* name)
    : BaseAllocator(name), m_TableIndex(s_NextTableIndex.fetch_add(1, std::memory_order_relaxed))
{
}

TLSAllocator::~TLSAllocator()
{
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
    if (m_TableIndex >= kMaxThreadAllocators || t_ThreadAllocators[m_TableIndex] != nullptr)
        return;
    t_ThreadAllocators[m_TableIndex] = static_cast<StackAllocator*>(allocator);
}

StackAllocator* TLSAllocator::RemoveThreadAllocator()
{
    if (m_TableIndex >= kMaxThreadAllocators)
        return nullptr;
    StackAllocator* allocator = t_ThreadAllocators[m_TableIndex];
    t_ThreadAllocators[m_TableIndex] = nullptr;
    return allocator;
}
