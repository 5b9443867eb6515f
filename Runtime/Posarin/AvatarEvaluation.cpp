/*
 * Advances an avatar's state machines, moves its root, and turns its human pose into the final
 * skeleton pose. The steps communicate through the records passed in: goals and poses in the
 * workspace, the accumulated root and last foot positions in the memory, and scratch poses and
 * node flags in the output. EvaluateAvatarIK limits how fast the feet may move and saves the
 * skeleton pose; EvaluateAvatarRetarget solves the goals and stores the feet for the next limit;
 * EvaluateAvatarEnd rebuilds the final pose from the saved one. The three human steps return at
 * once for an avatar without a human skeleton.
 */
#include "Runtime/Posarin/AvatarEvaluation.h"

#include "Runtime/Posarin/HumanIK.h"
#include "Runtime/Posarin/HumanSkeleton.h"

#include <algorithm>
#include <cmath>

namespace posarin
{

namespace
{
const float kHalfPi = 1.57079633f;

// The rotation vector of q (twice the arctangent of each component over w, half angles limited
// to a quarter turn).
float4 RotationVector(const float4& q)
{
    // q and -q are the same rotation; choosing w >= 0 measures the shorter way round.
    const float4 r = q.w < 0 ? -q : q;
    const float w = r.w == 0 ? 1e-6f : r.w;
    auto angle = [w](float v) { return 2 * clamp(std::atan(v / w), -kHalfPi, kHalfPi); };
    return float4(angle(r.x), angle(r.y), angle(r.z), 0);
}

// The share of a needed speed that an allowed speed covers: an allowed speed at or below still
// counts as standing, one above fast is doubled.
float AllowedFraction(float needed, float allowed, float still, float fast)
{
    // Needed must be above zero, which both callers check. With needed 4, still 0.1 and fast 1:
    // allowed 0.05 gives 0, 0.5 gives 0.125, and 1.5 is doubled to 3 and gives 0.75. The min below
    // caps the share at 1.
    if (allowed <= still)
        allowed = 0;
    else if (allowed > fast)
        allowed *= 2;
    return std::min(allowed, needed) / needed;
}

float RotationAngle(const float4& from, const float4& to)
{
    return length3(RotationVector(quatNormalize(quatMul(quatConj(from), to))));
}
}

void EvaluateControllerBegin(const AvatarConstant*, const AvatarInput* input, AvatarWorkspace*, AvatarMemory* memory,
    AvatarOutput* output, const ControllerConstant* controller)
{
    ControllerMemory* controllerMemory = memory->m_ControllerMemory.Get();
    ControllerWorkspace* workspace = output->m_ControllerWorkspace;
    if (controller == nullptr || controllerMemory == nullptr || workspace == nullptr)
        return;
    // Cleared only after the null checks, so an early return leaves the previous value in place.
    output->m_FeetIK = false;
    const UInt32 machines = std::min(std::min(controller->m_StateMachineCount, controllerMemory->m_StateMachineCount),
        workspace->m_StateMachineCount);
    // One weight array serves all the machines, so the layers of machine i write their weights
    // just before that machine is evaluated.
    float* weights = workspace->m_MotionSetTimingWeights;
    for (UInt32 i = 0; i < machines; ++i)
    {
        for (UInt32 j = 0; j < controller->m_LayerCount; ++j)
        {
            const LayerConstant* layer = ControllerLayer(controller, j);
            if (layer == nullptr || layer->m_StateMachineIndex != i)
                continue;
            const UInt32 k = layer->m_StateMachineMotionSetIndex;
            if (k >= workspace->m_MotionSetCount)
                continue;
            // Motion set 0 drives the timing at full weight. Another set counts only if its layer
            // affects timing: with layer weight 0.25 it gets 0.25, otherwise 0.
            if (k == 0)
                weights[k] = 1;
            else
                weights[k] = layer->m_SyncedLayerAffectsTiming && j < controllerMemory->m_HumanLayerCount
                    ? controllerMemory->m_LayerWeights[j]
                    : 0.f;
        }
        const StateMachineConstant* machine = ControllerStateMachine(controller, i);
        StateMachineMemory* machineMemory = controllerMemory->m_StateMachineMemory[i].Get();
        StateMachineWorkspace* machineWorkspace = workspace->m_StateMachineWorkspace[i];
        StateMachineOutput* machineOutput = workspace->m_StateMachineOutput[i];
        if (machine == nullptr || machineMemory == nullptr || machineWorkspace == nullptr || machineOutput == nullptr)
            continue;
        StateMachineInput machineInput;
        machineInput.m_DeltaTime = input->m_DeltaTime;
        machineInput.m_Values = controllerMemory->m_Values.Get();
        machineInput.m_MotionSetWeights = weights;
        // A forced time applies to the first state machine alone; the others advance by the time
        // step.
        machineInput.m_ForcedTime = i == 0 ? input->m_ForcedStateTime : 0.f;
        machineInput.m_ForceTime = i == 0 && input->m_ForceStateTime;
        machineWorkspace->m_ValuesConstant = controller->m_Values.Get();
        EvaluateStateMachine(machine, machineInput, machineOutput, machineMemory, machineWorkspace);
        // The right side counts only during a transition; outside one, its flag must not switch
        // foot IK on.
        if (machineOutput->m_Left.m_IKOnFeet || (machineMemory->m_InTransition && machineOutput->m_Right.m_IKOnFeet))
            output->m_FeetIK = true;
    }
}

void EvaluateAvatarRoot(const AvatarConstant* avatar, const AvatarInput*, AvatarWorkspace* workspace, AvatarMemory* memory,
    AvatarOutput* output)
{
    xform delta = workspace->m_DeltaX;
    if (AvatarIsHuman(avatar))
        delta.t = delta.t * avatar->m_Human->m_Scale;
    else if (avatar->m_RootMotionBoneIndex == -1)
    {
        if (output->m_NodeFlags && workspace->m_SkeletonPose->m_Count > 0 && (output->m_NodeFlags[0] & kNodeWrittenBits))
            memory->m_AvatarX = workspace->m_SkeletonPose->m_X[0];
        else if (memory->m_FirstEval && !avatar->m_DefaultPose.IsNull() && avatar->m_DefaultPose->m_Count > 0)
            memory->m_AvatarX = avatar->m_DefaultPose->m_X[0];
        return;
    }
    // The delta is applied on the right, so it is a step in the avatar's own frame. For a human
    // its translation was scaled above: 0.5 at scale 1.2 moves the root by 0.6.
    memory->m_AvatarX = xformMul(memory->m_AvatarX, delta);
}

void StabilizeFoot(int foot, const AvatarConstant*, const AvatarInput* input, AvatarMemory* memory, AvatarOutput* output,
    AvatarWorkspace* workspace)
{
    const bool left = foot == 1;
    HumanGoal& goal = workspace->m_GoalPose.m_GoalArray[left ? kLeftFootGoal : kRightFootGoal];
    // Set before the early return, so EvaluateAvatarRetarget solves the foot goals even when no
    // limiting takes place.
    goal.m_WeightT = 1;
    goal.m_WeightR = 1;
    const float dt = input->m_DeltaTime;
    // Without a time step there is no speed to limit by (time scale 0).
    if (!input->m_StabilizeFeet || memory->m_FirstEval || !(dt > 0))
        return;
    const xform& stored = left ? memory->m_LeftFootX : memory->m_RightFootX;
    const xform& from = memory->m_AvatarX;
    const xform& to = output->m_NextAvatarX;
    // The root's own speed is added to the foot's allowance, so a foot carried along by the moving
    // body is not held back.
    const float rootLinear = length3(to.t - from.t) / dt;
    const float rootAngular = RotationAngle(from.q, to.q) / dt;

    const float4 move = xyz(goal.m_X.t - stored.t);
    const float distance = length3(move);
    if (distance > 0)
    {
        // m_FeetSpeed holds left linear, left angular, right linear and right angular speed in x,
        // y, z, w. For a move of 0.2 in 0.02 s the needed speed is 10; an allowance of 0.5 gives a
        // share of 0.05, so the goal moves 0.01.
        const float fraction = AllowedFraction(distance / dt,
            (left ? output->m_FeetSpeed.x : output->m_FeetSpeed.z) + rootLinear, 0.1f, 1.0f);
        goal.m_X.t = stored.t + fraction * move;
    }
    // The turn is expressed in the stored foot's frame, so the shortened turn is multiplied on the
    // right of the stored rotation below.
    const float4 turn = RotationVector(quatNormalize(quatMul(quatConj(stored.q), goal.m_X.q)));
    const float angle = length3(turn);
    // A zero angle has no axis and would divide by zero.
    if (angle > 0)
    {
        const float fraction = AllowedFraction(angle / dt,
            (left ? output->m_FeetSpeed.y : output->m_FeetSpeed.w) + rootAngular, 0.17453292f, 1.7453293f);
        goal.m_X.q = quatNormalize(quatMul(stored.q, quatAxisAngle(turn * (1.f / angle), angle * fraction)));
    }
}

void EvaluateAvatarIK(const AvatarConstant* avatar, const AvatarInput* input, AvatarWorkspace* workspace, AvatarMemory* memory,
    AvatarOutput* output, const ControllerConstant* controller)
{
    if (!AvatarIsHuman(avatar) || controller == nullptr)
        return;
    const xform avatarX = memory->m_AvatarX;
    // muscleSource may point at this local pose, so the pointer is good only until the function
    // returns.
    HumanPose reference;
    const HumanPose* muscleSource = nullptr;
    if (input->m_IKOnCurrentPose)
        HumanPoseCopy(workspace->m_EvaluatedPose, workspace->m_GoalPose, false);
    else if (controller->m_LayerCount >= 2)
    {
        ZeroInitPose(reference);
        HumanPoseCopy(reference, workspace->m_GoalPose, false);
        muscleSource = &reference;
    }
    HumanPoseToWorldSkeleton(avatar->m_Human.Get(), workspace->m_EvaluatedPose, muscleSource, avatarX, workspace->m_GoalPose,
        output->m_HumanSkeletonPose, output->m_HumanSkeletonPoseA);
    if (output->m_FeetIK)
    {
        StabilizeFoot(1, avatar, input, memory, output, workspace);
        StabilizeFoot(0, avatar, input, memory, output, workspace);
    }
    // EvaluateAvatarEnd overwrites the workspace pose. This copy lets it run again without
    // applying the avatar's root twice.
    SkeletonPoseCopy(workspace->m_SkeletonPose, output->m_SkeletonPoseOutput);
}

void EvaluateAvatarRetarget(const AvatarConstant* avatar, const AvatarInput*, AvatarWorkspace* workspace, AvatarMemory* memory,
    AvatarOutput* output, const ControllerConstant* controller)
{
    if (!AvatarIsHuman(avatar) || controller == nullptr)
        return;
    HumanPose& goals = workspace->m_GoalPose;
    bool active = goals.m_LookAtWeight.x > 0 || goals.m_LookAtWeight.y > 0 || goals.m_LookAtWeight.z > 0 ||
        goals.m_LookAtWeight.w > 0;
    for (const HumanGoal& goal : goals.m_GoalArray)
        active = active || goal.m_WeightT > 0 || goal.m_WeightR > 0;
    output->m_HumanSkeletonPose->m_X[0] = goals.m_RootX;
    const Human* human = avatar->m_Human.Get();
    if (active)
    {
        // The solver is handed this global pose, so it has to be computed after the root is set
        // and before the solve.
        SkeletonPoseComputeGlobal(human->m_Skeleton.Get(), output->m_HumanSkeletonPose, output->m_HumanSkeletonPoseA);
        HumanSolveIK(human, goals, output->m_HumanSkeletonPose, output->m_HumanSkeletonPoseA, output->m_HumanSkeletonPoseB);
    }
    // Stored whether or not a solve ran, because StabilizeFoot measures the next movement from
    // here.
    memory->m_LeftFootX = goals.m_GoalArray[kLeftFootGoal].m_X;
    memory->m_RightFootX = goals.m_GoalArray[kRightFootGoal].m_X;
    // Goal weights last for one pass. A repeated run skips the solve unless new weights have been
    // set in between.
    goals.m_LookAtWeight = float4();
    for (HumanGoal& goal : goals.m_GoalArray)
        goal.m_WeightT = goal.m_WeightR = 0;
}

void EvaluateAvatarEnd(const AvatarConstant* avatar, const AvatarInput*, AvatarWorkspace* workspace, AvatarMemory* memory,
    AvatarOutput* output, const ControllerConstant*)
{
    if (!AvatarIsHuman(avatar))
        return;
    const Human* human = avatar->m_Human.Get();
    const Skeleton* humanSkeleton = human->m_Skeleton.Get();
    const Skeleton* avatarSkeleton = avatar->m_AvatarSkeleton.Get();
    SkeletonPose* humanPose = output->m_HumanSkeletonPoseA;
    SkeletonPose* humanGlobal = output->m_HumanSkeletonPoseB;
    // Twist is solved on a copy, so m_HumanSkeletonPose stays unchanged for a repeated run.
    SkeletonPoseCopy(output->m_HumanSkeletonPose, humanPose);
    HumanTwistSolve(human, humanPose, humanGlobal);

    SkeletonPose* pose = workspace->m_SkeletonPose;
    SkeletonPoseCopy(output->m_SkeletonPoseOutput, pose);
    if (pose->m_Count == 0)
        return;
    pose->m_X[0] = xformMul(memory->m_AvatarX, pose->m_X[0]);

    const SInt32* index = avatar->m_HumanSkeletonIndexArray.Get();
    const UInt32 count = std::min(avatar->m_HumanSkeletonIndexCount, humanPose->m_Count);
    if (index == nullptr || count == 0)
        return;
    const SInt32 r = index[0];
    SkeletonPose* avatarGlobal = output->m_SkeletonPoseStart;
    // Only the chain from the human root's node r up to the top is needed here;
    // m_SkeletonPoseStart serves as scratch.
    SkeletonPoseComputeGlobalChain(avatarSkeleton, pose, avatarGlobal, r, -1);
    SkeletonPoseComputeGlobal(humanSkeleton, humanPose, humanGlobal);
    // The avatar's actual global transform for node r replaces the human root after the other
    // globals are computed. The loop below then derives local transforms against it, so the
    // children of the root keep their global place under the avatar's node; deeper bones come out
    // as before.
    humanGlobal->m_X[0] = avatarGlobal->m_X[r];
    for (UInt32 i = 1; i < count; ++i)
    {
        const SInt32 parent = humanSkeleton->m_Node[i].m_ParentId;
        if (parent >= 0)
            humanPose->m_X[i] = xformInvMul(humanGlobal->m_X[parent], humanGlobal->m_X[i]);
    }
    // Node r gets its own local transform back, so copying the human pose into the avatar does not
    // change it.
    humanPose->m_X[0] = pose->m_X[r];
    SkeletonPoseCopyToIndices(humanPose, pose, count, index);

    UInt32* flags = output->m_NodeFlags;
    // The chain from index[1] is flagged as well, and human nodes from 2 up are flagged one by
    // one. Both use the same bits, which lie within kNodeWrittenBits.
    if (count > 1)
        SkeletonSetChainBits(avatarSkeleton, flags, index[1], 0, 0xf7000);
    for (UInt32 i = 2; i < count; ++i)
        flags[index[i]] |= 0x7000 | 0xf0000;
}

} // namespace posarin
