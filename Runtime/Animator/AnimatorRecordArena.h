#pragma once
// The block an Animator makes its runtime records in: bump allocation inside one buffer, so that
// every offset link between the records stays within reach wherever the memory manager places
// its blocks (two separate allocations on a 64-bit heap may lie further apart than a link can
// reach). Freeing a record gives nothing back; the whole buffer goes when the runtime is cleared.
// It remembers whether a request did not fit, so that the build can be retried in a larger one.

#include "Runtime/Animation/PosarinAllocator.h"

class AnimatorRecordArena : public posarin::memory::Allocator
{
public:
    void Reset(void* buffer, std::size_t size)
    {
        m_InPlace = posarin::memory::InPlaceAllocator(buffer, size);
        m_RanOut = false;
    }
    void* Allocate(std::size_t size, std::size_t alignment) override
    {
        void* block = m_InPlace.Allocate(size, alignment);
        m_RanOut = m_RanOut || block == nullptr;
        return block;
    }
    void Deallocate(void*) override {}
    bool RanOut() const { return m_RanOut; }
    std::size_t GetUsedSize() const { return m_InPlace.GetUsedSize(); }

private:
    posarin::memory::InPlaceAllocator m_InPlace{nullptr, 0};
    bool m_RanOut = false;
};
