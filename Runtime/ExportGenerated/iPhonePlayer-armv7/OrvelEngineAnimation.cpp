// Internal calls of the legacy animation classes: OrvelEngine.AnimationEvent, AnimationClip,
// AnimationCurve, Animation and AnimationState.
//
// Clips and components are engine objects (a dead wrapper raises the empty NullReferenceException).
// Curves, events and states are value wrappers whose first field holds the native record: a curve
// owns its record (made by Init, freed by Cleanup on the main thread's release queue), an event
// may own its record, a state's record belongs to its component and the state keeps its one
// wrapper alive through a handle, cleared when the state goes.

#include <cstring>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingClassCache.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    const int kMonoBehaviourClassID = 114;

    Animation& SelfAnimation(MonoObject* self) { return *WrapperToNativeOrRaise<Animation>(self); }
    AnimationClip& SelfClip(MonoObject* self) { return *WrapperToNativeOrRaise<AnimationClip>(self); }

    // The record of a value wrapper; null for a null wrapper or an empty field.
    template<class T>
    T* RecordOf(MonoObject* wrapper)
    {
        return wrapper != nullptr ? static_cast<T*>(NativeValuePointer(wrapper)) : nullptr;
    }

    template<class T>
    T& RecordOrRaise(MonoObject* wrapper)
    {
        T* record = RecordOf<T>(wrapper);
        if (record == nullptr)
            ThrowNullReferenceForWrapper();
        return *record;
    }

    AnimationCurve& SelfCurve(MonoObject* self) { return RecordOrRaise<AnimationCurve>(self); }
    AnimationState& SelfState(MonoObject* self) { return RecordOrRaise<AnimationState>(self); }

    // Index checks of the curve calls, in their order: a negative index before anything else,
    // then the curve itself, then the key count.
    AnimationCurve& CurveWithKeyIndex(MonoObject* self, int index)
    {
        if (index < 0)
            ThrowIndexOutOfRange("%s", "");
        AnimationCurve& curve = SelfCurve(self);
        if (index >= curve.GetKeyCount())
            ThrowIndexOutOfRange("%s", "");
        return curve;
    }

    // The wrap modes of the curve calls, both ways: 2 repeats, 4 ping-pongs, anything else
    // clamps (read back as 8).
    int CurveWrapMode(int mode)
    {
        return mode == kWrapModeLoop || mode == kWrapModePingPong ? mode : kWrapModeClampForever;
    }

    MonoObject* StateWrapper(AnimationState* state)
    {
        if (state == nullptr)
            return nullptr;
        MonoManager* manager = GetMonoManagerPtr();
        if (manager == nullptr || manager->GetCommonClasses().animationState == nullptr)
            return nullptr;
        return WrapperViaHandle(state, state->GetManagedHandleRef(), manager->GetCommonClasses().animationState);
    }

    void FreeCurveRecord(void* record) { delete static_cast<AnimationCurve*>(record); }
    void FreeEventRecord(void* record) { delete static_cast<AnimationEvent*>(record); }

    EngineString EngineText(MonoString* text) { return ManagedStringToEngineString(text); }
}

// ---------------------------------------------------------------------------------------------
// OrvelEngine.AnimationEvent

static void AnimationEvent_CUSTOM_Destroy(MonoObject* self)
{
    AnimationEvent* event = RecordOf<AnimationEvent>(self);
    if (event == nullptr)
        return;
    SetNativeValuePointer(self, nullptr);
    ReleaseOnMainThread(&FreeEventRecord, event);
}

// ---------------------------------------------------------------------------------------------
// OrvelEngine.AnimationClip

static void AnimationClip_CUSTOM_Internal_CreateAnimationClip(MonoObject* self)
{
    AnimationClip* clip = NewObjectWithLabel<AnimationClip>(kMemBaseObject);
    AllocateAndRegisterInstanceID(clip);
    clip->Reset();
    AttachManagedWrapper(self, clip);
    clip->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

static float AnimationClip_Get_Custom_PropLength(MonoObject* self) { return SelfClip(self).GetRange().second; }
static float AnimationClip_Get_Custom_PropStartTime(MonoObject* self) { return SelfClip(self).GetRange().first; }
static float AnimationClip_Get_Custom_PropStopTime(MonoObject* self) { return SelfClip(self).GetRange().second; }
static float AnimationClip_Get_Custom_PropFrameRate(MonoObject* self) { return SelfClip(self).GetSampleRate(); }

static void AnimationClip_CUSTOM_SetCurve(MonoObject* self, MonoString* relativePath, MonoReflectionType* type,
    MonoString* propertyName, MonoObject* curve)
{
    if (type == nullptr)
        ThrowNullReference("(null)");
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = manager != nullptr ? manager->GetClassCache().GetClassOfSystemType(type) : nullptr;
    const int classID = ClassIDForManagedClassHierarchy(klass);
    int scriptInstanceID = 0;
    if (classID == kMonoBehaviourClassID)
    {
        Object* script = manager != nullptr ? manager->FindScriptByClass(klass) : nullptr;
        if (script == nullptr)
        {
            ErrorString("The script class couldn't be found");
            return;
        }
        scriptInstanceID = script->GetInstanceID();
    }
    AnimationClip& clip = SelfClip(self);
    const AnimationCurve* native = curve != nullptr ? RecordOf<AnimationCurve>(curve) : nullptr;
    clip.SetCurve(EngineText(relativePath), classID, scriptInstanceID, EngineText(propertyName), native);
}

static void AnimationClip_CUSTOM_INTERNAL_CALL_EnsureQuaternionContinuity(MonoObject* self)
{
    SelfClip(self).EnsureQuaternionContinuity();
}

static void AnimationClip_CUSTOM_INTERNAL_CALL_ClearCurves(MonoObject* self)
{
    SelfClip(self).ClearCurves();
}

static SInt32 AnimationClip_Get_Custom_PropWrapMode(MonoObject* self) { return SelfClip(self).GetWrapMode(); }
static void AnimationClip_Set_Custom_PropWrapMode(MonoObject* self, SInt32 mode) { SelfClip(self).SetWrapMode(mode); }

static void AnimationClip_CUSTOM_AddEvent(MonoObject* self, MonoObject* event)
{
    AnimationClip& clip = SelfClip(self);
    AnimationEvent* record = RecordOf<AnimationEvent>(event);
    if (record == nullptr)
        ThrowNullReference("(null)");
    clip.AddEvent(*record);
}

static void AnimationClip_CUSTOM_INTERNAL_get_localBounds(MonoObject* self, AABB* value)
{
    *value = SelfClip(self).GetBounds();
}

static void AnimationClip_CUSTOM_INTERNAL_set_localBounds(MonoObject* self, const AABB* value)
{
    SelfClip(self).SetBounds(*value);
}

// ---------------------------------------------------------------------------------------------
// OrvelEngine.AnimationCurve

static void AnimationCurve_CUSTOM_Cleanup(MonoObject* self)
{
    AnimationCurve* curve = RecordOf<AnimationCurve>(self);
    if (curve == nullptr)
        return;
    SetNativeValuePointer(self, nullptr);
    ReleaseOnMainThread(&FreeCurveRecord, curve);
}

static float AnimationCurve_CUSTOM_Evaluate(MonoObject* self, float time)
{
    return SelfCurve(self).Evaluate(time);
}

static SInt32 AnimationCurve_CUSTOM_AddKey(MonoObject* self, float time, float value)
{
    return SelfCurve(self).AddKeyAutoTangents(time, value);
}

static SInt32 AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal(MonoObject* self, const AnimationCurve::Keyframe* key)
{
    return SelfCurve(self).AddKey(*key);
}

static SInt32 AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey(MonoObject* self, SInt32 index, const AnimationCurve::Keyframe* key)
{
    return CurveWithKeyIndex(self, index).MoveKey(index, *key);
}

static void AnimationCurve_CUSTOM_RemoveKey(MonoObject* self, SInt32 index)
{
    AnimationCurve& curve = CurveWithKeyIndex(self, index);
    curve.RemoveKeys(curve.begin() + index, curve.begin() + index + 1);
}

static SInt32 AnimationCurve_Get_Custom_PropLength(MonoObject* self) { return SelfCurve(self).GetKeyCount(); }

static void AnimationCurve_CUSTOM_SetKeys(MonoObject* self, MonoArray* keys)
{
    AnimationCurve& curve = SelfCurve(self);
    const std::size_t count = keys != nullptr ? mono_array_length(keys) : 0;
    const AnimationCurve::Keyframe* first = count > 0 ? mono_array_addr(keys, AnimationCurve::Keyframe, 0) : nullptr;
    curve.Assign(first, first + count);
    curve.InvalidateCache();
    curve.Sort();
    curve.InvalidateCache();
}

// Value types cross by reference: the key is written into the caller's record.
static void AnimationCurve_CUSTOM_GetKey_Internal(MonoObject* self, SInt32 index, AnimationCurve::Keyframe* key)
{
    *key = CurveWithKeyIndex(self, index).GetKey(index);
}

static MonoArray* AnimationCurve_CUSTOM_GetKeys(MonoObject* self)
{
    AnimationCurve& curve = SelfCurve(self);
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* keyClass = manager != nullptr ? manager->GetCommonClasses().keyframe : nullptr;
    if (keyClass == nullptr)
        return nullptr;
    const int count = curve.GetKeyCount();
    MonoArray* keys = NewManagedArray(keyClass, std::size_t(count));
    if (keys != nullptr && count > 0)
        std::memcpy(mono_array_addr(keys, AnimationCurve::Keyframe, 0), &curve.GetKey(0), sizeof(AnimationCurve::Keyframe) * std::size_t(count));
    return keys;
}

static void AnimationCurve_CUSTOM_SmoothTangents(MonoObject* self, SInt32 index, float weight)
{
    CurveWithKeyIndex(self, index).SmoothTangents(index, weight);
}

static SInt32 AnimationCurve_Get_Custom_PropPreWrapMode(MonoObject* self) { return CurveWrapMode(SelfCurve(self).GetPreInfinity()); }
static void AnimationCurve_Set_Custom_PropPreWrapMode(MonoObject* self, SInt32 mode) { SelfCurve(self).SetPreInfinity(CurveWrapMode(mode)); }
static SInt32 AnimationCurve_Get_Custom_PropPostWrapMode(MonoObject* self) { return CurveWrapMode(SelfCurve(self).GetPostInfinity()); }
static void AnimationCurve_Set_Custom_PropPostWrapMode(MonoObject* self, SInt32 mode) { SelfCurve(self).SetPostInfinity(CurveWrapMode(mode)); }

static void AnimationCurve_CUSTOM_Init(MonoObject* self, MonoArray* keys)
{
    if (self == nullptr)
        ThrowNullReferenceForWrapper();
    // A second Init on the same object (never done by the managed side) must not leak the first.
    if (AnimationCurve* previous = RecordOf<AnimationCurve>(self))
        ReleaseOnMainThread(&FreeCurveRecord, previous);
    AnimationCurve* curve = new AnimationCurve();
    curve->SetPreInfinity(kWrapModeClampForever);
    curve->SetPostInfinity(kWrapModeClampForever);
    SetNativeValuePointer(self, curve);
    if (keys != nullptr)
        AnimationCurve_CUSTOM_SetKeys(self, keys);
}

// ---------------------------------------------------------------------------------------------
// OrvelEngine.Animation

static MonoObject* Animation_Get_Custom_PropClip(MonoObject* self) { return GetManagedWrapper(SelfAnimation(self).GetClip()); }

static void Animation_Set_Custom_PropClip(MonoObject* self, MonoObject* clip)
{
    Animation& animation = SelfAnimation(self);
    animation.SetClip(PPtr<AnimationClip>(clip != nullptr ? WrapperInstanceID(clip) : 0, 0));
}

static ScriptingBool Animation_Get_Custom_PropPlayAutomatically(MonoObject* self) { return SelfAnimation(self).GetPlayAutomatically(); }
static void Animation_Set_Custom_PropPlayAutomatically(MonoObject* self, ScriptingBool value) { SelfAnimation(self).SetPlayAutomatically(value != 0); }
static SInt32 Animation_Get_Custom_PropWrapMode(MonoObject* self) { return SelfAnimation(self).GetWrapMode(); }
static void Animation_Set_Custom_PropWrapMode(MonoObject* self, SInt32 mode) { SelfAnimation(self).SetWrapMode(mode); }

static void Animation_CUSTOM_INTERNAL_CALL_Stop(MonoObject* self) { SelfAnimation(self).Stop(); }
static void Animation_CUSTOM_Internal_StopByName(MonoObject* self, MonoString* name) { SelfAnimation(self).StopByName(EngineText(name)); }
static void Animation_CUSTOM_Internal_RewindByName(MonoObject* self, MonoString* name) { SelfAnimation(self).RewindByName(EngineText(name)); }
static void Animation_CUSTOM_INTERNAL_CALL_Rewind(MonoObject* self) { SelfAnimation(self).Rewind(); }
static void Animation_CUSTOM_INTERNAL_CALL_Sample(MonoObject* self) { SelfAnimation(self).Sample(); }
static ScriptingBool Animation_Get_Custom_PropIsPlaying(MonoObject* self) { return SelfAnimation(self).IsPlaying(); }
static ScriptingBool Animation_CUSTOM_IsPlaying(MonoObject* self, MonoString* name) { return SelfAnimation(self).IsPlayingByName(EngineText(name)); }

static ScriptingBool Animation_CUSTOM_Play(MonoObject* self, MonoString* name, SInt32 mode)
{
    return SelfAnimation(self).Play(EngineText(name), mode);
}

static void Animation_CUSTOM_CrossFade(MonoObject* self, MonoString* name, float fadeLength, SInt32 mode)
{
    SelfAnimation(self).CrossFade(EngineText(name), fadeLength, mode);
}

static void Animation_CUSTOM_Blend(MonoObject* self, MonoString* name, float targetWeight, float fadeLength)
{
    SelfAnimation(self).Blend(EngineText(name), targetWeight, fadeLength);
}

static MonoObject* Animation_CUSTOM_CrossFadeQueued(MonoObject* self, MonoString* name, float fadeLength, SInt32 queueMode, SInt32 mode)
{
    return StateWrapper(SelfAnimation(self).QueueCrossFade(EngineText(name), fadeLength, queueMode, mode));
}

static MonoObject* Animation_CUSTOM_PlayQueued(MonoObject* self, MonoString* name, SInt32 queueMode, SInt32 mode)
{
    return StateWrapper(SelfAnimation(self).QueueCrossFade(EngineText(name), 0.0f, queueMode, mode));
}

static void Animation_CUSTOM_AddClip(MonoObject* self, MonoObject* clip, MonoString* newName, SInt32 firstFrame, SInt32 lastFrame,
    ScriptingBool addLoopFrame)
{
    Animation& animation = SelfAnimation(self);
    AnimationClip& animationClip = *WrapperToNativeOrRaise<AnimationClip>(clip);
    animation.AddClip(animationClip, EngineText(newName), firstFrame, lastFrame, addLoopFrame != 0);
}

static void Animation_CUSTOM_RemoveClip(MonoObject* self, MonoObject* clip)
{
    Animation& animation = SelfAnimation(self);
    animation.RemoveClip(*WrapperToNativeOrRaise<AnimationClip>(clip));
}

static SInt32 Animation_CUSTOM_GetClipCount(MonoObject* self) { return SelfAnimation(self).GetClipCount(); }
static void Animation_CUSTOM_RemoveClip2(MonoObject* self, MonoString* name) { SelfAnimation(self).RemoveClipByName(EngineText(name)); }
static ScriptingBool Animation_CUSTOM_PlayDefaultAnimation(MonoObject* self, SInt32 mode) { return SelfAnimation(self).PlayDefaultAnimation(mode); }
static void Animation_CUSTOM_INTERNAL_CALL_SyncLayer(MonoObject* self, SInt32 layer) { SelfAnimation(self).SyncLayer(layer); }

static MonoObject* Animation_CUSTOM_GetState(MonoObject* self, MonoString* name)
{
    return StateWrapper(SelfAnimation(self).GetState(EngineText(name)));
}

static MonoObject* Animation_CUSTOM_GetStateAtIndex(MonoObject* self, SInt32 index)
{
    Animation& animation = SelfAnimation(self);
    const int count = animation.GetStateCount();
    if (index < 0 || index >= count)
        ThrowOrvelException("Animation State out of bounds!");
    return StateWrapper(animation.GetStateAtIndex(index));
}

static SInt32 Animation_CUSTOM_GetStateCount(MonoObject* self) { return SelfAnimation(self).GetStateCount(); }
static ScriptingBool Animation_Get_Custom_PropAnimatePhysics(MonoObject* self) { return SelfAnimation(self).GetAnimatePhysics(); }
static void Animation_Set_Custom_PropAnimatePhysics(MonoObject* self, ScriptingBool value) { SelfAnimation(self).SetAnimatePhysics(value != 0); }
static ScriptingBool Animation_Get_Custom_PropAnimateOnlyIfVisible(MonoObject* self) { return SelfAnimation(self).GetAnimateOnlyIfVisible(); }
static void Animation_Set_Custom_PropAnimateOnlyIfVisible(MonoObject* self, ScriptingBool value) { SelfAnimation(self).SetAnimateOnlyIfVisible(value != 0); }
static SInt32 Animation_Get_Custom_PropCullingType(MonoObject* self) { return SelfAnimation(self).GetCullingType(); }
static void Animation_Set_Custom_PropCullingType(MonoObject* self, SInt32 type) { SelfAnimation(self).SetCullingType(type); }

static void Animation_CUSTOM_INTERNAL_get_localBounds(MonoObject* self, AABB* value)
{
    Animation& animation = SelfAnimation(self);
    switch (animation.GetCullingType())
    {
    case Animation::kCulling_BasedOnUserBounds:
        *value = animation.GetLocalAABB();
        break;
    case Animation::kCulling_BasedOnClipBounds:
        *value = animation.RecomputeClipBounds();
        break;
    default:
        *value = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        break;
    }
}

static void Animation_CUSTOM_INTERNAL_set_localBounds(MonoObject* self, const AABB* value)
{
    Animation& animation = SelfAnimation(self);
    animation.SetLocalAABB(*value);
    animation.SetCullingType(Animation::kCulling_BasedOnUserBounds);
}

// ---------------------------------------------------------------------------------------------
// OrvelEngine.AnimationState

static void AnimationState_Set_Custom_PropEnabled(MonoObject* self, ScriptingBool value) { SelfState(self).SetEnabled(value != 0); }
static void AnimationState_Set_Custom_PropWeight(MonoObject* self, float value) { SelfState(self).SetWeight(value); }
static void AnimationState_Set_Custom_PropWrapMode(MonoObject* self, SInt32 value) { SelfState(self).SetWrapMode(value); }

static void AnimationState_Set_Custom_PropNormalizedTime(MonoObject* self, float value)
{
    AnimationState& state = SelfState(self);
    state.SetTime(value * state.GetLength());
}

static void AnimationState_Set_Custom_PropSpeed(MonoObject* self, float value) { SelfState(self).SetSpeed(value); }
static MonoObject* AnimationState_Get_Custom_PropClip(MonoObject* self) { return GetManagedWrapper(SelfState(self).GetClip()); }
static void AnimationState_Set_Custom_PropBlendMode(MonoObject* self, SInt32 value) { SelfState(self).SetBlendMode(value); }

static const InternalCallEntry kOrvelEngineAnimation_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationEvent::Destroy", AnimationEvent_CUSTOM_Destroy),

    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationClip::Internal_CreateAnimationClip", AnimationClip_CUSTOM_Internal_CreateAnimationClip),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationClip::get_length", AnimationClip_Get_Custom_PropLength),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationClip::get_startTime", AnimationClip_Get_Custom_PropStartTime),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationClip::get_stopTime", AnimationClip_Get_Custom_PropStopTime),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationClip::get_frameRate", AnimationClip_Get_Custom_PropFrameRate),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationClip::SetCurve", AnimationClip_CUSTOM_SetCurve),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationClip::INTERNAL_CALL_EnsureQuaternionContinuity", AnimationClip_CUSTOM_INTERNAL_CALL_EnsureQuaternionContinuity),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationClip::INTERNAL_CALL_ClearCurves", AnimationClip_CUSTOM_INTERNAL_CALL_ClearCurves),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationClip::get_wrapMode", AnimationClip_Get_Custom_PropWrapMode),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationClip::set_wrapMode", AnimationClip_Set_Custom_PropWrapMode),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationClip::AddEvent", AnimationClip_CUSTOM_AddEvent),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationClip::INTERNAL_get_localBounds", AnimationClip_CUSTOM_INTERNAL_get_localBounds),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationClip::INTERNAL_set_localBounds", AnimationClip_CUSTOM_INTERNAL_set_localBounds),

    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationCurve::Cleanup", AnimationCurve_CUSTOM_Cleanup),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationCurve::Evaluate", AnimationCurve_CUSTOM_Evaluate),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationCurve::AddKey", AnimationCurve_CUSTOM_AddKey),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal", AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationCurve::INTERNAL_CALL_MoveKey", AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationCurve::RemoveKey", AnimationCurve_CUSTOM_RemoveKey),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationCurve::get_length", AnimationCurve_Get_Custom_PropLength),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationCurve::SetKeys", AnimationCurve_CUSTOM_SetKeys),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationCurve::GetKey_Internal", AnimationCurve_CUSTOM_GetKey_Internal),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationCurve::GetKeys", AnimationCurve_CUSTOM_GetKeys),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationCurve::SmoothTangents", AnimationCurve_CUSTOM_SmoothTangents),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationCurve::get_preWrapMode", AnimationCurve_Get_Custom_PropPreWrapMode),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationCurve::set_preWrapMode", AnimationCurve_Set_Custom_PropPreWrapMode),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationCurve::get_postWrapMode", AnimationCurve_Get_Custom_PropPostWrapMode),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationCurve::set_postWrapMode", AnimationCurve_Set_Custom_PropPostWrapMode),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationCurve::Init", AnimationCurve_CUSTOM_Init),

    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::get_clip", Animation_Get_Custom_PropClip),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::set_clip", Animation_Set_Custom_PropClip),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::get_playAutomatically", Animation_Get_Custom_PropPlayAutomatically),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::set_playAutomatically", Animation_Set_Custom_PropPlayAutomatically),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::get_wrapMode", Animation_Get_Custom_PropWrapMode),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::set_wrapMode", Animation_Set_Custom_PropWrapMode),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::INTERNAL_CALL_Stop", Animation_CUSTOM_INTERNAL_CALL_Stop),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::Internal_StopByName", Animation_CUSTOM_Internal_StopByName),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::Internal_RewindByName", Animation_CUSTOM_Internal_RewindByName),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::INTERNAL_CALL_Rewind", Animation_CUSTOM_INTERNAL_CALL_Rewind),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::INTERNAL_CALL_Sample", Animation_CUSTOM_INTERNAL_CALL_Sample),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::get_isPlaying", Animation_Get_Custom_PropIsPlaying),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::IsPlaying", Animation_CUSTOM_IsPlaying),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::Play", Animation_CUSTOM_Play),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::CrossFade", Animation_CUSTOM_CrossFade),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::Blend", Animation_CUSTOM_Blend),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::CrossFadeQueued", Animation_CUSTOM_CrossFadeQueued),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::PlayQueued", Animation_CUSTOM_PlayQueued),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::AddClip", Animation_CUSTOM_AddClip),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::RemoveClip", Animation_CUSTOM_RemoveClip),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::GetClipCount", Animation_CUSTOM_GetClipCount),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::RemoveClip2", Animation_CUSTOM_RemoveClip2),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::PlayDefaultAnimation", Animation_CUSTOM_PlayDefaultAnimation),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::INTERNAL_CALL_SyncLayer", Animation_CUSTOM_INTERNAL_CALL_SyncLayer),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::GetState", Animation_CUSTOM_GetState),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::GetStateAtIndex", Animation_CUSTOM_GetStateAtIndex),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::GetStateCount", Animation_CUSTOM_GetStateCount),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::get_animatePhysics", Animation_Get_Custom_PropAnimatePhysics),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::set_animatePhysics", Animation_Set_Custom_PropAnimatePhysics),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::get_animateOnlyIfVisible", Animation_Get_Custom_PropAnimateOnlyIfVisible),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::set_animateOnlyIfVisible", Animation_Set_Custom_PropAnimateOnlyIfVisible),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::get_cullingType", Animation_Get_Custom_PropCullingType),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::set_cullingType", Animation_Set_Custom_PropCullingType),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::INTERNAL_get_localBounds", Animation_CUSTOM_INTERNAL_get_localBounds),
    ORVEL_INTERNAL_CALL("OrvelEngine.Animation::INTERNAL_set_localBounds", Animation_CUSTOM_INTERNAL_set_localBounds),

    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationState::set_enabled", AnimationState_Set_Custom_PropEnabled),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationState::set_weight", AnimationState_Set_Custom_PropWeight),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationState::set_wrapMode", AnimationState_Set_Custom_PropWrapMode),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationState::set_normalizedTime", AnimationState_Set_Custom_PropNormalizedTime),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationState::set_speed", AnimationState_Set_Custom_PropSpeed),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationState::get_clip", AnimationState_Get_Custom_PropClip),
    ORVEL_INTERNAL_CALL("OrvelEngine.AnimationState::set_blendMode", AnimationState_Set_Custom_PropBlendMode),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineAnimation, kOrvelEngineAnimation_Calls);
