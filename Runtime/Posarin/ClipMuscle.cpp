/*
 * Turns a sampled clip into root motion and, for humanoid clips, a pose, the previous foot
 * transforms and a target transform. Playback times are first mapped to a position u within the
 * clip, and an index array then maps fixed slots to curves. Transforms at other times are read
 * curve by curve, while the current pose comes from the float pool, which must be filled first.
 * Motion is the root reduced to yaw and position under the clip's bake options, and the body is
 * stored relative to it. Looping clips also get a correction that grows with u, and mirroring
 * comes last.
 */
#include "Runtime/Posarin/ClipMuscle.h"
#include "Runtime/Animation/AnimationUpperServices.h"
#include "Runtime/Posarin/HumanPoseEntryPoints.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace posarin
{

void InitClipMuscleConstant(ClipMuscleConstant& constant)
{
    // The index array must be filled with -1, not zero: 0 is a valid curve, while a negative index
    // makes a slot fall back to its default.
    ZeroInitPose(constant.m_DeltaPose);
    for (SInt32& index : constant.m_IndexArray)
        index = -1;
}

namespace
{
// Bit 0 of a stored option byte.
inline bool Bit(bool stored)
{
    UInt8 byte;
    std::memcpy(&byte, &stored, 1);
    return (byte & 1) != 0;
}

// The sampled value of the curve a slot holds, or fallback for -1.
float SampleSlot(const ClipMuscleConstant& constant, ClipMuscleMemory& memory, float clipTime, int slot, float fallback)
{
    const SInt32 curve = constant.m_IndexArray[slot];
    if (curve < 0)
        return fallback;
    ClipInput input;
    input.m_Time = clipTime;
    return EvaluateClipCurve(constant.m_Clip.Get(), input, memory.m_Memory, static_cast<UInt32>(curve));
}

// Seven consecutive slots hold a translation and then a quaternion. Slots without a curve read 0,
// except the last, which reads 1, so a wholly unbound transform has no translation and the
// identity rotation. The seven reads share one time, so at most the first of them moves the stream
// cursor.
void ReadTransform(xform& out, const ClipMuscleConstant& constant, ClipMuscleMemory& memory, float clipTime, int first)
{
    out = xform();
    float v[7];
    for (int i = 0; i < 7; ++i)
        v[i] = SampleSlot(constant, memory, clipTime, first + i, i == 6 ? 1.f : 0.f);
    out.t = float4(v[0], v[1], v[2], 0);
    out.q = quatNormalize(float4(v[3], v[4], v[5], v[6]));
}

// The value of a slot from the already sampled float pool.
float PoolSlot(const ClipMuscleConstant& constant, const ValueArray* values, int slot, float fallback)
{
    const SInt32 curve = constant.m_IndexArray[slot];
    if (curve < 0 || values == nullptr || static_cast<UInt32>(curve) >= values->m_FloatCount)
        return fallback;
    return values->m_FloatValues[curve];
}

// The pool counterpart of ReadTransform: it does no seeking, but the clip must have been evaluated
// at the wanted time. It leaves the scale untouched, so the caller has to have set it.
void PoolTransform(xform& out, const ClipMuscleConstant& constant, const ValueArray* values, int first)
{
    out.t = float4(PoolSlot(constant, values, first, 0), PoolSlot(constant, values, first + 1, 0),
        PoolSlot(constant, values, first + 2, 0), 0);
    out.q = quatNormalize(float4(PoolSlot(constant, values, first + 3, 0), PoolSlot(constant, values, first + 4, 0),
        PoolSlot(constant, values, first + 5, 0), PoolSlot(constant, values, first + 6, 1)));
}

// Multiplying the inverse of x by the identity leaves just the inverse.
xform Inverse(const xform& x) { return xformInvMul(x, xform()); }

// The rotation about +Y by the clip's orientation offset.
float4 OrientationOffset(float degrees)
{
    const float a = degrees * 0.0174532924f;
    const float s = a > 0 ? 1.f : (a < 0 ? -1.f : 0.f);
    float h = s * ((std::fabs(a) * 0.5f + 1.5707964f) - 1.5707964f);
    // The half angle is kept just short of a quarter turn so that its tangent stays finite, at the
    // price of limiting the offset to a little under 180 degrees either way. For 90 degrees the
    // tangent is 1, and normalizing (0, 1, 0, 1) gives (0, 0.707, 0, 0.707).
    h = clamp(h, -1.5707954f, 1.5707954f);
    return quatNormalize(float4(0, std::tan(h), 0, 1));
}

// The delta between two motion transforms at positions uP and uC, across a loop wrap, cleaned
// by the clip's bake options (Part of both the generic and the humanoid motion).
xform MotionDelta(const ClipMuscleConstant& c, const xform& XP, const xform& XC, const xform& S, const xform& E, float uP,
    float uC, bool sameInputTimes)
{
    // D stays the identity when no time has passed, so a repeated evaluation adds no motion.
    xform D;
    if (Bit(c.m_LoopBlend))
    {
        // A jump of more than half the clip is taken as a wrap, so a step must cover less than
        // half a cycle to be read correctly. From 0.9 to 0.1 the delta runs from XP to the end E
        // and then from the start S to XC; from 0.1 to 0.9, as in reversed playback, it runs
        // through S and E the other way round.
        if (std::fabs(uC - uP) > 0.5f)
            D = uC < uP ? xformInvMul(XP, xformMul(E, xformInvMul(S, XC))) : xformInvMul(XP, xformMul(S, xformInvMul(E, XC)));
        else if (uC != uP)
            D = xformInvMul(XP, XC);
    }
    else if (!sameInputTimes)
        D = xformInvMul(XP, XC);
    // A component baked into the pose must not move the object as well, so it is removed from the
    // delta.
    if (Bit(c.m_LoopBlendPositionY))
        D.t.y = 0;
    if (Bit(c.m_LoopBlendPositionXZ))
        D.t.x = D.t.z = 0;
    if (Bit(c.m_LoopBlendOrientation))
        D.q = quatIdentity();
    // What remains of the rotation is reduced to yaw, so pitch and roll never reach the object
    // through the motion.
    D.q = QuatTwistY(D.q);
    D.s = float4(1, 1, 1, 1);
    return D;
}

// Foot height relative to a root: the y of the foot's translation carried by the root.
float FootHeight(const xform& root, const xform& foot) { return quatMulVec(root.q, root.s * foot.t).y; }

float FeetShift(const xform& root, const xform& left, const xform& right)
{
    // The shift is the lower foot's height when that is below 0, and otherwise 0. Heights of -0.05
    // and 0.02 give -0.05; 0.1 and 0.02 give 0.
    return std::min(0.f, std::min(FootHeight(root, left), FootHeight(root, right)));
}

// Reflects across the plane x = 0: the translation's x changes sign, and so do the rotation's y
// and z, which keeps turns about the x axis as they are.
void MirrorXform(xform& x)
{
    x.t.x = -x.t.x;
    x.q = float4(x.q.x, -x.q.y, -x.q.z, x.q.w);
}

}

void InitClipMuscleOutput(ClipMuscleOutput& output)
{
    ZeroInitPose(output.m_Pose);
    output.m_MotionDeltaX = output.m_MotionX = output.m_PrevLeftFootX = output.m_PrevRightFootX = output.m_TargetX = xform();
    output.m_AuxX[0] = output.m_AuxX[1] = xform();
    output.m_NormalizedTime = 0;
}

ClipMuscleOutput* CreateClipMuscleOutput(const ClipMuscleConstant* constant, memory::Allocator& allocator)
{
    ClipMuscleOutput* output = allocator.Construct<ClipMuscleOutput>(16);
    if (output == nullptr)
        return nullptr;
    InitClipMuscleOutput(*output);
    output->m_ClipOutput = CreateClipOutput(constant->m_Clip.Get(), allocator);
    if (output->m_ClipOutput == nullptr)
    {
        allocator.Deallocate(output);
        return nullptr;
    }
    return output;
}

void DestroyClipMuscleOutput(ClipMuscleOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DestroyClipOutput(output->m_ClipOutput, allocator);
    allocator.Deallocate(output);
}

ClipMuscleMemory* CreateClipMuscleMemory(const ClipMuscleConstant* constant, SInt32 humanFlag, const Skeleton* skeleton,
    memory::Allocator& allocator)
{
    ClipMuscleMemory* memory = allocator.Construct<ClipMuscleMemory>(alignof(ClipMuscleMemory));
    if (memory == nullptr)
        return nullptr;
    // The pointers are cleared before anything is allocated, so the destroy function can run on
    // the record whichever step fails.
    memory->m_Memory = nullptr;
    memory->m_StartPose = nullptr;
    memory->m_StartSkeletonPose = nullptr;
    bool ok = (memory->m_Memory = CreateClipMemory(constant->m_Clip.Get(), allocator)) != nullptr;
    if (ok && skeleton)
        ok = (memory->m_StartSkeletonPose = CreateSkeletonPose(skeleton, allocator)) != nullptr;
    // The human start pose is made for a flag of exactly 1, and the skeleton pose whenever a
    // skeleton is given; the two do not depend on each other.
    if (ok && humanFlag == 1)
    {
        memory->m_StartPose = allocator.Construct<HumanPose>(16);
        ok = memory->m_StartPose != nullptr;
        if (ok)
            ZeroInitPose(*memory->m_StartPose);
    }
    if (!ok)
    {
        DestroyClipMuscleMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyClipMuscleMemory(ClipMuscleMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // The parts are reached through the record, so it is released last.
    DestroySkeletonPose(memory->m_StartSkeletonPose, allocator);
    allocator.Deallocate(memory->m_StartPose);
    DestroyClipMemory(memory->m_Memory, allocator);
    allocator.Deallocate(memory);
}

UInt32 ClipCurveCount(const ClipMuscleConstant* constant)
{
    const Clip* clip = constant->m_Clip.Get();
    return clip ? clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount : 0;
}

// With a start of 1 and a stop of 3, a looping time of 2.25 without offsets gives u = 0.25, 2
// whole cycles and clip time 1.5. A clip that does not loop ignores both cycle offsets and clamps
// to 0 ... 1; the argument order of max and min there also turns NaN into 0.
ClipTime MapClipTime(float time, const ClipMuscleConstant& constant, const ClipMuscleInput& input)
{
    ClipTime result;
    if (Bit(constant.m_LoopBlend))
    {
        const float sum = time + constant.m_CycleOffset + input.m_CycleOffset;
        float whole = 0;
        result.u = std::modf(sum, &whole);
        result.cycles = whole;
    }
    else
        result.u = std::min(1.f, std::max(0.f, time));
    // Reversal follows the wrap, so it flips the position within the cycle and leaves the cycle
    // count alone: 0.25 becomes 0.75.
    if (Bit(input.m_Reverse))
        result.u = 1 - result.u;
    result.clipTime = constant.m_StartTime + result.u * (constant.m_StopTime - constant.m_StartTime);
    return result;
}

void ClipGetMotionX(xform& out, const ClipMuscleConstant& constant, ClipMuscleMemory& memory, float clipTime)
{
    ReadTransform(out, constant, memory, clipTime, kClipMotionSlot);
}

void ClipGetRootX(xform& out, const ClipMuscleConstant& constant, ClipMuscleMemory& memory, float clipTime)
{
    ReadTransform(out, constant, memory, clipTime, kClipRootSlot);
}

void ClipGetGoalX(xform& out, const ClipMuscleConstant& constant, ClipMuscleMemory& memory, float clipTime, int goal)
{
    // Each goal takes seven slots, one transform, directly after the previous goal's.
    ReadTransform(out, constant, memory, clipTime, kClipGoalSlot + 7 * goal);
}

// Reads the pool and does not sample, so EvaluateClip must have run on this output at the current
// time. Without a clip output each slot takes its default.
void ClipGetHumanPose(const ClipMuscleConstant& constant, ClipMuscleOutput& output)
{
    const ValueArray* values = output.m_ClipOutput ? output.m_ClipOutput->m_Values.Get() : nullptr;
    HumanPose& pose = output.m_Pose;
    // Resets the scale too, which PoolTransform does not write.
    pose.m_RootX = xform();
    PoolTransform(pose.m_RootX, constant, values, kClipRootSlot);
    for (int k = 0; k < kHumanGoalCount; ++k)
        PoolTransform(pose.m_GoalArray[k].m_X, constant, values, kClipGoalSlot + 7 * k);
    for (int m = 0; m < kHumanMuscleCount; ++m)
        pose.m_DoFArray[m] = PoolSlot(constant, values, kClipMuscleSlot + m, 0);
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = PoolSlot(constant, values, kClipLeftHandSlot + i, 0);
        pose.m_RightHandPose.m_DoFArray[i] = PoolSlot(constant, values, kClipRightHandSlot + i, 0);
    }
}

float4 QuatTwistY(const float4& q)
{
    // With y and w both 0 the rotation is a half turn about a horizontal axis and has no defined
    // yaw; the identity avoids dividing by a length of 0.
    if (q.y == 0 && q.w == 0)
        return quatIdentity();
    // Dropping x and z and normalizing the rest leaves the twist about Y. For example (0.5, 0.5,
    // 0.5, 0.5) becomes (0, 0.707, 0, 0.707).
    const float length = std::sqrt(q.y * q.y + q.w * q.w);
    return float4(0, q.y / length, 0, q.w / length);
}

// The order matters: baked components are first pinned to the start, the start is then subtracted
// where the original placement is kept, and the offset and level come last so that neither step
// cancels them. With a start height of 1, a sample at 1.2 and a level of 0.1, baking Y gives 1.1,
// and keeping the original Y as well gives 0.1.
xform ClipMotionTransform(const xform& x, const xform& start, const ClipMuscleConstant& c, float heightShift)
{
    xform m = x;
    m.q = QuatTwistY(x.q);
    m.t.y += heightShift;
    if (Bit(c.m_LoopBlendOrientation))
        m.q = QuatTwistY(start.q);
    // This replaces the height, so the shift added above has no effect when Y is baked.
    if (Bit(c.m_LoopBlendPositionY))
        m.t.y = start.t.y;
    if (Bit(c.m_LoopBlendPositionXZ))
    {
        m.t.x = start.t.x;
        m.t.z = start.t.z;
    }
    // The inverse of the start's yaw is applied from the left, so the start itself comes out with
    // no yaw before the offset.
    if (Bit(c.m_KeepOriginalOrientation))
        m.q = quatNormalize(quatMul(quatConj(QuatTwistY(start.q)), m.q));
    if (Bit(c.m_KeepOriginalPositionY))
        m.t.y -= start.t.y;
    if (Bit(c.m_KeepOriginalPositionXZ))
    {
        m.t.x -= start.t.x;
        m.t.z -= start.t.z;
    }
    m.q = quatNormalize(quatMul(m.q, OrientationOffset(c.m_OrientationOffsetY)));
    m.t.y += c.m_Level;
    return m;
}

void EvaluateClipValues(const ClipMuscleConstant* constant, const ClipMuscleInput& input, ClipMuscleOutput* output,
    ClipMuscleMemory* memory)
{
    // Fills the float pool and the normalized time without building a pose or any motion.
    const ClipTime current = MapClipTime(input.m_Time, *constant, input);
    output->m_NormalizedTime = current.u;
    ClipInput clipInput;
    clipInput.m_Time = current.clipTime;
    EvaluateClip(constant->m_Clip.Get(), clipInput, memory->m_Memory, output->m_ClipOutput);
}

void EvaluateClipMotion(const ClipMuscleConstant* constant, const ClipMuscleInput& input, ClipMuscleOutput* output,
    ClipMuscleMemory* memory)
{
    output->m_MotionDeltaX = xform();
    output->m_MotionX = xform();
    // The first motion slot stands for all seven: without a curve there, both results stay the
    // identity.
    if (constant->m_IndexArray[kClipMotionSlot] == -1)
        return;
    const ClipMuscleConstant& c = *constant;
    const ClipTime previous = MapClipTime(input.m_PreviousTime, c, input);
    const ClipTime current = MapClipTime(input.m_Time, c, input);
    xform XP, XC;
    // The earlier time is read first, so forward playback within a cycle moves the stream cursor
    // ahead without a restart. If the next call's previous time equals this current time, that
    // seek reads nothing.
    ClipGetMotionX(XP, c, *memory, previous.clipTime);
    ClipGetMotionX(XC, c, *memory, current.clipTime);
    const xform& start = c.m_MotionStartX;
    const xform MP = ClipMotionTransform(XP, start, c);
    const xform MC = ClipMotionTransform(XC, start, c);
    // The start and stop pass through the same options as the samples, because the wrap in
    // MotionDelta joins all four and they have to share one space.
    const xform MS = ClipMotionTransform(start, start, c);
    const xform ME = ClipMotionTransform(c.m_MotionStopX, start, c);
    output->m_MotionDeltaX = MotionDelta(c, MP, MC, MS, ME, previous.u, current.u, input.m_Time == input.m_PreviousTime);
    output->m_MotionX = MC;
}

void EvaluateClipMuscle(const ClipMuscleConstant* constant, const ClipMuscleInput& input, ClipMuscleOutput* output,
    ClipMuscleMemory* memory)
{
    const ClipMuscleConstant& c = *constant;
    const HumanPose& delta = c.m_DeltaPose;
    // The clip's and the caller's mirror settings cancel each other when both are set.
    const bool mirror = Bit(c.m_Mirror) != Bit(input.m_Mirror);
    const bool loop = Bit(c.m_LoopBlend);
    const bool fromFeet = Bit(c.m_HeightFromFeet);

    const ClipTime previous = MapClipTime(input.m_PreviousTime, c, input);
    const ClipTime current = MapClipTime(input.m_Time, c, input);
    output->m_NormalizedTime = current.u;

    // Previous time: root and feet.
    xform RP, LP, FP;
    // These reads precede the full evaluation so that the cursor ends up at the current time with
    // the pool sampled there.
    ClipGetRootX(RP, c, *memory, previous.clipTime);
    ClipGetGoalX(LP, c, *memory, previous.clipTime, kLeftFootGoal);
    ClipGetGoalX(FP, c, *memory, previous.clipTime, kRightFootGoal);

    // Current time: every curve, then the pose.
    ClipInput clipInput;
    clipInput.m_Time = current.clipTime;
    EvaluateClip(c.m_Clip.Get(), clipInput, memory->m_Memory, output->m_ClipOutput);
    ClipGetHumanPose(c, *output);
    HumanPose& pose = output->m_Pose;
    // Copies of the raw samples: the pose is changed in place further down, while the motion has
    // to come from the uncorrected root and feet.
    const xform RC = pose.m_RootX;
    const xform LC = pose.m_GoalArray[kLeftFootGoal].m_X;
    const xform FC = pose.m_GoalArray[kRightFootGoal].m_X;

    // Target time: the start joined to the end for exactly 1.0, else a sample.
    const xform start = c.m_StartX;
    // The stored root delta leads from the stop to the start, so undoing it on the start gives the
    // stop: stop times delta is the start again.
    const xform stop = xformMul(start, Inverse(delta.m_RootX));
    xform RT;
    float uT = 1, targetClipTime = c.m_StopTime, targetCycles = 0;
    // A target of exactly 1 means the end of the clip. Mapping it would wrap to u = 0 in a looping
    // clip and aim at the start instead.
    if (input.m_TargetTime == 1.0f)
        RT = stop;
    else
    {
        const ClipTime target = MapClipTime(input.m_TargetTime, c, input);
        uT = target.u;
        targetClipTime = target.clipTime;
        targetCycles = target.cycles;
        ClipGetRootX(RT, c, *memory, targetClipTime);
    }
    // Index 0 aims at the motion, 1 at the body and 2 to 5 at goals 0 to 3; anything else is
    // clamped into that range.
    const SInt32 targetIndex = std::min<SInt32>(5, std::max<SInt32>(0, input.m_TargetIndex));
    int targetGoal = -1;
    xform GT;
    if (targetIndex >= 2)
    {
        targetGoal = targetIndex - 2;
        // Flipping the lowest bit exchanges goals 0 and 1, or 2 and 3. The target is read from the
        // opposite limb here and mirrored at the end, which lands it on the requested side.
        if (mirror)
            targetGoal ^= 1;
        ClipGetGoalX(GT, c, *memory, targetClipTime, targetGoal);
    }
    xform LT, FT;
    // The feet at the target time only feed the height shift of a motion target, so other targets
    // skip these reads.
    if (fromFeet && targetIndex == 0)
    {
        ClipGetGoalX(LT, c, *memory, targetClipTime, kLeftFootGoal);
        ClipGetGoalX(FT, c, *memory, targetClipTime, kRightFootGoal);
    }

    // Motion transforms from the uncorrected samples.
    float shiftP = 0, shiftC = 0, shiftT = 0, shiftS = 0, shiftE = 0;
    if (fromFeet)
    {
        shiftP = FeetShift(RP, LP, FP);
        shiftC = FeetShift(RC, LC, FC);
        if (targetIndex == 0)
            shiftT = FeetShift(RT, LT, FT);
        shiftS = std::min(0.f, std::min(quatMulVec(start.q, c.m_LeftFootStartX.t).y, quatMulVec(start.q, c.m_RightFootStartX.t).y));
        // The feet's stop transforms are rebuilt from start and delta in the same way as the
        // root's.
        const xform leftStop = xformMul(c.m_LeftFootStartX, Inverse(delta.m_GoalArray[kLeftFootGoal].m_X));
        const xform rightStop = xformMul(c.m_RightFootStartX, Inverse(delta.m_GoalArray[kRightFootGoal].m_X));
        shiftE = std::min(0.f, std::min(quatMulVec(stop.q, leftStop.t).y, quatMulVec(stop.q, rightStop.t).y));
    }
    const xform MP = ClipMotionTransform(RP, start, c, shiftP);
    const xform MC = ClipMotionTransform(RC, start, c, shiftC);
    const xform MS = ClipMotionTransform(start, start, c, shiftS);
    const xform ME = ClipMotionTransform(stop, start, c, shiftE);
    const xform MT = ClipMotionTransform(RT, start, c, shiftT);

    // Loop-blend drift: the body's start-to-stop change spread over the clip.
    xform RPc = RP, RCc = RC, RTc = RT, LPc = LP, FPc = FP, GTc = GT;
    if (loop)
    {
        // W is the change that carries the body, relative to the motion, from its stop placement
        // to its start placement. Weighted by u, it does nothing at the start and applies fully at
        // the end, so the last pose meets the first without a jump.
        const xform W = xformInvMul(xformInvMul(ME, stop), xformInvMul(MS, start));
        RPc = xformMul(RP, xformWeight(W, previous.u));
        RCc = xformMul(RC, xformWeight(W, current.u));
        RTc = xformMul(RT, xformWeight(W, uT));
        LPc = xformMul(LP, xformWeight(delta.m_GoalArray[kLeftFootGoal].m_X, previous.u));
        FPc = xformMul(FP, xformWeight(delta.m_GoalArray[kRightFootGoal].m_X, previous.u));
        // Each goal and muscle has its own delta with the same weighting. A muscle delta of 0.2 at
        // u = 0.25 adds 0.05.
        for (int k = 0; k < kHumanGoalCount; ++k)
            pose.m_GoalArray[k].m_X = xformMul(pose.m_GoalArray[k].m_X, xformWeight(delta.m_GoalArray[k].m_X, current.u));
        if (targetGoal >= 0)
            GTc = xformMul(GT, xformWeight(delta.m_GoalArray[targetGoal].m_X, uT));
        for (int m = 0; m < kHumanMuscleCount; ++m)
            pose.m_DoFArray[m] += current.u * delta.m_DoFArray[m];
        for (int i = 0; i < kHandDoFCount; ++i)
        {
            pose.m_LeftHandPose.m_DoFArray[i] += current.u * delta.m_LeftHandPose.m_DoFArray[i];
            pose.m_RightHandPose.m_DoFArray[i] += current.u * delta.m_RightHandPose.m_DoFArray[i];
        }
    }

    output->m_MotionDeltaX = MotionDelta(c, MP, MC, MS, ME, previous.u, current.u, input.m_Time == input.m_PreviousTime);
    // The absolute motion is left as the identity here, unlike in EvaluateClipMotion; a humanoid
    // clip reports its motion through the delta.
    output->m_MotionX = xform();

    // The body relative to the motion.
    const xform body = xformInvMul(MC, RCc);
    pose.m_RootX = body;
    // Goals are sampled relative to the root, so multiplying by the body brings them into the
    // motion's space. This needs the corrected goals from the loop step above.
    for (int k = 0; k < kHumanGoalCount; ++k)
        pose.m_GoalArray[k].m_X = xformMul(body, pose.m_GoalArray[k].m_X);

    // The previous feet are taken relative to the previous motion, not the current one.
    const xform previousBody = xformInvMul(MP, RPc);
    output->m_PrevLeftFootX = xformMul(previousBody, LPc);
    output->m_PrevRightFootX = xformMul(previousBody, FPc);

    // Target, carried whole cycles ahead for a looping clip.
    xform T = targetIndex == 0 ? MT : (targetIndex == 1 ? RTc : xformMul(RTc, GTc));
    // Whole cycles ahead (at most 64: a target further ahead is carried that far).
    const float ahead = targetCycles - current.cycles;
    // Limiting the float before the cast keeps a distant target from overflowing the integer and
    // bounds the loop below. A target in cycle 4 seen from cycle 2 is carried twice.
    const int cycles = ahead > 0 ? static_cast<int>(std::min(ahead, 64.f)) : 0;
    if (loop && cycles > 0)
    {
        // The motion of one full cycle, from start to stop. Without turning, a cycle that travels
        // 1.5 along z adds 3 over two cycles.
        const xform cycle = xformInvMul(MS, ME);
        xform carried = MT;
        for (int n = 0; n < cycles; ++n)
            carried = xformMul(carried, cycle);
        // The target's placement relative to the uncarried motion is put back on the carried one,
        // so a body or goal target keeps its offset.
        T = xformMul(carried, xformInvMul(MT, T));
    }
    // The result is relative to the current motion, like the pose.
    output->m_TargetX = xformInvMul(MC, T);

    if (mirror)
    {
        // Everything above works on the clip as stored, so mirroring has to wait until the motion,
        // feet and target are finished.
        HumanPoseMirror(pose);
        MirrorXform(output->m_MotionDeltaX);
        // After reflection the right foot plays the left one, so the two change places as well as
        // sides.
        std::swap(output->m_PrevLeftFootX, output->m_PrevRightFootX);
        const float4 halfTurnY(0, 1, 0, 0), halfTurnZ(0, 0, 1, 0);
        for (xform* foot : {&output->m_PrevLeftFootX, &output->m_PrevRightFootX})
        {
            MirrorXform(*foot);
            // Multiplying from the right turns each foot about its own Y axis, which follows the
            // reflection and does not move the foot.
            foot->q = quatNormalize(quatMul(foot->q, halfTurnY));
        }
        MirrorXform(output->m_TargetX);
        // Targets 2 and 3 get the same half turn as the feet, targets 4 and 5 one about Z, and
        // motion and body targets none.
        if (targetIndex >= 2)
            output->m_TargetX.q = quatNormalize(quatMul(output->m_TargetX.q, targetIndex <= 3 ? halfTurnY : halfTurnZ));
    }
}

} // namespace posarin

// A plain function outside the namespace whose address can be stored in the services table below.
void PosarinZeroInitPose(posarin::HumanPose& pose)
{
    posarin::ZeroInitPose(pose);
}

namespace
{
    // A new clip constant starts from the zero pose.
    const bool gClipMuscleAnimationServicesFilled = [] {
        // The assignment runs while this variable is initialized; the stored bool has no other use
        // than to trigger it.
        GetAnimationUpperServices().zeroInitPose = &PosarinZeroInitPose;
        return true;
    }();
}
