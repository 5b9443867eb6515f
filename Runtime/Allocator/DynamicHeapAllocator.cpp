/*
 * Serves a request from the front pool of one of two lists, then, depending on its size, from a
 * separate large block, another pool of the list or a new pool. A free runs the other way: the
 * index proves ownership, the block's header gives its size and raw address, and a search finds
 * the pool or the large record. Allocate, Reallocate and TryDeallocate take the optional Lock, and
 * the private helpers rely on it. List changes take m_Mutex again inside it, so with locking on
 * the mutex has to be recursive.
 */
#include "Runtime/Allocator/DynamicHeapAllocator.h"

#include <cstring>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/TLSF.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // Zero is handled apart because __builtin_clzll is undefined for it. FloorLog2(100) is 63 - 57
    // = 6.
    inline int FloorLog2(size_t v) { return v == 0 ? 0 : 63 - __builtin_clzll(v); }

    struct BlockCounts
    {
        int* counts;
        int n;
        bool used;
    };

    // Heap walk callback that counts the blocks of the wanted kind by power of two. The last
    // bucket also takes everything larger: with n = 4, a 100-byte block has logarithm 6 and lands
    // in counts[3].
    void CountBlock(void*, size_t size, int used, void* user)
    {
        BlockCounts* counts = static_cast<BlockCounts*>(user);
        if ((used != 0) != counts->used)
            return;
        const int bucket = FloorLog2(size);
        ++counts->counts[bucket < counts->n - 1 ? bucket : counts->n - 1];
    }

    void VisitBlock(void*, size_t, int, void* user)
    {
        ++*static_cast<size_t*>(user);
    }
}

DynamicHeapAllocator::DynamicHeapAllocator(size_t poolSize, size_t splitSize, bool useLocking, const char* name)
    : BaseAllocator(name), m_SplitSize(splitSize), m_UseLocking(useLocking), m_PoolSize(poolSize), m_LargeAllocations(nullptr)
{
    // An empty list is a head linked to itself, so walks end at the head's address and linking
    // needs no null checks.
    for (Pool& list : m_Lists)
    {
        memset(&list, 0, sizeof(list));
        list.prev = list.next = &list;
    }
}

DynamicHeapAllocator::~DynamicHeapAllocator()
{
    for (Pool& list : m_Lists)
    {
        for (Pool* pool = list.next; pool != &list;)
        {
            Pool* next = pool->next;
            LowLevelAllocator::Free(pool->memory);
            LowLevelAllocator::Free(pool);
            pool = next;
        }
        list.prev = list.next = &list;
    }
    while (m_LargeAllocations != nullptr)
    {
        LargeAllocation* next = m_LargeAllocations->next;
        LowLevelAllocator::Free(m_LargeAllocations->raw);
        LowLevelAllocator::Free(m_LargeAllocations);
        m_LargeAllocations = next;
    }
}

size_t DynamicHeapAllocator::GetRequestSize(size_t size, int alignment)
{
    size_t request = AllocationHeader::GetRawSize(size, alignment);
    // A raw size of 1000 has logarithm 9, so the granule is 16 and the request becomes 1008. Below
    // 64 the granule is 1 and nothing changes; the test also keeps the shift count from going
    // negative.
    if (request > 32)
    {
        // TLSF's second-level granularity: 2^(floor(log2 request) - 5).
        const size_t granule = size_t(1) << (FloorLog2(request) - 5);
        request = (request + granule - 1) & ~(granule - 1);
    }
    return request;
}

// Leaves the pool linked to itself. MoveToFront relies on this form for a pool fresh from
// CreatePool, which is in no list yet: unlinking it changes nothing.
void DynamicHeapAllocator::Unlink(Pool* pool)
{
    pool->prev->next = pool->next;
    pool->next->prev = pool->prev;
    pool->prev = pool->next = pool;
}

void DynamicHeapAllocator::MoveToFront(Pool* list, Pool* pool)
{
    Mutex::AutoLock lock(m_Mutex);
    // Unlinking has to come first. If pool is already the front, list->next would still be pool,
    // and it would end up linked to itself.
    Unlink(pool);
    pool->next = list->next;
    pool->prev = list;
    list->next->prev = pool;
    list->next = pool;
}

void* DynamicHeapAllocator::AllocateInPool(Pool* pool, size_t size, int alignment, size_t request)
{
    void* raw = tlsf_malloc(pool->control, request);
    if (raw == nullptr)
        return nullptr;
    void* p = AllocationHeader::Write(raw, size, alignment, m_AllocatorIndex);
    // The counters change only once the index has accepted p. A block without its bit could not be
    // freed through TryDeallocate, so on failure the raw block goes straight back.
    if (!m_Index.Set(p))
    {
        tlsf_free(pool->control, raw);
        return nullptr;
    }
    ++pool->numBlocks;
    pool->usedBytes += size;
    RegisterAllocation(size, AllocationHeader::GetOverhead(alignment));
    return p;
}

void* DynamicHeapAllocator::AllocateLarge(size_t size, int alignment, size_t request)
{
    // Setting the index bit is the last step that can fail, so the failure path has only memory to
    // give back and no bit to clear.
    LargeAllocation* record = static_cast<LargeAllocation*>(LowLevelAllocator::Malloc(sizeof(LargeAllocation)));
    void* raw = record != nullptr ? LowLevelAllocator::Malloc(request) : nullptr;
    void* p = raw != nullptr ? AllocationHeader::Write(raw, size, alignment, m_AllocatorIndex) : nullptr;
    if (p == nullptr || !m_Index.Set(p))
    {
        PrintConsole("DynamicHeapAllocator out of memory - Could not get memory for large allocation\n");
        LowLevelAllocator::Free(raw);
        LowLevelAllocator::Free(record);
        return nullptr;
    }
    record->raw = raw;
    record->user = p;
    record->size = size;
    {
        Mutex::AutoLock lock(m_Mutex);
        record->next = m_LargeAllocations;
        m_LargeAllocations = record;
    }
    // Counts the user size, not the padded request; DeallocateOwned subtracts the same amount from
    // record->size.
    Add(m_ReservedBytes, size);
    RegisterAllocation(size, AllocationHeader::GetOverhead(alignment));
    return p;
}

DynamicHeapAllocator::Pool* DynamicHeapAllocator::CreatePool(size_t request)
{
    size_t size = m_PoolSize;
    char* memory = nullptr;
    for (;;)
    {
        memory = static_cast<char*>(LowLevelAllocator::Malloc(size));
        if (memory != nullptr)
            break;
        // With 1 MB pools and a request of 200000 bytes, a refused 1 MB is followed by a try at
        // 512 KB. 256 KB is not tried, because twice the request no longer fits below it.
        size /= 2;
        if (2 * request >= size)
            return nullptr;
    }
    void* control = tlsf_create(memory, size);
    Pool* pool = control != nullptr ? static_cast<Pool*>(LowLevelAllocator::Malloc(sizeof(Pool))) : nullptr;
    if (pool == nullptr)
    {
        LowLevelAllocator::Free(memory);
        return nullptr;
    }
    pool->control = control;
    pool->memory = memory;
    pool->size = size;
    pool->numBlocks = 0;
    pool->usedBytes = 0;
    pool->prev = pool->next = pool;
    Add(m_ReservedBytes, size);
    return pool;
}

void* DynamicHeapAllocator::Allocate(size_t size, int alignment)
{
    if (size > AllocationHeader::kMaxUserSize)
        return nullptr;
    Lock lock(m_Mutex, m_UseLocking);
    const size_t request = GetRequestSize(size, alignment);
    Pool* list = GetList(request);

    Pool* front = list->next;
    if (front != list)
    {
        if (void* p = AllocateInPool(front, size, alignment, request))
            return p;
    }
    // Tests the user size, not the padded request: with 1 MB pools, sizes from 262144 bytes skip
    // the walk over the other pools.
    if (size >= m_PoolSize / 4)
        return AllocateLarge(size, alignment, request);

    // Walks from the back and stops at the front pool, which has already refused. The return after
    // MoveToFront is needed, as that call changes the links the loop follows.
    for (Pool* pool = list->prev; pool != list && pool != front; pool = pool->prev)
    {
        if (void* p = AllocateInPool(pool, size, alignment, request))
        {
            MoveToFront(list, pool);
            return p;
        }
    }

    Pool* pool = CreatePool(request);
    if (pool == nullptr)
        return AllocateLarge(size, alignment, request);
    MoveToFront(list, pool);
    if (void* p = AllocateInPool(pool, size, alignment, request))
        return p;
    // Even an empty pool can refuse, since TLSF keeps its control structure in the same memory.
    return AllocateLarge(size, alignment, request);
}

// Searches both lists by address range, using each pool's own size because CreatePool may have
// halved it. Null means that an owned block must be a large allocation.
DynamicHeapAllocator::Pool* DynamicHeapAllocator::FindPool(const void* raw)
{
    const char* address = static_cast<const char*>(raw);
    for (Pool& list : m_Lists)
        for (Pool* pool = list.next; pool != &list; pool = pool->next)
            if (address >= pool->memory && address < pool->memory + pool->size)
                return pool;
    return nullptr;
}

// On success `previous` is the record before the match, or null when the match is the list's
// first, so DeallocateOwned can unlink it without a second walk.
DynamicHeapAllocator::LargeAllocation* DynamicHeapAllocator::FindLarge(const void* raw, LargeAllocation** previous)
{
    *previous = nullptr;
    for (LargeAllocation* record = m_LargeAllocations; record != nullptr; record = record->next)
    {
        if (record->raw == raw)
            return record;
        *previous = record;
    }
    return nullptr;
}

void DynamicHeapAllocator::DeallocateOwned(void* p)
{
    // The caller must have checked ownership, as the header is read unconditionally. All its
    // values are taken now because the block's memory is given back below.
    const size_t size = AllocationHeader::GetSize(p);
    const int alignment = AllocationHeader::GetAlignment(p);
    void* raw = AllocationHeader::GetRaw(p);

    if (Pool* pool = FindPool(raw))
    {
        // The bit goes before the memory does, so Contains, which takes no lock, does not report a
        // block that is already back in the pool.
        m_Index.Clear(p);
        RegisterDeallocation(size, AllocationHeader::GetOverhead(alignment));
        --pool->numBlocks;
        pool->usedBytes -= size;
        tlsf_free(pool->control, raw);
        if (pool->numBlocks == 0)
        {
            {
                // The pool leaves its list before its memory is freed, so VerifyHeap and the
                // counting walks, which hold the mutex, cannot meet a freed pool.
                Mutex::AutoLock lock(m_Mutex);
                Unlink(pool);
            }
            Sub(m_ReservedBytes, pool->size);
            LowLevelAllocator::Free(pool->memory);
            LowLevelAllocator::Free(pool);
        }
        return;
    }

    LargeAllocation* previous;
    LargeAllocation* record = FindLarge(raw, &previous);
    if (record == nullptr)
    {
        LogMessage("Could not find reallocpointer in LargeAllocationlist", 0, __FILE__, __LINE__, LogModeError);
        return;
    }
    m_Index.Clear(p);
    RegisterDeallocation(size, AllocationHeader::GetOverhead(alignment));
    Sub(m_ReservedBytes, record->size);
    {
        Mutex::AutoLock lock(m_Mutex);
        if (previous != nullptr)
            previous->next = record->next;
        else
            m_LargeAllocations = record->next;
    }
    LowLevelAllocator::Free(record->raw);
    LowLevelAllocator::Free(record);
}

// On false, p has not been read or changed, so a caller can still offer it to another allocator. A
// block that was already freed also gives false while its address is not in use again.
bool DynamicHeapAllocator::TryDeallocate(void* p)
{
    Lock lock(m_Mutex, m_UseLocking);
    if (!Contains(p))
        return false;
    DeallocateOwned(p);
    return true;
}

void DynamicHeapAllocator::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    if (!TryDeallocate(p))
        LogMessage("Could not find reallocpointer in LargeAllocationlist", 0, __FILE__, __LINE__, LogModeError);
}

// A null result leaves the old block live with its contents. Size 0 is handled as a size, not as a
// request to free.
void* DynamicHeapAllocator::Reallocate(void* p, size_t size, int alignment)
{
    if (p == nullptr)
        return Allocate(size, alignment);
    if (size > AllocationHeader::kMaxUserSize)
        return nullptr;

    size_t oldSize;
    {
        Lock lock(m_Mutex, m_UseLocking);
        if (!Contains(p))
            return nullptr;
        oldSize = AllocationHeader::GetSize(p);
        const int oldAlignment = AllocationHeader::GetAlignment(p);
        void* raw = AllocationHeader::GetRaw(p);
        // TLSF resizes only pool blocks that keep their alignment. Large allocations and changed
        // alignments take the path of allocate, copy and free at the end.
        Pool* pool = oldAlignment == alignment ? FindPool(raw) : nullptr;
        if (pool != nullptr)
        {
            // Measured before the resize, since raw may be released by it. TLSF copies from the
            // start of the raw block, so the user data lies at this offset in newRaw, which may
            // not suit the alignment there.
            const size_t oldOffset = size_t(static_cast<char*>(p) - static_cast<char*>(raw));
            void* newRaw = tlsf_realloc(pool->control, raw, GetRequestSize(size, alignment));
            if (newRaw != nullptr)
            {
                void* newP = AllocationHeader::SettleReallocatedBlock(newRaw, oldOffset,
                    oldSize < size ? oldSize : size, size, alignment, m_AllocatorIndex);
                if (newP != p)
                {
                    m_Index.Clear(p);
                    m_Index.Set(newP);
                }
                RegisterDeallocation(oldSize, AllocationHeader::GetOverhead(alignment));
                RegisterAllocation(size, AllocationHeader::GetOverhead(alignment));
                // Shrinking relies on unsigned wraparound: going from 100 to 40 bytes adds 2^64 -
                // 60, which lowers usedBytes by 60.
                pool->usedBytes += size - oldSize;
                return newP;
            }
        }
    }

    // The lock has been released here; Allocate and Deallocate each take it themselves.
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, p, oldSize < size ? oldSize : size);
    Deallocate(p);
    return moved;
}

bool DynamicHeapAllocator::Contains(const void* p) const
{
    return m_Index.Test(p);
}

size_t DynamicHeapAllocator::GetPtrSize(const void* p) const
{
    // The index is asked first, so the header is read only for a live block and any other pointer
    // gives 0.
    return Contains(p) ? AllocationHeader::GetSize(p) : 0;
}

size_t DynamicHeapAllocator::GetOverheadBytes() const
{
    return BaseAllocator::GetOverheadBytes() + m_Index.GetTableBytes();
}

bool DynamicHeapAllocator::VerifyHeap()
{
    Mutex::AutoLock lock(m_Mutex);
    int faults = 0;
    for (Pool& list : m_Lists)
    {
        for (Pool* pool = list.next; pool != &list; pool = pool->next)
        {
            faults += tlsf_check(pool->control);
            size_t blocks = 0;
            tlsf_walk_heap(pool->control, VisitBlock, &blocks);
            // The walk visits free and used blocks alike, so even a pool with nothing allocated
            // should show at least one.
            if (blocks == 0)
                ++faults;
        }
    }
    return faults == 0;
}

void DynamicHeapAllocator::CountFreeBlocksBySize(int* counts, int n)
{
    // Without this test, n = 0 would make CountBlock write to counts[-1].
    if (n <= 0)
        return;
    memset(counts, 0, sizeof(int) * size_t(n));
    Mutex::AutoLock lock(m_Mutex);
    BlockCounts visitor = { counts, n, false };
    for (Pool& list : m_Lists)
        for (Pool* pool = list.next; pool != &list; pool = pool->next)
            tlsf_walk_heap(pool->control, CountBlock, &visitor);
}

void DynamicHeapAllocator::CountUsedBlocksBySize(int* counts, int n)
{
    if (n <= 0)
        return;
    Mutex::AutoLock lock(m_Mutex);
    BlockCounts visitor = { counts, n, true };
    for (Pool& list : m_Lists)
        for (Pool* pool = list.next; pool != &list; pool = pool->next)
            tlsf_walk_heap(pool->control, CountBlock, &visitor);
}

int DynamicHeapAllocator::GetPoolCount() const
{
    Mutex::AutoLock lock(m_Mutex);
    int count = 0;
    for (const Pool& list : m_Lists)
        for (const Pool* pool = list.next; pool != &list; pool = pool->next)
            ++count;
    return count;
}

int DynamicHeapAllocator::GetLargeAllocationCount() const
{
    Mutex::AutoLock lock(m_Mutex);
    int count = 0;
    for (const LargeAllocation* record = m_LargeAllocations; record != nullptr; record = record->next)
        ++count;
    return count;
}
