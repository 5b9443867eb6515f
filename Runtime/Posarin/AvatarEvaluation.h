#pragma once
// The evaluation of one animated object per frame, as free functions over its records
// (AvatarRecords.h); they keep no state of their own. In the host's update pass, one job per
// object: EvaluateControllerBegin (state machines), EvaluateControllerClips (every layer's clips
// evaluated, mixed and blended into the workspace poses, the root-motion delta, the values and
// node flags), EvaluateAvatarRoot (the accumulated root). In the write pass, for a human avatar:
// EvaluateAvatarIK (muscles to skeleton, feet goals stabilised, the evaluated pose saved), then
// EvaluateAvatarRetarget (goals and look-at solved, feet stored) and EvaluateAvatarEnd (the human
// skeleton placed into the avatar skeleton, written nodes flagged); the last two may run again
// after the scripts set IK goals, and start from the same saved pose.
//
// Each step touches only the records of its own object and reads the shared constants, which
// nothing writes (OffsetPtr resolves without storing); no step locks or allocates. Indices taken
// from the constants have passed CheckAvatarConstant, CheckControllerConstant and
// CheckClipMuscleConstant; the steps still bound every leaf slot by its table.

#include "Runtime/Posarin/AvatarRecords.h"

namespace posarin
{

// Node-flag bits: written components, the current layer's mask, the current layer's writes.
const UInt32 kNodeBoundChannelBits = 0x7f7;
const UInt32 kNodeWrittenBits = 0x7f7000;
const UInt32 kNodeMaskBit = 0x1000000;
const UInt32 kNodeLayerWriteBit = 0x2000000;

// One layer's result while the layers are blended: lives on the evaluating job's stack, so it
// holds plain pointers (the persistent, linked form is BlendingState).
struct alignas(16) LayerResult
{
    HumanPose* m_Pose = nullptr;
    SkeletonPose* m_SkeletonPose = nullptr;
    xform m_DX;
    xform m_TargetX;
    xform m_PrevLeftFootX;
    xform m_PrevRightFootX;
    float m_GravityWeight = 0;
};

void EvaluateControllerBegin(const AvatarConstant* avatar, const AvatarInput* input, AvatarWorkspace* workspace,
    AvatarMemory* memory, AvatarOutput* output, const ControllerConstant* controller);
void EvaluateControllerClips(const AvatarConstant* avatar, const AvatarInput* input, AvatarWorkspace* workspace,
    AvatarMemory* memory, AvatarOutput* output, const ControllerConstant* controller, const LayerClipTable* clips,
    const LayerClipMemoryTable* clipMemories);
void EvaluateAvatarRoot(const AvatarConstant* avatar, const AvatarInput* input, AvatarWorkspace* workspace,
    AvatarMemory* memory, AvatarOutput* output);
void EvaluateAvatarIK(const AvatarConstant* avatar, const AvatarInput* input, AvatarWorkspace* workspace,
    AvatarMemory* memory, AvatarOutput* output, const ControllerConstant* controller);
void EvaluateAvatarRetarget(const AvatarConstant* avatar, const AvatarInput* input, AvatarWorkspace* workspace,
    AvatarMemory* memory, AvatarOutput* output, const ControllerConstant* controller);
void EvaluateAvatarEnd(const AvatarConstant* avatar, const AvatarInput* input, AvatarWorkspace* workspace,
    AvatarMemory* memory, AvatarOutput* output, const ControllerConstant* controller);

// foot 1 the left foot, 0 the right foot.
void StabilizeFoot(int foot, const AvatarConstant* avatar, const AvatarInput* input, AvatarMemory* memory,
    AvatarOutput* output, AvatarWorkspace* workspace);

void ResetAdditionalValues(ValueArray* values, const ValueArrayConstant* constant, const ValueArray* defaults,
    const UInt8* additional);

void EvaluateLayer(UInt32 layerIndex, const AvatarConstant* avatar, const AvatarInput* input, LayerResult& result,
    AvatarMemory* memory, AvatarOutput* output, const ControllerConstant* controller, const LayerClipTable* clips,
    const LayerClipMemoryTable* clipMemories);

// A generic clip's curve values into a skeleton pose: bound channels from the clip, the rest from
// the default pose, the root-motion node re-expressed relative to the clip's motion.
void ApplyClipToSkeletonPose(const AvatarConstant* avatar, SkeletonPose* pose, SkeletonPose* scratch, UInt32* nodeFlags,
    SkeletonPose* startPose, SkeletonPose* stopPose, const SkeletonPose* defaultPose, const ClipMuscleConstant* clip,
    const ClipMuscleOutput* clipOutput, const ClipMemory* bindings);

// How fast one foot of one source moves over dt: the goal carried by the source's root delta
// against the foot at the previous time, and the turn from the foot to the root delta.
void FootSpeed(const xform& rootDelta, const xform& goal, const xform& foot, float dt, float& linear, float& angular);

// The weighted mix of count transforms (the missing weight pulls the rotation to identity).
xform XformMix(const xform* transforms, const float* weights, UInt32 count);

} // namespace posarin
