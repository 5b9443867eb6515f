#pragma once
// A block sink for writing: hands out fixed-size writable blocks of a growing byte sequence.
// The cursor CachedStreamWriter moves over one; MemoryCacheWriter implements it over a byte
// buffer, the cloning code over a list of small blocks.

#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <string>

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() {}

    // The writer reports the total bytes written; false when the sink cannot keep them.
    virtual bool FinishWriting(std::size_t size) = 0;
    // Whether the sink can hand out its contents as one block of memory afterwards.
    virtual bool IsContiguousMemory() const { return false; }
    // Makes block `index` writable: [begin, end) is the whole block.
    virtual void LockBlock(std::size_t index, unsigned char** begin, unsigned char** end) = 0;
    virtual void UnlockBlock(std::size_t index) = 0;
    virtual std::size_t GetBlockSize() const = 0;
    virtual std::string GetSourceName() const = 0;
    virtual std::size_t GetLength() const = 0;
    virtual void* GetAddressOfMemory()
    {
        ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
        return nullptr;
    }
};
