// Counts the process's live heap blocks, so tests can check that a parse gives back everything it
// took. The C library's allocation functions are wrapped (interposed) and forward to its own
// implementations, and the memory manager's allocators report their live blocks.

#include "Tests/External/tintcraft/TintcraftTestUtilities.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace
{
std::atomic<long> s_LiveBlocks{ 0 };
}

long LiveHeapBlocks()
{
    // Blocks of the C library plus the live blocks of the memory manager's allocators (which
    // serve most of them out of pools of their own).
    MemoryManager& manager = GetMemoryManager();
    long count = s_LiveBlocks.load();
    count += manager.GetFallbackAllocator()->GetAllocationCount();
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
        count += manager.GetAllocatorAtIndex(i)->GetAllocationCount();
    return count;
}

extern "C" {
void* malloc(size_t size)
{
    void* p = __libc_malloc(size);
    if (p)
        s_LiveBlocks.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void* calloc(size_t count, size_t size)
{
    void* p = __libc_calloc(count, size);
    if (p)
        s_LiveBlocks.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void* realloc(void* old, size_t size)
{
    void* p = __libc_realloc(old, size);
    if (old == nullptr && p != nullptr)
        s_LiveBlocks.fetch_add(1, std::memory_order_relaxed);
    else if (old != nullptr && size == 0 && p == nullptr)
        s_LiveBlocks.fetch_sub(1, std::memory_order_relaxed);
    return p;
}

void* memalign(size_t alignment, size_t size)
{
    void* p = __libc_memalign(alignment, size);
    if (p)
        s_LiveBlocks.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void* aligned_alloc(size_t alignment, size_t size)
{
    return memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size)
{
    void* p = memalign(alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}

void free(void* p)
{
    if (p)
        s_LiveBlocks.fetch_sub(1, std::memory_order_relaxed);
    __libc_free(p);
}
}
