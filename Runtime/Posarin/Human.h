#pragma once
// The human description of a humanoid avatar: which skeleton node plays each of the 24 fixed
// human bones, the segment masses, the twist and stretch shares of the limbs and the hands; and
// the body frame of a posed humanoid (centre of mass and body rotation), the root transform of
// every human pose. Read-only constant data; a description from outside has passed CheckHuman
// (PosarinConstantChecks.h), which refuses one that lacks a bone the body frame, the limb chains
// or the look-at need.

#include "Runtime/Posarin/Hand.h"
#include "Runtime/Posarin/Skeleton.h"

namespace posarin
{

enum HumanBone
{
    kHips = 0,
    kLeftUpperLeg, kRightUpperLeg, kLeftLowerLeg, kRightLowerLeg, kLeftFoot, kRightFoot,
    kSpine, kChest, kNeck, kHead,
    kLeftShoulder, kRightShoulder, kLeftUpperArm, kRightUpperArm, kLeftLowerArm, kRightLowerArm, kLeftHand, kRightHand,
    kLeftToes, kRightToes, kLeftEye, kRightEye, kJaw,
    kHumanBoneCount
};

const int kHumanMuscleCount = 52;
const int kHumanGoalCount = 4;

enum HumanGoalIndex
{
    kLeftFootGoal = 0,
    kRightFootGoal,
    kLeftHandGoal,
    kRightHandGoal,
};

struct Human
{
    xform m_RootX;
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_SkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    SInt32 m_HumanBoneIndex[kHumanBoneCount];
    float m_HumanBoneMass[kHumanBoneCount];
    float m_Scale = 1;
    float m_UpperArmTwist = 0.5f;
    float m_LowerArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LowerLegTwist = 0.5f;
    float m_ArmStretch = 0;
    float m_LegStretch = 0;
    bool m_HasLeftHand = false;
    bool m_HasRightHand = false;
};

// Bone-to-muscle table, lanes z, y, x; -1 where the bone has no muscle on that lane.
extern const SInt32 kBoneMuscleIndex[kHumanBoneCount][3];
// Limb chains per goal: {end bone, top, middle, end}.
extern const SInt32 kGoalChain[kHumanGoalCount][4];

float4 HumanBoneCenter(const Human* human, const SkeletonPose* globalPose, int bone);
float4 HumanBodyRotation(const Human* human, const SkeletonPose* globalPose);
xform HumanBodyX(const Human* human, const SkeletonPose* globalPose);
// The goal's orientation offset.
float4 LoadConstant4(int goal);

} // namespace posarin
