#pragma once

// A thread's allocator for temporary labels: a bump pointer in one block (64 KB per registered
// thread), freed in reverse order of allocation. An allocation that does not fit in the block
// overflows to the heap under kMemTempOverflow. An out-of-order free only marks the allocation;
// its memory comes back when everything above it is gone.
//
// One thread owns a stack allocator and is the only one to allocate and free in it without a lock.
// Another thread that must free one of its blocks queues it (QueueFree); the owner frees queued
// blocks at its next allocation and when it is destroyed.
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
        return reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(m_Block) < m_BlockSize;
    }

    // Owner thread, the inline paths of the memory manager: a bump inside the block, and the free
    // of an in-block allocation. Null / false when the slow path must run.
    void* TryAllocateInBlock(size_t size, int alignment);
    bool TryFreeInBlock(void* p);

    size_t GetUsedBytes() const override { return size_t(m_UsedAndCount.load(std::memory_order_relaxed) >> kUsedShift); }
    int GetAllocationCount() const override { return int(m_UsedAndCount.load(std::memory_order_relaxed) & kCountMask); }
    size_t GetPeakUsedBytes() const override { return size_t(m_PeakWord.load(std::memory_order_relaxed) >> kUsedShift); }
    size_t GetOverheadBytes() const override { return size_t(GetAllocationCount()) * kHeaderSize; }

    // Any thread: hands p to the owner, which frees it at its next allocation.
    void QueueFree(void* p);
    bool HasQueuedFrees() const { return m_HasQueued.load(std::memory_order_acquire); }
    // Owner thread: frees what other threads queued.
    void FreeQueued();

    const void* GetTop() const { return m_Top; }
    size_t GetBlockSize() const { return m_BlockSize; }

private:
    // Header words are stored as integers: stores of them cannot alias the allocator's own
    // pointer fields, so the inline paths keep those in registers.
    struct Header
    {
        uintptr_t sizeAndFreed;
        uintptr_t previousTopBits;
        uintptr_t baseBits;

        char* PreviousTop() const { return reinterpret_cast<char*>(previousTopBits); }
        char* Base() const { return reinterpret_cast<char*>(baseBits); }
        void SetPreviousTop(const char* p) { previousTopBits = reinterpret_cast<uintptr_t>(p); }
        void SetBase(const char* p) { baseBits = reinterpret_cast<uintptr_t>(p); }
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
    void ReleaseFreedTops();
    void ReleaseOverflow(char* base);
    // Used bytes (high 40 bits) and live allocations (low 24 bits) share one word, so that
    // counting an allocation in or out is one addition and the peak test one comparison.
    enum { kUsedShift = 24 };
    static const uint64_t kCountMask = (uint64_t(1) << kUsedShift) - 1;
    // In-block requests are far below this; the bound keeps the fit test free of overflow.
    static const size_t kMaxInBlockRequest = size_t(1) << 30;

    static uint64_t CountWord(size_t size) { return (uint64_t(size) << kUsedShift) + 1; }
    void CountIn(size_t size)
    {
        const uint64_t word = m_UsedAndCount.load(std::memory_order_relaxed) + CountWord(size);
        m_UsedAndCount.store(word, std::memory_order_relaxed);
        if (word > m_PeakWord.load(std::memory_order_relaxed))
            m_PeakWord.store(word, std::memory_order_relaxed);
    }
    void CountOut(size_t size)
    {
        m_UsedAndCount.store(m_UsedAndCount.load(std::memory_order_relaxed) - CountWord(size), std::memory_order_relaxed);
    }
    void LinkOverflow(OverflowLink* link);
    void UnlinkOverflow(OverflowLink* link);
    bool IsOverflowAllocation(const void* p) const;

    char* m_Block;
    char* m_BlockEnd;
    size_t m_BlockSize;
    char* m_Top;
    // Where the next in-block allocation may start: the end of the in-block allocations, the
    // block end while the top is an overflow allocation.
    char* m_Cursor;
    uint32_t m_MarkedCount;             // freed out of order, not yet reclaimed
    std::atomic<uint64_t> m_UsedAndCount;
    std::atomic<uint64_t> m_PeakWord;   // highest value of m_UsedAndCount
    MemoryManager* m_Manager;

    mutable Mutex m_OverflowMutex;      // guards the overflow list against other threads' reads
    OverflowLink* m_Overflows;

    Mutex m_QueueMutex;
    std::atomic<bool> m_HasQueued;
    void** m_Queued;
    size_t m_QueuedCount;
    size_t m_QueuedCapacity;
};


// The paths the memory manager inlines for temporary labels.
inline char* StackAllocator::GetCurrentEnd() const
{
    return m_Cursor;
}

inline void* StackAllocator::TryAllocateInBlock(size_t size, int alignment)
{
    // Everything is read before anything is written: the header stores may alias the fields.
    const size_t headerSpace = GetHeaderSpace(alignment);
    char* const top = m_Top;
    char* const base = reinterpret_cast<char*>(RoundUp(reinterpret_cast<size_t>(m_Cursor), size_t(alignment)));
    const ptrdiff_t room = m_BlockEnd - base;
    // The allocation must end strictly before the block does.
    // Frees other threads queued are done first, by the slow path.
    if (__builtin_expect(size >= kMaxInBlockRequest || ptrdiff_t(RoundUp(size + headerSpace, size_t(alignment))) >= room
            || m_HasQueued.load(std::memory_order_relaxed), 0))
        return nullptr;
    char* const p = base + headerSpace;
    Header* const header = GetHeader(p);
    header->sizeAndFreed = size << 1;
    header->SetPreviousTop(top);
    header->SetBase(base);
    m_Top = p;
    m_Cursor = p + size;
    CountIn(size);
    return p;
}

inline bool StackAllocator::TryFreeInBlock(void* p)
{
    // Frees queued by other threads wait for the next allocation.
    char* const top = m_Top;
    const bool inBlock = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(m_Block) < m_BlockSize;
    if (__builtin_expect(p == top && inBlock, 1))
    {
        Header* const header = GetHeader(p);
        const size_t word = header->sizeAndFreed;
        char* const previous = header->PreviousTop();
        char* const base = header->Base();
        CountOut(word >> 1);
        m_Top = previous;
        m_Cursor = base;
        if (m_MarkedCount != 0)
            ReleaseFreedTops();
        return true;
    }
    if (!inBlock || top == nullptr)
        return false;
    Header* const header = GetHeader(p);
    const size_t word = header->sizeAndFreed;
    if ((word & 1) == 0)
    {
        CountOut(word >> 1);
        header->sizeAndFreed = word | 1;
        ++m_MarkedCount;
    }
    return true;
}

inline bool StackAllocator::Contains(const void* p) const
{
    return m_Top != nullptr && (IsInBlock(p) || IsOverflowAllocation(p));
}
