#pragma once
// What every transfer family offers a transfer body besides its own stream or tree.
//
// A class describes its stored fields once, as a template over the family:
//
//     template<class TransferFunction>
//     void Behaviour::Transfer(TransferFunction& transfer)
//     {
//         Super::Transfer(transfer);
//         transfer.Transfer(m_Enabled, "m_Enabled", kHiddenField | kShowAsCheckBox);
//         transfer.Align();
//     }
//
// and the four families (BinaryWriteTransfer, BinaryReadTransfer, PPtrRemapTransfer,
// TypeTreeTransfer) run that same body. Every family accepts the same calls:
//
//   Transfer(field, name, metaFlags)          any field with SerializeTraits
//   TransferWithTypeString(field, name, typeName, metaFlags)
//                                             the same under another type-tree name
//   TransferBasicData(scalar)                 a scalar inside a node the caller opened
//   TransferSTLStyleArray(container, metaFlags)
//                                             SInt32 count then the elements
//   TransferPPtr(instanceID)                  an object reference ("m_FileID", "m_PathID")
//   TransferTypeless(&byteCount, name, metaFlags) then TransferTypelessData(byteCount, data)
//                                             a blob of bytes the type tree does not describe
//   Align()                                   pads / skips to a multiple of 4 of the stream position
//   SetVersion(n)                             the layout version of the current type-tree node
//
// The queries below are constant per family, so bodies can branch on them at compile time.

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

class TransferBase
{
public:
    explicit TransferBase(UInt32 flags = 0, void* userData = nullptr) : m_Flags(flags), m_UserData(userData) {}

    UInt32 GetFlags() const { return m_Flags; }
    void SetFlags(UInt32 flags) { m_Flags = flags; }

    // Object references are converted to and from (file ID, path ID) of a serialized file.
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kReadWriteFromSerializedFile) != 0; }
    // A copy between objects in memory: links between game objects, components and transforms
    // are left out.
    bool IsInMemoryCopy() const { return (m_Flags & kInMemoryObjectCopy) != 0; }
    // Read for a loading-thread request.
    bool IsThreadedLoad() const { return (m_Flags & kThreadedLoad) != 0; }

    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapPPtrTransfer() { return false; }
    static constexpr bool IsTypeTreeTransfer() { return false; }

    void SetVersion(int) {}
    void Align() {}

protected:
    UInt32 m_Flags;
    void* m_UserData;
};
