/*
 * Evaluates one controller layer into a single pose, root motion delta, value set and gravity
 * weight. EvaluateLayer turns the active states' clips into entries of a shared slot workspace,
 * source side first and destination side after it, then copies or blends the filled slots into the
 * result. FillSlotFromLeaf evaluates one clip and calls ApplyClipToSkeletonPose to map its curves
 * onto skeleton nodes and correct loops. The node flags in the avatar output are shared by all of
 * these steps, so their clearing and copying order matters. While an interruptible transition
 * runs, the result is also saved in controller memory, where a later call can use it as its source
 * slot.
 */
#include "Runtime/Posarin/AvatarEvaluation.h"

#include "Runtime/Posarin/BuiltinValues.h"

#include <algorithm>
#include <cmath>

namespace posarin
{

namespace
{
const UInt32 kBuiltinGravityWeight = 43;
// The mask drops bits 0-2, 4-7 and 8-10, which say that the current clip binds a translation,
// rotation or scale component. Bits 3 and 11 and everything from bit 12 up survive, so the marks
// that accumulate over several clips are kept.
const UInt32 kBoundChannelClearMask = ~0x7f7u;

// Maps a flat channel number onto the transform: 0-3 translation, 4-7 rotation, 8-11 scale.
// Channel 9, for example, is s[1]. There is no range check here, so callers must keep the channel
// within 0 to 11.
float& Component(xform& x, UInt32 channel)
{
    if (channel < 4)
        return x.t[static_cast<int>(channel)];
    if (channel < 8)
        return x.q[static_cast<int>(channel - 4)];
    return x.s[static_cast<int>(channel - 8)];
}

// Components whose bound bit is clear take the default pose's value.
void CompleteFromDefault(xform& x, const xform& fallback, UInt32 word)
{
    for (int c = 0; c < 3; ++c)
        if (!(word & (1u << c)))
            x.t[c] = fallback.t[c];
    // The w lanes of translation and scale take the default whatever the flag word says, so a
    // curve on channel 3 or 11 has no lasting effect on the pose.
    x.t.w = fallback.t.w;
    for (int c = 0; c < 4; ++c)
        if (!(word & (1u << (4 + c))))
            x.q[c] = fallback.q[c];
    for (int c = 0; c < 3; ++c)
        if (!(word & (1u << (8 + c))))
            x.s[c] = fallback.s[c];
    x.s.w = fallback.s.w;
}

// The root-motion node keeps its global placement while node 0 becomes the motion.
void ReexpressRootMotionNode(const Skeleton* skeleton, SkeletonPose* pose, SkeletonPose* scratch, SInt32 node,
    const xform& motion)
{
    // The node's global transform has to be taken while node 0 still holds its old value, because
    // the next step overwrites it.
    SkeletonPoseComputeGlobalChain(skeleton, pose, scratch, node, -1);
    pose->m_X[0] = motion;
    const SInt32 parent = skeleton->m_Node[node].m_ParentId;
    // Only the parent's chain is refreshed under the new node 0. The scratch entry of the node
    // itself keeps the earlier global, and the local transform computed next is the difference
    // between the two.
    if (parent >= 0)
        SkeletonPoseComputeGlobalChain(skeleton, pose, scratch, parent, -1);
    SkeletonPoseComputeLocalChain(skeleton, scratch, pose, node, node);
    // Once the node's local transform has absorbed the change, node 0 is reset, so the motion is
    // not applied a second time through the pose.
    pose->m_X[0] = xform();
}

// Bundles what stays constant while one layer fills its slots, so that FillSlotFromLeaf only needs
// the leaf, state and weight on top. It borrows its pointers and lives for one EvaluateLayer call.
struct LayerContext
{
    UInt32 layer;
    const AvatarConstant* avatar;
    const AvatarInput* input;
    AvatarOutput* output;
    const LayerConstant* constant;
    const ControllerConstant* controller;
    const LayerClipTable* clips;
    const LayerClipMemoryTable* clipMemories;
    BlendingWorkspace* slots;
    bool human;
    // True for a human avatar or one that names a root-motion bone. It decides whether a clip's
    // m_LoopBlendPositionY flag can supply the gravity weight.
    bool rootMotion;
    bool additive;
};

// Fills the next slot from leaf entry e of a state's motion-set output; false when the leaf has
// no clip (or the workspace no free slot).
bool FillSlotFromLeaf(const LayerContext& context, UInt32 slot, const MotionSetOutput& leaves, UInt32 e,
    const StateOutput& state, float weight)
{
    const SInt32 clipSlot = leaves.m_ClipSlot[e];
    const UInt32 layer = context.layer;
    // Clip table, clip memory table and workspace each carry their own layer and leaf counts, so
    // the indices are tested against each before use. On false the caller does not advance its
    // count, and the next leaf reuses the same slot.
    if (slot >= context.slots->m_SlotCount || clipSlot < 0 || layer >= context.clips->m_LayerCount ||
        static_cast<UInt32>(clipSlot) >= context.clips->m_LeafCount[layer] || layer >= context.clipMemories->m_LayerCount ||
        static_cast<UInt32>(clipSlot) >= context.clipMemories->m_LeafCount[layer])
        return false;
    ControllerWorkspace* controllerWorkspace = context.output->m_ControllerWorkspace;
    const ClipMuscleConstant* clip = context.clips->m_Layers[layer][clipSlot].m_Clip;
    ClipMuscleOutput* clipOutput = layer < controllerWorkspace->m_LayerCount &&
            static_cast<UInt32>(clipSlot) < controllerWorkspace->m_LeafCount[layer]
        ? controllerWorkspace->m_ClipOutputs[layer][clipSlot]
        : nullptr;
    ClipMuscleMemory* clipMemory = context.clipMemories->m_Layers[layer][clipSlot];
    if (clip == nullptr || clipOutput == nullptr || clipMemory == nullptr)
        return false;

    ClipMuscleInput in;
    in.m_Time = state.m_StateNormalizedTime;
    in.m_PreviousTime = state.m_StatePreviousTime;
    // Clamps the target index to 0 through 5: -3 becomes 0, 3 stays 3 and 7 becomes 5.
    in.m_TargetIndex = std::min<SInt32>(5, std::max<SInt32>(0, context.input->m_TargetIndex < 1 ? 0 : context.input->m_TargetIndex));
    in.m_TargetTime = context.input->m_TargetTime;
    in.m_Reverse = leaves.m_Reverse[e];
    in.m_Mirror = leaves.m_Mirror[e];
    in.m_CycleOffset = leaves.m_CycleOffset[e];
    if (context.human)
        EvaluateClipMuscle(clip, in, clipOutput, clipMemory);
    else
    {
        EvaluateClipMotion(clip, in, clipOutput, clipMemory);
        EvaluateClipValues(clip, in, clipOutput, clipMemory);
    }

    AvatarOutput* output = context.output;
    const UInt32 nodes = output->m_SkeletonPoseOutput->m_Count;
    // The flag words are shared by all slots. Without this clearing, a channel bound by the
    // previous leaf would look bound for this clip too and would miss its default value.
    for (UInt32 i = 0; i < nodes; ++i)
        output->m_NodeFlags[i] &= kBoundChannelClearMask;
    BlendingWorkspace& slots = *context.slots;
    // The output skeleton pose serves only as scratch space for global transforms here, so its
    // earlier contents are lost.
    ApplyClipToSkeletonPose(context.avatar, slots.m_SkeletonPose[slot], output->m_SkeletonPoseOutput, output->m_NodeFlags,
        output->m_SkeletonPoseStart, output->m_SkeletonPoseStop, context.avatar->m_DefaultPose.Get(), clip, clipOutput,
        clipMemory->m_Memory);
    // The snapshot must be taken now, because the next leaf clears the bound bits in the shared
    // words.
    if (slots.m_NodeWords[slot])
        std::copy(output->m_NodeFlags, output->m_NodeFlags + nodes, slots.m_NodeWords[slot]);

    const Clip* curves = clip->m_Clip.Get();
    // These entries point into the clip constant and the clip output instead of holding copies, so
    // both must stay alive and unchanged until the slots have been mixed.
    slots.m_ValueConstant[slot] = curves ? curves->m_Binding.Get() : nullptr;
    slots.m_ValueArray[slot] = clipOutput->m_ClipOutput->m_Values.Get();
    slots.m_ValueCount[slot] = static_cast<SInt32>(clip->m_AdditionalCurveIndexCount);
    slots.m_ValueIndexArray[slot] = clip->m_AdditionalCurveIndexArray.Get();

    // For an additive layer the slot holds the difference from the clip's start pose. Both
    // operations write over their own input, so the human pose in the clip output is changed as
    // well.
    if (context.additive)
    {
        if (clipMemory->m_StartSkeletonPose)
            SkeletonPoseInvMul(slots.m_SkeletonPose[slot], slots.m_SkeletonPose[slot], clipMemory->m_StartSkeletonPose);
        if (context.human && clipMemory->m_StartPose)
            HumanPoseSub(clipOutput->m_Pose, clipOutput->m_Pose, *clipMemory->m_StartPose);
    }

    slots.m_DX[slot] = clipOutput->m_MotionDeltaX;
    if (context.human)
    {
        slots.m_Pose[slot] = &clipOutput->m_Pose;
        slots.m_TargetX[slot] = clipOutput->m_TargetX;
        slots.m_LeftFootX[slot] = clipOutput->m_PrevLeftFootX;
        slots.m_RightFootX[slot] = clipOutput->m_PrevRightFootX;
    }
    else
    {
        slots.m_Pose[slot] = nullptr;
        slots.m_TargetX[slot] = slots.m_LeftFootX[slot] = slots.m_RightFootX[slot] = xform();
    }

    // The clip's flag gives a starting value of 1 or 0, and 0 without root motion. A bound gravity
    // curve found below replaces it, even when the avatar has no root motion.
    float gravity = context.rootMotion ? (clip->m_LoopBlendPositionY ? 1.f : 0.f) : 0.f;
    const ValueArrayConstant* binding = slots.m_ValueConstant[slot];
    const SInt32 gravityIndex = FindValueIndex(binding, GetBuiltinValueID(kBuiltinGravityWeight));
    if (gravityIndex >= 0)
        ValueArrayReadFloat(slots.m_ValueArray[slot], binding->m_ValueArray[gravityIndex], gravity);
    slots.m_GravityWeight[slot] = gravity;
    slots.m_Weight[slot] = weight;
    return true;
}

}

// Measures how fast a foot moves between its previous transform and its current goal carried
// through the root delta. With a distance of 0.05 and dt of 0.02, linear is 2.5. The caller must
// pass a nonzero dt, since both results are divided by it.
void FootSpeed(const xform& rootDelta, const xform& goal, const xform& foot, float dt, float& linear, float& angular)
{
    linear = length3(xformMul(rootDelta, goal).t - foot.t) / dt;
    const float4 r = quatMul(quatConj(foot.q), rootDelta.q);
    // Replacing a zero w keeps the divisions below finite. For a half turn about x, r.x / w
    // becomes about 1e6 and twice its arctangent is still close to pi.
    const float w = r.w == 0 ? 1e-6f : r.w;
    // Each axis angle is twice the arctangent of component over w. A quarter turn about x has x
    // and w both near 0.707, which gives 2 * atan(1), or about 1.571 radians.
    const float4 angles(2 * std::atan(r.x / w), 2 * std::atan(r.y / w), 2 * std::atan(r.z / w), 0);
    angular = length3(angles) / dt;
}

// Adds the transforms up with their raw weights and hands the weight sum to the closing step, so
// callers pass slot weights without normalising them first.
xform XformMix(const xform* transforms, const float* weights, UInt32 count)
{
    xform sum = xformBlendBegin();
    float weightSum = 0;
    for (UInt32 i = 0; i < count; ++i)
    {
        xformBlendAdd(sum, transforms[i], weights[i]);
        weightSum += weights[i];
    }
    xformBlendEnd(sum, weightSum);
    return sum;
}

// Writes the clip's sampled curves into the pose, fills unbound components from the default pose,
// moves the root motion into node 0 and finally removes the loop mismatch. For looping clips the
// start and stop poses go through the same steps, so that all three are comparable when the
// correction is computed. The caller must have cleared the bound bits in nodeFlags beforehand.
void ApplyClipToSkeletonPose(const AvatarConstant* avatar, SkeletonPose* pose, SkeletonPose* scratch, UInt32* nodeFlags,
    SkeletonPose* startPose, SkeletonPose* stopPose, const SkeletonPose* defaultPose, const ClipMuscleConstant* clip,
    const ClipMuscleOutput* clipOutput, const ClipMemory* bindings)
{
    const Skeleton* skeleton = avatar->m_AvatarSkeleton.Get();
    const UInt32 nodes = std::min(pose->m_Count, skeleton ? skeleton->m_Count : 0u);
    const bool loop = clip->m_LoopBlend;
    const ValueArray* values = clipOutput->m_ClipOutput ? clipOutput->m_ClipOutput->m_Values.Get() : nullptr;
    const UInt32 floatCount = values ? values->m_FloatCount : 0;
    const ValueDelta* deltas = clip->m_ValueArrayDelta.Get();
    const UInt32 pairCount = bindings ? std::min(bindings->m_PairCount, ClipCurveCount(clip)) : 0;
    const ClipCurvePair* pairs = bindings ? bindings->m_Pairs.Get() : nullptr;
    for (UInt32 k = 0; k < pairCount; ++k)
    {
        const SInt32 node = pairs[k].first;
        const SInt32 channel = pairs[k].second;
        // A pair without a usable node or channel is skipped, which leaves that curve out of the
        // pose and its flag bits unset.
        if (node < 0 || static_cast<UInt32>(node) >= nodes || channel < 0 || channel > 11)
            continue;
        // One bit records the binding for this clip and the bit 12 places higher outlives the
        // clearing between clips. Channel 5, for example, sets bits 5 and 17.
        nodeFlags[node] |= (1u << channel) | (1u << (channel + 12)) | kNodeLayerWriteBit;
        if (k < floatCount)
            Component(pose->m_X[node], static_cast<UInt32>(channel)) = values->m_FloatValues[k];
        if (loop)
        {
            // A curve without a stored start and stop value gets no loop correction.
            const bool stored = deltas && k < clip->m_ValueArrayDeltaCount;
            const float current = Component(pose->m_X[node], static_cast<UInt32>(channel));
            Component(startPose->m_X[node], static_cast<UInt32>(channel)) = stored ? deltas[k].m_Start : current;
            Component(stopPose->m_X[node], static_cast<UInt32>(channel)) = stored ? deltas[k].m_Stop : current;
        }
    }
    const SInt32 rootMotion = avatar->m_RootMotionBoneIndex;
    // Nodes numbered below the root-motion bone lose their bindings, so the completion pass gives
    // them the default pose instead of curve values. This has to run before that pass. With an
    // index of -1 the loop does nothing.
    for (SInt32 i = 0; i < rootMotion && static_cast<UInt32>(i) < nodes; ++i)
        nodeFlags[i] &= kBoundChannelClearMask;
    for (UInt32 i = 0; i < nodes; ++i)
    {
        const xform& fallback = defaultPose->m_X[i];
        CompleteFromDefault(pose->m_X[i], fallback, nodeFlags[i]);
        if (loop)
        {
            CompleteFromDefault(startPose->m_X[i], fallback, nodeFlags[i]);
            CompleteFromDefault(stopPose->m_X[i], fallback, nodeFlags[i]);
        }
    }
    // Index 0 is excluded because node 0 is the one that receives the motion and is reset
    // afterwards.
    if (rootMotion > 0 && static_cast<UInt32>(rootMotion) < nodes)
    {
        ReexpressRootMotionNode(skeleton, pose, scratch, rootMotion, clipOutput->m_MotionX);
        if (loop)
        {
            ReexpressRootMotionNode(skeleton, startPose, scratch, rootMotion, clipOutput->m_AuxX[0]);
            ReexpressRootMotionNode(skeleton, stopPose, scratch, rootMotion, clipOutput->m_AuxX[1]);
        }
    }
    if (!loop)
        return;
    const float f = clipOutput->m_NormalizedTime;
    for (UInt32 i = 0; i < nodes; ++i)
    {
        const UInt32 word = nodeFlags[i];
        xform& x = pose->m_X[i];
        const xform& a = startPose->m_X[i];
        const xform& b = stopPose->m_X[i];
        // Adds a growing share of start minus stop. If a component starts at 0 and stops at 0.2,
        // half time adds -0.1 and the end adds -0.2, which brings the final value back to the
        // start.
        if (word & 0x7)
            x.t += f * xyz(a.t - b.t);
        // The rotation gets the same treatment by multiplication: at f = 1 the stop rotation times
        // its conjugate times the start rotation leaves the start rotation.
        if (word & 0xf0)
            x.q = quatNormalize(quatMul(x.q, quatWeight(quatMul(quatConj(b.q), a.q), f)));
        if (word & 0x700)
        {
            const float4 ratio = a.s / b.s;
            // Scale is corrected by a power of start over stop. For start 1 and stop 4, the factor
            // is 0.5 at half time and 0.25 at the end, where 4 becomes 1. Sign and magnitude are
            // split because a negative base has no real fractional power.
            const float4 factor = sign(ratio) * pow(abs(ratio), f);
            x.s = x.s * float4(factor.x, factor.y, factor.z, 1);
        }
    }
}

// Runs one layer from slot filling to the mixed result. If the layer, its state machine or the
// workspace is unavailable, it returns early and leaves result untouched. Node flags and feet
// speeds in output are added to, not reset.
void EvaluateLayer(UInt32 layerIndex, const AvatarConstant* avatar, const AvatarInput* input, LayerResult& result,
    AvatarMemory* memory, AvatarOutput* output, const ControllerConstant* controller, const LayerClipTable* clips,
    const LayerClipMemoryTable* clipMemories)
{
    const LayerConstant* layer = ControllerLayer(controller, layerIndex);
    ControllerMemory* controllerMemory = memory->m_ControllerMemory.Get();
    ControllerWorkspace* controllerWorkspace = output->m_ControllerWorkspace;
    if (layer == nullptr || controllerMemory == nullptr || controllerWorkspace == nullptr ||
        layer->m_StateMachineIndex >= controllerMemory->m_StateMachineCount ||
        layer->m_StateMachineIndex >= controllerWorkspace->m_StateMachineCount)
        return;
    const UInt32 machineIndex = layer->m_StateMachineIndex;
    const UInt32 motionSet = layer->m_StateMachineMotionSetIndex;
    const StateMachineConstant* machine = ControllerStateMachine(controller, machineIndex);
    StateMachineMemory* machineMemory = controllerMemory->m_StateMachineMemory[machineIndex].Get();
    const StateMachineOutput* machineOutput = controllerWorkspace->m_StateMachineOutput[machineIndex];
    BlendingWorkspace* slots = controllerWorkspace->m_BlendingWorkspace;
    BlendingState& frozen = controllerMemory->m_InteruptedTransitionsBlendingStateArray[layerIndex];
    if (machine == nullptr || machineMemory == nullptr || machineOutput == nullptr || slots == nullptr)
        return;

    LayerContext context{layerIndex, avatar, input, output, layer, controller, clips, clipMemories, slots,
        AvatarIsHuman(avatar), false, layer->m_LayerBlendingMode == kLayerBlendingAdditive};
    // Set after construction because it depends on the human flag computed in the initialiser.
    context.rootMotion = context.human || avatar->m_RootMotionBoneIndex != -1;
    const bool human = context.human;
    const float blend = machineOutput->m_BlendFactor;
    const bool hasMotionSet = motionSet < machineOutput->m_MotionSetCount;
    const ValueArrayConstant* controllerValues = controller->m_Values.Get();

    // Source side: the current state's leaves, or the frozen result of an interrupted transition.
    UInt32 count = 0;
    if (!machineMemory->m_InInterruptedTransition)
    {
        if (hasMotionSet)
        {
            const MotionSetOutput& leaves = *machineOutput->m_Left.m_MotionSetOutputs[motionSet];
            // The source side gets the share 1 - blend. With blend 0.25 and a leaf weight of 0.5
            // the slot weighs 0.375, while an equal leaf on the destination side weighs 0.125.
            for (UInt32 e = 0; e < leaves.m_Count; ++e)
                if (FillSlotFromLeaf(context, count, leaves, e, machineOutput->m_Left, (1 - blend) * leaves.m_Weight[e]))
                    ++count;
        }
    }
    else if (slots->m_SlotCount > 0)
    {
        SkeletonPoseCopy(frozen.m_SkeletonPose.Get(), slots->m_SkeletonPose[0]);
        const UInt32 nodes = std::min(frozen.m_SkeletonPoseMaskCount, output->m_SkeletonPoseOutput->m_Count);
        if (slots->m_NodeWords[0])
            std::copy(frozen.m_SkeletonPoseMask.Get(), frozen.m_SkeletonPoseMask.Get() + nodes, slots->m_NodeWords[0]);
        // The frozen pose has no clip evaluation to mark its nodes, so its saved written bits are
        // merged into the shared flags here.
        for (UInt32 i = 0; i < nodes; ++i)
            output->m_NodeFlags[i] |= frozen.m_SkeletonPoseMask[i] & (kNodeWrittenBits | kNodeLayerWriteBit);
        slots->m_Weight[0] = 1 - blend;
        // A frozen pose does not advance, so it contributes no root motion of its own to the mix.
        slots->m_DX[0] = xform();
        slots->m_GravityWeight[0] = frozen.m_GravityWeight;
        // Frozen values were saved in the controller's layout, so slot 0 is described by the
        // controller's value constant and not by a clip binding.
        slots->m_ValueConstant[0] = controllerValues;
        slots->m_ValueArray[0] = frozen.m_AdditionalValue.Get();
        slots->m_ValueCount[0] = static_cast<SInt32>(frozen.m_AdditionalValueCount);
        slots->m_ValueIndexArray[0] = frozen.m_AdditionalValueIndexArray.Get();
        slots->m_Pose[0] = human ? frozen.m_Pose.Get() : nullptr;
        slots->m_TargetX[0] = human ? frozen.m_TargetX : xform();
        slots->m_LeftFootX[0] = human ? frozen.m_PrevLeftFootX : xform();
        slots->m_RightFootX[0] = human ? frozen.m_PrevRightFootX : xform();
        count = 1;
    }
    // Taken before the destination leaves are appended, so the target transform comes from the
    // source side alone.
    const UInt32 sourceCount = count;
    if (human)
        result.m_TargetX = sourceCount == 1 ? slots->m_TargetX[0] : (sourceCount > 1 ? XformMix(slots->m_TargetX, slots->m_Weight, sourceCount) : xform());

    // Destination side while a transition runs.
    if (machineMemory->m_InTransition && hasMotionSet)
    {
        const MotionSetOutput& leaves = *machineOutput->m_Right.m_MotionSetOutputs[motionSet];
        for (UInt32 e = 0; e < leaves.m_Count; ++e)
            if (FillSlotFromLeaf(context, count, leaves, e, machineOutput->m_Right, blend * leaves.m_Weight[e]))
                ++count;
    }

    // Mix.
    result.m_GravityWeight = 0;
    const UInt32 valueCount = controllerValues ? controllerValues->m_Count : 0;
    if (count == 0)
    {
        SkeletonPoseCopy(avatar->m_DefaultPose.Get(), result.m_SkeletonPose);
        if (human)
            HumanPoseClearMuscles(*result.m_Pose);
        result.m_DX = xform();
        std::fill(controllerWorkspace->m_ValueArrayMask, controllerWorkspace->m_ValueArrayMask + valueCount, 0.f);
    }
    else if (count == 1)
    {
        // With a single slot the content is copied whole and its weight is ignored: a lone leaf of
        // weight 0.4 still gives the full pose.
        SkeletonPoseCopy(slots->m_SkeletonPose[0], result.m_SkeletonPose);
        // Clearing the mask first keeps marks from an earlier evaluation from being read as values
        // carried by this slot.
        std::fill(controllerWorkspace->m_ValueArrayMask, controllerWorkspace->m_ValueArrayMask + valueCount, 0.f);
        if (controllerValues && slots->m_ValueConstant[0] && slots->m_ValueArray[0])
            ValueArrayCopyByID(slots->m_ValueConstant[0], slots->m_ValueArray[0], slots->m_ValueIndexArray[0],
                static_cast<UInt32>(std::max(0, slots->m_ValueCount[0])), controllerValues, controllerWorkspace->m_ValueArray,
                controllerWorkspace->m_ValueArrayMask);
        result.m_DX = slots->m_DX[0];
        result.m_GravityWeight = slots->m_GravityWeight[0];
        if (human && slots->m_Pose[0])
        {
            HumanPoseCopy(*result.m_Pose, *slots->m_Pose[0], false);
            result.m_PrevLeftFootX = slots->m_LeftFootX[0];
            result.m_PrevRightFootX = slots->m_RightFootX[0];
        }
    }
    else
    {
        SkeletonPoseBlend(result.m_SkeletonPose, slots->m_SkeletonPose, slots->m_Weight, count);
        if (controllerValues)
            ValueArrayBlendFloats(slots->m_ValueConstant, slots->m_ValueArray, slots->m_Weight, count, controllerValues,
                controller->m_DefaultValues.Get(), controllerWorkspace->m_ValueArray, controllerWorkspace->m_ValueArrayMask);
        if (human)
        {
            HumanPoseBlend(*result.m_Pose, slots->m_Pose, slots->m_Weight, count);
            result.m_PrevLeftFootX = XformMix(slots->m_LeftFootX, slots->m_Weight, count);
            result.m_PrevRightFootX = XformMix(slots->m_RightFootX, slots->m_Weight, count);
        }
        result.m_DX = XformMix(slots->m_DX, slots->m_Weight, count);
        float weightSum = 0, gravity = 0;
        for (UInt32 i = 0; i < count; ++i)
        {
            weightSum += slots->m_Weight[i];
            gravity += slots->m_Weight[i] * slots->m_GravityWeight[i];
        }
        // This is a weighted average: weights 0.75 and 0.25 with gravity 1 and 0 give 0.75. A zero
        // weight sum yields 0 instead of a division by zero.
        result.m_GravityWeight = weightSum > 0 ? gravity / weightSum : 0;
    }

    // Feet speeds over the played slots.
    const float dt = input->m_DeltaTime;
    if (human && dt != 0)
        for (UInt32 i = 0; i < count; ++i)
        {
            if (slots->m_Pose[i] == nullptr)
                continue;
            float4 speed;
            FootSpeed(slots->m_DX[i], slots->m_Pose[i]->m_GoalArray[kLeftFootGoal].m_X, slots->m_LeftFootX[i], dt, speed.x, speed.y);
            FootSpeed(slots->m_DX[i], slots->m_Pose[i]->m_GoalArray[kRightFootGoal].m_X, slots->m_RightFootX[i], dt, speed.z, speed.w);
            float4& feet = output->m_FeetSpeed;
            // Keeps the largest speed per component over the slots and over what m_FeetSpeed
            // already held. The left foot uses x and y, the right foot z and w.
            feet = float4(std::max(feet.x, speed.x), std::max(feet.y, speed.y), std::max(feet.z, speed.z), std::max(feet.w, speed.w));
        }

    // Keep the result for a transition that may be interrupted.
    if (machineMemory->m_InTransition && !IsCurrentTransitionAtomic(machine, machineMemory))
    {
        SkeletonPoseCopy(result.m_SkeletonPose, frozen.m_SkeletonPose.Get());
        const UInt32 nodes = std::min(frozen.m_SkeletonPoseMaskCount, output->m_SkeletonPoseOutput->m_Count);
        std::copy(output->m_NodeFlags, output->m_NodeFlags + nodes, frozen.m_SkeletonPoseMask.Get());
        if (controllerWorkspace->m_ValueArray && !frozen.m_AdditionalValue.IsNull())
            ValueArrayCopy(controllerWorkspace->m_ValueArray, frozen.m_AdditionalValue.Get());
        UInt32 carried = 0;
        SInt32* indices = frozen.m_AdditionalValueIndexArray.Get();
        // The index array holds one entry per controller value.
        for (UInt32 j = 0; j < valueCount; ++j)
            if (controllerWorkspace->m_ValueArrayMask[j] > 0)
                indices[carried++] = static_cast<SInt32>(j);
        for (UInt32 j = carried; j < valueCount; ++j)
            indices[j] = -1;
        frozen.m_AdditionalValueCount = carried;
        frozen.m_GravityWeight = result.m_GravityWeight;
        if (context.rootMotion)
        {
            if (human && result.m_Pose)
                HumanPoseCopy(*frozen.m_Pose.Get(), *result.m_Pose, false);
            frozen.m_TargetX = result.m_TargetX;
            frozen.m_PrevLeftFootX = result.m_PrevLeftFootX;
            frozen.m_PrevRightFootX = result.m_PrevRightFootX;
        }
        frozen.m_BlendFactor = blend;
    }
}

} // namespace posarin
