/*
 * Edits, stores and measures one animation clip. SetCurve, ClearCurves and AddEvent end in
 * NotifyModified when they have changed something; it messages the user list, drops the cached
 * time range and hands the state list to one process-wide callback. Transfer is the single path
 * for writing, reading, describing and remapping a clip, and converts rotation curves to and from
 * their compressed form when the clip is flagged for it. The muscle constant lives in the clip's
 * own allocator, made on demand by EnsureMuscleClip or replaced whole by SetMuscleClipBlock.
 * ClipAnimationRange appends to another clip's lists through the accessors and sends no
 * notification itself. InitializeClass installs the callback; while none is installed, the states
 * hear nothing.
 */
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Animation/AnimationCurveUtility.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

namespace
{
// One slot shared by all clips: installing a callback replaces the previous one, and null switches
// the calls off.
ClipChangedCallback* gClipChangedCallback = nullptr;

// Doubles as the "not computed" mark and as the neutral start for widening: min(+inf, x) and
// max(-inf, x) both give x, so the first range merged in replaces it entirely.
const std::pair<float, float> kRangeNotComputed(std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());

bool BeginsWith(const EngineString& text, std::string_view prefix)
{
    // substr cuts at the end of a shorter text, so a text shorter than the prefix simply compares
    // unequal.
    return std::string_view(text.c_str(), text.size()).substr(0, prefix.size()) == prefix;
}

bool Equals(const EngineString& text, std::string_view other)
{
    return std::string_view(text.c_str(), text.size()) == other;
}

// The component a Transform attribute's last letter names, or -1.
int ComponentOf(const EngineString& attribute, int componentCount)
{
    // Without this check, size() - 1 would wrap around for an empty name.
    if (attribute.empty())
        return -1;
    const char last = attribute.c_str()[attribute.size() - 1];
    const int component = last == 'x' ? 0 : last == 'y' ? 1 : last == 'z' ? 2 : last == 'w' ? 3 : -1;
    // The limit rejects a letter the property lacks: "m_LocalPosition.w" gives 3, which is not
    // below 3, so the result is -1, while "m_LocalRotation.w" passes with a count of 4. A bare
    // "localScale" ends in 'e' and gives -1 as well.
    return component < componentCount ? component : -1;
}

// The rotation, position or scale list's handling of SetCurve; false when an error stopped it
// before any change (no notification).
template<class Element>
bool SetTransformCurve(dynamic_array<Element>& list, const EngineString& path, const EngineString& attribute,
    const AnimationCurve* curve, const char* exactName, const char* exactScriptName, const std::string& removalError)
{
    typedef decltype(Element().curve) Curve;
    auto found = std::find_if(list.begin(), list.end(), [&](const Element& e) { return e.path == path; });
    if (curve == nullptr)
    {
        // One element holds all components of a property in a single curve, so only the whole
        // property can be removed: "m_LocalRotation" is accepted, "m_LocalRotation.x" is reported
        // and leaves the list alone.
        if (!Equals(attribute, exactName) && !Equals(attribute, exactScriptName))
        {
            ErrorString(removalError);
            return false;
        }
        // Removing a curve that is not there changes nothing, so the caller sends no notification.
        if (found == list.end())
            return false;
        list.erase(found);
        return true;
    }
    if (found == list.end())
    {
        list.emplace_back();
        list.back().path = path;
        // Taken again after the append, because growing the list may move its elements and leave
        // the earlier iterator stale.
        found = list.end() - 1;
    }
    // Quaternion curves have x, y, z and w; position and scale curves have no w.
    const int components = std::is_same_v<Curve, AnimationCurveQuat> ? 4 : 3;
    const int component = ComponentOf(attribute, components);
    if (component < 0)
        ErrorString("Can't assign curve because " + std::string(attribute.c_str()) + " is not a valid Transform property.");
    else
        MergeComponentCurve(*curve, component, found->curve);
    return true;
}
}

void SetClipChangedCallback(ClipChangedCallback* callback)
{
    // Clips do not get a call on installation; the new callback first runs at the next change or
    // destruction of a clip.
    gClipChangedCallback = callback;
}

// ---- Motion ---------------------------------------------------------------------------------

Motion::Motion(MemLabelId label) : NamedObject(label), m_UserList(this)
{
}

Motion::~Motion()
{
    // Runs after the derived destructor, so AnimationClip's destructor can still send its last
    // message through this list.
    m_UserList.Clear();
}

Object* Motion::CreateInstance(MemLabelId, ObjectCreationMode)
{
    return nullptr;  // abstract
}

void Motion::RegisterClassRecord()
{
    // The null creation function matches CreateInstance above: the class is registered as a base,
    // with nothing to create.
    RegisterClassWithBases(ClassID(Motion), sizeof(Motion), nullptr);
}

// ---- AnimationClip --------------------------------------------------------------------------

AnimationClip::AnimationClip(MemLabelId label)
    : Motion(label)
    , m_RotationCurves(kMemAnimation)
    , m_PositionCurves(kMemAnimation)
    , m_ScaleCurves(kMemAnimation)
    , m_FloatCurves(kMemAnimation)
    , m_Events(kMemAnimation)
    , m_ClipAllocator(4096, kMemAnimation)
    , m_CachedRange(kRangeNotComputed)
    , m_Bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0))
{
}

AnimationClip::~AnimationClip()
{
    // The states drop the clip first, then the users hear of it, then the curves go.
    if (gClipChangedCallback != nullptr)
        gClipChangedCallback(nullptr, m_StateList);
    // Cleared before the message, so a user that asks for the muscle clip while handling it gets
    // null and not memory that is released just below.
    m_MuscleClip = nullptr;
    m_UserList.SendMessage(kDidModifyMotion);
    m_ClipAllocator.Release();
    m_Events.clear_dealloc();
    m_FloatCurves.clear_dealloc();
    m_ScaleCurves.clear_dealloc();
    m_PositionCurves.clear_dealloc();
    m_RotationCurves.clear_dealloc();
    // The list itself goes last, because the callback at the top still needs it to reach the
    // states.
    m_StateList.Reset();
}

void AnimationClip::CallClipChanged()
{
    if (gClipChangedCallback != nullptr)
        gClipChangedCallback(this, m_StateList);
}

// The range is reset before the callback runs, so a callback that asks for GetRange gets one
// computed from the changed curves and events.
void AnimationClip::NotifyModified()
{
    m_UserList.SendMessage(kDidModifyMotion);
    m_CachedRange = kRangeNotComputed;
    CallClipChanged();
}

void AnimationClip::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Motion::AwakeAfterLoad(mode);
    // Loading fills the fields without telling anyone, so users and states are told here, once the
    // base class has finished its own step.
    NotifyModified();
}

// Transform rotation, position and scale go to their own lists, chosen by the attribute's prefix,
// and one call merges a single component into the curve for that path. Everything else, including
// Transform attributes with other prefixes, goes to the float list, where the given curve replaces
// the old one whole. For example, "m_LocalPosition.y" on path "Arm" touches component 1 of the
// position curve of "Arm" and leaves x and z to their own calls.
void AnimationClip::SetCurve(const EngineString& path, int classID, const int& scriptInstanceID, const EngineString& attribute,
    const AnimationCurve* curve)
{
    if (classID == -1)
    {
        ErrorString("Can't assign curve because the type does not inherit from Component.");
        return;
    }
    bool changed;
    if (classID == ClassID(Transform) && (BeginsWith(attribute, "m_LocalRotation") || BeginsWith(attribute, "localRotation")))
    {
        changed = SetTransformCurve(m_RotationCurves, path, attribute, curve, "m_LocalRotation", "localRotation",
            "Can't remove individual animation rotation curve " + std::string(attribute.c_str())
                + " you must remove the entire animation curve with m_LocalRotation.");
    }
    else if (classID == ClassID(Transform) && (BeginsWith(attribute, "m_LocalPosition") || BeginsWith(attribute, "localPosition")))
    {
        changed = SetTransformCurve(m_PositionCurves, path, attribute, curve, "m_LocalPosition", "localPosition",
            "Can't remove individual position animation curve " + std::string(attribute.c_str())
                + " you must remove the entire animation curve with m_LocalPosition.");
    }
    else if (classID == ClassID(Transform) && (BeginsWith(attribute, "m_LocalScale") || BeginsWith(attribute, "localScale")))
    {
        changed = SetTransformCurve(m_ScaleCurves, path, attribute, curve, "m_LocalScale", "localScale",
            "Can't remove individual scale animation curve " + std::string(attribute.c_str())
                + " you must remove the entire animation curve with m_LocalScale.");
    }
    else
    {
        // All four parts make up the key, so two scripts on the same path can each animate an
        // attribute of the same name without overwriting one another.
        auto found = std::find_if(m_FloatCurves.begin(), m_FloatCurves.end(), [&](const FloatCurve& e) {
            return e.classID == classID && e.path == path && e.attribute == attribute && e.script.instanceID == scriptInstanceID;
        });
        if (curve == nullptr)
        {
            // Removing an unknown property is not an error; it only leaves the clip unchanged and
            // the listeners undisturbed.
            changed = found != m_FloatCurves.end();
            if (changed)
                m_FloatCurves.erase(found);
        }
        else
        {
            if (found == m_FloatCurves.end())
            {
                m_FloatCurves.emplace_back();
                FloatCurve& added = m_FloatCurves.back();
                added.path = path;
                added.attribute = attribute;
                added.classID = classID;
                added.script.instanceID = scriptInstanceID;
                found = m_FloatCurves.end() - 1;
            }
            found->curve = *curve;
            changed = true;
        }
    }
    if (changed)
        NotifyModified();
}

// Events and the muscle constant stay, so the next GetRange covers the events alone, or gives (0,
// 1) if there are none.
void AnimationClip::ClearCurves()
{
    m_RotationCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    NotifyModified();
}

void AnimationClip::AddEvent(const AnimationEvent& event)
{
    // Finds the first event not earlier than the new one, which keeps the list sorted by time;
    // GetRange relies on that. An event with an equal time goes in front of those already there:
    // adding 1.0 to 0.5, 1.0, 2.0 puts it at index 1.
    auto position = std::lower_bound(m_Events.begin(), m_Events.end(), event.time,
        [](const AnimationEvent& e, float time) { return e.time < time; });
    m_Events.insert(position, event);
    NotifyModified();
}

void AnimationClip::EnsureQuaternionContinuity()
{
    for (QuaternionCurve& element : m_RotationCurves)
        element.curve.EnsureQuaternionContinuity();
    // Only the states are told here: the user list gets no message and the cached range is kept.
    CallClipChanged();
}

std::pair<float, float> AnimationClip::GetRange()
{
    // Comparing infinities with != is exact, so any computed range, including the (0, 1) fallback,
    // counts as cached.
    if (m_CachedRange != kRangeNotComputed)
        return m_CachedRange;
    std::pair<float, float> range = kRangeNotComputed;
    auto widen = [&](const std::pair<float, float>& r) {
        range.first = std::min(range.first, r.first);
        range.second = std::max(range.second, r.second);
    };
    for (const QuaternionCurve& e : m_RotationCurves)
        widen(e.curve.GetRange());
    for (const Vector3Curve& e : m_PositionCurves)
        widen(e.curve.GetRange());
    for (const Vector3Curve& e : m_ScaleCurves)
        widen(e.curve.GetRange());
    for (const FloatCurve& e : m_FloatCurves)
        widen(e.curve.GetRange());
    // The first and last event are enough because AddEvent keeps the list in time order.
    if (!m_Events.empty())
        widen(std::make_pair(m_Events.front().time, m_Events.back().time));
    // Nothing widened the range, so a fixed one-second span is used; callers then never receive
    // the infinite mark. For curves over (0.5, 2) and (1, 3) the mark is long gone and the result
    // is (0.5, 3).
    if (range == kRangeNotComputed)
        range = std::make_pair(0.0f, 1.0f);
    m_CachedRange = range;
    return range;
}

void AnimationClip::CompressRotationCurves(CompressedCurves& out) const
{
    // Output index i always matches rotation curve i, and anything the caller left in the list is
    // dropped.
    out.clear();
    out.resize(m_RotationCurves.size());
    bool warned = false;
    for (std::size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const QuaternionCurve& curve = m_RotationCurves[i];
        out[i].CompressQuatCurve(curve);
        // Looks at the first key only and tolerates rounding: a start at -0.000005 passes
        // silently, one at -0.01 is logged. The flag limits the message to one per call, while the
        // remaining curves are still compressed.
        if (!warned && curve.curve.GetKeyCount() > 0 && curve.curve.GetKey(0).time < -0.00001f)
        {
            warned = true;
            DebugStringToFile(std::string("Animation Clip ") + GetName()
                    + " contains negative time keys. This may cause your animation to look wrong, as negative time keys are not supported in compressed animation clips!",
                0, __FILE__, __LINE__, LogModeLog, GetInstanceID());
        }
    }
}

void AnimationClip::DecompressRotationCurves(const CompressedCurves& in)
{
    // Replaces the whole list: surplus curves are cut off and each remaining one is filled from
    // its compressed counterpart.
    m_RotationCurves.resize(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i].DecompressQuatCurve(m_RotationCurves[i]);
}

// The calls fix the order of the stored fields, so every branch below must visit the same two
// rotation fields in the same order, whichever of them carries the data.
template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    TransferNamedObjectPart(*this, transfer);
    transfer.SetVersion(3);
    transfer.TransferWithTypeString(m_AnimationType, "m_AnimationType", "int");
    // Has to come before the rotation curves, because the reader picks its branch by the value
    // just read.
    transfer.Transfer(m_Compressed, "m_Compressed", kReadOnlyField);
    // Pads after the one-byte flag so that the next field starts on an aligned position.
    transfer.Align();

    if constexpr (TransferFunction::IsWriting())
    {
        // Both fields are written either way, with the unused one empty: a compressed clip stores
        // an empty plain list, an uncompressed clip an empty compressed list.
        QuaternionCurves emptyRotations(kMemAnimationTemp);
        CompressedCurves compressed(kMemAnimationTemp);
        if (m_Compressed)
        {
            CompressRotationCurves(compressed);
            transfer.Transfer(emptyRotations, "m_RotationCurves", kHiddenField);
        }
        else
        {
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHiddenField);
        }
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kHiddenField);
    }
    else if constexpr (TransferFunction::IsReading())
    {
        QuaternionCurves droppedRotations(kMemAnimationTemp);
        CompressedCurves compressed(kMemAnimationTemp);
        if (m_Compressed)
        {
            // The plain list is read only to move past it; the curves come from the compressed
            // field that follows.
            transfer.Transfer(droppedRotations, "m_RotationCurves", kHiddenField);
            transfer.Transfer(compressed, "m_CompressedRotationCurves", kHiddenField);
            DecompressRotationCurves(compressed);
        }
        else
        {
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHiddenField);
            transfer.Transfer(compressed, "m_CompressedRotationCurves", kHiddenField);
        }
    }
    else if constexpr (TransferFunction::IsTypeTreeTransfer())
    {
        // Describing the layout needs only the element types, so empty temporaries are used and
        // the clip's own curves are not touched.
        QuaternionCurves rotations(kMemAnimationTemp);
        CompressedCurves compressed(kMemAnimationTemp);
        transfer.Transfer(rotations, "m_RotationCurves", kHiddenField);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kHiddenField);
    }
    else
    {
        // Reference remapping: rotation curves hold no references.
        QuaternionCurves rotations(kMemAnimationTemp);
        CompressedCurves compressed(kMemAnimationTemp);
        transfer.Transfer(m_Compressed ? rotations : m_RotationCurves, "m_RotationCurves", kHiddenField);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kHiddenField);
    }
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", kHiddenField);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kHiddenField);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", kHiddenField);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.TransferWithTypeString(m_WrapMode, "m_WrapMode", "int");
    transfer.Transfer(m_Bounds, "m_Bounds");
    // Must precede the constant, because when reading, EnsureMuscleClip sizes the allocator's
    // first block from this value.
    transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");
    if constexpr (TransferFunction::IsTypeTreeTransfer())
    {
        // A throwaway constant describes the layout, so that asking for the type does not create
        // one inside the clip.
        posarin::memory::ChainedAllocator scratchAllocator(4096, kMemAnimationTemp);
        if (posarin::ClipMuscleConstant* scratch = posarin::CreateClipMuscleConstant(scratchAllocator))
            TransferClipMuscleConstant(transfer, *scratch, scratchAllocator);
    }
    else if constexpr (TransferFunction::IsReading() || TransferFunction::IsWriting())
    {
        // Null only when memory ran out (already reported).
        if (posarin::ClipMuscleConstant* constant = EnsureMuscleClip())
            TransferClipMuscleConstant(transfer, *constant, m_ClipAllocator);
    }
    transfer.Transfer(m_Events, "m_Events", kHiddenField);
    if constexpr (TransferFunction::IsReading())
        m_CachedRange = kRangeNotComputed;
}

posarin::ClipMuscleConstant* AnimationClip::EnsureMuscleClip()
{
    // An existing constant is kept and reused, so a repeated read fills the same one. If creation
    // fails, the pointer stays null and the next call tries again.
    if (m_MuscleClip == nullptr)
    {
        m_ClipAllocator.Reserve(m_MuscleClipSize);
        m_MuscleClip = posarin::CreateClipMuscleConstant(m_ClipAllocator);
        m_MuscleClipBlock = m_MuscleClip;
    }
    return m_MuscleClip;
}

// The source block must not lie in this clip's own allocator, because that memory is released
// before the copy is made.
bool AnimationClip::SetMuscleClipBlock(const void* block, std::size_t size, const posarin::ClipMuscleConstant* constant)
{
    const UInt8* begin = static_cast<const UInt8*>(block);
    const UInt8* at = reinterpret_cast<const UInt8*>(constant);
    // The order of the tests matters: size is known to hold a whole constant before the
    // subtraction, which would otherwise wrap around. With a 200-byte constant in a 1000-byte
    // block, offsets 0 to 800 pass and 801 fails. A null constant fails as lying before the block.
    if (block == nullptr || at < begin || size < sizeof(posarin::ClipMuscleConstant) ||
        std::size_t(at - begin) > size - sizeof(posarin::ClipMuscleConstant) || size > 0x7fffffff)
    {
        // The offset is computed on integers because the two pointers may belong to unrelated
        // memory, and it can be negative.
        ErrorStringObject("AnimationClip '" + std::string(GetName()) + "': the clip constant lies outside its block (" +
            std::to_string(size) + " bytes, the constant at " + std::to_string(std::intptr_t(at) - std::intptr_t(begin)) + ")", this);
        return false;
    }
    posarin::memory::ChainedAllocator& allocator = m_ClipAllocator;
    allocator.Release();
    // The released memory must not stay reachable, so pointers and size are cleared together and
    // set again only once the copy exists.
    m_MuscleClip = nullptr;
    m_MuscleClipBlock = nullptr;
    m_MuscleClipSize = 0;
    allocator.Reserve(size);
    void* copy = allocator.Allocate(size, 16);
    if (copy != nullptr)
    {
        std::memcpy(copy, block, size);
        // The constant keeps its distance from the start of the block: at offset 64 in the source,
        // it is at offset 64 in the copy. The bytes are copied as they are, so links inside the
        // block must remain valid without adjustment.
        m_MuscleClip = reinterpret_cast<posarin::ClipMuscleConstant*>(static_cast<UInt8*>(copy) + (at - begin));
        m_MuscleClipBlock = copy;
        m_MuscleClipSize = UInt32(size);
    }
    NotifyModified();
    return copy != nullptr;
}

posarin::ClipMuscleConstant* AnimationClip::GetMuscleClip() const
{
    if (m_MuscleClip == nullptr)
        return nullptr;
    const posarin::Clip* clip = m_MuscleClip->m_Clip.Get();
    // A constant may exist merely because the clip was once read or written, so one without
    // streamed or dense curves is treated as none. GetMuscleClipRaw skips this test.
    if (clip == nullptr || clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount == 0)
        return nullptr;
    return m_MuscleClip;
}

namespace
{
template<class Element, class Extra>
void CopyListRange(const dynamic_array<Element>& source, dynamic_array<Element>& destination, float begin, float end,
    bool addLoopFrame, float loopTime, Extra&& afterLoopKey)
{
    for (const Element& element : source)
    {
        Element cut;
        if (!CopyCurveRange(element.curve, cut.curve, begin, end))
            continue;
        // Assigning the whole element brings over its path, other key fields and hash, but also
        // the uncut curve, so the cut keys are set aside first and put back afterwards.
        const auto keys = cut.curve;
        cut = element;
        cut.curve = keys;
        // Set after the keys are back in place, since the assignments above replace the whole
        // curve, modes included.
        cut.curve.SetPostInfinity(kWrapModeOnce);
        cut.curve.SetPreInfinity(kWrapModeOnce);
        if (addLoopFrame)
        {
            cut.curve.AddLoopKey(loopTime);
            afterLoopKey(cut.curve);
        }
        destination.push_back(cut);
    }
}
}

// The two lists of each pair must be distinct, so src and dst must be different clips: appending
// to a list while walking it may move its elements.
void ClipAnimationRange(AnimationClip& src, AnimationClip& dst, float a, float c, bool addLoopFrame)
{
    const float begin = std::min(a, c);
    const float end = std::max(a, c);
    // Measured on the rebased time axis: cutting 1 to 3 at 30 samples per second puts the loop key
    // at 2 + 1/30, about 2.033, whichever end is passed first.
    const float loopTime = (end - begin) + 1.0f / src.GetSampleRate();
    auto nothing = [](auto&) {};
    // Rotation is the one list that needs a step after the loop key; the others pass a function
    // that does nothing.
    CopyListRange(src.GetRotationCurves(), dst.GetRotationCurves(), begin, end, addLoopFrame, loopTime,
        [](AnimationCurveQuat& curve) { curve.AlignLastLoopKey(); });
    CopyListRange(src.GetPositionCurves(), dst.GetPositionCurves(), begin, end, addLoopFrame, loopTime, nothing);
    CopyListRange(src.GetScaleCurves(), dst.GetScaleCurves(), begin, end, addLoopFrame, loopTime, nothing);
    CopyListRange(src.GetFloatCurves(), dst.GetFloatCurves(), begin, end, addLoopFrame, loopTime, nothing);
}

IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)

Object* AnimationClip::CreateInstance(MemLabelId label, ObjectCreationMode)
{
    return NewObjectWithLabel<AnimationClip>(label);
}

void AnimationClip::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(AnimationClip), sizeof(AnimationClip), &AnimationClip::CreateInstance);
}

void AnimationClip::InitializeClass()
{
    // Data that still stores the flag under "m_UseCompression" is read into the field Transfer
    // calls "m_Compressed".
    RegisterFieldRename("AnimationClip", "m_UseCompression", "m_Compressed");
    // The states that play a clip follow its changes (the Animation class installs the same
    // callback; programs with clips and states but without the component rely on this one).
    SetClipChangedCallback(&AnimationState::OnClipChanged);
}

void RegisterClass_Motion()
{
    // No initialization function is passed, unlike for AnimationClip below, whose InitializeClass
    // installs the callback.
    RegisterClassCallbacks(ClassID(Motion), &Motion::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(Motion);

void RegisterClass_AnimationClip()
{
    RegisterClassCallbacks(ClassID(AnimationClip), &AnimationClip::RegisterClassRecord, &AnimationClip::InitializeClass,
        nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(AnimationClip);

// Takes a plain Object, so callers need not know the clip class. An object of another class gives
// 0, which cannot be told apart from a clip whose stored mode is 0.
int AnimationClipGetWrapMode(Object& clip)
{
    AnimationClip* animationClip = DynamicCastByClassID<AnimationClip>(&clip);
    return animationClip != nullptr ? animationClip->GetWrapMode() : 0;
}
