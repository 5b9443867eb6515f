#pragma once
// The skeleton-independent pose of a humanoid: body transform, look-at target and weights, four
// IK goals, two hand poses and the 52 body muscles; its 59-bit mask; and the whole-record
// operations: initialising, clearing, copying (whole, muscles only, masked), mirroring, and the
// arithmetic the controller combines clips and layers with (add, sub, weight, blend, masked blend
// and masked add). None of the arithmetic touches the look-at fields or the goal weights; of the
// hands only the finger muscles take part. Fixed-length loops, no allocation.

#include "Runtime/Posarin/Hand.h"
#include "Runtime/Posarin/Human.h"

namespace posarin
{

struct HumanGoal
{
    xform m_X;
    float m_WeightT = 0;
    float m_WeightR = 0;
};

struct HumanPose
{
    xform m_RootX;
    float4 m_LookAtPosition;
    float4 m_LookAtWeight;
    HumanGoal m_GoalArray[kHumanGoalCount];
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    float m_DoFArray[kHumanMuscleCount];
};

// Bit n of the set is bit n mod 32 of word n / 32: 0 root, 1-52 muscles, 53-56 goals, 57 and 58
// the hands' finger muscles.
struct HumanPoseMask
{
    UInt32 word[2];
};

const int kMaskRootBit = 0;
const int kMaskFirstMuscleBit = 1;
const int kMaskFirstGoalBit = 53;
const int kMaskLeftHandBit = 57;
const int kMaskRightHandBit = 58;

HumanPoseMask FullHumanPoseMask();
inline bool MaskTest(const HumanPoseMask& mask, int bit) { return (mask.word[bit / 32] >> (bit % 32)) & 1; }
inline void MaskSet(HumanPoseMask& mask, int bit, bool value)
{
    const UInt32 flag = 1u << (bit % 32);
    mask.word[bit / 32] = value ? (mask.word[bit / 32] | flag) : (mask.word[bit / 32] & ~flag);
}

HumanPose& ZeroInitPose(HumanPose& pose);
void HumanPoseClearMuscles(HumanPose& pose);
void HumanPoseCopy(HumanPose& destination, const HumanPose& source, bool musclesOnly);
void HumanPoseCopyMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
bool MaskHasLegs(const HumanPoseMask& mask);
void HumanPoseMirror(HumanPose& pose);

void HumanPoseAdd(HumanPose& destination, const HumanPose& a, const HumanPose& b);
void HumanPoseSub(HumanPose& destination, const HumanPose& a, const HumanPose& b);
void HumanPoseWeight(HumanPose& destination, const HumanPose& source, float weight);
void HumanPoseBlend(HumanPose& destination, const HumanPose* const* poses, const float* weights, UInt32 count);
void HumanPoseBlendMasked(HumanPose& destination, const HumanPose& source, float weight, const HumanPoseMask& mask);
void HumanPoseAddMasked(HumanPose& destination, const HumanPose& source, float weight, const HumanPoseMask& mask);

} // namespace posarin
