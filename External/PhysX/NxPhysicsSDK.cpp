// The SDK object, its parameters, the descriptors' checks, CCD skeletons, cooking and the value
// types' out-of-line operations.

#include "External/PhysX/NxBullet.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
    // At most one SDK object exists at a time. NxCreatePhysicsSDK sets this pointer as its last
    // step and refuses a second creation while it is set; NxPhysicsSDK::release clears it, so a
    // new SDK can be created afterwards.
    NxPhysicsSDK* gSDK = nullptr;
    // Static storage, so it outlives each SDK object. The allocator, stream and reference count
    // are overwritten on every successful pass through the checks in NxCreatePhysicsSDK.
    NxFoundationSDK gFoundation;
    // Forces NxCreatePhysicsSDK to fail before any other check; gCookingStartFails does the same
    // for NxInitCooking. Both keep their value until NxSetStartFailureForTesting is called again.
    bool gSDKStartFails = false;
    bool gCookingStartFails = false;
    bool gCookingInitialized = false;
    NxUserOutputStream* gCookingStream = nullptr;

    // Used when the engine hands no allocator.
    class MallocAllocator : public NxUserAllocator
    {
    public:
        // The file and line arguments are dropped, so debug allocations come from the same heap as
        // the others and can be released with the same free.
        void* mallocDEBUG(std::size_t size, const char*, int) override { return std::malloc(size); }
        void* malloc(std::size_t size) override { return std::malloc(size); }
        void* realloc(void* memory, std::size_t size) override { return std::realloc(memory, size); }
        void free(void* memory) override { std::free(memory); }
    };
    MallocAllocator gMallocAllocator;

    // The kit's defaults for the parameters the engine reads back.
    void SetDefaultParameters(NxReal* p)
    {
        p[NX_PENALTY_FORCE] = 0.6f;
        p[NX_SKIN_WIDTH] = 0.025f;
        // Stored as squares, so 0.15 becomes 0.0225 and the angular 0.14 becomes 0.0196. A caller
        // who changes these through setParameter must pass a squared speed too.
        p[NX_DEFAULT_SLEEP_LIN_VEL_SQUARED] = 0.15f * 0.15f;
        p[NX_DEFAULT_SLEEP_ANG_VEL_SQUARED] = 0.14f * 0.14f;
        // Kept negative, as setParameter demands. The sign is flipped when the value reaches
        // Bullet, so -2 becomes a restitution velocity threshold of 2.
        p[NX_BOUNCE_THRESHOLD] = -2.0f;
        p[NX_DYN_FRICT_SCALING] = 1.0f;
        p[NX_STA_FRICT_SCALING] = 1.0f;
        p[NX_MAX_ANGULAR_VELOCITY] = 7.0f;
        p[NX_CONTINUOUS_CD] = 0.0f;
        p[NX_CCD_EPSILON] = 0.01f;
        p[NX_IMPROVED_SPRING_SOLVER] = 1.0f;
    }
}

void NxSetStartFailureForTesting(bool sdkFails, bool cookingFails)
{
    gSDKStartFails = sdkFails;
    gCookingStartFails = cookingFails;
}

NxPhysicsSDK* NxCreatePhysicsSDK(NxU32 sdkVersion, NxUserAllocator* allocator, NxUserOutputStream* outputStream,
    const NxPhysicsSDKDesc& desc, NxSDKCreateError* errorCode)
{
    // The checks run in a fixed order and the first failure wins: a wrong version together with a
    // bad descriptor reports NXCE_WRONG_VERSION. None of them touches global state, so a refused
    // call leaves a running SDK as it was.
    NxSDKCreateError error = NXCE_NO_ERROR;
    if (gSDKStartFails)
        error = NXCE_PHYSX_NOT_FOUND;
    else if (sdkVersion != NX_PHYSICS_SDK_VERSION)
        error = NXCE_WRONG_VERSION;
    else if (!desc.isValid())
        error = NXCE_DESCRIPTOR_INVALID;
    else if (gSDK != nullptr)
        error = NXCE_IN_USE_ERROR;
    // Written on success as well, so the caller can read NXCE_NO_ERROR without initialising the
    // variable first.
    if (errorCode != nullptr)
        *errorCode = error;
    if (error != NXCE_NO_ERROR)
        return nullptr;

    // The foundation must be filled in before the next allocation, which already goes through its
    // allocator. The caller keeps ownership of the allocator and stream, and both must outlive the
    // SDK.
    gFoundation.m_Allocator = allocator != nullptr ? allocator : &gMallocAllocator;
    gFoundation.m_Stream = outputStream;
    gFoundation.m_References = 1;
    void* memory = gFoundation.m_Allocator->malloc(sizeof(NxPhysicsSDK));
    // gSDK is still null here, so a later call may try again. The error code set to NXCE_NO_ERROR
    // above has to be overwritten.
    if (memory == nullptr)
    {
        if (errorCode != nullptr)
            *errorCode = NXCE_RESET_ERROR;
        return nullptr;
    }
    // Placement new, because the memory comes from the user's allocator. The matching teardown is
    // the explicit destructor call and free in release; a plain delete would hand the memory to
    // the wrong heap.
    NxPhysicsSDK* sdk = new (memory) NxPhysicsSDK();
    // report reads the stream through this pointer, so it has to be set before any method that can
    // report an error is called.
    sdk->m_Foundation = &gFoundation;
    SetDefaultParameters(sdk->m_Parameters);
    NxInstallBulletCallbacks();
    gSDK = sdk;
    return sdk;
}

NxPhysicsSDK* NxGetPhysicsSDK() { return gSDK; }

// Only lowers the count, stopping at zero. Nothing is freed, since the foundation is a static
// object.
void NxFoundationSDK::release()
{
    if (m_References > 0)
        --m_References;
}

void NxPhysicsSDK::release()
{
    // releaseScene removes the scene from m_Scenes, which is what ends this loop. Scenes go newest
    // first, while the SDK and its allocator are still alive.
    while (!m_Scenes.empty())
        releaseScene(*m_Scenes.back());
    // Fetched before the destructor runs, because the members that lead to the allocator can't be
    // read afterwards.
    NxUserAllocator& allocator = getAllocator();
    if (gSDK == this)
        gSDK = nullptr;
    this->~NxPhysicsSDK();
    allocator.free(this);
}

void NxPhysicsSDK::report(NxErrorCode code, const char* message, const char* file, int line) const
{
    // Without a stream the message is dropped silently; callers still learn of the failure from
    // the return value where there is one.
    if (NxUserOutputStream* stream = m_Foundation->m_Stream)
        stream->reportError(code, message, file, line);
}

bool NxPhysicsSDK::setParameter(NxParameter parameter, NxReal value)
{
    // The unsigned cast turns a negative enum value into a huge one, so a single comparison covers
    // both ends of the array. The finite check must come first too: NaN would pass the sign tests
    // below, as every ordered comparison with it is false.
    if ((unsigned)parameter >= (unsigned)NX_PARAMS_NUM_VALUES || !NxMath_isFinite(value))
    {
        report(NXE_INVALID_PARAMETER, "NxPhysicsSDK::setParameter: unknown parameter or value not finite", __FILE__, __LINE__);
        return false;
    }
    if ((parameter == NX_SKIN_WIDTH || parameter == NX_DEFAULT_SLEEP_LIN_VEL_SQUARED ||
        parameter == NX_DEFAULT_SLEEP_ANG_VEL_SQUARED || parameter == NX_MAX_ANGULAR_VELOCITY) && value < 0)
    {
        report(NXE_INVALID_PARAMETER, "NxPhysicsSDK::setParameter: value must not be negative", __FILE__, __LINE__);
        return false;
    }
    if (parameter == NX_BOUNCE_THRESHOLD && value > 0)
    {
        report(NXE_INVALID_PARAMETER, "NxPhysicsSDK::setParameter: the bounce threshold is a negative velocity", __FILE__, __LINE__);
        return false;
    }
    // Stored before the scenes are visited, because the loop reads the new value back from
    // m_Parameters. Rejected values return earlier and leave both the array and the scenes
    // unchanged.
    m_Parameters[parameter] = value;
    // Scene-wide values follow at once: solver slop and restitution threshold, the bodies'
    // default thresholds and angular speed limits.
    for (NxScene* scene : m_Scenes)
    {
        NxSceneBullet& bullet = *scene->getBullet();
        btContactSolverInfo& info = bullet.world.getSolverInfo();
        info.m_linearSlop = m_Parameters[NX_SKIN_WIDTH];
        info.m_restitutionVelocityThreshold = -m_Parameters[NX_BOUNCE_THRESHOLD];
        // These parameters also affect state held per actor, so every actor is visited. Other
        // parameters skip that walk, whose cost grows with the number of actors.
        if (parameter == NX_DEFAULT_SLEEP_LIN_VEL_SQUARED || parameter == NX_DEFAULT_SLEEP_ANG_VEL_SQUARED ||
            parameter == NX_CONTINUOUS_CD)
        {
            for (NxU32 i = 0; i < scene->getNbActors(); ++i)
            {
                NxActor* actor = scene->getActors()[i];
                // Re-reading the thresholds and CCD settings takes effect through the setters.
                actor->setSleepLinearVelocity(actor->getSleepLinearVelocity());
                actor->setSleepAngularVelocity(actor->getSleepAngularVelocity());
                actor->shapesChanged();
            }
        }
    }
    return true;
}

NxReal NxPhysicsSDK::getParameter(NxParameter parameter) const
{
    // An unknown parameter gives 0 without a report, so 0 can't be told apart from a parameter
    // that is really zero.
    return (unsigned)parameter < (unsigned)NX_PARAMS_NUM_VALUES ? m_Parameters[parameter] : 0.0f;
}

NxScene* NxPhysicsSDK::createScene(const NxSceneDesc& desc)
{
    if (!desc.isValid())
    {
        report(NXE_INVALID_PARAMETER, "NxPhysicsSDK::createScene: scene descriptor invalid", __FILE__, __LINE__);
        return nullptr;
    }
    NxScene* scene = allocate<NxScene>(*this, desc);
    // A failed allocation is not added, so m_Scenes never holds a null from here and setParameter
    // can dereference its entries unchecked.
    if (scene != nullptr)
        m_Scenes.push_back(scene);
    return scene;
}

void NxPhysicsSDK::releaseScene(NxScene& scene)
{
    for (size_t i = 0; i < m_Scenes.size(); ++i)
    {
        if (m_Scenes[i] == &scene)
        {
            // Unlinked before it is destroyed, so the list does not point at a dying scene. The
            // loop returns at once, since the erase has shifted the remaining entries.
            m_Scenes.erase(m_Scenes.begin() + i);
            deallocate(&scene);
            return;
        }
    }
    report(NXE_INVALID_OPERATION, "NxPhysicsSDK::releaseScene: scene does not belong to this SDK", __FILE__, __LINE__);
}

bool NxSimpleTriangleMesh::isValid() const
{
    // Twelve bytes is three floats or three 32-bit indices, the least createCCDSkeleton reads per
    // element. Larger strides are fine for interleaved data; tightly packed 16-bit triangles, with
    // a stride of 6, are refused.
    return numVertices >= 3 && numTriangles >= 1 && points != nullptr && triangles != nullptr &&
        pointStrideBytes >= 12 && triangleStrideBytes >= 12;
}

NxCCDSkeleton* NxPhysicsSDK::createCCDSkeleton(const NxSimpleTriangleMesh& mesh)
{
    if (!mesh.isValid())
    {
        report(NXE_INVALID_PARAMETER, "NxPhysicsSDK::createCCDSkeleton: mesh invalid", __FILE__, __LINE__);
        return nullptr;
    }
    NxCCDSkeleton* skeleton = allocate<NxCCDSkeleton>();
    if (skeleton == nullptr)
        return nullptr;
    const unsigned char* points = static_cast<const unsigned char*>(mesh.points);
    for (NxU32 i = 0; i < mesh.numVertices; ++i)
    {
        float xyz[3];
        // The stride is in bytes, so with a stride of 16 vertex 2 starts at byte 32. Copying with
        // memcpy also works when the caller's data is not aligned for floats.
        std::memcpy(xyz, points + i * mesh.pointStrideBytes, sizeof(xyz));
        const NxVec3 v(xyz[0], xyz[1], xyz[2]);
        if (!v.isFinite())
        {
            deallocate(skeleton);
            report(NXE_INVALID_PARAMETER, "NxPhysicsSDK::createCCDSkeleton: vertex not finite", __FILE__, __LINE__);
            return nullptr;
        }
        skeleton->m_Vertices.push_back(v);
        // Grows to the distance of the farthest vertex from the local origin, not from the mesh's
        // centre. A vertex at (3, 4, 0) raises a smaller radius to 5.
        skeleton->m_Radius = std::fmax(skeleton->m_Radius, v.magnitude());
    }
    const unsigned char* triangles = static_cast<const unsigned char*>(mesh.triangles);
    for (NxU32 i = 0; i < mesh.numTriangles; ++i)
    {
        NxU32 index[3];
        std::memcpy(index, triangles + i * mesh.triangleStrideBytes, sizeof(index));
        for (NxU32 corner : index)
        {
            // With 8 vertices the valid indices are 0 to 7. One bad corner discards the whole
            // skeleton, so a returned skeleton's indices always refer to its own vertices.
            if (corner >= mesh.numVertices)
            {
                deallocate(skeleton);
                report(NXE_INVALID_PARAMETER, "NxPhysicsSDK::createCCDSkeleton: index out of range", __FILE__, __LINE__);
                return nullptr;
            }
            skeleton->m_Indices.push_back(corner);
        }
    }
    // Counted only once the skeleton is complete, which is why the failure paths above deallocate
    // without lowering the count.
    ++m_SkeletonCount;
    return skeleton;
}

void NxPhysicsSDK::addSkeletonReference(NxCCDSkeleton* skeleton, int delta)
{
    // Null is accepted, so callers need not test whether a skeleton is set. Positive and negative
    // deltas must balance, because releaseCCDSkeleton refuses while the count is above zero.
    if (skeleton != nullptr)
        skeleton->m_References += delta;
}

void NxPhysicsSDK::releaseCCDSkeleton(NxCCDSkeleton& skeleton)
{
    // The refused skeleton stays alive and is not queued for later; the caller must release it
    // again once the references are gone.
    if (skeleton.m_References > 0)
    {
        report(NXE_INVALID_OPERATION, "NxPhysicsSDK::releaseCCDSkeleton: skeleton still used by a shape", __FILE__, __LINE__);
        return;
    }
    if (m_SkeletonCount > 0)
        --m_SkeletonCount;
    deallocate(&skeleton);
}

bool NxInitCooking(NxUserAllocator*, NxUserOutputStream* outputStream)
{
    // A failure returns before anything is changed, so cooking that was already initialised stays
    // so, with its earlier stream.
    if (gCookingStartFails)
        return false;
    gCookingInitialized = true;
    gCookingStream = outputStream;
    return true;
}

void NxCloseCooking()
{
    gCookingInitialized = false;
    gCookingStream = nullptr;
}

NxUserOutputStream* NxGetCookingOutputStream() { return gCookingStream; }
bool NxIsCookingInitialized() { return gCookingInitialized; }

NxControllerManager* NxCreateControllerManager(NxUserAllocator* allocator)
{
    // There is no fallback to malloc here, unlike in NxCreatePhysicsSDK: without an allocator no
    // manager is created.
    if (allocator == nullptr)
        return nullptr;
    void* memory = allocator->malloc(sizeof(NxControllerManager));
    if (memory == nullptr)
        return nullptr;
    NxControllerManager* manager = new (memory) NxControllerManager();
    // Remembered so that NxReleaseControllerManager can return the memory to the allocator it came
    // from, which must therefore outlive the manager.
    manager->m_Allocator = allocator;
    return manager;
}

void NxReleaseControllerManager(NxControllerManager* manager)
{
    if (manager == nullptr)
        return;
    // Read out before the destructor ends the manager's lifetime; the free below still needs it.
    NxUserAllocator* allocator = manager->m_Allocator;
    manager->~NxControllerManager();
    allocator->free(manager);
}

// ---- Descriptors --------------------------------------------------------------------------------

bool NxMaterialDesc::isValid() const
{
    // Friction has no upper limit, but restitution must lie between 0 and 1. The casts on the
    // combine modes reject negative enum values along with those that are too large.
    return NxMath_isFinite(dynamicFriction) && dynamicFriction >= 0 && NxMath_isFinite(staticFriction) &&
        staticFriction >= 0 && NxMath_isFinite(restitution) && restitution >= 0 && restitution <= 1 &&
        NxMath_isFinite(dynamicFrictionV) && dynamicFrictionV >= 0 && NxMath_isFinite(staticFrictionV) &&
        staticFrictionV >= 0 && dirOfAnisotropy.isFinite() && (unsigned)frictionCombineMode < NX_CM_N_VALUES &&
        (unsigned)restitutionCombineMode < NX_CM_N_VALUES;
}

bool NxShapeDesc::isValid() const
{
    if (!localPose.isFinite() || group >= 32)
        return false;
    // Exactly -1 is let through as a special value; otherwise the width must be finite and not
    // negative. So -1 and 0 pass while -0.5 fails.
    if (!(skinWidth == -1.0f || (NxMath_isFinite(skinWidth) && skinWidth >= 0)))
        return false;
    return true;
}

bool NxBoxShapeDesc::isValid() const
{
    // The base check covers pose, group and skin width. Zero extents pass, so a flat box counts as
    // valid; the sphere and capsule checks likewise allow zero sizes.
    return NxShapeDesc::isValid() && dimensions.isFinite() && dimensions.x >= 0 && dimensions.y >= 0 && dimensions.z >= 0;
}

bool NxSphereShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && NxMath_isFinite(radius) && radius >= 0;
}

bool NxCapsuleShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && NxMath_isFinite(radius) && radius >= 0 && NxMath_isFinite(height) && height >= 0;
}

bool NxBodyDesc::isValid() const
{
    if (!massLocalPose.isFinite() || !massSpaceInertia.isFinite() || !linearVelocity.isFinite() ||
        !angularVelocity.isFinite())
        return false;
    if (!NxMath_isFinite(mass) || mass < 0 || !NxMath_isFinite(wakeUpCounter) || wakeUpCounter < 0)
        return false;
    if (!NxMath_isFinite(linearDamping) || linearDamping < 0 || !NxMath_isFinite(angularDamping) || angularDamping < 0)
        return false;
    // These are only required to be finite: negative values pass, unlike for mass, damping and the
    // wake-up counter above.
    if (!NxMath_isFinite(maxAngularVelocity) || !NxMath_isFinite(sleepLinearVelocity) ||
        !NxMath_isFinite(sleepAngularVelocity) || !NxMath_isFinite(CCDMotionThreshold))
        return false;
    if (massSpaceInertia.x < 0 || massSpaceInertia.y < 0 || massSpaceInertia.z < 0)
        return false;
    return solverIterationCount >= 1 && solverIterationCount <= 255;
}

bool NxActorDesc::isValid() const
{
    if (!globalPose.isFinite() || !NxMath_isFinite(density) || density < 0)
        return false;
    // The body is optional, but a bad one invalidates the whole actor. The same goes for a null or
    // invalid entry among the shapes.
    if (body != nullptr && !body->isValid())
        return false;
    for (const NxShapeDesc* shape : shapes)
        if (shape == nullptr || !shape->isValid())
            return false;
    // A static actor needs a shape; a body without shapes needs its mass and inertia.
    if (body == nullptr && shapes.empty())
        return false;
    return true;
}

// ---- Value types --------------------------------------------------------------------------------

void NxMat33::fromQuat(const NxQuat& q)
{
    // Expects a unit quaternion, as nothing is normalised here. For a quarter turn about z, with z
    // = w = 0.7071, the first row becomes (0, -1, 0) and the second (1, 0, 0), which takes the x
    // axis to the y axis.
    const NxReal x = q.x, y = q.y, z = q.z, w = q.w;
    r[0].set(1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y));
    r[1].set(2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x));
    r[2].set(2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y));
}

void NxMat33::toQuat(NxQuat& q) const
{
    btQuaternion b;
    // Bullet does the extraction, which presumes a pure rotation; scale or shear would give a
    // meaningless result. q and -q describe the same rotation, so a round trip through fromQuat
    // may come back with the signs flipped.
    ToBullet(*this).getRotation(b);
    q = FromBullet(b);
}

NxMat33 NxMat33::operator*(const NxMat33& b) const
{
    NxMat33 out;
    // Transposing b turns its columns into rows, so each element of the product is a plain dot
    // product of two rows. The result is built in a separate matrix, which keeps a = a * b
    // correct.
    const NxMat33 bt = b.getTransposed();
    for (int i = 0; i < 3; ++i)
        out.r[i].set(r[i].dot(bt.r[0]), r[i].dot(bt.r[1]), r[i].dot(bt.r[2]));
    return out;
}

NxMat33 NxMat33::getTransposed() const
{
    NxMat33 out;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.r[i][j] = r[j][i];
    return out;
}
