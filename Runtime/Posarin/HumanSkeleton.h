#pragma once
// Muscle space to skeleton pose: a human pose placed in the world with the avatar transform and
// the human's scale, every muscle turned into the local rotation of the node that plays its bone,
// the hips placed so that the body frame of the result equals the pose's root, and the goals
// brought into world space for the IK and look-at solve (HumanIK.h). Muscles of optional bones
// the avatar lacks are folded onto their neighbours first.

#include "Runtime/Posarin/HumanPose.h"

namespace posarin
{

void HumanFoldMissingBones(const Human* human, HumanPose& pose);
void HumanBoneMusclesToSkeleton(const Human* human, const HumanPose& pose, SkeletonPose* localPose, int bone);
void HumanPoseToSkeleton(const Human* human, const HumanPose& pose, SkeletonPose* localPose);
// muscleSource may be null. globalPose ends consistent with localPose.
void HumanPoseToWorldSkeleton(const Human* human, const HumanPose& source, const HumanPose* muscleSource,
    const xform& avatarX, HumanPose& destination, SkeletonPose* localPose, SkeletonPose* globalPose);

} // namespace posarin
