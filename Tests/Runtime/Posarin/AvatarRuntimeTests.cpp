/*
 * Drives whole avatars through a test host and checks what Create sets up, what a frame writes and
 * what is given back at the end. A rig supplies the constants, its host builds input, memory,
 * workspace and output from them, and the tests read those records once Create has succeeded. The
 * first tests look at the records themselves: sizes, initial values, failing allocations and
 * refused constants. The later ones step frames and compare the result with values worked out in
 * the test, with a relocated twin or with a serial twin. Rigs and allocators are declared before
 * the hosts that use them, so they outlive them.
 */
#include "PosarinRigs.h"
#include "Runtime/Posarin/HumanSkeleton.h"

#include <cmath>
#include <cstring>
#include <thread>

using namespace posarin;
using namespace posarin_test;

namespace
{
// Compares the counts first, so that memcmp cannot read past the shorter pose, and then the raw
// bytes. This is stricter than comparing floats: 0 and -0 are equal as numbers but differ here.
bool SameBits(const SkeletonPose* a, const SkeletonPose* b)
{
    return a->m_Count == b->m_Count && std::memcmp(a->m_X.Get(), b->m_X.Get(), sizeof(xform) * a->m_Count) == 0;
}

bool Finite(const xform& x)
{
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(x.t[i]) || !std::isfinite(x.q[i]) || !std::isfinite(x.s[i]))
            return false;
    return true;
}
}

TEST(PosarinAvatarRecords, SizesAndInitialValues)
{
    HumanRig human;
    RecordingAllocator allocator(1 << 24);
    {
        std::unique_ptr<TestHost> host = human.Host(&allocator);
        ASSERT_TRUE(host->Create());
        EXPECT_EQ(host->clipTable->m_LayerCount, 3u);
        EXPECT_EQ(host->clipTable->m_LeafCount[0], 5u);
        EXPECT_EQ(host->clipTable->m_LeafCount[1], 1u);
        EXPECT_EQ(host->clipTable->m_Layers[0][3].m_ClipInstanceID, 8003);
        const ControllerWorkspace* cw = host->output->m_ControllerWorkspace;
        // Taken from the first tree of the first state, so both capacity checks rely on no other
        // tree of this controller having more leaves. The expected capacity is twice that count,
        // for example 2 for the one-leaf trees of the generic rig.
        const UInt32 most = GetBlendTreeMaxLeafCount(
            human.controller->m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0].Get());
        EXPECT_EQ(cw->m_LeafCapacity, 2 * most);
        EXPECT_EQ(cw->m_BlendingWorkspace->m_SlotCount, 2 * most);
        EXPECT_NE(host->output->m_HumanSkeletonPoseB, nullptr);
        EXPECT_EQ(host->output->m_HumanSkeletonPose->m_Count, human.test.skeleton->m_Count);

        const AvatarInput& in = *host->input;
        EXPECT_EQ(in.m_DeltaTime, 0.f);
        EXPECT_EQ(in.m_TargetIndex, -1);
        EXPECT_EQ(in.m_TargetTime, 1.f);
        EXPECT_EQ(in.m_FeetPivotWeight, 1.f);
        EXPECT_FALSE(in.m_StabilizeFeet || in.m_ForceStateTime || in.m_IKOnCurrentPose);
        EXPECT_TRUE(host->memory->m_FirstEval);
        EXPECT_EQ(host->memory->m_PivotWeight, 0.5f);
        EXPECT_TRUE(NearXform(host->memory->m_AvatarX, xform(), 0));

        const ControllerMemory& cm = *host->memory->m_ControllerMemory.Get();
        EXPECT_EQ(&cm, host->controllerMemory);
        EXPECT_EQ(cm.m_HumanLayerCount, 3u);
        EXPECT_EQ(cm.m_StateMachineCount, 3u);
        EXPECT_EQ(cm.m_LayerWeights[1], 0.8f);
        EXPECT_EQ(cm.m_LayerWeights[2], 0.5f);
        EXPECT_EQ(cm.m_Values->m_FloatValues[1], 0.6f);
        EXPECT_EQ(cm.m_AdditionalCount, 2u);
        EXPECT_EQ(cm.m_IsAdditionalArray[0], 0);
        // Index 2 is the last of the three layers and value index 1 the last of the two additional
        // values, so an initialisation that stopped short of either end would show up here.
        const BlendingState& state = cm.m_InteruptedTransitionsBlendingStateArray[2];
        EXPECT_EQ(state.m_SkeletonPoseMaskCount, human.test.skeleton->m_Count);
        EXPECT_EQ(state.m_SkeletonPose->m_Count, human.test.skeleton->m_Count);
        EXPECT_TRUE(NearXform(state.m_DX, xform(), 0));
        EXPECT_EQ(state.m_AdditionalValueIndexArray[1], -1);
        // Only the additive layer's clip memory keeps start poses.
        EXPECT_EQ(host->clipMemoryTable->m_Layers[0][0]->m_StartPose, nullptr);
        EXPECT_EQ(host->clipMemoryTable->m_Layers[0][0]->m_StartSkeletonPose, nullptr);
        EXPECT_NE(host->clipMemoryTable->m_Layers[2][0]->m_StartPose, nullptr);
        EXPECT_NE(host->clipMemoryTable->m_Layers[2][0]->m_StartSkeletonPose, nullptr);
        for (const RecordingAllocator::Hook& hook : allocator.hooks)
            ASSERT_EQ(hook.typeName, "unknow");
    }
    EXPECT_TRUE(allocator.live.empty()) << "every block freed in the host's order";

    // A generic avatar: no human poses; one-leaf trees: capacity 2.
    GenericRig generic;
    {
        std::unique_ptr<TestHost> host = generic.Host(&allocator);
        ASSERT_TRUE(host->Create());
        EXPECT_EQ(host->output->m_HumanSkeletonPose, nullptr);
        EXPECT_EQ(host->output->m_HumanSkeletonPoseA, nullptr);
        EXPECT_EQ(host->output->m_ControllerWorkspace->m_LeafCapacity, 2u);
        EXPECT_EQ(host->clipTable->m_LeafCount[0], 2u);
    }
    EXPECT_TRUE(allocator.live.empty());

    // A controller of no layers and no state machines: empty tables and per-layer arrays.
    ConstantBlock& block = generic.block;
    ControllerConstant* empty = BuildController(block, {}, {}, {});
    TestHost host(block, generic.avatar, empty, {}, &allocator);
    ASSERT_TRUE(host.Create());
    EXPECT_EQ(host.clipTable->m_LayerCount, 0u);
    EXPECT_EQ(host.clipTable->m_Layers, nullptr);
    EXPECT_TRUE(host.controllerMemory->m_LayerWeights.IsNull());
    EXPECT_TRUE(host.controllerMemory->m_InteruptedTransitionsBlendingStateArray.IsNull());
    EXPECT_TRUE(host.controllerMemory->m_StateMachineMemory.IsNull());
    // With no tree to measure, the capacity is still 2, the same as for one-leaf trees.
    EXPECT_EQ(host.output->m_ControllerWorkspace->m_LeafCapacity, 2u);
    host.Frame(1.f / 60);
    // This host is still in scope at the check below, so its records are released by hand. The
    // destructor later runs on a host that has already been cleared.
    host.Clear();
    EXPECT_TRUE(allocator.live.empty());
}

// Creates a host once to count its allocations, then once more for each index in that count with
// the allocation there made to fail. With a total of 60, failAt runs from 0 to 59, which covers
// the first and the last allocation. The lower bound on the total keeps the loop from passing
// without having tried anything.
TEST(PosarinAvatarRecords, EveryFailedAllocationUnbindsCleanly)
{
    HumanRig human;
    GenericRig generic;
    for (int rig = 0; rig < 2; ++rig)
    {
        int total = 0;
        {
            RecordingAllocator allocator(1 << 24);
            std::unique_ptr<TestHost> host = rig == 0 ? human.Host(&allocator) : generic.Host(&allocator);
            ASSERT_TRUE(host->Create());
            total = allocator.allocations;
        }
        ASSERT_GT(total, 50);
        for (int failAt = 0; failAt < total; ++failAt)
        {
            RecordingAllocator allocator(1 << 24);
            allocator.FailAfter(failAt);
            std::unique_ptr<TestHost> host = rig == 0 ? human.Host(&allocator) : generic.Host(&allocator);
            ASSERT_FALSE(host->Create()) << failAt;
            EXPECT_EQ(host->input, nullptr);
            EXPECT_EQ(host->memory, nullptr);
            // The host is still alive at this point, so the partly made records must have been
            // given back by the failed Create itself and not by the destructor.
            EXPECT_TRUE(allocator.live.empty()) << "leak when allocation " << failAt << " of " << total << " fails";
        }
    }
    // An in-place buffer too small for the records.
    alignas(64) static UInt8 buffer[4096];
    memory::InPlaceAllocator small(buffer, sizeof(buffer));
    std::unique_ptr<TestHost> host = human.Host(&small);
    EXPECT_FALSE(host->Create());
}

// Breaks one constant per case and expects Create to refuse the rig, leave input and memory null
// and log a message. The untouched rig at the end is the control: it shows that the refusals come
// from the broken values.
TEST(PosarinAvatarRecords, HostileConstantsAreRefusedBeforeAnyRecord)
{
    struct Case
    {
        const char* name;
        std::function<void(GenericRig&)> spoil;
    };
    const Case cases[] = {
        {"root-motion node", [](GenericRig& r) { r.avatar->m_RootMotionBoneIndex = 3; }},
        {"human-node index", [](GenericRig& r) {
             // The list starts with a usable index and ends with a bad one, so checking the first
             // entry alone would not be enough to refuse it.
             r.block.Array(r.avatar->m_HumanSkeletonIndexCount, r.avatar->m_HumanSkeletonIndexArray, std::vector<SInt32>{0, 9});
         }},
        {"layer state machine", [](GenericRig& r) { const_cast<LayerConstant*>(ControllerLayer(r.controller, 0))->m_StateMachineIndex = 1; }},
        {"layer motion set", [](GenericRig& r) { const_cast<LayerConstant*>(ControllerLayer(r.controller, 0))->m_StateMachineMotionSetIndex = 1; }},
        {"blending mode", [](GenericRig& r) { const_cast<LayerConstant*>(ControllerLayer(r.controller, 0))->m_LayerBlendingMode = 2; }},
        {"clip list beyond the leaves", [](GenericRig& r) {
             StateConstant* b = const_cast<StateConstant*>(r.controller->m_StateMachineArray[0]->m_StateConstantArray[1].Get());
             // The layer has two leaves, as the size test shows, so the valid offsets are 0 and 1.
             // A list that starts at 2 begins past the last one.
             b->m_LeafInfoArray[0].m_IndexOffset = 2;
         }},
        {"pose slot", [](GenericRig& r) { r.clipA->m_IndexArray[kClipMuscleSlot] = 11; }},
        {"negative pose slot", [](GenericRig& r) { r.clipB->m_IndexArray[kClipRootSlot] = -7; }},
        {"additional curve", [](GenericRig& r) {
             r.block.Array(r.clipA->m_AdditionalCurveIndexCount, r.clipA->m_AdditionalCurveIndexArray, std::vector<SInt32>{40});
         }},
        {"option byte", [](GenericRig& r) { std::memset(&r.clipB->m_LoopBlend, 7, 1); }},
        {"curve binding", [](GenericRig& r) { r.clips[0][0].bindings[2].first = 5; }},
        {"leaf count", [](GenericRig& r) { r.clips[0].pop_back(); }},
        {"value slot", [](GenericRig& r) {
             ValueArrayConstant* values = const_cast<ValueArrayConstant*>(r.controller->m_Values.Get());
             values->m_ValueArray[0].m_Index = 4;
         }},
    };
    for (const Case& c : cases)
    {
        // Each case needs a new rig, because spoil edits the constants in place and a shared rig
        // would carry one case's change into the next.
        GenericRig rig;
        c.spoil(rig);
        LogCapture log;
        std::unique_ptr<TestHost> host = rig.Host();
        EXPECT_FALSE(host->Create()) << c.name;
        EXPECT_EQ(host->memory, nullptr) << c.name;
        EXPECT_EQ(host->input, nullptr) << c.name;
        EXPECT_GE(log.Count(), 1u) << c.name << ": the refusal is logged";
    }
    GenericRig sound;
    EXPECT_TRUE(sound.Host()->Create());
}

// Steps 120 frames of 1/60, two seconds. The expected child rotation is worked out from the state
// times and blend factor that the state machine reports, so the test does not depend on the exact
// frame in which the transition starts.
TEST(PosarinGenericRig, TwoSecondsThroughTheHost)
{
    GenericRig rig;
    std::unique_ptr<TestHost> host = rig.Host();
    ASSERT_TRUE(host->Create());
    const float dt = 1.f / 60;
    bool sawTransition = false;
    for (int frame = 0; frame < 120; ++frame)
    {
        host->Frame(dt);
        const UInt32* flags = host->output->m_NodeFlags;
        EXPECT_EQ(flags[0] & kNodeWrittenBits, 0u) << "the root is not animated";
        // 0xf7000 is 0x7000, three bits for the translation, plus 0xf0000, four bits for the
        // rotation. Bit 0x8000 between them must stay clear.
        EXPECT_EQ(flags[1] & kNodeWrittenBits, 0xf7000u) << "t.xyz and q of the root-motion node";
        EXPECT_EQ(flags[2] & kNodeWrittenBits, 0xf0000u) << "the child's rotation only";
        EXPECT_EQ(host->written, (std::vector<SInt32>{1, 2}));

        // The child follows the two clips mixed by the transition blend.
        const StateMachineOutput* out = host->output->m_ControllerWorkspace->m_StateMachineOutput[0];
        const StateMachineMemory* machine = host->controllerMemory->m_StateMachineMemory[0].Get();
        const float blend = machine->m_InTransition ? out->m_BlendFactor : 0;
        auto clipTime = [](float t) { return t - std::floor(t); };
        // The transition is taken to lead from state 0 to state 1, so while it runs the left clip
        // is 0 and the right clip, sampled below, is 1.
        const int current = static_cast<int>(machine->m_InTransition ? 0 : machine->m_CurrentStateIndex);
        const float4 a = GenericRig::ChildRotation(current, clipTime(out->m_Left.m_StateNormalizedTime));
        float4 expected = a;
        if (machine->m_InTransition)
        {
            sawTransition = true;
            const float4 b = GenericRig::ChildRotation(1, clipTime(out->m_Right.m_StateNormalizedTime));
            // q and -q are the same rotation, so b is first brought to a's side; with opposite
            // signs the two could cancel in the sum. A blend of 0.25 takes 0.75 of a and 0.25 of
            // b, and the result is normalised because such a sum is shorter than a unit quaternion
            // unless both agree.
            expected = quatNormalize((1 - blend) * a + blend * quatAlign(a, b));
        }
        EXPECT_TRUE(SameRotation(host->workspace->m_SkeletonPose->m_X[2].q, expected, 2e-3f)) << frame;
        // The root-motion node is re-expressed relative to the motion: its local placement only.
        EXPECT_TRUE(Near4(host->workspace->m_SkeletonPose->m_X[1].t, float4(0, 0, 0, 0), 1e-4f)) << frame;
    }
    EXPECT_TRUE(sawTransition);
    // Both clips move 1 unit per second along z: the root accumulated two units.
    EXPECT_NEAR(host->memory->m_AvatarX.t.z, 2.0f, 2e-3f);
    EXPECT_NEAR(host->memory->m_AvatarX.t.x, 0, 1e-5f);
    EXPECT_NEAR(host->transform.t.z, host->memory->m_AvatarX.t.z, 0);
}

// Runs two equal hosts side by side, one left in place and one relocated before its first frame
// and again at frame 40, so that both fresh and running state have to survive the move. The
// comparison is by bits, so even a rounding difference fails.
TEST(PosarinGenericRig, RelocatedMemoryEvaluatesToTheSameBits)
{
    for (int rig = 0; rig < 2; ++rig)
    {
        GenericRig generic;
        HumanRig human;
        std::unique_ptr<TestHost> a = rig == 0 ? generic.Host() : human.Host();
        std::unique_ptr<TestHost> b = rig == 0 ? generic.Host() : human.Host();
        ASSERT_TRUE(a->Create());
        ASSERT_TRUE(b->Create());
        b->Relocate();
        for (int frame = 0; frame < 90; ++frame)
        {
            if (frame == 40)
                b->Relocate();
            a->Frame(1.f / 60);
            b->Frame(1.f / 60);
            ASSERT_TRUE(SameBits(a->workspace->m_SkeletonPose, b->workspace->m_SkeletonPose)) << "rig " << rig << " frame " << frame;
            ASSERT_EQ(std::memcmp(&a->memory->m_AvatarX, &b->memory->m_AvatarX, sizeof(xform)), 0);
        }
    }
}

TEST(PosarinHumanRig, PoseGoalsAndMasks)
{
    HumanRig rig;
    std::unique_ptr<TestHost> host = rig.Host();
    ASSERT_TRUE(host->Create());
    host->input->m_StabilizeFeet = true;
    const Human* human = rig.test.human;
    // The IK callback reaches for a point in front of the chest with the left hand.
    float4 reach;
    int callbacks = 0;
    host->ikCallback = [&](TestHost& h, UInt32 layer) {
        EXPECT_EQ(layer, 0u);
        ++callbacks;
        const xform& root = h.workspace->m_GoalPose.m_RootX;
        // The offset is turned by the body's root, so the target moves and turns with the body.
        // With the root at the origin and unrotated, the hand is sent to (-0.25, 0.3, 0.3).
        reach = root.t + quatMulVec(root.q, float4(-0.25f, 0.3f, 0.3f, 0));
        HumanGoal& goal = h.workspace->m_GoalPose.m_GoalArray[kLeftHandGoal];
        goal.m_X.t = reach;
        goal.m_WeightT = 1;
    };
    std::vector<xform> global(rig.test.skeleton->m_Count);
    ConstantBlock scratchBlock;
    SkeletonPose* world = BuildSkeletonPose(scratchBlock, global);
    for (int frame = 0; frame < 60; ++frame)
    {
        // The write pass by hand, to see the skeleton the muscles give before the goals move it.
        host->input->m_DeltaTime = 1.f / 60;
        host->Update();
        host->ApplyRootMotion();
        EvaluateAvatarIK(host->Avatar(), host->input, host->workspace, host->memory, host->output, host->Controller());
        const AvatarWorkspace& ws = *host->workspace;
        if (frame % 10 == 9)
        {
            // The pose solved from the blended goal pose itself: its centre of mass is its root.
            std::vector<xform> save(host->output->m_HumanSkeletonPose->m_X.Get(),
                host->output->m_HumanSkeletonPose->m_X.Get() + host->output->m_HumanSkeletonPose->m_Count);
            HumanPose evaluated = ws.m_GoalPose;
            // Makes the root relative to the avatar, because the avatar's placement is passed
            // separately and applied again. Without rotation and with unit scale, a body at z 1.2
            // in an avatar at z 1 goes in as 0.2 and comes out at 1.2.
            evaluated.m_RootX = xformInvMul(host->memory->m_AvatarX, ws.m_GoalPose.m_RootX);
            HumanPose placed = ws.m_GoalPose;
            HumanPoseToWorldSkeleton(human, evaluated, nullptr, host->memory->m_AvatarX, placed, host->output->m_HumanSkeletonPoseB,
                host->output->m_HumanSkeletonPoseA);
            const xform body = HumanBodyX(human, host->output->m_HumanSkeletonPoseA);
            EXPECT_TRUE(Near4(body.t, placed.m_RootX.t, 1e-4f)) << "the centre of mass is the root, frame " << frame;
            EXPECT_TRUE(SameRotation(body.q, placed.m_RootX.q, 1e-4f)) << frame;
            std::copy(save.begin(), save.end(), host->output->m_HumanSkeletonPose->m_X.Get());
        }
        // Ends the frame once without the hand goal. The callback then sets that goal and the
        // second call solves the same frame again, so the checks below see the pose with the hand
        // in place.
        host->RetargetAndEnd();
        host->ikCallback(*host, 0);
        host->RetargetAndEnd();
        // Cleared by hand because this loop does not go through Frame. Left set, later frames
        // would count as first evaluations, in which foot goals are not limited.
        host->memory->m_FirstEval = false;

        // The masked layers leave the legs to the base layer and change the arms.
        for (int m = 18; m < 34; ++m)
            ASSERT_EQ(ws.m_GoalPose.m_DoFArray[m], ws.m_EvaluatedPose.m_DoFArray[m]) << m;
        // Index 40 has to differ; without this check, the equality over 18 to 33 would also hold
        // if the masked layers did nothing at all.
        EXPECT_NE(ws.m_GoalPose.m_DoFArray[40], ws.m_EvaluatedPose.m_DoFArray[40]);
        // Every human node is written with translation and rotation; nothing is NaN.
        for (UInt32 i = 0; i < rig.test.skeleton->m_Count; ++i)
        {
            // Masked with the expected bits rather than kNodeWrittenBits, so further bits may be
            // set without failing the check.
            ASSERT_EQ(host->output->m_NodeFlags[i] & 0xf7000u, 0xf7000u) << i;
            ASSERT_TRUE(Finite(ws.m_SkeletonPose->m_X[i])) << i;
        }
        // The reachable hand goal is reached.
        SkeletonPoseComputeGlobal(rig.test.skeleton, ws.m_SkeletonPose, world);
        EXPECT_TRUE(Near4(world->m_X[human->m_HumanBoneIndex[kLeftHand]].t, reach, 2e-3f)) << frame;
    }
    EXPECT_EQ(callbacks, 60);
    host->Frame(1.f / 60);
    EXPECT_EQ(callbacks, 61) << "the host calls back for the IK layer";
    EXPECT_GT(host->memory->m_AvatarX.t.z, 0.3f) << "the blend tree moved the root forward";

    // The goal weights are cleared after the solve; running it again with the same goals starts
    // from the saved pose and gives the same result.
    for (const HumanGoal& goal : host->workspace->m_GoalPose.m_GoalArray)
        EXPECT_EQ(goal.m_WeightT + goal.m_WeightR, 0.f);
    std::vector<xform> before(host->workspace->m_SkeletonPose->m_X.Get(),
        host->workspace->m_SkeletonPose->m_X.Get() + host->workspace->m_SkeletonPose->m_Count);
    // The solve has cleared the goal weights, so the callback must raise the hand goal again.
    // Otherwise the hand would have nothing to reach for and the two poses would not be
    // comparable.
    host->ikCallback(*host, 0);
    host->RetargetAndEnd();
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(NearXform(before[i], host->workspace->m_SkeletonPose->m_X[i], 1e-4f)) << i;

    // A time step of 0 (time scale 0) limits nothing and makes nothing NaN.
    host->Frame(0);
    for (UInt32 i = 0; i < rig.test.skeleton->m_Count; ++i)
        ASSERT_TRUE(Finite(host->workspace->m_SkeletonPose->m_X[i])) << i;
    EXPECT_TRUE(Finite(host->memory->m_LeftFootX));
    EXPECT_TRUE(Finite(host->memory->m_AvatarX));
}

// Two equal sets of hosts run the same 20 frames, one through the scheduler and one serially.
// Hosts of one kind come from a single rig, so evaluating one host must not influence another that
// runs at the same time.
TEST(PosarinParallel, JobsGiveTheSameBitsAsSerialRuns)
{
    GenericRig generic;
    HumanRig human;
    // hardware_concurrency may return 0. The cast comes before the subtraction, so that gives -1
    // and then one worker, where unsigned arithmetic would wrap to a huge number. With 16 threads
    // the result is 15, which the next line cuts to 7.
    const int workers = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1);
    JobScheduler scheduler(std::min(workers, 7), 2);
    for (int count : {8, 64})
    {
        std::vector<std::unique_ptr<TestHost>> parallel, serial;
        std::vector<TestHost*> parallelHosts, serialHosts;
        for (int i = 0; i < count; ++i)
        {
            for (auto* list : {&parallel, &serial})
            {
                list->push_back(i % 2 ? human.Host() : generic.Host());
                ASSERT_TRUE(list->back()->Create());
                list->back()->input->m_StabilizeFeet = true;
            }
            parallelHosts.push_back(parallel.back().get());
            serialHosts.push_back(serial.back().get());
        }
        for (int frame = 0; frame < 20; ++frame)
        {
            RunFrame(&scheduler, parallelHosts, 1.f / 60);
            RunFrame(nullptr, serialHosts, 1.f / 60);
        }
        for (int i = 0; i < count; ++i)
        {
            ASSERT_TRUE(SameBits(parallel[i]->workspace->m_SkeletonPose, serial[i]->workspace->m_SkeletonPose)) << i;
            ASSERT_EQ(std::memcmp(&parallel[i]->memory->m_AvatarX, &serial[i]->memory->m_AvatarX, sizeof(xform)), 0) << i;
        }
    }
}
