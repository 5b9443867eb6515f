#pragma once

// Fixed-size block pools for records that are created and freed in large numbers (delayed
// calls, object event callbacks, remapper entries, intermediate renderers ...).
//
// A pool takes memory from the memory manager in large chunks ("bubbles"), threads each bubble's
// blocks onto a free list, and returns bubbles only when the whole pool is cleared
// (DeallocateAll or destruction). Allocate and Deallocate are a pop and a push of the free list.
// Blocks are at least pointer-sized, since a free block holds the link to the next one.
//
// No lock inside: a pool shared between threads is guarded by its owner.
//
//   MemoryPool pool(false, "EventManager", sizeof(Callback), 4096, kMemPoolAlloc);
//   void* block = pool.Allocate();
//   Callback* callback = new (block) Callback(...);
//   ...
//   callback->~Callback();
//   pool.Deallocate(callback);

#include <cstddef>

#include "Runtime/Allocator/MemoryManager.h"

class MemoryPool
{
public:
    // threadSafe and name are accepted for the callers' documentation and not kept.
    MemoryPool(bool threadSafe, const char* name, int blockSize, int bubbleSize, MemLabelId label = kMemPoolAlloc);
    ~MemoryPool();

    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // A block for a request of at most the block size; null (with an error logged) for a larger
    // request or when no memory can be had.
    void* Allocate(size_t size);
    void* Allocate() { return Allocate(m_BlockSize); }
    // Puts a block back at the head of the free list; null is ignored.
    void Deallocate(void* block);
    // Frees every bubble and empties the free list.
    void DeallocateAll();

    size_t GetBlockSize() const { return m_BlockSize; }
    size_t GetBubbleSize() const { return m_BubbleSize; }
    size_t GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    size_t GetBubbleCount() const { return m_BubbleCount; }
    MemLabelId GetMemLabel() const { return m_Label; }

    // Static pools live until shutdown: the registry runs DeallocateAll on each, frees the pool
    // and then itself. StaticInitialize and StaticDestroy are the start-up table's pair;
    // RegisterStaticPool creates the registry when it is missing.
    static void RegisterStaticPool(MemoryPool* pool);
    static void StaticInitialize();
    static void StaticDestroy();
    static size_t GetStaticPoolCount();

private:
    void AddBubble();

    size_t m_BlockSize;
    size_t m_BubbleSize;
    size_t m_BlocksPerBubble;
    void** m_Bubbles;
    size_t m_BubbleCount;
    size_t m_BubbleCapacity;
    void* m_FreeList;
    MemLabelId m_Label;
};
