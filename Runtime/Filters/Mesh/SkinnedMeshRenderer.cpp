/*
 * Turns a mesh plus a set of bone transforms into skinned vertices in a per-renderer vertex
 * buffer, and keeps the bounds used to place the result. A renderer that is visible, enabled and
 * active sits in one shared list; the player-loop step walks that list, prepares a job for each
 * renderer, and queues the jobs on the graphics device under a common fence. Drawing then uses the
 * finished buffer and skins on the spot if it is missing, lost or outdated. Skinned vertices are
 * relative to the root bone without its scale, and the world matrix built here must match that.
 * Free functions at the end expose the renderer through plain components and instance IDs.
 */
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Animation/AnimationUpperServices.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Misc/PlayerLoopSteps.h"

namespace
{
    // The renderers whose vertices follow their bones this frame, in the order they are skinned.
    List<SkinnedMeshRenderer>& SkinList()
    {
        // Being a function-local static, the list is built on first use, whatever order static
        // objects are initialised in. It is shared by all instances and emptied by CleanupClass.
        static List<SkinnedMeshRenderer> list;
        return list;
    }

    // Channels that stream 0 may hold. PrepareSkinCommon logs an error when the stream carries
    // anything else.
    const std::uint32_t kSkinnedStreamChannels = kVertexChannelMaskVertex | kVertexChannelMaskNormal | kVertexChannelMaskTangent;
    const float kScaleClassificationTolerance = 1e-5f;

    // Matrices for one computation: on the stack below the byte limit, else temporary heap memory.
    class TempMatrices
    {
    public:
        // With 64-byte matrices and a limit of 2048, 31 bones need 1984 + 32 = 2016 bytes and stay
        // on the stack, while 32 need 2080 and go to the heap. Limits of 2000 and 1984 move the
        // switch to 30 bones. A negative count becomes huge as size_t, fails the kStackCount test
        // and gets the 64-byte minimum from the heap.
        TempMatrices(int count, std::size_t stackLimit)
        {
            const std::size_t bytes = std::size_t(std::max(count, 0)) * sizeof(Matrix4x4f);
            if (bytes + 32 < stackLimit && std::size_t(count) <= kStackCount)
                m_Data = m_Stack;
            else
            {
                m_Heap = static_cast<Matrix4x4f*>(ORVEL_MALLOC_ALIGNED(kMemTempAlloc, std::max<std::size_t>(bytes, 64), 32));
                m_Data = m_Heap;
            }
        }
        ~TempMatrices()
        {
            if (m_Heap != nullptr)
                ORVEL_FREE(kMemTempAlloc, m_Heap);
        }
        // A copy would point into the other object's stack array or free the same heap block
        // twice.
        TempMatrices(const TempMatrices&) = delete;
        TempMatrices& operator=(const TempMatrices&) = delete;
        Matrix4x4f* Get() { return m_Data; }

    private:
        // Caps stack use at the size of m_Stack, even if a caller passes a larger byte limit.
        static const std::size_t kStackCount = 31;
        // The same 32-byte alignment as the heap branch, so the matrix kernels see equal alignment
        // either way.
        alignas(32) Matrix4x4f m_Stack[kStackCount];
        Matrix4x4f* m_Heap = nullptr;
        Matrix4x4f* m_Data = nullptr;
    };

    MinMaxAABB ToMinMax(const AABB& box) { return MinMaxAABB(box.GetMin(), box.GetMax()); }
    AABB ToAABB(const MinMaxAABB& box) { return AABB(box.GetCenter(), box.GetExtent()); }

    // The mesh's largest and smallest bone indices (0 and 0 without a skin).
    void BoneIndexRange(Mesh& mesh, int& smallest, int& largest)
    {
        largest = mesh.GetMaxBoneIndex();
        smallest = mesh.GetMinBoneIndex();
    }

    // The cast is unchecked. It holds because InitializeClass registers these handlers under this
    // class's ID.
    SkinnedMeshRenderer& AsSkinned(Object* receiver) { return *static_cast<SkinnedMeshRenderer*>(receiver); }
    void OnBecameVisibleMessage(Object* receiver, int, MessagePayload&) { AsSkinned(receiver).HandleBecameVisible(); }
    void OnBecameInvisibleMessage(Object* receiver, int, MessagePayload&) { AsSkinned(receiver).HandleBecameInvisible(); }
    void OnSkinnedMeshDeleted(Object* receiver, int, MessagePayload&) { AsSkinned(receiver).OnMeshDeleted(); }
    void OnSkinnedMeshModified(Object* receiver, int, MessagePayload&) { AsSkinned(receiver).OnMeshModified(); }
    void OnBlendShapeCountMessage(Object* receiver, int, MessagePayload&) { AsSkinned(receiver).OnBlendShapeCountChanged(); }
}

// ---- Construction and stored form ----------------------------------------------------------------

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelId label)
    : Renderer(label, kRendererSkinnedMesh), m_CachedMesh(nullptr), m_Bones(kMemDynamicArray),
      m_BlendShapeWeights(kMemRenderer), m_AABB(AABB::zero), m_Quality(0), m_UpdateWhenOffscreen(false),
      m_DirtyAABB(true), m_Visible(false), m_SkinVBO(nullptr), m_OwnOutputBuffer(kMemDynamicArray),
      m_AvailableChannels(0), m_MeshDirty(false), m_SkinOnNextRender(false), m_GpuSkin(nullptr), m_MeshUserNode(this),
      m_SkinListNode(this)
{
}

// The GPU skin and the vertex buffer belong to the device, so they are given back through it;
// without a device just the pointers are cleared. Both list nodes are embedded in this object and
// must be unlinked before its memory goes, or the skin list and the mesh's user list would point
// at a dead renderer.
SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    if (GfxDevice* device = GetGfxDevice())
    {
        if (m_GpuSkin != nullptr)
            device->DestroyGpuSkin(m_GpuSkin);
    }
    m_GpuSkin = nullptr;
    DeleteSkinVBO();
    m_SkinListNode.RemoveFromList();
    m_MeshUserNode.RemoveFromList();
}

// Names and order of these calls define the stored form, so a change here affects existing data.
// Blend-shape weights are not stored: AwakeAfterLoad sizes them from the mesh instead.
template<class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.TransferWithTypeString(m_Quality, "m_Quality", "int", kDebugOnlyField);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", kDebugOnlyField);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", kHiddenField);
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", kHiddenField);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)

void SkinnedMeshRenderer::Reset()
{
    Super::Reset();
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = AABB::zero;
}

// The GPU skin is requested once and kept across repeated awakes. The mesh reference must be
// resolved before the last step, which reads the shape count from the cached mesh.
void SkinnedMeshRenderer::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    if (m_GpuSkin == nullptr)
        if (GfxDevice* device = GetGfxDevice())
            m_GpuSkin = device->CreateGpuSkin();
    Super::AwakeAfterLoad(mode);
    UpdateCachedMesh();
    UpdateSkinListMembership(IsActive());
    TransformChanged();
    // UpdateCachedMesh returns early when the mesh is unchanged, so the weight count is brought in
    // line here as well. Without a mesh it becomes 0.
    m_BlendShapeWeights.resize_initialized(m_CachedMesh != nullptr ? m_CachedMesh->GetShapes().size() : 0, 0.0f);
}

// Leaves the skin list directly, without consulting the visible or enabled state. m_Visible keeps
// its value, so a later membership update can put the renderer back.
void SkinnedMeshRenderer::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    m_SkinListNode.RemoveFromList();
}

// ---- Mesh, bones and settings ----------------------------------------------------------------------

Mesh* SkinnedMeshRenderer::GetMesh() const
{
    // Resolves the reference anew, whereas skinning and drawing use m_CachedMesh, which follows at
    // the next UpdateCachedMesh.
    return m_Mesh.GetObject();
}

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

// Everything that depends on the mesh is switched here: bounds and transform info are marked for
// refresh, the weights are resized, and the user-list membership moves to the new mesh so that its
// change and deletion messages arrive.
void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh.GetObject();
    if (mesh == m_CachedMesh)
        return;
    // Consumed by PrepareSkinCommon, which then copies the whole mesh into the vertex buffer
    // instead of rewriting just the skinned stream.
    m_MeshDirty = true;
    m_CachedMesh = mesh;
    BoundsChanged();
    m_TransformDirty = true;
    // The single node can be in one user list at a time, so it leaves the old mesh before joining
    // the new one.
    m_MeshUserNode.RemoveFromList();
    if (mesh != nullptr)
    {
        m_BlendShapeWeights.resize_initialized(mesh->GetShapes().size(), 0.0f);
        mesh->AddObjectUser(m_MeshUserNode);
    }
    else
        m_BlendShapeWeights.clear_dealloc();
}

// Takes the references unchecked. A bone count that differs from the mesh's bind poses shows up in
// PrepareSkinCommon, which logs an error and skips skinning.
void SkinnedMeshRenderer::SetBones(const dynamic_array<PPtr<Transform>>& bones)
{
    m_Bones.assign(bones.begin(), bones.end());
}

// The flag decides which box GetLocalBounds returns and how UpdateTransformInfo computes the
// bounds, so they are marked as changed.
void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    m_UpdateWhenOffscreen = update;
    SetPendingSceneUpdate(IsActive());
    BoundsChanged();
}

// Refreshes first, because UpdateTransformInfo may also rewrite m_AABB while m_DirtyAABB is set.
// The two results differ: localAABB is relative to the root's position and rotation with scale
// applied, while m_AABB is the stored box in the root's own scaled space, without blend-shape
// growth.
AABB SkinnedMeshRenderer::GetLocalBounds()
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        ClearDirtyFlags();
    }
    return m_UpdateWhenOffscreen ? m_TransformInfo.localAABB : m_AABB;
}

// Clearing m_DirtyAABB makes the given box stick; otherwise the next UpdateTransformInfo would
// replace it with a computed one.
void SkinnedMeshRenderer::SetLocalBounds(const AABB& bounds)
{
    m_AABB = bounds;
    m_DirtyAABB = false;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const
{
    // The unsigned cast folds both range checks into one: -1 becomes 4294967295 and fails the
    // comparison like any index past the end.
    return unsigned(index) < m_BlendShapeWeights.size() ? m_BlendShapeWeights[std::size_t(index)] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight)
{
    if (unsigned(index) >= m_BlendShapeWeights.size())
    {
        ErrorString(FormatString("Array index (%d) is out of bounds (size=%d)", index, int(m_BlendShapeWeights.size())));
        return;
    }
    m_BlendShapeWeights[std::size_t(index)] = weight;
}

void SkinnedMeshRenderer::OnMeshDeleted()
{
    // The dying mesh unlinks its users itself.
    m_CachedMesh = nullptr;
    m_BlendShapeWeights.clear_dealloc();
}

void SkinnedMeshRenderer::OnBlendShapeCountChanged()
{
    // The count can change while the mesh object stays the same, a case in which UpdateCachedMesh
    // would return early and leave the weights at their old size.
    Mesh* mesh = m_Mesh.GetObject();
    m_BlendShapeWeights.resize_initialized(mesh != nullptr ? mesh->GetShapes().size() : 0, 0.0f);
}

// A quality of 0 means "follow the quality settings"; any other value is the bone count itself.
// Without a settings manager, the default of a fresh QualitySetting applies.
int SkinnedMeshRenderer::GetBonesPerVertex() const
{
    if (m_Quality != 0)
        return m_Quality;
    if (const QualitySettings* quality = GetQualitySettings())
        return quality->GetCurrent().blendWeights;
    return QualitySetting().blendWeights;
}

bool SkinnedMeshRenderer::IsBoneSkinned() const
{
    // A missing mesh counts as bone-skinned. UpdateTransformInfo depends on this: its other branch
    // reads the cached mesh without a null check.
    return m_CachedMesh == nullptr || !m_CachedMesh->GetSkin().empty();
}

// ---- Bones and bounds --------------------------------------------------------------------------------

Transform* SkinnedMeshRenderer::GetRootBoneTransform()
{
    // Without a usable root bone the renderer's own transform takes its place. BakeMesh relies on
    // this fallback by clearing m_RootBone for a while.
    if (Transform* root = m_RootBone.GetObject())
        return root;
    return GetRenderTransform();
}

// Missing or destroyed bones get the identity matrix, so one lost bone doesn't stop the rest: with
// three bones and one destroyed, its slot is identity and the result is true. False means that no
// bone resolved, which includes a count of 0.
bool SkinnedMeshRenderer::CalculateBoneWorldMatrices(Matrix4x4f* out, int count)
{
    bool anyResolved = false;
    for (int i = 0; i < count; ++i)
    {
        Transform* bone = i < int(m_Bones.size()) ? m_Bones[std::size_t(i)].GetObject() : nullptr;
        if (bone != nullptr)
        {
            bone->GetLocalToWorldMatrix(out[i]);
            anyResolved = true;
        }
        else
            out[i] = Matrix4x4f::identity;
    }
    return anyResolved;
}

// Moves each bone's cached box by that bone's matrix and joins the results. The box comes out in
// whatever space the matrices lead to: world space for the offscreen path of UpdateTransformInfo,
// root space for the other callers. boneMatrices must hold one entry per element of m_Bones.
bool SkinnedMeshRenderer::CalculateBoneBasedBounds(const Matrix4x4f* boneMatrices, MinMaxAABB& out)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return false;
    const int boneCount = int(m_Bones.size());
    int smallest = 0, largest = 0;
    BoneIndexRange(*mesh, smallest, largest);
    // Vertices that refer to bones outside m_Bones would make the joined box meaningless, so the
    // caller has to fall back to another one.
    if (largest >= boneCount || smallest < 0)
        return false;
    const std::vector<MinMaxAABB>& boxes = mesh->GetCachedBonesBounds();
    if (int(boxes.size()) != boneCount)
        return false;
    out = MinMaxAABB();
    for (int i = 0; i < boneCount; ++i)
    {
        const MinMaxAABB& box = boxes[std::size_t(i)];
        // A bone with an invalid cached box adds nothing to the union.
        if (!box.IsValid())
            continue;
        const AABB moved = TransformAABB(ToAABB(box), boneMatrices[i]);
        out.Encapsulate(moved.GetMin());
        out.Encapsulate(moved.GetMax());
    }
    return true;
}

bool SkinnedMeshRenderer::CalculateRootLocalBounds(MinMaxAABB& out)
{
    Transform* root = GetRootBoneTransform();
    const int boneCount = int(m_Bones.size());
    if (root == nullptr || boneCount == 0)
        return false;
    Matrix4x4f rootInverse;
    // The full inverse, scale included, because UpdateTransformInfo later applies the root's
    // scaled matrix to the resulting box. The skinning code uses the variant without scale
    // instead.
    root->GetWorldToLocalMatrix(rootInverse);
    TempMatrices world(boneCount, 2048);
    if (!CalculateBoneWorldMatrices(world.Get(), boneCount))
        return false;
    // Root inverse times bone world gives bone-to-root. The product overwrites its right-hand
    // operand, so MultiplyMatrices4x4 must allow input and output to be the same matrix.
    for (int i = 0; i < boneCount; ++i)
        MultiplyMatrices4x4(&rootInverse, &world.Get()[i], &world.Get()[i]);
    return CalculateBoneBasedBounds(world.Get(), out);
}

// Shifts the corners by each shape's stored delta times its weight: a minimum x of -1 with a delta
// of -0.5 at weight 0.4 becomes -1.2. The loop ends at the shorter of the weight and shape lists,
// since their lengths may differ until the shape-count message arrives.
void SkinnedMeshRenderer::AddBlendShapeBounds(MinMaxAABB& box) const
{
    if (m_CachedMesh == nullptr)
        return;
    const std::vector<MeshBlendShape>& shapes = m_CachedMesh->GetShapes();
    Vector3f minimum = box.GetMin(), maximum = box.GetMax();
    for (std::size_t i = 0; i < m_BlendShapeWeights.size() && i < shapes.size(); ++i)
    {
        minimum += shapes[i].aabbMinDelta * m_BlendShapeWeights[i];
        maximum += shapes[i].aabbMaxDelta * m_BlendShapeWeights[i];
    }
    box = MinMaxAABB(minimum, maximum);
}

// Fills m_TransformInfo in two parts: first the world matrix with its scale flags, then the
// bounds. Bounds come from the current bone poses when offscreen updating is on and the bones
// allow it, otherwise from m_AABB, which is computed on demand and widened by the blend shapes.
void SkinnedMeshRenderer::UpdateTransformInfo()
{
    Transform* root = GetRootBoneTransform();
    Vector3f position(0, 0, 0);
    Quaternionf rotation = Quaternionf::identity();
    Matrix4x4f rootMatrix = Matrix4x4f::identity;
    int scaleType = 0;
    if (root != nullptr)
    {
        root->GetPositionAndRotation(position, rotation);
        scaleType = root->GetLocalToWorldMatrix(rootMatrix);
    }

    TransformInfo& info = m_TransformInfo;
    const bool boneSkinned = IsBoneSkinned();
    // Vertices without bone influences are copied unscaled, so the world matrix has to carry the
    // root's scale. Bone-skinned vertices already contain it, because the skin matrices remove
    // just the root's position and rotation; using the full matrix for them would scale twice.
    if (!boneSkinned && scaleType != 0)
    {
        info.worldMatrix = rootMatrix;
        float scale = 1.0f;
        info.transformType = ComputeMatrixScaleType(rootMatrix, scale, kScaleClassificationTolerance);
        // A uniform scale of 2, for example, gives 0.5.
        info.invScale = 1.0f / scale;
    }
    else
    {
        info.worldMatrix.SetTR(position, rotation);
        info.transformType = scaleType & Transform::kOddNegativeScale;
        info.invScale = 1.0f;
    }
    // Blended matrices may scale normals: the device then normalises them.
    if (GetBonesPerVertex() != 1)
        info.transformType |= Transform::kNonUniformScale;

    const int boneCount = int(m_Bones.size());
    // These bounds follow the bones at every refresh and leave the stored m_AABB alone. If no bone
    // resolves or the mesh's bone data doesn't fit, control falls through to the stored box.
    if (m_UpdateWhenOffscreen && boneSkinned && boneCount > 0)
    {
        TempMatrices world(boneCount, 2000);
        MinMaxAABB box;
        if (CalculateBoneWorldMatrices(world.Get(), boneCount) && CalculateBoneBasedBounds(world.Get(), box))
        {
            info.worldAABB = ToAABB(box);
            info.localAABB = InverseTransformAABB(info.worldAABB, position, rotation);
            return;
        }
    }

    if (m_DirtyAABB)
    {
        MinMaxAABB rootLocal;
        // The mesh can't be null in this branch, since IsBoneSkinned returns true without one.
        if (!boneSkinned)
        {
            m_AABB = m_CachedMesh->GetLocalAABB();
            m_DirtyAABB = false;
        }
        else if (CalculateRootLocalBounds(rootLocal))
        {
            m_AABB = ToAABB(rootLocal);
            m_DirtyAABB = false;
        }
        else
            m_AABB = AABB::zero;  // recomputed at every refresh until the bones allow it
    }

    // Works on a copy, so the blend-shape growth doesn't pile up in m_AABB from one refresh to the
    // next.
    MinMaxAABB box = ToMinMax(m_AABB);
    if (!m_BlendShapeWeights.empty())
        AddBlendShapeBounds(box);
    const AABB bounds = ToAABB(box);
    if (scaleType == 0)
    {
        info.localAABB = bounds;
        info.worldAABB = TransformAABB(bounds, position, rotation);
    }
    else
    {
        // The world box uses the full matrix. For the local box, position and rotation are divided
        // out again, so the scale stays: an unrotated root at x = 5 with scale 2 turns a centred
        // box of extent 1 into a world box around 5 and a local box around 0, both with extent 2.
        info.worldAABB = TransformAABB(bounds, rootMatrix);
        Matrix4x4f inverseTR, localMatrix;
        inverseTR.SetTRInverse(position, rotation);
        MultiplyMatrices4x4(&inverseTR, &rootMatrix, &localMatrix);
        info.localAABB = TransformAABB(bounds, localMatrix);
    }
}

// ---- Scene and skin-list membership ---------------------------------------------------------------

void SkinnedMeshRenderer::UpdateSkinListMembership(bool gameObjectActive)
{
    // Visible, enabled and active must hold together. Calling this repeatedly is harmless: a
    // listed renderer isn't linked twice and keeps its place in the skinning order.
    const bool belongs = m_Visible && GetEnabled() && gameObjectActive;
    if (belongs && !m_SkinListNode.IsInList())
        SkinList().push_back(m_SkinListNode);
    else if (!belongs)
        m_SkinListNode.RemoveFromList();
}

void SkinnedMeshRenderer::UpdateSceneRegistration()
{
    const bool active = IsActive();
    // In these three cases the bounds can change while the renderer's own transform stands still,
    // so a refresh is requested up front. The root bone is tested by instance ID, which needs no
    // lookup of the object.
    if (GetEnabled() && active && (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0 || !m_BlendShapeWeights.empty()))
    {
        SetPendingSceneUpdate(true);
        TransformChanged();
    }
    UpdateSkinListMembership(active);
    Super::UpdateSceneRegistration();
}

// m_Visible must be set before the membership update, which reads it. The skin-on-next-render flag
// covers a draw that comes before the next skinning pass, when the buffer would hold an old pose
// or nothing.
void SkinnedMeshRenderer::HandleBecameVisible()
{
    m_Visible = true;
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0 || !m_BlendShapeWeights.empty())
        m_TransformDirty = true;
    UpdateSkinListMembership(IsActive());
    m_SkinOnNextRender = true;
}

void SkinnedMeshRenderer::HandleBecameInvisible()
{
    m_Visible = false;
    UpdateSkinListMembership(IsActive());
}

int SkinnedMeshRenderer::GetSkinListCount()
{
    return SkinList().size();
}

// ---- Preparation -----------------------------------------------------------------------------------

bool SkinnedMeshRenderer::CalculateSkinMatrices(const Matrix4x4f& root, Matrix4x4f* out, int count)
{
    TempMatrices world(count, 1984);
    if (!CalculateBoneWorldMatrices(world.Get(), count))
        return false;
    // out[i] = root * world[i] * bindPose[i], read from right to left: mesh space to bone space,
    // to world, to root space. One bind pose per bone is read without a check here, so
    // PrepareSkinCommon compares the counts first.
    MultiplyMatrixArrayWithBase4x4(&root, world.Get(), m_CachedMesh->GetBindPoses().data(), out, count);
    return true;
}

// Clearing the pointer makes the next PrepareSkinCommon create a new buffer and fill it
// completely.
void SkinnedMeshRenderer::DeleteSkinVBO()
{
    if (m_SkinVBO == nullptr)
        return;
    if (GfxDevice* device = GetGfxDevice())
        device->DeleteVBO(m_SkinVBO);
    m_SkinVBO = nullptr;
}

// Checks the mesh, builds the bone matrices, makes sure the vertex buffer exists and holds the
// copied data, then describes stream 0 to the job. On false the job holds no buffers. On true it
// may own bone matrices, and the caller must queue it, or run it and free its buffers.
bool SkinnedMeshRenderer::PrepareSkinCommon(SkinJob& job, std::uint32_t requestedChannels, int flags)
{
    // Cleared before any check, so a failed attempt isn't repeated on account of this flag alone.
    m_SkinOnNextRender = false;
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return false;
    const VertexData& vertexData = mesh->GetVertexData();
    if (vertexData.GetDataPointer() == nullptr || vertexData.GetVertexCount() == 0)
        return false;

    // A mesh without bone influences is copied, whatever the bones.
    const bool hasSkin = !mesh->GetSkin().empty();
    const int boneCount = hasSkin ? int(m_Bones.size()) : 0;
    if (boneCount > 0)
    {
        int smallest = 0, largest = 0;
        BoneIndexRange(*mesh, smallest, largest);
        // CalculateSkinMatrices reads one bind pose per bone, and the job looks up matrices by the
        // vertices' bone indices; a mismatch in either would read outside the arrays.
        if (int(mesh->GetBindPoses().size()) != boneCount || largest >= boneCount || smallest < 0)
        {
            ErrorStringObject("Number of bind poses doesn't match number of bones in skinned mesh.", this);
            return false;
        }
    }

    job.gpu = false;  // no device of this engine hands out a GPU skin object
    job.boneCount = boneCount;
    job.bonesPerVertex = GetBonesPerVertex();
    job.vertexCount = int(vertexData.GetVertexCount());

    if (boneCount > 0)
    {
        Transform* root = GetRootBoneTransform();
        Matrix4x4f rootMatrix = Matrix4x4f::identity;
        if (root != nullptr)
        {
            // Translation-only keeps world orientation and just moves the origin to the root. The
            // default also removes the rotation, matching the position-and-rotation world matrix
            // that UpdateTransformInfo builds for bone-skinned meshes.
            if (flags & kWorldTranslationOnly)
                rootMatrix.SetPosition(-root->GetPosition());
            else
                root->GetWorldToLocalMatrixNoScale(rootMatrix);
        }
        job.AllocateBoneMatrices(boneCount);
        job.influences = mesh->GetSkinInfluence(job.bonesPerVertex);
        // The matrices were allocated just above, so this exit has to free them.
        if (!CalculateSkinMatrices(rootMatrix, job.boneMatrices, boneCount))
        {
            job.FreeBuffers();
            return false;
        }
        if (job.influences == nullptr)
        {
            // Another bones-per-vertex count: the job writes nothing (the buffer keeps its data).
            job.bonesPerVertex = 0;
        }
    }

    GfxDevice* device = GetGfxDevice();
    bool wantBuffer = (flags & kNoVertexBuffer) == 0;
    bool created = false;
    // Stream 0 is rewritten by skinning and must be dynamic. A buffer in another mode is replaced
    // even if the caller passed kNoVertexBuffer, so the renderer isn't left without the one it
    // had.
    if (m_SkinVBO != nullptr && m_SkinVBO->GetVertexStreamMode(0) != kStreamModeDynamic)
    {
        DeleteSkinVBO();
        wantBuffer = true;
    }
    if (m_SkinVBO == nullptr && wantBuffer && device != nullptr)
    {
        m_SkinVBO = device->CreateVBO();
        if (m_SkinVBO != nullptr)
        {
            m_SkinVBO->SetVertexStreamMode(0, kStreamModeDynamic);
            m_SkinVBO->SetIndicesDynamic(false);
            created = true;
        }
    }

    // Comes before the reads below, because adding a channel may change the mesh's channels,
    // layout and data pointer.
    mesh->EnsureColorChannel(requestedChannels);
    m_AvailableChannels = mesh->GetAvailableChannels();

    const StreamInfo& stream = mesh->GetVertexData().GetStream(0);
    job.source = mesh->GetVertexData().GetDataPointer() + stream.offset;
    // Source and destination share a stride because the buffer is a copy of the mesh's layout.
    // BakeMesh sets the destination stride itself.
    job.sourceStride = job.destinationStride = stream.stride;
    if (stream.channelMask & ~kSkinnedStreamChannels)
        ErrorString(FormatString("Skinned mesh stream should contain only positions, normals and tangents. channelMask was %lx",
            (unsigned long)stream.channelMask));

    // A full copy is needed just for a new, outdated or lost buffer; after that the jobs rewrite
    // stream 0 and the other streams stay. m_MeshDirty is cleared only when the copy happens, so a
    // preparation without a buffer leaves it pending.
    if (wantBuffer && m_SkinVBO != nullptr && (created || m_MeshDirty || m_SkinVBO->IsVertexBufferLost()))
    {
        mesh->CopyToVBO(m_AvailableChannels, *m_SkinVBO);
        m_MeshDirty = false;
    }

    // Only channels of the skinned stream in float are skinned; others keep the copied values.
    const ChannelInfo& normal = mesh->GetVertexData().GetChannel(kVertexChannelNormal);
    const ChannelInfo& tangent = mesh->GetVertexData().GetChannel(kVertexChannelTangent);
    // Dimension 0 means the mesh lacks the channel. The offsets are meaningful just when the
    // matching flag is true.
    job.hasNormals = normal.dimension != 0 && normal.stream == 0 && normal.format == kChannelFormatFloat;
    job.normalOffset = normal.offset;
    job.hasTangents = tangent.dimension != 0 && tangent.stream == 0 && tangent.format == kChannelFormatFloat;
    job.tangentOffset = tangent.offset;
    // The output goes to a member buffer, so it is still there after the job for
    // UploadClothSkinnedVertices. At 40 bytes per vertex, 100 vertices take 4000 bytes.
    if (flags & kWriteToOwnBuffer)
    {
        m_OwnOutputBuffer.resize_uninitialized(std::size_t(stream.stride) * std::size_t(job.vertexCount));
        job.destination = m_OwnOutputBuffer.data();
    }
    return true;
}

bool SkinnedMeshRenderer::PrepareSkin(SkinJob& job, std::uint32_t requestedChannels, int flags)
{
    return PrepareSkinCommon(job, requestedChannels, flags);
}

// Expects a job that PrepareSkin accepted, which also guarantees a cached mesh. The fence is put
// on the mesh before queueing, so that code about to change the mesh can wait for the job reading
// it.
void SkinnedMeshRenderer::RunSkinJob(SkinJob& job, std::uint32_t fence, int flags)
{
    GfxDevice* device = GetGfxDevice();
    if (device == nullptr)
    {
        job.FreeBuffers();
        return;
    }
    m_CachedMesh->SetRenderFence(fence);
    device->QueueSkinJob(job, (flags & kWriteToOwnBuffer) ? nullptr : m_SkinVBO);
}

// ---- The skinning pass -------------------------------------------------------------------------------

void SkinnedMeshRenderer::SkinAllRenderers(bool playerLoopPass, std::vector<SkinnedMeshRenderer*>* skinned)
{
    // No skinned cloth is registered in this engine: the cloth pass has no renderers to skin.
    if (!playerLoopPass)
        return;
    const int flags = kAllowGpuSkin;
    const int listed = SkinList().size();
    if (listed == 0)
        return;
    // Preparation and queueing are separate passes because BeginSkinJobs needs the final count:
    // with five listed renderers of which two fail, it receives 3. The two vectors run in
    // parallel, jobs[i] belonging to renderers[i].
    std::vector<SkinnedMeshRenderer*> renderers;
    std::vector<SkinJob> jobs;
    renderers.reserve(std::size_t(listed));
    jobs.reserve(std::size_t(listed));
    List<SkinnedMeshRenderer>& list = SkinList();
    for (ListNode<SkinnedMeshRenderer>* node = list.front(); node != list.end(); node = node->GetNext())
    {
        SkinnedMeshRenderer& renderer = *node->GetData();
        SkinJob job;
        job.Clear();
        if (renderer.PrepareSkin(job, renderer.m_AvailableChannels, flags))
        {
            renderers.push_back(&renderer);
            jobs.push_back(job);
        }
    }
    if (jobs.empty())
        return;
    GfxDevice* device = GetGfxDevice();
    // The prepared jobs may own bone matrices that no device will now take over.
    if (device == nullptr)
    {
        for (SkinJob& job : jobs)
            job.FreeBuffers();
        return;
    }
    // One fence covers the whole batch. The wait below comes before the return, so later draws
    // find finished vertices.
    const std::uint32_t fence = device->PlaceFence();
    device->BeginSkinJobs(std::int32_t(jobs.size()));
    for (std::size_t i = 0; i < jobs.size(); ++i)
        renderers[i]->RunSkinJob(jobs[i], fence, flags);
    device->WaitSkinJobs();
    device->AfterSkinJobs();
    // Appends to the caller's list without clearing it, and names just the renderers whose
    // preparation succeeded.
    if (skinned != nullptr)
        skinned->insert(skinned->end(), renderers.begin(), renderers.end());
}

// Second half of the own-buffer route: copies what jobs wrote under kWriteToOwnBuffer into stream
// 0. Renderers without such output, without a vertex buffer or whose stream can't be mapped are
// passed over.
void SkinnedMeshRenderer::UploadClothSkinnedVertices(const std::vector<SkinnedMeshRenderer*>& renderers)
{
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        if (renderer->m_OwnOutputBuffer.empty() || renderer->m_SkinVBO == nullptr)
            continue;
        VertexStreamData mapped;
        if (!renderer->m_SkinVBO->MapVertexStream(mapped, 0))
            continue;
        const std::size_t room = std::size_t(mapped.stride) * mapped.vertexCount;
        // The smaller size wins, so neither buffer is overrun if they differ: room for 4000 bytes
        // and 3600 bytes of output copy 3600.
        std::memcpy(mapped.buffer, renderer->m_OwnOutputBuffer.data(), std::min(room, renderer->m_OwnOutputBuffer.size()));
        renderer->m_SkinVBO->UnmapVertexStream(0);
    }
}

// A batch of one for draws that can't wait for the pass. It is opened before preparation, so the
// waiting and finishing calls run even when preparation fails and the device's begin and end stay
// paired.
bool SkinnedMeshRenderer::SkinImmediate(std::uint32_t requestedChannels)
{
    GfxDevice* device = GetGfxDevice();
    if (device == nullptr)
        return false;
    const std::uint32_t fence = device->PlaceFence();
    device->BeginSkinJobs(1);
    SkinJob job;
    job.Clear();
    const bool prepared = PrepareSkin(job, requestedChannels, 0);
    if (prepared)
        RunSkinJob(job, fence, 0);
    device->WaitSkinJobs();
    device->AfterSkinJobs();
    return prepared;
}

void SkinnedMeshRenderer::Render(int subsetIndex, const VertexChannelBindings& bindings)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    if (mesh->GetSkin().empty() && mesh->GetShapes().empty())
    {
        ErrorStringObject("SkinnedMeshRenderer requires a mesh with skinning or blendshape information.", this);
        return;
    }
    const std::uint32_t requested = bindings.GetSourceMask();
    // A renderer handled by the skinning pass normally passes this test untouched and goes
    // straight to drawing.
    if (m_SkinOnNextRender || m_MeshDirty || m_SkinVBO == nullptr || m_SkinVBO->IsVertexBufferLost())
    {
        if (!SkinImmediate(requested))
            return;
    }
    // Skinning can succeed without a buffer if the device failed to create one.
    if (m_SkinVBO == nullptr)
        return;
    if (m_CustomProperties != nullptr)
        GetGfxDevice()->SetMaterialPropertyBlock(m_CustomProperties);
    DrawSubMesh(*m_SkinVBO, *mesh, bindings, subsetIndex);
}

// ---- Baking --------------------------------------------------------------------------------------------

void SkinnedMeshRenderer::BakeMesh(Mesh& target)
{
    Mesh* source = m_CachedMesh;
    if (source == nullptr)
        return;
    if (&target == source)
    {
        // The job would read the vertex data that the target's new layout replaces.
        ErrorStringObject(FormatString("Cannot bake a SkinnedMeshRenderer into its own mesh '%s'.", source->GetName()), this);
        return;
    }
    // With the root bone cleared, GetRootBoneTransform yields the renderer's own transform, so the
    // baked vertices are relative to the renderer. Every exit from here on must restore it.
    const PPtr<Transform> savedRoot = m_RootBone;
    m_RootBone = PPtr<Transform>();
    SkinJob job;
    job.Clear();
    if (!PrepareSkin(job, source->GetAvailableChannels(), kNoVertexBuffer))
    {
        m_RootBone = savedRoot;
        return;
    }
    // The target may still be read by queued rendering work, so this comes before its vertex data
    // is replaced.
    target.WaitOnRenderThreadUse();
    target.SetBoneWeights(nullptr, 0);
    const VertexData& from = source->GetVertexData();
    const std::uint32_t channels = source->GetAvailableChannels();
    // The target takes the source's vertex count, channels, streams and formats, which is what
    // makes the strides agree for the job below.
    target.FormatVertices(from.GetVertexCount(), channels, from.GetStreamsLayout(), from.GetChannelFormats());
    VertexData& to = target.GetVertexData();
    job.destination = to.GetDataPointer() + to.GetStream(0).offset;
    job.destinationStride = to.GetStream(0).stride;
    // Runs right here instead of going through the device's queue, so its buffers can be freed on
    // the next step.
    if (job.destination != nullptr && job.destinationStride == job.sourceStride)
        job.Run();
    job.FreeBuffers();

    // The job writes stream 0 alone. With positions and normals there and texture coordinates in
    // another stream, just the texture coordinates are copied here.
    const std::uint32_t unskinned = channels & ~from.GetStream(0).channelMask;
    if (unskinned != 0)
        VertexData::CopyChannels(from.GetVertexCount(), unskinned, from.GetChannels(), from.GetStreams(), from.GetDataPointer(),
            to.GetChannels(), to.GetStreams(), to.GetDataPointer());
    target.GetIndexBuffer() = source->GetIndexBuffer();
    target.GetSubMeshes() = source->GetSubMeshes();
    target.SetChannelsDirty(channels, true);

    const int boneCount = int(m_Bones.size());
    Transform* root = GetRootBoneTransform();
    // The bounds use the same root space as the baked vertices, which works because m_RootBone is
    // still cleared at this point.
    if (boneCount > 0 && root != nullptr && !source->GetSkin().empty())
    {
        Matrix4x4f rootMatrix;
        root->GetWorldToLocalMatrixNoScale(rootMatrix);
        TempMatrices bones(boneCount, 2000);
        MinMaxAABB box;
        if (CalculateBoneWorldMatrices(bones.Get(), boneCount))
        {
            for (int i = 0; i < boneCount; ++i)
                MultiplyMatrices4x4(&rootMatrix, &bones.Get()[i], &bones.Get()[i]);
            if (CalculateBoneBasedBounds(bones.Get(), box))
                target.SetLocalAABB(ToAABB(box));
        }
    }
    // Restored last, since the bounds step above also asks for the root transform.
    m_RootBone = savedRoot;
}

// ---- Registration ------------------------------------------------------------------------------------

Object* SkinnedMeshRenderer::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<SkinnedMeshRenderer>(label);
}

void SkinnedMeshRenderer::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(SkinnedMeshRenderer), sizeof(SkinnedMeshRenderer), &SkinnedMeshRenderer::CreateInstance);
}

void SkinnedMeshRenderer::InitializeClass()
{
    // These messages carry no payload, hence kMessageKindNone and handlers that ignore their last
    // two arguments.
    RegisterMessageHandler(ClassID(SkinnedMeshRenderer), kBecameVisible, &OnBecameVisibleMessage, kMessageKindNone);
    RegisterMessageHandler(ClassID(SkinnedMeshRenderer), kBecameInvisible, &OnBecameInvisibleMessage, kMessageKindNone);
    RegisterMessageHandler(ClassID(SkinnedMeshRenderer), kDidDeleteMesh, &OnSkinnedMeshDeleted, kMessageKindNone);
    RegisterMessageHandler(ClassID(SkinnedMeshRenderer), kDidModifyMesh, &OnSkinnedMeshModified, kMessageKindNone);
    RegisterMessageHandler(ClassID(SkinnedMeshRenderer), kDidModifyMeshBlendShapeCount, &OnBlendShapeCountMessage,
        kMessageKindNone);
    // Lets data stored under the field name m_LodMesh load into m_Mesh.
    RegisterFieldRename("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterFieldRename("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
}

void SkinnedMeshRenderer::CleanupClass()
{
    SkinList().Reset();
}

// ---- Entry points ------------------------------------------------------------------------------------

void RegisterClass_SkinnedMeshRenderer()
{
    RegisterClassCallbacks(ClassID(SkinnedMeshRenderer), &SkinnedMeshRenderer::RegisterClassRecord,
        &SkinnedMeshRenderer::InitializeClass, nullptr, &SkinnedMeshRenderer::CleanupClass);
}
ORVEL_CLASS_REGISTRATION(SkinnedMeshRenderer);

// Passes null because this caller doesn't need to know which renderers were skinned. With
// playerLoopMode false the call does nothing.
void SkinnedMeshRendererUpdateAll(bool playerLoopMode)
{
    SkinnedMeshRenderer::SkinAllRenderers(playerLoopMode, nullptr);
}

// Accepts any component: one that isn't a skinned mesh renderer reports 0 weights, and the setter
// below ignores it.
int SkinnedMeshRendererGetBlendShapeWeightCount(Component& renderer)
{
    SkinnedMeshRenderer* skinned = DynamicCastByClassID<SkinnedMeshRenderer>(&renderer);
    return skinned != nullptr ? skinned->GetBlendShapeWeightCount() : 0;
}

void SkinnedMeshRendererSetBlendShapeWeight(Component& renderer, int index, float weight)
{
    if (SkinnedMeshRenderer* skinned = DynamicCastByClassID<SkinnedMeshRenderer>(&renderer))
        skinned->SetBlendShapeWeight(index, weight);
}

namespace
{
    // Null for a component of another class. The entry points below test for that, so getters
    // return a neutral value and setters do nothing.
    SkinnedMeshRenderer* AsRenderer(Component& component) { return DynamicCastByClassID<SkinnedMeshRenderer>(&component); }
}

int SkinnedMeshRendererGetBoneCount(Component& renderer)
{
    SkinnedMeshRenderer* skinned = AsRenderer(renderer);
    return skinned != nullptr ? int(skinned->GetBones().size()) : 0;
}

int SkinnedMeshRendererGetBoneInstanceID(Component& renderer, int index)
{
    SkinnedMeshRenderer* skinned = AsRenderer(renderer);
    if (skinned == nullptr || unsigned(index) >= skinned->GetBones().size())
        return 0;
    // A destroyed bone reads back as none.
    Transform* bone = skinned->GetBones()[std::size_t(index)].GetObject();
    return bone != nullptr ? bone->GetInstanceID() : 0;
}

// instanceIDs must hold count entries; a zero or negative count clears the bones. The IDs are
// stored without being resolved, so an unknown one is accepted here and later treated as a missing
// bone with an identity matrix.
void SkinnedMeshRendererSetBones(Component& renderer, const int* instanceIDs, int count)
{
    SkinnedMeshRenderer* skinned = AsRenderer(renderer);
    if (skinned == nullptr)
        return;
    dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
    bones.resize_initialized(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        bones[std::size_t(i)].SetInstanceID(instanceIDs[i]);
    skinned->SetBones(bones);
}

int SkinnedMeshRendererGetRootBone(Component& renderer)
{
    SkinnedMeshRenderer* skinned = AsRenderer(renderer);
    Transform* root = skinned != nullptr ? skinned->GetRootBone().GetObject() : nullptr;
    return root != nullptr ? root->GetInstanceID() : 0;
}

// An ID of 0 removes the root bone, after which the renderer's own transform serves as root.
void SkinnedMeshRendererSetRootBone(Component& renderer, int instanceID)
{
    if (SkinnedMeshRenderer* skinned = AsRenderer(renderer))
    {
        PPtr<Transform> root;
        root.SetInstanceID(instanceID);
        skinned->SetRootBone(root);
    }
}

int SkinnedMeshRendererGetQuality(Component& renderer)
{
    SkinnedMeshRenderer* skinned = AsRenderer(renderer);
    return skinned != nullptr ? skinned->GetQuality() : 0;
}

// Passing 0 returns the renderer to the bone count of the quality settings.
void SkinnedMeshRendererSetQuality(Component& renderer, int quality)
{
    if (SkinnedMeshRenderer* skinned = AsRenderer(renderer))
        skinned->SetQuality(quality);
}

bool SkinnedMeshRendererGetUpdateWhenOffscreen(Component& renderer)
{
    SkinnedMeshRenderer* skinned = AsRenderer(renderer);
    return skinned != nullptr && skinned->GetUpdateWhenOffscreen();
}

void SkinnedMeshRendererSetUpdateWhenOffscreen(Component& renderer, bool update)
{
    if (SkinnedMeshRenderer* skinned = AsRenderer(renderer))
        skinned->SetUpdateWhenOffscreen(update);
}

int SkinnedMeshRendererGetSharedMesh(Component& renderer)
{
    SkinnedMeshRenderer* skinned = AsRenderer(renderer);
    Mesh* mesh = skinned != nullptr ? skinned->GetMesh() : nullptr;
    return mesh != nullptr ? mesh->GetInstanceID() : 0;
}

// An ID that belongs to an object of another class casts to null and leaves the renderer without a
// mesh.
void SkinnedMeshRendererSetSharedMesh(Component& renderer, int meshInstanceID)
{
    if (SkinnedMeshRenderer* skinned = AsRenderer(renderer))
        skinned->SetMesh(DynamicCastByClassID<Mesh>(PPtrDereference(meshInstanceID)));
}

void SkinnedMeshRendererGetLocalBounds(Component& renderer, AABB& bounds)
{
    SkinnedMeshRenderer* skinned = AsRenderer(renderer);
    bounds = skinned != nullptr ? skinned->GetLocalBounds() : AABB::zero;
}

void SkinnedMeshRendererSetLocalBounds(Component& renderer, const AABB& bounds)
{
    if (SkinnedMeshRenderer* skinned = AsRenderer(renderer))
        skinned->SetLocalBounds(bounds);
}

// Does nothing unless both the renderer and the target mesh are found. The target's vertices,
// indices and sub-meshes are overwritten in place.
void SkinnedMeshRendererBakeMesh(Component& renderer, int meshInstanceID)
{
    SkinnedMeshRenderer* skinned = AsRenderer(renderer);
    Mesh* mesh = DynamicCastByClassID<Mesh>(PPtrDereference(meshInstanceID));
    if (skinned != nullptr && mesh != nullptr)
        skinned->BakeMesh(*mesh);
}

namespace
{
    // While the device is usable, each frame skins every skinned mesh in the player loop's mode.
    const bool gSkinnedMeshRendererPlayerLoopStepRegistered =
        RegisterPlayerLoopStep(kPlayerLoopSkinMeshes, [] { SkinnedMeshRendererUpdateAll(true); });
}

namespace
{
    // Blend-shape curves write the skinned mesh renderer's weights.
    const bool gSkinnedMeshRendererAnimationServicesFilled = [] {
        // Runs during static initialisation, with the bool existing just to trigger it. Animation
        // code reaches the weights through these pointers and so needs no dependency on this
        // renderer.
        AnimationUpperServices& services = GetAnimationUpperServices();
        services.getBlendShapeWeightCount = &SkinnedMeshRendererGetBlendShapeWeightCount;
        services.setBlendShapeWeight = &SkinnedMeshRendererSetBlendShapeWeight;
        return true;
    }();
}
