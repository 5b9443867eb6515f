/*
 * Converts rotations between quaternions, matrices and Euler angles, and builds them from
 * directions or by interpolation. The 3x3 matrix is the meeting point: Euler extraction, look
 * rotations and from-to rotations first fill a Matrix3x3f and then convert that. The functions
 * keep no state between calls. Those that can fail or degenerate return a bool and write through a
 * reference.
 */
#include "Runtime/Math/Quaternion.h"

#include <cmath>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// The nine rotation elements of q in storage order (column-major 3x3).
inline void QuaternionToRotationElements(const Quaternionf& q, float out[9])
{
    // Doubling once here supplies the factor 2 of the products below. The formula holds for unit q
    // only, and nothing here normalises. For q = (0, 0, 0.7071, 0.7071), out[0] is 0 and out[1] is
    // 1, so the x axis turns onto y.
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    out[0] = 1.0f - (q.y * y2 + q.z * z2);
    out[1] = q.x * y2 + q.w * z2;
    out[2] = q.x * z2 - q.w * y2;
    out[3] = q.x * y2 - q.w * z2;
    out[4] = 1.0f - (q.x * x2 + q.z * z2);
    out[5] = q.y * z2 + q.w * x2;
    out[6] = q.x * z2 + q.w * y2;
    out[7] = q.y * z2 - q.w * x2;
    out[8] = 1.0f - (q.x * x2 + q.y * y2);
}

// Wraps an angle once into about [-1e-4, 2pi - 1e-4).
inline float WrapEulerAngle(float angle)
{
    // One turn is enough because asin and atan2 stay within -pi..pi. The tolerance keeps rounding
    // noise such as -0.00005 from jumping to almost 2pi.
    if (angle < -0.0001f)
        return angle + kTwoPI;
    if (angle > 6.2830853f)
        return angle - kTwoPI;
    return angle;
}
} // namespace

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m)
{
    // The elements can go straight into m_Data because both use column-major order.
    QuaternionToRotationElements(q, m.m_Data);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m)
{
    float r[9];
    QuaternionToRotationElements(q, r);
    for (int c = 0; c < 3; ++c)
    {
        for (int row = 0; row < 3; ++row)
            m.Get(row, c) = r[row + 3 * c];
        m.Get(3, c) = 0.0f;
    }
    // The translation column is overwritten too, so a position previously held in m is lost.
    m.m_Data[12] = 0.0f;
    m.m_Data[13] = 0.0f;
    m.m_Data[14] = 0.0f;
    m.m_Data[15] = 1.0f;
}

Quaternionf MatrixToQuaternion(const Matrix3x3f& m)
{
    Quaternionf q;
    // For a rotation the trace is 4w² - 1, so a positive trace means |w| > 0.5 and a divisor r
    // above 1. The identity gives trace 3, r = 2, w = 1.
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        const float r = std::sqrt(trace + 1.0f);
        q.w = 0.5f * r;
        const float s = 0.5f / r;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
    }
    else
    {
        static const int next[3] = {1, 2, 0};
        int i = 0;
        // Picks the largest diagonal element so the root is taken of the largest of x, y and z,
        // which keeps r away from zero. A half turn about y has diagonal (-1, 1, -1), giving i =
        // 1, r = 2 and y = 1.
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        const int j = next[i];
        const int k = next[j];
        const float r = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        // Indexing from x relies on x, y and z being consecutive floats in Quaternionf.
        float* xyz = &q.x;
        xyz[i] = 0.5f * r;
        const float s = 0.5f / r;
        q.w = (m.Get(k, j) - m.Get(j, k)) * s;
        xyz[j] = (m.Get(j, i) + m.Get(i, j)) * s;
        xyz[k] = (m.Get(k, i) + m.Get(i, k)) * s;
    }
    return Normalize(q);
}

Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    const Quaternionf qX(std::sin(euler.x * 0.5f), 0.0f, 0.0f, std::cos(euler.x * 0.5f));
    const Quaternionf qY(0.0f, std::sin(euler.y * 0.5f), 0.0f, std::cos(euler.y * 0.5f));
    const Quaternionf qZ(0.0f, 0.0f, std::sin(euler.z * 0.5f), std::cos(euler.z * 0.5f));
    // The rightmost factor acts first, so this order must match the one MatrixToEuler takes apart.
    return (qY * qX) * qZ;
}

bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler)
{
    // In this rotation order the element equals -sin(x). Beyond 0.999 in size, cos(x) is too small
    // for the atan2 arguments below to be reliable.
    const float m12 = m.Get(1, 2);
    if (m12 < 0.999f)
    {
        if (m12 > -0.999f)
        {
            euler.x = std::asin(-m12);
            euler.y = std::atan2(m.Get(0, 2), m.Get(2, 2));
            euler.z = std::atan2(m.Get(1, 0), m.Get(1, 1));
            euler.x = WrapEulerAngle(euler.x);
            euler.y = WrapEulerAngle(euler.y);
            euler.z = WrapEulerAngle(euler.z);
            return true;
        }
        // Looking straight down the y axis: only the sum of y and z is defined.
        euler.x = kHalfPI;
        // With sin(x) near 1, these elements reduce to sin(y - z) and cos(y - z), so y takes the
        // whole remaining turn once z is 0.
        euler.y = WrapEulerAngle(std::atan2(m.Get(0, 1), m.Get(0, 0)));
        euler.z = 0.0f;
        return false;
    }
    euler.x = 4.712389f;    // 3pi/2
    // With sin(x) near -1, the angle recovered is y + z, hence the changed sign.
    euler.y = WrapEulerAngle(std::atan2(-m.Get(0, 1), m.Get(0, 0)));
    euler.z = 0.0f;
    return false;
}

bool QuaternionToEuler(const Quaternionf& q, Vector3f& euler)
{
    euler = Vector3f::zero;
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    return MatrixToEuler(m, euler);
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& m)
{
    const float viewLength = Magnitude(view);
    if (viewLength < kVectorEpsilon)
    {
        m.SetIdentity();
        return false;
    }
    const Vector3f z = view / viewLength;
    // The cross product vanishes when up is zero or parallel to view, leaving no way to choose x.
    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    if (xLength < kVectorEpsilon)
    {
        m.SetIdentity();
        return false;
    }
    x /= xLength;
    const Vector3f y = Cross(z, x);
    // Written as a negated comparison so that a NaN length also fails, before m is touched.
    if (!(std::fabs(SqrMagnitude(y) - 1.0f) < 1e-6f))
        return false;
    m.SetColumn(0, x);
    m.SetColumn(1, y);
    m.SetColumn(2, z);
    return true;
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& q)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(view, up, m))
        return false;
    q = MatrixToQuaternion(m);
    return true;
}

Quaternionf FromToRotation(const Vector3f& from, const Vector3f& to)
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    if (fromLength < kVectorEpsilon || toLength < kVectorEpsilon)
        return Quaternionf::identity();
    Matrix3x3f m;
    m.SetFromToRotation(from / fromLength, to / toLength);
    return MatrixToQuaternion(m);
}

Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2In, float t)
{
    Quaternionf q2 = q2In;
    float d = Dot(q1, q2);
    if (d < 0.0f)
    {
        // q and -q are the same rotation; flipping one selects the shorter arc.
        q2 = -q2;
        d = -d;
    }
    // Below 0.95 the sine of the angle is at least about 0.31, so the division stays well
    // conditioned.
    if (d < 0.95f)
    {
        const float angle = std::acos(d);
        const float invSin = 1.0f / std::sin(angle);
        return (q1 * std::sin((1.0f - t) * angle) + q2 * std::sin(t * angle)) * invSin;
    }
    // Close together: normalised linear interpolation.
    d = Dot(q1, q2);
    if (d < 0.0f)
        q2 = -q2;
    return Normalize(q1 + (q2 - q1) * t);
}
