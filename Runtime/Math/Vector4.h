/*
 * Supplies a four-component vector value with arithmetic, exact comparison and a serialisation
 * hook, convertible from and to Vector3f. The operators treat w like the other components, with no
 * homogeneous meaning attached. A plain declaration leaves all four unset, while `Vector4f{}` is
 * zero.
 */
#pragma once

#include "Runtime/Math/Vector3.h"

// Four 32-bit float components x, y, z, w.
struct Vector4f
{
    float x, y, z, w;

    Vector4f() = default;
    constexpr Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    constexpr Vector4f(const Vector3f& v, float inW) : x(v.x), y(v.y), z(v.z), w(inW) {}
    // Reads four consecutive floats, so v must point to at least that many.
    explicit Vector4f(const float* v) : x(v[0]), y(v[1]), z(v[2]), w(v[3]) {}

    void Set(float inX, float inY, float inZ, float inW) { x = inX; y = inY; z = inZ; w = inW; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    // Drops w without dividing by it: (2, 4, 6, 2) gives (2, 4, 6).
    Vector3f xyz() const { return Vector3f(x, y, z); }

    // Relies on the four floats lying consecutively from x; i must be 0 .. 3 and is not checked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    friend Vector4f operator+(const Vector4f& a, const Vector4f& b) { return Vector4f(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
    friend Vector4f operator-(const Vector4f& a, const Vector4f& b) { return Vector4f(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
    friend Vector4f operator*(const Vector4f& a, float s) { return Vector4f(a.x * s, a.y * s, a.z * s, a.w * s); }
    friend bool operator==(const Vector4f& a, const Vector4f& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
    friend bool operator!=(const Vector4f& a, const Vector4f& b) { return !(a == b); }

    // Stored form: Vector4f.
    static const char* GetTypeString() { return "Vector4f"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Visits the components in the same order as memory.
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }

    static const Vector4f zero;
};

inline const Vector4f Vector4f::zero(0.0f, 0.0f, 0.0f, 0.0f);

inline float Dot(const Vector4f& a, const Vector4f& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
