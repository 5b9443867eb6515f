#pragma once

// Rigidbody (class 54): makes its game object a simulated body. It owns one kit actor with a body;
// the colliders of its game object and of descendants without a nearer rigid body are the
// actor's shapes (one compound actor). While the game object is active the actor lives in the
// main scene, sits in one of the manager's depth lists and is written back after each step;
// while it is inactive the actor waits in the dormant scene with its velocities and sleep state.
//
// Transform changes made by scripts become kit poses through "OnTransformChanged" (a kinematic
// body follows by kit target and is then not written back); the manager switches that handling
// off while it writes results. Non-finite values from data or scripts are refused with
// "Invalid parameter because it was infinity or nan." and change nothing. Main thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsClassRegistrations.h"

class NxActor;
class Collider;
struct RootMotionRecord;

class Transform;

class Rigidbody : public Component
{
    DECLARE_OBJECT_CLASS(Rigidbody, Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum { kConstraintMask = 0x7E };

    explicit Rigidbody(MemLabelId label);
    ~Rigidbody() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(DeactivateOperation operation) override;

    // --- Settings ---
    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetDrag(float drag);
    float GetDrag() const { return m_Drag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetUseGravity(bool use);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetConstraints(int constraints);
    int GetConstraints() const { return m_Constraints; }
    void SetCollisionDetectionMode(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetInterpolation(int mode);
    int GetInterpolation() const { return m_Interpolate; }

    // --- Motion (nothing without an actor; getters then give zero) ---
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    // Force modes are the kit's: 0 force, 1 impulse, 2 velocity change, 5 acceleration (3, 4 pass).
    void AddForce(const Vector3f& force, int mode);
    void AddTorque(const Vector3f& torque, int mode);
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    float GetActorMass() const;
    bool IsSleeping() const;

    // --- For the manager and the colliders ---
    NxActor* GetActor() const { return m_Actor; }
    bool IsInMainScene() const { return m_InMainScene; }
    bool IsTransformDriven() const { return m_TransformDriven != 0; }
    RigidbodyInterpolationRecord* GetInterpolationRecord() const { return m_InterpolationRecord; }
    PhysicsListNode& GetDepthListNode() { return m_DepthListNode; }
    // The transform the step's write-back moves: the game object's, kept while the body is in a
    // depth list (a game object keeps its transform for as long as it lives).
    Transform* GetWriteBackTransform() const { return m_WriteBackTransform; }
    void SetWriteBackTransform(Transform* transform) { m_WriteBackTransform = transform; }
    // Makes sure an actor exists in the scene matching active (main) or inactive (dormant).
    void CreateActor(bool active);
    // Releases the actor; with recreate the colliders that were its shapes build their shapes
    // again, ignoring this body (on a body further up or as static shapes).
    void ReleaseActor(bool recreateColliders);
    void UpdateMassDistribution();
    void UpdateInterpolationRecord();
    void SetPoseFromTransform();
    // "OnTransformChanged" with the change mask.
    void OnTransformChanged(int flags);
    // "OnAnimatorMoveBuiltin": moves the body by an animator's root motion, once per record.
    void ApplyRootMotion(RootMotionRecord& record);
    // The applied collision-detection mode the shapes were built with.
    int GetAppliedCollisionDetection() const { return m_AppliedCollisionDetection; }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();

private:
    void ApplyFieldsToActor();
    void RemoveFromDepthList()
    {
        m_DepthListNode.Unlink();
        m_WriteBackTransform = nullptr;
    }
    // The colliders whose shapes the actor holds, in shape order.
    void CollectColliders(std::vector<Collider*>& colliders) const;

    PhysicsListNode m_DepthListNode;
    Transform* m_WriteBackTransform = nullptr;
    NxActor* m_Actor;
    float m_Mass;
    float m_Drag;
    float m_AngularDrag;
    bool m_InMainScene;
    bool m_UseGravity;
    bool m_IsKinematic;
    SInt32 m_Constraints;
    SInt32 m_CollisionDetection;
    SInt32 m_AppliedCollisionDetection;
    UInt8 m_Interpolate;
    SInt32 m_TransformDriven;
    bool m_AutomaticMassDistribution;
    RigidbodyInterpolationRecord* m_InterpolationRecord;
};
