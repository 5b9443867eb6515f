#pragma once
// Renderer: the component base of everything drawn from the scene (mesh renderers, skinned mesh
// renderers, particle renderers). It owns the material list, the lightmap and shadow settings,
// the static-batching data and the renderer's membership in the renderer scene.
//
// Scene membership changes are never applied on the spot: enabling, activation and loading only
// link the renderer into the one pending scene-update list, and UpdateAllRenderers applies the
// list once per frame, so a renderer switched on and off inside one frame never touches the scene.
// (The alternative, registering immediately, lost because the scene refuses additions while a
// camera culls, and scripts toggle renderers from culling callbacks.) Removal is immediate, since
// a renderer that should not be drawn must leave before the next cull; the scene defers it itself
// while it is locked.
//
// A renderer is in the scene exactly when m_SceneHandle is not -1; the scene's node at that handle
// points back at it. Main thread only; nothing is locked.
//
// The lower libraries (colliders, the player loop) reach renderers through the functions at
// the end of this header.

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

class GameObject;
class LODGroup;
class Material;
class Transform;
struct VisibleRendererNode;

class Renderer : public Component, public BaseRenderer
{
    DECLARE_OBJECT_CLASS(Renderer, Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    Renderer(MemLabelId label, RendererType type);
    ~Renderer() override;

    // Object / Component overrides.
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void CallScriptReset() override;
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(DeactivateOperation operation) override;

    // Own operations, in slot order after Component's.
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    int GetLayer() const override;
    void UpdateTransformInfo() override;
    // Recomputes m_TransformInfo.localAABB; the subclass's.
    virtual void UpdateLocalAABB() {}
    int GetMaterialCount() const override { return int(m_Materials.size()); }
    PPtr<Material> GetMaterial(int index) const override;
    int GetSubsetIndex(int materialIndex) const override;
    virtual void UpdateSceneRegistration();

    void SetSceneHandle(int handle) override { m_SceneHandle = handle; }
    int GetSceneHandle() const { return m_SceneHandle; }
    bool IsInScene() const { return m_SceneHandle != -1; }

    // Scene rules.
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    void SetSceneVisibleFlag(bool visible);
    bool GetSceneVisibleFlag() const { return m_SceneVisible; }
    bool ShouldBeInScene() const;
    void SetPendingSceneUpdate(bool pending);
    bool IsPendingSceneUpdate() const { return m_SceneUpdateNode.IsInList(); }
    void RemoveFromScene();
    void UpdateSceneEntry();
    void UpdateSceneLOD();

    void BoundsChanged();
    void TransformChanged();
    void LayerChanged();
    bool IsVisible() const { return m_IsVisible; }

    // Materials. SetMaterialAt refuses an index at or beyond the material count with an error.
    void SetMaterialCount(int count);
    bool SetMaterialAt(PPtr<Material> material, int index);
    const dynamic_array<PPtr<Material>>& GetMaterialArray() const { return m_Materials; }
    // The renderer's own copy of the material at the index (made on first use and stored in the
    // slot, the list growing when the index is beyond it); the shared material when it already is
    // this renderer's copy.
    Material* GetMaterialInstance(int index, bool quiet);

    // Static batching.
    const dynamic_array<UInt32>& GetSubsetIndices() const { return m_SubsetIndices; }
    void SetSubsetIndices(const UInt32* indices, int count);
    void ClearSubsetIndices();
    bool IsPartOfStaticBatch() const { return !m_SubsetIndices.empty(); }
    void SetStaticBatchRoot(Transform* root);
    // The game object's own transform; for a statically batched renderer its batch root or, without
    // one, the class's identity transform.
    Transform* GetRenderTransform();

    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }
    LODGroup* GetLODGroup() const { return m_LODGroup; }

    bool GetUseLightProbes() const { return m_UseLightProbes; }
    void SetUseLightProbes(bool on) { m_UseLightProbes = on; }
    void SetLightProbeAnchor(Transform* anchor);
    int GetLastLightProbeTetIndex() const { return m_LastLightProbeTetIndex; }
    void SetLastLightProbeTetIndex(int index) { m_LastLightProbeTetIndex = index; }
    // The anchor's position, else the node's bounds centre, else the renderer's own bounds centre
    // (the origin when those are not finite).
    Vector3f GetLightProbeInterpolationPosition(const VisibleRendererNode* node);

    // Walks the pending list from the front (the renderer queued last first) and updates each
    // renderer's registration; the list is empty afterwards.
    static void UpdatePendingRenderers();
    // The hidden origin transform of statically batched renderers without a root.
    static Transform* GetIdentityTransform();

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

protected:
    void FixSubsetIndices();

private:
    int m_SceneHandle;
    ListNode<Renderer> m_SceneUpdateNode;
    dynamic_array<PPtr<Material>> m_Materials;
    dynamic_array<UInt32> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    LODGroup* m_LODGroup;
    bool m_Enabled;
    bool m_SceneVisible;
    bool m_UseLightProbes;
    PPtr<Transform> m_LightProbeAnchor;
    SInt32 m_LastLightProbeTetIndex;
};

// The first renderer of the game object (a component derived from Renderer), or null.
Renderer* GetRendererOf(GameObject& gameObject);

// The bounds behind a renderer's script property "bounds": the visible renderer's world bounds,
// else the mesh filter mesh's bounds in world space; false and a zero box when there is neither.
bool GetRendererWorldBounds(AABB& out, GameObject& gameObject);

// Takes every renderer off the pending scene-update list and updates its scene registration.
void UpdateAllRenderers();
// Sends the became-visible and became-invisible messages of renderers whose visibility changed
// in the previous frame.
void RendererSceneSendVisibilityChanges();
// Clears the renderer scene's per-frame list at the end of a frame.
void RendererSceneClearFrame();
// Puts a renderer component on the pending scene-update list (nothing for another component).
void RendererQueueSceneUpdate(Component& renderer);
// Sets material slot `index` of a renderer component to the material of that instance ID.
void RendererSetMaterialAt(Component& renderer, int materialInstanceID, int index);
// The script members of renderers (the scripting host sits below this library). Each does nothing,
// or answers false, 0 or null, when the component is no renderer.
bool RendererGetEnabled(Component& renderer);
void RendererSetEnabled(Component& renderer, bool enabled);
int RendererGetMaterialCount(Component& renderer);
void RendererSetMaterialCount(Component& renderer, int count);
// The instance ID in material slot `index`; 0 for an empty slot or an index outside the list.
int RendererGetMaterialInstanceID(Component& renderer, int index);
// Renderer::GetMaterialInstance: the renderer's own copy of the material in the slot.
Object* RendererGetMaterialInstance(Component& renderer, int index);
// GetRendererWorldBounds.
bool RendererGetWorldBounds(GameObject& gameObject, AABB& bounds);
// Animated material values: one float, colour component or vector component of a property of the
// renderer's own instance of its material at materialIndex (a shared material is copied for the
// renderer first). False when the component is no renderer or the index is outside its materials.
enum RendererMaterialValue { kRendererMaterialFloat = 0, kRendererMaterialColorComponent = 1, kRendererMaterialVectorComponent = 2 };
bool RendererSetMaterialInstanceValue(Component& renderer, int materialIndex, int valueKind, std::int32_t propertyID,
    int component, float value);
// The bounds that size a new box, sphere or capsule collider, in the game object's local space:
// the renderer's bounds, else the mesh filter mesh's; false when there is neither.
bool CalculateLocalBoundsForCollider(GameObject& gameObject, AABB& bounds);
