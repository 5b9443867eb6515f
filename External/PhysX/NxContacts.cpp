// Contact and trigger reports: the layer's own pair tracking after every simulate.
//
// Contacts. After a step, Bullet's manifolds with points closer than the skin width (plus a
// hair) make the touching actor pairs of the step, in the dispatcher's manifold order, which is
// the same for the same scene stepped the same way. A pair touching now and not before has
// started (2), one touching now is touching (8), one touching before and not now has ended (4);
// only the events the two actors' groups ask for (the scene's actor-group pair flags) are
// reported, and pairs of groups that ask for nothing are not tracked at all. A pair keeps the
// actor order it was first seen in. Normals point from actor 1 towards actor 0 (Bullet's normal on
// body B points from B to A). A sleeping pair keeps its manifold and so keeps touching.
//
// Triggers. Every trigger shape is tested exactly against the shapes of the other actors whose
// broad-phase boxes meet its own, when at least one of the two actors is a body (a kinematic one
// counts) and the groups collide. An overlapping pair new this step enters (1), one that stays
// overlapping stays (4), one that no longer overlaps leaves (2), each only when the trigger
// shape's flag asks. Two triggers make one pair, reported with the lower serial as the trigger.
//
// Released actors and shapes leave the tracking without a report: the engine must not receive a
// pointer to what no longer exists. The reports are queued by trackPairs and handed to the report
// objects by fetchResults.

#include "External/PhysX/NxBullet.h"

#include <algorithm>
#include <unordered_map>

namespace
{
    std::uint64_t PairKey(const void* a, const void* b)
    {
        std::uintptr_t x = reinterpret_cast<std::uintptr_t>(a);
        std::uintptr_t y = reinterpret_cast<std::uintptr_t>(b);
        if (x > y)
            std::swap(x, y);
        return (std::uint64_t)x * 0x9E3779B97F4A7C15ull ^ (std::uint64_t)y;
    }

    std::uint64_t SerialKey(NxU32 a, NxU32 b) { return (std::uint64_t)a << 32 | b; }

    // Removes the elements the test picks, keeping the order of the others; true when any went.
    template<class T, class Test>
    bool EraseIf(std::vector<T>& items, Test test)
    {
        const size_t before = items.size();
        items.erase(std::remove_if(items.begin(), items.end(), test), items.end());
        return items.size() != before;
    }

    NxActor* ActorOf(const btCollisionObject* object)
    {
        return object != nullptr ? static_cast<NxActor*>(object->getUserPointer()) : nullptr;
    }
}

// Exact overlap of two kit shapes at their world poses (NxQueries.cpp).
bool NxShapesOverlap(const NxShape& a, const NxShape& b);
// The kit shapes' actors whose broad-phase boxes meet the bounds (NxQueries.cpp).
void NxCollectBroadphase(const NxScene& scene, const NxBounds3& bounds, std::vector<NxActor*>& actors);

struct NxScene::PairTracking
{
    struct ContactPair
    {
        NxActor* actors[2];
    };
    struct TriggerPair
    {
        NxShape* trigger;
        NxShape* other;
    };
    struct PendingContact
    {
        NxContactPair pair;
        NxU32 events;
        NxU32 firstShapePair;
        NxU32 shapePairCount;
    };
    struct PendingTrigger
    {
        NxShape* trigger;
        NxShape* other;
        NxTriggerFlag status;
    };

    std::vector<ContactPair> contacts;  // touching after the last step, in report order
    std::unordered_map<std::uint64_t, size_t> contactIndex;
    std::vector<TriggerPair> triggers;
    std::unordered_map<std::uint64_t, size_t> triggerIndex;

    // Scratch of one step, kept for its capacity.
    std::vector<ContactPair> nextContacts;
    std::unordered_map<std::uint64_t, size_t> nextContactIndex;
    std::vector<std::vector<btPersistentManifold*>> manifoldsOfPair;
    std::vector<TriggerPair> nextTriggers;
    std::unordered_map<std::uint64_t, size_t> nextTriggerIndex;
    std::vector<NxActor*> candidates;

    std::vector<PendingContact> pendingContacts;
    std::vector<PendingTrigger> pendingTriggers;
    std::vector<NxContactStreamPair> shapePairs;
    std::vector<NxContactStreamPatch> patches;
    std::vector<NxContactStreamPoint> points;
};

NxScene::PairTracking* NxNewPairTracking() { return new NxScene::PairTracking(); }
void NxDeletePairTracking(NxScene::PairTracking* tracking) { delete tracking; }

NxU32 NxScene::allocateShapeSerial(NxShape& shape)
{
    if (m_ShapesBySerial.empty())
        m_ShapesBySerial.push_back(nullptr);  // serial 0 is none
    if (!m_FreeSerials.empty())
    {
        const NxU32 serial = m_FreeSerials.back();
        m_FreeSerials.pop_back();
        m_ShapesBySerial[serial] = &shape;
        return serial;
    }
    m_ShapesBySerial.push_back(&shape);
    return (NxU32)m_ShapesBySerial.size() - 1;
}

void NxScene::releaseShapeSerial(NxShape& shape)
{
    const NxU32 serial = shape.getSerial();
    if (serial != 0 && serial < m_ShapesBySerial.size() && m_ShapesBySerial[serial] == &shape)
    {
        m_ShapesBySerial[serial] = nullptr;
        m_FreeSerials.push_back(serial);
    }
}

void NxScene::forgetActorPairs(const NxActor& actor)
{
    PairTracking& t = *m_Tracking;
    if (EraseIf(t.contacts, [&](const PairTracking::ContactPair& p) { return p.actors[0] == &actor || p.actors[1] == &actor; }))
    {
        t.contactIndex.clear();
        for (size_t i = 0; i < t.contacts.size(); ++i)
            t.contactIndex[PairKey(t.contacts[i].actors[0], t.contacts[i].actors[1])] = i;
    }
    EraseIf(t.pendingContacts, [&](const PairTracking::PendingContact& p) {
        return p.pair.actors[0] == &actor || p.pair.actors[1] == &actor;
    });
}

void NxScene::forgetShapePairs(const NxShape& shape)
{
    PairTracking& t = *m_Tracking;
    if (EraseIf(t.triggers, [&](const PairTracking::TriggerPair& p) { return p.trigger == &shape || p.other == &shape; }))
    {
        t.triggerIndex.clear();
        for (size_t i = 0; i < t.triggers.size(); ++i)
            t.triggerIndex[SerialKey(t.triggers[i].trigger->getSerial(), t.triggers[i].other->getSerial())] = i;
    }
    EraseIf(t.pendingTriggers, [&](const PairTracking::PendingTrigger& p) { return p.trigger == &shape || p.other == &shape; });
    for (NxContactStreamPair& pair : t.shapePairs)
        for (NxShape*& s : pair.shapes)
            if (s == &shape)
                s = nullptr;
}

void NxScene::trackPairs()
{
    PairTracking& t = *m_Tracking;
    t.pendingContacts.clear();
    t.pendingTriggers.clear();
    t.shapePairs.clear();
    t.patches.clear();
    t.points.clear();

    // ---- Contacts ----
    const NxU32 reportable = NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH;
    const float touchDistance = m_SDK->getParameter(NX_SKIN_WIDTH) + 1e-4f;
    btCollisionDispatcher& dispatcher = m_Bullet->dispatcher;
    t.nextContacts.clear();
    t.nextContactIndex.clear();
    for (auto& list : t.manifoldsOfPair)
        list.clear();
    const int manifoldCount = mayReportContacts() ? dispatcher.getNumManifolds() : 0;
    for (int m = 0; m < manifoldCount; ++m)
    {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const btCollisionObject* body0 = manifold->getBody0();
        const btCollisionObject* body1 = manifold->getBody1();
        // Most pairs ask for nothing: their groups (which the Bullet bodies carry) are looked at
        // before their actors and points.
        const NxU32 flags = getActorGroupPairFlags((NxActorGroup)body0->getUserIndex(), (NxActorGroup)body1->getUserIndex());
        if ((flags & NX_IGNORE_PAIR) || (flags & reportable) == 0)
            continue;
        NxActor* actor0 = ActorOf(body0);
        NxActor* actor1 = ActorOf(body1);
        if (actor0 == nullptr || actor1 == nullptr)
            continue;
        bool touching = false;
        for (int p = 0; p < manifold->getNumContacts() && !touching; ++p)
            touching = manifold->getContactPoint(p).getDistance() <= touchDistance;
        if (!touching)
            continue;
        const std::uint64_t key = PairKey(actor0, actor1);
        auto found = t.nextContactIndex.find(key);
        size_t index;
        if (found == t.nextContactIndex.end())
        {
            PairTracking::ContactPair pair{{actor0, actor1}};
            auto before = t.contactIndex.find(key);
            if (before != t.contactIndex.end())
                pair = t.contacts[before->second];
            index = t.nextContacts.size();
            t.nextContacts.push_back(pair);
            t.nextContactIndex.emplace(key, index);
            if (t.manifoldsOfPair.size() <= index)
                t.manifoldsOfPair.resize(index + 1);
        }
        else
            index = found->second;
        t.manifoldsOfPair[index].push_back(manifold);
    }

    const float dt = m_LastStepTime;
    for (size_t i = 0; i < t.nextContacts.size(); ++i)
    {
        const PairTracking::ContactPair& pair = t.nextContacts[i];
        const NxU32 flags = getActorGroupPairFlags(pair.actors[0]->getGroup(), pair.actors[1]->getGroup());
        const bool wasTouching = t.contactIndex.count(PairKey(pair.actors[0], pair.actors[1])) != 0;
        const NxU32 events = (wasTouching ? 0u : (NxU32)NX_NOTIFY_ON_START_TOUCH) | NX_NOTIFY_ON_TOUCH;
        if ((events & flags) == 0)
            continue;
        PairTracking::PendingContact pending;
        pending.events = events & flags;
        pending.pair.actors[0] = pair.actors[0];
        pending.pair.actors[1] = pair.actors[1];
        pending.pair.preSolverVelocity[0] = pair.actors[0]->isDynamic() ? pair.actors[0]->getPreSolverVelocity() : NxVec3();
        pending.pair.preSolverVelocity[1] = pair.actors[1]->isDynamic() ? pair.actors[1]->getPreSolverVelocity() : NxVec3();
        pending.firstShapePair = (NxU32)t.shapePairs.size();
        for (btPersistentManifold* manifold : t.manifoldsOfPair[i])
        {
            const bool flipped = ActorOf(manifold->getBody0()) != pair.actors[0];
            for (int p = 0; p < manifold->getNumContacts(); ++p)
            {
                const btManifoldPoint& point = manifold->getContactPoint(p);
                if (point.getDistance() > touchDistance)
                    continue;
                // An actor of one shape touches with that shape; the points of other actors carry
                // their shapes' serials (the material callback runs for them).
                const auto touching = [&](int side, int partId) {
                    NxActor* actor = pair.actors[side];
                    return actor->getNbShapes() == 1 ? actor->getShapes()[0] : shapeFromSerial((NxU32)partId);
                };
                NxShape* shape0 = touching(0, flipped ? point.m_partId1 : point.m_partId0);
                NxShape* shape1 = touching(1, flipped ? point.m_partId0 : point.m_partId1);
                const NxVec3 normal = FromBullet(flipped ? -point.m_normalWorldOnB : point.m_normalWorldOnB);
                if (t.shapePairs.size() == pending.firstShapePair || t.shapePairs.back().shapes[0] != shape0 ||
                    t.shapePairs.back().shapes[1] != shape1)
                {
                    NxContactStreamPair shapes;
                    shapes.shapes[0] = shape0;
                    shapes.shapes[1] = shape1;
                    shapes.firstPatch = (NxU32)t.patches.size();
                    t.shapePairs.push_back(shapes);
                }
                NxContactStreamPair& shapes = t.shapePairs.back();
                // Points that share a normal share a patch.
                if (shapes.patchCount == 0 || t.patches.back().normal.dot(normal) < 0.9999f)
                {
                    NxContactStreamPatch patch;
                    patch.normal = normal;
                    patch.firstPoint = (NxU32)t.points.size();
                    t.patches.push_back(patch);
                    ++shapes.patchCount;
                }
                NxContactStreamPoint streamPoint;
                streamPoint.point = FromBullet((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
                streamPoint.separation = point.getDistance();
                t.points.push_back(streamPoint);
                ++t.patches.back().pointCount;
                if (dt > 0)
                {
                    pending.pair.sumNormalForce += normal * (point.m_appliedImpulse / dt);
                    const btVector3 friction = point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                               point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2;
                    pending.pair.sumFrictionForce += FromBullet(flipped ? -friction : friction) * (1.0f / dt);
                }
            }
        }
        pending.shapePairCount = (NxU32)t.shapePairs.size() - pending.firstShapePair;
        t.pendingContacts.push_back(pending);
    }
    // Pairs that touched and touch no more, in their old order.
    for (const PairTracking::ContactPair& pair : t.contacts)
    {
        if (t.nextContactIndex.count(PairKey(pair.actors[0], pair.actors[1])) != 0)
            continue;
        const NxU32 flags = getActorGroupPairFlags(pair.actors[0]->getGroup(), pair.actors[1]->getGroup());
        if ((flags & NX_NOTIFY_ON_END_TOUCH) == 0)
            continue;
        PairTracking::PendingContact pending;
        pending.events = NX_NOTIFY_ON_END_TOUCH;
        pending.pair.actors[0] = pair.actors[0];
        pending.pair.actors[1] = pair.actors[1];
        pending.pair.preSolverVelocity[0] = pair.actors[0]->isDynamic() ? pair.actors[0]->getPreSolverVelocity() : NxVec3();
        pending.pair.preSolverVelocity[1] = pair.actors[1]->isDynamic() ? pair.actors[1]->getPreSolverVelocity() : NxVec3();
        pending.firstShapePair = (NxU32)t.shapePairs.size();
        pending.shapePairCount = 0;
        t.pendingContacts.push_back(pending);
    }
    t.contacts.swap(t.nextContacts);
    t.contactIndex.swap(t.nextContactIndex);

    // ---- Triggers ----
    t.nextTriggers.clear();
    t.nextTriggerIndex.clear();
    for (size_t a = 0; a < m_Actors.size() && m_TriggerActors != 0; ++a)
    {
        NxActor* actor = m_Actors[a];
        if (!actor->hasTriggerShape())
            continue;
        for (NxU32 s = 0; s < actor->getNbShapes(); ++s)
        {
            NxShape* trigger = actor->getShapes()[s];
            if (!trigger->isTrigger() || trigger->getFlag(NX_SF_DISABLE_COLLISION))
                continue;
            NxBounds3 bounds;
            trigger->getWorldBounds(bounds);
            t.candidates.clear();
            NxCollectBroadphase(*this, bounds, t.candidates);
            for (NxActor* other : t.candidates)
            {
                if (other == actor || (!actor->isDynamic() && !other->isDynamic()))
                    continue;
                for (NxU32 o = 0; o < other->getNbShapes(); ++o)
                {
                    NxShape* shape = other->getShapes()[o];
                    if (shape->getFlag(NX_SF_DISABLE_COLLISION))
                        continue;
                    if (shape->isTrigger() && shape->getSerial() < trigger->getSerial())
                        continue;  // the other trigger reports this pair
                    if (!getGroupCollisionFlag(trigger->getGroup(), shape->getGroup()))
                        continue;
                    if (!NxShapesOverlap(*trigger, *shape))
                        continue;
                    const std::uint64_t key = SerialKey(trigger->getSerial(), shape->getSerial());
                    if (t.nextTriggerIndex.emplace(key, t.nextTriggers.size()).second)
                        t.nextTriggers.push_back(PairTracking::TriggerPair{trigger, shape});
                }
            }
        }
    }
    for (const PairTracking::TriggerPair& pair : t.nextTriggers)
    {
        const bool was = t.triggerIndex.count(SerialKey(pair.trigger->getSerial(), pair.other->getSerial())) != 0;
        const NxTriggerFlag status = was ? NX_TRIGGER_STATUS_STAY : NX_TRIGGER_STATUS_ENTER;
        const NxShapeFlag wanted = was ? NX_TRIGGER_ON_STAY : NX_TRIGGER_ON_ENTER;
        if (pair.trigger->getFlag(wanted))
            t.pendingTriggers.push_back(PairTracking::PendingTrigger{pair.trigger, pair.other, status});
    }
    for (const PairTracking::TriggerPair& pair : t.triggers)
    {
        if (t.nextTriggerIndex.count(SerialKey(pair.trigger->getSerial(), pair.other->getSerial())) != 0)
            continue;
        if (pair.trigger->getFlag(NX_TRIGGER_ON_LEAVE))
            t.pendingTriggers.push_back(PairTracking::PendingTrigger{pair.trigger, pair.other, NX_TRIGGER_STATUS_LEAVE});
    }
    t.triggers.swap(t.nextTriggers);
    t.triggerIndex.swap(t.nextTriggerIndex);
}

void NxScene::deliverReports()
{
    PairTracking& t = *m_Tracking;
    // Taken out first: a report may release what the next one refers to (its pending entries go).
    if (NxUserTriggerReport* report = m_Desc.userTriggerReport)
    {
        for (size_t i = 0; i < t.pendingTriggers.size(); ++i)
        {
            const PairTracking::PendingTrigger pending = t.pendingTriggers[i];
            report->onTrigger(*pending.trigger, *pending.other, pending.status);
        }
    }
    if (NxUserContactReport* report = m_Desc.userContactReport)
    {
        for (size_t i = 0; i < t.pendingContacts.size(); ++i)
        {
            PairTracking::PendingContact& pending = t.pendingContacts[i];
            NxContactPair pair = pending.pair;
            pair.stream.pairs = t.shapePairs.data() + pending.firstShapePair;
            pair.stream.pairCount = pending.shapePairCount;
            pair.stream.patches = t.patches.data();
            pair.stream.points = t.points.data();
            report->onContactNotify(pair, pending.events);
        }
    }
    t.pendingContacts.clear();
    t.pendingTriggers.clear();
}
