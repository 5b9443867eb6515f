/*
 * Checks how muscle values become joint rotations and come back, how a two-bone limb is solved and
 * stretched, and how finger muscles reach their bones through a hand. Skeletons are laid out in a
 * ConstantBlock, poses come from a RecordingAllocator, and results are compared within tolerances
 * after the runtime function has written into a pose. The limb tests share Chain: Make has to run
 * before the poses are used, since it builds the skeleton and brings local and global into
 * agreement, and TearDown gives the poses back.
 */
#include "PosarinTestBuilder.h"

#include "Runtime/Posarin/Hand.h"
#include "Runtime/Posarin/SkeletonMuscle.h"

using namespace posarin;
using namespace posarin_test;

namespace
{
// The pre and post rotations differ, y is sign-flipped and the limits differ by lane and
// direction, so a swapped lane, a lost sign or min taken for max changes the result. On x, y and z
// min is below zero and max above it, so dividing by a limit is defined both ways.
Axes SkewedAxes(UInt32 type)
{
    Axes axes = MakeAxes(type);
    axes.m_PreQ = AxisAngle(1, 2, 0.5f, 35);
    axes.m_PostQ = AxisAngle(-0.3f, 1, 2, 50);
    axes.m_Sgn = float4(1, -1, 1, 1);
    axes.m_LimitMin = float4(-0.7f, -1.2f, -0.4f, 0);
    axes.m_LimitMax = float4(0.9f, 0.5f, 1.4f, 0);
    return axes;
}

// A line of four nodes in which nodes 2 and 3 each sit one unit along x from their parent. Nodes 0
// and 1 stay at identity, so the limb 1-2-3 starts at the origin and reaches at most 2.
struct Chain : ::testing::Test
{
    ConstantBlock block;
    Skeleton* skeleton = nullptr;
    RecordingAllocator allocator;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;

    // Bends the limb at node 2 only and then derives global from local, because the solvers take
    // both poses. Call it once per test: a second call would overwrite the pose pointers that
    // TearDown frees.
    void Make(float bendDegrees, const std::vector<SInt32>& axesIds = {}, const std::vector<Axes>& axes = {})
    {
        skeleton = BuildSkeleton(block, {-1, 0, 1, 2}, {}, axesIds, axes);
        local = CreateSkeletonPose(skeleton, allocator);
        global = CreateSkeletonPose(skeleton, allocator);
        local->m_X[2].t = float4(1, 0, 0, 0);
        local->m_X[3].t = float4(1, 0, 0, 0);
        local->m_X[2].q = AxisAngle(0, 0, 1, bendDegrees);
        SkeletonPoseComputeGlobal(skeleton, local, global);
    }
    void TearDown() override
    {
        DestroySkeletonPose(local, allocator);
        DestroySkeletonPose(global, allocator);
    }
    // Looks at rotations and translations of the global pose only; scales and the local pose are
    // not covered.
    bool Finite() const
    {
        for (UInt32 i = 0; i < 4; ++i)
            for (int lane = 0; lane < 4; ++lane)
                if (!std::isfinite(global->m_X[i].q[lane]) || !std::isfinite(global->m_X[i].t[lane]))
                    return false;
        return true;
    }
};
}

TEST(PosarinMuscle, MusclesToAnglesByLimitsAndSign)
{
    Axes axes = MakeAxes(0);
    axes.m_LimitMin = float4(-0.5f, 0, 0.3f, 0);
    axes.m_LimitMax = float4(2, -1, 0, 0);
    // Positive muscles scale by the max limit, so x is 0.25 * 2 = 0.5.
    const float4 angles = AxesMusclesToAngles(axes, float4(0.25f, 0.5f, 0.5f, 0));
    EXPECT_FLOAT_EQ(angles.x, 0.5f);
    EXPECT_FLOAT_EQ(angles.y, 0.5f);  // max < 0: the value itself
    EXPECT_FLOAT_EQ(angles.z, 0.f);   // max = 0
    // Negative muscles scale by the size of the min limit, which keeps their sign: -0.25 * 0.5 =
    // -0.125.
    EXPECT_FLOAT_EQ(AxesMusclesToAngles(axes, float4(-0.25f, 0, -0.5f, 0)).x, -0.125f);
    EXPECT_FLOAT_EQ(AxesMusclesToAngles(axes, float4(-0.25f, 0, -0.5f, 0)).z, -0.5f);  // min > 0
    axes.m_Sgn = float4(-1, 1, 1, 1);
    // The limit is chosen from the muscle before the sign is applied: 0.25 * 2 gives 0.5, then
    // -0.5. Flipping first would pick the min limit and give -0.125.
    EXPECT_FLOAT_EQ(AxesMusclesToAngles(axes, float4(0.25f, 0, 0, 0)).x, -0.5f);
    EXPECT_FLOAT_EQ(AxesMusclesToAngles(axes, float4(-0.25f, 0, 0, 0)).x, 0.125f);

    // 3.6 rad on a tangent type: the half angle is limited, the rotation is about a half turn.
    Axes wide = MakeAxes(0, 4);
    // 3.6 rad is about 206 degrees, and AngleDegrees treats q and -q alike, so without the limit
    // this would read about 154.
    EXPECT_NEAR(AngleDegrees(AxesAnglesToRotation(wide, AxesMusclesToAngles(wide, float4(0.9f, 0, 0, 0)))), 180.f, 0.01f);
}

TEST(PosarinMuscle, SetThenGetReturnsTheMuscles)
{
    const float4 muscles[] = {float4(0.3f, -0.6f, 0.8f, 0), float4(-0.9f, 0.2f, -0.35f, 0), float4(0, 0, 0, 0),
        float4(0.05f, 0.95f, -0.1f, 0)};
    // Type 3 is tested separately below because its lanes are set in different units.
    for (UInt32 type : {0u, 1u, 2u, 7u})
    {
        ConstantBlock block;
        Skeleton* skeleton = BuildSkeleton(block, {-1, 0}, {}, {-1, 0}, {SkewedAxes(type)});
        RecordingAllocator allocator;
        SkeletonPose* pose = CreateSkeletonPose(skeleton, allocator);
        for (const float4& m : muscles)
        {
            // One pose takes every muscle set in turn, so a result that depended on the previous
            // rotation would show up here.
            SkeletonSetDoF(skeleton, pose, m, 1);
            EXPECT_NEAR(dot4(pose->m_X[1].q, pose->m_X[1].q), 1.f, 1e-5f);
            float4 back;
            SkeletonGetDoF(back, skeleton, pose, 1);
            EXPECT_TRUE(Near4(xyz(back), xyz(m), 2e-5f)) << "type " << type;
        }
        DestroySkeletonPose(pose, allocator);
    }

    // Euler: the lanes are radians; reading back divides by the limits.
    ConstantBlock block;
    Axes euler = SkewedAxes(3);
    Skeleton* skeleton = BuildSkeleton(block, {-1, 0, 1}, {}, {-1, 0, -1}, {euler});
    RecordingAllocator allocator;
    SkeletonPose* pose = CreateSkeletonPose(skeleton, allocator);
    SkeletonSetDoF(skeleton, pose, float4(0.3f, -0.2f, 0.7f, 0), 1);
    float4 back;
    SkeletonGetDoF(back, skeleton, pose, 1);
    // The positive lanes divide by max and the negative one by the size of min, giving about
    // 0.333, -0.167 and 0.5. The y lane stays negative although its axis sign is -1.
    EXPECT_TRUE(Near4(xyz(back), float4(0.3f / 0.9f, -0.2f / 1.2f, 0.7f / 1.4f, 0), 2e-5f));
    // No axes: the plain ratio form.
    SkeletonSetDoF(skeleton, pose, float4(0.1f, -0.2f, 0.3f, 0), 2);
    SkeletonGetDoF(back, skeleton, pose, 2);
    EXPECT_TRUE(Near4(xyz(back), float4(0.1f, -0.2f, 0.3f, 0), 1e-6f));
    DestroySkeletonPose(pose, allocator);
}

TEST(PosarinMuscle, SwingTowardsRemovesTheTwist)
{
    ConstantBlock block;
    Axes axes = MakeAxes(1);
    axes.m_PostQ = AxisAngle(0, 0, 1, 30);
    Skeleton* skeleton = BuildSkeleton(block, {-1}, {}, {0}, {axes});
    // The post rotation turns the x axis by 30 degrees about z, so the twist axis is about (0.866,
    // 0.5, 0).
    const float4 twistAxis = quatMulVec(axes.m_PostQ, float4(1, 0, 0, 0));
    const float4 start = AxisAngle(0, 1, 0, 10);
    const float4 target = quatMul(start, quatMul(AxisAngle(0, 1, 1, 50), quatAxisAngle(twistAxis, 0.8f)));
    float4 rotation = start;
    SkeletonSwingTowards(skeleton, target, rotation, 0);
    // Since rotation = start * change, this isolates what the swing added, in the frame of start.
    // A vector part with no component along the twist axis means no twist was added.
    const float4 change = quatMul(quatConj(start), rotation);
    EXPECT_NEAR(dot3(change, twistAxis), 0.f, 1e-5f);
    // The twist axis points where the target points it.
    EXPECT_TRUE(Near4(quatMulVec(rotation, twistAxis), quatMulVec(target, twistAxis), 1e-5f));

    // A half turn perpendicular to the twist axis stays finite.
    float4 flipped = quatIdentity();
    // This is a half turn about z: w is 0 and so is the component along the twist axis, which
    // leaves a twist part of zero length that cannot be normalized.
    SkeletonSwingTowards(skeleton, float4(0, 0, 1, 0), flipped, 0);
    EXPECT_TRUE(std::isfinite(flipped.x) && std::isfinite(flipped.w));
}

TEST_F(Chain, TwoBoneSolveReachesTheGoal)
{
    Make(20);
    const float4 goal(1.2f, 0.8f, 0.3f, 0);
    // The goal is about 1.47 from node 1, inside the reach of 2, so the end must land on it while
    // the first bone keeps its length of 1.
    Skeleton2BoneIK(skeleton, 1, 2, 3, goal, 1, local, global);
    EXPECT_TRUE(Near4(global->m_X[3].t, goal, 1e-4f));
    EXPECT_NEAR(length3(global->m_X[2].t - global->m_X[1].t), 1.f, 1e-5f);

    // Out of reach: the chain lies straight towards the goal.
    Skeleton2BoneIK(skeleton, 1, 2, 3, float4(3, 0, 0, 0), 1, local, global);
    EXPECT_TRUE(Near4(global->m_X[2].t, float4(1, 0, 0, 0), 1e-3f));
    EXPECT_TRUE(Near4(global->m_X[3].t, float4(2, 0, 0, 0), 1e-3f));
}

TEST_F(Chain, TwoBoneSolveAtWeightZeroKeepsTheEntryRotations)
{
    Make(25);
    // Global still holds node 1 without this rotation, so the entry rotation can only be recovered
    // from the local pose.
    local->m_X[1].q = AxisAngle(1, 0, 1, 15);
    const float4 top = local->m_X[1].q, middle = local->m_X[2].q;
    Skeleton2BoneIK(skeleton, 1, 2, 3, float4(0.5f, 1, 0.2f, 0), 0, local, global);
    EXPECT_TRUE(SameRotation(local->m_X[1].q, top));
    EXPECT_TRUE(SameRotation(local->m_X[2].q, middle));
}

TEST_F(Chain, TwoBoneSolveStaysFiniteWithoutADirection)
{
    // A straight limb has no bend axis: the middle's muscle bend axis (z of its frame) is used.
    Axes axes = MakeAxes(1);
    // Only node 2 gets axes, and with no bend both bones lie along x, so their cross product is
    // zero.
    Make(0, {-1, -1, 0, -1}, {axes});
    const float4 goal(1.2f, 0.8f, 0.3f, 0);
    Skeleton2BoneIK(skeleton, 1, 2, 3, goal, 1, local, global);
    EXPECT_TRUE(Finite());
    EXPECT_TRUE(Near4(global->m_X[3].t, goal, 1e-4f));

    // A goal on the top node: finite, the top keeps its direction.
    Skeleton2BoneIK(skeleton, 1, 2, 3, float4(0, 0, 0, 0), 1, local, global);
    // Node 1 sits at the origin, so the vector to this goal has no length to normalize.
    EXPECT_TRUE(Finite());
}

TEST_F(Chain, LimbStretch)
{
    Make(0);
    struct Case { float goalX, stretch, factor; };
    // Reach 2: ratio 0.9 with s = 0.2 gives t = 0.25 and 1.0125; 0.7 nothing; 1.5 the full 1.2; s = 0 none.
    const Case cases[] = {{1.8f, 0.2f, 1.0125f}, {1.4f, 0.2f, 1}, {3.f, 0.2f, 1.2f}, {2.f, 0.2f, 1.05f}, {3.f, 0, 1}};
    for (const Case& c : cases)
    {
        // The stretch writes these translations, so they are reset for each case; otherwise the
        // factors would multiply up.
        local->m_X[2].t = float4(1, 0, 0, 0);
        local->m_X[3].t = float4(1, 0, 0, 0);
        SkeletonPoseComputeGlobal(skeleton, local, global);
        SkeletonLimbStretch(skeleton, 1, 2, 3, float4(c.goalX, 0, 0, 0), float4(c.stretch), local, global);
        // Bones of length 1 make x the factor itself. The values fit 1 + s * t * t with t = (ratio
        // - (1 - s)) / (2 * s) held to 0..1: a ratio of 1 gives t = 0.5 and 1.05.
        EXPECT_NEAR(local->m_X[2].t.x, c.factor, 1e-5f) << c.goalX;
        EXPECT_NEAR(local->m_X[3].t.x, c.factor, 1e-5f) << c.goalX;
    }
}

TEST(PosarinHand, FingerMusclesThroughTheAxes)
{
    ConstantBlock block;
    // Root, then three phalanges for fingers 0 and 2 (finger 1, 3 and 4 absent).
    std::vector<SInt32> parents = {-1, 0, 1, 2, 0, 4, 5};
    std::vector<SInt32> axesIds = {-1, 0, 0, 0, 0, 0, 0};
    Skeleton* skeleton = BuildSkeleton(block, parents, {}, axesIds, {MakeAxes(1, 1.5f)});
    Hand hand;
    // -1 marks an absent bone, so the fingers not filled in below are skipped.
    for (SInt32& index : hand.m_HandBoneIndex)
        index = -1;
    for (int k = 0; k < 3; ++k)
    {
        // Bones are stored three per finger, so finger 2 starts at 6, while muscles are stored
        // four per finger and finger 2 starts at 8.
        hand.m_HandBoneIndex[k] = 1 + k;
        hand.m_HandBoneIndex[6 + k] = 4 + k;
    }
    HandPose pose;
    HandPoseInit(pose);
    EXPECT_TRUE(NearXform(pose.m_GrabX, xform(), 0));
    pose.m_DoFArray[8 + 1] = 0.5f;  // finger 2 spread
    pose.m_DoFArray[8 + 2] = -0.4f; // finger 2 second phalanx
    pose.m_DoFArray[0] = 0.2f;      // finger 0 first phalanx stretch
    RecordingAllocator allocator;
    SkeletonPose* local = CreateSkeletonPose(skeleton, allocator);
    HandPoseToSkeletonPose(&hand, skeleton, pose, local);
    float4 muscles;
    // Node 4 is the first phalanx of finger 2. Spread arrives in the y lane and stretch in the z
    // lane.
    SkeletonGetDoF(muscles, skeleton, local, 4);
    EXPECT_TRUE(Near4(xyz(muscles), float4(0, 0.5f, 0, 0), 1e-5f));  // spread only on the first phalanx
    SkeletonGetDoF(muscles, skeleton, local, 5);
    EXPECT_TRUE(Near4(xyz(muscles), float4(0, 0, -0.4f, 0), 1e-5f));
    SkeletonGetDoF(muscles, skeleton, local, 1);
    EXPECT_TRUE(Near4(xyz(muscles), float4(0, 0, 0.2f, 0), 1e-5f));

    // A hand without bones changes nothing.
    Hand none;
    for (SInt32& index : none.m_HandBoneIndex)
        index = -1;
    SkeletonPose* untouched = CreateSkeletonPose(skeleton, allocator);
    HandPoseToSkeletonPose(&none, skeleton, pose, untouched);
    for (UInt32 i = 0; i < untouched->m_Count; ++i)
        EXPECT_TRUE(NearXform(untouched->m_X[i], xform(), 0));

    HandPose copy;
    HandPoseInit(copy);
    copy.m_GrabX.t = float4(1, 2, 3, 0);
    copy.m_Grab = 0.5f;
    // The source comes first. Only the muscles move across, so the grab transform and weight set
    // on the target survive.
    HandPoseCopyMuscles(pose, copy);
    EXPECT_EQ(copy.m_DoFArray[9], 0.5f);
    EXPECT_EQ(copy.m_GrabX.t.y, 2.f);
    EXPECT_EQ(copy.m_Grab, 0.5f);
    DestroySkeletonPose(local, allocator);
    DestroySkeletonPose(untouched, allocator);
}
