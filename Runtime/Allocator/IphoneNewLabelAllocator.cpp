/*
 * Passes requests to the system heap and keeps m_Index in step with it: a block is marked before
 * it is handed out and unmarked before it is freed. Ownership is decided from those marks alone.
 */
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
    const int kSystemAlignment = 16;

    void* SystemAllocate(size_t size, int alignment)
    {
        // Size 0 becomes 1 because malloc(0) may return null, which callers would take for a
        // failure.
        if (alignment <= kSystemAlignment)
            return std::malloc(size != 0 ? size : 1);
        void* p = nullptr;
        return posix_memalign(&p, size_t(alignment), size != 0 ? size : 1) == 0 ? p : nullptr;
    }
}

IphoneNewLabelAllocator::IphoneNewLabelAllocator()
    : BaseAllocator("IOS new_delete")
{
}

IphoneNewLabelAllocator::~IphoneNewLabelAllocator()
{
}

void* IphoneNewLabelAllocator::Allocate(size_t size, int alignment)
{
    void* p = SystemAllocate(size, alignment);
    if (p != nullptr && !m_Index.Set(p))
    {
        std::free(p);
        return nullptr;
    }
    return p;
}

void* IphoneNewLabelAllocator::Reallocate(void* p, size_t size, int alignment)
{
    if (p == nullptr)
        return Allocate(size, alignment);
    if (!Contains(p))
        return nullptr;
    if (alignment > kSystemAlignment)
    {
        // realloc keeps only the system's alignment.
        void* moved = Allocate(size, alignment);
        if (moved == nullptr)
            return nullptr;
        // The usable size may exceed what was requested, so the copy is also limited by the new
        // size.
        const size_t oldSize = malloc_usable_size(p);
        memcpy(moved, p, oldSize < size ? oldSize : size);
        Deallocate(p);
        return moved;
    }
    // Cleared before realloc, which may release the old address. Another thread could then receive
    // and mark it, and a later Clear would erase that thread's mark.
    m_Index.Clear(p);
    void* moved = std::realloc(p, size != 0 ? size : 1);
    if (moved == nullptr)
    {
        m_Index.Set(p);   // p is untouched
        return nullptr;
    }
    // Only fails when no index table can be had; the block then stays valid but unowned.
    m_Index.Set(moved);
    return moved;
}

bool IphoneNewLabelAllocator::TryDeallocate(void* p)
{
    // Clear tests and removes the mark in one atomic step, so only one of two competing frees
    // reaches std::free.
    if (!m_Index.Clear(p))
        return false;
    std::free(p);
    return true;
}

void IphoneNewLabelAllocator::Deallocate(void* p)
{
    TryDeallocate(p);
}

bool IphoneNewLabelAllocator::Contains(const void* p) const
{
    return m_Index.Test(p);
}

size_t IphoneNewLabelAllocator::GetSystemBlockSize(const void* p) const
{
    return Contains(p) ? malloc_usable_size(const_cast<void*>(p)) : 0;
}
