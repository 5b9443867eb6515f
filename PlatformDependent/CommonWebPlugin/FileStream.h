#pragma once
// Streamed web files and the file streams that receive their payload.
//
// A streamed web file is a big-endian header beginning "OrvelWeb" (LZMA payload) or "OrvelRaw"
// (stored payload), with a level table, then the payload. Uncompressed, the payload starts with a
// directory (file count, then name, offset and size of each file) followed by the files' bytes.
// A file stream is fed the payload in order, keeps the uncompressed bytes in 100 KB blocks that
// the persistent manager reads files from in place, lists the files that are complete and checks
// an optional CRC-32 over the files' bytes in directory order.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/LzmaDecoder.h"
#include "Runtime/Threads/Mutex.h"

enum
{
    kFileStreamBlockSize = 102400,
    kLzmaOutputBufferSize = 0x40000
};

struct WebStreamLevel
{
    std::uint32_t first = 0;
    std::uint32_t uncompressedEnd = 0;
};

struct WebStreamHeader
{
    std::uint32_t streamVersion = 0;
    std::string firstVersion;
    std::string secondVersion;
    std::uint32_t reserved = 0;
    std::uint32_t headerSize = 0;
    std::uint32_t completeFileSize = 0;
    std::uint32_t levelsBeforeReady = 0;
    std::vector<WebStreamLevel> levels;
    bool complete = false;
    bool compressed = false;
};

// Parses a header from the bytes [begin, end) of the start of a file: 0 complete, 1 more bytes
// are needed, 2 not a streamed web file.
int ParseWebStreamHeader(WebStreamHeader& header, const std::uint8_t* begin, const std::uint8_t* end);

// The standard reflected CRC-32 (the same values as zlib's): start with 0xFFFFFFFF, complement
// the result.
std::uint32_t Crc32Update(std::uint32_t crc, const std::uint8_t* data, std::size_t length);

// "CRC Mismatch. Expected %lx, got %lx. Will not load AssetBundle"
std::string FormatCrcMismatch(std::uint32_t expected, std::uint32_t computed);

struct FileStreamEntry
{
    std::string name;
    std::uint32_t end = 0;              // exclusive payload offset
    std::uint8_t** blocks = nullptr;    // the stream's block table (null for streams on disk)
    std::uint32_t start = 0;
};

class FileStream
{
public:
    enum Kind
    {
        kCompressedMemory = 0,
        kCompressedDiskCache = 1,
        kUncompressedMemory = 2,
        kUncompressedDiskCache = 3
    };

    FileStream() = default;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    virtual void AddFile(const std::string& name, std::uint32_t start, std::uint32_t end) = 0;
    virtual ~FileStream() = default;
    // Every payload byte has been fed (or the download was given up).
    virtual void Finish() = 0;
    virtual void Feed(const std::uint8_t* data, std::uint32_t length) = 0;
    virtual int GetKind() const = 0;
    virtual std::uint32_t GetTotalSize() const = 0;
    virtual std::uint32_t GetProcessedSize() const = 0;

    // True when the error came from the download cache rather than from the file itself (the
    // loader then goes on in memory).
    virtual bool FailedOnCache() const { return false; }
    // Whether a directory entry's name is acceptable to this kind of stream.
    virtual bool AcceptsFileName(const std::string&) const { return true; }

    // Rebuilds the directory from the given bytes: 1, or 0 with the directory error set.
    int ReadDirectory(const std::uint8_t* data, std::uint32_t length);
    // For the streams in memory: reads the directory from the first block. 1 while there is no
    // block yet. Without keepError a failure on a stream that had no error leaves none.
    int TryReadDirectory(bool keepError);
    void CheckCrc();

    std::vector<FileStreamEntry> GetDirectory() const;
    // The names of the directory's files, in directory order.
    std::vector<std::string> GetDirectoryNames() const;
    // The bytes [offset, offset + length) of the payload from the block table (memory kinds).
    bool ReadPayload(std::uint32_t offset, void* buffer, std::uint32_t length) const;
    std::uint8_t** GetBlocks() const;
    std::uint32_t GetBlockCount() const;

    std::string GetError() const;
    bool HasError() const;
    void SetError(const std::string& error);
    void SetExpectedCrc(std::uint32_t crc) { m_ExpectedCrc = crc; }
    std::uint32_t GetExpectedCrc() const { return m_ExpectedCrc; }
    // The CRC computed by the last check (0 before one ran).
    std::uint32_t GetComputedCrc() const { return m_ComputedCrc; }

protected:
    // Allocates a block table for a payload of total bytes with every block; prints the
    // allocation failure and sets the error on failure.
    bool AllocateBlocks(std::uint32_t total);
    void FreeBlocks();
    void CopyIntoBlocks(std::uint32_t offset, const std::uint8_t* data, std::uint32_t length);

    std::vector<FileStreamEntry> m_Directory;
    mutable Mutex m_DirectoryMutex;  // guards the directory, the error text and the block table
    std::string m_Error;
    std::uint32_t m_ExpectedCrc = 0;
    std::uint32_t m_ComputedCrc = 0;
    std::uint8_t** m_Blocks = nullptr;
    std::uint32_t m_BlockCount = 0;
};

class CompressedFileStream : public FileStream
{
public:
    ~CompressedFileStream() override;
    void Finish() override;
    void Feed(const std::uint8_t* data, std::uint32_t length) override;
    std::uint32_t GetTotalSize() const override { return m_Total.load(std::memory_order_acquire); }
    std::uint32_t GetProcessedSize() const override { return m_Produced.load(std::memory_order_acquire); }

protected:
    // Stores the next length bytes of the output buffer at the payload offset m_Produced.
    virtual void WriteDecompressed(std::uint32_t length) = 0;
    void ReleaseDecoder();

    bool m_DecoderReady = false;
    LzmaDecoderState m_Decoder;
    std::atomic<std::uint32_t> m_Total{0};
    std::atomic<std::uint32_t> m_Produced{0};
    std::uint8_t* m_Output = nullptr;
    bool m_WarnedTrailingInput = false;
};

class CompressedFileStreamMemory : public CompressedFileStream
{
public:
    ~CompressedFileStreamMemory() override;
    void AddFile(const std::string& name, std::uint32_t start, std::uint32_t end) override;
    void Finish() override;
    int GetKind() const override { return kCompressedMemory; }

protected:
    void WriteDecompressed(std::uint32_t length) override;
};

class UncompressedFileStream : public FileStream
{
public:
    ~UncompressedFileStream() override;
    void AddFile(const std::string& name, std::uint32_t start, std::uint32_t end) override;
    void Finish() override;
    void Feed(const std::uint8_t* data, std::uint32_t length) override;
    int GetKind() const override { return kUncompressedMemory; }
    std::uint32_t GetTotalSize() const override { return m_Total; }
    std::uint32_t GetProcessedSize() const override { return m_Received.load(std::memory_order_acquire); }
    // Set by the loader before the first Feed.
    void SetTotalSize(std::uint32_t total) { m_Total = total; }

private:
    std::uint32_t m_Total = 0;
    std::atomic<std::uint32_t> m_Received{0};
};
