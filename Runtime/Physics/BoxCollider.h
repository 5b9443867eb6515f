#pragma once

// BoxCollider (class 65): a box of m_Size around m_Center in the collider's frame. Its kit half
// extents are |size * lossy scale / 2| per axis, without a lower limit (a flat box is legal).

#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsClassRegistrations.h"

class BoxCollider : public Collider
{
    DECLARE_OBJECT_CLASS(BoxCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit BoxCollider(MemLabelId label);

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void CallScriptReset() override;

    void SetSize(const Vector3f& size);
    const Vector3f& GetSize() const { return m_Size; }
    void SetCenter(const Vector3f& center);
    Vector3f GetCenter() const override { return m_Center; }
    // The kit half extents for the current scale.
    Vector3f GetWorldHalfExtents();

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

protected:
    NxShapeDesc* MakeShapeDesc() override;
    void ScaleChanged() override;
    void GetCCDSkeletonMesh(float k, std::vector<NxVec3>& vertices, std::vector<NxU32>& triangles) override;

private:
    Vector3f m_Size;
    Vector3f m_Center;
    NxBoxShapeDesc m_Desc;
};
