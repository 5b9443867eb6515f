// Shapes: the kit's boxes, spheres and capsules as Bullet convex shapes.
//
// Boxes keep their exact half extents: Bullet's box margin (the rounding of its corners) lies
// inside the half extents given, and Bullet shrinks the margin for thin boxes, so a box with a
// zero half extent is a legal flat box. Spheres and capsules are their margin in Bullet, which is
// exact. The kit capsule lies along its local Y axis with height the cylinder between the caps,
// as Bullet's.
//
// Per-shape skin widths are kept for the engine to read; Bullet's solver leaves one penetration
// (the scene's skin width) for every contact.

#include "External/PhysX/NxBullet.h"

namespace
{
    const float kConvexMargin = 0.004f;

    // A primitive Bullet shape, in the actor's room beside its body while that is free.
    template<class Shape, class... Arguments>
    NxBulletShapePtr MakePrimitive(NxShape& shape, Arguments... arguments)
    {
        static_assert(sizeof(Shape) <= NxActorBullet::kShapeRoom && alignof(Shape) <= 16, "the actor's shape room is too small");
        NxActorBullet* room = shape.getActor().getBullet();
        if (room == nullptr || room->shapeRoomTaken)
            return NxBulletShapePtr(new Shape(arguments...));
        room->shapeRoomTaken = true;
        return NxBulletShapePtr(new (room->shapeRoom) Shape(arguments...), NxBulletShapeDelete{room});
    }

    NxBulletShapePtr MakeBulletShape(NxShape& shape)
    {
        NxBulletShapePtr made;
        if (NxBoxShape* box = shape.isBox())
            made = MakePrimitive<btBoxShape>(shape, ToBullet(box->getDimensions()));
        else if (NxSphereShape* sphere = shape.isSphere())
            made = MakePrimitive<btSphereShape>(shape, sphere->getRadius());
        else if (NxCapsuleShape* capsule = shape.isCapsule())
            made = MakePrimitive<btCapsuleShape>(shape, capsule->getRadius(), capsule->getHeight());
        else if (NxTriangleMeshShape* mesh = shape.isTriangleMesh())
        {
            // One Bullet shape per kit shape (each carries its kit shape), all over the mesh's one
            // vertex array and tree.
            NxTriangleMeshBullet& bullet = *mesh->getTriangleMesh().getBullet();
            btBvhTriangleMeshShape* triangles = new btBvhTriangleMeshShape(&bullet.vertexArray, true, false);
            triangles->setOptimizedBvh(bullet.bvh.get());
            made.reset(triangles);
        }
        else if (NxConvexShape* convex = shape.isConvexMesh())
        {
            const NxConvexMesh& hull = convex->getConvexMesh();
            btConvexHullShape* points = new btConvexHullShape(&hull.getVertices()->x, (int)hull.getNbVertices(), sizeof(NxVec3));
            // Bullet grows a hull by its margin; the kit's hull is exact, so the margin is kept small.
            points->setMargin(kConvexMargin);
            made.reset(points);
        }
        if (made)
        {
            made->setUserPointer(&shape);
            made->setUserIndex((int)shape.getSerial());
            made->setUserIndex2((int)shape.getMaterial());
        }
        return made;
    }
}

NxShape::NxShape(NxActor& actor, const NxShapeDesc& desc)
    : m_Actor(&actor)
    , m_Type(desc.getType())
    , m_LocalPose(desc.localPose)
    , m_Flags(desc.shapeFlags)
    , m_Group(desc.group)
    , m_Material(desc.materialIndex)
    , m_SkinWidth(desc.skinWidth)
    , m_CCDSkeleton(desc.ccdSkeleton)
    , m_Bullet(nullptr)
    , m_Serial(0)
{
    userData = desc.userData;
    m_Bullet = actor.getScene().getPhysicsSDK().allocate<NxShapeBullet>();
    actor.getScene().getPhysicsSDK().addSkeletonReference(m_CCDSkeleton, 1);
    m_Serial = actor.getScene().allocateShapeSerial(*this);
}

NxShape::~NxShape()
{
    m_Actor->getScene().forgetShapePairs(*this);
    m_Actor->getScene().releaseShapeSerial(*this);
    NxPhysicsSDK& sdk = m_Actor->getScene().getPhysicsSDK();
    sdk.addSkeletonReference(m_CCDSkeleton, -1);
    sdk.deallocate(m_Bullet);
}

NxBoxShape::NxBoxShape(NxActor& actor, const NxBoxShapeDesc& desc) : NxShape(actor, desc), m_Dimensions(desc.dimensions)
{
    m_Bullet->shape = MakeBulletShape(*this);
}

NxSphereShape::NxSphereShape(NxActor& actor, const NxSphereShapeDesc& desc) : NxShape(actor, desc), m_Radius(desc.radius)
{
    m_Bullet->shape = MakeBulletShape(*this);
}

NxCapsuleShape::NxCapsuleShape(NxActor& actor, const NxCapsuleShapeDesc& desc)
    : NxShape(actor, desc), m_Radius(desc.radius), m_Height(desc.height)
{
    m_Bullet->shape = MakeBulletShape(*this);
}

NxTriangleMeshShape::NxTriangleMeshShape(NxActor& actor, const NxTriangleMeshShapeDesc& desc)
    : NxShape(actor, desc), m_Mesh(desc.meshData), m_MeshFlags(desc.meshFlags)
{
    ++m_Mesh->m_References;
    m_Bullet->shape = MakeBulletShape(*this);
}

NxTriangleMeshShape::~NxTriangleMeshShape()
{
    m_Bullet->shape.reset();
    --m_Mesh->m_References;
}

NxConvexShape::NxConvexShape(NxActor& actor, const NxConvexShapeDesc& desc)
    : NxShape(actor, desc), m_Mesh(desc.meshData), m_MeshFlags(desc.meshFlags)
{
    ++m_Mesh->m_References;
    m_Bullet->shape = MakeBulletShape(*this);
}

NxConvexShape::~NxConvexShape()
{
    m_Bullet->shape.reset();
    --m_Mesh->m_References;
}

const btCollisionShape* NxBulletShapeOfWrapper(const btCollisionObjectWrapper* wrapper)
{
    for (; wrapper != nullptr; wrapper = wrapper->m_parent)
        if (const btCollisionShape* shape = wrapper->getCollisionShape())
            if (shape->getUserPointer() != nullptr)
                return shape;
    return nullptr;
}

NxShape* NxShapeOfWrapper(const btCollisionObjectWrapper* wrapper)
{
    const btCollisionShape* shape = NxBulletShapeOfWrapper(wrapper);
    return shape != nullptr ? static_cast<NxShape*>(shape->getUserPointer()) : nullptr;
}

void NxShape::dimensionsChanged()
{
    // The actor's body lets go of the old Bullet shape before it is freed: it leaves the world
    // (the actor brings it back with the new shape), so that a shape made in the actor's room
    // is made there again.
    NxActorBullet& bullet = *m_Actor->getBullet();
    if (bullet.inWorld)
    {
        m_Actor->getScene().getBullet()->world.removeRigidBody(&bullet.body);
        bullet.inWorld = false;
    }
    m_Bullet->shape.reset();
    m_Bullet->shape = MakeBulletShape(*this);
    m_Actor->shapesChanged();
}

void NxShape::setFlag(NxShapeFlag flag, bool value)
{
    const NxU32 before = m_Flags;
    m_Flags = value ? (m_Flags | flag) : (m_Flags & ~(NxU32)flag);
    if ((before ^ m_Flags) & (NX_TRIGGER_ENABLE | NX_SF_DISABLE_COLLISION))
    {
        m_Actor->shapesChanged();
        m_Actor->refreshPairs();
    }
}

void NxShape::setGroup(NxCollisionGroup group)
{
    if (group >= 32)
    {
        m_Actor->getScene().reportInvalid("NxShape::setGroup: group out of range");
        return;
    }
    if (group == m_Group)
        return;
    m_Group = group;
    m_Actor->shapesChanged();
    m_Actor->refreshPairs();
}

void NxShape::setMaterial(NxMaterialIndex index)
{
    if (m_Actor->getScene().getMaterialFromIndex(index) == nullptr)
    {
        m_Actor->getScene().reportInvalid("NxShape::setMaterial: material index does not exist");
        return;
    }
    m_Material = index;
    if (m_Bullet->shape)
        m_Bullet->shape->setUserIndex2((int)index);
    m_Actor->applyMaterialHandling();
}

void NxShape::setSkinWidth(NxReal skinWidth)
{
    if (!(skinWidth == -1.0f || (NxMath_isFinite(skinWidth) && skinWidth >= 0)))
    {
        m_Actor->getScene().reportInvalid("NxShape::setSkinWidth: skin width must be -1 or not negative");
        return;
    }
    m_SkinWidth = skinWidth;
}

void NxShape::setLocalPose(const NxMat34& pose)
{
    if (!pose.isFinite())
    {
        m_Actor->getScene().reportInvalid("NxShape::setLocalPose: pose not finite");
        return;
    }
    m_LocalPose = pose;
    m_Actor->shapesChanged();
}

void NxShape::setLocalPosition(const NxVec3& position)
{
    NxMat34 pose = m_LocalPose;
    pose.t = position;
    setLocalPose(pose);
}

void NxShape::setGlobalPose(const NxMat34& pose)
{
    if (!pose.isFinite())
    {
        m_Actor->getScene().reportInvalid("NxShape::setGlobalPose: pose not finite");
        return;
    }
    NxMat34 toActor;
    m_Actor->getGlobalPose().getInverseRT(toActor);
    setLocalPose(toActor * pose);
}

NxMat34 NxShape::getGlobalPose() const { return m_Actor->getGlobalPose() * m_LocalPose; }

void NxShape::getWorldBounds(NxBounds3& bounds) const
{
    btVector3 low, high;
    m_Bullet->shape->getAabb(ToBullet(getGlobalPose()), low, high);
    bounds.min = FromBullet(low);
    bounds.max = FromBullet(high);
}

void NxShape::setCCDSkeleton(NxCCDSkeleton* skeleton)
{
    NxPhysicsSDK& sdk = m_Actor->getScene().getPhysicsSDK();
    sdk.addSkeletonReference(m_CCDSkeleton, -1);
    m_CCDSkeleton = skeleton;
    sdk.addSkeletonReference(m_CCDSkeleton, 1);
    m_Actor->shapesChanged();
}

void NxBoxShape::setDimensions(const NxVec3& halfExtents)
{
    if (!halfExtents.isFinite() || halfExtents.x < 0 || halfExtents.y < 0 || halfExtents.z < 0)
    {
        m_Actor->getScene().reportInvalid("NxBoxShape::setDimensions: half extents must be finite and not negative");
        return;
    }
    m_Dimensions = halfExtents;
    dimensionsChanged();
}

void NxSphereShape::setRadius(NxReal radius)
{
    if (!NxMath_isFinite(radius) || radius < 0)
    {
        m_Actor->getScene().reportInvalid("NxSphereShape::setRadius: radius must be finite and not negative");
        return;
    }
    m_Radius = radius;
    dimensionsChanged();
}

void NxCapsuleShape::setDimensions(NxReal radius, NxReal height)
{
    if (!NxMath_isFinite(radius) || radius < 0 || !NxMath_isFinite(height) || height < 0)
    {
        m_Actor->getScene().reportInvalid("NxCapsuleShape::setDimensions: dimensions must be finite and not negative");
        return;
    }
    m_Radius = radius;
    m_Height = height;
    dimensionsChanged();
}

void NxCapsuleShape::setRadius(NxReal radius) { setDimensions(radius, m_Height); }
void NxCapsuleShape::setHeight(NxReal height) { setDimensions(m_Radius, height); }
