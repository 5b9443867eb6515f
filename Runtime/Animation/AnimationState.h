#pragma once
// AnimationState: the playback state of one clip inside one legacy Animation component: time,
// speed, wrap mode, weight and weight fade, layer, blend mode, enabled flag, the position of the
// event cursor in the clip's event list, and the array of curve pointers the component's sampler
// reads (one per bound channel, filled by the binder; owned, or shared by queued clones).
//
// The owning component creates and deletes its states and, once per update, calls
// UpdateAnimationTime on every enabled one: the time advances by the time manager's time since the
// previous update times the speed, is wrapped by the wrap mode, the clip's events passed on the
// way are fired (in time order, or reversed when playing backwards), and the weight fade steps.
// At most one wrap's worth of events fires per update however large the step.
//
// An event function may change the state it runs from (time, speed, stop): the pass then ends and
// the function's settings stand; a function that only reverses the direction has the time set to
// its event's time so that the event is not fired twice. Stored event lists out of order still
// end every pass: each step either moves the cursor one index or ends the pass.
//
// A loop or ping-pong over a clip range of zero length does not divide by it: the time wraps to
// the range start and events fire as in clamp-forever mode.
//
// Main thread only (the frame's animation phase, or the fixed step); events call script code
// synchronously.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstdint>
#include <utility>

class Component;

class AnimationState
{
public:
    enum Flags : UInt32
    {
        kFading = 0x1,
        kEnabled = 0x2,
        kStopWhenFaded = 0x4,
        kQueuedClone = 0x8,
        kOwnsCurves = 0x10,
        kAutoFadeOutStarted = 0x20,
        kDestroyPending = 0x40,
        kHasEvents = 0x80,
        kIsClone = 0x100,
        kEventCursorMask = 0x600,
        kEventCursorReady = 0x000,
        kEventCursorReposition = 0x200,
        kEventCursorNoEventAhead = 0x400,
        kEventCursorStanding = 0x600
    };
    enum { kBlend = 0, kAdditive = 1 };
    enum DirtyBits { kRebind = 1, kResortStates = 2 };

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const EngineString& name, AnimationClip* clip, double now, int wrapMode, bool isClone);

    void SetTime(float t);
    void SetSpeed(float speed);
    void SetWrapMode(int wrapMode);
    void SetEnabled(bool enabled);
    void SetWeight(float weight) { m_Weight = weight; }
    void SetLayer(int layer) { m_Layer = layer; m_DirtyMask |= kResortStates; }
    void SetBlendMode(int mode) { m_BlendMode = mode; }
    void SetFadeOutLength(float length) { m_FadeOutLength = length; }
    // The layer synchronisation's override of the applied speed.
    void SetSyncedSpeed(float speed) { m_SyncedSpeed = speed; }
    void SetNormalizedTime(float t) { SetTime(t * m_ClipRange.second); }
    void SetName(const EngineString& name) { m_Name = name; }
    void SetParentName(const EngineString& name) { m_ParentName = name; }
    void SetQueuedClone(bool queued) { SetFlag(kQueuedClone, queued); }

    void FadeTo(float target, float length, bool stopWhenFaded);
    void SetWeightImmediate(float weight, bool stopWhenFaded);
    void Stop();
    // Disables the state and leaves its deletion to the owner's state loop.
    void MarkDestroyPending() { SetFlag(kEnabled, false); SetFlag(kDestroyPending, true); }

    // Advances to `now`; true when a fade stopped the state during the call. The owner is the
    // component whose game object receives the events.
    bool UpdateAnimationTime(double now, Component& owner);

    // A state places no restriction on the transforms it animates.
    bool ShouldMixTransform(const void*) const { return true; }

    void AllocateCurves(int count);
    void ShareCurves(const AnimationState& other);
    void FreeCurves();
    const void** GetCurves() const { return m_Curves; }

    // The final sample of a state that a fade stopped.
    void PrepareStopSample();
    void RestoreAfterStopSample();

    // The process-wide clip-changed callback (installed by the Animation class's initialisation).
    static void OnClipChanged(AnimationClip* clip, AnimationStateList& states);

    // Which direction a sign has: -1, 0 or +1.
    static int Sign(float value) { return value > 0.0f ? 1 : value < 0.0f ? -1 : 0; }

    bool IsEnabled() const { return (m_Flags & kEnabled) != 0; }
    bool IsFading() const { return (m_Flags & kFading) != 0; }
    bool IsDestroyPending() const { return (m_Flags & kDestroyPending) != 0; }
    bool IsClone() const { return (m_Flags & kIsClone) != 0; }
    bool IsQueuedClone() const { return (m_Flags & kQueuedClone) != 0; }
    bool HasEvents() const { return (m_Flags & kHasEvents) != 0; }
    UInt32 GetFlags() const { return m_Flags; }
    UInt32 GetEventCursor() const { return m_Flags & kEventCursorMask; }
    int GetAnimationEventIndex() const { return m_AnimationEventIndex; }
    float GetWeight() const { return m_Weight; }
    float GetWrappedTime() const { return m_WrappedTime; }
    double GetTime() const { return m_Time; }
    double GetLastGlobalTime() const { return m_LastGlobalTime; }
    int GetLayer() const { return m_Layer; }
    float GetSpeed() const { return m_Speed; }
    float GetSyncedSpeed() const { return m_SyncedSpeed; }
    float GetStopTime() const { return m_StopTime; }
    float GetFadeOutLength() const { return m_FadeOutLength; }
    float GetFadeTarget() const { return m_FadeTarget; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    float GetStopSampleTime() const { return m_StopSampleTime; }
    int GetWrapMode() const { return m_WrapMode; }
    int GetBlendMode() const { return m_BlendMode; }
    int GetDirtyMask() const { return m_DirtyMask; }
    void ClearDirtyMask() { m_DirtyMask = 0; }
    std::pair<float, float> GetClipRange() const { return m_ClipRange; }
    float GetLength() const { return m_ClipRange.second - m_ClipRange.first; }
    AnimationClip* GetClip() const { return m_Clip; }
    const EngineString& GetName() const { return m_Name; }
    const EngineString& GetParentName() const { return m_ParentName; }
    std::uint32_t GetManagedHandle() const { return m_ManagedHandle; }
    // The handle of the state's one managed wrapper, made and kept by the scripting host; the
    // state clears the wrapper's address and frees the handle when it goes.
    std::uint32_t& GetManagedHandleRef() { return m_ManagedHandle; }

private:
    void SetFlag(UInt32 flag, bool on) { m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag); }
    void SetEventCursor(UInt32 cursor) { m_Flags = (m_Flags & ~UInt32(kEventCursorMask)) | cursor; }
    float WrapStateTime(float t) const;
    void UpdateStopTime();
    // The zero-length range of a loop or ping-pong runs as clamp forever.
    int EffectiveWrapMode() const;
    // One event pass; true when it ran to its end (no event function changed the time or direction).
    bool FireEvents(float end, bool forward, float reference, double base, bool mirror, Component& owner);
    bool UpdateFading(float dt);
    bool StepFade(float t, bool force);

    std::uint32_t m_ManagedHandle = 0;
    const void** m_Curves = nullptr;
    float m_Weight = 0.0f;
    float m_WrappedTime = 0.0f;
    double m_Time = 0.0;
    double m_LastGlobalTime = 0.0;
    SInt32 m_Layer = 0;
    float m_Speed = 1.0f;
    float m_SyncedSpeed = 1.0f;
    float m_StopTime = 0.0f;
    float m_FadeOutLength = 0.0f;
    float m_FadeTarget = 0.0f;
    UInt32 m_Flags = 0;
    SInt32 m_AnimationEventIndex = -1;
    SInt32 m_DirtyMask = 0;
    SInt32 m_WrapMode = 0;
    SInt32 m_BlendMode = kBlend;
    float m_FadeSpeed = 0.0f;
    float m_StopSampleTime = 0.0f;
    float m_StopSampleWeight = 0.0f;
    std::pair<float, float> m_ClipRange = std::make_pair(0.0f, 1.0f);
    AnimationClip* m_Clip = nullptr;
    AnimationStateListNode m_ClipListNode;
    EngineString m_Name;
    EngineString m_ParentName;
};

// t wrapped into the clip range by a wrap mode: clamped (once, clamp forever), looped or
// ping-ponged (the range start for a range of zero length), else unchanged.
float WrapTimeByWrapMode(float t, std::pair<float, float> range, int wrapMode);

// Dispatches one event to the scripts of the owner's game object; false when the game object is
// not active in the hierarchy (nothing is called).
bool FireEvent(AnimationEvent& event, AnimationState& state, Component& owner);
