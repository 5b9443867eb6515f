#pragma once
// Animation (class 111): the legacy animation component. It keeps a list of clips, builds one
// AnimationState per clip on first lookup, and plays, cross-fades, blends and queues those states
// by name. The AnimationManager advances every component in its lists once per frame (or per
// fixed step when the component animates physics): the states advance, fire their events and
// fade, and the component samples them, writing the blended values into the transforms and
// fields its clips animate.
//
// Sampling keeps one bound channel per distinct animated channel of all clips; every state holds,
// per bound channel, its clip's curve for it (or null). Weights are normalised per channel and by
// layer (higher layers first take their summed weight, at most 1, and leave the rest below);
// additive states are added on top.
//
// States are owned by the component. An event function may add or remove clips while the states
// advance: states replaced or removed during that loop are only marked, and deleted once the loop
// is through, so the loop never sees a changed list. A queued clone deleted while its queue
// entry still waits takes the entry with it.
//
// Culling: type 0 always animates; types 1-3 animate only while visible. Type 1 listens to the
// visibility events of the first renderer of every game object in its hierarchy (taken when the
// type is set, on load and when the states are built) and is visible while any of them is; types
// 2 and 3 sit in the renderer scene's culling list, which tests the world box of the clips'
// bounds or of the user box against the cameras each frame and calls SetVisible. A component
// that becomes visible catches up with the current time at once.
//
// Main thread only.

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <climits>
#include <vector>

class Transform;

// Depth first, the game object before its children: the first renderer of each game object.
void CollectFirstRenderers(Transform& transform, std::vector<Component*>& out);

class Animation : public Behaviour, public AnimationManagerClient
{
    DECLARE_OBJECT_CLASS(Animation, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum PlayMode { kStopSameLayer = 0, kPlayQueuedDeprecated = 1, kStopAll = 4 };
    enum QueueMode { kCompleteOthers = 0, kPlayNow = 2 };
    enum CullingType { kCulling_AlwaysAnimate = 0, kCulling_BasedOnRenderers = 1, kCulling_BasedOnClipBounds = 2, kCulling_BasedOnUserBounds = 3 };
    enum { kMaxActiveStates = 32 };

    struct QueuedAnimation
    {
        int mode = 0;
        float fadeTime = 0.0f;
        AnimationState* state = nullptr;
    };
    typedef std::vector<AnimationState*> AnimationStates;

    explicit Animation(MemLabelId label);
    ~Animation() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Clips.
    void SetClip(PPtr<AnimationClip> clip) { m_Animation = clip; }
    AnimationClip* GetClip() const { return m_Animation.GetObject(); }
    int GetClipCount() const { return int(m_Animations.size()); }
    const dynamic_array<PPtr<AnimationClip>>& GetClips() const { return m_Animations; }
    void AddClip(AnimationClip& clip, const EngineString& newName, int firstFrame = INT_MIN, int lastFrame = INT_MAX, bool addLoopFrame = false);
    void AddClip(AnimationClip& clip) { AddClip(clip, EngineString(clip.GetName())); }
    void RemoveClip(AnimationClip& clip);
    void RemoveClipByName(const EngineString& name);

    // States.
    void BuildAnimationStates();
    AnimationState* GetState(const EngineString& name);
    int GetStateCount();
    AnimationState* GetStateAtIndex(int index);
    const AnimationStates& GetStatesRaw() const { return m_AnimationStates; }

    void SetWrapMode(int mode);
    int GetWrapMode() const { return m_WrapMode; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool value) { m_PlayAutomatically = value; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool value);
    bool PlayDefaultAnimation(int mode);

    // Playback.
    bool Play(const EngineString& name, int mode);
    bool PlayState(AnimationState& state, int mode);
    void CrossFade(const EngineString& name, float fadeLength, int mode);
    void CrossFadeState(AnimationState& state, float fadeLength, int mode, bool stopQueued);
    void Blend(const EngineString& name, float targetWeight, float fadeLength);
    void BlendState(AnimationState& state, float targetWeight, float fadeLength);
    AnimationState* QueueCrossFade(const EngineString& name, float fadeLength, int queueMode, int mode);
    AnimationState* QueueCrossFadeState(AnimationState& state, float fadeLength, int queueMode, int mode);
    void Stop();
    void StopByName(const EngineString& name);
    void Rewind();
    void RewindByName(const EngineString& name);
    bool IsPlaying() const;
    bool IsPlayingByName(const EngineString& name) const;
    void SyncLayer(int layer);
    void UpdateAnimation(double now) override;
    const std::vector<QueuedAnimation>& GetQueued() const { return m_Queued; }

    // Sampling.
    void Sample();
    const dynamic_array<BoundCurve>& GetBoundCurves() const { return m_BoundCurves; }
    const std::vector<Transform*>& GetAffectedTransforms() const { return m_AffectedTransforms; }
    int GetTransformChangeMask() const { return m_TransformChangeMask; }

    // Culling.
    int GetCullingType() const { return m_CullingType; }
    void SetCullingType(int type);
    bool GetVisible() const { return m_Visible; }
    void SetVisible(bool visible) { SetVisibleInternal(visible); }
    void SetVisibleInternal(bool visible);
    AABB GetLocalAABB() const;
    void SetLocalAABB(const AABB& box);
    AABB GetWorldCullingAABB() const;
    AABB RecomputeClipBounds() const;
    bool GetAnimateOnlyIfVisible() const { return m_CullingType == kCulling_BasedOnRenderers; }
    void SetAnimateOnlyIfVisible(bool value) { SetCullingType(value ? kCulling_BasedOnRenderers : kCulling_AlwaysAnimate); }
    // Type 1: the renderers listened to, and the visibility they give.
    void RegisterRendererCallbacks();
    void ClearRendererCallbacks();
    void RecomputeVisibility();
    const std::vector<Component*>& GetVisibilityRenderers() const { return m_VisibilityRenderers; }
    // Types 2 and 3: whether the component is in the renderer scene's culling list.
    bool IsInCullingList() const { return m_CullingNode.next != nullptr; }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();

private:
    bool IsLegacyClip(AnimationClip* clip) const;
    AnimationState* NewState(const EngineString& name, AnimationClip& clip, bool isClone);
    // Deletes the state now, or marks it for the state loop running now to delete.
    void DeleteStateAt(std::size_t index);
    void DropQueueEntriesOf(const AnimationState& state);
    bool OwnsState(const AnimationState& state) const;
    AnimationState* CloneQueuedState(AnimationState& state);
    void SyncLayerTime(int layer);
    void ProcessQueue(bool& needsSample);
    void ComputeRemainingTimes(int layer, float& allLayers, float& singleLayer) const;
    void ReportNotFound(const EngineString& name) const;
    void ReportNotAttached(const AnimationState& state) const;

    void SampleInternal();
    void ValidateBoundCurves();
    void RebuildBindings();
    void ClearBindings();
    void SortStates();
    bool RebuildActiveStateMasks();
    void BlendMasked();
    void BlendGeneral();
    void BlendAdditive();
    void SendTransformChanged();
    static void OnRendererEvent(void* userData, Object* sender, int eventCode);
    void EnterCullingList();

    SInt32 m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    bool m_Visible = false;
    SInt32 m_CullingType = kCulling_AlwaysAnimate;
    std::vector<Transform*> m_AffectedTransforms;
    SInt32 m_TransformChangeMask = 0;
    dynamic_array<BoundCurve> m_BoundCurves;
    std::vector<BoundMaterial> m_BoundMaterials;
    AnimationStates m_AnimationStates;
    AnimationState* m_ActiveStates[kMaxActiveStates] = {};
    SInt32 m_ActiveStateCount = 0;
    SInt32 m_DirtyMask = 0;
    std::vector<SInt32> m_SyncedLayers;
    PPtr<AnimationClip> m_Animation;
    dynamic_array<PPtr<AnimationClip>> m_Animations;
    std::vector<QueuedAnimation> m_Queued;
    AABB m_ClipBounds;
    AABB m_UserAABB;
    std::vector<Component*> m_VisibilityRenderers;
    AnimationCullingNode m_CullingNode;
    // Set while the per-frame loop walks the states (event functions run inside it).
    bool m_UpdatingStates = false;
};
