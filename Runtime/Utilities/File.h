#pragma once
// The engine's file access over the C standard I/O library. Relative paths resolve against the
// data folder that start-up sets. Errors are logged as errors through the central log; nothing
// throws.
//
// A File reads and writes at explicit offsets and remembers where its stream stands, so
// sequential reads never seek. After a failed seek, read or write the position is -1 and the
// next Read or Write seeks again whatever its offset. A File belongs to one thread at a time.

#include "Runtime/Utilities/EngineString.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

// Open modes (index into "rb", "wb", "r+b", "ab"); any other index opens nothing.
enum FilePermission
{
    kReadPermission = 0,      // "rb"
    kWritePermission = 1,     // "wb": create or truncate
    kReadWritePermission = 2, // "r+b"
    kAppendPermission = 3     // "ab"
};

// Open flags, a bit set.
enum FileOpenFlags
{
    kNormalBehavior = 0,
    kSilentReturnOnOpenFail = 1, // no message when opening fails
    kRetryOnOpenFail = 2         // up to 5 attempts 0.2 s apart
};

// The data folder: set by start-up, emptied at shutdown. Not locked: it is set before any file
// is loaded.
void SetDataFolder(std::string_view path);
const EngineString& GetDataFolder();
void ClearDataFolder();

// True when the path is not empty and starts with "/".
bool IsAbsolutePath(std::string_view path);
// An absolute path unchanged, otherwise the data folder and the path joined.
EngineString PathToAbsolutePath(std::string_view path);
// Makes the path absolute and opens it with the mode's C library mode string; null on failure.
FILE* OpenFile(std::string_view path, int mode);

class File
{
public:
    enum { kOpenAttempts = 5 };
    static constexpr double kRetryPause = 0.2; // seconds between two attempts

    File() : m_Position(0), m_Handle(nullptr), m_LastOperation(kNone) {}
    // Does not close: owners call Close.
    ~File() {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Closes a stream that is still open, then opens path. The position starts at 0, or at the
    // end of the file in append mode. Without kSilentReturnOnOpenFail a failure logs
    // "Failed to open file at path: <path>".
    bool Open(std::string_view path, int mode, int flags = kNormalBehavior);
    // Closes the stream (a failing close logs "Closing file <path>") and empties the path.
    bool Close();

    // Reads up to length bytes at offset; returns the count (fewer at the end of the file), 0 on
    // failure. Logs "Reading failed because the file was not opened" without an open stream.
    std::size_t Read(std::int64_t offset, void* buffer, std::size_t length);
    // Writes length bytes at offset. Logs "Writing failed because the file was not opened"
    // without an open stream.
    bool Write(std::int64_t offset, const void* data, std::size_t length);
    // Writes at the stream's current position; a failure leaves the position as it was.
    bool WriteAtPosition(const void* data, std::size_t length);

    bool IsOpen() const { return m_Handle != nullptr; }
    std::int64_t GetPosition() const { return m_Position; }
    const EngineString& GetPath() const { return m_Path; }
    FILE* GetHandle() const { return m_Handle; }

private:
    enum Operation { kNone, kReading, kWriting };
    // Seeks to offset unless the stream stands there already; false (position -1) on failure.
    bool SeekForOperation(std::int64_t offset, Operation operation);

    std::int64_t m_Position;
    EngineString m_Path;
    FILE* m_Handle;
    Operation m_LastOperation;
};
