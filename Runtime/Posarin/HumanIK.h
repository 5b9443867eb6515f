#pragma once
// The humanoid IK pass and the twist distribution that follows it.
//
// HumanSolveIK runs after HumanPoseToWorldSkeleton (HumanSkeleton.h), on one animator's local and
// global skeleton poses: the spine, chest, neck, head and eyes turn so that the head and eyes look
// at the pose's look-at target (limited by the clamp weight), then each goal pulls its limb's end
// to its position (bending, and lengthening as far as the human's stretch allows) and turns the
// end towards its rotation, passing the end's twist on to the middle joint. HumanTwistSolve then
// leaves each limb segment its share of its own twist and passes the rest down the limb, leaving
// every joint's global rotation below unchanged. Rotations only, except for the stretch.

#include "Runtime/Posarin/HumanPose.h"

namespace posarin
{

void HumanSolveIK(const Human* human, const HumanPose& pose, SkeletonPose* localPose, SkeletonPose* globalPose,
    SkeletonPose* scratchPose);
float4 LookAtRotation(const float4& pivot, const float4& origin, const float4& frameRotation, const float4& axis,
    const float4& target, float weight);
// The look-at target after the clamp weight c limits how far the look may turn from look (a unit
// direction from head).
float4 LookAtClampedTarget(const float4& head, const float4& look, const float4& target, float clampWeight);

void HumanSetGoalRotation(const Human* human, const float4& rotation, int goal, SkeletonPose* localPose,
    SkeletonPose* globalPose, SkeletonPose* scratchPose);
void LimbTransferEndTwist(const Human* human, SkeletonPose* localPose, SkeletonPose* scratchPose, int middleBone, int endBone);

void HumanTwistSolve(const Human* human, SkeletonPose* localPose, SkeletonPose* scratchPose);
void LimbTwistSolve(const Human* human, SkeletonPose* localPose, SkeletonPose* scratchPose, int bone, int childBone,
    const float4& share);

} // namespace posarin
