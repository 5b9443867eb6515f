/*
 * Implements the sized construction helpers and two ways of getting memory: bumping an offset
 * through a caller's buffer, and asking the memory manager under a label. The helpers go through
 * AllocateChecked, so the hook runs before the virtual Allocate of whichever allocator is in use.
 * They pass a failed allocation on as null.
 */
#include "Runtime/Animation/PosarinAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace posarin
{
namespace memory
{

void* Allocator::Align(void* pointer, std::size_t alignment)
{
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(pointer);
    // Adding the mask before clearing the low bits rounds up: 19 with alignment 16 becomes 34,
    // then 32. An alignment of 0 leaves the address unchanged.
    const std::uintptr_t mask = alignment > 0 ? alignment - 1 : 0;
    return reinterpret_cast<void*>((address + mask) & ~mask);
}

void Allocator::Check(std::size_t, std::size_t, std::size_t, const char*, const char*, int)
{
}

void* Allocator::Construct48(std::size_t alignment)
{
    void* block = AllocateChecked(48, 1, alignment);
    if (block)
        std::memset(block, 0, 48);
    return block;
}

void* Allocator::Construct12(std::size_t alignment)
{
    void* block = AllocateChecked(12, 1, alignment);
    if (block)
        std::memset(block, 0, 12);
    return block;
}

void* Allocator::ConstructArray16(std::size_t count, std::size_t alignment)
{
    // Dividing the limit, rather than multiplying the count, rejects a count whose byte size would
    // wrap to a small number.
    if (count == 0 || count > SIZE_MAX / 16)
        return nullptr;
    return AllocateChecked(16 * count, count, alignment);
}

void* Allocator::ConstructBytes(std::size_t count, std::size_t alignment)
{
    if (count == 0)
        return nullptr;
    return AllocateChecked(count, count, alignment);
}

void* Allocator::ConstructArray8(std::size_t count, std::size_t alignment)
{
    if (count == 0 || count > SIZE_MAX / 8)
        return nullptr;
    void* block = AllocateChecked(8 * count, count, alignment);
    if (block)
        std::memset(block, 0, 8 * count);
    return block;
}

InPlaceAllocator::InPlaceAllocator(void* buffer, std::size_t size)
    : m_Buffer(static_cast<UInt8*>(buffer)), m_Size(buffer ? size : 0), m_Used(0)
{
}

void* InPlaceAllocator::Allocate(std::size_t size, std::size_t alignment)
{
    if (m_Buffer == nullptr || alignment == 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    // The address is aligned, not the offset, so the result is right even when the buffer itself
    // starts unaligned.
    UInt8* start = static_cast<UInt8*>(Align(m_Buffer + m_Used, alignment));
    const std::size_t offset = static_cast<std::size_t>(start - m_Buffer);
    // The first test keeps the subtraction from wrapping. m_Used moves only on success, so a
    // smaller request can still fit after a refused one.
    if (offset > m_Size || size > m_Size - offset)
        return nullptr;
    m_Used = offset + size;
    return start;
}

void* PosarinAllocator::Allocate(std::size_t size, std::size_t alignment)
{
    return ORVEL_MALLOC_ALIGNED_NULL(m_Label, size, static_cast<int>(alignment < 4 ? 4 : alignment));
}

void PosarinAllocator::Deallocate(void* block)
{
    if (block != nullptr)
        ORVEL_FREE(m_Label, block);
}

} // namespace memory
} // namespace posarin
