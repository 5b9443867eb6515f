#pragma once

// Collider (class 56, abstract): a collision shape of its game object in the main kit scene. The
// shape is attached to the nearest rigid body (its own game object's, else the nearest active
// ancestor's: one compound actor per body) or, without one, to a static actor of its own. The
// shape's user data is the collider.
//
// What the three primitives share lives here: material, trigger mode, enabled state, creating and
// releasing the shape, following transform changes. A primitive states only what is its own: the
// kit shape descriptor of its world dimensions, how new dimensions reach the shape, its axis
// rotation, its bounds and its continuous-collision proxy (the virtual operations below).
//
// World dimensions follow the transform's lossy scale; non-finite dimensions, centres or poses
// are refused with "Invalid parameter because it was infinity or nan." and change nothing.
// Main thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include "External/PhysX/NxPhysics.h"
#include "Runtime/Physics/PhysicsClassRegistrations.h"

#include <vector>

class PhysicMaterial;
class Ray;
class Rigidbody;
class Transform;
struct RaycastHitRecord;

class Collider : public Component
{
    DECLARE_OBJECT_CLASS(Collider, Component)
public:
    explicit Collider(MemLabelId label);
    ~Collider() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(DeactivateOperation operation) override;

    // The Rigidbody whose actor holds the shape; null for a static collider or without a shape.
    Rigidbody* GetRigidbody() const;
    NxShape* GetShape() const { return m_Shape; }
    // The collider a kit shape belongs to (its user data); null for none.
    static Collider* OfShape(const NxShape* shape) { return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr; }
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    void SetMaterial(PPtr<PhysicMaterial> material);
    // World-space bounds; without a shape the transform's position with zero extents.
    virtual AABB GetBounds();

    // Builds the shape, attaching it to a rigid body other than ignore, else to a static actor.
    virtual void Create(const Rigidbody* ignore);
    virtual void Cleanup();
    // Cleanup and create again, when a shape exists.
    virtual void ReCreate();
    virtual void TransformChanged(int flags);
    // This collider's shape alone (no layer or trigger test); false without a shape.
    bool Raycast(const Ray& ray, float distance, RaycastHitRecord& hit);
    // The shape's pose in the body's frame; false (logged) when it is not finite.
    bool GetRelativeToBodyPose(Transform& own, Transform& body, NxMat34& pose);
    void SetStaticPose();
    // The rigid body the shape belongs on: own game object's if active and not ignore, else the
    // first ancestor's.
    Rigidbody* FindAttachedRigidbody(const Rigidbody* ignore);

    // Shape rotation = world rotation * axis rotation.
    Quaternionf GetShapeWorldRotation();
    Vector3f GetWorldCenter();
    Vector3f GetLossyScale();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();

protected:
    // --- What each primitive states ---
    // The kit descriptor of its type with its world dimensions; null when they are not finite.
    virtual NxShapeDesc* MakeShapeDesc() = 0;
    // Gives the kit the current world dimensions (after a scale or dimension change).
    virtual void ScaleChanged() = 0;
    // The axis rotation of the kit shape in the collider's frame (identity but for capsules).
    virtual Quaternionf GetAxisRotation() const { return Quaternionf::identity(); }
    virtual Vector3f GetCenter() const = 0;
    // The vertices and triangles of the continuous-collision proxy at scale k.
    virtual void GetCCDSkeletonMesh(float k, std::vector<NxVec3>& vertices, std::vector<NxU32>& triangles) = 0;

    // Shared by the setters: new dimensions to the kit and the body's mass distribution.
    void DimensionsChanged();
    // Re-applies material and trigger mode to an existing shape.
    void ApplyMaterialAndTrigger();
    // Gives the descriptor the shared settings and creates the shape on the body or a static actor.
    void FinalizeCreate(NxShapeDesc& desc, const Rigidbody* ignore);

    NxShape* m_Shape;

private:
    NxCCDSkeleton* CreateCCDSkeleton(float scale);
    int GetKitMaterialIndex();

    PPtr<PhysicMaterial> m_Material;
    bool m_IsTrigger;
    bool m_Enabled;
};
