#pragma once
// SkinnedMeshRenderer (class 137): draws a mesh whose vertices follow a set of bone transforms.
//
// Skinning happens once per rendered frame for the renderers of the global skin list (those that
// are visible, enabled and on an active game object): SkinAllRenderers prepares one SkinJob per
// renderer and the graphics device runs them all as one job group on the scheduler's workers,
// each job writing the renderer's own vertex buffer. A renderer drawn before it was skinned since
// it became visible (or whose mesh changed, or whose buffer lost its contents) is skinned at once
// by its Render. Renderers outside the skin list cost nothing.
//
// Skinned vertices are in the space of the root (the root bone, else the renderer's own
// transform) without its scale, and drawn with the root's position and rotation as the world
// matrix. The bounds follow the bones: every frame when updating offscreen, else as m_AABB in the
// root's space, recomputed from the bones while m_DirtyAABB is set. Blend-shape weights only grow
// the bounds; skinning does not add the shapes' deltas.
//
// Preparation refuses a bone set that does not fit the mesh (bind-pose count, or bone indices
// outside 0 .. bone count - 1) with one error per attempt. A mesh without bone influences
// (blend shapes only) skins as a plain copy of its stream, whatever the bones. Main thread only;
// the jobs read the mesh and write only their own destinations.

#include <vector>

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Meshes/SkinJob.h"
#include "Runtime/Utilities/dynamic_array.h"

class Mesh;
class Transform;
class VBO;

class SkinnedMeshRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(SkinnedMeshRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum SkinPrepareFlags
    {
        kNoVertexBuffer = 1,
        kWriteToOwnBuffer = 2,
        kWorldTranslationOnly = 4,
        kAllowGpuSkin = 8
    };

    explicit SkinnedMeshRenderer(MemLabelId label);
    ~SkinnedMeshRenderer() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    void UpdateTransformInfo() override;
    void UpdateSceneRegistration() override;
    virtual void HandleBecameVisible();
    virtual void HandleBecameInvisible();
    void Render(int subsetIndex, const VertexChannelBindings& bindings) override;

    Mesh* GetMesh() const;
    void SetMesh(Mesh* mesh);
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    // Re-resolves m_Mesh; a new mesh moves the user-list membership and resizes the weights.
    void UpdateCachedMesh();
    const dynamic_array<PPtr<Transform>>& GetBones() const { return m_Bones; }
    // Replaces the bone list (instance IDs); nothing else is refreshed.
    void SetBones(const dynamic_array<PPtr<Transform>>& bones);
    PPtr<Transform> GetRootBone() const { return m_RootBone; }
    void SetRootBone(PPtr<Transform> root) { m_RootBone = root; }
    int GetQuality() const { return m_Quality; }
    void SetQuality(int quality) { m_Quality = quality; }
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update);
    // The local bounds: the renderer's own while updating offscreen, else m_AABB.
    AABB GetLocalBounds();
    // Stores m_AABB and clears m_DirtyAABB (the bounds no longer follow the bones).
    void SetLocalBounds(const AABB& bounds);
    bool IsAABBDirty() const { return m_DirtyAABB; }

    int GetBlendShapeWeightCount() const { return int(m_BlendShapeWeights.size()); }
    float GetBlendShapeWeight(int index) const;
    // Refuses an index outside the weights with "Array index (%d) is out of bounds (size=%d)".
    void SetBlendShapeWeight(int index, float weight);

    // Writes the current pose into the target mesh (the renderer's own transform as the root):
    // skinned vertices, the other channels, indices, sub-meshes and the bone-based bounds. A
    // target that is the renderer's own mesh is refused with an error.
    void BakeMesh(Mesh& target);
    // Skins this renderer at once, in a batch of its own; false when the preparation fails.
    bool SkinImmediate(std::uint32_t requestedChannels);

    // Skins every renderer of the skin list that takes part in the pass (the player loop's pass
    // takes those without cloth, the cloth pass those with one), in one device batch; the device
    // is not called when no job is prepared. The renderers skinned are appended to `skinned`.
    static void SkinAllRenderers(bool playerLoopPass, std::vector<SkinnedMeshRenderer*>* skinned);
    // Copies each renderer's own output buffer, when it holds anything, into its vertex buffer.
    static void UploadClothSkinnedVertices(const std::vector<SkinnedMeshRenderer*>& renderers);
    static int GetSkinListCount();
    bool IsInSkinList() const { return m_SkinListNode.IsInList(); }
    bool IsVisibleForSkinning() const { return m_Visible; }
    VBO* GetSkinVBO() const { return m_SkinVBO; }
    std::uint32_t GetAvailableChannels() const { return m_AvailableChannels; }

    // The root's transform: the root bone when it resolves, else the render transform.
    Transform* GetRootBoneTransform();
    // World matrices of the first `count` bones (identity for a bone that does not resolve);
    // false when none resolves or count is 0.
    bool CalculateBoneWorldMatrices(Matrix4x4f* out, int count);
    // The bounds of the bones' cached boxes through the matrices; false without a mesh, with bone
    // indices outside the bones, or when the mesh's boxes do not number the bones.
    bool CalculateBoneBasedBounds(const Matrix4x4f* boneMatrices, MinMaxAABB& out);
    bool CalculateRootLocalBounds(MinMaxAABB& out);

    // Message reactions.
    void OnMeshDeleted();
    void OnMeshModified() { m_MeshDirty = true; }
    void OnBlendShapeCountChanged();

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();
    static void CleanupClass();

private:
    int GetBonesPerVertex() const;
    bool IsBoneSkinned() const;
    void UpdateSkinListMembership(bool gameObjectActive);
    void AddBlendShapeBounds(MinMaxAABB& box) const;
    bool CalculateSkinMatrices(const Matrix4x4f& root, Matrix4x4f* out, int count);
    bool PrepareSkinCommon(SkinJob& job, std::uint32_t requestedChannels, int flags);
    bool PrepareSkin(SkinJob& job, std::uint32_t requestedChannels, int flags);
    void RunSkinJob(SkinJob& job, std::uint32_t fence, int flags);
    void DeleteSkinVBO();

    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh;
    dynamic_array<PPtr<Transform>> m_Bones;
    PPtr<Transform> m_RootBone;
    dynamic_array<float> m_BlendShapeWeights;
    AABB m_AABB;
    SInt32 m_Quality;
    bool m_UpdateWhenOffscreen;
    bool m_DirtyAABB;
    bool m_Visible;
    VBO* m_SkinVBO;
    dynamic_array<std::uint8_t> m_OwnOutputBuffer;
    std::uint32_t m_AvailableChannels;
    bool m_MeshDirty;
    bool m_SkinOnNextRender;
    void* m_GpuSkin;
    ListNode<Object> m_MeshUserNode;
    ListNode<SkinnedMeshRenderer> m_SkinListNode;
};
