#pragma once
// The allocator interface every Posarin create, destroy and evaluation operation receives, with
// the construction helpers the records are built with, and the in-place allocator over a caller's
// buffer.
//
// Every construction first calls the allocation hook (Check) with the byte size, the element
// count and the alignment, the type name "unknow", no file and line 0, then allocates. A count
// of 0 constructs nothing and calls neither. A failed allocation gives null; the Posarin creators
// check every result, free what they made and return null themselves.
//
// The helpers are member templates so that the element type fixes the size: arrays of plain
// values are not initialised, records are built by their default constructors (an xform is the
// identity, a skeleton pose header is empty, a value-array header is zeroed).

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Animation/OffsetPtr.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace posarin
{
namespace memory
{

class Allocator
{
public:
    virtual ~Allocator() {}

    // Rounds pointer up to a multiple of alignment (a power of two).
    virtual void* Align(void* pointer, std::size_t alignment);
    virtual void* Allocate(std::size_t size, std::size_t alignment) = 0;
    // Accepts null.
    virtual void Deallocate(void* block) = 0;
    // Allocation hook, called immediately before every allocation.
    virtual void Check(std::size_t size, std::size_t count, std::size_t alignment, const char* typeName,
        const char* file, int line);

    // One T built by its default constructor; null when allocation fails.
    template<class T>
    T* Construct(std::size_t alignment = alignof(T))
    {
        void* block = AllocateChecked(sizeof(T), 1, alignment);
        return block ? new (block) T : nullptr;
    }

    // count Ts, each default-initialised (plain values stay uninitialised); null for a count of 0,
    // an impossible size or a failed allocation.
    template<class T>
    T* ConstructArray(std::size_t count, std::size_t alignment = alignof(T))
    {
        if (count == 0 || count > SIZE_MAX / sizeof(T))
            return nullptr;
        void* block = AllocateChecked(sizeof(T) * count, count, alignment);
        if (block == nullptr)
            return nullptr;
        T* elements = static_cast<T*>(block);
        for (std::size_t i = 0; i < count; ++i)
            new (elements + i) T;
        return elements;
    }

    // The sized helpers of the animation playback code.
    void* Construct48(std::size_t alignment);                       // one zeroed value-array header
    void* Construct12(std::size_t alignment);                       // one empty array header
    void* ConstructArray16(std::size_t count, std::size_t alignment);  // not initialised
    void* ConstructBytes(std::size_t count, std::size_t alignment);    // not initialised
    void* ConstructArray8(std::size_t count, std::size_t alignment);   // zeroed

    // The hook, then the allocation.
    void* AllocateChecked(std::size_t size, std::size_t count, std::size_t alignment)
    {
        Check(size, count, alignment, "unknow", nullptr, 0);
        return Allocate(size, alignment);
    }

    // Frees and clears one link (null links are ignored).
    template<class T>
    void Free(OffsetPtr<T>& link)
    {
        Deallocate(link.Get());
        link.Reset();
    }
};

// Bump allocation inside one caller-owned buffer; Deallocate returns nothing to the buffer. A
// request that does not fit gives null. One buffer keeps every block of a record within reach of
// its links.
class InPlaceAllocator : public Allocator
{
public:
    InPlaceAllocator(void* buffer, std::size_t size);

    void* Allocate(std::size_t size, std::size_t alignment) override;
    void Deallocate(void*) override {}

    std::size_t GetUsedSize() const { return m_Used; }
    std::size_t GetSize() const { return m_Size; }

private:
    UInt8* m_Buffer;
    std::size_t m_Size;
    std::size_t m_Used;
};

// Blocks from the engine's memory manager under one memory label, at the requested alignment;
// the hook does nothing. Each animated object owns one for all its runtime records.
class PosarinAllocator : public Allocator
{
public:
    explicit PosarinAllocator(MemLabelId label) : m_Label(label) {}
    void* Allocate(std::size_t size, std::size_t alignment) override;
    void Deallocate(void* block) override;
    MemLabelId GetLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
};

} // namespace memory
} // namespace posarin
