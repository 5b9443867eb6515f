#pragma once
// Checks of Posarin constants that come from outside (asset files), run once before first use.
//
// The evaluation steps trust their constants: parents before children, streams, dense samples,
// value slots, tree children, states and transitions all index arrays without further tests. Each
// check here walks one constant kind inside the block it was loaded into (its first byte and byte
// size) and refuses it, with a logged error naming the failed check, when any link or array leaves
// the block or is misaligned, a count exceeds what the block can hold, a parent does not precede
// its child, a required human bone is absent or an index lies outside its array. A constant that
// passes can be sampled, stepped and converted without reading outside the block.

#include "Runtime/Posarin/BlendTree.h"
#include "Runtime/Posarin/Clip.h"
#include "Runtime/Posarin/Human.h"
#include "Runtime/Posarin/Skeleton.h"
#include "Runtime/Posarin/StateMachine.h"
#include "Runtime/Posarin/ValueArray.h"

#include <cstddef>

namespace posarin
{

bool CheckSkeleton(const void* block, std::size_t size, const Skeleton* skeleton);
bool CheckValueArrayConstant(const void* block, std::size_t size, const ValueArrayConstant* constant);
bool CheckClip(const void* block, std::size_t size, const Clip* clip);
bool CheckBlendTree(const void* block, std::size_t size, const BlendTreeConstant* tree);
bool CheckStateMachine(const void* block, std::size_t size, const StateMachineConstant* machine);
bool CheckHuman(const void* block, std::size_t size, const Human* human);

} // namespace posarin
