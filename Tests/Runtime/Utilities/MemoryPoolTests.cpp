/*
 * Checks MemoryPool's block sizes, its growth in bubbles, the order of reuse, refusal of oversized
 * requests and the return of memory. Most tests compare block addresses or the bubble count after
 * a series of calls. The last two also ask the memory manager who owns an address, which shows
 * whether the memory was really given back.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Tests/Runtime/Allocator/AllocatorTestUtilities.h"

TEST(MemoryPool, BlocksAreAtLeastPointerSized)
{
    // Small sizes are raised to the 8 bytes of a 64-bit pointer. Larger ones stay as they are: 12
    // is not rounded up to 16.
    const struct { int requested; size_t block; } cases[] = { { 1, 8 }, { 2, 8 }, { 8, 8 }, { 12, 12 }, { 236, 236 } };
    for (const auto& c : cases)
    {
        MemoryPool pool(false, "test", c.requested, 4096, kMemPoolAlloc);
        EXPECT_EQ(pool.GetBlockSize(), c.block) << c.requested;
        char* a = static_cast<char*>(pool.Allocate());
        char* b = static_cast<char*>(pool.Allocate());
        // The first two blocks of a new pool are neighbours, so their distance is the true block
        // size with nothing stored in between.
        EXPECT_EQ(size_t(b - a), c.block) << c.requested;
    }
}

TEST(MemoryPool, BubblesHoldWholeBlocksAndGrowOnDemand)
{
    MemoryPool pool(false, "EventManager", 12, 4096, kMemPoolAlloc);
    // 4096 / 12 is 341 with 4 bytes left over, which are not used for a block.
    EXPECT_EQ(pool.GetBlocksPerBubble(), 341u);
    // A set, so a block handed out twice would make the count fall short of 341.
    std::set<void*> blocks;
    for (int i = 0; i < 341; ++i)
        blocks.insert(pool.Allocate());
    EXPECT_EQ(blocks.size(), 341u);
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
    void* next = pool.Allocate();
    EXPECT_EQ(pool.GetBubbleCount(), 2u);
    EXPECT_EQ(blocks.count(next), 0u);
}

TEST(MemoryPool, FreedBlocksComeBackLastInFirstOut)
{
    MemoryPool pool(false, "test", 24, 1024, kMemPoolAlloc);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    pool.Deallocate(a);
    pool.Deallocate(b);
    // Freeing null must not disturb the list: b, freed last, still comes out first.
    pool.Deallocate(nullptr);
    EXPECT_EQ(pool.Allocate(), b);
    EXPECT_EQ(pool.Allocate(), a);
}

TEST(MemoryPool, OversizedRequestIsRefusedAndTheFreeListUntouched)
{
    MemoryPool pool(false, "test", 16, 1024, kMemPoolAlloc);
    void* a = pool.Allocate();
    pool.Deallocate(a);
    LogRecorder log;
    EXPECT_EQ(pool.Allocate(17), nullptr);
    EXPECT_EQ(log.Count("requested larger amount than block size! requested: 17, blocksize: 16"), 1);
    // Getting a back shows that the refused request did not take it off the free list.
    EXPECT_EQ(pool.Allocate(16), a);
}

TEST(MemoryPool, DeallocateAllReturnsEveryBubble)
{
    MemoryManager& manager = GetMemoryManager();
    MemoryPool pool(false, "test", 32, 1024, kMemPoolAlloc);
    // The first block of a fresh bubble is the bubble's own address.
    std::vector<void*> bubbles;
    for (int i = 0; i < 100; ++i)
    {
        const size_t before = pool.GetBubbleCount();
        void* block = pool.Allocate();
        // A higher bubble count means that this block is the first of a new bubble.
        if (pool.GetBubbleCount() != before)
            bubbles.push_back(block);
    }
    // 1024 / 32 gives 32 blocks, so three bubbles hold 96 and the 100 allocations need a fourth.
    ASSERT_EQ(bubbles.size(), 4u);   // 32 blocks per bubble
    for (void* bubble : bubbles)
        EXPECT_EQ(manager.FindAllocatorContaining(bubble), manager.GetAllocator(kMemPoolAlloc));
    pool.DeallocateAll();
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
    // The addresses are only looked up, not read, as their memory is gone by now.
    for (void* bubble : bubbles)
        EXPECT_EQ(manager.FindAllocatorContaining(bubble), nullptr);
    // The pool itself stays usable and starts again with one new bubble.
    EXPECT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
}

TEST(MemoryPool, StaticPoolsAreFreedAtShutdown)
{
    if (MemoryPool::GetStaticPoolCount() != 0)
        GTEST_SKIP() << "other subsystems' static pools are registered; shutting them down here would free them";
    MemoryPool::StaticInitialize();
    // Allocated on its own because StaticDestroy frees registered pools; the test must not delete
    // it as well.
    MemoryPool* pool = ORVEL_NEW(MemoryPool, kMemPoolAlloc)(false, "mempoolalloc", 40, 32768, kMemPoolAlloc);
    // Left allocated on purpose: shutdown has to work while a block is still handed out.
    void* block = pool->Allocate();
    MemoryPool::RegisterStaticPool(pool);
    EXPECT_EQ(MemoryPool::GetStaticPoolCount(), 1u);
    MemoryPool::StaticDestroy();
    EXPECT_EQ(MemoryPool::GetStaticPoolCount(), 0u);
    EXPECT_EQ(GetMemoryManager().FindAllocatorContaining(pool), nullptr);
    (void)block;
}
