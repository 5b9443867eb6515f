#include "Runtime/Allocator/OrvelDefaultAllocator.h"

#include <new>
#include <pthread.h>

#include "Runtime/Allocator/AllocationHeader.h"

namespace DefaultAllocatorCache
{
    enum
    {
        kMaxSlots = 32,             // allocators with per-thread caches at a time
        kNumClasses = 40,
        kMaxCachedSize = 16384,     // user bytes; larger blocks go straight back to the heap
        kCachedBytesPerClass = 16384,
        kFlushThreshold = 65536     // pending used bytes that fold a thread's statistics
    };

    const int kCachedAlignment = 16;
    const ptrdiff_t kCachedBlockOverhead = 16 + 11;   // per-block overhead at the default alignment

    // Size classes of cached blocks (user bytes): 16..256 by 16, 320..512 by 64, 640..1024 by
    // 128, then four classes per doubling up to 16 KB.
    inline int GetClass(size_t size)
    {
        if (size <= 256)
            return size == 0 ? 0 : int((size - 1) >> 4);
        if (size <= 512)
            return 16 + int((size - 257) >> 6);
        if (size <= 1024)
            return 20 + int((size - 513) >> 7);
        const int k = 63 - __builtin_clzll(size - 1);   // 10 .. 13
        return 24 + (k - 10) * 4 + int((size - 1 - (size_t(1) << k)) >> (k - 2));
    }

    constexpr size_t GetClassCapacity(int c)
    {
        if (c < 16)
            return size_t(16 * (c + 1));
        if (c < 20)
            return size_t(256 + 64 * (c - 15));
        if (c < 24)
            return size_t(512 + 128 * (c - 19));
        const int j = c - 24;
        const int k = 10 + j / 4;
        return (size_t(1) << k) + size_t(j % 4 + 1) * (size_t(1) << (k - 2));
    }

    // Blocks a thread keeps per class: about kCachedBytesPerClass bytes, 1 to 32 blocks.
    constexpr int ComputeClassLimit(int c)
    {
        const int limit = int(kCachedBytesPerClass / GetClassCapacity(c));
        return limit < 1 ? 1 : (limit > 32 ? 32 : limit);
    }

    struct ClassTable
    {
        uint32_t rawSizes[kNumClasses];   // low-level block size of a parked block
        uint16_t limits[kNumClasses];
        constexpr ClassTable() : rawSizes(), limits()
        {
            for (int c = 0; c < kNumClasses; ++c)
            {
                rawSizes[c] = uint32_t(GetClassCapacity(c) + 16 + 11);
                limits[c] = uint16_t(ComputeClassLimit(c));
            }
        }
    };

    constexpr ClassTable kClassTable;

    inline int GetClassLimit(int c)
    {
        return kClassTable.limits[c];
    }

    inline size_t GetClassRawSize(int c)
    {
        return kClassTable.rawSizes[c];
    }

    struct ThreadCache
    {
        uint64_t generation;
        int slot;
        ThreadCache* prev;           // the owner's list of caches, under its mutex
        ThreadCache* next;
        void* heads[kNumClasses];    // parked blocks, linked through their first word
        uint16_t counts[kNumClasses];
        // Not yet folded into the allocator's totals; written by the owning thread only.
        std::atomic<ptrdiff_t> used;
        std::atomic<ptrdiff_t> extraOverhead;   // overhead beyond 27 bytes per block
        std::atomic<ptrdiff_t> reserved;
        std::atomic<ptrdiff_t> count;
        ptrdiff_t peakUsed;          // highest value of used since the last fold
    };

    // Process-wide table of the allocators that own a slot.
    struct SlotOwner
    {
        void* allocator;
        void (*release)(void* allocator, ThreadCache* cache);
        uint64_t generation;
    };

    constinit Mutex s_SlotMutex;
    constinit SlotOwner s_Slots[kMaxSlots] = {};
    constinit std::atomic<uint64_t> s_NextCacheGeneration(1);
    constinit thread_local ThreadCache* t_Caches[kMaxSlots] = {};

    pthread_key_t s_ExitKey;
    pthread_once_t s_ExitKeyOnce = PTHREAD_ONCE_INIT;
    bool s_HasExitKey = false;

    // Header words of a cached block (alignment 16 over a 16-aligned raw block: padding 8).
    const uint16_t kCachedLiveMarkWord = uint16_t(4 | (AllocationHeader::kLiveMark << 4));
    const uint16_t kCachedFreeMarkWord = uint16_t(4 | (AllocationHeader::kFreeMark << 4));

    // A parked block's user pointer is its raw block + 16, and the low-level size word sits 16
    // bytes before the raw block.
    inline size_t GetCachedRawSize(const void* p)
    {
        size_t rawSize;
        memcpy(&rawSize, static_cast<const char*>(p) - 16 - LowLevelAllocator::kHeaderSize, sizeof(rawSize));
        return rawSize;
    }

    // Whether a block on a cache's list of class c is still as the cache parked it: 16-aligned,
    // marked parked, of the class's raw size (and in the owner's index, where the owner is known).
    // A list that a write after a free has broken (its link overwritten, at the process's exit
    // with threads still running among the likely) holds blocks that are not the allocator's.
    inline bool IsParkedBlock(const void* p, int c, const BlockIndex* index)
    {
        if (p == nullptr || (reinterpret_cast<uintptr_t>(p) & (kCachedAlignment - 1)) != 0)
            return false;
        if (index != nullptr && !index->Test(p))
            return false;
        return AllocationHeader::Load16(static_cast<const char*>(p) - 2) == kCachedFreeMarkWord &&
            GetCachedRawSize(p) == GetClassRawSize(c);
    }

    // Returns a cache's parked blocks to the system heap. A list is followed only as far as its
    // blocks are parked ones of the class: from a block that is not, the rest of the list is left
    // (never handed to the heap as though it were its own).
    void FreeParkedBlocks(ThreadCache* cache, const BlockIndex* index)
    {
        for (int c = 0; c < kNumClasses; ++c)
        {
            void* p = cache->heads[c];
            while (IsParkedBlock(p, c, index))
            {
                void* next;
                memcpy(&next, p, sizeof(next));
                LowLevelAllocator::Free(AllocationHeader::GetRaw(p));
                p = next;
            }
            cache->heads[c] = nullptr;
            cache->counts[c] = 0;
        }
    }

    // Runs when a thread that used a cache ends.
    void ReleaseThreadCaches(void*)
    {
        for (int slot = 0; slot < kMaxSlots; ++slot)
        {
            ThreadCache* cache = t_Caches[slot];
            if (cache == nullptr)
                continue;
            t_Caches[slot] = nullptr;
            Mutex::AutoLock lock(s_SlotMutex);
            const SlotOwner& owner = s_Slots[slot];
            if (owner.allocator != nullptr && owner.generation == cache->generation)
                owner.release(owner.allocator, cache);
            else
                FreeParkedBlocks(cache, nullptr);
            LowLevelAllocator::Free(cache);
        }
    }

    void CreateExitKey()
    {
        s_HasExitKey = pthread_key_create(&s_ExitKey, ReleaseThreadCaches) == 0;
    }

    template<class T>
    inline void Bump(std::atomic<T>& value, T delta)
    {
        value.store(value.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
    }
}

using namespace DefaultAllocatorCache;

template<class LLAllocator>
static void ReleaseCacheThunk(void* allocator, ThreadCache* cache)
{
    static_cast<OrvelDefaultAllocator<LLAllocator>*>(allocator)->ReleaseThreadCache(cache);
}

template<class LLAllocator>
OrvelDefaultAllocator<LLAllocator>::OrvelDefaultAllocator(const char* name)
    : BaseAllocator(name), m_CacheSlot(-1), m_Generation(s_NextCacheGeneration.fetch_add(1)), m_Caches(nullptr)
{
    Mutex::AutoLock lock(s_SlotMutex);
    for (int slot = 0; slot < kMaxSlots; ++slot)
    {
        if (s_Slots[slot].allocator == nullptr)
        {
            s_Slots[slot].allocator = this;
            s_Slots[slot].release = &ReleaseCacheThunk<LLAllocator>;
            s_Slots[slot].generation = m_Generation;
            m_CacheSlot = slot;
            break;
        }
    }
}

template<class LLAllocator>
OrvelDefaultAllocator<LLAllocator>::~OrvelDefaultAllocator()
{
    if (m_CacheSlot < 0)
        return;
    {
        Mutex::AutoLock lock(s_SlotMutex);
        s_Slots[m_CacheSlot] = SlotOwner();
    }
    // The caller's own cache goes now; other threads drop theirs when they next meet the slot
    // (their parked blocks are plain system-heap memory).
    ThreadCache* cache = t_Caches[m_CacheSlot];
    if (cache != nullptr && cache->generation == m_Generation)
    {
        t_Caches[m_CacheSlot] = nullptr;
        FreeParkedBlocks(cache, &m_Index);
        LowLevelAllocator::Free(cache);
    }
}

template<class LLAllocator>
inline ThreadCache* OrvelDefaultAllocator<LLAllocator>::GetThreadCache() const
{
    if (m_CacheSlot < 0)
        return nullptr;
    ThreadCache* cache = t_Caches[m_CacheSlot];
    if (__builtin_expect(cache != nullptr && cache->generation == m_Generation, 1))
        return cache;
    return CreateThreadCache();
}

template<class LLAllocator>
ThreadCache* OrvelDefaultAllocator<LLAllocator>::CreateThreadCache() const
{
    ThreadCache* stale = t_Caches[m_CacheSlot];
    if (stale != nullptr)
    {
        // Left by an allocator that owned this slot before and is gone.
        t_Caches[m_CacheSlot] = nullptr;
        FreeParkedBlocks(stale, nullptr);
        LowLevelAllocator::Free(stale);
    }

    pthread_once(&s_ExitKeyOnce, CreateExitKey);
    if (!s_HasExitKey)
        return nullptr;

    ThreadCache* cache = static_cast<ThreadCache*>(LowLevelAllocator::Calloc(1, sizeof(ThreadCache)));
    if (cache == nullptr)
        return nullptr;
    new (cache) ThreadCache();
    cache->generation = m_Generation;
    cache->slot = m_CacheSlot;
    {
        Mutex::AutoLock lock(m_Mutex);
        cache->next = m_Caches;
        if (m_Caches != nullptr)
            m_Caches->prev = cache;
        m_Caches = cache;
    }
    t_Caches[m_CacheSlot] = cache;
    pthread_setspecific(s_ExitKey, cache);
    return cache;
}

template<class LLAllocator>
void OrvelDefaultAllocator<LLAllocator>::Flush(ThreadCache* cache) const
{
    OrvelDefaultAllocator* self = const_cast<OrvelDefaultAllocator*>(this);
    Mutex::AutoLock lock(m_Mutex);
    const size_t usedBefore = m_UsedBytes.load(std::memory_order_relaxed);
    const ptrdiff_t peakCandidate = ptrdiff_t(usedBefore) + cache->peakUsed;
    Add(self->m_UsedBytes, size_t(cache->used.load(std::memory_order_relaxed)));
    Add(self->m_OverheadBytes, size_t(cache->extraOverhead.load(std::memory_order_relaxed)));
    Add(self->m_ReservedBytes, size_t(cache->reserved.load(std::memory_order_relaxed)));
    Add(self->m_NumAllocations, size_t(cache->count.load(std::memory_order_relaxed)));
    if (peakCandidate > 0 && size_t(peakCandidate) > m_PeakUsedBytes.load(std::memory_order_relaxed))
        self->m_PeakUsedBytes.store(size_t(peakCandidate), std::memory_order_relaxed);
    cache->used.store(0, std::memory_order_relaxed);
    cache->extraOverhead.store(0, std::memory_order_relaxed);
    cache->reserved.store(0, std::memory_order_relaxed);
    cache->count.store(0, std::memory_order_relaxed);
    cache->peakUsed = 0;
}

// overhead is the full per-block overhead (alignment + 11); the allocator keeps what exceeds the
// 27 bytes of a 16-aligned block, so that the cached paths count blocks only.
template<class LLAllocator>
inline void OrvelDefaultAllocator<LLAllocator>::AddStatistics(ThreadCache* cache, ptrdiff_t used,
    ptrdiff_t overhead, ptrdiff_t reserved, ptrdiff_t count) const
{
    const ptrdiff_t extra = overhead - kCachedBlockOverhead * count;
    if (cache != nullptr)
    {
        Bump(cache->used, used);
        Bump(cache->extraOverhead, extra);
        Bump(cache->reserved, reserved);
        Bump(cache->count, count);
        const ptrdiff_t pending = cache->used.load(std::memory_order_relaxed);
        if (pending > cache->peakUsed)
            cache->peakUsed = pending;
        if (pending >= kFlushThreshold || pending <= -ptrdiff_t(kFlushThreshold))
            Flush(cache);
        return;
    }
    OrvelDefaultAllocator* self = const_cast<OrvelDefaultAllocator*>(this);
    Mutex::AutoLock lock(m_Mutex);
    Add(self->m_OverheadBytes, size_t(extra));
    Add(self->m_ReservedBytes, size_t(reserved));
    Add(self->m_NumAllocations, size_t(count));
    const size_t usedNow = m_UsedBytes.load(std::memory_order_relaxed) + size_t(used);
    self->m_UsedBytes.store(usedNow, std::memory_order_relaxed);
    if (used > 0 && usedNow > m_PeakUsedBytes.load(std::memory_order_relaxed))
        self->m_PeakUsedBytes.store(usedNow, std::memory_order_relaxed);
}

template<class LLAllocator>
void* OrvelDefaultAllocator<LLAllocator>::AllocateFromSystem(size_t size, int alignment, ThreadCache* cache)
{
    const bool cacheable = alignment == kCachedAlignment && size <= kMaxCachedSize;
    const size_t rawSize = cacheable ? GetClassRawSize(GetClass(size)) : AllocationHeader::GetRawSize(size, alignment);
    void* raw = LLAllocator::Malloc(rawSize);
    if (raw == nullptr)
        return nullptr;
    void* p = AllocationHeader::Write(raw, size, alignment, m_AllocatorIndex);
    if (!m_Index.Set(p))
    {
        LLAllocator::Free(raw);
        return nullptr;
    }
    // Reserved bytes count the block as the header layout sizes it (size + alignment + 11),
    // whatever the size class rounded the raw block up to.
    const ptrdiff_t overhead = ptrdiff_t(AllocationHeader::GetOverhead(alignment));
    AddStatistics(cache, ptrdiff_t(size), overhead, ptrdiff_t(size) + overhead, 1);
    return p;
}

namespace DefaultAllocatorCache
{
    // Statistics of a cached allocation (+1) or free (-1) of a block of class c; true when they
    // should be folded. A live block counts size + 27 reserved bytes, a parked one the raw size
    // it holds.
    inline bool CountCached(ThreadCache* cache, ptrdiff_t size, int c, ptrdiff_t direction)
    {
        Bump(cache->reserved, direction * (size + kCachedBlockOverhead - ptrdiff_t(GetClassRawSize(c))));
        const ptrdiff_t used = cache->used.load(std::memory_order_relaxed) + direction * size;
        cache->used.store(used, std::memory_order_relaxed);
        cache->count.store(cache->count.load(std::memory_order_relaxed) + direction, std::memory_order_relaxed);
        if (__builtin_expect(used > cache->peakUsed, 0))
        {
            cache->peakUsed = used;
            return used >= kFlushThreshold;
        }
        // A thread that frees what others allocated folds too, so the totals the others see
        // stay within a threshold per thread.
        return __builtin_expect(used <= -ptrdiff_t(kFlushThreshold), 0);
    }
}

template<class LLAllocator>
void* OrvelDefaultAllocator<LLAllocator>::Allocate(size_t size, int alignment)
{
    if (size > AllocationHeader::kMaxUserSize)
        return nullptr;
    ThreadCache* cache = GetThreadCache();
    if (alignment == kCachedAlignment && size <= kMaxCachedSize && cache != nullptr)
    {
        const int c = GetClass(size);
        char* p = static_cast<char*>(cache->heads[c]);
        if (p != nullptr)
        {
            void* next;
            memcpy(&next, p, sizeof(next));
            cache->heads[c] = next;
            --cache->counts[c];
            AllocationHeader::Store32(p - 8, uint32_t(size << 1) | 1u);
            AllocationHeader::Store16(p - 2, kCachedLiveMarkWord);
            AllocationHeader::Store32(p + size, AllocationHeader::kFooter);
            if (CountCached(cache, ptrdiff_t(size), c, 1))
                Flush(cache);
            return p;
        }
    }
    return AllocateFromSystem(size, alignment, cache);
}

template<class LLAllocator>
void OrvelDefaultAllocator<LLAllocator>::ReleaseBlock(void* p)
{
    void* raw = AllocationHeader::GetRaw(p);
    m_Index.Clear(p);
    LLAllocator::Free(raw);
}

template<class LLAllocator>
bool OrvelDefaultAllocator<LLAllocator>::TryDeallocate(void* p)
{
    if (!Contains(p))
        return false;
    char* user = static_cast<char*>(p);
    const size_t size = AllocationHeader::GetSize(p);
    ThreadCache* cache = GetThreadCache();
    if (cache != nullptr && AllocationHeader::Load16(user - 2) == kCachedLiveMarkWord && size <= kMaxCachedSize)
    {
        const int c = GetClass(size);
        if (cache->counts[c] < GetClassLimit(c)
            && GetCachedRawSize(p) == GetClassRawSize(c))
        {
            AllocationHeader::Store16(user - 2, kCachedFreeMarkWord);
            memcpy(p, &cache->heads[c], sizeof(void*));
            cache->heads[c] = p;
            ++cache->counts[c];
            if (CountCached(cache, ptrdiff_t(size), c, -1))
                Flush(cache);
            return true;
        }
    }
    const int alignment = AllocationHeader::GetAlignment(p);
    const ptrdiff_t overhead = ptrdiff_t(AllocationHeader::GetOverhead(alignment));
    AddStatistics(cache, -ptrdiff_t(size), -overhead, -(ptrdiff_t(size) + overhead), -1);
    ReleaseBlock(p);
    return true;
}

template<class LLAllocator>
void OrvelDefaultAllocator<LLAllocator>::Deallocate(void* p)
{
    TryDeallocate(p);
}

template<class LLAllocator>
void* OrvelDefaultAllocator<LLAllocator>::Reallocate(void* p, size_t size, int alignment)
{
    if (p == nullptr)
        return Allocate(size, alignment);
    if (size > AllocationHeader::kMaxUserSize || !Contains(p))
        return nullptr;

    const size_t oldSize = AllocationHeader::GetSize(p);
    const int oldAlignment = AllocationHeader::GetAlignment(p);
    if (oldAlignment != alignment)
    {
        // The user data sits at another offset: take a fresh block.
        void* moved = Allocate(size, alignment);
        if (moved == nullptr)
            return nullptr;
        memcpy(moved, p, oldSize < size ? oldSize : size);
        TryDeallocate(p);
        return moved;
    }
    void* raw = AllocationHeader::GetRaw(p);
    const size_t oldOffset = size_t(static_cast<char*>(p) - static_cast<char*>(raw));

    const bool cacheable = alignment == kCachedAlignment && size <= kMaxCachedSize;
    const size_t rawSize = cacheable ? AllocationHeader::GetRawSize(GetClassCapacity(GetClass(size)), alignment)
                                     : AllocationHeader::GetRawSize(size, alignment);
    // The block leaves the index before the system may free its address: once Realloc has moved
    // it, another thread can be handed the old address and index it as its own block, and a
    // clear after that would take the other thread's live block out of the index.
    m_Index.Clear(p);
    void* newRaw = LLAllocator::Realloc(raw, rawSize);
    if (newRaw == nullptr)
    {
        m_Index.Set(p);
        return nullptr;   // the old block is untouched
    }

    void* newP = AllocationHeader::SettleReallocatedBlock(newRaw, oldOffset, oldSize < size ? oldSize : size,
        size, alignment, m_AllocatorIndex);
    m_Index.Set(newP);
    ThreadCache* cache = GetThreadCache();
    const ptrdiff_t overheadChange = ptrdiff_t(AllocationHeader::GetOverhead(alignment))
        - ptrdiff_t(AllocationHeader::GetOverhead(oldAlignment));
    AddStatistics(cache, ptrdiff_t(size) - ptrdiff_t(oldSize), overheadChange,
        ptrdiff_t(size) - ptrdiff_t(oldSize) + overheadChange, 0);
    return newP;
}

template<class LLAllocator>
bool OrvelDefaultAllocator<LLAllocator>::Contains(const void* p) const
{
    // The index says the memory is ours; then one load checks the live mark and the allocator
    // index together (the alignment bits in between are masked).
    return m_Index.Test(p)
        && (AllocationHeader::Load32(static_cast<const char*>(p) - 4) & 0xFFF0FFFFu)
            == ((uint32_t(AllocationHeader::kLiveMark) << 20) | uint32_t(m_AllocatorIndex & 0xFFFF));
}

template<class LLAllocator>
size_t OrvelDefaultAllocator<LLAllocator>::GetPtrSize(const void* p) const
{
    return Contains(p) ? AllocationHeader::GetSize(p) : 0;
}

template<class LLAllocator>
size_t OrvelDefaultAllocator<LLAllocator>::GetUsedBytes() const
{
    ThreadCache* cache = m_CacheSlot >= 0 ? t_Caches[m_CacheSlot] : nullptr;
    if (cache != nullptr && cache->generation == m_Generation)
        Flush(cache);
    Mutex::AutoLock lock(m_Mutex);
    ptrdiff_t used = ptrdiff_t(m_UsedBytes.load(std::memory_order_relaxed));
    for (ThreadCache* c = m_Caches; c != nullptr; c = c->next)
        used += c->used.load(std::memory_order_relaxed);
    return used > 0 ? size_t(used) : 0;
}

template<class LLAllocator>
size_t OrvelDefaultAllocator<LLAllocator>::GetReservedBytes() const
{
    ThreadCache* cache = m_CacheSlot >= 0 ? t_Caches[m_CacheSlot] : nullptr;
    if (cache != nullptr && cache->generation == m_Generation)
        Flush(cache);
    Mutex::AutoLock lock(m_Mutex);
    ptrdiff_t reserved = ptrdiff_t(m_ReservedBytes.load(std::memory_order_relaxed));
    for (ThreadCache* c = m_Caches; c != nullptr; c = c->next)
        reserved += c->reserved.load(std::memory_order_relaxed);
    // The index tables are overhead, not reserved block memory.
    return reserved > 0 ? size_t(reserved) : 0;
}

template<class LLAllocator>
size_t OrvelDefaultAllocator<LLAllocator>::GetOverheadBytes() const
{
    ThreadCache* cache = m_CacheSlot >= 0 ? t_Caches[m_CacheSlot] : nullptr;
    if (cache != nullptr && cache->generation == m_Generation)
        Flush(cache);
    Mutex::AutoLock lock(m_Mutex);
    ptrdiff_t overhead = ptrdiff_t(m_OverheadBytes.load(std::memory_order_relaxed))
        + kCachedBlockOverhead * ptrdiff_t(m_NumAllocations.load(std::memory_order_relaxed));
    for (ThreadCache* c = m_Caches; c != nullptr; c = c->next)
        overhead += c->extraOverhead.load(std::memory_order_relaxed) + kCachedBlockOverhead * c->count.load(std::memory_order_relaxed);
    return (overhead > 0 ? size_t(overhead) : 0) + m_Index.GetTableBytes();
}

template<class LLAllocator>
int OrvelDefaultAllocator<LLAllocator>::GetAllocationCount() const
{
    ThreadCache* cache = m_CacheSlot >= 0 ? t_Caches[m_CacheSlot] : nullptr;
    if (cache != nullptr && cache->generation == m_Generation)
        Flush(cache);
    Mutex::AutoLock lock(m_Mutex);
    ptrdiff_t count = ptrdiff_t(m_NumAllocations.load(std::memory_order_relaxed));
    for (ThreadCache* c = m_Caches; c != nullptr; c = c->next)
        count += c->count.load(std::memory_order_relaxed);
    return int(count);
}

template<class LLAllocator>
size_t OrvelDefaultAllocator<LLAllocator>::GetPeakUsedBytes() const
{
    const size_t used = GetUsedBytes();   // folds the calling thread's cache
    const size_t peak = m_PeakUsedBytes.load(std::memory_order_relaxed);
    return peak > used ? peak : used;
}

template<class LLAllocator>
void OrvelDefaultAllocator<LLAllocator>::ReleaseCachedBlocks(ThreadCache* cache, bool allocatorAlive)
{
    for (int c = 0; c < kNumClasses; ++c)
    {
        while (void* p = cache->heads[c])
        {
            // The rest of a broken list is not the allocator's to free (see FreeParkedBlocks).
            if (!IsParkedBlock(p, c, allocatorAlive ? &m_Index : nullptr))
            {
                cache->heads[c] = nullptr;
                cache->counts[c] = 0;
                break;
            }
            void* next;
            memcpy(&next, p, sizeof(next));
            cache->heads[c] = next;
            --cache->counts[c];
            if (allocatorAlive)
            {
                void* raw = AllocationHeader::GetRaw(p);
                Bump(cache->reserved, -ptrdiff_t(LLAllocator::GetSize(raw)));
                m_Index.Clear(p);
                LLAllocator::Free(raw);
            }
            else
            {
                LLAllocator::Free(AllocationHeader::GetRaw(p));
            }
        }
    }
}

template<class LLAllocator>
void OrvelDefaultAllocator<LLAllocator>::ReleaseCurrentThreadCache()
{
    ThreadCache* cache = m_CacheSlot >= 0 ? t_Caches[m_CacheSlot] : nullptr;
    if (cache == nullptr || cache->generation != m_Generation)
        return;
    ReleaseCachedBlocks(cache, true);
    Flush(cache);
}

template<class LLAllocator>
int OrvelDefaultAllocator<LLAllocator>::GetCurrentThreadCachedBlockCount() const
{
    ThreadCache* cache = m_CacheSlot >= 0 ? t_Caches[m_CacheSlot] : nullptr;
    if (cache == nullptr || cache->generation != m_Generation)
        return 0;
    int count = 0;
    for (int c = 0; c < kNumClasses; ++c)
        count += cache->counts[c];
    return count;
}

template<class LLAllocator>
void OrvelDefaultAllocator<LLAllocator>::ReleaseThreadCache(ThreadCache* cache)
{
    ReleaseCachedBlocks(cache, true);
    Flush(cache);
    Mutex::AutoLock lock(m_Mutex);
    if (cache->prev != nullptr)
        cache->prev->next = cache->next;
    else
        m_Caches = cache->next;
    if (cache->next != nullptr)
        cache->next->prev = cache->prev;
}

template class OrvelDefaultAllocator<LowLevelAllocator>;
