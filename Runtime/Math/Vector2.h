/*
 * Supplies a two-component vector value with arithmetic, exact comparison, a serialisation hook
 * and small free functions that build on one another, Magnitude on SqrMagnitude and that on Dot.
 * `Vector2f{}` is zero, while a plain declaration leaves both components unset.
 */
#pragma once

#include <cmath>

// Two 32-bit float components x, y.
struct Vector2f
{
    float x, y;

    Vector2f() = default;
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    // Indexes from the address of x, so y must stay directly behind it; i must be 0 or 1 and is
    // not checked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    Vector2f& operator+=(const Vector2f& v) { x += v.x; y += v.y; return *this; }
    Vector2f& operator-=(const Vector2f& v) { x -= v.x; y -= v.y; return *this; }
    Vector2f& operator*=(float s) { x *= s; y *= s; return *this; }
    Vector2f& operator/=(float s) { x /= s; y /= s; return *this; }

    friend Vector2f operator+(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x + b.x, a.y + b.y); }
    friend Vector2f operator-(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x - b.x, a.y - b.y); }
    friend Vector2f operator-(const Vector2f& a) { return Vector2f(-a.x, -a.y); }
    friend Vector2f operator*(const Vector2f& a, float s) { return Vector2f(a.x * s, a.y * s); }
    friend Vector2f operator*(float s, const Vector2f& a) { return Vector2f(a.x * s, a.y * s); }
    friend Vector2f operator/(const Vector2f& a, float s) { return Vector2f(a.x / s, a.y / s); }
    // Exact comparison without tolerance: 0 equals -0, and a vector holding a NaN is unequal even
    // to itself.
    friend bool operator==(const Vector2f& a, const Vector2f& b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(const Vector2f& a, const Vector2f& b) { return !(a == b); }

    // Stored form: Vector2f.
    static const char* GetTypeString() { return "Vector2f"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }

    static const Vector2f zero;
    static const Vector2f one;
};

// Defined outside the struct because the type is incomplete inside it; `inline` lets several
// source files include this header.
inline const Vector2f Vector2f::zero(0.0f, 0.0f);
inline const Vector2f Vector2f::one(1.0f, 1.0f);

inline float Dot(const Vector2f& a, const Vector2f& b) { return a.x * b.x + a.y * b.y; }
inline float SqrMagnitude(const Vector2f& v) { return Dot(v, v); }
inline float Magnitude(const Vector2f& v) { return std::sqrt(SqrMagnitude(v)); }
inline Vector2f Scale(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x * b.x, a.y * b.y); }
// t is not clamped: from (0, 0) to (10, 20), t = 1.5 gives (15, 30).
inline Vector2f Lerp(const Vector2f& a, const Vector2f& b, float t) { return a + (b - a) * t; }
