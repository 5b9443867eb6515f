#pragma once
// Muscle space of one skeleton node, and the two-bone limb solve built on it.
//
// A node's axes (Skeleton.h) turn up to three normalised muscle values into its local rotation
// and back: each lane is scaled by its limits into an angle (x the twist about the node's own
// axis, y and z the two swings), the angles become a rotation by the axes type (plain tangent,
// swing then twist, twist then swing, Euler), framed by the pre-rotation and the conjugate of the
// post-rotation. Half angles of the tangent types are limited to a quarter turn.
//
// The two-bone solve stays finite where the limb gives it no direction: for a straight limb the
// bend axis is the middle node's muscle bend axis (its axes frame's z), or, without axes, any axis
// perpendicular to the upper segment; for a goal on the top node the top keeps its rotation.
// Only the named nodes are touched; nothing allocates.

#include "Runtime/Posarin/Skeleton.h"

namespace posarin
{

// The axes of a node, or null when it has none.
const Axes* SkeletonNodeAxes(const Skeleton* skeleton, SInt32 node);

// Muscle vector (x, y, z; w not read) to the node's local rotation; t and s untouched.
void SkeletonSetDoF(const Skeleton* skeleton, SkeletonPose* localPose, const float4& muscles, SInt32 node);
// The node's local rotation back to muscle values.
void SkeletonGetDoF(float4& muscles, const Skeleton* skeleton, const SkeletonPose* localPose, SInt32 node);

// Angles (radians, before the limits) to the rotation f of an axes type, and back.
float4 AxesAnglesToRotation(const Axes& axes, const float4& angles);
float4 AxesRotationToAngles(const Axes& axes, const float4& f);
// Muscle values to angles by the axes' limits and sign, and back.
float4 AxesMusclesToAngles(const Axes& axes, const float4& muscles);
float4 AxesAnglesToMuscles(const Axes& axes, const float4& angles);

// Turns rotation towards target with the twist about the node's twist axis removed.
void SkeletonSwingTowards(const Skeleton* skeleton, const float4& target, float4& rotation, SInt32 node);
void SkeletonLimbStretch(const Skeleton* skeleton, SInt32 top, SInt32 middle, SInt32 end, const float4& goal,
    const float4& stretch, SkeletonPose* localPose, SkeletonPose* globalPose);
void Skeleton2BoneIK(const Skeleton* skeleton, SInt32 top, SInt32 middle, SInt32 end, const float4& goal, float weight,
    SkeletonPose* localPose, SkeletonPose* globalPose);

} // namespace posarin
