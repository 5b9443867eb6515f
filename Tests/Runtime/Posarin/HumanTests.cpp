/*
 * Tests human poses and the passes that turn them into a skeleton: copying, masking, mirroring and
 * blending, conversion to world space, goal and look-at solving, and twist sharing. The fixture
 * builds a test human and keeps a local, a global and a scratch pose for it. Solvers change the
 * local pose, and expectations mostly read the global one, so a test that edits or resets local
 * rotations has to recompute the global pose before relying on it. Arithmetic on poses needs no
 * skeleton and runs on seeded random poses.
 */
#include "PosarinTestBuilder.h"

#include "Runtime/Posarin/HumanIK.h"
#include "Runtime/Posarin/HumanPose.h"
#include "Runtime/Posarin/HumanSkeleton.h"
#include "Runtime/Posarin/SkeletonMuscle.h"

#include <random>

using namespace posarin;
using namespace posarin_test;

namespace
{
// Owns three poses sized for the current skeleton. They must go back to the fixture's allocator
// before the final check that nothing is live, and so must any extra pose a test creates from it.
struct HumanFixture : ::testing::Test
{
    ConstantBlock block;
    TestHuman test;
    RecordingAllocator allocator;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
    SkeletonPose* scratch = nullptr;

    // Can be called again inside a test to switch to another rig. The old poses are released
    // first, because the new skeleton may have a different node count; on the first call all three
    // are still null, which the destroy function has to accept.
    void Make(const TestHumanOptions& options = {})
    {
        DestroySkeletonPose(local, allocator);
        DestroySkeletonPose(global, allocator);
        DestroySkeletonPose(scratch, allocator);
        test = BuildTestHuman(block, options);
        local = CreateSkeletonPose(test.skeleton, allocator);
        global = CreateSkeletonPose(test.skeleton, allocator);
        scratch = CreateSkeletonPose(test.skeleton, allocator);
        // The source comes first here, whereas HumanPoseCopy takes its destination first.
        SkeletonPoseCopy(test.reference, local);
        SkeletonPoseComputeGlobal(test.skeleton, local, global);
    }
    void SetUp() override { Make(); }
    void TearDown() override
    {
        DestroySkeletonPose(local, allocator);
        DestroySkeletonPose(global, allocator);
        DestroySkeletonPose(scratch, allocator);
        EXPECT_TRUE(allocator.live.empty());
    }
    // Gives -1 for an absent bone. Global and Local use the result directly as an array index, so
    // they may only be asked for bones the human has.
    SInt32 Node(int bone) const { return test.human->m_HumanBoneIndex[bone]; }
    xform& Global(int bone) { return global->m_X[Node(bone)]; }
    xform& Local(int bone) { return local->m_X[Node(bone)]; }

    // Static, so that tests without the fixture can use it. Goal weights and look-at are fixed,
    // not random, so two such poses agree in them. The standard leaves the distribution's
    // algorithm open, so the numbers can differ between libraries; tests compare with the
    // generated poses instead of stored values.
    static HumanPose RandomPose(std::mt19937& random, float range)
    {
        std::uniform_real_distribution<float> value(-range, range);
        HumanPose pose;
        ZeroInitPose(pose);
        for (float& m : pose.m_DoFArray)
            m = value(random);
        for (int i = 0; i < kHandDoFCount; ++i)
        {
            pose.m_LeftHandPose.m_DoFArray[i] = value(random);
            pose.m_RightHandPose.m_DoFArray[i] = value(random);
        }
        auto randomX = [&] {
            // The fixed w of 1 keeps the quaternion away from zero length, so it can be
            // normalized. It also limits the rotation: with a range of 1 the vector part is at
            // most 1.732 long, an angle of at most 120 degrees.
            return xform(float4(value(random), value(random), value(random), 0),
                quatNormalize(float4(value(random), value(random), value(random), 1)), float4(1, 1, 1, 1));
        };
        pose.m_RootX = randomX();
        for (HumanGoal& goal : pose.m_GoalArray)
        {
            goal.m_X = randomX();
            goal.m_WeightT = 0.25f;
            goal.m_WeightR = 0.75f;
        }
        pose.m_LookAtPosition = float4(1, 2, 3, 0);
        pose.m_LookAtWeight = float4(0.1f, 0.2f, 0.3f, 0.4f);
        return pose;
    }
};

// Compares root, goal transforms, muscles and fingers. Goal weights and look-at are not compared,
// so a test that cares about them has to check them itself. A tolerance of 0 asks for equal
// values.
void ExpectSamePose(const HumanPose& a, const HumanPose& b, float tolerance = 1e-5f)
{
    EXPECT_TRUE(NearXform(a.m_RootX, b.m_RootX, tolerance));
    for (int g = 0; g < kHumanGoalCount; ++g)
        EXPECT_TRUE(NearXform(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X, tolerance)) << "goal " << g;
    for (int m = 0; m < kHumanMuscleCount; ++m)
        EXPECT_NEAR(a.m_DoFArray[m], b.m_DoFArray[m], tolerance) << "muscle " << m;
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        EXPECT_NEAR(a.m_LeftHandPose.m_DoFArray[i], b.m_LeftHandPose.m_DoFArray[i], tolerance);
        EXPECT_NEAR(a.m_RightHandPose.m_DoFArray[i], b.m_RightHandPose.m_DoFArray[i], tolerance);
    }
}

// A quarter turn about y, which takes (1, 0, 0) to (0, 0, -1).
float4 Turn(const float4& v) { return quatMulVec(AxisAngle(0, 1, 0, 90), v); }
}

TEST_F(HumanFixture, BodyRotationCases)
{
    // Moves just the four joints from which the body rotation is expected to follow, writing
    // global positions and leaving local ones alone.
    auto place = [this](float4 l1, float4 r1, float4 l2, float4 r2) {
        Global(kLeftUpperLeg).t = l1;
        Global(kRightUpperLeg).t = r1;
        Global(kLeftUpperArm).t = l2;
        Global(kRightUpperArm).t = r2;
    };
    Human* human = test.human;
    human->m_RootX.q = quatIdentity();
    place(float4(-1, 0, 0, 0), float4(1, 0, 0, 0), float4(-1, 2, 0, 0), float4(1, 2, 0, 0));
    EXPECT_TRUE(SameRotation(HumanBodyRotation(human, global), quatIdentity()));
    // Turning all four joints by 90 degrees has to turn the result by the same 90 degrees about y.
    place(Turn(float4(-1, 0, 0, 0)), Turn(float4(1, 0, 0, 0)), Turn(float4(-1, 2, 0, 0)), Turn(float4(1, 2, 0, 0)));
    EXPECT_TRUE(Near4(HumanBodyRotation(human, global), float4(0, 0.70710678f, 0, 0.70710678f)));
    // The human's own root rotation is taken out of the result: with the joints upright again and
    // a root of +90 degrees about x, -90 degrees about x remains.
    human->m_RootX.q = float4(0.70710678f, 0, 0, 0.70710678f);
    place(float4(-1, 0, 0, 0), float4(1, 0, 0, 0), float4(-1, 2, 0, 0), float4(1, 2, 0, 0));
    EXPECT_TRUE(Near4(HumanBodyRotation(human, global), float4(-0.70710678f, 0, 0, 0.70710678f)));
    // The tolerance of 0 pins the stored digits. They differ slightly from the square root of one
    // half, so replacing them by the exact value would fail here.
    EXPECT_TRUE(Near4(LoadConstant4(kRightHandGoal), float4(0, 0.70710701f, 0, 0.70710701f), 0));
}

TEST_F(HumanFixture, BoneCentres)
{
    // Read before bones are removed below, since looking up a bone whose index is -1 would read
    // outside the pose.
    const float4 j7 = Global(kSpine).t, j8 = Global(kChest).t, j13 = Global(kLeftUpperArm).t, j14 = Global(kRightUpperArm).t;
    EXPECT_TRUE(Near4(HumanBoneCenter(test.human, global, kSpine), 0.5f * (j7 + j8)));
    EXPECT_TRUE(Near4(HumanBoneCenter(test.human, global, kChest),
        0.25f * (j8 + Global(kNeck).t + Global(kLeftShoulder).t + Global(kRightShoulder).t)));
    EXPECT_TRUE(Near4(HumanBoneCenter(test.human, global, kLeftLowerArm), 0.5f * (Global(kLeftLowerArm).t + Global(kLeftHand).t)));
    EXPECT_TRUE(Near4(HumanBoneCenter(test.human, global, kRightLowerArm), 0.5f * (Global(kRightLowerArm).t + Global(kRightHand).t)));
    EXPECT_TRUE(Near4(HumanBoneCenter(test.human, global, kHead), Global(kHead).t));

    // Without a neck the chest centre becomes the plain mean of the chest and the two upper arms,
    // a third each.
    test.human->m_HumanBoneIndex[kNeck] = -1;
    EXPECT_TRUE(Near4(HumanBoneCenter(test.human, global, kChest), (1.f / 3) * (j8 + j13 + j14)));
    // With the chest gone as well, the spine takes over with weights 0.1 + 0.45 + 0.45 = 1, so the
    // centre still lies among the joints.
    test.human->m_HumanBoneIndex[kChest] = -1;
    EXPECT_TRUE(Near4(HumanBoneCenter(test.human, global, kSpine), 0.1f * j7 + 0.45f * (j13 + j14)));

    // An absent bone adds nothing, whatever its mass.
    const xform before = HumanBodyX(test.human, global);
    // A mass this large would pull the centre visibly if the absent chest were counted.
    test.human->m_HumanBoneMass[kChest] = 100;
    EXPECT_TRUE(Near4(HumanBodyX(test.human, global).t, before.t));
}

TEST(PosarinHumanPose, CopiesMasksAndMirroring)
{
    std::mt19937 random(7);
    const HumanPose source = HumanFixture::RandomPose(random, 1);
    HumanPose destination = HumanFixture::RandomPose(random, 1);
    const HumanPose original = destination;

    // The last argument keeps the destination's root while the muscles are still copied.
    HumanPoseCopy(destination, source, true);
    EXPECT_TRUE(NearXform(destination.m_RootX, original.m_RootX, 0));
    EXPECT_EQ(destination.m_DoFArray[10], source.m_DoFArray[10]);

    destination = original;
    // Both random poses carry 0.25 here, so a different value is needed to tell a kept weight from
    // a copied one.
    destination.m_GoalArray[2].m_WeightT = 0.9f;
    HumanPoseCopyMasked(destination, source, FullHumanPoseMask());
    EXPECT_TRUE(NearXform(destination.m_GoalArray[2].m_X, source.m_GoalArray[2].m_X, 0));
    EXPECT_EQ(destination.m_GoalArray[2].m_WeightT, 0.9f);
    EXPECT_EQ(destination.m_LookAtPosition.x, original.m_LookAtPosition.x);

    HumanPoseMask mask = FullHumanPoseMask();
    // Bit 54 stands for goal 1 and bit 5 for muscle 4. Clearing a bit does not preserve the
    // destination: the goal becomes the identity and the muscle 0, while their neighbours are
    // copied as before.
    MaskSet(mask, 54, false);
    MaskSet(mask, 5, false);
    HumanPoseCopyMasked(destination, source, mask);
    EXPECT_TRUE(NearXform(destination.m_GoalArray[1].m_X, xform(), 0));
    EXPECT_TRUE(NearXform(destination.m_GoalArray[0].m_X, source.m_GoalArray[0].m_X, 0));
    EXPECT_TRUE(NearXform(destination.m_GoalArray[3].m_X, source.m_GoalArray[3].m_X, 0));
    EXPECT_EQ(destination.m_DoFArray[4], 0.f);
    EXPECT_EQ(destination.m_DoFArray[5], source.m_DoFArray[5]);

    // Bits 59-63 set: not the full mask, same data.
    HumanPose viaFields = original, viaFull = original;
    HumanPoseMask high = FullHumanPoseMask();
    // Bits 27 to 31 of the second word are bits 59 to 63 of the mask.
    high.word[1] |= 0xF8000000u;
    HumanPoseCopyMasked(viaFields, source, high);
    HumanPoseCopyMasked(viaFull, source, FullHumanPoseMask());
    ExpectSamePose(viaFields, viaFull, 0);

    HumanPoseMask legs = FullHumanPoseMask();
    EXPECT_TRUE(MaskHasLegs(legs));
    // One missing leg muscle is enough for the mask to count as having no legs.
    MaskSet(legs, 34, false);
    EXPECT_FALSE(MaskHasLegs(legs));

    HumanPose mirrored = source;
    mirrored.m_GoalArray[0].m_X.t = float4(1, 2, 3, 0);
    const HumanPose start = mirrored;
    // Mirroring swaps left and right goals and hands and flips x. Muscles come in three kinds: 18
    // and 26 trade places, 1 changes sign where it is, and 12 stays. Doing it twice must restore
    // the pose, which catches a pair swapped in one direction only.
    HumanPoseMirror(mirrored);
    EXPECT_TRUE(Near4(mirrored.m_GoalArray[1].m_X.t, float4(-1, 2, 3, 0)));
    EXPECT_EQ(mirrored.m_DoFArray[18], start.m_DoFArray[26]);
    EXPECT_EQ(mirrored.m_DoFArray[1], -start.m_DoFArray[1]);
    EXPECT_EQ(mirrored.m_DoFArray[12], start.m_DoFArray[12]);
    EXPECT_EQ(mirrored.m_LeftHandPose.m_DoFArray[3], start.m_RightHandPose.m_DoFArray[3]);
    HumanPoseMirror(mirrored);
    ExpectSamePose(mirrored, start);

    HumanPose cleared = source;
    // Body and finger muscles go to zero, but the root is kept.
    HumanPoseClearMuscles(cleared);
    EXPECT_EQ(cleared.m_DoFArray[51], 0.f);
    EXPECT_EQ(cleared.m_RightHandPose.m_DoFArray[19], 0.f);
    EXPECT_TRUE(NearXform(cleared.m_RootX, source.m_RootX, 0));
}

TEST(PosarinHumanPose, Arithmetic)
{
    std::mt19937 random(11);
    const HumanPose p = HumanFixture::RandomPose(random, 1);
    const HumanPose r = HumanFixture::RandomPose(random, 1);

    // Sub then add with the reference first gives the pose back.
    HumanPose difference, back;
    ZeroInitPose(back);
    // The difference is taken relative to r, so r must come first when adding it back: rotations
    // do not commute, and the other order would give a different pose.
    HumanPoseSub(difference, p, r);
    HumanPoseAdd(back, r, difference);
    ExpectSamePose(back, p, 2e-5f);
    HumanPoseSub(difference, p, p);
    HumanPose zero;
    ZeroInitPose(zero);
    ExpectSamePose(difference, zero, 1e-6f);

    // Blend of one pose at 0.5: half the muscles, rotation halfway to the identity.
    HumanPose blended = p;
    const HumanPose* poses[] = {&p, &r};
    const float half[] = {0.5f};
    HumanPoseBlend(blended, poses, half, 1);
    EXPECT_FLOAT_EQ(blended.m_DoFArray[3], 0.5f * p.m_DoFArray[3]);
    EXPECT_TRUE(SameRotation(blended.m_RootX.q, quatWeight(p.m_RootX.q, 0.5f), 1e-3f) ||
        std::fabs(AngleDegrees(blended.m_RootX.q) - 0.5f * AngleDegrees(p.m_RootX.q)) < 0.5f);
    EXPECT_EQ(blended.m_LookAtPosition.x, p.m_LookAtPosition.x);
    // These weights add up to 1.3, so nothing is left for the identity, unlike the single weight
    // of 0.5 above. The expected rotation is then the normalized weighted sum.
    const float over[] = {0.7f, 0.6f};
    HumanPoseBlend(blended, poses, over, 2);
    float4 q = 0.7f * p.m_RootX.q;
    // A quaternion and its negative are the same rotation, so r is flipped onto the side of the
    // running sum when their dot product is negative. Without the flip the two could partly
    // cancel.
    q += (dot4(q, r.m_RootX.q) < 0 ? -0.6f : 0.6f) * r.m_RootX.q;
    EXPECT_TRUE(SameRotation(blended.m_RootX.q, quatNormalize(q)));

    HumanPose weighted;
    // Weight 0 gives the neutral pose: zero muscles and identity transforms.
    HumanPoseWeight(weighted, p, 0);
    EXPECT_EQ(weighted.m_DoFArray[7], 0.f);
    EXPECT_TRUE(NearXform(weighted.m_GoalArray[1].m_X, xform(), 1e-6f));

    // Masked blend: w <= 0 leaves every bit, w = 1 with the full mask copies all but weights and look-at.
    HumanPose target = r;
    HumanPoseBlendMasked(target, p, 0, FullHumanPoseMask());
    HumanPoseBlendMasked(target, p, -1, FullHumanPoseMask());
    EXPECT_EQ(std::memcmp(&target, &r, sizeof(HumanPose)), 0);
    HumanPoseBlendMasked(target, p, 1, FullHumanPoseMask());
    HumanPose expected = p;
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        expected.m_GoalArray[g].m_WeightT = r.m_GoalArray[g].m_WeightT;
        expected.m_GoalArray[g].m_WeightR = r.m_GoalArray[g].m_WeightR;
    }
    ExpectSamePose(target, expected, 0);
    target = r;
    // Bit 0 is the root. A masked blend leaves unselected fields as they were, whereas the masked
    // copy resets them.
    HumanPoseMask onlyRoot = {{1u, 0}};
    HumanPoseBlendMasked(target, p, 0.25f, onlyRoot);
    EXPECT_TRUE(NearXform(target.m_RootX, xformBlend(r.m_RootX, p.m_RootX, 0.25f), 0));
    EXPECT_EQ(target.m_DoFArray[0], r.m_DoFArray[0]);

    target = r;
    // The weight applies to the added pose: muscles add up to r + 0.5 p, while transforms
    // multiply, with the weighted one on the right.
    HumanPoseAddMasked(target, p, 0.5f, FullHumanPoseMask());
    EXPECT_FLOAT_EQ(target.m_DoFArray[9], r.m_DoFArray[9] + 0.5f * p.m_DoFArray[9]);
    EXPECT_TRUE(NearXform(target.m_RootX, xformMul(r.m_RootX, xformWeight(p.m_RootX, 0.5f)), 0));
}

TEST_F(HumanFixture, FoldingMissingBones)
{
    // Rebuilds the human with another choice of optional bones, so that some muscles have no bone
    // of their own to act on.
    Make({true, false, false, true});
    HumanPose pose;
    ZeroInitPose(pose);
    pose.m_DoFArray[6] = 0.5f;
    pose.m_DoFArray[9] = 0.25f;
    pose.m_DoFArray[34] = 1;
    pose.m_DoFArray[35] = 1;
    pose.m_DoFArray[44] = 1;
    // Muscle 6 moves to 9 at full strength, 0.25 + 0.5 = 0.75. The others arrive scaled down: 1
    // becomes 0.15 in muscle 36 and 0.28125 in 37 and 46. The source muscles end at 0, so folding
    // the same pose twice does not count them twice.
    HumanFoldMissingBones(test.human, pose);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[9], 0.75f);
    EXPECT_EQ(pose.m_DoFArray[6], 0.f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[36], 0.15f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[37], 0.28125f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[46], 0.28125f);
    EXPECT_EQ(pose.m_DoFArray[34], 0.f);
    EXPECT_EQ(pose.m_DoFArray[44], 0.f);
}

TEST_F(HumanFixture, WorldConversionPutsTheBodyFrameOnTheRoot)
{
    std::mt19937 random(3);
    for (int round = 0; round < 4; ++round)
    {
        HumanPose source = RandomPose(random, 0.8f);
        // Unit scale keeps the body frame comparable with the root.
        source.m_RootX.s = float4(1, 1, 1, 1);
        const xform avatar(float4(0.5f, -1, 2, 0), AxisAngle(0.2f, 1, 0.1f, 40), float4(1, 1, 1, 1));
        HumanPose world;
        ZeroInitPose(world);
        // The last round passes a pose for the optional third argument, where the others pass
        // null; the body must land on the root either way.
        HumanPoseToWorldSkeleton(test.human, source, round == 3 ? &source : nullptr, avatar, world, local, global);
        // Measured afresh from the finished global pose, so this tests the conversion's result and
        // not a value it kept.
        const xform body = HumanBodyX(test.human, global);
        EXPECT_TRUE(Near4(body.t, world.m_RootX.t, 2e-5f));
        EXPECT_EQ(world.m_DoFArray[20], source.m_DoFArray[20]);
        // Muscles read back from the skeleton.
        float4 muscles;
        SkeletonGetDoF(muscles, test.skeleton, local, Node(kLeftUpperLeg));
        // The three lanes hold the leg's muscles in reverse order: x is muscle 20, y is 19 and z
        // is 18.
        EXPECT_TRUE(Near4(xyz(muscles), float4(source.m_DoFArray[20], source.m_DoFArray[19], source.m_DoFArray[18], 0), 1e-4f));
    }

    // Scale 2 with a root at (0, 1, 0).
    test.human->m_Scale = 2;
    HumanPose source;
    ZeroInitPose(source);
    source.m_RootX.t = float4(0, 1, 0, 0);
    source.m_GoalArray[2].m_X.t = float4(1, 0, 0, 0);
    HumanPose world;
    ZeroInitPose(world);
    // Set before the conversion to show that it fills in goal transforms but leaves the weights in
    // the world pose alone.
    world.m_GoalArray[2].m_WeightT = 0.3f;
    HumanPoseToWorldSkeleton(test.human, source, nullptr, xform(), world, local, global);
    EXPECT_TRUE(Near4(world.m_RootX.t, float4(0, 2, 0, 0)));
    // The scale multiplies the goal's position, 1 x 2 = 2, and the root's height is not added: y
    // stays 0 although the root is at 2.
    EXPECT_TRUE(Near4(world.m_GoalArray[2].m_X.t, float4(2, 0, 0, 0)));
    EXPECT_EQ(world.m_GoalArray[2].m_WeightT, 0.3f);
    // Feet goals move back by the foot's length along their x axis.
    EXPECT_TRUE(Near4(world.m_GoalArray[0].m_X.t, float4(-0.1f, 0, 0, 0)));
}

TEST_F(HumanFixture, HandsOnlyWhenRigged)
{
    HumanPose pose;
    ZeroInitPose(pose);
    pose.m_LeftHandPose.m_DoFArray[4] = 0.6f;  // index finger, first phalanx
    HumanPoseToSkeleton(test.human, pose, local);
    // Node 25 is the finger joint that this muscle turns in the test skeleton.
    EXPECT_FALSE(SameRotation(local->m_X[25].q, quatIdentity()));
    // Puts the finger back first, as otherwise its rotation from the previous call would remain
    // and hide the effect of the flag.
    SkeletonPoseCopy(test.reference, local);
    test.human->m_HasLeftHand = false;
    HumanPoseToSkeleton(test.human, pose, local);
    EXPECT_TRUE(SameRotation(local->m_X[25].q, quatIdentity()));
}

TEST_F(HumanFixture, GoalPasses)
{
    HumanPose pose;
    ZeroInitPose(pose);
    // Left hand to a reachable point with full weight, right hand rotation only.
    const float4 goal = Global(kLeftUpperArm).t + float4(-0.3f, -0.2f, 0.25f, 0);
    pose.m_GoalArray[kLeftHandGoal].m_X.t = goal;
    pose.m_GoalArray[kLeftHandGoal].m_WeightT = 1;
    const float4 rightHandBefore = Global(kRightHand).t;
    const float4 wanted = AxisAngle(0, 1, 1, 50);
    pose.m_GoalArray[kRightHandGoal].m_X.q = wanted;
    // Only the rotation weight is set, so the hand has to turn in place and its position may not
    // change.
    pose.m_GoalArray[kRightHandGoal].m_WeightR = 1;
    const float4 leftFootBefore = Global(kLeftFoot).t;
    pose.m_GoalArray[kLeftFootGoal].m_X.t = float4(5, 5, 5, 0);
    // With weight 0 even a goal far out of reach must leave the foot exactly where it was.
    pose.m_GoalArray[kLeftFootGoal].m_WeightT = 0;
    HumanSolveIK(test.human, pose, local, global, scratch);
    EXPECT_TRUE(Near4(Global(kLeftHand).t, goal, 1e-4f));
    EXPECT_TRUE(SameRotation(Global(kRightHand).q, wanted, 1e-5f));
    EXPECT_TRUE(Near4(Global(kRightHand).t, rightHandBefore, 1e-5f));
    EXPECT_TRUE(Near4(Global(kLeftFoot).t, leftFootBefore, 0));

    // Out of reach with stretch: both segments lengthen at most by 1 + s.
    test.human->m_ArmStretch = 0.2f;
    // The solve above moved the arms, so both poses go back to the reference before lengths are
    // measured.
    SkeletonPoseCopy(test.reference, local);
    SkeletonPoseComputeGlobal(test.skeleton, local, global);
    ZeroInitPose(pose);
    // The goal lies at 0.55 x 1.5 = 0.825 from the shoulder, but a stretch of 0.2 allows only
    // 0.66. The segments therefore stop at 0.36 and 0.30, negative in x because the left arm
    // points that way.
    pose.m_GoalArray[kLeftHandGoal].m_X.t = Global(kLeftUpperArm).t + float4(-0.55f * 1.5f, 0, 0, 0);
    pose.m_GoalArray[kLeftHandGoal].m_WeightT = 1;
    HumanSolveIK(test.human, pose, local, global, scratch);
    EXPECT_NEAR(Local(kLeftLowerArm).t.x, -0.3f * 1.2f, 1e-5f);
    EXPECT_NEAR(Local(kLeftHand).t.x, -0.25f * 1.2f, 1e-5f);
}

TEST_F(HumanFixture, EndTwistMovesToTheMiddle)
{
    // The right arm has identity axes frames: a pure 60-degree twist about x moves to the forearm.
    Local(kRightHand).q = AxisAngle(1, 0, 0, 60);
    // The forearm gains what the hand loses, so the hand's total rotation stays at 60 degrees.
    LimbTransferEndTwist(test.human, local, scratch, kRightLowerArm, kRightHand);
    EXPECT_TRUE(SameRotation(Local(kRightLowerArm).q, AxisAngle(1, 0, 0, 60), 1e-5f));
    EXPECT_TRUE(SameRotation(Local(kRightHand).q, quatIdentity(), 1e-5f));
    // A pure bend about z stays on the end.
    SkeletonPoseCopy(test.reference, local);
    Local(kRightHand).q = AxisAngle(0, 0, 1, 40);
    LimbTransferEndTwist(test.human, local, scratch, kRightLowerArm, kRightHand);
    EXPECT_TRUE(SameRotation(Local(kRightLowerArm).q, quatIdentity(), 1e-5f));
    EXPECT_TRUE(SameRotation(Local(kRightHand).q, AxisAngle(0, 0, 1, 40), 1e-5f));
}

TEST_F(HumanFixture, TwistShares)
{
    struct Case { float share, arm, hand; };
    // The share is the part of its own twist that the forearm keeps; the rest goes to the hand.
    // With 30 and 60 degrees and a share of 0.25, the forearm keeps 7.5 and the hand gets 60 +
    // 22.5 = 82.5. The sum is 90 in each case.
    for (const Case& c : {Case{0.25f, 7.5f, 82.5f}, Case{0.5f, 15, 75}, Case{1, 30, 60}, Case{0, 0, 90}})
    {
        // Each case starts from the reference, since the solve rewrites both joints.
        SkeletonPoseCopy(test.reference, local);
        Local(kRightLowerArm).q = AxisAngle(1, 0, 0, 30);
        Local(kRightHand).q = AxisAngle(1, 0, 0, 60);
        LimbTwistSolve(test.human, local, scratch, kRightLowerArm, kRightHand, float4(c.share));
        EXPECT_TRUE(SameRotation(Local(kRightLowerArm).q, AxisAngle(1, 0, 0, c.arm), 1e-5f)) << c.share;
        EXPECT_TRUE(SameRotation(Local(kRightHand).q, AxisAngle(1, 0, 0, c.hand), 1e-5f)) << c.share;
    }
    // A pure bend is left as it was.
    SkeletonPoseCopy(test.reference, local);
    Local(kRightLowerArm).q = AxisAngle(0, 0, 1, 35);
    LimbTwistSolve(test.human, local, scratch, kRightLowerArm, kRightHand, float4(0.2f));
    EXPECT_TRUE(SameRotation(Local(kRightLowerArm).q, AxisAngle(0, 0, 1, 35), 1e-6f));

    // The whole pass keeps every child joint's global rotation.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(-0.6f, 0.6f);
    // Starts at 1, so the root node keeps its reference rotation.
    for (UInt32 i = 1; i < local->m_Count; ++i)
        local->m_X[i].q = quatNormalize(float4(value(random), value(random), value(random), 1));
    SkeletonPoseComputeGlobal(test.skeleton, local, global);
    SkeletonPose* before = CreateSkeletonPose(test.skeleton, allocator);
    // The copy is taken from the global pose, because the twist pass is meant to alter the local
    // rotations.
    SkeletonPoseCopy(global, before);
    HumanTwistSolve(test.human, local, scratch);
    SkeletonPoseComputeGlobal(test.skeleton, local, global);
    for (int bone : {kLeftHand, kRightHand, kLeftFoot, kRightFoot})
        EXPECT_TRUE(SameRotation(Global(bone).q, before->m_X[Node(bone)].q, 1e-5f)) << bone;
    // Has to happen before the fixture's teardown, which expects no live allocation.
    DestroySkeletonPose(before, allocator);
}

TEST(PosarinLookAt, ClampedTargets)
{
    struct Case { float clamp, offDegrees, expectedDegrees, tolerance; };
    // Clamp 0 leaves even 170 degrees alone, while 0.5 leaves angles up to 90 untouched. Beyond
    // that the result does not stay at a limit but falls back: 120 becomes 75 and 150 becomes 47,
    // so a target moving behind the head lets the gaze return to the front.
    const Case cases[] = {
        {0.5f, 90, 90, 0.01f}, {0.5f, 60, 60, 0.01f}, {0.5f, 120, 75, 0.5f}, {0.5f, 150, 47, 1},
        {1, 20, 19, 0.5f}, {1, 90, 45, 0.01f}, {1, 150, 27, 1}, {0, 170, 170, 0.01f},
    };
    const float4 head(0, 1.6f, 0, 0);
    const float4 look(0, 0, 1, 0);
    for (const Case& c : cases)
    {
        const float4 target = head + quatMulVec(AxisAngle(0, 1, 0, c.offDegrees), 5 * look);
        const float4 clamped = LookAtClampedTarget(head, look, target, c.clamp);
        // Only the direction is compared; the clamped target may lie at another distance.
        const float4 direction = normalize3(clamped - head);
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
        const float angle = std::acos(clamp(dot3(direction, look), -1.f, 1.f)) * 180 / 3.14159265f;
        EXPECT_NEAR(angle, c.expectedDegrees, c.tolerance) << c.clamp << " " << c.offDegrees;
    }
}

TEST_F(HumanFixture, LookAtTurnsTheBodyAndHead)
{
    HumanPose pose;
    ZeroInitPose(pose);
    SkeletonPose* before = CreateSkeletonPose(test.skeleton, allocator);
    SkeletonPoseCopy(local, before);
    // All weights are zero, so the solver must leave each local transform exactly as it was.
    HumanSolveIK(test.human, pose, local, global, scratch);
    for (UInt32 i = 0; i < local->m_Count; ++i)
        EXPECT_TRUE(NearXform(local->m_X[i], before->m_X[i], 0));
    DestroySkeletonPose(before, allocator);

    // c = 0, body weight 1: the head's look ray ends on the target.
    auto look = [this] {
        // The look direction is -y in the head's axes frame, which is the node's rotation followed
        // by its m_PostQ. The lambda reads the global pose on each call, so it gives the direction
        // before or after the solve.
        const float4 frame = quatMul(Global(kHead).q, SkeletonNodeAxes(test.skeleton, Node(kHead))->m_PostQ);
        return quatMulVec(frame, float4(0, -1, 0, 0));
    };
    const float4 target = Global(kHead).t + quatMulVec(AxisAngle(0, 1, 0.3f, 70), 3 * look());
    pose.m_LookAtPosition = target;
    // The x lane is the clamp, y the body weight and w the eye weight.
    pose.m_LookAtWeight = float4(0, 1, 0, 0);
    HumanSolveIK(test.human, pose, local, global, scratch);
    // Turning the spine also moves the head, so the ray is measured from the head's new position.
    // A dot product within 1e-4 of 1 allows about 0.8 degrees.
    EXPECT_NEAR(dot3(look(), normalize3(target - Global(kHead).t)), 1.f, 1e-4f);
    // The spine took part (half), the chest the rest.
    EXPECT_FALSE(SameRotation(Local(kSpine).q, quatIdentity(), 1e-3f));

    // Eyes: a target straight along an eye's +x leaves it unrotated.
    SkeletonPoseCopy(test.reference, local);
    SkeletonPoseComputeGlobal(test.skeleton, local, global);
    pose.m_LookAtPosition = Global(kLeftEye).t + quatMulVec(Global(kLeftEye).q, float4(4, 0, 0, 0));
    // The body weight is now 0, so the head stays still and the eye test is not disturbed by the
    // turn above.
    pose.m_LookAtWeight = float4(0, 0, 0, 1);
    HumanSolveIK(test.human, pose, local, global, scratch);
    EXPECT_TRUE(SameRotation(Local(kLeftEye).q, quatIdentity(), 1e-5f));
    // No reset is needed here: the previous solve left the eye unrotated. The target now lies off
    // the eye's x axis, so the eye has to turn.
    const float4 aside = Global(kLeftEye).t + float4(4, 1, 0.5f, 0);
    pose.m_LookAtPosition = aside;
    HumanSolveIK(test.human, pose, local, global, scratch);
    EXPECT_NEAR(dot3(quatMulVec(Global(kLeftEye).q, float4(1, 0, 0, 0)), normalize3(aside - Global(kLeftEye).t)), 1.f, 1e-5f);
}
