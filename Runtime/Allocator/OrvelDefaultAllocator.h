#pragma once

// The general heap allocator behind "ALLOC_DEFAULT", "ALLOC_GAMEOBJECT", "ALLOC_GFX" and
// "ALLOC_PROFILER". Every block comes from the low-level allocator (the system heap) with the
// heap-allocator header and footer (AllocationHeader.h), and every live user pointer is recorded
// in a presence index, so Contains answers from the index without asking the system heap or
// reading foreign memory.
//
// Each thread keeps a small cache of this allocator's freed blocks, by size class (16-byte
// aligned requests up to 16 KB): a free parks the block in the calling thread's cache and the next
// allocation of that class takes it back, with no lock and no trip to the system heap. Parked
// blocks stay in the index but lose their live mark, so Contains is false for them. Reserved
// bytes count a live block as size + alignment + 11 (user data, header, padding and footer: 127
// for 100 bytes at 16), whatever its size class rounded the raw block up to, and a parked block
// as the raw block it holds; the index tables are overhead. Statistics are kept per thread and folded into the allocator's totals when
// a thread's pending used bytes move 64 KB away from zero and whenever the calling thread reads
// a statistic; reads also add what other threads have not folded yet. The peak is exact for a
// single thread and within 64 KB per thread otherwise.
//
// Thread-safe: any thread may allocate and free any block.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/BlockIndex.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Threads/Mutex.h"

namespace DefaultAllocatorCache
{
    struct ThreadCache;
}

template<class LLAllocator>
class OrvelDefaultAllocator final : public BaseAllocator
{
public:
    explicit OrvelDefaultAllocator(const char* name);
    ~OrvelDefaultAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* p, size_t size, int alignment) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override;

    size_t GetUsedBytes() const override;
    size_t GetReservedBytes() const override;
    size_t GetPeakUsedBytes() const override;
    size_t GetOverheadBytes() const override;
    int GetAllocationCount() const override;

    // Bytes of the presence index's tables (part of the overhead bytes, not of the reserved ones).
    size_t GetIndexTableBytes() const { return m_Index.GetTableBytes(); }

    // Returns the calling thread's parked blocks to the system heap and folds its statistics.
    void ReleaseCurrentThreadCache();
    // Blocks parked in the calling thread's cache.
    int GetCurrentThreadCachedBlockCount() const;

    // Thread-exit clean-up of a cache (called by the cache machinery).
    void ReleaseThreadCache(DefaultAllocatorCache::ThreadCache* cache);

private:
    typedef DefaultAllocatorCache::ThreadCache ThreadCache;

    ThreadCache* GetThreadCache() const;
    ThreadCache* CreateThreadCache() const;
    void Flush(ThreadCache* cache) const;
    void AddStatistics(ThreadCache* cache, ptrdiff_t used, ptrdiff_t overhead, ptrdiff_t reserved, ptrdiff_t count) const;
    void ReleaseBlock(void* p);
    void ReleaseCachedBlocks(ThreadCache* cache, bool allocatorAlive);
    void* AllocateFromSystem(size_t size, int alignment, ThreadCache* cache);

    mutable Mutex m_Mutex;
    BlockIndex m_Index;
    int m_CacheSlot;                 // -1: no per-thread caches
    uint64_t m_Generation;           // tells this allocator's caches from a slot's earlier owner
    mutable ThreadCache* m_Caches;   // every thread's cache, under m_Mutex
};
