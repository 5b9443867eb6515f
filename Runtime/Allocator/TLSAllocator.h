#pragma once

// Routes the temporary labels to the calling thread's own StackAllocator. Each thread has a table
// of kMaxThreadAllocators entries (thread-local storage, zero from the thread's start); entry
// GetTableIndex() is the thread's allocator for this TLSAllocator.
//
// Table indices are a process-wide resource: an instance takes the lowest free index when it is
// built and gives it back when it is destroyed, so memory managers may come and go for the life
// of the process. An instance that finds every index taken is never ready, and the memory manager
// then serves its labels from the default allocator.
//
// A thread's entry may outlive the instance that set it (a thread that never unregistered from a
// manager that has shut down). Every instance therefore carries a generation, unique in the
// process, and every entry the generation of the instance that set it: an entry whose stamp is
// not the instance's own is stale, reads as empty and may be overwritten. Clearing the other
// threads' entries at destruction instead would mean reaching into their thread-local storage.

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"

namespace TLSAllocatorDetail
{
    enum { kMaxThreadAllocators = 32 };

    // A thread's allocator for one table index, stamped with the generation of the TLSAllocator
    // that set it (0: never set).
    struct ThreadAllocatorEntry
    {
        StackAllocator* allocator;
        uint32_t generation;
    };

    // One entry more than there are indices: entry kMaxThreadAllocators is never set, so an
    // index that points there always finds no allocator.
    extern constinit thread_local ThreadAllocatorEntry t_ThreadAllocators[kMaxThreadAllocators + 1];
    // The calling thread's stack allocator of the process-wide memory manager, for the inline
    // temporary-label path of LabeledMalloc and LabeledFree; valid only while its generation is
    // gProcessTempGeneration (0 once that manager has shut down).
    extern constinit thread_local ThreadAllocatorEntry t_ProcessStackAllocator;
    extern constinit std::atomic<uint32_t> gProcessTempGeneration;

    inline StackAllocator* GetEntryAllocator(int index, uint32_t generation)
    {
        const ThreadAllocatorEntry& entry = t_ThreadAllocators[index];
        return entry.generation == generation ? entry.allocator : nullptr;
    }

    // The calling thread's stack allocator of the process-wide manager, or null.
    inline StackAllocator* GetProcessStackAllocator()
    {
        const ThreadAllocatorEntry& entry = t_ProcessStackAllocator;
        return entry.generation == gProcessTempGeneration.load(std::memory_order_relaxed) ? entry.allocator : nullptr;
    }

    // Table indices currently taken by live TLSAllocators (tests and diagnostics).
    int GetTakenTableIndexCount();
}

class TLSAllocator final : public BaseAllocator
{
public:
    enum { kMaxThreadAllocators = TLSAllocatorDetail::kMaxThreadAllocators };

    explicit TLSAllocator(const char* name);
    // Gives the table index back; the threads' entries are left alone (their stamps go stale).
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
    // Sets the calling thread's entry when it is empty or stale; a live entry is never replaced.
    void SetThreadAllocator(BaseAllocator* allocator) override;

    // Empties the calling thread's entry and returns what it held (null when it was stale).
    StackAllocator* RemoveThreadAllocator();

    StackAllocator* GetThreadAllocator() const
    {
        return m_TableIndex < kMaxThreadAllocators ? TLSAllocatorDetail::GetEntryAllocator(m_TableIndex, m_Generation) : nullptr;
    }
    int GetTableIndex() const { return m_TableIndex; }
    uint32_t GetGeneration() const { return m_Generation; }

private:
    int m_TableIndex;        // kMaxThreadAllocators when none was free
    uint32_t m_Generation;
};
