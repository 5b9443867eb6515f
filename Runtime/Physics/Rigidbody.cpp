/*
 * Ties a component's stored settings to one kit actor and moves that actor between the main and
 * the dormant scene as the game object is activated and deactivated. The fields hold the settings
 * and outlive the actor, so setters write both, and a new actor is filled from the fields or from
 * the saved state of the one it replaces. AwakeAfterLoad drives the set-up: actor first, then
 * fields, pose, colliders and last the depth list. Transform changes and animator motion arrive as
 * messages and become poses, kinematic targets or velocities. m_TransformDriven records whether a
 * kinematic body is currently following its transform.
 */
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <cmath>

#include "Runtime/Animation/RootMotionRecord.h"
#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsConversions.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // The floor keeps the mass positive: SetMass(0) and SetMass(-5) both store 1e-7.
    const float kMinimumMass = 1e-7f;
    // Visualisation and the energy sleep test: the kit's body flags of every new body.
    const NxU32 kDefaultBodyFlags = NX_BF_VISUALIZATION | NX_BF_ENERGY_SLEEP_TEST;

    void OnTransformChangedMessage(Object* receiver, int, MessagePayload& data)
    {
        static_cast<Rigidbody*>(receiver)->OnTransformChanged((int)data.data);
    }

    // ApplyRootMotion takes a reference, so a message without a record has to stop here.
    void ApplyRootMotionMessage(Object* receiver, int, MessagePayload& data)
    {
        if (RootMotionRecord* record = static_cast<RootMotionRecord*>(data.GetPointer()))
            static_cast<Rigidbody*>(receiver)->ApplyRootMotion(*record);
    }
}

// No actor is made here; that waits for AwakeAfterLoad, when the fields have been read. The
// settings start with the same values Reset gives them.
Rigidbody::Rigidbody(MemLabelId label)
    : Component(label)
    , m_Actor(nullptr)
    , m_Mass(1.0f)
    , m_Drag(0)
    , m_AngularDrag(0.05f)
    , m_InMainScene(false)
    , m_UseGravity(true)
    , m_IsKinematic(false)
    , m_Constraints(0)
    , m_CollisionDetection(0)
    , m_AppliedCollisionDetection(0)
    , m_Interpolate(0)
    , m_TransformDriven(0)
    , m_AutomaticMassDistribution(true)
    , m_InterpolationRecord(nullptr)
{
    // The depth lists link nodes, not bodies, so the owner pointer is the way back from a node to
    // its body.
    m_DepthListNode.owner = this;
}

Rigidbody::~Rigidbody()
{
    // Colliders that stay behind (children of a destroyed body) build their shapes again on the
    // next body up or as static shapes, as a body leaving for the dormant scene does.
    if (PhysicsManager::GetPhysicsSDK() != nullptr)
        ReleaseActor(true);
    // ReleaseActor unlinks too, but it is skipped once the kit is gone, and a list must not keep a
    // node of a deleted body.
    RemoveFromDepthList();
    delete m_InterpolationRecord;
    m_InterpolationRecord = nullptr;
}

// Walks the actor's shapes and maps each one back to its collider; shapes without a collider are
// left out. Callers get a copy of the pointers, so they may destroy or rebuild shapes while going
// through the result.
void Rigidbody::CollectColliders(std::vector<Collider*>& colliders) const
{
    if (m_Actor == nullptr)
        return;
    NxShape* const* shapes = m_Actor->getShapes();
    for (NxU32 i = 0; i < m_Actor->getNbShapes(); ++i)
        if (Collider* collider = Collider::OfShape(shapes[i]))
            colliders.push_back(collider);
}

// Moving between scenes means building a new actor, since the old one belongs to its scene. The
// body state is saved, the old actor released, and the new one made from the saved state. The call
// does nothing if the wanted scene does not exist or already holds the actor.
void Rigidbody::CreateActor(bool active)
{
    NxScene* scene = active ? PhysicsManager::GetMainScene() : PhysicsManager::GetDormantScene();
    if (scene == nullptr)
        return;
    if (m_Actor != nullptr && &m_Actor->getScene() == scene)
        return;

    PhysicsManager* manager = GetPhysicsManager();
    NxBodyDesc body;
    body.flags = kDefaultBodyFlags;
    if (m_Actor != nullptr)
    {
        // The state has to be read before the release destroys its source. It brings the
        // velocities along, and it replaces the default flags set above with the old body's own.
        m_Actor->saveBodyToDesc(body);
        ReleaseActor(true);
    }
    else
    {
        // The descriptor has no shapes from which the kit could work out mass properties, so mass
        // and inertia are given outright. UpdateMassDistribution can replace them once there are
        // shapes.
        body.massSpaceInertia.set(1, 1, 1);
        body.mass = m_Mass;
        body.linearDamping = m_Drag;
        body.angularDamping = m_AngularDrag;
        // The constraint bits are stored in the kit's own flag positions, so they can be merged in
        // without translation.
        body.flags = kDefaultBodyFlags | (m_UseGravity ? 0u : (NxU32)NX_BF_DISABLE_GRAVITY) |
            (m_IsKinematic ? (NxU32)NX_BF_KINEMATIC : 0u) | (NxU32)m_Constraints;
    }
    // Set after both branches, so a body carried over from the other scene also takes the
    // manager's current count.
    body.solverIterationCount = manager != nullptr ? (NxU32)manager->GetSolverIterationCount() : 6;

    NxActorDesc desc;
    desc.body = &body;
    desc.userData = this;
    // The new actor starts without shapes. On activation AwakeAfterLoad then asks the colliders in
    // the hierarchy to build theirs.
    m_Actor = scene->createActor(desc);
    m_InMainScene = m_Actor != nullptr && active;
    if (m_InMainScene)
    {
        // The contact group belongs to the actor and is not part of the saved body state, so a new
        // actor in the main scene needs it set again.
        GameObject* gameObject = GetGameObjectPtr();
        SupportedMessagesDidChange(gameObject != nullptr ? (int)gameObject->GetSupportedMessages() : 0);
    }
    UpdateInterpolationRecord();
}

// The order matters. Colliders are collected while the actor can still list its shapes, and
// cleaned up before the actor goes, because releasing an actor destroys its shapes and would leave
// the colliders pointing at them. m_Actor is cleared before any collider builds again.
void Rigidbody::ReleaseActor(bool recreateColliders)
{
    if (m_Actor != nullptr)
    {
        std::vector<Collider*> colliders;
        CollectColliders(colliders);
        for (Collider* collider : colliders)
            collider->Cleanup();
        m_Actor->getScene().releaseActor(*m_Actor);
        m_Actor = nullptr;
        m_InMainScene = false;
        // Disabled or inactive colliders stay without shapes.
        if (recreateColliders)
            for (Collider* collider : colliders)
                if (collider->IsActive() && collider->GetEnabled())
                    collider->Create(this);
        // With m_Actor null this call drops the interpolation record.
        UpdateInterpolationRecord();
        // No shapes built with an older mode are left on this body, so the applied mode can catch
        // up with the setting.
        m_AppliedCollisionDetection = m_CollisionDetection;
    }
    RemoveFromDepthList();
}

// Keeps one rule: a record exists while interpolation is on, the actor is in the main scene and
// there is a manager; otherwise it is removed. Call it after changing any of these. A record that
// already exists is left untouched, so repeated calls do not reset it.
void Rigidbody::UpdateInterpolationRecord()
{
    PhysicsManager* manager = GetPhysicsManager();
    if (m_Interpolate != 0 && m_Actor != nullptr && m_InMainScene && manager != nullptr)
    {
        if (m_InterpolationRecord == nullptr)
        {
            m_InterpolationRecord = new RigidbodyInterpolationRecord();
            m_InterpolationRecord->link.owner = m_InterpolationRecord;
            // Position and rotation are placeholders, not the body's pose. Setting teleported
            // marks the record in the same way as a pose set directly on a simulated body does.
            m_InterpolationRecord->position = Vector3f(0, 0, 0);
            m_InterpolationRecord->rotation = Quaternionf(0, 0, 0, 1);
            m_InterpolationRecord->body = this;
            m_InterpolationRecord->teleported = 1;
            m_InterpolationRecord->link.InsertAfter(manager->GetInterpolationList().head);
        }
        return;
    }
    if (m_InterpolationRecord != nullptr)
    {
        // Unlinked before it is deleted, or the manager's list would keep a dangling node.
        m_InterpolationRecord->link.Unlink();
        delete m_InterpolationRecord;
        m_InterpolationRecord = nullptr;
    }
}

// Spreads m_Mass over the actor's shapes. Trigger shapes do not count as mass, so the loop looks
// for the first other shape and lets the kit do the work once it finds one. Does nothing when
// automatic distribution is off.
void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor == nullptr || !m_AutomaticMassDistribution)
        return;
    NxShape* const* shapes = m_Actor->getShapes();
    for (NxU32 i = 0; i < m_Actor->getNbShapes(); ++i)
    {
        if (!shapes[i]->isTrigger())
        {
            // A density of 0 tells the kit to use the total mass given: with m_Mass 3 and two
            // shapes, the whole actor weighs 3, not each shape.
            m_Actor->updateMassFromShapes(0, m_Mass);
            return;
        }
    }
    // With no shapes, or triggers alone, there is no volume to compute from, so the body gets its
    // mass at the actor's origin and a unit inertia.
    m_Actor->setMass(m_Mass);
    m_Actor->setCMassOffsetLocalPosition(NxVec3(0, 0, 0));
    m_Actor->setMassSpaceInertiaTensor(NxVec3(1, 1, 1));
}

// Places the actor where the transform is, without the filtering by flags and manager state that
// OnTransformChanged does. A non-finite position or rotation leaves the actor where it was.
void Rigidbody::SetPoseFromTransform()
{
    Transform* transform = GetTransformOf(*this);
    if (m_Actor == nullptr || transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    if (!PhysicsVectorIsFinite(position, this) || !PhysicsQuaternionIsFinite(rotation, this))
        return;
    const NxMat34 pose = MakePose(position, rotation);
    m_Actor->setGlobalPose(pose);
    if (m_IsKinematic)
    {
        // A kinematic body also gets the pose as its target, so that an earlier target does not
        // pull it away in the next step.
        m_Actor->moveGlobalPose(pose);
        m_TransformDriven = 1;
    }
}

// Pushes the fields into an actor that may have existed before they changed. It goes through the
// setters, so their checks and side effects apply, including the reset of m_TransformDriven in
// SetIsKinematic.
void Rigidbody::ApplyFieldsToActor()
{
    if (m_Actor == nullptr)
        return;
    const bool kinematic = m_IsKinematic;
    m_IsKinematic = !kinematic;
    SetIsKinematic(kinematic);
    SetMass(m_Mass);
    SetDrag(m_Drag);
    SetAngularDrag(m_AngularDrag);
    // The flag is written directly because SetUseGravity would also wake the body.
    if (m_UseGravity)
        m_Actor->clearBodyFlag(NX_BF_DISABLE_GRAVITY);
    else
        m_Actor->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    const int detection = m_CollisionDetection;
    // SetCollisionDetectionMode returns early when the mode equals the applied one. With -1 here,
    // an unchanged mode such as 0 still gets through and the shapes are rebuilt.
    m_AppliedCollisionDetection = -1;
    SetCollisionDetectionMode(detection);
    SetConstraints(m_Constraints);
}

// The steps depend on each other. CreateActor may release the old actor, which also takes the body
// out of its depth list, so joining the list comes last. The fields go in before the pose, because
// SetIsKinematic clears the m_TransformDriven mark that SetPoseFromTransform sets for a kinematic
// body.
void Rigidbody::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    const bool active = IsActive();
    CreateActor(active);
    // CreateActor returns early when the actor is already in the right scene, so changed fields
    // would not reach it without this call.
    if (!(mode & kDidLoadFromDisk))
        ApplyFieldsToActor();
    // Picks up a changed m_Interpolate even when CreateActor had nothing to do.
    UpdateInterpolationRecord();
    if (active)
    {
        SetPoseFromTransform();
        if (!m_IsKinematic)
            m_TransformDriven = 0;
    }
    if ((mode & kActivateAwakeFromLoad) && active)
    {
        // Sent once the actor exists and is posed, so colliders on this object and below it find a
        // body to attach their shapes to.
        if (Transform* transform = GetTransformOf(*this))
        {
            MessagePayload data;
            transform->SendMessageToHierarchy(kForceRecreateCollider, data);
        }
    }
    PhysicsManager* manager = GetPhysicsManager();
    if (m_Actor != nullptr && m_InMainScene && manager != nullptr)
        manager->AddToDepthList(*this);
}

void Rigidbody::Deactivate(DeactivateOperation operation)
{
    // When the game object is about to be destroyed, a dormant actor would be wasted work; the
    // destructor releases the current one.
    if (operation != kWillDestroyGameObjectDeactivate)
        CreateActor(false);
    RemoveFromDepthList();
    Super::Deactivate(operation);
}

void Rigidbody::SupportedMessagesDidChange(int mask)
{
    if (m_Actor == nullptr)
        return;
    // Stay is tested first, so a mask with both kinds gives group 2; enter or exit alone gives 1,
    // and neither gives 0.
    const NxActorGroup group = (mask & GameObject::kSupportsCollisionStay) ? 2
                             : (mask & GameObject::kSupportsCollisionEnterExit) ? 1 : 0;
    m_Actor->setGroup(group);
}

void Rigidbody::Reset()
{
    Super::Reset();
    m_Mass = 1.0f;
    m_AngularDrag = 0.05f;
    m_Drag = 0;
    m_Constraints = 0;
    m_IsKinematic = false;
    m_UseGravity = true;
    m_CollisionDetection = 0;
    m_Interpolate = 0;
    // Writing the fields does not change a live actor, so each setting is sent again through its
    // setter. SetCollisionDetectionMode still notices the change because it compares with the
    // applied mode: if that was 1 and the field is now 0, the shapes are rebuilt.
    if (m_Actor != nullptr)
    {
        SetMass(m_Mass);
        SetAngularDrag(m_AngularDrag);
        SetDrag(m_Drag);
        SetConstraints(m_Constraints);
        SetIsKinematic(false);
        SetUseGravity(true);
        SetCollisionDetectionMode(0);
        SetInterpolation(0);
    }
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // Values the kit cannot hold never reach it: refused with the message, replaced by defaults.
    if (std::isinf(m_Mass))
    {
        ErrorStringObject(kPhysicsInvalidParameterMessage, this);
        m_Mass = 1.0f;
    }
    // Written as a negated comparison to catch NaN, which passes the infinity test above but fails
    // every comparison, and so ends up as 1e-7.
    if (!(m_Mass > kMinimumMass))
        m_Mass = kMinimumMass;
    // A negative drag is replaced silently; the message is kept for infinity and NaN.
    if (!std::isfinite(m_Drag) || m_Drag < 0)
    {
        if (!std::isfinite(m_Drag))
            ErrorStringObject(kPhysicsInvalidParameterMessage, this);
        m_Drag = 0;
    }
    if (!std::isfinite(m_AngularDrag) || m_AngularDrag < 0)
    {
        if (!std::isfinite(m_AngularDrag))
            ErrorStringObject(kPhysicsInvalidParameterMessage, this);
        // Negative values also go back to the default here: -1 becomes 0.05, whereas a linear drag
        // of -1 becomes 0.
        m_AngularDrag = 0.05f;
    }
    // Keeps bits 1 to 6, so 0xFF becomes 0x7E. The stored bits are merged into the kit's body
    // flags, where a stray bit would switch something else.
    m_Constraints &= kConstraintMask;
}

// ---- Setters --------------------------------------------------------------------------------------

void Rigidbody::SetMass(float mass)
{
    if (!PhysicsValuesAreFinite(&mass, 1, this))
        return;
    m_Mass = mass > kMinimumMass ? mass : kMinimumMass;
    if (m_Actor == nullptr)
        return;
    // With automatic distribution the inertia has to follow the mass, so both are computed again;
    // otherwise the mass alone changes.
    if (m_AutomaticMassDistribution)
        UpdateMassDistribution();
    else
        m_Actor->setMass(m_Mass);
}

void Rigidbody::SetDrag(float drag)
{
    if (!PhysicsValuesAreFinite(&drag, 1, this))
        return;
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    if (!PhysicsValuesAreFinite(&drag, 1, this))
        return;
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(drag);
}

void Rigidbody::SetUseGravity(bool use)
{
    if (m_Actor != nullptr)
    {
        if (use)
        {
            m_Actor->clearBodyFlag(NX_BF_DISABLE_GRAVITY);
            // A sleeping body would hang in place with gravity turned on, so it is woken to start
            // falling.
            m_Actor->wakeUp(0.4f);
        }
        else
        {
            m_Actor->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
        }
    }
    m_UseGravity = use;
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    if (m_Actor != nullptr)
    {
        if (kinematic)
            m_Actor->raiseBodyFlag(NX_BF_KINEMATIC);
        else
            m_Actor->clearBodyFlag(NX_BF_KINEMATIC);
    }
    m_IsKinematic = kinematic;
    // The record does not depend on the kinematic flag; this call just brings it into line with
    // its rule.
    UpdateInterpolationRecord();
    // Whoever switches the mode starts without a driving transform; the next pose taken from the
    // transform sets the mark again for a kinematic body.
    m_TransformDriven = 0;
}

void Rigidbody::SetConstraints(int constraints)
{
    if (m_Actor != nullptr)
    {
        // Raising flags only adds bits, so the old constraints are cleared first. Going from 0x06
        // to 0x08 would otherwise leave 0x0E.
        m_Actor->clearBodyFlag((NxBodyFlag)kConstraintMask);
        m_Actor->raiseBodyFlag((NxBodyFlag)(constraints & kConstraintMask));
    }
    m_Constraints = constraints & kConstraintMask;
}

// Two fields are kept because the setting can change by loading or Reset before the shapes follow.
// The comparison is with the mode the shapes have, not with the setting.
void Rigidbody::SetCollisionDetectionMode(int mode)
{
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = mode;
    // Updated before the rebuild, so that colliders asking for the applied mode while they build
    // get the new one.
    m_AppliedCollisionDetection = mode;
    std::vector<Collider*> colliders;
    CollectColliders(colliders);
    for (Collider* collider : colliders)
        collider->ReCreate();
}

void Rigidbody::SetInterpolation(int mode)
{
    m_Interpolate = (UInt8)mode;
    UpdateInterpolationRecord();
}

// ---- Motion ---------------------------------------------------------------------------------------

Vector3f Rigidbody::GetVelocity() const { return m_Actor ? FromNx(m_Actor->getLinearVelocity()) : Vector3f(0, 0, 0); }
Vector3f Rigidbody::GetAngularVelocity() const { return m_Actor ? FromNx(m_Actor->getAngularVelocity()) : Vector3f(0, 0, 0); }

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor == nullptr || !PhysicsVectorIsFinite(velocity, this))
        return;
    m_Actor->setLinearVelocity(ToNx(velocity));
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor == nullptr || !PhysicsVectorIsFinite(velocity, this))
        return;
    m_Actor->setAngularVelocity(ToNx(velocity));
}

// Kinematic bodies ignore forces, so they are turned away here. The final true lets the force wake
// a sleeping body.
void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    if (m_Actor == nullptr || m_IsKinematic || !PhysicsVectorIsFinite(force, this))
        return;
    m_Actor->addForce(ToNx(force), (NxForceMode)mode, true);
}

void Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    if (m_Actor == nullptr || m_IsKinematic || !PhysicsVectorIsFinite(torque, this))
        return;
    m_Actor->addTorque(ToNx(torque), (NxForceMode)mode, true);
}

Vector3f Rigidbody::GetPosition() const { return m_Actor ? FromNx(m_Actor->getGlobalPosition()) : Vector3f(0, 0, 0); }

Quaternionf Rigidbody::GetRotation() const
{
    // Without an actor this is the all-zero quaternion, not the identity (0, 0, 0, 1), so it
    // cannot be used as a rotation.
    return m_Actor ? FromNx(m_Actor->getGlobalOrientationQuat()) : Quaternionf(0, 0, 0, 0);
}

float Rigidbody::GetActorMass() const { return m_Actor ? m_Actor->getMass() : 0.0f; }
bool Rigidbody::IsSleeping() const { return m_Actor ? m_Actor->isSleeping() : false; }

// ---- Transform changes ----------------------------------------------------------------------------

void Rigidbody::OnTransformChanged(int flags)
{
    if (m_Actor == nullptr)
        return;
    PhysicsManager* manager = GetPhysicsManager();
    // While the manager refuses outside changes, an awake simulated body ignores the message,
    // since its pose comes from the simulation. Kinematic and sleeping bodies still follow their
    // transform.
    if (manager != nullptr && !manager->AcceptsExternalTransformChanges() && !m_IsKinematic && !m_Actor->isSleeping())
        return;
    Transform* transform = GetTransformOf(*this);
    if (transform == nullptr)
        return;

    const bool position = (flags & Transform::kPositionChanged) != 0;
    const bool rotation = (flags & Transform::kRotationChanged) != 0;
    // An animated change gives a kinematic body just a target, so the kit moves it there during
    // the step. Other changes also place it at once. Simulated bodies are placed directly in both
    // cases.
    const bool moveDirectly = !(flags & Transform::kAnimatedChange);
    // A change of scale sends the whole pose, even if neither position nor rotation is flagged.
    if ((position && rotation) || (flags & Transform::kScaleChanged))
    {
        Vector3f p;
        Quaternionf q;
        transform->GetPositionAndRotation(p, q);
        if (!PhysicsVectorIsFinite(p, this) || !PhysicsQuaternionIsFinite(q, this))
            return;
        const NxMat34 pose = MakePose(p, q);
        if (m_IsKinematic)
        {
            if (moveDirectly)
                m_Actor->setGlobalPose(pose);
            // The target is set after a direct placement too, so a target left from an earlier
            // change cannot take the body back.
            m_Actor->moveGlobalPose(pose);
            m_TransformDriven = 1;
        }
        else
        {
            m_Actor->setGlobalPose(pose);
            // Marks the jump in the record, so that it can be told apart from simulated movement.
            if (m_InterpolationRecord != nullptr)
                m_InterpolationRecord->teleported = 1;
        }
    }
    else if (rotation)
    {
        // With rotation alone flagged, the actor keeps its own position, which may differ from the
        // transform's.
        const Quaternionf q = transform->GetRotation();
        if (!PhysicsQuaternionIsFinite(q, this))
            return;
        if (m_IsKinematic)
        {
            if (moveDirectly)
                m_Actor->setGlobalOrientationQuat(ToNx(q));
            m_Actor->moveGlobalOrientationQuat(ToNx(q));
            m_TransformDriven = 1;
        }
        else
        {
            m_Actor->setGlobalOrientationQuat(ToNx(q));
            if (m_InterpolationRecord != nullptr)
                m_InterpolationRecord->teleported = 1;
        }
    }
    else if (position)
    {
        // The counterpart for position alone: the actor's orientation is left as it is.
        const Vector3f p = transform->GetPosition();
        if (!PhysicsVectorIsFinite(p, this))
            return;
        if (m_IsKinematic)
        {
            if (moveDirectly)
                m_Actor->setGlobalPosition(ToNx(p));
            m_Actor->moveGlobalPosition(ToNx(p));
            m_TransformDriven = 1;
        }
        else
        {
            m_Actor->setGlobalPosition(ToNx(p));
            if (m_InterpolationRecord != nullptr)
                m_InterpolationRecord->teleported = 1;
        }
    }
}

// ---- Root motion ---------------------------------------------------------------------------------

void Rigidbody::ApplyRootMotion(RootMotionRecord& record)
{
    if (m_Actor == nullptr || record.handled)
        return;
    // All inputs are checked before the first write, so a bad record changes nothing and is not
    // marked as handled.
    if (!PhysicsVectorIsFinite(record.positionDelta, this) || !PhysicsQuaternionIsFinite(record.rotation, this) ||
        !std::isfinite(record.gravityWeight))
        return;
    if (m_IsKinematic)
    {
        // Set directly and given as the target; the body is then no longer driven by its
        // transform, so the manager writes the result back.
        const NxVec3 position = m_Actor->getGlobalPosition() + ToNx(record.positionDelta);
        m_Actor->setGlobalPosition(position);
        m_Actor->moveGlobalPosition(position);
        m_Actor->setGlobalOrientationQuat(ToNx(record.rotation));
        m_Actor->moveGlobalOrientationQuat(ToNx(record.rotation));
        m_TransformDriven = 0;
    }
    else
    {
        // The animator decides the horizontal velocity in the body's own axes; the vertical
        // velocity is the simulated one as far as the gravity weight says.
        const TimeManager* time = GetTimeManager();
        // Turns the record's movement into a velocity: 0.1 units in a step of 0.02 seconds is 0.1
        // * 50 = 5 units per second. Without a time manager the factor is 0.
        const float invDeltaTime = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
        const Quaternionf rotation = FromNx(m_Actor->getGlobalOrientationQuat());
        // For a unit quaternion the conjugate is the inverse, so this takes world vectors into the
        // body's axes.
        const Quaternionf inverse = Conjugate(rotation);
        const Vector3f d = RotateVectorByQuat(inverse, record.positionDelta * invDeltaTime);
        const Vector3f u = RotateVectorByQuat(inverse, FromNx(m_Actor->getLinearVelocity()));
        const float g = record.gravityWeight;
        // With d = (0, 1, 5), u = (3, -4, 2) and g = 0.25, y is 0.25 * -4 + 0.75 * 1 = -0.25,
        // giving (0, -0.25, 5). The simulated x and z are dropped.
        const Vector3f local(d.x, g * u.y + (1.0f - g) * d.y, d.z);
        if (m_UseGravity)
            if (PhysicsManager* manager = GetPhysicsManager())
                m_Actor->addForce(ToNx(manager->GetGravity() * -(1.0f - g)), NX_FORCE, true);
        // Goes back to world space with the rotation read above, the one the split was made in,
        // and not with the record's new rotation.
        m_Actor->setLinearVelocity(ToNx(RotateVectorByQuat(rotation, local)));
        m_Actor->setGlobalOrientationQuat(ToNx(record.rotation));
    }
    // Set on both paths, so a second delivery of the same record does not add the movement twice.
    record.handled = 1;
}

// ---- Stored form and registration -----------------------------------------------------------------

template<class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order of the stored data, so moving or inserting a field
    // changes the format. Reading fills the fields alone; AwakeAfterLoad brings them to the actor.
    // The applied collision mode is runtime state and is not stored.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass", kDebugOnlyField);
    transfer.Transfer(m_Drag, "m_Drag", kDebugOnlyField);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", kDebugOnlyField);
    transfer.Transfer(m_UseGravity, "m_UseGravity", kDebugOnlyField);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    // The bools and the one-byte m_Interpolate can end off a four-byte boundary, so the stream is
    // aligned before the next integer.
    transfer.Align();
    transfer.Transfer(m_Constraints, "m_Constraints", kBitMaskValue | kHiddenField);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    if constexpr (TransferFunction::IsReading())
        m_Constraints &= kConstraintMask;
}

IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)

Object* Rigidbody::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<Rigidbody>(label);
}

void Rigidbody::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(Rigidbody), sizeof(Rigidbody), &Rigidbody::CreateInstance);
}

// The message kind has to match how each handler reads its payload: an integer change mask for the
// first, a pointer to a root motion record for the second.
void Rigidbody::InitializeClass()
{
    RegisterMessageHandler(ClassID(Rigidbody), kTransformChanged, &OnTransformChangedMessage, kMessageKindInt);
    RegisterMessageHandler(ClassID(Rigidbody), kAnimatorMoveBuiltin, &ApplyRootMotionMessage, kMessageKindAnimatorMove);
}

void RegisterClass_Rigidbody()
{
    RegisterClassCallbacks(ClassID(Rigidbody), &Rigidbody::RegisterClassRecord, &Rigidbody::InitializeClass, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(Rigidbody);
