/*
 * Validates constants that were loaded as one memory block, before their links and indices are
 * relied on. Each public check builds a ConstantBounds for the block and walks the structure from
 * its root, testing that a link's target lies inside the block before reading through it. Counts,
 * indices and flag bytes are then compared with the arrays they refer to. The first failed check
 * logs a message and returns false, which callers pass straight up. The order of checks matters,
 * since later ones read through links that earlier ones have already tested.
 */
#include "Runtime/Posarin/PosarinConstantChecks.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace posarin
{

namespace
{
// The block a constant was loaded into, and the refusal report.
class ConstantBounds
{
public:
    // A null block gets size 0, so no pointer passes Holds. The kind string is kept as a pointer
    // and must outlive the object; the callers here pass literals.
    ConstantBounds(const char* kind, const void* block, std::size_t size)
        : m_Kind(kind), m_Begin(reinterpret_cast<std::uintptr_t>(block)), m_Size(block ? size : 0)
    {
    }

    // count records of T at p lie inside the block at T's alignment.
    template<class T>
    bool Holds(const T* p, std::size_t count = 1) const
    {
        // The comparison is done on integers, because ordering pointers that may not belong to the
        // same array has no dependable result in C++.
        const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(p);
        // An address below the block must be refused before the subtraction, which would otherwise
        // wrap to a huge offset. Null is refused even for a count of 0.
        if (p == nullptr || address < m_Begin || address % alignof(T) != 0)
            return false;
        const std::size_t offset = address - m_Begin;
        // Dividing the remaining space avoids the overflow that count * sizeof(T) could produce.
        // With a size of 100, an offset of 40 and 16-byte records, 60 / 16 allows 3 records and a
        // count of 4 is refused.
        return offset <= m_Size && count <= (m_Size - offset) / sizeof(T);
    }

    // The target of a link (already inside the block) holding count records; null, with
    // ok false, when it does not fit. A null link is accepted when allowNull says so.
    template<class T>
    const T* Follow(const OffsetPtr<T>& link, std::size_t count, bool allowNull, bool& ok) const
    {
        if (link.IsNull())
        {
            // A null link also passes when no records are expected. The result is combined with
            // the old ok, and nothing in Follow sets ok back to true, so callers can make several
            // calls and test once at the end.
            ok = ok && (allowNull || count == 0);
            return nullptr;
        }
        const T* target = link.Get();
        if (!Holds(target, count))
        {
            ok = false;
            return nullptr;
        }
        return target;
    }

    std::size_t Size() const { return m_Size; }

    // Returns false so that a failing check can report and leave in one statement. The message
    // names the kind of constant given to the constructor.
    bool Refuse(const char* check) const
    {
        ErrorString(std::string("Posarin ") + m_Kind + " constant refused: " + check);
        return false;
    }

private:
    const char* m_Kind;
    std::uintptr_t m_Begin;
    std::size_t m_Size;
};

// A stored flag is one byte holding 0 or 1; any other byte is not a bool.
bool ValidFlag(const bool& flag)
{
    // The byte is copied out because reading a bool that holds something other than 0 or 1 is
    // undefined behaviour, and a direct comparison could be optimised away.
    UInt8 byte;
    std::memcpy(&byte, &flag, 1);
    return byte <= 1;
}

// Checks that each stored value's index fits the pool of its type, where a pool's size is the
// number of values of that type. With three floats in the array, a float index may be 0, 1 or 2.
bool CheckValues(const ConstantBounds& bounds, const ValueArrayConstant* constant)
{
    if (!bounds.Holds(constant))
        return bounds.Refuse("value array outside the block");
    bool ok = true;
    const ValueConstant* values = bounds.Follow(constant->m_ValueArray, constant->m_Count, false, ok);
    if (!ok)
        return bounds.Refuse("values outside the block");
    UInt32 pools[5] = {0, 0, 0, 0, 0};
    // Counting needs a full pass of its own, since an early value may use an index that only later
    // values make valid. The limit of 5 keeps unknown types from writing past the counters.
    for (UInt32 i = 0; i < constant->m_Count; ++i)
        if (values[i].m_Type < 5)
            ++pools[values[i].m_Type];
    for (UInt32 i = 0; i < constant->m_Count; ++i)
    {
        const UInt32 type = values[i].m_Type;
        // Only these four types are checked against a pool. Another type passes without a slot
        // check, and a type added here must have a number below 5 to stay inside pools.
        const bool stored = type == kVectorType || type == kFloatType || type == kIntType || type == kBoolType;
        if (stored && values[i].m_Index >= pools[type])
            return bounds.Refuse("value slot outside its pool");
    }
    return true;
}

// Checks the skeleton's arrays and its node links within bounds already set up by the caller, so
// the same code serves standalone, human and avatar skeletons.
bool CheckSkeletonIn(const ConstantBounds& bounds, const Skeleton* skeleton)
{
    if (!bounds.Holds(skeleton))
        return bounds.Refuse("skeleton outside the block");
    bool ok = true;
    const SkeletonNode* nodes = bounds.Follow(skeleton->m_Node, skeleton->m_Count, false, ok);
    bounds.Follow(skeleton->m_ID, skeleton->m_Count, false, ok);
    bounds.Follow(skeleton->m_AxesArray, skeleton->m_AxesCount, false, ok);
    if (!ok)
        return bounds.Refuse("nodes, IDs or axes outside the block");
    for (UInt32 i = 0; i < skeleton->m_Count; ++i)
    {
        const SInt32 parent = nodes[i].m_ParentId;
        // Requiring the parent index to be smaller rules out cycles, so a walk towards the root
        // ends. Node 3 may have parent 0, 1, 2 or -1, and node 0 can only have -1.
        if (parent != -1 && (parent < 0 || static_cast<UInt32>(parent) >= i))
            return bounds.Refuse("parent not below its child");
        const SInt32 axes = nodes[i].m_AxesId;
        // An index of -1 means the node has no axes; other values must name an entry of the axes
        // array.
        if (axes != -1 && (axes < 0 || static_cast<UInt32>(axes) >= skeleton->m_AxesCount))
            return bounds.Refuse("axes index outside the axes");
    }
    return true;
}

// Checks the nodes in index order, each with its children and optional 1D and 2D data, and then
// the tree's own value array if there is one.
bool CheckTree(const ConstantBounds& bounds, const BlendTreeConstant* tree)
{
    if (!bounds.Holds(tree))
        return bounds.Refuse("blend tree outside the block");
    bool ok = true;
    const OffsetPtr<BlendTreeNodeConstant>* links = bounds.Follow(tree->m_NodeArray, tree->m_NodeCount, false, ok);
    if (!ok)
        return bounds.Refuse("tree nodes outside the block");
    for (UInt32 n = 0; n < tree->m_NodeCount; ++n)
    {
        const BlendTreeNodeConstant* node = bounds.Follow(links[n], 1, false, ok);
        if (!ok)
            return bounds.Refuse("tree node outside the block");
        if (node->m_ChildCount > tree->m_NodeCount)
            return bounds.Refuse("more children than nodes");
        if (!ValidFlag(node->m_Mirror))
            return bounds.Refuse("flag byte not 0 or 1");
        const UInt32* children = bounds.Follow(node->m_ChildIndices, node->m_ChildCount, false, ok);
        if (!ok)
            return bounds.Refuse("tree children outside the block");
        // Children must come after their parent, which excludes cycles and lets a descent through
        // the tree end. In a tree of five nodes, node 2 may only name 3 or 4.
        for (UInt32 c = 0; c < node->m_ChildCount; ++c)
            if (children[c] <= n || children[c] >= tree->m_NodeCount)
                return bounds.Refuse("tree child not after its parent");
        // Absent 1D data is accepted. Data that lies outside the block also comes back as null,
        // but with ok cleared, so the test below tells the two cases apart.
        if (const Blend1dDataConstant* data = bounds.Follow(node->m_Blend1dData, 1, true, ok))
            bounds.Follow(data->m_ChildThresholdArray, data->m_ChildCount, false, ok);
        if (!ok)
            return bounds.Refuse("1D data outside the block");
        if (const Blend2dDataConstant* data = bounds.Follow(node->m_Blend2dData, 1, true, ok))
        {
            bounds.Follow(data->m_ChildPositionArray, data->m_ChildPositionCount, false, ok);
            bounds.Follow(data->m_ChildMagnitudeArray, data->m_ChildMagnitudeCount, false, ok);
            bounds.Follow(data->m_ChildPairVectorArray, data->m_ChildPairVectorCount, false, ok);
            bounds.Follow(data->m_ChildPairAvgMagInvArray, data->m_ChildPairAvgMagInvCount, false, ok);
            const MotionNeighborList* lists = bounds.Follow(data->m_ChildNeighborListArray, data->m_ChildNeighborListCount, false, ok);
            // Testing ok in the loop condition stops the loop before lists is read when one of the
            // arrays did not fit, since the pointer is null then.
            for (UInt32 i = 0; ok && i < data->m_ChildNeighborListCount; ++i)
            {
                const UInt32* neighbours = bounds.Follow(lists[i].m_NeighborArray, lists[i].m_Count, false, ok);
                for (UInt32 j = 0; ok && j < lists[i].m_Count; ++j)
                    ok = neighbours[j] < data->m_ChildPositionCount;
            }
        }
        if (!ok)
            return bounds.Refuse("2D data outside the block");
    }
    if (const ValueArrayConstant* values = bounds.Follow(tree->m_BlendEventArrayConstant, 1, true, ok))
        return CheckValues(bounds, values);
    // Reached when the tree has no value array, which is accepted, or when the link leads outside
    // the block, which ok reports.
    return ok || bounds.Refuse("tree values outside the block");
}

// Expects a transition that the caller has already found inside the block. Condition links may not
// be null, and the destination must be a real state: with three states only 0, 1 and 2 pass.
bool CheckTransition(const ConstantBounds& bounds, const TransitionConstant* transition, UInt32 stateCount)
{
    bool ok = true;
    const OffsetPtr<ConditionConstant>* conditions =
        bounds.Follow(transition->m_ConditionConstantArray, transition->m_ConditionConstantCount, false, ok);
    // The condition on ok matters on entry, because conditions is null if the array itself did not
    // fit.
    for (UInt32 i = 0; ok && i < transition->m_ConditionConstantCount; ++i)
        bounds.Follow(conditions[i], 1, false, ok);
    if (!ok)
        return bounds.Refuse("conditions outside the block");
    if (transition->m_DestinationState >= stateCount)
        return bounds.Refuse("destination state outside the states");
    if (!ValidFlag(transition->m_Atomic))
        return bounds.Refuse("flag byte not 0 or 1");
    return true;
}

// The transition list of a state or of the any state.
bool CheckTransitions(const ConstantBounds& bounds, const OffsetPtr<OffsetPtr<TransitionConstant>>& list, UInt32 count,
    UInt32 stateCount)
{
    bool ok = true;
    const OffsetPtr<TransitionConstant>* links = bounds.Follow(list, count, false, ok);
    if (!ok)
        return bounds.Refuse("transitions outside the block");
    for (UInt32 i = 0; i < count; ++i)
    {
        const TransitionConstant* transition = bounds.Follow(links[i], 1, false, ok);
        if (!ok)
            return bounds.Refuse("transition outside the block");
        if (!CheckTransition(bounds, transition, stateCount))
            return false;
    }
    return true;
}

// Expects the state to be inside the block already. It checks the state's flags and transitions,
// then its motion sets, and last its blend trees.
bool CheckState(const ConstantBounds& bounds, const StateConstant* state, UInt32 stateCount)
{
    if (!ValidFlag(state->m_IKOnFeet) || !ValidFlag(state->m_Mirror))
        return bounds.Refuse("flag byte not 0 or 1");
    if (!CheckTransitions(bounds, state->m_TransitionConstantArray, state->m_TransitionConstantCount, stateCount))
        return false;
    bool ok = true;
    // The tree indices and the clip lists are parallel arrays with one entry per motion set, so
    // both are measured with the same count.
    const SInt32* trees = bounds.Follow(state->m_BlendTreeConstantIndexArray, state->m_MotionSetCount, false, ok);
    const LeafInfoConstant* lists = bounds.Follow(state->m_LeafInfoArray, state->m_MotionSetCount, false, ok);
    const OffsetPtr<BlendTreeConstant>* treeLinks = bounds.Follow(state->m_BlendTreeConstantArray, state->m_BlendTreeCount, false, ok);
    if (!ok)
        return bounds.Refuse("state motion arrays outside the block");
    for (UInt32 i = 0; i < state->m_MotionSetCount; ++i)
    {
        // A motion set without a tree stores -1. Other values must lie below the tree count.
        if (trees[i] != -1 && (trees[i] < 0 || static_cast<UInt32>(trees[i]) >= state->m_BlendTreeCount))
            return bounds.Refuse("blend-tree index outside the trees");
        bounds.Follow(lists[i].m_IDArray, lists[i].m_Count, false, ok);
        if (!ok)
            return bounds.Refuse("clip list outside the block");
    }
    for (UInt32 i = 0; i < state->m_BlendTreeCount; ++i)
    {
        // A null tree link is accepted and skipped, so code that picks a tree by a valid index can
        // still find no tree there.
        const BlendTreeConstant* tree = bounds.Follow(treeLinks[i], 1, true, ok);
        if (!ok)
            return bounds.Refuse("blend tree outside the block");
        if (tree && !CheckTree(bounds, tree))
            return false;
    }
    return true;
}
}

// Like the other public checks, this only sets up the bounds and the name used in messages, then
// runs the shared check, which can also be used from a larger constant.
bool CheckSkeleton(const void* block, std::size_t size, const Skeleton* skeleton)
{
    return CheckSkeletonIn(ConstantBounds("skeleton", block, size), skeleton);
}

bool CheckValueArrayConstant(const void* block, std::size_t size, const ValueArrayConstant* constant)
{
    return CheckValues(ConstantBounds("value array", block, size), constant);
}

// Walks the streamed data frame by frame, then compares the dense sample count with its
// dimensions, and last checks the optional value binding.
bool CheckClipIn(const ConstantBounds& bounds, const Clip* clip)
{
    if (!bounds.Holds(clip))
        return bounds.Refuse("clip outside the block");
    bool ok = true;
    const StreamedClip& streamed = clip->m_StreamedClip;
    const UInt32* words = bounds.Follow(streamed.data, streamed.dataSize, false, ok);
    if (!ok)
        return bounds.Refuse("stream outside the block");
    const UInt8* bytes = reinterpret_cast<const UInt8*>(words);
    const std::size_t end = static_cast<std::size_t>(streamed.dataSize) * 4;
    // Frames vary in length, so they can only be found by stepping from header to header. Each
    // step is checked against the bytes left before moving on, so offset never passes end, and a
    // stream with no words passes at once.
    for (std::size_t offset = 0; offset < end;)
    {
        if (end - offset < kStreamedFrameHeaderSize)
            return bounds.Refuse("stream frame outside the words");
        StreamedFrameHeader header;
        // Header and key fields are copied out of the byte stream, which avoids depending on how
        // the records are aligned.
        std::memcpy(&header, bytes + offset, sizeof(header));
        // A negative count is refused first, because the cast would turn it into a huge number.
        // The rest compares the count with how many whole keys fit after the header, without
        // multiplying.
        if (header.keyCount < 0 || static_cast<std::size_t>(header.keyCount) > (end - offset - kStreamedFrameHeaderSize) / kStreamedKeySize)
            return bounds.Refuse("stream frame outside the words");
        offset += kStreamedFrameHeaderSize;
        for (SInt32 k = 0; k < header.keyCount; ++k, offset += kStreamedKeySize)
        {
            // A key begins with its curve number. Checking it here means a number at or beyond
            // curveCount cannot reach code that uses it as an index.
            SInt32 curve;
            std::memcpy(&curve, bytes + offset, sizeof(curve));
            if (curve < 0 || static_cast<UInt32>(curve) >= streamed.curveCount)
                return bounds.Refuse("stream curve index outside the curves");
        }
    }
    const DenseClip& dense = clip->m_DenseClip;
    // Must come before the product below, where a negative count would convert to a very large
    // unsigned value.
    if (dense.m_FrameCount < 0)
        return bounds.Refuse("negative dense frame count");
    // The product is formed in 64 bits. With 70000 frames and 70000 curves it is 4900000000, which
    // 32 bits would wrap to 605032704, and far too few samples could pass.
    if (static_cast<std::uint64_t>(dense.m_SampleArraySize) < static_cast<std::uint64_t>(dense.m_FrameCount) * dense.m_CurveCount)
        return bounds.Refuse("dense samples fewer than frames times curves");
    bounds.Follow(dense.m_SampleArray, dense.m_SampleArraySize, false, ok);
    if (!ok)
        return bounds.Refuse("dense samples outside the block");
    if (const ValueArrayConstant* binding = bounds.Follow(clip->m_Binding, 1, true, ok))
        return CheckValues(bounds, binding);
    return ok || bounds.Refuse("binding outside the block");
}

bool CheckClip(const void* block, std::size_t size, const Clip* clip)
{
    return CheckClipIn(ConstantBounds("clip", block, size), clip);
}

bool CheckBlendTree(const void* block, std::size_t size, const BlendTreeConstant* tree)
{
    return CheckTree(ConstantBounds("blend tree", block, size), tree);
}

// Checks the states and their transitions, including those of the any state, against the machine's
// state count.
bool CheckStateMachineIn(const ConstantBounds& bounds, const StateMachineConstant* machine)
{
    if (!bounds.Holds(machine))
        return bounds.Refuse("state machine outside the block");
    bool ok = true;
    const OffsetPtr<StateConstant>* states = bounds.Follow(machine->m_StateConstantArray, machine->m_StateConstantCount, false, ok);
    if (!ok)
        return bounds.Refuse("states outside the block");
    // The default state is only compared when there are states; an empty machine passes whatever
    // index it holds.
    if (machine->m_StateConstantCount > 0 && machine->m_DefaultState >= machine->m_StateConstantCount)
        return bounds.Refuse("default state outside the states");
    // States limit this count through their arrays, but a machine without states has none, so the
    // block size provides the upper limit in that case.
    if (machine->m_MotionSetCount > bounds.Size() / sizeof(LeafInfoConstant))
        return bounds.Refuse("motion-set count beyond the block");
    for (UInt32 i = 0; i < machine->m_StateConstantCount; ++i)
    {
        const StateConstant* state = bounds.Follow(states[i], 1, false, ok);
        if (!ok)
            return bounds.Refuse("state outside the block");
        // Equal counts let a layer's motion-set index be checked once against the machine and then
        // be used on each of its states, as CheckControllerConstant does.
        if (state->m_MotionSetCount != machine->m_MotionSetCount)
            return bounds.Refuse("state motion-set count differs from the machine's");
        if (!CheckState(bounds, state, machine->m_StateConstantCount))
            return false;
    }
    return CheckTransitions(bounds, machine->m_AnyStateTransitionConstantArray, machine->m_AnyStateTransitionConstantCount,
        machine->m_StateConstantCount);
}

bool CheckStateMachine(const void* block, std::size_t size, const StateMachineConstant* machine)
{
    return CheckStateMachineIn(ConstantBounds("state machine", block, size), machine);
}

// Checks the skeleton first, because the reference pose, the body bones and the finger bones are
// all measured against its node count.
bool CheckHumanIn(const ConstantBounds& bounds, const Human* human)
{
    if (!bounds.Holds(human))
        return bounds.Refuse("human outside the block");
    bool ok = true;
    const Skeleton* skeleton = bounds.Follow(human->m_Skeleton, 1, false, ok);
    if (!ok)
        return bounds.Refuse("skeleton outside the block");
    if (!CheckSkeletonIn(bounds, skeleton))
        return false;
    const SkeletonPose* reference = bounds.Follow(human->m_SkeletonPose, 1, false, ok);
    // The reference pose may only be read if its link was good; otherwise the pointer is null.
    if (ok)
        bounds.Follow(reference->m_X, reference->m_Count, false, ok);
    if (!ok)
        return bounds.Refuse("reference pose outside the block");
    if (reference->m_Count < skeleton->m_Count)
        return bounds.Refuse("reference pose smaller than the skeleton");
    if (!ValidFlag(human->m_HasLeftHand) || !ValidFlag(human->m_HasRightHand))
        return bounds.Refuse("flag byte not 0 or 1");
    // These bones must be present, so -1 is refused for them. The loop after this one accepts -1
    // for the remaining bones and catches indices that are too large for both groups.
    static const int kRequired[] = {kHips, kLeftUpperLeg, kRightUpperLeg, kLeftLowerLeg, kRightLowerLeg, kLeftFoot, kRightFoot,
        kSpine, kHead, kLeftUpperArm, kRightUpperArm, kLeftLowerArm, kRightLowerArm, kLeftHand, kRightHand};
    for (int bone : kRequired)
        if (human->m_HumanBoneIndex[bone] < 0)
            return bounds.Refuse("required bone absent");
    for (int bone = 0; bone < kHumanBoneCount; ++bone)
    {
        const SInt32 node = human->m_HumanBoneIndex[bone];
        if (node != -1 && (node < 0 || static_cast<UInt32>(node) >= skeleton->m_Count))
            return bounds.Refuse("bone index outside the skeleton");
    }
    for (const OffsetPtr<Hand>* link : {&human->m_LeftHand, &human->m_RightHand})
    {
        const Hand* hand = bounds.Follow(*link, 1, true, ok);
        if (!ok)
            return bounds.Refuse("hand outside the block");
        // A missing hand is accepted and skipped; a hand that is present may still leave single
        // fingers at -1.
        if (hand == nullptr)
            continue;
        for (SInt32 node : hand->m_HandBoneIndex)
            if (node != -1 && (node < 0 || static_cast<UInt32>(node) >= skeleton->m_Count))
                return bounds.Refuse("finger index outside the skeleton");
    }
    return true;
}

bool CheckHuman(const void* block, std::size_t size, const Human* human)
{
    return CheckHumanIn(ConstantBounds("human", block, size), human);
}

// Checks the avatar's skeleton first, then the parts that refer to it: default pose, root-motion
// bone and the mapping from human nodes. The human is checked last and is optional.
bool CheckAvatarConstant(const void* block, std::size_t size, const AvatarConstant* avatar)
{
    const ConstantBounds bounds("avatar", block, size);
    if (!bounds.Holds(avatar))
        return bounds.Refuse("avatar outside the block");
    bool ok = true;
    const Skeleton* skeleton = bounds.Follow(avatar->m_AvatarSkeleton, 1, false, ok);
    if (!ok)
        return bounds.Refuse("skeleton outside the block");
    if (!CheckSkeletonIn(bounds, skeleton))
        return false;
    const SkeletonPose* pose = bounds.Follow(avatar->m_DefaultPose, 1, false, ok);
    if (ok)
        bounds.Follow(pose->m_X, pose->m_Count, false, ok);
    if (!ok)
        return bounds.Refuse("default pose outside the block");
    // The default pose may have more transforms than the skeleton has nodes but not fewer, since
    // it is read by node index.
    if (pose->m_Count < skeleton->m_Count)
        return bounds.Refuse("default pose smaller than the skeleton");
    const SInt32 rootMotion = avatar->m_RootMotionBoneIndex;
    if (rootMotion != -1 && (rootMotion < 0 || static_cast<UInt32>(rootMotion) >= skeleton->m_Count))
        return bounds.Refuse("root-motion node outside the skeleton");
    const Human* human = bounds.Follow(avatar->m_Human, 1, true, ok);
    if (!ok)
        return bounds.Refuse("human outside the block");
    const SInt32* index = bounds.Follow(avatar->m_HumanSkeletonIndexArray, avatar->m_HumanSkeletonIndexCount, false, ok);
    if (!ok)
        return bounds.Refuse("human-node index array outside the block");
    for (UInt32 i = 0; i < avatar->m_HumanSkeletonIndexCount; ++i)
        if (index[i] < 0 || static_cast<UInt32>(index[i]) >= skeleton->m_Count)
            return bounds.Refuse("human-node index outside the avatar skeleton");
    // A human whose skeleton link is null counts as no human. This exit has to precede
    // CheckHumanIn, which refuses a null skeleton.
    if (human == nullptr || human->m_Skeleton.IsNull())
        return true;
    if (!CheckHumanIn(bounds, human))
        return false;
    const UInt32 humanNodes = human->m_Skeleton->m_Count;
    // The mapping needs an entry for each human node: 20 human nodes with 19 indices are refused,
    // while extra indices are allowed.
    if (humanNodes > 0 && avatar->m_HumanSkeletonIndexCount < humanNodes)
        return bounds.Refuse("human-node index array shorter than the human skeleton");
    return true;
}

// Checks the state machines before the layers, because the layer checks read through machine and
// state links without testing them again. Values and their defaults are optional.
bool CheckControllerConstant(const void* block, std::size_t size, const ControllerConstant* controller)
{
    const ConstantBounds bounds("controller", block, size);
    if (!bounds.Holds(controller))
        return bounds.Refuse("controller outside the block");
    bool ok = true;
    const OffsetPtr<StateMachineConstant>* machines =
        bounds.Follow(controller->m_StateMachineArray, controller->m_StateMachineCount, false, ok);
    const OffsetPtr<LayerConstant>* layers = bounds.Follow(controller->m_LayerArray, controller->m_LayerCount, false, ok);
    if (!ok)
        return bounds.Refuse("layers or state machines outside the block");
    for (UInt32 i = 0; i < controller->m_StateMachineCount; ++i)
    {
        const StateMachineConstant* machine = bounds.Follow(machines[i], 1, false, ok);
        if (!ok)
            return bounds.Refuse("state machine outside the block");
        if (!CheckStateMachineIn(bounds, machine))
            return false;
    }
    const ValueArrayConstant* values = bounds.Follow(controller->m_Values, 1, true, ok);
    if (!ok)
        return bounds.Refuse("values outside the block");
    if (values && !CheckValues(bounds, values))
        return false;
    const ValueArray* defaults = bounds.Follow(controller->m_DefaultValues, 1, true, ok);
    if (!ok)
        return bounds.Refuse("default values outside the block");
    if (defaults)
    {
        // Each typed pool is followed with its own count, so an empty pool may have a null link.
        // One failure is enough to refuse all four.
        bounds.Follow(defaults->m_BoolValues, defaults->m_BoolCount, false, ok);
        bounds.Follow(defaults->m_IntValues, defaults->m_IntCount, false, ok);
        bounds.Follow(defaults->m_FloatValues, defaults->m_FloatCount, false, ok);
        bounds.Follow(defaults->m_VectorValues, defaults->m_VectorCount, false, ok);
        if (!ok)
            return bounds.Refuse("default value pools outside the block");
    }
    for (UInt32 l = 0; l < controller->m_LayerCount; ++l)
    {
        const LayerConstant* layer = bounds.Follow(layers[l], 1, false, ok);
        if (!ok)
            return bounds.Refuse("layer outside the block");
        if (layer->m_StateMachineIndex >= controller->m_StateMachineCount)
            return bounds.Refuse("layer state-machine index outside the state machines");
        // The plain Get is enough here only because the loop over the machines has already
        // followed this link and checked the machine behind it.
        const StateMachineConstant* machine = machines[layer->m_StateMachineIndex].Get();
        // A machine without motion sets therefore cannot be used by a layer, since no index is
        // below 0.
        if (layer->m_StateMachineMotionSetIndex >= machine->m_MotionSetCount)
            return bounds.Refuse("layer motion-set index outside the state machine's motion sets");
        if (layer->m_LayerBlendingMode != kLayerBlendingOverride && layer->m_LayerBlendingMode != kLayerBlendingAdditive)
            return bounds.Refuse("layer blending mode neither override nor additive");
        if (!ValidFlag(layer->m_IKPass) || !ValidFlag(layer->m_SyncedLayerAffectsTiming))
            return bounds.Refuse("flag byte not 0 or 1");
        if (const SkeletonMaskConstant* mask = bounds.Follow(layer->m_SkeletonMask, 1, true, ok))
            bounds.Follow(mask->m_Data, mask->m_Count, false, ok);
        if (!ok)
            return bounds.Refuse("skeleton mask outside the block");
        // Each state's clip list lies inside the layer's leaves, which the clip tables are sized by.
        const UInt32 leaves = LayerLeafCount(controller, l);
        for (UInt32 s = 0; s < machine->m_StateConstantCount; ++s)
        {
            const StateConstant* state = machine->m_StateConstantArray[s].Get();
            // This access relies on two earlier results: CheckState measured the list array, and
            // the layer's motion-set index is below the count that all states of the machine
            // share.
            const LeafInfoConstant& list = state->m_LeafInfoArray[layer->m_StateMachineMotionSetIndex];
            // The sum is taken in 64 bits. An offset of 4294967295 with a count of 2 would wrap to
            // 1 in 32 bits and appear to fit.
            if (static_cast<std::uint64_t>(list.m_IndexOffset) + list.m_Count > leaves)
                return bounds.Refuse("state clip list outside the layer's leaves");
        }
    }
    return true;
}

// Checks the inner clip first, because the pose slots and additional curves are then compared with
// its curve and value counts.
bool CheckClipMuscleConstant(const void* block, std::size_t size, const ClipMuscleConstant* clip)
{
    const ConstantBounds bounds("clip muscle", block, size);
    if (!bounds.Holds(clip))
        return bounds.Refuse("clip constant outside the block");
    bool ok = true;
    const Clip* curves = bounds.Follow(clip->m_Clip, 1, false, ok);
    if (!ok)
        return bounds.Refuse("clip outside the block");
    if (!CheckClipIn(bounds, curves))
        return false;
    // Streamed and dense curves share one numbering, so 10 streamed and 5 dense curves allow
    // indices 0 through 14. The sum is 64-bit so that two large counts cannot wrap to a small
    // limit.
    const std::uint64_t curveCount = static_cast<std::uint64_t>(curves->m_StreamedClip.curveCount) + curves->m_DenseClip.m_CurveCount;
    // A slot of -1 has no curve and passes.
    for (SInt32 index : clip->m_IndexArray)
        if (index != -1 && (index < 0 || static_cast<std::uint64_t>(index) >= curveCount))
            return bounds.Refuse("pose slot outside the clip's curves");
    const SInt32* additional = bounds.Follow(clip->m_AdditionalCurveIndexArray, clip->m_AdditionalCurveIndexCount, false, ok);
    bounds.Follow(clip->m_ValueArrayDelta, clip->m_ValueArrayDeltaCount, false, ok);
    if (!ok)
        return bounds.Refuse("additional curves or value deltas outside the block");
    const ValueArrayConstant* binding = curves->m_Binding.Get();
    // Without a binding the limit is 0, so only entries of -1 are accepted among the additional
    // curves.
    const UInt32 bound = binding ? binding->m_Count : 0;
    for (UInt32 i = 0; i < clip->m_AdditionalCurveIndexCount; ++i)
        if (additional[i] != -1 && (additional[i] < 0 || static_cast<UInt32>(additional[i]) >= bound))
            return bounds.Refuse("additional curve outside the clip's values");
    // The list holds addresses because a list of bool values would read each flag as a bool before
    // ValidFlag had looked at its byte.
    for (const bool* flag : {&clip->m_Mirror, &clip->m_LoopBlend, &clip->m_LoopBlendOrientation, &clip->m_LoopBlendPositionY,
             &clip->m_LoopBlendPositionXZ, &clip->m_KeepOriginalOrientation, &clip->m_KeepOriginalPositionY,
             &clip->m_KeepOriginalPositionXZ, &clip->m_HeightFromFeet})
        if (!ValidFlag(*flag))
            return bounds.Refuse("flag byte not 0 or 1");
    // Infinities and NaN are refused here, so arithmetic on the clip's range starts from ordinary
    // numbers.
    if (!std::isfinite(clip->m_StartTime) || !std::isfinite(clip->m_StopTime))
        return bounds.Refuse("clip time range not finite");
    return true;
}

} // namespace posarin
