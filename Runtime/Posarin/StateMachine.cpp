/*
 * Advances a layered state machine by one time step and reports which clips play, at what weights
 * and times. EvaluateStateMachine first evaluates the current state into the left output, then
 * searches for a transition that passes, and while one runs evaluates the next state into the
 * right output with a blend factor between the two. The constant data is only read; state indices,
 * transition progress and each state's normalised time persist in the memory, and blend tree
 * buffers live in the workspace. Memory, workspace and output are sized from the same constant, so
 * they have to be created from the one later passed to the evaluation. Each Create function undoes
 * its own partial work on failure and returns null.
 */
#include "Runtime/Posarin/StateMachine.h"

#include "Runtime/Posarin/RecordAllocation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace posarin
{

namespace
{
// An index past the end gives null, so one null test validates both the index and the linked
// record.
const StateConstant* State(const StateMachineConstant* constant, UInt32 index)
{
    return index < constant->m_StateConstantCount ? constant->m_StateConstantArray[index].Get() : nullptr;
}

StateMemory* StateMemoryOf(StateMachineMemory* memory, UInt32 index)
{
    return index < memory->m_StateMemoryCount ? memory->m_StateMemoryArray[index].Get() : nullptr;
}

// Two lookups: the motion set picks an index, and the index picks the tree. A negative index marks
// a motion set for which this state has no motion, and callers skip the set on null.
const BlendTreeConstant* TreeOf(const StateConstant* state, UInt32 motionSet)
{
    if (motionSet >= state->m_MotionSetCount)
        return nullptr;
    const SInt32 index = state->m_BlendTreeConstantIndexArray[motionSet];
    if (index < 0 || static_cast<UInt32>(index) >= state->m_BlendTreeCount)
        return nullptr;
    return state->m_BlendTreeConstantArray[index].Get();
}

MotionSetOutput* CreateMotionSetOutput(UInt32 capacity, memory::Allocator& allocator);
// Also called from CreateMotionSetOutput on a half-built output, so it must cope with arrays that
// were not allocated yet.
void DestroyMotionSetOutput(MotionSetOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    allocator.Deallocate(output->m_ClipSlot);
    allocator.Deallocate(output->m_Weight);
    allocator.Deallocate(output->m_Reverse);
    allocator.Deallocate(output->m_Mirror);
    allocator.Deallocate(output->m_CycleOffset);
    allocator.Deallocate(output);
}
MotionSetOutput* CreateMotionSetOutput(UInt32 capacity, memory::Allocator& allocator)
{
    MotionSetOutput* output = allocator.Construct<MotionSetOutput>();
    if (output == nullptr)
        return nullptr;
    if (!AllocateScratchArray(output->m_ClipSlot, capacity, allocator) || !AllocateScratchArray(output->m_Weight, capacity, allocator) ||
        !AllocateScratchArray(output->m_Reverse, capacity, allocator) || !AllocateScratchArray(output->m_Mirror, capacity, allocator) ||
        !AllocateScratchArray(output->m_CycleOffset, capacity, allocator))
    {
        DestroyMotionSetOutput(output, allocator);
        return nullptr;
    }
    // Set only once all five arrays exist; EvaluateState relies on it as the bound for writing to
    // every one of them.
    output->m_Capacity = capacity;
    return output;
}

// On failure the part already built stays in output. The caller releases it through
// DestroyStateOutput, as CreateStateMachineOutput does.
bool CreateStateOutput(StateOutput& output, UInt32 motionSets, UInt32 capacity, memory::Allocator& allocator)
{
    if (!AllocateScratchArray(output.m_MotionSetOutputs, motionSets, allocator))
        return false;
    for (UInt32 i = 0; i < motionSets; ++i)
        if ((output.m_MotionSetOutputs[i] = CreateMotionSetOutput(capacity, allocator)) == nullptr)
            return false;
    return true;
}

void DestroyStateOutput(StateOutput& output, UInt32 motionSets, memory::Allocator& allocator)
{
    // The right output is still null here when building the left one failed.
    if (output.m_MotionSetOutputs == nullptr)
        return;
    for (UInt32 i = 0; i < motionSets; ++i)
        DestroyMotionSetOutput(output.m_MotionSetOutputs[i], allocator);
    allocator.Deallocate(output.m_MotionSetOutputs);
    // Cleared so that a second call on the same output returns early instead of freeing twice.
    output.m_MotionSetOutputs = nullptr;
}

// Does not check motionSet, which must be below the count the output was created with.
bool HasEntries(const StateOutput& output, UInt32 motionSet) { return output.m_MotionSetOutputs[motionSet]->m_Count > 0; }

// Tests whether the step from previous to current crossed exitTime. The interval is open at the
// start and closed at the end, so a time landed on exactly fires in that step and not again in the
// next one.
bool ExitTimePasses(float exitTime, float previous, float current)
{
    // Above 1 the exit time counts loops from the state's start, so it is compared with the
    // unwrapped times and passes once: 2.5 fires only in the third loop.
    if (exitTime > 1)
        return previous < exitTime && exitTime <= current;
    const float a = std::fmod(previous, 1.f);
    const float b = std::fmod(current, 1.f);
    // When the step wraps past a loop end, it is tested both as seen from the new loop and from
    // the old one. For 0.9 to 1.1, a is 0.9 and b is 0.1, giving the ranges -0.1 to 0.1 and 0.9 to
    // 1.1: an exit time of 0.05 passes by the first, 0.95 by the second. Without a wrap both
    // ranges are the same.
    const float a2 = a > b ? a - 1 : a;
    const float b2 = a > b ? b + 1 : b;
    return (a2 < exitTime && exitTime <= b) || (a < exitTime && exitTime <= b2);
}

// Exit time conditions look at the times in current, so that state must have been evaluated in
// this step already. Other conditions look up a value by ID, and an unknown ID fails whatever the
// mode, even kConditionIfNot.
bool ConditionPasses(const ConditionConstant& condition, const ValueArrayConstant* constant, const ValueArray* values,
    const StateOutput& current)
{
    if (condition.m_ConditionMode == kConditionExitTime)
        return ExitTimePasses(condition.m_ExitTime, current.m_StatePreviousTime, current.m_StateNormalizedTime);
    const SInt32 index = FindValueIndex(constant, condition.m_EventID);
    if (index < 0)
        return false;
    const ValueConstant& value = constant->m_ValueArray[index];
    bool flag = false;
    SInt32 integer = 0;
    float number = 0;
    // The integer read is tried first and the float read only if it fails, so number holds the
    // value in either case and the two ordering modes can share one comparison.
    const bool isInt = ValueArrayReadInt(values, value, integer);
    const bool isFloat = !isInt && ValueArrayReadFloat(values, value, number);
    if (isInt)
        number = static_cast<float>(integer);
    switch (condition.m_ConditionMode)
    {
        // The read must succeed before the flag counts. Otherwise a value that is not a bool would
        // satisfy kConditionIfNot through the initial false.
        case kConditionIf: return ValueArrayReadBool(values, value, flag) && flag;
        case kConditionIfNot: return ValueArrayReadBool(values, value, flag) && !flag;
        case kConditionGreater: return (isInt || isFloat) && number > condition.m_EventThreshold;
        case kConditionLess: return (isInt || isFloat) && number < condition.m_EventThreshold;
        // Equality is offered for integers only; a float value fails both this mode and
        // kConditionNotEqual.
        case kConditionEquals: return isInt && number == condition.m_EventThreshold;
        case kConditionNotEqual: return isInt && number != condition.m_EventThreshold;
        default: return false;
    }
}

// Conditions are joined by "and". A transition without conditions never passes, rather than
// passing trivially, and one null condition blocks the whole transition.
bool TransitionPasses(const TransitionConstant* transition, const ValueArrayConstant* constant, const ValueArray* values,
    const StateOutput& current)
{
    if (transition == nullptr || transition->m_ConditionConstantCount == 0)
        return false;
    for (UInt32 i = 0; i < transition->m_ConditionConstantCount; ++i)
    {
        const ConditionConstant* condition = transition->m_ConditionConstantArray[i].Get();
        if (condition == nullptr || !ConditionPasses(*condition, constant, values, current))
            return false;
    }
    return true;
}

// Fills output with the state's clip entries for each motion set, then advances the state's time
// in memory. The time step depends on the blended duration, so the trees have to be evaluated
// first.
void EvaluateState(const StateMachineConstant* constant, const StateConstant* state, StateMemory* memory,
    StateWorkspace* workspace, const ValueArrayConstant* valuesConstant, const StateMachineInput& input, StateOutput& output)
{
    const UInt32 motionSets = constant->m_MotionSetCount;
    // All sets are emptied up front, including those the loop below skips or does not reach, so
    // that HasEntries does not see entries of an earlier step.
    for (UInt32 i = 0; i < motionSets; ++i)
        output.m_MotionSetOutputs[i]->m_Count = 0;
    output.m_IKOnFeet = state->m_IKOnFeet;

    float duration = 0;
    // The smallest of the three counts keeps the index valid in the output, the state and the
    // workspace alike.
    const UInt32 sets = std::min(motionSets, std::min(state->m_MotionSetCount, workspace->m_MotionSetCount));
    for (UInt32 i = 0; i < sets; ++i)
    {
        const BlendTreeConstant* tree = TreeOf(state, i);
        BlendTreeMemory* treeMemory = workspace->m_BlendTreeMemory[i];
        BlendTreeOutput* treeOutput = workspace->m_BlendTreeOutput[i];
        BlendTreeWorkspace* treeWorkspace = workspace->m_BlendTreeWorkspace[i];
        if (tree == nullptr || treeMemory == nullptr || treeOutput == nullptr || treeWorkspace == nullptr)
            continue;
        const ValueArrayConstant* parameters = tree->m_BlendEventArrayConstant.Get();
        ValueArray* treeValues = treeMemory->m_BlendValueArray.Get();
        // The tree reads its own value array, so the machine's current values are copied in by ID
        // before each evaluation.
        if (parameters)
            for (UInt32 p = 0; p < parameters->m_Count; ++p)
                ValueArrayWriteFloat(treeValues, parameters->m_ValueArray[p],
                    ValueArrayFloatByID(valuesConstant, input.m_Values, parameters->m_ValueArray[p].m_ID));
        const UInt32 leaves = EvaluateBlendTree(tree, treeMemory, treeOutput, treeWorkspace);

        MotionSetOutput& out = *output.m_MotionSetOutputs[i];
        const LeafInfoConstant& clips = state->m_LeafInfoArray[i];
        // Leaves are matched to clip IDs by a search that only moves forward, so both lists must
        // follow the same order. This keeps repeated IDs apart: with clip IDs 7, 9, 7, two leaves
        // of ID 7 get positions 0 and 2 rather than 0 twice.
        UInt32 search = 0;
        for (UInt32 l = 0; l < leaves; ++l)
        {
            const BlendTreeLeaf& leaf = treeOutput->m_Leaves[l];
            // An ID of -1 ends the list of leaves, even if the returned count is higher.
            if (leaf.m_ID == -1)
                break;
            UInt32 position = search;
            while (position < clips.m_Count && clips.m_IDArray[position] != static_cast<UInt32>(leaf.m_ID))
                ++position;
            if (position >= clips.m_Count)
                break;  // not found: this leaf and the later ones are dropped
            search = position + 1;
            if (out.m_Count >= out.m_Capacity)
                break;
            const UInt32 e = out.m_Count++;
            // The slot is the position within this motion set's clips, shifted by the set's
            // offset: position 2 with offset 5 gives slot 7.
            out.m_ClipSlot[e] = static_cast<SInt32>(position + clips.m_IndexOffset);
            out.m_Weight[e] = leaf.m_Weight;
            // A negative state speed flips the leaf's own direction, so a reversed leaf in a
            // reversed state plays forwards. The mirror flags below cancel out in the same way.
            out.m_Reverse[e] = state->m_Speed >= 0 ? leaf.m_Reverse : !leaf.m_Reverse;
            out.m_Mirror[e] = leaf.m_Mirror != state->m_Mirror;
            out.m_CycleOffset[e] = state->m_CycleOffset + leaf.m_CycleOffset;
        }
        // Without weights from the caller only the first motion set decides the duration.
        const float w = input.m_MotionSetWeights ? input.m_MotionSetWeights[i] : (i == 0 ? 1.f : 0.f);
        // Each set is laid over the result of the earlier ones. With durations 2 and 4 and weights
        // 1 and 0.5, the value goes from 0 to 2 and then to 3. A set skipped above leaves it as it
        // was.
        duration = duration * (1 - w) + w * treeOutput->m_Duration;
    }

    // A state of speed 0 holds its time; its duration stays the motion's.
    const float speed = std::fabs(state->m_Speed);
    // A motion of 3 seconds at speed 1.5 or -1.5 has an effective duration of 2, so a step of 0.1
    // seconds adds 0.05 to the normalised time. The sign of the speed acts only through the
    // reverse flags; time itself still counts up.
    const float effective = speed > 0 ? duration / speed : duration;
    // A duration of 0 is treated as one second, which avoids the division by zero and lets exit
    // times still be reached.
    float increment = effective == 0 ? input.m_DeltaTime : input.m_DeltaTime / effective;
    if (!(speed > 0))
        increment = 0;
    if (input.m_ForceTime)
    {
        output.m_StateNormalizedTime = input.m_ForcedTime;
        // The previous time is derived from the forced one, so exit time conditions still see an
        // interval of one step.
        output.m_StatePreviousTime = input.m_ForcedTime - increment;
    }
    else
    {
        output.m_StateNormalizedTime = memory->m_PreviousTime + increment;
        output.m_StatePreviousTime = memory->m_PreviousTime;
    }
    // The time is kept unwrapped, 2.3 being the third loop, because exit times above 1 compare
    // against it. The duration stored next to it scales the transition progress in
    // EvaluateStateMachine.
    memory->m_PreviousTime = output.m_StateNormalizedTime;
    memory->m_Duration = effective;
}
}

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant* constant, memory::Allocator& allocator)
{
    StateMachineMemory* memory = allocator.Construct<StateMachineMemory>();
    if (memory == nullptr)
        return nullptr;
    // The counts are set before anything is allocated, because DestroyStateMachineMemory walks the
    // state records by them when a later step fails.
    memory->m_MotionSetCount = constant->m_MotionSetCount;
    memory->m_StateMemoryCount = constant->m_StateConstantCount;
    memory->m_CurrentStateIndex = constant->m_DefaultState;
    bool ok = AllocateLinkedArray(memory->m_MotionSetAutoWeightArray, memory->m_MotionSetCount, alignof(float), allocator, true) &&
        AllocateLinkedArray(memory->m_StateMemoryArray, memory->m_StateMemoryCount, alignof(OffsetPtr<StateMemory>), allocator, false);
    for (UInt32 i = 0; ok && i < memory->m_StateMemoryCount; ++i)
        ok = LinkRecord(memory->m_StateMemoryArray[i], allocator.Construct<StateMemory>(), allocator);
    if (!ok)
    {
        DestroyStateMachineMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // The records are freed before the array that holds the links to them; the array may be absent
    // if its own allocation failed.
    if (OffsetPtr<StateMemory>* states = memory->m_StateMemoryArray.Get())
        for (UInt32 i = 0; i < memory->m_StateMemoryCount; ++i)
            allocator.Free(states[i]);
    allocator.Free(memory->m_StateMemoryArray);
    allocator.Free(memory->m_MotionSetAutoWeightArray);
    allocator.Deallocate(memory);
}

// Builds the scratch data of one state: a word per transition, and blend tree memory, output and
// workspace per motion set. leafCapacity bounds the leaves each tree output can hold.
StateWorkspace* CreateStateWorkspace(const StateConstant* state, UInt32 leafCapacity, memory::Allocator& allocator)
{
    StateWorkspace* workspace = allocator.Construct<StateWorkspace>();
    if (workspace == nullptr)
        return nullptr;
    workspace->m_TransitionWordCount = state->m_TransitionConstantCount;
    workspace->m_MotionSetCount = state->m_MotionSetCount;
    const UInt32 sets = state->m_MotionSetCount;
    bool ok = AllocateScratchArray(workspace->m_TransitionWords, workspace->m_TransitionWordCount, allocator) &&
        AllocateScratchArray(workspace->m_BlendTreeMemory, sets, allocator) &&
        AllocateScratchArray(workspace->m_BlendTreeOutput, sets, allocator) &&
        AllocateScratchArray(workspace->m_BlendTreeWorkspace, sets, allocator);
    for (UInt32 i = 0; ok && i < workspace->m_TransitionWordCount; ++i)
    {
        const TransitionConstant* transition = state->m_TransitionConstantArray[i].Get();
        workspace->m_TransitionWords[i] = transition ? transition->m_ConditionConstantCount : 0;
    }
    for (UInt32 i = 0; ok && i < sets; ++i)
    {
        const BlendTreeConstant* tree = TreeOf(state, i);
        // A set without a tree keeps no tree buffers, and EvaluateState skips it.
        if (tree == nullptr)
            continue;
        // The chain stops at the first failure. What was stored before it is reachable from the
        // workspace and is released with it below.
        ok = (workspace->m_BlendTreeMemory[i] = CreateBlendTreeMemory(tree, allocator)) != nullptr &&
            (workspace->m_BlendTreeOutput[i] = CreateBlendTreeOutput(tree, leafCapacity, allocator)) != nullptr &&
            (workspace->m_BlendTreeWorkspace[i] = CreateBlendTreeWorkspace(tree, allocator)) != nullptr;
    }
    if (!ok)
    {
        DestroyStateWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyStateWorkspace(StateWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    // Each array is tested on its own, since creation may have stopped between any two of them.
    for (UInt32 i = 0; i < workspace->m_MotionSetCount; ++i)
    {
        if (workspace->m_BlendTreeMemory)
            DestroyBlendTreeMemory(workspace->m_BlendTreeMemory[i], allocator);
        if (workspace->m_BlendTreeOutput)
            DestroyBlendTreeOutput(workspace->m_BlendTreeOutput[i], allocator);
        if (workspace->m_BlendTreeWorkspace)
            DestroyBlendTreeWorkspace(workspace->m_BlendTreeWorkspace[i], allocator);
    }
    allocator.Deallocate(workspace->m_TransitionWords);
    allocator.Deallocate(workspace->m_BlendTreeMemory);
    allocator.Deallocate(workspace->m_BlendTreeOutput);
    allocator.Deallocate(workspace->m_BlendTreeWorkspace);
    allocator.Deallocate(workspace);
}

// Builds a workspace for every state up front, so evaluation can enter any state without creating
// one. The m_ValuesConstant that EvaluateStateMachine uses to find values is not assigned here.
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant* constant, UInt32 leafCapacity,
    memory::Allocator& allocator)
{
    StateMachineWorkspace* workspace = allocator.Construct<StateMachineWorkspace>();
    if (workspace == nullptr)
        return nullptr;
    workspace->m_StateCount = constant->m_StateConstantCount;
    workspace->m_AnyStateWordCount = constant->m_AnyStateTransitionConstantCount;
    bool ok = AllocateScratchArray(workspace->m_StateWorkspace, workspace->m_StateCount, allocator) &&
        AllocateScratchArray(workspace->m_AnyStateWords, workspace->m_AnyStateWordCount, allocator);
    for (UInt32 i = 0; ok && i < workspace->m_AnyStateWordCount; ++i)
    {
        const TransitionConstant* transition = constant->m_AnyStateTransitionConstantArray[i].Get();
        workspace->m_AnyStateWords[i] = transition ? transition->m_ConditionConstantCount : 0;
    }
    for (UInt32 i = 0; ok && i < workspace->m_StateCount; ++i)
        ok = (workspace->m_StateWorkspace[i] = CreateStateWorkspace(State(constant, i), leafCapacity, allocator)) != nullptr;
    if (!ok)
    {
        DestroyStateMachineWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    if (workspace->m_StateWorkspace)
        for (UInt32 i = 0; i < workspace->m_StateCount; ++i)
            DestroyStateWorkspace(workspace->m_StateWorkspace[i], allocator);
    allocator.Deallocate(workspace->m_StateWorkspace);
    allocator.Deallocate(workspace->m_AnyStateWords);
    allocator.Deallocate(workspace);
}

// Left and right get the same number of motion sets and the same capacity, which is what allows
// EvaluateStateMachine to swap their arrays when a transition ends.
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant* constant, UInt32 leafCapacity,
    memory::Allocator& allocator)
{
    StateMachineOutput* output = allocator.Construct<StateMachineOutput>();
    if (output == nullptr)
        return nullptr;
    output->m_MotionSetCount = constant->m_MotionSetCount;
    if (!CreateStateOutput(output->m_Left, output->m_MotionSetCount, leafCapacity, allocator) ||
        !CreateStateOutput(output->m_Right, output->m_MotionSetCount, leafCapacity, allocator))
    {
        DestroyStateMachineOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DestroyStateOutput(output->m_Left, output->m_MotionSetCount, allocator);
    DestroyStateOutput(output->m_Right, output->m_MotionSetCount, allocator);
    allocator.Deallocate(output);
}

// State transitions and any-state transitions share one ID space: IDs below kAnyStateTransitionID
// index the given state's list, the rest index the machine's any-state list after subtracting it.
// Out of range gives null, and state may be null.
const TransitionConstant* GetTransitionConstant(const StateMachineConstant* constant, const StateConstant* state, UInt32 id)
{
    if (id < kAnyStateTransitionID)
        return state && id < state->m_TransitionConstantCount ? state->m_TransitionConstantArray[id].Get() : nullptr;
    const UInt32 any = id - kAnyStateTransitionID;
    return any < constant->m_AnyStateTransitionConstantCount ? constant->m_AnyStateTransitionConstantArray[any].Get() : nullptr;
}

// Reads m_TransitionId without testing m_InTransition. The ID is not reset when a transition ends,
// so the answer means something only while one is running.
bool IsCurrentTransitionAtomic(const StateMachineConstant* constant, const StateMachineMemory* memory)
{
    const TransitionConstant* transition =
        GetTransitionConstant(constant, State(constant, memory->m_CurrentStateIndex), memory->m_TransitionId);
    return transition && transition->m_Atomic;
}

// Order matters throughout: the current state comes before the search because exit times read its
// new times, and the search comes before the next state because it may choose another one. The
// blend factor is 0 for the left output alone and 1 for the right alone.
void EvaluateStateMachine(const StateMachineConstant* constant, const StateMachineInput& input,
    StateMachineOutput* output, StateMachineMemory* memory, StateMachineWorkspace* workspace)
{
    const UInt32 motionSets = std::min(constant->m_MotionSetCount, memory->m_MotionSetCount);
    float* autoWeights = memory->m_MotionSetAutoWeightArray.Get();
    output->m_BlendFactor = 0;
    // Both sides are emptied first, so the early returns below leave no entries from an earlier
    // step; outside a transition the right side stays empty.
    for (UInt32 i = 0; i < output->m_MotionSetCount; ++i)
    {
        output->m_Left.m_MotionSetOutputs[i]->m_Count = 0;
        output->m_Right.m_MotionSetOutputs[i]->m_Count = 0;
    }
    const StateConstant* current = State(constant, memory->m_CurrentStateIndex);
    StateMemory* currentMemory = StateMemoryOf(memory, memory->m_CurrentStateIndex);
    if (current == nullptr || currentMemory == nullptr || memory->m_CurrentStateIndex >= workspace->m_StateCount)
    {
        for (UInt32 i = 0; i < motionSets; ++i)
            autoWeights[i] = 0;
        return;
    }
    const ValueArrayConstant* valuesConstant = workspace->m_ValuesConstant;
    EvaluateState(constant, current, currentMemory, workspace->m_StateWorkspace[memory->m_CurrentStateIndex],
        valuesConstant, input, output->m_Left);
    // These are the weights outside a transition: 1 for sets the current state fills, 0 for the
    // rest. The transition code below changes only sets filled by one side.
    for (UInt32 i = 0; i < motionSets; ++i)
        autoWeights[i] = HasEntries(output->m_Left, i) ? 1.f : 0.f;

    // Transition search: any-state transitions first, then the current state's, limited while a
    // transition runs to those of higher priority (lower ID); an atomic one cannot be interrupted.
    const bool wasInTransition = memory->m_InTransition;
    UInt32 anyLimit = constant->m_AnyStateTransitionConstantCount;
    UInt32 stateLimit = current->m_TransitionConstantCount;
    if (wasInTransition)
    {
        if (IsCurrentTransitionAtomic(constant, memory))
            anyLimit = stateLimit = 0;
        else if (memory->m_TransitionId >= kAnyStateTransitionID)
        {
            // The running transition's own index becomes the limit, so neither it nor a later one
            // can start over it. If any-state transition 2 runs, only 0 and 1 are tried, and the
            // state's own transitions are shut out. If the state's transition 2 runs, its 0 and 1
            // and all any-state transitions are tried.
            anyLimit = std::min(anyLimit, memory->m_TransitionId - kAnyStateTransitionID);
            stateLimit = 0;
        }
        else
            stateLimit = std::min(stateLimit, memory->m_TransitionId);
    }
    const TransitionConstant* winner = nullptr;
    UInt32 winnerID = 0;
    // The first one that passes wins, so a transition's position in its list is its priority.
    for (UInt32 i = 0; i < anyLimit && !winner; ++i)
        if (TransitionPasses(constant->m_AnyStateTransitionConstantArray[i].Get(), valuesConstant, input.m_Values, output->m_Left))
        {
            winner = constant->m_AnyStateTransitionConstantArray[i].Get();
            winnerID = kAnyStateTransitionID + i;
        }
    for (UInt32 i = 0; i < stateLimit && !winner; ++i)
        if (TransitionPasses(current->m_TransitionConstantArray[i].Get(), valuesConstant, input.m_Values, output->m_Left))
        {
            winner = current->m_TransitionConstantArray[i].Get();
            winnerID = i;
        }
    // A winner with an unusable destination changes nothing: a running transition simply
    // continues.
    if (winner && State(constant, winner->m_DestinationState) && winner->m_DestinationState < workspace->m_StateCount)
    {
        // Must be read before m_InTransition is set on the next line. An interruption replaces the
        // next state while the current state remains the source of the blend.
        memory->m_InInterruptedTransition = memory->m_InTransition;
        memory->m_InTransition = true;
        memory->m_NextStateIndex = winner->m_DestinationState;
        memory->m_TransitionId = winnerID;
        memory->m_TransitionTime = 0;
        memory->m_TransitionDuration = winner->m_TransitionDuration;
        memory->m_TransitionOffset = winner->m_TransitionOffset;
        // The destination starts at the transition's offset, in normalised time, and not where it
        // was when last played. Its evaluation below already adds this step's increment.
        StateMemoryOf(memory, winner->m_DestinationState)->m_PreviousTime = winner->m_TransitionOffset;
    }
    if (!memory->m_InTransition)
        return;

    const StateConstant* next = State(constant, memory->m_NextStateIndex);
    StateMemory* nextMemory = StateMemoryOf(memory, memory->m_NextStateIndex);
    if (next == nullptr || nextMemory == nullptr || memory->m_NextStateIndex >= workspace->m_StateCount)
    {
        // The transition is dropped and the current state, already in the left output, goes on
        // alone.
        memory->m_InTransition = memory->m_InInterruptedTransition = false;
        return;
    }
    // The flag was taken before the search, so a transition that starts from rest shows a blend
    // factor of 0 in its first step and begins to advance in the following one.
    if (wasInTransition)
    {
        // A duration of 0 finishes in a single advance and avoids dividing by zero.
        if (memory->m_TransitionDuration == 0)
            memory->m_TransitionTime += 1;
        else
        {
            // The transition duration is a fraction of the current state's duration, not seconds.
            // With 0.25 of a 2 second state it lasts 0.5 seconds, so a step of 0.1 seconds adds
            // 0.2. A state duration of 0 counts as one second.
            const float stateDuration = currentMemory->m_Duration == 0 ? 1.f : currentMemory->m_Duration;
            memory->m_TransitionTime += input.m_DeltaTime / (memory->m_TransitionDuration * stateDuration);
        }
    }
    // The last step can overshoot 1, so the factor is clamped while the raw time still decides the
    // end below.
    output->m_BlendFactor = saturate(memory->m_TransitionTime);
    EvaluateState(constant, next, nextMemory, workspace->m_StateWorkspace[memory->m_NextStateIndex], valuesConstant, input,
        output->m_Right);
    // A motion set filled by only one side fades with the blend: at a factor of 0.3 it weighs 0.3
    // if only the next state has it and 0.7 if only the current one does. Filled by both it stays
    // at 1, by neither at 0.
    for (UInt32 i = 0; i < motionSets; ++i)
    {
        const bool inCurrent = HasEntries(output->m_Left, i);
        const bool inNext = HasEntries(output->m_Right, i);
        if (inNext && !inCurrent)
            autoWeights[i] = output->m_BlendFactor;
        else if (inCurrent && !inNext)
            autoWeights[i] = 1 - output->m_BlendFactor;
    }

    // The transition is complete: the next state becomes the current one in this same step, so the
    // caller finds it in the left output with a blend factor of 0.
    if (memory->m_TransitionTime >= 1)
    {
        memory->m_CurrentStateIndex = memory->m_NextStateIndex;
        memory->m_InTransition = false;
        memory->m_InInterruptedTransition = false;
        memory->m_TransitionTime = 0;
        memory->m_TransitionDuration = 0;
        memory->m_TransitionOffset = 0;
        // Swapping the pointers moves the new state's entries to the left without copying, and
        // each side still owns one set of arrays for DestroyStateMachineOutput. The right side
        // keeps the old state's entries until the next evaluation empties them; with a blend
        // factor of 0 they carry no weight.
        std::swap(output->m_Left.m_MotionSetOutputs, output->m_Right.m_MotionSetOutputs);
        output->m_Left.m_StateNormalizedTime = output->m_Right.m_StateNormalizedTime;
        output->m_Left.m_StatePreviousTime = output->m_Right.m_StatePreviousTime;
        output->m_Left.m_IKOnFeet = output->m_Right.m_IKOnFeet;
        output->m_BlendFactor = 0;
    }
}

} // namespace posarin
