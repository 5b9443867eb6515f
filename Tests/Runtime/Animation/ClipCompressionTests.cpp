/*
 * Checks how animation curve data is packed into bit streams and what survives the trip back. The
 * first tests drive the quaternion, int and float packers directly and pin bit widths, byte counts
 * and rounding error. The rest go through CompressedAnimationCurve, which keeps a rotation curve
 * as packed times, values and slopes, and look at the curve it decodes. Stored forms whose counts,
 * widths and bytes disagree have to be refused.
 */
#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/Utilities/PackedBitVector.h"
#include "Tests/Common/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The bits [first, first + count) of the stream, lowest first.
UInt32 StreamBits(const dynamic_array<UInt8>& data, int first, int count)
{
    // The count may be at most 32, as a shift by the full width of value is undefined.
    UInt32 value = 0;
    for (int b = 0; b < count; ++b)
    {
        // Bit 12 of the stream is bit 4 of byte 1: 12 / 8 = 1 and 12 % 8 = 4.
        const int k = first + b;
        value |= UInt32((data[std::size_t(k / 8)] >> (k % 8)) & 1) << b;
    }
    return value;
}

// The keys share the identity rotation and default slopes, so curves made here differ only in
// their times.
QuaternionCurve RotationCurve(std::initializer_list<float> times)
{
    QuaternionCurve curve;
    curve.path = "Root/Arm";
    for (float t : times)
        curve.curve.AddKey(KeyframeTpl<Quaternionf>(t, Quaternionf(0, 0, 0, 1)));
    return curve;
}
}

TEST(PackedBitVector, IdentityQuaternionBits)
{
    PackedQuatVector packed;
    const Quaternionf identity(0, 0, 0, 1);
    packed.PackQuats(&identity, 1);
    ASSERT_EQ(4u, packed.m_Data.size());
    // Header 3 names w as the largest component. It is left out, and the other three follow in 9,
    // 10 and 10 bits, which with the header make 32 bits.
    EXPECT_EQ(3u, StreamBits(packed.m_Data, 0, 3));
    // The range -1..1 is spread over 0..511 in 9 bits, so 0 falls at 255.5 and is stored as 255.
    EXPECT_EQ(255u, StreamBits(packed.m_Data, 3, 9));
    EXPECT_EQ(511u, StreamBits(packed.m_Data, 12, 10));
    EXPECT_EQ(511u, StreamBits(packed.m_Data, 22, 10));

    Quaternionf back;
    ASSERT_TRUE(packed.UnpackQuats(&back));
    // Zero has no exact code and comes back as about -0.00196; w is rebuilt from the unit length,
    // which puts it just below 1.
    EXPECT_NEAR(255.0 / 255.5 - 1.0, back.x, 1e-7);
    EXPECT_NEAR(511.0 / 511.5 - 1.0, back.y, 1e-7);
    EXPECT_NEAR(0.999997f, back.w, 1e-6f);
}

TEST(PackedBitVector, QuaternionLargestComponentTable)
{
    struct Row
    {
        Quaternionf q;
        UInt32 header;
    };
    const float h = std::sqrt(0.5f);
    const Row rows[] = {
        {Quaternionf(h, 0, 0, h), 0},      // ties keep the first
        {Quaternionf(0, -0.8f, 0, 0.6f), 5},  // negative largest: +4
        {Quaternionf(0, 0, 1, 0), 2},
    };
    for (const Row& row : rows)
    {
        PackedQuatVector packed;
        packed.PackQuats(&row.q, 1);
        EXPECT_EQ(row.header, StreamBits(packed.m_Data, 0, 3));
        Quaternionf back;
        ASSERT_TRUE(packed.UnpackQuats(&back));
        // The tolerance covers one 9-bit step, 2 / 511 or about 0.0039.
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(row.q[c], back[c], 0.005f) << row.header << " component " << c;
    }
}

TEST(PackedBitVector, IntsAndFloats)
{
    const UInt32 items[] = {0, 50, 50};
    PackedIntVector ints;
    ints.PackInts(items, 3);
    // The largest item sets the width for the whole array: 50 needs 6 bits, and 3 x 6 = 18 bits
    // round up to 3 bytes.
    EXPECT_EQ(6, ints.m_BitSize);
    EXPECT_EQ(3u, ints.m_Data.size());
    UInt32 back[3];
    ASSERT_TRUE(ints.UnpackInts(back));
    EXPECT_EQ(50u, back[2]);

    const UInt32 zero = 0;
    ints.PackInts(&zero, 1);
    EXPECT_EQ(0, ints.m_BitSize);
    EXPECT_TRUE(ints.m_Data.empty());

    const float values[] = {-1.0f, 0.0f, 3.0f};
    PackedFloatVector floats;
    floats.PackFloats(values, 1, sizeof(float), 3, 6, false);
    // The range is 3 - (-1) = 4. Codes run 0..63 in 6 bits, so the ends are exact and a value
    // between them may be off by up to 4 / 63.
    EXPECT_EQ(4.0f, floats.m_Range);
    EXPECT_EQ(-1.0f, floats.m_Start);
    EXPECT_EQ(3u, floats.m_Data.size());
    float out[3];
    ASSERT_TRUE(floats.UnpackFloats(out, 1, sizeof(float), 0, -1));
    EXPECT_EQ(-1.0f, out[0]);
    EXPECT_NEAR(0.0f, out[1], 4.0f / 63.0f);
    EXPECT_FLOAT_EQ(3.0f, out[2]);

    const float same[] = {2.5f, 2.5f};
    floats.PackFloats(same, 1, sizeof(float), 2, 6, false);
    ASSERT_TRUE(floats.UnpackFloats(out, 1, sizeof(float), 0, -1));
    EXPECT_EQ(2.5f, out[0]);
    EXPECT_EQ(2.5f, out[1]);

    // Stored data that does not hold its items is refused.
    floats.m_NumItems = 100;
    // 100 items of 6 bits need 75 bytes; the two packed ones take 12 bits.
    EXPECT_FALSE(floats.UnpackFloats(out, 1, sizeof(float), 0, -1));
    EXPECT_FALSE(floats.CanUnpack(0, 100));
    // The check is on the range asked for, so the first two items pass although m_NumItems still
    // says 100.
    EXPECT_TRUE(floats.CanUnpack(0, 2));
    floats.m_NumItems = 2;
    floats.m_BitSize = 40;
    EXPECT_FALSE(floats.UnpackFloats(out, 1, sizeof(float), 0, -1));
    ints.m_NumItems = 9;
    ints.m_BitSize = 6;
    EXPECT_FALSE(ints.UnpackInts(back));
}

TEST(CompressedAnimationCurve, TimesTable)
{
    struct Row
    {
        std::initializer_list<float> times;
        int bitSize;
        std::vector<float> decoded;
    };
    // Times are kept as whole steps of 0.01 s from the key before, rounded down: 0.53f gives 52
    // and 1 / 30 gives 3. The first step cannot be negative, so -0.5 and 0.5 become 0 and 100,
    // which decode to 0 and 1.0: the spacing is kept, the start is not.
    const Row rows[] = {
        {{0.0f, 0.5f, 1.0f}, 6, {0.0f, 0.5f, 1.0f}},
        {{0.0f}, 0, {0.0f}},
        {{0.0f, 0.53f}, 6, {0.0f, 0.52f}},
        {{-0.5f, 0.5f}, 7, {0.0f, 1.0f}},
        {{0.0f, 1.0f / 30.0f}, 2, {0.0f, 0.03f}},
    };
    for (const Row& row : rows)
    {
        CompressedAnimationCurve compressed;
        compressed.CompressQuatCurve(RotationCurve(row.times));
        EXPECT_EQ(row.bitSize, compressed.m_Times.m_BitSize);
        QuaternionCurve back;
        ASSERT_TRUE(compressed.DecompressQuatCurve(back));
        ASSERT_EQ(int(row.decoded.size()), back.curve.GetKeyCount());
        for (int i = 0; i < back.curve.GetKeyCount(); ++i)
            EXPECT_FLOAT_EQ(row.decoded[std::size_t(i)], back.curve.GetKey(i).time) << i;
        EXPECT_EQ("Root/Arm", std::string(back.path.c_str()));
    }
}

TEST(CompressedAnimationCurve, SlopesAndEmptyCurves)
{
    QuaternionCurve curve = RotationCurve({0.0f, 1.0f});
    curve.curve.SetPreInfinityInternal(kInternalRepeat);
    curve.curve.SetPostInfinityInternal(kInternalPingPong);
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve(curve);
    EXPECT_EQ(8u, compressed.m_Slopes.m_NumItems);  // equal in and out slopes: 4 per key
    EXPECT_EQ(0.0f, compressed.m_Slopes.m_Range);

    // One differing slope makes the whole curve store both sets: 2 keys x 2 slopes x 4 components
    // = 16.
    curve.curve.GetKeyMutable(1).outSlope = Quaternionf(1, 0, 0, 0);
    compressed.CompressQuatCurve(curve);
    EXPECT_EQ(16u, compressed.m_Slopes.m_NumItems);
    QuaternionCurve back;
    ASSERT_TRUE(compressed.DecompressQuatCurve(back));
    EXPECT_FLOAT_EQ(1.0f, back.curve.GetKey(1).outSlope.x);
    EXPECT_FLOAT_EQ(0.0f, back.curve.GetKey(1).inSlope.x);
    EXPECT_EQ(kInternalRepeat, back.curve.GetPreInfinityInternal());
    EXPECT_EQ(kInternalPingPong, back.curve.GetPostInfinityInternal());

    QuaternionCurve empty;
    compressed.CompressQuatCurve(empty);
    EXPECT_EQ(0u, compressed.m_Times.m_NumItems);
    // With nothing to scan, the minimum stays at +infinity and the maximum at -infinity, so their
    // difference is -infinity. Decoding must accept this form.
    EXPECT_EQ(-std::numeric_limits<float>::infinity(), compressed.m_Slopes.m_Range);
    EXPECT_EQ(std::numeric_limits<float>::infinity(), compressed.m_Slopes.m_Start);
    ASSERT_TRUE(compressed.DecompressQuatCurve(back));
    EXPECT_EQ(0, back.curve.GetKeyCount());
}

TEST(CompressedAnimationCurve, InconsistentStoredFormsComeBackEmptyWithOneError)
{
    CompressedAnimationCurve good;
    good.CompressQuatCurve(RotationCurve({0.0f, 0.5f, 1.0f}));
    // The unary plus turns the lambdas into function pointers of one type, which the list's
    // deduction needs. Three keys call for 12 or 24 slopes, so 5 cannot fit. In the last entry the
    // counts agree, but 0x40000000 quaternions x 4 bytes is 2^32, which wraps to 0 in 32 bits.
    auto corruptions = {
        +[](CompressedAnimationCurve& c) { c.m_Values.m_NumItems = 2; },
        +[](CompressedAnimationCurve& c) { c.m_Values.m_Data.resize_uninitialized(4); },
        +[](CompressedAnimationCurve& c) { c.m_Times.m_BitSize = 33; },
        +[](CompressedAnimationCurve& c) { c.m_Slopes.m_BitSize = 200; },
        +[](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 5; },
        +[](CompressedAnimationCurve& c) { c.m_Times.m_NumItems = 0x40000000; c.m_Values.m_NumItems = 0x40000000; },
    };
    for (auto corrupt : corruptions)
    {
        CompressedAnimationCurve bad = good;
        corrupt(bad);
        LogCapture log;
        // The target starts with a key of its own, so a count of 0 shows that the refused call
        // cleared it.
        QuaternionCurve back = RotationCurve({5.0f});
        EXPECT_FALSE(bad.DecompressQuatCurve(back));
        EXPECT_EQ(0, back.curve.GetKeyCount());
        EXPECT_EQ(1u, log.CountContaining("corrupted"));
    }
}
