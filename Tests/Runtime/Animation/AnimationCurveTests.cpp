/*
 * Checks keyframe curves by comparing evaluated values, cached segments and key lists with numbers
 * worked out by hand. Many curves come from MakeCurve, which stores the keys as given and then
 * sets the two infinity modes; Ramp builds on it a line whose value equals its time, so a wrapped
 * time can be read straight from the result. Evaluate and EvaluateClamp each fill a cache of their
 * own on the curve, so the order of calls on one curve matters wherever a test looks at a cache.
 * Key editing, searches, malformed keys, sorting and the stored form follow.
 */
#include "Runtime/Animation/AnimationCurve.h"
#include "Tests/Runtime/Serialize/SerializeTestUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace
{
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Slopes default to zero, so a key given only a time and a value is flat on both sides.
Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// Assign keeps the keys in the order given and does not sort them. The modes are kInternal
// constants and go through the internal setters; the public setters tested in WrapModeAccessors
// translate other numbers.
AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys, int pre = kInternalClamp, int post = kInternalClamp)
{
    AnimationCurve curve;
    curve.Assign(keys.begin(), keys.end());
    curve.SetPreInfinityInternal(pre);
    curve.SetPostInfinityInternal(post);
    return curve;
}

// A linear ramp 0 -> 1 over [0, 1] (slopes 1 make the Hermite form exactly linear).
AnimationCurve Ramp(int pre, int post)
{
    return MakeCurve({Key(0, 0, 1, 1), Key(1, 1, 1, 1)}, pre, post);
}
}

TEST(AnimationCurve, EmptyAndSingleKeyCurvesNeverWriteTheCache)
{
    AnimationCurve empty;
    EXPECT_EQ(0.0f, empty.Evaluate(3.0f));
    // -1 stands for no segment.
    EXPECT_EQ(-1, empty.FindSegmentIndex(0.0f));
    // The empty range is inverted, from plus to minus infinity, so taking the minimum and maximum
    // with a real range gives that range unchanged.
    EXPECT_EQ(kInf, empty.GetRange().first);
    EXPECT_EQ(-kInf, empty.GetRange().second);
    EXPECT_EQ(0.0f, empty.EvaluateClamp(1.0f));

    AnimationCurve one = MakeCurve({Key(0.5f, 7.0f)});
    for (float t : {-10.0f, 0.5f, 3.0f})
        EXPECT_EQ(7.0f, one.Evaluate(t));
    // A start time of infinity marks a cache that was not filled, because no finite time can lie
    // at or after it.
    EXPECT_EQ(kInf, one.GetCache().time);
}

struct WrapCase
{
    const char* name;
    int mode;
    float time;
    float expected;
};

TEST(AnimationCurve, InfinityModesTable)
{
    // The expected value is the wrapped time itself, as the ramp's value equals its time. Repeat
    // adds or removes whole cycles: -0.75 + 1 = 0.25 and 2.5 - 2 = 0.5. Ping-pong mirrors: 2 -
    // 1.25 = 0.75, and -0.25 becomes 0.25.
    const WrapCase cases[] = {
        {"repeat at the end is the next cycle's start", kInternalRepeat, 1.0f, 0.0f},
        {"repeat after", kInternalRepeat, 1.25f, 0.25f},
        {"repeat before", kInternalRepeat, -0.75f, 0.25f},
        {"repeat two cycles on", kInternalRepeat, 2.5f, 0.5f},
        {"ping-pong after", kInternalPingPong, 1.25f, 0.75f},
        {"ping-pong before", kInternalPingPong, -0.25f, 0.25f},
        {"ping-pong back at the start", kInternalPingPong, 2.0f, 0.0f},
        {"clamp after", kInternalClamp, 5.0f, 1.0f},
        {"clamp before", kInternalClamp, -5.0f, 0.0f},
        {"clamp exactly at the end", kInternalClamp, 1.0f, 1.0f},
    };
    for (const WrapCase& c : cases)
    {
        // A new curve for each row keeps the cache of the previous row from answering this one.
        AnimationCurve curve = Ramp(c.mode, c.mode);
        EXPECT_NEAR(c.expected, curve.Evaluate(c.time), 1e-5f) << c.name;
        // The same again from the cache (or the uncached path) gives the same value.
        EXPECT_NEAR(c.expected, curve.Evaluate(c.time), 1e-5f) << c.name;
        // WrapTime keeps the exact end inside the range: only Evaluate starts the next cycle there.
        if (!(c.mode == kInternalRepeat && c.time == 1.0f))
        {
            EXPECT_NEAR(c.expected, curve.EvaluateWithoutCache(c.time), 1e-5f) << c.name;
        }
    }
    EXPECT_EQ(1.0f, Ramp(kInternalRepeat, kInternalRepeat).EvaluateWithoutCache(1.0f));
}

TEST(AnimationCurve, PingPongIsUncachedAndRepeatIsCachedAcrossCycles)
{
    AnimationCurve pingPong = Ramp(kInternalPingPong, kInternalPingPong);
    EXPECT_NEAR(0.75f, pingPong.Evaluate(1.25f), 1e-5f);
    // The mirrored time runs backwards through the keys, and the cache is left unfilled for it.
    EXPECT_EQ(kInf, pingPong.GetCache().time);

    AnimationCurve repeat = Ramp(kInternalRepeat, kInternalRepeat);
    EXPECT_NEAR(0.25f, repeat.Evaluate(3.25f), 1e-5f);
    // The segment is cached in unwrapped time: 3.25 lies in the cycle that begins at 3, so the key
    // segment 0 to 1 is stored as 3 to 4. The next call, at 3.5, falls inside those bounds.
    EXPECT_FLOAT_EQ(3.0f, repeat.GetCache().time);
    EXPECT_FLOAT_EQ(4.0f, repeat.GetCache().timeEnd);
    EXPECT_NEAR(0.5f, repeat.Evaluate(3.5f), 1e-5f);

    // Clamped ends are cached as constant segments.
    AnimationCurve clamp = Ramp(kInternalClamp, kInternalClamp);
    clamp.Evaluate(2.0f);
    // After the last key the value no longer changes, so one cached segment can cover everything
    // from time 1 to infinity.
    EXPECT_EQ(1.0f, clamp.GetCache().time);
    EXPECT_EQ(kInf, clamp.GetCache().timeEnd);
    clamp.Evaluate(-2.0f);
    // Before the first key the cached segment has a finite start, here 1000 below the time asked
    // (-2 - 1000 = -1002), and ends at the first key.
    EXPECT_EQ(-1002.0f, clamp.GetCache().time);
    EXPECT_EQ(0.0f, clamp.GetCache().timeEnd);
}

TEST(AnimationCurve, InfiniteSlopeStepsInEveryEvaluator)
{
    // An infinite slope on either side of a segment makes it hold its left value. Key 0 has it
    // going out, so 0 to 1 stays at 2; key 2 has it coming in, so 1 to 2 stays at 5. Past the end,
    // 2.5 mirrors to 4 - 2.5 = 1.5, again in the second segment.
    AnimationCurve curve = MakeCurve({Key(0, 2, 0, kInf), Key(1, 5, 0, 0), Key(2, 9, kInf, 0)},
        kInternalPingPong, kInternalPingPong);
    EXPECT_EQ(2.0f, curve.Evaluate(0.5f));
    EXPECT_EQ(2.0f, curve.EvaluateClamp(0.75f));
    EXPECT_EQ(2.0f, curve.EvaluateWithoutCache(0.25f));
    EXPECT_EQ(5.0f, curve.Evaluate(1.5f));
    EXPECT_EQ(5.0f, curve.EvaluateClamp(1.5f));
    EXPECT_EQ(5.0f, curve.EvaluateWithoutCache(1.75f));
    // Through the ping-pong path (uncached) after the end.
    EXPECT_EQ(5.0f, curve.Evaluate(2.5f));

    AnimationCurveQuat q;
    KeyframeTpl<Quaternionf> a(0.0f, Quaternionf(0, 0, 0, 1));
    KeyframeTpl<Quaternionf> b(1.0f, Quaternionf(1, 0, 0, 0));
    a.outSlope.z = kInf;  // one component steps all four
    q.AddKey(a);
    q.AddKey(b);
    // The result is the left key unchanged, (0, 0, 0, 1). If only z had stepped, x and w would
    // already have moved toward the second key.
    const Quaternionf mid = q.EvaluateClamp(0.5f);
    EXPECT_EQ(0.0f, mid.x);
    EXPECT_EQ(1.0f, mid.w);

    AnimationCurveVec3 v;
    KeyframeTpl<Vector3f> c(0.0f, Vector3f(0, 0, 0));
    KeyframeTpl<Vector3f> d(1.0f, Vector3f(1, 1, 1));
    // Only y leaves the key with an infinite slope, so y holds 0 while x still runs linearly to
    // 0.5.
    c.outSlope = Vector3f(1, kInf, 1);
    d.inSlope = Vector3f(1, 0, 1);
    v.AddKey(c);
    v.AddKey(d);
    const Vector3f half = v.EvaluateClamp(0.5f);
    EXPECT_NEAR(0.5f, half.x, 1e-5f);  // the step is per component
    EXPECT_EQ(0.0f, half.y);
}

TEST(AnimationCurve, ClampEvaluationAtAndAfterTheLastKey)
{
    // EvaluateClamp ignores the repeat mode set here: at time 1 it gives the last value 1, where
    // Evaluate would begin the next cycle and give 0.
    AnimationCurve curve = Ramp(kInternalRepeat, kInternalRepeat);
    EXPECT_FLOAT_EQ(1.0f, curve.EvaluateClamp(1.0f));
    // Zero-length segment: nothing is cached for the exact end.
    EXPECT_FALSE(curve.GetClampCache().time < curve.GetClampCache().timeEnd);
    EXPECT_FLOAT_EQ(1.0f, curve.EvaluateClamp(1.5f));
    // Past the last key the clamp cache holds the open-ended constant segment.
    EXPECT_EQ(kInf, curve.GetClampCache().timeEnd);
    // The two caches are separate.
    EXPECT_NEAR(0.25f, curve.Evaluate(0.25f), 1e-5f);
    EXPECT_EQ(kInf, curve.GetClampCache().timeEnd);
}

TEST(AnimationCurve, CloseKeysUseAMinimumSpanButCoverOnlyTheRealOne)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(0.00005f, 1)});
    curve.EvaluateClamp(0.00001f);
    // The cached bounds are the real key times. An end widened to a minimum span would let the
    // segment answer for times beyond the second key.
    EXPECT_EQ(0.0f, curve.GetClampCache().time);
    EXPECT_FLOAT_EQ(0.00005f, curve.GetClampCache().timeEnd);
}

TEST(AnimationCurve, KeyEditing)
{
    AnimationCurve curve;
    // AddKey returns the index at which the key landed. The key at time 0 also gets 0, because it
    // goes in front of the key at time 1.
    EXPECT_EQ(0, curve.AddKey(Key(1, 1)));
    EXPECT_EQ(0, curve.AddKey(Key(0, 0)));
    EXPECT_EQ(2, curve.AddKey(Key(2, 4)));
    // A key at a time already taken is refused with -1 and the existing key keeps its value,
    // checked below as 1 rather than 9. A NaN time is refused too, as it has no place in the
    // order.
    EXPECT_EQ(-1, curve.AddKey(Key(1, 9)));
    EXPECT_EQ(-1, curve.AddKey(Key(kNaN, 9)));
    ASSERT_EQ(3, curve.GetKeyCount());
    EXPECT_EQ(1.0f, curve.GetKey(1).value);

    // Move an inner key to within 0.00001 of a neighbour: it keeps its time, takes the rest.
    EXPECT_EQ(1, curve.MoveKey(1, Key(1.999995f, 3, 0.5f, 0.5f)));
    // 1.999995 is only 0.000005 from the key at 2, so the time stays at 1 while value and slopes
    // are taken over.
    EXPECT_EQ(1.0f, curve.GetKey(1).time);
    EXPECT_EQ(3.0f, curve.GetKey(1).value);
    EXPECT_EQ(0.5f, curve.GetKey(1).outSlope);
    // Exactly onto the last remaining key: removed, -1.
    EXPECT_EQ(-1, curve.MoveKey(1, Key(2, 3)));
    EXPECT_EQ(2, curve.GetKeyCount());
    // A real move.
    EXPECT_EQ(1, curve.AddKey(Key(1, 1)));
    // MoveKey returns the new index: moving the last key to time -1 puts it in front of the
    // others.
    EXPECT_EQ(0, curve.MoveKey(2, Key(-1, 6)));
    EXPECT_EQ(-1.0f, curve.GetKey(0).time);

    AnimationCurve smooth;
    smooth.AddKeyAutoTangents(0, 0);
    smooth.AddKeyAutoTangents(2, 2);
    // Inserting the middle key must also refresh its neighbours. The line from 0 to 2 had slope 1,
    // but the first key now faces a slope of 4 / 1 = 4 and the last one (2 - 4) / 1 = -2.
    EXPECT_EQ(1, smooth.AddKeyAutoTangents(1, 4));
    EXPECT_FLOAT_EQ(4.0f, smooth.GetKey(0).outSlope);
    EXPECT_FLOAT_EQ(1.0f, smooth.GetKey(1).outSlope);  // (4 + (-2)) / 2
    EXPECT_FLOAT_EQ(-2.0f, smooth.GetKey(2).inSlope);
}

// Dividing the value difference 5 by a time difference of 0 would give an infinite slope, which
// the evaluators treat as a step, so zero is expected.
TEST(AnimationCurve, EndSlopesOfKeysAtEqualTimesAreZero)
{
    AnimationCurve curve;
    std::vector<Keyframe> keys = {Key(1, 0), Key(1, 5)};
    curve.Assign(keys.begin(), keys.end());
    curve.RecalculateSplineSlope(0, 0);
    curve.RecalculateSplineSlope(1, 0);
    EXPECT_EQ(0.0f, curve.GetKey(0).outSlope);
    EXPECT_EQ(0.0f, curve.GetKey(1).inSlope);
}

TEST(AnimationCurve, KeySearches)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 0), Key(2, 0), Key(3, 0), Key(4, 0), Key(5, 0)});
    // A time exactly on the first or last key belongs to no segment.
    EXPECT_EQ(-1, curve.FindSegmentIndex(0.0f));
    EXPECT_EQ(-1, curve.FindSegmentIndex(5.0f));
    EXPECT_EQ(2, curve.FindSegmentIndex(2.5f));
    // A time on an inner key belongs to the segment that ends there, so 2.0 gives segment 1 and
    // not 2.
    EXPECT_EQ(1, curve.FindSegmentIndex(2.0f));
    // The first argument is the index where the search starts; it affects the way to the result,
    // not the result.
    EXPECT_EQ(3, curve.FindIndex(1, 3.5f));   // probed forward
    EXPECT_EQ(1, curve.FindIndex(4, 1.5f));   // probed backward
    EXPECT_EQ(4, curve.FindIndex(0, 4.5f));   // beyond the probes: bisection
    // A start of -1 is accepted. Stopping at n - 2 = 4 keeps index + 1 a valid key for the caller.
    EXPECT_EQ(4, curve.FindIndex(-1, 9.0f));  // limited to n - 2
    EXPECT_EQ(2, curve.NearestKeyIndex(2.4f));
    EXPECT_EQ(2, curve.NearestKeyIndex(2.5f));  // a tie goes to the earlier key
    EXPECT_EQ(5, curve.NearestKeyIndex(8.0f));
}

TEST(AnimationCurve, WrapModeAccessors)
{
    AnimationCurve curve;
    // Each row holds the number set and the number read back: 2, 4 and 8 come back unchanged,
    // while 0, 1 and the unknown 99 all read back as 8.
    const int table[][2] = {{0, 8}, {1, 8}, {2, 2}, {4, 4}, {8, 8}, {99, 8}};
    for (const auto& row : table)
    {
        curve.SetPreInfinity(row[0]);
        curve.SetPostInfinity(row[0]);
        EXPECT_EQ(row[1], curve.GetPreInfinity()) << row[0];
        EXPECT_EQ(row[1], curve.GetPostInfinity()) << row[0];
    }
}

TEST(AnimationCurve, QuaternionContinuityAndLoopKeys)
{
    const Quaternionf q(0.0f, 0.6f, 0.0f, 0.8f);
    AnimationCurveQuat curve;
    curve.AddKey(KeyframeTpl<Quaternionf>(0.0f, q));
    curve.AddKey(KeyframeTpl<Quaternionf>(1.0f, -q));
    curve.AddKey(KeyframeTpl<Quaternionf>(2.0f, q));
    // q and -q describe the same rotation, but interpolating between them would pass through zero.
    // The middle key is negated to match the first, and the third then already agrees with it.
    curve.EnsureQuaternionContinuity();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(q, curve.GetKey(i).value) << i;

    AnimationCurveQuat loop;
    loop.AddKey(KeyframeTpl<Quaternionf>(0.0f, q));
    // The product is (0, 0.6, 0, 0.8), so this key equals q as well, and the key added at time 2
    // must carry the same value.
    loop.AddKey(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(0, -0.6f, 0, -0.8f) * -1.0f));
    loop.AddLoopKey(2.0f);
    ASSERT_EQ(3, loop.GetKeyCount());
    EXPECT_EQ(q, loop.GetKey(2).value);
}

TEST(AnimationCurve, HostileKeysNeverLeaveTheKeys)
{
    // Out of order, equal times and NaN times, taken as stored.
    const std::vector<std::vector<Keyframe>> hostile = {
        {Key(3, 1), Key(1, 2), Key(2, 3)},
        {Key(1, 1), Key(1, 2), Key(1, 3)},
        {Key(kNaN, 1), Key(0, 2), Key(kNaN, 3)},
        {Key(0, 1), Key(kNaN, 2)},
    };
    const float times[] = {-100.0f, -1.0f, 0.0f, 0.5f, 1.0f, 1.5f, 2.5f, 3.0f, 50.0f, kNaN, kInf, -kInf};
    for (const auto& keys : hostile)
    {
        for (int mode : {kInternalPingPong, kInternalRepeat, kInternalClamp})
        {
            AnimationCurve curve;
            curve.Assign(keys.begin(), keys.end());
            curve.SetPreInfinityInternal(mode);
            curve.SetPostInfinityInternal(mode);
            // One curve serves all the times in turn, so each call also meets whatever the earlier
            // times left in its caches.
            for (float t : times)
            {
                curve.Evaluate(t);
                curve.EvaluateClamp(t);
                curve.EvaluateWithoutCache(t);
                curve.WrapTime(t);
                curve.FindSegmentIndex(t);
                curve.NearestKeyIndex(t);
                const int index = curve.FindIndex(1, t);
                // Most results above are discarded, since those calls only have to return. The
                // index is checked because a caller would use it to read a key.
                EXPECT_GE(index, 0);
                EXPECT_LT(index, curve.GetKeyCount());
            }
        }
    }
}

TEST(AnimationCurve, NaNTimeGivesTheFirstValueAndZeroLengthRangesWrapToTheStart)
{
    AnimationCurve curve = Ramp(kInternalRepeat, kInternalRepeat);
    EXPECT_EQ(0.0f, curve.Evaluate(kNaN));
    // A NaN time must not be cached: comparisons with NaN are false, so its bounds could not be
    // tested against later times.
    EXPECT_EQ(kInf, curve.GetCache().time);
    EXPECT_EQ(0.0f, curve.EvaluateClamp(kNaN));
    EXPECT_EQ(kInf, curve.GetClampCache().time);

    for (int mode : {kInternalPingPong, kInternalRepeat})
    {
        AnimationCurve flat;
        std::vector<Keyframe> keys = {Key(2, 4), Key(2, 6)};
        flat.Assign(keys.begin(), keys.end());
        flat.SetPreInfinityInternal(mode);
        flat.SetPostInfinityInternal(mode);
        // The range runs from 2 to 2. A remainder by its zero length would be NaN, so the start of
        // the range is returned instead.
        EXPECT_EQ(2.0f, flat.WrapTime(7.0f));
        EXPECT_FALSE(std::isnan(flat.Evaluate(7.0f)));
        EXPECT_FALSE(std::isnan(flat.Evaluate(-7.0f)));
        // Infinity has no remainder either and wraps to the ramp's start: 0 + 2 = 2.
        EXPECT_EQ(2.0f, Ramp(mode, mode).WrapTime(kInf) + 2.0f);
    }
}

TEST(AnimationCurve, SortKeepsEqualTimesAndPutsNaNLast)
{
    AnimationCurve curve;
    // NaN compares false with everything, so a plain less-than on times is not a valid ordering
    // for a sort. The two keys at time 1 must both survive.
    std::vector<Keyframe> keys = {Key(kNaN, 0), Key(2, 1), Key(1, 2), Key(1, 3)};
    curve.Assign(keys.begin(), keys.end());
    curve.Sort();
    ASSERT_EQ(4, curve.GetKeyCount());
    EXPECT_EQ(1.0f, curve.GetKey(0).time);
    EXPECT_EQ(1.0f, curve.GetKey(1).time);
    EXPECT_EQ(2.0f, curve.GetKey(2).time);
    EXPECT_TRUE(std::isnan(curve.GetKey(3).time));
}

TEST(AnimationCurve, StoredFormRoundTripsAsRawKeyBlocks)
{
    AnimationCurve curve = MakeCurve({Key(0, 1, 2, 3), Key(1, 4, 5, 6)}, kInternalRepeat, kInternalPingPong);
    dynamic_array<UInt8> buffer = WriteToBuffer(curve);
    // A four-byte count, two keys of four floats (16 bytes each) and two four-byte modes make 44
    // bytes.
    ASSERT_EQ(4u + 2 * 16 + 4 + 4, buffer.size());

    AnimationCurve read;
    EXPECT_EQ(buffer.size(), ReadFromBuffer(read, buffer));
    ASSERT_EQ(2, read.GetKeyCount());
    EXPECT_EQ(6.0f, read.GetKey(1).outSlope);
    EXPECT_EQ(kInternalRepeat, read.GetPreInfinityInternal());
    EXPECT_EQ(kInternalPingPong, read.GetPostInfinityInternal());

    // A count larger than the bytes can hold reads nothing and allocates nothing.
    buffer[0] = 0xFF;
    buffer[1] = 0xFF;
    buffer[2] = 0xFF;
    buffer[3] = 0x0F;
    LogCapture log;
    AnimationCurve corrupt;
    ReadFromBuffer(corrupt, buffer);
    EXPECT_EQ(0, corrupt.GetKeyCount());
    EXPECT_EQ(1u, log.CountContaining("corrupted"));
}

TEST(AnimationCurve, TypeTreeNamesTheKeyFields)
{
    AnimationCurveVec3 curve;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &curve, sizeof(curve));
    transfer.BeginTransfer("Base", "AnimationCurve", reinterpret_cast<char*>(&curve), 0);
    curve.Transfer(transfer);
    transfer.EndTransfer();
    // The explicit return type keeps this a reference into the tree; without it the lambda would
    // copy the node. The index must be below the number of children, hence the size assertions
    // before deeper steps.
    auto child = [](const TypeTree& node, int index) -> const TypeTree& { return *std::next(node.m_Children.begin(), index); };
    ASSERT_EQ(3u, tree.m_Children.size());
    EXPECT_EQ("m_Curve", std::string(child(tree, 0).m_Name.View()));
    EXPECT_EQ("vector", std::string(child(tree, 0).m_Type.View()));
    EXPECT_EQ(2, tree.m_Version);
    // The path leads from m_Curve to its first child and then to that node's second child, which
    // describes one key.
    const TypeTree& key = child(child(child(tree, 0), 0), 1);
    EXPECT_EQ("Keyframe", std::string(key.m_Type.View()));
    ASSERT_EQ(4u, key.m_Children.size());
    EXPECT_EQ("Vector3f", std::string(child(key, 1).m_Type.View()));
    EXPECT_EQ("m_PostInfinity", std::string(child(tree, 2).m_Name.View()));
}
