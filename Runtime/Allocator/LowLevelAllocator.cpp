#include "Runtime/Allocator/LowLevelAllocator.h"

#include <cstdlib>
#include <cstring>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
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
    // they come from the thread's heap; the count is capped so the list lives on the stack.
    const size_t kChunkBytes = 120 * 1024;
    const size_t kMaxChunks = 1024;
    void* chunks[kMaxChunks];
    const size_t wanted = bytes / kChunkBytes + (bytes % kChunkBytes != 0 ? 1 : 0);
    if (wanted > kMaxChunks)
        return false;
    size_t taken = 0;
    while (taken < wanted)
    {
        void* chunk = std::malloc(kChunkBytes);
        if (chunk == nullptr)
            break;
        chunks[taken++] = chunk;
    }
    for (size_t i = 0; i < taken; ++i)
        PrefaultPages(chunks[i], kChunkBytes);
    // The highest chunk shrinks to a small block that stays in use while the others are given
    // back: it stands between them and the heap's free end, so they merge into one free range
    // instead of joining the end and being handed back to the system. Blocks taken from the
    // heap's free lists can lie anywhere, which is why the fence is the highest chunk and not a
    // block allocated after them.
    size_t highest = 0;
    for (size_t i = 1; i < taken; ++i)
        if (reinterpret_cast<uintptr_t>(chunks[i]) > reinterpret_cast<uintptr_t>(chunks[highest]))
            highest = i;
    void* fence = nullptr;
    if (taken == wanted && taken != 0)
    {
        fence = std::realloc(chunks[highest], 16);
        if (fence != nullptr)
            chunks[highest] = nullptr;
    }
    for (size_t i = 0; i < taken; ++i)
        std::free(chunks[i]);
    std::free(fence);
    return taken == wanted && (wanted == 0 || fence != nullptr);
}

bool LowLevelAllocator::RetainFreedMemory()
{
#if defined(__GLIBC__)
    // The largest block the heap is asked to keep inside itself; above it the heap still maps a
    // block of its own (a thread's heap cannot hold much more).
    const int kLargestHeapBlockBytes = 32 * 1024 * 1024;
    // Setting either value also stops the heap from moving them by itself as blocks come and go.
    const bool trim = mallopt(M_TRIM_THRESHOLD, int(kRetainedFreeBytes)) == 1;
    const bool map = mallopt(M_MMAP_THRESHOLD, kLargestHeapBlockBytes) == 1;
    return trim && map;
#else
    return false;
#endif
}
