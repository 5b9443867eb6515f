/*
 * Checks cutting a time range out of a curve, interpolating a single key, and merging scalar
 * curves into the components of vector and quaternion curves. Linear supplies most of the source
 * curves, with slopes computed from the points, so expected values follow by simple proportion.
 * The merge test builds on its own results: the second merge into a curve has to fit the keys left
 * by the first.
 */
#include "Runtime/Animation/AnimationCurveUtility.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The slopes are computed in a second pass because each depends on the neighbouring keys, which
// must all be present. The curve is straight only if the points lie on one line.
AnimationCurve Linear(std::initializer_list<std::pair<float, float>> points)
{
    AnimationCurve curve;
    for (const auto& p : points)
        curve.AddKey(Keyframe(p.first, p.second));
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        curve.RecalculateSplineSlope(i, 0.0f);
    return curve;
}
}

TEST(CurveRange, CopyCurveRangeTable)
{
    const AnimationCurve src = Linear({{0, 0}, {1, 10}, {2, 20}, {3, 30}});
    struct Row
    {
        const char* name;
        float begin, end;
        bool copied;
        std::vector<float> times;
    };
    // Copied keys are shifted by -begin. For 0.5 to 2.5, the inner keys 1 and 2 move to 0.5 and
    // 1.5, and interpolated keys are added at 0 and 2. For 1.0005, the key at 1 is used as it is
    // and lands at 1 - 1.0005 = -0.0005.
    const Row rows[] = {
        {"begin before the first key keeps the first key at first - begin", -1.0f, 2.0f, true, {1, 2, 3}},
        {"both ends beyond the last key copy nothing", 4.0f, 5.0f, false, {}},
        {"ends between keys are interpolated", 0.5f, 2.5f, true, {0, 0.5f, 1.5f, 2}},
        {"an end within 0.001 of a key takes that key", 1.0005f, 3.0f, true, {-0.0005f, 0.9995f, 1.9995f}},
    };
    for (const Row& row : rows)
    {
        // The value 99 does not occur in the source, so it shows whether the destination was
        // overwritten.
        AnimationCurve dst = Linear({{0, 99}, {1, 99}});
        EXPECT_EQ(row.copied, CopyCurveRange(src, dst, row.begin, row.end)) << row.name;
        if (!row.copied)
        {
            EXPECT_EQ(99.0f, dst.GetKey(0).value) << row.name;  // untouched
            continue;
        }
        // This has to stop the test on a mismatch, as the loop below indexes row.times by key.
        ASSERT_EQ(int(row.times.size()), dst.GetKeyCount()) << row.name;
        for (int i = 0; i < dst.GetKeyCount(); ++i)
            EXPECT_NEAR(row.times[std::size_t(i)], dst.GetKey(i).time, 1e-5f) << row.name << " key " << i;
    }

    AnimationCurve dst;
    ASSERT_TRUE(CopyCurveRange(src, dst, 0.5f, 2.5f));
    // The source value is ten times its time, so the ends at 0.5 and 2.5 have the values 5 and 25.
    EXPECT_NEAR(5.0f, dst.GetKey(0).value, 1e-4f);
    EXPECT_EQ(dst.GetKey(0).inSlope, dst.GetKey(0).outSlope);
    EXPECT_NEAR(25.0f, dst.GetKey(3).value, 1e-4f);
}

TEST(CurveRange, InterpolateKeyframeJustOutsideTheSegment)
{
    Keyframe a(0.0f, 0.0f);
    a.outSlope = 1.0f;
    Keyframe b(1.0f, 1.0f);
    b.inSlope = 1.0f;
    // This close to the segment the line is still extended: value -0.000005 with slope 1. At
    // -0.00002 the result is a zero key that keeps only the time asked for.
    const Keyframe inside = InterpolateKeyframe(a, b, -0.000005f);
    EXPECT_NEAR(-0.000005f, inside.value, 1e-7f);
    EXPECT_FLOAT_EQ(1.0f, inside.outSlope);
    const Keyframe outside = InterpolateKeyframe(a, b, -0.00002f);
    EXPECT_EQ(0.0f, outside.value);
    EXPECT_EQ(0.0f, outside.outSlope);
    EXPECT_EQ(-0.00002f, outside.time);

    // A zero-length segment gives the documented large slope.
    Keyframe c(1.0f, 0.0f);
    Keyframe d(1.0f, 1.0f);
    EXPECT_EQ(5729578.0f, InterpolateKeyframe(c, d, 1.0f).outSlope);
}

TEST(CurveRange, MergeYThenASingleKeyX)
{
    AnimationCurveVec3 position;
    // The keys are created by this merge, so x and z start at 0. The y slope is (4 - 2) / 1 = 2.
    MergeComponentCurve(Linear({{0, 2}, {1, 4}}), 1, position);
    ASSERT_EQ(2, position.GetKeyCount());
    EXPECT_EQ(Vector3f(0, 2, 0), position.GetKey(0).value);
    EXPECT_EQ(Vector3f(0, 4, 0), position.GetKey(1).value);
    EXPECT_FLOAT_EQ(2.0f, position.GetKey(0).outSlope.y);

    AnimationCurve single;
    single.AddKey(Keyframe(0.5f, 7.0f));
    // A curve with one key is a constant, so x becomes 7 with zero slope on all keys. Its time 0.5
    // also adds a key, where y is interpolated halfway between 2 and 4, giving 3.
    MergeComponentCurve(single, 0, position);
    ASSERT_EQ(3, position.GetKeyCount());
    EXPECT_EQ(0.5f, position.GetKey(1).time);
    EXPECT_NEAR(3.0f, position.GetKey(1).value.y, 1e-5f);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(7.0f, position.GetKey(i).value.x) << i;
        EXPECT_EQ(0.0f, position.GetKey(i).outSlope.x) << i;
        EXPECT_EQ(0.0f, position.GetKey(i).value.z) << i;
    }

    AnimationCurveQuat rotation;
    MergeComponentCurve(Linear({{0, 1}, {1, 1}}), 3, rotation);
    // Had this curve been merged, its key at time 2 would have raised the count to three.
    MergeComponentCurve(Linear({{0, 0}, {2, 0}}), 9, rotation);  // no such component: ignored
    ASSERT_EQ(2, rotation.GetKeyCount());
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), rotation.GetKey(1).value);
}
