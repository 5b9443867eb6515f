#pragma once

// Our physics kit layer: the SDK, scenes, actors, shapes and materials the physics code calls,
// under the kit's names and values, simulated by Bullet (single precision). Only this layer
// includes Bullet; the engine sees the kit.
//
// Each scene owns one Bullet discrete dynamics world (dbvt broad phase, default collision
// configuration, sequential-impulse solver) and runs without threads: simulate(dt) is exactly one
// Bullet step of dt, so the same scene stepped the same way gives bit-identical poses. No Bullet
// motion state is used; interpolation between steps is the engine's business.
//
// Where the kit's meaning differs from Bullet's, the layer keeps the kit's; each mapping is
// written beside the code that makes it (NxActor.cpp, NxScene.cpp, NxShape.cpp) and summed up here:
// - Actor pose and centre of mass: Bullet moves a body's centre-of-mass frame (its principal axes).
//   An actor keeps its own pose apart from it: body frame = actor pose * mass local pose. Shapes
//   are placed in the actor frame; a lone shape whose pose is the mass frame is the body's Bullet
//   shape itself, otherwise the shapes are children of a Bullet compound.
// - Collision groups (the engine's layers) and the 32x32 group-collision table decide per shape
//   pair: the broad-phase filter tests the groups of the two actors' shapes, compound children are
//   tested per child pair. Changing a shape's group or the table drops the pairs that exist, so the
//   change holds from the next step on. Actor groups and their pair flags are kept for contact reports.
// - Body flags: 1 gravity off (Bullet's per-body gravity), 2-64 frozen world axes (Bullet's linear
//   and angular factors, frozen velocity components held at 0), 128 kinematic (a Bullet kinematic
//   object of infinite mass moved to its target pose by the next simulate).
// - Sleep: the wake counter is Bullet's deactivation time counted from the kit's sleep interval
//   (0.4 s); the sleep linear and angular velocities are Bullet's sleeping thresholds.
// - Solver iterations are per body in the kit, per world in Bullet: each step uses the largest count
//   among the awake dynamic bodies.
// - Skin width is the penetration the solver leaves (Bullet's linear slop); boxes keep their exact
//   half extents (Bullet's margin lies inside them) and zero half extents are legal.
// - Materials: kit indices 0 (default), then ascending from 1, reused after release; combined per
//   contact point in Bullet's contact-added callback by the kit's combine modes (the larger mode of
//   the two wins: average < minimum < multiply < maximum).
// - simulate(0) runs collision detection without integration (Bullet's stepSimulation(0) does
//   nothing).
// - Non-finite values are refused with NXE_INVALID_PARAMETER and change nothing.
// - Contact and trigger reports come from the layer's own pair tracking after every simulate
//   (NxContacts.cpp): Bullet's manifolds give the touching actor pairs (started 2, touching 8,
//   ended 4, for actor-group pairs whose flags ask), and exact overlap tests of every trigger
//   shape against the broad phase's candidates give the trigger pairs (enter 1, stay 4, leave 2).
//   Relative velocities are the bodies' velocities before the step's solver. The reports are
//   delivered by fetchResults, in a fixed order (Bullet's manifold order, then the ended pairs).
// - Scene queries (NxQueries.cpp) walk the broad phase for candidates and test each kit shape on
//   its own, so group masks, shape flags and faces are the kit's; rays are clipped to the world's
//   bounds first. Queries are const and may run on any thread while nothing changes the scene,
//   one at a time (the caller locks).
// - Meshes (NxMeshes.cpp): the layer's cooked stream format holds checked vertices and triangles;
//   triangle meshes become Bullet BVH triangle-mesh shapes sharing one tree, convex meshes Bullet
//   hull shapes. Triangle meshes are for static actors only.
//
// All calls on one scene must come from one thread; nothing is locked.

#include "External/PhysX/NxFoundation.h"

#include <vector>

class NxPhysicsSDK;
class NxScene;
class NxActor;
class NxShape;
class NxBoxShape;
class NxSphereShape;
class NxCapsuleShape;
class NxMaterial;
class NxCCDSkeleton;
class NxUserContactReport;
class NxUserTriggerReport;
class NxUserNotify;
class NxTriangleMesh;
class NxConvexMesh;
class NxTriangleMeshShape;
class NxConvexShape;
class NxJoint;
class NxStream;

#define NX_PHYSICS_SDK_VERSION 0x02080300u

// ---- SDK --------------------------------------------------------------------------------------

enum NxParameter
{
    NX_PENALTY_FORCE = 0,
    NX_SKIN_WIDTH = 1,
    NX_DEFAULT_SLEEP_LIN_VEL_SQUARED = 2,
    NX_DEFAULT_SLEEP_ANG_VEL_SQUARED = 3,
    NX_BOUNCE_THRESHOLD = 4,
    NX_DYN_FRICT_SCALING = 5,
    NX_STA_FRICT_SCALING = 6,
    NX_MAX_ANGULAR_VELOCITY = 7,
    NX_CONTINUOUS_CD = 8,
    NX_CCD_EPSILON = 73,
    NX_IMPROVED_SPRING_SOLVER = 98,
    NX_PARAMS_NUM_VALUES = 99
};

enum NxSDKCreateError
{
    NXCE_NO_ERROR = 0,
    NXCE_PHYSX_NOT_FOUND = 1,
    NXCE_WRONG_VERSION = 2,
    NXCE_DESCRIPTOR_INVALID = 3,
    NXCE_CONNECTION_ERROR = 4,
    NXCE_RESET_ERROR = 5,
    NXCE_IN_USE_ERROR = 6,
    NXCE_BUNDLE_ERROR = 7
};

enum NxSDKCreationFlag
{
    NX_SDKF_NO_HARDWARE = 1u << 31
};

struct NxPhysicsSDKDesc
{
    NxU32 hwPageSize = 65536;
    NxU32 hwPageMax = 256;
    NxU32 hwConvexMax = 2048;
    NxU32 cookerThreadMask = 0;
    NxU32 flags = NX_SDKF_NO_HARDWARE;
    NxU32 gpuHeapSize = 32;
    NxU32 meshCacheSize = 0;
    bool isValid() const { return hwPageSize > 0 && hwPageMax > 0; }
};

// Creates the process's SDK; null (with the reason in errorCode) when it cannot start.
NxPhysicsSDK* NxCreatePhysicsSDK(NxU32 sdkVersion, NxUserAllocator* allocator = nullptr,
    NxUserOutputStream* outputStream = nullptr, const NxPhysicsSDKDesc& desc = NxPhysicsSDKDesc(),
    NxSDKCreateError* errorCode = nullptr);
// The SDK created last and not yet released, or null.
NxPhysicsSDK* NxGetPhysicsSDK();

// Test switch of this layer: while set, NxCreatePhysicsSDK fails with NXCE_PHYSX_NOT_FOUND (the
// way it fails on a device without the kit), and NxInitCooking fails when cooking is named too.
void NxSetStartFailureForTesting(bool sdkFails, bool cookingFails = false);

// Cooking library: needed only by mesh shapes; the primitives here need no cooking.
bool NxInitCooking(NxUserAllocator* allocator = nullptr, NxUserOutputStream* outputStream = nullptr);
void NxCloseCooking();
bool NxIsCookingInitialized();

// ---- Streams and cooking ----------------------------------------------------------------------

// The kit's byte stream interface: cooked meshes are written to one and read back from it.
class NxStream
{
public:
    virtual ~NxStream() {}
    virtual NxU8 readByte() const = 0;
    virtual NxU16 readWord() const = 0;
    virtual NxU32 readDword() const = 0;
    virtual NxF32 readFloat() const = 0;
    virtual NxF64 readDouble() const = 0;
    virtual void readBuffer(void* buffer, NxU32 size) const = 0;
    virtual NxStream& storeByte(NxU8 value) = 0;
    virtual NxStream& storeWord(NxU16 value) = 0;
    virtual NxStream& storeDword(NxU32 value) = 0;
    virtual NxStream& storeFloat(NxF32 value) = 0;
    virtual NxStream& storeDouble(NxF64 value) = 0;
    virtual NxStream& storeBuffer(const void* buffer, NxU32 size) = 0;
};

enum NxMeshFlags
{
    NX_MF_FLIPNORMALS = 1 << 0,
    NX_MF_16_BIT_INDICES = 1 << 1
};

enum NxConvexFlags
{
    NX_CF_FLIPNORMALS = 1 << 0,
    NX_CF_16_BIT_INDICES = 1 << 1,
    NX_CF_COMPUTE_CONVEX = 1 << 2
};

struct NxTriangleMeshDesc
{
    NxU32 numVertices = 0;
    NxU32 numTriangles = 0;
    NxU32 pointStrideBytes = 0;
    NxU32 triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    NxU32 flags = 0;
    NxReal convexEdgeThreshold = 0.001f;
};

struct NxConvexMeshDesc
{
    NxU32 numVertices = 0;
    NxU32 numTriangles = 0;
    NxU32 pointStrideBytes = 0;
    NxU32 triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    NxU32 flags = 0;
};

// Cooking checks the data (finite vertices, indices inside the vertices, at least one triangle
// with area, at least four hull points not in one plane) and writes the layer's stream format.
// Refused data are reported through the cooking output stream and write nothing.
bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream);
bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream);

struct NxTriangleMeshBullet;

// A cooked triangle mesh, shared by every shape made from it (reference counted by the shapes).
class NxTriangleMesh
{
public:
    NxU32 getNbVertices() const { return (NxU32)m_Vertices.size(); }
    NxU32 getNbTriangles() const { return (NxU32)(m_Indices.size() / 3); }
    const NxVec3* getVertices() const { return m_Vertices.data(); }
    const NxU32* getTriangles() const { return m_Indices.data(); }
    NxU32 getReferenceCount() const { return (NxU32)m_References; }
    // The cooked triangle's index in the data given to cooking (degenerate ones are dropped).
    NxU32 getTriangleSourceIndex(NxU32 triangle) const { return triangle < m_Sources.size() ? m_Sources[triangle] : 0xFFFFFFFFu; }

    // --- Layer internals ---
    NxTriangleMeshBullet* getBullet() const { return m_Bullet; }

private:
    friend class NxPhysicsSDK;
    friend class NxTriangleMeshShape;
    std::vector<NxVec3> m_Vertices;
    std::vector<NxU32> m_Indices;
    std::vector<NxU32> m_Sources;
    NxTriangleMeshBullet* m_Bullet = nullptr;
    int m_References = 0;
};

// A cooked convex hull (its points), shared by every shape made from it.
class NxConvexMesh
{
public:
    NxU32 getNbVertices() const { return (NxU32)m_Vertices.size(); }
    const NxVec3* getVertices() const { return m_Vertices.data(); }
    NxU32 getReferenceCount() const { return (NxU32)m_References; }
    // The volume of the hull's bounding box, which gives the mass of a convex shape.
    NxReal getVolume() const { return m_Volume; }

private:
    friend class NxPhysicsSDK;
    friend class NxConvexShape;
    std::vector<NxVec3> m_Vertices;
    NxReal m_Volume = 0;
    int m_References = 0;
};

// ---- Scene ------------------------------------------------------------------------------------

enum NxSceneFlags
{
    NX_SF_DISABLE_SSE = 1 << 0,
    NX_SF_DISABLE_COLLISIONS = 1 << 1,
    NX_SF_SIMULATE_SEPARATE_THREAD = 1 << 2,
    NX_SF_ENABLE_MULTITHREAD = 1 << 3,
    NX_SF_ENABLE_ACTIVETRANSFORMS = 1 << 4,
    NX_SF_RESTRICTED_SCENE = 1 << 5,
    NX_SF_DISABLE_SCENE_MUTEX = 1 << 6
};

enum NxTimeStepMethod
{
    NX_TIMESTEP_FIXED = 0,
    NX_TIMESTEP_VARIABLE = 1
};

enum NxSimulationStatus
{
    NX_RIGID_BODY_FINISHED = 1 << 0,
    NX_ALL_FINISHED = NX_RIGID_BODY_FINISHED
};

// Actor-group pair flags: which contacts of a pair of actor groups are reported.
enum NxContactPairFlag
{
    NX_IGNORE_PAIR = 1 << 0,
    NX_NOTIFY_ON_START_TOUCH = 1 << 1,
    NX_NOTIFY_ON_END_TOUCH = 1 << 2,
    NX_NOTIFY_ON_TOUCH = 1 << 3
};

struct NxSceneDesc
{
    NxVec3 gravity;
    NxUserContactReport* userContactReport = nullptr;
    NxUserTriggerReport* userTriggerReport = nullptr;
    NxUserNotify* userNotify = nullptr;
    NxReal maxTimestep = 1.0f / 60.0f;
    NxU32 maxIter = 8;
    NxTimeStepMethod timeStepMethod = NX_TIMESTEP_FIXED;
    NxU32 flags = NX_SF_SIMULATE_SEPARATE_THREAD | NX_SF_DISABLE_SCENE_MUTEX;
    bool isValid() const { return gravity.isFinite() && maxTimestep > 0 && maxIter > 0; }
};

// ---- Materials --------------------------------------------------------------------------------

enum NxCombineMode
{
    NX_CM_AVERAGE = 0,
    NX_CM_MIN = 1,
    NX_CM_MULTIPLY = 2,
    NX_CM_MAX = 3,
    NX_CM_N_VALUES = 4
};

enum NxMaterialFlag
{
    NX_MF_ANISOTROPIC = 1 << 0,
    NX_MF_DISABLE_FRICTION = 1 << 4,
    NX_MF_DISABLE_STRONG_FRICTION = 1 << 5
};

struct NxMaterialDesc
{
    NxReal dynamicFriction = 0;
    NxReal staticFriction = 0;
    NxReal restitution = 0;
    NxReal dynamicFrictionV = 0;
    NxReal staticFrictionV = 0;
    NxVec3 dirOfAnisotropy = NxVec3(1, 0, 0);
    NxU32 flags = 0;
    NxCombineMode frictionCombineMode = NX_CM_AVERAGE;
    NxCombineMode restitutionCombineMode = NX_CM_AVERAGE;

    void setToDefault() { *this = NxMaterialDesc(); }
    bool isValid() const;
};

class NxMaterial
{
public:
    NxMaterialIndex getMaterialIndex() const { return m_Index; }
    NxScene& getScene() const { return *m_Scene; }
    void loadFromDesc(const NxMaterialDesc& desc);
    void saveToDesc(NxMaterialDesc& desc) const { desc = m_Desc; }
    const NxMaterialDesc& getDesc() const { return m_Desc; }
    void setDynamicFriction(NxReal value);
    NxReal getDynamicFriction() const { return m_Desc.dynamicFriction; }
    void setStaticFriction(NxReal value);
    NxReal getStaticFriction() const { return m_Desc.staticFriction; }
    void setRestitution(NxReal value);
    NxReal getRestitution() const { return m_Desc.restitution; }
    void setDirOfAnisotropy(const NxVec3& direction);
    NxVec3 getDirOfAnisotropy() const { return m_Desc.dirOfAnisotropy; }
    void setFlags(NxU32 flags)
    {
        m_Desc.flags = flags;
        changed();
    }
    NxU32 getFlags() const { return m_Desc.flags; }
    void setFrictionCombineMode(NxCombineMode mode)
    {
        m_Desc.frictionCombineMode = mode;
        changed();
    }
    void setRestitutionCombineMode(NxCombineMode mode)
    {
        m_Desc.restitutionCombineMode = mode;
        changed();
    }
    NxCombineMode getFrictionCombineMode() const { return m_Desc.frictionCombineMode; }
    NxCombineMode getRestitutionCombineMode() const { return m_Desc.restitutionCombineMode; }

    void* userData = nullptr;

private:
    friend class NxScene;
    NxMaterial(NxScene& scene, NxMaterialIndex index) : m_Scene(&scene), m_Index(index) {}
    // Tells the scene of every change.
    void changed();

    NxScene* m_Scene;
    NxMaterialIndex m_Index;
    NxMaterialDesc m_Desc;
};

// ---- Queries and reports ----------------------------------------------------------------------

#define NX_MAX_F32 3.4028235e38f

enum NxShapesType
{
    NX_STATIC_SHAPES = 1 << 0,
    NX_DYNAMIC_SHAPES = 1 << 1,
    NX_ALL_SHAPES = NX_STATIC_SHAPES | NX_DYNAMIC_SHAPES
};

enum NxRaycastBit
{
    NX_RAYCAST_SHAPE = 1 << 0,
    NX_RAYCAST_IMPACT = 1 << 1,
    NX_RAYCAST_NORMAL = 1 << 2,
    NX_RAYCAST_FACE_INDEX = 1 << 3,
    NX_RAYCAST_DISTANCE = 1 << 4,
    NX_RAYCAST_UV = 1 << 5,
    NX_RAYCAST_FACE_NORMAL = 1 << 6,
    NX_RAYCAST_MATERIAL = 1 << 7
};

struct NxRay
{
    NxVec3 orig;
    NxVec3 dir;  // unit length
    NxRay() {}
    NxRay(const NxVec3& origin, const NxVec3& direction) : orig(origin), dir(direction) {}
};

struct NxSphere
{
    NxVec3 center;
    NxReal radius = 0;
    NxSphere() {}
    NxSphere(const NxVec3& c, NxReal r) : center(c), radius(r) {}
};

// A segment p0-p1 swept by a radius.
struct NxCapsule
{
    NxVec3 p0, p1;
    NxReal radius = 0;
};

// A ray hit. faceID: the hit triangle of a triangle mesh (its index in the cooked data), 0 for
// primitives and convex meshes; u, v: the hit's barycentric coordinates in that triangle.
struct NxRaycastHit
{
    NxShape* shape = nullptr;
    NxVec3 worldImpact;
    NxVec3 worldNormal;
    NxU32 faceID = 0;
    NxU32 internalFaceID = 0;
    NxReal distance = 0;
    NxReal u = 0, v = 0;
    NxMaterialIndex materialIndex = 0;
    NxU32 flags = 0;
};

// Receives the hits of raycastAllShapes one by one; false stops the query.
class NxUserRaycastReport
{
public:
    virtual ~NxUserRaycastReport() {}
    virtual bool onHit(const NxRaycastHit& hit) = 0;
};

// Receives query results in batches; false stops the query.
template<class T>
class NxUserEntityReport
{
public:
    virtual ~NxUserEntityReport() {}
    virtual bool onEvent(NxU32 nbEntities, T* entities) = 0;
};

enum NxSweepFlags
{
    NX_SF_STATICS = 1 << 0,
    NX_SF_DYNAMICS = 1 << 1,
    NX_SF_ALL_HITS = 1 << 2
};

// A sweep hit: t the fraction of the motion at which the swept shape first touches the hit
// shape (0 when they overlap at the start), point and normal in world space.
struct NxSweepQueryHit
{
    NxReal t = 0;
    NxShape* hitShape = nullptr;
    NxShape* sweepShape = nullptr;
    void* userData = nullptr;
    NxU32 internalFaceID = 0;
    NxU32 faceID = 0;
    NxVec3 point;
    NxVec3 normal;
};

enum NxTriggerFlag
{
    NX_TRIGGER_STATUS_ENTER = 1 << 0,
    NX_TRIGGER_STATUS_LEAVE = 1 << 1,
    NX_TRIGGER_STATUS_STAY = 1 << 2
};

class NxUserTriggerReport
{
public:
    virtual ~NxUserTriggerReport() {}
    virtual void onTrigger(NxShape& triggerShape, NxShape& otherShape, NxTriggerFlag status) = 0;
};

// The contact stream of one actor pair: its shape pairs, each with patches of points that share
// one normal. Normals point from actor 1 towards actor 0.
struct NxContactStreamPoint
{
    NxVec3 point;
    NxReal separation = 0;
};

struct NxContactStreamPatch
{
    NxVec3 normal;
    NxU32 firstPoint = 0;
    NxU32 pointCount = 0;
};

struct NxContactStreamPair
{
    NxShape* shapes[2] = {nullptr, nullptr};
    NxU32 firstPatch = 0;
    NxU32 patchCount = 0;
};

struct NxContactStream
{
    const NxContactStreamPair* pairs = nullptr;
    NxU32 pairCount = 0;
    const NxContactStreamPatch* patches = nullptr;
    const NxContactStreamPoint* points = nullptr;
};

struct NxContactPair
{
    NxActor* actors[2] = {nullptr, nullptr};
    NxContactStream stream;
    NxVec3 sumNormalForce;
    NxVec3 sumFrictionForce;
    // Each actor's linear velocity at the start of the step, before the solver resolved the
    // contacts (zero for static actors); for a zero-length step, the current velocity.
    NxVec3 preSolverVelocity[2];
    bool isDeletedActor[2] = {false, false};
};

class NxUserContactReport
{
public:
    virtual ~NxUserContactReport() {}
    virtual void onContactNotify(NxContactPair& pair, NxU32 events) = 0;
};

// Joints: this layer makes none, so no joint ever breaks; the notifier's interface is the kit's.
class NxJoint
{
public:
    void* userData = nullptr;
};

class NxUserNotify
{
public:
    virtual ~NxUserNotify() {}
    // True lets the kit release the joint.
    virtual bool onJointBreak(NxReal breakingImpulse, NxJoint& brokenJoint) = 0;
    virtual void onWake(NxActor** actors, NxU32 count) { (void)actors; (void)count; }
    virtual void onSleep(NxActor** actors, NxU32 count) { (void)actors; (void)count; }
};

// ---- Shapes -----------------------------------------------------------------------------------

enum NxShapeType
{
    NX_SHAPE_PLANE = 0,
    NX_SHAPE_SPHERE = 1,
    NX_SHAPE_BOX = 2,
    NX_SHAPE_CAPSULE = 3,
    NX_SHAPE_WHEEL = 4,
    NX_SHAPE_CONVEX = 5,
    NX_SHAPE_MESH = 6,
    NX_SHAPE_HEIGHTFIELD = 7
};

enum NxShapeFlag
{
    NX_TRIGGER_ON_ENTER = 1 << 0,
    NX_TRIGGER_ON_LEAVE = 1 << 1,
    NX_TRIGGER_ON_STAY = 1 << 2,
    NX_TRIGGER_ENABLE = NX_TRIGGER_ON_ENTER | NX_TRIGGER_ON_LEAVE | NX_TRIGGER_ON_STAY,
    NX_SF_VISUALIZATION = 1 << 3,
    NX_SF_DISABLE_COLLISION = 1 << 4,
    NX_SF_FEATURE_INDICES = 1 << 5,
    NX_SF_DISABLE_RAYCASTING = 1 << 6,
    NX_SF_POINT_CONTACT_FORCE = 1 << 7,
    NX_SF_FLUID_DRAIN = 1 << 8,
    NX_SF_DISABLE_RESPONSE = 1 << 12,
    NX_SF_DYNAMIC_DYNAMIC_CCD = 1 << 13,
    NX_SF_DISABLE_SCENE_QUERIES = 1 << 14,
    NX_SF_CLOTH_DRAIN = 1 << 17,
    NX_SF_SOFTBODY_DRAIN = 1 << 20
};

// The shapes' defaults: visualisation, cloth and soft-body drain flags (0x120008).
enum { NX_SF_DEFAULT_FLAGS = NX_SF_VISUALIZATION | NX_SF_CLOTH_DRAIN | NX_SF_SOFTBODY_DRAIN };

class NxShapeDesc
{
public:
    virtual ~NxShapeDesc() {}
    // Dimensions, pose, group (0..31), material (an existing index) and skin width (-1 or >= 0).
    virtual bool isValid() const;
    NxShapeType getType() const { return type; }

    NxMat34 localPose;
    NxU32 shapeFlags = NX_SF_DEFAULT_FLAGS;
    NxCollisionGroup group = 0;
    NxMaterialIndex materialIndex = 0;
    NxCCDSkeleton* ccdSkeleton = nullptr;
    NxReal density = 1.0f;
    NxReal mass = -1.0f;
    NxReal skinWidth = -1.0f;
    void* userData = nullptr;
    const char* name = nullptr;

protected:
    explicit NxShapeDesc(NxShapeType shapeType) : type(shapeType) {}
    NxShapeType type;
};

class NxBoxShapeDesc : public NxShapeDesc
{
public:
    NxBoxShapeDesc() : NxShapeDesc(NX_SHAPE_BOX) {}
    bool isValid() const override;
    NxVec3 dimensions;  // half extents
};

class NxSphereShapeDesc : public NxShapeDesc
{
public:
    NxSphereShapeDesc() : NxShapeDesc(NX_SHAPE_SPHERE) {}
    bool isValid() const override;
    NxReal radius = 1.0f;
};

// A capsule along its local Y axis; height is the length of the cylinder between the caps.
class NxCapsuleShapeDesc : public NxShapeDesc
{
public:
    NxCapsuleShapeDesc() : NxShapeDesc(NX_SHAPE_CAPSULE) {}
    bool isValid() const override;
    NxReal radius = 1.0f;
    NxReal height = 1.0f;
};

enum NxMeshShapeFlag
{
    NX_MESH_SMOOTH_SPHERE_COLLISIONS = 1 << 0,
    NX_MESH_DOUBLE_SIDED = 1 << 1
};

class NxTriangleMeshShapeDesc : public NxShapeDesc
{
public:
    NxTriangleMeshShapeDesc() : NxShapeDesc(NX_SHAPE_MESH) {}
    bool isValid() const override;
    NxTriangleMesh* meshData = nullptr;
    NxU32 meshFlags = 0;
};

class NxConvexShapeDesc : public NxShapeDesc
{
public:
    NxConvexShapeDesc() : NxShapeDesc(NX_SHAPE_CONVEX) {}
    bool isValid() const override;
    NxConvexMesh* meshData = nullptr;
    NxU32 meshFlags = 0;
};

// A coarse convex proxy of a shape for continuous collision detection.
struct NxSimpleTriangleMesh
{
    NxU32 numVertices = 0;
    NxU32 numTriangles = 0;
    NxU32 pointStrideBytes = 12;
    NxU32 triangleStrideBytes = 12;
    const void* points = nullptr;
    const void* triangles = nullptr;
    NxU32 flags = 0;
    bool isValid() const;
};

class NxCCDSkeleton
{
public:
    NxU32 getNbVertices() const { return (NxU32)m_Vertices.size(); }
    NxU32 getNbTriangles() const { return (NxU32)(m_Indices.size() / 3); }
    // The largest distance of a vertex from the shape's origin.
    NxReal getRadius() const { return m_Radius; }

private:
    friend class NxPhysicsSDK;
    std::vector<NxVec3> m_Vertices;
    std::vector<NxU32> m_Indices;
    NxReal m_Radius = 0;
    int m_References = 0;
};

struct NxShapeBullet;

class NxShape
{
public:
    NxActor& getActor() const { return *m_Actor; }
    NxShapeType getType() const { return m_Type; }
    NxBoxShape* isBox() { return m_Type == NX_SHAPE_BOX ? reinterpret_cast<NxBoxShape*>(this) : nullptr; }
    NxSphereShape* isSphere() { return m_Type == NX_SHAPE_SPHERE ? reinterpret_cast<NxSphereShape*>(this) : nullptr; }
    NxCapsuleShape* isCapsule() { return m_Type == NX_SHAPE_CAPSULE ? reinterpret_cast<NxCapsuleShape*>(this) : nullptr; }
    NxTriangleMeshShape* isTriangleMesh() { return m_Type == NX_SHAPE_MESH ? reinterpret_cast<NxTriangleMeshShape*>(this) : nullptr; }
    NxConvexShape* isConvexMesh() { return m_Type == NX_SHAPE_CONVEX ? reinterpret_cast<NxConvexShape*>(this) : nullptr; }

    void setFlag(NxShapeFlag flag, bool value);
    bool getFlag(NxShapeFlag flag) const { return (m_Flags & flag) != 0; }
    NxU32 getFlags() const { return m_Flags; }
    bool isTrigger() const { return (m_Flags & NX_TRIGGER_ENABLE) != 0; }

    // The collision group (0..31); a change drops this shape's existing pairs.
    void setGroup(NxCollisionGroup group);
    NxCollisionGroup getGroup() const { return m_Group; }
    void setMaterial(NxMaterialIndex index);
    NxMaterialIndex getMaterial() const { return m_Material; }
    void setSkinWidth(NxReal skinWidth);
    NxReal getSkinWidth() const { return m_SkinWidth; }

    // Pose in the actor's frame.
    void setLocalPose(const NxMat34& pose);
    NxMat34 getLocalPose() const { return m_LocalPose; }
    void setLocalPosition(const NxVec3& position);
    // World pose; moves the shape within its actor (a static actor's shape moves in the world).
    void setGlobalPose(const NxMat34& pose);
    NxMat34 getGlobalPose() const;
    NxVec3 getGlobalPosition() const { return getGlobalPose().t; }
    void getWorldBounds(NxBounds3& bounds) const;

    void setCCDSkeleton(NxCCDSkeleton* skeleton);
    NxCCDSkeleton* getCCDSkeleton() const { return m_CCDSkeleton; }

    // This shape alone: the closest hit of the ray within maxDist (flags ignored).
    bool raycast(const NxRay& worldRay, NxReal maxDist, NxU32 hintFlags, NxRaycastHit& hit, bool firstHit) const;
    // Exact overlap with a world-space sphere.
    bool checkOverlapSphere(const NxSphere& worldSphere) const;

    void* userData = nullptr;

    // --- Layer internals ---
    NxShapeBullet* getBullet() const { return m_Bullet; }
    // Scene-unique while the shape lives; Bullet's contact points carry it.
    NxU32 getSerial() const { return m_Serial; }
    virtual ~NxShape();

protected:
    friend class NxActor;
    NxShape(NxActor& actor, const NxShapeDesc& desc);
    // Rebuilds the Bullet shape from the dimensions and tells the actor.
    void dimensionsChanged();

    NxActor* m_Actor;
    NxShapeType m_Type;
    NxMat34 m_LocalPose;
    NxU32 m_Flags;
    NxCollisionGroup m_Group;
    NxMaterialIndex m_Material;
    NxReal m_SkinWidth;
    NxCCDSkeleton* m_CCDSkeleton;
    NxShapeBullet* m_Bullet;
    NxU32 m_Serial;
};

class NxBoxShape : public NxShape
{
public:
    void setDimensions(const NxVec3& halfExtents);
    NxVec3 getDimensions() const { return m_Dimensions; }

private:
    friend class NxActor;
    NxBoxShape(NxActor& actor, const NxBoxShapeDesc& desc);
    NxVec3 m_Dimensions;
};

class NxSphereShape : public NxShape
{
public:
    void setRadius(NxReal radius);
    NxReal getRadius() const { return m_Radius; }

private:
    friend class NxActor;
    NxSphereShape(NxActor& actor, const NxSphereShapeDesc& desc);
    NxReal m_Radius;
};

class NxCapsuleShape : public NxShape
{
public:
    void setRadius(NxReal radius);
    void setHeight(NxReal height);
    void setDimensions(NxReal radius, NxReal height);
    NxReal getRadius() const { return m_Radius; }
    NxReal getHeight() const { return m_Height; }

private:
    friend class NxActor;
    NxCapsuleShape(NxActor& actor, const NxCapsuleShapeDesc& desc);
    NxReal m_Radius;
    NxReal m_Height;
};

class NxTriangleMeshShape : public NxShape
{
public:
    NxTriangleMesh& getTriangleMesh() const { return *m_Mesh; }
    NxU32 getMeshFlags() const { return m_MeshFlags; }
    ~NxTriangleMeshShape() override;

private:
    friend class NxActor;
    NxTriangleMeshShape(NxActor& actor, const NxTriangleMeshShapeDesc& desc);
    NxTriangleMesh* m_Mesh;
    NxU32 m_MeshFlags;
};

class NxConvexShape : public NxShape
{
public:
    NxConvexMesh& getConvexMesh() const { return *m_Mesh; }
    NxU32 getMeshFlags() const { return m_MeshFlags; }
    ~NxConvexShape() override;

private:
    friend class NxActor;
    NxConvexShape(NxActor& actor, const NxConvexShapeDesc& desc);
    NxConvexMesh* m_Mesh;
    NxU32 m_MeshFlags;
};

// ---- Actors -----------------------------------------------------------------------------------

enum NxBodyFlag
{
    NX_BF_DISABLE_GRAVITY = 1 << 0,
    NX_BF_FROZEN_POS_X = 1 << 1,
    NX_BF_FROZEN_POS_Y = 1 << 2,
    NX_BF_FROZEN_POS_Z = 1 << 3,
    NX_BF_FROZEN_ROT_X = 1 << 4,
    NX_BF_FROZEN_ROT_Y = 1 << 5,
    NX_BF_FROZEN_ROT_Z = 1 << 6,
    NX_BF_FROZEN_POS = NX_BF_FROZEN_POS_X | NX_BF_FROZEN_POS_Y | NX_BF_FROZEN_POS_Z,
    NX_BF_FROZEN_ROT = NX_BF_FROZEN_ROT_X | NX_BF_FROZEN_ROT_Y | NX_BF_FROZEN_ROT_Z,
    NX_BF_FROZEN = NX_BF_FROZEN_POS | NX_BF_FROZEN_ROT,
    NX_BF_KINEMATIC = 1 << 7,
    NX_BF_VISUALIZATION = 1 << 8,
    NX_BF_FILTER_SLEEP_VEL = 1 << 10,
    NX_BF_ENERGY_SLEEP_TEST = 1 << 11
};

enum NxActorFlag
{
    NX_AF_DISABLE_COLLISION = 1 << 0,
    NX_AF_DISABLE_RESPONSE = 1 << 1
};

enum NxForceMode
{
    NX_FORCE = 0,
    NX_IMPULSE = 1,
    NX_VELOCITY_CHANGE = 2,
    NX_SMOOTH_IMPULSE = 3,
    NX_SMOOTH_VELOCITY_CHANGE = 4,
    NX_ACCELERATION = 5
};

// The kit's sleep interval: a body that stays below its sleep velocities this long sleeps.
#define NX_SLEEP_INTERVAL (20.0f * 0.02f)

struct NxBodyDesc
{
    NxMat34 massLocalPose;
    NxVec3 massSpaceInertia;  // zero: computed from the shapes
    NxReal mass = 0;          // zero: computed from the shapes' density
    NxVec3 linearVelocity;
    NxVec3 angularVelocity;
    NxReal wakeUpCounter = NX_SLEEP_INTERVAL;
    NxReal linearDamping = 0;
    NxReal angularDamping = 0.05f;
    NxReal maxAngularVelocity = -1;   // negative: the SDK's value
    NxReal CCDMotionThreshold = 0;
    NxU32 flags = NX_BF_VISUALIZATION | NX_BF_ENERGY_SLEEP_TEST;
    NxReal sleepLinearVelocity = -1;  // negative: the SDK's value
    NxReal sleepAngularVelocity = -1;
    NxU32 solverIterationCount = 4;
    NxReal sleepEnergyThreshold = -1;
    NxReal sleepDamping = 0;

    void setToDefault() { *this = NxBodyDesc(); }
    bool isValid() const;
};

struct NxActorDesc
{
    NxMat34 globalPose;
    const NxBodyDesc* body = nullptr;  // null: a static actor
    NxReal density = 0;
    NxU32 flags = 0;
    NxActorGroup group = 0;
    std::vector<NxShapeDesc*> shapes;
    void* userData = nullptr;
    const char* name = nullptr;

    void setToDefault() { *this = NxActorDesc(); }
    bool isValid() const;
};

struct NxActorBullet;

class NxActor
{
public:
    NxScene& getScene() const { return *m_Scene; }
    bool isDynamic() const { return m_Dynamic; }

    // --- Pose (the actor frame, apart from the centre-of-mass frame) ---
    void setGlobalPose(const NxMat34& pose);
    void setGlobalPosition(const NxVec3& position);
    void setGlobalOrientationQuat(const NxQuat& rotation);
    NxMat34 getGlobalPose() const;
    NxVec3 getGlobalPosition() const;
    NxQuat getGlobalOrientationQuat() const;
    // Both at once, for the engine's write-back of every awake body after each step.
    void getGlobalPositionAndOrientation(NxVec3& position, NxQuat& rotation) const;
    // Kinematic actors: the pose the next simulate moves them to.
    void moveGlobalPose(const NxMat34& pose);
    void moveGlobalPosition(const NxVec3& position);
    void moveGlobalOrientationQuat(const NxQuat& rotation);

    // --- Shapes ---
    NxShape* createShape(const NxShapeDesc& desc);
    void releaseShape(NxShape& shape);
    NxU32 getNbShapes() const { return (NxU32)m_Shapes.size(); }
    NxShape* const* getShapes() const { return m_Shapes.data(); }

    // --- Groups and flags ---
    void setGroup(NxActorGroup group);
    NxActorGroup getGroup() const { return m_Group; }
    void raiseActorFlag(NxActorFlag flag);
    void clearActorFlag(NxActorFlag flag);
    bool readActorFlag(NxActorFlag flag) const { return (m_ActorFlags & flag) != 0; }

    // --- Mass ---
    void setMass(NxReal mass);
    NxReal getMass() const { return m_Mass; }
    void setMassSpaceInertiaTensor(const NxVec3& inertia);
    NxVec3 getMassSpaceInertiaTensor() const { return m_Inertia; }
    void setCMassOffsetLocalPosition(const NxVec3& position);
    void setCMassOffsetLocalPose(const NxMat34& pose);
    NxMat34 getCMassLocalPose() const { return m_MassLocalPose; }
    NxVec3 getCMassGlobalPosition() const;
    // Mass, centre of mass and principal inertia from the non-trigger shapes, spread uniformly
    // by volume: the total mass when it is positive, else density times volume.
    bool updateMassFromShapes(NxReal density, NxReal totalMass);

    // --- Motion ---
    void setLinearDamping(NxReal damping);
    NxReal getLinearDamping() const { return m_LinearDamping; }
    void setAngularDamping(NxReal damping);
    NxReal getAngularDamping() const { return m_AngularDamping; }
    // Setting a velocity wakes the body.
    void setLinearVelocity(const NxVec3& velocity);
    NxVec3 getLinearVelocity() const;
    void setAngularVelocity(const NxVec3& velocity);
    NxVec3 getAngularVelocity() const;
    void setMaxAngularVelocity(NxReal maximum);
    NxReal getMaxAngularVelocity() const;
    void addForce(const NxVec3& force, NxForceMode mode = NX_FORCE, bool wakeup = true);
    void addTorque(const NxVec3& torque, NxForceMode mode = NX_FORCE, bool wakeup = true);
    void addForceAtPos(const NxVec3& force, const NxVec3& position, NxForceMode mode = NX_FORCE, bool wakeup = true);

    // --- Sleep ---
    bool isSleeping() const;
    void wakeUp(NxReal wakeCounterValue = NX_SLEEP_INTERVAL);
    void putToSleep();
    NxReal getWakeUpCounter() const;
    void setSleepLinearVelocity(NxReal threshold);
    NxReal getSleepLinearVelocity() const;
    void setSleepAngularVelocity(NxReal threshold);
    NxReal getSleepAngularVelocity() const;
    void setSleepEnergyThreshold(NxReal threshold) { m_SleepEnergyThreshold = threshold; }
    NxReal getSleepEnergyThreshold() const { return m_SleepEnergyThreshold; }

    // --- Body flags and solver ---
    void raiseBodyFlag(NxBodyFlag flag) { setBodyFlags(m_BodyFlags | flag); }
    void clearBodyFlag(NxBodyFlag flag) { setBodyFlags(m_BodyFlags & ~(NxU32)flag); }
    bool readBodyFlag(NxBodyFlag flag) const { return (m_BodyFlags & flag) != 0; }
    NxU32 getBodyFlags() const { return m_BodyFlags; }
    void setSolverIterationCount(NxU32 count);
    NxU32 getSolverIterationCount() const { return m_SolverIterations; }
    void setCCDMotionThreshold(NxReal threshold);
    NxReal getCCDMotionThreshold() const { return m_CCDMotionThreshold; }
    // The complete body state, for re-creating the body elsewhere; false for a static actor.
    bool saveBodyToDesc(NxBodyDesc& desc) const;

    void* userData = nullptr;

    // --- Layer internals ---
    NxActorBullet* getBullet() const { return m_Bullet; }
    NxU32 getCollisionGroupMask() const { return m_GroupMask; }
    NxVec3 getPreSolverVelocity() const { return m_PreSolverVelocity; }
    void recordPreSolverVelocity() { m_PreSolverVelocity = getLinearVelocity(); }
    bool hasPendingKinematicTarget() const { return m_HasKinematicTarget; }
    // The work of the next step's start (a kinematic target, smooth impulses); only the actors
    // that have some are visited (NxScene::queueBeforeStep).
    void beforeStep(NxReal dt);
    void afterStep();
    void shapesChanged();
    // Whether a shape of the actor is a trigger that takes part in collisions.
    bool hasTriggerShape() const { return m_HasTriggerShape; }
    // Drops this actor's broad-phase pairs so that filters are asked again.
    void refreshPairs();
    // Gives the Bullet body what the pair filter reads (NxPairFilter): after a change of the
    // shapes' groups, of the collision flag or of the scene's group table.
    void applyPairFilter();
    // Whether Bullet asks the layer's material callback for the actor's contact points: not for
    // an actor of one shape with the default material while the scene lets Bullet's own
    // combination give that material's coefficients (NxScene::defaultPairCoefficients).
    void applyMaterialHandling();

private:
    friend class NxScene;
    friend class NxPhysicsSDK;
    NxActor(NxScene& scene, const NxActorDesc& desc);
    ~NxActor();
    void setBodyFlags(NxU32 flags);
    void applyMassToBody();
    void applyDamping();
    void applySleepThresholds();
    void setCenterOfMassFrame(const NxMat34& massLocalPose);
    bool invalid(const char* what) const;
    // The step's work at its start waits for this actor.
    void queueBeforeStep();
    // The solver iteration count and whether it counts for the step (a body Bullet moves), kept
    // in the scene's tally.
    void setIterationCount(NxU32 count, bool counted);

    // What every step reads of every body (the scene's walks before and after the step, the
    // engine's write-back) comes first, in as few cache lines as it fits.
    NxScene* m_Scene;
    NxActorBullet* m_Bullet;
    bool m_Dynamic;
    bool m_HasKinematicTarget;
    bool m_HasTriggerShape;
    bool m_QueuedBeforeStep;
    bool m_IterationsCounted;
    NxActorGroup m_Group;
    NxU32 m_ActorFlags;
    NxU32 m_BodyFlags;
    NxU32 m_SolverIterations;
    NxReal m_MaxAngularVelocity;
    NxVec3 m_SmoothLinear;
    NxVec3 m_SmoothAngular;
    NxQuat m_MassLocalRotation;  // the rotation of m_MassLocalPose, kept for the pose getters
    NxMat34 m_MassLocalPose;
    NxReal m_Mass;
    NxVec3 m_Inertia;
    // A static actor's pose as it was given. Its body's transform is this pose times the mass
    // frame (the pose of its one shape), and the pose is not derived back from the body: that
    // inverse takes the rotation's transpose, and each move of the shape would carry the rounding
    // of the last one further from a rotation (three times as far every move) until the pose was
    // no longer finite.
    NxMat34 m_StaticPose;
    NxReal m_LinearDamping;
    NxReal m_AngularDamping;
    NxReal m_SleepLinearVelocity;
    NxReal m_SleepAngularVelocity;
    NxReal m_SleepEnergyThreshold;
    NxReal m_CCDMotionThreshold;
    NxU32 m_GroupMask;
    NxMat34 m_KinematicTarget;
    NxVec3 m_PreSolverVelocity;
    std::vector<NxShape*> m_Shapes;
};

// ---- Scene ------------------------------------------------------------------------------------

struct NxSceneBullet;

class NxScene
{
public:
    NxPhysicsSDK& getPhysicsSDK() const { return *m_SDK; }
    NxU32 getFlags() const { return m_Desc.flags; }
    void saveToDesc(NxSceneDesc& desc) const { desc = m_Desc; }

    void setGravity(const NxVec3& gravity);
    void getGravity(NxVec3& gravity) const { gravity = m_Desc.gravity; }
    void setTiming(NxReal maxTimestep = 1.0f / 60.0f, NxU32 maxIter = 8, NxTimeStepMethod method = NX_TIMESTEP_FIXED);
    void getTiming(NxReal& maxTimestep, NxU32& maxIter, NxTimeStepMethod& method) const;

    NxActor* createActor(const NxActorDesc& desc);
    void releaseActor(NxActor& actor);
    NxU32 getNbActors() const { return (NxU32)m_Actors.size(); }
    NxActor** getActors() { return m_Actors.data(); }
    NxU32 getNbStaticShapes() const;
    NxU32 getNbDynamicShapes() const;
    NxU32 getNbJoints() const { return 0; }

    NxMaterial* createMaterial(const NxMaterialDesc& desc);
    void releaseMaterial(NxMaterial& material);
    // Null for an index that holds no material.
    NxMaterial* getMaterialFromIndex(NxMaterialIndex index) const;
    NxU32 getNbMaterials() const;
    NxMaterialIndex getHighestMaterialIndex() const { return (NxMaterialIndex)(m_Materials.size() - 1); }

    // Symmetric; a change drops the existing pairs so it applies from the next step on.
    void setGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2, bool enable);
    bool getGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2) const;
    void setActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2, NxU32 flags);
    NxU32 getActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2) const;

    void setUserContactReport(NxUserContactReport* report) { m_Desc.userContactReport = report; }
    NxUserContactReport* getUserContactReport() const { return m_Desc.userContactReport; }
    void setUserTriggerReport(NxUserTriggerReport* report) { m_Desc.userTriggerReport = report; }
    NxUserTriggerReport* getUserTriggerReport() const { return m_Desc.userTriggerReport; }
    void setUserNotify(NxUserNotify* notify) { m_Desc.userNotify = notify; }
    NxUserNotify* getUserNotify() const { return m_Desc.userNotify; }

    // One step of exactly elapsedTime seconds; 0 runs collision detection only.
    void simulate(NxReal elapsedTime);
    bool flushStream() { return true; }
    // The step runs inside simulate, so the results are always there.
    bool fetchResults(NxSimulationStatus status, bool block = false, NxU32* errorState = nullptr);
    bool checkResults(NxSimulationStatus status, bool block = false) const { (void)status; (void)block; return true; }
    void flushCaches();

    // --- Queries (NxQueries.cpp); groups: a mask of collision groups ---
    NxShape* raycastClosestShape(const NxRay& worldRay, NxShapesType shapeType, NxRaycastHit& hit,
        NxU32 groups = 0xFFFFFFFFu, NxReal maxDist = NX_MAX_F32, NxU32 hintFlags = 0xFFFFFFFFu) const;
    bool raycastAnyShape(const NxRay& worldRay, NxShapesType shapeType, NxU32 groups = 0xFFFFFFFFu,
        NxReal maxDist = NX_MAX_F32) const;
    // Every hit, in the broad phase's order (not sorted); answers the number of hits reported.
    NxU32 raycastAllShapes(const NxRay& worldRay, NxUserRaycastReport& report, NxShapesType shapeType,
        NxU32 groups = 0xFFFFFFFFu, NxReal maxDist = NX_MAX_F32, NxU32 hintFlags = 0xFFFFFFFFu) const;
    // Shapes whose world bounds meet the sphere (accurate: whose shape meets it); up to nbShapes
    // into shapes, or every one through the callback when it is given.
    NxU32 overlapSphereShapes(const NxSphere& worldSphere, NxShapesType shapeType, NxU32 nbShapes, NxShape** shapes,
        NxUserEntityReport<NxShape*>* callback, NxU32 activeGroups = 0xFFFFFFFFu, bool accurateCollision = false) const;
    NxU32 overlapAABBShapes(const NxBounds3& worldBounds, NxShapesType shapeType, NxU32 nbShapes, NxShape** shapes,
        NxUserEntityReport<NxShape*>* callback, NxU32 activeGroups = 0xFFFFFFFFu) const;
    // The capsule moved by motion: the first touch of every shape (NX_SF_ALL_HITS) or the closest,
    // up to nbHits into hits, or every one through the callback.
    NxU32 linearCapsuleSweep(const NxCapsule& worldCapsule, const NxVec3& motion, NxU32 flags, void* userData,
        NxU32 nbHits, NxSweepQueryHit* hits, NxUserEntityReport<NxSweepQueryHit>* callback,
        NxU32 activeGroups = 0xFFFFFFFFu) const;
    // The bounds of everything in the scene (empty when it holds nothing).
    void getWorldBounds(NxBounds3& bounds) const;

    // Steps and pairs since creation (diagnostics and tests).
    NxU32 getStepCount() const { return m_StepCount; }
    // The iteration count the last step ran with.
    NxU32 getLastSolverIterationCount() const { return m_LastIterations; }

    // --- Layer internals ---
    NxSceneBullet* getBullet() const { return m_Bullet; }
    // Brings the broad phase's boxes to where the last step left the bodies. A step leaves them
    // where the step began (Bullet updates them before it moves the bodies, and again at the
    // start of the next step), so the queries between steps ask for this first, and a scene that
    // nobody queries pays for it never.
    void refreshBounds() const;
    // The groups that collide with any group of the mask, by the group table.
    NxU32 groupsMeeting(NxU32 mask) const;
    void dropAllPairs();
    void reportInvalid(const char* what) const;
    NxU32 allocateShapeSerial(NxShape& shape);
    void releaseShapeSerial(NxShape& shape);
    NxShape* shapeFromSerial(NxU32 serial) const { return serial < m_ShapesBySerial.size() ? m_ShapesBySerial[serial] : nullptr; }
    // Pair tracking after a step and the reports fetchResults delivers (NxContacts.cpp).
    void trackPairs();
    void deliverReports();
    void forgetActorPairs(const NxActor& actor);
    void forgetShapePairs(const NxShape& shape);
    // The actors holding a trigger shape come and go (NxActor::shapesChanged and the actor's end).
    void countTriggerActor(int change) { m_TriggerActors += change; }
    // The Bullet side of the scene's actors lives in blocks of the scene, side by side as Bullet's
    // own bodies would, so that the step's walks over the bodies stay in few pages.
    NxActorBullet* allocateActorBullet();
    void releaseActorBullet(NxActorBullet* bullet);
    // The actors of each group are counted (creation, release, a group change).
    void countActorInGroup(NxActorGroup group, int change);
    // Bullet combines two bodies' coefficients by their product. Where a body's own coefficients,
    // multiplied, give exactly what the material callback would give for two shapes of the
    // default material, contacts between such shapes need no callback: true and those per-body
    // coefficients then, false when the default material asks for more (static friction apart
    // from dynamic friction, coefficients whose square roots do not square back exactly).
    bool defaultPairCoefficients(NxReal& friction, NxReal& restitution) const
    {
        friction = m_PlainFriction;
        restitution = m_PlainRestitution;
        return m_PlainDefault;
    }
    void defaultMaterialChanged();
    // The coefficients of a contact between shapes of two materials, combined as the kit combines
    // them (the larger of the two modes, no friction where either disables it), kept in a table
    // by material pair that the next contact after any material change builds anew; null when
    // the scene holds too many materials for a table. An index without a material stands for
    // the default material.
    struct CombinedMaterials
    {
        NxReal dynamicFriction, staticFriction, restitution;
    };
    const CombinedMaterials* combinedMaterials(NxMaterialIndex a, NxMaterialIndex b) const;
    void materialsChanged() { m_CombinedStale = true; }
    // Actors with work for the next step's start (NxActor::beforeStep).
    void queueBeforeStep(NxActor& actor) { m_ActorsBeforeStep.push_back(&actor); }
    // The solver iteration counts of the bodies Bullet moves, tallied by value.
    void countIterations(NxU32 count, int change);
    // Whether two actors of the scene are in groups whose pair asks for contact reports: without
    // such actors no pair is tracked, and neither the manifolds nor the velocities before the
    // solver are looked at.
    bool mayReportContacts() const;
    struct PairTracking;

private:
    friend class NxPhysicsSDK;
    NxScene(NxPhysicsSDK& sdk, const NxSceneDesc& desc);
    ~NxScene();
    void applySolverParameters();

    NxPhysicsSDK* m_SDK;
    NxSceneDesc m_Desc;
    std::vector<NxActor*> m_Actors;
    std::vector<NxMaterial*> m_Materials;  // by index; null where released
    NxU32 m_GroupCollision[32];            // bit j of word i: groups i and j collide
    NxU32 m_ActorGroupPairs[3][3];
    std::vector<std::pair<NxU32, NxU32>> m_ExtraActorGroupPairs;
    NxU32 m_StepCount;
    NxU32 m_LastIterations;
    NxReal m_LastStepTime;
    mutable bool m_BoundsStale;
    NxSceneBullet* m_Bullet;
    std::vector<NxShape*> m_ShapesBySerial;  // null where released
    std::vector<NxU32> m_FreeSerials;
    NxU32 m_TriggerActors;  // actors with a trigger shape: without any, the trigger scan is skipped
    std::vector<void*> m_ActorBulletBlocks;
    std::vector<void*> m_FreeActorBullets;  // free places in the blocks, the lowest last
    NxU32 m_ActorsInGroup[3];    // actors of groups 0, 1 and 2
    NxU32 m_ActorsInOtherGroups; // actors of the groups above
    std::vector<NxActor*> m_ActorsBeforeStep;
    bool m_PlainDefault;
    NxReal m_PlainFriction, m_PlainRestitution;
    mutable std::vector<CombinedMaterials> m_Combined;  // by a * m_CombinedSide + b
    mutable NxU32 m_CombinedSide;
    mutable bool m_CombinedStale;
    // Bodies Bullet moves by solver iteration count (1..255), and how many counts are in use:
    // while every such body has the same count, the step needs no walk to find the largest.
    NxU32 m_IterationTally[256];
    NxU32 m_IterationCountsInUse;
    PairTracking* m_Tracking;
};

// ---- SDK --------------------------------------------------------------------------------------

class NxPhysicsSDK
{
public:
    bool setParameter(NxParameter parameter, NxReal value);
    NxReal getParameter(NxParameter parameter) const;

    NxScene* createScene(const NxSceneDesc& desc);
    void releaseScene(NxScene& scene);
    NxU32 getNbScenes() const { return (NxU32)m_Scenes.size(); }
    NxScene* getScene(NxU32 index) const { return index < m_Scenes.size() ? m_Scenes[index] : nullptr; }

    // Meshes from a cooked stream; null (reported) when the stream does not hold one.
    NxTriangleMesh* createTriangleMesh(const NxStream& stream);
    void releaseTriangleMesh(NxTriangleMesh& mesh);
    NxU32 getNbTriangleMeshes() const { return m_TriangleMeshCount; }
    NxConvexMesh* createConvexMesh(const NxStream& stream);
    void releaseConvexMesh(NxConvexMesh& mesh);
    NxU32 getNbConvexMeshes() const { return m_ConvexMeshCount; }

    NxCCDSkeleton* createCCDSkeleton(const NxSimpleTriangleMesh& mesh);
    void releaseCCDSkeleton(NxCCDSkeleton& skeleton);
    NxU32 getNbCCDSkeletons() const { return m_SkeletonCount; }

    NxFoundationSDK& getFoundationSDK() { return *m_Foundation; }
    // Releases the scenes still alive and the SDK.
    void release();

    // --- Layer internals ---
    NxUserAllocator& getAllocator() { return *m_Foundation->m_Allocator; }
    void report(NxErrorCode code, const char* message, const char* file, int line) const;
    void addSkeletonReference(NxCCDSkeleton* skeleton, int delta);

    template<class T, class... Args>
    T* allocate(Args&&... args)
    {
        void* memory = getAllocator().malloc(sizeof(T));
        return memory ? new (memory) T(static_cast<Args&&>(args)...) : nullptr;
    }
    template<class T>
    void deallocate(T* object)
    {
        if (object == nullptr)
            return;
        object->~T();
        getAllocator().free(object);
    }

private:
    friend NxPhysicsSDK* NxCreatePhysicsSDK(NxU32, NxUserAllocator*, NxUserOutputStream*, const NxPhysicsSDKDesc&,
        NxSDKCreateError*);
    NxPhysicsSDK() = default;
    ~NxPhysicsSDK() = default;

    NxReal m_Parameters[NX_PARAMS_NUM_VALUES] = {};
    std::vector<NxScene*> m_Scenes;
    NxFoundationSDK* m_Foundation = nullptr;
    NxU32 m_SkeletonCount = 0;
    NxU32 m_TriangleMeshCount = 0;
    NxU32 m_ConvexMeshCount = 0;
};

// ---- Character controllers (the controller library) -------------------------------------------

// The controller manager of the character-controller library. The engine creates one and
// releases it at shutdown; nothing here creates controllers.
class NxControllerManager
{
public:
    NxU32 getNbControllers() const { return 0; }
    void purgeControllers() {}

    NxUserAllocator* m_Allocator = nullptr;
};

NxControllerManager* NxCreateControllerManager(NxUserAllocator* allocator);
void NxReleaseControllerManager(NxControllerManager* manager);
