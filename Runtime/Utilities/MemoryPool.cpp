/*
 * Hands out fixed-size blocks from a singly linked free list that runs through the free blocks
 * themselves. When the list is empty, Allocate has AddBubble take one more chunk and link its
 * blocks in; the chunk pointers are kept in a growing array so that DeallocateAll can return them.
 * A separate process-wide registry takes ownership of static pools and destroys them in
 * StaticDestroy.
 */
#include "Runtime/Utilities/MemoryPool.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // Links live in the first word of a free block; blocks need not be pointer-aligned.
    inline void* LoadLink(const void* block)
    {
        // Copying the bytes avoids a misaligned pointer access: with a block size of 12, the
        // second block starts at offset 12.
        void* next;
        memcpy(&next, block, sizeof(next));
        return next;
    }

    inline void StoreLink(void* block, void* next)
    {
        memcpy(block, &next, sizeof(next));
    }

    struct StaticPoolRegistry
    {
        MemoryPool** pools;
        size_t count;
        size_t capacity;
    };

    StaticPoolRegistry* s_StaticPools = nullptr;
}

// Sizes are settled in member order, as the block count divides the two before it. A block size of
// 24 with a bubble of 4096 gives 170 blocks and leaves 16 bytes unused; a block size below a
// pointer's is raised to it.
MemoryPool::MemoryPool(bool threadSafe, const char* name, int blockSize, int bubbleSize, MemLabelId label)
    : m_BlockSize(blockSize < int(sizeof(void*)) ? sizeof(void*) : size_t(blockSize)),
      m_BubbleSize(bubbleSize > 0 ? size_t(bubbleSize) : 0),
      m_BlocksPerBubble(m_BubbleSize / m_BlockSize),
      m_Bubbles(nullptr), m_BubbleCount(0), m_BubbleCapacity(0), m_FreeList(nullptr), m_Label(label)
{
    (void)threadSafe;
    (void)name;
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
    ORVEL_FREE(m_Label, m_Bubbles);
}

void* MemoryPool::Allocate(size_t size)
{
    if (size > m_BlockSize)
    {
        char text[128];
        snprintf(text, sizeof(text), "requested larger amount than block size! requested: %d, blocksize: %d",
            int(size), int(m_BlockSize));
        ErrorString(text);
        return nullptr;
    }
    if (m_FreeList == nullptr)
        AddBubble();
    // Still null if AddBubble failed, which has already logged the error. A returned block is not
    // cleared and may hold an old link.
    void* block = m_FreeList;
    if (block != nullptr)
        m_FreeList = LoadLink(block);
    return block;
}

// The block must come from this pool and be given back once, after its object's destructor has
// run; its first word is overwritten here.
void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    StoreLink(block, m_FreeList);
    m_FreeList = block;
}

void MemoryPool::AddBubble()
{
    if (m_BlocksPerBubble == 0)
    {
        ErrorString("out of memory!");
        return;
    }
    // Room for the pointer is made before the bubble is allocated, so a failure here cannot leave
    // a bubble that nobody records. Capacity goes 0, 8, 16, 32.
    if (m_BubbleCount == m_BubbleCapacity)
    {
        const size_t capacity = m_BubbleCapacity != 0 ? m_BubbleCapacity * 2 : 8;
        void* grown = ORVEL_REALLOC(m_Label, m_Bubbles, capacity * sizeof(void*));
        if (grown == nullptr)
        {
            ErrorString("out of memory!");
            return;
        }
        m_Bubbles = static_cast<void**>(grown);
        m_BubbleCapacity = capacity;
    }
    char* bubble = static_cast<char*>(ORVEL_MALLOC_ALIGNED(m_Label, m_BubbleSize, 16));
    if (bubble == nullptr)
    {
        ErrorString("out of memory!");
        return;
    }
    m_Bubbles[m_BubbleCount++] = bubble;

    // Blocks in address order; the last one links to the previous head.
    for (size_t i = 0; i + 1 < m_BlocksPerBubble; ++i)
        StoreLink(bubble + i * m_BlockSize, bubble + (i + 1) * m_BlockSize);
    StoreLink(bubble + (m_BlocksPerBubble - 1) * m_BlockSize, m_FreeList);
    m_FreeList = bubble;
}

// Blocks still in use become invalid, and no destructors run for objects in them. The pointer
// array and its capacity stay for the next AddBubble.
void MemoryPool::DeallocateAll()
{
    for (size_t i = 0; i < m_BubbleCount; ++i)
        ORVEL_FREE(m_Label, m_Bubbles[i]);
    m_BubbleCount = 0;
    m_FreeList = nullptr;
}

void MemoryPool::StaticInitialize()
{
    if (s_StaticPools == nullptr)
    {
        s_StaticPools = static_cast<StaticPoolRegistry*>(ORVEL_MALLOC(kMemPoolAlloc, sizeof(StaticPoolRegistry)));
        if (s_StaticPools != nullptr)
            *s_StaticPools = StaticPoolRegistry{ nullptr, 0, 0 };
    }
}

// The registry owns the pool from here on, so register it once: StaticDestroy frees each entry it
// finds.
void MemoryPool::RegisterStaticPool(MemoryPool* pool)
{
    StaticInitialize();
    if (s_StaticPools == nullptr || pool == nullptr)
        return;
    StaticPoolRegistry& registry = *s_StaticPools;
    if (registry.count == registry.capacity)
    {
        const size_t capacity = registry.capacity != 0 ? registry.capacity * 2 : 16;
        void* grown = ORVEL_REALLOC(kMemPoolAlloc, registry.pools, capacity * sizeof(MemoryPool*));
        if (grown == nullptr)
            return;
        registry.pools = static_cast<MemoryPool**>(grown);
        registry.capacity = capacity;
    }
    registry.pools[registry.count++] = pool;
}

void MemoryPool::StaticDestroy()
{
    if (s_StaticPools == nullptr)
        return;
    for (size_t i = 0; i < s_StaticPools->count; ++i)
    {
        MemoryPool* pool = s_StaticPools->pools[i];
        pool->DeallocateAll();
        ORVEL_FREE(pool->m_Label, pool->m_Bubbles);
        // Cleared because the explicit destructor call below frees m_Bubbles too.
        pool->m_Bubbles = nullptr;
        pool->m_BubbleCapacity = 0;
        // Static pools are built with ORVEL_NEW under kMemPoolAlloc (or plain new, which the
        // manager also finds).
        pool->~MemoryPool();
        ORVEL_FREE(kMemPoolAlloc, pool);
    }
    ORVEL_FREE(kMemPoolAlloc, s_StaticPools->pools);
    ORVEL_FREE(kMemPoolAlloc, s_StaticPools);
    s_StaticPools = nullptr;
}

size_t MemoryPool::GetStaticPoolCount()
{
    return s_StaticPools != nullptr ? s_StaticPools->count : 0;
}
