/*
 * Drives a state machine step by step and checks which transition starts, how times and blend
 * factors advance, and what each motion set outputs. A test describes states and transitions as
 * specs, hands them to Machine::Build, sets parameters by slot and calls Step. The memory object
 * carries states and transitions from one step to the next, while the output holds the current
 * state on the left and a transition's destination on the right. Build must come before parameters
 * are set or Step is called, because it creates the objects these use.
 */
#include "PosarinTestBuilder.h"

using namespace posarin;
using namespace posarin_test;

namespace
{
const UInt32 kSpeedID = 1, kJumpID = 2, kCountID = 3, kOtherID = 4, kBlend = 5;

// Controller values: Speed (float), Jump (bool), Count (int), Other (bool).
struct Machine
{
    // The state machine, its trees and the parameter table all live in this block, so they stay
    // valid for as long as the Machine does.
    ConstantBlock block;
    const ValueArrayConstant* values = nullptr;
    const StateMachineConstant* constant = nullptr;
    RecordingAllocator allocator;
    ValueArray* parameters = nullptr;
    StateMachineMemory* memory = nullptr;
    StateMachineWorkspace* workspace = nullptr;
    StateMachineOutput* output = nullptr;
    std::vector<float> motionSetWeights;

    Machine()
    {
        // The last number is the slot within the array of that type, counted per type: Speed and
        // Blend are floats 0 and 1, Jump and Other are bools 0 and 1, Count is int 0.
        values = BuildValueConstant(block, {{kSpeedID, 0, kFloatType, 0}, {kJumpID, 0, kBoolType, 0},
            {kCountID, 0, kIntType, 0}, {kOtherID, 0, kBoolType, 1}, {kBlend, 0, kFloatType, 1}});
    }
    // A one-leaf tree of clip ID clip and that duration.
    const BlendTreeConstant* LeafTree(SInt32 clip, float duration) { return BuildBlendTree(block, {Leaf(clip, duration)}, nullptr); }

    // The constant is built first because memory, workspace and output are created from it. Trees
    // passed in the states must come from this machine's block.
    void Build(const std::vector<StateSpec>& states, const std::vector<TransitionSpec>& anyState = {}, UInt32 motionSets = 1)
    {
        constant = BuildStateMachine(block, states, anyState, 0, motionSets);
        parameters = CreateValueArray(values, allocator);
        memory = CreateStateMachineMemory(constant, allocator);
        workspace = CreateStateMachineWorkspace(constant, 4, allocator);
        output = CreateStateMachineOutput(constant, 4, allocator);
        ASSERT_TRUE(parameters && memory && workspace && output);
        // Conditions and blend trees name parameters by ID, and this table leads from an ID to its
        // slot.
        workspace->m_ValuesConstant = values;
        // One full weight per motion set; a test that needs others replaces them before stepping.
        motionSetWeights.assign(motionSets, 1.f);
    }
    // Frees everything Build created and then checks that nothing is left, so each test using a
    // Machine is also a leak test.
    ~Machine()
    {
        DestroyStateMachineOutput(output, allocator);
        DestroyStateMachineWorkspace(workspace, allocator);
        DestroyStateMachineMemory(memory, allocator);
        DestroyValueArray(parameters, allocator);
        EXPECT_TRUE(allocator.live.empty());
    }
    // The input is new in every step, and what has to persist is kept in the memory object. Forced
    // time is not set here, so a test that wants it calls EvaluateStateMachine itself.
    void Step(float deltaTime)
    {
        StateMachineInput input;
        input.m_DeltaTime = deltaTime;
        input.m_Values = parameters;
        input.m_MotionSetWeights = motionSetWeights.data();
        EvaluateStateMachine(constant, input, output, memory, workspace);
    }
    StateMemory& StateTime(UInt32 state) { return *memory->m_StateMemoryArray[state].Get(); }
    void SetBool(UInt32 slot, bool value) { parameters->m_BoolValues[slot] = value; }
};

// A 1D tree over the Blend parameter between two leaves at thresholds 0 and 1.
const BlendTreeConstant* OneDimensional(Machine& machine, const TreeNode& low, const TreeNode& high)
{
    TreeNode root;
    root.parameterX = kBlend;
    // Children are positions in the node list given to BuildBlendTree, where the root is 0, low is
    // 1 and high is 2.
    root.children = {1, 2};
    root.thresholds = {0, 1};
    // The tree has its own parameter table with Blend in float slot 0, while the controller keeps
    // it in slot 1, so the value has to be matched by ID rather than by slot.
    return BuildBlendTree(machine.block, {root, low, high}, BuildValueConstant(machine.block, {{kBlend, 0, kFloatType, 0}}));
}

// A state with a single motion set that plays one clip through one tree. Settings not written here
// keep the defaults of StateSpec.
StateSpec Looping(Machine& machine, SInt32 clip, float duration, std::vector<TransitionSpec> transitions = {})
{
    StateSpec state;
    state.transitions = std::move(transitions);
    state.trees = {machine.LeafTree(clip, duration)};
    state.treePerSet = {0};
    state.clipsPerSet = {{static_cast<UInt32>(clip)}};
    return state;
}
}

TEST(PosarinStateMachine, ConditionModes)
{
    struct Case
    {
        ConditionSpec condition;
        float speed;
        bool jump;
        SInt32 count;
        bool passes;
    };
    // Greater is strict, so 0.5 does not exceed 0.5. Equals rejects a float even when both sides
    // are 3. An absent parameter fails rather than counting as 0, since 0 > -1 would pass. Modes 0
    // and 8 fail as well.
    const Case cases[] = {
        {{kConditionIf, kJumpID}, 0, true, 0, true},
        {{kConditionIf, kJumpID}, 0, false, 0, false},
        {{kConditionIfNot, kJumpID}, 0, false, 0, true},
        {{kConditionIf, kSpeedID}, 1, true, 0, false},  // not a bool
        {{kConditionGreater, kSpeedID, 0.5f}, 0.75f, false, 0, true},
        {{kConditionGreater, kSpeedID, 0.5f}, 0.5f, false, 0, false},
        {{kConditionLess, kCountID, 3}, 0, false, 2, true},
        {{kConditionLess, kJumpID, 3}, 0, false, 2, false},  // other value types fail
        {{kConditionEquals, kCountID, 3}, 0, false, 3, true},
        {{kConditionEquals, kCountID, 3}, 0, false, 4, false},
        {{kConditionEquals, kSpeedID, 3}, 3, false, 3, false},
        {{kConditionNotEqual, kCountID, 3}, 0, false, 4, true},
        {{kConditionEquals, 0xABCD, 3}, 0, false, 3, false},  // absent parameter
        {{kConditionGreater, 0xABCD, -1}, 0, false, 3, false},
        {{0, kCountID}, 0, false, 3, false},
        {{8, kCountID}, 0, false, 3, false},
    };
    for (const Case& c : cases)
    {
        // A new machine per row, so no transition or parameter carries over from the row before.
        Machine machine;
        TransitionSpec go;
        go.conditions = {c.condition};
        go.destination = 1;
        machine.Build({Looping(machine, 0, 1, {go}), Looping(machine, 1, 1)});
        machine.parameters->m_FloatValues[0] = c.speed;
        machine.SetBool(0, c.jump);
        machine.parameters->m_IntValues[0] = c.count;
        machine.Step(0.1f);
        EXPECT_EQ(machine.memory->m_InTransition, c.passes) << "mode " << c.condition.mode << " id " << c.condition.id;
    }

    // No conditions: never passes.
    Machine machine;
    // An empty condition list is not treated as "all conditions hold"; such a transition never
    // starts.
    TransitionSpec empty;
    empty.destination = 1;
    machine.Build({Looping(machine, 0, 1, {empty}), Looping(machine, 1, 1)});
    machine.Step(0.1f);
    EXPECT_FALSE(machine.memory->m_InTransition);
}

TEST(PosarinStateMachine, ExitTimeAlsoAcrossAWrap)
{
    Machine machine;
    TransitionSpec exit;
    exit.conditions = {{kConditionExitTime, 0, 0, 0.9f}};
    exit.destination = 1;
    machine.Build({Looping(machine, 0, 2, {exit}), Looping(machine, 1, 1)});
    int fired = -1;
    // The bound ends the loop if the transition never starts, and fired then stays -1 and fails
    // the check.
    for (int step = 0; step < 12 && fired < 0; ++step)
    {
        machine.Step(0.2f);  // 0.1 of the two-second state per step
        if (machine.memory->m_InTransition)
            fired = step;
    }
    EXPECT_EQ(fired, 8);  // the step from 0.8 to 0.9

    Machine wrap;
    TransitionSpec atZero;
    atZero.conditions = {{kConditionExitTime, 0, 0, 0.f}};
    atZero.destination = 1;
    wrap.Build({Looping(wrap, 0, 1, {atZero}), Looping(wrap, 1, 1)});
    // Places the state just before the end of its second cycle. With a duration of 1, the step of
    // 0.1 runs from 1.95 to 2.05 and passes 2.0, where the cycle fraction is 0.
    wrap.StateTime(0).m_PreviousTime = 1.95f;
    wrap.Step(0.1f);
    EXPECT_TRUE(wrap.memory->m_InTransition);
    // Normalized time keeps counting beyond 1; only the exit test looks at the fraction.
    EXPECT_NEAR(wrap.output->m_Left.m_StateNormalizedTime, 2.05f, 1e-5f);
}

TEST(PosarinStateMachine, StartingAdvancingAndCompleting)
{
    Machine machine;
    TransitionSpec go;
    go.conditions = {{kConditionIf, kJumpID}};
    go.destination = 1;
    // Durations are fractions of the source state and the offset is a fraction of the destination:
    // 0.5 of two seconds is one second, and 0.25 of four seconds skips the first second.
    go.duration = 0.5f;
    go.offset = 0.25f;
    StateSpec second = Looping(machine, 1, 4);
    second.flag = true;
    machine.Build({Looping(machine, 0, 2, {go}), second});
    EXPECT_EQ(machine.memory->m_CurrentStateIndex, 0u);
    machine.Step(0.5f);
    EXPECT_FALSE(machine.memory->m_InTransition);
    // 0.5 seconds of a two-second state is 0.25.
    EXPECT_FLOAT_EQ(machine.output->m_Left.m_StateNormalizedTime, 0.25f);
    EXPECT_EQ(machine.memory->m_MotionSetAutoWeightArray[0], 1.f);

    machine.SetBool(0, true);
    machine.Step(0.5f);
    EXPECT_TRUE(machine.memory->m_InTransition);
    EXPECT_FALSE(machine.memory->m_InInterruptedTransition);
    EXPECT_EQ(machine.memory->m_NextStateIndex, 1u);
    EXPECT_EQ(machine.memory->m_TransitionId, 0u);
    EXPECT_EQ(machine.memory->m_TransitionTime, 0.f);  // started from idle in this step
    EXPECT_EQ(machine.output->m_BlendFactor, 0.f);
    // The destination starts at the offset and is evaluated in the same step.
    EXPECT_FLOAT_EQ(machine.output->m_Right.m_StatePreviousTime, 0.25f);
    // 0.25 + 0.125 = 0.375, so the destination already moves while the transition itself is still
    // at 0.
    EXPECT_FLOAT_EQ(machine.output->m_Right.m_StateNormalizedTime, 0.25f + 0.5f / 4);

    // Duration 0.5 of the two-second source: one second of transition.
    machine.SetBool(0, false);
    machine.Step(0.5f);
    // Half a second out of a transition of one second.
    EXPECT_FLOAT_EQ(machine.memory->m_TransitionTime, 0.5f);
    EXPECT_FLOAT_EQ(machine.output->m_BlendFactor, 0.5f);
    // The second half reaches the end, so within this step the destination becomes the current
    // state, moves to the left output and the blend factor returns to 0.
    machine.Step(0.5f);
    EXPECT_FALSE(machine.memory->m_InTransition);
    EXPECT_EQ(machine.memory->m_CurrentStateIndex, 1u);
    EXPECT_EQ(machine.output->m_BlendFactor, 0.f);
    EXPECT_TRUE(machine.output->m_Left.m_IKOnFeet);
    // The destination has run for three steps since its offset, giving 0.625. Completing the
    // transition does not restart its time.
    EXPECT_FLOAT_EQ(machine.output->m_Left.m_StateNormalizedTime, 0.25f + 3 * 0.5f / 4);
    EXPECT_EQ(machine.output->m_Left.m_MotionSetOutputs[0]->m_ClipSlot[0], 0);
}

TEST(PosarinStateMachine, ZeroDurationCompletesInTheNextStep)
{
    Machine machine;
    TransitionSpec go;
    go.conditions = {{kConditionIf, kJumpID}};
    go.destination = 1;
    go.duration = 0;
    machine.Build({Looping(machine, 0, 1, {go}), Looping(machine, 1, 1)});
    machine.SetBool(0, true);
    machine.Step(0.1f);
    // The step that starts a transition from idle leaves its time at 0, so even a zero duration is
    // seen as running until the next step.
    EXPECT_TRUE(machine.memory->m_InTransition);
    machine.SetBool(0, false);
    machine.Step(0.1f);
    EXPECT_FALSE(machine.memory->m_InTransition);
    EXPECT_EQ(machine.memory->m_CurrentStateIndex, 1u);
}

TEST(PosarinStateMachine, InterruptionRules)
{
    struct Case
    {
        bool atomic;
        bool anyStateRunning;  // running: any-state transition 1, else state transition 2
        bool raiseStateFirst;  // then raise state transition 0's condition
        bool raiseAnyFirst;    // or any-state transition 0's
        bool interrupted;
        UInt32 newID;
    };
    // State transitions have their index as ID and any-state transitions 20000 plus the index. A
    // running state transition yields to an earlier one of its own state or to an any-state one. A
    // running any-state transition yields only to an earlier any-state one. An atomic transition
    // yields to neither.
    const Case cases[] = {
        {false, false, true, false, true, 0},
        {false, false, false, true, true, 20000},
        {true, false, true, false, false, 2},
        {true, false, false, true, false, 2},
        {false, true, true, false, false, 20001},
        {false, true, false, true, true, 20000},
    };
    for (const Case& c : cases)
    {
        Machine machine;
        // Bool slot 0 (Jump) raises state transition 0 and any-state 0 by turns through Other (slot 1).
        auto raise = [](UInt32 id) { return std::vector<ConditionSpec>{{kConditionIf, id}}; };
        TransitionSpec s0, s1, s2, a0, a1;
        s0.conditions = raise(kJumpID);
        s0.destination = 1;
        // Speed stays at its initial value in this test, so this transition never starts; it only
        // puts the running one at index 2.
        s1.conditions = {{kConditionGreater, kSpeedID, 100}};
        s2.conditions = {{kConditionEquals, kCountID, 2}};
        s2.destination = 2;
        s2.atomic = c.atomic;
        // Ten times the one-second source keeps this transition far from its end when the
        // interruption is tried a step later.
        s2.duration = 10;
        a0.conditions = raise(kOtherID);
        a0.destination = 1;
        a1.conditions = {{kConditionEquals, kCountID, 5}};
        a1.destination = 2;
        a1.duration = 10;
        a1.atomic = c.atomic;
        machine.Build({Looping(machine, 0, 1, {s0, s1, s2}), Looping(machine, 1, 1), Looping(machine, 2, 1)}, {a0, a1});
        // Count selects the transition that starts first: 5 matches a1 and 2 matches s2.
        machine.parameters->m_IntValues[0] = c.anyStateRunning ? 5 : 2;
        machine.Step(0.1f);
        ASSERT_TRUE(machine.memory->m_InTransition);
        EXPECT_EQ(machine.memory->m_TransitionId, c.anyStateRunning ? 20001u : 2u);
        EXPECT_EQ(IsCurrentTransitionAtomic(machine.constant, machine.memory), c.atomic);
        // Clears the condition of the running transition, so only the newly raised one can hold in
        // the next step.
        machine.parameters->m_IntValues[0] = 0;
        machine.SetBool(c.raiseStateFirst ? 0 : 1, true);
        machine.Step(0.1f);
        EXPECT_EQ(machine.memory->m_InInterruptedTransition, c.interrupted);
        EXPECT_EQ(machine.memory->m_TransitionId, c.newID);
        if (c.interrupted)
        {
            // Both possible interrupters lead to state 1, while the interrupted transitions were
            // heading for state 2.
            EXPECT_EQ(machine.memory->m_NextStateIndex, 1u);
            // An interrupting transition advances in the step that started it.
            EXPECT_GT(machine.memory->m_TransitionTime, 0.f);
        }
    }
}

TEST(PosarinStateMachine, AnyStateTransitionsComeFirst)
{
    Machine machine;
    TransitionSpec own, any;
    own.conditions = {{kConditionIf, kJumpID}};
    own.destination = 1;
    any.conditions = {{kConditionIf, kJumpID}};
    any.destination = 2;
    machine.Build({Looping(machine, 0, 1, {own}), Looping(machine, 1, 1), Looping(machine, 2, 1)}, {any});
    // Raises both conditions at once, so the order of evaluation alone decides.
    machine.SetBool(0, true);
    machine.Step(0.1f);
    EXPECT_EQ(machine.memory->m_TransitionId, 20000u);
    EXPECT_EQ(machine.memory->m_NextStateIndex, 2u);
    // An any-state ID is looked up in the machine itself, so no state is needed. With one such
    // transition, 20001 is past the end and gives null.
    EXPECT_EQ(GetTransitionConstant(machine.constant, nullptr, 20000)->m_DestinationState, 2u);
    EXPECT_EQ(GetTransitionConstant(machine.constant, nullptr, 20001), nullptr);
}

TEST(PosarinStateMachine, AutoWeightsDurationsSpeedAndForcedTime)
{
    // Two motion sets weighted 1 and 0.5: the later set overrides half of the earlier one.
    Machine machine;
    StateSpec both;
    both.trees = {machine.LeafTree(0, 2), machine.LeafTree(1, 4)};
    both.treePerSet = {0, 1};
    both.clipsPerSet = {{0}, {1}};
    // Clip slots of set 1 start at 3, so its first clip is reported in slot 3 rather than 0.
    both.firstSlotPerSet = {0, 3};
    both.speed = 2;
    TransitionSpec go;
    go.conditions = {{kConditionIf, kJumpID}};
    go.destination = 1;
    go.duration = 1;
    // This state has an entry for set 0 only, so set 1 has no motion here.
    StateSpec onlyFirst = Looping(machine, 0, 2);
    both.transitions = {go};
    machine.Build({both, onlyFirst}, {}, 2);
    machine.motionSetWeights = {1, 0.5f};
    machine.Step(0.3f);
    // The weight of 0.5 on set 1 leaves 0.5 for set 0, so the duration is 0.5 * 2 + 0.5 * 4 = 3
    // seconds, halved to 1.5 by the speed of 2.
    EXPECT_FLOAT_EQ(machine.StateTime(0).m_Duration, (0.5f * 2 + 0.5f * 4) / 2);
    EXPECT_FLOAT_EQ(machine.output->m_Left.m_StateNormalizedTime, 0.3f / 1.5f);
    EXPECT_EQ(machine.output->m_Left.m_MotionSetOutputs[1]->m_ClipSlot[0], 3);

    // Into a state without motion in set 1: that set fades out as 1 - blend.
    machine.SetBool(0, true);
    machine.Step(0.3f);
    // The first step only starts the transition; this one advances it by 0.3 / 1.5 = 0.2, as its
    // duration is one full length of the source.
    machine.Step(0.3f);
    EXPECT_FLOAT_EQ(machine.output->m_BlendFactor, 0.2f);
    EXPECT_FLOAT_EQ(machine.memory->m_MotionSetAutoWeightArray[0], 1.f);
    EXPECT_FLOAT_EQ(machine.memory->m_MotionSetAutoWeightArray[1], 0.8f);

    // Forced time.
    StateMachineInput input;
    input.m_DeltaTime = 0.3f;
    input.m_Values = machine.parameters;
    input.m_MotionSetWeights = machine.motionSetWeights.data();
    // Unforced, this step would take the state from 0.6 to 0.8. The forced value replaces the
    // result, and the previous time is set one step of 0.2 behind it, at 0.4.
    input.m_ForceTime = true;
    input.m_ForcedTime = 0.6f;
    EvaluateStateMachine(machine.constant, input, machine.output, machine.memory, machine.workspace);
    EXPECT_FLOAT_EQ(machine.output->m_Left.m_StateNormalizedTime, 0.6f);
    EXPECT_FLOAT_EQ(machine.output->m_Left.m_StatePreviousTime, 0.6f - 0.2f);
}

TEST(PosarinStateMachine, NegativeAndZeroSpeed)
{
    Machine machine;
    StateSpec backwards;
    // The second leaf has a negative duration and is mirrored, to combine with the negative speed
    // and the mirror flag of the state.
    backwards.trees = {OneDimensional(machine, Leaf(5, 1), Leaf(6, -1, true))};
    backwards.treePerSet = {0};
    backwards.clipsPerSet = {{5, 6}};
    backwards.speed = -1;
    backwards.mirror = true;
    backwards.cycleOffset = 0.5f;
    StateSpec still = Looping(machine, 0, 1);
    still.speed = 0;
    TransitionSpec go;
    go.conditions = {{kConditionIf, kJumpID}};
    go.destination = 1;
    go.duration = 0;
    backwards.transitions = {go};
    machine.Build({backwards, still});
    machine.parameters->m_FloatValues[1] = 0.5f;  // Blend, copied into the tree by ID
    machine.Step(0.5f);
    const MotionSetOutput& out = *machine.output->m_Left.m_MotionSetOutputs[0];
    ASSERT_EQ(out.m_Count, 2u);
    // Two reversals cancel: the state's negative speed reverses clip 5, but clip 6 is already
    // reversed by its own negative duration and so plays forwards. Mirroring combines in the same
    // way.
    EXPECT_TRUE(out.m_Reverse[0]);
    EXPECT_FALSE(out.m_Reverse[1]);
    EXPECT_TRUE(out.m_Mirror[0]);
    EXPECT_FALSE(out.m_Mirror[1]);
    EXPECT_FLOAT_EQ(out.m_CycleOffset[0], 0.5f);
    // A Blend of 0.5 lies midway between thresholds 0 and 1, so each leaf gets half.
    EXPECT_FLOAT_EQ(out.m_Weight[1], 0.5f);
    EXPECT_EQ(out.m_ClipSlot[1], 1);
    // Time still grows, since the direction is reported through the reverse flags and the
    // durations count by size.
    EXPECT_FLOAT_EQ(machine.output->m_Left.m_StateNormalizedTime, 0.5f);

    // Speed 0 holds the time, finite.
    machine.SetBool(0, true);
    // The first step starts the zero-length transition and the second completes it.
    machine.Step(0.1f);
    machine.Step(0.1f);
    EXPECT_EQ(machine.memory->m_CurrentStateIndex, 1u);
    machine.Step(0.1f);
    EXPECT_EQ(machine.output->m_Left.m_StateNormalizedTime, 0.f);
    // Dividing the clip length by a speed of 0 would give infinity, so the stored duration has to
    // come out finite by another way.
    EXPECT_TRUE(std::isfinite(machine.StateTime(1).m_Duration));
}

TEST(PosarinStateMachine, LeafWithAClipOutsideTheListDropsTheRest)
{
    Machine machine;
    StateSpec state;
    state.trees = {OneDimensional(machine, Leaf(9, 1), Leaf(6, 1))};
    state.treePerSet = {0};
    // Clip 9 is missing from this list, and its leaf comes first. Clip 6 is listed and has half
    // the weight, yet it is dropped too, so the count is 0.
    state.clipsPerSet = {{6}};
    machine.Build({state});
    machine.parameters->m_FloatValues[1] = 0.5f;
    machine.Step(0.1f);
    EXPECT_EQ(machine.output->m_Left.m_MotionSetOutputs[0]->m_Count, 0u);
}

TEST(PosarinStateMachine, CreationFailsCleanlyAtEveryAllocation)
{
    Machine machine;
    TransitionSpec go;
    go.conditions = {{kConditionIf, kJumpID}};
    go.destination = 1;
    machine.Build({Looping(machine, 0, 1, {go}), Looping(machine, 1, 1)}, {go});
    // Moves the first refused allocation along the sequence, so creation breaks off at a different
    // point in each pass.
    for (int failAt = 0; failAt < 60; ++failAt)
    {
        // The counter runs across all three creations, so once one is refused, all later ones in
        // the same pass fail as well.
        RecordingAllocator failing;
        failing.FailAfter(failAt);
        // A failed creation hands null to the destroy function, which has to accept it. Blocks
        // taken before the failure must already have been released by the create function.
        DestroyStateMachineMemory(CreateStateMachineMemory(machine.constant, failing), failing);
        DestroyStateMachineWorkspace(CreateStateMachineWorkspace(machine.constant, 2, failing), failing);
        DestroyStateMachineOutput(CreateStateMachineOutput(machine.constant, 2, failing), failing);
        EXPECT_TRUE(failing.live.empty()) << failAt;
    }
    FarApartAllocator far;
    // The first two blocks lie too far apart to be linked, so creation must return null and free
    // what it took, although no allocation was refused.
    EXPECT_EQ(CreateStateMachineMemory(machine.constant, far), nullptr);
    EXPECT_TRUE(far.live.empty());
}
