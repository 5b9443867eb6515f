#pragma once

#include <cstddef>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Matrix3x3f;
struct Quaternionf;

// 4x4 float matrix stored column by column: element (row r, column c) is m_Data[r + 4c],
// the translation at 12, 13, 14 and the bottom row at 3, 7, 11, 15. It acts on column
// vectors; A * B applies B first.
class Matrix4x4f
{
public:
    float m_Data[16];

    Matrix4x4f() = default;
    // Elements given row by row.
    constexpr Matrix4x4f(float m00, float m01, float m02, float m03,
                         float m10, float m11, float m12, float m13,
                         float m20, float m21, float m22, float m23,
                         float m30, float m31, float m32, float m33)
        : m_Data{m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33} {}
    explicit Matrix4x4f(const float* columnMajor)
    {
        for (int i = 0; i < 16; ++i)
            m_Data[i] = columnMajor[i];
    }

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    void SetPosition(const Vector3f& p) { m_Data[12] = p.x; m_Data[13] = p.y; m_Data[14] = p.z; }
    Vector4f GetColumn(int column) const { return Vector4f(m_Data + column * 4); }
    Vector4f GetRow(int row) const { return Vector4f(m_Data[row], m_Data[row + 4], m_Data[row + 8], m_Data[row + 12]); }

    // m in the upper-left, translation 0, bottom row 0, 0, 0, 1.
    Matrix4x4f& FromMatrix3x3(const Matrix3x3f& m);
    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    Matrix4x4f& SetScale(const Vector3f& scale);
    Matrix4x4f& SetTranslate(const Vector3f& translation);
    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // Inverse of SetTR: rotation by the conjugate, translation R^T * -position.
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);
    // Rows 0, 1, 2 = x, y, z; no translation.
    Matrix4x4f& SetBasisRows(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    // Columns 0, 1, 2 = x, y, z; translation = position.
    Matrix4x4f& SetPositionAndBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y, const Vector3f& z);
    // Projections map depth to -1 at the near plane and +1 at the far plane, looking along -z.
    Matrix4x4f& SetPerspective(float fovyDegrees, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotangent(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    // this = this * other.
    Matrix4x4f& operator*=(const Matrix4x4f& other);
    // this = this * diag(scale, 1).
    Matrix4x4f& Scale(const Vector3f& scale);
    // this = this * translation(t).
    Matrix4x4f& Translate(const Vector3f& t);
    Matrix4x4f& Transpose();
    // Full determinant by cofactor expansion in double precision.
    double GetDeterminant() const;

    // The affine transform of a point: ((col0 * x + col1 * y) + col2 * z) + col3; bottom row ignored.
    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(((m_Data[0] * v.x + m_Data[4] * v.y) + m_Data[8] * v.z) + m_Data[12],
                        ((m_Data[1] * v.x + m_Data[5] * v.y) + m_Data[9] * v.z) + m_Data[13],
                        ((m_Data[2] * v.x + m_Data[6] * v.y) + m_Data[10] * v.z) + m_Data[14]);
    }
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f((m_Data[0] * v.x + m_Data[4] * v.y) + m_Data[8] * v.z,
                        (m_Data[1] * v.x + m_Data[5] * v.y) + m_Data[9] * v.z,
                        (m_Data[2] * v.x + m_Data[6] * v.y) + m_Data[10] * v.z);
    }
    // Full transform with the perspective divide; false (and the undivided point) when w is 0.
    bool PerspectiveMultiplyPoint3(const Vector3f& v, Vector3f& out) const;

    // Stored form: Matrix4x4f.
    static const char* GetTypeString() { return "Matrix4x4f"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Row by row as "e00" .. "e33", while memory holds the matrix column by column.
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                transfer.Transfer(Get(r, c), kNames[r * 4 + c]);
    }

    static const Matrix4x4f identity;
};

inline const Matrix4x4f Matrix4x4f::identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

// out = lhs * rhs on rows 0-2, both bottom rows taken as 0, 0, 0, 1; out's bottom row is set so.
// out may be lhs or rhs.
void MultiplyMatrices3x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out);
// General inverse by Gauss-Jordan elimination with partial pivoting; in and out may be the same
// matrix. False and an all-zero out when singular.
bool InvertMatrix4x4Full(const Matrix4x4f& in, Matrix4x4f& out);
// Inverse of an affine matrix (bottom row 0, 0, 0, 1); out must differ from in. False and an
// all-zero out when the square of the 3x3 determinant is below 1e-25.
bool InvertMatrix4x4Affine(const Matrix4x4f& in, Matrix4x4f& out);
bool MatricesApproximatelyEqual(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance = 0.00001f);

enum MatrixScaleType
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
};
// Classifies the lengths of the first three columns: 0 all within tolerance of 1, 1 uniform
// (uniformScale = the smallest length), 2 non-uniform or a zero axis. uniformScale is 1 otherwise.
int ComputeMatrixScaleType(const Matrix4x4f& m, float& uniformScale, float tolerance = 0.0001f);

// out[i] = 3x3 part of m * in[i], packed arrays; in and out may be the same array.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, std::size_t count);
// The same with byte strides.
void TransformPoints3x3Strided(const Matrix4x4f& m, const void* in, std::size_t inStride,
                               void* out, std::size_t outStride, std::size_t count);
// out[i] = 3x3 part of m * in[i] + translation, with byte strides.
void TransformPoints3x4Strided(const Matrix4x4f& m, const void* in, std::size_t inStride,
                               void* out, std::size_t outStride, std::size_t count);
