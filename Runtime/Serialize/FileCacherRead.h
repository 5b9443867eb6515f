#pragma once
// A block source over a file: blocks are read on demand into owned buffers and kept in a small
// cache with least-recently-used eviction among the unlocked ones.
//
// A file that cannot be opened is logged once ("Could not open file %s for read") and holds no
// bytes: its length is 0, so every read through a cursor fails its bounds check (one corruption
// message, zeros), and no block is ever handed out with unfilled bytes. Bytes a read from an
// open file could not deliver are zero.

#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Utilities/File.h"

#include <map>

class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(const std::string& path, std::size_t blockSize, std::size_t maximumCachedBlocks);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void ReadRange(void* buffer, std::size_t position, std::size_t size) override;
    void LockBlock(std::size_t index, unsigned char** begin, unsigned char** end) override;
    void UnlockBlock(std::size_t index) override;
    std::size_t GetBlockSize() const override { return m_BlockSize; }
    std::string GetSourceName() const override { return m_Path; }
    std::size_t GetLength() const override { return m_FileSize; }
    void* GetAddressOfMemory() override;

    bool IsOpen() const { return m_File.IsOpen(); }
    std::size_t GetCachedBlockCount() const { return m_Blocks.size(); }
    bool IsBlockCached(std::size_t index) const { return m_Blocks.count(index) != 0; }

private:
    struct Block
    {
        unsigned char* data = nullptr;
        std::size_t valid = 0;
        int lockCount = 0;
        std::size_t lastUse = 0;
    };

    // Frees the unlocked block with the oldest stamp; nothing when every block is locked.
    void EvictOne();
    // Reads size bytes at position into buffer; bytes that could not be read are zero. False
    // when not all were read.
    bool ReadFromFile(void* buffer, std::size_t position, std::size_t size);

    std::string m_Path;
    File m_File;
    int m_Descriptor = -1;   // the open file's, or -1
    std::size_t m_FileSize = 0;
    std::size_t m_BlockSize;
    std::size_t m_MaximumCachedBlocks;
    std::size_t m_UseCounter = 0;
    std::map<std::size_t, Block> m_Blocks;
};
