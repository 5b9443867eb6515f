#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Utilities/Sanitizers.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cstdint>

#include <pthread.h>
#include <sched.h>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if ORVEL_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
    inline void* Wrap(void* raw, size_t n)
    {
        if (raw == nullptr)
            return nullptr;
        *static_cast<size_t*>(raw) = n;
        return static_cast<char*>(raw) + LowLevelAllocator::kHeaderSize;
    }

    // Makes the whole pages inside a block resident and mapped for this process before first use.
    // Asking the system to populate the range is one request instead of a fault per page; a write
    // to every page then finishes what the request leaves to the first access (a virtual machine
    // can map a guest's page lazily on its first touch even after the guest populated it, at a
    // cost far above the fault saved). Where the system cannot populate, the writes fault the
    // pages in here, still before the work that needs them.
    void PrefaultPages(void* block, size_t size)
    {
#if defined(__linux__)
        static const uintptr_t kPage = uintptr_t(sysconf(_SC_PAGESIZE));
#else
        const uintptr_t kPage = 4096;
#endif
        const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + kPage - 1) & ~(kPage - 1);
        const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(kPage - 1);
        if (end <= begin)
            return;
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
        for (uintptr_t page = begin; page < end; page += kPage)
            *reinterpret_cast<volatile char*>(page) = 0;
    }

    // The size of the system's large pages on the processors this engine runs on (one entry of
    // the address translation caches covers 512 ordinary pages).
    const uintptr_t kLargePageBytes = uintptr_t(2) * 1024 * 1024;

    // The largest block the heap is asked to keep inside itself (RetainFreedMemory); above it the
    // heap still maps a block of its own (a thread's heap cannot hold much more). Set once it does.
    const size_t kLargestHeapBlockBytes = size_t(32) * 1024 * 1024;
    constinit std::atomic<bool> s_HeapKeepsLargeBlocks(false);

    // Reserves whose large pages are still being made resident.
    constinit std::atomic<int> s_LargePagesInFlight(0);

    // A reserve's chunks: below the size the system heap maps on its own by default, at most
    // kMaxChunks of them (the lists live on the stack), so a reserve holds at most 120 MB.
    const size_t kSmallChunkBytes = 120 * 1024;
    const size_t kMaxChunks = 1024;
    const size_t kMaxReserveBytes = kMaxChunks * kSmallChunkBytes;

    // The large pages of one reserve, for the thread that makes them resident.
    struct LargePageList
    {
        enum { kMaxPages = kMaxReserveBytes / kLargePageBytes };
        size_t count;
        uintptr_t pages[kMaxPages];
    };

    // Makes each large page resident without writing to it: by the time this runs the reserve has
    // been given back to the heap, and its owner may already have carved blocks from it and
    // written them. A page an early block made resident on ordinary pages stays so.
    void PopulateLargePages(const LargePageList& list)
    {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
        for (size_t i = 0; i < list.count; ++i)
            madvise(reinterpret_cast<void*>(list.pages[i]), kLargePageBytes, MADV_POPULATE_WRITE);
#else
        (void)list;
#endif
    }

    void* PopulateLargePagesThread(void* list)
    {
        PopulateLargePages(*static_cast<const LargePageList*>(list));
        std::free(list);
        s_LargePagesInFlight.fetch_sub(1);
        return nullptr;
    }

    inline void* Unwrap(const void* p)
    {
        return const_cast<char*>(static_cast<const char*>(p)) - LowLevelAllocator::kHeaderSize;
    }
}

void* LowLevelAllocator::Malloc(size_t n)
{
    if (n > size_t(-1) - kHeaderSize)
        return nullptr;
    return Wrap(std::malloc(n + kHeaderSize), n);
}

void* LowLevelAllocator::Calloc(size_t n, size_t m)
{
    if (m != 0 && n > (size_t(-1) - kHeaderSize) / m)
        return nullptr;
    return Wrap(std::calloc(1, n * m + kHeaderSize), n * m);
}

void* LowLevelAllocator::Realloc(void* p, size_t n)
{
    if (p == nullptr)
        return Malloc(n);
    if (n > size_t(-1) - kHeaderSize)
        return nullptr;
    return Wrap(std::realloc(Unwrap(p), n + kHeaderSize), n);
}

void LowLevelAllocator::Free(void* p)
{
    if (p != nullptr)
        std::free(Unwrap(p));
}

size_t LowLevelAllocator::GetSize(const void* p)
{
    return *static_cast<const size_t*>(Unwrap(p));
}

bool LowLevelAllocator::ReserveThreadHeap(size_t bytes)
{
    // Chunks stay below the smallest size the system heap serves by mapping pages of its own, so
    // they come from the thread's heap. Once the heap keeps large blocks, a chunk can span whole
    // large pages that nothing has touched yet (the heap writes its headers at the chunks' ends
    // only).
    if (bytes > kMaxReserveBytes)
        return false;
    const bool largeChunks = s_HeapKeepsLargeBlocks.load(std::memory_order_relaxed) && bytes >= 2 * kLargePageBytes;
    const size_t chunkBytes = largeChunks ? std::min(bytes, kLargestHeapBlockBytes / 2) : kSmallChunkBytes;
    void* chunks[kMaxChunks];
    const size_t wanted = bytes / chunkBytes + (bytes % chunkBytes != 0 ? 1 : 0);
    // Large chunks add up to the reserve: the last one holds what is left.
    const auto sizeOf = [&](size_t i) { return largeChunks && i + 1 == wanted ? bytes - i * chunkBytes : chunkBytes; };
    size_t taken = 0;
    while (taken < wanted)
    {
        void* chunk = std::malloc(sizeOf(taken));
        if (chunk == nullptr)
            break;
        chunks[taken++] = chunk;
    }
    // Large chunks get a small one after them to be the fence (below).
    void* fenceChunk = taken == wanted && largeChunks ? std::malloc(kSmallChunkBytes) : nullptr;
    const bool complete = taken == wanted && (!largeChunks || fenceChunk != nullptr);

    // The objects made from the reserve are what a frame reads, tens of megabytes of them in a
    // large scene: on large pages the processor's address translation covers them with one entry
    // per 2 MB instead of one per ordinary page. The whole large pages inside each large chunk,
    // away from the heap's headers, are marked as worth large pages and left untouched here; the
    // rest of every chunk is made resident now.
    LargePageList largePages;
    largePages.count = 0;
    const uintptr_t kHeaderSlack = 64;
    for (size_t i = 0; i < taken; ++i)
    {
        const uintptr_t begin = reinterpret_cast<uintptr_t>(chunks[i]), end = begin + sizeOf(i);
        uintptr_t first = (begin + kHeaderSlack + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
        uintptr_t last = (end - kHeaderSlack) & ~(kLargePageBytes - 1);
        bool marked = false;
#if defined(__linux__) && defined(MADV_HUGEPAGE) && defined(MADV_POPULATE_WRITE)
        marked = complete && largeChunks && last > first &&
            madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE) == 0;
#endif
        if (!marked)
            first = last = end;
        for (uintptr_t page = first; page < last; page += kLargePageBytes)
            largePages.pages[largePages.count++] = page;
        PrefaultPages(chunks[i], first - begin);
        PrefaultPages(reinterpret_cast<void*>(last), end - last);
    }

    // The highest chunk shrinks to a small block that stays in use while the others are given
    // back: it stands between them and the heap's free end, so they merge into one free range
    // instead of joining the end and being handed back to the system. Blocks taken from the
    // heap's free lists can lie anywhere, which is why the fence is the highest chunk and not a
    // block allocated after them.
    if (fenceChunk != nullptr)
        chunks[taken++] = fenceChunk;
    size_t highest = 0;
    for (size_t i = 1; i < taken; ++i)
        if (reinterpret_cast<uintptr_t>(chunks[i]) > reinterpret_cast<uintptr_t>(chunks[highest]))
            highest = i;
    void* fence = nullptr;
    if (complete && taken != 0)
    {
        fence = std::realloc(chunks[highest], 16);
        if (fence != nullptr)
            chunks[highest] = nullptr;
    }
    for (size_t i = 0; i < taken; ++i)
        std::free(chunks[i]);

    // The large pages are made resident beside the caller: finding and filling a large page can
    // take the system milliseconds (more when the machine's memory is itself lent out lazily),
    // which would otherwise all fall into the start-up. The heap's blocks carved from them in the
    // meantime fault in as they are first written. Without a thread of its own the caller does it.
    if (fence != nullptr && largePages.count != 0)
    {
        void* list = std::malloc(sizeof(LargePageList));
        bool started = false;
        if (list != nullptr)
        {
            std::memcpy(list, &largePages, sizeof(LargePageList));
            s_LargePagesInFlight.fetch_add(1);
            pthread_t thread;
            started = pthread_create(&thread, nullptr, &PopulateLargePagesThread, list) == 0;
            if (started)
                pthread_detach(thread);
            else
            {
                s_LargePagesInFlight.fetch_sub(1);
                std::free(list);
            }
        }
        if (!started)
            PopulateLargePages(largePages);
    }
    std::free(fence);
    return complete && (wanted == 0 || fence != nullptr);
}

void LowLevelAllocator::WaitForThreadHeapReserves()
{
    while (s_LargePagesInFlight.load() != 0)
        sched_yield();
}

bool LowLevelAllocator::RetainFreedMemory()
{
#if defined(__GLIBC__)
    // Setting either value also stops the heap from moving them by itself as blocks come and go.
    const bool trim = mallopt(M_TRIM_THRESHOLD, int(kRetainedFreeBytes)) == 1;
    const bool map = mallopt(M_MMAP_THRESHOLD, int(kLargestHeapBlockBytes)) == 1;
    if (map)
        s_HeapKeepsLargeBlocks.store(true);
    return trim && map;
#else
    return false;
#endif
}

void* LowLevelAllocator::AllocateLargePages(size_t bytes)
{
    if (bytes == 0 || bytes > size_t(-1) / 2 - kLargePageSize)
        return nullptr;
    const size_t size = (bytes + kLargePageSize - 1) & ~(kLargePageSize - 1);
#if defined(__linux__)
    // The system aligns a mapping to ordinary pages only: one large page more is mapped, and
    // what lies outside the aligned range is given back at once.
    void* mapped = mmap(nullptr, size + kLargePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (begin + kLargePageSize - 1) & ~uintptr_t(kLargePageSize - 1);
    if (aligned > begin)
        munmap(mapped, aligned - begin);
    const uintptr_t end = begin + size + kLargePageSize;
    if (end > aligned + size)
        munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
#if defined(MADV_HUGEPAGE)
    // Before any write: the first one to each large page then faults in a whole large page.
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
#if ORVEL_LEAK_CHECKED
    // The leak check scans the heap, not mappings of our own: what these pages point to would
    // look unreachable at exit.
    __lsan_register_root_region(reinterpret_cast<void*>(aligned), size);
#endif
    return reinterpret_cast<void*>(aligned);
#else
    return std::aligned_alloc(kLargePageSize, size);
#endif
}

void LowLevelAllocator::FreeLargePages(void* p, size_t bytes)
{
    if (p == nullptr)
        return;
#if defined(__linux__)
#if ORVEL_LEAK_CHECKED
    __lsan_unregister_root_region(p, (bytes + kLargePageSize - 1) & ~(kLargePageSize - 1));
#endif
    munmap(p, (bytes + kLargePageSize - 1) & ~(kLargePageSize - 1));
#else
    (void)bytes;
    std::free(p);
#endif
}
