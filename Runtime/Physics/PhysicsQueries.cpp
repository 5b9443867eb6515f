/*
 * Answers ray, sphere and capsule queries by passing them to the kit and converting its hits into
 * engine records. The manager's queries ask the main scene and report nothing when there is none,
 * while Collider::Raycast asks a single shape. The batch raycaster instead gathers candidate
 * shapes once for a whole set of segments and then finds the closest hit of each segment itself.
 * The functions at the end create that raycaster, register it and take it down again.
 */
#include "Runtime/Physics/PhysicsQueries.h"

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsConversions.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
    // A sweep needs a finite length: the motion is direction * sweep, and an infinite factor would
    // turn a zero component of the direction into NaN.
    const float kInfiniteSweep = 1000000.0f;
    const int kMaxSweepHits = 128;
    // Growing the boxes gives thickness to those of axis-parallel segments and flat shapes, so
    // rounding does not make touching boxes miss each other.
    const float kSegmentBoundsGrowth = 1e-5f;

    // The kit's distance for a query distance: infinity (and anything larger) is the largest float.
    float KitDistance(float distance) { return distance >= NX_MAX_F32 ? NX_MAX_F32 : distance; }

    RaycastHitRecord ToRecord(const NxRaycastHit& hit)
    {
        RaycastHitRecord record;
        record.point = FromNx(hit.worldImpact);
        record.normal = FromNx(hit.worldNormal);
        record.faceID = hit.faceID;
        record.distance = hit.distance;
        record.barycentric = Vector2f(hit.u, hit.v);
        record.collider = Collider::OfShape(hit.shape);
        return record;
    }

    class RaycastCollector : public NxUserRaycastReport
    {
    public:
        explicit RaycastCollector(std::vector<RaycastHitRecord>& hits) : m_Hits(&hits) {}
        bool onHit(const NxRaycastHit& hit) override
        {
            m_Hits->push_back(ToRecord(hit));
            // Returning true asks the kit to go on to the next hit; false would end the query
            // early.
            return true;
        }

    private:
        std::vector<RaycastHitRecord>* m_Hits;
    };

    // Gathers the entities of an overlap query. The kit may deliver them in several batches, so
    // each call appends to the vector instead of replacing its contents.
    template<class T>
    class Collect : public NxUserEntityReport<T>
    {
    public:
        explicit Collect(std::vector<T>& out) : m_Out(&out) {}
        bool onEvent(NxU32 count, T* entities) override
        {
            m_Out->insert(m_Out->end(), entities, entities + count);
            return true;
        }

    private:
        std::vector<T>* m_Out;
    };

    PhysXRaycast* gPhysXRaycast = nullptr;
}

std::vector<RaycastHitRecord>& GetRaycastAllResults()
{
    static std::vector<RaycastHitRecord> hits;
    return hits;
}

std::vector<RaycastHitRecord>& GetCapsuleCastAllResults()
{
    static std::vector<RaycastHitRecord> hits;
    return hits;
}

// On a miss, or without a scene, hit is left as the caller passed it, so it may be read only after
// a true result.
bool PhysicsManager::Raycast(const Ray& ray, float distance, RaycastHitRecord& hit, int layerMask)
{
    NxScene* scene = GetMainScene();
    if (scene == nullptr)
        return false;
    NxRaycastHit kitHit;
    const NxRay kitRay(ToNx(ray.GetOrigin()), ToNx(ray.GetDirection()));
    // The mask is handed over as a bit set of groups; a layerMask of -1 becomes 0xFFFFFFFF and
    // admits every layer.
    if (scene->raycastClosestShape(kitRay, NX_ALL_SHAPES, kitHit, (NxU32)layerMask, KitDistance(distance)) == nullptr)
        return false;
    hit = ToRecord(kitHit);
    return true;
}

bool PhysicsManager::RaycastAny(const Ray& ray, float distance, int layerMask)
{
    NxScene* scene = GetMainScene();
    if (scene == nullptr)
        return false;
    const NxRay kitRay(ToNx(ray.GetOrigin()), ToNx(ray.GetDirection()));
    return scene->raycastAnyShape(kitRay, NX_ALL_SHAPES, (NxU32)layerMask, KitDistance(distance));
}

const std::vector<RaycastHitRecord>& PhysicsManager::RaycastAll(const Ray& ray, float distance, int layerMask)
{
    std::vector<RaycastHitRecord>& hits = GetRaycastAllResults();
    hits.clear();
    if (NxScene* scene = GetMainScene())
    {
        RaycastCollector collector(hits);
        const NxRay kitRay(ToNx(ray.GetOrigin()), ToNx(ray.GetDirection()));
        scene->raycastAllShapes(kitRay, collector, NX_ALL_SHAPES, (NxU32)layerMask, KitDistance(distance));
    }
    return hits;
}

const std::vector<Collider*>& PhysicsManager::OverlapSphere(const Vector3f& center, float radius, int layerMask)
{
    m_OverlapResults.clear();
    if (NxScene* scene = GetMainScene())
    {
        std::vector<NxShape*> shapes;
        Collect<NxShape*> collect(shapes);
        scene->overlapSphereShapes(NxSphere(ToNx(center), radius), NX_ALL_SHAPES, 0, nullptr, &collect, (NxU32)layerMask, true);
        // Shapes without a collider are dropped. Duplicates are not removed, so a collider appears
        // once for each of its shapes that the kit reports.
        for (NxShape* shape : shapes)
            if (Collider* collider = Collider::OfShape(shape))
                m_OverlapResults.push_back(collider);
    }
    return m_OverlapResults;
}

const std::vector<RaycastHitRecord>& PhysicsManager::CapsuleCastAll(const Vector3f& point1, const Vector3f& point2,
    float radius, const Vector3f& direction, float distance, int layerMask)
{
    std::vector<RaycastHitRecord>& hits = GetCapsuleCastAllResults();
    hits.clear();
    NxScene* scene = GetMainScene();
    if (scene == nullptr)
        return hits;
    const float sweep = distance >= NX_MAX_F32 ? kInfiniteSweep : distance;
    NxCapsule capsule;
    capsule.p0 = ToNx(point1);
    capsule.p1 = ToNx(point2);
    capsule.radius = radius;
    NxSweepQueryHit found[kMaxSweepHits];
    // The motion vector carries both direction and length, and the kit returns each hit as a
    // fraction of it. Record distances are therefore true lengths only for a unit direction: a
    // sweep of 20 with a fraction of 0.25 gives 5.
    const NxU32 count = scene->linearCapsuleSweep(capsule, ToNx(direction * sweep), NX_SF_STATICS | NX_SF_DYNAMICS | NX_SF_ALL_HITS,
        nullptr, kMaxSweepHits, found, nullptr, (NxU32)layerMask);
    for (NxU32 i = 0; i < count; ++i)
    {
        RaycastHitRecord record;
        record.point = FromNx(found[i].point);
        record.normal = FromNx(found[i].normal);
        record.faceID = found[i].faceID;
        record.distance = sweep * found[i].t;
        record.barycentric = Vector2f(0, 0);
        record.collider = Collider::OfShape(found[i].hitShape);
        hits.push_back(record);
    }
    return hits;
}

bool Collider::Raycast(const Ray& ray, float distance, RaycastHitRecord& hit)
{
    if (m_Shape == nullptr)
        return false;
    NxRaycastHit kitHit;
    const NxRay kitRay(ToNx(ray.GetOrigin()), ToNx(ray.GetDirection()));
    // All hint bits are set because ToRecord reads every hit field, including face and barycentric
    // coordinates. The final false asks for the closest hit rather than the first one found.
    if (!m_Shape->raycast(kitRay, KitDistance(distance), 0xFFFFFFFFu, kitHit, false))
        return false;
    hit = ToRecord(kitHit);
    return true;
}

// ---- Batch raycaster --------------------------------------------------------------------------

size_t PhysXRaycast::Raycast(const dynamic_array<RaycastSegment>& segments, RaycastResult* results, int layerMask,
    bool staticOnly)
{
    NxScene* scene = PhysicsManager::GetMainScene();
    if (scene == nullptr || segments.empty())
        return 0;
    MinMaxAABB batch;
    // One box around all segments lets a single overlap query supply the candidates for the whole
    // batch.
    CalculateMinMaxAABBOfSegments(batch, segments);
    const Vector3f grow(kSegmentBoundsGrowth, kSegmentBoundsGrowth, kSegmentBoundsGrowth);
    NxBounds3 bounds;
    bounds.min = ToNx(batch.GetMin() - grow);
    bounds.max = ToNx(batch.GetMax() + grow);

    // Every candidate, however dense the scene (a growing buffer, in the kit's order).
    std::vector<NxShape*> candidates;
    std::vector<AABB> boxes;
    {
        // The lock is held around kit calls only; the box tests and distance comparisons below
        // work on local copies outside it.
        SemaphoreLock::AutoLock lock(m_Lock);
        Collect<NxShape*> collect(candidates);
        scene->overlapAABBShapes(bounds, staticOnly ? NX_STATIC_SHAPES : NX_ALL_SHAPES, 0, nullptr, &collect, (NxU32)layerMask);
        boxes.reserve(candidates.size());
        for (NxShape* shape : candidates)
        {
            NxBounds3 shapeBounds;
            shape->getWorldBounds(shapeBounds);
            MinMaxAABB box(FromNx(shapeBounds.min) - grow, FromNx(shapeBounds.max) + grow);
            boxes.push_back(AABB(box));
        }
    }
    if (candidates.empty())
        return 0;

    // Results are packed: a segment without a hit takes no entry, and segmentIndex links an entry
    // to its segment. The caller's array needs room for one result per segment.
    size_t written = 0;
    for (size_t i = 0; i < segments.size(); ++i)
    {
        const RaycastSegment& segment = segments[i];
        if (!IntersectSegmentBoundsAnyAABB(segment, boxes.data(), (UInt32)boxes.size()))
            continue;
        const Vector3f d = segment.end - segment.start;
        const float length = Magnitude(d);
        // Rejects segments too short to normalise before the division below; written as a
        // negation, it also rejects a NaN length.
        if (!(length > 1e-6f))
            continue;
        const NxRay ray(ToNx(segment.start), ToNx(d / length));
        // Centre and half-size of the segment's box. From (0,0,0) to (10,0,0) they are 5 and about
        // 5 on x, so a shape box centred at x = 12 with half-size 1 is skipped, as 7 exceeds 6.
        const AABB rayBox(segment.start + d * 0.5f, Abs(d * 0.5f) + grow);
        // Starts above any squared distance within the segment: for length 3 it is 37, while a hit
        // at the far end gives 9.
        float best = length * length * 4.0f + 1.0f;
        bool found = false;
        RaycastResult result;
        for (size_t c = 0; c < candidates.size(); ++c)
        {
            const AABB& box = boxes[c];
            if (std::fabs(box.m_Center.x - rayBox.m_Center.x) > box.m_Extent.x + rayBox.m_Extent.x ||
                std::fabs(box.m_Center.y - rayBox.m_Center.y) > box.m_Extent.y + rayBox.m_Extent.y ||
                std::fabs(box.m_Center.z - rayBox.m_Center.z) > box.m_Extent.z + rayBox.m_Extent.z)
                continue;
            NxRaycastHit hit;
            bool hitShape;
            Collider* collider;
            Rigidbody* body;
            bool trigger;
            {
                SemaphoreLock::AutoLock lock(m_Lock);
                hitShape = candidates[c]->raycast(ray, length, NX_RAYCAST_IMPACT | NX_RAYCAST_NORMAL, hit, false);
                collider = Collider::OfShape(candidates[c]);
                body = static_cast<Rigidbody*>(candidates[c]->getActor().userData);
                trigger = candidates[c]->isTrigger();
            }
            // Triggers do not block a segment, so a solid shape behind one can still be its
            // closest hit.
            if (!hitShape || collider == nullptr || trigger)
                continue;
            // Only impact and normal were requested from the kit, so the distance is worked out
            // from the impact point. Squared values suffice for comparing, and on a tie the
            // earlier candidate stays.
            const float squared = SqrMagnitude(FromNx(hit.worldImpact) - segment.start);
            if (squared >= best)
                continue;
            best = squared;
            found = true;
            result.segmentIndex = (SInt32)i;
            result.point = FromNx(hit.worldImpact);
            result.normal = FromNx(hit.worldNormal);
            result.colliderInstanceID = collider->GetInstanceID();
            // A shape whose actor has no body reports the collider's ID in both fields.
            result.bodyInstanceID = body != nullptr ? body->GetInstanceID() : result.colliderInstanceID;
        }
        if (found)
            results[written++] = result;
    }
    return written;
}

void CreatePhysXRaycast()
{
    // Repeated calls reuse the existing raycaster but register it again each time.
    if (gPhysXRaycast == nullptr)
        gPhysXRaycast = new PhysXRaycast();
    SetPhysXRaycast(gPhysXRaycast);
}

void DestroyPhysXRaycast()
{
    // Unregisters before deleting, so the registration cannot dangle, and leaves a different
    // registered raycaster in place. A second call does no harm, since deleting null has no
    // effect.
    if (IRaycast* raycast = GetPhysXRaycast())
        if (raycast == gPhysXRaycast)
            SetPhysXRaycast(nullptr);
    delete gPhysXRaycast;
    gPhysXRaycast = nullptr;
}
