/*
 * Plays legacy clips on a game object: it keeps an AnimationState per clip, plus clones for queued
 * plays, and writes their weighted mix into the objects the curves name. UpdateAnimation advances
 * the states, starts queued fades and then samples. SampleInternal rebuilds bindings and state
 * order when m_DirtyMask asks for it, mixes by layer, adds the additive states and notifies the
 * transforms. The bound targets and each state's curve table share one index, so they are rebuilt
 * together. Culling decides whether the component is in the manager's list.
 */
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationUpperServices.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/ObjectDataUtility.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>


namespace
{
// A weight at or below this counts as silent: the state takes no part in a blend and does not call
// for a sample.
const float kBlendThreshold = 0.0001f;
const UInt32 kDebugOnly = 0x800;

// Gives 0 when there is no time manager, so callers need no check of their own.
double CurrentTime()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// An exact byte comparison, so case matters. Lengths are compared first, which keeps memcmp within
// both strings.
bool SameName(const EngineString& a, const EngineString& b)
{
    return a.size() == b.size() && std::memcmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Decides both who takes part in a mix and, in UpdateAnimation and Sample, whether sampling is
// worth doing.
bool Blends(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.IsEnabled() && state.GetWeight() > kBlendThreshold;
}

// A weighted sum of rotations can cancel out to almost nothing, and dividing by that length would
// give a meaningless rotation; below 0.00001 identity is used instead.
Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float length = std::sqrt(Dot(q, q));
    if (length < 0.00001f)
        return Quaternionf(0, 0, 0, 1);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

// Channel hash of a path or attribute: the bytes as signed chars.
UInt32 HashText(const char* text)
{
    UInt32 h = 0;
    for (const signed char* c = reinterpret_cast<const signed char*>(text); *c != 0; ++c)
    {
        // The text "ab" gives 97 * 16 + 98 = 1650. Once bits reach the top four places they are
        // folded into bits 4 to 7 and cleared, so the result stays below 2^28.
        h = (h << 4) + UInt32(SInt32(*c));
        const UInt32 g = h & 0xF0000000u;
        h ^= g | (g >> 24);
    }
    return h;
}

// The value 0 must stay unused, since CachedHash reads it as not computed yet. Results of 0 and 1
// both become 2.
UInt32 ChannelHash(const char* path, int classID, const char* attribute)
{
    const UInt32 h = HashText(path) ^ UInt32(classID) ^ HashText(attribute);
    return h < 2 ? 2 : h;
}

// The hash is computed once and kept in the clip's own curve. Code that changes the path, class or
// attribute later has to set it back to 0, or lookups go on using the old value.
template<class Element>
UInt32 CachedHash(Element& element, int classID, const char* attribute)
{
    if (element.hash == 0)
        element.hash = ChannelHash(element.path.c_str(), classID, attribute);
    return element.hash;
}

// path and attribute are borrowed from the clips' curves and not copied, so a key is good only
// while those curves stay where they are. The hash is compared first to settle mismatches cheaply.
struct ChannelKey
{
    UInt32 hash;
    SInt32 classID;
    const char* path;
    const char* attribute;
    SInt32 script;
    bool operator==(const ChannelKey& o) const
    {
        return hash == o.hash && classID == o.classID && script == o.script && std::strcmp(path, o.path) == 0 &&
            std::strcmp(attribute, o.attribute) == 0;
    }
};
struct ChannelKeyHash
{
    std::size_t operator()(const ChannelKey& key) const { return key.hash; }
};

// The distinct channels of all clips, in first-seen order.
class ChannelSet
{
public:
    ChannelSet() { m_Index.reserve(1024); }
    // Clips that animate the same property share one channel, and the first of them supplies the
    // CurveID. The map stores the position in m_Curves, so that vector must not be reordered while
    // Find is still in use.
    void Insert(const char* path, int classID, const char* attribute, SInt32 script, UInt32 hash)
    {
        const ChannelKey key{hash, classID, path, attribute, script};
        if (m_Index.emplace(key, int(m_Curves.size())).second)
        {
            CurveID id;
            id.path = path;
            id.classID = classID;
            id.attribute = attribute;
            id.scriptInstanceID = script;
            id.hash = SInt32(hash);
            m_Curves.push_back(id);
        }
    }
    // Gives -1 for a channel that was never inserted.
    int Find(const char* path, int classID, const char* attribute, SInt32 script, UInt32 hash) const
    {
        auto it = m_Index.find(ChannelKey{hash, classID, path, attribute, script});
        return it == m_Index.end() ? -1 : it->second;
    }
    std::vector<CurveID>& Curves() { return m_Curves; }

private:
    std::vector<CurveID> m_Curves;
    std::unordered_map<ChannelKey, int, ChannelKeyHash> m_Index;
};

// Per-channel weights of `states`, normalised by layer groups (higher layers first).
void CalculateLayerWeights(AnimationState* const* states, int count, const bool* contributes, float* weights)
{
    // One slot more than there are states, so that sums[0] can be read below even when count is 0.
    std::vector<float> sums(std::size_t(count) + 1, 0.0f);
    std::vector<int> groups(std::size_t(count), 0);
    int group = 0;
    int previousLayer = count > 0 ? states[0]->GetLayer() : 0;
    for (int i = 0; i < count; ++i)
    {
        if (contributes[i])
        {
            if (states[i]->GetLayer() != previousLayer)
                ++group;
            sums[std::size_t(group)] += states[i]->GetWeight();
            weights[i] = states[i]->GetWeight();
            groups[std::size_t(i)] = group;
        }
        else
            weights[i] = 0.0f;
        previousLayer = states[i]->GetLayer();
    }
    std::vector<float> scale(std::size_t(group) + 1, 0.0f);
    float remaining = 1.0f;
    for (int g = 0; g <= group; ++g)
    {
        // A group gets what the groups above left over, and divides it among its states when their
        // sum exceeds 1. A top group of 0.6 keeps 0.6 and leaves 0.4 for the next, so a state of
        // weight 1 there ends at 0.4. A top group with weights 1 and 1 gives each 0.5 and leaves
        // nothing.
        scale[std::size_t(g)] = remaining / std::max(sums[std::size_t(g)], 1.0f);
        remaining = std::max(0.0f, remaining - remaining * sums[std::size_t(g)]);
    }
    float total = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        weights[i] *= scale[std::size_t(groups[std::size_t(i)])];
        total += weights[i];
    }
    // The weights are stretched to sum to 1, so a single state at weight 0.25 shows at full
    // strength. A total near 0 sets them all to 0 instead of dividing by it.
    const float normalise = total > 0.0001f ? 1.0f / total : 0.0f;
    for (int i = 0; i < count; ++i)
        weights[i] *= normalise;
}

// The pointer has lost its type, so the bound curve's kind must decide which of the three
// evaluators is called; MixChannel does that.
float EvaluateFloat(const void* curve, float t)
{
    return static_cast<const AnimationCurve*>(curve)->EvaluateClamp(t);
}
Vector3f EvaluateVector(const void* curve, float t)
{
    return static_cast<const AnimationCurveVec3*>(curve)->EvaluateClamp(t);
}
Quaternionf EvaluateRotation(const void* curve, float t)
{
    return static_cast<const AnimationCurveQuat*>(curve)->EvaluateClamp(t);
}

// Writes a channel's mixed value; the object of a run of float and bool writes is told once.
class ChannelWriter
{
public:
    // Only a reference is kept, so the material list must outlive the writer.
    explicit ChannelWriter(const std::vector<BoundMaterial>& materials) : m_Materials(materials) {}
    ChannelWriter(const ChannelWriter&) = delete;
    ChannelWriter& operator=(const ChannelWriter&) = delete;
    // The last object written has no successor to trigger its notice, so it is told here, when the
    // blend function returns.
    ~ChannelWriter() { Flush(); }

    void WriteFloat(const BoundCurve& bound, float s)
    {
        switch (bound.GetKind())
        {
            case BoundCurve::kFloat:
                std::memcpy(bound.target, &s, sizeof(s));
                break;
            // A blended bool is on for any value clearly away from 0, negative ones included. A
            // mix of 0.3 is therefore on.
            case BoundCurve::kBool:
                *static_cast<UInt8*>(bound.target) = (s > 0.001f || s < -0.001f) ? 1 : 0;
                break;
            case BoundCurve::kMaterialFloat:
            case BoundCurve::kMaterialColor:
            case BoundCurve::kMaterialVector:
            {
                // For material channels target is no address but an index into the bound
                // materials, stored in the pointer.
                const std::size_t slot = std::size_t(reinterpret_cast<std::intptr_t>(bound.target));
                if (slot < m_Materials.size() && m_Materials[slot].renderer != nullptr)
                    WriteMaterialChannel(*m_Materials[slot].renderer, m_Materials[slot].materialIndex, bound.type, s);
                // Material and blend shape channels go through their own write functions and leave
                // the object waiting for its notice as it is.
                return;
            }
            case BoundCurve::kBlendShape:
                WriteBlendShapeChannel(*static_cast<Component*>(bound.target), bound.type, s);
                return;
            default:
                return;
        }
        // The notice is sent only when the object changes, so three fields of one object written
        // in a row cause a single AwakeAfterLoad.
        if (bound.targetObject != m_LastObject)
            Flush();
        m_LastObject = bound.targetObject;
    }
    void Flush()
    {
        if (m_LastObject != nullptr)
            m_LastObject->AwakeAfterLoad(kDefaultAwakeFromLoad);
        m_LastObject = nullptr;
    }

private:
    const std::vector<BoundMaterial>& m_Materials;
    Object* m_LastObject = nullptr;
};

// The weighted mix of one channel over `states` (weights already normalised); false when no
// state contributed (only the general blend skips states below the threshold).
bool MixChannel(const BoundCurve& bound, std::size_t channel, AnimationState* const* states, const float* weights, int count,
    bool skipSmall, ChannelWriter& writer)
{
    const UInt32 kind = bound.GetKind();
    if (kind == BoundCurve::kUnbound)
        return false;
    bool any = false;
    if (kind == BoundCurve::kRotation)
    {
        Quaternionf sum(0, 0, 0, 0);
        for (int i = 0; i < count; ++i)
        {
            const void* curve = states[i]->GetCurves()[channel];
            if (curve == nullptr || weights[i] == 0.0f || (skipSmall && weights[i] <= kBlendThreshold))
                continue;
            const Quaternionf q = EvaluateRotation(curve, states[i]->GetWrappedTime());
            // q and -q are the same rotation, so a curve value on the far side is added with its
            // sign turned. Mixing q and -q at 0.5 each thus gives q and not zero. The first value
            // meets a zero sum, whose dot product is 0, and keeps its sign.
            sum = sum + (Dot(sum, q) >= 0.0f ? weights[i] : -weights[i]) * q;
            any = true;
        }
        // In the general blend a channel without a contributor keeps its present value instead of
        // being reset to identity.
        if (any || !skipSmall)
            *static_cast<Quaternionf*>(bound.target) = NormalizeOrIdentity(sum);
        return any;
    }
    if (kind == BoundCurve::kPosition || kind == BoundCurve::kScale)
    {
        Vector3f sum(0, 0, 0);
        for (int i = 0; i < count; ++i)
        {
            const void* curve = states[i]->GetCurves()[channel];
            if (curve == nullptr || weights[i] == 0.0f || (skipSmall && weights[i] <= kBlendThreshold))
                continue;
            sum = sum + EvaluateVector(curve, states[i]->GetWrappedTime()) * weights[i];
            any = true;
        }
        if (any || !skipSmall)
        {
            *static_cast<Vector3f*>(bound.target) = sum;
            // The scale was written straight into the field, so the transform has to work out its
            // scale type again.
            if (kind == BoundCurve::kScale)
                static_cast<Transform*>(static_cast<Component*>(bound.targetObject))->RecalculateScaleType();
        }
        return any;
    }
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const void* curve = states[i]->GetCurves()[channel];
        if (curve == nullptr || weights[i] == 0.0f || (skipSmall && weights[i] <= kBlendThreshold))
            continue;
        sum += EvaluateFloat(curve, states[i]->GetWrappedTime()) * weights[i];
        any = true;
    }
    if (any || !skipSmall)
        writer.WriteFloat(bound, sum);
    return any;
}
}

Animation::Animation(MemLabelId label)
    : Behaviour(label), m_BoundCurves(kMemAnimation), m_Animations(kMemAnimation)
{
}

Animation::~Animation()
{
    // The component owns its states, queued clones included.
    for (AnimationState* state : m_AnimationStates)
        delete state;
    m_AnimationStates.clear();
    // The manager, the renderers and the culling list each can hold a pointer to this component,
    // so all three links are cut before its memory goes.
    AnimationManager::RemoveClient(*this);
    ClearRendererCallbacks();
    m_CullingNode.Unlink();
}

// --- Clips and states -----------------------------------------------------------------------

bool Animation::IsLegacyClip(AnimationClip* clip) const
{
    // An empty reference is passed over silently; only a clip of the wrong type is reported.
    if (clip == nullptr)
        return false;
    if (clip->GetAnimationType() == AnimationClip::kLegacy)
        return true;
    GameObject* gameObject = GetGameObjectPtr();
    WarningStringObject(FormatString("The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.",
                            clip->GetName(), gameObject != nullptr ? gameObject->GetName() : "")
                            .c_str(),
        clip);
    return false;
}

// A clip with wrap mode 0 takes the component's mode. The caller has to put the result into
// m_AnimationStates, which is what gets it deleted later.
AnimationState* Animation::NewState(const EngineString& name, AnimationClip& clip, bool isClone)
{
    AnimationState* state = new AnimationState();
    state->Init(name, &clip, CurrentTime(), clip.GetWrapMode() != 0 ? clip.GetWrapMode() : m_WrapMode, isClone);
    return state;
}

// Runs on first use and does nothing once a state exists, so clips added later need AddClip to get
// theirs. Clips refused by IsLegacyClip get no state, so positions here can differ from those in
// m_Animations.
void Animation::BuildAnimationStates()
{
    if (!m_AnimationStates.empty() || m_Animations.empty())
        return;
    m_AnimationStates.reserve(m_Animations.size());
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference.GetObject();
        if (!IsLegacyClip(clip))
            continue;
        m_AnimationStates.push_back(NewState(EngineString(clip->GetName()), *clip, false));
    }
    m_DirtyMask |= AnimationState::kRebind;
    // AwakeAfterLoad leaves this registration out while there are no states, so it is made up for
    // here.
    if (m_CullingType == kCulling_BasedOnRenderers && !m_AnimationStates.empty())
        RegisterRendererCallbacks();
    // AddToManager turns away a component without states, so it has to follow their creation.
    AddToManager();
}

// A state removed in the middle of an update stays in the list, marked for destruction. It is
// skipped here so that a replacement of the same name is found instead.
AnimationState* Animation::GetState(const EngineString& name)
{
    BuildAnimationStates();
    for (AnimationState* state : m_AnimationStates)
        if (!state->IsDestroyPending() && SameName(state->GetName(), name))
            return state;
    return nullptr;
}

int Animation::GetStateCount()
{
    BuildAnimationStates();
    return int(m_AnimationStates.size());
}

// An index holds only for the moment: sorting and deletion both move states. Out of range gives
// null.
AnimationState* Animation::GetStateAtIndex(int index)
{
    BuildAnimationStates();
    if (index < 0 || index >= int(m_AnimationStates.size()))
        return nullptr;
    return m_AnimationStates[std::size_t(index)];
}

bool Animation::OwnsState(const AnimationState& state) const
{
    return std::find(m_AnimationStates.begin(), m_AnimationStates.end(), &state) != m_AnimationStates.end();
}

// Must run before a queued clone is deleted, since ProcessQueue reads the state of each entry.
void Animation::DropQueueEntriesOf(const AnimationState& state)
{
    m_Queued.erase(std::remove_if(m_Queued.begin(), m_Queued.end(), [&](const QueuedAnimation& q) { return q.state == &state; }),
        m_Queued.end());
}

void Animation::DeleteStateAt(std::size_t index)
{
    AnimationState* state = m_AnimationStates[index];
    if (m_UpdatingStates)
    {
        // An event function of the running state loop: the loop deletes it when it gets there.
        state->MarkDestroyPending();
        return;
    }
    DropQueueEntriesOf(*state);
    // m_ActiveStates would be left with a dangling pointer, and a new state at the same address
    // could pass for the old one in RebuildActiveStateMasks. A count of 0 forces a fresh
    // collection.
    for (int i = 0; i < m_ActiveStateCount; ++i)
        if (m_ActiveStates[i] == state)
            m_ActiveStateCount = 0;
    delete state;
    m_AnimationStates.erase(m_AnimationStates.begin() + std::ptrdiff_t(index));
    m_DirtyMask |= AnimationState::kResortStates;
}

// The source itself is used only for its full range under its own name. A new name, a cut or a
// loop frame works on a copy, so the caller's clip stays unchanged.
void Animation::AddClip(AnimationClip& source, const EngineString& newName, int firstFrame, int lastFrame, bool addLoopFrame)
{
    if (!IsLegacyClip(&source))
        return;
    AnimationClip* clip = &source;
    const bool whole = firstFrame == INT_MIN && lastFrame == INT_MAX && !addLoopFrame;
    if (!(whole && SameName(newName, EngineString(source.GetName()))))
    {
        clip = NewObjectWithLabel<AnimationClip>(kMemAnimation);
        AllocateAndRegisterInstanceID(clip);
        CopyObjectData(source, *clip);
        clip->SetName(newName.c_str());
        if (!whole)
        {
            // The copy brought all curves along; they give way to those of the chosen range.
            // Frames 30 to 60 at a rate of 60 become 0.5 to 1.0 seconds.
            clip->ClearCurves();
            const float rate = source.GetSampleRate();
            ClipAnimationRange(source, *clip, float(firstFrame) / rate, float(lastFrame) / rate, addLoopFrame);
        }
    }

    // A listed clip of the same name is replaced in place and keeps its position; otherwise the
    // clip goes to the end.
    bool replaced = false;
    for (PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* existing = entry.GetObject();
        if (existing != nullptr && SameName(EngineString(existing->GetName()), newName))
        {
            entry = clip;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_Animations.push_back(PPtr<AnimationClip>(clip));

    // Without states there is nothing more to do, as BuildAnimationStates will take the clip from
    // the list.
    if (!m_AnimationStates.empty())
    {
        m_DirtyMask |= AnimationState::kRebind;
        for (std::size_t i = 0; i < m_AnimationStates.size(); ++i)
        {
            AnimationState* state = m_AnimationStates[i];
            if (!state->IsDestroyPending() && SameName(state->GetName(), newName))
            {
                // In the middle of an update this only marks the old state, so old and new carry
                // the same name for a while.
                DeleteStateAt(i);
                break;
            }
        }
        m_AnimationStates.push_back(NewState(newName, *clip, false));
        m_DirtyMask |= AnimationState::kResortStates;
        m_ActiveStateCount = 0;
    }
    // The culling box is the union of the listed clips' boxes, so it has to follow each change of
    // the list.
    if (m_CullingType == kCulling_BasedOnClipBounds)
        m_ClipBounds = RecomputeClipBounds();
}

// Removes each listing of the clip and the states that play it. Queued clones go too, since a
// clone plays the same clip. A clip that is not listed leaves the states untouched.
void Animation::RemoveClip(AnimationClip& clip)
{
    bool removed = false;
    // Runs backwards so that erasing entry i does not move those still to be visited.
    for (std::size_t i = m_Animations.size(); i-- > 0;)
    {
        if (m_Animations[i].GetObject() == &clip)
        {
            m_Animations.erase(m_Animations.begin() + i);
            removed = true;
        }
    }
    if (!removed)
        return;
    for (std::size_t i = m_AnimationStates.size(); i-- > 0;)
        if (m_AnimationStates[i]->GetClip() == &clip && !m_AnimationStates[i]->IsDestroyPending())
            DeleteStateAt(i);
    if (m_CullingType == kCulling_BasedOnClipBounds)
        m_ClipBounds = RecomputeClipBounds();
    m_DirtyMask |= AnimationState::kRebind;
}

// Works on names instead of identity, so several different clips can go in one call.
void Animation::RemoveClipByName(const EngineString& name)
{
    bool removed = false;
    for (std::size_t i = m_Animations.size(); i-- > 0;)
    {
        AnimationClip* clip = m_Animations[i].GetObject();
        if (clip != nullptr && SameName(EngineString(clip->GetName()), name))
        {
            m_Animations.erase(m_Animations.begin() + i);
            removed = true;
        }
    }
    if (!removed)
        return;
    for (std::size_t i = m_AnimationStates.size(); i-- > 0;)
        if (SameName(m_AnimationStates[i]->GetName(), name) && !m_AnimationStates[i]->IsDestroyPending())
            DeleteStateAt(i);
    if (m_CullingType == kCulling_BasedOnClipBounds)
        m_ClipBounds = RecomputeClipBounds();
    m_DirtyMask |= AnimationState::kRebind;
}

// Overrides the mode of the existing states, even where the clip brought its own. States that
// NewState creates later prefer the clip's mode again.
void Animation::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    for (AnimationState* state : m_AnimationStates)
        state->SetWrapMode(mode);
}

// AddToManager takes the component out and adds it again with the new flag. A component outside
// the list passes the flag on when it next enters.
void Animation::SetAnimatePhysics(bool value)
{
    m_AnimatePhysics = value;
    if (GetAnimationManagerNode().IsInList())
        AddToManager();
}

// The clip must also be listed in m_Animations, since states are made only from that list. If it
// is not, the call logs a message and gives false.
bool Animation::PlayDefaultAnimation(int mode)
{
    AnimationClip* clip = m_Animation.GetObject();
    if (clip == nullptr)
        return false;
    BuildAnimationStates();
    for (AnimationState* state : m_AnimationStates)
    {
        if (state->GetClip() == clip && !state->IsDestroyPending())
        {
            PlayState(*state, mode);
            return true;
        }
    }
    LogStringObject("Default clip could not be found in attached animations list.", this);
    return false;
}

// --- Life cycle -----------------------------------------------------------------------------

void Animation::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    // Loading may have changed the culling type, so both kinds of registration are dropped before
    // the one that now fits is made.
    ClearRendererCallbacks();
    m_CullingNode.Unlink();
    // The box is computed first, so that it is ready when the component enters the culling list.
    if (m_CullingType == kCulling_BasedOnClipBounds)
        m_ClipBounds = RecomputeClipBounds();
    if (m_CullingType == kCulling_BasedOnClipBounds || m_CullingType == kCulling_BasedOnUserBounds)
        EnterCullingList();
    else if (m_CullingType == kCulling_BasedOnRenderers && !m_AnimationStates.empty())
        RegisterRendererCallbacks();
    GameObject* gameObject = GetGameObjectPtr();
    // Only load modes with one of these bits start the default clip, and only on an active object.
    if (m_PlayAutomatically && (int(mode) & (0x1 | 0x4 | 0x8)) != 0 && gameObject != nullptr && gameObject->IsActive())
        PlayDefaultAnimation(kStopAll);
}

// Also serves as removal: the component leaves the list first and returns only if it is enabled,
// has states, sits on an active object and is either visible or always animated. Callers can
// therefore run it after any change to one of these.
void Animation::AddToManager()
{
    AnimationManager::RemoveClient(*this);
    GameObject* gameObject = GetGameObjectPtr();
    if (!GetEnabled() || !(m_Visible || m_CullingType == kCulling_AlwaysAnimate) || gameObject == nullptr ||
        !gameObject->IsActive() || m_AnimationStates.empty())
        return;
    if (AnimationManager* manager = GetAnimationManager())
        manager->AddClient(*this, m_AnimatePhysics);
}

void Animation::RemoveFromManager()
{
    AnimationManager::RemoveClient(*this);
}

void Animation::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // Operation 1 leaves the states as they are; any other stops them and empties the queue.
    if (int(operation) != 1)
        Stop();
    // Bound curves hold raw pointers into other objects, which may go away while this component is
    // inactive.
    if (!m_BoundCurves.empty())
        ClearBindings();
}

// Bound curves refer to materials by slot, so both lists are emptied together. The states' curve
// tables keep their old layout until kRebind makes the next sample replace them.
void Animation::ClearBindings()
{
    m_BoundCurves.clear();
    m_BoundMaterials.clear();
    m_DirtyMask |= AnimationState::kRebind;
}

// --- Playback -------------------------------------------------------------------------------

void Animation::ReportNotFound(const EngineString& name) const
{
    ErrorStringObject(FormatString("The animation state %s could not be played because it couldn't be found!", name.c_str()).c_str(), this);
    ErrorStringObject(FormatString("Please attach an animation clip with the name '%s' or call this function only for existing animations.",
                          name.c_str())
                          .c_str(),
        this);
}

void Animation::ReportNotAttached(const AnimationState& state) const
{
    ErrorStringObject(FormatString("The animation state %s could not be played because it is not attached to the animation component!",
                          state.GetName().c_str())
                          .c_str(),
        this);
    ErrorStringObject("You have to provide an animation state that is attached to the same animation component.", this);
}

// A plain play is a crossfade of length 0. The result is true even for an unknown name, which
// shows only in the error log.
bool Animation::Play(const EngineString& name, int mode)
{
    if (mode == kPlayQueuedDeprecated)
        QueueCrossFade(name, 0.0f, kCompleteOthers, kStopSameLayer);
    else
        CrossFade(name, 0.0f, mode);
    return true;
}

bool Animation::PlayState(AnimationState& state, int mode)
{
    if (mode == kPlayQueuedDeprecated)
        QueueCrossFadeState(state, 0.0f, kCompleteOthers, kStopSameLayer);
    else
        CrossFadeState(state, 0.0f, mode, true);
    return true;
}

void Animation::CrossFade(const EngineString& name, float fadeLength, int mode)
{
    if (AnimationState* state = GetState(name))
        CrossFadeState(*state, fadeLength, mode, true);
    else
        ReportNotFound(name);
}

// Without kStopAll only states on the target's layer are touched. A fade longer than 0.001 ramps
// the target to 1 and the others to 0; a shorter one sets the target at once and stops the others.
// ProcessQueue passes false for stopQueued, because it is walking m_Queued itself and would lose
// its place if entries were erased here.
void Animation::CrossFadeState(AnimationState& target, float fadeLength, int mode, bool stopQueued)
{
    const bool allLayers = (mode & kStopAll) != 0;
    bool found = false;
    for (AnimationState* state : m_AnimationStates)
    {
        if (!allLayers && state->GetLayer() != target.GetLayer())
            continue;
        if (state == &target)
        {
            state->SetEnabled(true);
            if (fadeLength > 0.001f)
                state->FadeTo(1.0f, fadeLength, false);
            else
                state->SetWeightImmediate(1.0f, false);
            state->SetFadeOutLength(fadeLength);
            found = true;
        }
        else if (fadeLength > 0.001f)
            state->FadeTo(0.0f, fadeLength, true);
        else
        {
            state->Stop();
            state->SetWeight(0.0f);
        }
    }
    if (stopQueued)
    {
        for (std::size_t i = 0; i < m_Queued.size();)
        {
            // A cancelled clone will not play any more, so it is marked and UpdateAnimation
            // deletes it later. Its queue entry goes at once, ahead of its memory.
            AnimationState* clone = m_Queued[i].state;
            if (allLayers || clone->GetLayer() == target.GetLayer())
            {
                clone->Stop();
                clone->MarkDestroyPending();
                clone->SetQueuedClone(true);
                m_Queued.erase(m_Queued.begin() + std::ptrdiff_t(i));
            }
            else
                ++i;
        }
    }
    // The target was not among this component's states, so nothing has been started.
    if (!found)
        ReportNotAttached(target);
}

void Animation::Blend(const EngineString& name, float targetWeight, float fadeLength)
{
    if (AnimationState* state = GetState(name))
        BlendState(*state, targetWeight, fadeLength);
    else
        ReportNotFound(name);
}

// Unlike CrossFadeState this leaves the other states alone. Ownership is checked first, so a
// foreign state is not changed.
void Animation::BlendState(AnimationState& state, float targetWeight, float fadeLength)
{
    if (!OwnsState(state))
    {
        ReportNotAttached(state);
        return;
    }
    state.SetEnabled(true);
    state.FadeTo(targetWeight, fadeLength, false);
    state.SetFadeOutLength(fadeLength);
}

AnimationState* Animation::QueueCrossFade(const EngineString& name, float fadeLength, int queueMode, int mode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ReportNotFound(name);
        return nullptr;
    }
    return QueueCrossFadeState(*state, fadeLength, queueMode, mode);
}

// The clone plays the same clip with its own time and weight, so a clip can be queued behind
// itself. It joins m_AnimationStates and is owned by the component like the rest.
AnimationState* Animation::CloneQueuedState(AnimationState& state)
{
    BuildAnimationStates();
    if (!OwnsState(state) || state.GetClip() == nullptr)
        return nullptr;
    AnimationState* clone = new AnimationState();
    // A state named Walk gives "Walk - Queued Clone". A search for Walk misses that name, so
    // StopByName and IsPlayingByName also compare the parent name.
    clone->Init(EngineString((std::string(state.GetName().c_str()) + " - Queued Clone").c_str()), state.GetClip(), CurrentTime(),
        state.GetWrapMode(), true);
    clone->SetParentName(state.GetName());
    clone->SetLayer(state.GetLayer());
    // Marks left from setting up the clone would reach m_DirtyMask in the next update and could
    // cause a rebind. None is needed, since the clone shares the curves already bound; the new
    // sort is requested separately below.
    clone->ClearDirtyMask();
    clone->ShareCurves(state);
    m_AnimationStates.push_back(clone);
    m_DirtyMask |= AnimationState::kResortStates;
    return clone;
}

// With kCompleteOthers the clone waits in m_Queued until ProcessQueue starts it; otherwise the
// fade begins now. Null means that the state is not attached or has no clip. The caller gets the
// clone to adjust but does not own it.
AnimationState* Animation::QueueCrossFadeState(AnimationState& state, float fadeLength, int queueMode, int mode)
{
    AnimationState* clone = CloneQueuedState(state);
    if (clone == nullptr)
    {
        ReportNotAttached(state);
        return nullptr;
    }
    clone->SetQueuedClone(true);
    if (queueMode == kCompleteOthers)
        m_Queued.push_back(QueuedAnimation{mode, fadeLength, clone});
    else
        CrossFadeState(*clone, fadeLength, mode, true);
    return clone;
}

void Animation::Stop()
{
    for (AnimationState* state : m_AnimationStates)
        state->Stop();
    // An entry left here would start by itself as soon as ProcessQueue found nothing else running.
    m_Queued.clear();
}

// Queued plays of the named state stop as well, whether already started or still waiting.
void Animation::StopByName(const EngineString& name)
{
    for (AnimationState* state : m_AnimationStates)
        if (SameName(state->GetName(), name) || (state->IsClone() && SameName(state->GetParentName(), name)))
            state->Stop();
    m_Queued.erase(std::remove_if(m_Queued.begin(), m_Queued.end(),
                       [&](const QueuedAnimation& q) { return SameName(q.state->GetParentName(), name); }),
        m_Queued.end());
}

void Animation::Rewind()
{
    for (AnimationState* state : m_AnimationStates)
        state->SetTime(0.0f);
}

// Rewinds only the first match; queued clones keep their time.
void Animation::RewindByName(const EngineString& name)
{
    for (AnimationState* state : m_AnimationStates)
    {
        if (!state->IsDestroyPending() && SameName(state->GetName(), name))
        {
            state->SetTime(0.0f);
            return;
        }
    }
}

// Being enabled is enough, so a state whose weight has faded to 0 still counts as playing.
bool Animation::IsPlaying() const
{
    for (const AnimationState* state : m_AnimationStates)
        if (state->IsEnabled())
            return true;
    return false;
}

bool Animation::IsPlayingByName(const EngineString& name) const
{
    for (const AnimationState* state : m_AnimationStates)
        if (state->IsEnabled() && (SameName(state->GetName(), name) || (state->IsClone() && SameName(state->GetParentName(), name))))
            return true;
    return false;
}

// Keeps the list sorted and free of duplicates, as the binary search needs. Asking twice for the
// same layer changes nothing.
void Animation::SyncLayer(int layer)
{
    auto it = std::lower_bound(m_SyncedLayers.begin(), m_SyncedLayers.end(), layer);
    if (it == m_SyncedLayers.end() || *it != layer)
        m_SyncedLayers.insert(it, layer);
}

// Brings states of different length into step. Speed and time are averaged as fractions of the
// clip, by weight, and scaled back to each clip. Two states of equal weight and speed 1, ending at
// 1 and 2 seconds, average (1 + 0.5) / 2 = 0.75 clips per second, so they run at speeds 0.75 and
// 1.5.
void Animation::SyncLayerTime(int layer)
{
    double totalWeight = 0.0;
    double speed = 0.0;
    double time = 0.0;
    for (AnimationState* state : m_AnimationStates)
    {
        if (!state->IsEnabled() || state->GetLayer() != layer)
            continue;
        const double w = std::max(state->GetWeight(), 0.0f);
        const double length = state->GetClipRange().second;
        totalWeight += w;
        speed += w * (state->GetSpeed() / length);
        time += w * (state->GetTime() / length);
    }
    // Without weight there is no average to divide by, and the times stay as they are. Written as
    // a negation, the test also catches a sum that is not a number.
    if (!(totalWeight > 0.0001))
        return;
    for (AnimationState* state : m_AnimationStates)
    {
        if (!state->IsEnabled() || state->GetLayer() != layer)
            continue;
        const double length = state->GetClipRange().second;
        state->SetSyncedSpeed(float(length * speed / totalWeight));
        state->SetTime(float(length * time / totalWeight));
    }
}

// States in wrap mode 0 or 1 come to an end; the others count as infinite, so a queued play waits
// until they are stopped. The rest is clip time and takes no account of speed: an end of 2.0 and a
// time of 1.5 leave 0.5. With nothing enabled both results are 0.
void Animation::ComputeRemainingTimes(int layer, float& allLayers, float& singleLayer) const
{
    allLayers = 0.0f;
    singleLayer = 0.0f;
    for (const AnimationState* state : m_AnimationStates)
    {
        if (!state->IsEnabled())
            continue;
        const int wrap = state->GetWrapMode();
        const float remaining = (wrap == 0 || wrap == 1) ? float(state->GetClipRange().second - state->GetTime())
                                                         : std::numeric_limits<float>::infinity();
        allLayers = std::max(allLayers, remaining);
        if (state->GetLayer() == layer)
            singleLayer = std::max(singleLayer, remaining);
    }
}

// An entry starts once its fade is at least as long as what is still to play: with 0.3 left, a
// fade of 0.3 starts now and one of 0.1 waits. The remaining times are kept from one entry to the
// next, with -1 meaning not computed.
void Animation::ProcessQueue(bool& needsSample)
{
    float allLayers = -1.0f;
    float singleLayer = -1.0f;
    int singleLayerOf = 0;
    for (std::size_t i = 0; i < m_Queued.size();)
    {
        const QueuedAnimation entry = m_Queued[i];
        const int layer = entry.state->GetLayer();
        float remaining;
        if ((entry.mode & kStopAll) != 0)
        {
            if (allLayers < 0.0f)
            {
                float unused;
                ComputeRemainingTimes(layer, allLayers, unused);
            }
            remaining = allLayers;
        }
        else
        {
            // The kept value belongs to a single layer, so an entry on another layer needs a new
            // computation.
            if (!(singleLayer >= 0.0f && singleLayerOf == layer))
            {
                ComputeRemainingTimes(layer, allLayers, singleLayer);
                singleLayerOf = layer;
            }
            remaining = singleLayer;
        }
        if (entry.fadeTime >= remaining)
        {
            CrossFadeState(*entry.state, entry.fadeTime, entry.mode, false);
            m_Queued.erase(m_Queued.begin() + std::ptrdiff_t(i));
            needsSample = true;
            // The state just started now counts as running. Later entries must wait for it, so the
            // kept times are thrown away; this is what plays a queue one after the other.
            allLayers = singleLayer = -1.0f;
        }
        else
            ++i;
    }
}

void Animation::UpdateAnimation(double now)
{
    // Synced layers are aligned before time moves on, so their states advance from a common phase.
    for (SInt32 layer : m_SyncedLayers)
        SyncLayerTime(layer);

    bool needsSample = false;
    std::vector<AnimationState*> stopped;
    // While this is set, DeleteStateAt only marks states. Event functions run inside
    // UpdateAnimationTime and may add or remove clips, so the loop goes by index and reads the
    // size anew each turn.
    m_UpdatingStates = true;
    for (std::size_t i = 0; i < m_AnimationStates.size();)
    {
        AnimationState* state = m_AnimationStates[i];
        if (state->IsEnabled() && state->UpdateAnimationTime(now, *this) && !state->IsDestroyPending())
            stopped.push_back(state);
        if (Blends(*state))
            needsSample = true;
        // SampleInternal looks only at the component's mask, so each state's marks are moved there
        // and cleared.
        m_DirtyMask |= state->GetDirtyMask();
        state->ClearDirtyMask();
        if (state->IsDestroyPending())
        {
            // This list is used after the loop and must not name a deleted state.
            stopped.erase(std::remove(stopped.begin(), stopped.end(), state), stopped.end());
            // A queue entry never outlives its clone.
            DropQueueEntriesOf(*state);
            delete state;
            m_AnimationStates.erase(m_AnimationStates.begin() + std::ptrdiff_t(i));
            m_DirtyMask |= AnimationState::kResortStates;
            m_ActiveStateCount = 0;
            continue;
        }
        ++i;
    }
    m_UpdatingStates = false;

    // Comes before sampling so that a fade started now is already part of this pose.
    ProcessQueue(needsSample);

    // States that stopped in this update get one more sample. The two calls must bracket
    // SampleInternal, so that this sample sees them prepared and later ones see them restored.
    if (!stopped.empty())
    {
        for (AnimationState* state : stopped)
            state->PrepareStopSample();
        SampleInternal();
        for (AnimationState* state : stopped)
            state->RestoreAfterStopSample();
    }
    else if (needsSample)
        SampleInternal();
}

// --- Sampling -------------------------------------------------------------------------------

void Animation::Sample()
{
    // Shows the states as they stand, without moving their time. Marks are collected from all
    // states, even after one has been found to blend.
    bool any = false;
    for (AnimationState* state : m_AnimationStates)
    {
        m_DirtyMask |= state->GetDirtyMask();
        state->ClearDirtyMask();
        any = any || Blends(*state);
    }
    if (any)
        SampleInternal();
}

// Targets are raw pointers, so each is checked through its instance id before anything is written
// to it; the id of a destroyed object no longer leads to that address. One mismatch drops all
// bindings, and SampleInternal rebuilds them straight away.
void Animation::ValidateBoundCurves()
{
    for (const BoundCurve& bound : m_BoundCurves)
    {
        if (Object::IDToPointerNoLock(bound.targetInstanceID) != bound.targetObject)
        {
            ClearBindings();
            return;
        }
    }
}

// The order matters. Validation can ask for a rebind, the masks need the final bindings and state
// order, and the additive pass reads back what the normal blend wrote.
void Animation::SampleInternal()
{
    ValidateBoundCurves();
    if ((m_DirtyMask & AnimationState::kRebind) != 0)
        RebuildBindings();
    if ((m_DirtyMask & AnimationState::kResortStates) != 0)
    {
        SortStates();
        m_ActiveStateCount = 0;
        m_DirtyMask &= ~AnimationState::kResortStates;
    }
    if (m_BoundCurves.empty())
        return;
    if (RebuildActiveStateMasks())
    {
        // With no active state the channel masks may be left from an earlier set, so they are not
        // used.
        if (m_ActiveStateCount > 0)
            BlendMasked();
    }
    else
        BlendGeneral();
    BlendAdditive();
    SendTransformChanged();
}

// Works in two passes. The first gathers the distinct channels of all clips and has the binder
// look up their targets from root. The second fills each state's table so that curves[n] drives
// m_BoundCurves[n], with null where the state has nothing to add.
void Animation::RebuildBindings()
{
    ChannelSet channels;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    std::vector<int> remap;
    if (root != nullptr)
    {
        for (AnimationState* state : m_AnimationStates)
        {
            AnimationClip* clip = state->GetClip();
            if (clip == nullptr)
                continue;
            // CachedHash also stores the hash in the curve. The second pass reads c.hash directly
            // and relies on that.
            for (QuaternionCurve& c : clip->GetRotationCurves())
                channels.Insert(c.path.c_str(), ClassID(Transform), "m_LocalRotation", 0, CachedHash(c, ClassID(Transform), "m_LocalRotation"));
            for (Vector3Curve& c : clip->GetPositionCurves())
                channels.Insert(c.path.c_str(), ClassID(Transform), "m_LocalPosition", 0, CachedHash(c, ClassID(Transform), "m_LocalPosition"));
            for (Vector3Curve& c : clip->GetScaleCurves())
                channels.Insert(c.path.c_str(), ClassID(Transform), "m_LocalScale", 0, CachedHash(c, ClassID(Transform), "m_LocalScale"));
            for (FloatCurve& c : clip->GetFloatCurves())
                channels.Insert(c.path.c_str(), c.classID, c.attribute.c_str(), c.script.instanceID, CachedHash(c, c.classID, c.attribute.c_str()));
        }
        m_BoundMaterials.clear();
        // remap leads from a channel's index to its index in m_BoundCurves; a negative value means
        // that the channel has no target.
        GetAnimationBinder().BindCurves(channels.Curves(), *root, m_BoundCurves, m_BoundMaterials, m_AffectedTransforms,
            m_TransformChangeMask, remap);
    }
    else
    {
        m_BoundCurves.clear();
        m_AffectedTransforms.clear();
        m_TransformChangeMask = 0;
    }

    const int count = int(m_BoundCurves.size());
    for (AnimationState* state : m_AnimationStates)
    {
        // The old tables were sized for the former bindings, so all states get new ones, including
        // clones that shared a table until now.
        state->FreeCurves();
        state->AllocateCurves(count);
        AnimationClip* clip = state->GetClip();
        if (clip == nullptr || count == 0)
            continue;
        const void** curves = state->GetCurves();
        auto place = [&](const void* curve, int keyCount, const char* path, int classID, const char* attribute, SInt32 script, UInt32 hash) {
            // Curves with fewer than two keys are left out. BlendAdditive relies on this when it
            // reads key 0 without a check.
            if (keyCount < 2)
                return;
            const int index = channels.Find(path, classID, attribute, script, hash);
            if (index < 0 || remap[std::size_t(index)] < 0)
                return;
            const BoundCurve& bound = m_BoundCurves[std::size_t(remap[std::size_t(index)])];
            const UInt32 kind = bound.GetKind();
            // The state's choice of transforms restricts only transform channels. The range test
            // needs their kinds to stand next to each other in the enum.
            if (kind >= BoundCurve::kRotation && kind <= BoundCurve::kScale && !state->ShouldMixTransform(bound.targetObject))
                return;
            curves[remap[std::size_t(index)]] = curve;
        };
        for (QuaternionCurve& c : clip->GetRotationCurves())
            place(&c.curve, c.curve.GetKeyCount(), c.path.c_str(), ClassID(Transform), "m_LocalRotation", 0, c.hash);
        for (Vector3Curve& c : clip->GetPositionCurves())
            place(&c.curve, c.curve.GetKeyCount(), c.path.c_str(), ClassID(Transform), "m_LocalPosition", 0, c.hash);
        for (Vector3Curve& c : clip->GetScaleCurves())
            place(&c.curve, c.curve.GetKeyCount(), c.path.c_str(), ClassID(Transform), "m_LocalScale", 0, c.hash);
        for (FloatCurve& c : clip->GetFloatCurves())
            place(&c.curve, c.curve.GetKeyCount(), c.path.c_str(), c.classID, c.attribute.c_str(), c.script.instanceID, c.hash);
    }
    // The new bound curves have no masks yet, and a count of 0 makes RebuildActiveStateMasks fill
    // them.
    m_ActiveStateCount = 0;
    m_DirtyMask &= ~AnimationState::kRebind;
}

// CalculateLayerWeights needs higher layers first and the states of one layer side by side. Within
// a layer names run in descending byte order, a longer name ahead of its own prefix, so Walk2
// comes before Walk.
void Animation::SortStates()
{
    std::sort(m_AnimationStates.begin(), m_AnimationStates.end(), [](const AnimationState* a, const AnimationState* b) {
        if (a->GetLayer() != b->GetLayer())
            return a->GetLayer() > b->GetLayer();
        const EngineString& x = a->GetName();
        const EngineString& y = b->GetName();
        const int c = std::memcmp(x.c_str(), y.c_str(), std::min(x.size(), y.size()));
        if (c != 0)
            return c > 0;
        return x.size() > y.size();
    });
}

// Bit i of a channel's mask says that active state i has a curve for it, so kMaxActiveStates must
// not exceed the 32 bits of the mask. False means that more states blend than the array holds.
bool Animation::RebuildActiveStateMasks()
{
    AnimationState* collected[kMaxActiveStates];
    int count = 0;
    for (AnimationState* state : m_AnimationStates)
    {
        if (!Blends(*state) || state->GetBlendMode() != AnimationState::kBlend)
            continue;
        if (count == kMaxActiveStates)
            return false;
        collected[count++] = state;
    }
    // The same states in the same order mean that the masks still hold. Code that rebuilds the
    // bindings or deletes an active state resets the count to defeat this shortcut.
    if (count == m_ActiveStateCount && std::equal(collected, collected + count, m_ActiveStates))
        return true;
    std::copy(collected, collected + count, m_ActiveStates);
    m_ActiveStateCount = count;
    for (std::size_t channel = 0; channel < m_BoundCurves.size(); ++channel)
    {
        UInt32 mask = 0;
        for (int i = 0; i < count; ++i)
            if (collected[i]->GetCurves() != nullptr && collected[i]->GetCurves()[channel] != nullptr)
                mask |= 1u << i;
        m_BoundCurves[channel].activeStateMask = mask;
    }
    return true;
}

// Within one sample the weights depend only on which states contribute, so consecutive channels
// with the same mask share one computation. A channel that no active state drives keeps its value.
void Animation::BlendMasked()
{
    ChannelWriter writer(m_BoundMaterials);
    float weights[kMaxActiveStates];
    bool contributes[kMaxActiveStates];
    bool haveWeights = false;
    UInt32 weightMask = 0;
    for (std::size_t channel = 0; channel < m_BoundCurves.size(); ++channel)
    {
        const BoundCurve& bound = m_BoundCurves[channel];
        if (bound.activeStateMask == 0)
            continue;
        if (!haveWeights || bound.activeStateMask != weightMask)
        {
            weightMask = bound.activeStateMask;
            for (int i = 0; i < m_ActiveStateCount; ++i)
                contributes[i] = (weightMask & (1u << i)) != 0;
            CalculateLayerWeights(m_ActiveStates, m_ActiveStateCount, contributes, weights);
            haveWeights = true;
        }
        MixChannel(bound, channel, m_ActiveStates, weights, m_ActiveStateCount, false, writer);
    }
}

// Used when there are too many states for the masks, so contributors and weights are worked out
// anew for each channel.
void Animation::BlendGeneral()
{
    ChannelWriter writer(m_BoundMaterials);
    const int count = int(m_AnimationStates.size());
    std::vector<float> weights(std::size_t(count), 0.0f);
    // A std::vector<bool> could not supply the plain bool pointer that CalculateLayerWeights
    // takes.
    std::unique_ptr<bool[]> contributes(new bool[std::size_t(count)]);
    AnimationState* const* states = m_AnimationStates.data();
    for (std::size_t channel = 0; channel < m_BoundCurves.size(); ++channel)
    {
        for (int i = 0; i < count; ++i)
            contributes[std::size_t(i)] = Blends(*states[i]) && states[i]->GetBlendMode() == AnimationState::kBlend &&
                states[i]->GetCurves() != nullptr && states[i]->GetCurves()[channel] != nullptr;
        CalculateLayerWeights(states, count, contributes.get(), weights.data());
        MixChannel(m_BoundCurves[channel], channel, states, weights.data(), count, true, writer);
    }
}

// Adds to the value already in the target: each state contributes its change since its own first
// key, scaled by its weight. Only rotation, position and scale are handled, so other channels of
// an additive state have no effect.
void Animation::BlendAdditive()
{
    std::vector<AnimationState*> additive;
    for (AnimationState* state : m_AnimationStates)
        if (Blends(*state) && state->GetBlendMode() == AnimationState::kAdditive)
            additive.push_back(state);
    if (additive.empty())
        return;
    for (std::size_t channel = 0; channel < m_BoundCurves.size(); ++channel)
    {
        const BoundCurve& bound = m_BoundCurves[channel];
        const UInt32 kind = bound.GetKind();
        if (kind != BoundCurve::kRotation && kind != BoundCurve::kPosition && kind != BoundCurve::kScale)
            continue;
        bool any = false;
        if (kind == BoundCurve::kRotation)
        {
            Quaternionf value = *static_cast<Quaternionf*>(bound.target);
            for (AnimationState* state : additive)
            {
                const AnimationCurveQuat* curve = static_cast<const AnimationCurveQuat*>(state->GetCurves()[channel]);
                if (curve == nullptr)
                    continue;
                const float a = std::clamp(state->GetWeight(), 0.0f, 1.0f);
                const Quaternionf first = curve->GetKey(0).value;
                const Quaternionf v = curve->EvaluateClamp(state->GetWrappedTime());
                // The conjugate of a unit quaternion is its inverse, so d is the turn from the
                // first key to the present pose.
                Quaternionf d = Quaternionf(-first.x, -first.y, -first.z, first.w) * v;
                // d and -d are the same rotation. The one with positive w is the shorter way
                // round, and the scaling below has to start from that one.
                if (d.w < 0.0f)
                    d = Quaternionf(-d.x, -d.y, -d.z, -d.w);
                // Moves from identity towards d by a. A half turn (1, 0, 0, 0) at a = 0.5 becomes
                // (0.5, 0, 0, 0.5), which normalised is a quarter turn.
                const Quaternionf scaled(d.x * a, d.y * a, d.z * a, (d.w - 1.0f) * a + 1.0f);
                value = value * NormalizeOrIdentity(scaled);
                any = true;
            }
            if (any)
                *static_cast<Quaternionf*>(bound.target) = NormalizeOrIdentity(value);
            continue;
        }
        Vector3f value = *static_cast<Vector3f*>(bound.target);
        for (AnimationState* state : additive)
        {
            const AnimationCurveVec3* curve = static_cast<const AnimationCurveVec3*>(state->GetCurves()[channel]);
            if (curve == nullptr)
                continue;
            const float a = std::clamp(state->GetWeight(), 0.0f, 1.0f);
            // With a first key of 1, a present value of 3 and a weight of 0.5 this adds 1.
            value = value + (curve->EvaluateClamp(state->GetWrappedTime()) - curve->GetKey(0).value) * a;
            any = true;
        }
        if (!any)
            continue;
        *static_cast<Vector3f*>(bound.target) = value;
        if (kind == BoundCurve::kScale)
            static_cast<Transform*>(static_cast<Component*>(bound.targetObject))->RecalculateScaleType();
    }
}

// The blends write straight into the transforms' fields without telling them. Each affected
// transform is told here, after the last write.
void Animation::SendTransformChanged()
{
    const UInt32 mask = UInt32(m_TransformChangeMask) | (m_AnimatePhysics ? 16u : 0u);
    for (Transform* transform : m_AffectedTransforms)
        transform->SendTransformChanged(mask);
}

// --- Culling --------------------------------------------------------------------------------

void Animation::SetCullingType(int type)
{
    if (type == m_CullingType)
        return;
    // The old type's registration is undone before the new one is made, so that two sources of
    // visibility do not drive the component together.
    switch (m_CullingType)
    {
    case kCulling_AlwaysAnimate: RemoveFromManager(); break;
    case kCulling_BasedOnRenderers: ClearRendererCallbacks(); break;
    case kCulling_BasedOnClipBounds:
    case kCulling_BasedOnUserBounds: m_CullingNode.Unlink(); break;
    default: break;
    }
    m_CullingType = type;
    switch (type)
    {
    case kCulling_AlwaysAnimate:
        if (!GetAnimationManagerNode().IsInList())
            AddToManager();
        break;
    case kCulling_BasedOnRenderers:
        // Without states the registration is left to BuildAnimationStates.
        if (!m_AnimationStates.empty())
            RegisterRendererCallbacks();
        break;
    case kCulling_BasedOnClipBounds:
        m_ClipBounds = RecomputeClipBounds();
        EnterCullingList();
        break;
    case kCulling_BasedOnUserBounds: EnterCullingList(); break;
    default: break;
    }
}

void Animation::EnterCullingList()
{
    // The scene's bounds test is part of rendering: without it types 2 and 3 wait unseen.
    if (IsInCullingList())
        return;
    auto registerForCulling = ANIMATION_UPPER_SERVICE(registerAnimationForCulling);
    if (registerForCulling == nullptr)
        return;
    // The node is how the culling side gets back to this component, so it is filled in before it
    // is handed over.
    m_CullingNode.animation = this;
    registerForCulling(m_CullingNode);
}

// Walks the hierarchy depth first and takes at most one renderer per game object. An object
// without a renderer is passed over, but its children are still searched.
void CollectFirstRenderers(Transform& transform, std::vector<Component*>& out)
{
    if (GameObject* gameObject = transform.GetGameObjectPtr())
        if (Component* renderer = gameObject->QueryComponentDerivedFrom(ClassID(Renderer)))
            out.push_back(renderer);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CollectFirstRenderers(*child, out);
}

// Clearing first keeps a renderer from being registered twice. The events report only later
// changes, so the starting visibility is worked out at the end.
void Animation::RegisterRendererCallbacks()
{
    ClearRendererCallbacks();
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform != nullptr)
        CollectFirstRenderers(*transform, m_VisibilityRenderers);
    for (Component* renderer : m_VisibilityRenderers)
        renderer->AddEvent(&Animation::OnRendererEvent, this);
    RecomputeVisibility();
}

// RemoveEvent gets the same function and pointer as AddEvent did. The renderers hold this
// component's address, so this must run before it is destroyed.
void Animation::ClearRendererCallbacks()
{
    for (Component* renderer : m_VisibilityRenderers)
        renderer->RemoveEvent(&Animation::OnRendererEvent, this);
    m_VisibilityRenderers.clear();
}

// Without renderers, or without the service that answers for them, the component counts as not
// visible.
void Animation::RecomputeVisibility()
{
    bool visible = false;
    if (!m_VisibilityRenderers.empty())
        if (auto isVisible = ANIMATION_UPPER_SERVICE(isRendererVisible))
            for (Component* renderer : m_VisibilityRenderers)
                visible = visible || isVisible(*renderer);
    SetVisibleInternal(visible);
}

void Animation::OnRendererEvent(void* userData, Object* sender, int eventCode)
{
    Animation& animation = *static_cast<Animation*>(userData);
    switch (eventCode)
    {
    // One visible renderer is enough, so this case asks no others. Losing one has to ask, since
    // another may still be seen.
    case kBecameVisibleEvent: animation.SetVisibleInternal(true); break;
    case kBecameInvisibleEvent: animation.RecomputeVisibility(); break;
    case kWillDestroyEvent:
    {
        // The dying renderer's event list is already detached: only our list forgets it.
        std::vector<Component*>& renderers = animation.m_VisibilityRenderers;
        for (std::size_t i = 0; i < renderers.size(); ++i)
        {
            if (renderers[i] != sender)
                continue;
            // Order does not matter here, so the last entry fills the gap. The removal has to come
            // before RecomputeVisibility, which would otherwise query the dying renderer.
            renderers[i] = renderers.back();
            renderers.pop_back();
            break;
        }
        animation.RecomputeVisibility();
        break;
    }
    default: break;
    }
}

void Animation::SetVisibleInternal(bool visible)
{
    m_Visible = visible;
    const bool wasInList = GetAnimationManagerNode().IsInList();
    AddToManager();
    // A component that has just entered the list is updated at once; otherwise it would appear in
    // its old pose until the manager's next update.
    if (!wasInList && GetAnimationManagerNode().IsInList())
        UpdateAnimation(CurrentTime());
}

// The two types without a box of their own get a default AABB.
AABB Animation::GetLocalAABB() const
{
    if (m_CullingType == kCulling_BasedOnUserBounds)
        return m_UserAABB;
    if (m_CullingType == kCulling_BasedOnClipBounds)
        return m_ClipBounds;
    return AABB();
}

// The box is stored first, so it takes effect even when the type is already set and SetCullingType
// returns early.
void Animation::SetLocalAABB(const AABB& box)
{
    m_UserAABB = box;
    SetCullingType(kCulling_BasedOnUserBounds);
}

// Without a transform there is no world space to convert to, and the local box is returned
// unchanged.
AABB Animation::GetWorldCullingAABB() const
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return GetLocalAABB();
    Matrix4x4f world;
    transform->GetLocalToWorldMatrix(world);
    return TransformAABB(GetLocalAABB(), world);
}

// Joins the clips' boxes by their corners and turns the result back into centre and half size.
// Boxes from -1 to 1 and from 2 to 4 on an axis give lo = -1 and hi = 4, so centre 1.5 and extent
// 2.5.
AABB Animation::RecomputeClipBounds() const
{
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f lo(inf, inf, inf);
    Vector3f hi(-inf, -inf, -inf);
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference.GetObject();
        if (clip == nullptr)
            continue;
        const AABB& box = clip->GetBounds();
        const Vector3f a = box.GetCenter() - box.GetExtent();
        const Vector3f b = box.GetCenter() + box.GetExtent();
        lo = Vector3f(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
        hi = Vector3f(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
    }
    // No clip contributed, so the limits are still infinite and their sum would not be a number; a
    // default box stands for no bounds.
    if ((lo.x == inf && lo.y == inf && lo.z == inf) || (hi.x == -inf && hi.y == -inf && hi.z == -inf))
        return AABB();
    return AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
}

// --- Stored form and registration -----------------------------------------------------------

template<class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", kDebugOnly);
    transfer.Transfer(m_Animations, "m_Animations", kDebugOnly);
    // A transfer that only remaps object references needs just the clip fields above, since the
    // remaining ones hold no references.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_WrapMode, "m_WrapMode");
        transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kDebugOnly);
        transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
        // Pads after the bools so that the integer that follows is aligned.
        transfer.Align();
        transfer.Transfer(m_CullingType, "m_CullingType");
        transfer.Transfer(m_UserAABB, "m_UserAABB");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Animation)

Object* Animation::CreateInstance(MemLabelId label, ObjectCreationMode)
{
    return NewObjectWithLabel<Animation>(label);
}

void Animation::RegisterClassRecord()
{
    // The base class needs its record before this one can build on it, whatever order the classes
    // are registered in.
    if (ClassIDToClassRecord(ClassID(Behaviour)) == nullptr)
        RegisterClass_Behaviour();
    RegisterClassWithBases(ClassID(Animation), int(sizeof(Animation)), &Animation::CreateInstance);
}

void Animation::InitializeClass()
{
    SetClipChangedCallback(&AnimationState::OnClipChanged);
    // Data stored under the old field name is read into the field of the new name.
    RegisterFieldRename("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterFieldRename("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}

void RegisterClass_Animation()
{
    RegisterClassCallbacks(ClassID(Animation), &Animation::RegisterClassRecord, &Animation::InitializeClass, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(Animation);
