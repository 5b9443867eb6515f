/*
 * Evaluates a controller's clips layer by layer and merges them into one skeleton pose, one set of
 * float values and, for a human, two body poses, along with root motion. The layers share one
 * scratch skeleton pose, so each result must be merged before the next layer is evaluated. Layer 0
 * is copied as the base without its weight; later layers are blended or added by weight under
 * their masks. For a human, the foot pivot kept from the last evaluation then corrects the root
 * motion and the next avatar transform is written.
 */
#include "Runtime/Posarin/AvatarEvaluation.h"

#include <algorithm>

namespace posarin
{

namespace
{
// The root-motion delta and gravity of a later layer combined into the running ones.
void CombineRoot(xform& delta, float& gravity, const xform& layerDelta, float layerGravity, float w, bool additive)
{
    // Gravity at 1, met by a layer at 0 with w 0.25, stays 1 when added but falls to 0.75 when
    // blended.
    if (additive)
    {
        delta = xformMul(delta, xformWeight(layerDelta, w));
        gravity += w * layerGravity;
    }
    else
    {
        delta = xformBlend(delta, layerDelta, w);
        gravity += w * (layerGravity - gravity);
    }
}

void CombineFoot(xform& foot, const xform& layerFoot, float w, bool additive)
{
    foot = additive ? xformMul(foot, xformWeight(layerFoot, w)) : xformBlend(foot, layerFoot, w);
}

bool MaskBit(const HumanPoseMask& mask, int bit) { return MaskTest(mask, bit); }
}

// Only entries marked exactly 1 go back to their default. One whose default cannot be read as a
// float keeps its value, and a null argument makes the call do nothing.
void ResetAdditionalValues(ValueArray* values, const ValueArrayConstant* constant, const ValueArray* defaults,
    const UInt8* additional)
{
    if (values == nullptr || constant == nullptr || defaults == nullptr || additional == nullptr)
        return;
    for (UInt32 i = 0; i < constant->m_Count; ++i)
    {
        if (additional[i] != 1)
            continue;
        float value = 0;
        if (ValueArrayReadFloat(defaults, constant->m_ValueArray[i], value))
            ValueArrayWriteFloat(values, constant->m_ValueArray[i], value);
    }
}

void EvaluateControllerClips(const AvatarConstant* avatar, const AvatarInput* input, AvatarWorkspace* workspace,
    AvatarMemory* memory, AvatarOutput* output, const ControllerConstant* controller, const LayerClipTable* clips,
    const LayerClipMemoryTable* clipMemories)
{
    ControllerMemory* controllerMemory = memory->m_ControllerMemory.Get();
    ControllerWorkspace* controllerWorkspace = output->m_ControllerWorkspace;
    if (controller == nullptr || controllerMemory == nullptr || controllerWorkspace == nullptr || clips == nullptr ||
        clipMemories == nullptr)
        return;
    // Reset ahead of the exit for missing state machines, so that such a controller leaves a fresh
    // delta behind and not the last evaluation's.
    workspace->m_DeltaX = xform();
    workspace->m_TargetX = xform();
    workspace->m_GravityWeight = 0;
    output->m_FeetSpeed = float4();
    const UInt32 nodes = output->m_SkeletonPoseOutput->m_Count;
    UInt32* flags = output->m_NodeFlags;
    for (UInt32 i = 0; i < nodes; ++i)
        flags[i] = (flags[i] & ~kNodeWrittenBits) | kNodeMaskBit;

    const ValueArrayConstant* valueConstant = controller->m_Values.Get();
    ValueArray* values = controllerMemory->m_Values.Get();
    const UInt8* additional = controllerMemory->m_IsAdditionalArray.Get();
    ResetAdditionalValues(values, valueConstant, controller->m_DefaultValues.Get(), additional);
    if (controllerMemory->m_StateMachineMemory.IsNull())
        return;

    const bool human = AvatarIsHuman(avatar);
    const Human* humanConstant = human ? avatar->m_Human.Get() : nullptr;
    // Used only for avatars that are not human: their later layers add root motion only if this
    // node has a bound channel and the layer's mask allows it.
    const SInt32 rootMotionNode = avatar->m_RootMotionBoneIndex;
    xform leftPivotFoot, rightPivotFoot;
    const UInt32 layers = std::min(controller->m_LayerCount, controllerMemory->m_HumanLayerCount);
    for (UInt32 l = 0; l < layers; ++l)
    {
        const LayerConstant* layer = ControllerLayer(controller, l);
        if (layer == nullptr || layer->m_StateMachineIndex >= controllerMemory->m_StateMachineCount)
            continue;
        // Which nodes this layer may touch.
        const SkeletonMask* mask = controllerMemory->m_LayerSkeletonMask[l].Get();
        // The mask bits persist from layer to layer: a null mask allows all nodes again, while a
        // mask changes only the nodes it lists.
        if (mask == nullptr)
            for (UInt32 i = 0; i < nodes; ++i)
                flags[i] |= kNodeMaskBit;
        else
            for (UInt32 e = 0; e < mask->m_Count; ++e)
            {
                const SkeletonMaskElement& element = mask->m_Data[e];
                if (element.m_Index < 0 || static_cast<UInt32>(element.m_Index) >= nodes)
                    continue;
                if (element.m_Weight > 0)
                    flags[element.m_Index] |= kNodeMaskBit;
                else
                    flags[element.m_Index] &= ~kNodeMaskBit;
            }

        // Zeroed for each layer, so parts its clips do not write cannot carry over from the layer
        // before.
        HumanPose pose;
        ZeroInitPose(pose);
        LayerResult result;
        result.m_Pose = &pose;
        result.m_SkeletonPose = output->m_SkeletonPoseOutput;

        const StateMachineMemory* machineMemory = controllerMemory->m_StateMachineMemory[layer->m_StateMachineIndex].Get();
        const UInt32 motionSet = layer->m_StateMachineMotionSetIndex;
        const float autoWeight = machineMemory && motionSet < machineMemory->m_MotionSetCount
            ? machineMemory->m_MotionSetAutoWeightArray[motionSet]
            : 0.f;
        // The motion set's weight scales the layer's, 0.5 times 0.5 giving 0.25. A missing machine
        // or an out-of-range set counts as 0, which drops a later layer but not layer 0, where w
        // is not used.
        const float w = controllerMemory->m_LayerWeights[l] * autoWeight;

        // Cleared for each layer, so that a write bit found at the merge does not stem from an
        // earlier layer.
        for (UInt32 i = 0; i < nodes; ++i)
            flags[i] &= ~kNodeLayerWriteBit;
        // Runs ahead of the weight test, so a layer of weight 0 is still evaluated.
        EvaluateLayer(l, avatar, input, result, memory, output, controller, clips, clipMemories);

        const bool additive = layer->m_LayerBlendingMode == kLayerBlendingAdditive;
        if (l == 0)
        {
            SkeletonPoseCopyMasked(result.m_SkeletonPose, workspace->m_SkeletonPose, flags);
            if (valueConstant && values && controllerWorkspace->m_ValueArray)
                ValueArrayLerpFloats(valueConstant, values, controllerWorkspace->m_ValueArray, 1.f,
                    controllerWorkspace->m_ValueArrayMask, additional);
            workspace->m_DeltaX = result.m_DX;
            workspace->m_GravityWeight = result.m_GravityWeight;
            if (human)
            {
                // Both poses start equal and part later: m_GoalPose takes every later layer with a
                // positive weight, m_EvaluatedPose only those whose mask includes the root.
                HumanPoseCopyMasked(workspace->m_EvaluatedPose, pose, layer->m_BodyMask);
                HumanPoseCopyMasked(workspace->m_GoalPose, pose, layer->m_BodyMask);
                workspace->m_TargetX = result.m_TargetX;
                if (MaskBit(layer->m_BodyMask, kMaskFirstGoalBit + kLeftFootGoal))
                    leftPivotFoot = result.m_PrevLeftFootX;
                if (MaskBit(layer->m_BodyMask, kMaskFirstGoalBit + kRightFootGoal))
                    rightPivotFoot = result.m_PrevRightFootX;
            }
            continue;
        }
        if (!(w > 0))
            continue;
        if (valueConstant && values && controllerWorkspace->m_ValueArray)
            ValueArrayAddFloats(valueConstant, values, controllerWorkspace->m_ValueArray, w, controllerWorkspace->m_ValueArrayMask,
                additional);
        if (additive)
            SkeletonPoseAddMasked(workspace->m_SkeletonPose, result.m_SkeletonPose, float4(w), flags);
        else
            SkeletonPoseBlendMasked(workspace->m_SkeletonPose, result.m_SkeletonPose, float4(w), flags);
        if (human)
        {
            // Edited as a copy, so the layer constant keeps its mask; hands the avatar lacks are
            // taken out.
            HumanPoseMask bodyMask = layer->m_BodyMask;
            MaskSet(bodyMask, kMaskLeftHandBit, MaskTest(bodyMask, kMaskLeftHandBit) && humanConstant->m_HasLeftHand);
            MaskSet(bodyMask, kMaskRightHandBit, MaskTest(bodyMask, kMaskRightHandBit) && humanConstant->m_HasRightHand);
            if (additive)
                HumanPoseAddMasked(workspace->m_GoalPose, pose, w, bodyMask);
            else
                HumanPoseBlendMasked(workspace->m_GoalPose, pose, w, bodyMask);
            if (MaskTest(bodyMask, kMaskRootBit))
            {
                if (additive)
                    HumanPoseAddMasked(workspace->m_EvaluatedPose, pose, w, bodyMask);
                else
                    HumanPoseBlendMasked(workspace->m_EvaluatedPose, pose, w, bodyMask);
                CombineRoot(workspace->m_DeltaX, workspace->m_GravityWeight, result.m_DX, result.m_GravityWeight, w, additive);
            }
            // A layer whose mask covers only some of the leg muscles leaves the pivot feet alone.
            if (MaskHasLegs(bodyMask))
            {
                CombineFoot(leftPivotFoot, result.m_PrevLeftFootX, w, additive);
                CombineFoot(rightPivotFoot, result.m_PrevRightFootX, w, additive);
            }
        }
        else if (rootMotionNode >= 0 && static_cast<UInt32>(rootMotionNode) < nodes &&
            (flags[rootMotionNode] & kNodeBoundChannelBits) && (flags[rootMotionNode] & kNodeMaskBit))
            CombineRoot(workspace->m_DeltaX, workspace->m_GravityWeight, result.m_DX, result.m_GravityWeight, w, additive);
    }

    if (!human)
        return;
    xform& delta = workspace->m_DeltaX;
    // Compares the stored pivot with the same point between the feet's previous positions and adds
    // the horizontal gap to the root motion. With left x 0, right x 0.4, weight 0.5 and a stored x
    // of 0.25, the gap is 0.25 - 0.2 = 0.05 before m_FeetPivotWeight. The first evaluation has no
    // earlier pivot to compare with.
    if (!memory->m_FirstEval)
    {
        const float4 oldPivot = leftPivotFoot.t + memory->m_PivotWeight * (rightPivotFoot.t - leftPivotFoot.t);
        float4 d = memory->m_Pivot - oldPivot;
        d.y = 0;
        d.w = 0;
        d = d * input->m_FeetPivotWeight;
        d = quatMulVec(delta.q, d * delta.s);
        delta.t += xyz(d);
    }
    const float a = output->m_FeetSpeed.x;
    const float b = output->m_FeetSpeed.z;
    // Must follow the correction above, which needs the old weight. With both speeds 0 it is 0.25
    // / 0.5 = 0.5, midway between the feet; a = 0.75 and b = 0 give 1 / 1.25 = 0.8, nearer the
    // right foot. The added constants keep the divisor above zero at rest.
    memory->m_PivotWeight = saturate((a + 0.25f) / (a + b + 0.5f));
    const float4& left = workspace->m_GoalPose.m_GoalArray[kLeftFootGoal].m_X.t;
    const float4& right = workspace->m_GoalPose.m_GoalArray[kRightFootGoal].m_X.t;
    // Taken from the pose merged over the layers and kept for the next evaluation's correction.
    memory->m_Pivot = xyz(left + memory->m_PivotWeight * (right - left));
    // A copy is scaled, so m_DeltaX itself stays unscaled. A delta of 0.5 at human scale 2 becomes
    // a step of 1 in the avatar's frame.
    xform scaled = delta;
    scaled.t = scaled.t * humanConstant->m_Scale;
    output->m_NextAvatarX = xformMul(memory->m_AvatarX, scaled);
}

} // namespace posarin
