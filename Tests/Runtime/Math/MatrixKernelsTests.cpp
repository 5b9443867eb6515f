/*
 * Holds the vector and scalar matrix kernels to one answer, down to the last bit. A plain
 * reference product fixes the order of the additions, and a table pairs the two forms of the
 * product, array and array-with-base kernels, so that most tests run the same checks over both.
 * Around that core the tests cover outputs that alias inputs, writes past the end of an output
 * array, identity operands, multiplication order, and the copy and transpose kernels. A change to
 * the summation order has to be made in both forms and in the reference together.
 */
#include "Runtime/Math/MatrixKernels.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Runtime/Math/MathTestUtility.h"

namespace
{
using MathTest::BitsEqual;
using MathTest::GuardedBuffer;

// Column j of a * b = ((a.c0 * b(0,j) + a.c1 * b(1,j)) + a.c2 * b(2,j)) + a.c3 * b(3,j), written
// out independently of the kernels.
Matrix4x4f Reference(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    for (int j = 0; j < 4; ++j)
        for (int r = 0; r < 4; ++r)
        {
            // Adding one term per statement pins the order. Float addition is not associative, so
            // a kernel that summed (c0 + c1) + (c2 + c3) could differ in the last bit. A fused
            // multiply-add on one side only could do so too, since it rounds once where this
            // rounds twice.
            float sum = a.Get(r, 0) * b.Get(0, j);
            sum = sum + a.Get(r, 1) * b.Get(1, j);
            sum = sum + a.Get(r, 2) * b.Get(2, j);
            sum = sum + a.Get(r, 3) * b.Get(3, j);
            out.Get(r, j) = sum;
        }
    return out;
}

// Fills all sixteen elements from -10 to 10, the bottom row included, so a kernel that assumed an
// affine matrix would not pass.
Matrix4x4f RandomMatrix(MathTest::Random& random)
{
    Matrix4x4f m;
    random.Fill(m.m_Data, 16);
    return m;
}

typedef void (*ProductFunc)(const Matrix4x4f*, const Matrix4x4f*, Matrix4x4f*);
typedef void (*ArrayFunc)(const Matrix4x4f*, const Matrix4x4f*, Matrix4x4f*, int);
typedef void (*BaseArrayFunc)(const Matrix4x4f*, const Matrix4x4f*, const Matrix4x4f*, Matrix4x4f*, int);

// One implementation of the three kernels; the name goes into the failure trace to tell which form
// broke.
struct KernelForm
{
    const char* name;
    ProductFunc product;
    ArrayFunc array;
    BaseArrayFunc withBase;
};

// The tests that loop over this table pick up a further implementation from one added row. Its
// results must match the reference bit for bit.
const KernelForm kForms[] = {
    {"vector", MultiplyMatrices4x4, MultiplyMatrixArray4x4, MultiplyMatrixArrayWithBase4x4},
    {"scalar", MultiplyMatrices4x4Scalar, MultiplyMatrixArray4x4Scalar, MultiplyMatrixArrayWithBase4x4Scalar},
};
} // namespace

TEST(MatrixKernels, ProductsFollowTheSummationOrderInBothForms)
{
    MathTest::Random random(1);
    // An odd count leaves a remainder for a kernel that handles matrices in groups of two or four.
    const int kCount = 9;
    std::vector<Matrix4x4f> a(kCount), b(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        a[i] = RandomMatrix(random);
        b[i] = RandomMatrix(random);
    }
    const Matrix4x4f base = RandomMatrix(random);

    for (const KernelForm& form : kForms)
    {
        SCOPED_TRACE(form.name);
        for (int i = 0; i < kCount; ++i)
        {
            Matrix4x4f out;
            form.product(&a[i], &b[i], &out);
            const Matrix4x4f expected = Reference(a[i], b[i]);
            EXPECT_TRUE(BitsEqual(&out, &expected, sizeof(out))) << "pair " << i;
        }

        std::vector<Matrix4x4f> out(kCount), outBase(kCount);
        form.array(a.data(), b.data(), out.data(), kCount);
        form.withBase(&base, a.data(), b.data(), outBase.data(), kCount);
        for (int i = 0; i < kCount; ++i)
        {
            // The array kernels are held to the same reference as the single product, so batching
            // may not change the rounding.
            const Matrix4x4f expected = Reference(a[i], b[i]);
            EXPECT_TRUE(BitsEqual(&out[i], &expected, sizeof(Matrix4x4f))) << "array element " << i;
            // base * (a * b), never (base * a) * b.
            const Matrix4x4f expectedBase = Reference(base, expected);
            EXPECT_TRUE(BitsEqual(&outBase[i], &expectedBase, sizeof(Matrix4x4f))) << "base element " << i;
        }
    }
}

// Compares the two forms directly with each other; the assertion ends the test at the first trial
// that differs.
TEST(MatrixKernels, VectorAndScalarFormsAreBitIdenticalOnRandomInput)
{
    MathTest::Random random(2);
    for (int trial = 0; trial < 200; ++trial)
    {
        Matrix4x4f a, b;
        // Wide magnitudes make any change of summation order visible in the last bits.
        random.Fill(a.m_Data, 16, -1e4f, 1e4f);
        random.Fill(b.m_Data, 16, -1e-3f, 1e3f);
        Matrix4x4f vectorOut, scalarOut;
        MultiplyMatrices4x4(&a, &b, &vectorOut);
        MultiplyMatrices4x4Scalar(&a, &b, &scalarOut);
        ASSERT_TRUE(BitsEqual(&vectorOut, &scalarOut, sizeof(Matrix4x4f))) << "trial " << trial;
    }
}

TEST(MatrixKernels, ProductMayWriteOverEitherOperand)
{
    MathTest::Random random(3);
    const Matrix4x4f m = RandomMatrix(random);
    const Matrix4x4f n = RandomMatrix(random);
    const Matrix4x4f expected = Reference(m, n);
    const Matrix4x4f expectedSquare = Reference(m, m);
    for (const KernelForm& form : kForms)
    {
        SCOPED_TRACE(form.name);
        Matrix4x4f a = m, b = n;
        // The output is the left operand. A kernel that stored its first column before it had
        // finished reading the left matrix would compute the later columns from overwritten
        // values.
        form.product(&a, &b, &a);
        EXPECT_TRUE(BitsEqual(&a, &expected, sizeof(a)));
        // The call before replaced this operand with the product, so it is restored before the
        // output goes over the right operand.
        a = m;
        form.product(&a, &b, &b);
        EXPECT_TRUE(BitsEqual(&b, &expected, sizeof(b)));
        a = m;
        // Both operands and the output are one matrix, which must give the square.
        form.product(&a, &a, &a);
        EXPECT_TRUE(BitsEqual(&a, &expectedSquare, sizeof(a)));

        // Arrays: out may be the same array as a or as b.
        std::vector<Matrix4x4f> as = {m, n, m}, bs = {n, m, m};
        // The elements of the output are m * n, n * m and m * m. The second one shows that writing
        // the first did not disturb the inputs after it.
        form.array(as.data(), bs.data(), as.data(), 3);
        EXPECT_TRUE(BitsEqual(&as[0], &expected, sizeof(Matrix4x4f)));
        const Matrix4x4f nm = Reference(n, m);
        EXPECT_TRUE(BitsEqual(&as[1], &nm, sizeof(Matrix4x4f)));
        as = {m, n, m};
        const Matrix4x4f base = n;
        // The right-hand array still holds its inputs, because the previous call wrote over the
        // left one. Its first element becomes n * (m * n).
        form.withBase(&base, as.data(), bs.data(), bs.data(), 3);
        const Matrix4x4f expectedBase = Reference(n, expected);
        EXPECT_TRUE(BitsEqual(&bs[0], &expectedBase, sizeof(Matrix4x4f)));
    }
}

TEST(MatrixKernels, ArrayKernelsWriteExactlyCountMatrices)
{
    MathTest::Random random(4);
    const Matrix4x4f a[3] = {RandomMatrix(random), RandomMatrix(random), RandomMatrix(random)};
    const Matrix4x4f b[3] = {RandomMatrix(random), RandomMatrix(random), RandomMatrix(random)};
    const Matrix4x4f base = RandomMatrix(random);
    for (const KernelForm& form : kForms)
    {
        SCOPED_TRACE(form.name);
        // Count 0 is a valid call and must write nothing: the payload is then empty and the two
        // guard regions touch.
        for (int count = 0; count <= 3; ++count)
        {
            // The offset of 4 leaves the output aligned for a float but not for a 16-byte vector,
            // so the kernels have to store without assuming alignment. A matrix is 64 bytes, as
            // long as a guard region, so one matrix too many falls entirely within the guard.
            GuardedBuffer out(count * sizeof(Matrix4x4f), 4);
            form.array(a, b, reinterpret_cast<Matrix4x4f*>(out.data()), count);
            EXPECT_EQ(0u, out.GuardDamage()) << "count " << count;
            GuardedBuffer outBase(count * sizeof(Matrix4x4f), 4);
            form.withBase(&base, a, b, reinterpret_cast<Matrix4x4f*>(outBase.data()), count);
            EXPECT_EQ(0u, outBase.GuardDamage()) << "count " << count;
            if (count > 0)
            {
                // The guards catch writing too much; checking the last matrix catches stopping too
                // early.
                const Matrix4x4f expected = Reference(a[count - 1], b[count - 1]);
                EXPECT_TRUE(BitsEqual(out.data() + (count - 1) * sizeof(Matrix4x4f), &expected, sizeof(Matrix4x4f)));
            }
        }
    }
}

TEST(MatrixKernels, IdentityOperandsAndBaseLeaveTheOtherOperand)
{
    MathTest::Random random(5);
    const Matrix4x4f m = RandomMatrix(random);
    const Matrix4x4f n = RandomMatrix(random);
    for (const KernelForm& form : kForms)
    {
        SCOPED_TRACE(form.name);
        Matrix4x4f out;
        form.product(&Matrix4x4f::identity, &m, &out);
        // Bit equality is fair here: multiplying by 1 is exact, and adding a zero leaves a nonzero
        // value as it was.
        EXPECT_TRUE(BitsEqual(&out, &m, sizeof(m)));
        form.product(&m, &Matrix4x4f::identity, &out);
        EXPECT_TRUE(BitsEqual(&out, &m, sizeof(m)));
        // A count of 1 lets a single matrix stand in for each array.
        form.withBase(&Matrix4x4f::identity, &m, &n, &out, 1);
        const Matrix4x4f expected = Reference(m, n);
        EXPECT_TRUE(BitsEqual(&out, &expected, sizeof(out)));
    }
}

TEST(MatrixKernels, ProductOrderOfTranslationAndRotation)
{
    Matrix4x4f t, r, tr, rt;
    t.SetTranslate(Vector3f(1, 2, 3));
    r.SetTR(Vector3f::zero, Quaternionf(0, 0, 1, 0));   // half turn about z
    MultiplyMatrices4x4(&t, &r, &tr);
    MultiplyMatrices4x4(&r, &t, &rt);
    // In t * r the rotation acts first and leaves the origin in place, so the translation comes
    // through whole. In r * t the half turn acts on the translation and negates its x and y.
    EXPECT_EQ(Vector3f(1, 2, 3), tr.GetPosition());
    EXPECT_EQ(Vector3f(-1, -2, 3), rt.GetPosition());
}

TEST(MatrixKernels, CopyAndTranspose)
{
    MathTest::Random random(6);
    const Matrix4x4f m = RandomMatrix(random);

    Matrix4x4f t = m;
    // Source and destination are the same matrix, so an element must be read before its mirror
    // image is written over it.
    TransposeMatrix4x4(&t, &t);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.Get(c, r), t.Get(r, c));
    // Transposing twice must bring back the original bits.
    TransposeMatrix4x4(&t, &t);
    EXPECT_TRUE(BitsEqual(&t, &m, sizeof(m)));

    // The copy reads everything before it writes: an overlapping destination gets the source.
    float buffer[20] = {};
    std::memcpy(buffer, m.m_Data, sizeof(m));
    // The destination starts one column, four floats, into the source. A copy that went column by
    // column from the front would overwrite the second column before reading it and spread the
    // first one through the result.
    CopyMatrix4x4(reinterpret_cast<Matrix4x4f*>(buffer), reinterpret_cast<Matrix4x4f*>(buffer + 4));
    EXPECT_TRUE(BitsEqual(buffer + 4, m.m_Data, sizeof(m)));

    // The output is again only float-aligned, and the guards show that the copy writes no more
    // than one matrix.
    GuardedBuffer out(sizeof(Matrix4x4f), 4);
    CopyMatrix4x4(&m, reinterpret_cast<Matrix4x4f*>(out.data()));
    EXPECT_EQ(0u, out.GuardDamage());
    EXPECT_TRUE(BitsEqual(out.data(), &m, sizeof(m)));
}
