#pragma once
// One clip as a controller layer plays it: the clip constant an animation clip holds (its curves,
// the channel index of every humanoid pose slot, the root and feet at its start, the root-motion
// options), and the three records of one evaluation of it: the input (times, target, flags), the
// output (curve values, humanoid pose, motion transforms) and the memory (curve cursors and the
// start poses an additive layer is made relative to).
//
// Evaluation maps a normalised state time to a clip time (looping clips wrap with their cycle
// offsets, others clamp; reverse plays from the end), reads channels through m_IndexArray, turns
// the moving root or motion channels into a heading-only motion transform with the clip's options
// applied, and forms the motion delta between the previous and the current time across loop
// wraps. The humanoid evaluation also splits the root into motion and body, spreads the clip's
// start-to-stop mismatch over a looping clip, computes the previous feet and the match target
// (carried whole cycles ahead), and mirrors.
//
// A constant from outside has passed CheckClipMuscleConstant (PosarinConstantChecks.h): every
// slot of m_IndexArray is -1 or below the clip's curve count, and the clip itself passed
// CheckClip. Nothing here allocates outside create; creators check every allocation, free what
// they made and return null.

#include "Runtime/Posarin/Clip.h"
#include "Runtime/Posarin/HumanPose.h"

namespace posarin
{

const int kClipIndexSlotCount = 134;

// Slot ranges of m_IndexArray.
enum ClipIndexSlot
{
    kClipMotionSlot = 0,     // t.x, t.y, t.z, q.x, q.y, q.z, q.w
    kClipRootSlot = 7,
    kClipGoalSlot = 14,      // goal k at 14 + 7k
    kClipMuscleSlot = 42,    // the 52 body muscles
    kClipLeftHandSlot = 94,  // 20 finger muscles each
    kClipRightHandSlot = 114,
};

struct ValueDelta
{
    float m_Start = 0;
    float m_Stop = 0;
};

struct ClipMuscleConstant
{
    HumanPose m_DeltaPose;
    xform m_StartX;
    xform m_LeftFootStartX;
    xform m_RightFootStartX;
    xform m_MotionStartX;
    xform m_MotionStopX;
    float4 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0;
    float m_StopTime = 1;
    float m_OrientationOffsetY = 0;
    float m_Level = 0;
    float m_CycleOffset = 0;
    float m_AverageAngularSpeed = 0;
    SInt32 m_IndexArray[kClipIndexSlotCount];
    UInt32 m_AdditionalCurveIndexCount = 0;
    OffsetPtr<SInt32> m_AdditionalCurveIndexArray;
    UInt32 m_ValueArrayDeltaCount = 0;
    OffsetPtr<ValueDelta> m_ValueArrayDelta;
    bool m_Mirror = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

};

// The default constant of a fresh clip: the zero delta pose, every index slot -1 (the other
// defaults are the members' own).
void InitClipMuscleConstant(ClipMuscleConstant& constant);

struct ClipMuscleInput
{
    float m_Time = 0;
    float m_PreviousTime = 0;
    SInt32 m_TargetIndex = 0;  // 0 root heading, 1 body, 2-5 goals 0-3
    float m_TargetTime = 1;
    bool m_Reverse = false;
    bool m_Mirror = false;
    float m_CycleOffset = 0;
};

struct alignas(16) ClipMuscleOutput
{
    ClipOutput* m_ClipOutput = nullptr;
    alignas(16) HumanPose m_Pose;
    xform m_MotionDeltaX;
    xform m_MotionX;
    xform m_AuxX[2];
    xform m_PrevLeftFootX;
    xform m_PrevRightFootX;
    xform m_TargetX;
    float m_NormalizedTime = 0;
};

struct ClipMuscleMemory
{
    ClipMemory* m_Memory;
    HumanPose* m_StartPose;
    SkeletonPose* m_StartSkeletonPose;
};

void InitClipMuscleOutput(ClipMuscleOutput& output);
ClipMuscleOutput* CreateClipMuscleOutput(const ClipMuscleConstant* constant, memory::Allocator& allocator);
void DestroyClipMuscleOutput(ClipMuscleOutput* output, memory::Allocator& allocator);
// humanFlag 1 creates the start pose; a skeleton creates the start skeleton pose.
ClipMuscleMemory* CreateClipMuscleMemory(const ClipMuscleConstant* constant, SInt32 humanFlag, const Skeleton* skeleton,
    memory::Allocator& allocator);
void DestroyClipMuscleMemory(ClipMuscleMemory* memory, memory::Allocator& allocator);

// The number of curves of the clip (streamed and dense).
UInt32 ClipCurveCount(const ClipMuscleConstant* constant);

// A normalised time mapped to the clip: u is the sample position (after reverse), cycles the
// signed integer part a looping clip split off, clipTime the time in seconds.
struct ClipTime
{
    float u = 0;
    float cycles = 0;
    float clipTime = 0;
};
ClipTime MapClipTime(float time, const ClipMuscleConstant& constant, const ClipMuscleInput& input);

void ClipGetMotionX(xform& out, const ClipMuscleConstant& constant, ClipMuscleMemory& memory, float clipTime);
void ClipGetRootX(xform& out, const ClipMuscleConstant& constant, ClipMuscleMemory& memory, float clipTime);
void ClipGetGoalX(xform& out, const ClipMuscleConstant& constant, ClipMuscleMemory& memory, float clipTime, int goal);
void ClipGetHumanPose(const ClipMuscleConstant& constant, ClipMuscleOutput& output);

// The heading-only motion transform of x with the clip's options, start start; heightShift is
// added to t.y first (the height from feet of the humanoid evaluation).
xform ClipMotionTransform(const xform& x, const xform& start, const ClipMuscleConstant& constant, float heightShift = 0);
// The twist about Y of a rotation.
float4 QuatTwistY(const float4& q);

void EvaluateClipValues(const ClipMuscleConstant* constant, const ClipMuscleInput& input, ClipMuscleOutput* output,
    ClipMuscleMemory* memory);
void EvaluateClipMotion(const ClipMuscleConstant* constant, const ClipMuscleInput& input, ClipMuscleOutput* output,
    ClipMuscleMemory* memory);
void EvaluateClipMuscle(const ClipMuscleConstant* constant, const ClipMuscleInput& input, ClipMuscleOutput* output,
    ClipMuscleMemory* memory);

} // namespace posarin
