#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"

namespace
{
    // The stack allocator of a fresh manager's main thread (overflow goes through that manager).
    struct StackFixture : public ::testing::Test
    {
        void SetUp() override
        {
            manager.reset(new MemoryManager());
            manager->ThreadInitialize();
            stack = manager->GetCurrentThreadStackAllocator();
            ASSERT_NE(stack, nullptr);
        }
        std::unique_ptr<MemoryManager> manager;
        StackAllocator* stack = nullptr;
    };
}

TEST_F(StackFixture, OutOfOrderFreeIsReclaimedWithTheTop)
{
    void* a = stack->Allocate(100, 16);
    void* b = stack->Allocate(200, 16);
    void* c = stack->Allocate(300, 16);
    EXPECT_EQ(stack->GetUsedBytes(), 600u);
    EXPECT_EQ(stack->GetTop(), c);

    stack->Deallocate(b);
    EXPECT_EQ(stack->GetUsedBytes(), 400u);   // counted out at once
    EXPECT_EQ(stack->GetTop(), c);            // its memory waits for c

    stack->Deallocate(c);
    EXPECT_EQ(stack->GetUsedBytes(), 100u);
    EXPECT_EQ(stack->GetTop(), a);

    // The next allocation reuses b's and c's memory.
    void* d = stack->Allocate(16, 16);
    EXPECT_EQ(d, b);
    stack->Deallocate(d);
    stack->Deallocate(a);
    EXPECT_EQ(stack->GetTop(), nullptr);
    EXPECT_EQ(stack->GetAllocationCount(), 0);
}

TEST_F(StackFixture, HeaderSpaceFollowsTheAlignment)
{
    // Three pointer-sized header words, rounded up to the alignment.
    const struct { int alignment; size_t offset; } cases[] = { { 16, 32 }, { 32, 32 }, { 64, 64 }, { 128, 128 } };
    for (const auto& c : cases)
    {
        char* p = static_cast<char*>(stack->Allocate(10, c.alignment));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % uintptr_t(c.alignment), 0u);
        char* q = static_cast<char*>(stack->Allocate(10, c.alignment));
        // q's base is p's end rounded up; its user pointer follows the header space.
        const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + 10 + uintptr_t(c.alignment) - 1) & ~uintptr_t(c.alignment - 1);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(q), end + c.offset) << c.alignment;
        stack->Deallocate(q);
        stack->Deallocate(p);
    }
}

TEST_F(StackFixture, RequestsBeyondTheBlockOverflowToTheHeap)
{
    BaseAllocator* overflowAllocator = manager->GetAllocator(kMemTempOverflow);
    const size_t overflowBefore = overflowAllocator->GetUsedBytes();

    void* live = manager->Allocate(30000, 16, kMemTempAlloc);
    EXPECT_TRUE(stack->IsInBlock(live));
    char* big = static_cast<char*>(manager->Allocate(40000, 16, kMemTempAlloc));
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(stack->IsInBlock(big));
    EXPECT_TRUE(stack->Contains(big));
    EXPECT_TRUE(stack->ContainsFromAnyThread(big));
    EXPECT_GE(overflowAllocator->GetUsedBytes(), overflowBefore + 40000);
    EXPECT_EQ(stack->GetUsedBytes(), 70000u);
    memset(big, 1, 40000);

    // Growing the overflow block keeps its contents and its place in the chain.
    big = static_cast<char*>(manager->Reallocate(big, 80000, 16, kMemTempAlloc));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big[39999], 1);
    EXPECT_EQ(stack->GetTop(), big);
    EXPECT_EQ(stack->GetUsedBytes(), 110000u);

    manager->Deallocate(big, kMemTempAlloc);
    EXPECT_EQ(overflowAllocator->GetUsedBytes(), overflowBefore);
    EXPECT_FALSE(stack->ContainsFromAnyThread(big));
    manager->Deallocate(live, kMemTempAlloc);
    EXPECT_EQ(stack->GetUsedBytes(), 0u);
}

TEST_F(StackFixture, ReallocateInPlaceOnTopOrWhenShrinking)
{
    char* a = static_cast<char*>(stack->Allocate(64, 16));
    char* b = static_cast<char*>(stack->Allocate(64, 16));
    memset(b, 7, 64);
    EXPECT_EQ(stack->Reallocate(b, 1000, 16), b);   // the top grows in place
    EXPECT_EQ(stack->GetPtrSize(b), 1000u);
    EXPECT_EQ(stack->Reallocate(a, 32, 16), a);     // shrinking below the top stays
    char* moved = static_cast<char*>(stack->Reallocate(a, 500, 16));   // growing below the top moves
    EXPECT_NE(moved, a);
    EXPECT_EQ(stack->GetTop(), moved);
    EXPECT_EQ(b[63], 7);
    EXPECT_EQ(stack->GetUsedBytes(), 1500u);
    stack->Deallocate(moved);
    stack->Deallocate(b);
    EXPECT_EQ(stack->GetTop(), nullptr);
}
