/*
 * Turns short in-memory descriptions of skeletons, clips, blend trees, state machines and a test
 * human into linked runtime records. The building goes bottom up: a nested record is made by its
 * own builder, and the outer one then links it, so blend trees must exist before the states that
 * name them, and states and transitions before the machine is returned. Specs refer to each other
 * by index into the lists the caller passes, and those indices are written unchanged and
 * unchecked. The returned pointers lead into the caller's ConstantBlock, which therefore has to
 * outlive them.
 */
#pragma once
// Builders of Posarin constants for the tests: each lays its records out in a ConstantBlock.

#include "PosarinTestUtility.h"

#include "Runtime/Posarin/Skeleton.h"

#include <vector>

namespace posarin_test
{

// Identity axes of the given type with symmetric limits (radians) on all three lanes.
inline posarin::Axes MakeAxes(UInt32 type, float limit = 1.f)
{
    posarin::Axes axes;
    // Quaternions are stored x, y, z, w, so this is the identity rotation.
    axes.m_PreQ = float4(0, 0, 0, 1);
    axes.m_PostQ = float4(0, 0, 0, 1);
    axes.m_Sgn = float4(1, 1, 1, 1);
    // The fourth lane stays 0 in both limits; a limit of 1 gives -1 to 1 on the first three.
    axes.m_LimitMin = float4(-limit, -limit, -limit, 0);
    axes.m_LimitMax = float4(limit, limit, limit, 0);
    axes.m_Length = 0;
    axes.m_Type = type;
    return axes;
}

// A skeleton of parents; IDs default to 100 + index; axesIds default to -1.
inline posarin::Skeleton* BuildSkeleton(ConstantBlock& block, const std::vector<SInt32>& parents,
    std::vector<UInt32> ids = {}, std::vector<SInt32> axesIds = {}, const std::vector<posarin::Axes>& axes = {})
{
    posarin::Skeleton* skeleton = block.New<posarin::Skeleton>();
    std::vector<posarin::SkeletonNode> nodes(parents.size());
    // ids and axesIds are taken by value so that the defaults can be filled in here. Three parents
    // give the IDs 100, 101 and 102.
    if (ids.empty())
        for (std::size_t i = 0; i < parents.size(); ++i)
            ids.push_back(100 + static_cast<UInt32>(i));
    if (axesIds.empty())
        axesIds.assign(parents.size(), -1);
    // The loop runs over parents, so an axesIds list that is passed in needs at least as many
    // entries.
    for (std::size_t i = 0; i < parents.size(); ++i)
        nodes[i] = posarin::SkeletonNode{parents[i], axesIds[i]};
    block.Array(skeleton->m_Count, skeleton->m_Node, nodes);
    // The skeleton has no count of its own for the IDs: this one is dropped and m_Count stands for
    // both arrays. A caller's ids must therefore match parents in length.
    UInt32 idCount = 0;
    block.Array(idCount, skeleton->m_ID, ids);
    block.Array(skeleton->m_AxesCount, skeleton->m_AxesArray, axes);
    return skeleton;
}

// A skeleton pose inside a constant block.
inline posarin::SkeletonPose* BuildSkeletonPose(ConstantBlock& block, const std::vector<xform>& transforms)
{
    // The count comes from transforms alone; the caller keeps it equal to the node count of the
    // skeleton the pose is used with.
    posarin::SkeletonPose* pose = block.New<posarin::SkeletonPose>();
    block.Array(pose->m_Count, pose->m_X, transforms);
    return pose;
}

} // namespace posarin_test

#include "Runtime/Posarin/Clip.h"

namespace posarin_test
{

// Keeps the values in the given order. The last member of each value is its index within the pool
// of its type, chosen by the caller and not derived from the position in the list.
inline posarin::ValueArrayConstant* BuildValueConstant(ConstantBlock& block, const std::vector<posarin::ValueConstant>& values)
{
    posarin::ValueArrayConstant* constant = block.New<posarin::ValueArrayConstant>();
    block.Array(constant->m_Count, constant->m_ValueArray, values);
    return constant;
}

// count float values with IDs 1000 + i in slots 0 ... count - 1.
inline posarin::ValueArrayConstant* BuildFloatBinding(ConstantBlock& block, UInt32 count)
{
    std::vector<posarin::ValueConstant> values;
    // The index equals the curve number, so curve 2 of a clip is bound to ID 1002 and float index
    // 2.
    for (UInt32 i = 0; i < count; ++i)
        values.push_back({1000 + i, 0, posarin::kFloatType, i});
    return BuildValueConstant(block, values);
}

// One key of one curve. Its four floats are written out in this order without being interpreted.
struct StreamKey
{
    SInt32 curve;
    float c0, c1, c2, c3;
};
// The keys that share one time; a curve without a key at that time is simply left out.
struct StreamFrame
{
    float time;
    std::vector<StreamKey> keys;
};

// Flattens the frames to 32-bit words: the time, the key count, then five words per key. A frame
// with two keys takes 2 + 2 * 5 = 12 words, an empty one takes 2. Frames and keys stay in the
// caller's order, and no end marker is added.
inline std::vector<UInt32> EncodeStream(const std::vector<StreamFrame>& frames)
{
    std::vector<UInt32> words;
    auto push = [&words](auto value) {
        UInt32 word;
        // Copies the bits instead of converting the value: 1.0f becomes 0x3F800000, where a
        // conversion would store 1. Exactly four bytes are read, so each pushed value must be four
        // bytes wide.
        std::memcpy(&word, &value, 4);
        words.push_back(word);
    };
    for (const StreamFrame& frame : frames)
    {
        push(frame.time);
        // The cast matters: size() is a std::size_t, which is eight bytes on 64-bit platforms and
        // would not fit the four-byte copy.
        push(static_cast<SInt32>(frame.keys.size()));
        for (const StreamKey& key : frame.keys)
        {
            push(key.curve);
            push(key.c0);
            push(key.c1);
            push(key.c2);
            push(key.c3);
        }
    }
    return words;
}

// curveCount is passed in because the frames can't tell it: a curve without any key would be
// missed. Curve numbers in the keys have to stay below it, as the binding holds only that many
// values.
inline posarin::Clip* BuildStreamedClip(ConstantBlock& block, UInt32 curveCount, const std::vector<StreamFrame>& frames)
{
    posarin::Clip* clip = block.New<posarin::Clip>();
    block.Array(clip->m_StreamedClip.dataSize, clip->m_StreamedClip.data, EncodeStream(frames));
    clip->m_StreamedClip.curveCount = curveCount;
    ConstantBlock::Link(clip->m_Binding, BuildFloatBinding(block, curveCount));
    return clip;
}

// samples holds frame after frame with all curves of a frame side by side, so curve c of frame f
// is at f * curveCount + c. With 37 curves, curve 5 of frame 2 is at 79. The caller supplies
// frameCount * curveCount samples: one second at rate 60 needs 61 frames, as both ends count.
inline posarin::Clip* BuildDenseClip(ConstantBlock& block, SInt32 frameCount, UInt32 curveCount, float rate, float begin,
    const std::vector<float>& samples)
{
    posarin::Clip* clip = block.New<posarin::Clip>();
    clip->m_DenseClip.m_FrameCount = frameCount;
    clip->m_DenseClip.m_CurveCount = curveCount;
    clip->m_DenseClip.m_SampleRate = rate;
    clip->m_DenseClip.m_BeginTime = begin;
    block.Array(clip->m_DenseClip.m_SampleArraySize, clip->m_DenseClip.m_SampleArray, samples);
    ConstantBlock::Link(clip->m_Binding, BuildFloatBinding(block, curveCount));
    return clip;
}

} // namespace posarin_test

#include "Runtime/Posarin/BlendTree.h"

#include <cmath>

namespace posarin_test
{

// Describes one node of a blend tree. children are indices into the same node list, and a node
// with no children and a clip of 0 or more is a leaf.
struct TreeNode
{
    UInt32 type = posarin::kBlend1d;
    UInt32 parameterX = 0, parameterY = 0;
    std::vector<UInt32> children;
    std::vector<float> thresholds;        // 1D
    std::vector<posarin::float2> positions;  // 2D
    // The clip ID of a leaf, which the state's clipsPerSet lists too; -1 on a node that only
    // blends.
    SInt32 clip = -1;
    float duration = 1;
    float cycleOffset = 0;
    bool mirror = false;
};

// The type stays at its 1D default, but with no thresholds and no positions BuildBlendTree links
// no blend data to a leaf.
inline TreeNode Leaf(SInt32 clip, float duration = 1, bool mirror = false, float cycleOffset = 0)
{
    TreeNode node;
    node.clip = clip;
    node.duration = duration;
    node.mirror = mirror;
    node.cycleOffset = cycleOffset;
    return node;
}

// 2D data from child positions: magnitudes, pair vectors and scales for the blend type, every
// child a neighbour of every other.
inline posarin::Blend2dDataConstant* Build2dData(ConstantBlock& block, UInt32 type, const std::vector<posarin::float2>& positions)
{
    using posarin::float2;
    posarin::Blend2dDataConstant* data = block.New<posarin::Blend2dDataConstant>();
    const std::size_t n = positions.size();
    std::vector<float> magnitudes(n);
    for (std::size_t i = 0; i < n; ++i)
        magnitudes[i] = std::sqrt(positions[i].x * positions[i].x + positions[i].y * positions[i].y);
    // Both tables are n by n, and entry i + j * n describes the way from child i to child j. With
    // five children, the pair from 1 to 3 is at 1 + 3 * 5 = 16.
    std::vector<float2> pairs(n * n);
    std::vector<float> scales(n * n, 0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
        {
            const float2& a = positions[i];
            const float2& b = positions[j];
            if (type == posarin::kBlendFreeformDirectional2d)
            {
                // The angle stays 0 when either child sits at the origin, which has no direction
                // and would lead to a division by zero.
                float angle = 0;
                if (magnitudes[i] > 0 && magnitudes[j] > 0)
                {
                    // Rounding can push the cosine of parallel vectors slightly past 1, where acos
                    // returns NaN; the clamp prevents that.
                    angle = std::acos(posarin::clamp((a.x * b.x + a.y * b.y) / (magnitudes[i] * magnitudes[j]), -1.f, 1.f));
                    // acos gives no sign, so the cross product supplies it: from (1, 0) to (0, 1)
                    // is +pi/2 and the way back is -pi/2. Opposite directions have a cross product
                    // of 0 and keep +pi.
                    if (a.x * b.y - a.y * b.x < 0)
                        angle = -angle;
                }
                // The inverse of the mean magnitude, or 0 if both are at the origin. Magnitudes 1
                // and 3 have mean 2 and inverse 0.5, so the relative difference is (3 - 1) * 0.5 =
                // 1.
                const float averageInverse = magnitudes[i] + magnitudes[j] > 0 ? 2.f / (magnitudes[i] + magnitudes[j]) : 0;
                pairs[i + j * n] = float2{angle, (magnitudes[j] - magnitudes[i]) * averageInverse};
                scales[i + j * n] = averageInverse;
            }
            else
            {
                const float2 v{b.x - a.x, b.y - a.y};
                pairs[i + j * n] = v;
                const float squared = v.x * v.x + v.y * v.y;
                // For the other blend types the scale is one over the squared distance: a dot
                // product with v times this scale runs from 0 at a to 1 at b. For v = (2, 0) it is
                // 0.25. The diagonal and children at equal positions get 0 instead of a division
                // by zero.
                scales[i + j * n] = squared > 0 ? 1.f / squared : 0;
            }
        }
    block.Array(data->m_ChildPositionCount, data->m_ChildPositionArray, positions);
    block.Array(data->m_ChildMagnitudeCount, data->m_ChildMagnitudeArray, magnitudes);
    block.Array(data->m_ChildPairVectorCount, data->m_ChildPairVectorArray, pairs);
    block.Array(data->m_ChildPairAvgMagInvCount, data->m_ChildPairAvgMagInvArray, scales);
    posarin::MotionNeighborList* lists = block.New<posarin::MotionNeighborList>(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        // Child i is left out of its own list, so a single child gets an empty one.
        std::vector<UInt32> others;
        for (std::size_t j = 0; j < n; ++j)
            if (j != i)
                others.push_back(static_cast<UInt32>(j));
        block.Array(lists[i].m_Count, lists[i].m_NeighborArray, others);
    }
    // Set by hand because the lists are records already in the block, not a vector handed to
    // Array.
    data->m_ChildNeighborListCount = static_cast<UInt32>(n);
    if (n > 0)
        ConstantBlock::Link(data->m_ChildNeighborListArray, lists);
    return data;
}

// Nodes keep their order, since the child indices count in this list. HumanRig, for example, puts
// the blending node at 0 and its leaves at 1 to 5.
inline posarin::BlendTreeConstant* BuildBlendTree(ConstantBlock& block, const std::vector<TreeNode>& nodes,
    const posarin::ValueArrayConstant* parameters)
{
    posarin::BlendTreeConstant* tree = block.New<posarin::BlendTreeConstant>();
    tree->m_NodeCount = static_cast<UInt32>(nodes.size());
    OffsetPtr<posarin::BlendTreeNodeConstant>* links = block.New<OffsetPtr<posarin::BlendTreeNodeConstant>>(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        const TreeNode& spec = nodes[i];
        posarin::BlendTreeNodeConstant* node = block.New<posarin::BlendTreeNodeConstant>();
        node->m_BlendType = spec.type;
        node->m_BlendEventID = spec.parameterX;
        node->m_BlendEventYID = spec.parameterY;
        block.Array(node->m_ChildCount, node->m_ChildIndices, spec.children);
        // The 1D data exists only for nodes with thresholds; their number becomes its child count
        // and so has to match children.
        if (!spec.thresholds.empty())
        {
            posarin::Blend1dDataConstant* data = block.New<posarin::Blend1dDataConstant>();
            block.Array(data->m_ChildCount, data->m_ChildThresholdArray, spec.thresholds);
            ConstantBlock::Link(node->m_Blend1dData, data);
        }
        // The type goes along because the pair tables are computed differently for freeform
        // directional blending.
        if (!spec.positions.empty())
            ConstantBlock::Link(node->m_Blend2dData, Build2dData(block, spec.type, spec.positions));
        node->m_ClipID = spec.clip;
        node->m_Duration = spec.duration;
        node->m_CycleOffset = spec.cycleOffset;
        node->m_Mirror = spec.mirror;
        ConstantBlock::Link(links[i], node);
    }
    if (!nodes.empty())
        ConstantBlock::Link(tree->m_NodeArray, links);
    // A tree that reads no parameters may pass null, as GenericRig does; the link is then left
    // unset.
    if (parameters)
        ConstantBlock::Link(tree->m_BlendEventArrayConstant, parameters);
    return tree;
}

} // namespace posarin_test

#include "Runtime/Posarin/StateMachine.h"

namespace posarin_test
{

// Which members matter depends on the mode: the exit-time condition in GenericRig sets exitTime to
// 0.75 and leaves id and threshold at 0.
struct ConditionSpec
{
    UInt32 mode;
    UInt32 id = 0;
    float threshold = 0;
    float exitTime = 0;
};
struct TransitionSpec
{
    std::vector<ConditionSpec> conditions;
    // Index into the state list given to BuildStateMachine.
    UInt32 destination = 0;
    float duration = 0.25f;
    float offset = 0;
    bool atomic = false;
};
// Describes one state. The three per-set lists are indexed by motion set and may be shorter than
// the machine's motion set count; BuildStateMachine fills the gaps.
struct StateSpec
{
    std::vector<TransitionSpec> transitions;
    std::vector<const posarin::BlendTreeConstant*> trees;
    // Each entry is an index into trees above.
    std::vector<SInt32> treePerSet;                 // -1: no motion in that set
    std::vector<std::vector<UInt32>> clipsPerSet;   // clip IDs of each motion set's clip list
    // Where the set's clips begin among the clip slots. GenericRig gives its two one-clip states 0
    // and 1 so that they don't share a slot.
    std::vector<UInt32> firstSlotPerSet;
    float speed = 1;
    float cycleOffset = 0;
    // Ends up in m_IKOnFeet of the state.
    bool flag = false;
    bool mirror = false;
};

inline posarin::TransitionConstant* BuildTransition(ConstantBlock& block, const TransitionSpec& spec)
{
    posarin::TransitionConstant* transition = block.New<posarin::TransitionConstant>();
    transition->m_ConditionConstantCount = static_cast<UInt32>(spec.conditions.size());
    // Without conditions the count is 0 and the array link is left unset.
    if (!spec.conditions.empty())
    {
        OffsetPtr<posarin::ConditionConstant>* links = block.New<OffsetPtr<posarin::ConditionConstant>>(spec.conditions.size());
        for (std::size_t i = 0; i < spec.conditions.size(); ++i)
        {
            posarin::ConditionConstant* condition = block.New<posarin::ConditionConstant>();
            condition->m_ConditionMode = spec.conditions[i].mode;
            condition->m_EventID = spec.conditions[i].id;
            condition->m_EventThreshold = spec.conditions[i].threshold;
            condition->m_ExitTime = spec.conditions[i].exitTime;
            ConstantBlock::Link(links[i], condition);
        }
        ConstantBlock::Link(transition->m_ConditionConstantArray, links);
    }
    transition->m_DestinationState = spec.destination;
    transition->m_TransitionDuration = spec.duration;
    transition->m_TransitionOffset = spec.offset;
    transition->m_Atomic = spec.atomic;
    return transition;
}

// Writes the count and an array of links, one per spec, each pointing at the record make returns
// for it. An empty list sets the count to 0 and leaves link as it was. make may take further
// records from the block while links is held, so the block must not move what it has handed out.
template<class T, class Spec, class Make>
void LinkList(ConstantBlock& block, UInt32& count, OffsetPtr<OffsetPtr<T>>& link, const std::vector<Spec>& specs, Make make)
{
    count = static_cast<UInt32>(specs.size());
    if (specs.empty())
        return;
    OffsetPtr<T>* links = block.New<OffsetPtr<T>>(specs.size());
    for (std::size_t i = 0; i < specs.size(); ++i)
        ConstantBlock::Link(links[i], make(specs[i]));
    ConstantBlock::Link(link, links);
}

inline posarin::StateMachineConstant* BuildStateMachine(ConstantBlock& block, const std::vector<StateSpec>& states,
    const std::vector<TransitionSpec>& anyState, UInt32 defaultState, UInt32 motionSets)
{
    using namespace posarin;
    StateMachineConstant* machine = block.New<StateMachineConstant>();
    auto makeTransition = [&block](const TransitionSpec& spec) { return BuildTransition(block, spec); };
    // Nested use of LinkList: while the machine's states are linked, each state links its own
    // transitions and trees.
    LinkList(block, machine->m_StateConstantCount, machine->m_StateConstantArray, states, [&](const StateSpec& spec) {
        StateConstant* state = block.New<StateConstant>();
        LinkList(block, state->m_TransitionConstantCount, state->m_TransitionConstantArray, spec.transitions, makeTransition);
        state->m_MotionSetCount = motionSets;
        std::vector<SInt32> treePerSet = spec.treePerSet;
        // Pads with -1, meaning no motion, and also cuts a longer list: {0} with two motion sets
        // becomes {0, -1}.
        treePerSet.resize(motionSets, -1);
        // The array's length is already known from m_MotionSetCount, so this count is dropped.
        UInt32 ignored = 0;
        block.Array(ignored, state->m_BlendTreeConstantIndexArray, treePerSet);
        LeafInfoConstant* lists = block.New<LeafInfoConstant>(motionSets);
        for (UInt32 i = 0; i < motionSets; ++i)
        {
            if (i < spec.clipsPerSet.size())
                block.Array(lists[i].m_Count, lists[i].m_IDArray, spec.clipsPerSet[i]);
            // A set without a first slot starts at 0, as the arms state in HumanRig does.
            lists[i].m_IndexOffset = i < spec.firstSlotPerSet.size() ? spec.firstSlotPerSet[i] : 0;
        }
        if (motionSets > 0)
            ConstantBlock::Link(state->m_LeafInfoArray, lists);
        // The trees are built beforehand, so make only passes the pointer on, and several states
        // can link the same tree.
        LinkList(block, state->m_BlendTreeCount, state->m_BlendTreeConstantArray, spec.trees,
            [](const BlendTreeConstant* tree) { return tree; });
        state->m_Speed = spec.speed;
        state->m_CycleOffset = spec.cycleOffset;
        state->m_IKOnFeet = spec.flag;
        state->m_Mirror = spec.mirror;
        return state;
    });
    LinkList(block, machine->m_AnyStateTransitionConstantCount, machine->m_AnyStateTransitionConstantArray, anyState,
        makeTransition);
    machine->m_DefaultState = defaultState;
    machine->m_MotionSetCount = motionSets;
    return machine;
}

} // namespace posarin_test

#include "Runtime/Posarin/Human.h"

namespace posarin_test
{

// The 24-bone test human: node 0 is the avatar root, node 1 the hips; a T-pose with Y up and the
// right side on +x; swing-then-twist axes whose twist axis runs along each bone; three finger
// phalanges per hand.
struct TestHuman
{
    posarin::Human* human = nullptr;
    posarin::Skeleton* skeleton = nullptr;
    posarin::SkeletonPose* reference = nullptr;
};

// Switching a bone off removes only its entry in the human's bone table. The node stays in the
// skeleton, so node numbers and the transforms below it don't change.
struct TestHumanOptions
{
    bool chest = true;
    bool neck = true;
    bool shoulders = true;
    bool eyes = true;
};

inline TestHuman BuildTestHuman(ConstantBlock& block, const TestHumanOptions& options = {})
{
    using namespace posarin;
    struct NodeSpec { int bone; SInt32 parent; float4 t; int axis; };  // axis: 0 along x, 1 along -y, 2 along +y, 3 along -x
    // Translations are relative to the parent, and each parent comes before its children: the left
    // foot ends at height 1 - 0.05 - 0.45 - 0.45 = 0.05. Parents are given as positions in this
    // list, so inserting a node shifts the numbers after it, including the finger nodes 25 to 30
    // used below. Nodes 1 to 24 are the human bones; the avatar root and the fingers carry -1.
    std::vector<NodeSpec> nodes = {
        {-1, -1, float4(0, 0, 0, 0), -1},
        {kHips, 0, float4(0, 1, 0, 0), 2},
        {kLeftUpperLeg, 1, float4(-0.1f, -0.05f, 0, 0), 1}, {kLeftLowerLeg, 2, float4(0, -0.45f, 0, 0), 1},
        {kLeftFoot, 3, float4(0, -0.45f, 0, 0), 1}, {kLeftToes, 4, float4(0, -0.05f, 0.15f, 0), 1},
        {kRightUpperLeg, 1, float4(0.1f, -0.05f, 0, 0), 1}, {kRightLowerLeg, 6, float4(0, -0.45f, 0, 0), 1},
        {kRightFoot, 7, float4(0, -0.45f, 0, 0), 1}, {kRightToes, 8, float4(0, -0.05f, 0.15f, 0), 1},
        {kSpine, 1, float4(0, 0.1f, 0, 0), 2}, {kChest, 10, float4(0, 0.2f, 0, 0), 2},
        {kNeck, 11, float4(0, 0.25f, 0, 0), 2}, {kHead, 12, float4(0, 0.1f, 0, 0), 2},
        {kLeftEye, 13, float4(-0.03f, 0.08f, 0.08f, 0), 0}, {kRightEye, 13, float4(0.03f, 0.08f, 0.08f, 0), 0},
        {kJaw, 13, float4(0, 0, 0.05f, 0), 2},
        {kLeftShoulder, 11, float4(-0.05f, 0.2f, 0, 0), 3}, {kLeftUpperArm, 17, float4(-0.1f, 0, 0, 0), 3},
        {kLeftLowerArm, 18, float4(-0.3f, 0, 0, 0), 3}, {kLeftHand, 19, float4(-0.25f, 0, 0, 0), 3},
        {kRightShoulder, 11, float4(0.05f, 0.2f, 0, 0), 0}, {kRightUpperArm, 21, float4(0.1f, 0, 0, 0), 0},
        {kRightLowerArm, 22, float4(0.3f, 0, 0, 0), 0}, {kRightHand, 23, float4(0.25f, 0, 0, 0), 0},
        {-1, 20, float4(-0.05f, 0, 0, 0), 3}, {-1, 25, float4(-0.03f, 0, 0, 0), 3}, {-1, 26, float4(-0.02f, 0, 0, 0), 3},
        {-1, 24, float4(0.05f, 0, 0, 0), 0}, {-1, 28, float4(0.03f, 0, 0, 0), 0}, {-1, 29, float4(0.02f, 0, 0, 0), 0},
    };
    // Indexed by the axis code of NodeSpec. Each rotation turns +x to the bone's direction, for
    // example -90 degrees about z to -y for the legs.
    const float4 frames[4] = {quatIdentity(), AxisAngle(0, 0, 1, -90), AxisAngle(0, 0, 1, 90), AxisAngle(0, 0, 1, 180)};
    std::vector<Axes> axes;
    for (int a = 0; a < 4; ++a)
    {
        Axes ax = MakeAxes(1);
        ax.m_PreQ = ax.m_PostQ = frames[a];
        // Replaces the equal limits of MakeAxes with a different one per lane, so a mix-up of
        // lanes changes the result.
        ax.m_LimitMin = float4(-1.2f, -0.8f, -1.5f, 0);
        ax.m_LimitMax = float4(1.2f, 0.8f, 1.5f, 0);
        ax.m_Length = 0.1f;
        axes.push_back(ax);
    }
    std::vector<SInt32> parents, axesIds;
    std::vector<xform> transforms;
    for (const NodeSpec& node : nodes)
    {
        parents.push_back(node.parent);
        axesIds.push_back(node.axis);
        xform x;
        x.t = node.t;
        transforms.push_back(x);
    }
    TestHuman result;
    // The empty ID list selects the defaults, so the hips at node 1 get ID 101.
    result.skeleton = BuildSkeleton(block, parents, {}, axesIds, axes);
    result.reference = BuildSkeletonPose(block, transforms);
    Human* human = block.New<Human>();
    ConstantBlock::Link(human->m_Skeleton, result.skeleton);
    ConstantBlock::Link(human->m_SkeletonPose, result.reference);
    // -1 marks a missing bone. The table is cleared first because 0 is a valid node, the avatar
    // root.
    for (SInt32& index : human->m_HumanBoneIndex)
        index = -1;
    // Inverts the node list into a table from bone to node, passing over nodes that are no human
    // bone.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].bone >= 0)
            human->m_HumanBoneIndex[nodes[i].bone] = static_cast<SInt32>(i);
    if (!options.chest)
        human->m_HumanBoneIndex[kChest] = -1;
    if (!options.neck)
        human->m_HumanBoneIndex[kNeck] = -1;
    if (!options.shoulders)
        human->m_HumanBoneIndex[kLeftShoulder] = human->m_HumanBoneIndex[kRightShoulder] = -1;
    if (!options.eyes)
        human->m_HumanBoneIndex[kLeftEye] = human->m_HumanBoneIndex[kRightEye] = -1;
    // In the order of the human bone enumeration. The masses are set for bones switched off by the
    // options too.
    const float masses[kHumanBoneCount] = {0.145f, 0.12f, 0.12f, 0.05f, 0.05f, 0.01f, 0.01f, 0.12f, 0.12f, 0.01f, 0.08f,
        0.01f, 0.01f, 0.03f, 0.03f, 0.02f, 0.02f, 0.005f, 0.005f, 0.002f, 0.002f, 0, 0, 0};
    for (int b = 0; b < kHumanBoneCount; ++b)
        human->m_HumanBoneMass[b] = masses[b];
    Hand* left = block.New<Hand>();
    Hand* right = block.New<Hand>();
    for (int i = 0; i < kHandBoneCount; ++i)
        left->m_HandBoneIndex[i] = right->m_HandBoneIndex[i] = -1;
    for (int k = 0; k < 3; ++k)
    {
        // Slots 3 to 5 take the three phalanges from the palm outwards: nodes 25 to 27 on the
        // left, 28 to 30 on the right. The other hand slots stay -1.
        left->m_HandBoneIndex[3 + k] = 25 + k;   // index finger
        right->m_HandBoneIndex[3 + k] = 28 + k;
    }
    ConstantBlock::Link(human->m_LeftHand, left);
    ConstantBlock::Link(human->m_RightHand, right);
    human->m_HasLeftHand = human->m_HasRightHand = true;
    human->m_Scale = 1;
    human->m_ArmStretch = 0.05f;
    human->m_LegStretch = 0.05f;
    // The reference body frame.
    posarin::SkeletonPose* globalPose = BuildSkeletonPose(block, transforms);
    // Overwrites the copied local transforms with global ones, which the body frame below is
    // computed from.
    SkeletonPoseComputeGlobal(result.skeleton, result.reference, globalPose);
    // Comes last because it reads human: the skeleton links, bone table and masses must be in
    // place. HumanRig expresses its reference feet relative to this frame.
    human->m_RootX = HumanBodyX(human, globalPose);
    result.human = human;
    return result;
}

} // namespace posarin_test
