// Scenes: one Bullet discrete dynamics world each, the material table, the group tables, the
// step and the callbacks through which Bullet asks the kit's rules (pair filtering, child-shape
// filtering, material combining).

#include "External/PhysX/NxBullet.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

namespace
{
    NxShape* ShapeOf(const btCollisionShape* shape)
    {
        return shape != nullptr ? static_cast<NxShape*>(shape->getUserPointer()) : nullptr;
    }

    // Below this sliding speed at a contact point the static coefficient holds, above it the
    // dynamic one: Bullet's solver has a single friction coefficient per point.
    const float kStaticFrictionSpeed = 0.01f;

    float Combine(NxCombineMode mode, float a, float b)
    {
        switch (mode)
        {
            case NX_CM_MIN: return std::min(a, b);
            case NX_CM_MULTIPLY: return a * b;
            case NX_CM_MAX: return std::max(a, b);
            default: return (a + b) * 0.5f;
        }
    }

    // The scene whose step is running: the contact callback below runs inside it, for its own
    // objects. Null outside a step (a query's contact test), when the shape's actor tells.
    const NxScene* gSteppingScene = nullptr;

    struct SteppingScene
    {
        explicit SteppingScene(const NxScene& scene) : previous(gSteppingScene) { gSteppingScene = &scene; }
        ~SteppingScene() { gSteppingScene = previous; }
        const NxScene* previous;
    };

    // The material of a kit shape's Bullet shape (its index is the shape's second user index);
    // the scene's default for an index that holds none.
    const NxMaterialDesc& MaterialOf(const btCollisionShape* bulletShape)
    {
        static const NxMaterialDesc kNone;
        if (bulletShape == nullptr)
            return kNone;
        const NxScene& scene =
            gSteppingScene != nullptr ? *gSteppingScene : ShapeOf(bulletShape)->getActor().getScene();
        const NxMaterial* material = scene.getMaterialFromIndex((NxMaterialIndex)bulletShape->getUserIndex2());
        if (material == nullptr)
            material = scene.getMaterialFromIndex(0);
        return material != nullptr ? material->getDesc() : kNone;
    }

    // The kit's combination of two materials: each pair of values is combined by the larger of
    // the two materials' modes; a material that disables friction gives the contact none.
    NxScene::CombinedMaterials CombinePair(const NxMaterialDesc& a, const NxMaterialDesc& b)
    {
        if ((a.flags | b.flags) & NX_MF_DISABLE_FRICTION)
            return {0, 0, Combine(std::max(a.restitutionCombineMode, b.restitutionCombineMode), a.restitution, b.restitution)};
        const NxCombineMode frictionMode = std::max(a.frictionCombineMode, b.frictionCombineMode);
        return {Combine(frictionMode, a.dynamicFriction, b.dynamicFriction), Combine(frictionMode, a.staticFriction, b.staticFriction),
            Combine(std::max(a.restitutionCombineMode, b.restitutionCombineMode), a.restitution, b.restitution)};
    }

    // Bullet calls this for every contact point it adds or refreshes, with the two child shapes,
    // when either body asks for it (NxActor::applyMaterialHandling); the coefficients come from
    // the scene's table of material pairs (CombinePair).
    bool CombineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int,
        const btCollisionObjectWrapper* wrapper1, int, int)
    {
        const btCollisionShape* shape0 = NxBulletShapeOfWrapper(wrapper0);
        const btCollisionShape* shape1 = NxBulletShapeOfWrapper(wrapper1);
        // The point carries its two kit shapes' serials for the contact reports (the part
        // identifiers are the mesh part, always 0 here; the triangle index stays).
        point.m_partId0 = shape0 != nullptr ? shape0->getUserIndex() : 0;
        point.m_partId1 = shape1 != nullptr ? shape1->getUserIndex() : 0;
        NxScene::CombinedMaterials pairOwn;
        const NxScene::CombinedMaterials* pair = nullptr;
        if (shape0 != nullptr && shape1 != nullptr)
        {
            const NxScene& scene = gSteppingScene != nullptr ? *gSteppingScene : ShapeOf(shape0)->getActor().getScene();
            pair = scene.combinedMaterials((NxMaterialIndex)shape0->getUserIndex2(), (NxMaterialIndex)shape1->getUserIndex2());
        }
        if (pair == nullptr)
        {
            pairOwn = CombinePair(MaterialOf(shape0), MaterialOf(shape1));
            pair = &pairOwn;
        }
        point.m_combinedRestitution = pair->restitution;
        const float dynamicFriction = pair->dynamicFriction;
        const float staticFriction = pair->staticFriction;
        if (dynamicFriction == staticFriction)
        {
            point.m_combinedFriction = dynamicFriction;
            return true;
        }
        // Sliding speed at the point decides between the static and the dynamic coefficient.
        btVector3 relative(0, 0, 0);
        if (const btRigidBody* body = btRigidBody::upcast(wrapper0->getCollisionObject()))
            relative += body->getVelocityInLocalPoint(point.getPositionWorldOnA() - body->getCenterOfMassPosition());
        if (const btRigidBody* body = btRigidBody::upcast(wrapper1->getCollisionObject()))
            relative -= body->getVelocityInLocalPoint(point.getPositionWorldOnB() - body->getCenterOfMassPosition());
        const btVector3 tangential = relative - point.m_normalWorldOnB * relative.dot(point.m_normalWorldOnB);
        const bool sliding = tangential.length2() > kStaticFrictionSpeed * kStaticFrictionSpeed;
        point.m_combinedFriction = sliding ? dynamicFriction : staticFriction;
        return true;
    }

    // Compound children: Bullet asks per child pair; triggers never collide, the groups decide.
    bool ChildShapesCollide(const btCollisionShape* bulletShape0, const btCollisionShape* bulletShape1)
    {
        const NxShape* shape0 = ShapeOf(bulletShape0);
        const NxShape* shape1 = ShapeOf(bulletShape1);
        if (shape0 == nullptr || shape1 == nullptr)
            return true;
        if (shape0->isTrigger() || shape1->isTrigger() || shape0->getFlag(NX_SF_DISABLE_COLLISION) ||
            shape1->getFlag(NX_SF_DISABLE_COLLISION))
            return false;
        return shape0->getActor().getScene().getGroupCollisionFlag(shape0->getGroup(), shape1->getGroup());
    }
}

namespace
{
    // A per-body coefficient whose square, as Bullet multiplies two bodies' coefficients, is
    // exactly the combined value; false when no float squares to it (or Bullet would clamp it).
    bool SquareRootForProduct(float combined, float& root)
    {
        const float kBulletMaxFriction = 10.0f;
        if (!(combined >= 0) || combined > kBulletMaxFriction)
            return false;
        // The float square root, or one of its neighbours.
        float candidate = std::sqrt(combined);
        for (int i = 0; i < 3; ++i)
            candidate = std::nextafter(candidate, 0.0f);
        for (int i = 0; i < 7; ++i, candidate = std::nextafter(candidate, kBulletMaxFriction))
        {
            if (candidate * candidate == combined)
            {
                root = candidate;
                return true;
            }
        }
        return false;
    }
}

void NxScene::defaultMaterialChanged()
{
    // Two shapes of the default material, as the callback combines them.
    const CombinedMaterials pair = CombinePair(m_Materials[0]->getDesc(), m_Materials[0]->getDesc());
    const bool plain = pair.dynamicFriction == pair.staticFriction && SquareRootForProduct(pair.dynamicFriction, m_PlainFriction) &&
                       SquareRootForProduct(pair.restitution, m_PlainRestitution);
    if (!plain && !m_PlainDefault)
        return;
    m_PlainDefault = plain;
    for (NxActor* actor : m_Actors)
        actor->applyMaterialHandling();
}

void NxMaterial::changed()
{
    m_Scene->materialsChanged();
    if (m_Index == 0)
        m_Scene->defaultMaterialChanged();
}

const NxScene::CombinedMaterials* NxScene::combinedMaterials(NxMaterialIndex a, NxMaterialIndex b) const
{
    const NxU32 kLargestSide = 64;
    if (m_CombinedStale)
    {
        m_CombinedStale = false;
        m_CombinedSide = (NxU32)m_Materials.size();
        m_Combined.clear();
        if (m_CombinedSide <= kLargestSide)
        {
            const auto desc = [&](NxU32 index) -> const NxMaterialDesc& {
                return (m_Materials[index] != nullptr ? m_Materials[index] : m_Materials[0])->getDesc();
            };
            m_Combined.resize(m_CombinedSide * m_CombinedSide);
            for (NxU32 i = 0; i < m_CombinedSide; ++i)
                for (NxU32 j = 0; j < m_CombinedSide; ++j)
                    m_Combined[i * m_CombinedSide + j] = CombinePair(desc(i), desc(j));
        }
    }
    if (m_Combined.empty())
        return nullptr;
    const NxU32 i = a < m_CombinedSide ? a : 0;
    const NxU32 j = b < m_CombinedSide ? b : 0;
    return &m_Combined[i * m_CombinedSide + j];
}

void NxInstallBulletCallbacks()
{
    gContactAddedCallback = &CombineMaterials;
    gCompoundChildShapePairCallback = &ChildShapesCollide;
    // The kit's sleep interval: a body below its thresholds for this long goes to sleep.
    gDeactivationTime = NX_SLEEP_INTERVAL;
}

bool NxPairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    const btCollisionObject* object0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const btCollisionObject* object1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    const void* actor0 = object0->getUserPointer();
    const void* actor1 = object1->getUserPointer();
    const bool groupsMeet = ((NxU32)object0->getUserIndex3() & (NxU32)object1->getUserIndex2()) != 0;
    // Pairs without a body Bullet moves (static or kinematic on both sides) give no contacts.
    const bool fixed0 = object0->isStaticOrKinematicObject();
    const bool fixed1 = object1->isStaticOrKinematicObject();
    const bool bothFixed = fixed0 & fixed1;
    return groupsMeet & !bothFixed & (actor0 != actor1) & (actor0 != nullptr) & (actor1 != nullptr);
}

namespace
{
    // Bullet's box update of one object (btCollisionWorld::updateSingleAabb): the box of its pose,
    // grown by the contact threshold and, for a body Bullet moves, by the box of its
    // interpolation pose. The broad phase moves a leaf only when the box leaves it, and without
    // velocity prediction nothing else it keeps of the proxy counts before the next step's own
    // box pass, which visits every moving object again: a box still inside its leaf (of a proxy
    // in the moving set) leaves the broad phase as it is, and is not handed over.
    void RefreshBox(btCollisionWorld& world, btDbvtBroadphase& broadphase, btCollisionObject& object, bool leavesKept)
    {
        btVector3 low, high;
        object.getCollisionShape()->getAabb(object.getWorldTransform(), low, high);
        const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
        low -= threshold;
        high += threshold;
        if (world.getDispatchInfo().m_useContinuous && object.getInternalType() == btCollisionObject::CO_RIGID_BODY &&
            !object.isStaticOrKinematicObject())
        {
            btVector3 low2, high2;
            object.getCollisionShape()->getAabb(object.getInterpolationWorldTransform(), low2, high2);
            low2 -= threshold;
            high2 += threshold;
            low.setMin(low2);
            high.setMax(high2);
        }
        const btDbvtProxy* proxy = static_cast<const btDbvtProxy*>(object.getBroadphaseHandle());
        if (proxy == nullptr)
            return;
        if (leavesKept && proxy->stage != btDbvtBroadphase::STAGECOUNT && proxy->leaf->volume.Contain(btDbvtVolume::FromMM(low, high)))
            return;
        if (object.isStaticObject() || (high - low).length2() < btScalar(1e12))
            broadphase.setAabb(object.getBroadphaseHandle(), low, high, world.getDispatcher());
        else
            world.updateSingleAabb(&object);  // Bullet takes a body out of the simulation when its box overflows
    }
}

NxScene::PairTracking* NxNewPairTracking();
void NxDeletePairTracking(NxScene::PairTracking* tracking);

NxScene::NxScene(NxPhysicsSDK& sdk, const NxSceneDesc& desc)
    : m_SDK(&sdk), m_Desc(desc), m_StepCount(0), m_LastIterations(4), m_LastStepTime(0), m_BoundsStale(false), m_Bullet(nullptr),
      m_TriggerActors(0), m_ActorsInGroup{0, 0, 0}, m_ActorsInOtherGroups(0), m_PlainDefault(false), m_PlainFriction(0),
      m_PlainRestitution(0), m_CombinedSide(0), m_CombinedStale(true), m_IterationTally{}, m_IterationCountsInUse(0), m_Tracking(NxNewPairTracking())
{
    m_Bullet = sdk.allocate<NxSceneBullet>();
    for (NxU32& row : m_GroupCollision)
        row = 0xFFFFFFFFu;
    for (auto& row : m_ActorGroupPairs)
        for (NxU32& flags : row)
            flags = 0;
    btDiscreteDynamicsWorld& world = m_Bullet->world;
    world.getPairCache()->setOverlapFilterCallback(&m_Bullet->filter);
    world.setGravity(ToBullet(desc.gravity));
    // Pose synchronisation through motion states is never used.
    world.setSynchronizeAllMotionStates(false);
    // Static actors update their boxes when they move; the step updates the moving ones.
    world.setForceUpdateAllAabbs(false);
    applySolverParameters();

    // Index 0 is the scene's default material.
    NxMaterial* defaultMaterial = sdk.allocate<NxMaterial>(NxMaterial(*this, 0));
    NxMaterialDesc defaults;
    defaults.dynamicFriction = 0.5f;
    defaults.staticFriction = 0.5f;
    defaultMaterial->m_Desc = defaults;
    m_Materials.push_back(defaultMaterial);
    defaultMaterialChanged();
}

NxScene::~NxScene()
{
    while (!m_Actors.empty())
        releaseActor(*m_Actors.back());
    for (NxMaterial* material : m_Materials)
        m_SDK->deallocate(material);
    m_SDK->deallocate(m_Bullet);
    for (void* block : m_ActorBulletBlocks)
        m_SDK->getAllocator().free(block);
    NxDeletePairTracking(m_Tracking);
}

namespace
{
    const size_t kActorBulletsPerBlock = 64;
    const size_t kActorBulletAlignment = alignof(NxActorBullet) > 16 ? alignof(NxActorBullet) : 16;
    const size_t kActorBulletStride = (sizeof(NxActorBullet) + kActorBulletAlignment - 1) / kActorBulletAlignment * kActorBulletAlignment;
}

NxActorBullet* NxScene::allocateActorBullet()
{
    if (m_FreeActorBullets.empty())
    {
        void* block = m_SDK->getAllocator().malloc(kActorBulletsPerBlock * kActorBulletStride + kActorBulletAlignment);
        if (block == nullptr)
            return nullptr;
        m_ActorBulletBlocks.push_back(block);
        const std::uintptr_t start =
            (reinterpret_cast<std::uintptr_t>(block) + kActorBulletAlignment - 1) / kActorBulletAlignment * kActorBulletAlignment;
        for (size_t i = kActorBulletsPerBlock; i-- > 0;)
            m_FreeActorBullets.push_back(reinterpret_cast<void*>(start + i * kActorBulletStride));
    }
    void* place = m_FreeActorBullets.back();
    m_FreeActorBullets.pop_back();
    return new (place) NxActorBullet();
}

void NxScene::releaseActorBullet(NxActorBullet* bullet)
{
    if (bullet == nullptr)
        return;
    bullet->~NxActorBullet();
    m_FreeActorBullets.push_back(bullet);
}

void NxScene::applySolverParameters()
{
    btContactSolverInfo& info = m_Bullet->world.getSolverInfo();
    info.m_linearSlop = m_SDK->getParameter(NX_SKIN_WIDTH);
    info.m_restitutionVelocityThreshold = -m_SDK->getParameter(NX_BOUNCE_THRESHOLD);
    info.m_numIterations = (int)m_LastIterations;
}

void NxScene::reportInvalid(const char* what) const
{
    m_SDK->report(NXE_INVALID_PARAMETER, what, __FILE__, __LINE__);
}

void NxScene::setGravity(const NxVec3& gravity)
{
    if (!gravity.isFinite())
    {
        reportInvalid("NxScene::setGravity: value not finite");
        return;
    }
    m_Desc.gravity = gravity;
    // Bullet gives every body without its gravity-off flag the new gravity.
    m_Bullet->world.setGravity(ToBullet(gravity));
}

void NxScene::setTiming(NxReal maxTimestep, NxU32 maxIter, NxTimeStepMethod method)
{
    if (!NxMath_isFinite(maxTimestep) || maxTimestep <= 0 || maxIter == 0)
    {
        reportInvalid("NxScene::setTiming: invalid timing");
        return;
    }
    m_Desc.maxTimestep = maxTimestep;
    m_Desc.maxIter = maxIter;
    m_Desc.timeStepMethod = method;
}

void NxScene::getTiming(NxReal& maxTimestep, NxU32& maxIter, NxTimeStepMethod& method) const
{
    maxTimestep = m_Desc.maxTimestep;
    maxIter = m_Desc.maxIter;
    method = m_Desc.timeStepMethod;
}

NxActor* NxScene::createActor(const NxActorDesc& desc)
{
    if (!desc.isValid())
    {
        reportInvalid("NxScene::createActor: actor descriptor invalid");
        return nullptr;
    }
    for (const NxShapeDesc* shape : desc.shapes)
    {
        if (getMaterialFromIndex(shape->materialIndex) == nullptr)
        {
            reportInvalid("NxScene::createActor: shape material does not exist");
            return nullptr;
        }
    }
    NxActor* actor = m_SDK->allocate<NxActor>(*this, desc);
    if (actor == nullptr)
        return nullptr;
    m_Actors.push_back(actor);
    countActorInGroup(actor->getGroup(), 1);
    for (const NxShapeDesc* shape : desc.shapes)
        actor->createShape(*shape);
    if (actor->isDynamic() && desc.body->mass == 0 && !desc.shapes.empty())
        actor->updateMassFromShapes(desc.density > 0 ? desc.density : 1.0f, 0);
    return actor;
}

void NxScene::releaseActor(NxActor& actor)
{
    auto it = std::find(m_Actors.begin(), m_Actors.end(), &actor);
    if (it == m_Actors.end())
    {
        m_SDK->report(NXE_INVALID_OPERATION, "NxScene::releaseActor: actor does not belong to this scene", __FILE__, __LINE__);
        return;
    }
    m_Actors.erase(it);
    countActorInGroup(actor.getGroup(), -1);
    if (actor.m_QueuedBeforeStep)
        m_ActorsBeforeStep.erase(std::find(m_ActorsBeforeStep.begin(), m_ActorsBeforeStep.end(), &actor));
    forgetActorPairs(actor);
    m_SDK->deallocate(&actor);
}

NxU32 NxScene::getNbStaticShapes() const
{
    NxU32 count = 0;
    for (const NxActor* actor : m_Actors)
        if (!actor->isDynamic())
            count += actor->getNbShapes();
    return count;
}

NxU32 NxScene::getNbDynamicShapes() const
{
    NxU32 count = 0;
    for (const NxActor* actor : m_Actors)
        if (actor->isDynamic())
            count += actor->getNbShapes();
    return count;
}

NxMaterial* NxScene::createMaterial(const NxMaterialDesc& desc)
{
    if (!desc.isValid())
    {
        reportInvalid("NxScene::createMaterial: material descriptor invalid");
        return nullptr;
    }
    // The lowest free index from 1 on; index 0 is the default material.
    NxMaterialIndex index = 1;
    while (index < m_Materials.size() && m_Materials[index] != nullptr)
        ++index;
    if (index == 0xFFFF)
    {
        m_SDK->report(NXE_OUT_OF_MEMORY, "NxScene::createMaterial: no material index left", __FILE__, __LINE__);
        return nullptr;
    }
    NxMaterial* material = m_SDK->allocate<NxMaterial>(NxMaterial(*this, index));
    if (material == nullptr)
        return nullptr;
    material->m_Desc = desc;
    materialsChanged();
    if (index == m_Materials.size())
        m_Materials.push_back(material);
    else
        m_Materials[index] = material;
    return material;
}

void NxScene::releaseMaterial(NxMaterial& material)
{
    const NxMaterialIndex index = material.getMaterialIndex();
    if (index == 0 || index >= m_Materials.size() || m_Materials[index] != &material)
    {
        m_SDK->report(NXE_INVALID_OPERATION, "NxScene::releaseMaterial: not a releasable material of this scene", __FILE__, __LINE__);
        return;
    }
    m_Materials[index] = nullptr;
    materialsChanged();
    while (m_Materials.size() > 1 && m_Materials.back() == nullptr)
        m_Materials.pop_back();
    m_SDK->deallocate(&material);
}

NxMaterial* NxScene::getMaterialFromIndex(NxMaterialIndex index) const
{
    return index < m_Materials.size() ? m_Materials[index] : nullptr;
}

NxU32 NxScene::getNbMaterials() const
{
    NxU32 count = 0;
    for (const NxMaterial* material : m_Materials)
        count += material != nullptr;
    return count;
}

void NxScene::setGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2, bool enable)
{
    if (group1 >= 32 || group2 >= 32)
    {
        reportInvalid("NxScene::setGroupCollisionFlag: group out of range");
        return;
    }
    const NxU32 before1 = m_GroupCollision[group1];
    const NxU32 before2 = m_GroupCollision[group2];
    if (enable)
    {
        m_GroupCollision[group1] |= 1u << group2;
        m_GroupCollision[group2] |= 1u << group1;
    }
    else
    {
        m_GroupCollision[group1] &= ~(1u << group2);
        m_GroupCollision[group2] &= ~(1u << group1);
    }
    // Bullet asks its filter only when a pair appears: existing pairs are dropped so that the
    // broad phase finds them again under the new table.
    if (before1 != m_GroupCollision[group1] || before2 != m_GroupCollision[group2])
        dropAllPairs();
}

bool NxScene::getGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2) const
{
    if (group1 >= 32 || group2 >= 32)
        return false;
    return (m_GroupCollision[group1] >> group2) & 1u;
}

NxU32 NxScene::groupsMeeting(NxU32 mask) const
{
    NxU32 meeting = 0;
    for (; mask != 0; mask &= mask - 1)
        meeting |= m_GroupCollision[__builtin_ctz(mask)];
    return meeting;
}

void NxScene::dropAllPairs()
{
    // Every filter mask first: a pair made again asks both sides' masks.
    for (NxActor* actor : m_Actors)
        actor->applyPairFilter();
    for (NxActor* actor : m_Actors)
        actor->refreshPairs();
}

void NxScene::setActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2, NxU32 flags)
{
    if (group1 < 3 && group2 < 3)
    {
        m_ActorGroupPairs[group1][group2] = flags;
        m_ActorGroupPairs[group2][group1] = flags;
        return;
    }
    const NxU32 key = (NxU32)std::min(group1, group2) << 16 | std::max(group1, group2);
    for (auto& entry : m_ExtraActorGroupPairs)
    {
        if (entry.first == key)
        {
            entry.second = flags;
            return;
        }
    }
    m_ExtraActorGroupPairs.emplace_back(key, flags);
}

void NxScene::countActorInGroup(NxActorGroup group, int change)
{
    if (group < 3)
        m_ActorsInGroup[group] += change;
    else
        m_ActorsInOtherGroups += change;
}

void NxScene::countIterations(NxU32 count, int change)
{
    // Counts beyond the table share slot 0, which never stands for a single count.
    NxU32& tally = m_IterationTally[count < 256 ? count : 0];
    if (change > 0 && tally++ == 0)
        ++m_IterationCountsInUse;
    else if (change < 0 && --tally == 0)
        --m_IterationCountsInUse;
}

bool NxScene::mayReportContacts() const
{
    const NxU32 reportable = NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH;
    const auto reports = [&](NxU32 flags) { return (flags & NX_IGNORE_PAIR) == 0 && (flags & reportable) != 0; };
    for (int a = 0; a < 3; ++a)
        for (int b = a; b < 3; ++b)
            if (reports(m_ActorGroupPairs[a][b]) && m_ActorsInGroup[a] > 0 && m_ActorsInGroup[b] > (a == b ? 1u : 0u))
                return true;
    // Pairs with a group above 2: any such actor and any such pair that reports.
    if (m_ActorsInOtherGroups > 0)
        for (const auto& entry : m_ExtraActorGroupPairs)
            if (reports(entry.second))
                return true;
    return false;
}

NxU32 NxScene::getActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2) const
{
    if (group1 < 3 && group2 < 3)
        return m_ActorGroupPairs[group1][group2];
    const NxU32 key = (NxU32)std::min(group1, group2) << 16 | std::max(group1, group2);
    for (const auto& entry : m_ExtraActorGroupPairs)
        if (entry.first == key)
            return entry.second;
    return 0;
}

void NxScene::simulate(NxReal elapsedTime)
{
    if (!NxMath_isFinite(elapsedTime) || elapsedTime < 0)
    {
        reportInvalid("NxScene::simulate: elapsed time not finite or negative");
        return;
    }
    btDiscreteDynamicsWorld& world = m_Bullet->world;
    m_LastStepTime = elapsedTime;
    if (elapsedTime == 0)
    {
        // The velocities the contacts are reported with: before the solver resolves them.
        if (mayReportContacts())
            for (NxActor* actor : m_Actors)
                if (actor->isDynamic())
                    actor->recordPreSolverVelocity();
        // Bullet's stepSimulation(0) does nothing; the kit's zero step still detects contacts.
        {
            const SteppingScene stepping(*this);
            world.performDiscreteCollisionDetection();
        }
        m_BoundsStale = false;
        trackPairs();
        return;
    }

    // The kit's work before the step, for the actors that have some.
    for (NxActor* actor : m_ActorsBeforeStep)
        actor->beforeStep(elapsedTime);
    m_ActorsBeforeStep.clear();

    // The solver iterations are per body in the kit and per world in Bullet: the step uses the
    // largest count among the bodies that are awake, or the last step's when none is. While every
    // body Bullet moves has one count and the last step used it, the step uses it again whichever
    // are awake; otherwise one pass over the bodies finds it, which also takes the velocities
    // the contacts are reported with (before the solver resolves them).
    const bool reporting = mayReportContacts();
    NxU32 soleCount = 0;
    if (m_IterationCountsInUse == 1)
        for (NxU32 count = 1; count < 256 && soleCount == 0; ++count)
            if (m_IterationTally[count] != 0)
                soleCount = count;
    if (reporting || soleCount == 0 || soleCount != m_LastIterations)
    {
        NxU32 iterations = 0;
        for (NxActor* actor : m_Actors)
        {
            if (!actor->isDynamic())
                continue;
            if (reporting)
                actor->recordPreSolverVelocity();
            if (!actor->isSleeping() && !actor->readBodyFlag(NX_BF_KINEMATIC))
                iterations = std::max(iterations, actor->getSolverIterationCount());
        }
        if (iterations != 0)
            m_LastIterations = iterations;
    }
    world.getSolverInfo().m_numIterations = (int)m_LastIterations;

    // Exactly one step of elapsedTime: no sub-steps, no interpolation.
    {
        const SteppingScene stepping(*this);
        world.stepSimulation(elapsedTime, 0, elapsedTime);
    }

    // One pass over Bullet's objects in its own order: the kit's work after the step, and the
    // boxes of the moving ones. Queries between steps find the bodies where the step left them.
    // Brought up to date at once, not on the first query: bodies added or removed before the next
    // step must meet the same broad phase whether or not something asked in between, or a
    // replayed scene pairs its bodies in another order.
    btCollisionObjectArray& objects = world.getCollisionObjectArray();
    const bool allBoxes = world.getForceUpdateAllAabbs();
    const bool leavesKept = m_Bullet->broadphase.getVelocityPrediction() == 0;
    for (int i = 0; i < objects.size(); ++i)
    {
        btCollisionObject* object = objects[i];
        if (object->getActivationState() != ISLAND_SLEEPING)
            if (NxActor* actor = static_cast<NxActor*>(object->getUserPointer()); actor != nullptr && actor->isDynamic())
                actor->afterStep();
        if (allBoxes || object->isActive())
            RefreshBox(world, m_Bullet->broadphase, *object, leavesKept);
    }
    m_BoundsStale = false;
    trackPairs();
    ++m_StepCount;
}

void NxScene::refreshBounds() const
{
    if (!m_BoundsStale)
        return;
    m_BoundsStale = false;
    m_Bullet->world.updateAabbs();
}

bool NxScene::fetchResults(NxSimulationStatus status, bool block, NxU32* errorState)
{
    (void)status;
    (void)block;
    if (errorState != nullptr)
        *errorState = 0;
    deliverReports();
    return true;
}

void NxMaterial::loadFromDesc(const NxMaterialDesc& desc)
{
    if (!desc.isValid())
    {
        m_Scene->reportInvalid("NxMaterial::loadFromDesc: material descriptor invalid");
        return;
    }
    m_Desc = desc;
    changed();
}

void NxMaterial::setDynamicFriction(NxReal value)
{
    if (!NxMath_isFinite(value) || value < 0)
        return m_Scene->reportInvalid("NxMaterial::setDynamicFriction: value must be finite and not negative");
    m_Desc.dynamicFriction = value;
    changed();
}

void NxMaterial::setStaticFriction(NxReal value)
{
    if (!NxMath_isFinite(value) || value < 0)
        return m_Scene->reportInvalid("NxMaterial::setStaticFriction: value must be finite and not negative");
    m_Desc.staticFriction = value;
    changed();
}

void NxMaterial::setRestitution(NxReal value)
{
    if (!NxMath_isFinite(value) || value < 0 || value > 1)
        return m_Scene->reportInvalid("NxMaterial::setRestitution: value must lie in 0..1");
    m_Desc.restitution = value;
    changed();
}

void NxMaterial::setDirOfAnisotropy(const NxVec3& direction)
{
    if (!direction.isFinite())
        return m_Scene->reportInvalid("NxMaterial::setDirOfAnisotropy: direction not finite");
    m_Desc.dirOfAnisotropy = direction;
}

void NxScene::flushCaches()
{
    // Bullet keeps no per-scene caches that outlive a step; nothing to flush.
}
