#pragma once
// A block sink over a growing byte buffer in memory, handed out in 256-byte windows. The
// buffer grows as blocks are asked for (capacity doubling) and is cut to the final size when
// the writing completes; its storage then keeps at most the rest of the last window.

#include "Runtime/Serialize/CacheWriterBase.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

class MemoryCacheWriter : public CacheWriterBase
{
public:
    enum { kBlockSize = 256 };

    explicit MemoryCacheWriter(dynamic_array<UInt8>& buffer) : m_Buffer(buffer) {}

    // Cuts the buffer to the final size and gives back its storage beyond the last window, so
    // that writing the same data into the same buffer again does not reallocate.
    bool FinishWriting(std::size_t size) override
    {
        if (size > m_Buffer.size())
            return false;
        const std::size_t lastWindowEnd = (size + kBlockSize - 1) / kBlockSize * kBlockSize;
        if (m_Buffer.capacity() > lastWindowEnd)
        {
            m_Buffer.resize_uninitialized(lastWindowEnd < m_Buffer.size() ? lastWindowEnd : m_Buffer.size());
            m_Buffer.shrink_to_fit();
        }
        m_Buffer.resize_uninitialized(size);
        return true;
    }

    void LockBlock(std::size_t index, unsigned char** begin, unsigned char** end) override
    {
        const std::size_t needed = index * kBlockSize + kBlockSize;
        if (m_Buffer.size() < needed)
        {
            if (m_Buffer.capacity() < needed)
            {
                std::size_t capacity = m_Buffer.capacity() > 0 ? m_Buffer.capacity() : std::size_t(kBlockSize);
                while (capacity < needed)
                    capacity *= 2;
                m_Buffer.reserve(capacity);
            }
            m_Buffer.resize_uninitialized(needed);
        }
        if (m_Buffer.size() < needed)
        {
            // Out of memory (already reported): the writer keeps nothing from here on.
            *begin = *end = nullptr;
        }
        else
        {
            *begin = m_Buffer.data() + index * kBlockSize;
            *end = *begin + kBlockSize;
        }
        ++m_LockCount;
    }
    void UnlockBlock(std::size_t) override { --m_LockCount; }

    std::size_t GetBlockSize() const override { return kBlockSize; }
    std::string GetSourceName() const override { return "MemoryStream"; }
    std::size_t GetLength() const override { return m_Buffer.size(); }

    int GetLockCount() const { return m_LockCount; }

private:
    dynamic_array<UInt8>& m_Buffer;
    int m_LockCount = 0;
};
