#pragma once
// A transfer family that lays a graph of plain structures out as one position-independent
// blob: structures follow each other in a growing buffer and every pointer between them becomes
// an offset pointer, the number of bytes from the pointer's own slot to its target (0 for
// null). Blobs can be made for another target's pointer width and byte order, and identical
// sub-blocks can be shared (ReduceCopy).
//
// A body writes a structure like this:
//     writer.Push(sizeof(Node), &node, alignof(Node));
//     writer.TransferBasicData(node.value);
//     writer.NoOp();
//     BlobWriter::PatchRecord patch;
//     writer.WriteOffsetPtr(node.child != nullptr, &patch, alignof(Node));
//     ... the child's own Push / fields / Pop ...
//     writer.ReduceCopy(patch, alignof(Node));
//     writer.Pop();

#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TransferFunctions/TransferUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>
#include <deque>

class BlobWriter : public TransferBase
{
public:
    enum { kNoPatch = 0xFFFFF };

    struct PatchRecord
    {
        UInt32 slot = kNoPatch;        // position of the pointer slot in the buffer
        UInt32 target = kNoPatch;      // where the target starts
        UInt32 sizeBefore = kNoPatch;  // buffer size before the target was added
    };

    BlobWriter(dynamic_array<UInt8>& output, UInt32 flags, SInt32 targetCode);

    static constexpr bool IsWriting() { return true; }

    void Push(std::size_t size, const void* source, std::size_t alignment);
    void Pop() { if (!m_Blocks.empty()) m_Blocks.pop_back(); }
    void WriteOffsetPtr(bool nonNull, PatchRecord* patch, std::size_t alignment);
    void ReduceCopy(const PatchRecord& patch, std::size_t alignment);
    bool HasDebugPointers() const { return m_TargetCode == -2; }
    void NoOp() {}

    // A scalar at the top block's write position, in the target's byte order.
    template<class T>
    void TransferBasicData(const T& data)
    {
        T value = data;
        if (m_Swap && sizeof(T) > 1)
            TransferDetail::SwapBytes(value);
        WriteBytes(&value, sizeof(T));
    }

    void SetReduce(bool reduce) { m_Reduce = reduce; }
    bool IsBlockStart() const { return m_BlockStart; }
    // Bytes an offset pointer takes.
    std::size_t GetPointerSize() const { return (m_WidePointers ? 8 : 4) + (HasDebugPointers() ? 4 : 0); }
    dynamic_array<UInt8>& GetOutput() { return m_Output; }

private:
    struct Block
    {
        UInt32 offset;
        UInt32 position;
        const void* source;
        std::size_t size;
    };

    void WriteBytes(const void* data, std::size_t size);
    void WritePointerValue(std::size_t slot, SInt32 value);

    dynamic_array<UInt8>& m_Output;
    SInt32 m_TargetCode;
    bool m_BlockStart = true;
    bool m_Reduce = false;
    bool m_WidePointers;
    bool m_Swap;
    std::deque<Block> m_Blocks;
};
