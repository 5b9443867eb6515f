/*
 * Checks value arrays, the builtin value table and the in-place allocator through small layouts
 * with hand-computed results. A constant lists IDs, type codes and pool slots; a value array
 * created from it holds one pool per type, and the copy and blend functions match entries of two
 * layouts by ID. The constants live in a ConstantBlock, while the arrays come from a recording
 * allocator whose live list must be empty at the end. An array therefore has to be destroyed with
 * the allocator that made it, before that last check.
 */
#include "PosarinTestBuilder.h"

#include "Runtime/Animation/CRC32.h"
#include "Runtime/Posarin/BuiltinValues.h"
#include "Runtime/Posarin/ValueArray.h"

#include <thread>

using namespace posarin;
using namespace posarin_test;

namespace
{
// Each row gives the ID first, the type code third and the slot inside that type's pool fourth;
// {5, 0, kFloatType, 1} is ID 5 in float slot 1. The tests never release the constant themselves,
// as it belongs to the block.
ValueArrayConstant* BuildValues(ConstantBlock& block, const std::vector<ValueConstant>& values)
{
    ValueArrayConstant* constant = block.New<ValueArrayConstant>();
    block.Array(constant->m_Count, constant->m_ValueArray, values);
    return constant;
}
}

TEST(PosarinValueArray, PoolsPerTypeCode)
{
    ConstantBlock block;
    // Code 2 has no storage.
    ValueArrayConstant* constant = BuildValues(block, {{1, 0, kFloatType, 0}, {2, 0, 2, 0}, {3, 0, kBoolType, 0},
        {4, 0, kVectorType, 0}, {5, 0, kFloatType, 1}, {6, 0, kIntType, 0}});
    RecordingAllocator allocator;
    ValueArray* values = CreateValueArray(constant, allocator);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->m_FloatCount, 2u);
    EXPECT_EQ(values->m_BoolCount, 1u);
    EXPECT_EQ(values->m_IntCount, 1u);
    EXPECT_EQ(values->m_VectorCount, 1u);
    EXPECT_EQ(values->m_FloatValues[1], 0.f);
    EXPECT_EQ(values->m_VectorValues[0].w, 0.f);
    // Header, then bools (1), integers (4), floats (4), vectors (16).
    ASSERT_EQ(allocator.hooks.size(), 5u);
    // Rows are total bytes, element count and alignment, in the order of the requests. The two
    // floats give {8, 2, 4}, that is 2 x 4 bytes, and the single vector needs 16-byte alignment.
    const std::size_t sizes[][3] = {{48, 1, 4}, {1, 1, 1}, {4, 1, 4}, {8, 2, 4}, {16, 1, 16}};
    for (std::size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(allocator.hooks[i].size, sizes[i][0]) << i;
        EXPECT_EQ(allocator.hooks[i].count, sizes[i][1]) << i;
        EXPECT_EQ(allocator.hooks[i].alignment, sizes[i][2]) << i;
    }
    DestroyValueArray(values, allocator);
    EXPECT_TRUE(allocator.live.empty());

    // Every failing allocation point frees what was made.
    for (int failAt = 0; failAt < 5; ++failAt)
    {
        // A new allocator per round keeps the live list of one failure apart from the next. The
        // five rounds match the five requests recorded above, from the header to the vector pool.
        RecordingAllocator failing;
        failing.FailAfter(failAt);
        EXPECT_EQ(CreateValueArray(constant, failing), nullptr);
        EXPECT_TRUE(failing.live.empty()) << failAt;
    }
    // Creation can also fail with this allocator, and the rule is the same: a null result means
    // that the caller has nothing left to free.
    FarApartAllocator far;
    EXPECT_EQ(CreateValueArray(constant, far), nullptr);
    EXPECT_TRUE(far.live.empty());
}

// The two layouts share IDs but differ in order and slots, so a copy by position would put values
// in the wrong places. ID 99 is missing from the source, and ID 15 is an integer there but a float
// in the destination.
TEST(PosarinValueArray, CopyByIDBetweenDifferentOrders)
{
    ConstantBlock block;
    ValueArrayConstant* source = BuildValues(block,
        {{10, 0, kFloatType, 0}, {11, 0, kIntType, 0}, {12, 0, kBoolType, 0}, {13, 0, kVectorType, 0},
            {14, 0, kFloatType, 1}, {15, 0, kIntType, 1}});
    ValueArrayConstant* destination = BuildValues(block,
        {{13, 0, kVectorType, 0}, {99, 0, kFloatType, 0}, {12, 0, kBoolType, 0}, {14, 0, kFloatType, 1},
            {10, 0, kFloatType, 2}, {11, 0, kIntType, 0}, {15, 0, kFloatType, 3}});
    RecordingAllocator allocator;
    ValueArray* from = CreateValueArray(source, allocator);
    ValueArray* to = CreateValueArray(destination, allocator);
    from->m_FloatValues[0] = 1.5f;
    from->m_FloatValues[1] = 2.5f;
    from->m_IntValues[0] = 7;
    from->m_IntValues[1] = 8;
    // A true value other than 1. The copy is expected to turn it into exactly 1, not to carry the
    // byte over.
    from->m_BoolValues[0] = 0xFF;
    from->m_VectorValues[0] = float4(1, 2, 3, 4);
    to->m_FloatValues[0] = 42;  // present only in the destination
    to->m_FloatValues[3] = -1;  // same ID, other type in the source

    // One entry per destination value, whatever its type. The start value of -5 can't survive a
    // correct call, so it shows that unmatched entries are written too, with 0.
    std::vector<float> mask(destination->m_Count, -5);
    // A null index list together with the full source count means that all source values are
    // offered.
    ValueArrayCopyByID(source, from, nullptr, source->m_Count, destination, to, mask.data());
    EXPECT_TRUE(Near4(to->m_VectorValues[0], float4(1, 2, 3, 4), 0));
    EXPECT_EQ(to->m_BoolValues[0], 1);
    EXPECT_EQ(to->m_FloatValues[1], 2.5f);
    EXPECT_EQ(to->m_FloatValues[2], 1.5f);
    EXPECT_EQ(to->m_IntValues[0], 7);
    EXPECT_EQ(to->m_FloatValues[0], 42.f);
    EXPECT_EQ(to->m_FloatValues[3], -1.f);
    // In destination order: 13 matched, 99 not in the source, 12, 14, 10 and 11 matched, 15
    // refused because its type differs.
    EXPECT_EQ(mask, (std::vector<float>{1, 0, 1, 1, 1, 1, 0}));

    // With an index list only the listed source values move.
    to->m_FloatValues[2] = 0;
    to->m_IntValues[0] = 0;
    // Position 1 in the source is ID 11, the integer 7. It lands in destination entry 5, and the
    // mask is rewritten as a whole, so the ones from the earlier call go back to 0.
    const SInt32 indices[] = {1};
    ValueArrayCopyByID(source, from, indices, 1, destination, to, mask.data());
    EXPECT_EQ(to->m_IntValues[0], 7);
    EXPECT_EQ(to->m_FloatValues[2], 0.f);
    EXPECT_EQ(mask, (std::vector<float>{0, 0, 0, 0, 0, 1, 0}));

    // Whole copy: per type, as many entries as the destination holds.
    ValueArray* small = CreateValueArray(BuildValues(block, {{1, 0, kFloatType, 0}}), allocator);
    // This copy goes by slot, not by ID: the one float of the small array has ID 1, yet it
    // receives float slot 0 of the source, which belongs to ID 10.
    ValueArrayCopy(from, small);
    EXPECT_EQ(small->m_FloatCount, 1u);
    EXPECT_EQ(small->m_FloatValues[0], 1.5f);

    // The result is the position in the constant's list, not the pool slot: ID 14 stands at
    // position 3 but uses float slot 1. An unknown ID and a null constant both give -1.
    EXPECT_EQ(FindValueIndex(destination, 14), 3);
    EXPECT_EQ(FindValueIndex(destination, 1234), -1);
    EXPECT_EQ(FindValueIndex(nullptr, 14), -1);
    DestroyValueArray(from, allocator);
    DestroyValueArray(to, allocator);
    DestroyValueArray(small, allocator);
    DestroyValueArray(nullptr, allocator);
    EXPECT_TRUE(allocator.live.empty());
}

// Three inputs are blended into a layout of two floats and an integer. The first input holds both
// floats in swapped slots, the second lacks ID 1, and the third is null.
TEST(PosarinValueArray, BlendLerpAndAddFloats)
{
    ConstantBlock block;
    ValueArrayConstant* destination = BuildValues(block, {{1, 0, kFloatType, 0}, {2, 0, kFloatType, 1}, {3, 0, kIntType, 0}});
    ValueArrayConstant* first = BuildValues(block, {{2, 0, kFloatType, 0}, {1, 0, kFloatType, 1}});
    ValueArrayConstant* second = BuildValues(block, {{2, 0, kFloatType, 0}});
    RecordingAllocator allocator;
    ValueArray* out = CreateValueArray(destination, allocator);
    ValueArray* defaults = CreateValueArray(destination, allocator);
    ValueArray* a = CreateValueArray(first, allocator);
    ValueArray* b = CreateValueArray(second, allocator);
    defaults->m_FloatValues[0] = 10;
    defaults->m_FloatValues[1] = 20;
    a->m_FloatValues[0] = 4;  // ID 2
    a->m_FloatValues[1] = 8;  // ID 1
    b->m_FloatValues[0] = 2;  // ID 2
    out->m_IntValues[0] = 5;

    const ValueArrayConstant* constants[] = {first, second, nullptr};
    const ValueArray* arrays[] = {a, b, nullptr};
    const float weights[] = {0.25f, 0.5f, 0.125f};
    // Sized by destination values, not by floats, so the integer has an entry as well; it ends at
    // 0 because no float weight goes to it.
    std::vector<float> sums(3, -1);
    ValueArrayBlendFloats(constants, arrays, weights, 3, destination, defaults, out, sums.data());
    // ID 1: 0.25 x 8 + 0.5 x default 10 + 0.125 x default 10.
    EXPECT_FLOAT_EQ(out->m_FloatValues[0], 2 + 5 + 1.25f);
    // ID 2: 0.25 x 4 + 0.5 x 2 + 0.125 x default 20 = 4.5. The sum isn't divided by the total
    // weight of 0.875.
    EXPECT_FLOAT_EQ(out->m_FloatValues[1], 1 + 1 + 2.5f);
    EXPECT_EQ(sums, (std::vector<float>{0.875f, 0.875f, 0}));
    EXPECT_EQ(out->m_IntValues[0], 5);

    ValueArray* source = CreateValueArray(destination, allocator);
    source->m_FloatValues[0] = 3;
    source->m_FloatValues[1] = 7;
    out->m_FloatValues[0] = 1;
    out->m_FloatValues[1] = 1;
    ValueArrayLerpFloats(destination, out, source, 1, nullptr, nullptr);
    EXPECT_EQ(out->m_FloatValues[0], 3.f);
    EXPECT_EQ(out->m_FloatValues[1], 7.f);
    // Mask and value weights are indexed by destination value. The 0 keeps ID 1 unchanged at 1,
    // while ID 2 is blended with 0.5 x 0.5 = 0.25, giving 0.25 x 7 + 0.75 x 1 = 2.5.
    const UInt8 mask[] = {0, 1, 1};
    const float valueWeights[] = {1, 0.5f, 1};
    out->m_FloatValues[0] = 1;
    out->m_FloatValues[1] = 1;
    ValueArrayLerpFloats(destination, out, source, 0.5f, valueWeights, mask);
    EXPECT_EQ(out->m_FloatValues[0], 1.f);
    EXPECT_FLOAT_EQ(out->m_FloatValues[1], 0.25f * 7 + 0.75f);
    // The added share is 2 x 0.5 = 1 times the source value 7, so 2.5 becomes 9.5. The masked
    // float again stays as it was.
    ValueArrayAddFloats(destination, out, source, 2, valueWeights, mask);
    EXPECT_FLOAT_EQ(out->m_FloatValues[1], 0.25f * 7 + 0.75f + 7);
    EXPECT_EQ(out->m_FloatValues[0], 1.f);

    for (ValueArray* v : {out, defaults, a, b, source})
        DestroyValueArray(v, allocator);
    EXPECT_TRUE(allocator.live.empty());
}

TEST(PosarinBuiltinValues, IDsAndTableOrder)
{
    EXPECT_EQ(ComputeValueID("T"), 0xBE047A60u);
    EXPECT_EQ(ComputeValueID("StateTime"), 0x878EEEABu);
    EXPECT_EQ(ComputeCRC32("123456789"), 0xCBF43926u);  // the standard check value

    const BuiltinValue* table = GetBuiltinValueTable();
    EXPECT_STREQ(table[0].m_Name, "T");
    EXPECT_STREQ(table[11].m_Name, "W");
    EXPECT_STREQ(table[kBuiltinStateTime].m_Name, "StateTime");
    EXPECT_STREQ(table[67].m_Name, "LeftFoot.WeightT");
    EXPECT_STREQ(table[91].m_Name, "RightFootSafeX");
    EXPECT_STREQ(table[kBuiltinPositionX].m_Name, "PositionX");
    EXPECT_STREQ(table[kBuiltinScaleZ].m_Name, "ScaleZ");
    EXPECT_EQ(table[67].m_ID, ComputeCRC32("LeftFoot.WeightT", 16));
    // The IDs must be the hashes of the names in the same rows, so a name changed without its ID
    // shows up here with its index.
    for (UInt32 i = 0; i < kBuiltinValueCount; ++i)
        EXPECT_EQ(GetBuiltinValueID(i), ComputeValueID(table[i].m_Name)) << i;
    EXPECT_EQ(GetBuiltinValueTable(), table);
}

TEST(PosarinBuiltinValues, BuiltOnceWhenSeveralJobsAskFirst)
{
    // Run in a fresh process state is not possible here; concurrent askers must all see the same
    // complete table.
    std::vector<std::thread> threads;
    // Sized before the threads start, so that each thread writes its own slot and no vector grows
    // under another thread.
    std::vector<const BuiltinValue*> seen(8);
    std::vector<UInt32> ids(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            // The loop index is captured by value; by reference, a thread could see a later index
            // than the one it was started with.
            seen[i] = GetBuiltinValueTable();
            ids[i] = GetBuiltinValueID(kBuiltinStateTime);
        });
    // Joining first makes the threads' writes visible to the checks below.
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(seen[i], seen[0]);
        EXPECT_EQ(ids[i], 0x878EEEABu);
    }
}

TEST(PosarinAllocator, InPlaceAllocatorAndHelpers)
{
    // The buffer itself is aligned, so the padding comes from the requests: three bytes are used
    // at offset 0, and the next block has to move up to a multiple of 16.
    alignas(64) UInt8 buffer[256];
    memory::InPlaceAllocator allocator(buffer, sizeof(buffer));
    void* a = allocator.ConstructBytes(3, 1);
    void* b = allocator.ConstructArray16(2, 16);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 16, 0u);
    EXPECT_GE(static_cast<UInt8*>(b), static_cast<UInt8*>(a) + 3);
    // A count of zero gives null rather than an empty block, so null alone doesn't tell a caller
    // that the buffer is full.
    EXPECT_EQ(allocator.ConstructArray16(0, 16), nullptr);
    EXPECT_EQ(allocator.ConstructArray<float>(0), nullptr);
    // The stack buffer isn't initialised, so zeros in these 16 bytes must come from the allocator.
    const UInt8* zeroed = static_cast<const UInt8*>(allocator.ConstructArray8(2, 8));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(zeroed[i], 0);
    EXPECT_NE(allocator.Construct48(16), nullptr);
    EXPECT_NE(allocator.Construct12(4), nullptr);
    // What does not fit gives null, and the buffer is not overrun.
    EXPECT_EQ(allocator.ConstructBytes(sizeof(buffer), 1), nullptr);
    EXPECT_LE(allocator.GetUsedSize(), sizeof(buffer));
    // Comes after the refused request to show that a failure doesn't spoil the allocator. The
    // typed form also constructs its elements, hence the comparison with a default transform.
    xform* transforms = allocator.ConstructArray<xform>(1, 16);
    ASSERT_NE(transforms, nullptr);
    EXPECT_TRUE(NearXform(transforms[0], xform(), 0));
    EXPECT_EQ(allocator.Align(reinterpret_cast<void*>(17), 16), reinterpret_cast<void*>(32));
}
