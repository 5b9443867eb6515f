/*
 * Reads, writes, measures, lists, creates and deletes whole files and folders through OpenFile,
 * File and POSIX calls, keeping no state between calls. Both string readers share one template
 * that sizes the text from the open stream and then fills it through the ReadInto overload for its
 * type. Listing builds entries on the path as the caller gave it, so an entry can be passed
 * straight back in, which the in-use test relies on to walk a tree. Deletion does its own listing,
 * because it must also see the names that the public listing filters out.
 */
#include "Runtime/Utilities/FileUtilities.h"

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <cerrno>
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace
{
// Size of an open stream, -1 when it cannot be told.
std::int64_t StreamSize(FILE* file)
{
    struct stat status;
    const bool known = fstat(fileno(file), &status) == 0;
    // A folder opens for reading but has no bytes; seeking to its end gives a size that is not one.
    if (known && S_ISDIR(status.st_mode))
        return -1;
    // Only for a regular file is st_size taken as the length. Anything else is measured by seeking
    // to the end and back, so that reading still starts at byte 0; a pipe cannot seek and gives
    // -1.
    if (!known || !S_ISREG(status.st_mode))
    {
        if (fseeko(file, 0, SEEK_END) != 0)
            return -1;
        const off_t end = ftello(file);
        if (end < 0 || fseeko(file, 0, SEEK_SET) != 0)
            return -1;
        return std::int64_t(end);
    }
    return std::int64_t(status.st_size);
}

std::size_t ReadInto(FILE* file, std::string& text)
{
    return std::fread(&text[0], 1, text.size(), file);
}

std::size_t ReadInto(FILE* file, EngineString& text)
{
    std::size_t read = 0;
    // The count leaves the lambda through the captured read, which stays 0 if the lambda is not
    // run.
    text.ModifyInPlace([&](char* chars, std::size_t size) { read = std::fread(chars, 1, size, file); });
    return read;
}

template<class String>
bool ReadWholeFile(std::string_view path, String& text)
{
    FILE* file = OpenFile(path, kReadPermission);
    if (file == nullptr)
        return false;
    const std::int64_t size = StreamSize(file);
    if (size < 0)
    {
        std::fclose(file);
        return false;
    }
    text.resize(std::size_t(size));
    std::size_t read = 0;
    if (size > 0)
    {
        if (text.size() != std::size_t(size))
        {
            std::fclose(file);
            text.clear();
            return false; // out of memory
        }
        read = ReadInto(file, text);
    }
    std::fclose(file);
    // A file that shrank after it was measured comes up short and fails here; one that grew is cut
    // at the measured size.
    if (read != std::size_t(size))
    {
        text.clear();
        return false;
    }
    return true;
}

bool StatPath(std::string_view path, struct stat& status)
{
    const EngineString absolute = PathToAbsolutePath(path);
    return stat(absolute.c_str(), &status) == 0;
}

// Deletes an absolute path and everything below it.
bool DeleteRecursive(const EngineString& path)
{
    struct stat status;
    // lstat describes a link itself, so a link to a folder takes the unlink branch below; stat
    // would lead the walk into the link's target.
    if (lstat(path.c_str(), &status) != 0)
        return false;
    if (!S_ISDIR(status.st_mode))
        return unlink(path.c_str()) == 0;

    // Names first, deletion after: the listing is not disturbed by the changes it causes.
    std::vector<EngineString> names;
    if (DIR* dir = opendir(path.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            const std::string_view name(entry->d_name);
            if (name != "." && name != "..")
                names.emplace_back(name);
        }
        closedir(dir);
    }
    else
        return false;

    for (const EngineString& name : names)
        if (!DeleteRecursive(AppendPathName(path, name)))
            return false;
    // rmdir removes only an empty folder, so the children go first; an entry added since the
    // listing makes it fail.
    return rmdir(path.c_str()) == 0;
}

bool IsInUse(std::string_view path, bool isEntryOfFolder)
{
    const EngineString absolute = PathToAbsolutePath(path);
    struct stat status;
    // stat follows links, so a link whose target is gone counts as nothing there.
    if (stat(absolute.c_str(), &status) != 0)
        return false;

    if (S_ISDIR(status.st_mode))
    {
        // A linked folder inside the tree is not walked into: links may form cycles.
        struct stat linkStatus;
        // Only links met during the walk are passed over; a link that the caller names directly is
        // followed.
        if (isEntryOfFolder && lstat(absolute.c_str(), &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode))
            return false;
        std::set<EngineString> entries;
        // The listing filter applies here too: a lock on a skipped name, such as one ending in
        // ".tmp", does not make the folder in use.
        GetFolderContentsAtPath(path, entries);
        for (const EngineString& entry : entries)
            if (IsInUse(entry, true))
                return true;
        return false;
    }
    if (!S_ISREG(status.st_mode))
        return false; // opening a pipe or a device to test it could block or have effects

    File file;
    if (!file.Open(path, kReadPermission, kNormalBehavior))
        return true;
    bool inUse = false;
    // LOCK_NB makes flock return at once instead of waiting for the holder. The lock is advisory,
    // so a program that merely has the file open without locking it goes unnoticed, and the answer
    // holds only for this moment.
    if (flock(fileno(file.GetHandle()), LOCK_EX | LOCK_NB) != 0)
        inUse = true;
    else
        flock(fileno(file.GetHandle()), LOCK_UN);
    file.Close();
    return inUse;
}
} // namespace

bool ReadFileToBuffer(std::string_view path, void* buffer, std::size_t length)
{
    FILE* file = OpenFile(path, kReadPermission);
    if (file == nullptr)
        return false;
    const std::int64_t size = StreamSize(file);
    bool ok = false;
    // The sign is tested before the cast, since -1 as an unsigned number would pass for a huge
    // file.
    if (size >= 0 && std::uint64_t(size) >= length)
        ok = std::fread(buffer, 1, length, file) == length;
    std::fclose(file);
    return ok;
}

bool ReadFileToString(std::string_view path, EngineString& text)
{
    return ReadWholeFile(path, text);
}

bool ReadFileToString(std::string_view path, std::string& text)
{
    return ReadWholeFile(path, text);
}

bool WriteBytesToFile(const void* data, std::size_t length, std::string_view path)
{
    File file;
    if (!file.Open(path, kWritePermission, kNormalBehavior))
        return false;
    const bool ok = file.WriteAtPosition(data, length);
    // File's destructor does not close the stream, so the result is held in ok and Close runs
    // after a failed write as well.
    file.Close();
    return ok;
}

std::uint64_t GetFileLength(std::string_view path)
{
    FILE* file = OpenFile(path, kReadPermission);
    if (file == nullptr)
        return 0;
    const std::int64_t size = StreamSize(file);
    std::fclose(file);
    // An empty file, a missing one and a folder all give 0; IsFileCreated and IsDirectoryCreated
    // tell them apart.
    return size < 0 ? 0 : std::uint64_t(size);
}

bool IsFileCreated(std::string_view path)
{
    struct stat status;
    return StatPath(path, status) && S_ISREG(status.st_mode);
}

bool IsDirectoryCreated(std::string_view path)
{
    struct stat status;
    return StatPath(path, status) && S_ISDIR(status.st_mode);
}

bool CreateDirectoryAtPath(std::string_view path)
{
    struct stat status;
    if (StatPath(path, status))
    {
        if (S_ISREG(status.st_mode))
            return false;
        if (S_ISDIR(status.st_mode))
            return true;
    }
    // Something that is neither a file nor a folder, such as a device, also gets here, and mkdir
    // then fails because the name is taken.
    const EngineString absolute = PathToAbsolutePath(path);
    return mkdir(absolute.c_str(), 0755) == 0;
}

bool CreateDirectoryRecursive(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    // The parent of "/name" is the root, which always exists.
    const bool parentExists = slash == 0 || (slash != std::string_view::npos
        ? IsDirectoryCreated(path.substr(0, slash))
        : IsDirectoryCreated(std::string_view()));
    if (parentExists)
    {
        if (IsDirectoryCreated(path))
            return true;
        if (IsFileCreated(path))
            return false;
        return CreateDirectoryAtPath(path);
    }
    // Without a slash there is no parent left to cut off, so the recursion ends here.
    if (slash == std::string_view::npos)
        return false;
    // For "a/b/c" with only "a" present, the call for "a/b" finds its parent and makes that
    // folder, then "a/b/c" is made. With "a/b/", "a/b" is made first and the last step finds the
    // folder already there.
    return CreateDirectoryRecursive(path.substr(0, slash)) && CreateDirectoryAtPath(path);
}

bool DeleteFileOrDirectory(std::string_view path)
{
    return DeleteRecursive(PathToAbsolutePath(path));
}

bool IsSkippedFolderEntry(std::string_view name)
{
    // The dot test also drops "." and "..", without which IsInUse would walk back into the same
    // folder.
    if (name.empty() || name[0] == '.')
        return true;
    if (StrICmp(name, "cvs") == 0)
        return true;
    if (name.back() == '~')
        return true;
    // The length test comes first because size() - 4 would wrap around for a shorter name.
    if (name.size() >= 4 && StrICmp(name.substr(name.size() - 4), ".tmp") == 0)
        return true;
    return false;
}

bool GetFolderContentsAtPath(std::string_view path, std::set<EngineString>& paths)
{
    const EngineString absolute = PathToAbsolutePath(path);
    DIR* dir = opendir(absolute.c_str());
    if (dir == nullptr)
        return false;
    while (dirent* entry = readdir(dir))
    {
        const std::string_view name(entry->d_name);
        if (!IsSkippedFolderEntry(name))
            paths.insert(AppendPathName(path, name));
    }
    closedir(dir);
    return true;
}

bool IsFileOrDirectoryInUse(std::string_view path)
{
    return IsInUse(path, false);
}
