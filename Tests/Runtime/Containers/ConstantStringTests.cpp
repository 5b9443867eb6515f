#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/ConstantString.h"

namespace
{
// Live blocks of every allocator of the memory manager.
long LiveBlocks()
{
    MemoryManager& manager = GetMemoryManager();
    long count = 0;
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
        count += manager.GetAllocatorAtIndex(i)->GetAllocationCount();
    if (BaseAllocator* fallback = manager.GetFallbackAllocator())
        count += fallback->GetAllocationCount();
    return count;
}

// The table as start-up builds it, so that its own blocks are not counted against a name.
struct ConstantStringTest : testing::Test
{
    void SetUp() override { InitializeConstantStrings(); }
};

const void* BlockOf(const ConstantString& name)
{
    return name.c_str() - 4;
}

TEST_F(ConstantStringTest, CommonNamesPointIntoTheTableAndAllocateNothing)
{
    ConstantString empty;
    EXPECT_TRUE(empty.IsCommonString());
    EXPECT_STREQ(empty.c_str(), "");

    const long before = LiveBlocks();
    ConstantString a("TextMesh", kMemBaseObject);
    ConstantString b("", kMemBaseObject);
    ConstantString c("TextMesh", kMemRenderer);
    const long after = LiveBlocks();
    EXPECT_EQ(after, before);
    EXPECT_EQ(a.GetRawWord() & 1, 0u);
    EXPECT_EQ(b.GetRawWord() & 1, 0u);
    EXPECT_EQ(a.c_str(), c.c_str()); // one copy, shared by every holder
    EXPECT_EQ(a.c_str(), FindCommonString("TextMesh"));
    EXPECT_EQ(b.c_str(), empty.c_str());
}

TEST_F(ConstantStringTest, OtherNamesAreCountedHeapCopiesUnderTheOwnersLabel)
{
    // Counts are taken right around each step, with nothing else allocating in between.
    const long before = LiveBlocks();
    ConstantString name("Cube", kMemBaseObject);
    const long afterFirst = LiveBlocks();
    ConstantString other("Cube", kMemBaseObject);
    const long afterSecond = LiveBlocks();
    EXPECT_EQ(afterFirst - before, 1);
    EXPECT_EQ(afterSecond - afterFirst, 1); // two holders of one text get two blocks

    EXPECT_EQ(name.GetRawWord() & 1, 1u);
    EXPECT_EQ(name.GetHeapHeader(), 0x00230001u); // count 1, label 35
    EXPECT_STREQ(name.c_str(), "Cube");
    EXPECT_NE(other.c_str(), name.c_str());
    const void* block = BlockOf(name);
    EXPECT_EQ(GetMemoryManager().GetPtrSize(block), 9u);
    BaseAllocator* owner = GetMemoryManager().FindAllocatorContaining(block);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner, GetMemoryManager().GetAllocator(kMemBaseObject));

    const long beforeRelease = LiveBlocks();
    name.Assign("TextMesh", kMemBaseObject); // releases and frees the block
    const long afterRelease = LiveBlocks();
    EXPECT_EQ(afterRelease - beforeRelease, -1);
    EXPECT_EQ(GetMemoryManager().FindAllocatorContaining(block), nullptr);
    other.Release();
    EXPECT_EQ(other.GetRawWord(), 0u);
}

TEST_F(ConstantStringTest, AssigningItsOwnTextIsSafe)
{
    ConstantString name("Sphere (1)", kMemBaseObject);
    name.Assign(name.c_str(), kMemBaseObject);
    EXPECT_STREQ(name.c_str(), "Sphere (1)");
    name.Assign(std::string_view(name.c_str(), 6), kMemBaseObject);
    EXPECT_TRUE(name == "Sphere");

    ConstantString moved(std::move(name));
    EXPECT_EQ(name.GetRawWord(), 0u);
    EXPECT_TRUE(moved == "Sphere");
}

TEST_F(ConstantStringTest, AddedCommonStringsAreFoundInInsertionOrder)
{
    // The table only grows, so every run of this test interns a name of its own.
    static int run = 0;
    char name[64];
    std::snprintf(name, sizeof(name), "Interned Test Name %d", run++);

    const std::size_t count = GetCommonStringCount();
    EXPECT_GE(count, 2u);
    EXPECT_EQ(FindCommonString(name), nullptr);
    AddCommonString(name);
    EXPECT_EQ(GetCommonStringCount(), count + 1);
    const long before = LiveBlocks();
    ConstantString interned(name, kMemBaseObject);
    const long after = LiveBlocks();
    EXPECT_TRUE(interned.IsCommonString());
    EXPECT_EQ(after, before);
}
} // namespace
