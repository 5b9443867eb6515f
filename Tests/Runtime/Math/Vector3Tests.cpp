/*
 * Checks the vector helpers for normalising, stepping and turning, mostly at their edges: zero or
 * tiny input, huge components, steps that would overshoot, and parallel or opposite directions.
 * Expected values are worked out by hand, and the tests are independent of each other.
 */
#include "Runtime/Math/Vector3.h"

#include <cmath>

#include <gtest/gtest.h>
#include "Tests/Common/NearMatchers.h"

TEST(Vector3, NormalizeSafeGuardsShortVectors)
{
    // A length of 0.000005 is too short to normalise, so the fallback is returned: zero unless the
    // caller passes one.
    EXPECT_EQ(Vector3f(0, 0, 0), NormalizeSafe(Vector3f(0, 0, 0.000005f)));
    EXPECT_EQ(Vector3f(0, 1, 0), NormalizeSafe(Vector3f(0, 0, 0), Vector3f::yAxis));
    EXPECT_EQ(Vector3f(0, 0, 1), NormalizeSafe(Vector3f(0, 0, 3)));
    EXPECT_EQ(Vector3f(-3, 6, -3), Cross(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
}

TEST(Vector3, NormalizeByLargestComponent)
{
    struct Case
    {
        Vector3f v;
        Vector3f expected;
        float reciprocalLength;
    };
    // In the last row the squared length, 2.5e61, would exceed the float range. Dividing by 4e30
    // first gives (0.75, 1), whose length is 1.25, and so a reciprocal of 1 / 5e30 = 2e-31.
    const Case cases[] = {
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0), 0.0f},
        {Vector3f(0.000001f, 3, -4), Vector3f(0, 0.6f, -0.8f), 0.2f},    // tiny x counts as zero
        {Vector3f(-2, 0, 0), Vector3f(-1, 0, 0), 0.5f},
        {Vector3f(3e30f, 4e30f, 0), Vector3f(0.6f, 0.8f, 0), 2e-31f},     // no overflow
    };
    for (const Case& c : cases)
    {
        float reciprocal = -1.0f;
        const Vector3f n = NormalizeByLargestComponent(c.v, reciprocal);
        ExpectVector3Near(c.expected, n, 1e-6f);
        EXPECT_FLOAT_EQ(c.reciprocalLength, reciprocal);
    }
    // A zero vector reports 1 as its largest component, not 0, along with a scale of 0.
    float scale, largest;
    NormalizeByLargestComponent(Vector3f(0, 0, 0), scale, largest);
    EXPECT_EQ(0.0f, scale);
    EXPECT_EQ(1.0f, largest);
}

TEST(Vector3, MoveTowards)
{
    // The target is 5 away: a step of 6 stops on it without overshooting, and a step of 1 covers a
    // fifth of the way.
    const Vector3f target(3, 4, 0);
    EXPECT_EQ(target, MoveTowards(Vector3f::zero, target, 6.0f));
    ExpectVector3Near(Vector3f(0.6f, 0.8f, 0), MoveTowards(Vector3f::zero, target, 1.0f));
    EXPECT_EQ(Vector3f(1, 1, 1), MoveTowards(Vector3f(1, 1, 1), Vector3f(1, 1, 1.000001f), 0.0f));
}

TEST(Vector3, RotateTowards)
{
    // Opposite vectors turn about the perpendicular of the current direction, (0, 1, 0) here.
    for (float maxMagnitude : {0.5f, 3.0f})
    {
        // Length grows from 1 towards 2 by at most maxMagnitude: 0.5 gives 1.5, and 3 stops at 2.
        // A quarter turn about y takes x to -z.
        const Vector3f r = RotateTowards(Vector3f(1, 0, 0), Vector3f(-2, 0, 0), kHalfPI, maxMagnitude);
        ExpectVector3Near(Vector3f(0, 0, -(1.0f + std::fmin(1.0f, maxMagnitude))), r);
    }
    // The angle is limited; so is the change of length.
    ExpectVector3Near(Vector3f(std::cos(0.1f), std::sin(0.1f), 0) * 1.5f,
               RotateTowards(Vector3f(1, 0, 0), Vector3f(0, 3, 0), 0.1f, 0.5f));
    // Within reach: the target itself.
    ExpectVector3Near(Vector3f(0, 3, 0), RotateTowards(Vector3f(1, 0, 0), Vector3f(0, 3, 0), 2.0f, 5.0f));
    // Short vectors and parallel ones move straight.
    EXPECT_EQ(MoveTowards(Vector3f::zero, Vector3f(0, 5, 0), 1.0f), RotateTowards(Vector3f::zero, Vector3f(0, 5, 0), 1.0f, 1.0f));
    EXPECT_EQ(Vector3f(0, 3, 0), RotateTowards(Vector3f(0, 2, 0), Vector3f(0, 5, 0), 1.0f, 1.0f));
}

TEST(Vector3, PerpendicularUnitVector)
{
    // The signs are pinned because RotateTowards turns opposite vectors about this axis.
    EXPECT_EQ(Vector3f(0, 1, 0), PerpendicularUnitVector(Vector3f(1, 0, 0)));
    EXPECT_EQ(Vector3f(0, -1, 0), PerpendicularUnitVector(Vector3f(0, 0, 1)));
    const Vector3f n = Normalize(Vector3f(0.3f, -0.4f, 0.8f));
    const Vector3f p = PerpendicularUnitVector(n);
    EXPECT_NEAR(0.0f, Dot(n, p), 1e-6f);
    EXPECT_NEAR(1.0f, Magnitude(p), 1e-6f);
}
