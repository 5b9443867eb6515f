#pragma once
// The Posarin clip constant an animation clip carries for the Animator: one ClipMuscleConstant
// record and the records and arrays it points to, all placed in the clip's chained allocator and
// linked by offset pointers, so the graph is one relocatable block freed at once.
//
// This file holds the record, its default, and its stored form ("m_MuscleClip" of a clip) for
// the binary writer, the binary reader and the type-tree builder; the constant holds no object
// references, so the remapper has nothing to visit. What the values mean is the Posarin core's.
//
// Stored counts are not trusted: arrays are bounded by the bytes left before anything is
// allocated, and a fixed-capacity list stored with more elements than it holds reads and drops
// the surplus (so the fields after it are not misread).

#include "Runtime/Animation/ChainedAllocator.h"
#include "Runtime/Posarin/Clip.h"
#include "Runtime/Posarin/HumanPose.h"
#include "Runtime/Posarin/ValueArray.h"

namespace posarin
{

struct ValueDelta
{
    float m_Start = 0.0f;
    float m_Stop = 0.0f;
};

const int kClipMuscleIndexCount = 134;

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
    float m_StartTime = 0.0f;
    float m_StopTime = 1.0f;
    float m_OrientationOffsetY = 0.0f;
    float m_Level = 0.0f;
    float m_CycleOffset = 0.0f;
    float m_AverageAngularSpeed = 0.0f;
    SInt32 m_IndexArray[kClipMuscleIndexCount];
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

// A default constant (alignment 16) in the allocator; null when it cannot allocate.
ClipMuscleConstant* CreateClipMuscleConstant(memory::Allocator& allocator);

} // namespace posarin

class BinaryWriteTransfer;
class BinaryReadTransfer;
class TypeTreeTransfer;

// The stored form of the constant. Null links are first filled with default records from the
// allocator (so every clip writes and reads a whole constant).
void TransferClipMuscleConstant(BinaryWriteTransfer& transfer, posarin::ClipMuscleConstant& constant, posarin::memory::Allocator& allocator);
void TransferClipMuscleConstant(BinaryReadTransfer& transfer, posarin::ClipMuscleConstant& constant, posarin::memory::Allocator& allocator);
void TransferClipMuscleConstant(TypeTreeTransfer& transfer, posarin::ClipMuscleConstant& constant, posarin::memory::Allocator& allocator);
