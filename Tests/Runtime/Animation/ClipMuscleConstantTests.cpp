/*
 * Checks the chained block allocator, the stored byte layout of ClipMuscleConstant and the way
 * AnimationClip carries that constant. A constant and the arrays it links to live in an allocator,
 * so the tests destroy no constant themselves and keep the allocator alive as long as the constant
 * is used. WriteConstant and ReadConstant move a constant to and from plain bytes, which the tests
 * inspect or alter at computed offsets. The last two tests go through a whole clip, first its
 * field list and then a write and read.
 */
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ChainedAllocator.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Animation/AnimationTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using posarin::ClipMuscleConstant;
using posarin::memory::ChainedAllocator;

TEST(ChainedAllocator, BlocksTable)
{
    ChainedAllocator allocator(4096);
    allocator.Reserve(0);
    EXPECT_EQ(0, allocator.GetBlockCount());
    char* a = static_cast<char*>(allocator.Allocate(8, 4));
    char* b = static_cast<char*>(allocator.Allocate(8, 4));
    EXPECT_EQ(8, b - a);
    EXPECT_EQ(1, allocator.GetBlockCount());
    // The first allocation opened a block of the full 4096 bytes, not one of the 8 asked for,
    // which is why the second fits right behind it.
    EXPECT_EQ(4096u, allocator.GetBlockUsableSize(0));

    ChainedAllocator fresh(4096);
    void* big = fresh.Allocate(5000, 16);
    ASSERT_NE(nullptr, big);
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(big) % 16);
    EXPECT_EQ(2, fresh.GetBlockCount());
    // A request above the block size gets a block of its own, usable to exactly 5000 bytes even
    // with 16-byte alignment. The memset then touches it to the last byte.
    EXPECT_EQ(5000u, fresh.GetBlockUsableSize(1));
    std::memset(big, 0xAB, 5000);

    ChainedAllocator reserved(4096);
    reserved.Reserve(700);
    // The first reservation is taken at its own size, 700. The later one opens a further block
    // although nothing was allocated from the first, and its 10 bytes are raised to 4096.
    EXPECT_EQ(700u, reserved.GetBlockUsableSize(0));
    reserved.Reserve(10);
    EXPECT_EQ(4096u, reserved.GetBlockUsableSize(1));
    reserved.Release();
    EXPECT_EQ(0, reserved.GetBlockCount());
}

namespace
{
// The constant is not const and an allocator is needed because writing can fill in a null m_Clip.
// The bytes are copied out only after CompleteWriting has ended the transfer.
std::vector<UInt8> WriteConstant(ClipMuscleConstant& constant, posarin::memory::Allocator& allocator)
{
    dynamic_array<UInt8> buffer(kMemSerialization);
    MemoryCacheWriter writer(buffer);
    BinaryWriteTransfer transfer;
    transfer.SetCachedWriter(writer);
    TransferClipMuscleConstant(transfer, constant, allocator);
    EXPECT_TRUE(transfer.CompleteWriting());
    return std::vector<UInt8>(buffer.begin(), buffer.end());
}

// The allocator provides the memory for what the read creates, so it has to outlive the constant's
// use; the byte vector is needed only during the call.
void ReadConstant(ClipMuscleConstant& constant, posarin::memory::Allocator& allocator, const std::vector<UInt8>& bytes)
{
    MemoryCacheReader reader(bytes.data(), bytes.size());
    BinaryReadTransfer transfer;
    transfer.SetCachedReader(reader, 0, bytes.size());
    TransferClipMuscleConstant(transfer, constant, allocator);
    transfer.EndReading();
}

// Copied with memcpy because a byte buffer gives no alignment promise for an SInt32.
SInt32 ConstantWordAt(const std::vector<UInt8>& bytes, std::size_t offset)
{
    SInt32 value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Byte offsets in the written constant: the pose's goal count follows its root xform and two
// float4s; the index array's count follows the pose, five xforms, a float4, the clip link's
// record (streamed: count 0 + curve count; dense: 4 words + count 0; binding count 0) and six
// floats.
const std::size_t kGoalCountOffset = 48 + 32;
// Lists are stored as a 4-byte count and then their elements. The sum is 80 + 4 + 224 + 296 + 4 +
// 208 = 816 bytes, and the four goals take 56 bytes apiece.
const std::size_t kPoseSize = 80 + 4 + 4 * 56 + 2 * (48 + 4 + 20 * 4 + 16) + 4 + 52 * 4;
// 816 + 240 + 16 + 32 + 24 = 1128. A field added or resized ahead of the index array moves this
// offset, and the tests that use it then look at the wrong bytes.
const std::size_t kIndexCountOffset = kPoseSize + 5 * 48 + 16 + (8 + 20 + 4) + 24;
}

TEST(ClipMuscleConstant, DefaultConstantWritesItsDefaults)
{
    ChainedAllocator allocator(4096);
    ClipMuscleConstant* constant = posarin::CreateClipMuscleConstant(allocator);
    ASSERT_NE(nullptr, constant);
    EXPECT_EQ(1.0f, constant->m_StopTime);
    EXPECT_TRUE(constant->m_KeepOriginalPositionY);
    EXPECT_TRUE(constant->m_Clip.IsNull());

    const std::vector<UInt8> bytes = WriteConstant(*constant, allocator);
    EXPECT_FALSE(constant->m_Clip.IsNull());  // a null link is filled before writing
    EXPECT_EQ(4, ConstantWordAt(bytes, kGoalCountOffset));
    ASSERT_EQ(134, ConstantWordAt(bytes, kIndexCountOffset));
    for (int i = 0; i < 134; ++i)
        EXPECT_EQ(-1, ConstantWordAt(bytes, kIndexCountOffset + 4 + 4 * std::size_t(i))) << i;
    // Two empty arrays, nine bools, padding.
    EXPECT_EQ(kIndexCountOffset + 4 + 134 * 4 + 8 + 12, bytes.size());
    // The seventh of the nine bools, at byte 1128 + 4 + 536 + 8 + 6 = 1682, is stored as 1.
    EXPECT_EQ(1, bytes[kIndexCountOffset + 4 + 134 * 4 + 8 + 6]);

    ChainedAllocator other(4096);
    ClipMuscleConstant* back = posarin::CreateClipMuscleConstant(other);
    // Values other than the defaults go in first; otherwise the checks below would pass even if
    // the read left these fields alone.
    back->m_StopTime = 7.0f;
    back->m_KeepOriginalPositionY = false;
    ReadConstant(*back, other, bytes);
    EXPECT_EQ(1.0f, back->m_StopTime);
    EXPECT_TRUE(back->m_KeepOriginalPositionY);
    EXPECT_EQ(-1, back->m_IndexArray[133]);
    ASSERT_FALSE(back->m_Clip.IsNull());
    EXPECT_EQ(0u, back->m_Clip->m_DenseClip.m_CurveCount);
}

TEST(ClipMuscleConstant, SurplusStaticListElementsAreReadAndDropped)
{
    ChainedAllocator allocator(4096);
    ClipMuscleConstant* constant = posarin::CreateClipMuscleConstant(allocator);
    constant->m_StopTime = 3.5f;
    std::vector<UInt8> bytes = WriteConstant(*constant, allocator);
    // Six goals stored where four fit.
    const SInt32 six = 6;
    std::memcpy(bytes.data() + kGoalCountOffset, &six, 4);
    // The two extra goals go in behind the fourth, at byte 80 + 4 + 224 = 308. The reader has to
    // consume their 112 bytes as well, or the fields behind them would be read from the wrong
    // place; the stop time and the index array show that it did.
    bytes.insert(bytes.begin() + std::ptrdiff_t(kGoalCountOffset + 4 + 4 * 56), 2 * 56, UInt8(0));

    ChainedAllocator other(4096);
    ClipMuscleConstant* back = posarin::CreateClipMuscleConstant(other);
    ReadConstant(*back, other, bytes);
    EXPECT_EQ(3.5f, back->m_StopTime);
    EXPECT_EQ(-1, back->m_IndexArray[0]);

    // A count the bytes cannot hold allocates nothing.
    std::vector<UInt8> hostile = WriteConstant(*constant, allocator);
    // The count of the first of the two empty arrays behind the index array, at byte 1128 + 4 +
    // 536 = 1668.
    const std::size_t additionalCount = kIndexCountOffset + 4 + 134 * 4;
    // Still positive as an SInt32, 2147483632, so a test for negative counts alone would let it
    // through.
    const SInt32 huge = 0x7FFFFFF0;
    std::memcpy(hostile.data() + additionalCount, &huge, 4);
    ClipMuscleConstant* hostileBack = posarin::CreateClipMuscleConstant(other);
    ReadConstant(*hostileBack, other, hostile);
    EXPECT_EQ(0u, hostileBack->m_AdditionalCurveIndexCount);
}

TEST(ClipMuscleConstant, ClipTypeTreeGolden)
{
    AnimationClip* clip = AnimationTest::MakeObject<AnimationClip>();
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, clip, sizeof(AnimationClip));
    clip->TransferTypeTree(transfer);
    EXPECT_EQ("AnimationClip", std::string(tree.m_Type.View()));
    EXPECT_EQ(3, tree.m_Version);
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(std::string(child.m_Name.View()) + " " + std::string(child.m_Type.View()));
    // Order counts as well as name and type, since the vectors are compared element by element: a
    // field moved, renamed or added in the clip's transfer fails here.
    const std::vector<std::string> expected = {
        "m_Name string",
        "m_AnimationType int",
        "m_Compressed bool",
        "m_RotationCurves vector",
        "m_CompressedRotationCurves vector",
        "m_PositionCurves vector",
        "m_ScaleCurves vector",
        "m_FloatCurves vector",
        "m_SampleRate float",
        "m_WrapMode int",
        "m_Bounds AABB",
        "m_MuscleClipSize UInt32",
        "m_MuscleClip ClipMuscleConstant",
        "m_Events vector",
    };
    EXPECT_EQ(expected, fields);
    // Child 2 is m_Compressed; only the low byte of its flags is compared.
    const TypeTree& compressedFlag = *std::next(tree.m_Children.begin(), 2);
    EXPECT_EQ(16u, compressedFlag.m_MetaFlag & 0xFF);
    EXPECT_EQ(nullptr, clip->GetMuscleClipRaw());  // describing makes no constant
    DestroySingleObject(clip);
}

TEST(ClipMuscleConstant, AFreshClipWritesAndReadsADefaultConstant)
{
    AnimationClip* clip = AnimationTest::MakeObject<AnimationClip>();
    dynamic_array<UInt8> buffer(kMemSerialization);
    {
        MemoryCacheWriter writer(buffer);
        BinaryWriteTransfer transfer;
        transfer.SetCachedWriter(writer);
        clip->TransferWrite(transfer);
        ASSERT_TRUE(transfer.CompleteWriting());
    }
    // Unlike describing the type, writing does create the constant, as the stored form includes
    // one.
    ASSERT_NE(nullptr, clip->GetMuscleClipRaw());
    EXPECT_EQ(nullptr, clip->GetMuscleClip());  // no streamed or dense curves

    AnimationClip* back = AnimationTest::MakeObject<AnimationClip>();
    MemoryCacheReader reader(buffer.data(), buffer.size());
    BinaryReadTransfer transfer;
    transfer.SetCachedReader(reader, 0, buffer.size());
    back->TransferRead(transfer);
    // The read must use up the buffer exactly; a field written but not read, or the reverse, would
    // show as a different size.
    EXPECT_EQ(buffer.size(), transfer.EndReading());
    ASSERT_NE(nullptr, back->GetMuscleClipRaw());
    EXPECT_EQ(1.0f, back->GetMuscleClipRaw()->m_StopTime);
    EXPECT_TRUE(back->GetMuscleClipRaw()->m_KeepOriginalPositionY);
    EXPECT_EQ(-1, back->GetMuscleClipRaw()->m_IndexArray[0]);
    DestroySingleObject(clip);
    DestroySingleObject(back);
}
