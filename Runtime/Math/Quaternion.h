#pragma once

#include <cmath>

#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;

// Rotation quaternion x, y, z, w with w the scalar part; (0, 0, 0, 1) is the identity.
// A product a * b rotates by b first, then by a. Operations expect unit length; only those
// that say so normalise.
struct Quaternionf
{
    float x, y, z, w;

    Quaternionf() = default;
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    void Set(float inX, float inY, float inZ, float inW) { x = inX; y = inY; z = inZ; w = inW; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    // Stored form: Quaternionf.
    static const char* GetTypeString() { return "Quaternionf"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }

    static constexpr Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }

    friend Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
    {
        return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                           a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                           a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                           a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    }
    Quaternionf& operator*=(const Quaternionf& b) { return *this = *this * b; }
    friend Quaternionf operator+(const Quaternionf& a, const Quaternionf& b) { return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
    friend Quaternionf operator-(const Quaternionf& a, const Quaternionf& b) { return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
    friend Quaternionf operator-(const Quaternionf& a) { return Quaternionf(-a.x, -a.y, -a.z, -a.w); }
    friend Quaternionf operator*(const Quaternionf& a, float s) { return Quaternionf(a.x * s, a.y * s, a.z * s, a.w * s); }
    friend Quaternionf operator*(float s, const Quaternionf& a) { return a * s; }
    friend Quaternionf operator/(const Quaternionf& a, float s) { return Quaternionf(a.x / s, a.y / s, a.z / s, a.w / s); }
    friend bool operator==(const Quaternionf& a, const Quaternionf& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
    friend bool operator!=(const Quaternionf& a, const Quaternionf& b) { return !(a == b); }
};

inline float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float SqrMagnitude(const Quaternionf& q) { return Dot(q, q); }
inline float Magnitude(const Quaternionf& q) { return std::sqrt(SqrMagnitude(q)); }
inline Quaternionf Normalize(const Quaternionf& q) { return q / Magnitude(q); }
// q divided by its length, or the identity when the length is below the vector epsilon.
inline Quaternionf NormalizeSafe(const Quaternionf& q)
{
    const float mag = Magnitude(q);
    return mag < kVectorEpsilon ? Quaternionf::identity() : q / mag;
}
inline Quaternionf Conjugate(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }
// Inverse of any non-zero quaternion (the conjugate divided by the squared length).
inline Quaternionf Inverse(const Quaternionf& q) { return Conjugate(q) / SqrMagnitude(q); }

// Rotates v by q (the same matrix as QuaternionToMatrix).
inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return Vector3f((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                    (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
                    (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z);
}

// Rotation by `angle` radians about the unit axis.
inline Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle)
{
    const float half = angle * 0.5f;
    const float s = std::sin(half);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

// Conversions between quaternions, rotation matrices and Euler angles. Euler angles are
// radians (x, y, z) for Ry(y) * Rx(x) * Rz(z): z applied first, then x, then y.
void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m);
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m);
// Normalised quaternion of a rotation matrix.
Quaternionf MatrixToQuaternion(const Matrix3x3f& m);
Quaternionf EulerToQuaternion(const Vector3f& euler);
// Euler angles of a rotation matrix, each wrapped once into about [-1e-4, 2pi - 1e-4);
// false in gimbal lock.
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler);
// Through QuaternionToMatrix and MatrixToEuler; q is not normalised here.
bool QuaternionToEuler(const Quaternionf& q, Vector3f& euler);
inline Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Vector3f euler;
    QuaternionToEuler(q, euler);
    return euler;
}

// Rotation whose z axis is `view` and whose y axis is as near to `up` as possible. On false
// the matrix form writes the identity (degenerate input) or nothing (not orthonormal), the
// quaternion form leaves q as it was.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& m);
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& q);

// Rotation taking the direction `from` onto `to`; the identity when either is shorter than
// the vector epsilon.
Quaternionf FromToRotation(const Vector3f& from, const Vector3f& to);

// Spherical interpolation along the shorter arc; normalised linear interpolation when the
// quaternions are close. t is not clamped.
Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t);
