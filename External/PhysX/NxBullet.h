#pragma once

// The Bullet objects behind the layer's scenes, actors and shapes, and the conversions between the
// kit's value types and Bullet's. Only the layer's own sources include this header.

#include "External/PhysX/NxPhysics.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>

#include <algorithm>
#include <memory>

inline btVector3 ToBullet(const NxVec3& v) { return btVector3(v.x, v.y, v.z); }
inline NxVec3 FromBullet(const btVector3& v) { return NxVec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBullet(const NxQuat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline NxQuat FromBullet(const btQuaternion& q) { return NxQuat(q.x(), q.y(), q.z(), q.w()); }
inline btMatrix3x3 ToBullet(const NxMat33& m)
{
    return btMatrix3x3(m.r[0].x, m.r[0].y, m.r[0].z, m.r[1].x, m.r[1].y, m.r[1].z, m.r[2].x, m.r[2].y, m.r[2].z);
}
inline NxMat33 FromBullet(const btMatrix3x3& m)
{
    NxMat33 out;
    for (int i = 0; i < 3; ++i)
        out.r[i] = FromBullet(m.getRow(i));
    return out;
}
inline btTransform ToBullet(const NxMat34& m) { return btTransform(ToBullet(m.M), ToBullet(m.t)); }
inline NxMat34 FromBullet(const btTransform& t) { return NxMat34(FromBullet(t.getBasis()), FromBullet(t.getOrigin())); }

// Asks the scene's group table before Bullet makes a broad-phase pair. Bullet asks for every pair
// its broad phase meets while bodies move, so the filter reads only the two Bullet bodies, which
// carry what it needs of their actors (NxActor::applyPairFilter): the actor (user pointer), the
// mask of the actor's shape groups (second user index) and the mask of the groups those collide
// with by the scene's table (third user index), both empty while the actor's collisions are
// disabled. The table is symmetric, so one side's second mask against the other's first decides.
struct NxPairFilter : public btOverlapFilterCallback
{
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

struct NxSceneBullet
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    NxPairFilter filter;
};

struct NxTriangleMeshBullet
{
    btTriangleIndexVertexArray vertexArray;
    std::unique_ptr<btOptimizedBvh> bvh;
    btVector3 aabbMin, aabbMax;
};

struct NxActorBullet;

// Frees a kit shape's Bullet shape: one made in its actor's room (below) is ended there and the
// room given back, any other is deleted.
struct NxBulletShapeDelete
{
    NxActorBullet* room = nullptr;
    void operator()(btCollisionShape* shape) const;
};
using NxBulletShapePtr = std::unique_ptr<btCollisionShape, NxBulletShapeDelete>;

struct NxShapeBullet
{
    NxBulletShapePtr shape;
};

struct NxActorBullet
{
    btEmptyShape empty;
    btRigidBody body{btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &empty)};
    // Room for the Bullet shape of one primitive kit shape of the actor, right behind the body:
    // Bullet reads a body and its shape together for every pair it tests and solves, and a shape
    // of its own somewhere else on the heap costs a cache miss of its own each time.
    static constexpr size_t kShapeRoom = std::max({sizeof(btBoxShape), sizeof(btSphereShape), sizeof(btCapsuleShape)});
    alignas(16) unsigned char shapeRoom[kShapeRoom];
    bool shapeRoomTaken = false;
    std::unique_ptr<btCompoundShape> compound;
    bool inWorld = false;
};

inline void NxBulletShapeDelete::operator()(btCollisionShape* shape) const
{
    if (room == nullptr)
    {
        delete shape;
        return;
    }
    shape->~btCollisionShape();
    room->shapeRoomTaken = false;
}

// The kit shape behind a Bullet shape or a collision-object wrapper of one (a triangle of a mesh,
// a child of a compound): the nearest shape up the wrapper chain that carries one.
NxShape* NxShapeOfWrapper(const btCollisionObjectWrapper* wrapper);
// The Bullet shape of that kit shape. Besides the kit shape (its user pointer) it carries the kit
// shape's serial (user index) and material index (second user index), so that the contact
// callback, which runs for every point of every step, reads them where Bullet has just been
// instead of from the kit shape and its actor.
const btCollisionShape* NxBulletShapeOfWrapper(const btCollisionObjectWrapper* wrapper);

// Where cooking reports refused data (the stream given to NxInitCooking), or null.
NxUserOutputStream* NxGetCookingOutputStream();

// Bullet's world gravity flag of a body and the layer's custom material callback flag.
void NxInstallBulletCallbacks();
