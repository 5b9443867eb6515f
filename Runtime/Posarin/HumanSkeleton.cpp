/*
 * Turns a muscle pose into local and global node transforms. HumanPoseToWorldSkeleton drives the
 * rest: it places root and goals in the world, folds the muscles of absent bones, poses the
 * skeleton once to measure its body frame, shifts the hips to suit, and then computes the global
 * pose again. Folding has to come before posing, since posing skips absent bones and their muscles
 * would be lost.
 */
#include "Runtime/Posarin/HumanSkeleton.h"

#include "Runtime/Posarin/SkeletonMuscle.h"

namespace posarin
{

namespace
{
// Shoulder muscles carried by the upper arm when the shoulder is absent.
const float kShoulderBendShare = 0.15f;
const float kShoulderSideShare = 0.28125f;

// Leaves the source muscle as it is; the caller zeroes it afterwards, so folding the same pose
// twice adds nothing more.
void Fold(HumanPose& pose, int to, int from, float share)
{
    pose.m_DoFArray[to] += share * pose.m_DoFArray[from];
}

// The goal in world space; feet move back by their length along the foot's x axis.
xform WorldGoal(const Human* human, const xform& avatarX, const xform& goal, int index)
{
    xform scaled = goal;
    scaled.t = scaled.t * human->m_Scale;
    xform world = xformMul(avatarX, scaled);
    if (index == kLeftFootGoal || index == kRightFootGoal)
    {
        const SInt32 node = human->m_HumanBoneIndex[index == kLeftFootGoal ? kLeftFoot : kRightFoot];
        const Axes* axes = node >= 0 ? SkeletonNodeAxes(human->m_Skeleton.Get(), node) : nullptr;
        // A foot without a node or axes gets length 0 and its goal stays put. With length 0.1 and
        // an x scale of 2 the goal moves 0.2 against its own x axis.
        const float length = axes ? axes->m_Length : 0.f;
        world.t += quatMulVec(world.q, float4(-length * world.s.x, 0, 0, 0));
    }
    return world;
}
}

void HumanFoldMissingBones(const Human* human, HumanPose& pose)
{
    const SInt32* bones = human->m_HumanBoneIndex;
    if (bones[kNeck] < 0)
        for (int i = 0; i < 3; ++i)
        {
            Fold(pose, 9 + i, 6 + i, 1);
            pose.m_DoFArray[6 + i] = 0;
        }
    if (bones[kChest] < 0)
        for (int i = 0; i < 3; ++i)
        {
            Fold(pose, 0 + i, 3 + i, 1);
            pose.m_DoFArray[3 + i] = 0;
        }
    if (bones[kLeftShoulder] < 0)
    {
        // With muscle 34 at 1 and muscle 36 at 0.2, muscle 36 becomes 0.35. The right side does
        // the same nine indices higher.
        Fold(pose, 36, 34, kShoulderBendShare);
        Fold(pose, 37, 35, kShoulderSideShare);
        pose.m_DoFArray[34] = pose.m_DoFArray[35] = 0;
    }
    if (bones[kRightShoulder] < 0)
    {
        Fold(pose, 45, 43, kShoulderBendShare);
        Fold(pose, 46, 44, kShoulderSideShare);
        pose.m_DoFArray[43] = pose.m_DoFArray[44] = 0;
    }
}

void HumanBoneMusclesToSkeleton(const Human* human, const HumanPose& pose, SkeletonPose* localPose, int bone)
{
    const SInt32 node = human->m_HumanBoneIndex[bone];
    if (node < 0)
        return;
    const SInt32* lanes = kBoneMuscleIndex[bone];  // z, y, x
    auto muscle = [&pose](SInt32 index) { return index >= 0 ? pose.m_DoFArray[index] : 0.f; };
    // The lanes are read back to front to fill x, y, z, and a lane with a negative index
    // contributes 0.
    SkeletonSetDoF(human->m_Skeleton.Get(), localPose, float4(muscle(lanes[2]), muscle(lanes[1]), muscle(lanes[0]), 0), node);
}

void HumanPoseToSkeleton(const Human* human, const HumanPose& pose, SkeletonPose* localPose)
{
    for (int bone = 1; bone < kHumanBoneCount; ++bone)
        HumanBoneMusclesToSkeleton(human, pose, localPose, bone);
    const Skeleton* skeleton = human->m_Skeleton.Get();
    if (human->m_HasLeftHand && !human->m_LeftHand.IsNull())
        HandPoseToSkeletonPose(human->m_LeftHand.Get(), skeleton, pose.m_LeftHandPose, localPose);
    if (human->m_HasRightHand && !human->m_RightHand.IsNull())
        HandPoseToSkeletonPose(human->m_RightHand.Get(), skeleton, pose.m_RightHandPose, localPose);
}

// The destination must not be muscleSource, because its muscles are overwritten with those of
// source before muscleSource's are read. It ends up holding folded muscles and a world-space root
// and goals.
void HumanPoseToWorldSkeleton(const Human* human, const HumanPose& source, const HumanPose* muscleSource,
    const xform& avatarX, HumanPose& destination, SkeletonPose* localPose, SkeletonPose* globalPose)
{
    const Skeleton* skeleton = human->m_Skeleton.Get();
    xform root = source.m_RootX;
    root.t = root.t * human->m_Scale;
    destination.m_RootX = xformMul(avatarX, root);
    const HumanPose& goals = muscleSource ? *muscleSource : source;
    for (int g = 0; g < kHumanGoalCount; ++g)
        destination.m_GoalArray[g].m_X = WorldGoal(human, avatarX, goals.m_GoalArray[g].m_X, g);
    HumanPoseCopy(destination, source, true);

    SkeletonPoseCopy(human->m_SkeletonPose.Get(), localPose);
    HumanFoldMissingBones(human, destination);
    HumanPoseToSkeleton(human, destination, localPose);
    SkeletonPoseComputeGlobal(skeleton, localPose, globalPose);
    const xform body = HumanBodyX(human, globalPose);

    // The hips are expressed relative to the measured body frame, so that this frame lands on the
    // root transform once node 0 takes it. The hips must map to a node.
    const SInt32 hips = human->m_HumanBoneIndex[kHips];
    const xform& h = globalPose->m_X[hips];
    const float4 inverse = quatConj(body.q);
    localPose->m_X[hips] = xform(quatMulVec(inverse, h.t - body.t), quatNormalize(quatMul(inverse, h.q)), h.s);

    // The hips offset is not measured again here, so it remains the one found with source's
    // muscles.
    if (muscleSource)
    {
        HumanPoseCopy(destination, *muscleSource, true);
        HumanFoldMissingBones(human, destination);
        HumanPoseToSkeleton(human, destination, localPose);
    }
    localPose->m_X[0] = destination.m_RootX;
    SkeletonPoseComputeGlobal(skeleton, localPose, globalPose);
}

} // namespace posarin
