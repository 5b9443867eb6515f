#pragma once

// The interface of the label allocators, with the statistics every allocator keeps.
//
// Statistics are written by one writer at a time (under the allocator's lock, or by the single
// thread that owns a stack allocator) and may be read from any thread; a read is a snapshot.

#include <atomic>
#include <cstddef>
#include <cstdint>

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator();

    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    // size bytes aligned to alignment (a power of two, at least 16); null when out of memory.
    virtual void* Allocate(size_t size, int alignment) = 0;
    // Resizes p; null p allocates. Null when it fails, and p stays valid and unchanged.
    virtual void* Reallocate(void* p, size_t size, int alignment);
    // Frees p when it is a live block of this allocator; anything else is ignored.
    virtual void Deallocate(void* p) = 0;
    // Frees p and answers true when it is a live block of this allocator, else changes nothing.
    virtual bool TryDeallocate(void* p);
    // True when p is a live block of this allocator. Never reads memory the allocator does not own.
    virtual bool Contains(const void* p) const = 0;
    virtual bool IsReady() const { return true; }
    virtual bool VerifyHeap() { return true; }

    virtual size_t GetUsedBytes() const { return m_UsedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetUsedBytesWithOverhead() const { return GetUsedBytes() + GetOverheadBytes(); }
    virtual size_t GetReservedBytes() const { return m_ReservedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetPeakUsedBytes() const { return m_PeakUsedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetOverheadBytes() const { return m_OverheadBytes.load(std::memory_order_relaxed); }
    virtual int GetAllocationCount() const { return int(m_NumAllocations.load(std::memory_order_relaxed)); }

    // counts[min(floor(log2 size), n - 1)] per free (zeroed first) or used block.
    virtual void CountFreeBlocksBySize(int* counts, int n) { (void)counts; (void)n; }
    virtual void CountUsedBlocksBySize(int* counts, int n) { (void)counts; (void)n; }
    // User size of a live block p, 0 when unknown.
    virtual size_t GetPtrSize(const void* p) const { (void)p; return 0; }

    virtual const char* GetName() const { return m_Name; }
    virtual void SetThreadAllocator(BaseAllocator* allocator) { (void)allocator; }

    // Written into every block header of the heap allocators.
    int GetAllocatorIndex() const { return m_AllocatorIndex; }

protected:
    // Single writer (the allocator's lock or its owning thread).
    void RegisterAllocation(size_t size, size_t overhead)
    {
        const size_t used = m_UsedBytes.load(std::memory_order_relaxed) + size;
        m_UsedBytes.store(used, std::memory_order_relaxed);
        Add(m_OverheadBytes, overhead);
        Add(m_NumAllocations, 1);
        if (used > m_PeakUsedBytes.load(std::memory_order_relaxed))
            m_PeakUsedBytes.store(used, std::memory_order_relaxed);
    }

    void RegisterDeallocation(size_t size, size_t overhead)
    {
        Sub(m_UsedBytes, size);
        Sub(m_OverheadBytes, overhead);
        Sub(m_NumAllocations, 1);
    }

    static void Add(std::atomic<size_t>& value, size_t delta) { value.store(value.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed); }
    static void Sub(std::atomic<size_t>& value, size_t delta) { value.store(value.load(std::memory_order_relaxed) - delta, std::memory_order_relaxed); }

    const char* m_Name;
    int m_AllocatorIndex;
    std::atomic<size_t> m_UsedBytes;
    std::atomic<size_t> m_ReservedBytes;
    std::atomic<size_t> m_OverheadBytes;
    std::atomic<size_t> m_PeakUsedBytes;
    std::atomic<size_t> m_NumAllocations;
};
