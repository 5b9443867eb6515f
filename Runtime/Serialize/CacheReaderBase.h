#pragma once
// A block source for reading: hands out fixed-size blocks of a larger byte sequence. The cursor
// CachedStreamReader moves over one; FileCacherRead, MemoryCacherReadBlocks and
// MemoryCacheReader implement it.

#include <cstddef>
#include <string>

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() {}

    // Copies bytes [position, position + size) into buffer, bypassing the blocks. Bytes that
    // cannot be read are zero.
    virtual void ReadRange(void* buffer, std::size_t position, std::size_t size) = 0;
    // Makes block `index` addressable: [begin, end) are its valid bytes (begin == end when the
    // block holds none). Every LockBlock is paired with one UnlockBlock.
    virtual void LockBlock(std::size_t index, unsigned char** begin, unsigned char** end) = 0;
    virtual void UnlockBlock(std::size_t index) = 0;
    virtual std::size_t GetBlockSize() const = 0;
    // Name used in messages.
    virtual std::string GetSourceName() const = 0;
    // Total bytes of the sequence.
    virtual std::size_t GetLength() const = 0;
    // Address of the whole sequence when it is contiguous memory, else null (with an error).
    virtual void* GetAddressOfMemory() = 0;
};
