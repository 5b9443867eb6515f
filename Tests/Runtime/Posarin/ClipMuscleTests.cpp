/*
 * Checks how an animation clip is sampled and turned into root motion, a human pose and a target
 * transform. Curves are simple functions of time, mostly linear or constant, so the expected
 * numbers can be worked out by hand. A fixture builds the clip first, then the output and memory
 * sized from it; tests point index slots at curves, set clip options and call one of the
 * evaluation functions. The output and memory are reused between calls while options change, so
 * later checks in a test depend on the options set before them.
 */
#include "PosarinRuntimeBuilder.h"

#include <cmath>

using namespace posarin;
using namespace posarin_test;

namespace
{
const float kDegree = 3.14159265358979f / 180.f;

float4 HeadingY(float degrees) { return AxisAngle(0, 1, 0, degrees); }

// Signed heading of a rotation about +Y, in degrees.
float HeadingDegrees(const float4& q) { return 2 * std::atan2(q.y, q.w) / kDegree; }

// One clip constant with its evaluation records.
struct ClipFixture
{
    // The block holds the clip's data and is declared before the allocator and pointers, so it is
    // still alive while the destructor frees the records.
    ConstantBlock block;
    RecordingAllocator allocator;
    ClipMuscleConstant* clip = nullptr;
    ClipMuscleOutput* output = nullptr;
    ClipMuscleMemory* memory = nullptr;

    // Has to run before Records, which creates both records from the clip.
    void Build(const std::vector<Curve>& curves, float stop = 1)
    {
        clip = BuildClipMuscle(block, curves, stop);
    }
    // Passes human flag 0 and no skeleton, so the memory has no start poses. The ASSERT leaves
    // just this function, not the test that called it.
    void Records()
    {
        output = CreateClipMuscleOutput(clip, allocator);
        memory = CreateClipMuscleMemory(clip, 0, nullptr, allocator);
        ASSERT_TRUE(output && memory);
    }
    // Both pointers start as null, so a test that creates one record or none still reaches the two
    // destroy calls, and these have to accept null.
    ~ClipFixture()
    {
        DestroyClipMuscleMemory(memory, allocator);
        DestroyClipMuscleOutput(output, allocator);
        EXPECT_TRUE(allocator.live.empty());
    }
    // Sets just the two times; tests that need a target, mirroring or an offset change the
    // returned input themselves.
    ClipMuscleInput Input(float previous, float time) const
    {
        ClipMuscleInput in;
        in.m_PreviousTime = previous;
        in.m_Time = time;
        return in;
    }
};

// A motion clip: translation (t, 0, 2t), heading 90 degrees per clip, in slots 0-6.
struct MotionClip : ClipFixture
{
    // The rotation can be replaced while the translation stays the same, which lets a test compare
    // two clips that differ in rotation alone. The seven curves are the translation's x, y, z
    // followed by the rotation's x, y, z, w.
    explicit MotionClip(std::function<float4(float)> rotation = [](float t) { return HeadingY(90 * t); })
    {
        Build(TransformCurves([](float t) { return float4(t, 0, 2 * t, 0); }, rotation));
        PointSlots(clip, kClipMotionSlot, 0);
    }
};
}

TEST(PosarinClipMuscle, RecordsAndTheirInitialValues)
{
    ClipFixture f;
    f.Build({[](float) { return 1.f; }});
    ConstantBlock skeletonBlock;
    const Skeleton* skeleton = BuildSkeleton(skeletonBlock, {-1, 0, 1});
    f.output = CreateClipMuscleOutput(f.clip, f.allocator);
    ASSERT_NE(f.output, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(f.output) % 16, 0u);
    // At this point the hooks come from creating the output. The type name is compared as exact
    // text, so its spelling matters.
    for (const RecordingAllocator::Hook& hook : f.allocator.hooks)
    {
        EXPECT_EQ(hook.typeName, "unknow");
        EXPECT_EQ(hook.line, 0);
        EXPECT_EQ(hook.file, nullptr);
    }
    EXPECT_EQ(f.allocator.hooks[0].alignment, 16u);
    // Tolerance 0 asks for an exact identity, not a value close to it.
    for (const xform* x : {&f.output->m_MotionDeltaX, &f.output->m_MotionX, &f.output->m_AuxX[0], &f.output->m_AuxX[1],
             &f.output->m_PrevLeftFootX, &f.output->m_PrevRightFootX, &f.output->m_TargetX})
        EXPECT_TRUE(NearXform(*x, xform(), 0));
    EXPECT_EQ(f.output->m_NormalizedTime, 0.f);
    EXPECT_EQ(f.output->m_Pose.m_DoFArray[7], 0.f);
    ASSERT_NE(f.output->m_ClipOutput, nullptr);

    // Human flag 0 and no skeleton: only the curve memory; 2 is not 1; 1 with a skeleton: both.
    struct Case
    {
        SInt32 flag;
        const Skeleton* skeleton;
        bool pose, skeletonPose;
    };
    // The last case shows that the two start poses are decided separately: a skeleton with flag 0
    // gives the skeleton pose but no human pose.
    for (const Case& c : {Case{0, nullptr, false, false}, Case{2, nullptr, false, false}, Case{1, skeleton, true, true},
             Case{0, skeleton, false, true}})
    {
        ClipMuscleMemory* memory = CreateClipMuscleMemory(f.clip, c.flag, c.skeleton, f.allocator);
        ASSERT_NE(memory, nullptr);
        EXPECT_NE(memory->m_Memory, nullptr);
        EXPECT_EQ(memory->m_StartPose != nullptr, c.pose) << c.flag;
        EXPECT_EQ(memory->m_StartSkeletonPose != nullptr, c.skeletonPose);
        if (c.skeletonPose)
        {
            // One entry per skeleton node; the skeleton was built from three parent indices.
            EXPECT_EQ(memory->m_StartSkeletonPose->m_Count, 3u);
        }
        // Freed inside the loop because the fixture doesn't own this memory, and its destructor
        // checks that the allocator has nothing live.
        DestroyClipMuscleMemory(memory, f.allocator);
    }
    DestroyClipMuscleMemory(nullptr, f.allocator);
    DestroyClipMuscleOutput(nullptr, f.allocator);
}

TEST(PosarinClipMuscle, EveryFailedAllocationGivesNullAndFreesEverything)
{
    ConstantBlock block;
    ClipMuscleConstant* clip = BuildClipMuscle(block, {[](float) { return 1.f; }, [](float t) { return t; }});
    const Skeleton* skeleton = BuildSkeleton(block, {-1, 0});
    // The output and the memory share one allocator, so the failure point moves from the first
    // record into the second. Flag 1 and a skeleton request both optional poses as well, so their
    // clean-up is covered too.
    for (int failAt = 0; failAt < 12; ++failAt)
    {
        RecordingAllocator allocator;
        allocator.FailAfter(failAt);
        ClipMuscleOutput* output = CreateClipMuscleOutput(clip, allocator);
        ClipMuscleMemory* memory = CreateClipMuscleMemory(clip, 1, skeleton, allocator);
        DestroyClipMuscleMemory(memory, allocator);
        DestroyClipMuscleOutput(output, allocator);
        EXPECT_TRUE(allocator.live.empty()) << failAt;
    }
}

TEST(PosarinClipMuscle, TimeMapping)
{
    ConstantBlock block;
    ClipMuscleConstant* clip = BuildClipMuscle(block, {[](float t) { return t; }}, 2.5f);
    // The clip runs from 0.5 to 2.5, a length of 2, so a normalized time isn't equal to the clip
    // time and a mix-up of the two would show.
    clip->m_StartTime = 0.5f;
    struct Case
    {
        bool loop;
        float clipOffset, inputOffset;
        bool reverse;
        float time, u, cycles;
    };
    // When looping, both offsets are added and the whole part becomes the cycle count: 0.5 + 0.25
    // + 0.5 = 1.25 gives u 0.25 and one cycle. Negative times are cut towards zero, so -0.25 stays
    // -0.25 with no cycle instead of becoming 0.75. Without looping the offsets are ignored and
    // the time is clamped to 0..1: 0.5 with offset 0.25 stays 0.5. Reverse turns the mapped time
    // into 1 - u, so 0 becomes 1.
    const Case cases[] = {
        {true, 0.25f, 0, false, 0.9f, 0.15f, 1},
        {true, 0, 0, false, 1.0f, 0, 1},
        {true, 0, 0, false, 1.25f, 0.25f, 1},
        {true, 0, 0, false, -0.25f, -0.25f, 0},
        {true, -0.5f, 0, false, 0.25f, -0.25f, 0},
        {true, 0.25f, 0.5f, false, 0.5f, 0.25f, 1},
        {true, 0, 0, true, 0.25f, 0.75f, 0},
        {false, 0.25f, 0.5f, false, 1.4f, 1, 0},
        {false, 0.25f, 0, false, 0.5f, 0.5f, 0},
        {false, 0, 0, false, -0.3f, 0, 0},
        {false, 0, 0, true, 0, 1, 0},
    };
    for (const Case& c : cases)
    {
        clip->m_LoopBlend = c.loop;
        clip->m_CycleOffset = c.clipOffset;
        ClipMuscleInput in;
        in.m_CycleOffset = c.inputOffset;
        in.m_Reverse = c.reverse;
        const ClipTime mapped = MapClipTime(c.time, *clip, in);
        EXPECT_NEAR(mapped.u, c.u, 1e-6f) << c.time;
        EXPECT_EQ(mapped.cycles, c.cycles) << c.time;
        // For u = 0.15 this is 0.5 + 0.15 * 2 = 0.8. A negative u isn't clamped here either: -0.25
        // gives 0, ahead of the start time.
        EXPECT_NEAR(mapped.clipTime, 0.5f + c.u * 2.0f, 1e-6f) << c.time;
    }
}

TEST(PosarinClipMuscle, ReadersAndValueEvaluation)
{
    ClipFixture f;
    std::vector<Curve> curves;
    // Every curve has its own constant, so reading through a wrong slot gives a visibly different
    // value. Curve 40 at time 0.5 is 0.041 + 0.5 = 0.541.
    for (int i = 0; i < kClipIndexSlotCount; ++i)
        curves.push_back([i](float t) { return 0.001f * static_cast<float>(i + 1) + t; });
    f.Build(curves);
    f.Records();
    // Readers: -1 slots read 0, a rotation's w reads 1.
    xform root;
    // Slots in a transform run x, y, z, then the rotation, so + 1 is the translation's y.
    f.clip->m_IndexArray[kClipRootSlot + 1] = 40;
    ClipGetRootX(root, *f.clip, *f.memory, 0.5f);
    EXPECT_TRUE(Near4(root.t, float4(0, 0.541f, 0, 0)));
    EXPECT_TRUE(Near4(root.q, float4(0, 0, 0, 1)));
    // A goal takes seven slots, so + 7 moves to goal 1, and + 3 and + 6 are its rotation's x and
    // w. At time 0 curves 3 and 6 read 0.004 and 0.007, which is not a unit quaternion; the reader
    // has to normalize it.
    f.clip->m_IndexArray[kClipGoalSlot + 7 + 3] = 3;  // goal 1's q.x
    f.clip->m_IndexArray[kClipGoalSlot + 7 + 6] = 6;
    xform goal;
    ClipGetGoalX(goal, *f.clip, *f.memory, 0, kRightFootGoal);
    EXPECT_TRUE(Near4(goal.q, quatNormalize(float4(0.004f, 0, 0, 0.007f))));
    EXPECT_TRUE(Near4(goal.s, float4(1, 1, 1, 1)));

    // The pose from the sampled values: every slot pointed at the curve of its own number.
    for (int i = 0; i < kClipIndexSlotCount; ++i)
        f.clip->m_IndexArray[i] = i;
    ClipMuscleInput in = f.Input(0, 0.25f);
    // These weights have no curve. They are set beforehand to show that neither sampling nor
    // filling in the pose overwrites them.
    f.output->m_Pose.m_GoalArray[2].m_WeightT = 0.7f;
    f.output->m_Pose.m_LookAtWeight = float4(0.3f);
    // This has to come before ClipGetHumanPose, which takes the sampled values from the output and
    // is given neither the memory nor a time.
    EvaluateClipValues(f.clip, in, f.output, f.memory);
    EXPECT_FLOAT_EQ(f.output->m_NormalizedTime, 0.25f);
    EXPECT_NEAR(f.output->m_ClipOutput->m_Values->m_FloatValues[100], 0.101f + 0.25f, 1e-6f);
    EXPECT_TRUE(NearXform(f.output->m_MotionX, xform(), 0)) << "values only";
    ClipGetHumanPose(*f.clip, *f.output);
    const HumanPose& pose = f.output->m_Pose;
    // The value expected for a slot at time 0.25. The slots used below follow one another: root
    // from 7, four goals of seven from 14, body muscles from 42, the left hand from 94 and the
    // right hand up to 133.
    auto v = [](int slot) { return 0.001f * static_cast<float>(slot + 1) + 0.25f; };
    EXPECT_TRUE(Near4(pose.m_RootX.t, float4(v(7), v(8), v(9), 0)));
    EXPECT_TRUE(Near4(pose.m_RootX.q, quatNormalize(float4(v(10), v(11), v(12), v(13)))));
    EXPECT_TRUE(Near4(pose.m_GoalArray[3].m_X.t, float4(v(35), v(36), v(37), 0)));
    EXPECT_NEAR(pose.m_DoFArray[0], v(42), 1e-6f);
    EXPECT_NEAR(pose.m_DoFArray[51], v(93), 1e-6f);
    EXPECT_NEAR(pose.m_LeftHandPose.m_DoFArray[0], v(94), 1e-6f);
    EXPECT_NEAR(pose.m_RightHandPose.m_DoFArray[19], v(133), 1e-6f);
    EXPECT_EQ(pose.m_GoalArray[2].m_WeightT, 0.7f);
    EXPECT_EQ(pose.m_LookAtWeight.x, 0.3f);
}

TEST(PosarinClipMotion, HeadingOnlyMotionAndItsDelta)
{
    MotionClip f;
    f.Records();
    EvaluateClipMotion(f.clip, f.Input(0.25f, 0.5f), f.output, f.memory);
    EXPECT_NEAR(HeadingDegrees(f.output->m_MotionDeltaX.q), 22.5f, 1e-3f);
    // The delta is expressed in the heading of the previous time. The translation changes by
    // (0.25, 0, 0.5); turned back by 22.5 degrees that gives x = 0.25 * 0.924 - 0.5 * 0.383 =
    // 0.0396 and z = 0.25 * 0.383 + 0.5 * 0.924 = 0.5576.
    EXPECT_TRUE(Near4(f.output->m_MotionDeltaX.t, float4(0.0396f, 0, 0.5576f, 0), 1e-4f));
    EXPECT_NEAR(HeadingDegrees(f.output->m_MotionX.q), 45, 1e-3f);
    EXPECT_TRUE(Near4(f.output->m_MotionDeltaX.s, float4(1, 1, 1, 1), 0));

    // A tilt after the turn contributes nothing.
    MotionClip tilted([](float t) { return quatMul(HeadingY(90 * t), AxisAngle(1, 0, 0, 40)); });
    tilted.Records();
    EvaluateClipMotion(tilted.clip, tilted.Input(0.25f, 0.5f), tilted.output, tilted.memory);
    EXPECT_TRUE(NearXform(tilted.output->m_MotionDeltaX, f.output->m_MotionDeltaX, 1e-5f));
    // Exactly 0, not merely small: the motion's rotation is rebuilt as a pure turn about y.
    EXPECT_EQ(tilted.output->m_MotionX.q.x, 0.f);
    EXPECT_EQ(tilted.output->m_MotionX.q.z, 0.f);

    // Slot 0 of -1: identities, though the other motion slots hold curves.
    f.clip->m_IndexArray[0] = -1;
    // The output still holds the motion of the first call, so the identities have to be written,
    // not just left in place.
    EvaluateClipMotion(f.clip, f.Input(0.25f, 0.5f), f.output, f.memory);
    EXPECT_TRUE(NearXform(f.output->m_MotionDeltaX, xform(), 0));
    EXPECT_TRUE(NearXform(f.output->m_MotionX, xform(), 0));
}

TEST(PosarinClipMotion, WrapsAndEqualTimes)
{
    // Translation only: z = 2t; the stop transform is the curve at 1, the start at 0.
    ClipFixture f;
    f.Build(TransformCurves([](float t) { return float4(0, 0, 2 * t, 0); }, [](float) { return quatIdentity(); }));
    PointSlots(f.clip, kClipMotionSlot, 0);
    // A step across the loop point is joined through the start and stop transforms, not through
    // the curves, so the stop has to match z at time 1. The start keeps its initial value.
    f.clip->m_MotionStopX.t = float4(0, 0, 2, 0);
    f.Records();
    struct Case
    {
        bool loop;
        float previous, time, z;
    };
    // From 0.9 to 0.1 the motion is 2 - 1.8 = 0.2 up to the stop plus 0.2 from the start, 0.4 in
    // all. From 0.1 to 0.7 the step is 0.6, more than half a clip, so it runs the other way: -0.2
    // to the start and -(2 - 1.4) = -0.6 from the stop, -0.8 in all. Without looping 1.1 is held
    // at 1, leaving 2 - 1.8 = 0.2.
    const Case cases[] = {
        {true, 0.9f, 0.1f, 0.4f},    // forward over the end
        {true, 0.1f, 0.7f, -0.8f},   // more than half a clip: backward over the start
        {true, 0.2f, 0.6f, 0.8f},
        {true, 0.4f, 0.4f, 0},
        {false, 0.4f, 0.4f, 0},
        {false, 0.9f, 1.1f, 0.2f},   // beyond the end samples 1.0
    };
    for (const Case& c : cases)
    {
        f.clip->m_LoopBlend = c.loop;
        EvaluateClipMotion(f.clip, f.Input(c.previous, c.time), f.output, f.memory);
        EXPECT_TRUE(Near4(f.output->m_MotionDeltaX.t, float4(0, 0, c.z, 0), 1e-5f)) << c.previous << " -> " << c.time;
        EXPECT_TRUE(Near4(f.output->m_MotionDeltaX.q, quatIdentity(), 1e-6f));
    }
}

TEST(PosarinClipMotion, Options)
{
    // Heading 30 + 45t degrees: 75 at t = 1; the start heads 30 degrees.
    ClipFixture f;
    f.Build(TransformCurves([](float t) { return float4(1, 0.5f, t, 0); }, [](float t) { return HeadingY(30 + 45 * t); }));
    PointSlots(f.clip, kClipMotionSlot, 0);
    f.clip->m_MotionStartX.q = HeadingY(30);
    f.clip->m_MotionStartX.t = float4(1, 0.5f, 0, 0);
    f.Records();
    auto run = [&](float previous, float time) { EvaluateClipMotion(f.clip, f.Input(previous, time), f.output, f.memory); };

    // The heading is measured from the start's heading: 75 - 30 = 45.
    f.clip->m_KeepOriginalOrientation = true;
    run(0.5f, 1);
    EXPECT_NEAR(HeadingDegrees(f.output->m_MotionX.q), 45, 1e-3f);
    // Each option is switched off again so that the next check measures its own option alone.
    f.clip->m_KeepOriginalOrientation = false;

    // The heading is held at the start's 30 degrees, so none of the turn is left for the delta.
    f.clip->m_LoopBlendOrientation = true;
    run(0.25f, 1);
    EXPECT_NEAR(HeadingDegrees(f.output->m_MotionX.q), 30, 1e-3f);
    EXPECT_TRUE(Near4(f.output->m_MotionDeltaX.q, quatIdentity(), 1e-6f));
    f.clip->m_LoopBlendOrientation = false;

    run(0.25f, 1);
    // Copies, because the next run overwrites the same output. They are the baseline for the level
    // and orientation offsets.
    const xform plain = f.output->m_MotionX;
    const xform plainDelta = f.output->m_MotionDeltaX;
    f.clip->m_Level = 0.3f;
    run(0.25f, 1);
    EXPECT_NEAR(f.output->m_MotionX.t.y, plain.t.y + 0.3f, 1e-6f);
    // The level raises both ends of the step by the same amount, so it cancels in the delta.
    EXPECT_NEAR(f.output->m_MotionDeltaX.t.y, plainDelta.t.y, 1e-6f);
    f.clip->m_Level = 0;
    f.clip->m_OrientationOffsetY = 20;
    run(0.25f, 1);
    EXPECT_NEAR(HeadingDegrees(f.output->m_MotionX.q), HeadingDegrees(plain.q) + 20, 1e-3f);
    f.clip->m_OrientationOffsetY = 0;

    // Keeping the position relative to the start; baking the height from the start.
    f.clip->m_KeepOriginalPositionXZ = true;
    f.clip->m_LoopBlendPositionY = true;
    run(0.25f, 1);
    // The position at time 1 is (1, 0.5, 1). Subtracting the start leaves x = 0 and z = 1 without
    // turning them into the start's heading; y is taken from the start.
    EXPECT_TRUE(Near4(f.output->m_MotionX.t, float4(0, 0.5f, 1, 0), 1e-5f));
    EXPECT_EQ(f.output->m_MotionDeltaX.t.y, 0.f);
}

TEST(PosarinClipMuscleHuman, RootSplitIntoMotionAndBody)
{
    ClipFixture f;
    std::vector<Curve> curves = TransformCurves([](float t) { return float4(1 + t, 0.5f + 0.3f * t, 0.2f + 2 * t, 0); },
        [](float t) { return HeadingY(30 + 90 * t); });
    f.Build(curves);
    // Just the root slots are connected. With no motion curves the delta comes from the root, and
    // m_MotionX stays the identity.
    PointSlots(f.clip, kClipRootSlot, 0);
    f.Records();
    ClipMuscleInput in = f.Input(0.25f, 0.5f);
    EvaluateClipMuscle(f.clip, in, f.output, f.memory);
    EXPECT_NEAR(HeadingDegrees(f.output->m_MotionDeltaX.q), 22.5f, 1e-3f);
    // The change (0.25, 0.075, 0.5) turned back by the previous heading, 30 + 90 * 0.25 = 52.5
    // degrees: x = 0.25 * 0.609 - 0.5 * 0.793 = -0.2445 and z = 0.25 * 0.793 + 0.5 * 0.609 =
    // 0.5027. The height passes through unchanged.
    EXPECT_TRUE(Near4(f.output->m_MotionDeltaX.t, float4(-0.2445f, 0.075f, 0.5027f, 0), 1e-4f));
    // The root has no tilt, so motion takes all of it and nothing is left for the body.
    EXPECT_TRUE(NearXform(f.output->m_Pose.m_RootX, xform(), 1e-5f));
    EXPECT_TRUE(NearXform(f.output->m_MotionX, xform(), 0));
    EXPECT_FLOAT_EQ(f.output->m_NormalizedTime, 0.5f);

    // Target 0 at the current time is the identity; target 1 of an untilted root equals target 0.
    in.m_TargetTime = 0.5f;
    in.m_TargetIndex = 0;
    EvaluateClipMuscle(f.clip, in, f.output, f.memory);
    EXPECT_TRUE(NearXform(f.output->m_TargetX, xform(), 1e-5f));
    in.m_TargetTime = 0.75f;
    EvaluateClipMuscle(f.clip, in, f.output, f.memory);
    const xform target0 = f.output->m_TargetX;
    // The target is relative to the current root: the heading at 0.75 is 97.5 degrees, the current
    // one 75.
    EXPECT_NEAR(HeadingDegrees(target0.q), 22.5f, 1e-3f);
    in.m_TargetIndex = 1;
    EvaluateClipMuscle(f.clip, in, f.output, f.memory);
    EXPECT_TRUE(NearXform(f.output->m_TargetX, target0, 1e-5f));

    // Mirror flags cancel.
    in.m_Mirror = true;
    f.clip->m_Mirror = true;
    EvaluateClipMuscle(f.clip, in, f.output, f.memory);
    EXPECT_TRUE(NearXform(f.output->m_TargetX, target0, 1e-5f));
    EXPECT_NEAR(HeadingDegrees(f.output->m_MotionDeltaX.q), 22.5f, 1e-3f);
}

TEST(PosarinClipMuscleHuman, TiltedRootAndGoals)
{
    ClipFixture f;
    std::vector<Curve> curves = TransformCurves([](float) { return float4(0, 1, 0, 0); },
        [](float) { return AxisAngle(1, 0, 0, 30); });
    for (const Curve& c : TransformCurves([](float) { return float4(0.1f, 0.2f, 0.3f, 0); }, [](float) { return quatIdentity(); }))
        curves.push_back(c);
    f.Build(curves);
    PointSlots(f.clip, kClipRootSlot, 0);
    // The goal's curves were appended after the seven root curves, so they begin at 7.
    PointSlots(f.clip, kClipGoalSlot + 7 * kLeftHandGoal, 7);
    f.Records();
    ClipMuscleInput in = f.Input(0.25f, 0.5f);
    in.m_TargetTime = 0.75f;
    in.m_TargetIndex = 0;
    EvaluateClipMuscle(f.clip, in, f.output, f.memory);
    EXPECT_TRUE(SameRotation(f.output->m_Pose.m_RootX.q, AxisAngle(1, 0, 0, 30)));
    // Turning (0.1, 0.2, 0.3) by 30 degrees about x gives y = 0.2 * 0.866 - 0.3 * 0.5 = 0.0232 and
    // z = 0.2 * 0.5 + 0.3 * 0.866 = 0.3598. The root's height of 1 isn't added.
    EXPECT_TRUE(Near4(f.output->m_Pose.m_GoalArray[kLeftHandGoal].m_X.t, float4(0.1f, 0.0232f, 0.3598f, 0), 1e-4f))
        << "the goal carried by the tilted root (the height went into the motion)";
    EXPECT_TRUE(SameRotation(f.output->m_TargetX.q, quatIdentity()));
    in.m_TargetIndex = 1;
    EvaluateClipMuscle(f.clip, in, f.output, f.memory);
    EXPECT_TRUE(SameRotation(f.output->m_TargetX.q, AxisAngle(1, 0, 0, 30))) << "only the body target carries the tilt";
}

TEST(PosarinClipMuscleHuman, HeightFromFeet)
{
    struct Case
    {
        float left, right, rootY;
    };
    // The body is raised by just enough to bring the lower foot up to 0: with feet at -0.2 and
    // -0.1 that is 0.2. Feet already above 0 don't pull it down, so the second case expects 0.
    for (const Case& c : {Case{-0.2f, -0.1f, 0.2f}, Case{0.2f, 0.4f, 0}})
    {
        ClipFixture f;
        std::vector<Curve> curves = TransformCurves([](float) { return float4(0, 0, 0, 0); }, [](float) { return quatIdentity(); });
        for (float height : {c.left, c.right})
            for (const Curve& curve :
                TransformCurves([height](float) { return float4(0, height, 0, 0); }, [](float) { return quatIdentity(); }))
                curves.push_back(curve);
        f.Build(curves);
        PointSlots(f.clip, kClipRootSlot, 0);
        PointSlots(f.clip, kClipGoalSlot, 7);
        PointSlots(f.clip, kClipGoalSlot + 7, 14);
        f.clip->m_HeightFromFeet = true;
        f.Records();
        EvaluateClipMuscle(f.clip, f.Input(0.25f, 0.5f), f.output, f.memory);
        EXPECT_NEAR(f.output->m_Pose.m_RootX.t.y, c.rootY, 1e-6f) << c.left;
        // The goals move with the body: the lower foot ends at -0.2 + 0.2 = 0 in the first case
        // and stays at 0.2 in the second.
        const float lower = std::min(f.output->m_Pose.m_GoalArray[0].m_X.t.y, f.output->m_Pose.m_GoalArray[1].m_X.t.y);
        EXPECT_NEAR(lower, std::min(c.left, c.right) + c.rootY, 1e-6f);
    }
}

TEST(PosarinClipMuscleHuman, TargetsACycleAheadAndMirroredGoals)
{
    ClipFixture f;
    std::vector<Curve> curves = TransformCurves([](float) { return float4(0, 0, 0, 0); }, [](float t) { return HeadingY(30 + 90 * t); });
    for (const Curve& c : TransformCurves([](float) { return float4(-0.1f, 0, 0, 0); }, [](float) { return quatIdentity(); }))
        curves.push_back(c);
    for (const Curve& c : TransformCurves([](float) { return float4(0.1f, 0, 0.05f, 0); }, [](float) { return quatIdentity(); }))
        curves.push_back(c);
    f.Build(curves);
    PointSlots(f.clip, kClipRootSlot, 0);
    PointSlots(f.clip, kClipGoalSlot, 7);
    PointSlots(f.clip, kClipGoalSlot + 7, 14);
    // The start and the delta pose are filled in by hand to agree with the curves: the heading is
    // 30 degrees at time 0 and 120 at time 1. The delta leads from the stop back to the start,
    // hence -90.
    f.clip->m_StartX.q = HeadingY(30);
    f.clip->m_DeltaPose.m_RootX.q = HeadingY(-90);  // the stop heads 90 degrees past the start
    f.Records();

    ClipMuscleInput in = f.Input(0.4f, 0.5f);
    in.m_TargetIndex = 0;
    // 1.8 is one whole cycle plus 0.8 when looping. Without looping the same time is clamped to 1.
    in.m_TargetTime = 1.8f;
    f.clip->m_LoopBlend = true;
    EvaluateClipMuscle(f.clip, in, f.output, f.memory);
    // The root at 0.8 (102 degrees) turned once more (90) relative to the current 75.
    EXPECT_NEAR(HeadingDegrees(f.output->m_TargetX.q), 102 + 90 - 75, 1e-2f);
    f.clip->m_LoopBlend = false;
    EvaluateClipMuscle(f.clip, in, f.output, f.memory);
    EXPECT_NEAR(HeadingDegrees(f.output->m_TargetX.q), 120 - 75, 1e-2f) << "clamped to the end, no cycle";

    // Target 2 (left foot) mirrored reads the right foot and turns it half about y.
    in.m_TargetTime = 0.5f;
    in.m_TargetIndex = 2;
    EvaluateClipMuscle(f.clip, in, f.output, f.memory);
    EXPECT_TRUE(Near4(f.output->m_TargetX.t, float4(-0.1f, 0, 0, 0), 1e-5f));
    in.m_Mirror = true;
    EvaluateClipMuscle(f.clip, in, f.output, f.memory);
    // The right foot's curve is (0.1, 0, 0.05). Negating x gives -0.1, the same x as the
    // unmirrored left foot; the z of 0.05 shows which foot was read.
    EXPECT_TRUE(Near4(f.output->m_TargetX.t, float4(-0.1f, 0, 0.05f, 0), 1e-5f)) << "the right foot, x mirrored";
    EXPECT_TRUE(SameRotation(f.output->m_TargetX.q, float4(0, 1, 0, 0), 1e-5f));
}

TEST(PosarinClipMuscleHuman, LoopBlendDrift)
{
    ClipFixture f;
    std::vector<Curve> curves = TransformCurves([](float) { return float4(0, 1, 0, 0); }, [](float) { return quatIdentity(); });
    curves.push_back([](float) { return 0.f; });
    f.Build(curves);
    PointSlots(f.clip, kClipRootSlot, 0);
    // Muscle 3 has a curve that reads 0 while the other muscles have none and read 0 too, so the
    // value found afterwards is the drift alone.
    f.clip->m_IndexArray[kClipMuscleSlot + 3] = 7;
    f.clip->m_LoopBlend = true;
    for (float& muscle : f.clip->m_DeltaPose.m_DoFArray)
        muscle = 1;
    for (float& muscle : f.clip->m_DeltaPose.m_LeftHandPose.m_DoFArray)
        muscle = 1;
    f.clip->m_DeltaPose.m_GoalArray[2].m_X.t = float4(0.4f, 0, 0, 0);
    f.clip->m_DeltaPose.m_RootX.q = AxisAngle(1, 0, 0, 20);  // a tilt the body drifts through
    f.Records();
    // Loop blending adds the delta pose scaled by the normalized time, so at 0.25 a delta of 1
    // shows as 0.25, the goal's 0.4 as 0.1 and the 20 degree tilt as 5. The correction grows along
    // the clip, bringing its end in line with its start.
    EvaluateClipMuscle(f.clip, f.Input(0, 0.25f), f.output, f.memory);
    EXPECT_NEAR(f.output->m_Pose.m_DoFArray[3], 0.25f, 1e-6f);
    EXPECT_NEAR(f.output->m_Pose.m_DoFArray[20], 0.25f, 1e-6f);
    EXPECT_NEAR(f.output->m_Pose.m_LeftHandPose.m_DoFArray[5], 0.25f, 1e-6f);
    EXPECT_NEAR(f.output->m_Pose.m_GoalArray[2].m_X.t.x, 0.1f, 1e-5f);
    EXPECT_NEAR(AngleDegrees(f.output->m_Pose.m_RootX.q), 5, 0.1f) << "a quarter of the tilt back to the start";
    // The wrapped time is 0, so the drift is gone and the sampled start pose appears unchanged.
    EvaluateClipMuscle(f.clip, f.Input(0.75f, 1.0f), f.output, f.memory);
    EXPECT_NEAR(f.output->m_Pose.m_DoFArray[3], 0, 1e-6f) << "time 1.0 wraps to 0";
    EXPECT_TRUE(SameRotation(f.output->m_Pose.m_RootX.q, quatIdentity(), 1e-5f));

    // A heading-only delta root changes neither the pose root nor the targets.
    ClipFixture g;
    g.Build(TransformCurves([](float) { return float4(0, 1, 0, 0); }, [](float) { return quatIdentity(); }));
    PointSlots(g.clip, kClipRootSlot, 0);
    g.clip->m_LoopBlend = true;
    g.Records();
    ClipMuscleInput in = g.Input(0.25f, 0.5f);
    in.m_TargetTime = 0.75f;
    EvaluateClipMuscle(g.clip, in, g.output, g.memory);
    // Kept as copies, since the second evaluation writes to the same output. Both runs have
    // identical input, so a difference could come from the changed delta root alone.
    const xform root = g.output->m_Pose.m_RootX;
    const xform target = g.output->m_TargetX;
    // Heading and horizontal movement belong to the root motion, not to the body, so this delta
    // must not leak into the pose. The 20 degree tilt above did change it.
    g.clip->m_DeltaPose.m_RootX.q = HeadingY(40);
    g.clip->m_DeltaPose.m_RootX.t = float4(0.3f, 0, 0.2f, 0);
    EvaluateClipMuscle(g.clip, in, g.output, g.memory);
    EXPECT_TRUE(NearXform(g.output->m_Pose.m_RootX, root, 1e-5f));
    EXPECT_TRUE(NearXform(g.output->m_TargetX, target, 1e-5f));
}
