#pragma once
// The writing cursor of the binary transfer families. It moves over a block sink
// (CacheWriterBase): writes that fit into the locked block are a comparison and a copy, the
// rest goes through the slow path, which writes in pieces of at most one block.

#include "Runtime/Serialize/CacheWriterBase.h"

#include <cstring>

class CachedStreamWriter
{
public:
    CachedStreamWriter() {}
    CachedStreamWriter(const CachedStreamWriter&) = delete;
    CachedStreamWriter& operator=(const CachedStreamWriter&) = delete;
    ~CachedStreamWriter()
    {
        if (m_HasBlock)
            m_Cacher->UnlockBlock(m_Block);
    }

    // Locks block 0 and puts the cursor at its start.
    void InitWrite(CacheWriterBase& cacher);

    void Write(const void* data, std::size_t size)
    {
        if (size < std::size_t(m_BlockEnd - m_Cursor))
        {
            std::memcpy(m_Cursor, data, size);
            m_Cursor += size;
        }
        else
        {
            WriteSlow(data, size);
        }
    }

    template<class T>
    void Write(const T& value) { Write(&value, sizeof(T)); }

    // Pads with zero bytes to the next multiple of 4 of the position.
    void Align()
    {
        const std::size_t misalign = GetPosition() & 3;
        if (misalign != 0)
        {
            static const unsigned char zeros[4] = {0, 0, 0, 0};
            Write(zeros, 4 - misalign);
        }
    }

    std::size_t GetPosition() const { return m_BlockStart + std::size_t(m_Cursor - m_BlockBegin); }

    // Releases the block and reports the final size to the sink; false when the sink refused it
    // or could not hand out a block on the way (the bytes from there on are lost).
    bool CompleteWriting();

    CacheWriterBase* GetCacher() const { return m_Cacher; }
    bool HasFailed() const { return m_Failed; }

private:
    void WriteSlow(const void* data, std::size_t size);
    void LockBlockAt(std::size_t index);

    unsigned char* m_Cursor = nullptr;
    unsigned char* m_BlockBegin = nullptr;
    unsigned char* m_BlockEnd = nullptr;
    std::size_t m_Block = 0;
    bool m_HasBlock = false;
    std::size_t m_BlockSize = 0;
    std::size_t m_BlockStart = 0;
    CacheWriterBase* m_Cacher = nullptr;
    bool m_Failed = false;
};

inline void CachedStreamWriter::LockBlockAt(std::size_t index)
{
    if (m_HasBlock)
        m_Cacher->UnlockBlock(m_Block);
    unsigned char* begin = nullptr;
    unsigned char* end = nullptr;
    m_Cacher->LockBlock(index, &begin, &end);
    m_HasBlock = true;
    m_Block = index;
    m_BlockStart = index * m_BlockSize;
    if (begin == nullptr || end <= begin)
    {
        // The sink could not give the block: count the position on, keep nothing.
        static unsigned char nowhere;
        begin = end = &nowhere;
        m_Failed = true;
    }
    m_BlockBegin = m_Cursor = begin;
    m_BlockEnd = end;
}

inline void CachedStreamWriter::InitWrite(CacheWriterBase& cacher)
{
    if (m_HasBlock)
        m_Cacher->UnlockBlock(m_Block);
    m_HasBlock = false;
    m_Cacher = &cacher;
    m_BlockSize = cacher.GetBlockSize();
    m_Failed = m_BlockSize == 0;
    if (m_Failed)
    {
        static unsigned char nowhere;
        m_Cursor = m_BlockBegin = m_BlockEnd = &nowhere;
        m_BlockStart = 0;
        return;
    }
    LockBlockAt(0);
}

inline void CachedStreamWriter::WriteSlow(const void* data, std::size_t size)
{
    const unsigned char* in = static_cast<const unsigned char*>(data);
    while (size > 0)
    {
        if (m_Failed)
        {
            // Nothing more is kept; the position still advances so the final size is honest.
            m_BlockStart += size;
            return;
        }
        std::size_t piece = std::size_t(m_BlockEnd - m_Cursor);
        if (piece > size)
            piece = size;
        std::memcpy(m_Cursor, in, piece);
        m_Cursor += piece;
        in += piece;
        size -= piece;
        if (m_Cursor == m_BlockEnd)
        {
            const std::size_t position = GetPosition();
            LockBlockAt(position / m_BlockSize);
            m_Cursor = m_BlockBegin + (position - m_BlockStart);
            if (m_Failed)
                m_BlockStart = position;
        }
    }
}

inline bool CachedStreamWriter::CompleteWriting()
{
    const std::size_t position = GetPosition();
    if (m_HasBlock)
        m_Cacher->UnlockBlock(m_Block);
    m_HasBlock = false;
    if (m_Cacher == nullptr)
        return false;
    const bool finished = m_Cacher->FinishWriting(position);
    return finished && !m_Failed;
}
