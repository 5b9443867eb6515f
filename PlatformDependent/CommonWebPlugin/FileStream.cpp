/*
 * Reads web stream headers and gathers the payload, LZMA-compressed or stored, into separately
 * allocated blocks of kFileStreamBlockSize bytes. Each Feed turns incoming bytes into payload,
 * copies them into the blocks and then raises its progress counter, so bytes below the counter are
 * complete. The directory at the start of the payload lists the files; it can be read while data
 * still arrives, and Finish reads it a last time before checking the CRC over the files. Failures
 * are kept as text in m_Error. m_DirectoryMutex guards the directory, the block pointers and the
 * error, and is locked again by nested calls, so it has to allow that.
 */
#include "PlatformDependent/CommonWebPlugin/FileStream.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "Runtime/Animation/CRC32.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    const char kSignatureCompressed[] = "OrvelWeb";
    const char kSignatureStored[] = "OrvelRaw";

    // Big-endian reads over [cursor, end) that fail once a value does not fit.
    struct HeaderReader
    {
        const std::uint8_t* cursor;
        const std::uint8_t* end;

        bool ReadUInt32(std::uint32_t& value)
        {
            // A failed read leaves the cursor where it was.
            if (end - cursor < 4)
                return false;
            // The first byte is the highest: 00 00 01 02 gives 258. The casts come before the
            // shifts because a byte of 0x80 or more shifted by 24 would overflow an int.
            value = (std::uint32_t)cursor[0] << 24 | (std::uint32_t)cursor[1] << 16 |
                (std::uint32_t)cursor[2] << 8 | (std::uint32_t)cursor[3];
            cursor += 4;
            return true;
        }

        bool ReadString(std::string& value)
        {
            // The terminator must lie inside the range; it is skipped but not stored. An empty
            // string is a valid value.
            const std::uint8_t* nul = std::find(cursor, end, (std::uint8_t)0);
            if (nul == end)
                return false;
            value.assign(reinterpret_cast<const char*>(cursor), nul - cursor);
            cursor = nul + 1;
            return true;
        }
    };

    std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Longer text is cut to 255 characters. The format attribute on the declaration lets the
    // compiler check the arguments.
    std::string FormatText(const char* format, ...)
    {
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        return text;
    }
}

// Returns 0 when the header is read, 1 when bytes are still needed and 2 when the data cannot be a
// valid header. Each call parses from begin again, so after a 1 the caller can try again with more
// data. Fields may be partly filled on failure; header.complete is set only at the end.
int ParseWebStreamHeader(WebStreamHeader& header, const std::uint8_t* begin, const std::uint8_t* end)
{
    if (begin == nullptr || end < begin)
        return 1;
    HeaderReader reader{begin, end};
    std::string signature;
    if (!reader.ReadString(signature))
        return 1;
    if (signature != kSignatureCompressed && signature != kSignatureStored)
        return 2;
    header.compressed = signature == kSignatureCompressed;

    if (!reader.ReadUInt32(header.streamVersion) || !reader.ReadString(header.firstVersion) ||
        !reader.ReadString(header.secondVersion) || !reader.ReadUInt32(header.reserved) ||
        !reader.ReadUInt32(header.headerSize))
        return 1;
    // The header's own size must have arrived in full, even where the fields read so far fit: a
    // headerSize of 60 with 40 bytes present gives 1.
    if (header.headerSize > (std::uint64_t)(end - begin))
        return 1;

    // Each level takes two 32-bit values, 8 bytes. The product below is formed in 64 bits, since a
    // count of 0x20000000 would come to 0 in 32 bits and pass the check.
    std::uint32_t levelCount = 0;
    if (!reader.ReadUInt32(header.levelsBeforeReady) || !reader.ReadUInt32(levelCount))
        return 1;
    if (header.levelsBeforeReady > levelCount)
        return 2;
    // Every pair must be present before the table is sized, so a hostile count cannot size it.
    if ((std::uint64_t)levelCount * 8 > (std::uint64_t)(reader.end - reader.cursor))
        return 1;
    header.levels.resize(levelCount);
    for (WebStreamLevel& level : header.levels)
        if (!reader.ReadUInt32(level.first) || !reader.ReadUInt32(level.uncompressedEnd))
            return 1;

    // Streams before version 2 do not carry this field, so it is reset rather than left from an
    // earlier parse. Version 3 adds one more value, which is read past and dropped.
    header.completeFileSize = 0;
    if (header.streamVersion >= 2)
    {
        if (!reader.ReadUInt32(header.completeFileSize))
            return 1;
        std::uint32_t unused = 0;
        if (header.streamVersion >= 3 && !reader.ReadUInt32(unused))
            return 1;
    }
    header.complete = true;
    return 0;
}

// Works on the raw running value, so data can be given in pieces by passing the result back in.
// The caller supplies the start value 0xFFFFFFFF and inverts the final result, as CheckCrc does.
std::uint32_t Crc32Update(std::uint32_t crc, const std::uint8_t* data, std::size_t length)
{
    const std::uint32_t* table = GetCRC32Table();
    for (std::size_t i = 0; i < length; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

std::string FormatCrcMismatch(std::uint32_t expected, std::uint32_t computed)
{
    return FormatText("CRC Mismatch. Expected %lx, got %lx. Will not load AssetBundle",
        (unsigned long)expected, (unsigned long)computed);
}

// --- FileStream ------------------------------------------------------------------------------

int FileStream::ReadDirectory(const std::uint8_t* data, std::uint32_t length)
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    // The directory is read repeatedly as data arrives, so it starts empty each time; otherwise
    // files would be listed twice.
    m_Directory.clear();
    HeaderReader reader{data, data + length};
    std::uint32_t count = 0;
    bool ok = data != nullptr && reader.ReadUInt32(count);
    const std::uint64_t total = GetTotalSize();
    // The count does not size anything; a count that is too large ends the loop when the data runs
    // out. The range check adds in 64 bits, because offset 0xFFFFFFF0 with size 0x20 would wrap to
    // 0x10.
    for (std::uint32_t i = 0; ok && i < count; ++i)
    {
        std::string name;
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
        ok = reader.ReadString(name) && reader.ReadUInt32(offset) && reader.ReadUInt32(size);
        // An entry must lie inside the payload: the persistent manager reads it from the blocks.
        if (ok && ((std::uint64_t)offset + size > total || !AcceptsFileName(name)))
            ok = false;
        if (ok)
            AddFile(name, offset, offset + size);
    }
    if (!ok)
    {
        m_Directory.clear();
        m_Error = "Invalid Orvel Web File (Can't read Directory).";
        return 0;
    }
    return 1;
}

// Without blocks there is nothing to read yet, which counts as success. A directory still arriving
// looks invalid, so callers pass keepError false until the data is complete, and the message is
// then dropped unless an error was there before.
int FileStream::TryReadDirectory(bool keepError)
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    if (m_Blocks == nullptr)
        return 1;
    const bool hadError = !m_Error.empty();
    // Blocks are not contiguous in memory, so the reader gets the first block alone, and the
    // directory has to fit in it.
    const std::uint32_t length = std::min<std::uint32_t>(GetProcessedSize(), kFileStreamBlockSize);
    const int result = ReadDirectory(m_Blocks[0], length);
    if (result == 0 && !keepError && !hadError)
        m_Error.clear();
    return result;
}

// An expected value of 0 turns the check off. The sum runs over the files in directory order, so
// the directory's own bytes do not count. With no files the computed value is 0, which is a
// mismatch here.
void FileStream::CheckCrc()
{
    if (m_ExpectedCrc == 0)
        return;
    Mutex::AutoLock lock(m_DirectoryMutex);
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const FileStreamEntry& entry : m_Directory)
    {
        if (entry.blocks == nullptr)
            continue;
        for (std::uint32_t position = entry.start; position < entry.end;)
        {
            // Each step stops at the end of a block. If blocks held 100 bytes, a file from 150 to
            // 320 would be taken as pieces of 50, 100 and 20.
            const std::uint32_t inBlock = position % kFileStreamBlockSize;
            const std::uint32_t piece = std::min(entry.end - position, kFileStreamBlockSize - inBlock);
            crc = Crc32Update(crc, entry.blocks[position / kFileStreamBlockSize] + inBlock, piece);
            position += piece;
        }
    }
    m_ComputedCrc = ~crc;
    if (m_ComputedCrc != m_ExpectedCrc)
        m_Error = FormatCrcMismatch(m_ExpectedCrc, m_ComputedCrc);
}

std::vector<FileStreamEntry> FileStream::GetDirectory() const
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    // A copy, so the caller can walk it without the lock. Its entries still point at the stream's
    // blocks and must not be used after FreeBlocks.
    return m_Directory;
}

std::vector<std::string> FileStream::GetDirectoryNames() const
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    std::vector<std::string> names;
    for (const FileStreamEntry& entry : m_Directory)
        names.push_back(entry.name);
    return names;
}

// Copies nothing and returns false unless the whole range has already arrived. The end is computed
// in 64 bits so that a large offset cannot wrap below the processed size.
bool FileStream::ReadPayload(std::uint32_t offset, void* buffer, std::uint32_t length) const
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    if (m_Blocks == nullptr || (std::uint64_t)offset + length > GetProcessedSize())
        return false;
    std::uint8_t* out = static_cast<std::uint8_t*>(buffer);
    while (length > 0)
    {
        const std::uint32_t inBlock = offset % kFileStreamBlockSize;
        const std::uint32_t piece = std::min(length, kFileStreamBlockSize - inBlock);
        std::memcpy(out, m_Blocks[offset / kFileStreamBlockSize] + inBlock, piece);
        out += piece;
        offset += piece;
        length -= piece;
    }
    return true;
}

std::uint8_t** FileStream::GetBlocks() const
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    return m_Blocks;
}

std::uint32_t FileStream::GetBlockCount() const
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    return m_BlockCount;
}

std::string FileStream::GetError() const
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    return m_Error;
}

bool FileStream::HasError() const
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    return !m_Error.empty();
}

void FileStream::SetError(const std::string& error)
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    m_Error = error;
}

// Call only while m_Blocks is null, since existing blocks would be overwritten without being
// freed. The nothrow forms turn a lack of memory into m_Error and false instead of an exception.
bool FileStream::AllocateBlocks(std::uint32_t total)
{
    // One block more than the whole blocks, to hold the remainder. If blocks held 100 bytes, 250
    // would need 3, 200 would also get 3, and 0 gets 1, so block 0 exists in each case.
    const std::uint32_t count = total / kFileStreamBlockSize + 1;
    std::uint8_t** blocks = new (std::nothrow) std::uint8_t*[count];
    if (blocks == nullptr)
    {
        PrintConsole("Could not allocate decompress buffer blocks array (size %d)\n", (int)total);
        SetError(FormatText("Could not allocate decompress buffer blocks array (size %d)", (int)total));
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        blocks[i] = new (std::nothrow) std::uint8_t[kFileStreamBlockSize];
        if (blocks[i] == nullptr)
        {
            PrintConsole("Could not allocate small decompress buffer block (size %d)\n", (int)kFileStreamBlockSize);
            // Releases the blocks made before the failing one; m_Blocks has not been touched yet.
            for (std::uint32_t k = 0; k < i; ++k)
                delete[] blocks[k];
            delete[] blocks;
            SetError(FormatText("Could not allocate small decompress buffer block (size %d)", (int)kFileStreamBlockSize));
            return false;
        }
    }
    // The array is filled before it is published, so other threads see either no blocks or all of
    // them.
    Mutex::AutoLock lock(m_DirectoryMutex);
    m_Blocks = blocks;
    m_BlockCount = count;
    return true;
}

// May be called when nothing was allocated: the count is then 0 and deleting a null pointer does
// nothing.
void FileStream::FreeBlocks()
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    for (std::uint32_t i = 0; i < m_BlockCount; ++i)
        delete[] m_Blocks[i];
    delete[] m_Blocks;
    m_Blocks = nullptr;
    m_BlockCount = 0;
}

// Takes no lock and checks no range: the caller must have allocated the blocks and keep offset
// plus length within them. Callers raise their progress counter after this returns, which keeps
// readers off bytes still being copied.
void FileStream::CopyIntoBlocks(std::uint32_t offset, const std::uint8_t* data, std::uint32_t length)
{
    while (length > 0)
    {
        const std::uint32_t inBlock = offset % kFileStreamBlockSize;
        const std::uint32_t piece = std::min(length, kFileStreamBlockSize - inBlock);
        std::memcpy(m_Blocks[offset / kFileStreamBlockSize] + inBlock, data, piece);
        data += piece;
        offset += piece;
        length -= piece;
    }
}

// --- CompressedFileStream -------------------------------------------------------------------

CompressedFileStream::~CompressedFileStream()
{
    ReleaseDecoder();
}

// Runs from Finish and again from the destructor, so each step has to bear a decoder already
// released. Clearing m_DecoderReady makes a later Feed expect a new LZMA header, so do not feed
// more data after Finish.
void CompressedFileStream::ReleaseDecoder()
{
    LzmaDec_Free(m_Decoder);
    delete[] m_Output;
    m_Output = nullptr;
    m_DecoderReady = false;
}

void CompressedFileStream::Finish()
{
    ReleaseDecoder();
}

// The first piece must hold the whole LZMA header; a shorter one is an error and is not kept for
// the next call. Later pieces may be cut anywhere. After an error, further data is ignored.
void CompressedFileStream::Feed(const std::uint8_t* data, std::uint32_t length)
{
    if (HasError())
        return;
    if (!m_DecoderReady)
    {
        if (length < kLzmaHeaderSize)
        {
            SetError(FormatText("Invalid Orvel Web File (LZMA header to short, got %d, needed %d).",
                (int)length, (int)kLzmaHeaderSize));
            return;
        }
        const int result = LzmaDec_Allocate(m_Decoder, data, kLzmaPropsSize);
        if (result != kLzmaOk)
        {
            SetError(FormatText("Invalid Orvel Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)",
                result, data[0], data[1], data[2], data[3], data[4]));
            return;
        }
        // Only the low four bytes of the eight-byte size count.
        const std::uint32_t total = (std::uint32_t)data[5] | (std::uint32_t)data[6] << 8 |
            (std::uint32_t)data[7] << 16 | (std::uint32_t)data[8] << 24;
        // The size is little-endian, unlike the big-endian web header: bytes 00 00 10 00 give
        // 1048576.
        const int initResult = LzmaDec_Init(m_Decoder, total);
        if (initResult != kLzmaOk)
        {
            SetError(FormatText("Invalid Orvel Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)",
                initResult, data[0], data[1], data[2], data[3], data[4]));
            LzmaDec_Free(m_Decoder);
            return;
        }
        // Stored with release order for other threads that follow the progress. Feed is the writer
        // of both counters, so its own reads below can be relaxed.
        m_Total.store(total, std::memory_order_release);
        m_Produced.store(0, std::memory_order_release);
        m_Output = new (std::nothrow) std::uint8_t[kLzmaOutputBufferSize];
        if (m_Output == nullptr)
        {
            // The rest of the data cannot be decoded without the header just read.
            SetError("Invalid Orvel Web File (Decompression Failure).");
            LzmaDec_Free(m_Decoder);
            return;
        }
        data += kLzmaHeaderSize;
        length -= kLzmaHeaderSize;
        m_DecoderReady = true;
    }

    while (length > 0)
    {
        const std::uint32_t produced = m_Produced.load(std::memory_order_relaxed);
        const std::uint32_t remaining = m_Total.load(std::memory_order_relaxed) - produced;
        bool finishedBefore = false;
        if (remaining == 0)
        {
            // Bytes after the end of the stream (an end marker is consumed by the decoder).
            std::size_t none = 1;  // liblzma reads the end marker only with room to write
            std::size_t consumed = length;
            std::uint8_t dummy = 0;
            if (LzmaDec_DecodeToBuf(m_Decoder, &dummy, &none, data, &consumed, kLzmaFinishEnd, &finishedBefore) == kLzmaOk &&
                consumed > 0 && !finishedBefore)
            {
                // The decoder still took input as part of its stream, such as an end marker; go
                // round again to see whether anything is left.
                data += consumed;
                length -= (std::uint32_t)consumed;
                continue;
            }
            if (!m_WarnedTrailingInput)
            {
                WarningString(FormatText("Orvel Web File has %u bytes after its compressed data; they are ignored.",
                    (unsigned)length));
                // Warn once per stream, however many pieces of trailing data follow.
                m_WarnedTrailingInput = true;
            }
            return;
        }
        // With a total of 250, a buffer of 100 and enough input, the passes give 100, 100 and 50
        // bytes. The last one limits the room to what remains and asks the decoder to end the
        // stream there, so output cannot run past the total.
        const bool last = remaining <= kLzmaOutputBufferSize;
        // Both sizes go in as limits and come back as the amounts actually written and read.
        std::size_t room = last ? (std::size_t)remaining : (std::size_t)kLzmaOutputBufferSize;
        std::size_t consumed = length;
        bool finished = false;
        if (LzmaDec_DecodeToBuf(m_Decoder, m_Output, &room, data, &consumed,
                last ? kLzmaFinishEnd : kLzmaFinishAny, &finished) != kLzmaOk)
        {
            SetError("Invalid Orvel Web File (Decompression Failure).");
            return;
        }
        if (room > 0)
        {
            // Must come before m_Produced is raised: the write uses the old value as its offset,
            // and readers would otherwise see bytes not yet stored. If it fails, the counter stays
            // as it was.
            WriteDecompressed((std::uint32_t)room);
            if (HasError())
                return;
            m_Produced.store(produced + (std::uint32_t)room, std::memory_order_release);
        }
        data += consumed;
        length -= (std::uint32_t)consumed;
        if (finished && m_Produced.load(std::memory_order_relaxed) < m_Total.load(std::memory_order_relaxed))
        {
            // The compressed data ended before the size its header gives.
            SetError("Invalid Orvel Web File (Decompression Failure).");
            return;
        }
        // Without this test, a pass that neither takes input nor gives output would repeat on the
        // same bytes forever.
        if (room == 0 && consumed == 0)
        {
            if (finished)
                continue;  // the size was reached; the rest is trailing input
            SetError("Invalid Orvel Web File (Decompression Failure).");
            return;
        }
    }
}

// --- CompressedFileStreamMemory ---------------------------------------------------------------

CompressedFileStreamMemory::~CompressedFileStreamMemory()
{
    FreeBlocks();
}

// ReadDirectory calls this with m_DirectoryMutex held. A file ending at 300 is left out while 250
// bytes are processed and appears on a later read. Note that the entry takes its end before its
// start.
void CompressedFileStreamMemory::AddFile(const std::string& name, std::uint32_t start, std::uint32_t end)
{
    if (GetProcessedSize() >= end)
        m_Directory.push_back(FileStreamEntry{name, end, m_Blocks, start});
}

void CompressedFileStreamMemory::WriteDecompressed(std::uint32_t length)
{
    // Blocks are made at the first output, because the total is known only once the LZMA header is
    // read. A failed allocation has set m_Error, which Feed tests right after this call.
    if (m_Blocks == nullptr && !AllocateBlocks(GetTotalSize()))
        return;
    CopyIntoBlocks(m_Produced.load(std::memory_order_relaxed), m_Output, length);
}

// The order matters: the CRC runs over the files listed by this last directory read. No more data
// will come, so a directory that still cannot be read is now a real error and its message is kept.
void CompressedFileStreamMemory::Finish()
{
    TryReadDirectory(true);
    CheckCrc();
    CompressedFileStream::Finish();
}

// --- UncompressedFileStream -------------------------------------------------------------------

UncompressedFileStream::~UncompressedFileStream()
{
    FreeBlocks();
}

void UncompressedFileStream::AddFile(const std::string& name, std::uint32_t start, std::uint32_t end)
{
    if (GetProcessedSize() >= end)
        m_Directory.push_back(FileStreamEntry{name, end, m_Blocks, start});
}

void UncompressedFileStream::Feed(const std::uint8_t* data, std::uint32_t length)
{
    // A failed allocation is tried only once: it sets the error, and later calls then leave at the
    // next test.
    if (m_Blocks == nullptr && !HasError() && !AllocateBlocks(m_Total))
        return;
    if (m_Blocks == nullptr)
        return;
    const std::uint32_t old = m_Received.load(std::memory_order_relaxed);
    // Added in 64 bits, as 0xFFFFFFF0 plus 0x20 would wrap to 0x10 and seem to fit the total.
    const std::uint64_t received = (std::uint64_t)old + length;
    if (received > m_Total)
    {
        ErrorString(FormatText("Processing more than expected, %d < %d", (int)(std::uint32_t)received, (int)m_Total));
        m_Received.store(received > 0xFFFFFFFFu ? 0xFFFFFFFFu : (std::uint32_t)received, std::memory_order_release);
        return;
    }
    CopyIntoBlocks(old, data, length);
    // Raised after the copy and with release order, so a thread that reads the new count with
    // acquire order also sees the bytes.
    m_Received.store((std::uint32_t)received, std::memory_order_release);
}

// Reads the directory before the CRC check, which needs its list of files. There is no decoder to
// release here, and the blocks stay readable until the destructor.
void UncompressedFileStream::Finish()
{
    TryReadDirectory(true);
    CheckCrc();
}
