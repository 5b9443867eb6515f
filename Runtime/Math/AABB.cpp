#include "Runtime/Math/AABB.h"

#include <cmath>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// extent[i] = (|r(i,0) e0| + |r(i,1) e1|) + |r(i,2) e2|, with r the 3x3 at `m` (column stride `s`).
inline Vector3f AbsoluteExtent(const float* m, int s, const Vector3f& e)
{
    Vector3f out;
    for (int i = 0; i < 3; ++i)
        out[i] = (std::fabs(m[i] * e.x) + std::fabs(m[i + s] * e.y)) + std::fabs(m[i + 2 * s] * e.z);
    return out;
}
} // namespace

void AABB::GetVertices(Vector3f outVertices[8]) const
{
    for (int k = 0; k < 8; ++k)
    {
        outVertices[k] = Vector3f(m_Center.x + ((k & 1) ? m_Extent.x : -m_Extent.x),
                                  m_Center.y + ((k & 2) ? m_Extent.y : -m_Extent.y),
                                  m_Center.z + ((k & 4) ? m_Extent.z : -m_Extent.z));
    }
}

void AABB::Encapsulate(const Vector3f& p)
{
    MinMaxAABB box(*this);
    box.Encapsulate(p);
    m_Center = (box.m_Min + box.m_Max) * 0.5f;
    m_Extent = (box.m_Max - box.m_Min) * 0.5f;
}

void MinMaxAABB::GetVertices(Vector3f outVertices[8]) const
{
    static const int kSigns[8][3] = {
        {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
        {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1},
    };
    for (int k = 0; k < 8; ++k)
    {
        outVertices[k] = Vector3f(kSigns[k][0] ? m_Max.x : m_Min.x,
                                  kSigns[k][1] ? m_Max.y : m_Min.y,
                                  kSigns[k][2] ? m_Max.z : m_Min.z);
    }
}

float SqrDistancePointAABB(const Vector3f& p, const AABB& box)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float excess = std::fabs(p[i] - box.m_Center[i]) - box.m_Extent[i];
        if (excess > 0.0f)
            sum += excess * excess;
    }
    return sum;
}

MinMaxAABB MergeMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    MinMaxAABB result;
    if (a.IsValid())
        result = a;
    if (b.IsValid())
    {
        result.m_Min = Min(result.m_Min, Min(b.m_Min, b.m_Max));
        result.m_Max = Max(result.m_Max, Max(b.m_Min, b.m_Max));
    }
    return result;
}

void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    const Vector3f center = m.MultiplyPoint3(box.m_Center);
    const Vector3f extent = AbsoluteExtent(m.m_Data, 4, box.m_Extent);
    out.m_Center = center;
    out.m_Extent = extent;
}

AABB TransformAABB(const AABB& box, const Matrix4x4f& m)
{
    AABB out;
    TransformAABB(box, m, out);
    return out;
}

void TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f r;
    QuaternionToMatrix(rotation, r);
    const Vector3f center = r.MultiplyVector3(box.m_Center) + position;
    const Vector3f extent = AbsoluteExtent(r.m_Data, 3, box.m_Extent);
    out.m_Center = center;
    out.m_Extent = extent;
}

AABB TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    AABB out;
    TransformAABB(box, position, rotation, out);
    return out;
}

AABB InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    Matrix3x3f r;
    QuaternionToMatrix(Conjugate(rotation), r);
    return AABB(r.MultiplyVector3(box.m_Center - position), AbsoluteExtent(r.m_Data, 3, box.m_Extent));
}

void TransformAABBSlow(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    Vector3f corners[8];
    box.GetVertices(corners);
    MinMaxAABB bounds;
    for (const Vector3f& corner : corners)
        bounds.Encapsulate(m.MultiplyPoint3(corner));
    out.m_Center = (bounds.m_Max + bounds.m_Min) * 0.5f;
    out.m_Extent = (bounds.m_Max - bounds.m_Min) * 0.5f;
}

AABB TransformAABBSlow(const AABB& box, const Matrix4x4f& m)
{
    AABB out;
    TransformAABBSlow(box, m, out);
    return out;
}
