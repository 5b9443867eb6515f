/*
 * Converts between muscle values, joint angles and local node rotations, and fits limbs to goals.
 * SkeletonSetDoF goes from muscles to angles to a quaternion and wraps it in the node's pre and
 * post rotations; SkeletonGetDoF unwraps it and goes the other way. The limb functions work on a
 * local and a global pose of the same skeleton. Stretching changes only local translations, so
 * globals must be refreshed afterwards, as Skeleton2BoneIK does for its chain before solving.
 */
#include "Runtime/Posarin/SkeletonMuscle.h"

#include <cmath>

namespace posarin
{

namespace
{
// The float nearest to a quarter turn lies slightly above it, where tan turns negative; this value
// keeps tan finite and of the angle's sign.
const float kHalfAngleLimit = 1.57079625f;  // just below a quarter turn

enum AxesType
{
    kSwingTwist = 1,
    kTwistSwing = 2,
    kEuler = 3,
};

inline float HalfTan(float angle) { return std::tan(clamp(0.5f * angle, -kHalfAngleLimit, kHalfAngleLimit)); }

// 2 atan(a / b), the same for (a, b) and (-a, -b), without dividing.
inline float AngleFromHalf(float a, float b)
{
    // Negating both keeps the result within a half turn either way. For (0.5, -0.5) it gives
    // -pi/2, where the unflipped pair would give 3pi/2.
    if (b < 0)
    {
        a = -a;
        b = -b;
    }
    return 2.f * std::atan2(a, b);
}

inline float4 AxisRotation(int axis, float angle)
{
    float4 q(0, 0, 0, std::cos(0.5f * angle));
    q[axis] = std::sin(0.5f * angle);
    return q;
}

// The twist part (about x) of f, or the identity when f has none to give.
inline float4 TwistOf(const float4& f)
{
    const float length = std::sqrt(f.x * f.x + f.w * f.w);
    return length > 0 ? float4(f.x / length, 0, 0, f.w / length) : quatIdentity();
}

float MuscleToAngle(float v, float minimum, float maximum)
{
    if (v >= 0)
        return maximum > 0 ? v * maximum : (maximum < 0 ? v : 0.f);
    return minimum < 0 ? -v * minimum : (minimum > 0 ? v : 0.f);
}

float AngleToMuscle(float a, float minimum, float maximum)
{
    if (a >= 0)
        return maximum > 0 ? a / maximum : (maximum < 0 ? a : 0.f);
    return minimum < 0 ? -a / minimum : (minimum > 0 ? a : 0.f);
}

float EulerToMuscle(float a, float minimum, float maximum)
{
    if (a >= 0)
        return maximum != 0 ? a / maximum : 0.f;
    return minimum != 0 ? a / -minimum : 0.f;
}

inline const xform& At(const SkeletonPose* pose, SInt32 node) { return pose->m_X[node]; }
inline xform& At(SkeletonPose* pose, SInt32 node) { return pose->m_X[node]; }
}

const Axes* SkeletonNodeAxes(const Skeleton* skeleton, SInt32 node)
{
    const SInt32 index = skeleton->m_Node[node].m_AxesId;
    // Both -1 and an index past the axes array yield null, which callers must handle.
    if (index < 0 || static_cast<UInt32>(index) >= skeleton->m_AxesCount)
        return nullptr;
    return &skeleton->m_AxesArray[index];
}

float4 AxesMusclesToAngles(const Axes& axes, const float4& muscles)
{
    // Euler muscles pass through as radians, with neither limits nor m_Sgn applied.
    if (axes.m_Type == kEuler)
        return float4(muscles.x, muscles.y, muscles.z, 0);
    float4 angles;
    for (int i = 0; i < 3; ++i)
        angles[i] = MuscleToAngle(muscles[i], axes.m_LimitMin[i], axes.m_LimitMax[i]) * axes.m_Sgn[i];
    return angles;
}

float4 AxesAnglesToMuscles(const Axes& axes, const float4& angles)
{
    float4 muscles;
    // The sign is applied before the limits here and after them in AxesMusclesToAngles, so a sign
    // of -1 cancels out.
    for (int i = 0; i < 3; ++i)
        muscles[i] = axes.m_Type == kEuler ? EulerToMuscle(angles[i], axes.m_LimitMin[i], axes.m_LimitMax[i])
                                           : AngleToMuscle(angles[i] * axes.m_Sgn[i], axes.m_LimitMin[i], axes.m_LimitMax[i]);
    return muscles;
}

float4 AxesAnglesToRotation(const Axes& axes, const float4& angles)
{
    switch (axes.m_Type)
    {
        case kEuler:
            return quatNormalize(quatMul(quatMul(AxisRotation(2, angles.z), AxisRotation(1, angles.y)), AxisRotation(0, angles.x)));
        case kSwingTwist:
        case kTwistSwing:
        {
            // A quaternion (tan(a/2), 0, 0, 1), once normalized, turns by a about x: for pi/2 the
            // tangent is 1, giving (0.707, 0, 0, 0.707). The swing has no x part, which lets
            // AxesRotationToAngles split the product again.
            const float4 swing = quatNormalize(float4(0, HalfTan(angles.y), HalfTan(angles.z), 1));
            const float4 twist = quatNormalize(float4(HalfTan(angles.x), 0, 0, 1));
            return axes.m_Type == kSwingTwist ? quatMul(swing, twist) : quatMul(twist, swing);
        }
        default:
            return quatNormalize(float4(HalfTan(angles.x), HalfTan(angles.y), HalfTan(angles.z), 1));
    }
}

float4 AxesRotationToAngles(const Axes& axes, const float4& f)
{
    switch (axes.m_Type)
    {
        case kEuler:
        {
            // f = Rz(z) Ry(y) Rx(x): m20 = -sin y, m21 / m22 and m10 / m00 give x and z.
            const float m20 = 2 * (f.x * f.z - f.w * f.y);
            const float m21 = 2 * (f.y * f.z + f.w * f.x);
            const float m22 = 1 - 2 * (f.x * f.x + f.y * f.y);
            const float m10 = 2 * (f.x * f.y + f.w * f.z);
            const float m00 = 1 - 2 * (f.y * f.y + f.z * f.z);
            // Rounding can push -m20 just past 1, where asin would return NaN.
            return float4(std::atan2(m21, m22), std::asin(clamp(-m20, -1.f, 1.f)), std::atan2(m10, m00), 0);
        }
        case kSwingTwist:
        case kTwistSwing:
        {
            // In the product of swing and twist, x and w hold the twist scaled by the swing's w.
            // Normalizing them recovers the twist, and its conjugate on the matching side leaves
            // the swing.
            const float4 twist = TwistOf(f);
            const float4 swing = axes.m_Type == kSwingTwist ? quatMul(f, quatConj(twist)) : quatMul(quatConj(twist), f);
            return float4(AngleFromHalf(twist.x, twist.w), AngleFromHalf(swing.y, swing.w), AngleFromHalf(swing.z, swing.w), 0);
        }
        default:
            return float4(AngleFromHalf(f.x, f.w), AngleFromHalf(f.y, f.w), AngleFromHalf(f.z, f.w), 0);
    }
}

void SkeletonSetDoF(const Skeleton* skeleton, SkeletonPose* localPose, const float4& muscles, SInt32 node)
{
    const Axes* axes = SkeletonNodeAxes(skeleton, node);
    if (axes == nullptr)
    {
        // Without axes the three values are tangents of half angles, the form SkeletonGetDoF
        // returns for such nodes.
        At(localPose, node).q = quatNormalize(float4(muscles.x, muscles.y, muscles.z, 1));
        return;
    }
    const float4 f = AxesAnglesToRotation(*axes, AxesMusclesToAngles(*axes, muscles));
    At(localPose, node).q = quatNormalize(quatMul(quatMul(axes->m_PreQ, f), quatConj(axes->m_PostQ)));
}

void SkeletonGetDoF(float4& muscles, const Skeleton* skeleton, const SkeletonPose* localPose, SInt32 node)
{
    const float4 q = At(localPose, node).q;
    const Axes* axes = SkeletonNodeAxes(skeleton, node);
    if (axes == nullptr)
    {
        // A half turn has w 0 and no finite tangents, so it reads as zero muscles.
        muscles = q.w != 0 ? float4(q.x / q.w, q.y / q.w, q.z / q.w, 0) : float4();
        return;
    }
    const float4 f = quatMul(quatMul(quatConj(axes->m_PreQ), q), axes->m_PostQ);
    muscles = AxesAnglesToMuscles(*axes, AxesRotationToAngles(*axes, f));
}

void SkeletonSwingTowards(const Skeleton* skeleton, const float4& target, float4& rotation, SInt32 node)
{
    const Axes* axes = SkeletonNodeAxes(skeleton, node);
    const float4 axis = quatMulVec(axes ? axes->m_PostQ : quatIdentity(), float4(1, 0, 0, 0));
    // The turn still missing, in the node's own frame. Dropping its part about the twist axis
    // makes rotation point that axis where target does without taking over the extra roll.
    const float4 d = quatMul(quatConj(rotation), target);
    const float4 projected = dot3(d, axis) * axis;
    float4 twist(projected.x, projected.y, projected.z, d.w);
    // A half turn about an axis perpendicular to the twist axis has no twist part to remove.
    twist = dot4(twist, twist) > 0 ? quatNormalize(twist) : quatIdentity();
    rotation = quatMul(rotation, quatNormalize(quatMul(d, quatConj(twist))));
}

void SkeletonLimbStretch(const Skeleton*, SInt32 top, SInt32 middle, SInt32 end, const float4& goal, const float4& stretch,
    SkeletonPose* localPose, SkeletonPose* globalPose)
{
    const float s = stretch.x;
    if (!(s > 0))
        return;
    const float a = length3(At(globalPose, middle).t - At(globalPose, top).t);
    const float b = length3(At(globalPose, end).t - At(globalPose, middle).t);
    const float d = length3(goal - At(globalPose, top).t);
    if (!(a + b > 0))
        return;
    const float r = d / (a + b);
    if (!(r > 1 - s))
        return;
    // Stretch sets in before the limb is straight. With s = 0.2 the factor is 1 at r = 0.8, so
    // there is no jump, 1.05 at r = 1 (t = 0.5), and stays at 1.2 from r = 1.2 on.
    const float t = saturate((r - (1 - s)) / (2 * s));
    const float factor = 1 + s * t * t;
    At(localPose, middle).t *= factor;
    At(localPose, end).t *= factor;
}

void Skeleton2BoneIK(const Skeleton* skeleton, SInt32 top, SInt32 middle, SInt32 end, const float4& goal, float weight,
    SkeletonPose* localPose, SkeletonPose* globalPose)
{
    // The steps below overwrite both rotations, and the weight blends against these entry values.
    const float4 topEntry = At(localPose, top).q;
    const float4 middleEntry = At(localPose, middle).q;

    // Fix the bending plane: keep the middle's twist, drop its side swing, keep 90 % of its bend.
    float4 muscles;
    SkeletonGetDoF(muscles, skeleton, localPose, middle);
    SkeletonSetDoF(skeleton, localPose, muscles * float4(1, 0, 0.9f, 0), middle);
    SkeletonPoseComputeGlobalChain(skeleton, localPose, globalPose, end, top);

    const float4 pTop = At(globalPose, top).t;
    const float4 pMiddle = At(globalPose, middle).t;
    const float4 pEnd = At(globalPose, end).t;
    const float4 A = pMiddle - pTop;
    const float4 B = pEnd - pMiddle;
    const float a = length3(A), b = length3(B), c = length3(pEnd - pTop), d = length3(goal - pTop);
    if (a > 0 && b > 0)
    {
        // The law of cosines gives the inner angle at the middle. With a = b = 1, c * c = 2 and d
        // * d = 3, current is 90 and wanted 120 degrees, so the limb opens by 30. A goal out of
        // reach clamps to -1, a straight limb.
        const float current = std::acos(clamp((a * a + b * b - c * c) / (2 * a * b), -1.f, 1.f));
        const float wanted = std::acos(clamp((a * a + b * b - d * d) / (2 * a * b), -1.f, 1.f));
        float4 axis = cross3(A, B);
        if (dot3(axis, axis) < 1e-12f * a * a * b * b)
        {
            // Straight limb: bend about the middle node's muscle bend axis, else any perpendicular.
            const Axes* axes = SkeletonNodeAxes(skeleton, middle);
            const float4 frame = quatMul(At(globalPose, middle).q, axes ? axes->m_PostQ : quatIdentity());
            // Leaves the part of the bend axis perpendicular to A, scaled by a * a, hence the
            // fourth power in the test below.
            axis = cross3(cross3(A, quatMulVec(frame, float4(0, 0, 1, 0))), A);
            if (dot3(axis, axis) < 1e-12f * a * a * a * a)
            {
                axis = cross3(A, float4(0, 0, 1, 0));
                if (dot3(axis, axis) < 1e-12f * a * a)
                    axis = cross3(A, float4(0, 1, 0, 0));
            }
        }
        const float4 bend = quatAxisAngle(normalize3(axis), current - wanted);
        const float4 solvedGlobal = quatNormalize(quatMul(bend, At(globalPose, middle).q));
        // The bend is a global turn, so it was applied on the left; top's global rotation serves
        // as the parent's to return to local space.
        const float4 solvedLocal = quatNormalize(quatMul(quatConj(At(globalPose, top).q), solvedGlobal));
        // Starting from the entry rotation makes weight 0 undo the adjustment made before solving.
        At(localPose, middle).q = quatLerp(middleEntry, solvedLocal, weight);
    }
    else
        At(localPose, middle).q = quatLerp(middleEntry, At(localPose, middle).q, weight);

    // Aim the top at the goal with the new middle rotation; a goal on the top gives no direction.
    SkeletonPoseComputeGlobalChain(skeleton, localPose, globalPose, end, middle);
    const float4 toEnd = At(globalPose, end).t - pTop;
    const float4 toGoal = goal - pTop;
    if (dot3(toGoal, toGoal) > 0 && dot3(toEnd, toEnd) > 0)
    {
        At(globalPose, top).q = quatNormalize(quatMul(quatFromTo(toEnd, toGoal), At(globalPose, top).q));
        // Converts top's rotation alone; the globals of the nodes below stay outdated until the
        // final refresh.
        SkeletonPoseComputeLocalQChain(skeleton, globalPose, localPose, top, top);
    }

    // Blend the top back towards its entry rotation by (1 - w)^4.
    const float4 q = At(localPose, top).q;
    // At weight 0.5 this keeps 6.25 % of the entry rotation, at 1 none and at 0 all of it.
    const float f = std::pow(1 - weight, 4.f);
    At(localPose, top).q = quatNormalize(q + f * (quatAlign(q, topEntry) - q));
    SkeletonPoseComputeGlobalChain(skeleton, localPose, globalPose, end, top);
}

} // namespace posarin
