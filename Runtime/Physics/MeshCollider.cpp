/*
 * Turns meshes into kit collision meshes and puts collider shapes over them. Cooking writes welded
 * positions and triangles into a MemoryStream, from which the kit mesh is made. A locked table
 * holds the results per mesh: streams cooked ahead become kit meshes when the mesh awakes,
 * otherwise the first collider that asks has one cooked. MakeShapeDesc chooses between the table's
 * mesh and a copy of the collider's own, and Cleanup gives up whichever it was. Mesh code reaches
 * the table through service pointers filled in at the end.
 */
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Meshes/MeshUpperServices.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <cstring>
#include <unordered_map>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Meshes/CollisionMeshData.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/PhysicsConversions.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/PhysicsUpperServices.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"


// ---- Collision data of meshes ---------------------------------------------------------------------
//
// What a mesh keeps for its colliders lives here, by the mesh (its release, which every mesh runs
// when it goes, takes the entry out): the shared kit meshes
// (or, between a load-thread cook and the main-thread awake, their cooked streams) and the flag
// that the mesh changed after one was made. The loading thread only cooks into streams; kit
// meshes are made and released on the main thread. The table is locked for the loading thread.

namespace
{
    // Plain pointers with no destructor: copying an entry copies no mesh, and erasing one frees
    // nothing. CollisionMeshDataRelease therefore takes a copy before it erases.
    struct CollisionMeshEntry
    {
        NxTriangleMesh* triangleMesh = nullptr;
        NxConvexMesh* convexMesh = nullptr;
        MemoryStream* triangleStream = nullptr;
        MemoryStream* convexStream = nullptr;
        // One flag for both kinds. It is set only while a kit mesh exists and goes away only with
        // the entry, so from then on colliders of this mesh cook their own copies.
        bool changed = false;
    };

    Mutex gCollisionMeshLock;
    std::unordered_map<const Mesh*, CollisionMeshEntry>& CollisionMeshes()
    {
        // Built on the first call, so it does not depend on the order in which static objects are
        // initialized. The key is the mesh's address, so an entry must be gone before another mesh
        // can be given the same address.
        static std::unordered_map<const Mesh*, CollisionMeshEntry> entries;
        return entries;
    }

    struct WeldKey
    {
        float p[3];
        // Compares bits, not numbers: 0.0 and -0.0 stay two vertices, while equal NaN patterns
        // weld. The hash reads the same bits, so keys that compare equal also hash equal.
        bool operator==(const WeldKey& other) const { return std::memcmp(p, other.p, sizeof(p)) == 0; }
    };
    struct WeldHash
    {
        size_t operator()(const WeldKey& key) const
        {
            std::uint32_t bits[3];
            std::memcpy(bits, key.p, sizeof(bits));
            return (size_t)bits[0] * 73856093u ^ (size_t)bits[1] * 19349663u ^ (size_t)bits[2] * 83492791u;
        }
    };

    // The mesh's positions, welded where bit-for-bit equal, and its triangles through the weld.
    bool ExtractCollisionData(const Mesh& mesh, std::vector<Vector3f>& positions, std::vector<std::uint32_t>& triangles)
    {
        const std::uint32_t count = mesh.GetVertexCount();
        // An empty mesh fails without a message; the refusals below log one.
        if (count == 0)
            return false;
        const VertexData& data = mesh.GetVertexData();
        StrideIterator<Vector3f> vertex = data.MakeStrideIterator<Vector3f>(kVertexChannelVertex);
        // The iterator reads raw memory as three floats, so positions in another format cannot be
        // taken.
        if (vertex.IsNull() || data.GetChannelFormats().channels[kVertexChannelVertex].format != kChannelFormatFloat)
        {
            ErrorStringObject("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible", &mesh);
            return false;
        }
        // One submesh of another topology refuses the whole mesh, before any output is touched.
        for (const SubMesh& sub : mesh.GetSubMeshes())
        {
            if (sub.topology != kPrimitiveTriangles && sub.topology != kPrimitiveTriangleStrip)
            {
                ErrorStringObject("Failed to extract collision data: non-triangle mesh.", &mesh);
                return false;
            }
        }
        std::vector<std::int32_t> indices;
        mesh.GetTriangles(indices);
        std::unordered_map<WeldKey, std::uint32_t, WeldHash> welded;
        std::vector<std::uint32_t> remap(count);
        positions.clear();
        for (std::uint32_t i = 0; i < count; ++i, ++vertex)
        {
            const Vector3f p = *vertex;
            WeldKey key{{p.x, p.y, p.z}};
            // The next free index is offered with each position. When the position is already
            // known, emplace inserts nothing and returns the earlier entry, whose index goes into
            // remap. Vertices A, B, C, C, B, D give four positions and remap 0, 1, 2, 2, 1, 3, so
            // the triangles 0 1 2 and 3 4 5 become 0 1 2 and 2 1 3.
            auto inserted = welded.emplace(key, (std::uint32_t)positions.size());
            if (inserted.second)
                positions.push_back(p);
            remap[i] = inserted.first->second;
        }
        triangles.clear();
        triangles.reserve(indices.size());
        for (std::int32_t index : indices)
        {
            // An index past the vertices is left for cooking to refuse.
            triangles.push_back(index >= 0 && (std::uint32_t)index < count ? remap[(size_t)index] : 0xFFFFFFFFu);
        }
        return true;
    }

    // Cooks the mesh (through the scale when scaleType is not 0) into the stream.
    bool CookMesh(const Mesh& mesh, bool convex, const Matrix4x4f& scale, int scaleType, NxStream& stream)
    {
        // These vectors must outlive the cooking call, because the descriptors below only point
        // into them.
        std::vector<Vector3f> positions;
        std::vector<std::uint32_t> triangles;
        if (!ExtractCollisionData(mesh, positions, triangles))
            return false;
        // Scaling comes after welding, so which vertices merge depends on the mesh alone and not
        // on the collider's transform.
        if (scaleType != 0)
            for (Vector3f& p : positions)
                p = scale.MultiplyPoint3(p);
        // A mesh of one triangle is cooked with the triangle twice.
        if (triangles.size() == 3)
            triangles.insert(triangles.end(), { triangles[0], triangles[1], triangles[2] });
        // The hull is computed from the points alone; the triangles are not handed over. Even so,
        // a mesh that ExtractCollisionData refuses gets no hull either.
        if (convex)
        {
            NxConvexMeshDesc desc;
            desc.numVertices = (NxU32)positions.size();
            desc.pointStrideBytes = sizeof(Vector3f);
            desc.points = positions.data();
            desc.flags = NX_CF_COMPUTE_CONVEX;
            return NxCookConvexMesh(desc, stream);
        }
        NxTriangleMeshDesc desc;
        desc.numVertices = (NxU32)positions.size();
        // Three indices make a triangle, so 36 indices give 12, and a doubled single triangle
        // gives 2.
        desc.numTriangles = (NxU32)(triangles.size() / 3);
        desc.pointStrideBytes = sizeof(Vector3f);
        desc.triangleStrideBytes = 3 * sizeof(std::uint32_t);
        desc.points = positions.data();
        desc.triangles = triangles.data();
        // An odd number of mirrored axes reverses the winding of the triangles, so the flag turns
        // the normals back. With scaleType 0 the bit is clear and nothing is flipped.
        desc.flags = (scaleType & Transform::kOddNegativeScale) ? NX_MF_FLIPNORMALS : 0;
        desc.convexEdgeThreshold = 0.001f;
        return NxCookTriangleMesh(desc, stream);
    }

    // Lets CreateCollisionMesh be written once for both kinds. There is no general definition, so
    // only the two specializations below can be used.
    template<class KitMesh>
    KitMesh* CreateFromStream(NxStream& stream);
    template<>
    NxTriangleMesh* CreateFromStream<NxTriangleMesh>(NxStream& stream)
    {
        NxPhysicsSDK* sdk = PhysicsManager::GetPhysicsSDK();
        return sdk != nullptr ? sdk->createTriangleMesh(stream) : nullptr;
    }
    template<>
    NxConvexMesh* CreateFromStream<NxConvexMesh>(NxStream& stream)
    {
        NxPhysicsSDK* sdk = PhysicsManager::GetPhysicsSDK();
        return sdk != nullptr ? sdk->createConvexMesh(stream) : nullptr;
    }

    // Takes null, so callers may pass a kind they never made. Once the SDK is gone there is
    // nothing to release through, and the call does nothing.
    void ReleaseKitMesh(NxTriangleMesh* mesh)
    {
        if (mesh != nullptr)
            if (NxPhysicsSDK* sdk = PhysicsManager::GetPhysicsSDK())
                sdk->releaseTriangleMesh(*mesh);
    }
    void ReleaseKitMesh(NxConvexMesh* mesh)
    {
        if (mesh != nullptr)
            if (NxPhysicsSDK* sdk = PhysicsManager::GetPhysicsSDK())
                sdk->releaseConvexMesh(*mesh);
    }

    template<class KitMesh>
    KitMesh* CreateCollisionMesh(Mesh& mesh, bool convex, const Matrix4x4f& scale, int scaleType)
    {
        // Tested before cooking, since without the SDK the cooked bytes could not become a mesh.
        if (PhysicsManager::GetPhysicsSDK() == nullptr)
            return nullptr;
        MemoryStream stream(nullptr, 0);
        if (!CookMesh(mesh, convex, scale, scaleType, stream))
            return nullptr;
        // Cooking moved only the write position, so the kit reads from the first byte. The stream
        // frees its buffer on return.
        return CreateFromStream<KitMesh>(stream);
    }
}

// Each call cooks again and leaves the table alone. The caller owns the result; MeshCollider
// releases it in Cleanup when m_SharedKitMesh is false.
NxTriangleMesh* CreateCollisionTriangleMesh(Mesh& mesh, const Matrix4x4f& scale, int scaleType)
{
    return CreateCollisionMesh<NxTriangleMesh>(mesh, false, scale, scaleType);
}

NxConvexMesh* CreateCollisionConvexMesh(Mesh& mesh, const Matrix4x4f& scale, int scaleType)
{
    return CreateCollisionMesh<NxConvexMesh>(mesh, true, scale, scaleType);
}

namespace
{
    // The entry's shared kit mesh of one kind, cooked unscaled on first use.
    template<class KitMesh>
    KitMesh* SharedCollisionMesh(Mesh& mesh, KitMesh* CollisionMeshEntry::*slot, bool convex)
    {
        {
            // The lock covers only the lookup and, later, the store. Cooking runs outside it, so
            // the loading thread does not wait for a whole cook.
            Mutex::AutoLock lock(gCollisionMeshLock);
            auto found = CollisionMeshes().find(&mesh);
            if (found != CollisionMeshes().end() && found->second.*slot != nullptr)
                return found->second.*slot;
        }
        KitMesh* made = CreateCollisionMesh<KitMesh>(mesh, convex, Matrix4x4f::identity, 0);
        // A failed cook is not recorded, so the next request tries again.
        if (made != nullptr)
        {
            Mutex::AutoLock lock(gCollisionMeshLock);
            CollisionMeshes()[&mesh].*slot = made;
        }
        return made;
    }
}

// The slot and the convex flag have to name the same kind: the flag decides what is cooked, the
// template type how the stream is read.
NxTriangleMesh* GetSharedCollisionTriangleMesh(Mesh& mesh)
{
    return SharedCollisionMesh<NxTriangleMesh>(mesh, &CollisionMeshEntry::triangleMesh, false);
}

NxConvexMesh* GetSharedCollisionConvexMesh(Mesh& mesh)
{
    return SharedCollisionMesh<NxConvexMesh>(mesh, &CollisionMeshEntry::convexMesh, true);
}

// A mesh without an entry counts as unchanged, so its first unscaled collider goes on to make the
// shared kit mesh.
bool SharedCollisionDataChanged(const Mesh& mesh)
{
    Mutex::AutoLock lock(gCollisionMeshLock);
    auto found = CollisionMeshes().find(&mesh);
    return found != CollisionMeshes().end() && found->second.changed;
}

// Bit 4 asks for triangles and bit 2 for the hull, so flags of 6 cook both. A kind that is not
// asked for or fails to cook leaves a null stream.
void CollisionMeshDataPrepare(Mesh& mesh, int usageFlags)
{
    MemoryStream* triangles = nullptr;
    MemoryStream* convex = nullptr;
    if (usageFlags & 4)
    {
        triangles = new MemoryStream(nullptr, 0);
        if (!CookMesh(mesh, false, Matrix4x4f::identity, 0, *triangles))
        {
            delete triangles;
            triangles = nullptr;
        }
    }
    if (usageFlags & 2)
    {
        convex = new MemoryStream(nullptr, 0);
        if (!CookMesh(mesh, true, Matrix4x4f::identity, 0, *convex))
        {
            delete convex;
            convex = nullptr;
        }
    }
    // Locked only after cooking. Streams from an earlier call that were never taken are deleted
    // here, since the entry is their only owner.
    Mutex::AutoLock lock(gCollisionMeshLock);
    CollisionMeshEntry& entry = CollisionMeshes()[&mesh];
    delete entry.triangleStream;
    delete entry.convexStream;
    entry.triangleStream = triangles;
    entry.convexStream = convex;
}

// With only streams or no entry nothing is marked, because no shared kit mesh exists yet that
// could be out of date.
void CollisionMeshDataSetNeedsCooking(Mesh& mesh)
{
    Mutex::AutoLock lock(gCollisionMeshLock);
    auto found = CollisionMeshes().find(&mesh);
    if (found != CollisionMeshes().end() && (found->second.triangleMesh != nullptr || found->second.convexMesh != nullptr))
        found->second.changed = true;
}

void CollisionMeshDataAwake(Mesh& mesh, int awakeMode)
{
    MemoryStream* triangles = nullptr;
    MemoryStream* convex = nullptr;
    {
        Mutex::AutoLock lock(gCollisionMeshLock);
        auto found = CollisionMeshes().find(&mesh);
        if (found == CollisionMeshes().end())
            return;
        CollisionMeshEntry& entry = found->second;
        // Bit 1 of awakeMode keeps existing kit meshes valid; without it they count as changed.
        // This comes before the return below, so it also applies when no streams are to be taken.
        if ((entry.triangleMesh != nullptr || entry.convexMesh != nullptr) && (awakeMode & 1) == 0)
            entry.changed = true;
        if ((awakeMode & 2) == 0)
            return;
        // The streams leave the entry under the lock, so this call alone owns them and can use and
        // delete them after unlocking.
        triangles = entry.triangleStream;
        convex = entry.convexStream;
        entry.triangleStream = entry.convexStream = nullptr;
    }
    NxTriangleMesh* triangleMesh = triangles != nullptr ? CreateFromStream<NxTriangleMesh>(*triangles) : nullptr;
    NxConvexMesh* convexMesh = convex != nullptr ? CreateFromStream<NxConvexMesh>(*convex) : nullptr;
    delete triangles;
    delete convex;
    Mutex::AutoLock lock(gCollisionMeshLock);
    // Looked up again because the lock was released in between.
    CollisionMeshEntry& entry = CollisionMeshes()[&mesh];
    // A kit mesh already in the entry stays, since shapes may be using it, and the new one is
    // released. The else branch also runs for null, which ReleaseKitMesh accepts.
    if (triangleMesh != nullptr && entry.triangleMesh == nullptr)
        entry.triangleMesh = triangleMesh;
    else
        ReleaseKitMesh(triangleMesh);
    if (convexMesh != nullptr && entry.convexMesh == nullptr)
        entry.convexMesh = convexMesh;
    else
        ReleaseKitMesh(convexMesh);
}

void CollisionMeshDataRelease(Mesh& mesh)
{
    CollisionMeshEntry entry;
    {
        Mutex::AutoLock lock(gCollisionMeshLock);
        auto found = CollisionMeshes().find(&mesh);
        if (found == CollisionMeshes().end())
            return;
        // The entry leaves the table under the lock, and the kit meshes and streams are freed
        // after it.
        entry = found->second;
        CollisionMeshes().erase(found);
    }
    ReleaseKitMesh(entry.triangleMesh);
    ReleaseKitMesh(entry.convexMesh);
    delete entry.triangleStream;
    delete entry.convexStream;
}

// ---- Texture coordinates of hits --------------------------------------------------------------------

Vector2f CalculateRaycastTexCoord(Collider* collider, const Vector2f& barycentric, const Vector3f& point, UInt32 face,
    int textureChannel)
{
    (void)point;
    // The texture coordinate can only be found for a mesh collider whose mesh still resolves.
    // Every other case gives (0, 0).
    MeshCollider* meshCollider = collider != nullptr && collider->IsDerivedFrom(ClassID(MeshCollider))
                                     ? static_cast<MeshCollider*>(collider)
                                     : nullptr;
    Mesh* mesh = meshCollider != nullptr ? meshCollider->GetSharedMesh().GetObject() : nullptr;
    std::int32_t triangle[3];
    // The upper limit keeps the cast to int from turning a large face number negative.
    if (mesh == nullptr || face > 0x7FFFFFFFu || !mesh->GetTriangle((int)face, triangle))
        return Vector2f(0, 0);
    const VertexData& data = mesh->GetVertexData();
    int channel = -1;
    // Channel 1 falls back to channel 0 when the mesh has no second set. Any other channel number
    // reads channel 0 as well.
    if (textureChannel == 1 && data.HasChannel(kVertexChannelTexCoord1))
        channel = kVertexChannelTexCoord1;
    else if (data.HasChannel(kVertexChannelTexCoord0))
        channel = kVertexChannelTexCoord0;
    if (channel < 0 || data.GetChannelFormats().channels[channel].format != kChannelFormatFloat)
        return Vector2f(0, 0);
    StrideIterator<Vector2f> uv = data.MakeStrideIterator<Vector2f>(channel);
    const std::uint32_t count = mesh->GetVertexCount();
    // All three indices are checked before the iterator is moved by them, as it would otherwise
    // read outside the vertex data.
    for (std::int32_t index : triangle)
        if (index < 0 || (std::uint32_t)index >= count)
            return Vector2f(0, 0);
    const Vector2f a = *(uv + triangle[0]);
    const Vector2f b = *(uv + triangle[1]);
    const Vector2f c = *(uv + triangle[2]);
    const float u = barycentric.x, v = barycentric.y;
    // The barycentric pair weighs the second and third corners, and the first gets the rest. With
    // u = 0.25 and v = 0.5 the weights are 0.25, 0.25 and 0.5, so corners (0, 0), (1, 0) and (0,
    // 1) give (0.25, 0.5).
    return a * (1.0f - u - v) + b * u + c * v;
}

// ---- The collider -----------------------------------------------------------------------------------

namespace
{
    // The cast holds because InitializeClass registers this handler for MeshCollider. m_Mesh keeps
    // its reference; only the shape and the kit mesh go.
    void OnMeshDeleted(Object* receiver, int, MessagePayload&) { static_cast<MeshCollider*>(receiver)->Cleanup(); }
}

MeshCollider::MeshCollider(MemLabelId label)
    : Collider(label)
    , m_SmoothSphereCollisions(false)
    , m_Convex(false)
    , m_SharedKitMesh(false)
    , m_BuiltFromMesh(0)
    , m_MeshUser(this)
    , m_TriangleMesh(nullptr)
    , m_ConvexMesh(nullptr)
{
}

// Has to run here, because by the time the base destructor runs this class's kit mesh pointers are
// out of its reach.
MeshCollider::~MeshCollider() { MeshCollider::Cleanup(); }

void MeshCollider::Reset()
{
    Super::Reset();
    // Only a collider without a mesh reference takes the one of the mesh filter on its game
    // object; a reference already set is kept.
    if (m_Mesh.GetInstanceID() == 0)
    {
        GameObject* gameObject = GetGameObjectPtr();
        Component* filter = gameObject != nullptr ? gameObject->QueryComponentDerivedFrom(ClassID(MeshFilter)) : nullptr;
        // The lookup goes through a service pointer. While that is null, or without a filter, the
        // reference stays empty.
        auto sharedMeshOf = filter != nullptr ? PHYSICS_UPPER_SERVICE(getMeshFilterSharedMeshInstanceID) : nullptr;
        if (sharedMeshOf != nullptr)
        {
            const SInt32 mesh = sharedMeshOf(*filter);
            if (mesh != m_Mesh.GetInstanceID())
            {
                m_Mesh.SetInstanceID(mesh);
                if (IsActive())
                    Create(nullptr);
            }
        }
    }
    m_SmoothSphereCollisions = false;
    m_Convex = false;
}

// Returns a descriptor only when the kit mesh of the kind m_Convex now asks for is held. The
// descriptors are members, so the pointer stays valid after the return, until the next call
// refills it.
NxShapeDesc* MeshCollider::DescForKitMesh()
{
    const NxU32 flags = m_SmoothSphereCollisions ? (NxU32)NX_MESH_SMOOTH_SPHERE_COLLISIONS : 0u;
    if (m_Convex && m_ConvexMesh != nullptr)
    {
        // Starting from a fresh descriptor drops the settings an earlier FinalizeCreate may have
        // put in.
        m_ConvexDesc = NxConvexShapeDesc();
        m_ConvexDesc.meshData = m_ConvexMesh;
        m_ConvexDesc.meshFlags = flags;
        return &m_ConvexDesc;
    }
    if (!m_Convex && m_TriangleMesh != nullptr)
    {
        m_TriangleDesc = NxTriangleMeshShapeDesc();
        m_TriangleDesc.meshData = m_TriangleMesh;
        m_TriangleDesc.meshFlags = flags;
        return &m_TriangleDesc;
    }
    return nullptr;
}

// Chooses or cooks the kit mesh as well as describing it, so it leaves state behind:
// m_BuiltFromMesh for SetSharedMesh, and m_SharedKitMesh, which tells Cleanup whether to release.
NxShapeDesc* MeshCollider::MakeShapeDesc()
{
    Mesh* mesh = m_Mesh.GetObject();
    if (mesh == nullptr)
    {
        m_BuiltFromMesh = 0;
        return nullptr;
    }
    m_BuiltFromMesh = mesh->GetInstanceID();
    if (mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return nullptr;
    // The transform's scale kind and, when it has one, its pure scale in its own axes.
    Matrix4x4f scale;
    scale.SetIdentity();
    Transform* transform = GetTransformOf(*this);
    const int scaleType = transform != nullptr ? transform->GetWorldScaleMatrix(scale) : 0;
    // The shared mesh is unscaled and made once, so it fits only an unscaled transform and an
    // unchanged mesh. An unscaled collider of a changed mesh also cooks its own, with scaleType 0.
    if (scaleType != 0 || SharedCollisionDataChanged(*mesh))
    {
        m_SharedKitMesh = false;
        if (m_Convex)
            m_ConvexMesh = CreateCollisionConvexMesh(*mesh, scale, scaleType);
        else
            m_TriangleMesh = CreateCollisionTriangleMesh(*mesh, scale, scaleType);
    }
    else
    {
        m_SharedKitMesh = true;
        if (m_Convex)
            m_ConvexMesh = GetSharedCollisionConvexMesh(*mesh);
        else
            m_TriangleMesh = GetSharedCollisionTriangleMesh(*mesh);
    }
    NxShapeDesc* desc = DescForKitMesh();
    if (desc == nullptr)
        return nullptr;
    // Joined only once there is a descriptor, so that deletion of the mesh reaches this collider.
    // Cleanup leaves the list again.
    mesh->AddObjectUser(m_MeshUser);
    return desc;
}

void MeshCollider::Cleanup()
{
    m_MeshUser.RemoveFromList();
    // The shape goes before its kit mesh, since it still refers to that mesh's data.
    Collider::Cleanup();
    // A shared kit mesh belongs to the table and may serve other colliders, so only the pointers
    // are dropped. The kind not in use is null and is skipped.
    if (!m_SharedKitMesh)
    {
        ReleaseKitMesh(m_TriangleMesh);
        ReleaseKitMesh(m_ConvexMesh);
    }
    // Cleared so that a second Cleanup, such as the destructor's after a mesh deletion, releases
    // nothing twice.
    m_TriangleMesh = nullptr;
    m_ConvexMesh = nullptr;
    m_SharedKitMesh = false;
}

void MeshCollider::ReCreate()
{
    if (m_Shape == nullptr)
        return;
    // The kit mesh stays; only the shape is made again (on the body it now belongs to).
    Collider::Cleanup();
    // Calling the base Cleanup by name above skipped this class's override, which would have
    // released the kit mesh needed here.
    if (NxShapeDesc* desc = DescForKitMesh())
        FinalizeCreate(*desc, nullptr);
}

// The scale is baked into the cooked positions, so the existing kit mesh cannot be adjusted and
// the whole build runs again.
void MeshCollider::ScaleChanged() { Create(nullptr); }

void MeshCollider::TransformChanged(int flags)
{
    // A collider whose earlier build gave no shape gets another try with each transform change.
    if (m_Shape == nullptr)
    {
        // A disabled collider stays without a shape.
        if (IsActive() && GetEnabled())
            Create(nullptr);
        return;
    }
    Collider::TransformChanged(flags);
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    // The reference is always taken; only the rebuild is skipped when the shape already is of
    // this mesh (a collider never built, or inactive, has no shape to trust).
    const bool unchanged = m_Shape != nullptr && mesh.GetInstanceID() == m_BuiltFromMesh;
    // Stored before Create, because MakeShapeDesc reads the mesh from m_Mesh.
    m_Mesh = mesh;
    if (!unchanged && IsActive())
        Create(nullptr);
}

// Without a shape only the flag is kept, and the next build reads it. With one, the other kind of
// kit mesh is needed, so everything is built anew.
void MeshCollider::SetConvex(bool convex)
{
    m_Convex = convex;
    if (m_Shape != nullptr)
        Create(nullptr);
}

void MeshCollider::SetSmoothSphereCollisions(bool smooth)
{
    m_SmoothSphereCollisions = smooth;
    if (m_Shape != nullptr)
        Create(nullptr);
}

// Loading can overwrite the fields while a shape from the earlier values still stands. No old
// values are kept, so each field is compared with what the shape itself reports, and a difference
// rebuilds it.
void MeshCollider::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        const bool convexShape = m_Shape->getType() == NX_SHAPE_CONVEX;
        if (convexShape != m_Convex)
            Create(nullptr);
    }
    // Tested again because the rebuild above may have left no shape or one of the other kind. The
    // type is read anew, as each cast below gives null for a shape of the other kind.
    if (m_Shape != nullptr)
    {
        const NxU32 meshFlags = m_Shape->getType() == NX_SHAPE_CONVEX ? m_Shape->isConvexMesh()->getMeshFlags()
                                                                      : m_Shape->isTriangleMesh()->getMeshFlags();
        if (((meshFlags & NX_MESH_SMOOTH_SPHERE_COLLISIONS) != 0) != m_SmoothSphereCollisions)
            Create(nullptr);
    }
    // SetSharedMesh compares with m_BuiltFromMesh rather than the old m_Mesh, so passing the
    // member itself still shows a reference that loading changed.
    if (m_Shape != nullptr)
        SetSharedMesh(m_Mesh);
    Super::AwakeAfterLoad(mode);
}

// The calls set the order of the stored data: base fields, the two flags, padding, then the
// reference. Align fills up after the two single-byte flags, so moving or adding a field changes
// the layout.
template<class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions");
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}

IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)

Object* MeshCollider::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<MeshCollider>(label);
}

void MeshCollider::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(MeshCollider), sizeof(MeshCollider), &MeshCollider::CreateInstance);
}

void MeshCollider::InitializeClass()
{
    // Without this registration the deletion message would not reach OnMeshDeleted, and the shape
    // would outlive its mesh.
    RegisterMessageHandler(ClassID(MeshCollider), kDidDeleteMesh, &OnMeshDeleted, 0);
}

void RegisterClass_MeshCollider()
{
    RegisterClassCallbacks(ClassID(MeshCollider), &MeshCollider::RegisterClassRecord, &MeshCollider::InitializeClass, nullptr,
        nullptr);
}
ORVEL_CLASS_REGISTRATION(MeshCollider);

namespace
{
    // Every mesh keeps its collision meshes here: prepared, marked for cooking, made and released.
    const bool gMeshColliderMeshServicesFilled = [] {
        // Runs during static initialization; the constant exists only to trigger it. Mesh code
        // calls through these pointers and so needs no direct dependency on physics.
        MeshUpperServices& services = GetMeshUpperServices();
        services.prepareCollisionData = &CollisionMeshDataPrepare;
        services.collisionDataNeedsCooking = &CollisionMeshDataSetNeedsCooking;
        services.awakeCollisionData = &CollisionMeshDataAwake;
        services.releaseCollisionData = &CollisionMeshDataRelease;
        return true;
    }();
}
