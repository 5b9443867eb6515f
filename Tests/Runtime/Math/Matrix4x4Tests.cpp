/*
 * Holds the matrix, projection, inverse and rectangle code to hand-worked results, to algebraic
 * identities and to a second route to the same answer. Inputs are literals or come from generators
 * with fixed seeds, so a failing trial comes back on the next run of the same build. The tests
 * share no state; two local helpers build products and random affine matrices for them. The choice
 * of comparison carries meaning: bitwise where two routes must round alike, by value where the
 * sign of a zero may differ, and with a tolerance where rounding is expected.
 */
#include "Runtime/Math/Matrix4x4.h"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Tests/Runtime/Math/MathTestUtility.h"
#include "Tests/Common/NearMatchers.h"

namespace
{
// Returns a * b by value, so that a product can stand inside an expression; the left factor comes
// first, as in the kernel.
Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(&a, &b, &out);
    return out;
}

// The scale factors stay within 0.5 to 3 and a rotation keeps the determinant, so the determinant
// is at least about 0.125. That is far above the point where the affine inverse gives up.
Matrix4x4f RandomAffine(MathTest::Random& random)
{
    const Quaternionf q = Normalize(Quaternionf(random.Range(-1, 1), random.Range(-1, 1), random.Range(-1, 1), random.Range(-1, 1)));
    Matrix4x4f m;
    m.SetTRS(Vector3f(random.Range(-9, 9), random.Range(-9, 9), random.Range(-9, 9)), q,
             Vector3f(random.Range(0.5f, 3), random.Range(0.5f, 3), random.Range(0.5f, 3)));
    return m;
}
} // namespace

TEST(Matrix4x4, StorageIsColumnMajorWithTranslationAt12)
{
    // The constructor takes its arguments row by row while the storage runs down the columns, so
    // the second argument, 2, lands at index 4 and not at index 1.
    const Matrix4x4f m(1, 2, 3, 4,
                       5, 6, 7, 8,
                       9, 10, 11, 12,
                       13, 14, 15, 16);
    EXPECT_EQ(5.0f, m[1]);      // row 1, column 0
    EXPECT_EQ(2.0f, m[4]);      // row 0, column 1
    EXPECT_EQ(7.0f, m.Get(1, 2));
    Matrix4x4f t;
    t.SetTranslate(Vector3f(7, 8, 9));
    EXPECT_EQ(7.0f, t[12]);
    EXPECT_EQ(8.0f, t[13]);
    EXPECT_EQ(9.0f, t[14]);
    EXPECT_EQ(1.0f, t[15]);
    // A point picks up the translation, (1 + 7, 2 + 8, 3 + 9), while a vector passes through
    // unchanged.
    EXPECT_EQ(Vector3f(8, 10, 12), t.MultiplyPoint3(Vector3f(1, 2, 3)));
    EXPECT_EQ(Vector3f(1, 2, 3), t.MultiplyVector3(Vector3f(1, 2, 3)));
}

TEST(Matrix4x4, RotationsAreRightHanded)
{
    // A quarter turn about z takes x to y, about x takes y to z, about y takes z to x.
    Matrix3x3f r;
    ExpectVector3Near(Vector3f(0, 1, 0), r.SetAxisAngle(Vector3f::zAxis, kHalfPI).MultiplyVector3(Vector3f::xAxis));
    ExpectVector3Near(Vector3f(0, 0, 1), r.SetAxisAngle(Vector3f::xAxis, kHalfPI).MultiplyVector3(Vector3f::yAxis));
    ExpectVector3Near(Vector3f(1, 0, 0), r.SetAxisAngle(Vector3f::yAxis, kHalfPI).MultiplyVector3(Vector3f::zAxis));

    // A half turn about z as a quaternion has exact elements.
    Matrix4x4f m;
    // With z = 1 and the other parts 0, the first two diagonal elements are 1 - 2 * 1 = -1 without
    // rounding. The bitwise comparison also demands that the zeros are positive zeros.
    QuaternionToMatrix(Quaternionf(0, 0, 1, 0), m);
    const Matrix4x4f expected(-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    EXPECT_TRUE(MathTest::BitsEqual(&m, &expected, sizeof(m)));
}

TEST(Matrix4x4, TRSAppliesScaleThenRotationThenTranslation)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), Quaternionf::identity(), Vector3f(2, 2, 2));
    EXPECT_EQ(Vector3f(3, 2, 3), m.MultiplyPoint3(Vector3f(1, 0, 0)));

    const Quaternionf q = AxisAngleToQuaternion(Vector3f::zAxis, kHalfPI);
    // Three different scale factors expose the order: (1, 0, 0) is scaled to (2, 0, 0), turned to
    // (0, 2, 0) and moved to (10, 2, 0). Rotating before scaling would give (10, 3, 0).
    m.SetTRS(Vector3f(10, 0, 0), q, Vector3f(2, 3, 4));
    ExpectVector3Near(Vector3f(10, 2, 0), m.MultiplyPoint3(Vector3f(1, 0, 0)));
    ExpectVector3Near(Vector3f(7, 0, 0), m.MultiplyPoint3(Vector3f(0, 1, 0)));

    // SetTRInverse undoes SetTR.
    Matrix4x4f tr, inverse;
    tr.SetTR(Vector3f(1, -2, 5), q);
    // Takes the same translation and rotation as the forward call; the caller does not negate or
    // conjugate them first.
    inverse.SetTRInverse(Vector3f(1, -2, 5), q);
    EXPECT_TRUE(MatricesApproximatelyEqual(Matrix4x4f::identity, Product(inverse, tr), 1e-5f));
}

TEST(Matrix4x4, ScaleAndTranslateMultiplyFromTheRight)
{
    MathTest::Random random(21);
    Matrix4x4f m;
    random.Fill(m.m_Data, 16);
    Matrix4x4f scale, translate;
    scale.SetScale(Vector3f(2, -3, 0.5f));
    translate.SetTranslate(Vector3f(4, 5, -6));

    // The in-place method has to round exactly as the full product with a scale matrix does.
    Matrix4x4f scaled = m;
    scaled.Scale(Vector3f(2, -3, 0.5f));
    const Matrix4x4f expectedScaled = Product(m, scale);
    EXPECT_TRUE(MathTest::BitsEqual(&scaled, &expectedScaled, sizeof(m)));

    Matrix4x4f translated = m;
    translated.Translate(Vector3f(4, 5, -6));
    const Matrix4x4f expectedTranslated = Product(m, translate);
    // Compared by value, so +0 and -0 count as equal here, unlike in the bitwise check of the
    // scaled matrix.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expectedTranslated[i], translated[i]) << i;

    Matrix4x4f product = m;
    product *= translate;
    EXPECT_TRUE(MathTest::BitsEqual(&product, &expectedTranslated, sizeof(m)));
}

TEST(Matrix4x4, ProjectionsMapDepthToMinusOneAndOne)
{
    const float zNear = 0.3f, zFar = 1000.0f;
    Matrix4x4f p;
    // The cotangent of half of 90 degrees is 1, which is the y scale; dividing it by the aspect of
    // 2 gives 0.5 for x.
    p.SetPerspective(90.0f, 2.0f, zNear, zFar);
    EXPECT_NEAR(0.5f, p[0], 1e-6f);
    EXPECT_NEAR(1.0f, p[5], 1e-6f);
    // With -1 here and 0 at index 15, w becomes -z. The view looks down the negative z axis, so
    // the points on the near and far planes below have negative z.
    EXPECT_EQ(-1.0f, p[11]);
    EXPECT_EQ(0.0f, p[15]);
    Vector3f clip;
    ASSERT_TRUE(p.PerspectiveMultiplyPoint3(Vector3f(0, 0, -zNear), clip));
    EXPECT_NEAR(-1.0f, clip.z, 1e-5f);
    ASSERT_TRUE(p.PerspectiveMultiplyPoint3(Vector3f(0, 0, -zFar), clip));
    EXPECT_NEAR(1.0f, clip.z, 1e-5f);
    // The edge of the vertical field of view at the near plane maps to y = 1.
    ASSERT_TRUE(p.PerspectiveMultiplyPoint3(Vector3f(0, zNear, -zNear), clip));
    EXPECT_NEAR(1.0f, clip.y, 1e-5f);

    Matrix4x4f cot;
    // The cotangent goes unchanged into both the x and the y scale. The depth terms depend on the
    // two plane distances alone and must equal those of the perspective matrix exactly.
    cot.SetPerspectiveCotangent(3.0f, zNear, zFar);
    EXPECT_EQ(3.0f, cot[0]);
    EXPECT_EQ(3.0f, cot[5]);
    EXPECT_EQ(p[10], cot[10]);
    EXPECT_EQ(p[14], cot[14]);

    Matrix4x4f o;
    // Near and far are distances along negative z, so 1 and 9 stand for z = -1 and z = -9. The
    // extents 8, 4 and 8 give scales that are powers of two, which is why exact equality can be
    // asked for.
    o.SetOrtho(-2, 6, -1, 3, 1, 9);
    EXPECT_EQ(Vector3f(-1, -1, -1), o.MultiplyPoint3(Vector3f(-2, -1, -1)));
    EXPECT_EQ(Vector3f(1, 1, 1), o.MultiplyPoint3(Vector3f(6, 3, -9)));
}

TEST(Matrix4x4, FullInverse)
{
    MathTest::Random random(22);
    for (int trial = 0; trial < 20; ++trial)
    {
        Matrix4x4f m;
        random.Fill(m.m_Data, 16, -2, 2);
        // Puts the diagonal between 4 and 8 while the other elements stay between -2 and 2.
        for (int i = 0; i < 4; ++i)
            m.Get(i, i) += 6.0f;     // keep it well conditioned
        Matrix4x4f inverse;
        ASSERT_TRUE(InvertMatrix4x4Full(m, inverse));
        EXPECT_TRUE(MatricesApproximatelyEqual(Matrix4x4f::identity, Product(m, inverse), 1e-5f));
        // In place gives the same result.
        Matrix4x4f inPlace = m;
        ASSERT_TRUE(InvertMatrix4x4Full(inPlace, inPlace));
        EXPECT_TRUE(MathTest::BitsEqual(&inPlace, &inverse, sizeof(m)));
    }

    // Needs row exchanges: a permutation with a zero leading element.
    const Matrix4x4f permutation(0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 2);
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrix4x4Full(permutation, inverse));
    // The inverse of a permutation is its transpose, and the 2 becomes 0.5. These values are exact
    // in binary, so the bits can be compared.
    const Matrix4x4f expected(0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0.5f);
    EXPECT_TRUE(MathTest::BitsEqual(&inverse, &expected, sizeof(inverse)));

    // A zero column is singular: false and all sixteen elements zero.
    Matrix4x4f singular = permutation;
    for (int r = 0; r < 4; ++r)
        singular.Get(r, 1) = 0.0f;
    // Starts from a nonzero matrix, so the zeros checked below must have been written by the
    // failing call.
    inverse = Matrix4x4f::identity;
    EXPECT_FALSE(InvertMatrix4x4Full(singular, inverse));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(0.0f, inverse[i]);
}

TEST(Matrix4x4, AffineInverse)
{
    MathTest::Random random(23);
    for (int trial = 0; trial < 20; ++trial)
    {
        const Matrix4x4f m = RandomAffine(random);
        Matrix4x4f affine, full;
        ASSERT_TRUE(InvertMatrix4x4Affine(m, affine));
        ASSERT_TRUE(InvertMatrix4x4Full(m, full));
        // Two different algorithms are compared here, hence a tolerance wider than the one for a
        // matrix times its own inverse.
        EXPECT_TRUE(MatricesApproximatelyEqual(full, affine, 1e-4f));
        // Exact on purpose: these two bottom-row elements must not carry rounding error.
        EXPECT_EQ(0.0f, affine[3]);
        EXPECT_EQ(1.0f, affine[15]);
    }

    // The threshold: det^2 = (s^3)^2 just below and just above 1e-25.
    struct Case
    {
        float scale;
        bool invertible;
    };
    // 6e-5 cubed is 2.16e-13 and its square about 4.7e-26, below the limit; 7e-5 gives 3.43e-13
    // and about 1.2e-25, above it.
    for (const Case c : {Case{6e-5f, false}, Case{7e-5f, true}})
    {
        Matrix4x4f m, out;
        m.SetScale(Vector3f(c.scale, c.scale, c.scale));
        out = Matrix4x4f::identity;
        EXPECT_EQ(c.invertible, InvertMatrix4x4Affine(m, out)) << c.scale;
        if (!c.invertible)
        {
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(0.0f, out[i]);
        }
    }
}

TEST(Matrix4x4, DeterminantInDoublePrecision)
{
    Matrix4x4f m(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 5);
    EXPECT_EQ(120.0, m.GetDeterminant());
    // Exchanging two rows of the identity flips the sign of the determinant.
    const Matrix4x4f swapRows(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    EXPECT_EQ(-1.0, swapRows.GetDeterminant());

    MathTest::Random random(24);
    Matrix4x4f a, b;
    random.Fill(a.m_Data, 16, -2, 2);
    random.Fill(b.m_Data, 16, -2, 2);
    const double expected = a.GetDeterminant() * b.GetDeterminant();
    // The determinant of a product is the product of the determinants, but the product was rounded
    // to floats first. The absolute term keeps the tolerance from vanishing when the expected
    // value is near zero.
    EXPECT_NEAR(expected, Product(a, b).GetDeterminant(), 1e-4 * std::fabs(expected) + 1e-4);
}

TEST(Matrix4x4, ScaleTypeClassification)
{
    struct Case
    {
        Vector3f scale;
        int type;
        float uniformScale;
    };
    // 1.00001 is within the 1e-4 tolerance of 1 and counts as no scale. A mirrored axis still
    // counts as uniform, and the reported factor is the positive length 3. For the non-uniform
    // rows the factor is 1.
    const Case cases[] = {
        {Vector3f(1, 1, 1.00001f), kNoScaleTransform, 1.0f},
        {Vector3f(2, 2, 2), kUniformScaleTransform, 2.0f},
        {Vector3f(1, 2, 3), kNonUniformScaleTransform, 1.0f},
        {Vector3f(0, 1, 1), kNonUniformScaleTransform, 1.0f},
        {Vector3f(-3, 3, 3), kUniformScaleTransform, 3.0f},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        // The rotation spreads the scale over several elements, so reading the diagonal alone
        // would not classify these correctly.
        m.SetTRS(Vector3f(5, 6, 7), AxisAngleToQuaternion(Vector3f::yAxis, 0.7f), c.scale);
        // An impossible starting value shows whether the function sets the factor for every type.
        float uniformScale = -1.0f;
        EXPECT_EQ(c.type, ComputeMatrixScaleType(m, uniformScale, 1e-4f)) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
        EXPECT_NEAR(c.uniformScale, uniformScale, 1e-5f);
    }
}

TEST(Matrix4x4, AffineProductAndPointTransforms)
{
    MathTest::Random random(25);
    const Matrix4x4f a = RandomAffine(random);
    const Matrix4x4f b = RandomAffine(random);
    Matrix4x4f out;
    MultiplyMatrices3x4(a, b, out);
    const Matrix4x4f full = Product(a, b);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(full[i], out[i]) << i;

    // Strided transforms in place: every third float triple of a buffer of five floats per point.
    float buffer[5 * 4];
    random.Fill(buffer, 20);
    float original[20];
    std::memcpy(original, buffer, sizeof(buffer));
    // The strides are in bytes: five floats of four bytes make 20. The last argument is the number
    // of points.
    TransformPoints3x4Strided(a, buffer, 20, buffer, 20, 4);
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f expected = a.MultiplyPoint3(Vector3f(original + 5 * i));
        EXPECT_EQ(expected, Vector3f(buffer + 5 * i));
        // The float right behind a point is not part of it and must survive the in-place write.
        EXPECT_EQ(original[5 * i + 3], buffer[5 * i + 3]);
    }
    Vector3f points[2] = {Vector3f(1, 2, 3), Vector3f(-4, 5, 6)};
    TransformPoints3x3(a, points, points, 2);
    // The 3x3 form leaves out the translation, so it is held to the vector transform; checking the
    // second point shows that the loop moves on.
    EXPECT_EQ(a.MultiplyVector3(Vector3f(-4, 5, 6)), points[1]);
}

TEST(Matrix3x3, InverseAndTranspose)
{
    Matrix3x3f m(2, 0, 0, 0, 4, 0, 0, 0, 8);
    ASSERT_TRUE(m.Invert());
    EXPECT_EQ(0.5f, m.Get(0, 0));
    EXPECT_EQ(0.125f, m.Get(2, 2));

    // The second row is twice the first, so the determinant is 0; the failed call must also clear
    // the matrix.
    Matrix3x3f singular(1, 2, 3, 2, 4, 6, 0, 0, 1);
    EXPECT_FALSE(singular.Invert());
    for (float v : singular.m_Data)
        EXPECT_EQ(0.0f, v);

    // The inverse transpose of a rotation is the rotation.
    Matrix3x3f r, it;
    r.SetAxisAngle(Normalize(Vector3f(1, 2, 3)), 0.8f);
    it = r;
    ASSERT_TRUE(it.InvertTranspose());
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(r[i], it[i], 1e-5f);

    const Matrix3x3f a(1, 2, 3, 4, 5, 6, 7, 8, 10);
    Matrix3x3f t = a;
    t.Transpose();
    EXPECT_EQ(a.Get(0, 2), t.Get(2, 0));
    EXPECT_EQ(a.Get(1, 2), t.Get(2, 1));
    Matrix3x3f product = a;
    product *= Matrix3x3f::identity;
    EXPECT_TRUE(MathTest::BitsEqual(&product, &a, sizeof(a)));
    // 1 * (50 - 48) - 2 * (40 - 42) + 3 * (32 - 35) = 2 + 4 - 9 = -3.
    EXPECT_NEAR(-3.0f, a.GetDeterminant(), 1e-5f);
}

TEST(Rectf, IntersectClipsInPlace)
{
    struct Case
    {
        Rectf a, b, expected;
    };
    // The arguments are x, y, width and height. In the first row the second rectangle spans x 5 to
    // 15 and y 2 to 6; cut at 10 this leaves width 5 and height 4. In the last row the width would
    // be 1 - 5 = -4 and is held at 0.
    const Case cases[] = {
        {Rectf(0, 0, 10, 10), Rectf(5, 2, 10, 4), Rectf(5, 2, 5, 4)},
        {Rectf(0, 0, 10, 10), Rectf(2, 2, 3, 3), Rectf(2, 2, 3, 3)},
        {Rectf(0, 0, 1, 1), Rectf(5, 5, 1, 1), Rectf(5, 5, 0, 0)},   // disjoint: no area left
    };
    for (const Case& c : cases)
    {
        Rectf r = c.a;
        r.Intersect(c.b);
        EXPECT_EQ(c.expected, r);
    }
    EXPECT_EQ(Rectf(0, 0, 0, 0), Rectf());
}
