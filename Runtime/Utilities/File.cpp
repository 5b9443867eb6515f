/*
 * Resolves paths against one process-wide data folder, opens C streams and moves bytes through
 * them. File caches the stream position and the kind of the last operation; positioned reads and
 * writes both pass through SeekForOperation, which compares the request with that cache, while
 * WriteAtPosition continues from wherever the stream stands.
 */
#include "Runtime/Utilities/File.h"

#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <sys/types.h>

namespace
{
EngineString& DataFolderStorage()
{
    // Built on first use, so a static initialiser in another source file can set the folder
    // without depending on initialisation order.
    static EngineString folder(kMemFile);
    return folder;
}

const char* ModeString(int mode)
{
    switch (mode)
    {
    case kReadPermission: return "rb";
    case kWritePermission: return "wb";
    case kReadWritePermission: return "r+b";
    case kAppendPermission: return "ab";
    default: return nullptr;
    }
}
} // namespace

void SetDataFolder(std::string_view path)
{
    DataFolderStorage() = EngineString(kMemFile, path);
}

const EngineString& GetDataFolder()
{
    return DataFolderStorage();
}

void ClearDataFolder()
{
    DataFolderStorage().clear();
}

bool IsAbsolutePath(std::string_view path)
{
    return !path.empty() && path[0] == '/';
}

EngineString PathToAbsolutePath(std::string_view path)
{
    if (IsAbsolutePath(path))
        return EngineString(path);
    return AppendPathName(GetDataFolder(), path);
}

FILE* OpenFile(std::string_view path, int mode)
{
    const char* modeString = ModeString(mode);
    if (modeString == nullptr)
        return nullptr;
    const EngineString absolute = PathToAbsolutePath(path);
    return std::fopen(absolute.c_str(), modeString);
}

bool File::Open(std::string_view path, int mode, int flags)
{
    EngineString newPath(kMemFile, path); // path may be our own m_Path, which Close empties
    Close();
    m_Path = std::move(newPath);
    m_LastOperation = kNone;

    // Five attempts have four pauses between them, so with kRetryOnOpenFail a lasting failure
    // holds the calling thread for about 0.8 s before it is reported.
    const int attempts = (flags & kRetryOnOpenFail) ? int(kOpenAttempts) : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt != 0)
            Thread::Sleep(kRetryPause);
        m_Handle = OpenFile(m_Path, mode);
        if (m_Handle != nullptr)
        {
            m_Position = 0;
            // Appended bytes go to the end of the file, so the cached position starts there: 100
            // for a 100-byte file.
            if (mode == kAppendPermission && fseeko(m_Handle, 0, SEEK_END) == 0)
            {
                const off_t end = ftello(m_Handle);
                m_Position = end < 0 ? -1 : std::int64_t(end);
            }
            return true;
        }
    }

    if (!(flags & kSilentReturnOnOpenFail))
        ErrorString(EngineString("Failed to open file at path: ") + m_Path);
    return false;
}

bool File::Close()
{
    if (m_Handle != nullptr)
    {
        // fclose flushes buffered bytes, so a late write error can first show here. The handle is
        // dropped either way, because a stream may not be used after fclose even when it fails.
        if (std::fclose(m_Handle) != 0)
            ErrorString(EngineString("Closing file ") + m_Path);
        m_Handle = nullptr;
    }
    m_Path.clear();
    m_LastOperation = kNone;
    return true;
}

bool File::SeekForOperation(std::int64_t offset, Operation operation)
{
    // The C library wants a positioning call between a write and a following read (and the
    // other way round), even when the stream already stands where the next operation starts.
    const bool switching = m_LastOperation != kNone && m_LastOperation != operation;
    // After 100 bytes read at offset 0 the position is 100: a read at 100 needs no seek, a read at
    // 40 seeks for the offset, and a write at 100 seeks for the change of operation.
    if (offset != m_Position || switching)
    {
        if (offset < 0 || fseeko(m_Handle, off_t(offset), SEEK_SET) != 0)
        {
            m_Position = -1;
            m_LastOperation = kNone;
            return false;
        }
        m_Position = offset;
    }
    m_LastOperation = operation;
    return true;
}

std::size_t File::Read(std::int64_t offset, void* buffer, std::size_t length)
{
    if (m_Handle == nullptr)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }
    if (!SeekForOperation(offset, kReading))
        return 0;

    const std::size_t count = std::fread(buffer, 1, length, m_Handle);
    // A short count without the error flag is the end of the file: 100 bytes asked at offset 90 of
    // a 120-byte file return 30 and move the position to 120.
    if (count != length && std::ferror(m_Handle))
    {
        // The error flag is sticky and survives a seek; left set, it would make a later short read
        // at the end of the file look like a failure.
        std::clearerr(m_Handle);
        m_Position = -1;
        m_LastOperation = kNone;
        return 0;
    }
    m_Position += std::int64_t(count);
    return count;
}

bool File::Write(std::int64_t offset, const void* data, std::size_t length)
{
    if (m_Handle == nullptr)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    if (!SeekForOperation(offset, kWriting))
        return false;

    if (std::fwrite(data, 1, length, m_Handle) != length)
    {
        std::clearerr(m_Handle);
        m_Position = -1;
        m_LastOperation = kNone;
        return false;
    }
    m_Position += std::int64_t(length);
    return true;
}

bool File::WriteAtPosition(const void* data, std::size_t length)
{
    if (m_Handle == nullptr)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    if (m_LastOperation == kReading)
    {
        // Same rule as above: reposition (to where the stream stands) before switching.
        if (fseeko(m_Handle, 0, SEEK_CUR) != 0)
            return false;
    }
    m_LastOperation = kWriting;
    if (std::fwrite(data, 1, length, m_Handle) != length)
    {
        std::clearerr(m_Handle);
        m_LastOperation = kNone;
        return false;
    }
    // An unknown position stays unknown: adding 10 bytes to -1 would give 9, which looks like a
    // real offset.
    if (m_Position >= 0)
        m_Position += std::int64_t(length);
    return true;
}
