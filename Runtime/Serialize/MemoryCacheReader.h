/*
 * Serves bytes that someone else owns: LockBlock returns pointers straight into the buffer, while
 * ReadRange copies an arbitrary range out. Both work from the pointer and size taken at
 * construction, so the bytes must stay in place for as long as the reader is used. Locking pins
 * nothing here; the count just records the balance of LockBlock and UnlockBlock calls.
 */
#pragma once
// A block source over a byte buffer in memory, handed out in 256-byte windows.

#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>
#include <string>
#include <utility>

class MemoryCacheReader : public CacheReaderBase
{
public:
    enum { kBlockSize = 256 };

    explicit MemoryCacheReader(const dynamic_array<UInt8>& buffer) : m_Data(buffer.data()), m_Size(buffer.size()) {}
    MemoryCacheReader(const void* data, std::size_t size) : m_Data(static_cast<const UInt8*>(data)), m_Size(size) {}
    // Bytes that belong to a file: its path names them in the reader's messages.
    MemoryCacheReader(const void* data, std::size_t size, std::string sourceName)
        : m_Data(static_cast<const UInt8*>(data)), m_Size(size), m_SourceName(std::move(sourceName))
    {
    }

    void ReadRange(void* buffer, std::size_t position, std::size_t size) override
    {
        unsigned char* out = static_cast<unsigned char*>(buffer);
        // Comparing first keeps the subtraction from wrapping. With 600 bytes, a read of 20 at 590
        // has 10 available: 10 are copied and 10 zeroed.
        const std::size_t available = position < m_Size ? m_Size - position : 0;
        const std::size_t copied = size < available ? size : available;
        if (copied > 0)
            std::memcpy(out, m_Data + position, copied);
        if (copied < size)
            std::memset(out + copied, 0, size - copied);
    }

    void LockBlock(std::size_t index, unsigned char** begin, unsigned char** end) override
    {
        const std::size_t start = index * kBlockSize;
        if (start >= m_Size)
        {
            *begin = *end = nullptr;
        }
        else
        {
            // With 600 bytes, window 2 starts at 512 and holds 88 bytes, while window 3 would
            // start at 768 and is null.
            const std::size_t valid = m_Size - start < kBlockSize ? m_Size - start : std::size_t(kBlockSize);
            *begin = const_cast<unsigned char*>(m_Data + start);
            *end = *begin + valid;
        }
        // Empty windows count too, so a null result still needs its UnlockBlock.
        ++m_LockCount;
    }
    void UnlockBlock(std::size_t) override { --m_LockCount; }

    std::size_t GetBlockSize() const override { return kBlockSize; }
    std::string GetSourceName() const override { return m_SourceName; }
    std::size_t GetLength() const override { return m_Size; }
    void* GetAddressOfMemory() override { return const_cast<UInt8*>(m_Data); }

    int GetLockCount() const { return m_LockCount; }

private:
    const UInt8* m_Data;
    std::size_t m_Size;
    std::string m_SourceName = "MemoryStream";
    int m_LockCount = 0;
};
