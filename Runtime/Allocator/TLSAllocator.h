#pragma once

// Routes the temporary labels to the calling thread's own StackAllocator. Each thread has a table
// of kMaxThreadAllocators allocator pointers (thread-local storage, zero from the thread's start);
// entry GetTableIndex() is the thread's allocator for this TLSAllocator. Table indices come from a
// process-wide counter starting at 0; an instance that gets no index is never ready, and the
// memory manager then serves its labels from the default allocator.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"

namespace TLSAllocatorDetail
{
    enum { kMaxThreadAllocators = 32 };
    // One entry more than there are indices: entry kMaxThreadAllocators is never set, so an
    // index that points there always finds no allocator.
    extern constinit thread_local StackAllocator* t_ThreadAllocators[kMaxThreadAllocators + 1];
    // The calling thread's stack allocator of the process-wide memory manager, for the inline
    // temporary-label path of LabeledMalloc and LabeledFree.
    extern constinit thread_local StackAllocator* t_ProcessStackAllocator;
}

class TLSAllocator final : public BaseAllocator
{
public:
    enum { kMaxThreadAllocators = TLSAllocatorDetail::kMaxThreadAllocators };

    explicit TLSAllocator(const char* name);
    // Leaves the per-thread tables alone.
    ~TLSAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* p, size_t size, int alignment) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    bool IsReady() const override { return GetThreadAllocator() != nullptr; }
    bool VerifyHeap() override;
    size_t GetUsedBytes() const override;
    size_t GetUsedBytesWithOverhead() const override;
    size_t GetReservedBytes() const override;
    size_t GetPeakUsedBytes() const override;
    size_t GetPtrSize(const void* p) const override;
    // Sets the calling thread's entry when it is empty; a set entry is never replaced.
    void SetThreadAllocator(BaseAllocator* allocator) override;

    // Empties the calling thread's entry and returns what it held.
    StackAllocator* RemoveThreadAllocator();

    StackAllocator* GetThreadAllocator() const
    {
        return m_TableIndex < kMaxThreadAllocators ? TLSAllocatorDetail::t_ThreadAllocators[m_TableIndex] : nullptr;
    }
    int GetTableIndex() const { return m_TableIndex; }

private:
    int m_TableIndex;
};
