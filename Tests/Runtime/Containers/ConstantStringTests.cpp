#include <gtest/gtest.h>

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

const void* BlockOf(const ConstantString& name)
{
    return name.c_str() - 4;
}

TEST(ConstantString, CommonNamesPointIntoTheTableAndAllocateNothing)
{
    ConstantString empty;
    EXPECT_TRUE(empty.IsCommonString());
    EXPECT_STREQ(empty.c_str(), "");

    const long before = LiveBlocks();
    ConstantString a("TextMesh", kMemBaseObject);
    ConstantString b("", kMemBaseObject);
    ConstantString c("TextMesh", kMemRenderer);
    EXPECT_EQ(LiveBlocks(), before);
    EXPECT_EQ(a.GetRawWord() & 1, 0u);
    EXPECT_EQ(b.GetRawWord() & 1, 0u);
    EXPECT_EQ(a.c_str(), c.c_str()); // one copy, shared by every holder
    EXPECT_EQ(a.c_str(), FindCommonString("TextMesh"));
    EXPECT_EQ(b.c_str(), empty.c_str());
}

TEST(ConstantString, OtherNamesAreCountedHeapCopiesUnderTheOwnersLabel)
{
    const long before = LiveBlocks();
    ConstantString name("Cube", kMemBaseObject);
    EXPECT_EQ(name.GetRawWord() & 1, 1u);
    EXPECT_EQ(name.GetHeapHeader(), 0x00230001u); // count 1, label 35
    EXPECT_STREQ(name.c_str(), "Cube");
    EXPECT_EQ(LiveBlocks(), before + 1);
    EXPECT_EQ(GetMemoryManager().GetPtrSize(BlockOf(name)), 9u);
    BaseAllocator* owner = GetMemoryManager().FindAllocatorContaining(BlockOf(name));
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner, GetMemoryManager().GetAllocator(kMemBaseObject));

    // Two holders of the same text get two blocks.
    ConstantString other("Cube", kMemBaseObject);
    EXPECT_NE(other.c_str(), name.c_str());
    EXPECT_EQ(LiveBlocks(), before + 2);

    name.Assign("TextMesh", kMemBaseObject); // releases and frees the block
    EXPECT_EQ(LiveBlocks(), before + 1);
    other.Release();
    EXPECT_EQ(other.GetRawWord(), 0u);
    EXPECT_EQ(LiveBlocks(), before);
}

TEST(ConstantString, AssigningItsOwnTextIsSafe)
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

TEST(ConstantString, AddedCommonStringsAreFoundInInsertionOrder)
{
    const std::size_t count = GetCommonStringCount();
    EXPECT_GE(count, 2u);
    EXPECT_EQ(FindCommonString("Interned Test Name"), nullptr);
    AddCommonString("Interned Test Name");
    EXPECT_EQ(GetCommonStringCount(), count + 1);
    const long before = LiveBlocks();
    ConstantString camera("Interned Test Name", kMemBaseObject);
    EXPECT_TRUE(camera.IsCommonString());
    EXPECT_EQ(LiveBlocks(), before);
}
} // namespace
