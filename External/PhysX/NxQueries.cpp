// Scene queries: rays, overlaps and capsule sweeps over the kit's shapes.
//
// Every query gathers candidate actors from the broad phase (a ray walk, a box test) and then
// tests each kit shape of a candidate on its own, at its world pose: the query's shape types
// (static: actors without a body; dynamic: bodies, kinematic ones included), group mask (bit g for
// collision group g) and the shapes' flags (no scene queries; no ray casts, for rays and sweeps)
// are the kit's. Rays are clipped to the world's bounds grown by one unit before anything is
// cast, so an infinite distance is never sent on as a point 3.4e38 units away.
//
// Rays against boxes, spheres and capsules are solved exactly in the shape's frame; rays against
// meshes go through Bullet's triangle and convex casts. A ray that starts inside a primitive does
// not hit it (it sees surfaces that face it). Overlaps and the start of a sweep are decided by
// Bullet's closest-point algorithms (a penetration of zero or more counts); the sweep itself is
// Bullet's convex cast, and a shape that overlaps the capsule where it starts is hit at t = 0.
//
// Queries change nothing the scene holds except Bullet's scratch (the broad phase's ray stack, the
// dispatcher's algorithm pool), so they may run on any thread while the scene stands still, one at
// a time.

#include "External/PhysX/NxBullet.h"

#include <algorithm>
#include <cmath>

namespace
{
    const float kWorldBoundsMargin = 1.0f;

    bool ShapeTypeAccepted(const NxShape& shape, NxU32 shapeType)
    {
        return (shape.getActor().isDynamic() ? (shapeType & NX_DYNAMIC_SHAPES) : (shapeType & NX_STATIC_SHAPES)) != 0;
    }

    bool Accept(const NxShape& shape, NxU32 shapeType, NxU32 groups, bool cast)
    {
        if (!ShapeTypeAccepted(shape, shapeType) || ((groups >> shape.getGroup()) & 1u) == 0)
            return false;
        if (shape.getFlag(NX_SF_DISABLE_SCENE_QUERIES))
            return false;
        return !(cast && shape.getFlag(NX_SF_DISABLE_RAYCASTING));
    }

    struct BoxCandidates : public btBroadphaseAabbCallback
    {
        std::vector<NxActor*>* actors;
        bool process(const btBroadphaseProxy* proxy) override
        {
            const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (NxActor* actor = object != nullptr ? static_cast<NxActor*>(object->getUserPointer()) : nullptr)
                actors->push_back(actor);
            return true;
        }
    };

    struct RayCandidates : public btBroadphaseRayCallback
    {
        std::vector<NxActor*>* actors;
        RayCandidates(const btVector3& from, const btVector3& to, std::vector<NxActor*>& out) : actors(&out)
        {
            btVector3 direction = to - from;
            const float length = direction.length();
            direction = length > 0 ? direction / length : btVector3(1, 0, 0);
            for (int i = 0; i < 3; ++i)
            {
                m_rayDirectionInverse[i] = direction[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / direction[i];
                m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
            }
            m_lambda_max = length;
        }
        bool process(const btBroadphaseProxy* proxy) override
        {
            const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (NxActor* actor = object != nullptr ? static_cast<NxActor*>(object->getUserPointer()) : nullptr)
                actors->push_back(actor);
            return true;
        }
    };

    // A stand-alone Bullet object of a kit shape at its world pose (or of any shape at a pose).
    struct PosedObject
    {
        btCollisionObject object;
        PosedObject(const btCollisionShape* shape, const btTransform& pose)
        {
            object.setCollisionShape(const_cast<btCollisionShape*>(shape));
            object.setWorldTransform(pose);
        }
        explicit PosedObject(const NxShape& shape) : PosedObject(shape.getBullet()->shape.get(), ToBullet(shape.getGlobalPose())) {}
    };

    // The deepest point of contact of two posed objects, if they touch or overlap.
    struct DeepestContact : public btCollisionWorld::ContactResultCallback
    {
        const btCollisionObject* first;
        bool found = false;
        float distance = 0;
        btVector3 point{0, 0, 0};
        btVector3 normalTowardsFirst{0, 0, 0};
        explicit DeepestContact(const btCollisionObject* a) : first(a) {}
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int, int,
            const btCollisionObjectWrapper*, int, int) override
        {
            const float d = cp.getDistance();
            if (d > 0 || (found && d >= distance))
                return 0;
            found = true;
            distance = d;
            // Bullet's normal on B points from B towards A.
            const bool firstIsA = wrap0->getCollisionObject() == first;
            normalTowardsFirst = firstIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
            point = (cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f;
            return 0;
        }
    };

    bool PosedOverlap(btCollisionWorld& world, PosedObject& a, PosedObject& b, DeepestContact* contact = nullptr)
    {
        DeepestContact local(&a.object);
        DeepestContact& result = contact != nullptr ? *contact : local;
        world.contactPairTest(&a.object, &b.object, result);
        return result.found;
    }

    // Clips [0, maxDist] of the ray to the box; false when the ray misses it. enterAxis: the axis
    // whose side the ray enters through (-1 when it starts inside).
    bool ClipRay(const NxVec3& origin, const NxVec3& direction, float maxDist, const btVector3& low, const btVector3& high,
        float& t0, float& t1, int* enterAxis = nullptr)
    {
        t0 = 0;
        t1 = maxDist;
        int axis = -1;
        for (int i = 0; i < 3; ++i)
        {
            if (std::fabs(direction[i]) < 1e-20f)
            {
                if (origin[i] < low[i] || origin[i] > high[i])
                    return false;
                continue;
            }
            float a = (low[i] - origin[i]) / direction[i];
            float b = (high[i] - origin[i]) / direction[i];
            if (a > b)
                std::swap(a, b);
            if (a > t0)
            {
                t0 = a;
                axis = i;
            }
            t1 = std::min(t1, b);
            if (t0 > t1)
                return false;
        }
        if (enterAxis != nullptr)
            *enterAxis = axis;
        return true;
    }

    // Exact ray casts in a primitive's frame (ray origin o, unit direction d); t of the entry point.
    bool RaySphere(const btVector3& o, const btVector3& d, float r, float& t, btVector3& n)
    {
        const float b = o.dot(d);
        const float c = o.length2() - r * r;
        if (c <= 0)
            return false;  // inside
        const float disc = b * b - c;
        if (b > 0 || disc < 0)
            return false;
        t = -b - std::sqrt(disc);
        n = (o + d * t) / r;
        return true;
    }

    bool RayBox(const btVector3& o, const btVector3& d, const btVector3& h, float& t, btVector3& n)
    {
        float enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
        int axis = -1;
        float sign = 0;
        for (int i = 0; i < 3; ++i)
        {
            if (std::fabs(d[i]) < 1e-20f)
            {
                if (o[i] < -h[i] || o[i] > h[i])
                    return false;
                continue;
            }
            float a = (-h[i] - o[i]) / d[i];
            float b = (h[i] - o[i]) / d[i];
            float s = -1;
            if (a > b)
            {
                std::swap(a, b);
                s = 1;
            }
            if (a > enter)
            {
                enter = a;
                axis = i;
                sign = s;
            }
            leave = std::min(leave, b);
            if (enter > leave)
                return false;
        }
        if (axis < 0 || enter < 0)
            return false;  // inside, or the box lies behind
        t = enter;
        n.setValue(0, 0, 0);
        n[axis] = sign;
        return true;
    }

    bool RayCapsule(const btVector3& o, const btVector3& d, float r, float halfHeight, float& t, btVector3& n)
    {
        // Inside: distance from the axis segment below the radius.
        const float clampedY = std::max(-halfHeight, std::min(halfHeight, o.y()));
        if ((o - btVector3(0, clampedY, 0)).length2() <= r * r)
            return false;
        bool hit = false;
        float best = BT_LARGE_FLOAT;
        // The cylinder part, x^2 + z^2 = r^2 with |y| <= halfHeight.
        const float a = d.x() * d.x() + d.z() * d.z();
        if (a > 1e-12f)
        {
            const float b = o.x() * d.x() + o.z() * d.z();
            const float c = o.x() * o.x() + o.z() * o.z() - r * r;
            const float disc = b * b - a * c;
            if (disc >= 0)
            {
                const float s = (-b - std::sqrt(disc)) / a;
                const float y = o.y() + d.y() * s;
                if (s >= 0 && std::fabs(y) <= halfHeight)
                {
                    best = s;
                    const btVector3 p = o + d * s;
                    n.setValue(p.x() / r, 0, p.z() / r);
                    hit = true;
                }
            }
        }
        for (float capY : {-halfHeight, halfHeight})
        {
            float s;
            btVector3 capNormal;
            if (RaySphere(o - btVector3(0, capY, 0), d, r, s, capNormal) && s < best)
            {
                const float y = o.y() + d.y() * s;
                if ((capY > 0 && y >= halfHeight) || (capY < 0 && y <= -halfHeight) || halfHeight == 0)
                {
                    best = s;
                    n = capNormal;
                    hit = true;
                }
            }
        }
        t = best;
        return hit;
    }

    struct ClosestRay : public btCollisionWorld::RayResultCallback
    {
        btVector3 normal{0, 0, 0};
        int triangle = -1;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
        {
            if (result.m_hitFraction > m_closestHitFraction)
                return m_closestHitFraction;
            m_closestHitFraction = result.m_hitFraction;
            m_collisionObject = result.m_collisionObject;
            normal = normalInWorldSpace ? result.m_hitNormalLocal
                                        : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
            triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
            return m_closestHitFraction;
        }
    };

    // Barycentric coordinates (u, v) of p in the triangle a, b, c: p = (1 - u - v) a + u b + v c.
    void Barycentric(const NxVec3& p, const NxVec3& a, const NxVec3& b, const NxVec3& c, float& u, float& v)
    {
        const NxVec3 e0 = b - a, e1 = c - a, w = p - a;
        const float d00 = e0.dot(e0), d01 = e0.dot(e1), d11 = e1.dot(e1);
        const float d20 = w.dot(e0), d21 = w.dot(e1);
        const float det = d00 * d11 - d01 * d01;
        if (std::fabs(det) < 1e-30f)
        {
            u = v = 0;
            return;
        }
        u = (d11 * d20 - d01 * d21) / det;
        v = (d00 * d21 - d01 * d20) / det;
    }

    // The shape's closest hit of the segment from + dir * [0, length]; distance along dir.
    bool CastShape(const NxShape& shape, const NxVec3& from, const NxVec3& dir, float length, NxRaycastHit& hit)
    {
        const NxMat34 pose = shape.getGlobalPose();
        NxShape& s = const_cast<NxShape&>(shape);
        if (s.isBox() || s.isSphere() || s.isCapsule())
        {
            NxMat34 toLocal;
            pose.getInverseRT(toLocal);
            const btVector3 o = ToBullet(toLocal * from);
            const btVector3 d = ToBullet(toLocal.M * dir);
            float t = 0;
            btVector3 n;
            bool found = false;
            if (NxBoxShape* box = s.isBox())
                found = RayBox(o, d, ToBullet(box->getDimensions()), t, n);
            else if (NxSphereShape* sphere = s.isSphere())
                found = RaySphere(o, d, sphere->getRadius(), t, n);
            else if (NxCapsuleShape* capsule = s.isCapsule())
                found = RayCapsule(o, d, capsule->getRadius(), capsule->getHeight() * 0.5f, t, n);
            if (!found || t > length)
                return false;
            hit.distance = t;
            hit.worldImpact = from + dir * t;
            hit.worldNormal = pose.M * FromBullet(n);
            hit.faceID = hit.internalFaceID = 0;
            hit.u = hit.v = 0;
            return true;
        }
        PosedObject object(shape);
        const btTransform start(btMatrix3x3::getIdentity(), ToBullet(from));
        const btTransform end(btMatrix3x3::getIdentity(), ToBullet(from + dir * length));
        ClosestRay result;
        btCollisionWorld::rayTestSingle(start, end, &object.object, object.object.getCollisionShape(),
            object.object.getWorldTransform(), result);
        if (!result.hasHit())
            return false;
        hit.distance = result.m_closestHitFraction * length;
        hit.worldImpact = from + dir * hit.distance;
        btVector3 normal = result.normal;
        if (normal.length2() > 0)
            normal.normalize();
        hit.worldNormal = FromBullet(normal);
        hit.faceID = hit.internalFaceID = 0;
        hit.u = hit.v = 0;
        if (NxTriangleMeshShape* mesh = s.isTriangleMesh())
        {
            const NxTriangleMesh& data = mesh->getTriangleMesh();
            if (result.triangle >= 0 && (NxU32)result.triangle < data.getNbTriangles())
            {
                const NxU32* tri = data.getTriangles() + 3 * result.triangle;
                const NxVec3* v = data.getVertices();
                hit.faceID = data.getTriangleSourceIndex((NxU32)result.triangle);
                hit.internalFaceID = (NxU32)result.triangle;
                Barycentric(hit.worldImpact, pose * v[tri[0]], pose * v[tri[1]], pose * v[tri[2]], hit.u, hit.v);
            }
        }
        return true;
    }

    // The part of the ray the world's bounds hold, from its entry point on (t0 along the ray) for
    // length; false when it misses them. Far from the origin origin + dir * t0 loses the digits
    // that place the point on the box's side, so the entry side is set exactly and the length
    // measured again from there.
    bool ClipToWorld(const NxScene& scene, const NxRay& ray, float maxDist, float& t0, NxVec3& from, float& length)
    {
        NxBounds3 world;
        scene.getWorldBounds(world);
        if (world.isEmpty() || !ray.dir.isFinite() || !ray.orig.isFinite() || std::isnan(maxDist) || maxDist < 0)
            return false;
        const btVector3 margin(kWorldBoundsMargin, kWorldBoundsMargin, kWorldBoundsMargin);
        const btVector3 low = ToBullet(world.min) - margin, high = ToBullet(world.max) + margin;
        maxDist = std::min(maxDist, NX_MAX_F32);
        float t1;
        int axis;
        if (!ClipRay(ray.orig, ray.dir, maxDist, low, high, t0, t1, &axis))
            return false;
        if (axis < 0)
        {
            from = ray.orig;
            length = t1;
            return true;
        }
        from = ray.orig + ray.dir * t0;
        for (int i = 0; i < 3; ++i)
            from[i] = std::max(low[i], std::min(high[i], from[i]));
        from[axis] = ray.dir[axis] > 0 ? low[axis] : high[axis];
        float s0, s1;
        if (!ClipRay(from, ray.dir, maxDist - t0, low, high, s0, s1))
            return false;
        length = s1;
        return true;
    }

    // Calls visit(shape, hit) for every accepted shape the clipped ray hits, in broad-phase order.
    template<class Visit>
    void WalkRay(const NxScene& scene, const NxRay& ray, NxU32 shapeType, NxU32 groups, float maxDist, Visit visit)
    {
        float t0, length;
        NxVec3 from;
        if (!ClipToWorld(scene, ray, maxDist, t0, from, length))
            return;
        const NxVec3 to = from + ray.dir * length;
        std::vector<NxActor*> actors;
        RayCandidates candidates(ToBullet(from), ToBullet(to), actors);
        scene.getBullet()->broadphase.rayTest(ToBullet(from), ToBullet(to), candidates);
        for (NxActor* actor : actors)
        {
            for (NxU32 i = 0; i < actor->getNbShapes(); ++i)
            {
                NxShape& shape = *actor->getShapes()[i];
                if (!Accept(shape, shapeType, groups, true))
                    continue;
                NxRaycastHit hit;
                if (!CastShape(shape, from, ray.dir, length, hit))
                    continue;
                hit.distance += t0;
                hit.shape = &shape;
                hit.materialIndex = shape.getMaterial();
                hit.flags = NX_RAYCAST_SHAPE | NX_RAYCAST_IMPACT | NX_RAYCAST_NORMAL | NX_RAYCAST_FACE_INDEX |
                            NX_RAYCAST_DISTANCE | NX_RAYCAST_UV | NX_RAYCAST_MATERIAL;
                if (!visit(hit))
                    return;
            }
        }
    }

    template<class T>
    NxU32 Deliver(std::vector<T>& found, NxU32 capacity, T* out, NxUserEntityReport<T>* callback)
    {
        if (callback != nullptr)
        {
            if (!found.empty())
                callback->onEvent((NxU32)found.size(), found.data());
            return (NxU32)found.size();
        }
        const NxU32 count = std::min<NxU32>((NxU32)found.size(), capacity);
        for (NxU32 i = 0; i < count; ++i)
            out[i] = found[i];
        return count;
    }
}

void NxCollectBroadphase(const NxScene& scene, const NxBounds3& bounds, std::vector<NxActor*>& actors)
{
    scene.refreshBounds();
    BoxCandidates candidates;
    candidates.actors = &actors;
    scene.getBullet()->broadphase.aabbTest(ToBullet(bounds.min), ToBullet(bounds.max), candidates);
}

bool NxShapesOverlap(const NxShape& a, const NxShape& b)
{
    PosedObject first(a);
    PosedObject second(b);
    return PosedOverlap(a.getActor().getScene().getBullet()->world, first, second);
}

void NxScene::getWorldBounds(NxBounds3& bounds) const
{
    bounds.setEmpty();
    if (m_Actors.empty())
        return;
    refreshBounds();
    // The broad phase's root boxes hold every object of the world.
    btVector3 low, high;
    m_Bullet->broadphase.getBroadphaseAabb(low, high);
    if (low.x() > high.x())
        return;
    bounds.min = FromBullet(low);
    bounds.max = FromBullet(high);
}

NxShape* NxScene::raycastClosestShape(const NxRay& worldRay, NxShapesType shapeType, NxRaycastHit& hit, NxU32 groups,
    NxReal maxDist, NxU32 hintFlags) const
{
    (void)hintFlags;
    bool found = false;
    WalkRay(*this, worldRay, shapeType, groups, maxDist, [&](const NxRaycastHit& candidate) {
        if (!found || candidate.distance < hit.distance)
        {
            hit = candidate;
            found = true;
        }
        return true;
    });
    return found ? hit.shape : nullptr;
}

bool NxScene::raycastAnyShape(const NxRay& worldRay, NxShapesType shapeType, NxU32 groups, NxReal maxDist) const
{
    bool found = false;
    WalkRay(*this, worldRay, shapeType, groups, maxDist, [&](const NxRaycastHit&) {
        found = true;
        return false;
    });
    return found;
}

NxU32 NxScene::raycastAllShapes(const NxRay& worldRay, NxUserRaycastReport& report, NxShapesType shapeType, NxU32 groups,
    NxReal maxDist, NxU32 hintFlags) const
{
    (void)hintFlags;
    NxU32 count = 0;
    WalkRay(*this, worldRay, shapeType, groups, maxDist, [&](const NxRaycastHit& hit) {
        ++count;
        return report.onHit(hit);
    });
    return count;
}

namespace
{
    // The accepted shapes of the actors whose broad-phase boxes meet the bounds, for which keep
    // answers true, in the broad phase's order.
    template<class Keep>
    std::vector<NxShape*> ShapesInBounds(const NxScene& scene, const NxBounds3& bounds, NxU32 shapeType, NxU32 groups, Keep keep)
    {
        std::vector<NxActor*> actors;
        NxCollectBroadphase(scene, bounds, actors);
        std::vector<NxShape*> found;
        for (NxActor* actor : actors)
            for (NxU32 i = 0; i < actor->getNbShapes(); ++i)
            {
                NxShape* shape = actor->getShapes()[i];
                if (Accept(*shape, shapeType, groups, false) && keep(*shape))
                    found.push_back(shape);
            }
        return found;
    }
}

NxU32 NxScene::overlapAABBShapes(const NxBounds3& worldBounds, NxShapesType shapeType, NxU32 nbShapes, NxShape** shapes,
    NxUserEntityReport<NxShape*>* callback, NxU32 activeGroups) const
{
    std::vector<NxShape*> found = ShapesInBounds(*this, worldBounds, shapeType, activeGroups, [&](const NxShape& shape) {
        NxBounds3 bounds;
        shape.getWorldBounds(bounds);
        return !(bounds.min.x > worldBounds.max.x || bounds.max.x < worldBounds.min.x || bounds.min.y > worldBounds.max.y ||
                 bounds.max.y < worldBounds.min.y || bounds.min.z > worldBounds.max.z || bounds.max.z < worldBounds.min.z);
    });
    return Deliver(found, nbShapes, shapes, callback);
}

NxU32 NxScene::overlapSphereShapes(const NxSphere& worldSphere, NxShapesType shapeType, NxU32 nbShapes, NxShape** shapes,
    NxUserEntityReport<NxShape*>* callback, NxU32 activeGroups, bool accurateCollision) const
{
    if (!worldSphere.center.isFinite() || !NxMath_isFinite(worldSphere.radius) || worldSphere.radius < 0)
        return 0;
    NxBounds3 box;
    box.min = worldSphere.center - NxVec3(worldSphere.radius);
    box.max = worldSphere.center + NxVec3(worldSphere.radius);
    std::vector<NxShape*> found = ShapesInBounds(*this, box, shapeType, activeGroups,
        [&](const NxShape& shape) { return !accurateCollision || shape.checkOverlapSphere(worldSphere); });
    return Deliver(found, nbShapes, shapes, callback);
}

NxU32 NxScene::linearCapsuleSweep(const NxCapsule& worldCapsule, const NxVec3& motion, NxU32 flags, void* userData,
    NxU32 nbHits, NxSweepQueryHit* hits, NxUserEntityReport<NxSweepQueryHit>* callback, NxU32 activeGroups) const
{
    if (!worldCapsule.p0.isFinite() || !worldCapsule.p1.isFinite() || !motion.isFinite() ||
        !NxMath_isFinite(worldCapsule.radius) || worldCapsule.radius < 0)
        return 0;
    // The capsule along its segment: Bullet's capsules lie along Y.
    const NxVec3 axis = worldCapsule.p1 - worldCapsule.p0;
    const float height = axis.magnitude();
    const float radius = std::max(worldCapsule.radius, 1e-5f);
    std::unique_ptr<btConvexShape> cast;
    btQuaternion rotation = btQuaternion::getIdentity();
    if (height > 1e-6f)
    {
        cast.reset(new btCapsuleShape(radius, height));
        const btVector3 up(0, 1, 0);
        const btVector3 to = ToBullet(axis) / height;
        const btVector3 cross = up.cross(to);
        const float dot = up.dot(to);
        if (dot < -0.999999f)
            rotation = btQuaternion(btVector3(1, 0, 0), SIMD_PI);
        else
            rotation = btQuaternion(cross.x(), cross.y(), cross.z(), 1.0f + dot).normalized();
    }
    else
        cast.reset(new btSphereShape(radius));
    const btVector3 centre = ToBullet((worldCapsule.p0 + worldCapsule.p1) * 0.5f);
    const btTransform start(rotation, centre);
    const btTransform end(rotation, centre + ToBullet(motion));

    btVector3 low0, high0, low1, high1;
    cast->getAabb(start, low0, high0);
    cast->getAabb(end, low1, high1);
    low0.setMin(low1);
    high0.setMax(high1);
    NxBounds3 box;
    box.min = FromBullet(low0);
    box.max = FromBullet(high0);
    std::vector<NxActor*> actors;
    NxCollectBroadphase(*this, box, actors);

    const NxU32 shapeType = (flags & (NX_SF_STATICS | NX_SF_DYNAMICS)) == 0 ? (NxU32)NX_ALL_SHAPES
                           : ((flags & NX_SF_STATICS) ? (NxU32)NX_STATIC_SHAPES : 0u) |
                             ((flags & NX_SF_DYNAMICS) ? (NxU32)NX_DYNAMIC_SHAPES : 0u);
    btCollisionWorld& world = m_Bullet->world;
    std::vector<NxSweepQueryHit> found;
    PosedObject startObject(cast.get(), start);
    for (NxActor* actor : actors)
    {
        for (NxU32 i = 0; i < actor->getNbShapes(); ++i)
        {
            NxShape* shape = actor->getShapes()[i];
            if (!Accept(*shape, shapeType, activeGroups, true))
                continue;
            PosedObject target(*shape);
            NxSweepQueryHit hit;
            hit.hitShape = shape;
            hit.userData = userData;
            DeepestContact overlap(&startObject.object);
            if (PosedOverlap(world, startObject, target, &overlap))
            {
                // Already touching where the sweep starts.
                hit.t = 0;
                hit.point = FromBullet(overlap.point);
                hit.normal = FromBullet(overlap.normalTowardsFirst);
                found.push_back(hit);
                continue;
            }
            btCollisionWorld::ClosestConvexResultCallback result(start.getOrigin(), end.getOrigin());
            btCollisionWorld::objectQuerySingle(cast.get(), start, end, &target.object, target.object.getCollisionShape(),
                target.object.getWorldTransform(), result, 0.0f);
            if (!result.hasHit())
                continue;
            hit.t = result.m_closestHitFraction;
            hit.point = FromBullet(result.m_hitPointWorld);
            btVector3 normal = result.m_hitNormalWorld;
            if (normal.length2() > 0)
                normal.normalize();
            hit.normal = FromBullet(normal);
            found.push_back(hit);
        }
    }
    if (!(flags & NX_SF_ALL_HITS) && found.size() > 1)
    {
        auto closest = std::min_element(found.begin(), found.end(),
            [](const NxSweepQueryHit& a, const NxSweepQueryHit& b) { return a.t < b.t; });
        const NxSweepQueryHit best = *closest;
        found.assign(1, best);
    }
    return Deliver(found, nbHits, hits, callback);
}

bool NxShape::raycast(const NxRay& worldRay, NxReal maxDist, NxU32 hintFlags, NxRaycastHit& hit, bool firstHit) const
{
    (void)hintFlags;
    (void)firstHit;
    if (!worldRay.orig.isFinite() || !worldRay.dir.isFinite() || std::isnan(maxDist) || maxDist < 0)
        return false;
    // Clipped to the shape's own bounds, for the same reason as the scene's rays.
    NxBounds3 bounds;
    getWorldBounds(bounds);
    const btVector3 margin(kWorldBoundsMargin, kWorldBoundsMargin, kWorldBoundsMargin);
    float t0, t1;
    if (!ClipRay(worldRay.orig, worldRay.dir, std::min(maxDist, NX_MAX_F32), ToBullet(bounds.min) - margin,
            ToBullet(bounds.max) + margin, t0, t1))
        return false;
    NxRaycastHit found;
    if (!CastShape(*this, worldRay.orig + worldRay.dir * t0, worldRay.dir, t1 - t0, found))
        return false;
    found.distance += t0;
    found.shape = const_cast<NxShape*>(this);
    found.materialIndex = m_Material;
    found.flags = NX_RAYCAST_SHAPE | NX_RAYCAST_IMPACT | NX_RAYCAST_NORMAL | NX_RAYCAST_FACE_INDEX | NX_RAYCAST_DISTANCE |
                  NX_RAYCAST_UV | NX_RAYCAST_MATERIAL;
    hit = found;
    return true;
}

bool NxShape::checkOverlapSphere(const NxSphere& worldSphere) const
{
    btSphereShape sphere(std::max(worldSphere.radius, 1e-6f));
    PosedObject probe(&sphere, btTransform(btMatrix3x3::getIdentity(), ToBullet(worldSphere.center)));
    PosedObject own(*this);
    return PosedOverlap(m_Actor->getScene().getBullet()->world, probe, own);
}
