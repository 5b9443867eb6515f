/*
 * Checks the transform arithmetic: composition, its inverse, two-input and accumulating blends,
 * and weighting toward the identity. Expected values are worked out by hand from simple axis
 * rotations, or found by undoing an operation. Rotations are compared with SameRotation where
 * either sign of the quaternion is right. An accumulating blend has to run as begin, one add per
 * input, then end with the sum of the weights.
 */
#include "PosarinTestUtility.h"

using namespace posarin;
using namespace posarin_test;

namespace
{
// Normalises the rotation, so the tables below can list quaternions of any nonzero length.
xform MakeX(float4 t, float4 q, float4 s) { return xform(t, quatNormalize(q), s); }
}

TEST(PosarinXform, MulScalesTranslationBeforeRotating)
{
    const xform a(float4(1, 0, 0, 0), AxisAngle(0, 0, 1, 90), float4(2, 2, 2, 1));
    xform b;
    b.t = float4(1, 0, 0, 0);
    const xform r = xformMul(a, b);
    // (1, 0, 0) scaled to (2, 0, 0), turned to (0, 2, 0), moved by a.t.
    EXPECT_TRUE(Near4(r.t, float4(1, 2, 0, 0)));
    EXPECT_TRUE(Near4(r.s, float4(2, 2, 2, 1)));
    EXPECT_EQ(r.t.w, 0.f);
}

TEST(PosarinXform, InvMulUndoesMulAlsoWithNonUniformScale)
{
    const xform cases[][2] = {
        {MakeX(float4(1, 2, 3, 0), float4(0.2f, 0.4f, -0.1f, 0.9f), float4(1, 1, 1, 1)),
            MakeX(float4(-1, 0.5f, 2, 0), float4(0.7f, 0, 0.1f, 0.7f), float4(1, 1, 1, 1))},
        {MakeX(float4(0.5f, -2, 1, 0), float4(-0.3f, 0.5f, 0.2f, 0.8f), float4(2, 0.5f, 3, 1)),
            MakeX(float4(1, 1, -1, 0), float4(0.1f, 0.9f, -0.3f, 0.2f), float4(0.7f, 1.5f, 2, 1))},
        {MakeX(float4(0, 0, 0, 0), float4(0, 0, 0.9f, 0.3f), float4(-1, 2, 0.25f, 1)),
            MakeX(float4(3, -4, 5, 0), float4(0.5f, 0.5f, 0.5f, 0.5f), float4(-2, 1, 1, 1))},
    };
    for (const auto& c : cases)
    {
        // Multiplying by the first transform and then by its inverse must give back the second,
        // also with unequal and negative scales.
        const xform back = xformInvMul(c[0], xformMul(c[0], c[1]));
        EXPECT_TRUE(NearXform(back, c[1], 2e-5f));
    }
}

TEST(PosarinXform, BlendEndsAndShortArc)
{
    const xform a = MakeX(float4(1, 2, 3, 0), AxisAngle(0, 1, 0, 30), float4(1, 2, 1, 1));
    xform b = MakeX(float4(-1, 0, 5, 0), AxisAngle(0, 1, 0, 70), float4(3, 1, 1, 1));
    EXPECT_TRUE(NearXform(xformBlend(a, b, 0), a));
    EXPECT_TRUE(NearXform(xformBlend(a, b, 1), b));

    // b's rotation stored in the other hemisphere: the blend still takes the 40-degree arc.
    b.q = -b.q;
    // Halfway between 30 and 70 degrees is 50. Since q and -q are the same rotation, the flipped
    // sign must not send the blend the long way round.
    const xform half = xformBlend(a, b, 0.5f);
    EXPECT_TRUE(SameRotation(half.q, AxisAngle(0, 1, 0, 50), 1e-4f));
    EXPECT_TRUE(Near4(half.t, float4(0, 1, 4, 0)));
}

TEST(PosarinXform, BlendScaleSignFollowsTheNearerInput)
{
    xform a, b;
    a.s = float4(-2, 1, 1, 1);
    b.s = float4(2, 1, 1, 1);
    // At 0.4 the first input is nearer, so the sign is negative and the size stays 2. A plain
    // linear blend would give -2 x 0.6 + 2 x 0.4 = -0.4.
    EXPECT_NEAR(xformBlend(a, b, 0.4f).s.x, -2.f, 1e-5f);
    EXPECT_NEAR(xformBlend(a, b, 0.6f).s.x, 2.f, 1e-5f);
}

TEST(PosarinXform, QuatWeight)
{
    // The identity has no angle to scale, so even a weight above 1 leaves it unchanged.
    for (float w : {0.f, 0.3f, 1.f, 2.5f})
        EXPECT_TRUE(Near4(quatWeight(quatIdentity(), w), quatIdentity()));
    const float4 q = AxisAngle(1, 2, 3, 80);
    EXPECT_TRUE(Near4(quatWeight(q, 0), quatIdentity()));
    EXPECT_TRUE(Near4(quatWeight(q, 1), q));
}

TEST(PosarinXform, WeightKeepsScaleSigns)
{
    const xform x(float4(2, 4, 6, 0), AxisAngle(0, 0, 1, 60), float4(-4, 9, 1, 1));
    const xform none = xformWeight(x, 0);
    EXPECT_TRUE(Near4(none.t, float4(0, 0, 0, 0)));
    EXPECT_TRUE(Near4(none.q, quatIdentity()));
    EXPECT_TRUE(Near4(none.s, float4(-1, 1, 1, 1)));
    const xform half = xformWeight(x, 0.5f);
    // Scale is weighted as a power of its size with the sign kept: -4 at 0.5 gives -2, and 9 gives
    // 3. At weight 0 the size is 1, so -4 ends as -1.
    EXPECT_TRUE(Near4(half.s, float4(-2, 3, 1, 1)));
    EXPECT_TRUE(Near4(half.t, float4(1, 2, 3, 0)));
}

TEST(PosarinXform, AccumulatingBlendGivesTheMissingWeightToTheIdentity)
{
    const xform a(float4(1, 0, 0, 0), AxisAngle(0, 0, 1, 90), float4(2, 1, 1, 1));
    // One input of weight 0.5: half its translation and a rotation halfway to the identity.
    xform sum = xformBlendBegin();
    // The input adds 0.5, and the end step gives the other 0.5 to the identity. The scale of 2
    // becomes 2 to the power 0.5, the square root of 2.
    xformBlendAdd(sum, a, 0.5f);
    xformBlendEnd(sum, 0.5f);
    EXPECT_TRUE(Near4(sum.t, float4(0.5f, 0, 0, 0)));
    EXPECT_TRUE(SameRotation(sum.q, AxisAngle(0, 0, 1, 45), 1e-5f));
    EXPECT_NEAR(sum.s.x, std::sqrt(2.f), 1e-5f);

    // Weights summing above 1 add nothing to w; a sign-flipped input still adds on the same side.
    xform b = a;
    b.q = -b.q;
    xform over = xformBlendBegin();
    xformBlendAdd(over, a, 0.7f);
    xformBlendAdd(over, b, 0.6f);
    xformBlendEnd(over, 1.3f);
    EXPECT_TRUE(SameRotation(over.q, a.q));
}

TEST(PosarinXform, ResultsAreExactlyReproducible)
{
    // Exact square root and division: the same inputs always give the same bits.
    const float4 q = float4(0.3f, -0.2f, 0.9f, 0.25f);
    const float4 n = quatNormalize(q);
    // Compared bit for bit on purpose of reproducibility: an approximate reciprocal square root
    // would pass a tolerance but not this line.
    EXPECT_EQ(n.x, q.x * (1.f / std::sqrt(dot4(q, q))));
    EXPECT_NEAR(dot4(n, n), 1.f, 1e-6f);
}
