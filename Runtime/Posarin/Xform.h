#pragma once
// The four-lane vector and the transform record every Posarin pose is made of, with the handful
// of operations all pose arithmetic is built from. Pure inline functions: no state, no allocation.
//
// Conventions fixed here so that every pose operation agrees: quaternions are (x, y, z, w) with w
// the scalar part and Hamilton products; xformMul scales the child's translation before rotating
// it; xformInvMul divides by the scale after the inverse rotation, so it undoes xformMul also for
// non-uniform scale. Normalisation and reciprocals use exact square root and division (not
// hardware estimates), so that every processor gives the same bits.

#include <cmath>

namespace posarin
{

struct alignas(16) float4
{
    float x, y, z, w;

    float4() : x(0), y(0), z(0), w(0) {}
    float4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    explicit float4(float v) : x(v), y(v), z(v), w(v) {}

    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
};

inline float4 operator+(const float4& a, const float4& b) { return float4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline float4 operator-(const float4& a, const float4& b) { return float4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline float4 operator*(const float4& a, const float4& b) { return float4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w); }
inline float4 operator/(const float4& a, const float4& b) { return float4(a.x / b.x, a.y / b.y, a.z / b.z, a.w / b.w); }
inline float4 operator*(const float4& a, float s) { return float4(a.x * s, a.y * s, a.z * s, a.w * s); }
inline float4 operator*(float s, const float4& a) { return a * s; }
inline float4 operator-(const float4& a) { return float4(-a.x, -a.y, -a.z, -a.w); }
inline float4& operator+=(float4& a, const float4& b) { return a = a + b; }
inline float4& operator-=(float4& a, const float4& b) { return a = a - b; }
inline float4& operator*=(float4& a, const float4& b) { return a = a * b; }
inline float4& operator*=(float4& a, float s) { return a = a * s; }

inline float dot4(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float dot3(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float4 cross3(const float4& a, const float4& b)
{
    return float4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0);
}
inline float length3(const float4& v) { return std::sqrt(dot3(v, v)); }
inline float4 xyz(const float4& v) { return float4(v.x, v.y, v.z, 0); }
// Lane-wise +1 or -1 from the sign bit (so -0 gives -1).
inline float4 sign(const float4& v)
{
    return float4(std::signbit(v.x) ? -1.f : 1.f, std::signbit(v.y) ? -1.f : 1.f,
        std::signbit(v.z) ? -1.f : 1.f, std::signbit(v.w) ? -1.f : 1.f);
}
inline float4 abs(const float4& v) { return float4(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z), std::fabs(v.w)); }
inline float4 pow(const float4& v, float e)
{
    return float4(std::pow(v.x, e), std::pow(v.y, e), std::pow(v.z, e), std::pow(v.w, e));
}
inline float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float saturate(float v) { return clamp(v, 0.f, 1.f); }

// A unit vector along v, or zero when v has no length.
inline float4 normalize3(const float4& v)
{
    const float length = length3(v);
    return length > 0 ? xyz(v) * (1.f / length) : float4();
}

inline float4 quatIdentity() { return float4(0, 0, 0, 1); }

inline float4 quatMul(const float4& a, const float4& b)
{
    return float4(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

inline float4 quatConj(const float4& q) { return float4(-q.x, -q.y, -q.z, q.w); }

// No guard for a zero quaternion (it gives not-a-number lanes).
inline float4 quatNormalize(const float4& q) { return q * (1.f / std::sqrt(dot4(q, q))); }

// Rotates v by the unit quaternion q: (2w^2 - 1) v + 2 (u.v) u + 2 w (u x v).
inline float4 quatMulVec(const float4& q, const float4& v)
{
    const float4 u(q.x, q.y, q.z, 0);
    const float4 result = (2 * q.w * q.w - 1) * xyz(v) + (2 * dot3(u, v)) * u + (2 * q.w) * cross3(u, v);
    return float4(result.x, result.y, result.z, v.w);
}

// A fraction w of the rotation q (w not clamped).
inline float4 quatWeight(const float4& q, float w) { return quatNormalize(float4(w * q.x, w * q.y, w * q.z, q.w)); }

// The rotation by angle (radians) about a unit axis.
inline float4 quatAxisAngle(const float4& axis, float angle)
{
    const float s = std::sin(0.5f * angle);
    return float4(axis.x * s, axis.y * s, axis.z * s, std::cos(0.5f * angle));
}

// The shortest rotation turning direction from onto direction to. Zero-length vectors give the
// identity; opposite directions give a half turn about an axis perpendicular to from.
inline float4 quatFromTo(const float4& from, const float4& to)
{
    const float4 a = normalize3(from);
    const float4 b = normalize3(to);
    if (dot3(a, a) == 0 || dot3(b, b) == 0)
        return quatIdentity();
    const float d = dot3(a, b);
    if (d < -0.999999f)
    {
        float4 axis = cross3(a, float4(1, 0, 0, 0));
        if (dot3(axis, axis) < 1e-6f)
            axis = cross3(a, float4(0, 1, 0, 0));
        axis = normalize3(axis);
        return float4(axis.x, axis.y, axis.z, 0);
    }
    const float4 c = cross3(a, b);
    return quatNormalize(float4(c.x, c.y, c.z, 1 + d));
}

// b negated when it lies in the other hemisphere from a.
inline float4 quatAlign(const float4& a, const float4& b) { return dot4(a, b) < 0 ? -b : b; }

// The normalised linear blend from a to b (short arc) by w.
inline float4 quatLerp(const float4& a, const float4& b, float w)
{
    const float4 aligned = quatAlign(a, b);
    return quatNormalize(a + w * (aligned - a));
}

struct xform
{
    float4 t;  // translation, w lane 0
    float4 q;  // rotation, unit length
    float4 s;  // scale per axis, w lane 1

    xform() : t(0, 0, 0, 0), q(0, 0, 0, 1), s(1, 1, 1, 1) {}
    xform(const float4& t_, const float4& q_, const float4& s_) : t(t_), q(q_), s(s_) {}
};

static_assert(sizeof(xform) == 48, "xform is three aligned float4");

inline xform xformIdentity() { return xform(); }

inline xform xformMul(const xform& a, const xform& b)
{
    return xform(a.t + quatMulVec(a.q, a.s * b.t), quatNormalize(quatMul(a.q, b.q)), a.s * b.s);
}

inline xform xformInvMul(const xform& a, const xform& b)
{
    const float4 inverseScale = float4(1, 1, 1, 1) / a.s;
    const float4 inverseRotation = quatConj(a.q);
    return xform(inverseScale * quatMulVec(inverseRotation, b.t - a.t),
        quatNormalize(quatMul(inverseRotation, b.q)), b.s * inverseScale);
}

inline xform xformBlend(const xform& a, const xform& b, float w)
{
    xform result;
    result.t = a.t + w * (b.t - a.t);
    result.q = quatNormalize(a.q + w * (quatAlign(a.q, b.q) - a.q));
    const float4 magnitude = pow(abs(a.s), 1 - w) * pow(abs(b.s), w);
    result.s = magnitude * (w > 0.5f ? sign(b.s) : sign(a.s));
    return result;
}

inline xform xformWeight(const xform& x, float w)
{
    return xform(w * x.t, quatWeight(x.q, w), sign(x.s) * pow(abs(x.s), w));
}

// The accumulating blend of many transforms: Begin, Add for each weighted input in order, End
// with the sum of the weights (the missing weight goes to the identity rotation).
inline xform xformBlendBegin() { return xform(float4(0, 0, 0, 0), float4(0, 0, 0, 0), float4(1, 1, 1, 1)); }
inline void xformBlendAdd(xform& sum, const xform& x, float w)
{
    sum.t += w * x.t;
    sum.q += (dot4(sum.q, x.q) < 0 ? -w : w) * x.q;
    sum.s = sign(x.s) * abs(sum.s) * pow(abs(x.s), w);
}
inline void xformBlendEnd(xform& sum, float weightSum)
{
    sum.q.w += saturate(1 - weightSum);
    sum.q = quatNormalize(sum.q);
}

} // namespace posarin
