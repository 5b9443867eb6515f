/*
 * Appends structures to one growing byte buffer and links them with self-relative pointers. A
 * stack of open blocks remembers where each structure's next field goes, so a child can be pushed
 * at the buffer's end while its parent is half written. WriteOffsetPtr predicts where the child
 * will start, the child's Push puts it there, and ReduceCopy can afterwards replace the child with
 * an equal earlier range.
 */
#include "Runtime/Serialize/BlobWriter.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // Works for powers of two only: 13 aligned to 8 gives 20 with the low three bits cleared,
    // which is 16. Zero means no alignment.
    std::size_t AlignUp(std::size_t value, std::size_t alignment)
    {
        if (alignment == 0)
            return value;
        return (value + alignment - 1) & ~(alignment - 1);
    }
}

BlobWriter::BlobWriter(dynamic_array<UInt8>& output, UInt32 flags, SInt32 targetCode)
    : TransferBase(flags)
    , m_Output(output)
    , m_TargetCode(targetCode)
    , m_WidePointers(targetCode == 19 || targetCode == 22 || targetCode == 24 || targetCode == 25)
    , m_Swap((flags & kSwapEndianess) != 0)
{
}

void BlobWriter::Push(std::size_t size, const void* source, std::size_t alignment)
{
    const std::size_t offset = AlignUp(m_Output.size(), alignment);
    m_Blocks.push_back({UInt32(offset), 0, source, size});
    m_Output.reserve(offset + size);
    // Zero filling gives padding and unwritten fields fixed contents, which the byte comparison in
    // ReduceCopy relies on.
    m_Output.resize_initialized(offset + size, 0);
    m_BlockStart = false;
}

void BlobWriter::WriteBytes(const void* data, std::size_t size)
{
    if (m_Blocks.empty())
    {
        ErrorString("BlobWriter: data written outside a block");
        return;
    }
    Block& block = m_Blocks.back();
    const std::size_t at = std::size_t(block.offset) + block.position;
    if (at + size > m_Output.size())
        m_Output.resize_initialized(at + size, 0);
    if (at + size <= m_Output.size())
        std::memcpy(m_Output.data() + at, data, size);
    block.position += UInt32(size);
}

void BlobWriter::WritePointerValue(std::size_t slot, SInt32 value)
{
    UInt8 bytes[8] = {};
    UInt32 word = UInt32(value);
    if (m_Swap)
        TransferDetail::SwapBytes(word);
    if (m_WidePointers && m_Swap)
        std::memcpy(bytes + 4, &word, 4);   // high word (zero) first
    else
        std::memcpy(bytes, &word, 4);
    std::memcpy(m_Output.data() + slot, bytes, m_WidePointers ? 8 : 4);
}

// The target is the aligned end of the buffer, so the child's Push must come next and use the same
// alignment. With a 16-byte block at 0 and the slot at 8, the target is 16 and the stored offset
// 8.
void BlobWriter::WriteOffsetPtr(bool nonNull, PatchRecord* patch, std::size_t alignment)
{
    m_BlockStart = nonNull;
    const std::size_t target = AlignUp(m_Output.size(), alignment);
    if (m_Blocks.empty())
    {
        ErrorString("BlobWriter: offset pointer outside a block");
        return;
    }
    Block& block = m_Blocks.back();
    const std::size_t slot = std::size_t(block.offset) + block.position;
    const std::size_t width = GetPointerSize();
    if (slot + width > m_Output.size())
        m_Output.resize_initialized(slot + width, 0);
    WritePointerValue(slot, nonNull ? SInt32(target - slot) : 0);
    if (patch != nullptr)
    {
        if (nonNull)
            *patch = {UInt32(slot), UInt32(target), UInt32(m_Output.size())};
        else
            *patch = PatchRecord();
    }
    // Advances by the full pointer size: with debug pointers that is 8 bytes, though
    // WritePointerValue fills only the first 4.
    block.position += UInt32(width);
}

// Call it once the child is complete and before anything else is appended, because everything from
// the target to the end of the buffer counts as the child. Null pointers leave kNoPatch in the
// record and return at once.
void BlobWriter::ReduceCopy(const PatchRecord& patch, std::size_t alignment)
{
    if (!m_Reduce || patch.target == kNoPatch || alignment == 0)
        return;
    const std::size_t target = patch.target;
    if (target > m_Output.size())
        return;
    const std::size_t length = m_Output.size() - target;
    for (std::size_t candidate = 0; candidate < target; candidate += alignment)
    {
        // The shared copy must survive the cut back to the size before the target.
        if (candidate + length > patch.sizeBefore)
            break;
        if (std::memcmp(m_Output.data() + candidate, m_Output.data() + target, length) == 0)
        {
            // With the slot at 24 and a match at 32, the slot receives 8. The cut then drops the
            // duplicate along with any padding before it.
            WritePointerValue(patch.slot, SInt32(candidate) - SInt32(patch.slot));
            m_Output.resize_uninitialized(patch.sizeBefore);
            return;
        }
    }
}
