#pragma once

// CapsuleCollider (class 136): a capsule of m_Radius and full height m_Height (caps included)
// along the axis m_Direction (0 X, 1 Y, 2 Z) around m_Center. Its kit radius scales with the
// lossy scale's x and z and its height with y, whatever the direction: stored levels were
// authored that way. The kit capsule lies along its own Y axis; the axis rotation turns it.

#include <cstdint>

#include "Runtime/Physics/CapsuleColliderEntryPoints.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsClassRegistrations.h"

class CapsuleCollider : public Collider
{
    DECLARE_OBJECT_CLASS(CapsuleCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit CapsuleCollider(MemLabelId label);

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void CallScriptReset() override;
    AABB GetBounds() override;

    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetHeight(float height);
    float GetHeight() const { return m_Height; }
    void SetDirection(int direction);
    int GetDirection() const { return m_Direction; }
    void SetCenter(const Vector3f& center);
    Vector3f GetCenter() const override { return m_Center; }
    // The kit radius R and cylinder height H for the current scale.
    float GetWorldRadius();
    float GetWorldCylinderHeight();

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

protected:
    NxShapeDesc* MakeShapeDesc() override;
    void ScaleChanged() override;
    Quaternionf GetAxisRotation() const override;
    void GetCCDSkeletonMesh(float k, std::vector<NxVec3>& vertices, std::vector<NxU32>& triangles) override;

private:
    float m_Radius;
    float m_Height;
    SInt32 m_Direction;
    Vector3f m_Center;
    NxCapsuleShapeDesc m_Desc;
};
