/*
 * Keeps a group's detail levels and the renderers they list in step with the LOD manager and the
 * renderer scene. Waking and edits go through Unregister followed by Register, which first settles
 * the group's index and then claims the renderers, stamping index and level bits into their scene
 * nodes. The cached renderer list records what was claimed, so releasing does not depend on the
 * level list, which may already have been replaced. Transform messages skip this cycle and update
 * the manager's record in place.
 */
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/RenderingClassRegistrations.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
    // Change flag of "OnTransformChanged": the scale changed.
    const int kScaleChangedFlag = 8;

    Transform* TransformOf(const LODGroup& group)
    {
        GameObject* gameObject = group.GetGameObjectPtr();
        return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentExactClassID(ClassID(Transform)))
                                     : nullptr;
    }

    // Null for a renderer outside the scene. Claims are still made and released for such a
    // renderer; only the node update is skipped.
    SceneNode* SceneNodeOf(Renderer& renderer)
    {
        if (!renderer.IsInScene())
            return nullptr;
        RendererScene* scene = GetRendererScenePtr();
        return scene != nullptr ? &scene->GetNode(renderer.GetSceneHandle()) : nullptr;
    }

    void OnTransformChangedMessage(Object* receiver, int, MessagePayload& data)
    {
        static_cast<LODGroup*>(receiver)->OnTransformChanged(int(data.data));
    }
}

template<class TransferFunction>
void LODGroup::LODRenderer::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(renderer, "renderer");
}

template<class TransferFunction>
void LODGroup::LOD::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
    transfer.Transfer(renderers, "renderers");
}

// Index -1 marks the group as unregistered, so an Unregister before the first Register does
// nothing.
LODGroup::LODGroup(MemLabelId label)
    : Component(label), m_LocalReferencePoint(0.0f, 0.0f, 0.0f), m_Size(1.0f), m_LODGroupIndex(-1), m_Enabled(true),
      m_ScreenRelativeTransitionHeight(0.0f), m_CachedRenderers(kMemDynamicArray)
{
}

LODGroup::~LODGroup()
{
    // A group destroyed without being deactivated leaves the manager here, so that no record
    // keeps pointing at it; renderers outliving it must not point back at it either.
    Unregister();
    for (Renderer* renderer : m_CachedRenderers)
        if (renderer->GetLODGroup() == this)
            renderer->SetLODGroup(nullptr);
}

template<class TransferFunction>
void LODGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_ScreenRelativeTransitionHeight, "m_ScreenRelativeTransitionHeight");
    transfer.Transfer(m_LODs, "m_LODs");
    transfer.Transfer(m_Enabled, "m_Enabled", kHiddenField);
}

IMPLEMENT_OBJECT_SERIALIZE(LODGroup)

void LODGroup::Reset()
{
    Super::Reset();
    m_ScreenRelativeTransitionHeight = 0.0f;
    m_LocalReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = 1.0f;
    m_LODs.clear();
}

void LODGroup::CallScriptReset()
{
    Super::CallScriptReset();
    for (float height : { 0.6f, 0.3f, 0.1f })
    {
        LOD lod;
        lod.screenRelativeHeight = height;
        m_LODs.push_back(lod);
    }
}

// Each level takes one bit of a byte-wide mask in the manager, so levels beyond the maximum are
// dropped from the end.
void LODGroup::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_LODs.size() > std::size_t(kMaximumLODLevels))
        m_LODs.resize(std::size_t(kMaximumLODLevels));
}

void LODGroup::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    // Waking can happen to a group that is already registered; releasing first keeps it from
    // taking a second manager slot.
    Unregister();
    if (IsActive())
        Register();
    // A second pass settles renderers that were claimed under an index the first pass replaced.
    if (m_LODGroupIndex != -1)
    {
        Unregister();
        Register();
    }
}

void LODGroup::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Unregister();
}

// Takes absolute values so that mirrored objects keep a positive size: a scale of (-2, 1, 0.5)
// gives 2. Without a transform the scale counts as 1.
float LODGroup::GetWorldSpaceScale() const
{
    const Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return 1.0f;
    const Vector3f scale = transform->GetWorldScaleLossy();
    return std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
}

Vector3f LODGroup::GetWorldReferencePoint() const
{
    const Transform* transform = TransformOf(*this);
    return transform != nullptr ? transform->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
}

// The index must be settled before RegisterRenderers, which copies it into the scene nodes.
// AddLODGroup sets it through SetLODGroupIndex; a disabled group, or one without a manager, takes
// the parking index 0 and still claims its renderers.
void LODGroup::Register()
{
    LODGroupManager* manager = GetLODGroupManager();
    if (m_Enabled && manager != nullptr)
        manager->AddLODGroup(*this, GetWorldReferencePoint(), GetWorldSpaceScale() * m_Size);
    else
        m_LODGroupIndex = 0;
    RegisterRenderers();
}

void LODGroup::Unregister()
{
    if (m_LODGroupIndex == -1)
        return;
    // Releases the renderers before the manager drops the record, because RemoveLODGroup calls
    // SetLODGroupIndex(-1), which would otherwise write -1 into the nodes of renderers still
    // claimed.
    ClearRenderers();
    // Index 0 is shared by the parked groups and has no record of its own to remove.
    if (m_LODGroupIndex == 0)
    {
        m_LODGroupIndex = -1;
        return;
    }
    if (LODGroupManager* manager = GetLODGroupManager())
        manager->RemoveLODGroup(*this);
    m_LODGroupIndex = -1;
}

// Walks the levels from first to last and claims each listed renderer at its first appearance;
// later appearances only add bits. A renderer listed in levels 0 and 2 gets mask 1, then 1 | 4 =
// 5, and enters the cached list once.
void LODGroup::RegisterRenderers()
{
    for (std::size_t i = 0; i < m_LODs.size(); ++i)
    {
        const std::uint32_t bit = 1u << i;
        for (const LODRenderer& entry : m_LODs[i].renderers)
        {
            Renderer* renderer = entry.renderer.GetObject();
            if (renderer == nullptr)
                continue;
            LODGroup* owner = renderer->GetLODGroup();
            if (owner == nullptr)
            {
                renderer->SetLODGroup(this);
                if (SceneNode* node = SceneNodeOf(*renderer))
                {
                    node->lodGroupIndex = m_LODGroupIndex;
                    node->lodMask = bit;
                }
                m_CachedRenderers.push_back(renderer);
            }
            else if (owner != this)
            {
                // The other group keeps the renderer, and neither its index nor its mask is
                // touched. Long names are cut to fit the buffer.
                char message[512];
                std::snprintf(message, sizeof(message), "Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').",
                    renderer->GetName(), GetName(), owner->GetName());
                WarningStringObject(message, renderer);
            }
            else if (SceneNode* node = SceneNodeOf(*renderer))
                node->lodMask |= bit;
        }
    }
}

// Index 0 with mask 0 is the ungrouped state, which differs from a parked renderer, whose mask
// keeps its level bits.
void LODGroup::ClearRenderers()
{
    for (Renderer* renderer : m_CachedRenderers)
    {
        renderer->SetLODGroup(nullptr);
        if (SceneNode* node = SceneNodeOf(*renderer))
        {
            node->lodGroupIndex = 0;
            node->lodMask = 0;
        }
    }
    m_CachedRenderers.clear();
}

// The manager also calls this when removing another group moves this group's record to a new slot;
// the nodes must follow, or culling would read the wrong mask.
void LODGroup::SetLODGroupIndex(int index)
{
    m_LODGroupIndex = index;
    for (Renderer* renderer : m_CachedRenderers)
        if (SceneNode* node = SceneNodeOf(*renderer))
            node->lodGroupIndex = index;
}

// Builds the mask from the level lists instead of the scene node, so it also works for a renderer
// that is not in the scene. A renderer listed nowhere gets mask 0 but still the group's index.
void LODGroup::GetLODGroupIndexAndMask(const Renderer& renderer, int& outIndex, std::uint32_t& outMask) const
{
    outIndex = m_LODGroupIndex;
    outMask = 0;
    const int id = renderer.GetInstanceID();
    for (std::size_t i = 0; i < m_LODs.size(); ++i)
        for (const LODRenderer& entry : m_LODs[i].renderers)
            if (entry.renderer.GetInstanceID() == id)
                outMask |= 1u << i;
}

// Fills the gap with the last entry, so the order of the cached list is not kept. The renderer's
// own back pointer and node are left alone.
void LODGroup::RemoveFromCachedRenderers(Renderer& renderer)
{
    for (std::size_t i = 0; i < m_CachedRenderers.size(); ++i)
        if (m_CachedRenderers[i] == &renderer)
        {
            m_CachedRenderers[i] = m_CachedRenderers.back();
            m_CachedRenderers.pop_back();
            return;
        }
}

// Unregistered and parked groups have no record to update; Register reads the current transform
// when they get one.
void LODGroup::OnTransformChanged(int changeFlags)
{
    if (m_LODGroupIndex <= 0)
        return;
    LODGroupManager* manager = GetLODGroupManager();
    if (manager == nullptr)
        return;
    // Thresholds depend on world size, so a scale change needs the full update; a move or rotation
    // can only shift the reference point.
    if ((changeFlags & kScaleChangedFlag) != 0)
        manager->UpdateLODGroupParameters(m_LODGroupIndex, *this, GetWorldReferencePoint(), GetWorldSpaceScale() * m_Size);
    else
        manager->UpdateLODGroupReferencePoint(m_LODGroupIndex, GetWorldReferencePoint());
}

// An unregistered group stays unregistered; the edited values are picked up by its next Register.
void LODGroup::Refresh()
{
    if (m_LODGroupIndex == -1)
        return;
    Unregister();
    Register();
}

void LODGroup::SetLODs(const std::vector<LOD>& lods)
{
    // The old renderers are still released correctly after this assignment, since ClearRenderers
    // works from the cached list. Trimming comes before Refresh so that no excess level is
    // registered.
    m_LODs = lods;
    CheckConsistency();
    Refresh();
}

void LODGroup::SetEnabled(bool enabled)
{
    if (m_Enabled == enabled)
        return;
    // Refresh then moves a registered group between the parking index and a manager slot of its
    // own.
    m_Enabled = enabled;
    Refresh();
}

void LODGroup::SetLocalReferencePoint(const Vector3f& point)
{
    m_LocalReferencePoint = point;
    Refresh();
}

void LODGroup::SetSize(float size)
{
    m_Size = size;
    Refresh();
}

void LODGroup::SetScreenRelativeTransitionHeight(float height)
{
    m_ScreenRelativeTransitionHeight = height;
    Refresh();
}

Object* LODGroup::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<LODGroup>(label);
}

void LODGroup::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(LODGroup), sizeof(LODGroup), &LODGroup::CreateInstance);
}

void LODGroup::InitializeClass()
{
    // The manager is made with the class, before groups register with it, and destroyed in
    // CleanupClass; the group methods check for null because it may be gone.
    CreateLODGroupManager();
    RegisterMessageHandler(ClassID(LODGroup), kTransformChanged, &OnTransformChangedMessage, kMessageKindInt);
}

void LODGroup::CleanupClass()
{
    DestroyLODGroupManager();
}

void RegisterClass_LODGroup()
{
    RegisterClassCallbacks(ClassID(LODGroup), &LODGroup::RegisterClassRecord, &LODGroup::InitializeClass, nullptr,
        &LODGroup::CleanupClass);
}
ORVEL_CLASS_REGISTRATION(LODGroup);
