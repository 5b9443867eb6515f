/*
 * Checks the separate steps of an avatar's evaluation, mostly by writing their inputs straight
 * into a created host's memory, workspace and output and calling one step. Foot stabilisation,
 * foot speed and root accumulation are tried this way against numbers that can be worked out on
 * paper. The layer, pivot and transition tests run whole updates or frames instead and rebuild the
 * expected child rotation or root position from the clips. Since the steps share the host's
 * records, what one call leaves there is what the next one starts from, and the tests reset or
 * reuse it on purpose.
 */
#include "PosarinRigs.h"

#include <cmath>
#include <cstring>

using namespace posarin;
using namespace posarin_test;

namespace
{
// Takes the angle of the rotation that leads from a to b. The conjugate stands in for the inverse,
// which holds for unit quaternions.
float AngleBetween(const float4& a, const float4& b) { return AngleDegrees(quatMul(quatConj(a), b)); }
}

// The stored foot lies at the origin and the new goal one unit and 90 degrees away, so the
// distance and angle that remain after the call show directly how far the foot was allowed to go.
TEST(PosarinAvatarSteps, FootStabilisationLimitsTheGoalBySpeed)
{
    HumanRig rig;
    std::unique_ptr<TestHost> host = rig.Host();
    ASSERT_TRUE(host->Create());
    struct Case
    {
        float linear, angular;  // the foot's speeds
        float moved, turned;    // units and degrees towards the new goal
        bool stabilise, firstEval;
        float dt;
    };
    // The foot may cover speed times time but not pass the goal. Speed 0.5 for a time of 1 gives
    // 0.5 of the distance, and speed 2 stops at 1. An angular speed of 1 radian gives 57.2958
    // degrees, while 3 radians, about 172 degrees, stop at 90. A linear speed of 0.05 gives 0 and
    // not 0.05: so slow a foot is held where it is.
    const Case cases[] = {
        {0.5f, 0, 0.5f, 0, true, false, 1},
        {0.05f, 0, 0, 0, true, false, 1},
        {2.0f, 0, 1, 0, true, false, 1},
        {0, 0.785398f, 0, 45, true, false, 1},
        {0, 1.0f, 0, 57.2958f, true, false, 1},
        {0, 3.0f, 0, 90, true, false, 1},
        {0.5f, 1.0f, 1, 90, false, false, 1},  // not asked for
        {0.5f, 1.0f, 1, 90, true, true, 1},    // first evaluation: full weight, not limited
        {0.5f, 1.0f, 1, 90, true, false, 0},   // no time step: nothing to limit by, nothing NaN
    };
    for (const Case& c : cases)
    {
        host->memory->m_FirstEval = c.firstEval;
        host->input->m_StabilizeFeet = c.stabilise;
        host->input->m_DeltaTime = c.dt;
        host->memory->m_LeftFootX = xform();
        // Both avatar roots are the identity, so the stored foot and the new goal share one frame
        // and no root motion enters the distances.
        host->memory->m_AvatarX = host->output->m_NextAvatarX = xform();
        // The left foot's linear and angular speed are in x and y; the pivot test below reads the
        // right foot's linear speed from z.
        host->output->m_FeetSpeed = float4(c.linear, c.angular, 0, 0);
        HumanGoal& goal = host->workspace->m_GoalPose.m_GoalArray[kLeftFootGoal];
        goal.m_X = xform(float4(1, 0, 0, 0), AxisAngle(0, 1, 0, 90), float4(1, 1, 1, 1));
        // Starts from 0 so that the checks after the call prove that the weights are raised to 1,
        // also in the cases where nothing is limited.
        goal.m_WeightT = goal.m_WeightR = 0;
        StabilizeFoot(1, host->Avatar(), host->input, host->memory, host->output, host->workspace);
        EXPECT_EQ(goal.m_WeightT, 1.f);
        EXPECT_EQ(goal.m_WeightR, 1.f);
        EXPECT_NEAR(goal.m_X.t.x, c.moved, 1e-5f) << c.linear << " " << c.dt;
        EXPECT_NEAR(AngleBetween(float4(0, 0, 0, 1), goal.m_X.q), c.turned, 1e-3f) << c.angular << " " << c.dt;
    }
    // A goal on the stored foot stays put; the right foot is goal 1 against the right stored foot.
    host->input->m_DeltaTime = 1;
    host->memory->m_FirstEval = false;
    host->input->m_StabilizeFeet = true;
    host->output->m_FeetSpeed = float4();
    host->memory->m_RightFootX.t = float4(0.2f, 0, 0, 0);
    HumanGoal& right = host->workspace->m_GoalPose.m_GoalArray[kRightFootGoal];
    right.m_X = host->memory->m_RightFootX;
    StabilizeFoot(0, host->Avatar(), host->input, host->memory, host->output, host->workspace);
    EXPECT_TRUE(NearXform(right.m_X, host->memory->m_RightFootX, 0));
    // One unit beyond the stored foot at 0.2. With both speeds 0 the foot may not cover any of it,
    // so the goal has to come back to 0.2.
    right.m_X.t = float4(1.2f, 0, 0, 0);
    StabilizeFoot(0, host->Avatar(), host->input, host->memory, host->output, host->workspace);
    EXPECT_NEAR(right.m_X.t.x, 0.2f, 1e-6f) << "a still foot stays on the stored foot";
}

// The time argument is 1, so the speeds equal the distance and the angle of one step. In the last
// case a quarter turn about y carries a foot from (1, 0, 0) to (0, 0, -1). The straight line
// between them is the square root of 2, 1.4142, and not the arc of 1.5708; the angular speed is
// the turn itself.
TEST(PosarinAvatarSteps, FeetSpeedExamples)
{
    struct Case
    {
        xform delta, goal, foot;
        float linear, angular;
    };
    const xform identity;
    const xform alongX(float4(1, 0, 0, 0), quatIdentity(), float4(1, 1, 1, 1));
    const xform turn(float4(), AxisAngle(0, 1, 0, 90), float4(1, 1, 1, 1));
    const xform offset(float4(1, 0, 0, 0), quatIdentity(), float4(1, 1, 1, 1));
    const Case cases[] = {
        {alongX, identity, identity, 1, 0},
        {turn, identity, identity, 0, 1.5708f},
        {turn, offset, offset, 1.4142f, 1.5708f},
    };
    for (const Case& c : cases)
    {
        // Begins at -1, which no case expects, so an output that was never written fails the
        // comparison.
        float linear = -1, angular = -1;
        FootSpeed(c.delta, c.goal, c.foot, 1, linear, angular);
        EXPECT_NEAR(linear, c.linear, 1e-4f);
        EXPECT_NEAR(angular, c.angular, 1e-4f);
    }
}

TEST(PosarinAvatarSteps, RootAccumulation)
{
    // Human: the delta's translation scaled by the human's scale.
    HumanRig human;
    human.test.human->m_Scale = 2;
    std::unique_ptr<TestHost> h = human.Host();
    ASSERT_TRUE(h->Create());
    h->workspace->m_DeltaX = xform(float4(1, 0, 0.5f, 0), AxisAngle(0, 1, 0, 90), float4(1, 1, 1, 1));
    EvaluateAvatarRoot(h->Avatar(), h->input, h->workspace, h->memory, h->output);
    EXPECT_TRUE(NearXform(h->memory->m_AvatarX, xform(float4(2, 0, 1, 0), AxisAngle(0, 1, 0, 90), float4(1, 1, 1, 1))));
    // The same delta is still in the workspace and is applied again, now from a root turned by 90
    // degrees. The scaled step (2, 0, 1) becomes (1, 0, -2) in that frame, and added to (2, 0, 1)
    // it gives (3, 0, -1).
    EvaluateAvatarRoot(h->Avatar(), h->input, h->workspace, h->memory, h->output);
    EXPECT_TRUE(Near4(h->memory->m_AvatarX.t, float4(3, 0, -1, 0), 1e-5f)) << "the second step in the turned frame";

    // A root-motion node: unscaled; an identity delta changes nothing.
    GenericRig generic;
    std::unique_ptr<TestHost> g = generic.Host();
    ASSERT_TRUE(g->Create());
    g->workspace->m_DeltaX.t = float4(0, 0, 0.25f, 0);
    EvaluateAvatarRoot(g->Avatar(), g->input, g->workspace, g->memory, g->output);
    g->workspace->m_DeltaX = xform();
    EvaluateAvatarRoot(g->Avatar(), g->input, g->workspace, g->memory, g->output);
    EXPECT_TRUE(NearXform(g->memory->m_AvatarX, xform(float4(0, 0, 0.25f, 0), quatIdentity(), float4(1, 1, 1, 1)), 0));

    // No root-motion node: the animated root, else the default root on the first evaluation, else
    // nothing.
    generic.avatar->m_RootMotionBoneIndex = -1;
    const_cast<SkeletonPose*>(generic.avatar->m_DefaultPose.Get())->m_X[0].t = float4(0, 0, 9, 0);
    std::unique_ptr<TestHost> n = generic.Host();
    ASSERT_TRUE(n->Create());
    // A delta that must be ignored here: without a root-motion node the root comes from the pose,
    // so a 5 in x would reveal that the wrong source was used.
    n->workspace->m_DeltaX.t = float4(5, 0, 0, 0);
    n->workspace->m_SkeletonPose->m_X[0].t = float4(0, 3, 0, 0);
    // Sets one of the translation bits 0x7000. That is enough for the root to count as animated,
    // and its whole translation is then taken, including the 3 in y.
    n->output->m_NodeFlags[0] = 0x1000;
    EvaluateAvatarRoot(n->Avatar(), n->input, n->workspace, n->memory, n->output);
    EXPECT_TRUE(Near4(n->memory->m_AvatarX.t, float4(0, 3, 0, 0), 0));
    // This bit lies above the translation and rotation bits, so the root counts as not animated.
    // m_FirstEval is still set from Create, which selects the default root with its 9 in z.
    n->output->m_NodeFlags[0] = 0x1000000;
    EvaluateAvatarRoot(n->Avatar(), n->input, n->workspace, n->memory, n->output);
    EXPECT_TRUE(Near4(n->memory->m_AvatarX.t, float4(0, 0, 9, 0), 0));
    n->memory->m_FirstEval = false;
    n->memory->m_AvatarX.t = float4(1, 1, 1, 0);
    EvaluateAvatarRoot(n->Avatar(), n->input, n->workspace, n->memory, n->output);
    EXPECT_TRUE(Near4(n->memory->m_AvatarX.t, float4(1, 1, 1, 0), 0));
}

// Both layers use one state machine, the second through motion set 1. A synchronised layer that
// affects the timing contributes its weight, 0.4 in the first case; one that does not contributes
// 0 even at weight 1. The first set keeps a timing weight of 1 in both cases.
TEST(PosarinAvatarSteps, TimingWeightsOfSynchronisedLayersAndFeetIK)
{
    GenericRig rig;
    StateSpec state;
    const BlendTreeConstant* tree = BuildBlendTree(rig.block, {Leaf(0, 1)}, nullptr);
    state.trees = {tree};
    state.treePerSet = {0, 0};
    state.clipsPerSet = {{0}, {0}};
    state.firstSlotPerSet = {0, 0};
    state.flag = true;
    const StateMachineConstant* machine = BuildStateMachine(rig.block, {state}, {}, 0, 2);
    struct Case
    {
        bool affects;
        float weight, expected;
    };
    for (const Case& c : {Case{true, 0.4f, 0.4f}, Case{false, 1.0f, 0}})
    {
        LayerSpec first;
        LayerSpec synced;
        synced.motionSet = 1;
        synced.weight = c.weight;
        synced.syncedTiming = c.affects;
        ControllerConstant* controller = BuildController(rig.block, {first, synced}, {machine}, {{kRigParameterX, 0, kFloatType, 0}});
        std::vector<std::vector<HostClip>> clips(2, std::vector<HostClip>(1, rig.clips[0][0]));
        TestHost host(rig.block, rig.avatar, controller, clips);
        ASSERT_TRUE(host.Create());
        host.input->m_DeltaTime = 0.1f;
        EvaluateControllerBegin(host.Avatar(), host.input, host.workspace, host.memory, host.output, controller);
        const float* weights = host.output->m_ControllerWorkspace->m_MotionSetTimingWeights;
        EXPECT_EQ(weights[0], 1.f);
        EXPECT_EQ(weights[1], c.expected);
        EXPECT_TRUE(host.output->m_FeetIK) << "the state asks for feet IK";
        // Without a controller nothing happens: the weights keep their values.
        host.output->m_ControllerWorkspace->m_MotionSetTimingWeights[1] = 0.77f;
        EvaluateControllerBegin(host.Avatar(), host.input, host.workspace, host.memory, host.output, nullptr);
        EXPECT_EQ(weights[1], 0.77f);
        EXPECT_TRUE(host.output->m_FeetIK);
        // The first EvaluateControllerBegin has already moved the state time on by 0.1 without
        // moving the root, so this frame adds 0.1 and not 0.2. Both layers play the same clip, so
        // the result is the same at either layer weight.
        host.Frame(0.1f);  // both layers through the clips step
        EXPECT_NEAR(host.memory->m_AvatarX.t.z, 0.1f, 1e-4f) << "from state time 0.1 to 0.2";
    }
}

TEST(PosarinLayerBlending, WeightsModesAndMasks)
{
    // Layer 0 plays clip a; layer 1 plays clip b as override or additive at a weight, optionally
    // masked off the child.
    GenericRig rig;
    // Builds a machine with one state that plays a single clip. The slot is 0 for either clip,
    // because slots count within a layer and each layer below has just one clip in its list.
    auto machineOf = [&](UInt32 leaf) {
        StateSpec state;
        state.trees = {BuildBlendTree(rig.block, {Leaf(static_cast<SInt32>(leaf), 1)}, nullptr)};
        state.treePerSet = {0};
        state.clipsPerSet = {{leaf}};
        state.firstSlotPerSet = {0};
        return BuildStateMachine(rig.block, {state}, {}, 0, 1);
    };
    const StateMachineConstant* a = machineOf(0);
    const StateMachineConstant* b = machineOf(1);
    struct Case
    {
        const char* name;
        float baseWeight, weight;
        SInt32 mode;
        bool maskChild;
    };
    const Case cases[] = {
        {"base alone at weight 0", 0, 0, kLayerBlendingOverride, false},
        {"override at 0", 1, 0, kLayerBlendingOverride, false},
        {"override at 1", 1, 1, kLayerBlendingOverride, false},
        {"override at 0.5", 1, 0.5f, kLayerBlendingOverride, false},
        {"additive at 1", 1, 1, kLayerBlendingAdditive, false},
        {"override masked off the child", 1, 1, kLayerBlendingOverride, true},
    };
    const float t = 0.5f;
    const float4 qa = GenericRig::ChildRotation(0, t);
    const float4 qb = GenericRig::ChildRotation(1, t);
    for (const Case& c : cases)
    {
        LayerSpec base;
        base.weight = c.baseWeight;
        LayerSpec second;
        second.machine = 1;
        second.weight = c.weight;
        second.mode = c.mode;
        if (c.maskChild)
        {
            second.hasSkeletonMask = true;
            // Nodes 100 and 101 keep the second layer and node 102, the child whose rotation is
            // checked, is masked off.
            second.skeletonMask = {{100, 1}, {101, 1}, {102, 0}};
        }
        ControllerConstant* controller = BuildController(rig.block, {base, second}, {a, b}, {{kRigParameterX, 0, kFloatType, 0}});
        std::vector<std::vector<HostClip>> clips = {{rig.clips[0][0]}, {rig.clips[0][1]}};
        TestHost host(rig.block, rig.avatar, controller, clips);
        ASSERT_TRUE(host.Create()) << c.name;
        EXPECT_EQ(host.controllerMemory->m_LayerSkeletonMask[1].IsNull(), !c.maskChild);
        for (int frame = 0; frame < 30; ++frame)
            host.Frame(1.f / 60);
        const float4 child = host.workspace->m_SkeletonPose->m_X[2].q;
        // Stays at clip a when the second layer has weight 0 or is masked off. The first case
        // expects the same although the base weight is 0 too: the base layer is applied in full
        // whatever its weight.
        float4 expected = qa;
        if (c.weight > 0 && !c.maskChild)
        {
            if (c.mode == kLayerBlendingAdditive)
                expected = quatMul(qa, qb);  // b relative to its start (the identity)
            else
                expected = quatLerp(qa, qb, c.weight);
        }
        EXPECT_TRUE(SameRotation(child, expected, 2e-3f)) << c.name;
        EXPECT_EQ(host.output->m_NodeFlags[2] & kNodeWrittenBits, 0xf0000u) << c.name;
        // Both layers move the root by 1 per second; an override at full weight replaces it.
        const float z = c.weight > 0 && c.mode == kLayerBlendingAdditive ? 1.0f : 0.5f;
        // Thirty frames of 1/60 are half a second, so one clip moves the root by 0.5. An additive
        // layer at weight 1 adds its own 0.5 and gives 1. An override at 0.5 mixes two equal
        // motions and stays at 0.5.
        EXPECT_NEAR(host.memory->m_AvatarX.t.z, z, 2e-3f) << c.name;
        // A clip that does not animate a channel leaves it at the default pose.
        EXPECT_TRUE(Near4(host.workspace->m_SkeletonPose->m_X[2].t, float4(0, 0.5f, 0, 0), 0)) << c.name;
    }
}

TEST(PosarinLayerEvaluation, NoClipGivesTheDefaultPose)
{
    GenericRig rig;
    // The entries stay in the list and only lose their clip. Removing one would change the leaf
    // count, and Create refuses a count that does not fit the controller.
    rig.clips[0][0].clip = nullptr;
    rig.clips[0][1].clip = nullptr;
    std::unique_ptr<TestHost> host = rig.Host();
    ASSERT_TRUE(host->Create());
    host->Frame(1.f / 60);
    const SkeletonPose* pose = host->workspace->m_SkeletonPose;
    const SkeletonPose* fallback = rig.avatar->m_DefaultPose.Get();
    for (UInt32 i = 0; i < pose->m_Count; ++i)
    {
        EXPECT_TRUE(NearXform(pose->m_X[i], fallback->m_X[i], 0)) << i;
        EXPECT_EQ(host->output->m_NodeFlags[i] & kNodeWrittenBits, 0u) << i;
    }
    EXPECT_TRUE(NearXform(host->memory->m_AvatarX, xform(), 0));
    EXPECT_TRUE(host->written.empty());
}

// Two equal hosts get the same updates and differ only in the stored pivot, so a difference
// between their deltas can come from the pivot correction alone.
TEST(PosarinLayerBlending, FeetPivot)
{
    HumanRig rig;
    std::unique_ptr<TestHost> a = rig.Host();
    std::unique_ptr<TestHost> b = rig.Host();
    ASSERT_TRUE(a->Create());
    ASSERT_TRUE(b->Create());
    // First evaluation: no correction, whatever the stored pivot; a pivot weight from the speeds.
    b->memory->m_Pivot = float4(4, 2, 4, 0);
    a->input->m_DeltaTime = b->input->m_DeltaTime = 1.f / 60;
    a->Update();
    b->Update();
    EXPECT_EQ(std::memcmp(&a->workspace->m_DeltaX, &b->workspace->m_DeltaX, sizeof(xform)), 0);
    EXPECT_EQ(a->memory->m_PivotWeight, b->memory->m_PivotWeight);
    const float speedA = a->output->m_FeetSpeed.x, speedB = a->output->m_FeetSpeed.z;
    // The weight runs from the left foot at 0 to the right foot at 1 and leans towards the slower
    // one. With the left foot at speed 1 and the right at rest it is 1.25 / 1.5, about 0.83, which
    // puts the pivot near the right foot. With both at rest it is 0.25 / 0.5, the 0.5 expected at
    // the end of this test.
    EXPECT_NEAR(a->memory->m_PivotWeight, clamp((speedA + 0.25f) / (speedA + speedB + 0.5f), 0, 1), 1e-6f);
    const float4 goalLeft = a->workspace->m_GoalPose.m_GoalArray[0].m_X.t;
    const float4 goalRight = a->workspace->m_GoalPose.m_GoalArray[1].m_X.t;
    EXPECT_TRUE(Near4(a->memory->m_Pivot, xyz(goalLeft + a->memory->m_PivotWeight * (goalRight - goalLeft)), 1e-5f));
    for (TestHost* host : {a.get(), b.get()})
    {
        host->ApplyRootMotion();
        host->Write();
    }

    // Later: a pivot moved by (0.1, 3, 0) moves the delta by 0.1 along the delta's x; the vertical
    // part is ignored.
    b->memory->m_Pivot = a->memory->m_Pivot + float4(0.1f, 3, 0, 0);
    a->input->m_DeltaTime = b->input->m_DeltaTime = 1.f / 60;
    a->Update();
    b->Update();
    const float4 expected = quatMulVec(a->workspace->m_DeltaX.q, float4(0.1f, 0, 0, 0));
    EXPECT_TRUE(Near4(b->workspace->m_DeltaX.t - a->workspace->m_DeltaX.t, expected, 1e-5f));

    // Without a time step the feet have no speed: the pivot weight is 0.5.
    a->Frame(0);
    EXPECT_EQ(a->memory->m_PivotWeight, 0.5f);
}

TEST(PosarinAvatarSteps, EndMarksHumanNodesAndKeepsOthers)
{
    HumanRig rig;
    // An avatar with an extra node beyond the human: a prop under the hips.
    std::vector<SInt32> parents;
    std::vector<xform> pose;
    for (UInt32 i = 0; i < rig.test.skeleton->m_Count; ++i)
    {
        parents.push_back(rig.test.skeleton->m_Node[i].m_ParentId);
        pose.push_back(rig.test.reference->m_X[i]);
    }
    parents.push_back(1);
    pose.push_back(xform(float4(0.3f, 0, 0, 0), quatIdentity(), float4(1, 1, 1, 1)));
    Skeleton* skeleton = BuildSkeleton(rig.block, parents);
    // The human's nodes keep their places in the larger skeleton, so the index list simply counts
    // up from 0. The prop is left out of it and gets the next index, the human skeleton's node
    // count.
    std::vector<SInt32> index;
    for (UInt32 i = 0; i < rig.test.skeleton->m_Count; ++i)
        index.push_back(static_cast<SInt32>(i));
    rig.avatar = BuildAvatar(rig.block, skeleton, BuildSkeletonPose(rig.block, pose), rig.test.human, index, -1);
    std::unique_ptr<TestHost> host = rig.Host();
    ASSERT_TRUE(host->Create());
    host->Frame(1.f / 60);
    const UInt32 prop = rig.test.skeleton->m_Count;
    EXPECT_EQ(host->output->m_NodeFlags[prop] & kNodeWrittenBits, 0u);
    EXPECT_TRUE(NearXform(host->workspace->m_SkeletonPose->m_X[prop], pose.back(), 0));
    EXPECT_EQ(host->output->m_NodeFlags[0] & 0xf7000u, 0xf7000u) << "the hips' ancestors";
    EXPECT_EQ(host->output->m_NodeFlags[1] & 0xf7000u, 0xf7000u);
    EXPECT_EQ(host->output->m_NodeFlags[20] & 0xf7000u, 0xf7000u);
    // The avatar root carries the accumulated root.
    EXPECT_TRUE(NearXform(host->workspace->m_SkeletonPose->m_X[0], xformMul(host->memory->m_AvatarX, rig.test.reference->m_X[0]), 1e-5f));
}

TEST(PosarinLayerEvaluation, InterruptedTransitionFadesFromItsFrozenResult)
{
    // A passes to B at exit time 0.5; a raised flag interrupts that with A's higher-priority
    // transition to C.
    GenericRig rig;
    const UInt32 kGo = 0x6001;
    std::vector<StateSpec> states(3);
    for (UInt32 s = 0; s < 3; ++s)
    {
        states[s].trees = {BuildBlendTree(rig.block, {Leaf(static_cast<SInt32>(s), 1)}, nullptr)};
        states[s].treePerSet = {0};
        states[s].clipsPerSet = {{s}};
        states[s].firstSlotPerSet = {s};
    }
    TransitionSpec toC;
    toC.conditions = {ConditionSpec{kConditionIf, kGo}};
    toC.destination = 2;
    toC.duration = 0.5f;
    TransitionSpec toB;
    toB.conditions = {ConditionSpec{kConditionExitTime, 0, 0, 0.5f}};
    toB.destination = 1;
    toB.duration = 0.5f;
    // The order is the priority: the transition to C comes first, which is what lets it interrupt
    // the one to B.
    states[0].transitions = {toC, toB};
    const StateMachineConstant* machine = BuildStateMachine(rig.block, states, {}, 0, 1);
    ControllerConstant* controller = BuildController(rig.block, {LayerSpec{}}, {machine}, {{kGo, 0, kBoolType, 0}});
    std::vector<std::vector<HostClip>> clips(1, std::vector<HostClip>(3));
    for (int c = 0; c < 3; ++c)
        rig.MakeClip(c, clips[0][c]);
    TestHost host(rig.block, rig.avatar, controller, clips);
    ASSERT_TRUE(host.Create());
    const StateMachineMemory* memory = host.controllerMemory->m_StateMachineMemory[0].Get();
    const StateMachineOutput* out = host.output->m_ControllerWorkspace->m_StateMachineOutput[0];
    auto child = [&] { return host.workspace->m_SkeletonPose->m_X[2].q; };
    const float dt = 1.f / 60;
    while (!memory->m_InTransition)
        host.Frame(dt);
    // Lets the blend from A to B get under way, so that the interrupted pose is a mixture and not
    // just A's own pose.
    for (int i = 0; i < 6; ++i)
        host.Frame(dt);
    ASSERT_EQ(memory->m_NextStateIndex, 1u);
    float4 previous = child();
    host.controllerMemory->m_Values->m_BoolValues[0] = 1;
    int interrupted = 0;
    for (int i = 0; i < 40 && memory->m_InTransition; ++i)
    {
        host.Frame(dt);
        if (!memory->m_InInterruptedTransition)
            break;
        ++interrupted;
        EXPECT_EQ(memory->m_NextStateIndex, 2u);
        const float b = out->m_BlendFactor;
        const float t = out->m_Right.m_StateNormalizedTime;
        const float4 destination = GenericRig::ChildRotation(2, t - std::floor(t));
        // The source is the child's result of the frame before, which is updated at the end of
        // each pass, and not the pose at the moment of interruption. Weights therefore compound:
        // with blends of 0.1 and then 0.2, the interrupted pose is left with 0.9 * 0.8, or 0.72,
        // before normalising.
        const float4 expected = quatNormalize((1 - b) * previous + b * quatAlign(previous, destination));
        EXPECT_TRUE(SameRotation(child(), expected, 2e-3f)) << "frame " << i << " blend " << b;
        previous = child();
    }
    // The loop may leave early, so this makes sure that more than five frames of the fade were
    // really compared.
    EXPECT_GT(interrupted, 5);
}
