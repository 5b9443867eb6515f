#pragma once
// Hand poses: twenty finger muscles (four per finger: first-phalanx stretch, spread,
// second-phalanx stretch, third-phalanx stretch) and a grab transform, turned into the local
// rotations of a skeleton's finger nodes through their muscle axes.

#include "Runtime/Posarin/Skeleton.h"

namespace posarin
{

const int kFingerCount = 5;
const int kPhalanxCount = 3;
const int kHandDoFCount = 20;
const int kHandBoneCount = kFingerCount * kPhalanxCount;

struct HandPose
{
    xform m_GrabX;
    float m_DoFArray[kHandDoFCount];
    float m_Override;
    float m_CloseOpen;
    float m_InOut;
    float m_Grab;
};

// Skeleton node of finger f, phalanx k at 3f + k; -1 where the bone is absent.
struct Hand
{
    SInt32 m_HandBoneIndex[kHandBoneCount];
};

void HandPoseInit(HandPose& pose);
void HandPoseCopyMuscles(const HandPose& source, HandPose& destination);
void HandPoseToSkeletonPose(const Hand* hand, const Skeleton* skeleton, const HandPose& pose, SkeletonPose* localPose);

} // namespace posarin
