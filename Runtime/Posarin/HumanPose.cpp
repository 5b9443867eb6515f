/*
 * Copies, mirrors and combines humanoid poses part by part. Muscles are plain floats and are
 * combined by scalar arithmetic, while the root and the goals go through the xform helpers, where
 * the order of the operands matters. Masked copying resets whatever the mask leaves out, whereas
 * masked blending and adding leave it as it was. No state is kept between calls.
 */
#include "Runtime/Posarin/HumanPose.h"

#include <utility>

namespace posarin
{

namespace
{
// Signs for muscles 0 to 5: in each group of three the first keeps its value and the other two
// flip, the same pattern that MirrorRotation applies to x, y and z.
const float kBodyMirrorSign[6] = {1, -1, -1, 1, -1, -1};
const float kHeadMirrorSign[12] = {1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
// Turns by 180 degrees about y and about z, stored as x, y, z, w. Either one is negated by
// MirrorRotation and squares to -1, so mirroring a goal twice gives back its first rotation.
const float4 kFootHalfTurn(0, 1, 0, 0);
const float4 kHandHalfTurn(0, 0, 1, 0);

// The five transforms of a pose in mask order of the goals, then the root.
template<class Pose, class Function>
void ForEachTransform(Pose& pose, Function function)
{
    for (int g = 0; g < kHumanGoalCount; ++g)
        function(pose.m_GoalArray[g].m_X, kMaskFirstGoalBit + g);
    function(pose.m_RootX, kMaskRootBit);
}

// Reflects a rotation in the plane x = 0: a turn about x survives, turns about y and z reverse. 30
// degrees about y becomes -30, and a unit quaternion keeps its length.
float4 MirrorRotation(const float4& q) { return float4(q.x, -q.y, -q.z, q.w); }
}

// The 59 bits fill word 0 and the low 27 bits of word 1. The rest must stay clear for
// HumanPoseCopyMasked, which compares whole words, to recognise a full mask.
HumanPoseMask FullHumanPoseMask()
{
    return HumanPoseMask{{0xFFFFFFFFu, 0x07FFFFFFu}};
}

// A newly declared HumanPose has indeterminate muscles, since m_DoFArray has no initialiser, so it
// has to pass through here before being read or partly filled.
HumanPose& ZeroInitPose(HumanPose& pose)
{
    pose.m_RootX = xform();
    pose.m_LookAtPosition = float4();
    pose.m_LookAtWeight = float4();
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_X = xform();
        goal.m_WeightT = goal.m_WeightR = 0;
    }
    HandPoseInit(pose.m_LeftHandPose);
    HandPoseInit(pose.m_RightHandPose);
    for (float& muscle : pose.m_DoFArray)
        muscle = 0;
    return pose;
}

void HumanPoseClearMuscles(HumanPose& pose)
{
    for (float& muscle : pose.m_DoFArray)
        muscle = 0;
    for (int i = 0; i < kHandDoFCount; ++i)
        pose.m_LeftHandPose.m_DoFArray[i] = pose.m_RightHandPose.m_DoFArray[i] = 0;
}

// Even with musclesOnly false the destination keeps its own look-at fields and goal weights.
// HumanPoseToWorldSkeleton passes true so that the world-space root and goals it has just written
// survive.
void HumanPoseCopy(HumanPose& destination, const HumanPose& source, bool musclesOnly)
{
    if (!musclesOnly)
    {
        destination.m_RootX = source.m_RootX;
        for (int g = 0; g < kHumanGoalCount; ++g)
            destination.m_GoalArray[g].m_X = source.m_GoalArray[g].m_X;
    }
    for (int m = 0; m < kHumanMuscleCount; ++m)
        destination.m_DoFArray[m] = source.m_DoFArray[m];
    HandPoseCopyMuscles(source.m_LeftHandPose, destination.m_LeftHandPose);
    HandPoseCopyMuscles(source.m_RightHandPose, destination.m_RightHandPose);
}

// Parts outside the mask are reset, muscles to 0 and transforms to xform(), so the destination's
// old values do not show through.
void HumanPoseCopyMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    const HumanPoseMask full = FullHumanPoseMask();
    if (mask.word[0] == full.word[0] && mask.word[1] == full.word[1])
    {
        HumanPoseCopy(destination, source, false);
        return;
    }
    for (int m = 0; m < kHumanMuscleCount; ++m)
        destination.m_DoFArray[m] = MaskTest(mask, kMaskFirstMuscleBit + m) ? source.m_DoFArray[m] : 0.f;
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        destination.m_LeftHandPose.m_DoFArray[i] = MaskTest(mask, kMaskLeftHandBit) ? source.m_LeftHandPose.m_DoFArray[i] : 0.f;
        destination.m_RightHandPose.m_DoFArray[i] = MaskTest(mask, kMaskRightHandBit) ? source.m_RightHandPose.m_DoFArray[i] : 0.f;
    }
    for (int g = 0; g < kHumanGoalCount; ++g)
        destination.m_GoalArray[g].m_X = MaskTest(mask, kMaskFirstGoalBit + g) ? source.m_GoalArray[g].m_X : xform();
    destination.m_RootX = MaskTest(mask, kMaskRootBit) ? source.m_RootX : xform();
}

bool MaskHasLegs(const HumanPoseMask& mask)
{
    // Bits 19 to 34 are muscles 18 to 33, the two blocks of eight that HumanPoseMirror swaps. One
    // missing bit is enough to fail, and the foot goal bits are not looked at.
    for (int bit = 19; bit <= 34; ++bit)
        if (!MaskTest(mask, bit))
            return false;
    return true;
}

// Works in place: muscles 0 to 17 change sign by table, while the paired muscles from 18 on trade
// sides with their values untouched. Goal weights and look-at fields are not mirrored.
void HumanPoseMirror(HumanPose& pose)
{
    for (int m = 0; m < 6; ++m)
        pose.m_DoFArray[m] *= kBodyMirrorSign[m];
    for (int m = 0; m < 12; ++m)
        pose.m_DoFArray[6 + m] *= kHeadMirrorSign[m];
    for (int m = 0; m < 9; ++m)
        std::swap(pose.m_DoFArray[34 + m], pose.m_DoFArray[43 + m]);
    for (int m = 0; m < 8; ++m)
        std::swap(pose.m_DoFArray[18 + m], pose.m_DoFArray[26 + m]);
    std::swap(pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
    std::swap(pose.m_GoalArray[2].m_X, pose.m_GoalArray[3].m_X);
    // The half turn multiplies on the right, so it acts in the goal's own frame. Both goals of a
    // pair share one, and the root below gets the reflection alone.
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        xform& x = pose.m_GoalArray[g].m_X;
        x.t.x = -x.t.x;
        x.q = quatNormalize(quatMul(MirrorRotation(x.q), g < 2 ? kFootHalfTurn : kHandHalfTurn));
    }
    pose.m_RootX.t.x = -pose.m_RootX.t.x;
    pose.m_RootX.q = MirrorRotation(pose.m_RootX.q);
    for (int i = 0; i < kHandDoFCount; ++i)
        std::swap(pose.m_LeftHandPose.m_DoFArray[i], pose.m_RightHandPose.m_DoFArray[i]);
}

// Transforms compose with b applied in a's frame, so swapping a and b changes the root and goals
// but not the muscles.
void HumanPoseAdd(HumanPose& destination, const HumanPose& a, const HumanPose& b)
{
    destination.m_RootX = xformMul(a.m_RootX, b.m_RootX);
    for (int g = 0; g < kHumanGoalCount; ++g)
        destination.m_GoalArray[g].m_X = xformMul(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
    for (int m = 0; m < kHumanMuscleCount; ++m)
        destination.m_DoFArray[m] = a.m_DoFArray[m] + b.m_DoFArray[m];
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        destination.m_LeftHandPose.m_DoFArray[i] = a.m_LeftHandPose.m_DoFArray[i] + b.m_LeftHandPose.m_DoFArray[i];
        destination.m_RightHandPose.m_DoFArray[i] = a.m_RightHandPose.m_DoFArray[i] + b.m_RightHandPose.m_DoFArray[i];
    }
}

void HumanPoseSub(HumanPose& destination, const HumanPose& a, const HumanPose& b)
{
    // Expresses x in the frame of reference, so HumanPoseAdd with the reference first gives x back
    // when scales are 1. Without rotation, x at 5 against a reference at 2 gives 3. Scale is not
    // compared; the result carries 1.
    auto difference = [](const xform& x, const xform& reference) {
        const float4 inverse = quatConj(reference.q);
        return xform(quatMulVec(inverse, x.t - reference.t), quatNormalize(quatMul(inverse, x.q)), float4(1, 1, 1, 1));
    };
    destination.m_RootX = difference(a.m_RootX, b.m_RootX);
    for (int g = 0; g < kHumanGoalCount; ++g)
        destination.m_GoalArray[g].m_X = difference(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
    for (int m = 0; m < kHumanMuscleCount; ++m)
        destination.m_DoFArray[m] = a.m_DoFArray[m] - b.m_DoFArray[m];
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        destination.m_LeftHandPose.m_DoFArray[i] = a.m_LeftHandPose.m_DoFArray[i] - b.m_LeftHandPose.m_DoFArray[i];
        destination.m_RightHandPose.m_DoFArray[i] = a.m_RightHandPose.m_DoFArray[i] - b.m_RightHandPose.m_DoFArray[i];
    }
}

void HumanPoseWeight(HumanPose& destination, const HumanPose& source, float weight)
{
    destination.m_RootX = xformWeight(source.m_RootX, weight);
    for (int g = 0; g < kHumanGoalCount; ++g)
        destination.m_GoalArray[g].m_X = xformWeight(source.m_GoalArray[g].m_X, weight);
    for (int m = 0; m < kHumanMuscleCount; ++m)
        destination.m_DoFArray[m] = weight * source.m_DoFArray[m];
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        destination.m_LeftHandPose.m_DoFArray[i] = weight * source.m_LeftHandPose.m_DoFArray[i];
        destination.m_RightHandPose.m_DoFArray[i] = weight * source.m_RightHandPose.m_DoFArray[i];
    }
}

// The destination must not be among the poses, because it is cleared before they are read. Muscles
// are a plain weighted sum, not divided by the total: two poses with a muscle at 1 and weights of
// 0.25 give 0.5. With count 0 the muscles stay 0.
void HumanPoseBlend(HumanPose& destination, const HumanPose* const* poses, const float* weights, UInt32 count)
{
    HumanPoseClearMuscles(destination);
    ForEachTransform(destination, [](xform& x, int) { x = xformBlendBegin(); });
    float weightSum = 0;
    for (UInt32 k = 0; k < count; ++k)
    {
        const HumanPose& pose = *poses[k];
        const float w = weights[k];
        weightSum += w;
        xformBlendAdd(destination.m_RootX, pose.m_RootX, w);
        for (int g = 0; g < kHumanGoalCount; ++g)
            xformBlendAdd(destination.m_GoalArray[g].m_X, pose.m_GoalArray[g].m_X, w);
        for (int m = 0; m < kHumanMuscleCount; ++m)
            destination.m_DoFArray[m] += w * pose.m_DoFArray[m];
        for (int i = 0; i < kHandDoFCount; ++i)
        {
            destination.m_LeftHandPose.m_DoFArray[i] += w * pose.m_LeftHandPose.m_DoFArray[i];
            destination.m_RightHandPose.m_DoFArray[i] += w * pose.m_RightHandPose.m_DoFArray[i];
        }
    }
    ForEachTransform(destination, [weightSum](xform& x, int) { xformBlendEnd(x, weightSum); });
}

void HumanPoseBlendMasked(HumanPose& destination, const HumanPose& source, float weight, const HumanPoseMask& mask)
{
    // Written as a negated test so that a NaN weight also returns.
    if (!(weight > 0))
        return;
    const bool copy = weight >= 1;
    // From weight 1 upwards the source is taken exactly, so 1.5 does not overshoot. Below that,
    // going from 0.2 towards 0.6 at weight 0.25 gives 0.15 + 0.15 = 0.3.
    auto blend = [copy, weight](float& out, float in) { out = copy ? in : out * (1 - weight) + in * weight; };
    for (int m = 0; m < kHumanMuscleCount; ++m)
        if (MaskTest(mask, kMaskFirstMuscleBit + m))
            blend(destination.m_DoFArray[m], source.m_DoFArray[m]);
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        if (MaskTest(mask, kMaskLeftHandBit))
            blend(destination.m_LeftHandPose.m_DoFArray[i], source.m_LeftHandPose.m_DoFArray[i]);
        if (MaskTest(mask, kMaskRightHandBit))
            blend(destination.m_RightHandPose.m_DoFArray[i], source.m_RightHandPose.m_DoFArray[i]);
    }
    for (int g = 0; g < kHumanGoalCount; ++g)
        if (MaskTest(mask, kMaskFirstGoalBit + g))
            destination.m_GoalArray[g].m_X = copy ? source.m_GoalArray[g].m_X
                                                  : xformBlend(destination.m_GoalArray[g].m_X, source.m_GoalArray[g].m_X, weight);
    if (MaskTest(mask, kMaskRootBit))
        destination.m_RootX = copy ? source.m_RootX : xformBlend(destination.m_RootX, source.m_RootX, weight);
}

// Unlike in the masked blend, a weight above 1 is not capped: at 2, a muscle delta of 0.1 adds
// 0.2.
void HumanPoseAddMasked(HumanPose& destination, const HumanPose& source, float weight, const HumanPoseMask& mask)
{
    if (!(weight > 0))
        return;
    for (int m = 0; m < kHumanMuscleCount; ++m)
        if (MaskTest(mask, kMaskFirstMuscleBit + m))
            destination.m_DoFArray[m] += weight * source.m_DoFArray[m];
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        if (MaskTest(mask, kMaskLeftHandBit))
            destination.m_LeftHandPose.m_DoFArray[i] += weight * source.m_LeftHandPose.m_DoFArray[i];
        if (MaskTest(mask, kMaskRightHandBit))
            destination.m_RightHandPose.m_DoFArray[i] += weight * source.m_RightHandPose.m_DoFArray[i];
    }
    for (int g = 0; g < kHumanGoalCount; ++g)
        if (MaskTest(mask, kMaskFirstGoalBit + g))
            destination.m_GoalArray[g].m_X = xformMul(destination.m_GoalArray[g].m_X, xformWeight(source.m_GoalArray[g].m_X, weight));
    if (MaskTest(mask, kMaskRootBit))
        destination.m_RootX = xformMul(destination.m_RootX, xformWeight(source.m_RootX, weight));
}

} // namespace posarin
