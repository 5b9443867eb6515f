/*
 * Builds the evaluation records of one animated object and provides the steps that evaluate them.
 * CreateObject binds the avatar's skeleton to transforms, makes the records in one block, binds
 * the controller's clips and packs the avatar memory; IsRuntimeReady retries while records are
 * missing, and an asset change drops them. The pass steps share these records: EvaluateJob yields
 * the root motion that ApplyMove applies, and WriteSkeletonJob needs the pointers from
 * ResolveBoundTransforms. That job writes transforms silently, so FinishSecondPass sends the
 * change notification afterwards.
 */
#include "Runtime/Animator/Animator.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/CRC32.h"
#include "Runtime/Animator/AnimatorClassEntryPoints.h"
#include "Runtime/Animator/AnimatorController.h"
#include "Runtime/Animator/Avatar.h"
#include "Runtime/Animator/PackedAvatarMemory.h"
#include "Runtime/Animator/AnimatorManager.h"
#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Posarin/AvatarEvaluation.h"
#include "Runtime/Posarin/BuiltinValues.h"
#include "Runtime/Posarin/HumanPose.h"
#include "Runtime/Posarin/PosarinConstantChecks.h"
#include "Runtime/Posarin/Skeleton.h"
#include "Runtime/Posarin/ValueArray.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>

Animator::Animator(MemLabelId label)
    : Behaviour(label), m_PosarinAllocator(label), m_AvatarLink(this), m_ControllerLink(this)
{
}

Animator::~Animator()
{
    // The records go first, while the allocators they came from still exist. The renderer
    // callbacks carry this pointer as user data, so they must be removed before the object is
    // gone.
    ClearObject();
    ClearRendererCallbacks();
    m_ControllerLink.Unlink();
    m_AvatarLink.Unlink();
}

// --- Stored form ------------------------------------------------------------------------------

template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    // The remapper visits object references only, so the plain settings are left out for it.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.TransferWithTypeString(m_CullingMode, "m_CullingMode", "int");
        transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion");
        transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Animator)

void Animator::Reset()
{
    Super::Reset();
    m_CullingMode = kCullingBasedOnRenderers;
    m_ApplyRootMotion = true;
    m_AnimatePhysics = false;
}

// --- Life cycle and membership ----------------------------------------------------------------

void Animator::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    // CreateObject starts by dropping the old records, so every awake on an active object rebuilds
    // them and picks up changed avatar or controller references.
    if (gameObject != nullptr && gameObject->IsActive())
    {
        CreateObject();
        SetupCulling();
    }
    SyncManagerMembership();
}

void Animator::AddToManager()
{
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->AddAnimator(*this);
}

void Animator::RemoveFromManager()
{
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->RemoveAnimator(*this);
}

bool Animator::HasAvatarAndController() const
{
    // Tests the stored IDs only and resolves nothing, so a reference whose object cannot be found
    // still counts here; the build is where that shows up.
    return m_Avatar.GetInstanceID() != 0 && m_Controller.GetInstanceID() != 0;
}

void Animator::SyncManagerMembership()
{
    // Comparing the wanted state with the present one means the manager is called only on a
    // change, so repeated awakes neither add the animator twice nor remove it twice.
    const bool wanted = HasAvatarAndController() && IsAddedToManager();
    const bool present = IsInManagerList();
    if (wanted && !present)
        AddToManager();
    else if (present && !wanted)
        RemoveFromManager();
}

void Animator::TransformChanged(SInt32 mask)
{
    // Keeps the avatar's root in step when something else moves the object; otherwise the next
    // evaluation would start from the old place. Bit 1 of the mask takes the position and bit 2
    // the rotation, so a mask of 3 refreshes both.
    if (!IsBuilt())
        return;
    Transform* transform = GetGameObject().QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    if (mask & 1)
    {
        const Vector3f position = transform->GetPosition();
        m_AvatarMemory->m_AvatarX.t = posarin::float4(position.x, position.y, position.z, 0);
    }
    if (mask & 2)
    {
        const Quaternionf rotation = transform->GetRotation();
        m_AvatarMemory->m_AvatarX.q = posarin::float4(rotation.x, rotation.y, rotation.z, rotation.w);
    }
}

void Animator::LogWarning(const char* text) const
{
    WarningStringObject(text, this);
}

// --- Culling ------------------------------------------------------------------------------------

void Animator::ClearRendererCallbacks()
{
    // The stored pointers can be used here because a renderer about to be destroyed takes itself
    // off the list through kWillDestroyEvent.
    for (Component* renderer : m_VisibilityRenderers)
        renderer->RemoveEvent(&Animator::OnRendererEvent, this);
    m_VisibilityRenderers.clear();
    m_VisibilityRenderers.shrink_to_fit();
}

bool Animator::AnyWatchedRendererVisible() const
{
    for (Component* renderer : m_VisibilityRenderers)
        if (static_cast<Renderer*>(renderer)->IsVisible())
            return true;
    return false;
}

void Animator::SetupCulling()
{
    // Old callbacks are removed before the new list is collected, so calling this again, as when a
    // renderer is added, does not register a renderer twice.
    ClearRendererCallbacks();
    if (m_CullingMode != kCullingBasedOnRenderers)
    {
        m_Visible = true;
        return;
    }
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform != nullptr)
        CollectFirstRenderers(*transform, m_VisibilityRenderers);
    for (Component* renderer : m_VisibilityRenderers)
        renderer->AddEvent(&Animator::OnRendererEvent, this);
    // The flag is assigned directly rather than through SetVisible, so setting up culling does not
    // itself trigger an evaluation.
    m_Visible = AnyWatchedRendererVisible();
}

void Animator::OnRendererEvent(void* userData, Object* sender, int eventCode)
{
    Animator& animator = *static_cast<Animator*>(userData);
    switch (eventCode)
    {
    case kBecameVisibleEvent: animator.SetVisible(true); break;
    // One renderer going out of view does not hide the animator while another watched one is still
    // visible.
    case kBecameInvisibleEvent: animator.SetVisible(animator.AnyWatchedRendererVisible()); break;
    case kWillDestroyEvent:
    {
        std::vector<Component*>& renderers = animator.m_VisibilityRenderers;
        for (std::size_t i = 0; i < renderers.size(); ++i)
            if (renderers[i] == sender)
            {
                // Swap with the last entry and pop, as the order of the list does not matter. The
                // sender must leave before visibility is asked again, or a renderer under
                // destruction would still be counted and later called.
                renderers[i] = renderers.back();
                renderers.pop_back();
                break;
            }
        animator.SetVisible(animator.AnyWatchedRendererVisible());
        break;
    }
    default: break;
    }
}

void Animator::SetVisible(bool visible)
{
    const bool was = m_Visible;
    m_Visible = visible;
    // Only the change from hidden to visible goes on, and only for an animator in the manager's
    // list. It is then evaluated at once with this frame's time step, so that it does not show the
    // pose it had when it was hidden.
    if (was || !visible || !IsInManagerList())
        return;
    TimeManager* time = GetTimeManager();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // A zero step ends here before any build is attempted; otherwise IsRuntimeReady may create the
    // records, which TakeFirstEvaluation then relies on.
    if (dt == 0 || !IsRuntimeReady())
        return;
    const bool first = TakeFirstEvaluation();
    Animator* self = this;
    UpdateAnimators(&self, 1, dt, first, true);
}

// --- Runtime ------------------------------------------------------------------------------------

namespace
{
using namespace posarin;

std::string FormatText(const char* format, const char* a, const char* b = nullptr)
{
    // Text beyond 1023 characters is cut off, and snprintf still terminates it. A format with a
    // single placeholder ignores the null second argument.
    char buffer[1024];
    std::snprintf(buffer, sizeof(buffer), format, a, b);
    return buffer;
}

// The first descendant of root (depth first, each child before its own children) whose game
// object is named name.
Transform* FindDescendantNamed(Transform& root, const std::string& name)
{
    // When several descendants share the name, the first in this order wins, so a match deep below
    // the first child is taken before the second child itself.
    for (int i = 0; i < root.GetChildrenCount(); ++i)
    {
        Transform* child = root.GetOwnChild(std::size_t(i));
        if (child == nullptr)
            continue;
        GameObject* object = child->GetGameObjectPtr();
        if (object != nullptr && name == object->GetName())
            return child;
        if (Transform* found = FindDescendantNamed(*child, name))
            return found;
    }
    return nullptr;
}

// The channel of a built-in value ID (0-2 position, 4-7 rotation, 8-10 scale), or -1.
SInt32 BuiltinChannel(UInt32 typeID)
{
    // The index in this table is the channel number, so the null at 3 must stay: it makes
    // QuaternionX channel 4 and ScaleX channel 8. Names are compared by hash, since a clip's
    // binding stores only the hashed ID.
    static const char* const kNames[] = {"PositionX", "PositionY", "PositionZ", nullptr, "QuaternionX", "QuaternionY",
        "QuaternionZ", "QuaternionW", "ScaleX", "ScaleY", "ScaleZ"};
    for (SInt32 channel = 0; channel < SInt32(sizeof(kNames) / sizeof(kNames[0])); ++channel)
        if (kNames[channel] != nullptr && ComputeValueID(kNames[channel]) == typeID)
            return channel;
    return -1;
}

template<class T>
T* ResolveAsset(SInt32 instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return DynamicCastByClassID<T>(Object::IDToPointerNoLock(instanceID));
}
} // namespace

void Animator::LogBuildMessage(BuildLogKind kind, const std::string& text)
{
    // Builds are retried for as long as they fail, so each text is logged once until the set is
    // cleared. The text alone is the key: the same text under another kind stays silent too.
    if (!m_LoggedBuildMessages.insert(text).second)
        return;
    switch (kind)
    {
    case kBuildWarning: LogWarning(text.c_str()); break;
    case kBuildError: ErrorStringObject(text.c_str(), this); break;
    case kBuildPlainLog: LogString(text.c_str()); break;
    }
}

void Animator::SetRecordAllocator(posarin::memory::Allocator* allocator)
{
    // The old records must be freed before m_Allocator changes, because their blocks belong to the
    // allocator that made them. A null argument goes back to the component's own allocator.
    ClearObject();
    m_Allocator = allocator != nullptr ? allocator : &m_PosarinAllocator;
    m_RecordBlockHint = kSmallestRecordBlock;
}

bool Animator::IsRuntimeReady()
{
    // A build is attempted on every call while either record is missing. After a build without a
    // usable controller the avatar memory exists but the controller memory does not, so the answer
    // stays false.
    if (m_AvatarMemory == nullptr || m_ControllerMemory == nullptr)
        CreateObject();
    if (m_AvatarMemory == nullptr)
        return false;
    return m_ControllerMemory != nullptr;
}

void Animator::AssetModified()
{
    // Forgetting the checked and refused clips makes the next build check them again, and clearing
    // the messages lets a lasting problem be reported anew. Nothing is rebuilt here; that waits
    // for the next call that needs the records.
    m_LoggedBuildMessages.clear();
    m_CheckedClips.clear();
    m_RefusedClips.clear();
    ClearObject();
}

void Animator::CreateObject()
{
    // The records go into one block; a block found too small is replaced by one twice its size.
    const std::size_t kLargestRecordBlock = std::size_t(1) << 28;
    // Each round starts from nothing: resolve the avatar, bind the skeleton, link to the avatar,
    // allocate the block, build. Any return before the link leaves the component without records.
    for (;;)
    {
        ClearObject();
        Avatar* avatar = ResolveAsset<Avatar>(m_Avatar.GetInstanceID());
        if (avatar == nullptr)
            return;
        const AvatarConstant* avatarConstant = avatar->GetAsset();
        if (avatarConstant == nullptr)
            return;
        if (!BindSkeleton(*avatar, *avatarConstant))
            return;
        avatar->GetUserList().AddLink(m_AvatarLink);
        m_AvatarConstant = avatarConstant;
        if (AllocateRecordBlock() && BuildRecords(*avatar, *avatarConstant))
        {
            // A complete build ends the silence on repeated messages, so a problem that comes back
            // after a later change is logged again.
            if (m_ControllerMemory != nullptr)
                m_LoggedBuildMessages.clear();
            return;
        }
        // RanOut must be read before ClearObject resets the record allocator. Only a block that
        // was too small is retried: a hint of 65536 becomes 131072, and no doubling starts from
        // 2^28 or above. A refused constant fails at any size, so it ends the loop. The hint is
        // kept, so the next build starts with the size that was enough.
        const bool grow = m_Records.RanOut() && m_RecordBlockHint < kLargestRecordBlock;
        ClearObject();
        if (!grow)
            return;
        m_RecordBlockHint *= 2;
    }
}

bool Animator::AllocateRecordBlock()
{
    // The block comes from m_Allocator, while the records inside it are placed by m_Records.
    // ClearObject therefore destroys the records first and then returns the block itself.
    m_RecordBlock = m_Allocator->AllocateChecked(m_RecordBlockHint, 1, 16);
    if (m_RecordBlock == nullptr)
        return false;
    m_RecordBlockSize = m_RecordBlockHint;
    m_Records.Reset(m_RecordBlock, m_RecordBlockSize);
    return true;
}

// Steps 4 to 11 of a build; false when an allocation fails or a constant is refused (the caller
// then drops everything). A missing controller is no failure: the avatar records stay.
bool Animator::BuildRecords(Avatar&, const AvatarConstant& avatarConstant)
{
    memory::Allocator& allocator = Records();
    // Every record is stored in its member as soon as it is made, so when a later step fails
    // ClearObject finds and frees what exists. The packed flag is cleared with it, because this
    // memory still lies in the record block.
    m_AvatarMemory = CreateAvatarMemory(&avatarConstant, allocator);
    m_AvatarMemoryPacked = false;
    if (m_AvatarMemory == nullptr || !(m_AvatarInput = CreateAvatarInput(&avatarConstant, allocator)) ||
        !(m_AvatarOutput = CreateAvatarOutput(&avatarConstant, allocator)) ||
        !(m_AvatarWorkspace = CreateAvatarWorkspace(&avatarConstant, allocator)))
        return false;
    AnimatorController* controller = ResolveAsset<AnimatorController>(m_Controller.GetInstanceID());
    // True with no controller memory: the avatar records are kept, and CreateObject does not treat
    // it as a block that was too small.
    if (controller == nullptr || controller->GetAsset() == nullptr)
        return true;
    m_ControllerConstant = controller->GetAsset();
    // Linked first, so that a change of a refused clip reaches this component.
    controller->GetUserList().AddLink(m_ControllerLink);
    controller->UpdateClipUsers();
    if (!CheckClips(*controller))
    {
        // Like a missing controller: not ready, and the link stays until the next pass.
        m_ControllerConstant = nullptr;
        return true;
    }
    // The workspace is reached through the avatar output from here on, so the output has to exist
    // first. BindController needs the workspace in turn, because BindClips stores the clip outputs
    // in it.
    m_AvatarOutput->m_ControllerWorkspace = CreateControllerWorkspace(m_ControllerConstant, &avatarConstant, allocator);
    if (m_AvatarOutput->m_ControllerWorkspace == nullptr || !BindController())
        return false;
    // Packing comes last because it copies the finished records. The root is set after it so that
    // the position and rotation land in the copy that the evaluation uses.
    AvatarMemory* unpacked = m_AvatarMemory;
    if (!PackMemory(unpacked))
        return false;
    SetRootFromTransform();
    return true;
}

// The clips' warnings, and the checks of every clip constant against its own block (constants
// from files are checked before any record refers to them). A clip is checked once per component
// until an asset changes; a refused one stops every build until then, reported once by the check.
bool Animator::CheckClips(const AnimatorController& controller)
{
    for (const PPtr<AnimationClip>& reference : controller.GetAnimationClips())
    {
        // An empty reference is passed over without a message, and a clip without a muscle
        // constant only gives a warning. Neither stops the build.
        AnimationClip* clip = reference;
        if (clip == nullptr)
            continue;
        const ClipMuscleConstant* constant = clip->GetMuscleClip();
        if (constant == nullptr)
        {
            LogBuildMessage(kBuildWarning, FormatText("Animatorcontroller failed to load AnimationClip %s", clip->GetName()));
            continue;
        }
        const SInt32 id = clip->GetInstanceID();
        // The refused set is asked first, so a bad clip fails the build at once without being
        // checked again on each retry.
        if (m_RefusedClips.count(id) != 0)
            return false;
        if (m_CheckedClips.count(id) != 0)
            continue;
        if (clip->GetMuscleClipBlock() == nullptr ||
            !CheckClipMuscleConstant(clip->GetMuscleClipBlock(), clip->GetMuscleClipSize(), constant))
        {
            m_RefusedClips.insert(id);
            return false;
        }
        m_CheckedClips.insert(id);
    }
    return true;
}

bool Animator::BindSkeleton(const Avatar& avatar, const AvatarConstant& constant)
{
    // Fills two parallel lists, transform instance IDs and skeleton node indices. IDs are kept
    // instead of pointers because a transform may be destroyed between passes;
    // ResolveBoundTransforms turns them into pointers.
    m_SkeletonTransforms.clear();
    m_SkeletonTransforms.shrink_to_fit();
    m_SkeletonNodeIndices.clear();
    m_SkeletonNodeIndices.shrink_to_fit();
    Transform* own = GetGameObject().QueryComponent<Transform>();
    if (own == nullptr)
        return false;
    // Entry 0 is the component's own transform for node 0, so the search below starts at node 1.
    m_SkeletonTransforms.push_back(own->GetInstanceID());
    m_SkeletonNodeIndices.push_back(0);
    const Skeleton* skeleton = constant.m_AvatarSkeleton.Get();
    const UInt32* ids = skeleton->m_ID.Get();
    for (UInt32 node = 1; node < skeleton->m_Count; ++node)
    {
        const std::string& path = avatar.FindTOSPath(ids[node]);
        // A node ID the avatar cannot translate means that skeleton and avatar do not belong
        // together, so the lists are emptied and the build stops. A node whose transform is merely
        // absent from the hierarchy is only logged and left out, so with nodes 0 to 3 and node 2
        // missing the index list is 0, 1, 3.
        if (path.empty())
        {
            LogBuildMessage(kBuildError, "Binding Skeleton to Avatar failed");
            m_SkeletonTransforms.clear();
            m_SkeletonTransforms.shrink_to_fit();
            m_SkeletonNodeIndices.clear();
            m_SkeletonNodeIndices.shrink_to_fit();
            return false;
        }
        if (Transform* found = FindDescendantNamed(*own, path))
        {
            m_SkeletonTransforms.push_back(found->GetInstanceID());
            m_SkeletonNodeIndices.push_back(SInt32(node));
        }
        else
            LogBuildMessage(kBuildPlainLog, FormatText("[posarin]: BindSkeleton: cannot find Transform '%s'", path.c_str()));
    }
    return true;
}

bool Animator::BindController()
{
    memory::Allocator& allocator = Records();
    DestroyMotionTables();
    // Despite their names, m_MotionMemoryTable holds the clip constants with their instance IDs,
    // and m_MotionOutputTable holds the clip memories. The clip outputs live in the controller
    // workspace.
    m_MotionMemoryTable = CreateLayerClipTable(m_ControllerConstant, allocator);
    m_MotionOutputTable = CreateLayerClipMemoryTable(m_ControllerConstant, allocator);
    DestroyControllerMemory(m_ControllerMemory, allocator);
    m_ControllerMemory = CreateControllerMemory(m_ControllerConstant, m_AvatarConstant, allocator);
    if (m_MotionMemoryTable == nullptr || m_MotionOutputTable == nullptr || m_ControllerMemory == nullptr)
        return false;
    // The order matters: the masks are stored in slots of the controller memory, the avatar memory
    // must link that memory before it is packed, and BindClips fills the tables made above.
    if (!BuildMasks())
        return false;
    // Set refuses a distance beyond 32 bits. Taking both records from one block keeps them within
    // reach of each other.
    if (!m_AvatarMemory->m_ControllerMemory.Set(m_ControllerMemory))
        return false;
    return BindClips();
}

bool Animator::BuildMasks()
{
    // Turns each layer's mask, stored by path hash, into pairs of node index and weight. Slots
    // that receive no mask keep what CreateControllerMemory put there.
    const Skeleton* skeleton = m_AvatarConstant->m_AvatarSkeleton.Get();
    OffsetPtr<SkeletonMask>* slots = m_ControllerMemory->m_LayerSkeletonMask.Get();
    for (UInt32 layer = 0; layer < m_ControllerConstant->m_LayerCount; ++layer)
    {
        const SkeletonMaskConstant* mask = ControllerLayer(m_ControllerConstant, layer)->m_SkeletonMask.Get();
        if (mask == nullptr || slots == nullptr)
            continue;
        const SkeletonMaskConstantElement* elements = mask->m_Data.Get();
        std::vector<SkeletonMaskElement> pairs;
        UInt32 first = 0;
        // A path hash of 0 in the first element stands for the root, so it is mapped to node 0
        // directly instead of being looked up.
        if (mask->m_Count > 0 && elements[0].m_PathHash == 0)
        {
            pairs.push_back(SkeletonMaskElement{0, elements[0].m_Weight});
            first = 1;
        }
        for (UInt32 e = first; e < mask->m_Count; ++e)
        {
            const SInt32 index = SkeletonFindNode(skeleton, elements[e].m_PathHash);
            // Node 0 was handled above and an unknown path gives a negative index, so only
            // positive results are kept.
            if (index > 0)
                pairs.push_back(SkeletonMaskElement{index, elements[e].m_Weight});
        }
        // A mask that covers the skeleton with full weights changes nothing and is not created.
        // With 3 nodes, three pairs of weight 1 are skipped, but one weight of 0.5 among them
        // makes a mask.
        bool keepsEverything = pairs.size() == skeleton->m_Count;
        for (const SkeletonMaskElement& pair : pairs)
            keepsEverything = keepsEverything && pair.m_Weight >= 1.0f;
        if (keepsEverything || pairs.empty())
            continue;
        // Once linked, the mask belongs to the controller memory and is freed with it. One that
        // could not be linked has no owner yet, so it is destroyed here.
        SkeletonMask* created = CreateSkeletonMask(UInt32(pairs.size()), pairs.data(), Records());
        if (created == nullptr || !slots[layer].Set(created))
        {
            DestroySkeletonMask(created, Records());
            return false;
        }
    }
    return true;
}

bool Animator::BindClips()
{
    memory::Allocator& allocator = Records();
    const bool humanAvatar = AvatarIsHuman(m_AvatarConstant);
    m_LayerCount = m_ControllerConstant->m_LayerCount;
    m_BoundMotionCounts.assign(m_LayerCount, 0);
    // The build linked the controller's clip users before it checked the clips.
    const AnimatorController* controller = ResolveAsset<AnimatorController>(m_Controller.GetInstanceID());
    if (controller == nullptr)
        return false;
    const std::vector<PPtr<AnimationClip>>& references = controller->GetAnimationClips();
    ControllerWorkspace* workspace = GetControllerWorkspace();
    const char* objectName = GetGameObject().GetName();
    // The controller's clips form one flat list in layer order, and next runs through it across
    // the layers. With 2 and 3 leaves, layer 0 takes references 0 and 1, and layer 1 takes 2 to 4.
    std::size_t next = 0;
    for (UInt32 layer = 0; layer < m_LayerCount && next < references.size(); ++layer)
    {
        const LayerConstant* layerConstant = ControllerLayer(m_ControllerConstant, layer);
        const bool additive = layerConstant->m_LayerBlendingMode == kLayerBlendingAdditive;
        // Each leaf is written to both the clip table and the workspace, so the smaller of their
        // two counts bounds the loop.
        const UInt32 leaves = std::min(m_MotionMemoryTable->m_LeafCount[layer], workspace->m_LeafCount[layer]);
        UInt32 k = 0;
        for (; k < leaves && next < references.size(); ++k)
        {
            // The reference is consumed even when it is empty; otherwise every later leaf would
            // receive its neighbour's clip.
            AnimationClip* clip = references[next++];
            const ClipMuscleConstant* constant = clip != nullptr ? clip->GetMuscleClip() : nullptr;
            if (constant != nullptr)
            {
                m_MotionMemoryTable->m_Layers[layer][k].m_Clip = constant;
                m_MotionMemoryTable->m_Layers[layer][k].m_ClipInstanceID = clip->GetInstanceID();
                ClipMuscleOutput* output = CreateClipMuscleOutput(constant, allocator);
                // Output and memory go into their tables before either is checked, so that
                // DestroyMotionTables can reach an output whose memory failed.
                workspace->m_ClipOutputs[layer][k] = output;
                ClipMuscleMemory* memory = output != nullptr
                    ? CreateClipMuscleMemory(constant, humanAvatar && additive ? 1 : 0,
                          additive ? m_AvatarConstant->m_AvatarSkeleton.Get() : nullptr, allocator)
                    : nullptr;
                m_MotionOutputTable->m_Layers[layer][k] = memory;
                if (memory == nullptr)
                {
                    // The failing leaf is counted as bound too, because its output may already
                    // exist and would otherwise not be destroyed.
                    m_BoundMotionCounts[layer] = SInt32(k + 1);
                    return false;
                }
                // The pairs must be filled before EvaluateStartPoses, which applies the clip to
                // the skeleton through them.
                BindClipCurves(*constant, *memory);
                MarkAdditionalValues(*constant);
                if (additive)
                    EvaluateStartPoses(*constant, *output, *memory, humanAvatar);
                if (humanAvatar && !clip->IsHumanClip())
                {
                    bool onHumanTransforms = false;
                    const ClipCurvePair* pairs = memory->m_Memory->m_Pairs.Get();
                    const SInt32* humanIndices = m_AvatarConstant->m_HumanSkeletonIndexArray.Get();
                    // Looks for a bound curve whose node is one of the human bones. The test for a
                    // non-negative node keeps an unbound pair from matching a negative entry in
                    // the index array.
                    for (UInt32 b = 0; b < memory->m_Memory->m_PairCount && !onHumanTransforms; ++b)
                        for (UInt32 h = 0; h < m_AvatarConstant->m_HumanSkeletonIndexCount; ++h)
                            if (pairs[b].first >= 0 && pairs[b].first == humanIndices[h])
                                onHumanTransforms = true;
                    if (onHumanTransforms)
                        LogBuildMessage(kBuildWarning,
                            FormatText("Human Animator [%s], has a generic AnimationClip [%s],  with animation on human "
                                       "transforms, animation on those transforms will be discarded",
                                objectName, clip->GetName()));
                }
            }
            if (!humanAvatar && clip != nullptr && clip->IsHumanClip())
                LogBuildMessage(kBuildWarning,
                    FormatText("Generic Animator [%s] has a human AnimationClip [%s] that cannot be applied on non-human "
                               "Animator",
                        objectName, clip->GetName()));
        }
        // k is the number of leaves gone through, which is less than leaves when the reference
        // list ran out.
        m_BoundMotionCounts[layer] = SInt32(k);
    }
    return true;
}

void Animator::BindClipCurves(const ClipMuscleConstant& clip, ClipMuscleMemory& memory)
{
    // Gives each curve that animates a transform its skeleton node and channel. The code that
    // applies the clip then works from these pairs instead of hashes.
    const ValueArrayConstant* binding = clip.m_Clip->m_Binding.Get();
    ClipCurvePair* pairs = memory.m_Memory->m_Pairs.Get();
    if (binding == nullptr || pairs == nullptr)
        return;
    const Skeleton* skeleton = m_AvatarConstant->m_AvatarSkeleton.Get();
    const ValueConstant* values = binding->m_ValueArray.Get();
    // The three counts come from different records, so the smallest one keeps each index inside
    // all of them.
    const UInt32 count = std::min(std::min(memory.m_Memory->m_PairCount, ClipCurveCount(&clip)), binding->m_Count);
    for (UInt32 b = 0; b < count; ++b)
    {
        const SInt32 channel = BuiltinChannel(values[b].m_TypeID);
        if (channel < 0)
            continue;
        // ID 0 is the root and needs no search. A curve ScaleY with ID 0 gets the pair (0, 9); a
        // curve with another type or an unknown node keeps the pair it had.
        const SInt32 node = values[b].m_ID == 0 ? 0 : SkeletonFindNode(skeleton, values[b].m_ID);
        if (node < 0)
            continue;
        pairs[b].first = node;
        pairs[b].second = channel;
    }
}

void Animator::MarkAdditionalValues(const ClipMuscleConstant& clip)
{
    // Sets a flag for each controller parameter that is driven by one of the clip's additional
    // curves. Flags are only ever set here, so the result over all bound clips is their union.
    const ValueArrayConstant* parameters = m_ControllerConstant->m_Values.Get();
    const ValueArrayConstant* binding = clip.m_Clip->m_Binding.Get();
    UInt8* additional = m_ControllerMemory->m_IsAdditionalArray.Get();
    if (parameters == nullptr || binding == nullptr || additional == nullptr)
        return;
    const SInt32* indices = clip.m_AdditionalCurveIndexArray.Get();
    for (UInt32 k = 0; k < clip.m_AdditionalCurveIndexCount; ++k)
    {
        const SInt32 curve = indices[k];
        // The index comes from the clip's data and is checked against the binding before it is
        // used.
        if (curve < 0 || UInt32(curve) >= binding->m_Count)
            continue;
        const ValueConstant& value = binding->m_ValueArray[curve];
        const SInt32 parameter = FindValueIndex(parameters, value.m_ID);
        // The ID alone is not enough: a parameter of the same ID but another type cannot take the
        // curve's value and stays unmarked.
        if (parameter >= 0 && UInt32(parameter) < m_ControllerMemory->m_AdditionalCount &&
            parameters->m_ValueArray[parameter].m_Type == value.m_Type)
            additional[parameter] = 1;
    }
}

// An additive layer's clip evaluated once at its start: the pose the layer adds to is made
// relative to it.
void Animator::EvaluateStartPoses(const ClipMuscleConstant& clip, ClipMuscleOutput& output, ClipMuscleMemory& memory,
    bool human)
{
    ClipMuscleInput start;
    // Both times are 0, so the evaluation covers no interval and gives the values at the very
    // start.
    start.m_Time = 0;
    start.m_PreviousTime = 0;
    start.m_TargetIndex = 0;
    start.m_TargetTime = 1;
    EvaluateClipMuscle(&clip, start, &output, &memory);
    const UInt32 nodes = m_AvatarOutput->m_SkeletonPoseOutput->m_Count;
    // The node flags are scratch here; the call wants somewhere to write them, and the flags in
    // the avatar output must not be touched by a build.
    std::vector<UInt32> flags(nodes, 0);
    ApplyClipToSkeletonPose(m_AvatarConstant, memory.m_StartSkeletonPose, m_AvatarOutput->m_SkeletonPoseOutput,
        flags.data(), m_AvatarOutput->m_SkeletonPoseStart, m_AvatarOutput->m_SkeletonPoseStop,
        m_AvatarConstant->m_DefaultPose.Get(), &clip, &output, memory.m_Memory);
    // The human pose is a separate record from the skeleton pose and must be saved as well, since
    // the output will be overwritten by the next evaluation.
    if (human && memory.m_StartPose != nullptr)
        HumanPoseCopy(*memory.m_StartPose, output.m_Pose, false);
}

bool Animator::PackMemory(AvatarMemory* unpacked)
{
    SInt32 size = 0;
    // The packed copy comes from m_Allocator and not from the record block, so it has to be freed
    // separately. m_AvatarMemoryPacked is what tells ClearObject which allocator to use.
    AvatarMemory* packed = PackAvatarMemory(*unpacked, *m_Allocator, size);
    if (packed == nullptr)
        return false;
    // The original is dropped only after packing succeeded; on failure it stays in m_AvatarMemory
    // for ClearObject. m_ControllerMemory keeps pointing at the record in the block.
    DestroyAvatarMemory(unpacked, Records());
    m_AvatarMemory = packed;
    m_AvatarMemoryPacked = true;
    m_AvatarMemorySize = size;
    return true;
}

void Animator::SetRootFromTransform()
{
    Transform* transform = GetGameObject().QueryComponent<Transform>();
    if (transform == nullptr || m_AvatarMemory == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    m_AvatarMemory->m_AvatarX.t = float4(position.x, position.y, position.z, 0);
    m_AvatarMemory->m_AvatarX.q = float4(rotation.x, rotation.y, rotation.z, rotation.w);
}

ControllerWorkspace* Animator::GetControllerWorkspace() const
{
    return m_AvatarOutput != nullptr ? m_AvatarOutput->m_ControllerWorkspace : nullptr;
}

void Animator::DestroyMotionTables()
{
    memory::Allocator& allocator = Records();
    if (m_MotionOutputTable != nullptr)
    {
        // The outputs are reached through the workspace, so this has to run before the workspace
        // or the avatar output is destroyed.
        ControllerWorkspace* workspace = GetControllerWorkspace();
        for (UInt32 layer = 0; layer < m_MotionOutputTable->m_LayerCount; ++layer)
        {
            // Only leaves that BindClips reached are visited, which is why the counts are cleared
            // at the very end and not before.
            const UInt32 bound = layer < m_BoundMotionCounts.size() ? UInt32(m_BoundMotionCounts[layer]) : 0;
            for (UInt32 k = 0; k < bound && k < m_MotionOutputTable->m_LeafCount[layer]; ++k)
            {
                if (workspace != nullptr && layer < workspace->m_LayerCount && k < workspace->m_LeafCount[layer])
                {
                    DestroyClipMuscleOutput(workspace->m_ClipOutputs[layer][k], allocator);
                    workspace->m_ClipOutputs[layer][k] = nullptr;
                }
                DestroyClipMuscleMemory(m_MotionOutputTable->m_Layers[layer][k], allocator);
                m_MotionOutputTable->m_Layers[layer][k] = nullptr;
            }
        }
    }
    DestroyLayerClipTable(m_MotionMemoryTable, allocator);
    DestroyLayerClipMemoryTable(m_MotionOutputTable, allocator);
    m_MotionMemoryTable = nullptr;
    m_MotionOutputTable = nullptr;
    m_BoundMotionCounts.clear();
}

void Animator::ClearObject()
{
    memory::Allocator& allocator = Records();
    // The order follows ownership: the motion tables need the workspace, the workspace is found
    // through the avatar output, and the block that holds them is returned last. CreateObject
    // calls this with nothing built as well, so every step has to accept null members.
    DestroyMotionTables();
    // The packed block is one allocation of its own; the unpacked record links what the
    // controller memory owns, which goes with the controller memory (its layer masks included).
    DestroyAvatarMemory(m_AvatarMemory, m_AvatarMemoryPacked ? *m_Allocator : allocator);
    DestroyControllerMemory(m_ControllerMemory, allocator);
    DestroyAvatarInput(m_AvatarInput, allocator);
    DestroyAvatarWorkspace(m_AvatarWorkspace, allocator);
    if (m_AvatarOutput != nullptr)
        DestroyControllerWorkspace(m_AvatarOutput->m_ControllerWorkspace, allocator);
    DestroyAvatarOutput(m_AvatarOutput, allocator);
    m_Allocator->Deallocate(m_RecordBlock);
    m_RecordBlock = nullptr;
    m_RecordBlockSize = 0;
    m_Records.Reset(nullptr, 0);
    m_ControllerMemory = nullptr;
    m_AvatarConstant = nullptr;
    m_ControllerConstant = nullptr;
    m_AvatarInput = nullptr;
    m_AvatarWorkspace = nullptr;
    m_AvatarMemory = nullptr;
    m_AvatarMemoryPacked = false;
    m_AvatarOutput = nullptr;
    m_LayerCount = 0;
    m_AvatarMemorySize = 0;
    // The skeleton lists are left alone here, since BindSkeleton refills them at the next build;
    // only the resolved pointers are dropped.
    m_ResolvedTransforms.clear();
    m_AvatarLink.Unlink();
    m_ControllerLink.Unlink();
}

bool Animator::IsHuman() const
{
    return m_AvatarConstant != nullptr && posarin::AvatarIsHuman(m_AvatarConstant);
}

bool Animator::TakeFirstEvaluation()
{
    if (m_AvatarMemory == nullptr)
        return false;
    // Returns the flag as the previous pass left it and then sets it. FinishSecondPass clears it
    // again after a non-zero time step, so a pass with a step of 0 leaves it set for the next
    // call.
    const bool first = m_AvatarMemory->m_FirstEval;
    m_AvatarMemory->m_FirstEval = true;
    return first;
}

// --- Pass steps -----------------------------------------------------------------------------------

void Animator::PrepareEvaluation(float deltaTime)
{
    // Needs built records, as the input is used without a test. The forced state time is switched
    // off so that a value from an earlier evaluation does not carry over.
    m_AvatarInput->m_DeltaTime = deltaTime;
    m_AvatarInput->m_ForceStateTime = false;
    m_AvatarInput->m_ForcedStateTime = 0;
}

void* Animator::EvaluateJob(void* data)
{
    // Runs as a job with the animator as its data and touches only this animator's records;
    // transforms and messages are left to the steps around it.
    Animator& self = *static_cast<Animator*>(data);
    const AvatarConstant* avatar = self.m_AvatarConstant;
    AvatarMemory* memory = self.m_AvatarMemory;
    AvatarWorkspace* workspace = self.m_AvatarWorkspace;
    self.m_DeltaPosition = Vector3f(0, 0, 0);
    EvaluateControllerBegin(avatar, self.m_AvatarInput, workspace, memory, self.m_AvatarOutput, self.m_ControllerConstant);
    EvaluateControllerClips(avatar, self.m_AvatarInput, workspace, memory, self.m_AvatarOutput, self.m_ControllerConstant,
        self.m_MotionMemoryTable, self.m_MotionOutputTable);
    // The root's step is given relative to the avatar and is turned into world space here. For a
    // human avatar it is first scaled by the body size: a step of (0, 0, 1) at scale 0.9, with the
    // avatar turned 90 degrees about y, becomes (0.9, 0, 0).
    const float4 q = quatNormalize(memory->m_AvatarX.q);
    float4 d = workspace->m_DeltaX.t;
    if (AvatarIsHuman(avatar))
    {
        const float scale = avatar->m_Human->m_Scale;
        // The target position is scaled in the workspace itself, while the step is scaled in a
        // local copy and m_DeltaX keeps its unscaled value.
        workspace->m_TargetX.t = workspace->m_TargetX.t * scale;
        d = d * scale;
    }
    const float4 world = quatMulVec(q, d);
    self.m_DeltaPosition = Vector3f(world.x, world.y, world.z);
    EvaluateAvatarRoot(avatar, self.m_AvatarInput, workspace, memory, self.m_AvatarOutput);
    return nullptr;
}

void Animator::ApplyMove()
{
    // The ID is taken beforehand because a message handler can destroy this component, after which
    // its members must not be read.
    const SInt32 instanceID = GetInstanceID();
    GameObject& gameObject = GetGameObject();
    // A script that handles the move message replaces the built-in motion completely;
    // m_ApplyRootMotion is not asked in that case.
    if (gameObject.GetSupportedMessages() & GameObject::kSupportsAnimatorMove)
    {
        MessagePayload none;
        gameObject.SendMessageAny(kAnimatorMove, none);
    }
    else if (m_ApplyRootMotion)
        ApplyRootMotion();
    // A script may have destroyed this component, or its runtime, in the message.
    if (Object::IDToPointerNoLock(instanceID) != this || m_AvatarMemory == nullptr)
        return;
    // Reads the transform back, so the next evaluation starts from where a script, another
    // receiver or the built-in move really left the object.
    SetRootFromTransform();
}

void Animator::ApplyRootMotion()
{
    const float4 q = quatNormalize(m_AvatarMemory->m_AvatarX.q);
    AnimatorMoveData move;
    move.positionDelta = m_DeltaPosition;
    move.rotation = Quaternionf(q.x, q.y, q.z, q.w);
    move.gravityWeight = m_ControllerMemory != nullptr ? m_AvatarWorkspace->m_GravityWeight : 0.0f;
    move.handled = 0;
    MessagePayload payload;
    payload.kind = kMessageKindAnimatorMove;
    // The payload carries the address of a local record, so receivers may use it only during the
    // message.
    payload.data = std::intptr_t(&move);
    const SInt32 instanceID = GetInstanceID();
    GetGameObject().SendMessageAny(kAnimatorMoveBuiltin, payload);
    // move is a local and can be read even if the component is gone. The ID test must come before
    // m_AvatarMemory, which is a member.
    if (move.handled || Object::IDToPointerNoLock(instanceID) != this || m_AvatarMemory == nullptr)
        return;
    if (Transform* transform = GetGameObject().QueryComponent<Transform>())
    {
        // With no receiver the transform gets the absolute root position from the avatar memory;
        // positionDelta is meant for receivers that move by steps.
        const float4& t = m_AvatarMemory->m_AvatarX.t;
        transform->SetPositionAndRotation(Vector3f(t.x, t.y, t.z), move.rotation);
    }
}

void Animator::ResolveBoundTransforms()
{
    // Objects that no longer exist or are not transforms become null but keep their place, so the
    // entries still line up with m_SkeletonNodeIndices.
    m_ResolvedTransforms.resize(m_SkeletonTransforms.size());
    for (std::size_t i = 0; i < m_SkeletonTransforms.size(); ++i)
        m_ResolvedTransforms[i] = DynamicCastByClassID<Transform>(Object::IDToPointerNoLock(m_SkeletonTransforms[i]));
}

void Animator::SetHumanFlag(bool value)
{
    // Despite its name, this flag says that a retarget is pending in the controller workspace, and
    // RetargetJob tests it. Whether the avatar is human is answered by IsHuman. Without a
    // workspace nothing is stored and the flag reads as false.
    if (ControllerWorkspace* workspace = GetControllerWorkspace())
        workspace->m_RetargetPending = value;
}

bool Animator::GetHumanFlag() const
{
    const ControllerWorkspace* workspace = GetControllerWorkspace();
    return workspace != nullptr && workspace->m_RetargetPending;
}

void Animator::SetWriteFlag(bool value)
{
    if (ControllerWorkspace* workspace = GetControllerWorkspace())
        workspace->m_WritePending = value;
}

bool Animator::GetWriteFlag() const
{
    const ControllerWorkspace* workspace = GetControllerWorkspace();
    return workspace != nullptr && workspace->m_WritePending;
}

void* Animator::IKJob(void* data)
{
    Animator& self = *static_cast<Animator*>(data);
    EvaluateAvatarIK(self.m_AvatarConstant, self.m_AvatarInput, self.m_AvatarWorkspace, self.m_AvatarMemory,
        self.m_AvatarOutput, self.m_ControllerConstant);
    return nullptr;
}

void* Animator::RetargetJob(void* data)
{
    Animator& self = *static_cast<Animator*>(data);
    if (!self.GetHumanFlag())
        return nullptr;
    EvaluateAvatarRetarget(self.m_AvatarConstant, self.m_AvatarInput, self.m_AvatarWorkspace, self.m_AvatarMemory,
        self.m_AvatarOutput, self.m_ControllerConstant);
    EvaluateAvatarEnd(self.m_AvatarConstant, self.m_AvatarInput, self.m_AvatarWorkspace, self.m_AvatarMemory,
        self.m_AvatarOutput, self.m_ControllerConstant);
    return nullptr;
}

namespace
{
// Straight into the local values, without the change notification (sent later on the main
// thread).
void WriteLocalTransform(Transform& transform, const xform& x, UInt32 mask)
{
    // The masks are bits 12 to 14, 16 to 19 and 20 to 22, the channel numbers of BuiltinChannel
    // shifted by 12. One set bit writes the whole vector, so the pose must hold valid values for
    // the other components too.
    if (mask & 0x7000)
        transform.GetLocalPositionRef() = Vector3f(x.t.x, x.t.y, x.t.z);
    if (mask & 0xF0000)
    {
        const float4 q = quatNormalize(x.q);
        transform.GetLocalRotationRef() = Quaternionf(q.x, q.y, q.z, q.w);
    }
    if (mask & 0x700000)
    {
        transform.GetLocalScaleRef() = Vector3f(x.s.x, x.s.y, x.s.z);
        // The scale was written past its setter, so the scale type derived from it has to be
        // worked out again here.
        transform.RecalculateScaleType();
    }
}
} // namespace

void* Animator::WriteSkeletonJob(void* data)
{
    Animator& self = *static_cast<Animator*>(data);
    // ResolveBoundTransforms must have run before this job, which looks up no objects itself. A
    // list with a single entry holds just the component's own transform and leaves nothing to
    // write.
    if (!self.GetWriteFlag() || self.m_ResolvedTransforms.size() <= 1)
        return nullptr;
    const xform* pose = self.m_AvatarWorkspace->m_SkeletonPose->m_X.Get();
    const UInt32* flags = self.m_AvatarOutput->m_NodeFlags;
    // Starts at 1 because entry 0 is the object itself, which is moved by ApplyMove.
    for (std::size_t i = 1; i < self.m_ResolvedTransforms.size(); ++i)
    {
        Transform* transform = self.m_ResolvedTransforms[i];
        const SInt32 node = self.m_SkeletonNodeIndices[i];
        const UInt32 mask = flags[node];
        if (transform != nullptr && (mask & kNodeWrittenBits) != 0)
            WriteLocalTransform(*transform, pose[node], mask);
    }
    return nullptr;
}

void Animator::NotifyTransformsChanged()
{
    Transform* transform = GetGameObject().QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    // Sends the notification that WriteLocalTransform left out. It goes to the direct children and
    // not to the object itself, whose own transform the job did not write.
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (Transform* child = transform->GetOwnChild(std::size_t(i)))
            child->SendTransformChanged(0xB);
}

void Animator::SendAnimatorIK(int layer)
{
    GameObject& gameObject = GetGameObject();
    // Skips the message when no component of the game object listens for it.
    if ((gameObject.GetSupportedMessages() & GameObject::kSupportsAnimatorIK) == 0)
        return;
    MessagePayload payload = MessagePayload::FromInt(layer);
    gameObject.SendMessageAny(kAnimatorIK, payload);
}

void Animator::FinishSecondPass(float deltaTime)
{
    // The transforms are announced only if this pass was to write them, so an animator without new
    // values does not disturb its children.
    if (GetWriteFlag())
        NotifyTransformsChanged();
    if (m_AvatarMemory != nullptr)
        m_AvatarMemory->m_FirstEval = m_AvatarMemory->m_FirstEval && deltaTime == 0;
}

// --- Registration -------------------------------------------------------------------------------

namespace
{
void OnTransformChangedMessage(Object* receiver, int, MessagePayload& data)
{
    static_cast<Animator*>(receiver)->TransformChanged(data.GetInt());
}

void OnAssetModifiedMessage(Object* receiver, int, MessagePayload&)
{
    static_cast<Animator*>(receiver)->AssetModified();
}

void OnDidAddComponentMessage(Object* receiver, int, MessagePayload& data)
{
    Object* added = data.GetObject();
    // A new renderer may belong to those that decide visibility, so the watch list is collected
    // again; other components are ignored.
    if (added != nullptr && added->IsDerivedFrom(ClassID(Renderer)))
        static_cast<Animator*>(receiver)->SetupCulling();
}
} // namespace

Object* Animator::CreateInstance(MemLabelId label, ObjectCreationMode)
{
    return NewObjectWithLabel<Animator>(label);
}

void Animator::RegisterClassRecord()
{
    // The base class record must exist before the derived one refers to it, and the order in which
    // classes register is not relied on.
    if (ClassIDToClassRecord(ClassID(Behaviour)) == nullptr)
        RegisterClass_Behaviour();
    RegisterClassWithBases(ClassID(Animator), int(sizeof(Animator)), &Animator::CreateInstance);
}

void Animator::InitializeClass()
{
    RegisterMessageHandler(ClassID(Animator), kTransformChanged, &OnTransformChangedMessage, kMessageKindInt);
    // Transform changes arrive with their mask as an integer payload. Changes of the avatar and of
    // the controller share one handler, since both simply drop the records.
    RegisterMessageHandler(ClassID(Animator), kDidModifyAnimatorController, &OnAssetModifiedMessage, 0);
    RegisterMessageHandler(ClassID(Animator), kDidModifyAvatar, &OnAssetModifiedMessage, 0);
    RegisterMessageHandler(ClassID(Animator), kDidAddComponent, &OnDidAddComponentMessage, ClassID(Component));
    CreateAnimatorManager();
    InitCRC32Table();
}

void Animator::CleanupClass()
{
    DestroyAnimatorManager();
}

void RegisterClass_Animator()
{
    RegisterClassCallbacks(ClassID(Animator), &Animator::RegisterClassRecord, &Animator::InitializeClass, nullptr,
        &Animator::CleanupClass);
}
ORVEL_CLASS_REGISTRATION(Animator);
