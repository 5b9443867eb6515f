#pragma once
// posarin::memory::ChainedAllocator: bump allocation over a chain of blocks, for Posarin constants
// that live and die as one (an animation clip's clip constant and everything it points to).
//
// Each block is one allocation from the memory manager (alignment 16): a 12-byte header (next
// block, start of the usable area rounded up to 16, usable size) and the usable area. Deallocate
// and Check do nothing: memory comes back only when the whole allocator is released, so a record
// graph made inside it never needs per-record freeing. Reserve sizes a block for a constant of
// known size so that it lands in one piece.
//
// Not thread-safe; owned by one object.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Animation/PosarinAllocator.h"

#include <cstddef>

namespace posarin
{
namespace memory
{

class ChainedAllocator : public Allocator
{
public:
    explicit ChainedAllocator(std::size_t blockSize, MemLabelId label = kMemAnimation);
    ~ChainedAllocator() override;
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    void* Allocate(std::size_t size, std::size_t alignment) override;
    void Deallocate(void*) override {}

    // Adds a block that can hold size bytes and makes it current (nothing for 0).
    void Reserve(std::size_t size);
    // Frees every block.
    void Release();

    int GetBlockCount() const;
    // Usable size of the block at index (0 first), 0 past the end.
    std::size_t GetBlockUsableSize(int index) const;

private:
    struct Block
    {
        Block* next;
        UInt8* start;
        std::size_t size;
    };
    Block* AppendBlock(std::size_t usableSize);

    Block* m_First = nullptr;
    Block* m_Last = nullptr;
    UInt8* m_Current = nullptr;
    std::size_t m_BlockSize;
    MemLabelId m_Label;
};

} // namespace memory
} // namespace posarin
