#pragma once
// A block sink over separately allocated 256-byte blocks (16-byte aligned, under the writer's
// memory label). Blocks stay allocated across writes: writing one object after another into the
// same writer from offset 0 reuses the blocks of the previous one, so copying many objects only
// allocates blocks for the largest. Completing a write keeps size / 256 + 1 blocks. The data is
// not contiguous: GetAddressOfMemory is not supported. Header-only, so the engine core can use it.

#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/CacheWriterBase.h"
#include "Runtime/Serialize/TransferFlags.h"

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    enum { kBlockSize = 256, kBlockAlignment = 16 };

    explicit BlockMemoryCacheWriter(MemLabelId label) : m_Length(0), m_AcquiredCount(0), m_Label(label) {}
    ~BlockMemoryCacheWriter() override
    {
        while (!m_Blocks.empty())
        {
            LabeledFree(m_Blocks.back(), m_Label);
            m_Blocks.pop_back();
        }
    }
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    // Capacity of the block pointer array.
    void Reserve(std::size_t blockCount) { m_Blocks.reserve(blockCount); }

    bool FinishWriting(std::size_t size) override
    {
        m_Length = size;
        const std::size_t keep = size / kBlockSize + 1;
        while (m_Blocks.size() > keep)
        {
            LabeledFree(m_Blocks.back(), m_Label);
            m_Blocks.pop_back();
        }
        return GrowTo(keep);
    }

    void LockBlock(std::size_t index, unsigned char** begin, unsigned char** end) override
    {
        ++m_AcquiredCount;
        if (!GrowTo(index + 1))
        {
            *begin = *end = nullptr;
            return;
        }
        *begin = m_Blocks[index];
        *end = *begin + kBlockSize;
    }
    void UnlockBlock(std::size_t) override { --m_AcquiredCount; }

    std::size_t GetBlockSize() const override { return kBlockSize; }
    std::string GetSourceName() const override { return "MemoryStream"; }
    std::size_t GetLength() const override { return m_Length; }

    unsigned char** GetBlocks() { return m_Blocks.data(); }
    std::size_t GetBlockCount() const { return m_Blocks.size(); }
    int GetAcquiredCount() const { return m_AcquiredCount; }

private:
    bool GrowTo(std::size_t count)
    {
        if (m_Blocks.size() >= count)
            return true;
        if (m_Blocks.capacity() < count)
        {
            std::size_t capacity = m_Blocks.capacity() > 0 ? m_Blocks.capacity() : 1;
            while (capacity < count)
                capacity *= 2;
            m_Blocks.reserve(capacity);
        }
        while (m_Blocks.size() < count)
        {
            void* block = LabeledMalloc(kBlockSize, kBlockAlignment, m_Label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
            if (block == nullptr)
                return false;
            m_Blocks.push_back(static_cast<unsigned char*>(block));
        }
        return true;
    }

    std::size_t m_Length;
    int m_AcquiredCount;
    MemLabelId m_Label;
    std::vector<unsigned char*, stl_allocator<unsigned char*, kMemFile> > m_Blocks;
};
