#pragma once

// PhysicMaterial (class 134): the surface of colliders - friction, bounciness, how two surfaces'
// values combine, and an optional second friction direction. Each material owns one kit material
// in the main scene; colliders refer to it by its kit index. The physics manager's default
// material is copied into kit material 0, which every shape without a material uses.
//
// A material gets its kit material on its first awake, or when a collider first asks for its
// index (GetMaterialIndex), whichever comes first: a collider woken before its material must not
// depend on load order. Main thread only.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Vector3.h"

#include "External/PhysX/NxPhysics.h"
#include "Runtime/Physics/PhysicsClassRegistrations.h"

// A material's kit descriptor kept across a re-creation of the main scene.
struct PhysicMaterialSave
{
    class PhysicMaterial* material;
    NxMaterialDesc desc;
};

class PhysicMaterial : public NamedObject
{
    DECLARE_OBJECT_CLASS(PhysicMaterial, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit PhysicMaterial(MemLabelId label);
    ~PhysicMaterial() override;

    bool ReleaseMainThreadResources() override;
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    // The kit index, creating the kit material first when there is none yet; -1 without the kit.
    int GetMaterialIndex();
    // The index as it is, without creating anything.
    int GetMaterialIndexIfCreated() const { return m_MaterialIndex; }
    NxMaterial* GetKitMaterial() const { return m_Material; }
    // The kit descriptor from the fields (anisotropy direction not yet applied).
    NxMaterialDesc MakeDescriptor() const;

    // Setters store the value and update the kit material. Non-finite values are refused.
    void SetDynamicFriction(float value);
    void SetStaticFriction(float value);
    void SetBounciness(float value);
    void SetFrictionCombine(int mode);
    void SetBounceCombine(int mode);
    void SetFrictionDirection2(const Vector3f& direction);
    float GetDynamicFriction() const { return dynamicFriction; }
    float GetStaticFriction() const { return staticFriction; }
    float GetBounciness() const { return bounciness; }
    int GetFrictionCombine() const { return frictionCombine; }
    int GetBounceCombine() const { return bounceCombine; }
    const Vector3f& GetFrictionDirection2() const { return frictionDirection2; }

    // Scene re-creation: the saved descriptor becomes a new kit material, then the fields are
    // applied again.
    void RestoreKitMaterial(const NxMaterialDesc& desc);
    void ForgetKitMaterial() { m_Material = nullptr; m_MaterialIndex = -1; }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();

private:
    void ApplyToKit();

    Vector3f frictionDirection2;
    SInt32 frictionCombine;
    SInt32 bounceCombine;
    float dynamicFriction;
    float staticFriction;
    float bounciness;
    float dynamicFriction2;
    float staticFriction2;
    SInt32 m_MaterialIndex;
    NxMaterial* m_Material;
};
