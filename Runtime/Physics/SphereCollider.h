/*
 * Declares the collider's two stored values and the overrides that build, resize and measure its
 * physics shape from them.
 */
#pragma once

// SphereCollider (class 135): a sphere of m_Radius around m_Center. Its kit radius is
// max(1e-5, |radius * the largest absolute lossy scale component|).

#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsClassRegistrations.h"

class SphereCollider : public Collider
{
    DECLARE_OBJECT_CLASS(SphereCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit SphereCollider(MemLabelId label);

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void CallScriptReset() override;
    AABB GetBounds() override;

    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetCenter(const Vector3f& center);
    Vector3f GetCenter() const override { return m_Center; }
    // Computed from the current scale at each call; nothing is cached.
    float GetWorldRadius();

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

protected:
    NxShapeDesc* MakeShapeDesc() override;
    void ScaleChanged() override;
    void GetCCDSkeletonMesh(float k, std::vector<NxVec3>& vertices, std::vector<NxU32>& triangles) override;

private:
    // Local size before scaling. A negative value is accepted, since GetWorldRadius takes the
    // absolute value.
    float m_Radius;
    Vector3f m_Center;
    // Storage behind the pointer that MakeShapeDesc returns, so the descriptor outlives that call.
    NxSphereShapeDesc m_Desc;
};
