#pragma once
// Motion (class 207, abstract) and AnimationClip (class 74): the asset of one piece of animation.
//
// A clip owns keyframed curves for the local rotation, position and scale of transforms addressed
// by a path below the animated object, float curves for any other animated property (keyed by
// class, path, attribute and script), and a time-sorted list of events that call script
// functions. Its users (objects linked through the motion's user list) hear of every change as
// "OnDidModifyMotion"; the animation states that play it (linked into the clip's state list) hear
// of it through one process-wide clip-changed callback, which the animation-state code installs.
//
// The time range is cached: every operation that can change key times or events resets the cache
// to (+inf, -inf), and GetRange recomputes it on demand. Curves read from files are taken as
// stored (never resorted or validated): the curve evaluators stay inside the keys whatever order
// they come in.
//
// Main thread only; nothing is locked.

#include "Runtime/Animation/AnimationClassEntryPoints.h"
#include "Runtime/Animation/AnimationClipCurves.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Misc/UserList.h"

#include <utility>

class Object;
class AnimationState;
class AnimationClip;

typedef ListNode<AnimationState> AnimationStateListNode;
typedef List<AnimationState> AnimationStateList;

// Called after every change of a clip, and with a null clip when the clip is being destroyed.
typedef void ClipChangedCallback(AnimationClip* clip, AnimationStateList& states);
void SetClipChangedCallback(ClipChangedCallback* callback);

class Motion : public NamedObject
{
    DECLARE_OBJECT_CLASS(Motion, NamedObject)
public:
    explicit Motion(MemLabelId label);
    ~Motion() override;

    UserList& GetUserList() { return m_UserList; }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

protected:
    UserList m_UserList;
};

class AnimationClip : public Motion
{
    DECLARE_OBJECT_CLASS(AnimationClip, Motion)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef dynamic_array<QuaternionCurve> QuaternionCurves;
    typedef dynamic_array<Vector3Curve> Vector3Curves;
    typedef dynamic_array<FloatCurve> FloatCurves;
    typedef dynamic_array<AnimationEvent> Events;
    typedef dynamic_array<CompressedAnimationCurve> CompressedCurves;

    enum { kLegacy = 1, kHuman = 3 };

    explicit AnimationClip(MemLabelId label);
    ~AnimationClip() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;

    // Sets (curve non-null) or removes (null) one animated property; errors are logged and leave
    // the clip unchanged (see the source for the exact rules).
    void SetCurve(const EngineString& path, int classID, const int& scriptInstanceID, const EngineString& attribute,
        const AnimationCurve* curve);
    void ClearCurves();
    void AddEvent(const AnimationEvent& event);
    void EnsureQuaternionContinuity();

    // (start, stop) of every curve and event; (0, 1) when there are none.
    std::pair<float, float> GetRange();

    // Every rotation curve in compressed form (the writer's form); logs once per call when a
    // curve starts at a negative time.
    void CompressRotationCurves(CompressedCurves& out) const;
    void DecompressRotationCurves(const CompressedCurves& in);

    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode) { m_WrapMode = mode; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }
    bool GetCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    int GetAnimationType() const { return m_AnimationType; }
    void SetAnimationType(int type) { m_AnimationType = type; }
    bool IsHumanClip() const { return m_AnimationType == kHuman; }

    // The Posarin clip constant when it has at least one streamed or dense curve, else null.
    posarin::ClipMuscleConstant* GetMuscleClip() const;
    // The constant as held (made by the first read or write), or null.
    posarin::ClipMuscleConstant* GetMuscleClipRaw() const { return m_MuscleClip; }
    UInt32 GetMuscleClipSize() const { return m_MuscleClipSize; }
    // The bytes the constant and everything it links must lie in: from the first byte of the
    // block it was made in, m_MuscleClipSize bytes long (null before the constant exists).
    const void* GetMuscleClipBlock() const { return m_MuscleClipBlock; }
    // Replaces the constant by a copy of a whole constant block (size bytes from block, the
    // constant inside it), made in one piece in the clip allocator; the users hear of it. False
    // (and the clip unchanged) when constant lies outside the block or memory runs out.
    bool SetMuscleClipBlock(const void* block, std::size_t size, const posarin::ClipMuscleConstant* constant);
    posarin::memory::ChainedAllocator& GetClipAllocator() { return m_ClipAllocator; }

    QuaternionCurves& GetRotationCurves() { return m_RotationCurves; }
    Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
    Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
    FloatCurves& GetFloatCurves() { return m_FloatCurves; }
    const Events& GetEvents() const { return m_Events; }
    AnimationStateList& GetStateList() { return m_StateList; }

    // The notification that follows every change: users last to first, range reset, callback.
    void NotifyModified();

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();

private:
    void CallClipChanged();
    // The constant, made in the clip allocator (first block sized as stored) when there is none.
    posarin::ClipMuscleConstant* EnsureMuscleClip();

    AnimationStateList m_StateList;
    float m_SampleRate = 60.0f;
    bool m_Compressed = false;
    SInt32 m_WrapMode = 0;
    QuaternionCurves m_RotationCurves;
    Vector3Curves m_PositionCurves;
    Vector3Curves m_ScaleCurves;
    FloatCurves m_FloatCurves;
    Events m_Events;
    SInt32 m_AnimationType = kLegacy;
    // Owns the clip constant and everything it points to; they live and die together.
    posarin::memory::ChainedAllocator m_ClipAllocator;
    posarin::ClipMuscleConstant* m_MuscleClip = nullptr;
    UInt32 m_MuscleClipSize = 0;
    const void* m_MuscleClipBlock = nullptr;
    std::pair<float, float> m_CachedRange;
    AABB m_Bounds;
};

// Appends to dst's lists every curve of src cut to [min(begin, end), max(begin, end)] and rebased
// to start at 0, both infinity modes clamp; with addLoopFrame each gets a loop key one frame (at
// src's sample rate) after the range (rotation curves aligned with the key before it). Curves
// with nothing in the range are skipped.
void ClipAnimationRange(AnimationClip& src, AnimationClip& dst, float begin, float end, bool addLoopFrame);

// The clip's stored wrap mode ("m_WrapMode": 0 default, 1 once, 2 loop, 4 ping-pong, 8 clamp
// forever). The object is an AnimationClip.
int AnimationClipGetWrapMode(Object& clip);
