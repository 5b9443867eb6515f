// Offset pointers, their widths and byte orders, block placement and shared sub-blocks.

#include "Runtime/Serialize/BlobWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // Two 4-byte integers without padding, so sizeof(Leaf) is also the stored size and blocks can
    // be compared with memcmp.
    struct Leaf
    {
        SInt32 a;
        SInt32 b;
    };

    // A root holding two pointers to leaves; a null leaf writes a null pointer and nothing else.
    void WriteRoot(BlobWriter& writer, const Leaf* first, const Leaf* second)
    {
        writer.Push(2 * writer.GetPointerSize(), nullptr, 4);
        for (const Leaf* leaf : {first, second})
        {
            // WriteOffsetPtr fills the patch record and ReduceCopy needs it once the leaf is
            // complete, so one record is made for each pointer. ReduceCopy has to come after the
            // leaf's Pop, as only a finished block can be compared with earlier ones.
            BlobWriter::PatchRecord patch;
            writer.NoOp();
            writer.WriteOffsetPtr(leaf != nullptr, &patch, 4);
            if (leaf == nullptr)
                continue;
            writer.Push(sizeof(Leaf), leaf, 4);
            writer.TransferBasicData(leaf->a);
            writer.TransferBasicData(leaf->b);
            writer.Pop();
            writer.ReduceCopy(patch, 4);
        }
        writer.Pop();
    }

    // Reads the offset through memcpy, so the slot need not be aligned. An offset counts from its
    // own slot, so the target lies at slot + offset.
    SInt32 ReadOffset(const dynamic_array<UInt8>& blob, std::size_t slot)
    {
        SInt32 value;
        std::memcpy(&value, blob.data() + slot, 4);
        return value;
    }
}

TEST(BlobWriter, OffsetPointersLeadToTheirTargetsAndNullWritesNothing)
{
    dynamic_array<UInt8> blob;
    BlobWriter writer(blob, 0, -2);
    ASSERT_TRUE(writer.HasDebugPointers());
    EXPECT_EQ(writer.GetPointerSize(), 8u) << "4 bytes of offset and 4 more with debug pointers";
    const Leaf leaf = {7, 9};
    WriteRoot(writer, &leaf, nullptr);
    // Two 8-byte slots and one leaf. The null pointer takes up its slot but adds no block.
    ASSERT_EQ(blob.size(), 16u + sizeof(Leaf));
    const SInt32 offset = ReadOffset(blob, 0);
    EXPECT_EQ(offset, 16);
    SInt32 a;
    std::memcpy(&a, blob.data() + 0 + offset, 4);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(ReadOffset(blob, 8), 0);
}

TEST(BlobWriter, ReduceCopySharesIdenticalBlocks)
{
    const Leaf one = {1, 2};
    const Leaf same = {1, 2};
    for (bool reduce : {false, true})
    {
        dynamic_array<UInt8> blob;
        BlobWriter writer(blob, 0, 0);
        writer.SetReduce(reduce);
        WriteRoot(writer, &one, &same);
        const std::size_t slot2 = writer.GetPointerSize();
        const std::size_t target1 = std::size_t(ReadOffset(blob, 0));
        const std::size_t target2 = slot2 + std::size_t(ReadOffset(blob, slot2));
        // The two 4-byte slots fill bytes 0 to 7 and the first leaf starts at 8. Without reduction
        // the second leaf lies at 16, so slot 4 holds 12 and the blob has 24 bytes. With reduction
        // slot 4 holds 4, which leads back to 8, and the blob has 16 bytes.
        EXPECT_EQ(blob.size(), reduce ? 8u + 8u : 8u + 16u);
        if (reduce)
            EXPECT_EQ(target1, target2) << "both pointers lead to one copy";
        else
            EXPECT_NE(target1, target2);
        EXPECT_EQ(std::memcmp(blob.data() + target1, blob.data() + target2, sizeof(Leaf)), 0);
    }
}

TEST(BlobWriter, WidePointersAndSwappedByteOrder)
{
    dynamic_array<UInt8> blob;
    BlobWriter writer(blob, kSwapEndianess, 19);
    EXPECT_EQ(writer.GetPointerSize(), 8u);
    // The four bytes of the first value all differ, so any wrong byte order shows.
    const Leaf leaf = {0x01020304, 0};
    WriteRoot(writer, &leaf, nullptr);
    // Root of two 8-byte slots, the leaf at 16: the offset 16 as a big-endian 64-bit value.
    const UInt8 expectedSlot[8] = {0, 0, 0, 0, 0, 0, 0, 16};
    EXPECT_EQ(std::memcmp(blob.data(), expectedSlot, 8), 0);
    const UInt8 expectedScalar[4] = {1, 2, 3, 4};
    EXPECT_EQ(std::memcmp(blob.data() + 16, expectedScalar, 4), 0);
}

TEST(BlobWriter, PushAlignsAndZeroFills)
{
    dynamic_array<UInt8> blob;
    BlobWriter writer(blob, 0, -2);
    // Twenty bytes of 0xFF come first, so a zero found later cannot be mistaken for them.
    writer.Push(20, nullptr, 4);
    for (SInt32 i = 0; i < 5; ++i)
        writer.TransferBasicData(SInt32(-1));
    writer.Pop();
    writer.Push(4, nullptr, 16);
    // The alignment of 16 moves the second block from 20 up to 32, and its 4 bytes end at 36.
    // Bytes 20 to 31 are padding and 32 to 35 are the block that nothing has written to, and all
    // of them must be zero.
    ASSERT_EQ(blob.size(), 36u);
    for (std::size_t i = 20; i < 36; ++i)
        EXPECT_EQ(blob[i], 0) << i;
    EXPECT_FALSE(writer.IsBlockStart());
}
