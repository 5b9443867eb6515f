#pragma once
// The records of one animated object: the avatar and controller constants it plays (read-only,
// shared by every object that uses them), and what changes while it plays, created once when it
// binds its avatar and controller and destroyed when it unbinds.
//
// The avatar memory and the controller memory under it persist from frame to frame and are
// linked with OffsetPtr, so that the whole tree can be copied or packed as one block; every other
// record is scratch for one evaluation and holds plain pointers (they are never packed). A tree
// made inside one buffer (an in-place allocator) can therefore be moved with memcpy.
//
// Every creator takes the allocator last, checks each allocation, frees what it made and returns
// null when one fails; every destroy accepts null and partial records. Constants from outside have
// passed CheckAvatarConstant and CheckControllerConstant (PosarinConstantChecks.h) first.

#include "Runtime/Posarin/ClipMuscle.h"
#include "Runtime/Posarin/StateMachine.h"

namespace posarin
{

struct AvatarConstant
{
    OffsetPtr<Skeleton> m_AvatarSkeleton;
    OffsetPtr<SkeletonPose> m_DefaultPose;
    OffsetPtr<Human> m_Human;
    UInt32 m_HumanSkeletonIndexCount = 0;
    OffsetPtr<SInt32> m_HumanSkeletonIndexArray;  // avatar node of each human skeleton node
    SInt32 m_RootMotionBoneIndex = -1;
};

// The node IDs a layer's mask weights (turned into a SkeletonMask by avatar node index).
struct SkeletonMaskConstantElement
{
    UInt32 m_PathHash = 0;
    float m_Weight = 0;
};
struct SkeletonMaskConstant
{
    UInt32 m_Count = 0;
    OffsetPtr<SkeletonMaskConstantElement> m_Data;
};

enum LayerBlendingMode
{
    kLayerBlendingOverride = 0,
    kLayerBlendingAdditive = 1,
};

struct LayerConstant
{
    UInt32 m_StateMachineIndex = 0;
    UInt32 m_StateMachineMotionSetIndex = 0;
    HumanPoseMask m_BodyMask = {{0, 0}};
    OffsetPtr<SkeletonMaskConstant> m_SkeletonMask;
    SInt32 m_LayerBlendingMode = kLayerBlendingOverride;
    float m_DefaultWeight = 0;
    bool m_IKPass = false;
    bool m_SyncedLayerAffectsTiming = false;
};

struct ControllerConstant
{
    UInt32 m_LayerCount = 0;
    OffsetPtr<OffsetPtr<LayerConstant>> m_LayerArray;
    UInt32 m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ValueArray> m_DefaultValues;
};

struct AvatarInput
{
    float m_DeltaTime = 0;
    SInt32 m_TargetIndex = -1;
    float m_TargetTime = 1;
    float m_FeetPivotWeight = 1;
    bool m_StabilizeFeet = false;
    bool m_ForceStateTime = false;
    float m_ForcedStateTime = 0;
    bool m_IKOnCurrentPose = false;
};

struct ControllerMemory;

struct alignas(16) AvatarMemory
{
    OffsetPtr<ControllerMemory> m_ControllerMemory;
    xform m_AvatarX;
    xform m_LeftFootX;
    xform m_RightFootX;
    float4 m_Pivot;
    float m_PivotWeight = 0.5f;
    bool m_FirstEval = true;
};

// One layer's evaluated result, kept for a transition that may be interrupted.
struct alignas(16) BlendingState
{
    OffsetPtr<HumanPose> m_Pose;
    OffsetPtr<SkeletonPose> m_SkeletonPose;
    UInt32 m_SkeletonPoseMaskCount = 0;
    OffsetPtr<UInt32> m_SkeletonPoseMask;
    xform m_DX;
    xform m_TargetX;
    xform m_PrevLeftFootX;
    xform m_PrevRightFootX;
    float m_GravityWeight = 0;
    float m_BlendFactor = 0;
    UInt32 m_AdditionalValueCount = 0;
    OffsetPtr<ValueArrayConstant> m_AdditionalValueConstant;
    OffsetPtr<ValueArray> m_AdditionalValue;
    OffsetPtr<SInt32> m_AdditionalValueIndexArray;  // -1 past the count
};

struct ControllerMemory
{
    UInt32 m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
    UInt32 m_HumanLayerCount = 0;
    OffsetPtr<BlendingState> m_InteruptedTransitionsBlendingStateArray;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<OffsetPtr<SkeletonMask>> m_LayerSkeletonMask;
    UInt32 m_AdditionalCount = 0;
    OffsetPtr<UInt8> m_IsAdditionalArray;
    OffsetPtr<ValueArray> m_Values;
};

struct alignas(16) AvatarWorkspace
{
    HumanPose m_EvaluatedPose;
    HumanPose m_GoalPose;
    SkeletonPose* m_SkeletonPose = nullptr;
    xform m_DeltaX;
    xform m_TargetX;
    float m_GravityWeight = 0;
};

struct ControllerWorkspace;

struct alignas(16) AvatarOutput
{
    SkeletonPose* m_SkeletonPoseOutput = nullptr;  // the layer result, then the saved evaluated pose
    SkeletonPose* m_SkeletonPoseStart = nullptr;   // scratch: loop-blend start pose, global chains
    SkeletonPose* m_SkeletonPoseStop = nullptr;    // scratch: loop-blend stop pose
    UInt32* m_NodeFlags = nullptr;
    SkeletonPose* m_HumanSkeletonPose = nullptr;
    SkeletonPose* m_HumanSkeletonPoseA = nullptr;
    SkeletonPose* m_HumanSkeletonPoseB = nullptr;
    ControllerWorkspace* m_ControllerWorkspace = nullptr;
    xform m_NextAvatarX;
    float4 m_FeetSpeed;  // left linear, left angular, right linear, right angular
    bool m_FeetIK = false;
};

// The slots holding the contributing sources of one layer while they are mixed.
struct BlendingWorkspace
{
    HumanPose** m_Pose = nullptr;
    SkeletonPose** m_SkeletonPose = nullptr;
    UInt32** m_NodeWords = nullptr;
    xform* m_DX = nullptr;
    xform* m_TargetX = nullptr;
    xform* m_LeftFootX = nullptr;
    xform* m_RightFootX = nullptr;
    float* m_GravityWeight = nullptr;
    float* m_Weight = nullptr;
    SInt32* m_ValueCount = nullptr;
    const ValueArrayConstant** m_ValueConstant = nullptr;
    const ValueArray** m_ValueArray = nullptr;
    const SInt32** m_ValueIndexArray = nullptr;
    UInt32 m_SlotCount = 0;
};

struct ControllerWorkspace
{
    StateMachineWorkspace** m_StateMachineWorkspace = nullptr;
    StateMachineOutput** m_StateMachineOutput = nullptr;
    ValueArray* m_ValueArray = nullptr;
    float* m_ValueArrayMask = nullptr;  // per controller value: its weight sum
    UInt32 m_LayerCount = 0;
    UInt32 m_StateMachineCount = 0;
    UInt32* m_LeafCount = nullptr;                  // per layer
    ClipMuscleOutput*** m_ClipOutputs = nullptr;    // per layer, per leaf; the host fills them
    UInt32 m_MotionSetCount = 0;
    float* m_MotionSetTimingWeights = nullptr;
    BlendingWorkspace* m_BlendingWorkspace = nullptr;
    UInt32 m_LeafCapacity = 0;
    bool m_RetargetPending = false;
    bool m_WritePending = false;
};

struct LayerClipEntry
{
    const ClipMuscleConstant* m_Clip = nullptr;  // pointer-sized: the table is never packed
    SInt32 m_ClipInstanceID = 0;
};

struct LayerClipTable
{
    UInt32 m_LayerCount = 0;
    UInt32* m_LeafCount = nullptr;
    LayerClipEntry** m_Layers = nullptr;
};

struct LayerClipMemoryTable
{
    UInt32 m_LayerCount = 0;
    UInt32* m_LeafCount = nullptr;
    ClipMuscleMemory*** m_Layers = nullptr;
};

// A human avatar: a human whose skeleton has nodes.
bool AvatarIsHuman(const AvatarConstant* avatar);
const LayerConstant* ControllerLayer(const ControllerConstant* controller, UInt32 layer);
const StateMachineConstant* ControllerStateMachine(const ControllerConstant* controller, UInt32 index);
// The leaves of a layer: over the states of its state machine, the clip count of its motion set.
UInt32 LayerLeafCount(const ControllerConstant* controller, UInt32 layer);
// max(2 x the most leaves any blend tree of the layers' state machines weights at once, 2).
UInt32 ControllerLeafCapacity(const ControllerConstant* controller);

LayerClipTable* CreateLayerClipTable(const ControllerConstant* controller, memory::Allocator& allocator);
void DestroyLayerClipTable(LayerClipTable* table, memory::Allocator& allocator);
LayerClipMemoryTable* CreateLayerClipMemoryTable(const ControllerConstant* controller, memory::Allocator& allocator);
void DestroyLayerClipMemoryTable(LayerClipMemoryTable* table, memory::Allocator& allocator);
AvatarInput* CreateAvatarInput(const AvatarConstant* avatar, memory::Allocator& allocator);
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator);
AvatarMemory* CreateAvatarMemory(const AvatarConstant* avatar, memory::Allocator& allocator);
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator);
AvatarOutput* CreateAvatarOutput(const AvatarConstant* avatar, memory::Allocator& allocator);
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator);
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* avatar, memory::Allocator& allocator);
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator);
ControllerMemory* CreateControllerMemory(const ControllerConstant* controller, const AvatarConstant* avatar,
    memory::Allocator& allocator);
// Frees the record and everything it links, the layers' skeleton masks included.
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator);
BlendingWorkspace* CreateBlendingWorkspace(UInt32 slotCount, const AvatarConstant* avatar, memory::Allocator& allocator);
void DestroyBlendingWorkspace(BlendingWorkspace* workspace, memory::Allocator& allocator);
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant* controller, const AvatarConstant* avatar,
    memory::Allocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator);

} // namespace posarin
