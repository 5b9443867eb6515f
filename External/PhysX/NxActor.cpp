// Actors: a Bullet rigid body each (static actors have zero mass), with the kit's pose, mass,
// flags, sleep and force semantics kept on top of it.
//
// Frames. Bullet moves a body's centre-of-mass frame, whose axes are the principal axes of
// inertia. The kit's actor has a pose of its own, and its mass local pose places the centre-of-
// mass frame in it: Bullet world transform = actor pose * mass local pose. Shapes have local
// poses in the actor frame; the Bullet shape of the body is either the lone shape itself (when
// its local pose is the mass frame, which updateMassFromShapes makes so for one shape) or a
// compound whose children sit at (mass local pose)^-1 * shape local pose. Static actors choose
// their mass frame freely: a lone shape's local pose, else the identity.
//
// Damping. The kit's damping coefficients are exponential decay rates (v' = v * e^(-d * dt)),
// which any non-negative value can have; Bullet's damping is the fraction lost per second,
// 1 - e^(-d).
//
// Gyroscopic forces are off: the kit integrates angular velocity without them, and with them
// Bullet would turn frozen rotation axes.

#include "External/PhysX/NxBullet.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
    // The comparison is exact, with no tolerance. A pose that differs by rounding alone counts as
    // different, which in shapesChanged means a compound instead of the lone shape.
    bool SamePose(const NxMat34& a, const NxMat34& b)
    {
        for (int i = 0; i < 3; ++i)
            if (a.M.r[i] != b.M.r[i])
                return false;
        return a.t == b.t;
    }

    // Gives 0 for a frozen axis and 1 for a free one, ready to be multiplied into a velocity. With
    // just the y flag set the result is (1, 0, 1).
    btVector3 AxisFactor(NxU32 flags, NxU32 xFlag, NxU32 yFlag, NxU32 zFlag)
    {
        return btVector3((flags & xFlag) ? 0.0f : 1.0f, (flags & yFlag) ? 0.0f : 1.0f, (flags & zFlag) ? 0.0f : 1.0f);
    }

    // Symmetric 3x3 eigen decomposition by Jacobi rotations: a = v * diag(d) * v^T.
    void Diagonalize(btMatrix3x3 a, btMatrix3x3& v, btVector3& d)
    {
        v.setIdentity();
        // One rotation clears one off-diagonal pair but can disturb a pair cleared before it, so
        // the sweeps repeat until the squared remainder is negligible. The cap of 32 ends the loop
        // even if rounding keeps the remainder above the limit.
        for (int sweep = 0; sweep < 32; ++sweep)
        {
            const float off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
            if (off < 1e-20f)
                break;
            for (int p = 0; p < 2; ++p)
            {
                for (int q = p + 1; q < 3; ++q)
                {
                    if (std::fabs(a[p][q]) < 1e-20f)
                        continue;
                    // Finds the rotation that makes a[p][q] zero, taking the smaller of the two
                    // possible angles so that the axes turn by at most 45 degrees. For a[p][p] =
                    // 2, a[q][q] = 4 and a[p][q] = 1, theta is 1, t about 0.414, c about 0.924 and
                    // s about 0.383, and the diagonal becomes 1.586 and 4.414.
                    const float theta = (a[q][q] - a[p][p]) / (2.0f * a[p][q]);
                    const float t = (theta >= 0 ? 1.0f : -1.0f) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0f));
                    const float c = 1.0f / std::sqrt(t * t + 1.0f);
                    const float s = t * c;
                    btMatrix3x3 rotation;
                    rotation.setIdentity();
                    rotation[p][p] = c;
                    rotation[q][q] = c;
                    rotation[p][q] = s;
                    rotation[q][p] = -s;
                    // The matrix and the collected axes must take the same rotation, in this order
                    // of factors, or v * a * v^T would no longer equal the input.
                    a = rotation.transpose() * a * rotation;
                    v = v * rotation;
                }
            }
        }
        d.setValue(a[0][0], a[1][1], a[2][2]);
        // The axes end up in a mass frame that is also kept as a quaternion, which cannot express
        // a mirror image. Negating a column leaves v * diag(d) * v^T unchanged, because that axis
        // enters the product twice.
        if (v.determinant() < 0)
        {
            // Keep a proper rotation: flip one axis.
            for (int i = 0; i < 3; ++i)
                v[i][2] = -v[i][2];
        }
    }
}

// Creates the body and puts it into the world; shapes are added afterwards through createShape. A
// negative angular speed limit or sleep velocity means that the SDK parameter applies, and the
// getters resolve it on reading. Static actors keep -1 there and take no values from a body
// descriptor.
NxActor::NxActor(NxScene& scene, const NxActorDesc& desc)
    : m_Scene(&scene)
    , m_Bullet(nullptr)
    , m_Dynamic(desc.body != nullptr)
    , m_HasKinematicTarget(false)
    , m_HasTriggerShape(false)
    , m_QueuedBeforeStep(false)
    , m_IterationsCounted(false)
    , m_Group(desc.group)
    , m_ActorFlags(desc.flags)
    , m_BodyFlags(0)
    , m_SolverIterations(4)
    , m_MaxAngularVelocity(-1)
    , m_Mass(0)
    , m_LinearDamping(0)
    , m_AngularDamping(0)
    , m_SleepLinearVelocity(-1)
    , m_SleepAngularVelocity(-1)
    , m_SleepEnergyThreshold(-1)
    , m_CCDMotionThreshold(0)
    , m_GroupMask(0)
{
    userData = desc.userData;
    // The scene owns the storage of the Bullet body. The actor borrows it until the destructor
    // hands it back with releaseActorBullet.
    m_Bullet = scene.allocateActorBullet();
    btRigidBody& body = m_Bullet->body;
    body.setUserPointer(this);
    // The actor group rides on the Bullet body, where the pair tracking reads it from the
    // manifolds without visiting the actor.
    body.setUserIndex(m_Group);
    // So does what the pair filter asks (NxBullet.h).
    applyPairFilter();
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // A new btRigidBody has Bullet's implicit gyroscopic flag set, and this clears it.
    // setBodyFlags later changes just the gravity bit, so the flag stays cleared.
    body.setFlags(0);

    if (m_Dynamic)
    {
        const NxBodyDesc& b = *desc.body;
        // A mass that is not positive becomes 1, and a zero inertia vector becomes (1, 1, 1).
        // Later code divides by m_Mass, so a dynamic actor must hold a positive one from here on.
        m_Mass = b.mass > 0 ? b.mass : 1.0f;
        m_Inertia = b.massSpaceInertia.magnitudeSquared() > 0 ? b.massSpaceInertia : NxVec3(1, 1, 1);
        m_MassLocalPose = b.massLocalPose;
        m_MassLocalPose.M.toQuat(m_MassLocalRotation);
        m_LinearDamping = b.linearDamping;
        m_AngularDamping = b.angularDamping;
        m_MaxAngularVelocity = b.maxAngularVelocity;
        m_SleepLinearVelocity = b.sleepLinearVelocity;
        m_SleepAngularVelocity = b.sleepAngularVelocity;
        m_SleepEnergyThreshold = b.sleepEnergyThreshold;
        m_CCDMotionThreshold = b.CCDMotionThreshold;
        m_SolverIterations = b.solverIterationCount;
    }
    if (!m_Dynamic)
        m_StaticPose = desc.globalPose;
    const btTransform world = ToBullet(desc.globalPose * m_MassLocalPose);
    body.setCenterOfMassTransform(world);
    // m_BodyFlags is still 0 at this point, so a dynamic body first gets its real mass.
    // setBodyFlags below then sees the kinematic bit change, if it is set, and switches the body
    // over.
    applyMassToBody();
    if (m_Dynamic)
    {
        applyDamping();
        applySleepThresholds();
        setBodyFlags(desc.body->flags);
        body.setLinearVelocity(ToBullet(desc.body->linearVelocity));
        body.setAngularVelocity(ToBullet(desc.body->angularVelocity));
    }
    // Gravity flags and collision flags have to be in place before this call, because Bullet reads
    // them on adding a body: it picks the default collision filter from them and gives world
    // gravity to dynamic bodies that do not refuse it.
    scene.getBullet()->world.addRigidBody(&body);
    m_Bullet->inWorld = true;
    if (m_Dynamic && !readBodyFlag(NX_BF_KINEMATIC))
        wakeUp(desc.body->wakeUpCounter);
    // setBodyFlags has already counted a dynamic, non-kinematic actor. The repeat leaves the tally
    // right, since setIterationCount takes the old entry out before adding the new one.
    setIterationCount(m_SolverIterations, m_Dynamic && !readBodyFlag(NX_BF_KINEMATIC));
}

NxActor::~NxActor()
{
    NxPhysicsSDK& sdk = m_Scene->getPhysicsSDK();
    if (m_HasTriggerShape)
        m_Scene->countTriggerActor(-1);
    m_HasTriggerShape = false;
    // The body leaves the world before its shapes are freed, because the world's collision pairs
    // still refer to them. The Bullet storage goes last, as the steps before it use the body.
    if (m_Bullet->inWorld)
        m_Scene->getBullet()->world.removeRigidBody(&m_Bullet->body);
    m_Bullet->inWorld = false;
    setIterationCount(m_SolverIterations, false);
    for (NxShape* shape : m_Shapes)
        sdk.deallocate(shape);
    m_Shapes.clear();
    m_Scene->releaseActorBullet(m_Bullet);
}

// Returns false so that a method with a bool result can report and fail in one statement, as
// updateMassFromShapes does.
bool NxActor::invalid(const char* what) const
{
    m_Scene->reportInvalid(what);
    return false;
}

// ---- Pose -------------------------------------------------------------------------------------

NxMat34 NxActor::getGlobalPose() const
{
    // A static actor answers from the stored pose. shapesChanged may move its body's frame onto a
    // shape, and reading the pose back through that frame would add rounding.
    if (!m_Dynamic)
        return m_StaticPose;
    // Undoes body transform = actor pose * mass local pose, so m_MassLocalPose must be the one the
    // body was last placed with. Code that changes it has to read the actor pose first.
    NxMat34 inverse;
    m_MassLocalPose.getInverseRT(inverse);
    return FromBullet(m_Bullet->body.getWorldTransform()) * inverse;
}

void NxActor::getGlobalPositionAndOrientation(NxVec3& position, NxQuat& rotation) const
{
    if (!m_Dynamic)
    {
        position = m_StaticPose.t;
        m_StaticPose.M.toQuat(rotation);
        return;
    }
    // actor = body * mass^-1: rotation body * conj(mass), position body.origin - R_actor * mass.t.
    const btTransform& world = m_Bullet->body.getWorldTransform();
    btQuaternion bodyRotation;
    world.getBasis().getRotation(bodyRotation);
    // Mostly the centre of mass is the actor's origin, unrotated: the body's pose is the actor's.
    const NxQuat& mass = m_MassLocalRotation;
    const NxVec3& centre = m_MassLocalPose.t;
    // The test for the identity is exact; a frame that is merely close to it takes the general
    // path below, which gives the same pose by more arithmetic.
    if (mass.x == 0 && mass.y == 0 && mass.z == 0 && mass.w == 1 && centre.x == 0 && centre.y == 0 && centre.z == 0)
    {
        position = FromBullet(world.getOrigin());
        rotation = FromBullet(bodyRotation);
        return;
    }
    const btQuaternion actorRotation = bodyRotation * ToBullet(m_MassLocalRotation).inverse();
    // The offset is the centre of mass turned into world axes. With mass.t = (1, 0, 0), an actor
    // turned 90 degrees about z and a body origin of (5, 5, 0), the offset is (0, 1, 0) and the
    // actor stands at (5, 4, 0).
    const btVector3 offset = btMatrix3x3(actorRotation) * ToBullet(m_MassLocalPose.t);
    position = FromBullet(world.getOrigin() - offset);
    rotation = FromBullet(actorRotation);
}

NxVec3 NxActor::getGlobalPosition() const
{
    NxVec3 position;
    NxQuat rotation;
    getGlobalPositionAndOrientation(position, rotation);
    return position;
}

NxQuat NxActor::getGlobalOrientationQuat() const
{
    NxVec3 position;
    NxQuat rotation;
    getGlobalPositionAndOrientation(position, rotation);
    return rotation;
}

NxVec3 NxActor::getCMassGlobalPosition() const { return FromBullet(m_Bullet->body.getCenterOfMassPosition()); }

// Places the actor at once, without sweeping through the space between. Static, dynamic and
// kinematic actors all come through here, as do setGlobalPosition and setGlobalOrientationQuat.
void NxActor::setGlobalPose(const NxMat34& pose)
{
    if (!pose.isFinite())
    {
        invalid("NxActor::setGlobalPose: pose not finite");
        return;
    }
    btRigidBody& body = m_Bullet->body;
    if (!m_Dynamic)
        m_StaticPose = pose;
    body.setCenterOfMassTransform(ToBullet(pose * m_MassLocalPose));
    // A target still waiting from moveGlobalPose would otherwise pull the actor away from this
    // pose in the next step. The actor may stay queued; beforeStep then finds no target to apply.
    m_HasKinematicTarget = false;
    if (m_Dynamic)
        body.activate(true);
    // Refreshes the bounding box now, so that world queries made before the next step find the
    // body at its new place.
    if (m_Bullet->inWorld)
        m_Scene->getBullet()->world.updateSingleAabb(&body);
}

void NxActor::setGlobalPosition(const NxVec3& position)
{
    NxMat34 pose = getGlobalPose();
    pose.t = position;
    setGlobalPose(pose);
}

void NxActor::setGlobalOrientationQuat(const NxQuat& rotation)
{
    if (!rotation.isFinite())
    {
        invalid("NxActor::setGlobalOrientationQuat: rotation not finite");
        return;
    }
    NxMat34 pose = getGlobalPose();
    pose.M.fromQuat(rotation);
    setGlobalPose(pose);
}

// A kinematic actor is moved by Bullet to its target in the next step; Bullet derives the
// velocity the contacts see from the motion (btRigidBody::saveKinematicState).
void NxActor::moveGlobalPose(const NxMat34& pose)
{
    if (!pose.isFinite())
    {
        invalid("NxActor::moveGlobalPose: pose not finite");
        return;
    }
    // Static actors are turned away here too, as setBodyFlags does not set flags on them.
    if (!readBodyFlag(NX_BF_KINEMATIC))
    {
        m_Scene->getPhysicsSDK().report(NXE_INVALID_OPERATION, "NxActor::moveGlobalPose: actor is not kinematic", __FILE__, __LINE__);
        return;
    }
    // Just stores the target; the body moves when beforeStep runs. Of several calls before one
    // step, the last one wins.
    m_KinematicTarget = pose;
    m_HasKinematicTarget = true;
    queueBeforeStep();
}

void NxActor::queueBeforeStep()
{
    // The flag keeps the actor from being queued twice for a step, however many forces and targets
    // arrive. beforeStep clears it.
    if (m_QueuedBeforeStep)
        return;
    m_QueuedBeforeStep = true;
    m_Scene->queueBeforeStep(*this);
}

void NxActor::setIterationCount(NxU32 count, bool counted)
{
    // The old count is taken off before m_SolverIterations changes, so that the scene removes
    // exactly what it added. Going from 4 to 8 on a counted actor calls countIterations(4, -1) and
    // then countIterations(8, 1).
    if (m_IterationsCounted)
        m_Scene->countIterations(m_SolverIterations, -1);
    m_SolverIterations = count;
    m_IterationsCounted = counted;
    if (m_IterationsCounted)
        m_Scene->countIterations(m_SolverIterations, 1);
}

void NxActor::moveGlobalPosition(const NxVec3& position)
{
    // Starts from the waiting target if there is one, so that a position and a rotation given by
    // separate calls before a step combine. Starting from the current pose would lose the first of
    // them.
    NxMat34 pose = m_HasKinematicTarget ? m_KinematicTarget : getGlobalPose();
    pose.t = position;
    moveGlobalPose(pose);
}

void NxActor::moveGlobalOrientationQuat(const NxQuat& rotation)
{
    if (!rotation.isFinite())
    {
        invalid("NxActor::moveGlobalOrientationQuat: rotation not finite");
        return;
    }
    NxMat34 pose = m_HasKinematicTarget ? m_KinematicTarget : getGlobalPose();
    pose.M.fromQuat(rotation);
    moveGlobalPose(pose);
}

// ---- Shapes -----------------------------------------------------------------------------------

NxShape* NxActor::createShape(const NxShapeDesc& desc)
{
    if (!desc.isValid())
    {
        invalid("NxActor::createShape: shape descriptor invalid");
        return nullptr;
    }
    // Both checks come before the allocation, so a refused descriptor leaves the actor as it was.
    if (m_Scene->getMaterialFromIndex(desc.materialIndex) == nullptr)
    {
        invalid("NxActor::createShape: material index does not exist");
        return nullptr;
    }
    NxUserAllocator& allocator = m_Scene->getPhysicsSDK().getAllocator();
    NxShape* shape = nullptr;
    switch (desc.getType())
    {
        case NX_SHAPE_BOX:
            // Shapes live in memory from the SDK's user allocator and are built in place, so they
            // must be released through the SDK's deallocate and not with delete. If the allocator
            // returns null, shape stays null and the method returns nullptr without a report.
            if (void* memory = allocator.malloc(sizeof(NxBoxShape)))
                shape = new (memory) NxBoxShape(*this, static_cast<const NxBoxShapeDesc&>(desc));
            break;
        case NX_SHAPE_SPHERE:
            if (void* memory = allocator.malloc(sizeof(NxSphereShape)))
                shape = new (memory) NxSphereShape(*this, static_cast<const NxSphereShapeDesc&>(desc));
            break;
        case NX_SHAPE_CAPSULE:
            if (void* memory = allocator.malloc(sizeof(NxCapsuleShape)))
                shape = new (memory) NxCapsuleShape(*this, static_cast<const NxCapsuleShapeDesc&>(desc));
            break;
        case NX_SHAPE_MESH:
            // Bullet gives moving triangle meshes no sound contacts; the kit keeps them static.
            if (m_Dynamic)
            {
                invalid("NxActor::createShape: triangle mesh shapes belong on static actors (use a convex mesh)");
                return nullptr;
            }
            if (void* memory = allocator.malloc(sizeof(NxTriangleMeshShape)))
                shape = new (memory) NxTriangleMeshShape(*this, static_cast<const NxTriangleMeshShapeDesc&>(desc));
            break;
        case NX_SHAPE_CONVEX:
            if (void* memory = allocator.malloc(sizeof(NxConvexShape)))
                shape = new (memory) NxConvexShape(*this, static_cast<const NxConvexShapeDesc&>(desc));
            break;
        default:
            invalid("NxActor::createShape: shape type not supported by this layer");
            return nullptr;
    }
    if (shape == nullptr)
        return nullptr;
    // The shape has to be in the list before shapesChanged runs, since that rebuilds the body from
    // m_Shapes.
    m_Shapes.push_back(shape);
    shapesChanged();
    return shape;
}

void NxActor::releaseShape(NxShape& shape)
{
    // A shape that is not in this actor's list is ignored, and it is not freed either.
    auto it = std::find(m_Shapes.begin(), m_Shapes.end(), &shape);
    if (it == m_Shapes.end())
        return;
    m_Shapes.erase(it);
    // The Bullet body must let go of the shape before it is freed.
    shapesChanged();
    m_Scene->getPhysicsSDK().deallocate(&shape);
}

// Rebuilds what the body derives from the shape list: the group mask, the trigger tally, the
// collision shape, the sweep sphere and the material handling. Nothing is updated piecemeal, so a
// change to the list, the mass frame or the CCD threshold has to be followed by this call.
void NxActor::shapesChanged()
{
    btRigidBody& body = m_Bullet->body;
    btDiscreteDynamicsWorld& world = m_Scene->getBullet()->world;

    // One bit stands for each group that has a colliding shape: groups 0 and 3 give binary 1001,
    // which is 9. Group numbers must be below 32 for the shift. Triggers set no bit, and shapes
    // with collision disabled count neither here nor as triggers.
    NxU32 mask = 0;
    bool hasTrigger = false;
    for (const NxShape* shape : m_Shapes)
    {
        if (shape->getFlag(NX_SF_DISABLE_COLLISION))
            continue;
        if (shape->isTrigger())
            hasTrigger = true;
        else
            mask |= 1u << shape->getGroup();
    }
    m_GroupMask = mask;
    applyPairFilter();
    // The scene counts actors that have triggers, not trigger shapes, so the tally moves just when
    // the first trigger appears or the last one goes.
    if (hasTrigger != m_HasTriggerShape)
        m_Scene->countTriggerActor(hasTrigger ? 1 : -1);
    m_HasTriggerShape = hasTrigger;

    // An actor without shapes still needs a collision shape on its body, and this placeholder
    // serves for that.
    btCollisionShape* target = &m_Bullet->empty;
    std::unique_ptr<btCompoundShape> compound;
    // The lone shape can be used directly when the body's frame is the shape's frame. A static
    // actor can move its frame to fit; a dynamic one cannot, because its frame is fixed by the
    // mass.
    if (m_Shapes.size() == 1 && (!m_Dynamic || SamePose(m_Shapes[0]->getLocalPose(), m_MassLocalPose)))
    {
        if (!m_Dynamic && !SamePose(m_Shapes[0]->getLocalPose(), m_MassLocalPose))
        {
            // Moves the body's frame onto the shape while the actor stays where it is. With the
            // actor at (10, 0, 0) and the shape at (0, 2, 0) in it, the body goes to (10, 2, 0).
            const NxMat34 pose = getGlobalPose();
            m_MassLocalPose = m_Shapes[0]->getLocalPose();
            m_MassLocalPose.M.toQuat(m_MassLocalRotation);
            body.setCenterOfMassTransform(ToBullet(pose * m_MassLocalPose));
        }
        target = m_Shapes[0]->getBullet()->shape.get();
    }
    else if (!m_Shapes.empty())
    {
        // A static actor that had a lone shape may still have its frame on that shape. With
        // several shapes the frame returns to the actor's own pose before the children are placed.
        if (!m_Dynamic && !SamePose(m_MassLocalPose, NxMat34()))
        {
            const NxMat34 pose = getGlobalPose();
            m_MassLocalPose.id();
            m_MassLocalRotation.id();
            body.setCenterOfMassTransform(ToBullet(pose));
        }
        // Children are placed relative to the mass frame, not the actor: with the mass frame at
        // (0, 1, 0) and a shape at (0, 3, 0), the child sits at (0, 2, 0).
        NxMat34 toMassFrame;
        m_MassLocalPose.getInverseRT(toMassFrame);
        // The first argument turns off the compound's internal bounding tree, the second reserves
        // room for the children. The compound holds plain pointers to them, so the actor's shapes
        // must outlive it.
        compound.reset(new btCompoundShape(false, (int)m_Shapes.size()));
        for (NxShape* shape : m_Shapes)
            compound->addChildShape(ToBullet(toMassFrame * shape->getLocalPose()), shape->getBullet()->shape.get());
        target = compound.get();
    }

    // Bullet keeps per-pair collision algorithms for the shape a body had; a body whose shape
    // changes leaves the world and comes back, so that its pairs are made anew.
    if (m_Bullet->inWorld)
        world.removeRigidBody(&body);
    // The new shape is set before the move below destroys the previous compound, so the body does
    // not keep a pointer to a freed one. Moving the unique_ptr leaves the new compound at the same
    // address, so target stays valid.
    body.setCollisionShape(target);
    m_Bullet->compound = std::move(compound);

    // Continuous collision: a body whose shapes carry CCD skeletons sweeps a sphere of the
    // smallest skeleton's radius when it moves further than that in a step.
    float ccdRadius = 0;
    // A radius of 0 means that no skeleton has been found yet, which is why the first one is taken
    // as it is and later ones through the minimum.
    if (m_Dynamic && m_Scene->getPhysicsSDK().getParameter(NX_CONTINUOUS_CD) != 0)
    {
        for (const NxShape* shape : m_Shapes)
            if (const NxCCDSkeleton* skeleton = shape->getCCDSkeleton())
                ccdRadius = ccdRadius == 0 ? skeleton->getRadius() : std::min(ccdRadius, skeleton->getRadius());
    }
    // A threshold of 0 switches Bullet's sweep off. Skeletons of radius 0.5 and 0.2 give a sphere
    // of 0.2; with m_CCDMotionThreshold at 0.05 the threshold is 0.2, and with it at 1 the
    // threshold is 1.
    body.setCcdMotionThreshold(ccdRadius > 0 ? std::max(ccdRadius, m_CCDMotionThreshold) : 0);
    body.setCcdSweptSphereRadius(ccdRadius);

    world.addRigidBody(&body);
    m_Bullet->inWorld = true;
    if (m_Dynamic && readBodyFlag(NX_BF_KINEMATIC))
        body.forceActivationState(DISABLE_DEACTIVATION);
    applyMaterialHandling();
}

// Chooses between fixed coefficients on the body and the per-contact material callback. Bullet
// makes the callback when either body of a pair has the flag, so a plain body still gets it
// against one that is not plain.
void NxActor::applyMaterialHandling()
{
    btRigidBody& body = m_Bullet->body;
    NxReal friction = 0, restitution = 0;
    // The order of the tests matters: m_Shapes[0] is read after the size is known to be 1. With
    // several shapes the material can differ from contact to contact, so the callback stays on.
    const bool plain = m_Scene->defaultPairCoefficients(friction, restitution) && m_Shapes.size() == 1 && m_Shapes[0]->getMaterial() == 0;
    if (plain)
    {
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        body.setFriction(friction);
        body.setRestitution(restitution);
    }
    else
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
}

void NxActor::setGroup(NxActorGroup group)
{
    // The old group is counted down before m_Group is overwritten. The copy in the body's user
    // index has to change with it, as the pair tracking reads that one.
    m_Scene->countActorInGroup(m_Group, -1);
    m_Group = group;
    m_Scene->countActorInGroup(m_Group, 1);
    m_Bullet->body.setUserIndex(group);
}

// Copies the filter data onto the body: index 2 holds the groups of its own shapes, index 3 the
// groups those may meet. With collision disabled both are 0, so neither mask has a bit left to
// match. It must run again whenever m_GroupMask or the actor flags change.
void NxActor::applyPairFilter()
{
    const bool disabled = readActorFlag(NX_AF_DISABLE_COLLISION);
    m_Bullet->body.setUserIndex2(disabled ? 0 : (int)m_GroupMask);
    m_Bullet->body.setUserIndex3(disabled ? 0 : (int)m_Scene->groupsMeeting(m_GroupMask));
}

// Bullet asks the filter when a pair forms, so pairs that already exist would outlive a change of
// filter. Refreshing the proxy has them formed anew; the flag setters therefore call this after
// applyPairFilter and not before.
void NxActor::refreshPairs()
{
    if (m_Bullet->inWorld)
        m_Scene->getBullet()->world.refreshBroadphaseProxy(&m_Bullet->body);
}

void NxActor::raiseActorFlag(NxActorFlag flag)
{
    m_ActorFlags |= flag;
    applyPairFilter();
    refreshPairs();
}

void NxActor::clearActorFlag(NxActorFlag flag)
{
    m_ActorFlags &= ~(NxU32)flag;
    applyPairFilter();
    refreshPairs();
}

// ---- Mass -------------------------------------------------------------------------------------

void NxActor::applyMassToBody()
{
    // Brings the body in line with m_Mass, m_Inertia and the kinematic flag, so those have to be
    // set before the call.
    btRigidBody& body = m_Bullet->body;
    int flags = body.getCollisionFlags();
    if (!m_Dynamic)
    {
        body.setMassProps(0, btVector3(0, 0, 0));
    }
    else if (readBodyFlag(NX_BF_KINEMATIC))
    {
        // Infinite mass: contacts never push a kinematic body. setMassProps(0) marks the body
        // static; it is a moving object, so that mark goes again.
        body.setMassProps(0, btVector3(0, 0, 0));
        // The flags are read again after setMassProps, because that call changes the static mark
        // itself; the value read at the top would be out of date.
        flags = (body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setCollisionFlags(flags);
    }
    else
    {
        body.setMassProps(m_Mass, ToBullet(m_Inertia));
        flags = body.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setCollisionFlags(flags);
    }
    // setMassProps changes the inertia in the body's own axes. The world-space inverse, which
    // torques and impulses use, is computed from it here and would otherwise stay old until a
    // later update.
    body.updateInertiaTensor();
}

// Changes the mass alone: the inertia keeps its value and is not scaled along. Zero is refused
// because smooth impulses divide by the mass.
void NxActor::setMass(NxReal mass)
{
    if (!m_Dynamic)
        return;
    if (!NxMath_isFinite(mass) || mass <= 0)
    {
        invalid("NxActor::setMass: mass must be finite and positive");
        return;
    }
    m_Mass = mass;
    applyMassToBody();
}

void NxActor::setMassSpaceInertiaTensor(const NxVec3& inertia)
{
    if (!m_Dynamic)
        return;
    // A zero component is accepted: Bullet takes its inverse as 0, so torques do not turn the body
    // about that axis.
    if (!inertia.isFinite() || inertia.x < 0 || inertia.y < 0 || inertia.z < 0)
    {
        invalid("NxActor::setMassSpaceInertiaTensor: inertia must be finite and not negative");
        return;
    }
    m_Inertia = inertia;
    applyMassToBody();
}

void NxActor::setCenterOfMassFrame(const NxMat34& massLocalPose)
{
    btRigidBody& body = m_Bullet->body;
    // The actor pose and the old centre have to be read before m_MassLocalPose changes, since
    // getGlobalPose goes through it. The actor then stays in place while the body's frame moves
    // inside it.
    const NxMat34 pose = getGlobalPose();
    const btVector3 oldCentre = body.getCenterOfMassPosition();
    m_MassLocalPose = massLocalPose;
    m_MassLocalPose.M.toQuat(m_MassLocalRotation);
    body.setCenterOfMassTransform(ToBullet(pose * m_MassLocalPose));
    // The new centre moves with the rigid motion of the old one.
    const btVector3 offset = body.getCenterOfMassPosition() - oldCentre;
    // A point away from the old centre has its own velocity on a turning body. For an angular
    // velocity of (0, 0, 2) and an offset of (1, 0, 0) the new centre gains (0, 2, 0).
    body.setLinearVelocity(body.getLinearVelocity() + body.getAngularVelocity().cross(offset));
    // Compound children are placed relative to the mass frame, so they must be placed again, or
    // the shapes would shift with the centre.
    shapesChanged();
}

void NxActor::setCMassOffsetLocalPosition(const NxVec3& position)
{
    if (!m_Dynamic)
        return;
    if (!position.isFinite())
    {
        invalid("NxActor::setCMassOffsetLocalPosition: position not finite");
        return;
    }
    // Keeps the rotation of the mass frame, so the principal axes stay as they were and just the
    // centre moves.
    NxMat34 frame = m_MassLocalPose;
    frame.t = position;
    setCenterOfMassFrame(frame);
}

void NxActor::setCMassOffsetLocalPose(const NxMat34& pose)
{
    if (!m_Dynamic)
        return;
    if (!pose.isFinite())
    {
        invalid("NxActor::setCMassOffsetLocalPose: pose not finite");
        return;
    }
    setCenterOfMassFrame(pose);
}

// Works out mass, centre and principal inertia from the non-trigger shapes. A positive totalMass
// wins over density. It returns false and changes nothing for a static actor, for bad arguments or
// when no shape counts.
bool NxActor::updateMassFromShapes(NxReal density, NxReal totalMass)
{
    if (!m_Dynamic)
        return false;
    if (!NxMath_isFinite(density) || !NxMath_isFinite(totalMass) || (density <= 0 && totalMass <= 0))
        return invalid("NxActor::updateMassFromShapes: needs a positive density or total mass");

    // One counted shape, described per unit of mass, so that the real mass can be multiplied in
    // once the total volume is known.
    struct Part
    {
        NxMat34 pose;
        float volume;
        btVector3 unitInertia;  // principal inertia per unit mass, in the shape's frame
    };
    std::vector<Part> parts;
    float totalVolume = 0;
    for (NxShape* shape : m_Shapes)
    {
        if (shape->isTrigger())
            continue;
        Part part{shape->getLocalPose(), 0, btVector3(0, 0, 0)};
        if (NxBoxShape* box = shape->isBox())
        {
            const NxVec3 h = box->getDimensions();
            // The dimensions are half extents. For (1, 2, 3) the volume is 48 and the x inertia
            // per unit mass is (4 + 9) / 3, about 4.33.
            part.volume = 8.0f * h.x * h.y * h.z;
            part.unitInertia.setValue((h.y * h.y + h.z * h.z) / 3.0f, (h.x * h.x + h.z * h.z) / 3.0f, (h.x * h.x + h.y * h.y) / 3.0f);
        }
        else if (NxSphereShape* sphere = shape->isSphere())
        {
            const float r = sphere->getRadius();
            part.volume = 4.0f / 3.0f * SIMD_PI * r * r * r;
            const float i = 0.4f * r * r;
            part.unitInertia.setValue(i, i, i);
        }
        else if (NxCapsuleShape* capsule = shape->isCapsule())
        {
            // A cylinder of height h along Y with two hemispherical caps.
            const float r = capsule->getRadius();
            const float h = capsule->getHeight();
            const float cylinder = SIMD_PI * r * r * h;
            const float caps = 4.0f / 3.0f * SIMD_PI * r * r * r;
            part.volume = cylinder + caps;
            // A capsule without volume would divide by zero; it keeps a zero inertia instead.
            if (part.volume > 0)
            {
                const float wc = cylinder / part.volume;
                const float ws = caps / part.volume;
                const float iy = wc * r * r * 0.5f + ws * 0.4f * r * r;
                // The cap term moves two hemispheres from the capsule's centre out to the
                // cylinder's ends, which adds h * h / 4 and 3 * h * r / 8. For r = 1 and h = 2 the
                // weights are 0.6 and 0.4, iy is 0.3 + 0.16 = 0.46 and ix is 0.35 + 0.86 = 1.21.
                const float ix = wc * (r * r / 4.0f + h * h / 12.0f) + ws * (0.4f * r * r + h * h / 4.0f + 3.0f * h * r / 8.0f);
                part.unitInertia.setValue(ix, iy, ix);
            }
        }
        else if (NxConvexShape* convex = shape->isConvexMesh())
        {
            // The hull's bounding box, centred where the box is.
            NxBounds3 box;
            const NxConvexMesh& mesh = convex->getConvexMesh();
            // The hull's mass is that of its bounding box in the shape's axes, so a slender or
            // pointed hull comes out heavier by density than its true volume would make it.
            for (NxU32 i = 0; i < mesh.getNbVertices(); ++i)
                box.include(mesh.getVertices()[i]);
            NxVec3 c, h;
            box.getCenter(c);
            box.getExtents(h);
            // Moves the part's origin to the box centre, turned into the actor's frame, because
            // the inertia below holds about that centre and not about the shape's origin.
            part.pose.t = part.pose.M * c + part.pose.t;
            part.volume = 8.0f * h.x * h.y * h.z;
            part.unitInertia.setValue((h.y * h.y + h.z * h.z) / 3.0f, (h.x * h.x + h.z * h.z) / 3.0f, (h.x * h.x + h.y * h.y) / 3.0f);
        }
        totalVolume += part.volume;
        parts.push_back(part);
    }
    if (parts.empty())
        return false;

    // Masses by volume; shapes without volume (flat boxes) share the mass equally when every
    // shape is without volume.
    std::vector<float> masses(parts.size());
    // When no shape has volume, density * totalVolume is 0 and the fallback takes the density
    // value itself as the mass. One of the two arguments is known to be positive, so the mass is
    // too.
    float mass = totalMass > 0 ? totalMass : density * totalVolume;
    if (!(mass > 0))
        mass = totalMass > 0 ? totalMass : density;
    // Volumes of 1 and 3 with a total mass of 8 give 2 and 6. A density of 2 gives the same, as
    // the mass is then 2 * 4 = 8.
    for (size_t i = 0; i < parts.size(); ++i)
        masses[i] = totalVolume > 0 ? mass * parts[i].volume / totalVolume : mass / (float)parts.size();

    NxMat34 frame;
    NxVec3 inertia;
    // The pose is copied unchanged, so SamePose holds in shapesChanged and the body uses the lone
    // shape without a compound. A convex hull whose box is off its origin has a shifted pose and
    // still gets a compound.
    if (parts.size() == 1)
    {
        // One shape: its own frame is the principal frame.
        frame = parts[0].pose;
        inertia = FromBullet(parts[0].unitInertia * masses[0]);
    }
    else
    {
        btVector3 centre(0, 0, 0);
        for (size_t i = 0; i < parts.size(); ++i)
            centre += ToBullet(parts[i].pose.t) * masses[i];
        centre /= mass;
        btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
        for (size_t i = 0; i < parts.size(); ++i)
        {
            const btMatrix3x3 rotation = ToBullet(parts[i].pose.M);
            const btVector3 inertiaLocal = parts[i].unitInertia * masses[i];
            // Turns the part's principal inertia into the actor's axes as R * diag(I) * R^T, since
            // tensors can be added just when they share axes.
            tensor += rotation.scaled(inertiaLocal) * rotation.transpose();
            // The parallel axis theorem moves the part's inertia to the common centre by adding m
            // * (d2 * E - d * d^T). A mass of 2 at d = (1, 0, 0) adds 2 about y and z and nothing
            // about x.
            const btVector3 d = ToBullet(parts[i].pose.t) - centre;
            const float d2 = d.length2();
            btMatrix3x3 shift(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(), d2 - d.y() * d.y(),
                -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(), d2 - d.z() * d.z());
            tensor += shift.scaled(btVector3(masses[i], masses[i], masses[i]));
        }
        btMatrix3x3 axes;
        btVector3 principal;
        Diagonalize(tensor, axes, principal);
        frame = NxMat34(FromBullet(axes), FromBullet(centre));
        inertia = FromBullet(principal);
        // Rounding in the decomposition can leave a tiny negative value where the inertia is 0.
        inertia.set(std::max(inertia.x, 0.0f), std::max(inertia.y, 0.0f), std::max(inertia.z, 0.0f));
    }
    m_Mass = mass;
    m_Inertia = inertia;
    // The frame is set first, so that applyMassToBody computes the world inertia for the new
    // orientation of the principal axes.
    setCenterOfMassFrame(frame);
    applyMassToBody();
    return true;
}

// ---- Flags ------------------------------------------------------------------------------------

void NxActor::setBodyFlags(NxU32 flags)
{
    if (!m_Dynamic)
        return;
    // The old flags are kept to detect a change of the kinematic bit. m_BodyFlags must already be
    // new when applyMassToBody runs below, as that reads the bit to choose the mass.
    const NxU32 old = m_BodyFlags;
    m_BodyFlags = flags;
    btRigidBody& body = m_Bullet->body;
    btDiscreteDynamicsWorld& world = m_Scene->getBullet()->world;

    // Gravity off: Bullet's per-body gravity, kept out of the world's updates.
    if (flags & NX_BF_DISABLE_GRAVITY)
    {
        // The flag just keeps later world updates away from this body; the gravity it already has
        // must be zeroed as well.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    else
    {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(world.getGravity());
    }

    // Frozen world axes: Bullet's linear and angular factors; the frozen velocity parts are 0.
    const btVector3 linear = AxisFactor(flags, NX_BF_FROZEN_POS_X, NX_BF_FROZEN_POS_Y, NX_BF_FROZEN_POS_Z);
    const btVector3 angular = AxisFactor(flags, NX_BF_FROZEN_ROT_X, NX_BF_FROZEN_ROT_Y, NX_BF_FROZEN_ROT_Z);
    body.setLinearFactor(linear);
    body.setAngularFactor(angular);
    body.setLinearVelocity(body.getLinearVelocity() * linear);
    body.setAngularVelocity(body.getAngularVelocity() * angular);

    // Runs when the kinematic bit flips, in either direction. The body is out of the world
    // meanwhile, because Bullet chooses its default collision filter from the static and kinematic
    // marks when a body is added.
    if ((old ^ flags) & NX_BF_KINEMATIC)
    {
        if (m_Bullet->inWorld)
            world.removeRigidBody(&body);
        applyMassToBody();
        m_HasKinematicTarget = false;
        if (flags & NX_BF_KINEMATIC)
        {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        }
        if (m_Bullet->inWorld)
            world.addRigidBody(&body);
        if (flags & NX_BF_KINEMATIC)
        {
            // Bullet derives a kinematic body's velocity from its motion just while the body is
            // not asleep, so deactivation is turned off for it.
            body.forceActivationState(DISABLE_DEACTIVATION);
        }
        else
        {
            // The state must be forced, because Bullet's ordinary setter does not leave
            // DISABLE_DEACTIVATION. The time of 0 gives the body the full sleep interval before it
            // can fall asleep.
            body.forceActivationState(ACTIVE_TAG);
            body.setDeactivationTime(0);
        }
    }
    // Kinematic actors leave the scene's iteration tally and return to it when they become dynamic
    // again.
    setIterationCount(m_SolverIterations, m_Dynamic && !readBodyFlag(NX_BF_KINEMATIC));
}

void NxActor::setSolverIterationCount(NxU32 count)
{
    // A count of 0 becomes 1 and one of 300 becomes 255. Whether the actor is counted does not
    // change here.
    setIterationCount(std::clamp<NxU32>(count, 1, 255), m_IterationsCounted);
}

void NxActor::setCCDMotionThreshold(NxReal threshold)
{
    if (!NxMath_isFinite(threshold) || threshold < 0)
    {
        invalid("NxActor::setCCDMotionThreshold: threshold must be finite and not negative");
        return;
    }
    m_CCDMotionThreshold = threshold;
    // The threshold reaches Bullet through shapesChanged, so setting it also takes the body out of
    // the world and adds it again.
    shapesChanged();
}

// Fills the descriptor from the stored settings, not the resolved ones: a negative sleep velocity
// is saved as negative, so an actor made from it follows the SDK parameter again. A static actor
// leaves desc untouched.
bool NxActor::saveBodyToDesc(NxBodyDesc& desc) const
{
    if (!m_Dynamic)
        return false;
    desc.massLocalPose = m_MassLocalPose;
    desc.massSpaceInertia = m_Inertia;
    desc.mass = m_Mass;
    desc.linearVelocity = getLinearVelocity();
    desc.angularVelocity = getAngularVelocity();
    desc.wakeUpCounter = getWakeUpCounter();
    desc.linearDamping = m_LinearDamping;
    desc.angularDamping = m_AngularDamping;
    desc.maxAngularVelocity = m_MaxAngularVelocity;
    desc.CCDMotionThreshold = m_CCDMotionThreshold;
    desc.flags = m_BodyFlags;
    desc.sleepLinearVelocity = m_SleepLinearVelocity;
    desc.sleepAngularVelocity = m_SleepAngularVelocity;
    desc.solverIterationCount = m_SolverIterations;
    desc.sleepEnergyThreshold = m_SleepEnergyThreshold;
    return true;
}

// ---- Motion -----------------------------------------------------------------------------------

void NxActor::applyDamping()
{
    // Bullet scales velocity by (1 - damping)^dt, so this fraction gives exactly e^(-d * dt). For
    // d = 2 the fraction is about 0.865, and half a second leaves 0.135^0.5, about 0.368, which is
    // e^-1.
    m_Bullet->body.setDamping(1.0f - std::exp(-m_LinearDamping), 1.0f - std::exp(-m_AngularDamping));
}

void NxActor::setLinearDamping(NxReal damping)
{
    if (!NxMath_isFinite(damping) || damping < 0)
    {
        invalid("NxActor::setLinearDamping: damping must be finite and not negative");
        return;
    }
    m_LinearDamping = damping;
    applyDamping();
}

void NxActor::setAngularDamping(NxReal damping)
{
    if (!NxMath_isFinite(damping) || damping < 0)
    {
        invalid("NxActor::setAngularDamping: damping must be finite and not negative");
        return;
    }
    m_AngularDamping = damping;
    applyDamping();
}

NxVec3 NxActor::getLinearVelocity() const { return m_Dynamic ? FromBullet(m_Bullet->body.getLinearVelocity()) : NxVec3(); }
NxVec3 NxActor::getAngularVelocity() const { return m_Dynamic ? FromBullet(m_Bullet->body.getAngularVelocity()) : NxVec3(); }

void NxActor::setLinearVelocity(const NxVec3& velocity)
{
    if (!m_Dynamic)
        return;
    if (!velocity.isFinite())
    {
        invalid("NxActor::setLinearVelocity: velocity not finite");
        return;
    }
    btRigidBody& body = m_Bullet->body;
    // The factor is 0 on frozen axes, so a velocity given along one of them is dropped.
    body.setLinearVelocity(ToBullet(velocity) * body.getLinearFactor());
    if (!readBodyFlag(NX_BF_KINEMATIC))
        wakeUp();
}

void NxActor::setAngularVelocity(const NxVec3& velocity)
{
    if (!m_Dynamic)
        return;
    if (!velocity.isFinite())
    {
        invalid("NxActor::setAngularVelocity: velocity not finite");
        return;
    }
    btRigidBody& body = m_Bullet->body;
    body.setAngularVelocity(ToBullet(velocity) * body.getAngularFactor());
    if (!readBodyFlag(NX_BF_KINEMATIC))
        wakeUp();
}

void NxActor::setMaxAngularVelocity(NxReal maximum)
{
    // A negative value is accepted and returns the actor to the SDK's limit, while 0 is a real
    // limit that stops the rotation.
    if (!NxMath_isFinite(maximum))
    {
        invalid("NxActor::setMaxAngularVelocity: value not finite");
        return;
    }
    m_MaxAngularVelocity = maximum;
}

NxReal NxActor::getMaxAngularVelocity() const
{
    return m_MaxAngularVelocity >= 0 ? m_MaxAngularVelocity : m_Scene->getPhysicsSDK().getParameter(NX_MAX_ANGULAR_VELOCITY);
}

void NxActor::addForce(const NxVec3& force, NxForceMode mode, bool wakeup)
{
    // Static and kinematic actors ignore forces silently, before the value is checked.
    if (!m_Dynamic || readBodyFlag(NX_BF_KINEMATIC))
        return;
    if (!force.isFinite())
    {
        invalid("NxActor::addForce: force not finite");
        return;
    }
    btRigidBody& body = m_Bullet->body;
    const btVector3 f = ToBullet(force);
    switch (mode)
    {
        case NX_FORCE: body.applyCentralForce(f); break;
        // The two mass-independent modes multiply by m_Mass because Bullet divides by it again.
        // The smooth modes collect a velocity change in m_SmoothLinear, which is why the impulse
        // is divided by the mass and the velocity change is not; beforeStep spends the sum.
        case NX_ACCELERATION: body.applyCentralForce(f * m_Mass); break;
        case NX_IMPULSE: body.applyCentralImpulse(f); break;
        case NX_VELOCITY_CHANGE: body.applyCentralImpulse(f * m_Mass); break;
        case NX_SMOOTH_IMPULSE: m_SmoothLinear += force / m_Mass; queueBeforeStep(); break;
        case NX_SMOOTH_VELOCITY_CHANGE: m_SmoothLinear += force; queueBeforeStep(); break;
        default: invalid("NxActor::addForce: unknown force mode"); return;
    }
    if (wakeup)
        wakeUp();
}

void NxActor::addTorque(const NxVec3& torque, NxForceMode mode, bool wakeup)
{
    if (!m_Dynamic || readBodyFlag(NX_BF_KINEMATIC))
        return;
    if (!torque.isFinite())
    {
        invalid("NxActor::addTorque: torque not finite");
        return;
    }
    btRigidBody& body = m_Bullet->body;
    const btVector3 t = ToBullet(torque);
    // World inertia I = R * diag(I_mass) * R^T turns angular accelerations into torques.
    const btMatrix3x3& R = body.getWorldTransform().getBasis();
    const btMatrix3x3 worldInertia = R.scaled(ToBullet(m_Inertia)) * R.transpose();
    switch (mode)
    {
        case NX_FORCE: body.applyTorque(t); break;
        case NX_ACCELERATION: body.applyTorque(worldInertia * t); break;
        case NX_IMPULSE: body.applyTorqueImpulse(t); break;
        case NX_VELOCITY_CHANGE: body.applyTorqueImpulse(worldInertia * t); break;
        // The world inverse inertia turns the impulse into a change of angular velocity, the unit
        // that m_SmoothAngular collects.
        case NX_SMOOTH_IMPULSE: m_SmoothAngular += FromBullet(body.getInvInertiaTensorWorld() * t); queueBeforeStep(); break;
        case NX_SMOOTH_VELOCITY_CHANGE: m_SmoothAngular += torque; queueBeforeStep(); break;
        default: invalid("NxActor::addTorque: unknown force mode"); return;
    }
    if (wakeup)
        wakeUp();
}

void NxActor::addForceAtPos(const NxVec3& force, const NxVec3& position, NxForceMode mode, bool wakeup)
{
    if (!force.isFinite() || !position.isFinite())
    {
        invalid("NxActor::addForceAtPos: value not finite");
        return;
    }
    // The arm runs from the centre of mass, not from the actor's origin. An arm of (1, 0, 0) and a
    // force of (0, 3, 0) give a torque of (0, 0, 3).
    const NxVec3 arm = position - getCMassGlobalPosition();
    addForce(force, mode, wakeup);
    // The torque of a force applied off the centre, in the same mode; velocity modes mean the
    // velocity change of a unit mass at the point, so the torque is its moment.
    if (mode == NX_ACCELERATION || mode == NX_VELOCITY_CHANGE || mode == NX_SMOOTH_VELOCITY_CHANGE)
    {
        const btVector3 moment = ToBullet(arm).cross(ToBullet(force) * m_Mass);
        const NxForceMode torqueMode = mode == NX_ACCELERATION ? NX_FORCE : NX_IMPULSE;
        addTorque(FromBullet(moment), torqueMode, wakeup);
    }
    else
    {
        addTorque(arm.cross(force), mode, wakeup);
    }
}

// ---- Sleep ------------------------------------------------------------------------------------

bool NxActor::isSleeping() const
{
    // A body that merely wants to deactivate still counts as awake.
    return m_Dynamic && m_Bullet->body.getActivationState() == ISLAND_SLEEPING;
}

// The wake counter counts down from the sleep interval while the body is below its thresholds;
// Bullet counts the same time up from 0 (its deactivation time against gDeactivationTime, set to
// the sleep interval), so counter = interval - deactivation time.
void NxActor::wakeUp(NxReal wakeCounterValue)
{
    if (!m_Dynamic)
        return;
    if (!NxMath_isFinite(wakeCounterValue) || wakeCounterValue < 0)
    {
        invalid("NxActor::wakeUp: wake counter must be finite and not negative");
        return;
    }
    btRigidBody& body = m_Bullet->body;
    if (readBodyFlag(NX_BF_KINEMATIC))
        return;
    body.forceActivationState(ACTIVE_TAG);
    // A counter equal to the interval sets the time to 0, and a counter of 0 lets the body sleep
    // as soon as Bullet next checks it. A larger counter gives a negative time and so a longer
    // wait.
    body.setDeactivationTime(NX_SLEEP_INTERVAL - wakeCounterValue);
}

void NxActor::putToSleep()
{
    if (!m_Dynamic || readBodyFlag(NX_BF_KINEMATIC))
        return;
    btRigidBody& body = m_Bullet->body;
    // The velocities are cleared so that the body does not resume its old motion when something
    // wakes it.
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.forceActivationState(ISLAND_SLEEPING);
}

NxReal NxActor::getWakeUpCounter() const
{
    if (!m_Dynamic || isSleeping())
        return 0;
    // Bullet's time can run past the interval while the body is kept awake, so the difference is
    // held at 0.
    return std::max(0.0f, NX_SLEEP_INTERVAL - m_Bullet->body.getDeactivationTime());
}

void NxActor::applySleepThresholds()
{
    // Bullet gets the resolved numbers, not the negative marker, so this has to run again after
    // either threshold changes.
    m_Bullet->body.setSleepingThresholds(getSleepLinearVelocity(), getSleepAngularVelocity());
}

void NxActor::setSleepLinearVelocity(NxReal threshold)
{
    if (!NxMath_isFinite(threshold))
    {
        invalid("NxActor::setSleepLinearVelocity: value not finite");
        return;
    }
    m_SleepLinearVelocity = threshold;
    applySleepThresholds();
}

NxReal NxActor::getSleepLinearVelocity() const
{
    // The SDK parameter is a squared velocity, while Bullet's threshold is a plain one: 0.04 there
    // means 0.2 here.
    return m_SleepLinearVelocity >= 0 ? m_SleepLinearVelocity
                                      : std::sqrt(m_Scene->getPhysicsSDK().getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED));
}

void NxActor::setSleepAngularVelocity(NxReal threshold)
{
    if (!NxMath_isFinite(threshold))
    {
        invalid("NxActor::setSleepAngularVelocity: value not finite");
        return;
    }
    m_SleepAngularVelocity = threshold;
    applySleepThresholds();
}

NxReal NxActor::getSleepAngularVelocity() const
{
    return m_SleepAngularVelocity >= 0 ? m_SleepAngularVelocity
                                       : std::sqrt(m_Scene->getPhysicsSDK().getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED));
}

// ---- Step -------------------------------------------------------------------------------------

void NxActor::beforeStep(NxReal dt)
{
    // Cleared first, so that a force or target arriving after this can queue the actor for the
    // following step.
    m_QueuedBeforeStep = false;
    btRigidBody& body = m_Bullet->body;
    if (m_HasKinematicTarget)
    {
        // The interpolation transform keeps the start pose: Bullet derives the kinematic velocity
        // from the two and the step length.
        body.setWorldTransform(ToBullet(m_KinematicTarget * m_MassLocalPose));
        // A target serves one step. Without a new one the actor then stays where it is.
        m_HasKinematicTarget = false;
    }
    // Smooth impulses are spread over the step as forces.
    if (m_SmoothLinear.magnitudeSquared() > 0)
    {
        // The step must be longer than 0. A collected change of 3 on a mass of 2 with dt = 0.5
        // gives a force of 12, which over that step adds 12 / 2 * 0.5 = 3 again.
        body.applyCentralForce(ToBullet(m_SmoothLinear) * (m_Mass / dt));
        m_SmoothLinear.zero();
    }
    if (m_SmoothAngular.magnitudeSquared() > 0)
    {
        const btMatrix3x3& R = body.getWorldTransform().getBasis();
        const btMatrix3x3 worldInertia = R.scaled(ToBullet(m_Inertia)) * R.transpose();
        body.applyTorque(worldInertia * ToBullet(m_SmoothAngular) / dt);
        m_SmoothAngular.zero();
    }
}

void NxActor::afterStep()
{
    btRigidBody& body = m_Bullet->body;
    // A sleeping body has no motion to limit, and a kinematic body's velocity follows from its
    // target, so neither is changed here.
    if (body.getActivationState() == ISLAND_SLEEPING || readBodyFlag(NX_BF_KINEMATIC))
        return;
    // The kit's limit on angular speed.
    const float maximum = getMaxAngularVelocity();
    const btVector3 angular = body.getAngularVelocity();
    const float speed2 = angular.length2();
    // Compares squares, so the root is taken just for bodies over the limit. With a limit of 5,
    // (0, 6, 8) has speed 10 and becomes (0, 3, 4). A resting body with a limit of 0 fails the
    // test, so there is no division by zero.
    if (speed2 > maximum * maximum)
        body.setAngularVelocity(angular * (maximum / std::sqrt(speed2)));
    // Removes velocity the step may have left on frozen axes, so it cannot carry over into the
    // next one.
    if (m_BodyFlags & NX_BF_FROZEN)
    {
        body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
        body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
    }
}
