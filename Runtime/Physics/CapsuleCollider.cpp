/*
 * Turns a stored radius, full height, direction and centre into a kit capsule, which is described
 * by a radius and the height of its straight part alone. GetWorldRadius and GetWorldCylinderHeight
 * do that conversion for the current scale, and creation, rescaling, bounds and the collision
 * skeleton all use them. The direction affects only the rotation that the base class adds to the
 * shape's pose. A static registration also hands primitive creation a function that sets the
 * height.
 */
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <cmath>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Physics/PhysicsConversions.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PrimitiveColliderSupport.h"
#include "Runtime/Misc/CreatePrimitive.h"

void CapsuleColliderSetHeight(Component& collider, float height)
{
    // A component that is not a capsule collider is left unchanged.
    if (CapsuleCollider* capsule = DynamicCastByClassID<CapsuleCollider>(&collider))
        capsule->SetHeight(height);
}

CapsuleCollider::CapsuleCollider(MemLabelId label)
    : Collider(label), m_Radius(0.5f), m_Height(1.0f), m_Direction(1), m_Center(0, 0, 0)
{
}

void CapsuleCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f(0, 0, 0);
}

void CapsuleCollider::CallScriptReset()
{
    AABB bounds;
    if (GetLocalBoundsForCollider(*this, bounds))
    {
        const Vector3f& e = bounds.GetExtent();
        m_Height = 2.0f * e.y;
        // The capsule is fitted as if it stood along Y: the wider of the two horizontal half sizes
        // becomes the radius, so half extents (1, 2, 0.5) give radius 1 and height 4.
        m_Radius = std::fmax(e.x, e.z);
        m_Center = bounds.GetCenter();
    }
    else
    {
        // The direction stays.
        m_Radius = 0.5f;
        m_Height = 1.0f;
        m_Center = Vector3f(0, 0, 0);
    }
}

// The radius scales with x and z and the height with y, whatever the direction.
float CapsuleCollider::GetWorldRadius()
{
    const Vector3f s = GetLossyScale();
    // A zero scale or radius is raised to 1e-5, so the kit gets a positive radius.
    return std::fmax(1e-5f, m_Radius * LargestAbsolute(s.x, s.z));
}

float CapsuleCollider::GetWorldCylinderHeight()
{
    const Vector3f s = GetLossyScale();
    const float fullHeight = std::fmax(1e-5f, std::fabs(s.y * m_Height));
    // The two caps take one radius each from the full height: height 2 and radius 0.5 at scale 1
    // leave 1. Height 1 with radius 0.5 leaves nothing, so the floor of 1e-5 applies and the shape
    // is practically a sphere.
    return std::fmax(1e-5f, fullHeight - 2.0f * m_Radius * LargestAbsolute(s.x, s.z));
}

Quaternionf CapsuleCollider::GetAxisRotation() const
{
    // The kit capsule lies along its local Y.
    switch (m_Direction)
    {
        // A quarter turn about Z lays the Y axis along X. It ends up pointing to negative X, which
        // makes no difference to a symmetric capsule.
        case 0: return Quaternionf(0, 0, 0.70710677f, 0.70710677f);
        // A quarter turn about X takes Y to Z.
        case 2: return Quaternionf(0.70710677f, 0, 0, 0.70710677f);
        // A half turn about X maps Y onto its own line. Any direction other than 0 and 2 lands
        // here and is treated as Y.
        default: return Quaternionf(1, 0, 0, -4.371139e-8f);
    }
}

NxShapeDesc* CapsuleCollider::MakeShapeDesc()
{
    const float values[2] = {GetWorldRadius(), GetWorldCylinderHeight()};
    if (!PhysicsValuesAreFinite(values, 2, this) || !PhysicsVectorIsFinite(m_Center, this))
        return nullptr;
    m_Desc = NxCapsuleShapeDesc();
    m_Desc.radius = values[0];
    m_Desc.height = values[1];
    return &m_Desc;
}

void CapsuleCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    const float values[2] = {GetWorldRadius(), GetWorldCylinderHeight()};
    if (PhysicsValuesAreFinite(values, 2, this))
        m_Shape->isCapsule()->setDimensions(values[0], values[1]);
}

AABB CapsuleCollider::GetBounds()
{
    // Without a shape the base class returns a box of zero size at the transform's position.
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    const float r = GetWorldRadius();
    const Vector3f center = GetWorldCenter();
    // The vector from the centre to one end of the straight part. The box around both ends, grown
    // by the radius, encloses the capsule: an upright one at the origin with cylinder height 1 and
    // radius 0.5 gets extents (0.5, 1, 0.5).
    const Vector3f axis = RotateVectorByQuat(GetShapeWorldRotation(), Vector3f(0, GetWorldCylinderHeight() * 0.5f, 0));
    const Vector3f a = center + axis, b = center - axis;
    const Vector3f low(std::fmin(a.x, b.x) - r, std::fmin(a.y, b.y) - r, std::fmin(a.z, b.z) - r);
    const Vector3f high(std::fmax(a.x, b.x) + r, std::fmax(a.y, b.y) + r, std::fmax(a.z, b.z) + r);
    return AABB((low + high) * 0.5f, (high - low) * 0.5f);
}

void CapsuleCollider::GetCCDSkeletonMesh(float k, std::vector<NxVec3>& vertices, std::vector<NxU32>& triangles)
{
    const float a = k * GetWorldRadius();
    // The rings are placed at plus and minus x, so the factor 0.5 passed by FinalizeCreate puts
    // them at the ends of the straight part, with half the radius.
    const float x = k * GetWorldCylinderHeight();
    // 0 top tip, 1-4 top ring, 5-8 bottom ring, 9 bottom tip.
    vertices = {NxVec3(0, a + x, 0), NxVec3(a, x, 0), NxVec3(0, x, a), NxVec3(-a, x, 0), NxVec3(0, x, -a),
                NxVec3(a, -x, 0), NxVec3(0, -x, a), NxVec3(-a, -x, 0), NxVec3(0, -x, -a), NxVec3(0, -(a + x), 0)};
    triangles.clear();
    for (NxU32 i = 0; i < 4; ++i)
    {
        // The modulo closes the ring: for i = 3 the top pair is 4 and 1 and the bottom pair 8 and
        // 5. Each pass adds one top, two side and one bottom triangle, 16 in total.
        const NxU32 top = 1 + i, topNext = 1 + (i + 1) % 4, bottom = 5 + i, bottomNext = 5 + (i + 1) % 4;
        triangles.insert(triangles.end(), {0, topNext, top});
        triangles.insert(triangles.end(), {top, topNext, bottom, bottom, topNext, bottomNext});
        triangles.insert(triangles.end(), {9, bottom, bottomNext});
    }
}

void CapsuleCollider::SetRadius(float radius)
{
    if (!PhysicsValuesAreFinite(&radius, 1, this))
        return;
    m_Radius = radius;
    DimensionsChanged();
}

void CapsuleCollider::SetHeight(float height)
{
    if (!PhysicsValuesAreFinite(&height, 1, this))
        return;
    m_Height = height;
    DimensionsChanged();
}

void CapsuleCollider::SetDirection(int direction)
{
    m_Direction = direction;
    // Only the pose depends on the direction, so the dimensions are not sent again. The top bit
    // asks for a new mass distribution on an attached body.
    TransformChanged((int)0x80000000u);
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    if (!PhysicsVectorIsFinite(center, this))
        return;
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged((int)0x80000003u);
}

void CapsuleCollider::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        // An existing shape still has the dimensions from before the load, so the loaded fields go
        // through the setters once more.
        SetRadius(m_Radius);
        SetHeight(m_Height);
        SetCenter(m_Center);
        // Applies a loaded direction too, even if SetCenter returned early on a centre that is not
        // finite.
        TransformChanged((int)0x80000000u);
    }
    Super::AwakeAfterLoad(mode);
}

template<class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", kDebugOnlyField);
    transfer.Transfer(m_Height, "m_Height", kDebugOnlyField);
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(CapsuleCollider)

Object* CapsuleCollider::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<CapsuleCollider>(label);
}

void CapsuleCollider::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(CapsuleCollider), sizeof(CapsuleCollider), &CapsuleCollider::CreateInstance);
}

void RegisterClass_CapsuleCollider()
{
    RegisterClassCallbacks(ClassID(CapsuleCollider), &CapsuleCollider::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(CapsuleCollider);

namespace
{
    // The capsule and cylinder primitives' colliders are two units high.
    const bool gCapsuleColliderPrimitiveStepRegistered = RegisterPrimitiveSetCapsuleHeight(&CapsuleColliderSetHeight);
}
