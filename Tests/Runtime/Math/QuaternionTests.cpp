/*
 * Checks quaternion arithmetic and its conversions to and from matrices and Euler angles, with
 * angles in radians. Most expectations come from a second route to the same rotation: nested
 * rotations against a product, matrices built from single-axis turns against a converted
 * quaternion, or a round trip back to the starting value. One helper compares quaternions up to
 * sign, since q and -q rotate alike, and the other builds the Euler reference matrix. The tests
 * share no state, and the random ones use fixed seeds.
 */
#include "Runtime/Math/Quaternion.h"

#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Runtime/Math/MathTestUtility.h"
#include "Tests/Common/NearMatchers.h"

namespace
{
// Same rotation: q or -q.
void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual, float tolerance = 1e-5f)
{
    // For unit quaternions the absolute dot product is the cosine of half the angle between the
    // two rotations. That cosine is flat near 1, so the default 1e-5 still admits a difference of
    // about 0.009 radians.
    EXPECT_NEAR(1.0f, std::fabs(Dot(expected, actual)), tolerance)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w << ")";
}

// Builds the reference from three single-axis matrices, without going through a quaternion. The
// rightmost factor reaches the vector first, so the turns are applied z, then x, then y.
Matrix3x3f EulerMatrix(const Vector3f& e)
{
    Matrix3x3f ry, rx, rz;
    ry.SetAxisAngle(Vector3f::yAxis, e.y);
    rx.SetAxisAngle(Vector3f::xAxis, e.x);
    rz.SetAxisAngle(Vector3f::zAxis, e.z);
    return ry * rx * rz;
}
} // namespace

TEST(Quaternion, ProductAppliesTheRightFactorFirst)
{
    const Quaternionf aboutX = AxisAngleToQuaternion(Vector3f::xAxis, kHalfPI);
    const Quaternionf aboutZ = AxisAngleToQuaternion(Vector3f::zAxis, kHalfPI);
    // z first takes x to y, then x takes y to z.
    ExpectVector3Near(Vector3f(0, 0, 1), RotateVectorByQuat(aboutX * aboutZ, Vector3f::xAxis));
    // The other order leaves x on the x axis, then turns it to y.
    ExpectVector3Near(Vector3f(0, 1, 0), RotateVectorByQuat(aboutZ * aboutX, Vector3f::xAxis));

    MathTest::Random random(31);
    for (int i = 0; i < 10; ++i)
    {
        // Normalising turns four arbitrary numbers into a rotation; the matrix comparisons below
        // hold for unit quaternions.
        const Quaternionf a = Normalize(Quaternionf(random.Range(-1, 1), random.Range(-1, 1), random.Range(-1, 1), random.Range(-1, 1)));
        const Quaternionf b = Normalize(Quaternionf(random.Range(-1, 1), random.Range(-1, 1), random.Range(-1, 1), random.Range(-1, 1)));
        const Vector3f v(random.Range(-5, 5), random.Range(-5, 5), random.Range(-5, 5));
        ExpectVector3Near(RotateVectorByQuat(a, RotateVectorByQuat(b, v)), RotateVectorByQuat(a * b, v), 1e-4f);
        // The matrix of a product is the product of the matrices.
        Matrix3x3f ma, mb, mab;
        QuaternionToMatrix(a, ma);
        QuaternionToMatrix(b, mb);
        QuaternionToMatrix(a * b, mab);
        const Matrix3x3f product = ma * mb;
        for (int e = 0; e < 9; ++e)
            EXPECT_NEAR(product[e], mab[e], 1e-5f);
        // The tolerance is wider than for matrix elements because v can be more than 8 units long,
        // and rounding error grows with it.
        ExpectVector3Near(ma.MultiplyVector3(v), RotateVectorByQuat(a, v), 1e-4f);
    }
}

TEST(Quaternion, EulerAnglesApplyZThenXThenY)
{
    // Quarter turns: z takes x to y, x takes y to z, y takes z back to x.
    const Quaternionf q = EulerToQuaternion(Vector3f(kHalfPI, kHalfPI, kHalfPI));
    // The order matters here: turning about y, then x, then z would send x to -z, then to y, and
    // finish at -x.
    ExpectVector3Near(Vector3f(1, 0, 0), RotateVectorByQuat(q, Vector3f::xAxis));

    // Three unequal angles, one of them negative, make a swapped axis or a lost sign show up in
    // the matrix.
    const Vector3f e(0.3f, -1.1f, 2.0f);
    Matrix3x3f m;
    QuaternionToMatrix(EulerToQuaternion(e), m);
    const Matrix3x3f expected = EulerMatrix(e);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(expected[i], m[i], 1e-5f);
}

TEST(Quaternion, MatrixToEulerWrapsAndReportsGimbalLock)
{
    struct Case
    {
        Matrix3x3f m;
        Vector3f euler;
        // The expected return value. False marks gimbal lock, where the angles are still written
        // and still compared.
        bool ok;
    };
    Matrix3x3f small, larger;
    // These two angles lie on either side of the wrapping margin: -0.00005 stays negative, while
    // -0.0002 becomes about 6.282985.
    small.SetAxisAngle(Vector3f::zAxis, -0.00005f);
    larger.SetAxisAngle(Vector3f::zAxis, -0.0002f);
    // At lock m12 is minus the sine of x. With m12 = 1, x is -pi/2, which wraps to 3pi/2 =
    // 4.712389; with m12 = -1 it is pi/2 and needs no wrap.
    const Case cases[] = {
        {Matrix3x3f::identity, Vector3f(0, 0, 0), true},
        {small, Vector3f(0, 0, -0.00005f), true},                  // within the margin: not wrapped
        {larger, Vector3f(0, 0, kTwoPI - 0.0002f), true},         // wrapped once
        {Matrix3x3f(1, 0, 0, 0, 0, 1, 0, -1, 0), Vector3f(4.712389f, 0, 0), false},    // m12 = 1
        {Matrix3x3f(1, 0, 0, 0, 0, -1, 0, 1, 0), Vector3f(kHalfPI, 0, 0), false},      // m12 = -1
    };
    for (const Case& c : cases)
    {
        Vector3f euler;
        EXPECT_EQ(c.ok, MatrixToEuler(c.m, euler));
        ExpectVector3Near(c.euler, euler, 1e-6f);
    }
    // Starting from nines proves that the zeros are written by the call and were not there before.
    Vector3f identityEuler(9, 9, 9);
    EXPECT_TRUE(MatrixToEuler(Matrix3x3f::identity, identityEuler));
    EXPECT_EQ(Vector3f(0, 0, 0), identityEuler);
}

TEST(Quaternion, EulerRoundTrip)
{
    MathTest::Random random(32);
    // About 1.516 radians, which keeps the sine of x near 0.9985 at most, short of the gimbal-lock
    // range in which the call would return false.
    const float xLimit = std::asin(0.999f) - 0.01f;
    for (int i = 0; i < 50; ++i)
    {
        // Limits of 3.1 keep y and z inside half a turn either way, so one set of angles is
        // expected back.
        const Vector3f e(random.Range(-xLimit, xLimit), random.Range(-3.1f, 3.1f), random.Range(-3.1f, 3.1f));
        Vector3f back;
        EXPECT_TRUE(QuaternionToEuler(EulerToQuaternion(e), back));
        // Angles come back wrapped into the positive turn, so the expectation is shifted the same
        // way: -1.0 becomes about 5.283185, while values from -0.0001 up stay as they are.
        Vector3f expected = e;
        for (int k = 0; k < 3; ++k)
            if (expected[k] < -0.0001f)
                expected[k] += kTwoPI;
        ExpectVector3Near(expected, back, 1e-4f);
    }
}

TEST(Quaternion, MatrixToQuaternionOnEveryBranch)
{
    // Small rotations take the trace branch; half turns about x, y and z pick each diagonal element.
    const Quaternionf cases[] = {
        AxisAngleToQuaternion(Normalize(Vector3f(1, 2, 3)), 0.4f),
        AxisAngleToQuaternion(Vector3f::xAxis, 3.0f),
        AxisAngleToQuaternion(Vector3f::yAxis, 3.0f),
        AxisAngleToQuaternion(Vector3f::zAxis, 3.0f),
        Quaternionf(1, 0, 0, 0),
    };
    // The trace of a rotation matrix is 1 + 2cos(angle): 0.4 radians gives about 2.84, 3.0 gives
    // about -0.98. With a negative trace the largest diagonal element belongs to the turning axis.
    for (const Quaternionf& q : cases)
    {
        Matrix3x3f m;
        QuaternionToMatrix(q, m);
        const Quaternionf back = MatrixToQuaternion(m);
        ExpectSameRotation(q, back);
        // Unit length is checked apart from the rotation and more tightly.
        EXPECT_NEAR(1.0f, Magnitude(back), 1e-6f);
    }
}

// Going to -b without flipping its sign would take the long way round: a quarter of the path would
// then be 67.5 degrees in the opposite direction, not the expected 22.5.
TEST(Quaternion, SlerpTakesTheShorterArc)
{
    const Quaternionf a = Quaternionf::identity();
    const Quaternionf b = AxisAngleToQuaternion(Vector3f::zAxis, kHalfPI);
    ExpectSameRotation(AxisAngleToQuaternion(Vector3f::zAxis, kHalfPI * 0.5f), Slerp(a, b, 0.5f));
    ExpectSameRotation(b, Slerp(a, b, 1.0f));
    ExpectSameRotation(a, Slerp(a, b, 0.0f));
    // Negated target: same rotation, same result.
    ExpectSameRotation(AxisAngleToQuaternion(Vector3f::zAxis, kHalfPI * 0.25f), Slerp(a, -b, 0.25f));

    // q and -q are the same rotation: the result is q at any t (normalised-linear branch).
    const Quaternionf q(0.0f, 0.6f, 0.0f, 0.8f);
    for (float t : {0.0f, 0.3f, 1.0f})
    {
        // Components are compared directly, so a result of -q fails here although it is the same
        // rotation. Even at t = 1, where the target is -q, the sign of the start is kept.
        const Quaternionf r = Slerp(q, -q, t);
        EXPECT_NEAR(q.y, r.y, 1e-6f);
        EXPECT_NEAR(q.w, r.w, 1e-6f);
    }
}

TEST(Quaternion, FromToAndLookRotations)
{
    // Opposite x directions: a half turn about y.
    Matrix3x3f m;
    m.SetFromToRotation(Vector3f(1, 0, 0), Vector3f(-1, 0, 0));
    const Matrix3x3f halfTurn(-1, 0, 0, 0, 1, 0, 0, 0, -1);
    // No tolerance: the opposite-direction case must give exact zeros and ones, though -0 still
    // equals 0.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(halfTurn[i], m[i]) << i;
    ExpectVector3Near(Vector3f(0, 0, -1), m.SetFromToRotation(Vector3f(0, 0, 1), Vector3f(0, 0, -1)).MultiplyVector3(Vector3f(0, 0, 1)));

    const Vector3f from(1, 2, 3), to(-3, 0.5f, 2);
    // A rotation keeps length, so the result points along "to" but has the length of "from", the
    // square root of 14.
    ExpectVector3Near(Normalize(to) * Magnitude(from), RotateVectorByQuat(FromToRotation(from, to), from), 1e-4f);
    // A zero or very short vector has no usable direction, and the answer is then the identity.
    EXPECT_EQ(Quaternionf::identity(), FromToRotation(Vector3f::zero, to));
    EXPECT_EQ(Quaternionf::identity(), FromToRotation(from, Vector3f(0, 0, 1e-6f)));

    // Clearing the matrix first shows that a refused call writes the identity itself. The second
    // refusal has forward parallel to up, which leaves no sideways axis.
    Matrix3x3f look = Matrix3x3f::zero;
    EXPECT_FALSE(LookRotationToMatrix(Vector3f::zero, Vector3f::yAxis, look));
    EXPECT_TRUE(MathTest::BitsEqual(&look, &Matrix3x3f::identity, sizeof(look)));
    look = Matrix3x3f::zero;
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 2, 0), Vector3f::yAxis, look));
    EXPECT_TRUE(MathTest::BitsEqual(&look, &Matrix3x3f::identity, sizeof(look)));

    // Columns 0, 1 and 2 are right, up and forward. Right is up cross forward: (0, 1, 0) x (1, 0,
    // 0) = (0, 0, -1).
    ASSERT_TRUE(LookRotationToMatrix(Vector3f(1, 0, 0), Vector3f::yAxis, look));
    ExpectVector3Near(Vector3f(1, 0, 0), look.GetColumn(2));
    ExpectVector3Near(Vector3f(0, 1, 0), look.GetColumn(1));
    ExpectVector3Near(Vector3f(0, 0, -1), look.GetColumn(0));

    // Unlike the matrix form, the quaternion form leaves its output untouched when it refuses,
    // hence the recognisable starting values.
    Quaternionf q(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 0, 0), Vector3f::yAxis, q));
    EXPECT_EQ(Quaternionf(0.1f, 0.2f, 0.3f, 0.4f), q);
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(0, 0, 5), Vector3f::yAxis, q));
    ExpectSameRotation(Quaternionf::identity(), q);
}
