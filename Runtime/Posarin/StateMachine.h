#pragma once
// The state machine of one controller layer: states with one blend tree per motion set, and
// transitions guarded by conditions on the controller's parameters or on the state's normalised
// time. Once per frame EvaluateStateMachine advances the current state, looks for a transition to
// start (or to interrupt the running one), advances a running transition while evaluating its
// destination, and completes it when its normalised time reaches 1.
//
// The memory is the persistent part (current state, transition in progress, per-state times);
// the workspace (blend-tree records per state and motion set) and the output are scratch for one
// step and hold plain pointers, since they are never packed. Creation checks every allocation,
// frees what it made and returns null. A state of speed 0 does not advance (no 0/0 time), and
// the step never writes past the leaf capacity given at creation. A constant from outside has
// passed CheckStateMachine (PosarinConstantChecks.h): state, destination, default-state, tree and
// clip-list indices inside their arrays.

#include "Runtime/Animation/OffsetPtr.h"
#include "Runtime/Animation/PosarinAllocator.h"
#include "Runtime/Posarin/BlendTree.h"
#include "Runtime/Posarin/ValueArray.h"

namespace posarin
{

enum ConditionMode
{
    kConditionIf = 1,
    kConditionIfNot = 2,
    kConditionGreater = 3,
    kConditionLess = 4,
    kConditionExitTime = 5,
    kConditionEquals = 6,
    kConditionNotEqual = 7,
};

const UInt32 kAnyStateTransitionID = 20000;

struct ConditionConstant
{
    UInt32 m_ConditionMode = 0;
    UInt32 m_EventID = 0;
    float m_EventThreshold = 0;
    float m_ExitTime = 0;
};

struct TransitionConstant
{
    UInt32 m_ConditionConstantCount = 0;
    OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    UInt32 m_DestinationState = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    bool m_Atomic = false;
};

struct LeafInfoConstant
{
    UInt32 m_Count = 0;
    OffsetPtr<UInt32> m_IDArray;
    UInt32 m_IndexOffset = 0;
};

struct StateConstant
{
    UInt32 m_TransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_TransitionConstantArray;
    UInt32 m_MotionSetCount = 0;
    OffsetPtr<SInt32> m_BlendTreeConstantIndexArray;  // per motion set, -1 = none
    OffsetPtr<LeafInfoConstant> m_LeafInfoArray;       // per motion set
    UInt32 m_BlendTreeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeConstant>> m_BlendTreeConstantArray;
    float m_Speed = 1;
    float m_CycleOffset = 0;
    bool m_IKOnFeet = false;
    bool m_Mirror = false;
};

struct StateMachineConstant
{
    UInt32 m_StateConstantCount = 0;
    OffsetPtr<OffsetPtr<StateConstant>> m_StateConstantArray;
    UInt32 m_AnyStateTransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
    UInt32 m_DefaultState = 0;
    UInt32 m_MotionSetCount = 0;
};

struct StateMemory
{
    float m_PreviousTime = 0;
    float m_Duration = 0;
};

struct StateMachineMemory
{
    UInt32 m_MotionSetCount = 0;
    OffsetPtr<float> m_MotionSetAutoWeightArray;
    UInt32 m_StateMemoryCount = 0;
    OffsetPtr<OffsetPtr<StateMemory>> m_StateMemoryArray;
    UInt32 m_CurrentStateIndex = 0;
    UInt32 m_NextStateIndex = 0;
    UInt32 m_TransitionId = 0;
    float m_TransitionTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    bool m_InInterruptedTransition = false;
    bool m_InTransition = false;
};

struct StateWorkspace
{
    UInt32 m_TransitionWordCount = 0;
    UInt32* m_TransitionWords = nullptr;
    UInt32 m_MotionSetCount = 0;
    BlendTreeMemory** m_BlendTreeMemory = nullptr;
    BlendTreeOutput** m_BlendTreeOutput = nullptr;
    BlendTreeWorkspace** m_BlendTreeWorkspace = nullptr;
};

struct StateMachineWorkspace
{
    UInt32 m_StateCount = 0;
    StateWorkspace** m_StateWorkspace = nullptr;
    UInt32 m_AnyStateWordCount = 0;
    UInt32* m_AnyStateWords = nullptr;
    const ValueArrayConstant* m_ValuesConstant = nullptr;  // the controller's, set by the caller
};

struct MotionSetOutput
{
    UInt32 m_Count = 0;
    UInt32 m_Capacity = 0;
    SInt32* m_ClipSlot = nullptr;
    float* m_Weight = nullptr;
    bool* m_Reverse = nullptr;
    bool* m_Mirror = nullptr;
    float* m_CycleOffset = nullptr;
};

struct StateOutput
{
    MotionSetOutput** m_MotionSetOutputs = nullptr;
    float m_StateNormalizedTime = 0;
    float m_StatePreviousTime = 0;
    bool m_IKOnFeet = false;
};

struct StateMachineOutput
{
    float m_BlendFactor = 0;
    StateOutput m_Left;   // the current state
    StateOutput m_Right;  // the next state while in a transition
    UInt32 m_MotionSetCount = 0;
};

struct StateMachineInput
{
    float m_DeltaTime = 0;
    const ValueArray* m_Values = nullptr;
    const float* m_MotionSetWeights = nullptr;
    float m_ForcedTime = 0;
    bool m_ForceTime = false;
};

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant* constant, memory::Allocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant* constant, UInt32 leafCapacity,
    memory::Allocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator);
StateWorkspace* CreateStateWorkspace(const StateConstant* state, UInt32 leafCapacity, memory::Allocator& allocator);
void DestroyStateWorkspace(StateWorkspace* workspace, memory::Allocator& allocator);
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant* constant, UInt32 leafCapacity,
    memory::Allocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);

const TransitionConstant* GetTransitionConstant(const StateMachineConstant* constant, const StateConstant* state, UInt32 id);
bool IsCurrentTransitionAtomic(const StateMachineConstant* constant, const StateMachineMemory* memory);

void EvaluateStateMachine(const StateMachineConstant* constant, const StateMachineInput& input,
    StateMachineOutput* output, StateMachineMemory* memory, StateMachineWorkspace* workspace);

} // namespace posarin
