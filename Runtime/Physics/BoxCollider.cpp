/*
 * Turns a stored size and centre into a kit box shape and keeps that shape up to date. The base
 * class drives it: Collider::Create asks MakeShapeDesc for the dimensions, and later changes
 * arrive through ScaleChanged. The centre never enters the descriptor; the base class reads it
 * through GetCenter when it poses the shape. Setters store a value only after the finite check.
 */
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <cmath>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Physics/PhysicsConversions.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PrimitiveColliderSupport.h"

BoxCollider::BoxCollider(MemLabelId label) : Collider(label), m_Size(1, 1, 1), m_Center(0, 0, 0) {}

void BoxCollider::Reset()
{
    Super::Reset();
    m_Size = Vector3f(1, 1, 1);
    m_Center = Vector3f(0, 0, 0);
}

void BoxCollider::CallScriptReset()
{
    AABB bounds;
    if (GetLocalBoundsForCollider(*this, bounds))
    {
        // The bounds hold half sizes, while m_Size is the full edge length.
        m_Size = bounds.GetExtent() * 2.0f;
        m_Center = bounds.GetCenter();
    }
    else
    {
        m_Size = Vector3f(1, 1, 1);
        m_Center = Vector3f(0, 0, 0);
    }
}

Vector3f BoxCollider::GetWorldHalfExtents()
{
    const Vector3f s = GetLossyScale();
    // The absolute value keeps mirrored scales non-negative: size 2 at scale -3 gives |2 * -3 *
    // 0.5| = 3.
    return Vector3f(std::fabs(m_Size.x * s.x * 0.5f), std::fabs(m_Size.y * s.y * 0.5f), std::fabs(m_Size.z * s.z * 0.5f));
}

NxShapeDesc* BoxCollider::MakeShapeDesc()
{
    const Vector3f half = GetWorldHalfExtents();
    if (!PhysicsVectorIsFinite(half, this) || !PhysicsVectorIsFinite(m_Center, this))
        return nullptr;
    // Assigning a fresh descriptor drops whatever an earlier creation left in the reused member.
    m_Desc = NxBoxShapeDesc();
    m_Desc.dimensions = ToNx(half);
    return &m_Desc;
}

void BoxCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    const Vector3f half = GetWorldHalfExtents();
    if (PhysicsVectorIsFinite(half, this))
        m_Shape->isBox()->setDimensions(ToNx(half));
}

void BoxCollider::GetCCDSkeletonMesh(float k, std::vector<NxVec3>& vertices, std::vector<NxU32>& triangles)
{
    const Vector3f h = GetWorldHalfExtents() * k;
    // Bits 0, 1 and 2 of i choose the signs of x, y and z, so vertex 5 (binary 101) is (h.x, -h.y,
    // h.z). The face table depends on this numbering, and since vertices are appended the vector
    // must arrive empty.
    for (int i = 0; i < 8; ++i)
        vertices.push_back(NxVec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
    static const NxU32 kFaces[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                     2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    triangles.assign(kFaces, kFaces + 36);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    if (!PhysicsVectorIsFinite(size, this))
        return;
    m_Size = size;
    DimensionsChanged();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    if (!PhysicsVectorIsFinite(center, this))
        return;
    m_Center = center;
    // The top bit makes TransformChanged refresh an attached body's mass distribution although no
    // transform moved.
    if (m_Shape != nullptr)
        TransformChanged((int)0x80000003u);
}

void BoxCollider::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        // Loading writes the fields directly, so an existing shape still has the old values;
        // running them through the setters pushes them to the kit. Without a shape, the base class
        // below creates one from the new fields.
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Super::AwakeAfterLoad(mode);
}

template<class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    transfer.Transfer(m_Size, "m_Size", kDebugOnlyField);
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)

Object* BoxCollider::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<BoxCollider>(label);
}

void BoxCollider::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(BoxCollider), sizeof(BoxCollider), &BoxCollider::CreateInstance);
}

void RegisterClass_BoxCollider()
{
    RegisterClassCallbacks(ClassID(BoxCollider), &BoxCollider::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(BoxCollider);
