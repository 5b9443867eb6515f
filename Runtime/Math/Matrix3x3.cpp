/*
 * Builds rotation and scale matrices and multiplies, transposes and inverts them in place. Most
 * operations return *this for chaining, while the inversions return success instead. Inversion
 * goes through a 4x4 matrix and its general inverse, and InvertTranspose builds on Invert.
 */
#include "Runtime/Math/Matrix3x3.h"

#include <cmath>

#include "Runtime/Math/Matrix4x4.h"

Matrix3x3f& Matrix3x3f::FromMatrix4x4(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    *this = zero;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& scale)
{
    *this = Matrix3x3f(scale.x, 0, 0, 0, scale.y, 0, 0, 0, scale.z);
    return *this;
}

// A quarter turn about z has c = 0 and s = 1, so element (1, 0) is 1 and (0, 1) is -1, which takes
// x onto y. An axis that is not of unit length would distort the result.
Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    Get(0, 0) = t * x * x + c;
    Get(1, 1) = t * y * y + c;
    Get(2, 2) = t * z * z + c;
    Get(1, 0) = t * x * y + z * s;
    Get(0, 1) = t * x * y - z * s;
    Get(2, 0) = t * x * z - y * s;
    Get(0, 2) = t * x * z + y * s;
    Get(2, 1) = t * y * z + x * s;
    Get(1, 2) = t * y * z - x * s;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    const float e = Dot(from, to);
    // e is the cosine of the angle. Nearly parallel vectors leave here because their cross product
    // approaches zero and is a divisor further down.
    if (double(e) > 0.999999)
        return SetIdentity();

    if (double(e) < -0.999999)
    {
        // Opposite directions: a half turn about an axis perpendicular to `from`.
        Vector3f p;
        // When from lies almost along x, its cross product with x is too short to normalise, so y
        // is used instead.
        if (double(from.y * from.y + from.z * from.z) < 1e-6)
            p = Normalize(Vector3f(-from.z, 0.0f, from.x));     // from x (0, 1, 0)
        else
            p = Normalize(Vector3f(0.0f, from.z, -from.y));     // from x (1, 0, 0)
        // u, from and p are mutually perpendicular unit vectors. The sum below keeps u and negates
        // the other two, which is a half turn about u.
        const Vector3f u = Cross(p, from);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                Get(r, c) = u[r] * u[c] - from[r] * from[c] - p[r] * p[c];
        return *this;
    }

    const Vector3f v = Cross(from, to);
    // For unit vectors Dot(v, v) is 1 - e * e, so h equals 1 / (1 + e).
    const float h = (1.0f - e) / Dot(v, v);
    const float hvx = h * v.x, hvz = h * v.z;
    const float hvxy = hvx * v.y, hvxz = hvx * v.z, hvyz = hvz * v.y;
    Get(0, 0) = e + hvx * v.x;
    Get(0, 1) = hvxy - v.z;
    Get(0, 2) = hvxz + v.y;
    Get(1, 0) = hvxy + v.z;
    Get(1, 1) = e + h * v.y * v.y;
    Get(1, 2) = hvyz - v.x;
    Get(2, 0) = hvxz - v.y;
    Get(2, 1) = hvyz + v.x;
    Get(2, 2) = e + hvz * v.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& other)
{
    // The product is built separately because other may be this same matrix, and the old elements
    // are needed until the end.
    Matrix3x3f result;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            result.Get(r, c) = (Get(r, 0) * other.Get(0, c) + Get(r, 1) * other.Get(1, c)) + Get(r, 2) * other.Get(2, c);
    *this = result;
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(float scale)
{
    for (float& v : m_Data)
        v *= scale;
    return *this;
}

Matrix3x3f operator*(const Matrix3x3f& lhs, const Matrix3x3f& rhs)
{
    Matrix3x3f result = lhs;
    result *= rhs;
    return result;
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f wide;
    wide.FromMatrix3x3(*this);
    const bool ok = InvertMatrix4x4Full(wide, wide);
    // Copied back on failure too, so the original elements are lost either way.
    FromMatrix4x4(wide);
    return ok;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    float t = m_Data[1]; m_Data[1] = m_Data[3]; m_Data[3] = t;
    t = m_Data[2]; m_Data[2] = m_Data[6]; m_Data[6] = t;
    t = m_Data[5]; m_Data[5] = m_Data[7]; m_Data[7] = t;
    return *this;
}

// This form carries surface normals through a non-uniform scale: a scale of 2 along x becomes 0.5.
bool Matrix3x3f::InvertTranspose()
{
    const bool ok = Invert();
    Transpose();
    return ok;
}

float Matrix3x3f::GetDeterminant() const
{
    // The three products along the falling diagonals are added and the three along the rising ones
    // subtracted; a negative result means the matrix mirrors.
    const float p0 = Get(0, 0) * Get(1, 1) * Get(2, 2);
    const float p1 = Get(0, 1) * Get(1, 2) * Get(2, 0);
    const float p2 = Get(0, 2) * Get(1, 0) * Get(2, 1);
    const float p3 = Get(0, 2) * Get(1, 1) * Get(2, 0);
    const float p4 = Get(0, 1) * Get(1, 0) * Get(2, 2);
    const float p5 = Get(0, 0) * Get(1, 2) * Get(2, 1);
    return p0 + p1 + p2 - p3 - p4 - p5;
}
