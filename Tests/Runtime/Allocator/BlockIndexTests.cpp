// The presence index of live block addresses: marks kept per 16-byte granule across the levels of
// its tables, and a destruction that gives back every table it made, whichever of the root's and
// middle tables' entries they hang from.

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/BlockIndex.h"

namespace
{
    const void* At(uintptr_t address) { return reinterpret_cast<const void*>(address); }

    // Addresses spread over two root entries, several middle entries and leaves, with neighbours
    // inside one leaf word and at the ends of the address range the index covers.
    const uintptr_t kSpread[] = {
        0x10,                       // the first granule
        0x20,                       // its neighbour, same leaf word
        0x200000,                   // the next leaf
        0x55d0c0de1230,             // a heap address
        0x55d0c0de1240,
        0x55d0c0fe0000,             // another leaf of the same middle table
        0x55d2c0de0000,             // another middle entry
        0x7f12345678f0,             // another root entry (a mapping address)
        (uintptr_t(1) << 48) - 16,  // the last granule
    };

    // The bytes the system heap has handed out, mapped blocks included.
    size_t HeapBytesInUse()
    {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    }
}

TEST(BlockIndex, MarksEachGranuleApartAndRefusesWhatItCannotIndex)
{
    BlockIndex index;
    for (uintptr_t address : kSpread)
        EXPECT_FALSE(index.Test(At(address))) << std::hex << address;
    for (uintptr_t address : kSpread)
        ASSERT_TRUE(index.Set(At(address))) << std::hex << address;
    for (uintptr_t address : kSpread)
    {
        EXPECT_TRUE(index.Test(At(address))) << std::hex << address;
        EXPECT_FALSE(index.Test(At(address + 0x30))) << std::hex << address + 0x30;
    }

    // Clearing answers whether the mark was there, and touches no other granule.
    EXPECT_TRUE(index.Clear(At(0x20)));
    EXPECT_FALSE(index.Clear(At(0x20)));
    EXPECT_FALSE(index.Test(At(0x20)));
    EXPECT_TRUE(index.Test(At(0x10)));
    EXPECT_FALSE(index.Clear(At(0x7f0000000000))); // no table below it

    EXPECT_FALSE(index.Set(At(0x55d0c0de1238)));      // not on a granule
    EXPECT_FALSE(index.Set(At(uintptr_t(1) << 48)));  // above the range
    EXPECT_FALSE(index.Test(At(0x55d0c0de1238)));
}

TEST(BlockIndex, TablesAreMadeOnFirstNeedAndAllGoWithTheIndex)
{
    const size_t before = HeapBytesInUse();
    size_t tableBytes = 0, afterOneLeaf = 0, afterSameLeaf = 0;
    {
        // On the stack: the heap sees only the tables.
        BlockIndex index;
        ASSERT_TRUE(index.Set(At(0x55d0c0de1230)));
        afterOneLeaf = index.GetTableBytes();
        ASSERT_TRUE(index.Set(At(0x55d0c0de1240)));
        afterSameLeaf = index.GetTableBytes();
        for (uintptr_t address : kSpread)
            ASSERT_TRUE(index.Set(At(address)));
        // Leaves far apart in every level.
        for (uintptr_t root = 1; root < 4; ++root)
            for (uintptr_t middle = 0; middle < 3; ++middle)
                ASSERT_TRUE(index.Set(At((root << 34) | (middle << 21) | 0x40)));
        tableBytes = index.GetTableBytes();
    }
    const size_t after = HeapBytesInUse();

    EXPECT_GT(afterOneLeaf, 0u);
    EXPECT_EQ(afterSameLeaf, afterOneLeaf);
    EXPECT_GT(tableBytes, afterOneLeaf);
    EXPECT_EQ(after, before) << "the destruction left " << (after - before) << " bytes of " << tableBytes
                             << " in tables";
}
