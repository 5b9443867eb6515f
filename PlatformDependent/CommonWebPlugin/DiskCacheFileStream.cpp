/*
 * Splits a payload into the files of its directory, written to a temporary folder that is renamed
 * into the download cache at the end. Two streams, one decompressing and one taking stored bytes,
 * share a DiskCacheWriter. Both call ReserveSpace first, then WriteChunk with rising payload
 * positions, and Publish from Finish if no error was set. The writer carries its open file,
 * running CRC and byte count from chunk to chunk, so skipped, repeated or reordered chunks would
 * spoil the result.
 */
#include "PlatformDependent/CommonWebPlugin/DiskCacheFileStream.h"

#include <sys/file.h>

#include <algorithm>
#include <cstdio>

#include "PlatformDependent/CommonWebPlugin/DownloadCache.h"
#include "PlatformDependent/iOS/SystemInfo.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
    std::string JoinPath(const std::string& a, const std::string& b)
    {
        return std::string(AppendPathName(a, b).c_str());
    }

    // The manager's start-up deletes unlocked temporary folders, so it comes up before the
    // folder of this download is made.
    std::string CreateTempFolderAfterCacheStart()
    {
        GetDownloadCacheManager();
        return CreateDownloadTempFolder();
    }
}

// --- DiskCacheWriter -------------------------------------------------------------------------

DiskCacheWriter::DiskCacheWriter(const std::string& url, int version)
    : m_TempFolder(CreateTempFolderAfterCacheStart()), m_Url(url), m_Version(version)
{
    // The lock file is held locked while the stream lives, so the start-up clean-up and the
    // eviction see the folder in use.
    if (!m_TempFolder.empty() && m_LockFile.Open(JoinPath(m_TempFolder, "__lock"), kWritePermission))
        flock(fileno(m_LockFile.GetHandle()), LOCK_EX | LOCK_NB);
}

// Discards whatever was not published: Publish clears m_TempFolder after the rename, so a folder
// still named here belongs to an unfinished or failed download.
DiskCacheWriter::~DiskCacheWriter()
{
    if (m_File.IsOpen())
        m_File.Close();
    if (m_LockFile.IsOpen())
        m_LockFile.Close();
    if (!m_TempFolder.empty() && IsDirectoryCreated(m_TempFolder))
        DeleteFileOrDirectory(m_TempFolder);
}

std::string DiskCacheWriter::ReserveSpace(std::uint32_t total)
{
    DownloadCache& cache = GetDownloadCacheManager().cache;
    // FreeSpace is asked only when the room left is too small. With a maximum of 100 and 70 used,
    // a total of 20 passes at once, while 40 calls FreeSpace(40).
    if ((std::int64_t)(cache.GetMaximumBytes() - cache.GetBytesUsed()) < (std::int64_t)total && !cache.FreeSpace(total))
        return "Not enough space in cache to write file.";
    // The constructor cannot return an error, so a temporary folder that could not be made is
    // reported here.
    if (m_TempFolder.empty())
        return "Couldn't write to cache file!";
    return "";
}

// Each entry gets the part of the chunk that overlaps its range. With A at [100, 250) already open
// and B at [250, 400), a chunk at 200 of length 100 writes 50 bytes to A at offset 100 and closes
// it, then writes 50 bytes to B at offset 0. B stays open for the next call.
std::string DiskCacheWriter::WriteChunk(const std::vector<FileStreamEntry>& directory, std::uint32_t position,
    const std::uint8_t* data, std::uint32_t length)
{
    std::string error;
    // The sum is taken in 64 bits so that a chunk near the top of the 32-bit range does not wrap.
    const std::uint64_t chunkEnd = (std::uint64_t)position + length;
    // Passes repeat while an entry waited for the open file and a file was closed meanwhile
    // (entries that overlap, in a hostile directory, end the passes instead).
    bool skippedForOpenFile = true;
    bool closedAFile = true;
    while (skippedForOpenFile && closedAFile)
    {
        skippedForOpenFile = false;
        closedAFile = false;
        for (const FileStreamEntry& entry : directory)
        {
            // An empty file is written (opened and closed) once its position is reached.
            const bool empty = entry.start == entry.end;
            // Both bounds are inclusive for an empty file, so one lying exactly at the payload's
            // end is still made by the last chunk.
            if (empty ? (entry.start < position || entry.start > chunkEnd)
                      : (entry.end <= position || entry.start >= chunkEnd))
                continue;
            if (entry.name != m_OpenName)
            {
                if (!m_OpenName.empty())
                {
                    skippedForOpenFile = true;
                    continue;
                }
                // An empty file on the border of two chunks matches both of them; the second match
                // finds it on disk and leaves it.
                if (empty && IsFileCreated(JoinPath(m_TempFolder, entry.name)))
                    continue;
                if (!m_File.Open(JoinPath(m_TempFolder, entry.name), kWritePermission, kSilentReturnOnOpenFail))
                {
                    error = "Couldn't write to cache file!";
                    continue;
                }
                m_OpenName = entry.name;
            }
            const std::uint32_t from = std::max(position, entry.start);
            const std::uint32_t to = (std::uint32_t)std::min<std::uint64_t>(chunkEnd, entry.end);
            if (to > from)
            {
                if (!m_File.Write(from - entry.start, data + (from - position), to - from))
                    error = "Couldn't write to cache file!";
                // Only bytes that fall inside a file enter the CRC, so the directory's own bytes
                // do not count. The value is kept inverted and is flipped when it is read.
                m_Crc = Crc32Update(m_Crc, data + (from - position), to - from);
                m_BytesWritten += to - from;
            }
            // Reached for empty files as well, since their from and to are equal to the end; they
            // are closed with nothing written.
            if (to == entry.end)
            {
                m_File.Close();
                m_OpenName.clear();
                closedAFile = true;
            }
        }
        if (!error.empty())
            break;
    }
    return error;
}

std::string DiskCacheWriter::Publish(const std::vector<FileStreamEntry>& directory, std::uint32_t expectedCrc)
{
    // An expected CRC of 0 means that no check was asked for.
    if (expectedCrc != 0 && ~m_Crc != expectedCrc)
        return FormatCrcMismatch(expectedCrc, ~m_Crc);
    DownloadCache& cache = GetDownloadCacheManager().cache;
    const std::string cacheFolder = GetCachePath(cache.GetName(), true);
    std::vector<std::string> names;
    for (const FileStreamEntry& entry : directory)
        names.push_back(entry.name);
    // The record is written while the folder is still temporary, so the item appears in the cache
    // with its record already in place.
    const std::uint32_t recordSize = WriteItemInfo(m_TempFolder, names);
    if (recordSize == 0)
        return "Couldn't write cache header file.";
    m_BytesWritten += recordSize;
    const std::string destination = JoinPath(cacheFolder, GetCachedItemName(cache, m_Url, m_Version));
    // A directory cannot be renamed onto one that has contents, so an earlier item of the same
    // name has to go first.
    if (IsDirectoryCreated(destination) && !DeleteFileOrDirectory(destination))
        return "Couldn't remove existing cached file.";
    // The lock file is closed and deleted before the move so that it does not become part of the
    // item.
    m_LockFile.Close();
    DeleteFileOrDirectory(JoinPath(m_TempFolder, "__lock"));
    // The rename needs both folders on one file system. If it fails, m_TempFolder is still set and
    // the destructor removes the data.
    if (std::rename(m_TempFolder.c_str(), destination.c_str()) != 0)
        return "Couldn't move cache data into place.";
    // From here the folder belongs to the cache; clearing the name keeps the destructor from
    // treating it as its own.
    m_TempFolder.clear();
    for (const std::string& name : names)
        SetDoNotBackUpAttribute(JoinPath(destination, name));
    PrintConsole("%s cached to %s\n", m_Url.c_str(), destination.c_str());
    cache.AddCachedItem(destination, m_BytesWritten);
    return "";
}

// --- Compressed ------------------------------------------------------------------------------

void CompressedFileStreamDiskCache::AddFile(const std::string& name, std::uint32_t start, std::uint32_t end)
{
    // The blocks are null because the bytes go to disk and are not kept in memory. The entry's
    // fields run name, end, blocks, start, unlike the parameters.
    m_Directory.push_back(FileStreamEntry{name, end, nullptr, start});
}

bool CompressedFileStreamDiskCache::AcceptsFileName(const std::string& name) const
{
    // Accepted names are joined to the temporary folder's path, so the cache's rule for file names
    // is applied to them.
    return IsSafeCacheFileName(name);
}

void CompressedFileStreamDiskCache::WriteDecompressed(std::uint32_t length)
{
    const std::uint32_t produced = m_Produced.load(std::memory_order_relaxed);
    if (!m_DirectoryRead)
    {
        const std::string error = m_Writer.ReserveSpace(GetTotalSize());
        if (!error.empty())
        {
            m_CacheFailed = true;
            SetError(error);
            return;
        }
        // The directory must lie in the first output of the decoder.
        if (ReadDirectory(m_Output, length) == 0)
            return;
        m_Files = GetDirectory();
        m_DirectoryRead = true;
    }
    // Output past the declared total is dropped: with a total of 1000, 900 produced and 200 new
    // bytes, 100 are written. The subtraction relies on produced not exceeding the total.
    const std::uint32_t clipped = std::min(length, GetTotalSize() - produced);
    const std::string error = m_Writer.WriteChunk(m_Files, produced, m_Output, clipped);
    if (!error.empty())
    {
        m_CacheFailed = true;
        SetError(error);
    }
}

void CompressedFileStreamDiskCache::Finish()
{
    // A stream with an error skips publishing, but the base class Finish runs either way.
    if (!HasError())
    {
        const std::string error = m_Writer.Publish(m_Files, GetExpectedCrc());
        if (!error.empty())
            SetError(error);
    }
    CompressedFileStream::Finish();
}

// --- Stored ----------------------------------------------------------------------------------

void UncompressedFileStreamDiskCache::AddFile(const std::string& name, std::uint32_t start, std::uint32_t end)
{
    m_Directory.push_back(FileStreamEntry{name, end, nullptr, start});
}

bool UncompressedFileStreamDiskCache::AcceptsFileName(const std::string& name) const
{
    return IsSafeCacheFileName(name);
}

void UncompressedFileStreamDiskCache::Feed(const std::uint8_t* data, std::uint32_t length)
{
    const std::uint32_t received = m_Received.load(std::memory_order_relaxed);
    if (HasError() || length == 0 || received > GetTotalSize())
        return;
    if ((std::uint64_t)received + length > GetTotalSize())
    {
        ErrorString("Processing more than expected, " + std::to_string((int)(received + length)) + " < " +
            std::to_string((int)GetTotalSize()));
        m_Received.store(received + length, std::memory_order_release);
        return;
    }
    if (!m_DirectoryRead)
    {
        // The directory is read from the payload's start, however the bytes arrive.
        const std::uint32_t keep = std::min<std::uint32_t>(length, kFileStreamBlockSize - (std::uint32_t)m_Head.size());
        // Until the directory is read, m_Head holds every byte received so far, up to one block.
        // If it is 100 bytes short of a block and 300 arrive, 100 are kept; once the directory
        // parses, the head is written from position 0 and the other 200 follow at received + 100.
        m_Head.insert(m_Head.end(), data, data + keep);
        m_Received.store(received + length, std::memory_order_release);
        // Waiting is pointless once the whole payload has arrived or the head is full, so a
        // directory that cannot be read then leaves the stream in error.
        const bool complete = received + length >= GetTotalSize() || m_Head.size() >= kFileStreamBlockSize;
        if (ReadDirectory(m_Head.data(), (std::uint32_t)m_Head.size()) == 0)
        {
            // Not enough of it yet, unless no more can come.
            if (!complete)
                SetError("");
            return;
        }
        m_Files = GetDirectory();
        m_DirectoryRead = true;
        std::string error = m_Writer.ReserveSpace(GetTotalSize());
        if (error.empty())
            error = m_Writer.WriteChunk(m_Files, 0, m_Head.data(), (std::uint32_t)m_Head.size());
        // Bytes of this call beyond the kept head.
        if (error.empty() && keep < length)
            error = m_Writer.WriteChunk(m_Files, received + keep, data + keep, length - keep);
        // Swapping with an empty vector gives the memory back, which clear() is not bound to do.
        std::vector<std::uint8_t>().swap(m_Head);
        if (!error.empty())
        {
            m_CacheFailed = true;
            SetError(error);
        }
        return;
    }
    for (std::uint32_t done = 0; done < length;)
    {
        const std::uint32_t piece = std::min<std::uint32_t>(length - done, kLzmaOutputBufferSize);
        const std::string error = m_Writer.WriteChunk(m_Files, received + done, data + done, piece);
        if (!error.empty())
        {
            m_CacheFailed = true;
            SetError(error);
            return;
        }
        done += piece;
    }
    // The release store pairs with the acquire load in GetProcessedSize, so on this path the new
    // count becomes visible only after the bytes were handed to the writer.
    m_Received.store(received + length, std::memory_order_release);
}

void UncompressedFileStreamDiskCache::Finish()
{
    if (HasError())
        return;
    // A payload that ended before its directory could be read has no file list to publish.
    if (!m_DirectoryRead)
    {
        SetError("Invalid Orvel Web File (Can't read Directory).");
        return;
    }
    const std::string error = m_Writer.Publish(m_Files, GetExpectedCrc());
    if (!error.empty())
        SetError(error);
}
