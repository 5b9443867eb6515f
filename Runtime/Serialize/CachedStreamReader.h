#pragma once
// The reading cursor of the binary transfer families. It moves over a block source
// (CacheReaderBase) and may only touch the byte range it was opened on.
//
// Reads that stay inside the locked block are a comparison and a copy; everything else goes
// through the out-of-line slow path, which locks other blocks and copies whole blocks straight
// from the source. The first access outside the range (or past the source's end) logs one
// corruption message; from then on the reader yields zero bytes and logs nothing more, and its
// position keeps counting the bytes asked for, so the caller's size check sees the overrun.

#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

class CachedStreamReader
{
public:
    CachedStreamReader() {}
    CachedStreamReader(const CachedStreamReader&) = delete;
    CachedStreamReader& operator=(const CachedStreamReader&) = delete;
    ~CachedStreamReader() { ReleaseBlock(); }

    // Opens the cursor on bytes [position, position + size) of the source.
    void InitRead(CacheReaderBase& cacher, std::size_t position, std::size_t size);
    // Final position; releases the block.
    std::size_t End();

    void Read(void* data, std::size_t size)
    {
        if (size <= std::size_t(m_BlockEnd - m_Cursor))
        {
            std::memcpy(data, m_Cursor, size);
            m_Cursor += size;
        }
        else
        {
            ReadSlow(data, size);
        }
    }

    template<class T>
    void Read(T& value) { Read(&value, sizeof(T)); }

    void Skip(std::size_t size)
    {
        if (size <= std::size_t(m_BlockEnd - m_Cursor))
            m_Cursor += size;
        else
            SkipSlow(size);
    }

    // Skips to the next multiple of 4 of the position in the source.
    void Align()
    {
        const std::size_t misalign = GetPosition() & 3;
        if (misalign != 0)
            Skip(4 - misalign);
    }

    std::size_t GetPosition() const
    {
        return m_PastEnd ? m_OverrunPosition : m_BlockStart + std::size_t(m_Cursor - m_BlockBegin);
    }

    // Bytes that may still be read: inside the range and the source; 0 once past the end.
    std::size_t GetRemainingBytes() const
    {
        if (m_PastEnd)
            return 0;
        const std::size_t limit = m_RangeEnd < m_Length ? m_RangeEnd : m_Length;
        const std::size_t position = GetPosition();
        return position < limit ? limit - position : 0;
    }

    // Whether `size` more bytes can be read; when they cannot, the corruption message is logged
    // (once per reader) and the reader yields zeros from now on. Used before trusting a count
    // read from the data.
    bool CheckAvailable(std::uint64_t size)
    {
        return !m_PastEnd && BoundsCheck(GetPosition(), size);
    }

    bool IsPastEnd() const { return m_PastEnd; }
    CacheReaderBase* GetCacher() const { return m_Cacher; }
    std::size_t GetRangeStart() const { return m_RangeStart; }
    std::size_t GetRangeEnd() const { return m_RangeEnd; }

private:
    void ReadSlow(void* data, std::size_t size);
    void SkipSlow(std::size_t size);
    // Locks the block holding `position` (unless it is the current one) and puts the cursor there.
    void MoveTo(std::size_t position);
    void LockBlockAt(std::size_t index);
    // Releases the block and keeps only the position; the next access locks what it needs.
    void Park(std::size_t position);
    void ReleaseBlock();
    bool BoundsCheck(std::size_t position, std::uint64_t size);
    void Overrun(std::uint64_t end);

    unsigned char* m_Cursor = nullptr;
    unsigned char* m_BlockBegin = nullptr;
    unsigned char* m_BlockEnd = nullptr;
    CacheReaderBase* m_Cacher = nullptr;
    std::size_t m_Block = 0;
    bool m_HasBlock = false;
    std::size_t m_BlockSize = 0;
    std::size_t m_BlockStart = 0;
    std::size_t m_RangeStart = 0;
    std::size_t m_RangeEnd = 0;
    std::size_t m_Length = 0;
    bool m_PastEnd = false;
    std::size_t m_OverrunPosition = 0;
};

// ---------------------------------------------------------------------------------------------
// Slow paths. Inline so that the engine core can run transfer bodies without linking the
// serialization library.

namespace CachedStreamDetail
{
    // Stands in for blocks that hold no bytes, so the cursor never points at nothing.
    inline unsigned char* EmptyBlock()
    {
        static unsigned char byte = 0;
        return &byte;
    }

    inline std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b)
    {
        return a + b < a ? UINT64_MAX : a + b;
    }
}

inline void CachedStreamReader::InitRead(CacheReaderBase& cacher, std::size_t position, std::size_t size)
{
    ReleaseBlock();
    m_Cacher = &cacher;
    m_BlockSize = cacher.GetBlockSize();
    m_Length = cacher.GetLength();
    m_RangeStart = position;
    m_RangeEnd = std::size_t(CachedStreamDetail::SaturatingAdd(position, size));
    m_PastEnd = false;
    m_OverrunPosition = 0;
    m_Cursor = m_BlockBegin = m_BlockEnd = CachedStreamDetail::EmptyBlock();
    m_BlockStart = position;
    if (m_BlockSize == 0 || !BoundsCheck(position, 0))
    {
        if (!m_PastEnd)
            Overrun(position);
        return;
    }
    MoveTo(position);
}

inline std::size_t CachedStreamReader::End()
{
    if (m_Cacher != nullptr && !m_PastEnd)
        BoundsCheck(GetPosition(), 0);
    const std::size_t position = GetPosition();
    ReleaseBlock();
    return position;
}

inline void CachedStreamReader::ReleaseBlock()
{
    if (m_HasBlock)
        m_Cacher->UnlockBlock(m_Block);
    m_HasBlock = false;
}

inline void CachedStreamReader::LockBlockAt(std::size_t index)
{
    ReleaseBlock();
    unsigned char* begin = nullptr;
    unsigned char* end = nullptr;
    m_Cacher->LockBlock(index, &begin, &end);
    m_HasBlock = true;
    m_Block = index;
    m_BlockStart = index * m_BlockSize;
    if (begin == nullptr || end < begin)
        begin = end = CachedStreamDetail::EmptyBlock();
    // Every block is clamped to the range, so the fast path can never leave it.
    const std::size_t valid = m_RangeEnd > m_BlockStart ? m_RangeEnd - m_BlockStart : 0;
    if (std::size_t(end - begin) > valid)
        end = begin + valid;
    m_BlockBegin = begin;
    m_BlockEnd = end;
}

inline void CachedStreamReader::Park(std::size_t position)
{
    ReleaseBlock();
    m_Cursor = m_BlockBegin = m_BlockEnd = CachedStreamDetail::EmptyBlock();
    m_BlockStart = position;
}

inline void CachedStreamReader::MoveTo(std::size_t position)
{
    const std::size_t index = position / m_BlockSize;
    if (!m_HasBlock || index != m_Block)
        LockBlockAt(index);
    const std::size_t offset = position - m_BlockStart;
    // A source that holds fewer bytes in a block than its length promises: stop at what it has.
    m_Cursor = offset <= std::size_t(m_BlockEnd - m_BlockBegin) ? m_BlockBegin + offset : m_BlockEnd;
}

inline void CachedStreamReader::Overrun(std::uint64_t end)
{
    m_PastEnd = true;
    m_OverrunPosition = std::size_t(end);
    // Collapse the window: every later read takes the slow path and yields zeros.
    m_BlockEnd = m_Cursor;
}

inline bool CachedStreamReader::BoundsCheck(std::size_t position, std::uint64_t size)
{
    if (m_PastEnd)
        return false;
    const std::uint64_t end = CachedStreamDetail::SaturatingAdd(position, size);
    const char* relation = nullptr;
    std::uint64_t limit = 0;
    if (end > m_Length)
    {
        relation = ">";
        limit = m_Length;
    }
    else if (end > m_RangeEnd)
    {
        relation = ">";
        limit = m_RangeEnd;
    }
    else if (position < m_RangeStart)
    {
        relation = "<";
        limit = m_RangeStart;
    }
    if (relation == nullptr)
        return true;

    const std::string name = m_Cacher != nullptr ? m_Cacher->GetSourceName() : std::string();
    const char* format =
        "The file '%s' is corrupted! Remove it and launch orvel again!\n[Position out of bounds! %zu %s %zu]";
    const std::size_t printedEnd = std::size_t(end);
    const std::size_t printedLimit = std::size_t(limit);
    const int length = std::snprintf(nullptr, 0, format, name.c_str(), printedEnd, relation, printedLimit);
    std::string message(length > 0 ? std::size_t(length) : 0, '\0');
    std::snprintf(message.data(), message.size() + 1, format, name.c_str(), printedEnd, relation, printedLimit);
    ErrorString(message);
    Overrun(end);
    return false;
}

inline void CachedStreamReader::ReadSlow(void* data, std::size_t size)
{
    unsigned char* out = static_cast<unsigned char*>(data);
    if (m_PastEnd)
    {
        std::memset(out, 0, size);
        m_OverrunPosition = std::size_t(CachedStreamDetail::SaturatingAdd(m_OverrunPosition, size));
        return;
    }
    std::size_t position = GetPosition();
    if (!BoundsCheck(position, size))
    {
        std::memset(out, 0, size);
        return;
    }

    // The part inside the current block.
    std::size_t piece = std::size_t(m_BlockEnd - m_Cursor);
    if (piece > size)
        piece = size;
    std::memcpy(out, m_Cursor, piece);
    m_Cursor += piece;
    out += piece;
    position += piece;
    size -= piece;

    // Whole blocks straight from the source.
    if (size >= m_BlockSize && position % m_BlockSize == 0)
    {
        const std::size_t whole = size - size % m_BlockSize;
        m_Cacher->ReadRange(out, position, whole);
        out += whole;
        position += whole;
        size -= whole;
        if (size == 0)
            Park(position);
    }

    // The rest through the blocks, at most one block at a time.
    while (size > 0)
    {
        MoveTo(position);
        piece = std::size_t(m_BlockEnd - m_Cursor);
        if (piece > size)
            piece = size;
        if (piece == 0)
        {
            // The source handed out less than its length promises.
            std::memset(out, 0, size);
            Overrun(CachedStreamDetail::SaturatingAdd(position, size));
            return;
        }
        std::memcpy(out, m_Cursor, piece);
        m_Cursor += piece;
        out += piece;
        position += piece;
        size -= piece;
    }
}

inline void CachedStreamReader::SkipSlow(std::size_t size)
{
    if (m_PastEnd)
    {
        m_OverrunPosition = std::size_t(CachedStreamDetail::SaturatingAdd(m_OverrunPosition, size));
        return;
    }
    const std::size_t position = GetPosition();
    if (!BoundsCheck(position, size))
        return;
    // Skipping to the very end needs no block.
    if (position + size == m_RangeEnd || position + size == m_Length)
        Park(position + size);
    else
        MoveTo(position + size);
}
