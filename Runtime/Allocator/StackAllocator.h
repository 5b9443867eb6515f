#pragma once

// A thread's allocator for temporary labels: a bump pointer in one block (64 KB per registered
// thread), freed in reverse order of allocation. An allocation that does not fit in the block
// overflows to the heap under kMemTempOverflow. An out-of-order free only marks the allocation;
// its memory comes back when everything above it is gone.
//
// One thread owns a stack allocator and is the only one to allocate and free in it without a lock.
// Another thread that must free one of its blocks queues it (QueueFree); the owner frees queued
// blocks at its next allocation or free and when it is destroyed.
//
// Each allocation carries a header of three words directly before the user pointer: the user size
// << 1 (bit 0: freed while not on top), the previous top, and the base address of the memory that
// holds it (in the block, or its overflow allocation). Header space is 24 bytes rounded up to the
// alignment. Overflow allocations also carry a link in the allocator's overflow list, so that other
// threads can ask whether a pointer belongs here without walking the owner's live chain.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

class MemoryManager;

class StackAllocator final : public BaseAllocator
{
public:
    enum { kHeaderSize = 3 * sizeof(void*) };

    // Overflow allocations go through manager (the process-wide one when null).
    StackAllocator(size_t blockSize, const char* name, MemoryManager* manager = nullptr);
    ~StackAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* p, size_t size, int alignment) override;
    // Frees p, which must be one of this allocator's live allocations.
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    // Owner thread: true for the live allocations' range of the block and for overflow allocations.
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override;

    // Any thread: true when p lies in the block or is one of the overflow allocations.
    bool ContainsFromAnyThread(const void* p) const;
    bool IsInBlock(const void* p) const
    {
        return static_cast<const char*>(p) >= m_Block && static_cast<const char*>(p) < m_Block + m_BlockSize;
    }

    // Any thread: hands p to the owner, which frees it at its next allocation or free.
    void QueueFree(void* p);
    bool HasQueuedFrees() const { return m_HasQueued.load(std::memory_order_acquire); }
    // Owner thread: frees what other threads queued.
    void FreeQueued();

    const void* GetTop() const { return m_Top; }
    size_t GetBlockSize() const { return m_BlockSize; }

private:
    struct Header
    {
        size_t sizeAndFreed;
        char* previousTop;
        char* base;
    };

    struct OverflowLink
    {
        OverflowLink* previous;
        OverflowLink* next;
        char* user;
    };

    static Header* GetHeader(const void* p) { return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(p))) - 1; }
    static size_t RoundUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }
    static size_t GetHeaderSpace(int alignment) { return RoundUp(kHeaderSize, size_t(alignment)); }
    static size_t GetOverflowHeaderSpace(int alignment) { return RoundUp(kHeaderSize + sizeof(OverflowLink), size_t(alignment)); }

    char* GetCurrentEnd() const;
    void* AllocateOverflow(size_t size, int alignment);
    void Free(void* p);
    void ReleaseTop();
    void ReleaseOverflow(char* base);
    void LinkOverflow(OverflowLink* link);
    void UnlinkOverflow(OverflowLink* link);
    bool IsOverflowAllocation(const void* p) const;

    char* m_Block;
    size_t m_BlockSize;
    char* m_Top;
    MemoryManager* m_Manager;

    mutable Mutex m_OverflowMutex;      // guards the overflow list against other threads' reads
    OverflowLink* m_Overflows;

    Mutex m_QueueMutex;
    std::atomic<bool> m_HasQueued;
    void** m_Queued;
    size_t m_QueuedCount;
    size_t m_QueuedCapacity;
};

// The bump path, inline so that the memory manager's temporary-label path is a few instructions.
inline char* StackAllocator::GetCurrentEnd() const
{
    return m_Top != nullptr ? m_Top + (GetHeader(m_Top)->sizeAndFreed >> 1) : m_Block;
}

inline void* StackAllocator::Allocate(size_t size, int alignment)
{
    if (__builtin_expect(m_HasQueued.load(std::memory_order_relaxed), 0))
        FreeQueued();
    const size_t headerSpace = GetHeaderSpace(alignment);
    const size_t total = RoundUp(size + headerSpace, size_t(alignment));
    char* base = reinterpret_cast<char*>(RoundUp(reinterpret_cast<size_t>(GetCurrentEnd()), size_t(alignment)));
    char* blockEnd = m_Block + m_BlockSize;
    if (__builtin_expect(base < m_Block || base >= blockEnd || total >= size_t(blockEnd - base) || size >= m_BlockSize, 0))
        return AllocateOverflow(size, alignment);
    char* p = base + headerSpace;
    Header* header = GetHeader(p);
    header->sizeAndFreed = size << 1;
    header->previousTop = m_Top;
    header->base = base;
    m_Top = p;
    RegisterAllocation(size, kHeaderSize);
    return p;
}

inline void StackAllocator::Free(void* p)
{
    Header* header = GetHeader(p);
    if ((header->sizeAndFreed & 1) == 0)
        RegisterDeallocation(header->sizeAndFreed >> 1, kHeaderSize);
    if (p == m_Top)
    {
        ReleaseTop();
        while (m_Top != nullptr && (GetHeader(m_Top)->sizeAndFreed & 1) != 0)
            ReleaseTop();
    }
    else
    {
        header->sizeAndFreed |= 1;
    }
}

inline void StackAllocator::Deallocate(void* p)
{
    Free(p);
    if (__builtin_expect(m_HasQueued.load(std::memory_order_relaxed), 0))
        FreeQueued();
}

inline void StackAllocator::ReleaseTop()
{
    Header* header = GetHeader(m_Top);
    char* base = header->base;
    m_Top = header->previousTop;
    if (__builtin_expect(!IsInBlock(base), 0))
        ReleaseOverflow(base);
}

inline bool StackAllocator::Contains(const void* p) const
{
    return m_Top != nullptr && (IsInBlock(p) || IsOverflowAllocation(p));
}
