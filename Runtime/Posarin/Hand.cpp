/*
 * Resets and copies hand poses and writes the twenty finger muscles into a skeleton's local
 * rotations one phalanx at a time; the grab transform and the four scalars take no part in the
 * copy or the conversion.
 */
#include "Runtime/Posarin/Hand.h"

#include "Runtime/Posarin/SkeletonMuscle.h"

namespace posarin
{

namespace
{
// Per phalanx: the stretch entry and whether it takes the finger's spread.
const int kStretchEntry[kPhalanxCount] = {0, 2, 3};
const int kSpreadEntry = 1;
}

void HandPoseInit(HandPose& pose)
{
    pose.m_GrabX = xform();
    for (float& muscle : pose.m_DoFArray)
        muscle = 0;
    pose.m_Override = pose.m_CloseOpen = pose.m_InOut = pose.m_Grab = 0;
}

void HandPoseCopyMuscles(const HandPose& source, HandPose& destination)
{
    for (int i = 0; i < kHandDoFCount; ++i)
        destination.m_DoFArray[i] = source.m_DoFArray[i];
}

void HandPoseToSkeletonPose(const Hand* hand, const Skeleton* skeleton, const HandPose& pose, SkeletonPose* localPose)
{
    for (int f = 0; f < kFingerCount; ++f)
        for (int k = 0; k < kPhalanxCount; ++k)
        {
            // Finger 2, phalanx 1 reads node slot 7 and stretch muscle 4 * 2 + 2 = 10. An absent
            // bone is skipped, so its muscles have no effect.
            const SInt32 node = hand->m_HandBoneIndex[f * kPhalanxCount + k];
            if (node < 0)
                continue;
            const float stretch = pose.m_DoFArray[4 * f + kStretchEntry[k]];
            const float spread = k == 0 ? pose.m_DoFArray[4 * f + kSpreadEntry] : 0.f;
            SkeletonSetDoF(skeleton, localPose, float4(0, spread, stretch, 0), node);
        }
}

} // namespace posarin
