#pragma once

// Foundation of our physics kit layer: the kit's value types (vectors, quaternions, 3x3 and 3x4
// matrices, bounds), the allocator and output-stream interfaces the engine hands the kit, and
// the error codes reported through the output stream.
//
// The value types are plain structs of floats in the kit's layouts (a quaternion stores x, y, z,
// w; a 3x4 pose is a rotation matrix M and a translation t). They carry only the operations the
// engine and the layer itself use; nothing here touches the rigid-body library underneath.

#include <cmath>
#include <cstddef>
#include <cstdint>

typedef std::uint8_t NxU8;
typedef std::uint16_t NxU16;
typedef std::uint32_t NxU32;
typedef std::int32_t NxI32;
typedef float NxReal;
typedef float NxF32;
typedef double NxF64;
typedef NxU16 NxMaterialIndex;
typedef NxU16 NxCollisionGroup;  // 0..31
typedef NxU16 NxActorGroup;

inline bool NxMath_isFinite(float value) { return std::isfinite(value); }

struct NxVec3
{
    NxReal x, y, z;

    NxVec3() : x(0), y(0), z(0) {}
    NxVec3(NxReal a, NxReal b, NxReal c) : x(a), y(b), z(c) {}
    explicit NxVec3(NxReal s) : x(s), y(s), z(s) {}

    void set(NxReal a, NxReal b, NxReal c) { x = a; y = b; z = c; }
    void zero() { x = y = z = 0; }
    NxReal& operator[](int i) { return (&x)[i]; }
    const NxReal& operator[](int i) const { return (&x)[i]; }

    NxVec3 operator+(const NxVec3& v) const { return NxVec3(x + v.x, y + v.y, z + v.z); }
    NxVec3 operator-(const NxVec3& v) const { return NxVec3(x - v.x, y - v.y, z - v.z); }
    NxVec3 operator-() const { return NxVec3(-x, -y, -z); }
    NxVec3 operator*(NxReal s) const { return NxVec3(x * s, y * s, z * s); }
    NxVec3 operator/(NxReal s) const { return NxVec3(x / s, y / s, z / s); }
    NxVec3& operator+=(const NxVec3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    NxVec3& operator-=(const NxVec3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    NxVec3& operator*=(NxReal s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const NxVec3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const NxVec3& v) const { return !(*this == v); }

    NxReal dot(const NxVec3& v) const { return x * v.x + y * v.y + z * v.z; }
    NxVec3 cross(const NxVec3& v) const { return NxVec3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x); }
    NxReal magnitudeSquared() const { return dot(*this); }
    NxReal magnitude() const { return std::sqrt(magnitudeSquared()); }
    // Normalises in place; returns the old length (0 leaves the vector as it is).
    NxReal normalize()
    {
        const NxReal m = magnitude();
        if (m > 0)
            *this *= 1.0f / m;
        return m;
    }
    bool isFinite() const { return NxMath_isFinite(x) && NxMath_isFinite(y) && NxMath_isFinite(z); }
};

inline NxVec3 operator*(NxReal s, const NxVec3& v) { return v * s; }

struct NxQuat
{
    NxReal x, y, z, w;

    NxQuat() : x(0), y(0), z(0), w(1) {}
    NxQuat(NxReal qx, NxReal qy, NxReal qz, NxReal qw) : x(qx), y(qy), z(qz), w(qw) {}

    void setXYZW(NxReal qx, NxReal qy, NxReal qz, NxReal qw) { x = qx; y = qy; z = qz; w = qw; }
    void setXYZW(const NxReal* v) { setXYZW(v[0], v[1], v[2], v[3]); }
    void getXYZW(NxReal* v) const { v[0] = x; v[1] = y; v[2] = z; v[3] = w; }
    void id() { x = y = z = 0; w = 1; }
    NxReal magnitudeSquared() const { return x * x + y * y + z * z + w * w; }
    bool isFinite() const { return NxMath_isFinite(x) && NxMath_isFinite(y) && NxMath_isFinite(z) && NxMath_isFinite(w); }
    // This rotation after q.
    NxQuat operator*(const NxQuat& q) const
    {
        return NxQuat(w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z);
    }
    NxQuat conjugate() const { return NxQuat(-x, -y, -z, w); }
    NxVec3 rot(const NxVec3& v) const
    {
        const NxVec3 u(x, y, z);
        const NxVec3 t = u.cross(v) * 2.0f;
        return v + t * w + u.cross(t);
    }
};

// Row-major 3x3 matrix (rows r[0..2]).
struct NxMat33
{
    NxVec3 r[3];

    NxMat33() { id(); }
    void id()
    {
        r[0].set(1, 0, 0);
        r[1].set(0, 1, 0);
        r[2].set(0, 0, 1);
    }
    void zero() { r[0].zero(); r[1].zero(); r[2].zero(); }
    NxReal operator()(int row, int column) const { return r[row][column]; }
    NxReal& operator()(int row, int column) { return r[row][column]; }
    void fromQuat(const NxQuat& q);
    void toQuat(NxQuat& q) const;
    NxVec3 operator*(const NxVec3& v) const { return NxVec3(r[0].dot(v), r[1].dot(v), r[2].dot(v)); }
    NxMat33 operator*(const NxMat33& b) const;
    NxMat33 getTransposed() const;
    bool isFinite() const { return r[0].isFinite() && r[1].isFinite() && r[2].isFinite(); }
};

// A rigid pose: x' = M * x + t.
struct NxMat34
{
    NxMat33 M;
    NxVec3 t;

    NxMat34() {}
    NxMat34(const NxMat33& rotation, const NxVec3& translation) : M(rotation), t(translation) {}
    void id() { M.id(); t.zero(); }
    NxVec3 operator*(const NxVec3& v) const { return M * v + t; }
    NxMat34 operator*(const NxMat34& b) const { return NxMat34(M * b.M, M * b.t + t); }
    // Inverse of a rigid pose (M orthonormal).
    bool getInverseRT(NxMat34& out) const
    {
        out.M = M.getTransposed();
        out.t = -(out.M * t);
        return true;
    }
    bool isFinite() const { return M.isFinite() && t.isFinite(); }
};

struct NxBounds3
{
    NxVec3 min, max;

    NxBounds3() : min(1e30f, 1e30f, 1e30f), max(-1e30f, -1e30f, -1e30f) {}
    void setEmpty() { *this = NxBounds3(); }
    bool isEmpty() const { return min.x > max.x; }
    void include(const NxVec3& v)
    {
        min.set(std::fmin(min.x, v.x), std::fmin(min.y, v.y), std::fmin(min.z, v.z));
        max.set(std::fmax(max.x, v.x), std::fmax(max.y, v.y), std::fmax(max.z, v.z));
    }
    void getCenter(NxVec3& c) const { c = (min + max) * 0.5f; }
    void getExtents(NxVec3& e) const { e = (max - min) * 0.5f; }
};

// Kit allocations. Every object the layer creates is allocated through the allocator the SDK was
// created with.
class NxUserAllocator
{
public:
    virtual ~NxUserAllocator() {}
    virtual void* mallocDEBUG(std::size_t size, const char* fileName, int line) = 0;
    virtual void* malloc(std::size_t size) = 0;
    virtual void* realloc(void* memory, std::size_t size) = 0;
    virtual void free(void* memory) = 0;
};

enum NxErrorCode
{
    NXE_NO_ERROR = 0,
    NXE_INVALID_PARAMETER = 1,
    NXE_INVALID_OPERATION = 2,
    NXE_OUT_OF_MEMORY = 3,
    NXE_INTERNAL_ERROR = 4,
    NXE_ASSERTION = 107,
    NXE_DB_INFO = 205,
    NXE_DB_WARNING = 206,
    NXE_DB_PRINT = 208
};

enum NxAssertResponse
{
    NX_AR_CONTINUE = 0,
    NX_AR_IGNORE = 1,
    NX_AR_BREAKPOINT = 2
};

// Where the kit reports. Invalid parameters handed to the layer are reported here with
// NXE_INVALID_PARAMETER and change nothing.
class NxUserOutputStream
{
public:
    virtual ~NxUserOutputStream() {}
    virtual void reportError(NxErrorCode code, const char* message, const char* file, int line) = 0;
    virtual NxAssertResponse reportAssertViolation(const char* message, const char* file, int line) = 0;
    virtual void print(const char* message) = 0;
};

// The process's foundation object: the allocator and the output stream the SDK was created
// with. It is reference counted by the SDK; release() after the SDK's release frees nothing
// further (the adapters belong to the engine).
class NxFoundationSDK
{
public:
    NxUserAllocator& getAllocator() { return *m_Allocator; }
    NxUserOutputStream* getErrorStream() { return m_Stream; }
    void setErrorStream(NxUserOutputStream* stream) { m_Stream = stream; }
    void release();

    NxUserAllocator* m_Allocator = nullptr;
    NxUserOutputStream* m_Stream = nullptr;
    int m_References = 0;
};
