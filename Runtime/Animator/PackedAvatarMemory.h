#pragma once
// The avatar memory of one Animator packed into one block: the AvatarMemory record at offset 0,
// then, depth first and in field order, every record and array it links (controller memory,
// state-machine and state memories, the layers' blending states with their poses, the layer
// weights and skeleton masks, the value arrays). Each target is appended at the block's end,
// aligned to its own alignment, as soon as its link is written; a null link or an empty array
// writes offset 0 and appends nothing.
//
// Every link is an offset from its own slot followed by a reserved word that stays 0 (links are
// resolved on use), so the block is valid at any address it is copied to. The records' field
// order, widths and alignments are those of the native records (AvatarRecords.h).

#include "Runtime/Animation/PosarinAllocator.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace posarin
{
struct AvatarMemory;
}

// Writes the tree under memory into bytes (replacing what it held); false when a record would lie
// beyond the reach of a link.
bool WritePackedAvatarMemory(const posarin::AvatarMemory& memory, dynamic_array<UInt8>& bytes);

// The packed block in a block of its own from allocator (alignment 16), its size in size; null
// when writing or the allocation fails.
posarin::AvatarMemory* PackAvatarMemory(const posarin::AvatarMemory& memory, posarin::memory::Allocator& allocator,
    SInt32& size);
