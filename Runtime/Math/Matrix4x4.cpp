/*
 * Builds, combines, inverts and applies 4x4 float matrices. The setters overwrite the whole matrix
 * and return it, and the compound ones are stacked on simpler ones: a base setter or the
 * quaternion conversion runs first, then single elements are patched, so the order of those calls
 * matters. Products go through the matrix kernels, while the free functions read elements directly
 * and write their output at the end. The inversions report a singular input by returning false and
 * zeroing the output, so callers must test the result before using it.
 */
#include "Runtime/Math/Matrix4x4.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Math/Quaternion.h"

Matrix4x4f& Matrix4x4f::FromMatrix3x3(const Matrix3x3f& m)
{
    // One index serves both as column of the bottom row and as row of the translation, so this
    // loop clears six border elements; the corner (3, 3) is outside its reach and is set
    // afterwards.
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
        Get(3, c) = 0.0f;
        Get(c, 3) = 0.0f;
    }
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    for (float& v : m_Data)
        v = 0.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& scale)
{
    // The identity supplies the zeros and the 1 at (3, 3), so only the diagonal entries 0, 5 and
    // 10 need writing.
    SetIdentity();
    m_Data[0] = scale.x;
    m_Data[5] = scale.y;
    m_Data[10] = scale.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& translation)
{
    SetIdentity();
    SetPosition(translation);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    // Nothing here resets the matrix first: apart from the position, the elements, bottom row
    // included, are what the conversion writes. The position goes in second so that the conversion
    // can't overwrite it.
    QuaternionToMatrix(rotation, *this);
    SetPosition(position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    // Scaling whole columns after the rotation is in place gives T * R * S, so a point is scaled
    // first, then rotated, then moved. With scale (2, 1, 1) only column 0 doubles. Column 3 is
    // left out of the loop, which keeps the position unscaled.
    SetTR(position, rotation);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) *= scale[c];
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation)
{
    // Translate multiplies on the right, so a point is first moved by -position and then rotated
    // back. Translate adds to column 3, so the result depends on the conversion leaving 0, 0, 0, 1
    // there. The conjugate is the inverse rotation only for a unit quaternion.
    QuaternionToMatrix(Conjugate(rotation), *this);
    Translate(-position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasisRows(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    // Applied to v, this matrix gives (dot(x, v), dot(y, v), dot(z, v)). For orthonormal axes it
    // therefore undoes the rotation that SetPositionAndBasis builds from the same axes.
    SetIdentity();
    for (int c = 0; c < 3; ++c)
    {
        Get(0, c) = x[c];
        Get(1, c) = y[c];
        Get(2, c) = z[c];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    SetIdentity();
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) = x[r];
        Get(r, 1) = y[r];
        Get(r, 2) = z[r];
    }
    SetPosition(position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovyDegrees, float aspect, float zNear, float zFar)
{
    // Half the vertical angle in radians: 90 degrees gives 0.25 * kPI, whose cotangent is 1. An
    // angle of 0 makes the sine 0 and the division below meaningless.
    const float halfAngle = ((fovyDegrees * 0.5f) / 360.0f * 2.0f) * kPI;
    const float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    // This call clears the matrix and writes the same cotangent for x and y, so the x entry can be
    // corrected for the aspect only afterwards. With cotangent 1 and aspect 2, x is scaled by 0.5
    // and y by 1.
    SetPerspectiveCotangent(cotangent, zNear, zFar);
    m_Data[0] = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotangent(float cotangent, float zNear, float zFar)
{
    SetZero();
    // Negative for zFar > zNear; equal planes would divide by zero. With near 1 and far 3 it is
    // -2, so entry 10 is -2 and entry 14 is -3. A point at z = -1 gets depth 2 - 3 = -1 with w =
    // 1, and one at z = -3 gets 6 - 3 = 3 with w = 3, which divides to 1.
    const float deltaZ = zNear - zFar;
    m_Data[0] = cotangent;
    m_Data[5] = cotangent;
    m_Data[10] = (zFar + zNear) / deltaZ;
    // Makes w equal to -z, so the later divide shrinks distant points. Entry 15 has to stay 0 for
    // this, as SetZero left it.
    m_Data[11] = -1.0f;
    m_Data[14] = 2.0f * zNear * zFar / deltaZ;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    // Each axis gets a scale and an offset that take its range to -1 to 1. For left 0 and right 4
    // the scale is 0.5 and the offset -1, so x = 0 gives -1 and x = 4 gives 1. Each pair of bounds
    // must differ, or the division is by zero.
    m_Data[0] = 2.0f / (right - left);
    m_Data[5] = 2.0f / (top - bottom);
    m_Data[10] = -2.0f / (zFar - zNear);
    m_Data[12] = -(left + right) / (right - left);
    m_Data[13] = -(bottom + top) / (top - bottom);
    m_Data[14] = -(zNear + zFar) / (zFar - zNear);
    // Keeps w at 1 for points, so an orthographic result needs no divide.
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& other)
{
    Matrix4x4f result;
    MultiplyMatrices4x4(this, &other, &result);
    CopyMatrix4x4(&result, this);
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& scale)
{
    // The row loop covers the bottom row too, so this is an exact right multiplication even for a
    // projection. SetTRS can stop at row 2 because it works on an affine matrix.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            Get(r, c) *= scale[c];
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    // Adds columns 0 to 2, weighted by t, to column 3. Those columns are only read, so the update
    // needs no temporary, and including row 3 keeps w right for projections.
    for (int i = 0; i < 4; ++i)
        m_Data[12 + i] += m_Data[i] * t.x + m_Data[4 + i] * t.y + m_Data[8 + i] * t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    // Swaps the six pairs mirrored across the diagonal; index 1 is (1, 0) and its partner 4 is (0,
    // 1).
    std::swap(m_Data[1], m_Data[4]);
    std::swap(m_Data[2], m_Data[8]);
    std::swap(m_Data[3], m_Data[12]);
    std::swap(m_Data[6], m_Data[9]);
    std::swap(m_Data[7], m_Data[13]);
    std::swap(m_Data[11], m_Data[14]);
    return *this;
}

double Matrix4x4f::GetDeterminant() const
{
    double e[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            e[r][c] = Get(r, c);

    // 2x2 minors of the bottom two rows, then expansion along the top two rows.
    const double m23_01 = e[2][0] * e[3][1] - e[2][1] * e[3][0];
    const double m23_02 = e[2][0] * e[3][2] - e[2][2] * e[3][0];
    const double m23_03 = e[2][0] * e[3][3] - e[2][3] * e[3][0];
    const double m23_12 = e[2][1] * e[3][2] - e[2][2] * e[3][1];
    const double m23_13 = e[2][1] * e[3][3] - e[2][3] * e[3][1];
    const double m23_23 = e[2][2] * e[3][3] - e[2][3] * e[3][2];

    // These are the 3x3 minors left when the top row and one column are removed, still without
    // their signs; the alternating signs come in the return expression. For diag(2, 3, 4, 1),
    // m23_23 is 4, cof0 is 12 and the determinant 24.
    const double cof0 = e[1][1] * m23_23 - e[1][2] * m23_13 + e[1][3] * m23_12;
    const double cof1 = e[1][0] * m23_23 - e[1][2] * m23_03 + e[1][3] * m23_02;
    const double cof2 = e[1][0] * m23_13 - e[1][1] * m23_03 + e[1][3] * m23_01;
    const double cof3 = e[1][0] * m23_12 - e[1][1] * m23_02 + e[1][2] * m23_01;

    return e[0][0] * cof0 - e[0][1] * cof1 + e[0][2] * cof2 - e[0][3] * cof3;
}

bool Matrix4x4f::PerspectiveMultiplyPoint3(const Vector3f& v, Vector3f& out) const
{
    const float w = m_Data[3] * v.x + m_Data[7] * v.y + m_Data[11] * v.z + m_Data[15];
    // The point is finished before out is written, so out may be the same object as v.
    const Vector3f p(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
                     m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
                     m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]);
    // The cutoff is on the magnitude, so a negative w is divided as well and returns true. A NaN w
    // fails the comparison and takes the undivided path.
    if (std::fabs(w) > 1.0e-7f)
    {
        out = p * (1.0f / w);
        return true;
    }
    out = p;
    return false;
}

void MultiplyMatrices3x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out)
{
    Matrix4x4f result;
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 3; ++r)
        {
            float sum = (lhs.Get(r, 0) * rhs.Get(0, c) + lhs.Get(r, 1) * rhs.Get(1, c)) + lhs.Get(r, 2) * rhs.Get(2, c);
            // The assumed bottom row of rhs is 1 only in column 3, so lhs's translation enters
            // there and nowhere else.
            if (c == 3)
                sum += lhs.Get(r, 3);
            result.Get(r, c) = sum;
        }
        result.Get(3, c) = c == 3 ? 1.0f : 0.0f;
    }
    out = result;
}

bool InvertMatrix4x4Full(const Matrix4x4f& in, Matrix4x4f& out)
{
    // Four working rows: row i of the input followed by row i of the identity.
    float rows[4][8];
    for (int i = 0; i < 4; ++i)
    {
        for (int c = 0; c < 4; ++c)
        {
            rows[i][c] = in.Get(i, c);
            rows[i][4 + c] = i == c ? 1.0f : 0.0f;
        }
    }
    // Row exchanges swap these pointers, not the floats, and so carry the identity half of each
    // row along. The input has been fully copied by now, which is what lets out be the same matrix
    // as in.
    float* r0 = rows[0];
    float* r1 = rows[1];
    float* r2 = rows[2];
    float* r3 = rows[3];

    auto fail = [&out]() {
        out.SetZero();
        return false;
    };
    // Rows below the pivot row p lose multiples of it; the identity half is only touched where
    // the pivot row's entry is non-zero.
    auto eliminate = [](const float* p, float* r, float m, int fromColumn) {
        // Starting past the pivot column leaves stale values below the pivot. Later steps don't
        // read them, so clearing them would be wasted work.
        for (int c = fromColumn; c < 4; ++c)
            r[c] -= m * p[c];
        for (int c = 4; c < 8; ++c)
            if (p[c] != 0.0f)
                r[c] -= m * p[c];
    };

    // Column 0: the pivot bubbles up from the bottom, so an upper row wins among equal magnitudes.
    if (std::fabs(r3[0]) > std::fabs(r2[0])) std::swap(r3, r2);
    if (std::fabs(r2[0]) > std::fabs(r1[0])) std::swap(r2, r1);
    if (std::fabs(r1[0]) > std::fabs(r0[0])) std::swap(r1, r0);
    // Only a pivot of exactly zero counts as singular; a nearly singular matrix is still inverted.
    // Having the largest magnitude in its column as pivot keeps the multipliers at 1 or less,
    // which limits the growth of rounding errors.
    if (r0[0] == 0.0f)
        return fail();
    {
        const float m1 = r1[0] / r0[0], m2 = r2[0] / r0[0], m3 = r3[0] / r0[0];
        eliminate(r0, r1, m1, 1);
        eliminate(r0, r2, m2, 1);
        eliminate(r0, r3, m3, 1);
    }

    // Column 1.
    if (std::fabs(r3[1]) > std::fabs(r2[1])) std::swap(r3, r2);
    if (std::fabs(r2[1]) > std::fabs(r1[1])) std::swap(r2, r1);
    if (r1[1] == 0.0f)
        return fail();
    {
        const float m2 = r2[1] / r1[1], m3 = r3[1] / r1[1];
        eliminate(r1, r2, m2, 2);
        eliminate(r1, r3, m3, 2);
    }

    // Column 2.
    if (std::fabs(r3[2]) > std::fabs(r2[2])) std::swap(r3, r2);
    if (r2[2] == 0.0f)
        return fail();
    eliminate(r2, r3, r3[2] / r2[2], 3);

    // Column 3.
    if (r3[3] == 0.0f)
        return fail();

    // Back-substitution.
    float s = 1.0f / r3[3];
    for (int c = 4; c < 8; ++c)
        r3[c] *= s;

    float m2 = r2[3];
    s = 1.0f / r2[2];
    for (int c = 4; c < 8; ++c)
        r2[c] = s * (r2[c] - r3[c] * m2);
    float m1 = r1[3];
    for (int c = 4; c < 8; ++c)
        r1[c] -= r3[c] * m1;
    float m0 = r0[3];
    for (int c = 4; c < 8; ++c)
        r0[c] -= r3[c] * m0;

    // Row 2 is final now, so its share can leave rows 1 and 0. Row 0 is finished last because it
    // also needs the final row 1.
    m1 = r1[2];
    s = 1.0f / r1[1];
    for (int c = 4; c < 8; ++c)
        r1[c] = s * (r1[c] - r2[c] * m1);
    m0 = r0[2];
    for (int c = 4; c < 8; ++c)
        r0[c] -= r2[c] * m0;

    m0 = r0[1];
    s = 1.0f / r0[0];
    for (int c = 4; c < 8; ++c)
        r0[c] = s * (r0[c] - r1[c] * m0);

    // The pointers are listed in pivot order, which is the row order of the inverse whatever
    // exchanges took place.
    const float* result[4] = {r0, r1, r2, r3};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            out.Get(i, c) = result[i][4 + c];
    return true;
}

bool InvertMatrix4x4Affine(const Matrix4x4f& in, Matrix4x4f& out)
{
    const float m00 = in.Get(0, 0), m01 = in.Get(0, 1), m02 = in.Get(0, 2);
    const float m10 = in.Get(1, 0), m11 = in.Get(1, 1), m12 = in.Get(1, 2);
    const float m20 = in.Get(2, 0), m21 = in.Get(2, 1), m22 = in.Get(2, 2);
    const float t0 = in.Get(0, 3), t1 = in.Get(1, 3), t2 = in.Get(2, 3);

    // Determinant of the 3x3 part as the sum of the non-negative products plus the sum of the
    // negative ones, which keeps cancellation to the final addition.
    float positive = 0.0f, negative = 0.0f;
    auto accumulate = [&](float product) {
        if (product >= 0.0f)
            positive += product;
        else
            negative += product;
    };
    accumulate(m00 * m11 * m22);
    accumulate(m10 * m21 * m02);
    accumulate(m20 * m01 * m12);
    accumulate(-m20 * m11 * m02);
    accumulate(-m10 * m01 * m22);
    accumulate(-m00 * m21 * m12);
    const float det = positive + negative;

    // Squaring drops the sign, so mirroring matrices pass too. The limit is about 3.2e-13 on the
    // determinant: a uniform scale of 1e-4 has determinant 1e-12 and is accepted, while 5e-5 gives
    // 1.25e-13 and is refused.
    if (double(det) * double(det) < 1e-25)
    {
        out.SetZero();
        return false;
    }

    const float invDet = 1.0f / det;
    Matrix4x4f result;
    result.Get(0, 0) = (m11 * m22 - m21 * m12) * invDet;
    result.Get(0, 1) = -(m01 * m22 - m21 * m02) * invDet;
    result.Get(0, 2) = (m01 * m12 - m11 * m02) * invDet;
    result.Get(1, 0) = -(m10 * m22 - m20 * m12) * invDet;
    result.Get(1, 1) = (m00 * m22 - m20 * m02) * invDet;
    result.Get(1, 2) = -(m00 * m12 - m10 * m02) * invDet;
    result.Get(2, 0) = (m10 * m21 - m20 * m11) * invDet;
    result.Get(2, 1) = -(m00 * m21 - m20 * m01) * invDet;
    result.Get(2, 2) = (m00 * m11 - m10 * m01) * invDet;
    // The inverse translation is minus the inverted 3x3 part times the old one, so the nine
    // entries above must be ready first. A scale of 2 with translation 6 inverts to 0.5 and -3 on
    // that axis.
    for (int r = 0; r < 3; ++r)
        result.Get(r, 3) = -(result.Get(r, 0) * t0 + result.Get(r, 1) * t1 + result.Get(r, 2) * t2);
    result.Get(3, 0) = 0.0f;
    result.Get(3, 1) = 0.0f;
    result.Get(3, 2) = 0.0f;
    result.Get(3, 3) = 1.0f;
    out = result;
    return true;
}

bool MatricesApproximatelyEqual(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance)
{
    // The difference is absolute and must be strictly below the tolerance, so a tolerance of 0
    // rejects even identical matrices. The negated test makes a NaN element compare as unequal.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a[i] - b[i]) < tolerance))
            return false;
    return true;
}

int ComputeMatrixScaleType(const Matrix4x4f& m, float& uniformScale, float tolerance)
{
    uniformScale = 1.0f;
    // Only column lengths are examined, so neither shear nor mirroring is detected: a column
    // scaled by -1 still has length 1.
    const float lengthX = Magnitude(m.GetAxisX());
    const float lengthY = Magnitude(m.GetAxisY());
    const float lengthZ = Magnitude(m.GetAxisZ());
    const double minLength = std::fmin(lengthX, std::fmin(lengthY, lengthZ));
    const double maxLength = std::fmax(lengthX, std::fmax(lengthY, lengthZ));
    const double tol = tolerance;
    if (minLength >= 1.0 - tol && maxLength <= 1.0 + tol)
        return kNoScaleTransform;
    // Has to come before the ratio below, which divides by the smallest length.
    if (minLength == 0.0)
        return kNonUniformScaleTransform;
    // Here the tolerance is relative: lengths 2, 2 and 2.0001 have the ratio 1.00005 and count as
    // uniform with scale 2 at the default tolerance.
    if (maxLength / minLength < 1.0 + tol)
    {
        uniformScale = float(minLength);
        return kUniformScaleTransform;
    }
    return kNonUniformScaleTransform;
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = m.MultiplyVector3(in[i]);
}

void TransformPoints3x3Strided(const Matrix4x4f& m, const void* in, std::size_t inStride,
                               void* out, std::size_t outStride, std::size_t count)
{
    const unsigned char* src = static_cast<const unsigned char*>(in);
    unsigned char* dst = static_cast<unsigned char*>(out);
    for (std::size_t i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        // Copying the bytes through a local avoids any alignment demand on the buffers and reads
        // the vector whole before writing, so in-place use with equal strides works. Bytes between
        // the vectors are left untouched.
        Vector3f v;
        std::memcpy(&v, src, sizeof(v));
        v = m.MultiplyVector3(v);
        std::memcpy(dst, &v, sizeof(v));
    }
}

void TransformPoints3x4Strided(const Matrix4x4f& m, const void* in, std::size_t inStride,
                               void* out, std::size_t outStride, std::size_t count)
{
    const unsigned char* src = static_cast<const unsigned char*>(in);
    unsigned char* dst = static_cast<unsigned char*>(out);
    for (std::size_t i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        // Differs from the 3x3 form only in using MultiplyPoint3, which adds the translation; the
        // bottom row of m plays no part.
        Vector3f v;
        std::memcpy(&v, src, sizeof(v));
        v = m.MultiplyPoint3(v);
        std::memcpy(dst, &v, sizeof(v));
    }
}
