/*
 * Presents a table of separate blocks as one continuous range of bytes. LockBlock hands out the
 * caller's block itself, while ReadRange joins pieces from neighbouring blocks into one copy.
 * Neither the table nor the blocks are copied or freed, so both must outlive the reader.
 */
#pragma once
// A block source over equal-size blocks that the caller owns (a file handed over from memory).

#include "Runtime/Serialize/CacheReaderBase.h"

#include <cstring>

class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    // blocks: ceil(length / blockSize) pointers to blockSize bytes each (the last may be shorter).
    MemoryCacherReadBlocks(unsigned char** blocks, std::size_t length, std::size_t blockSize)
        : m_Blocks(blocks), m_Length(length), m_BlockSize(blockSize)
    {
    }

    void ReadRange(void* buffer, std::size_t position, std::size_t size) override
    {
        unsigned char* out = static_cast<unsigned char*>(buffer);
        while (size > 0)
        {
            if (position >= m_Length || m_BlockSize == 0)
            {
                std::memset(out, 0, size);
                return;
            }
            // With 256-byte blocks and a length of 600, 20 bytes at 250 arrive as 6 from block 0
            // at offset 250, then 14 from block 1 at offset 0.
            const std::size_t index = position / m_BlockSize;
            const std::size_t offset = position - index * m_BlockSize;
            std::size_t piece = m_BlockSize - offset;
            // The last block may be short, so the piece must also end at m_Length.
            if (piece > m_Length - position)
                piece = m_Length - position;
            if (piece > size)
                piece = size;
            std::memcpy(out, m_Blocks[index] + offset, piece);
            out += piece;
            position += piece;
            size -= piece;
        }
    }

    void LockBlock(std::size_t index, unsigned char** begin, unsigned char** end) override
    {
        const std::size_t start = index * m_BlockSize;
        // With a block size of 0 every start is 0, and the range test alone would accept any index
        // of a nonempty source.
        if (m_BlockSize == 0 || start >= m_Length)
        {
            *begin = *end = nullptr;
            return;
        }
        *begin = m_Blocks[index];
        *end = *begin + (m_Length - start < m_BlockSize ? m_Length - start : m_BlockSize);
    }
    void UnlockBlock(std::size_t) override {}

    std::size_t GetBlockSize() const override { return m_BlockSize; }
    std::string GetSourceName() const override { return "none"; }
    std::size_t GetLength() const override { return m_Length; }
    void* GetAddressOfMemory() override { return m_Blocks != nullptr ? m_Blocks[0] : nullptr; }

private:
    unsigned char** m_Blocks;
    std::size_t m_Length;
    std::size_t m_BlockSize;
};
