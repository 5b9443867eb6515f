/*
 * Turns a local radius and center into an NxSphereShapeDesc and keeps a live shape in step when
 * the fields, the scale or loaded data change. The world size comes from GetWorldRadius, which the
 * descriptor, the resize, the bounds and the collision skeleton share, so they agree on one
 * radius. The setters reject non-finite values before storing them, and code that uses m_Shape
 * checks it for null first.
 */
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <cmath>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Physics/PhysicsConversions.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PrimitiveColliderSupport.h"

SphereCollider::SphereCollider(MemLabelId label) : Collider(label), m_Radius(0.5f), m_Center(0, 0, 0) {}

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f(0, 0, 0);
}

void SphereCollider::CallScriptReset()
{
    AABB bounds;
    if (GetLocalBoundsForCollider(*this, bounds))
    {
        const Vector3f& e = bounds.GetExtent();
        // Taking the largest extent makes the sphere reach the box's farthest face but not its
        // corners: extents (1, 2, 0.5) give radius 2.
        m_Radius = std::fmax(e.x, std::fmax(e.y, e.z));
        m_Center = bounds.GetCenter();
    }
    else
    {
        m_Radius = 0.5f;
        m_Center = Vector3f(0, 0, 0);
    }
}

float SphereCollider::GetWorldRadius()
{
    const Vector3f s = GetLossyScale();
    // Mirrored axes count by size: scale (1, -3, 2) gives 3, so a radius of 0.5 becomes 1.5. The
    // floor on the next line keeps a zero radius or scale from producing a sphere of no size.
    const float largest = std::fmax(std::fabs(s.x), std::fmax(std::fabs(s.y), std::fabs(s.z)));
    return std::fmax(1e-5f, std::fabs(m_Radius * largest));
}

NxShapeDesc* SphereCollider::MakeShapeDesc()
{
    const float radius = GetWorldRadius();
    if (!PhysicsValuesAreFinite(&radius, 1, this) || !PhysicsVectorIsFinite(m_Center, this))
        return nullptr;
    // Assigning a fresh descriptor drops whatever an earlier call left in it. The result points
    // into this collider, so the next call overwrites it and the caller must not free it.
    m_Desc = NxSphereShapeDesc();
    m_Desc.radius = radius;
    return &m_Desc;
}

void SphereCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    const float radius = GetWorldRadius();
    if (PhysicsValuesAreFinite(&radius, 1, this))
        m_Shape->isSphere()->setRadius(radius);
}

AABB SphereCollider::GetBounds()
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    const float r = GetWorldRadius();
    return AABB(GetWorldCenter(), Vector3f(r, r, r));
}

void SphereCollider::GetCCDSkeletonMesh(float k, std::vector<NxVec3>& vertices, std::vector<NxU32>& triangles)
{
    const float r = GetWorldRadius() * k;
    // The index list depends on this order: +x, -x, +y, -y, +z, -z. It joins the points into an
    // octahedron of eight faces, wound alike so that they face outward.
    vertices = {NxVec3(r, 0, 0), NxVec3(-r, 0, 0), NxVec3(0, r, 0), NxVec3(0, -r, 0), NxVec3(0, 0, r), NxVec3(0, 0, -r)};
    triangles = {0, 2, 4, 4, 2, 1, 1, 2, 5, 5, 2, 0, 0, 4, 3, 4, 1, 3, 1, 5, 3, 5, 0, 3};
}

void SphereCollider::SetRadius(float radius)
{
    if (!PhysicsValuesAreFinite(&radius, 1, this))
        return;
    m_Radius = radius;
    DimensionsChanged();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    if (!PhysicsVectorIsFinite(center, this))
        return;
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged((int)0x80000003u);
}

void SphereCollider::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        // Going through the setters checks the loaded values again and carries them to the shape
        // that already exists.
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Super::AwakeAfterLoad(mode);
}

template<class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", kDebugOnlyField);
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)

Object* SphereCollider::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<SphereCollider>(label);
}

void SphereCollider::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(SphereCollider), sizeof(SphereCollider), &SphereCollider::CreateInstance);
}

void RegisterClass_SphereCollider()
{
    RegisterClassCallbacks(ClassID(SphereCollider), &SphereCollider::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(SphereCollider);
