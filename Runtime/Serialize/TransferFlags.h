#pragma once
// Flag words of the transfer families.
//
// Transfer flags are one 32-bit word given when a transfer is constructed; every transfer body
// can read them. Meta flags are one 32-bit word per declared field; the type-tree family stores
// them in the field's node (ORed with the parent's), the remap family keeps a stack of them.

#include <cstdint>

typedef std::int8_t SInt8;
typedef std::uint8_t UInt8;
typedef std::int16_t SInt16;
typedef std::uint16_t UInt16;
typedef std::int32_t SInt32;
typedef std::uint32_t UInt32;

enum TransferInstructionFlags : UInt32
{
    kNoTransferInstructionFlags = 0,
    // Object references are stored as (file ID, path ID) relative to the file being written or
    // read; without it the raw instance ID is stored.
    kReadWriteFromSerializedFile = 1 << 0,
    // Type trees: fields whose meta flags hold kDontNumberInTypeTree get index -1.
    kSkipUnnumberedFields = 1 << 5,
    // Set on every read from a serialized file.
    kLoadFromSerializedFile = 1 << 8,
    // The data is in the opposite byte order.
    kSwapEndianess = 1 << 9,
    // Copy between objects in memory: the links between game objects, components and transforms
    // are left out.
    kInMemoryObjectCopy = 1 << 14,
    // The object is read for a loading-thread request.
    kThreadedLoad = 1 << 23,
    // The object comes from one of the built-in resource files.
    kFromBuiltinResources = 1 << 24,
};

enum TransferMetaFlags : UInt32
{
    kNoTransferFlags = 0,
    // Not shown to users (the two words of a reference, the characters of a string).
    kHiddenField = 1 << 0,
    // Read-only for users (built-in layer names).
    kReadOnlyField = 1 << 4,
    // A reference that the reference collector follows.
    kStrongReference = 1 << 6,
    // Shown as a check box (enabled flags).
    kShowAsCheckBox = 1 << 8,
    // Shown only in the debug view.
    kDebugOnlyField = 1 << 11,
    // With kSkipUnnumberedFields the field takes no index number in the type tree.
    kDontNumberInTypeTree = 1 << 12,
    // Maintained by the type-tree family: the stream is aligned after this field ...
    kAlignBytesAfter = 1 << 14,
    // ... and on a node when any descendant carries kAlignBytesAfter. Never inherited.
    kAnyChildAligns = 1 << 15,
    // The link of a component to its game object.
    kGameObjectLink = 1 << 16,
    // Value types that are vectors (Vector3f, Quaternionf and the like).
    kVectorValue = 1 << 21,
    // Bit masks (layer masks).
    kBitMaskValue = 1 << 22,
};

// Transfer calls take meta flags and transfer flags as plain UInt32 words, so bodies may combine
// the names above or pass the numbers they are documented with (0x10041 and the like).
inline constexpr UInt32 operator|(TransferMetaFlags a, TransferMetaFlags b) { return UInt32(a) | UInt32(b); }
inline constexpr UInt32 operator|(TransferInstructionFlags a, TransferInstructionFlags b)
{
    return UInt32(a) | UInt32(b);
}
