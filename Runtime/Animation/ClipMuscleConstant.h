#pragma once
// The Posarin clip constant an animation clip carries for the Animator: one ClipMuscleConstant
// record and the records and arrays it points to, all placed in the clip's chained allocator and
// linked by offset pointers, so the graph is one relocatable block freed at once.
//
// The record itself is the Posarin core's (Runtime/Posarin/ClipMuscle.h). This file holds its
// default in the clip's allocator and its stored form ("m_MuscleClip" of a clip) for
// the binary writer, the binary reader and the type-tree builder; the constant holds no object
// references, so the remapper has nothing to visit. What the values mean is the Posarin core's.
//
// Stored counts are not trusted: arrays are bounded by the bytes left before anything is
// allocated, and a fixed-capacity list stored with more elements than it holds reads and drops
// the surplus (so the fields after it are not misread).

#include "Runtime/Animation/ChainedAllocator.h"
#include "Runtime/Posarin/ClipMuscle.h"
#include "Runtime/Posarin/ValueArray.h"

namespace posarin
{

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
