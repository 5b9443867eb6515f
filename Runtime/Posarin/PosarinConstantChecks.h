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

#include "Runtime/Posarin/AvatarRecords.h"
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
// The avatar: its skeleton and default pose, its human (when present), the human-node index array
// (one avatar node below the node count per human node) and the root-motion node.
bool CheckAvatarConstant(const void* block, std::size_t size, const AvatarConstant* avatar);
// The controller: its state machines, values and defaults, and every layer's state-machine and
// motion-set indices, blending mode, flags, skeleton mask, and each state's clip list inside the
// layer's leaves.
bool CheckControllerConstant(const void* block, std::size_t size, const ControllerConstant* controller);
// A clip constant: its clip, every m_IndexArray slot -1 or below the clip's curve count, the
// additional curve indices -1 or below the binding's value count, the value deltas and the flags.
bool CheckClipMuscleConstant(const void* block, std::size_t size, const ClipMuscleConstant* clip);

} // namespace posarin
