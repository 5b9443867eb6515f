#pragma once
// File streams of cached downloads: each file of the payload's directory is written into a fresh
// folder of the download cache's "Temp" as its bytes arrive; once all is there the item record is
// written, the folder moves into the cache under the item name and the cache accounts it. The
// expected CRC is computed over the files' bytes as they are written, and a mismatch keeps the
// download out of the cache.

#include <string>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "Runtime/Utilities/File.h"

// The writing shared by both kinds.
class DiskCacheWriter
{
public:
    DiskCacheWriter(const std::string& url, int version);
    ~DiskCacheWriter();
    DiskCacheWriter(const DiskCacheWriter&) = delete;
    DiskCacheWriter& operator=(const DiskCacheWriter&) = delete;

    // Before the first file bytes: room in the cache for the payload. An error text or empty.
    std::string ReserveSpace(std::uint32_t total);
    // Writes the payload bytes [position, position + length) into the directory's files; an
    // error text or empty.
    std::string WriteChunk(const std::vector<FileStreamEntry>& directory, std::uint32_t position,
        const std::uint8_t* data, std::uint32_t length);
    // Checks the CRC and publishes the item; an error text or empty.
    std::string Publish(const std::vector<FileStreamEntry>& directory, std::uint32_t expectedCrc);

    const std::string& GetTempFolder() const { return m_TempFolder; }
    std::uint32_t GetComputedCrc() const { return ~m_Crc; }

private:
    File m_File;
    File m_LockFile;
    std::string m_OpenName;
    std::string m_TempFolder;
    std::string m_Url;
    int m_Version;
    std::uint32_t m_BytesWritten = 0;
    std::uint32_t m_Crc = 0xFFFFFFFFu;
};

class CompressedFileStreamDiskCache : public CompressedFileStream
{
public:
    CompressedFileStreamDiskCache(const std::string& url, int version) : m_Writer(url, version) {}
    void AddFile(const std::string& name, std::uint32_t start, std::uint32_t end) override;
    bool AcceptsFileName(const std::string& name) const override;
    bool FailedOnCache() const override { return m_CacheFailed; }
    void Finish() override;
    int GetKind() const override { return kCompressedDiskCache; }
    const DiskCacheWriter& GetWriter() const { return m_Writer; }

protected:
    void WriteDecompressed(std::uint32_t length) override;

private:
    DiskCacheWriter m_Writer;
    bool m_DirectoryRead = false;
    bool m_CacheFailed = false;
    std::vector<FileStreamEntry> m_Files;
};

class UncompressedFileStreamDiskCache : public UncompressedFileStream
{
public:
    UncompressedFileStreamDiskCache(const std::string& url, int version) : m_Writer(url, version) {}
    void AddFile(const std::string& name, std::uint32_t start, std::uint32_t end) override;
    bool AcceptsFileName(const std::string& name) const override;
    bool FailedOnCache() const override { return m_CacheFailed; }
    void Feed(const std::uint8_t* data, std::uint32_t length) override;
    void Finish() override;
    int GetKind() const override { return kUncompressedDiskCache; }
    std::uint32_t GetProcessedSize() const override { return m_Received.load(std::memory_order_acquire); }
    const DiskCacheWriter& GetWriter() const { return m_Writer; }

private:
    DiskCacheWriter m_Writer;
    bool m_DirectoryRead = false;
    bool m_CacheFailed = false;
    // The payload's first bytes until the directory could be read from them.
    std::vector<std::uint8_t> m_Head;
    std::vector<FileStreamEntry> m_Files;
    std::atomic<std::uint32_t> m_Received{0};
};
