/*
 * Bends a posed humanoid toward its look-at target and its hand and foot goals, and shares limb
 * twist between neighbouring bones. Local rotations are the result; global transforms are working
 * data that each step refreshes only along the chains it needs. Aiming works by finding a global
 * rotation and converting it back to local, while the twist functions move rotation between a bone
 * and its child without turning the child in space. Twist sharing is a separate entry point that
 * changes the local pose alone, so globals must be recomputed after it.
 */
#include "Runtime/Posarin/HumanIK.h"

#include "Runtime/Posarin/SkeletonMuscle.h"

#include <cmath>
#include <initializer_list>

namespace posarin
{

namespace
{
const float kDegreesToRadians = 0.0174533f;
const float4 kHeadLookAxis(0, 1, 0, 0);   // P is taken against the axis: the head looks along -y
const float4 kEyeLookAxis(-1, 0, 0, 0);   // the eyes along +x

inline SInt32 NodeOf(const Human* human, int bone) { return human->m_HumanBoneIndex[bone]; }

// Nodes without muscle axes get a shared neutral set, built on first use, so callers need no null
// test and frames reduce to the node's own rotation.
const Axes& AxesOrIdentity(const Skeleton* skeleton, SInt32 node)
{
    static const Axes identity = [] {
        Axes axes;
        axes.m_PreQ = axes.m_PostQ = quatIdentity();
        axes.m_Sgn = float4(1, 1, 1, 1);
        axes.m_LimitMin = float4(-1, -1, -1, 0);
        axes.m_LimitMax = float4(1, 1, 1, 0);
        return axes;
    }();
    const Axes* axes = SkeletonNodeAxes(skeleton, node);
    return axes ? *axes : identity;
}

// The rotation of a node's axes frame in global space.
float4 FrameRotation(const Skeleton* skeleton, const SkeletonPose* globalPose, SInt32 node)
{
    return quatNormalize(quatMul(globalPose->m_X[node].q, AxesOrIdentity(skeleton, node).m_PostQ));
}

// A twist of angle about the x axis of frame, as a rotation in the frame's parent space.
float4 TwistInFrame(const float4& frame, float angle)
{
    return quatMul(quatMul(frame, float4(std::sin(0.5f * angle), 0, 0, std::cos(0.5f * angle))), quatConj(frame));
}

// Aims one bone: its global rotation turns by R, its local rotation follows, and the globals from
// the bone down to the head and the eyes are refreshed.
void AimBone(const Human* human, SkeletonPose* localPose, SkeletonPose* globalPose, SInt32 node, const float4& origin,
    const float4& frame, const float4& axis, const float4& target, float weight)
{
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const float4 rotation = LookAtRotation(globalPose->m_X[node].t, origin, frame, axis, target, weight);
    // The turn is a global rotation, so it multiplies from the left. The local rotation has to be
    // derived before the chain refresh, which rebuilds the globals from the locals.
    globalPose->m_X[node].q = quatNormalize(quatMul(rotation, globalPose->m_X[node].q));
    SkeletonPoseComputeLocalQChain(skeleton, globalPose, localPose, node, node);
    const SInt32 head = NodeOf(human, kHead);
    SkeletonPoseComputeGlobalChain(skeleton, localPose, globalPose, head, node);
    for (int eye : {kLeftEye, kRightEye})
        if (NodeOf(human, eye) >= 0)
            SkeletonPoseComputeGlobalChain(skeleton, localPose, globalPose, NodeOf(human, eye), head);
}

// Turns node, but measures the aim from the head, so spine, chest and neck bend until the head's
// line of sight approaches the target. Head position and frame are read anew on each call because
// earlier calls have moved them.
void AimWithHead(const Human* human, SkeletonPose* localPose, SkeletonPose* globalPose, SInt32 node, const float4& target,
    float weight)
{
    const SInt32 head = NodeOf(human, kHead);
    AimBone(human, localPose, globalPose, node, globalPose->m_X[head].t,
        FrameRotation(human->m_Skeleton.Get(), globalPose, head), kHeadLookAxis, target, weight);
}

// Works from the spine outward to the eyes, since turning a parent carries everything after it.
// The globals must match the locals on entry: the head is read here before any refresh. A clamp
// weight alone changes nothing.
void LookAt(const Human* human, const HumanPose& pose, SkeletonPose* localPose, SkeletonPose* globalPose)
{
    const float c = saturate(pose.m_LookAtWeight.x);
    const float body = saturate(pose.m_LookAtWeight.y);
    const float headWeight = saturate(pose.m_LookAtWeight.z);
    const float eyes = saturate(pose.m_LookAtWeight.w);
    if (body <= 0 && headWeight <= 0 && eyes <= 0)
        return;
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const SInt32 head = NodeOf(human, kHead);
    float4 target = xyz(pose.m_LookAtPosition);
    if (c > 0)
    {
        const xform& h = globalPose->m_X[head];
        float4 from = h.t;
        const SInt32 leftEye = NodeOf(human, kLeftEye), rightEye = NodeOf(human, kRightEye);
        const SkeletonPose* reference = human->m_SkeletonPose.Get();
        // With both eyes present the look starts midway between them, using their reference
        // offsets in the head's space; otherwise it starts at the head joint.
        if (leftEye >= 0 && rightEye >= 0)
        {
            const float4 middle = 0.5f * (reference->m_X[leftEye].t + reference->m_X[rightEye].t);
            from = h.t + quatMulVec(h.q, h.s * middle);
        }
        const float4 look = quatMulVec(FrameRotation(skeleton, globalPose, head), float4(0, -1, 0, 0));
        target = LookAtClampedTarget(from, look, target, c);
    }
    if (body > 0)
    {
        const bool hasChest = NodeOf(human, kChest) >= 0;
        // With a chest and a body weight of 0.8, the spine turns with 0.4 and the chest then with
        // 0.8 on what remains.
        AimWithHead(human, localPose, globalPose, NodeOf(human, kSpine), target, hasChest ? 0.5f * body : body);
        if (hasChest)
            AimWithHead(human, localPose, globalPose, NodeOf(human, kChest), target, body);
    }
    if (headWeight > 0)
    {
        if (NodeOf(human, kNeck) >= 0)
            AimWithHead(human, localPose, globalPose, NodeOf(human, kNeck), target, 0.5f * headWeight);
        // Three passes, each working on the error the last one left; a head weight of 0.5 gives
        // each pass 0.25.
        for (int i = 0; i < 3; ++i)
            AimWithHead(human, localPose, globalPose, head, target, headWeight * headWeight);
    }
    if (eyes > 0)
        for (int eye : {kLeftEye, kRightEye})
        {
            const SInt32 node = NodeOf(human, eye);
            if (node < 0)
                continue;
            AimBone(human, localPose, globalPose, node, globalPose->m_X[node].t,
                FrameRotation(skeleton, globalPose, node), kEyeLookAxis, target, eyes);
        }
}

void GoalPositionPass(const Human* human, const HumanGoal& goal, int g, SkeletonPose* localPose, SkeletonPose* globalPose)
{
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const SInt32 top = NodeOf(human, kGoalChain[g][1]);
    const SInt32 middle = NodeOf(human, kGoalChain[g][2]);
    const SInt32 end = NodeOf(human, kGoalChain[g][3]);
    // The look-at may have turned the spine without refreshing the arms, so the chain from the
    // hips is rebuilt before positions are read.
    SkeletonPoseComputeGlobalChain(skeleton, localPose, globalPose, end, NodeOf(human, kHips));
    const float w = saturate(goal.m_WeightT);
    const float4 endPosition = globalPose->m_X[end].t;
    // Only the stretch uses this blended target: with weight 0.25 and a goal 4 units away it lies
    // 1 unit from the end. The two-bone solver below receives the full goal together with the
    // weight, which would otherwise count twice.
    const float4 target = endPosition + w * (xyz(goal.m_X.t) - endPosition);
    const float stretch = w * (g < 2 ? human->m_LegStretch : human->m_ArmStretch);
    SkeletonLimbStretch(skeleton, top, middle, end, target, float4(stretch), localPose, globalPose);
    SkeletonPoseComputeGlobalChain(skeleton, localPose, globalPose, end, top);
    Skeleton2BoneIK(skeleton, top, middle, end, xyz(goal.m_X.t), goal.m_WeightT, localPose, globalPose);
}

void GoalRotationPass(const Human* human, const HumanGoal& goal, int g, SkeletonPose* localPose, SkeletonPose* globalPose,
    SkeletonPose* scratchPose)
{
    const SInt32 end = NodeOf(human, kGoalChain[g][3]);
    SkeletonPoseComputeGlobalChain(human->m_Skeleton.Get(), localPose, globalPose, end, NodeOf(human, kHips));
    const float w = saturate(goal.m_WeightR);
    const float4 r = globalPose->m_X[end].q;
    // Brings the goal quaternion to the current one's sign, so the linear blend takes the short
    // way round.
    const float4 q = quatAlign(r, goal.m_X.q);
    HumanSetGoalRotation(human, quatNormalize(r + w * (q - r)), g, localPose, globalPose, scratchPose);
}
}

// look must have unit length, because the result is placed at the target's distance along it.
float4 LookAtClampedTarget(const float4& head, const float4& look, const float4& target, float clampWeight)
{
    const float4 toTarget = target - head;
    const float d = length3(toTarget);
    float4 q = quatFromTo(look, toTarget);
    if (q.w < 0)
        q = -q;
    // q.w is the cosine of half the angle, so the limit is halved too: a clamp weight of 0.5
    // allows 90 degrees and gives cosLimit 0.707. Since q.w is not negative here, cosLimit is
    // above zero whenever the branch below divides by it.
    const float cosLimit = std::cos(0.5f * (1 - clampWeight) * 180.f * kDegreesToRadians);
    if (q.w < cosLimit)
    {
        // Not normalised: with the shortened rotation part the reach lengthens, and the angle
        // comes out as the clamp intends.
        const float f = (cosLimit - q.w) / cosLimit;
        // Past the limit the aim eases back to the front. With cosLimit 0.707, a target at 120
        // degrees has q.w 0.5 and f 0.29 and ends near 75 degrees; one straight behind has f 1 and
        // ends straight ahead.
        q = float4((1 - f) * q.x, (1 - f) * q.y, (1 - f) * q.z, cosLimit + f * (1 - cosLimit));
    }
    return head + quatMulVec(q, d * look);
}

float4 LookAtRotation(const float4& pivot, const float4& origin, const float4& frameRotation, const float4& axis,
    const float4& target, float weight)
{
    const float d = length3(target - origin);
    // The point now being looked at, at the target's distance. Both directions are then taken from
    // the pivot, which may be another joint than the origin.
    const float4 current = origin - quatMulVec(frameRotation, d * axis);
    return quatWeight(quatFromTo(current - pivot, target - pivot), weight);
}

void HumanSetGoalRotation(const Human* human, const float4& rotation, int goal, SkeletonPose* localPose,
    SkeletonPose* globalPose, SkeletonPose* scratchPose)
{
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const SInt32 end = NodeOf(human, kGoalChain[goal][3]);
    const SInt32 parent = skeleton->m_Node[end].m_ParentId;
    // The parent's global rotation must be current; an end without a parent keeps the global
    // rotation as its local one.
    const float4 parentRotation = parent >= 0 ? globalPose->m_X[parent].q : quatIdentity();
    localPose->m_X[end].q = quatNormalize(quatMul(quatConj(parentRotation), rotation));
    globalPose->m_X[end].q = rotation;
    LimbTransferEndTwist(human, localPose, scratchPose, kGoalChain[goal][2], kGoalChain[goal][3]);
}

void LimbTransferEndTwist(const Human* human, SkeletonPose* localPose, SkeletonPose*, int middleBone, int endBone)
{
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const SInt32 middle = NodeOf(human, middleBone), end = NodeOf(human, endBone);
    const Axes& endAxes = AxesOrIdentity(skeleton, end);
    const float4 middlePost = AxesOrIdentity(skeleton, middle).m_PostQ;
    const float4 e = localPose->m_X[end].q;
    const float4 m = localPose->m_X[middle].q;
    // In the rest pose e equals the end's m_PreQ times the conjugate of its m_PostQ, so x is the
    // identity and no twist moves. An x of (0.5, 0, 0, 0.866) means 60 degrees, all of which goes
    // to the middle bone.
    const float4 x = quatMul(quatMul(quatMul(quatMul(quatConj(middlePost), e), endAxes.m_PostQ), quatConj(endAxes.m_PreQ)), middlePost);
    const float4 d = TwistInFrame(middlePost, 2.f * std::atan2(x.x, x.w));
    localPose->m_X[middle].q = quatNormalize(quatMul(m, d));
    // Undoing d here keeps the end's global rotation, as m * d * conj(d) * e = m * e when the end
    // is the middle's direct child.
    localPose->m_X[end].q = quatNormalize(quatMul(quatConj(d), e));
}

void HumanSolveIK(const Human* human, const HumanPose& pose, SkeletonPose* localPose, SkeletonPose* globalPose,
    SkeletonPose* scratchPose)
{
    // Look-at comes first because it moves the shoulders, and positions precede rotations because
    // bending a limb turns its end. The closing full refresh is needed since the twist transfer
    // writes only locals.
    LookAt(human, pose, localPose, globalPose);
    for (int g = 0; g < kHumanGoalCount; ++g)
        if (pose.m_GoalArray[g].m_WeightT > 0)
            GoalPositionPass(human, pose.m_GoalArray[g], g, localPose, globalPose);
    for (int g = 0; g < kHumanGoalCount; ++g)
        if (pose.m_GoalArray[g].m_WeightR > 0)
            GoalRotationPass(human, pose.m_GoalArray[g], g, localPose, globalPose, scratchPose);
    SkeletonPoseComputeGlobal(human->m_Skeleton.Get(), localPose, globalPose);
}

void LimbTwistSolve(const Human* human, SkeletonPose* localPose, SkeletonPose*, int bone, int childBone, const float4& share)
{
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const SInt32 node = NodeOf(human, bone), child = NodeOf(human, childBone);
    const Axes& axes = AxesOrIdentity(skeleton, node);
    const float4 m = localPose->m_X[node].q;
    const float4 e = localPose->m_X[child].q;
    const float4 f = quatMul(quatMul(quatConj(axes.m_PreQ), m), axes.m_PostQ);
    const float twist = AxesRotationToAngles(axes, f).x;
    // The bone keeps its share and the child takes the rest: a 60 degree twist with share 0.75
    // leaves 45 degrees here and passes on 15.
    const float4 d = TwistInFrame(axes.m_PostQ, -(1 - share.x) * twist);
    localPose->m_X[node].q = quatNormalize(quatMul(m, d));
    localPose->m_X[child].q = quatNormalize(quatMul(quatConj(d), e));
}

void HumanTwistSolve(const Human* human, SkeletonPose* localPose, SkeletonPose* scratchPose)
{
    struct Segment { int bone, child; float Human::*share; };
    // Lower segments come before upper ones, so twist handed down by an upper arm or leg stays in
    // the lower one and isn't shared again with the hand or foot.
    static const Segment kSegments[] = {
        {kLeftLowerArm, kLeftHand, &Human::m_LowerArmTwist}, {kLeftUpperArm, kLeftLowerArm, &Human::m_UpperArmTwist},
        {kRightLowerArm, kRightHand, &Human::m_LowerArmTwist}, {kRightUpperArm, kRightLowerArm, &Human::m_UpperArmTwist},
        {kLeftLowerLeg, kLeftFoot, &Human::m_LowerLegTwist}, {kLeftUpperLeg, kLeftLowerLeg, &Human::m_UpperLegTwist},
        {kRightLowerLeg, kRightFoot, &Human::m_LowerLegTwist}, {kRightUpperLeg, kRightLowerLeg, &Human::m_UpperLegTwist},
    };
    for (const Segment& segment : kSegments)
        LimbTwistSolve(human, localPose, scratchPose, segment.bone, segment.child, float4(human->*segment.share));
}

} // namespace posarin
