#include "Runtime/Serialize/FileCacherRead.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

FileCacherRead::FileCacherRead(const std::string& path, std::size_t blockSize, std::size_t maximumCachedBlocks)
    : m_Path(PathToAbsolutePath(path).str()), m_BlockSize(blockSize > 0 ? blockSize : 1),
      m_MaximumCachedBlocks(maximumCachedBlocks)
{
    if (m_File.Open(m_Path, kReadPermission, kSilentReturnOnOpenFail))
    {
        // The length of what is open, so it cannot disagree with the stream being read. The
        // reads go to the open file's descriptor at their position (ReadFromFile): one request
        // each, with no seek and no copy through the stream's own buffer.
        m_Descriptor = fileno(m_File.GetHandle());
        struct stat status;
        if (m_Descriptor >= 0 && fstat(m_Descriptor, &status) == 0 && status.st_size > 0)
            m_FileSize = std::size_t(status.st_size);
    }
    else
    {
        std::string message = "Could not open file " + m_Path + " for read";
        ErrorString(message);
    }
}

FileCacherRead::~FileCacherRead()
{
    for (auto& entry : m_Blocks)
        ORVEL_FREE(kMemFile, entry.second.data);
    m_Blocks.clear();
    if (m_File.IsOpen())
        m_File.Close();
}

bool FileCacherRead::ReadFromFile(void* buffer, std::size_t position, std::size_t size)
{
    std::size_t read = 0;
    while (m_Descriptor >= 0 && read < size)
    {
        const ssize_t count = pread(m_Descriptor, static_cast<unsigned char*>(buffer) + read, size - read,
            off_t(position + read));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        read += std::size_t(count);
    }
    if (read < size)
        std::memset(static_cast<unsigned char*>(buffer) + read, 0, size - read);
    return read == size;
}

void FileCacherRead::ReadRange(void* buffer, std::size_t position, std::size_t size)
{
    const bool beyondEnd = position > m_FileSize || m_FileSize - position < size;
    if (beyondEnd)
        ErrorString("m_FileSize - position < size");
    // Bytes beyond the end are zero; a short read inside the file is a failure of the file.
    if (!ReadFromFile(buffer, position, size) && m_File.IsOpen() && !beyondEnd)
        ErrorString("Could not read " + std::to_string(size) + " bytes at " + std::to_string(position) + " from " + m_Path);
}

void FileCacherRead::EvictOne()
{
    auto oldest = m_Blocks.end();
    for (auto it = m_Blocks.begin(); it != m_Blocks.end(); ++it)
    {
        if (it->second.lockCount == 0 && (oldest == m_Blocks.end() || it->second.lastUse < oldest->second.lastUse))
            oldest = it;
    }
    if (oldest == m_Blocks.end())
        return;
    ORVEL_FREE(kMemFile, oldest->second.data);
    m_Blocks.erase(oldest);
}

void FileCacherRead::LockBlock(std::size_t index, unsigned char** begin, unsigned char** end)
{
    const std::size_t start = index * m_BlockSize;
    const std::size_t valid = start < m_FileSize ? std::min(m_BlockSize, m_FileSize - start) : 0;

    auto it = m_Blocks.find(index);
    if (it == m_Blocks.end())
    {
        if (valid == 0)
        {
            // Beyond the file (or no file at all): a block without bytes.
            *begin = *end = nullptr;
            return;
        }
        if (m_Blocks.size() >= m_MaximumCachedBlocks)
            EvictOne();
        Block block;
        block.data = static_cast<unsigned char*>(ORVEL_MALLOC_NULL(kMemFile, m_BlockSize));
        if (block.data == nullptr)
        {
            *begin = *end = nullptr;
            return;
        }
        block.valid = valid;
        if (!ReadFromFile(block.data, start, valid))
            ErrorString("Could not read block " + std::to_string(index) + " of " + m_Path);
        // Bytes beyond the file's end are zero as well: nothing unfilled leaves this cache.
        if (valid < m_BlockSize)
            std::memset(block.data + valid, 0, m_BlockSize - valid);
        it = m_Blocks.emplace(index, block).first;
    }

    Block& block = it->second;
    block.lastUse = ++m_UseCounter;
    ++block.lockCount;
    *begin = block.data;
    *end = block.data + block.valid;
}

void FileCacherRead::UnlockBlock(std::size_t index)
{
    auto it = m_Blocks.find(index);
    if (it == m_Blocks.end())
        return;
    if (it->second.lockCount > 0)
        --it->second.lockCount;
    if (it->second.lockCount == 0 && m_Blocks.size() > m_MaximumCachedBlocks)
        EvictOne();
}

void* FileCacherRead::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}
