#pragma once

#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;
struct Quaternionf;
class MinMaxAABB;

// Axis-aligned box as centre and extent (half the size on each axis, not negative for a proper box).
class AABB
{
public:
    Vector3f m_Center;
    Vector3f m_Extent;

    AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}
    explicit AABB(const MinMaxAABB& box);

    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetExtent() const { return m_Extent; }
    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
    void SetCenterAndExtent(const Vector3f& center, const Vector3f& extent) { m_Center = center; m_Extent = extent; }
    bool IsFinite() const { return ::IsFinite(m_Center) && ::IsFinite(m_Extent); }

    // Corner k = centre + (+-extent.x, +-extent.y, +-extent.z); bit 0 of k selects +x, bit 1 +y,
    // bit 2 +z.
    void GetVertices(Vector3f outVertices[8]) const;
    // Grows the box to contain p.
    void Encapsulate(const Vector3f& p);

    // Stored form: AABB.
    static const char* GetTypeString() { return "AABB"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }

    friend bool operator==(const AABB& a, const AABB& b) { return a.m_Center == b.m_Center && a.m_Extent == b.m_Extent; }
    friend bool operator!=(const AABB& a, const AABB& b) { return !(a == b); }

    static const AABB zero;
};

inline const AABB AABB::zero(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));

// Axis-aligned box as minimum and maximum corners. The empty box has min (+inf, +inf, +inf) and
// max (-inf, -inf, -inf); a box is valid unless all of min is +inf or all of max is -inf.
class MinMaxAABB
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    MinMaxAABB() { Init(); }
    constexpr MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}
    explicit MinMaxAABB(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax()) {}

    void Init()
    {
        m_Min = Vector3f::infinityVec;
        m_Max = -Vector3f::infinityVec;
    }
    bool IsValid() const { return !(m_Min == Vector3f::infinityVec || m_Max == -Vector3f::infinityVec); }

    const Vector3f& GetMin() const { return m_Min; }
    const Vector3f& GetMax() const { return m_Max; }
    Vector3f GetCenter() const { return (m_Min + m_Max) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }
    Vector3f GetSize() const { return m_Max - m_Min; }

    void Encapsulate(const Vector3f& p)
    {
        m_Min = Min(m_Min, p);
        m_Max = Max(m_Max, p);
    }
    // Corners in the frustum order: 0 (-,-,-), 1 (+,-,-), 2 (+,+,-), 3 (-,+,-), then the same
    // four with +z.
    void GetVertices(Vector3f outVertices[8]) const;
};

inline AABB::AABB(const MinMaxAABB& box) : m_Center(box.GetCenter()), m_Extent(box.GetExtent()) {}

// Sum over the axes of the squared amount by which |p - centre| exceeds the extent (0 inside).
float SqrDistancePointAABB(const Vector3f& p, const AABB& box);

// Union of the valid boxes among a and b (empty when neither is valid).
MinMaxAABB MergeMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b);

// Centre through m including translation; extent[i] = sum over k of |m(i, k) * extent[k]|.
AABB TransformAABB(const AABB& box, const Matrix4x4f& m);
void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out);
// Centre rotated by q and moved by p; extent through the absolute rotation matrix.
AABB TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
void TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
// The inverse of the position-and-rotation form.
AABB InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
// The box enclosing the eight corners taken through the affine part of m.
AABB TransformAABBSlow(const AABB& box, const Matrix4x4f& m);
void TransformAABBSlow(const AABB& box, const Matrix4x4f& m, AABB& out);
