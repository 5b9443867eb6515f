#pragma once

// A heap allocator over TLSF pools ("ALLOC_FALLBACK"): it serves every label before the main
// thread registers and after shutdown, and kMemStaticString while running.
//
// Requests are padded to size + alignment + 11 bytes (the heap-allocator header and footer,
// AllocationHeader.h) and rounded to TLSF's second-level granularity. Pools of poolSize bytes are
// created on demand (halving the size when the system refuses) and returned as soon as their last
// block is freed; requests of a quarter of the pool size or more that the front pool cannot take
// become separate large allocations. The pool that served last is kept at the front of its list.
// Requests whose padded size is below splitSize use the first pool list, all others the second.
//
// Every live user pointer is recorded in a presence index, so Contains is exact and never reads
// foreign memory, and Deallocate checks ownership before it touches a header or a statistic.
// With locking on, every operation holds the allocator's mutex; without, only list changes do.
// Raw memory comes from LowLevelAllocator.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/BlockIndex.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Threads/Mutex.h"

class DynamicHeapAllocator final : public BaseAllocator
{
public:
    DynamicHeapAllocator(size_t poolSize, size_t splitSize, bool useLocking, const char* name);
    // Frees every pool and large allocation.
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* p, size_t size, int alignment) override;
    // Logs "Could not find reallocpointer in LargeAllocationlist" and changes nothing when p is
    // not a live block of this allocator.
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    bool VerifyHeap() override;
    void CountFreeBlocksBySize(int* counts, int n) override;
    void CountUsedBlocksBySize(int* counts, int n) override;
    size_t GetPtrSize(const void* p) const override;
    size_t GetOverheadBytes() const override;

    int GetPoolCount() const;
    int GetLargeAllocationCount() const;
    size_t GetPoolSize() const { return m_PoolSize; }

private:
    struct Pool
    {
        Pool* prev;
        Pool* next;
        void* control;
        char* memory;
        size_t size;
        int numBlocks;
        size_t usedBytes;
    };

    struct LargeAllocation
    {
        LargeAllocation* next;
        void* raw;
        void* user;
        size_t size;
    };

    class Lock
    {
    public:
        Lock(Mutex& mutex, bool enabled) : m_Mutex(mutex), m_Enabled(enabled) { if (m_Enabled) m_Mutex.Lock(); }
        ~Lock() { if (m_Enabled) m_Mutex.Unlock(); }
    private:
        Mutex& m_Mutex;
        bool m_Enabled;
    };

    static size_t GetRequestSize(size_t size, int alignment);
    Pool* GetList(size_t request) { return request < m_SplitSize ? &m_Lists[0] : &m_Lists[1]; }
    void* AllocateInPool(Pool* pool, size_t size, int alignment, size_t request);
    void* AllocateLarge(size_t size, int alignment, size_t request);
    Pool* CreatePool(size_t request);
    Pool* FindPool(const void* raw);
    LargeAllocation* FindLarge(const void* raw, LargeAllocation** previous);
    void MoveToFront(Pool* list, Pool* pool);
    void Unlink(Pool* pool);
    void DeallocateOwned(void* p);

    size_t m_SplitSize;
    Pool m_Lists[2];   // circular list heads
    mutable Mutex m_Mutex;
    bool m_UseLocking;
    size_t m_PoolSize;
    LargeAllocation* m_LargeAllocations;
    BlockIndex m_Index;
};
