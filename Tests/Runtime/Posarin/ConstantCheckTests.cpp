/*
 * Damages constants one field at a time and expects the matching check to refuse each, then
 * evaluates intact constants at other addresses and expects identical results. The refusal half
 * builds a constant in a block, corrupts it in place and looks for the check's name in the
 * captured log. The relocation half flattens clip, state machine and human evaluation into one
 * list of floats, so that a single comparison covers them all. Both halves build their clip and
 * state machine with the same small builders.
 */
#include "PosarinTestBuilder.h"

#include "Runtime/Posarin/HumanIK.h"
#include "Runtime/Posarin/HumanSkeleton.h"
#include "Runtime/Posarin/PosarinConstantChecks.h"

#include <functional>

using namespace posarin;
using namespace posarin_test;

namespace
{
struct Refusal
{
    const char* check;
    std::function<void()> corrupt;
};

// Every corruption on a fresh copy of the constants is refused with its check named.
template<class T, class Build, class Check>
void ExpectRefusals(Build build, Check check, const std::vector<std::pair<const char*, std::function<void(T*)>>>& cases)
{
    {
        // The undamaged constant has to pass without a message; otherwise a refusal below could
        // come from the builder and prove nothing about the corruption.
        ConstantBlock block;
        auto* root = build(block);
        LogCapture log;
        EXPECT_TRUE(check(block.Data(), block.Size(), root));
        EXPECT_TRUE(log.GetMessages().empty());
    }
    for (const auto& c : cases)
    {
        // Corruptions edit the constant in place, so a shared block would carry the damage of one
        // case into the next.
        ConstantBlock block;
        T* root = build(block);
        c.second(root);
        LogCapture log;
        EXPECT_FALSE(check(block.Data(), block.Size(), root)) << c.first;
        // A refusal alone is not enough: the log must name the expected check, or a case could
        // pass because some other check caught the damage.
        EXPECT_GT(log.CountContaining(c.first), 0u) << c.first;
    }
}

// Two streamed curves and one dense curve of two frames. The first frame fills words 0 to 11:
// time, key count, then two keys of five words, which is why the corruptions below address data[1]
// as the key count and data[2] as the first curve index.
Clip* ClipWithBoth(ConstantBlock& block)
{
    Clip* clip = BuildStreamedClip(block, 2, {{0, {{0, 0, 0, 1, 0}, {1, 0, 0, 0, 2}}}, {1, {{1, 0, 0, 0, 3}}}});
    clip->m_DenseClip.m_FrameCount = 2;
    clip->m_DenseClip.m_CurveCount = 1;
    block.Array(clip->m_DenseClip.m_SampleArraySize, clip->m_DenseClip.m_SampleArray, std::vector<float>{1, 2});
    return clip;
}

// State 0 plays a tree with two leaves and leaves for state 1 by an exit-time condition of 0.5;
// state 1 has no tree, marked by -1. The same transition also serves as the any-state transition,
// so both transition arrays have an entry to corrupt. There are two states, one tree and one
// motion set, which makes 2, 1 and 2 the first wrong values for them.
StateMachineConstant* SmallMachine(ConstantBlock& block)
{
    const ValueArrayConstant* values = BuildValueConstant(block, {{7, 0, kFloatType, 0}});
    TreeNode root;
    root.parameterX = 7;
    root.children = {1, 2};
    root.thresholds = {0, 1};
    StateSpec a;
    a.trees = {BuildBlendTree(block, {root, Leaf(0), Leaf(1)}, values)};
    a.treePerSet = {0};
    a.clipsPerSet = {{0, 1}};
    TransitionSpec go;
    go.conditions = {{kConditionExitTime, 0, 0, 0.5f}};
    go.destination = 1;
    a.transitions = {go};
    StateSpec b;
    b.treePerSet = {-1};
    return BuildStateMachine(block, {a, b}, {go}, 0, 1);
}
}

TEST(PosarinConstantChecks, RefusalTable)
{
    // Parents must have lower indices than their children, so one ascending pass meets each parent
    // first and no cycle can form. A node that is its own parent breaks this too, and -1 is
    // accepted as "no parent" while -7 is not. With one set of axes, index 1 is already one past
    // the end.
    ExpectRefusals<Skeleton>([](ConstantBlock& block) { return BuildSkeleton(block, {-1, 0, 1}, {}, {-1, 0, 0}, {MakeAxes(1)}); },
        CheckSkeleton,
        {
            {"parent not below its child", [](Skeleton* r) { r->m_Node[1].m_ParentId = 2; }},
            {"parent not below its child", [](Skeleton* r) { r->m_Node[2].m_ParentId = 2; }},
            {"parent not below its child", [](Skeleton* r) { r->m_Node[0].m_ParentId = -7; }},
            {"axes index outside the axes", [](Skeleton* r) { r->m_Node[2].m_AxesId = 1; }},
            {"nodes, IDs or axes outside the block", [](Skeleton* r) { r->m_Count = 1000000; }},
            {"nodes, IDs or axes outside the block", [](Skeleton* r) { r->m_AxesCount = 0xFFFFFFFF; }},
        });

    // Only the first value is a float, so the float pool has the single slot 0 and index 1 is just
    // outside it.
    ExpectRefusals<ValueArrayConstant>([](ConstantBlock& block) { return BuildValueConstant(block, {{1, 0, kFloatType, 0}, {2, 0, 2, 99}}); },
        CheckValueArrayConstant,
        {
            {"value slot outside its pool", [](ValueArrayConstant* r) { r->m_ValueArray[0].m_Index = 1; }},
            {"values outside the block", [](ValueArrayConstant* r) { r->m_Count = 0x10000000; }},
        });

    // Size checks have to hold without 32-bit wrap-around: 0x40000000 words of 4 bytes are 2^32
    // bytes, which wraps to 0 and would look tiny. Dropping one word leaves the last frame
    // reaching past the end. Three dense frames of one curve need three samples where two exist.
    ExpectRefusals<Clip>(ClipWithBoth, CheckClip,
        {
            {"stream frame outside the words", [](Clip* r) { r->m_StreamedClip.dataSize -= 1; }},
            {"stream frame outside the words", [](Clip* r) { r->m_StreamedClip.data[1] = 0x7FFFFFFF; }},
            {"stream frame outside the words", [](Clip* r) { r->m_StreamedClip.data[1] = 0xFFFFFFFF; }},
            {"stream curve index outside the curves", [](Clip* r) { r->m_StreamedClip.data[2] = 2; }},
            {"stream outside the block", [](Clip* r) { r->m_StreamedClip.dataSize = 0x40000000; }},
            {"dense samples fewer than frames times curves", [](Clip* r) { r->m_DenseClip.m_FrameCount = 3; }},
            {"negative dense frame count", [](Clip* r) { r->m_DenseClip.m_FrameCount = -1; }},
            {"value slot outside its pool", [](Clip* r) { r->m_Binding->m_ValueArray[1].m_Index = 5; }},
        });

    // A 2D tree is used here because its node carries the neighbour lists and pair vectors that
    // the last two cases damage.
    auto tree = [](ConstantBlock& block) {
        TreeNode root;
        root.type = kBlendFreeformCartesian2d;
        root.children = {1, 2};
        root.positions = {{0, 0}, {1, 0}};
        return BuildBlendTree(block, {root, Leaf(0), Leaf(1)}, BuildValueConstant(block, {{1, 0, kFloatType, 0}}));
    };
    // Children must come after their parent, so a walk down the tree ends. With three nodes, 0
    // makes the root its own child and 3 is one past the last node.
    ExpectRefusals<BlendTreeConstant>(tree, CheckBlendTree,
        {
            {"tree child not after its parent", [](BlendTreeConstant* r) { r->m_NodeArray[0]->m_ChildIndices[1] = 0; }},
            {"tree child not after its parent", [](BlendTreeConstant* r) { r->m_NodeArray[0]->m_ChildIndices[1] = 3; }},
            {"more children than nodes", [](BlendTreeConstant* r) { r->m_NodeArray[0]->m_ChildCount = 4; }},
            {"tree nodes outside the block", [](BlendTreeConstant* r) { r->m_NodeCount = 0x20000000; }},
            {"2D data outside the block", [](BlendTreeConstant* r) {
                 // Neighbours index the node's children, of which there are two, so 2 is the first
                 // bad value.
                 r->m_NodeArray[0]->m_Blend2dData->m_ChildNeighborListArray[0].m_NeighborArray[0] = 2;
             }},
            {"2D data outside the block", [](BlendTreeConstant* r) {
                 r->m_NodeArray[0]->m_Blend2dData->m_ChildPairVectorCount = 0x30000000;
             }},
        });

    ExpectRefusals<StateMachineConstant>(SmallMachine, CheckStateMachine,
        {
            {"default state outside the states", [](StateMachineConstant* r) { r->m_DefaultState = 2; }},
            {"destination state outside the states", [](StateMachineConstant* r) {
                 r->m_AnyStateTransitionConstantArray[0]->m_DestinationState = 5;
             }},
            {"blend-tree index outside the trees", [](StateMachineConstant* r) {
                 r->m_StateConstantArray[0]->m_BlendTreeConstantIndexArray[0] = 1;
             }},
            {"states outside the block", [](StateMachineConstant* r) { r->m_StateConstantCount = 0x10000000; }},
            {"motion-set count beyond the block", [](StateMachineConstant* r) { r->m_MotionSetCount = 0x10000000; }},
            {"state motion-set count differs from the machine's", [](StateMachineConstant* r) { r->m_MotionSetCount = 2; }},
            {"tree child not after its parent", [](StateMachineConstant* r) {
                 // The damage sits inside a tree owned by a state, so this shows that checking the
                 // machine also checks its trees.
                 r->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ChildIndices[0] = 0;
             }},
            {"flag byte not 0 or 1", [](StateMachineConstant* r) {
                 // Writes the raw byte 4, since assigning to a bool would turn it into 1. Reading
                 // such a byte as a bool is undefined behaviour in C++, so a check has to look at
                 // the byte itself.
                 std::memset(&r->m_StateConstantArray[1]->m_Mirror, 4, 1);
             }},
            {"conditions outside the block", [](StateMachineConstant* r) {
                 r->m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_ConditionConstantCount = 0x40000000;
             }},
        });

    auto human = [](ConstantBlock& block) { return BuildTestHuman(block).human; };
    // Absent bones are marked by -1, which is refused for the head and the left foot. The last
    // case points the skeleton 64 MiB past the human, so the range has to be tested before the
    // target is read.
    ExpectRefusals<Human>(human, CheckHuman,
        {
            {"required bone absent", [](Human* r) { r->m_HumanBoneIndex[kHead] = -1; }},
            {"flag byte not 0 or 1", [](Human* r) { std::memset(&r->m_HasRightHand, 2, 1); }},
            {"required bone absent", [](Human* r) { r->m_HumanBoneIndex[kLeftFoot] = -1; }},
            {"bone index outside the skeleton", [](Human* r) { r->m_HumanBoneIndex[kJaw] = 31; }},
            {"finger index outside the skeleton", [](Human* r) { r->m_LeftHand->m_HandBoneIndex[0] = 99; }},
            {"reference pose smaller than the skeleton", [](Human* r) { r->m_SkeletonPose->m_Count = 3; }},
            {"parent not below its child", [](Human* r) { r->m_Skeleton->m_Node[5].m_ParentId = 9; }},
            {"skeleton outside the block", [](Human* r) { r->m_Skeleton.Set(reinterpret_cast<Skeleton*>(reinterpret_cast<UInt8*>(r) + (64 << 20))); }},
        });

    // A constant that does not start inside the block, or a null block.
    ConstantBlock block;
    // The clip itself is sound, as the table above showed, so these refusals come from the block
    // range alone.
    Clip* clip = ClipWithBoth(block);
    LogCapture log;
    EXPECT_FALSE(CheckClip(block.Data() + 64, 16, clip));
    EXPECT_FALSE(CheckClip(nullptr, 0, clip));
}

namespace
{
// Evaluates a clip, a state machine and the human's conversion, IK and twist from constants at
// whatever address they are given, into plain numbers.
std::vector<float> EvaluateAll(const Clip* clip, const StateMachineConstant* machine, const ValueArrayConstant* values,
    const Human* human)
{
    std::vector<float> out;
    RecordingAllocator allocator;
    ClipMemory* memory = CreateClipMemory(clip, allocator);
    ClipOutput* output = CreateClipOutput(clip, allocator);
    // The times move forward, cross the frame at 1.0 and then step back to 0.1, so reading on,
    // staying put and rewinding all feed the result.
    for (float t : {0.25f, 0.75f, 1.5f, 0.1f})
    {
        ClipInput input;
        input.m_Time = t;
        EvaluateClip(clip, input, memory, output);
        out.push_back(output->m_Values->m_FloatValues[0]);
        out.push_back(output->m_Values->m_FloatValues[1]);
        out.push_back(EvaluateClipCurve(clip, input, memory, 0));
    }
    DestroyClipMemory(memory, allocator);
    DestroyClipOutput(output, allocator);

    ValueArray* parameters = CreateValueArray(values, allocator);
    // 0.3 lies between the root's thresholds 0 and 1.
    parameters->m_FloatValues[0] = 0.3f;
    StateMachineMemory* smMemory = CreateStateMachineMemory(machine, allocator);
    StateMachineWorkspace* workspace = CreateStateMachineWorkspace(machine, 4, allocator);
    StateMachineOutput* smOutput = CreateStateMachineOutput(machine, 4, allocator);
    // Creation is not given the parameter layout, so it is attached to the workspace before the
    // first evaluation.
    workspace->m_ValuesConstant = values;
    const float weights[] = {1};
    // Eight steps of 0.15 add up to 1.2 seconds. State index and blend factor are recorded at each
    // step, so a transition that fires a step earlier or later changes the list.
    for (int step = 0; step < 8; ++step)
    {
        StateMachineInput input;
        input.m_DeltaTime = 0.15f;
        input.m_Values = parameters;
        input.m_MotionSetWeights = weights;
        EvaluateStateMachine(machine, input, smOutput, smMemory, workspace);
        out.push_back(smOutput->m_Left.m_StateNormalizedTime);
        out.push_back(smOutput->m_BlendFactor);
        out.push_back(static_cast<float>(smMemory->m_CurrentStateIndex));
        // A state without a tree, like state 1, may produce no clip weight to read. The length of
        // the list therefore depends on the states visited.
        if (smOutput->m_Left.m_MotionSetOutputs[0]->m_Count > 0)
            out.push_back(smOutput->m_Left.m_MotionSetOutputs[0]->m_Weight[0]);
    }
    DestroyStateMachineOutput(smOutput, allocator);
    DestroyStateMachineWorkspace(workspace, allocator);
    DestroyStateMachineMemory(smMemory, allocator);
    DestroyValueArray(parameters, allocator);

    SkeletonPose* local = CreateSkeletonPose(human->m_Skeleton.Get(), allocator);
    SkeletonPose* global = CreateSkeletonPose(human->m_Skeleton.Get(), allocator);
    SkeletonPose* scratch = CreateSkeletonPose(human->m_Skeleton.Get(), allocator);
    HumanPose pose, world;
    ZeroInitPose(pose);
    ZeroInitPose(world);
    for (int m = 0; m < kHumanMuscleCount; ++m)
        pose.m_DoFArray[m] = 0.3f * std::sin(static_cast<float>(m));
    // Goal weights go on the world pose because the conversion keeps the weights already there;
    // the goal's position goes on the source pose, from which the conversion takes it.
    world.m_GoalArray[kLeftHandGoal].m_WeightT = 1;
    world.m_GoalArray[kRightFootGoal].m_WeightR = 0.5f;
    world.m_LookAtPosition = float4(1, 1.5f, 2, 0);
    world.m_LookAtWeight = float4(0.5f, 0.5f, 0.7f, 1);
    pose.m_GoalArray[kLeftHandGoal].m_X.t = float4(-0.4f, 0.9f, 0.3f, 0);
    HumanPoseToWorldSkeleton(human, pose, nullptr, xform(), world, local, global);
    HumanSolveIK(human, world, local, global, scratch);
    HumanTwistSolve(human, local, scratch);
    // The twist pass changes only local rotations, so the global pose has to be rebuilt before it
    // is recorded.
    SkeletonPoseComputeGlobal(human->m_Skeleton.Get(), local, global);
    for (UInt32 i = 0; i < global->m_Count; ++i)
        for (int lane = 0; lane < 4; ++lane)
        {
            out.push_back(global->m_X[i].t[lane]);
            out.push_back(global->m_X[i].q[lane]);
        }
    DestroySkeletonPose(local, allocator);
    DestroySkeletonPose(global, allocator);
    DestroySkeletonPose(scratch, allocator);
    EXPECT_TRUE(allocator.live.empty());
    return out;
}
}

TEST(PosarinConstants, RelocatedAndReadOnlyConstantsGiveTheSameBits)
{
    ConstantBlock block;
    const Clip* clip = ClipWithBoth(block);
    const StateMachineConstant* machine = SmallMachine(block);
    const ValueArrayConstant* values = BuildValueConstant(block, {{7, 0, kFloatType, 0}});
    const Human* human = BuildTestHuman(block).human;
    // Evaluated at the original address first, as the yardstick for each copy.
    const std::vector<float> reference = EvaluateAll(clip, machine, values, human);
    EXPECT_TRUE(CheckClip(block.Data(), block.Size(), clip));
    EXPECT_TRUE(CheckStateMachine(block.Data(), block.Size(), machine));
    EXPECT_TRUE(CheckHuman(block.Data(), block.Size(), human));

    // The shifts are 0, 48 and 4112 bytes, multiples of 16, so 16-byte alignment relative to the
    // base is kept while the addresses change. The read-only copies require evaluation to leave
    // the constants unwritten.
    for (std::size_t shift : {std::size_t(0), std::size_t(16 * 3), std::size_t(16 * 257)})
        for (bool readOnly : {false, true})
        {
            RelocatedBlock moved(block, shift, readOnly);
            const Human* movedHuman = moved.Translate(block, human);
            EXPECT_TRUE(CheckHuman(moved.Data(), block.Size(), movedHuman));
            const std::vector<float> again = EvaluateAll(moved.Translate(block, clip), moved.Translate(block, machine),
                moved.Translate(block, values), movedHuman);
            // Has to stop the test on a mismatch, because the comparison below reads as many
            // floats from the new list as the reference holds. Comparing bytes rather than values
            // also tells 0 from -0.
            ASSERT_EQ(again.size(), reference.size());
            EXPECT_EQ(std::memcmp(again.data(), reference.data(), reference.size() * sizeof(float)), 0)
                << "shift " << shift << (readOnly ? " read-only" : "");
        }
}
