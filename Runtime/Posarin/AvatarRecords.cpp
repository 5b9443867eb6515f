/*
 * Creates and destroys the records that avatar evaluation works on, sizing them from the avatar
 * and controller constants. Leaf counts and capacities are worked out first and then shared, so
 * tables, workspaces and state-machine records agree on their bounds. Larger creators write their
 * counts before allocating, stop at the first failure, and pass the partial record to the matching
 * destroyer, which releases elements before the arrays that hold them. A failed creation returns
 * null, and the caller passes the same allocator to create and destroy.
 */
#include "Runtime/Posarin/AvatarRecords.h"

#include "Runtime/Posarin/RecordAllocation.h"

#include <algorithm>
#include <cstring>

namespace posarin
{

namespace
{
const Skeleton* AvatarSkeleton(const AvatarConstant* avatar) { return avatar->m_AvatarSkeleton.Get(); }
// An avatar without a skeleton counts as zero nodes, so the per-node arrays are sized zero rather
// than reading a null skeleton.
UInt32 AvatarNodeCount(const AvatarConstant* avatar)
{
    const Skeleton* skeleton = AvatarSkeleton(avatar);
    return skeleton ? skeleton->m_Count : 0;
}

template<class T>
bool AllocatePointerArray(T**& array, UInt32 count, memory::Allocator& allocator)
{
    return AllocateScratchArray(array, count, allocator);
}

// A skeleton pose behind a plain pointer; a null skeleton makes an empty pose.
bool CreatePose(SkeletonPose*& pose, const Skeleton* skeleton, memory::Allocator& allocator)
{
    if (skeleton)
        pose = CreateSkeletonPose(skeleton, allocator);
    else
        pose = allocator.Construct<SkeletonPose>(16);
    // On failure the caller's pointer has been set to null, so cleanup code finds no stale address
    // in it.
    return pose != nullptr;
}

bool CreateHumanPose(OffsetPtr<HumanPose>& link, memory::Allocator& allocator)
{
    HumanPose* pose = allocator.Construct<HumanPose>(16);
    if (pose)
        ZeroInitPose(*pose);
    // A null pose from a failed construction is passed on too; LinkRecord's result decides whether
    // this step succeeded.
    return LinkRecord(link, pose, allocator);
}

// Each leaf's blend trees over the states of a state machine: the most leaves weighted at once.
UInt32 MostLeaves(const StateMachineConstant* machine)
{
    UInt32 most = 0;
    for (UInt32 s = 0; s < machine->m_StateConstantCount; ++s)
    {
        const StateConstant* state = machine->m_StateConstantArray[s].Get();
        if (state == nullptr)
            continue;
        for (UInt32 t = 0; t < state->m_BlendTreeCount; ++t)
            if (const BlendTreeConstant* tree = state->m_BlendTreeConstantArray[t].Get())
                most = std::max(most, GetBlendTreeMaxLeafCount(tree));
    }
    return most;
}

// Releases what the state owns but not the state, which is an element of a larger array. The
// skeleton pose and value array own further storage, so they go through their own destroyers and
// their links are cleared by hand.
void DestroyBlendingState(BlendingState& state, memory::Allocator& allocator)
{
    allocator.Free(state.m_Pose);
    DestroySkeletonPose(state.m_SkeletonPose.Get(), allocator);
    state.m_SkeletonPose.Reset();
    allocator.Free(state.m_SkeletonPoseMask);
    DestroyValueArray(state.m_AdditionalValue.Get(), allocator);
    state.m_AdditionalValue.Reset();
    allocator.Free(state.m_AdditionalValueIndexArray);
}

// Builds the storage for one layer's blending state. On failure it returns false and leaves the
// linked parts in place, because CreateControllerMemory then destroys the whole memory record, and
// with it this state.
bool CreateBlendingState(BlendingState& state, const ControllerConstant* controller, const AvatarConstant* avatar,
    memory::Allocator& allocator)
{
    const UInt32 nodes = AvatarNodeCount(avatar);
    const ValueArrayConstant* values = controller->m_Values.Get();
    const UInt32 valueCount = values ? values->m_Count : 0;
    state.m_SkeletonPoseMaskCount = nodes;
    state.m_AdditionalValueCount = valueCount;
    if (!CreateHumanPose(state.m_Pose, allocator))
        return false;
    SkeletonPose* pose = nullptr;
    if (!CreatePose(pose, AvatarSkeleton(avatar), allocator))
        return false;
    // Until the link is set nothing else refers to the pose, so a failed link has to destroy it
    // here or it would leak. The value array below follows the same rule.
    if (!state.m_SkeletonPose.Set(pose))
    {
        DestroySkeletonPose(pose, allocator);
        return false;
    }
    if (!AllocateLinkedArray(state.m_SkeletonPoseMask, nodes, alignof(UInt32), allocator, true))
        return false;
    if (values)
    {
        ValueArray* additional = CreateValueArray(values, allocator);
        if (additional == nullptr)
            return false;
        if (!state.m_AdditionalValue.Set(additional))
        {
            DestroyValueArray(additional, allocator);
            return false;
        }
    }
    if (!AllocateLinkedArray(state.m_AdditionalValueIndexArray, valueCount, alignof(SInt32), allocator, false))
        return false;
    // Index 0 is a valid slot, so entries start at -1 rather than at zero.
    for (UInt32 i = 0; i < valueCount; ++i)
        state.m_AdditionalValueIndexArray[i] = -1;
    return true;
}
}

// Accepts null at each step down to the skeleton. A human record whose skeleton has no nodes
// counts as not human, so code behind this test can rely on a node 0.
bool AvatarIsHuman(const AvatarConstant* avatar)
{
    const Human* human = avatar ? avatar->m_Human.Get() : nullptr;
    const Skeleton* skeleton = human ? human->m_Skeleton.Get() : nullptr;
    return skeleton && skeleton->m_Count > 0;
}

// Returns null both for an index past the end and for an unset slot, so callers need one check for
// either case.
const LayerConstant* ControllerLayer(const ControllerConstant* controller, UInt32 layer)
{
    return layer < controller->m_LayerCount ? controller->m_LayerArray[layer].Get() : nullptr;
}

const StateMachineConstant* ControllerStateMachine(const ControllerConstant* controller, UInt32 index)
{
    return index < controller->m_StateMachineCount ? controller->m_StateMachineArray[index].Get() : nullptr;
}

// Adds up the leaves of the layer's motion set over all states, since a table needs a slot for
// each. States with 2, 0 and 3 leaves give 5. ControllerLeafCapacity differs in that it bounds the
// leaves blended at one time.
UInt32 LayerLeafCount(const ControllerConstant* controller, UInt32 layer)
{
    const LayerConstant* constant = ControllerLayer(controller, layer);
    const StateMachineConstant* machine = constant ? ControllerStateMachine(controller, constant->m_StateMachineIndex) : nullptr;
    // A missing layer leaves machine null, so the first test also protects the use of constant in
    // the second.
    if (machine == nullptr || constant->m_StateMachineMotionSetIndex >= machine->m_MotionSetCount)
        return 0;
    UInt32 count = 0;
    for (UInt32 s = 0; s < machine->m_StateConstantCount; ++s)
        if (const StateConstant* state = machine->m_StateConstantArray[s].Get())
            count += state->m_LeafInfoArray[constant->m_StateMachineMotionSetIndex].m_Count;
    return count;
}

// Gives the number of blend slots that the workspaces are built with, as one figure that fits
// whichever layer is being blended.
UInt32 ControllerLeafCapacity(const ControllerConstant* controller)
{
    UInt32 most = 0;
    for (UInt32 l = 0; l < controller->m_LayerCount; ++l)
        if (const LayerConstant* layer = ControllerLayer(controller, l))
            if (const StateMachineConstant* machine = ControllerStateMachine(controller, layer->m_StateMachineIndex))
                most = std::max(most, MostLeaves(machine));
    // Twice the largest tree leaves room for two trees side by side: 5 leaves give 10 slots. A
    // controller without leaves still gets 2.
    return std::max<UInt32>(2 * most, 2);
}

template<class Entry>
static bool CreateLayerArrays(const ControllerConstant* controller, UInt32& layerCount, UInt32*& leafCounts, Entry**& layers,
    memory::Allocator& allocator)
{
    // Written before the allocations, because the failure path in CreateTable walks the layers by
    // this count.
    layerCount = controller->m_LayerCount;
    if (!AllocateScratchArray(leafCounts, layerCount, allocator) || !AllocatePointerArray(layers, layerCount, allocator))
        return false;
    for (UInt32 l = 0; l < layerCount; ++l)
    {
        // The count is stored next to the entry array so that readers have the bound for that
        // layer's slots.
        leafCounts[l] = LayerLeafCount(controller, l);
        if (!AllocateScratchArray(layers[l], leafCounts[l], allocator))
            return false;
    }
    return true;
}

// Takes the result of a complete or partly finished CreateLayerArrays. It frees the entry arrays,
// then the array that points to them, then the counts; whatever the entries refer to is left
// alone.
template<class Entry>
static void DestroyLayerArrays(UInt32 layerCount, UInt32* leafCounts, Entry** layers, memory::Allocator& allocator)
{
    // The layer array is missing if its allocation failed, or if the count array before it failed.
    if (layers)
        for (UInt32 l = 0; l < layerCount; ++l)
            allocator.Deallocate(layers[l]);
    allocator.Deallocate(layers);
    allocator.Deallocate(leafCounts);
}

// The two clip tables differ only in their entry type.
template<class Table>
static Table* CreateTable(const ControllerConstant* controller, memory::Allocator& allocator)
{
    Table* table = allocator.Construct<Table>();
    if (table == nullptr)
        return nullptr;
    // The arrays hang off the table, so a failure has to release them before the table that holds
    // their pointers.
    if (!CreateLayerArrays(controller, table->m_LayerCount, table->m_LeafCount, table->m_Layers, allocator))
    {
        DestroyLayerArrays(table->m_LayerCount, table->m_LeafCount, table->m_Layers, allocator);
        allocator.Deallocate(table);
        return nullptr;
    }
    return table;
}

template<class Table>
static void DestroyTable(Table* table, memory::Allocator& allocator)
{
    if (table == nullptr)
        return;
    DestroyLayerArrays(table->m_LayerCount, table->m_LeafCount, table->m_Layers, allocator);
    allocator.Deallocate(table);
}

// The table has one slot for each leaf of a layer, numbered as in LayerLeafCount. No clip is
// looked up here; the caller fills the slots.
LayerClipTable* CreateLayerClipTable(const ControllerConstant* controller, memory::Allocator& allocator)
{
    return CreateTable<LayerClipTable>(controller, allocator);
}

void DestroyLayerClipTable(LayerClipTable* table, memory::Allocator& allocator) { DestroyTable(table, allocator); }

// Has the same shape as the clip table for the same controller, so one layer and leaf index
// addresses both.
LayerClipMemoryTable* CreateLayerClipMemoryTable(const ControllerConstant* controller, memory::Allocator& allocator)
{
    return CreateTable<LayerClipMemoryTable>(controller, allocator);
}

void DestroyLayerClipMemoryTable(LayerClipMemoryTable* table, memory::Allocator& allocator) { DestroyTable(table, allocator); }

AvatarInput* CreateAvatarInput(const AvatarConstant*, memory::Allocator& allocator)
{
    return allocator.Construct<AvatarInput>(4);
}

void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator) { allocator.Deallocate(input); }

AvatarMemory* CreateAvatarMemory(const AvatarConstant*, memory::Allocator& allocator)
{
    return allocator.Construct<AvatarMemory>(16);
}

// Releases this record alone. The controller memory linked from it is released through
// DestroyControllerMemory.
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator) { allocator.Deallocate(memory); }

// Allocates the skeleton poses and node flags used as results and scratch. The three human poses
// are made only when AvatarIsHuman holds, the same test that the evaluation steps make before
// touching them.
AvatarOutput* CreateAvatarOutput(const AvatarConstant* avatar, memory::Allocator& allocator)
{
    AvatarOutput* output = allocator.Construct<AvatarOutput>(16);
    if (output == nullptr)
        return nullptr;
    const Skeleton* skeleton = AvatarSkeleton(avatar);
    // Evaluation stops at the first failure, so later members keep the values they were
    // constructed with and the destroyer must cope with them.
    bool ok = CreatePose(output->m_SkeletonPoseOutput, skeleton, allocator) &&
        CreatePose(output->m_SkeletonPoseStart, skeleton, allocator) && CreatePose(output->m_SkeletonPoseStop, skeleton, allocator) &&
        AllocateScratchArray(output->m_NodeFlags, AvatarNodeCount(avatar), allocator);
    if (ok && AvatarIsHuman(avatar))
    {
        const Skeleton* human = avatar->m_Human->m_Skeleton.Get();
        ok = CreatePose(output->m_HumanSkeletonPose, human, allocator) && CreatePose(output->m_HumanSkeletonPoseA, human, allocator) &&
            CreatePose(output->m_HumanSkeletonPoseB, human, allocator);
    }
    if (!ok)
    {
        DestroyAvatarOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    // The list names the human poses too, though a generic avatar has none, so one loop covers
    // both kinds of avatar. The controller workspace is not in it, since it has a destroyer of its
    // own.
    for (SkeletonPose* pose : {output->m_SkeletonPoseOutput, output->m_SkeletonPoseStart, output->m_SkeletonPoseStop,
             output->m_HumanSkeletonPose, output->m_HumanSkeletonPoseA, output->m_HumanSkeletonPoseB})
        DestroySkeletonPose(pose, allocator);
    allocator.Deallocate(output->m_NodeFlags);
    allocator.Deallocate(output);
}

// The evaluated and goal poses are part of the record and need no allocation; they start zeroed.
// The skeleton pose is the one part allocated separately, so a failure there leaves just the
// record to free.
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* avatar, memory::Allocator& allocator)
{
    AvatarWorkspace* workspace = allocator.Construct<AvatarWorkspace>(16);
    if (workspace == nullptr)
        return nullptr;
    ZeroInitPose(workspace->m_EvaluatedPose);
    ZeroInitPose(workspace->m_GoalPose);
    if (!CreatePose(workspace->m_SkeletonPose, AvatarSkeleton(avatar), allocator))
    {
        allocator.Deallocate(workspace);
        return nullptr;
    }
    return workspace;
}

void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    DestroySkeletonPose(workspace->m_SkeletonPose, allocator);
    allocator.Deallocate(workspace);
}

// Builds the state that persists between evaluations: state-machine memories, layer weights,
// blending states for interrupted transitions and the controller's values. A null result means
// that everything allocated on the way has been released.
ControllerMemory* CreateControllerMemory(const ControllerConstant* controller, const AvatarConstant* avatar,
    memory::Allocator& allocator)
{
    ControllerMemory* memory = allocator.Construct<ControllerMemory>(4);
    if (memory == nullptr)
        return nullptr;
    // These counts are set first because DestroyControllerMemory loops by them, even after a
    // failure halfway through.
    memory->m_StateMachineCount = controller->m_StateMachineCount;
    memory->m_HumanLayerCount = controller->m_LayerCount;
    const ValueArrayConstant* values = controller->m_Values.Get();
    memory->m_AdditionalCount = values ? values->m_Count : 0;
    const UInt32 layers = memory->m_HumanLayerCount;
    bool ok = AllocateLinkedArray(memory->m_StateMachineMemory, memory->m_StateMachineCount,
                  alignof(OffsetPtr<StateMachineMemory>), allocator, false) &&
        AllocateLinkedArray(memory->m_InteruptedTransitionsBlendingStateArray, layers, 16, allocator, false) &&
        AllocateLinkedArray(memory->m_LayerWeights, layers, alignof(float), allocator, true) &&
        AllocateLinkedArray(memory->m_LayerSkeletonMask, layers, alignof(OffsetPtr<SkeletonMask>), allocator, false) &&
        AllocateLinkedArray(memory->m_IsAdditionalArray, memory->m_AdditionalCount, 1, allocator, true);
    // Testing ok in the loop condition ends the work at the first failed machine, and the later
    // steps are then skipped as well.
    for (UInt32 i = 0; ok && i < memory->m_StateMachineCount; ++i)
        ok = LinkRecord(memory->m_StateMachineMemory[i],
            CreateStateMachineMemory(ControllerStateMachine(controller, i), allocator), allocator);
    if (ok && values)
    {
        ValueArray* array = CreateValueArray(values, allocator);
        // If the link cannot be set, the array still belongs to this function and is destroyed
        // below. Once linked, it is released by DestroyControllerMemory instead.
        ok = array != nullptr && memory->m_Values.Set(array);
        // Without default values the array stays as CreateValueArray made it.
        if (ok && !controller->m_DefaultValues.IsNull())
            ValueArrayCopy(controller->m_DefaultValues.Get(), array);
        else if (!ok)
            DestroyValueArray(array, allocator);
    }
    for (UInt32 l = 0; ok && l < layers; ++l)
    {
        const LayerConstant* layer = ControllerLayer(controller, l);
        // An unset layer slot gets weight 0, while its blending state is still built so that the
        // arrays stay parallel by layer index.
        memory->m_LayerWeights[l] = layer ? layer->m_DefaultWeight : 0;
        ok = CreateBlendingState(memory->m_InteruptedTransitionsBlendingStateArray[l], controller, avatar, allocator);
    }
    if (!ok)
    {
        DestroyControllerMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

// Undoes CreateControllerMemory, including one that stopped early. Elements are released before
// their arrays, because the links to the elements are stored inside those arrays.
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // The array itself may be missing, since the count is set before it is allocated.
    if (OffsetPtr<StateMachineMemory>* machines = memory->m_StateMachineMemory.Get())
        for (UInt32 i = 0; i < memory->m_StateMachineCount; ++i)
        {
            DestroyStateMachineMemory(machines[i].Get(), allocator);
            machines[i].Reset();
        }
    allocator.Free(memory->m_StateMachineMemory);
    if (BlendingState* states = memory->m_InteruptedTransitionsBlendingStateArray.Get())
        for (UInt32 l = 0; l < memory->m_HumanLayerCount; ++l)
            DestroyBlendingState(states[l], allocator);
    allocator.Free(memory->m_InteruptedTransitionsBlendingStateArray);
    if (OffsetPtr<SkeletonMask>* masks = memory->m_LayerSkeletonMask.Get())
        for (UInt32 l = 0; l < memory->m_HumanLayerCount; ++l)
        {
            DestroySkeletonMask(masks[l].Get(), allocator);
            masks[l].Reset();
        }
    allocator.Free(memory->m_LayerSkeletonMask);
    allocator.Free(memory->m_LayerWeights);
    allocator.Free(memory->m_IsAdditionalArray);
    DestroyValueArray(memory->m_Values.Get(), allocator);
    memory->m_Values.Reset();
    allocator.Deallocate(memory);
}

// Makes parallel arrays with one slot for each clip that can be blended at once. Slot i has its
// own skeleton pose and node words; the human pose and value entries are pointers that are not
// filled in here.
BlendingWorkspace* CreateBlendingWorkspace(UInt32 slotCount, const AvatarConstant* avatar, memory::Allocator& allocator)
{
    BlendingWorkspace* workspace = allocator.Construct<BlendingWorkspace>();
    if (workspace == nullptr)
        return nullptr;
    workspace->m_SlotCount = slotCount;
    const UInt32 nodes = AvatarNodeCount(avatar);
    bool ok = AllocatePointerArray(workspace->m_Pose, slotCount, allocator) &&
        AllocatePointerArray(workspace->m_SkeletonPose, slotCount, allocator) &&
        AllocatePointerArray(workspace->m_NodeWords, slotCount, allocator) &&
        (workspace->m_DX = allocator.ConstructArray<xform>(slotCount, 16)) != nullptr &&
        (workspace->m_TargetX = allocator.ConstructArray<xform>(slotCount, 16)) != nullptr &&
        (workspace->m_LeftFootX = allocator.ConstructArray<xform>(slotCount, 16)) != nullptr &&
        (workspace->m_RightFootX = allocator.ConstructArray<xform>(slotCount, 16)) != nullptr &&
        AllocateScratchArray(workspace->m_GravityWeight, slotCount, allocator) &&
        AllocateScratchArray(workspace->m_Weight, slotCount, allocator) &&
        AllocateScratchArray(workspace->m_ValueCount, slotCount, allocator) &&
        AllocatePointerArray(workspace->m_ValueConstant, slotCount, allocator) &&
        AllocatePointerArray(workspace->m_ValueArray, slotCount, allocator) &&
        AllocatePointerArray(workspace->m_ValueIndexArray, slotCount, allocator);
    for (UInt32 i = 0; ok && i < slotCount; ++i)
        ok = CreatePose(workspace->m_SkeletonPose[i], AvatarSkeleton(avatar), allocator) &&
            (nodes == 0 || AllocateScratchArray(workspace->m_NodeWords[i], nodes, allocator));
    if (!ok)
    {
        DestroyBlendingWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyBlendingWorkspace(BlendingWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    // Per slot, only the skeleton pose and node words are owned. For the human pose and value
    // entries just the pointer arrays are freed below, so their targets must be released
    // elsewhere.
    for (UInt32 i = 0; i < workspace->m_SlotCount; ++i)
    {
        // The outer array can be null after a failed creation although the slot count is already
        // set.
        if (workspace->m_SkeletonPose)
            DestroySkeletonPose(workspace->m_SkeletonPose[i], allocator);
        if (workspace->m_NodeWords)
            allocator.Deallocate(workspace->m_NodeWords[i]);
    }
    allocator.Deallocate(workspace->m_Pose);
    allocator.Deallocate(workspace->m_SkeletonPose);
    allocator.Deallocate(workspace->m_NodeWords);
    allocator.Deallocate(workspace->m_DX);
    allocator.Deallocate(workspace->m_TargetX);
    allocator.Deallocate(workspace->m_LeftFootX);
    allocator.Deallocate(workspace->m_RightFootX);
    allocator.Deallocate(workspace->m_GravityWeight);
    allocator.Deallocate(workspace->m_Weight);
    allocator.Deallocate(workspace->m_ValueCount);
    allocator.Deallocate(workspace->m_ValueConstant);
    allocator.Deallocate(workspace->m_ValueArray);
    allocator.Deallocate(workspace->m_ValueIndexArray);
    allocator.Deallocate(workspace);
}

// Builds the scratch storage for one controller's evaluation. It is what
// output->m_ControllerWorkspace points to when EvaluateControllerBegin runs, which skips
// evaluation if it is null.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant* controller, const AvatarConstant* avatar,
    memory::Allocator& allocator)
{
    ControllerWorkspace* workspace = allocator.Construct<ControllerWorkspace>();
    if (workspace == nullptr)
        return nullptr;
    workspace->m_LayerCount = controller->m_LayerCount;
    workspace->m_StateMachineCount = controller->m_StateMachineCount;
    // The same capacity goes to the blending workspace and to the state-machine outputs and
    // workspaces, so leaves produced by one fit in the other.
    workspace->m_LeafCapacity = ControllerLeafCapacity(controller);
    // The timing weights are shared by the machines, so they are sized for the one with the
    // largest number of motion sets: 1 and 3 give 3. EvaluateControllerBegin skips layers whose
    // set lies beyond this count.
    for (UInt32 i = 0; i < controller->m_StateMachineCount; ++i)
        if (const StateMachineConstant* machine = ControllerStateMachine(controller, i))
            workspace->m_MotionSetCount = std::max(workspace->m_MotionSetCount, machine->m_MotionSetCount);
    const ValueArrayConstant* values = controller->m_Values.Get();
    const UInt32 layers = workspace->m_LayerCount;
    bool ok = AllocateScratchArray(workspace->m_LeafCount, layers, allocator) &&
        AllocatePointerArray(workspace->m_ClipOutputs, layers, allocator) &&
        AllocateScratchArray(workspace->m_MotionSetTimingWeights, workspace->m_MotionSetCount, allocator) &&
        AllocatePointerArray(workspace->m_StateMachineWorkspace, workspace->m_StateMachineCount, allocator) &&
        AllocatePointerArray(workspace->m_StateMachineOutput, workspace->m_StateMachineCount, allocator) &&
        AllocateScratchArray(workspace->m_ValueArrayMask, values ? values->m_Count : 0, allocator);
    for (UInt32 l = 0; ok && l < layers; ++l)
    {
        workspace->m_LeafCount[l] = LayerLeafCount(controller, l);
        // Allocates pointers to clip outputs, not the outputs themselves, one for each slot of the
        // layer's clip table.
        ok = AllocatePointerArray(workspace->m_ClipOutputs[l], workspace->m_LeafCount[l], allocator);
    }
    // A controller without values has no value array, and the mask above is then sized zero.
    if (ok && values)
        ok = (workspace->m_ValueArray = CreateValueArray(values, allocator)) != nullptr;
    if (ok)
        ok = (workspace->m_BlendingWorkspace = CreateBlendingWorkspace(workspace->m_LeafCapacity, avatar, allocator)) != nullptr;
    for (UInt32 i = 0; ok && i < workspace->m_StateMachineCount; ++i)
    {
        const StateMachineConstant* machine = ControllerStateMachine(controller, i);
        // Each pointer is stored before it is tested, so if the workspace fails, the output made
        // just before it is still found and released by the destroyer.
        ok = (workspace->m_StateMachineOutput[i] = CreateStateMachineOutput(machine, workspace->m_LeafCapacity, allocator)) &&
            (workspace->m_StateMachineWorkspace[i] = CreateStateMachineWorkspace(machine, workspace->m_LeafCapacity, allocator));
    }
    if (!ok)
    {
        DestroyControllerWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

// Releases the machines' records first, while the arrays that hold their pointers still exist, and
// then those arrays. The blending workspace and value array go through their own destroyers
// because they own further storage.
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (UInt32 i = 0; i < workspace->m_StateMachineCount; ++i)
    {
        if (workspace->m_StateMachineOutput)
            DestroyStateMachineOutput(workspace->m_StateMachineOutput[i], allocator);
        if (workspace->m_StateMachineWorkspace)
            DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspace[i], allocator);
    }
    allocator.Deallocate(workspace->m_StateMachineOutput);
    allocator.Deallocate(workspace->m_StateMachineWorkspace);
    DestroyBlendingWorkspace(workspace->m_BlendingWorkspace, allocator);
    DestroyValueArray(workspace->m_ValueArray, allocator);
    allocator.Deallocate(workspace->m_ValueArrayMask);
    if (workspace->m_ClipOutputs)
        for (UInt32 l = 0; l < workspace->m_LayerCount; ++l)
            allocator.Deallocate(workspace->m_ClipOutputs[l]);
    allocator.Deallocate(workspace->m_ClipOutputs);
    allocator.Deallocate(workspace->m_LeafCount);
    allocator.Deallocate(workspace->m_MotionSetTimingWeights);
    allocator.Deallocate(workspace);
}

} // namespace posarin
