/*
 * Hands out memory by moving one pointer through the last block of a linked list, and appends a
 * block when the request may not fit. Earlier blocks are not searched again, so whatever was left
 * at their ends stays unused until Release. Release empties the list and leaves the allocator
 * ready for use, since the next Allocate starts a new first block.
 */
#include "Runtime/Animation/ChainedAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cstdint>

namespace posarin
{
namespace memory
{

namespace
{
const std::size_t kHeaderSize = 12;
const std::size_t kBlockSlack = 27;  // header plus the worst rounding of the usable start to 16
}

ChainedAllocator::ChainedAllocator(std::size_t blockSize, MemLabelId label) : m_BlockSize(blockSize), m_Label(label)
{
}

ChainedAllocator::~ChainedAllocator()
{
    Release();
}

ChainedAllocator::Block* ChainedAllocator::AppendBlock(std::size_t usableSize)
{
    // Tested before the sum below, which could otherwise wrap to a small total. On either failure
    // the chain and the current pointer are unchanged.
    if (usableSize > SIZE_MAX - kBlockSlack - sizeof(Block))
        return nullptr;
    // The block record itself is kept at the head of the allocation; it needs more than the 12
    // bytes of the packed header on this platform, so the slack grows by the difference.
    const std::size_t total = usableSize + kBlockSlack + (sizeof(Block) - kHeaderSize);
    UInt8* memory = static_cast<UInt8*>(LabeledMalloc(total, 16, m_Label, 0, __FILE__, __LINE__));
    if (memory == nullptr)
        return nullptr;
    Block* block = reinterpret_cast<Block*>(memory);
    block->next = nullptr;
    block->start = static_cast<UInt8*>(Align(memory + sizeof(Block), 16));
    block->size = usableSize;
    if (m_Last != nullptr)
        m_Last->next = block;
    else
        m_First = block;
    m_Last = block;
    m_Current = block->start;
    return block;
}

void* ChainedAllocator::Allocate(std::size_t size, std::size_t alignment)
{
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    if (m_First == nullptr && AppendBlock(m_BlockSize) == nullptr)
        return nullptr;
    const UInt8* end = m_Last->start + m_Last->size;
    const std::uintptr_t current = reinterpret_cast<std::uintptr_t>(m_Current);
    const std::uintptr_t limit = reinterpret_cast<std::uintptr_t>(end);
    // The size is compared first so that the second subtraction cannot wrap. The test assumes the
    // worst padding: with 24 bytes left, 16 bytes at alignment 16 leave 8, less than 15, so a new
    // block is added even if the pointer would need only 8 bytes of padding.
    if (size > limit - current || alignment - 1 > limit - current - size)
    {
        if (AppendBlock(std::max(m_BlockSize, size)) == nullptr)
            return nullptr;
    }
    UInt8* p = static_cast<UInt8*>(Align(m_Current, alignment));
    m_Current = p + size;
    return p;
}

void ChainedAllocator::Reserve(std::size_t size)
{
    if (size == 0)
        return;
    // A first block gets exactly the requested size; later ones are at least m_BlockSize. A
    // failure is not reported, and a later Allocate works with the chain as it stands.
    AppendBlock(m_First == nullptr ? size : std::max(size, m_BlockSize));
}

void ChainedAllocator::Release()
{
    for (Block* block = m_First; block != nullptr;)
    {
        Block* next = block->next;
        LabeledFree(block, m_Label);
        block = next;
    }
    m_First = m_Last = nullptr;
    m_Current = nullptr;
}

int ChainedAllocator::GetBlockCount() const
{
    int count = 0;
    for (const Block* block = m_First; block != nullptr; block = block->next)
        ++count;
    return count;
}

std::size_t ChainedAllocator::GetBlockUsableSize(int index) const
{
    const Block* block = m_First;
    for (int i = 0; block != nullptr && i < index; ++i)
        block = block->next;
    return block != nullptr ? block->size : 0;
}

} // namespace memory
} // namespace posarin
