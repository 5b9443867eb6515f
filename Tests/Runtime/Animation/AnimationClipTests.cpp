/*
 * Checks how an AnimationClip stores its curves and events, caches its time range, announces
 * changes, and survives being written and read back. Each test starts from a new clip owned by the
 * fixture, edits it mostly through the Set helper, and then looks at the clip's own curve lists.
 * Write and Read pass a clip through the binary transfer classes, and WordAt looks at counts
 * inside the written bytes. The change callback is set by a free function rather than per clip, so
 * the test that swaps it has to put the AnimationState handler back.
 */
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/Animation/AnimationTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Passing the same value twice, as in Ramp(0, 5, 1, 5), gives a curve with two keys that hold one
// value.
AnimationCurve Ramp(float t0, float v0, float t1, float v1)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(t0, v0));
    curve.AddKey(Keyframe(t1, v1));
    return curve;
}

class AnimationClipTest : public ::testing::Test
{
protected:
    void SetUp() override { clip = AnimationTest::MakeObject<AnimationClip>(); }
    void TearDown() override { DestroySingleObject(clip); }

    // A null curve asks for the binding to be removed. The script ID tells apart bindings that
    // share path, class and attribute.
    void Set(const char* path, int classID, const char* attribute, const AnimationCurve* curve, int script = 0)
    {
        clip->SetCurve(EngineString(path), classID, script, EngineString(attribute), curve);
    }

    AnimationClip* clip = nullptr;
};

// The bytes are copied out only after CompleteWriting has ended the transfer. A failure there is
// recorded by EXPECT_TRUE, and the bytes are still returned to the caller.
std::vector<UInt8> Write(AnimationClip& clip)
{
    dynamic_array<UInt8> buffer(kMemSerialization);
    MemoryCacheWriter writer(buffer);
    BinaryWriteTransfer transfer;
    transfer.SetCachedWriter(writer);
    clip.TransferWrite(transfer);
    EXPECT_TRUE(transfer.CompleteWriting());
    return std::vector<UInt8>(buffer.begin(), buffer.end());
}

// The reader works on the caller's bytes, which must stay alive until EndReading. The result of
// the read is not checked here, so a test can also pass damaged bytes and judge the clip
// afterwards.
void Read(AnimationClip& clip, const std::vector<UInt8>& bytes)
{
    MemoryCacheReader reader(bytes.data(), bytes.size());
    BinaryReadTransfer transfer;
    transfer.SetCachedReader(reader, 0, bytes.size());
    clip.TransferRead(transfer);
    transfer.EndReading();
}

// The SInt32 at a byte offset of the written form.
SInt32 WordAt(const std::vector<UInt8>& bytes, std::size_t offset)
{
    SInt32 value;
    // Copying avoids an unaligned read through a cast pointer. The value comes out in the
    // machine's byte order, and the caller must make sure that four bytes exist at the offset.
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}
}

TEST_F(AnimationClipTest, SetCurveOnTransformProperties)
{
    const AnimationCurve y = Ramp(0, 1, 1, 2);
    // Setting y alone creates the whole vector curve, with the components that have no curve at
    // zero. The second key (time 1, value 2) therefore reads as (0, 2, 0).
    Set("", ClassID(Transform), "m_LocalPosition.y", &y);
    ASSERT_EQ(1u, clip->GetPositionCurves().size());
    const AnimationCurveVec3& position = clip->GetPositionCurves()[0].curve;
    ASSERT_EQ(2, position.GetKeyCount());
    EXPECT_EQ(Vector3f(0, 2, 0), position.GetKey(1).value);

    // The x curve has its keys at the same times as y, so it merges into the existing entry: still
    // one position curve, and the second key becomes (5, 2, 0).
    const AnimationCurve x = Ramp(0, 5, 1, 5);
    Set("", ClassID(Transform), "m_LocalPosition.x", &x);
    ASSERT_EQ(1u, clip->GetPositionCurves().size());
    EXPECT_EQ(Vector3f(5, 2, 0), clip->GetPositionCurves()[0].curve.GetKey(1).value);

    // The name is accepted without its m_ prefix too. The key keeps the raw 5, so setting a
    // rotation component does not normalise the quaternion.
    Set("Arm", ClassID(Transform), "localRotation.w", &x);
    ASSERT_EQ(1u, clip->GetRotationCurves().size());
    EXPECT_EQ(5.0f, clip->GetRotationCurves()[0].curve.GetKey(0).value.w);

    LogCapture log;
    // A position has no w component. The error is logged once, but an entry for "Leg" is still
    // created, and it holds no keys.
    Set("Leg", ClassID(Transform), "m_LocalPosition.w", &x);
    EXPECT_EQ(1u, log.CountContaining("Can't assign curve because m_LocalPosition.w is not a valid Transform property."));
    ASSERT_EQ(2u, clip->GetPositionCurves().size());
    EXPECT_EQ(0, clip->GetPositionCurves()[1].curve.GetKeyCount());

    // Removal works on whole vector curves. Passing null for m_LocalScale.x is refused and leaves
    // the curve that z created, while the name without a component suffix removes it.
    Set("", ClassID(Transform), "m_LocalScale.z", &x);
    Set("", ClassID(Transform), "m_LocalScale.x", nullptr);
    EXPECT_EQ(1u, log.CountContaining(
        "Can't remove individual scale animation curve m_LocalScale.x you must remove the entire animation curve with m_LocalScale."));
    EXPECT_EQ(1u, clip->GetScaleCurves().size());
    Set("", ClassID(Transform), "m_LocalScale", nullptr);
    EXPECT_EQ(0u, clip->GetScaleCurves().size());

    // Only "Arm" has a rotation curve at this point, yet the request for the root path is refused
    // with the same kind of message. The refusal does not need a matching curve.
    Set("", ClassID(Transform), "m_LocalRotation.x", nullptr);
    EXPECT_EQ(1u, log.CountContaining(
        "Can't remove individual animation rotation curve m_LocalRotation.x you must remove the entire animation curve with m_LocalRotation."));
    Set("", ClassID(Transform), "m_LocalPosition.y", nullptr);
    EXPECT_EQ(1u, log.CountContaining(
        "Can't remove individual position animation curve m_LocalPosition.y you must remove the entire animation curve with m_LocalPosition."));

    Set("", -1, "m_Anything", &x);
    EXPECT_EQ(1u, log.CountContaining("Can't assign curve because the type does not inherit from Component."));
}

TEST_F(AnimationClipTest, SetCurveOnFloatProperties)
{
    const AnimationCurve curve = Ramp(0, 0, 2, 1);
    // Euler angles are kept as a plain float curve and not in the rotation list, so this entry
    // counts among the three below.
    Set("", ClassID(Transform), "m_LocalEulerAngles.x", &curve);
    Set("", 114, "speed", &curve, 10);
    Set("", 114, "speed", &curve, 12);
    Set("", 114, "speed", &curve, 10);  // replaces the first
    ASSERT_EQ(3u, clip->GetFloatCurves().size());
    EXPECT_EQ(ClassID(Transform), clip->GetFloatCurves()[0].classID);
    // Script 12 is still third, which shows that the repeated Set for script 10 replaced its entry
    // in place instead of removing it and appending a new one.
    EXPECT_EQ(12, clip->GetFloatCurves()[2].script.instanceID);
    // The removal matches the script as well, so the "speed" curve of script 10 and the Euler
    // curve stay.
    Set("", 114, "speed", nullptr, 12);
    EXPECT_EQ(2u, clip->GetFloatCurves().size());
}

TEST_F(AnimationClipTest, RangesTable)
{
    // A clip with neither curves nor events reports 0 to 1 instead of an empty or inverted range.
    EXPECT_EQ(std::make_pair(0.0f, 1.0f), clip->GetRange());

    AnimationEvent event;
    event.time = 2.5f;
    clip->AddEvent(event);
    // A single event gives a range of zero length at its own time. The 0 to 1 default is not
    // merged into it.
    EXPECT_EQ(std::make_pair(2.5f, 2.5f), clip->GetRange());

    const AnimationCurve curve = Ramp(0.5f, 0, 3, 1);
    Set("", ClassID(Transform), "m_LocalPosition.x", &curve);
    event.time = 0.0f;
    clip->AddEvent(event);
    event.time = 4.0f;
    clip->AddEvent(event);
    // Keys span 0.5 to 3 and events sit at 0, 2.5 and 4, so the union is 0 to 4. Here the events
    // set both ends.
    EXPECT_EQ(std::make_pair(0.0f, 4.0f), clip->GetRange());

    // Clearing the curves leaves the events alone, and they still span 0 to 4 without any keys.
    clip->ClearCurves();
    EXPECT_EQ(3u, clip->GetEvents().size());
    EXPECT_EQ(std::make_pair(0.0f, 4.0f), clip->GetRange());
}

TEST_F(AnimationClipTest, EventsGoBeforeThoseAtTheirTime)
{
    // "second" ties with "first" at 1.0 and goes in ahead of it, then "early" at 0.5 goes to the
    // front. The final order is early, second, first.
    const char* names[] = {"first", "second", "early"};
    const float times[] = {1.0f, 1.0f, 0.5f};
    for (int i = 0; i < 3; ++i)
    {
        AnimationEvent event;
        event.time = times[i];
        event.functionName = names[i];
        clip->AddEvent(event);
    }
    ASSERT_EQ(3u, clip->GetEvents().size());
    EXPECT_EQ("early", std::string(clip->GetEvents()[0].functionName.c_str()));
    EXPECT_EQ("second", std::string(clip->GetEvents()[1].functionName.c_str()));
    EXPECT_EQ("first", std::string(clip->GetEvents()[2].functionName.c_str()));
}

namespace
{
// The callback is a plain function pointer without a user argument, so what it records has to live
// outside the test object.
std::vector<std::string> gCallbackJournal;
// A null clip is how the callback reports a destruction, and this function records it as
// "destroyed".
void RecordClipChanged(AnimationClip* clip, AnimationStateList&)
{
    gCallbackJournal.push_back(clip ? "changed" : "destroyed");
}
}

TEST_F(AnimationClipTest, ChangesResetTheRangeAndReachTheCallback)
{
    // The journal outlives a single test, so it is emptied before calls are counted.
    gCallbackJournal.clear();
    SetClipChangedCallback(&RecordClipChanged);
    const AnimationCurve curve = Ramp(0, 0, 2, 1);
    Set("", ClassID(Transform), "m_LocalRotation.x", &curve);
    // Asking for the range here also fills the cache that the continuity step below is checked
    // against.
    EXPECT_EQ(std::make_pair(0.0f, 2.0f), clip->GetRange());
    ASSERT_EQ(1u, gCallbackJournal.size());

    // Continuity only calls back; the cached range stays (keys of other curves are not changed).
    clip->GetRotationCurves()[0].curve.GetKeyMutable(1).time = 7.0f;
    clip->EnsureQuaternionContinuity();
    EXPECT_EQ(2u, gCallbackJournal.size());
    // The last key now lies at 7, so an end of 2 can only come from the cached range.
    EXPECT_EQ(std::make_pair(0.0f, 2.0f), clip->GetRange());

    // Removing what does not exist is silent.
    Set("Missing", ClassID(Transform), "m_LocalRotation", nullptr);
    EXPECT_EQ(2u, gCallbackJournal.size());

    AnimationClip* other = AnimationTest::MakeObject<AnimationClip>();
    DestroySingleObject(other);
    // Only the last entry is looked at, so the number of calls made while the other clip was
    // created and destroyed does not matter.
    EXPECT_EQ("destroyed", gCallbackJournal.back());
    // Goes back before TearDown destroys the fixture's clip, so that destruction reaches
    // AnimationState and later tests do not write to the journal.
    SetClipChangedCallback(&AnimationState::OnClipChanged);
}

TEST_F(AnimationClipTest, StoredFormUncompressedAndCompressed)
{
    // With w at 0.8, the x values 0.6 and -0.6 give unit quaternions at both keys (0.36 + 0.64 =
    // 1), so "A" can be compared after compression without a change of scale.
    const AnimationCurve curve = Ramp(0, 0.6f, 1, -0.6f);
    const AnimationCurve w = Ramp(0, 0.8f, 1, 0.8f);
    Set("A", ClassID(Transform), "m_LocalRotation.x", &curve);
    Set("A", ClassID(Transform), "m_LocalRotation.w", &w);
    Set("B", ClassID(Transform), "m_LocalRotation.w", &curve);
    clip->GetRotationCurves()[1].curve.SetPostInfinity(2);

    // Uncompressed: m_Name (empty: 4 bytes), m_AnimationType, m_Compressed + 3, then the counts.
    std::vector<UInt8> plain = Write(*clip);
    EXPECT_EQ(2, WordAt(plain, 12));

    clip->SetCompressed(true);
    std::vector<UInt8> compressed = Write(*clip);
    // The plain rotation count at byte 12 is now zero, and the next word counts the two curves in
    // their compressed form.
    EXPECT_EQ(0, WordAt(compressed, 12));
    EXPECT_EQ(2, WordAt(compressed, 16));
    EXPECT_LT(compressed.size(), plain.size());

    AnimationClip* back = AnimationTest::MakeObject<AnimationClip>();
    Read(*back, compressed);
    ASSERT_EQ(2u, back->GetRotationCurves().size());
    EXPECT_EQ("B", std::string(back->GetRotationCurves()[1].path.c_str()));
    EXPECT_EQ(kInternalRepeat, back->GetRotationCurves()[1].curve.GetPostInfinityInternal());
    // Compression is lossy, so these values are compared with a tolerance. The uncompressed copy
    // below must match exactly.
    EXPECT_NEAR(0.6f, back->GetRotationCurves()[0].curve.GetKey(0).value.x, 0.005f);
    EXPECT_NEAR(0.8f, back->GetRotationCurves()[0].curve.GetKey(1).value.w, 0.005f);
    EXPECT_TRUE(back->GetCompressed());

    AnimationClip* plainBack = AnimationTest::MakeObject<AnimationClip>();
    Read(*plainBack, plain);
    ASSERT_EQ(2u, plainBack->GetRotationCurves().size());
    EXPECT_EQ(-0.6f, plainBack->GetRotationCurves()[0].curve.GetKey(1).value.x);
    DestroySingleObject(back);
    DestroySingleObject(plainBack);
}

TEST_F(AnimationClipTest, NegativeTimesAreReportedOnceWhenCompressing)
{
    // Both curves start at -1, but the message must appear once for the write, not once for each
    // curve.
    const AnimationCurve curve = Ramp(-1, 0, 1, 1);
    Set("A", ClassID(Transform), "m_LocalRotation.x", &curve);
    Set("B", ClassID(Transform), "m_LocalRotation.x", &curve);
    clip->SetCompressed(true);
    LogCapture log;
    Write(*clip);
    EXPECT_EQ(1u, log.CountContaining("contains negative time keys"));
}

TEST_F(AnimationClipTest, HostileCountsReadNothing)
{
    std::vector<UInt8> bytes = Write(*clip);
    // The rotation curve count claims far more than the bytes hold.
    bytes[12] = 0xFF;
    // Together the four bytes FF FF FF 7F are 0x7FFFFFFF in little-endian order, or 2147483647,
    // the largest SInt32. The count is positive, so a check for negative values alone would not
    // stop it.
    bytes[13] = 0xFF;
    bytes[14] = 0xFF;
    bytes[15] = 0x7F;
    LogCapture log;
    AnimationClip* back = AnimationTest::MakeObject<AnimationClip>();
    Read(*back, bytes);
    EXPECT_EQ(0u, back->GetRotationCurves().size());
    EXPECT_GE(log.CountContaining("corrupted"), 1u);
    DestroySingleObject(back);
}

TEST_F(AnimationClipTest, WrapModeEntryPoint)
{
    clip->SetWrapMode(4);
    // The free function must hand back the number set through the member, without converting it.
    EXPECT_EQ(4, AnimationClipGetWrapMode(*clip));
}

TEST_F(AnimationClipTest, OldCompressionFieldNameIsRenamedForTheReaders)
{
    const TransferNameConversions::FieldRenames& renames = TransferNameConversions::Get().m_FieldRenames;
    // The table is keyed by class and current field name. Each entry holds the set of older stored
    // names that are read into that field.
    const auto found = renames.find(TransferNameConversions::TypeAndFieldName("AnimationClip", "m_Compressed"));
    ASSERT_NE(renames.end(), found);
    EXPECT_EQ(1u, found->second.count("m_UseCompression"));
}

TEST_F(AnimationClipTest, SubClipWithALoopFrame)
{
    // The sample rate sets the length of the loop frame: at 30 samples per second the extra key
    // lies 1/30 s after the end.
    clip->SetSampleRate(30.0f);
    AnimationCurve x;
    x.AddKey(Keyframe(0.0f, 1.0f));
    x.AddKey(Keyframe(1.0f, 3.0f));
    Set("", ClassID(Transform), "m_LocalPosition.x", &x);
    // The two keys w = 1 and w = -1 stand for the same rotation with opposite signs, which makes
    // the sign of the added loop key matter.
    AnimationCurve w;
    w.AddKey(Keyframe(0.0f, 1.0f));
    w.AddKey(Keyframe(1.0f, -1.0f));
    Set("", ClassID(Transform), "m_LocalRotation.w", &w);
    Set("", 23, "m_Value", &x);

    AnimationClip* sub = AnimationTest::MakeObject<AnimationClip>();
    // The bounds are passed as 1 then 0, and the range from 0 to 1 is still copied. The true
    // argument asks for the loop frame, which makes three keys out of two.
    ClipAnimationRange(*clip, *sub, 1.0f, 0.0f, true);
    ASSERT_EQ(1u, sub->GetPositionCurves().size());
    ASSERT_EQ(1u, sub->GetFloatCurves().size());
    EXPECT_EQ(23, sub->GetFloatCurves()[0].classID);
    const AnimationCurveVec3& position = sub->GetPositionCurves()[0].curve;
    ASSERT_EQ(3, position.GetKeyCount());
    EXPECT_FLOAT_EQ(1.0f + 1.0f / 30.0f, position.GetKey(2).time);
    // The loop key repeats the value at the start of the range (1), not the one at its end (3).
    EXPECT_EQ(1.0f, position.GetKey(2).value.x);
    EXPECT_EQ(kInternalClamp, position.GetPreInfinityInternal());
    EXPECT_EQ(kInternalClamp, position.GetPostInfinityInternal());
    // The rotation's loop key (w = 1) is negated to follow the key before it (w = -1).
    const AnimationCurveQuat& rotation = sub->GetRotationCurves()[0].curve;
    ASSERT_EQ(3, rotation.GetKeyCount());
    EXPECT_EQ(-1.0f, rotation.GetKey(2).value.w);

    // Nothing in the range: nothing appended.
    AnimationClip* empty = AnimationTest::MakeObject<AnimationClip>();
    // The source keys end at 1 s, so a range from 5 to 6 holds none of them, and no empty position
    // curve may be left behind.
    ClipAnimationRange(*clip, *empty, 5.0f, 6.0f, false);
    EXPECT_EQ(0u, empty->GetPositionCurves().size());
    DestroySingleObject(sub);
    DestroySingleObject(empty);
}
