#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <cmath>
#include <cstdlib>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsConversions.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"

#include "External/PhysX/NxPhysics.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"

const char* const kPhysicsInvalidParameterMessage = "Invalid parameter because it was infinity or nan.";

bool PhysicsValuesAreFinite(const float* values, int count, const Object* context)
{
    for (int i = 0; i < count; ++i)
    {
        if (!std::isfinite(values[i]))
        {
            ErrorStringObject(kPhysicsInvalidParameterMessage, context);
            return false;
        }
    }
    return true;
}

bool PhysicsVectorIsFinite(const Vector3f& value, const Object* context)
{
    const float values[3] = {value.x, value.y, value.z};
    return PhysicsValuesAreFinite(values, 3, context);
}

bool PhysicsQuaternionIsFinite(const Quaternionf& value, const Object* context)
{
    const float values[4] = {value.x, value.y, value.z, value.w};
    return PhysicsValuesAreFinite(values, 4, context);
}

// ---- Random generator -----------------------------------------------------------------------------

std::uint32_t PhysicsRandom::Next()
{
    std::uint32_t t = state[0] ^ (state[0] << 11);
    state[0] = state[1];
    state[1] = state[2];
    state[2] = state[3];
    state[3] = state[3] ^ (state[3] >> 19) ^ t ^ (t >> 8);
    return state[3];
}

PhysicsRandom& GetPhysicsRandom()
{
    static PhysicsRandom random = {{1, 0x6C078966u, 0xDD4B9AB7u, 0x5A30F8E9u}};
    return random;
}

void SeedPhysicsRandomGenerator(const std::uint32_t state[4])
{
    PhysicsRandom& random = GetPhysicsRandom();
    for (int i = 0; i < 4; ++i)
        random.state[i] = state[i];
}

// ---- Kit adapters ---------------------------------------------------------------------------------

namespace
{
    // Every kit allocation goes through the engine's memory manager under the physics label.
    class NovodexAllocator : public NxUserAllocator
    {
    public:
        void* mallocDEBUG(std::size_t size, const char* fileName, int line) override
        {
            return LabeledMalloc(size, 16, kMemPhysics, 0, fileName, line);
        }
        void* malloc(std::size_t size) override { return LabeledMalloc(size, 16, kMemPhysics, 0, __FILE__, __LINE__); }
        void* realloc(void* memory, std::size_t size) override
        {
            return LabeledRealloc(memory, size, 16, kMemPhysics, 0, __FILE__, __LINE__);
        }
        void free(void* memory) override { LabeledFree(memory, kMemPhysics); }
    };

    // Kit errors become engine errors with the kit's file and line; its debug warnings (206) are
    // dropped; assertions are logged as assertions and the kit carries on.
    class ErrorStream : public NxUserOutputStream
    {
    public:
        void reportError(NxErrorCode code, const char* message, const char* file, int line) override
        {
            if (code == NXE_DB_WARNING)
                return;
            DebugStringToFile(message, 0, file, line, LogModeError);
        }
        NxAssertResponse reportAssertViolation(const char* message, const char* file, int line) override
        {
            DebugStringToFile(message, 0, file, line, LogModeAssert);
            return NX_AR_CONTINUE;
        }
        void print(const char* message) override { LogString(message); }
    };

    // The controller library allocates from the C heap.
    class ControllerManagerAllocator : public NxUserAllocator
    {
    public:
        void* mallocDEBUG(std::size_t size, const char*, int) override { return std::malloc(size); }
        void* malloc(std::size_t size) override { return std::malloc(size); }
        void* realloc(void* memory, std::size_t size) override { return std::realloc(memory, size); }
        void free(void* memory) override { std::free(memory); }
    };

    NovodexAllocator gAllocator;
    ErrorStream gErrorStream;
    ControllerManagerAllocator* gControllerAllocator = nullptr;
    NxPhysicsSDK* gSDK = nullptr;
    NxScene* gMainScene = nullptr;
    NxScene* gDormantScene = nullptr;
    NxControllerManager* gControllerManager = nullptr;

    const UInt32 kAllLayers = 0xFFFFFFFFu;
    const Vector3f kDefaultGravity(0.0f, -9.81f, 0.0f);
    // Actor-group report flags: none, contact start and end, and every touching step as well.
    const NxU32 kActorGroupReports[3] = {0, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH,
        NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH};

    // The kit's defaults, written when there is no kit to read them from.
    const float kDefaultBounceThreshold = 2.0f;
    const float kDefaultSleepVelocity = 0.15f;
    const float kDefaultSleepAngularVelocity = 0.14f;
    const float kDefaultMaxAngularVelocity = 7.0f;

    Transform* TransformOf(Rigidbody& body) { return GetTransformOf(body); }
}

NxPhysicsSDK* PhysicsManager::GetPhysicsSDK() { return gSDK; }
NxScene* PhysicsManager::GetMainScene() { return gMainScene; }
NxScene* PhysicsManager::GetDormantScene() { return gDormantScene; }
NxControllerManager* PhysicsManager::GetControllerManager() { return gControllerManager; }

// ---- Class initialisation and clean-up ------------------------------------------------------------

void PhysicsManager::InitializeClass()
{
    RegisterFieldRename("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    CreatePhysXRaycast();

    NxPhysicsSDKDesc desc;
    desc.hwPageSize = 65536;
    desc.hwPageMax = 256;
    desc.hwConvexMax = 2048;
    desc.cookerThreadMask = 0;
    desc.flags = 0x80000000u;
    desc.gpuHeapSize = 128;
    desc.meshCacheSize = 0xFFFFFFFFu;
    gSDK = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &gAllocator, &gErrorStream, desc, nullptr);
    if (gSDK == nullptr)
    {
        ErrorString("Couldn't load physics");
        return;
    }
    if (!NxInitCooking(&gAllocator, &gErrorStream))
        ErrorString("Couldn't load physics ");
    gSDK->setParameter(NX_IMPROVED_SPRING_SOLVER, 0.0f);
    CreateScenes();
    gControllerAllocator = new ControllerManagerAllocator();
    gControllerManager = NxCreateControllerManager(gControllerAllocator);
}

void PhysicsManager::CreateScenes()
{
    if (gSDK == nullptr)
        return;
    NxSceneDesc desc;
    // The simulation runs inside the calling thread, never on a kit thread.
    desc.flags = NX_SF_DISABLE_SCENE_MUTEX;
    if (gDormantScene == nullptr)
        gDormantScene = gSDK->createScene(desc);
    gMainScene = gSDK->createScene(desc);
    if (gMainScene == nullptr)
        return;
    gMainScene->setGravity(ToNx(kDefaultGravity));
    gMainScene->setTiming(1.0f, 8, NX_TIMESTEP_VARIABLE);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            gMainScene->setActorGroupPairFlags((NxActorGroup)i, (NxActorGroup)j, kActorGroupReports[i] | kActorGroupReports[j]);
    gMainScene->setGroupCollisionFlag(3, 3, false);

    // Two spare materials (indices 1 and 2) nothing refers to; assets get 3 and above.
    NxMaterialDesc spare;
    spare.dirOfAnisotropy.set(1, 0, 0);
    gMainScene->createMaterial(spare);
    spare.flags = NX_MF_DISABLE_FRICTION;
    gMainScene->createMaterial(spare);
}

void PhysicsManager::SaveAndReleaseMaterials(std::vector<PhysicMaterialSave>* saved)
{
    std::vector<Object*> materials;
    Object::FindAllDerivedObjectPointers(ClassID(PhysicMaterial), &materials, false);
    for (Object* object : materials)
    {
        PhysicMaterial& material = *static_cast<PhysicMaterial*>(object);
        NxMaterial* kit = material.GetKitMaterial();
        if (kit == nullptr)
            continue;
        if (saved != nullptr)
        {
            PhysicMaterialSave save;
            save.material = &material;
            kit->saveToDesc(save.desc);
            saved->push_back(save);
        }
        kit->getScene().releaseMaterial(*kit);
        material.ForgetKitMaterial();
    }
}

void PhysicsManager::CleanupClass()
{
    DestroyPhysXRaycast();
    if (gSDK == nullptr)
        return;
    NxReleaseControllerManager(gControllerManager);
    gControllerManager = nullptr;
    delete gControllerAllocator;
    gControllerAllocator = nullptr;
    SaveAndReleaseMaterials(nullptr);
    if (gMainScene != nullptr)
        gSDK->releaseScene(*gMainScene);
    if (gDormantScene != nullptr)
        gSDK->releaseScene(*gDormantScene);
    gMainScene = gDormantScene = nullptr;
    NxFoundationSDK& foundation = gSDK->getFoundationSDK();
    gSDK->release();
    gSDK = nullptr;
    foundation.release();
    NxCloseCooking();
}

// ---- The manager object ---------------------------------------------------------------------------

PhysicsManager::PhysicsManager(MemLabelId label)
    : GlobalGameManager(label)
    , m_Gravity(kDefaultGravity)
    , m_RaycastsHitTriggers(true)
    , m_AcceptExternalTransformChanges(true)
    , m_ResolvedDefaultMaterial(nullptr)
    , m_SolverIterationCount(6)
    , m_SmoothedFrameTime(0)
    , m_HasSmoothedFrameTime(false)
    , m_LayerCollisionMatrix(kLayerCount, kAllLayers)
    , m_TriggerMessage(nullptr)
    , m_ContactMessage(nullptr)
    , m_BrokenJointMessage(nullptr)
{
    if (gSDK == nullptr)
        return;
    gSDK->setParameter(NX_SKIN_WIDTH, 0.01f);
    gSDK->setParameter(NX_CONTINUOUS_CD, 1.0f);
    gSDK->setParameter(NX_CCD_EPSILON, 0.01f);
    ApplyDefaultMaterial();
    InstallReportObjects();
    FindAllDerivedClasses(ClassID(Collider), &m_ColliderClasses, true);
}

void PhysicsManager::InstallReportObjects()
{
    if (gMainScene == nullptr)
        return;
    ReleaseReportObjects();
    m_TriggerMessage = new TriggerMessage(m_Records);
    m_ContactMessage = new ContactMessage(m_Records);
    m_BrokenJointMessage = new BrokenJointMessage(m_Records);
    gMainScene->setUserTriggerReport(m_TriggerMessage);
    gMainScene->setUserContactReport(m_ContactMessage);
    gMainScene->setUserNotify(m_BrokenJointMessage);
}

void PhysicsManager::ReleaseReportObjects()
{
    if (gMainScene != nullptr)
    {
        if (gMainScene->getUserTriggerReport() == m_TriggerMessage)
            gMainScene->setUserTriggerReport(nullptr);
        if (gMainScene->getUserContactReport() == m_ContactMessage)
            gMainScene->setUserContactReport(nullptr);
        if (gMainScene->getUserNotify() == m_BrokenJointMessage)
            gMainScene->setUserNotify(nullptr);
    }
    delete m_TriggerMessage;
    delete m_ContactMessage;
    delete m_BrokenJointMessage;
    m_TriggerMessage = nullptr;
    m_ContactMessage = nullptr;
    m_BrokenJointMessage = nullptr;
}

void PhysicsManager::DispatchMessages() { DispatchPhysicsMessages(m_Records); }

PhysicsManager::~PhysicsManager()
{
    ReleaseReportObjects();
    // Bodies and records outlive the manager only in teardown; unlink so nothing points here.
    for (PhysicsList& list : m_DepthLists)
        while (!list.empty())
            list.head.next->Unlink();
    while (!m_InterpolationList.empty())
        m_InterpolationList.head.next->Unlink();
}

void PhysicsManager::Reset()
{
    Super::Reset();
    if (gSDK == nullptr)
        return;
    m_Gravity = kDefaultGravity;
    m_LayerCollisionMatrix.assign(kLayerCount, kAllLayers);
    m_SolverIterationCount = 6;
    gSDK->setParameter(NX_SKIN_WIDTH, 0.01f);
}

void PhysicsManager::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    if (gSDK == nullptr || gMainScene == nullptr)
        return;
    gMainScene->setGravity(ToNx(m_Gravity));
    ApplyLayerCollisionMatrix();
    if (GetManagerFromContext(ManagerContext::kPhysicsManager) == this)
        ApplyDefaultMaterial();
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    if (!PhysicsVectorIsFinite(gravity, this))
        return;
    m_Gravity = gravity;
    if (gMainScene != nullptr)
        gMainScene->setGravity(ToNx(gravity));
}

void PhysicsManager::SetSolverIterationCount(int count)
{
    m_SolverIterationCount = count < kMinSolverIterations ? kMinSolverIterations
                           : count > kMaxSolverIterations ? kMaxSolverIterations : count;
}

bool PhysicsManager::GetLayerCollision(int a, int b) const
{
    if ((unsigned)a >= kLayerCount || (unsigned)b >= kLayerCount)
        return false;
    const int low = a < b ? a : b;
    const int high = a < b ? b : a;
    return (m_LayerCollisionMatrix[low] >> high) & 1u;
}

void PhysicsManager::ApplyLayerCollisionMatrix()
{
    if (gMainScene == nullptr)
        return;
    // Only the upper triangle is read: bit j of word i decides for i <= j.
    for (int i = 0; i < kLayerCount; ++i)
        for (int j = i; j < kLayerCount; ++j)
            gMainScene->setGroupCollisionFlag((NxCollisionGroup)i, (NxCollisionGroup)j, GetLayerCollision(i, j));
}

void PhysicsManager::ApplyDefaultMaterial()
{
    if (gMainScene == nullptr)
        return;
    NxMaterial* kitDefault = gMainScene->getMaterialFromIndex(0);
    m_ResolvedDefaultMaterial = m_DefaultMaterial.GetObject();
    if (m_ResolvedDefaultMaterial != nullptr)
    {
        if (m_ResolvedDefaultMaterial->GetMaterialIndex() >= 0)
        {
            NxMaterialDesc desc;
            m_ResolvedDefaultMaterial->GetKitMaterial()->saveToDesc(desc);
            kitDefault->loadFromDesc(desc);
        }
        return;
    }
    NxMaterialDesc desc;
    desc.dynamicFriction = 0.6f;
    desc.staticFriction = 0.6f;
    desc.restitution = 0;
    desc.dynamicFrictionV = 0;
    desc.staticFrictionV = 0;
    desc.dirOfAnisotropy.set(1, 0, 0);
    desc.flags = 0;
    desc.frictionCombineMode = NX_CM_AVERAGE;
    desc.restitutionCombineMode = NX_CM_AVERAGE;
    kitDefault->loadFromDesc(desc);
}

void PhysicsManager::SetColliderTransformMessages(bool enabled)
{
    if (MessageHandler* handler = GetMessageHandlerPtr())
        for (SInt32 classID : m_ColliderClasses)
            handler->SetMessageHandled(classID, kTransformChanged.messageID, enabled);
    m_AcceptExternalTransformChanges = enabled;
}

void PhysicsManager::AddToDepthList(Rigidbody& body)
{
    Transform* transform = TransformOf(body);
    int depth = transform != nullptr ? transform->GetDepth() : 0;
    if (depth >= kDepthListCount - 1)
    {
        ErrorStringObject("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange", &body);
        depth = kDepthListCount - 1;
    }
    body.GetDepthListNode().owner = &body;
    body.GetDepthListNode().InsertBefore(m_DepthLists[depth].head);
    body.SetWriteBackTransform(transform);
}

// ---- The frame ------------------------------------------------------------------------------------

void PhysicsManager::FixedUpdate()
{
    if (gSDK == nullptr || gMainScene == nullptr)
        return;
    TimeManager* time = GetTimeManager();
    const float dt = time != nullptr ? time->GetFixedDeltaTime() : 0.02f;

    // 1. The pose before the step, for interpolation.
    for (PhysicsListNode* node = m_InterpolationList.head.next; node != &m_InterpolationList.head; node = node->next)
    {
        RigidbodyInterpolationRecord& record = *static_cast<RigidbodyInterpolationRecord*>(node->owner);
        record.teleported = 0;
        if (record.body->GetInterpolation() == 1)
        {
            NxActor* actor = record.body->GetActor();
            record.position = FromNx(actor->getGlobalPosition());
            record.rotation = FromNx(actor->getGlobalOrientationQuat());
        }
    }

    // 2.-3. Simulate the main scene.
    if (gDormantScene != nullptr)
        gDormantScene->flushCaches();
    gMainScene->simulate(dt);
    gMainScene->flushStream();
    gMainScene->fetchResults(NX_RIGID_BODY_FINISHED, true);

    // 4.-6. Write the awake bodies back, parents first.
    SetColliderTransformMessages(false);
    WriteBackBodies();
    SetColliderTransformMessages(true);
    // 7. The step's contact, trigger and joint-break messages.
    DispatchMessages();
}

void PhysicsManager::WriteBackBodies()
{
    for (PhysicsList& list : m_DepthLists)
    {
        for (PhysicsListNode* node = list.head.next; node != &list.head;)
        {
            // A transform change may unlink this body (a script's reaction); read next first.
            PhysicsListNode* next = node->next;
            if (next != &list.head)
            {
                // The next body's actor and transform are on their way while this one is written.
                const Rigidbody& upcoming = *static_cast<const Rigidbody*>(next->owner);
                __builtin_prefetch(upcoming.GetActor());
                __builtin_prefetch(upcoming.GetWriteBackTransform());
            }
            Rigidbody& body = *static_cast<Rigidbody*>(node->owner);
            NxActor* actor = body.GetActor();
            if (actor != nullptr && !actor->isSleeping() && !body.IsTransformDriven())
            {
                if (Transform* transform = body.GetWriteBackTransform())
                {
                    NxVec3 position;
                    NxQuat rotation;
                    actor->getGlobalPositionAndOrientation(position, rotation);
                    transform->SetPositionAndRotationForPhysics(FromNx(position), FromNx(rotation));
                }
            }
            node = next;
        }
    }
}

void PhysicsManager::BeginFixedSteps()
{
    if (gSDK == nullptr)
        return;
    for (PhysicsListNode* node = m_InterpolationList.head.next; node != &m_InterpolationList.head; node = node->next)
    {
        RigidbodyInterpolationRecord& record = *static_cast<RigidbodyInterpolationRecord*>(node->owner);
        NxActor* actor = record.body->GetActor();
        if (actor == nullptr || actor->isSleeping())
            continue;
        if (Transform* transform = TransformOf(*record.body))
        {
            transform->SetPositionAndRotationSilently(FromNx(actor->getGlobalPosition()), FromNx(actor->getGlobalOrientationQuat()));
            transform->InvalidateWorldMatrices();
        }
    }
}

void PhysicsManager::InterpolateBodies()
{
    if (gSDK == nullptr)
        return;
    TimeManager* time = GetTimeManager();
    if (time == nullptr)
        return;
    MessageHandler* handler = GetMessageHandlerPtr();
    SetColliderTransformMessages(false);
    if (handler != nullptr)
        handler->SetMessageHandled(ClassID(Rigidbody), kTransformChanged.messageID, false);

    const float dt = (float)time->GetDynamicTime().m_CurFrameTime - (float)time->GetFixedTime().m_CurFrameTime;
    float t = dt / time->GetFixedDeltaTime();
    t = t < 0 ? 0 : (t > 1 ? 1 : t);

    for (PhysicsListNode* node = m_InterpolationList.head.next; node != &m_InterpolationList.head; node = node->next)
    {
        RigidbodyInterpolationRecord& record = *static_cast<RigidbodyInterpolationRecord*>(node->owner);
        Rigidbody& body = *record.body;
        NxActor* actor = body.GetActor();
        if (record.teleported || actor == nullptr || actor->isSleeping())
            continue;
        Transform* transform = TransformOf(body);
        if (transform == nullptr)
            continue;
        const Vector3f current = FromNx(actor->getGlobalPosition());
        const Quaternionf currentRotation = FromNx(actor->getGlobalOrientationQuat());
        if (body.GetInterpolation() == 1)
        {
            const Vector3f position = record.position * (1.0f - t) + current * t;
            transform->SetPositionAndRotationForPhysics(position, Slerp(record.rotation, currentRotation, t));
        }
        else if (body.GetInterpolation() == 2)
        {
            const Vector3f position = current + FromNx(actor->getLinearVelocity()) * dt;
            const Vector3f omega = FromNx(actor->getAngularVelocity());
            const float w = Magnitude(omega);
            Quaternionf q = Quaternionf::identity();
            if (w > 1e-5f)
            {
                const float h = w * dt * 0.5f;
                const float s = std::sin(h) / w;
                const Quaternionf candidate(omega.x * s, omega.y * s, omega.z * s, std::cos(h));
                const float length = Magnitude(candidate);
                if (length >= 1e-5f)
                    q = candidate / length;
            }
            transform->SetPositionAndRotationForPhysics(position, q * currentRotation);
        }
    }

    SetColliderTransformMessages(true);
    if (handler != nullptr)
        handler->SetMessageHandled(ClassID(Rigidbody), kTransformChanged.messageID, true);
}

void PhysicsManager::SimulateZeroTime()
{
    if (gSDK == nullptr || gMainScene == nullptr)
        return;
    gMainScene->simulate(0);
    gMainScene->flushCaches();
    gMainScene->flushStream();
    gMainScene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    DispatchMessages();
}

void PhysicsManager::SimulateClothScenes()
{
    TimeManager* time = GetTimeManager();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (!m_HasSmoothedFrameTime)
    {
        m_SmoothedFrameTime = delta;
        m_HasSmoothedFrameTime = true;
    }
    else
    {
        m_SmoothedFrameTime = 0.99f * m_SmoothedFrameTime + 0.01f * delta;
    }
}

void PhysicsManager::ResetSceneIfEmpty()
{
    if (gSDK == nullptr || gMainScene == nullptr)
        return;
    if (gMainScene->getNbActors() != 0 || gMainScene->getNbStaticShapes() != 0 || gMainScene->getNbJoints() != 0)
        return;
    std::vector<PhysicMaterialSave> saved;
    SaveAndReleaseMaterials(&saved);
    ReleaseReportObjects();
    gSDK->releaseScene(*gMainScene);
    gMainScene = nullptr;
    CreateScenes();
    InstallReportObjects();
    for (const PhysicMaterialSave& save : saved)
        save.material->RestoreKitMaterial(save.desc);
    AwakeAfterLoad(kDefaultAwakeFromLoad);
}

// ---- Stored form ----------------------------------------------------------------------------------

template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity", kDebugOnlyField);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", kDebugOnlyField);

    float bounceThreshold = gSDK ? -gSDK->getParameter(NX_BOUNCE_THRESHOLD) : kDefaultBounceThreshold;
    float sleepVelocity = gSDK ? std::sqrt(gSDK->getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED)) : kDefaultSleepVelocity;
    float sleepAngularVelocity =
        gSDK ? std::sqrt(gSDK->getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED)) : kDefaultSleepAngularVelocity;
    float maxAngularVelocity = gSDK ? gSDK->getParameter(NX_MAX_ANGULAR_VELOCITY) : kDefaultMaxAngularVelocity;
    float skinWidth = gSDK ? gSDK->getParameter(NX_SKIN_WIDTH) : 1.0f;
    transfer.Transfer(bounceThreshold, "m_BounceThreshold");
    transfer.Transfer(sleepVelocity, "m_SleepVelocity");
    transfer.Transfer(sleepAngularVelocity, "m_SleepAngularVelocity");
    transfer.Transfer(maxAngularVelocity, "m_MaxAngularVelocity");
    transfer.Transfer(skinWidth, "m_MinPenetrationForPenalty");
    transfer.Transfer(m_SolverIterationCount, "m_SolverIterationCount");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");

    if constexpr (TransferFunction::IsReading())
    {
        // The kit refuses what it cannot hold (non-finite or out of range) and keeps its value.
        if (gSDK != nullptr)
        {
            gSDK->setParameter(NX_BOUNCE_THRESHOLD, -bounceThreshold);
            gSDK->setParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED, sleepVelocity * sleepVelocity);
            gSDK->setParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED, sleepAngularVelocity * sleepAngularVelocity);
            gSDK->setParameter(NX_MAX_ANGULAR_VELOCITY, maxAngularVelocity);
            gSDK->setParameter(NX_SKIN_WIDTH, skinWidth);
        }
        SetSolverIterationCount(m_SolverIterationCount);
        if (!std::isfinite(m_Gravity.x) || !std::isfinite(m_Gravity.y) || !std::isfinite(m_Gravity.z))
        {
            ErrorStringObject(kPhysicsInvalidParameterMessage, this);
            m_Gravity = kDefaultGravity;
        }
        // A stored matrix of another length (damaged data) is completed with "collide".
        m_LayerCollisionMatrix.resize(kLayerCount, kAllLayers);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

Object* PhysicsManager::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<PhysicsManager>(label);
}

void PhysicsManager::RegisterClassRecord()
{
    if (ClassIDToClassRecord(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClassRecord();
    RegisterClassWithBases(ClassID(PhysicsManager), sizeof(PhysicsManager), &PhysicsManager::CreateInstance);
}

void RegisterClass_PhysicsManager()
{
    RegisterClassCallbacks(ClassID(PhysicsManager), &PhysicsManager::RegisterClassRecord, &PhysicsManager::InitializeClass,
        nullptr, &PhysicsManager::CleanupClass);
}
ORVEL_CLASS_REGISTRATION(PhysicsManager);

namespace
{
    // A replacing level change seeds the physics code's generator anew.
    const bool gLevelRandomGeneratorRegistered = RegisterLevelRandomGenerator(kLevelRandomPhysics, &SeedPhysicsRandomGenerator);
}
