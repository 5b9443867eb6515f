/*
 * Exercises several heap allocators through their public calls, comparing returned addresses,
 * block contents and byte counters with exact expected values. Most tests build their own
 * allocator, allocate, disturb it with frees, moves, foreign pointers or other threads, and end by
 * expecting the counters back at zero. The default allocator's tests also cover its per-thread
 * cache of freed blocks, so the thread that frees a block matters there. The pool tests run at two
 * levels: DynamicHeapAllocator with its pools and large blocks, then the tlsf functions on plain
 * buffers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/OrvelDefaultAllocator.h"
#include "Runtime/Allocator/TLSF.h"
#include "Tests/Runtime/Allocator/AllocatorTestUtilities.h"
#include "Tests/Runtime/Utilities/ConsoleCapture.h"

typedef OrvelDefaultAllocator<LowLevelAllocator> DefaultAllocator;

TEST(OrvelDefaultAllocator, BlockHeaderFooterAndStatistics)
{
    DefaultAllocator allocator("test");
    // This block stays live while the baselines are taken and compared, so whatever the first
    // allocation sets up is already counted in them.
    void* warmUp = allocator.Allocate(16, 16);
    // Index tables are made on first need, and which ones are needed depends on the addresses the
    // system heap returns. Subtracting their bytes leaves an overhead that can be compared
    // exactly.
    const size_t overheadBefore = allocator.GetOverheadBytes() - allocator.GetIndexTableBytes();
    const size_t usedBefore = allocator.GetUsedBytes();
    const size_t reservedBefore = allocator.GetReservedBytes();

    unsigned char* p = static_cast<unsigned char*>(allocator.Allocate(100, 16));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    EXPECT_EQ(allocator.GetPtrSize(p), 100u);
    // The footer starts right behind the requested size, not behind a rounded one: 100 is no
    // multiple of 16, yet the marker is read at p + 100.
    EXPECT_EQ(AllocationHeader::Load32(p + 100), 0xFDFDFDFDu);
    EXPECT_EQ(AllocationHeader::GetAllocatorIndex(p), allocator.GetAllocatorIndex());
    EXPECT_EQ(AllocationHeader::GetMark(p), 0xDFAu);
    // The cost per block is 27 bytes at this alignment, for the 100-byte block here as for the
    // 16-byte warm-up block.
    EXPECT_EQ(allocator.GetOverheadBytes() - allocator.GetIndexTableBytes(), overheadBefore + 27);
    EXPECT_EQ(allocator.GetUsedBytes(), usedBefore + 100);
    // Size + header + padding: 100 + 16 + 11, the index tables being overhead.
    EXPECT_EQ(allocator.GetReservedBytes(), reservedBefore + 127);
    EXPECT_EQ(reservedBefore, 16u + 27u) << "the warm-up block alone";
    EXPECT_TRUE(allocator.Contains(p));
    // This address lies inside the live block. Contains answers for the start of a block only, not
    // for its whole range.
    EXPECT_FALSE(allocator.Contains(p + 16));

    allocator.Deallocate(p);
    EXPECT_FALSE(allocator.Contains(p));
    EXPECT_EQ(allocator.GetUsedBytes(), usedBefore);
    // The peak must survive the free: the used bytes have just dropped back, while the peak still
    // covers the moment when both blocks were live.
    EXPECT_GE(allocator.GetPeakUsedBytes(), usedBefore + 100);
    allocator.Deallocate(warmUp);
    EXPECT_EQ(allocator.GetAllocationCount(), 0);
}

TEST(OrvelDefaultAllocator, ReallocateKeepsDataAndFailureKeepsTheBlock)
{
    DefaultAllocator allocator("test");
    // The pairs cover growing, shrinking and an unchanged size, with both the 16-byte alignment
    // and a wider one that a move has to keep.
    const struct { size_t from, to; int alignment; } cases[] = {
        { 10, 2000, 16 }, { 2000, 10, 16 }, { 64, 64, 64 }, { 100, 5000, 64 }, { 300, 40, 16 },
    };
    for (const auto& c : cases)
    {
        unsigned char* p = static_cast<unsigned char*>(allocator.Allocate(c.from, c.alignment));
        // The factor 7 is odd, so the byte pattern repeats only after 256 bytes (i = 37 gives 259,
        // stored as 3). Data copied from a slightly wrong offset would therefore not match.
        for (size_t i = 0; i < c.from; ++i)
            p[i] = static_cast<unsigned char>(i * 7);
        unsigned char* q = static_cast<unsigned char*>(allocator.Reallocate(p, c.to, c.alignment));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % uintptr_t(c.alignment), 0u);
        EXPECT_EQ(allocator.GetPtrSize(q), c.to);
        EXPECT_EQ(AllocationHeader::Load32(q + c.to), 0xFDFDFDFDu);
        // Only the bytes that both sizes share are defined after the move: for 2000 to 10 that is
        // 10 bytes, for 10 to 2000 also 10.
        for (size_t i = 0; i < std::min(c.from, c.to); ++i)
            ASSERT_EQ(q[i], static_cast<unsigned char>(i * 7)) << c.from << "->" << c.to;

        // A request of 2^40 bytes is expected to fail. As with realloc, a null result means the
        // old block still belongs to the caller, so q must stay indexed with its size and is freed
        // below.
        EXPECT_EQ(allocator.Reallocate(q, size_t(1) << 40, c.alignment), nullptr);
        EXPECT_TRUE(allocator.Contains(q));
        EXPECT_EQ(allocator.GetPtrSize(q), c.to);
        allocator.Deallocate(q);
    }
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
}

TEST(OrvelDefaultAllocator, FreedBlocksAreReusedAndReturnedWhenTheThreadEnds)
{
    DefaultAllocator allocator("test");
    void* first = allocator.Allocate(48, 16);
    allocator.Deallocate(first);
    EXPECT_FALSE(allocator.Contains(first));   // parked in this thread's cache, not live
    EXPECT_EQ(allocator.GetCurrentThreadCachedBlockCount(), 1);
    void* second = allocator.Allocate(40, 16);  // same size class
    EXPECT_EQ(second, first);
    // The reused block was first made for 48 bytes, but its recorded size must follow the new
    // request.
    EXPECT_EQ(allocator.GetPtrSize(second), 40u);
    allocator.Deallocate(second);
    allocator.ReleaseCurrentThreadCache();
    EXPECT_EQ(allocator.GetCurrentThreadCachedBlockCount(), 0);

    // Without live or parked blocks nothing is reserved; the index tables are overhead.
    EXPECT_EQ(allocator.GetReservedBytes(), 0u);
    EXPECT_EQ(allocator.GetOverheadBytes(), allocator.GetIndexTableBytes());
    std::thread worker([&] {
        std::vector<void*> blocks;
        // The sizes run from 16 to 520 bytes in steps of 8 (16 + 63 * 8 = 520), so the worker's
        // blocks are spread over many sizes.
        for (int i = 0; i < 64; ++i)
            blocks.push_back(allocator.Allocate(size_t(16 + i * 8), 16));
        for (void* p : blocks)
            allocator.Deallocate(p);
    });
    // The counters may be read only after the join, because the worker's cache is given back as
    // part of the thread's end.
    worker.join();
    // The worker's parked blocks went back to the system heap when it ended.
    EXPECT_EQ(allocator.GetReservedBytes(), 0u);
    EXPECT_EQ(allocator.GetOverheadBytes(), allocator.GetIndexTableBytes());
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
}

// A parked block's link overwritten after its free (a write after a free, as at a process's exit
// with other threads still running): the cache's release follows its list no further than its own
// parked blocks, and nothing that is not the allocator's reaches the system heap's free, whether
// the cache is released or the allocator ends with it. In a child process: the system heap ends a
// process that frees a stranger.
void ReleaseABrokenParkedList(bool endingTheAllocator)
{
    // The buffer is aligned to 16, so the address 64 bytes into it looks like a possible block
    // address, with readable memory on both sides. Only knowledge of its own blocks lets the
    // allocator tell it apart.
    alignas(16) static unsigned char stranger[256] = {};
    DefaultAllocator* allocator = new DefaultAllocator("test");
    void* first = allocator->Allocate(48, 16);
    void* second = allocator->Allocate(48, 16);
    allocator->Deallocate(second);
    allocator->Deallocate(first);   // heads the class's list, linked to the second
    void* foreign = stranger + 64;
    // The first bytes of a parked block hold the link to the next one. Overwriting them makes the
    // list lead from first to the stranger, and second is no longer reachable through it.
    std::memcpy(first, &foreign, sizeof(foreign));
    if (!endingTheAllocator)
    {
        allocator->ReleaseCurrentThreadCache();
        // Exit code 3 tells the parent that blocks were still counted as parked after the release;
        // the parent accepts only 0.
        if (allocator->GetCurrentThreadCachedBlockCount() != 0)
            std::exit(3);
    }
    delete allocator;
    // EXPECT_EXIT needs the statement to end the process, so the helper must not return.
    std::exit(0);
}

TEST(OrvelDefaultAllocator, ABrokenParkedListFreesOnlyTheAllocatorsOwnBlocks)
{
    EXPECT_EXIT(ReleaseABrokenParkedList(false), ::testing::ExitedWithCode(0), "") << "the cache released";
    EXPECT_EXIT(ReleaseABrokenParkedList(true), ::testing::ExitedWithCode(0), "") << "the allocator ended";
}

TEST(OrvelDefaultAllocator, BlocksMoveFreelyBetweenThreads)
{
    DefaultAllocator allocator("test");
    std::vector<void*> blocks(4000);
    std::thread producer([&] {
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            blocks[i] = allocator.Allocate(8 + (i % 300), 16);
            // The smallest request is 8 bytes, so this fill fits every block, and byte 7, which
            // the consumers compare, is the last one written.
            memset(blocks[i], int(i & 0xFF), 8);
        }
    });
    // The producer ends before a consumer starts, so the consumers can read the vector without a
    // lock.
    producer.join();
    std::thread consumers[4];
    for (int t = 0; t < 4; ++t)
    {
        consumers[t] = std::thread([&, t] {
            // Each consumer takes every fourth index from its own start (thread 1 takes 1, 5, 9
            // and so on), so the shares do not overlap and each block is freed exactly once.
            for (size_t i = size_t(t); i < blocks.size(); i += 4)
            {
                EXPECT_TRUE(allocator.Contains(blocks[i]));
                EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[7], static_cast<unsigned char>(i & 0xFF));
                allocator.Deallocate(blocks[i]);
            }
        });
    }
    for (std::thread& consumer : consumers)
        consumer.join();
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    EXPECT_EQ(allocator.GetAllocationCount(), 0);
}

// A block moved by Reallocate on one thread frees its old address to the system while another
// thread allocates: whoever is handed that address next owns a live block there, and the mover
// must not take it out of the index afterwards. Producers allocate; consumers move the
// producers' blocks (the old addresses go back to the producers' share of the system heap,
// where the producers' next allocations find them) and free them.
TEST(OrvelDefaultAllocator, ABlockMovedOnOneThreadNeverUnindexesAnotherThreadsBlock)
{
    DefaultAllocator allocator("test");
    constexpr int kPairs = 3;
    constexpr int kBlocks = 30000;
    std::atomic<int> lost(0);
    struct Queue
    {
        std::mutex mutex;
        std::vector<void*> blocks;
        bool done = false;
    } queues[kPairs];
    std::vector<std::thread> threads;
    for (int t = 0; t < kPairs; ++t)
    {
        threads.emplace_back([&, t] {
            // Fixed, distinct seeds (1, 7920 and 15839) give each producer its own sequence of
            // sizes, the same in every run.
            std::mt19937 random(std::uint32_t(t) * 7919u + 1u);
            void* held[4] = {};
            for (int i = 0; i < kBlocks; ++i)
            {
                // The four slots are used in turn, so the block allocated at step i is handed over
                // at step i + 4. In between it is live while the consumers free old addresses,
                // which gives a wrong removal from the index time to show.
                void*& slot = held[i & 3];
                if (slot != nullptr)
                {
                    if (!allocator.Contains(slot))
                        lost.fetch_add(1, std::memory_order_relaxed);
                    std::lock_guard<std::mutex> lock(queues[t].mutex);
                    queues[t].blocks.push_back(slot);
                }
                slot = allocator.Allocate(1100 + random() % 200, 16);
            }
            // The last four blocks are never queued; the producer that made them frees them
            // itself.
            for (void* p : held)
            {
                if (!allocator.Contains(p))
                    lost.fetch_add(1, std::memory_order_relaxed);
                allocator.Deallocate(p);
            }
            std::lock_guard<std::mutex> lock(queues[t].mutex);
            // Set under the queue's lock after the last push, so a consumer that sees done has
            // also taken the last blocks.
            queues[t].done = true;
        });
        threads.emplace_back([&, t] {
            std::vector<void*> taken;
            for (;;)
            {
                bool done;
                {
                    std::lock_guard<std::mutex> lock(queues[t].mutex);
                    // The swap takes the whole batch and leaves the emptied vector behind, so the
                    // lock is not held during the slow moves. Reading done under the same lock
                    // ties it to this batch.
                    taken.swap(queues[t].blocks);
                    done = queues[t].done;
                }
                for (void* p : taken)
                {
                    // Blocks of 1100 to 1299 bytes grow to 6000, which pushes the allocator to
                    // move them and give up their old addresses.
                    void* moved = allocator.Reallocate(p, 6000, 16);
                    if (moved == nullptr || !allocator.Contains(moved))
                        lost.fetch_add(1, std::memory_order_relaxed);
                    allocator.Deallocate(moved);
                }
                taken.clear();
                // Tested only after the batch has been freed, since the batch taken together with
                // done can still hold blocks.
                if (done)
                    break;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The relaxed counting is enough, because the joins above order all the increments before this
    // read.
    EXPECT_EQ(lost.load(), 0);
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
}

// ---------------------------------------------------------------------------------------------

TEST(DynamicHeapAllocator, LargeRequestsPoolsAndPoolRelease)
{
    DynamicHeapAllocator allocator(0x100000, 0, true, "heap");
    // 300 KB is served outside the pools although it would fit in one of 0x100000 bytes, so no
    // pool exists yet.
    void* large = allocator.Allocate(300 * 1024, 16);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(allocator.GetPoolCount(), 0);
    EXPECT_EQ(allocator.GetLargeAllocationCount(), 1);

    void* pooled = allocator.Allocate(200 * 1024, 16);
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(allocator.GetPoolCount(), 1);
    // A pool counts with its full size, not with what is used of it: 307200 + 1048576 = 1355776
    // bytes.
    EXPECT_EQ(allocator.GetReservedBytes(), size_t(300 * 1024 + 0x100000));
    EXPECT_TRUE(allocator.Contains(large));
    EXPECT_TRUE(allocator.Contains(pooled));
    EXPECT_EQ(allocator.GetPtrSize(pooled), size_t(200 * 1024));
    EXPECT_TRUE(allocator.VerifyHeap());

    // The pool's only block goes, and the pool is expected to go with it at once.
    allocator.Deallocate(pooled);
    EXPECT_EQ(allocator.GetPoolCount(), 0);
    allocator.Deallocate(large);
    EXPECT_EQ(allocator.GetLargeAllocationCount(), 0);
    EXPECT_EQ(allocator.GetReservedBytes(), 0u);
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
}

TEST(DynamicHeapAllocator, ForeignAndInteriorPointersChangeNothing)
{
    DynamicHeapAllocator allocator(0x100000, 0, true, "heap");
    char* block = static_cast<char*>(allocator.Allocate(256, 16));
    memset(block, 0x5A, 256);
    GuardedPage page;
    ASSERT_TRUE(page.IsValid());
    static char outside[32];

    LogRecorder log;
    // Three kinds of wrong pointer: inside a live block, at the start of a page with unreadable
    // memory before it, and in static storage. Looking for a header in front of the second would
    // fault, so ownership has to be decided without reading there.
    for (void* p : { static_cast<void*>(block + 16), static_cast<void*>(page.Start()), static_cast<void*>(outside) })
    {
        EXPECT_FALSE(allocator.Contains(p));
        EXPECT_FALSE(allocator.TryDeallocate(p));
        allocator.Deallocate(p);
        EXPECT_EQ(allocator.Reallocate(p, 64, 16), nullptr);
    }
    // One entry per pointer. It comes from Deallocate, as the double free below shows by adding
    // one more; TryDeallocate and Reallocate refuse without this message.
    EXPECT_EQ(log.Count("Could not find reallocpointer in LargeAllocationlist"), 3);
    EXPECT_EQ(allocator.GetUsedBytes(), 256u);
    EXPECT_EQ(allocator.GetAllocationCount(), 1);
    EXPECT_TRUE(allocator.VerifyHeap());
    EXPECT_EQ(block[255], 0x5A);

    // Freeing the same block twice: the second is refused, not a corrupt pool.
    allocator.Deallocate(block);
    allocator.Deallocate(block);
    EXPECT_EQ(log.Count("Could not find reallocpointer in LargeAllocationlist"), 4);
    EXPECT_EQ(allocator.GetAllocationCount(), 0);
}

TEST(DynamicHeapAllocator, ManyBlocksKeepThePoolsConsistent)
{
    DynamicHeapAllocator allocator(64 * 1024, 256, false, "heap");
    std::mt19937 random(1234);
    std::vector<std::pair<unsigned char*, size_t> > live;
    for (int step = 0; step < 5000; ++step)
    {
        const unsigned action = random() % 3;
        // Two of three draws allocate, so the live list tends to grow. An empty list forces an
        // allocation, which also keeps the index draw below from dividing by zero.
        if (action < 2 || live.empty())
        {
            // The size can be 0, and even then the allocator must return a non-null, aligned
            // pointer.
            const size_t size = random() % 3000;
            const int alignment = 16 << (random() % 3);
            unsigned char* p = static_cast<unsigned char*>(allocator.Allocate(size, alignment));
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % uintptr_t(alignment), 0u);
            // The fill byte is derived from the size (a size of 513 gives 1), so the recorded size
            // is enough to check the contents later.
            memset(p, int(size & 0xFF), size);
            live.push_back(std::make_pair(p, size));
        }
        else
        {
            const size_t index = random() % live.size();
            unsigned char* p = live[index].first;
            const size_t size = live[index].second;
            for (size_t i = 0; i < size; ++i)
                ASSERT_EQ(p[i], static_cast<unsigned char>(size & 0xFF));
            if (random() % 2)
            {
                const size_t newSize = random() % 3000;
                unsigned char* q = static_cast<unsigned char*>(allocator.Reallocate(p, newSize, 16));
                ASSERT_NE(q, nullptr);
                // The whole block is filled again for its new size, or the next check, which
                // expects the byte of the recorded size, would fail.
                memset(q, int(newSize & 0xFF), newSize);
                live[index] = std::make_pair(q, newSize);
            }
            else
            {
                allocator.Deallocate(p);
                live.erase(live.begin() + ptrdiff_t(index));
            }
        }
    }
    EXPECT_TRUE(allocator.VerifyHeap());
    int used[32] = {};
    allocator.CountUsedBlocksBySize(used, 32);
    int total = 0;
    for (int count : used)
        total += count;
    // The counts by size cover pool blocks only, so large allocations are taken off the total
    // before comparing.
    EXPECT_EQ(total, allocator.GetAllocationCount() - allocator.GetLargeAllocationCount());
    for (auto& entry : live)
        allocator.Deallocate(entry.first);
    EXPECT_EQ(allocator.GetPoolCount(), 0);
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
}

TEST(TLSF, PoolSizeLimits)
{
    // 64-bit pointers: control structure 6536 bytes, pool overhead 16, smallest block 24.
    EXPECT_EQ(tlsf_control_size(), 6536u);
    // The minimum is the sum of the three parts: 6536 + 16 + 24 = 6576. The maximum replaces the
    // smallest block with 2^32 bytes: 6536 + 16 + 4294967296 = 4294973848.
    EXPECT_EQ(tlsf_pool_size_min(), 6576u);
    EXPECT_EQ(tlsf_pool_size_max(), 4294973848u);

    std::vector<uint64_t> memory(8192);
    ConsoleCapture console;
    EXPECT_EQ(tlsf_create(memory.data(), tlsf_pool_size_min() - 1), nullptr);
    EXPECT_TRUE(console.Contains("tlsf_create: Pool size must be between 6576 and 4294973848 bytes.\n"));

    tlsf_t pool = tlsf_create(memory.data(), tlsf_pool_size_min());
    ASSERT_NE(pool, nullptr);
    void* only = tlsf_malloc(pool, 24);
    EXPECT_NE(only, nullptr);
    // The minimal pool has room for one smallest block, so even 8 more bytes must fail while that
    // block is held.
    EXPECT_EQ(tlsf_malloc(pool, 8), nullptr);
    tlsf_free(pool, only);
    EXPECT_EQ(tlsf_check(pool), 0);
}

TEST(TLSF, RequestsAreRoundedAndNeighboursMerge)
{
    std::vector<uint64_t> memory(4096);
    tlsf_t pool = tlsf_create(memory.data(), memory.size() * sizeof(uint64_t));
    ASSERT_NE(pool, nullptr);
    // Sizes go up to the next multiple of 8 and to at least 24: 1 becomes 24, 25 becomes 32 and
    // 100 becomes 104.
    const struct { size_t request, size; } rounding[] = { { 1, 24 }, { 24, 24 }, { 25, 32 }, { 100, 104 } };
    for (const auto& r : rounding)
    {
        void* p = tlsf_malloc(pool, r.request);
        EXPECT_EQ(tlsf_block_size(p), r.size) << r.request;
        tlsf_free(pool, p);
    }
    EXPECT_EQ(tlsf_malloc(pool, size_t(1) << 32), nullptr);

    void* a = tlsf_malloc(pool, 1000);
    void* b = tlsf_malloc(pool, 1000);
    void* c = tlsf_malloc(pool, 1000);
    tlsf_free(pool, a);
    // While b is in use, a and c cannot join each other; freeing b last forces a merge on both
    // sides.
    tlsf_free(pool, c);
    tlsf_free(pool, b);   // merges with both neighbours
    EXPECT_EQ(tlsf_check(pool), 0);
    int blocks = 0;
    // The lambda captures nothing, so it converts to the plain function pointer the walk takes;
    // the counter travels through the user pointer.
    tlsf_walk_heap(pool, [](void*, size_t, int, void* user) { ++*static_cast<int*>(user); }, &blocks);
    // One block left means that the three freed blocks and the rest of the pool are a single piece
    // again.
    EXPECT_EQ(blocks, 1);
}

// ---------------------------------------------------------------------------------------------

TEST(IphoneNewLabelAllocator, KnowsItsBlocksWithoutReadingForeignMemory)
{
    IphoneNewLabelAllocator allocator;
    EXPECT_STREQ(allocator.GetName(), "IOS new_delete");
    void* p = allocator.Allocate(100, 16);
    void* aligned = allocator.Allocate(100, 256);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 256, 0u);
    EXPECT_TRUE(allocator.Contains(p));
    // The system heap may round a request up, so only a lower bound is checked.
    EXPECT_GE(allocator.GetSystemBlockSize(p), 100u);

    GuardedPage page;
    ASSERT_TRUE(page.IsValid());
    void* foreign = malloc(64);   // the system heap's, but not this allocator's
    for (void* q : { static_cast<void*>(page.Start()), foreign, static_cast<void*>(static_cast<char*>(p) + 16) })
    {
        EXPECT_FALSE(allocator.Contains(q));
        EXPECT_EQ(allocator.GetSystemBlockSize(q), 0u);
        EXPECT_FALSE(allocator.TryDeallocate(q));
    }
    free(foreign);

    // Reallocate may move the block, so p takes the new address and the old one must not be used
    // again.
    p = allocator.Reallocate(p, 5000, 16);
    EXPECT_TRUE(allocator.Contains(p));
    allocator.Deallocate(p);
    allocator.Deallocate(aligned);
    EXPECT_FALSE(allocator.Contains(aligned));
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
}
