/*
 * Keeps each renderer's transform, bounds, materials and scene node in step. Changes to transform,
 * bounds or layer mark cached data dirty or write the node at once, while joining the scene goes
 * through a shared pending list that UpdateAllRenderers drains. Draining calls
 * UpdateSceneRegistration, which adds or removes the renderer and then fills its node with world
 * bounds, layer and level-of-detail data. The scene handle is -1 outside the scene, so code that
 * touches a node checks IsInScene first. Free functions at the end expose this to the player loop,
 * animation, physics and particles through registered callbacks.
 */
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Physics/PhysicsUpperServices.h"
#include "Runtime/Animation/AnimationUpperServices.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/RenderingClassRegistrations.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/PlayerLoopSteps.h"
#include "Runtime/Misc/CreatePrimitive.h"
#include "Runtime/Particles/ParticleUpperServices.h"

namespace
{
    // The pending scene-update list: renderers whose scene node must be created, refreshed or
    // removed by the next UpdateAllRenderers.
    List<Renderer>& PendingSceneUpdates()
    {
        // A function-local static is built on first use, so the list exists whenever the first
        // renderer queues itself, whatever the order of static initialisation.
        static List<Renderer> list;
        return list;
    }

    // Set by PostInitializeClass and cleared by CleanupClass; in between it serves renderers with
    // a subset list but no batch root.
    PPtr<Transform> gIdentityTransform;

    bool WantsOnWillRenderObject(const Renderer& renderer)
    {
        // The answer is copied into the scene node, so it has to be recomputed when the game
        // object's supported messages change. A renderer without a game object wants no callback.
        const GameObject* gameObject = renderer.GetGameObjectPtr();
        return gameObject != nullptr && (gameObject->GetSupportedMessages() & GameObject::kSupportsOnWillRenderObject) != 0;
    }

    void OnTransformChangedMessage(Object* receiver, int, MessagePayload&)
    {
        // The unchecked cast relies on InitializeClass registering this handler under the Renderer
        // class ID.
        static_cast<Renderer*>(receiver)->TransformChanged();
    }

    void OnLayersChangedMessage(Object* receiver, int, MessagePayload&)
    {
        static_cast<Renderer*>(receiver)->LayerChanged();
    }
}

// --- BaseRenderer ---------------------------------------------------------------------------

BaseRenderer::BaseRenderer(RendererType type)
    : m_LightmapTilingOffset(1.0f, 1.0f, 0.0f, 0.0f), m_RendererType(std::uint8_t(type)),
      m_LightmapIndex(kNoLightmapIndex), m_CastShadows(true), m_ReceiveShadows(true), m_IsVisible(false),
      m_TransformDirty(true), m_BoundsDirty(true), m_TransformInfo(), m_CustomProperties(nullptr)
{
}

BaseRenderer::~BaseRenderer() = default;

// The cached bounds are recomputed only when a dirty flag is set. The flags are cleared here and
// not in UpdateTransformInfo, so a direct call of that method leaves them set.
void BaseRenderer::GetWorldBounds(AABB& out)
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        ClearDirtyFlags();
    }
    out = m_TransformInfo.worldAABB;
}

void BaseRenderer::SetLightmapIndex(int index)
{
    // The index is stored in one byte, so values outside 0 to 255 are refused and not truncated:
    // 300 would otherwise wrap to 44. -1 is the accepted way to say "no lightmap" and logs
    // nothing.
    if (index == -1)
        m_LightmapIndex = kNoLightmapIndex;
    else if (index >= 0 && index <= 255)
        m_LightmapIndex = std::uint8_t(index);
    else
    {
        ErrorString("Lightmap index must be less than 256");
        m_LightmapIndex = kNoLightmapIndex;
    }
}

bool BaseRenderer::ApplyCustomProperties(const Material& material, const Shader* shader, int subShaderIndex) const
{
    (void)material;
    (void)shader;
    (void)subShaderIndex;
    // True is returned only when a block was handed to the device; without a block or a device the
    // device state is left as it was.
    if (m_CustomProperties == nullptr)
        return false;
    // The device holds the block until the next draw and binds only the properties the applied
    // program uses, which is the sub-shader's own property list.
    GfxDevice* device = GetGfxDevice();
    if (device == nullptr)
        return false;
    device->SetMaterialPropertyBlock(m_CustomProperties);
    device->ResetTextureUnitCache();
    return true;
}

// --- Renderer -------------------------------------------------------------------------------

Renderer::Renderer(MemLabelId label, RendererType type)
    : Component(label), BaseRenderer(type), m_SceneHandle(-1), m_SceneUpdateNode(this),
      m_Materials(kMemRenderer), m_SubsetIndices(kMemRenderer), m_LODGroup(nullptr), m_Enabled(true),
      m_SceneVisible(true), m_UseLightProbes(false), m_LastLightProbeTetIndex(-1)
{
}

Renderer::~Renderer()
{
    // Removal from the scene normally happened in Deactivate; a renderer destroyed without one
    // leaves the scene here (without messages: its game object may be going) so that no node
    // keeps pointing at it.
    if (IsInScene())
    {
        // The scene itself may already be gone, so its pointer is tested, and the handle is
        // dropped either way.
        if (RendererScene* scene = GetRendererScenePtr())
            scene->RemoveRenderer(m_SceneHandle);
        m_SceneHandle = -1;
    }
    m_SceneUpdateNode.RemoveFromList();
    // The group keeps a cached reference to this renderer, which must not outlive it.
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveFromCachedRenderers(*this);
}

// Binary streams are read in the order of these calls, so moving, adding or removing one changes
// the data layout. The body is defined in this source file, so other sources link against the
// explicit instantiations below, and a further transfer type needs its own. The scene handle and
// the scene-visible flag are runtime state and are not stored.
template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kHiddenField);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kHiddenField);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kHiddenField);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", kHiddenField);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kHiddenField);
    transfer.Transfer(m_UseLightProbes, "m_UseLightProbes");
    // Pads the stream after the single-byte flag so that the reference after it starts aligned.
    transfer.Align();
    transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
}

IMPLEMENT_OBJECT_SERIALIZE(Renderer)

// The renderer classes run this part of their bodies through these.
template void Renderer::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);
template void Renderer::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);
template void Renderer::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
template void Renderer::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);

void Renderer::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    // An object that did not come from disk may already be in the scene with changed fields, so
    // its membership is checked at once.
    if ((mode & kDidLoadFromDisk) == 0)
        SetSceneVisibleFlag(m_SceneVisible);
    const GameObject* gameObject = GetGameObjectPtr();
    // This has the last word on the pending list. A disabled renderer on an active object is
    // queued too, because UpdateSceneRegistration makes the real decision when the list is
    // drained.
    SetPendingSceneUpdate(gameObject != nullptr && gameObject->IsActive());
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Materials and subset indices are stored as separate arrays, so loaded data can hold
    // different lengths.
    FixSubsetIndices();
}

void Renderer::CallScriptReset()
{
    // A reset renderer ends up with exactly one material slot; an existing first slot is kept by
    // the resize.
    SetMaterialCount(1);
}

void Renderer::SupportedMessagesDidChange(int mask)
{
    (void)mask;
    // Outside the scene there is no node to correct, and UpdateSceneEntry computes the flag when
    // one is made. The mask is ignored because the game object is asked again.
    if (IsInScene())
        GetRendererScene().GetNode(m_SceneHandle).wantsOnWillRenderObject = WantsOnWillRenderObject(*this);
}

void Renderer::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // Leaving the scene comes with the invisible notification if the renderer was visible. The
    // unlinking that follows keeps a queued update from visiting a deactivated renderer.
    RemoveFromScene();
    m_SceneUpdateNode.RemoveFromList();
}

void Renderer::RendererBecameVisible()
{
    BaseRenderer::RendererBecameVisible();
    // Event listeners hear of the change before the message goes out; RendererBecameInvisible uses
    // the reverse order, message first and event second.
    InvokeEvent(kBecameVisibleEvent);
    MessagePayload none;
    SendMessageAny(kBecameVisible, none);
}

void Renderer::RendererBecameInvisible()
{
    BaseRenderer::RendererBecameInvisible();
    MessagePayload none;
    SendMessageAny(kBecameInvisible, none);
    InvokeEvent(kBecameInvisibleEvent);
}

int Renderer::GetLayer() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? int(gameObject->GetLayer()) : 0;
}

// Refreshes the cached matrix, local bounds and world bounds. The subclass supplies the local
// bounds through UpdateLocalAABB.
void Renderer::UpdateTransformInfo()
{
    Transform* transform = GetRenderTransform();
    if (m_TransformDirty)
    {
        // Reset first, since only the scaled branch below writes another value.
        m_TransformInfo.invScale = 1.0f;
        if (transform != nullptr)
            m_TransformInfo.transformType = transform->GetCachedWorldMatrix(m_TransformInfo.worldMatrix);
        else
        {
            // With no transform the renderer is treated as sitting unscaled at the origin.
            m_TransformInfo.worldMatrix = Matrix4x4f::identity;
            m_TransformInfo.transformType = Transform::kNoScale;
        }
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    // Must come before CalculateRenderMatrices, which is handed the same world matrix to write:
    // the world bounds need the matrix with its scale still in it.
    TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);

    if (m_TransformInfo.transformType != Transform::kNoScale && transform != nullptr)
    {
        Matrix4x4f scaleOnly;
        float uniformScale = 1.0f;
        const int type = transform->CalculateRenderMatrices(m_TransformInfo.worldMatrix, scaleOnly, uniformScale);
        m_TransformInfo.transformType = type;
        // A uniform scale of 2 gives 0.5 here.
        m_TransformInfo.invScale = 1.0f / uniformScale;
        if ((type & Transform::kNonUniformScale) != 0)
        {
            // The subclass bakes the scale into the geometry it draws: its local bounds are the
            // scaled ones. The world bounds computed above stay.
            UpdateLocalAABB();
            m_TransformInfo.localAABB = TransformAABB(m_TransformInfo.localAABB, scaleOnly);
        }
    }
}

PPtr<Material> Renderer::GetMaterial(int index) const
{
    // An index outside the list yields an empty reference and no error, unlike SetMaterialAt,
    // which logs one.
    if (index < 0 || index >= int(m_Materials.size()))
        return PPtr<Material>();
    return m_Materials[std::size_t(index)];
}

int Renderer::GetSubsetIndex(int materialIndex) const
{
    // Without a subset list, material i draws subset i. With the list {4, 5}, material 1 draws
    // subset 5, while material 2 lies past the end and falls back to subset 2.
    if (m_SubsetIndices.empty())
        return materialIndex;
    if (materialIndex < 0 || materialIndex >= int(m_SubsetIndices.size()))
        return materialIndex;
    return int(m_SubsetIndices[std::size_t(materialIndex)]);
}

// --- Scene rules ------------------------------------------------------------------------------

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    // Passing the unchanged flag reruns the membership test, which now sees the new enabled state.
    SetSceneVisibleFlag(m_SceneVisible);
}

bool Renderer::ShouldBeInScene() const
{
    // Three conditions must hold together: enabled, flagged scene-visible, and attached to an
    // active game object.
    if (!m_Enabled || !m_SceneVisible)
        return false;
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

void Renderer::SetSceneVisibleFlag(bool visible)
{
    m_SceneVisible = visible;
    const bool should = ShouldBeInScene();
    // A renderer that is queued but not yet added also returns here when it is switched off. It
    // stays queued, and UpdateSceneRegistration then finds that it should not be added.
    if (should == IsInScene())
        return;
    // Joining waits for the next drain of the pending list, but leaving happens at once, so a
    // hidden renderer is not left in the scene until then.
    if (should)
        SetPendingSceneUpdate(true);
    else
    {
        RemoveFromScene();
        SetPendingSceneUpdate(false);
        InvokeEvent(kBecameInvisibleEvent);
    }
}

void Renderer::SetPendingSceneUpdate(bool pending)
{
    // Testing the link first makes repeated calls harmless: a renderer is in the list at most
    // once.
    const bool linked = m_SceneUpdateNode.IsInList();
    if (pending && !linked)
    {
        List<Renderer>& list = PendingSceneUpdates();
        // Insertion is at the head, so a renderer queued while UpdatePendingRenderers is walking
        // lands behind the walk and waits for the next call.
        m_SceneUpdateNode.InsertBefore(*list.front());
    }
    else if (!pending && linked)
        m_SceneUpdateNode.RemoveFromList();
}

void Renderer::RemoveFromScene()
{
    if (!IsInScene())
        return;
    // Read before the removal, so the notification below depends on the state the renderer had
    // while it was in the scene.
    const bool wasVisible = m_IsVisible;
    RendererScene* scene = GetRendererScenePtr();
    if (scene != nullptr)
        scene->RemoveRenderer(m_SceneHandle);
    // Cleared before the notification, so that a listener finds the renderer already out of the
    // scene and a nested call returns early.
    m_SceneHandle = -1;
    if (wasVisible)
        RendererBecameInvisible();
}

void Renderer::UpdateSceneRegistration()
{
    if (!ShouldBeInScene())
    {
        RemoveFromScene();
        return;
    }
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr)
        return;
    // A renderer already in the scene keeps its handle and only has its entry refreshed, so
    // queueing it again is a way to update its node.
    if (!IsInScene())
        m_SceneHandle = scene->AddRenderer(this);
    UpdateSceneEntry();
}

void Renderer::UpdateSceneEntry()
{
    if (!IsInScene())
        return;
    RendererScene& scene = GetRendererScene();
    // The bounds are written straight into the scene's own storage, recomputed first if dirty.
    // Only then may the node's dirty mark be cleared.
    GetWorldBounds(scene.GetBoundsForWrite(m_SceneHandle));
    SceneNode& node = scene.GetNode(m_SceneHandle);
    node.dirty = false;
    node.wantsOnWillRenderObject = WantsOnWillRenderObject(*this);
    node.layer = GetLayer();
    UpdateSceneLOD();
}

void Renderer::UpdateSceneLOD()
{
    if (!IsInScene())
        return;
    // Level-of-detail groups write their own index and mask when they list this renderer; without
    // a group the node is in none.
    SceneNode& node = GetRendererScene().GetNode(m_SceneHandle);
    if (m_LODGroup == nullptr)
    {
        node.lodGroupIndex = 0;
        node.lodMask = 0;
        return;
    }
    int index = 0;
    std::uint32_t mask = 0;
    m_LODGroup->GetLODGroupIndexAndMask(*this, index, mask);
    node.lodGroupIndex = index;
    node.lodMask = mask;
}

// Outside the scene the local flag is enough, because UpdateSceneEntry asks for the bounds when
// the renderer joins.
void Renderer::BoundsChanged()
{
    m_BoundsDirty = true;
    if (IsInScene())
        GetRendererScene().SetRendererDirty(m_SceneHandle);
}

void Renderer::TransformChanged()
{
    // The world bounds depend on the matrix, so a moved transform dirties both; BoundsChanged also
    // tells the scene.
    m_TransformDirty = true;
    BoundsChanged();
}

void Renderer::LayerChanged()
{
    if (IsInScene())
        GetRendererScene().GetNode(m_SceneHandle).layer = GetLayer();
}

void Renderer::UpdatePendingRenderers()
{
    List<Renderer>& list = PendingSceneUpdates();
    ListNode<Renderer>* node = list.front();
    while (node != list.end())
    {
        // The successor is taken before unlinking, which destroys the node's own links. Unlinking
        // before the update lets the update queue the same renderer again for a later pass.
        ListNode<Renderer>* next = node->GetNext();
        node->RemoveFromList();
        node->GetData()->UpdateSceneRegistration();
        node = next;
    }
}

// --- Materials --------------------------------------------------------------------------------

void Renderer::FixSubsetIndices()
{
    // An empty list means "material i uses subset i" and must stay empty, whatever the number of
    // materials.
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const std::size_t oldSize = m_SubsetIndices.size();
    m_SubsetIndices.resize(m_Materials.size());
    // Added entries map to their own position: {4, 5} with three materials becomes {4, 5, 2}. With
    // one material the list is cut to {4}.
    for (std::size_t i = oldSize; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = UInt32(i);
    BoundsChanged();
}

void Renderer::SetMaterialCount(int count)
{
    if (count < 0)
        count = 0;
    if (std::size_t(count) == m_Materials.size())
        return;
    m_Materials.resize(std::size_t(count));
    // Both lists must keep the same length, so the subset list follows each change of the material
    // count.
    FixSubsetIndices();
    BoundsChanged();
}

bool Renderer::SetMaterialAt(PPtr<Material> material, int index)
{
    if (index < 0 || index >= GetMaterialCount())
    {
        ErrorStringObject("Material index is out of range of the renderer's material list", this);
        return false;
    }
    m_Materials[std::size_t(index)] = material;
    return true;
}

Material* Renderer::GetMaterialInstance(int index, bool quiet)
{
    (void)quiet;  // copies made while playing are expected; nothing to warn about in a player
    if (index < 0)
        return nullptr;
    // An index past the end counts as an empty slot, so CreateInstance gets null as its source.
    Material* shared = index < GetMaterialCount() ? GetMaterial(index).GetObject() : nullptr;
    Material* instance = Material::CreateInstance(shared, *this);
    // The list is touched only when a different material came back. Then it grows if needed:
    // asking for index 3 with one slot resizes it to four.
    if (instance != shared)
    {
        SetMaterialCount(std::max(GetMaterialCount(), index + 1));
        m_Materials[std::size_t(index)] = instance;
    }
    return instance;
}

void Renderer::SetSubsetIndices(const UInt32* indices, int count)
{
    m_SubsetIndices.assign(indices, indices + count);
    // The caller's count may differ from the number of materials; the list is cut or padded to
    // match.
    FixSubsetIndices();
    BoundsChanged();
}

void Renderer::ClearSubsetIndices()
{
    m_SubsetIndices.clear();
    BoundsChanged();
}

void Renderer::SetStaticBatchRoot(Transform* root)
{
    m_StaticBatchRoot = root;
    // GetRenderTransform may now return another transform, so the cached matrix is stale as well
    // as the bounds.
    TransformChanged();
}

void Renderer::SetLightProbeAnchor(Transform* anchor)
{
    m_LightProbeAnchor = anchor;
}

// A subset list switches the renderer from its own transform to the batch root's space, or to the
// identity transform when no root resolves. Null is possible, and UpdateTransformInfo handles it.
Transform* Renderer::GetRenderTransform()
{
    if (m_SubsetIndices.empty())
    {
        GameObject* gameObject = GetGameObjectPtr();
        if (gameObject == nullptr)
            return nullptr;
        return static_cast<Transform*>(gameObject->QueryComponentExactClassID(ClassID(Transform)));
    }
    if (Transform* root = m_StaticBatchRoot.GetObject())
        return root;
    return GetIdentityTransform();
}

Transform* Renderer::GetIdentityTransform()
{
    // Gives null before PostInitializeClass and after CleanupClass.
    return gIdentityTransform.GetObjectIfLoaded();
}

Vector3f Renderer::GetLightProbeInterpolationPosition(const VisibleRendererNode* node)
{
    // The anchor wins over everything, then the bounds already held by the visible node, and last
    // the renderer's own bounds.
    if (Transform* anchor = m_LightProbeAnchor.GetObject())
        return anchor->GetPosition();
    if (node != nullptr)
        return node->transformInfo.worldAABB.GetCenter();
    AABB bounds;
    GetWorldBounds(bounds);
    // Bounds that are not finite have no usable centre, so the origin stands in for it.
    if (!bounds.IsFinite())
        return Vector3f(0.0f, 0.0f, 0.0f);
    return bounds.GetCenter();
}

// --- Free functions ---------------------------------------------------------------------------

namespace
{
    // The mesh of the game object's mesh filter, when both exist.
    const Mesh* MeshOfFilter(GameObject& gameObject)
    {
        MeshFilter* filter = static_cast<MeshFilter*>(gameObject.QueryComponentDerivedFrom(ClassID(MeshFilter)));
        return filter != nullptr ? filter->GetSharedMesh().GetObject() : nullptr;
    }
}

Renderer* GetRendererOf(GameObject& gameObject)
{
    return static_cast<Renderer*>(gameObject.QueryComponentDerivedFrom(ClassID(Renderer)));
}

bool GetRendererWorldBounds(AABB& out, GameObject& gameObject)
{
    out = AABB::zero;
    Renderer* renderer = GetRendererOf(gameObject);
    // A renderer that is inactive or hidden from the scene is passed over, and the mesh filter's
    // mesh gives the bounds instead. If neither is usable, the output stays zero and the result is
    // false.
    if (renderer != nullptr && renderer->IsActive() && renderer->GetSceneVisibleFlag())
    {
        renderer->GetWorldBounds(out);
        return true;
    }
    if (const Mesh* mesh = MeshOfFilter(gameObject))
    {
        Transform* transform = static_cast<Transform*>(gameObject.QueryComponentExactClassID(ClassID(Transform)));
        Matrix4x4f world = Matrix4x4f::identity;
        if (transform != nullptr)
            transform->GetCachedWorldMatrix(world);
        TransformAABB(mesh->GetLocalAABB(), world, out);
        return true;
    }
    return false;
}

bool CalculateLocalBoundsForCollider(GameObject& gameObject, AABB& out)
{
    out = AABB::zero;
    Renderer* renderer = GetRendererOf(gameObject);
    if (renderer != nullptr && renderer->IsActive() && renderer->GetSceneVisibleFlag())
    {
        AABB world;
        // Called to refresh the transform info read below; the world box itself is not used.
        renderer->GetWorldBounds(world);
        Transform* transform = static_cast<Transform*>(gameObject.QueryComponentExactClassID(ClassID(Transform)));
        Matrix4x4f worldToLocal = Matrix4x4f::identity;
        if (transform != nullptr)
            transform->GetWorldToLocalMatrix(worldToLocal);
        Matrix4x4f rendererToLocal = worldToLocal;
        // Goes from the renderer's space to the world and on to the object's space. The box may
        // carry a baked non-uniform scale: a half-width of 1 scaled by 2 is held as 2, and the
        // inverse scale in worldToLocal brings it back to 1. The direct route also avoids the
        // growth of boxing a rotated shape twice.
        rendererToLocal *= renderer->GetTransformInfo().worldMatrix;
        TransformAABB(renderer->GetTransformInfo().localAABB, rendererToLocal, out);
        return true;
    }
    if (const Mesh* mesh = MeshOfFilter(gameObject))
    {
        // Mesh bounds are already in the object's own space, so no matrix is applied.
        out = mesh->GetLocalAABB();
        return true;
    }
    return false;
}

// --- Entry points -----------------------------------------------------------------------------

void UpdateAllRenderers()
{
    Renderer::UpdatePendingRenderers();
}

void RendererSceneSendVisibilityChanges()
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->SendVisibilityChanges();
}

void RendererSceneClearFrame()
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->ClearGlobalIntermediateRenderers();
}

void RendererQueueSceneUpdate(Component& component)
{
    // The cast gives null for a component of another class, so such a call does nothing.
    if (Renderer* renderer = DynamicCastByClassID<Renderer>(&component))
        renderer->SetPendingSceneUpdate(true);
}

void RendererSetMaterialAt(Component& component, int materialInstanceID, int index)
{
    Renderer* renderer = DynamicCastByClassID<Renderer>(&component);
    if (renderer == nullptr)
        return;
    renderer->SetMaterialAt(PPtr<Material>(materialInstanceID, 0), index);
}

bool RendererGetEnabled(Component& component)
{
    const Renderer* renderer = DynamicCastByClassID<Renderer>(&component);
    return renderer != nullptr && renderer->GetEnabled();
}

void RendererSetEnabled(Component& component, bool enabled)
{
    if (Renderer* renderer = DynamicCastByClassID<Renderer>(&component))
        renderer->SetEnabled(enabled);
}

int RendererGetMaterialCount(Component& component)
{
    const Renderer* renderer = DynamicCastByClassID<Renderer>(&component);
    return renderer != nullptr ? renderer->GetMaterialCount() : 0;
}

void RendererSetMaterialCount(Component& component, int count)
{
    if (Renderer* renderer = DynamicCastByClassID<Renderer>(&component))
        renderer->SetMaterialCount(count);
}

int RendererGetMaterialInstanceID(Component& component, int index)
{
    const Renderer* renderer = DynamicCastByClassID<Renderer>(&component);
    // The result 0 covers both a component that is no renderer and an index out of range.
    if (renderer == nullptr || index < 0 || index >= renderer->GetMaterialCount())
        return 0;
    return renderer->GetMaterial(index).GetInstanceID();
}

Object* RendererGetMaterialInstance(Component& component, int index)
{
    Renderer* renderer = DynamicCastByClassID<Renderer>(&component);
    return renderer != nullptr ? renderer->GetMaterialInstance(index, false) : nullptr;
}

bool RendererGetWorldBounds(GameObject& gameObject, AABB& bounds)
{
    return GetRendererWorldBounds(bounds, gameObject);
}

bool RendererSetMaterialInstanceValue(
    Component& component, int materialIndex, int valueKind, std::int32_t propertyID, int valueComponent, float value)
{
    Renderer* renderer = DynamicCastByClassID<Renderer>(&component);
    // The range test has to come first, because GetMaterialInstance would answer a too large index
    // by growing the material list.
    if (renderer == nullptr || materialIndex < 0 || materialIndex >= renderer->GetMaterialCount())
        return false;
    // Writing goes to the renderer's own instance, so other users of a shared material keep their
    // values.
    Material* material = renderer->GetMaterialInstance(materialIndex, true);
    if (material == nullptr)
        return false;
    const FastPropertyName name(propertyID);
    switch (valueKind)
    {
        case kRendererMaterialFloat: material->SetFloat(name, value); return true;
        case kRendererMaterialColorComponent: material->SetColorIndexed(name, valueComponent, value); return true;
        case kRendererMaterialVectorComponent: material->SetVectorIndexed(name, valueComponent, value); return true;
        default: return false;
    }
}

// --- Class registration -----------------------------------------------------------------------

Object* Renderer::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)label;
    (void)mode;
    // Creation by this class ID gives no object, so callers must expect null.
    return nullptr;
}

void Renderer::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(Renderer), int(sizeof(Renderer)), &Renderer::CreateInstance);
}

void Renderer::InitializeClass()
{
    RegisterMessageHandler(ClassID(Renderer), kTransformChanged, &OnTransformChangedMessage, kMessageKindInt);
    RegisterMessageHandler(ClassID(Renderer), kLayersChanged, &OnLayersChangedMessage, 0);
}

void Renderer::PostInitializeClass()
{
    GameObject* gameObject = NewGameObjectWithTransform("Renderer Identity Transform");
    if (gameObject == nullptr)
        return;
    gameObject->SetHideFlags(13);
    gIdentityTransform = static_cast<Transform*>(gameObject->QueryComponentExactClassID(ClassID(Transform)));
}

void Renderer::CleanupClass()
{
    // Only the reference is dropped here; the helper game object is not destroyed.
    gIdentityTransform = nullptr;
}

void RegisterClass_Renderer()
{
    RegisterClassCallbacks(ClassID(Renderer), &Renderer::RegisterClassRecord, &Renderer::InitializeClass,
        &Renderer::PostInitializeClass, &Renderer::CleanupClass);
}
ORVEL_CLASS_REGISTRATION(Renderer);

namespace
{
    // A replacing level change brings the renderers' scene registration up to date in its clean-up.
    const bool gRendererLevelChangeStepRegistered = RegisterLevelChangeStep(kLevelChangeUpdateRenderers, &UpdateAllRenderers);
}

namespace
{
    // The frame sends the previous frame's visibility changes, brings the scene registration up to
    // date before skinning, and clears the scene's frame list after the presentation.
    const bool gRendererPlayerLoopStepsRegistered =
        RegisterPlayerLoopStep(kPlayerLoopSendVisibilityChanges, &RendererSceneSendVisibilityChanges) &&
        RegisterPlayerLoopStep(kPlayerLoopUpdateRendererScene, &UpdateAllRenderers) &&
        RegisterPlayerLoopStep(kPlayerLoopClearRendererScene, &RendererSceneClearFrame);
}

namespace
{
    // A primitive's renderer takes the default material in its first slot.
    const bool gRendererPrimitiveStepRegistered = RegisterPrimitiveSetMaterial(&RendererSetMaterialAt);
}

namespace
{
    // A legacy emitter's renderer joins the scene update after the emitter moved its particles.
    const bool gRendererParticleServicesFilled = [] {
        GetParticleUpperServices().queueRendererSceneUpdate = &RendererQueueSceneUpdate;
        return true;
    }();
}

namespace
{
    // Animation passes its value kind as a plain int into the switch of
    // RendererSetMaterialInstanceValue. If the two enumerations drifted apart, a curve would write
    // the wrong kind of value, so the build stops instead.
    static_assert(int(kRendererMaterialFloat) == int(kAnimatedMaterialFloat) &&
        int(kRendererMaterialColorComponent) == int(kAnimatedMaterialColorComponent) &&
        int(kRendererMaterialVectorComponent) == int(kAnimatedMaterialVectorComponent));

    // Animated material channels write the renderer's own material values; animations culled by
    // their renderers read whether they were visible.
    const bool gRendererAnimationServicesFilled = [] {
        AnimationUpperServices& services = GetAnimationUpperServices();
        services.setMaterialInstanceValue = &RendererSetMaterialInstanceValue;
        // The cast is unchecked: the caller must pass a component that is a Renderer.
        services.isRendererVisible = [](Component& renderer) { return static_cast<Renderer&>(renderer).IsVisible(); };
        return true;
    }();

    // A collider added by code is sized by the renderer's bounds.
    const bool gRendererPhysicsServicesFilled = [] {
        GetPhysicsUpperServices().calculateLocalBoundsForCollider = &CalculateLocalBoundsForCollider;
        return true;
    }();
}
