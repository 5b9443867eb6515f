/*
 * Keeps the on-disk download cache: it finds the cache folders, reads and writes the small text
 * records in them, counts the bytes the items use and deletes old items to make room. The first
 * call of GetDownloadCacheManager initialises the shared cache, whose scan thread walks the item
 * folders and passes each to AddCachedItem. Items sit in a multimap ordered by record time, so
 * FreeSpace meets the oldest first. m_Mutex guards the items, the byte count and m_ScanDone; Scan
 * calls WriteCacheInfo while holding it, so Mutex has to allow nested locking by one thread.
 */
#include "PlatformDependent/CommonWebPlugin/DownloadCache.h"

#include <openssl/sha.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <set>

#include "PlatformDependent/iOS/ApplicationPaths.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/UUID.h"

namespace
{
    std::int32_t Now()
    {
        return (std::int32_t)std::time(nullptr);
    }

    // A path that cannot be read counts as 0 and a plain file as its own size; a directory is the
    // sum of its contents, found by recursion. The listed entries are taken as complete paths, so
    // they are not joined to path again.
    std::uint64_t GetFolderSize(const std::string& path)
    {
        struct stat info;
        if (stat(path.c_str(), &info) != 0)
            return 0;
        if (!S_ISDIR(info.st_mode))
            return (std::uint64_t)info.st_size;
        std::set<EngineString> entries;
        GetFolderContentsAtPath(path, entries);
        std::uint64_t total = 0;
        for (const EngineString& entry : entries)
            total += GetFolderSize(std::string(entry.c_str()));
        return total;
    }

    // Guards creation and destruction of gManager, so two threads asking first cannot both build
    // one.
    Mutex gManagerMutex;
    std::unique_ptr<DownloadCacheManager> gManager;

    void CleanTemporaryFolders()
    {
        const std::string temp = GetCachePath("Temp", false);
        if (!IsDirectoryCreated(temp))
            return;
        std::set<EngineString> entries;
        GetFolderContentsAtPath(temp, entries);
        for (const EngineString& entry : entries)
        {
            const std::string path(entry.c_str());
            // A "__lock" file left on disk does not keep its folder by itself: the folder stays
            // only if the file exists and something still uses the folder.
            if (!IsFileCreated(std::string(AppendPathName(path, "__lock").c_str())) || !IsFileOrDirectoryInUse(path))
                DeleteFileOrDirectory(path);
        }
    }
}

// --- Paths and records -----------------------------------------------------------------------

std::string GetCacheRoot()
{
    const std::string library = GetLibraryPath();
    if (library.empty())
        return "";
    return std::string(AppendPathName(library, "OrvelCache").c_str());
}

std::string GetCachePath(const std::string& subPath, bool create)
{
    const std::string path = subPath.empty() ? GetCacheRoot()
                                             : std::string(AppendPathName(GetCacheRoot(), subPath).c_str());
    if (create && !CreateDirectoryRecursive(path))
        return "";
    return path;
}

// The directories of the URL do not count: "dir/a.bundle?x=1" with version 3 hashes "a.bundle@3",
// and "other/a.bundle" with version 3 gives the same name.
std::string GetCachedItemName(const DownloadCache&, const std::string& url, int version)
{
    std::string name = url.substr(url.rfind('/') == std::string::npos ? 0 : url.rfind('/') + 1);
    name = name.substr(0, name.find('?'));
    if (version != 0)
        name += "@" + std::to_string(version);
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(name.data()), name.size(), digest);
    // Each snprintf writes two digits and a terminator, which the next pair overwrites; the last
    // one ends the text at index 40.
    char hex[SHA_DIGEST_LENGTH * 2 + 1];
    for (int i = 0; i < SHA_DIGEST_LENGTH; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

// The folder name is a fresh UUID in hexadecimal, so downloads running at once get separate
// folders. Failure to make either "Temp" or the folder gives an empty string.
std::string CreateDownloadTempFolder()
{
    std::uint8_t bytes[kUUIDByteCount];
    CreateUUIDBytes(bytes);
    char name[kUUIDByteCount * 2 + 1];
    for (int i = 0; i < kUUIDByteCount; ++i)
        std::snprintf(name + 2 * i, 3, "%02x", bytes[i]);
    const std::string temp = GetCachePath("Temp", true);
    if (temp.empty())
        return "";
    const std::string folder(AppendPathName(temp, name).c_str());
    return CreateDirectoryRecursive(folder) ? folder : "";
}

// One value a line: -1, the current time, the number of files, then their names. Files a and b at
// time 1700000000 give the lines -1, 1700000000, 2, a, b, and the result is 20 with the line ends.
std::uint32_t WriteItemInfo(const std::string& folder, const std::vector<std::string>& fileNames)
{
    std::string text = "-1\n" + std::to_string(Now()) + "\n" + std::to_string(fileNames.size()) + "\n";
    for (const std::string& name : fileNames)
        text += name + "\n";
    if (!WriteBytesToFile(text.data(), text.size(), std::string(AppendPathName(folder, "__info").c_str())))
        return 0;
    return (std::uint32_t)text.size();
}

// With fileNames null the first two lines are enough. On false, time and fileNames may already
// have been changed, so callers must not use them.
bool ReadItemInfo(const std::string& folder, std::int32_t& time, std::vector<std::string>* fileNames)
{
    std::string text;
    if (!ReadFileToString(std::string(AppendPathName(folder, "__info").c_str()), text))
        return false;
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size())
    {
        // A last line without its line end is dropped, so a record cut short while being written
        // fails the count check below instead of giving half a name.
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (lines.size() < 2 || std::atoi(lines[0].c_str()) >= 0)
        return false;
    time = std::atoi(lines[1].c_str());
    if (fileNames != nullptr)
    {
        if (lines.size() < 3)
            return false;
        // At least three lines exist here, so the subtraction cannot wrap. A count of 2 with one
        // name line fails; lines beyond the count are ignored.
        const long count = std::atol(lines[2].c_str());
        if (count < 0 || (std::size_t)count > lines.size() - 3)
            return false;
        fileNames->assign(lines.begin() + 3, lines.begin() + 3 + count);
        for (const std::string& name : *fileNames)
            if (!IsSafeCacheFileName(name))
                return false;
    }
    return true;
}

bool IsSafeCacheFileName(const std::string& name)
{
    // The length 3 makes the zero character part of the set; without it the literal would end
    // before it. "a/b" and ".." are refused, "..a" is accepted.
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// --- DownloadCache ---------------------------------------------------------------------------

DownloadCache::DownloadCache()
    : m_ExpirationTime(INT32_MAX), m_MaximumBytes(INT64_MAX), m_MaximumAllowed(INT64_MAX)
{
}

// The scan thread uses m_Mutex and m_Items, which are destroyed before m_ScanThread, so the thread
// must have ended before the members go. Setting m_ScanDone stops the scan at its next entry. The
// lock is released before the wait because the scan needs it to finish.
DownloadCache::~DownloadCache()
{
    {
        Mutex::AutoLock lock(m_Mutex);
        m_ScanDone = true;
    }
    m_ScanThread.WaitForExit(true);
}

// Call SetExpirationDelay first, as the delay is used here. m_Name is set before the thread starts
// because Scan reads it without the lock.
void DownloadCache::Init(const std::string& name, bool startScan)
{
    m_Name = name;
    m_ExpirationTime = Now() + m_ExpirationDelay;
    std::string text;
    // The record's first line replaces the default time. It was written as an unsigned 32-bit
    // number, so it is parsed in 64 bits and then narrowed: 4294967295 becomes -1 again.
    if (ReadFileToString(std::string(AppendPathName(GetCachePath(name, false), "__info").c_str()), text))
        m_ExpirationTime = (std::int32_t)std::strtoll(text.c_str(), nullptr, 10);
    if (startScan)
    {
        {
            Mutex::AutoLock lock(m_Mutex);
            // Must be cleared before the thread runs, or Scan would take the old true as a request
            // to stop.
            m_ScanDone = false;
            m_BytesUsed = 0;
            m_Items.clear();
        }
        m_ScanThread.SetName("Download cache scan");
        m_ScanThread.Run(&DownloadCache::ScanThreadMain, this);
    }
    else
    {
        Mutex::AutoLock lock(m_Mutex);
        m_ScanDone = true;
    }
}

void* DownloadCache::ScanThreadMain(void* self)
{
    static_cast<DownloadCache*>(self)->Scan();
    return nullptr;
}

void DownloadCache::Scan()
{
    std::set<EngineString> entries;
    GetFolderContentsAtPath(GetCachePath(m_Name, false), entries);
    for (const EngineString& entry : entries)
    {
        if (IsScanDone() || m_ScanThread.IsQuitSignaled())
            break;
        const std::string path(entry.c_str());
        // Plain files, such as the cache's own "__info", are not items.
        if (IsDirectoryCreated(path))
            AddCachedItem(path, (std::uint32_t)GetFolderSize(path));
    }
    // Held over both steps, so whoever sees m_ScanDone true also finds the record written.
    Mutex::AutoLock lock(m_Mutex);
    WriteCacheInfo(false);
    m_ScanDone = true;
}

void DownloadCache::WaitForScan()
{
    m_ScanThread.WaitForExit(false);
}

bool DownloadCache::IsScanDone() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_ScanDone;
}

void DownloadCache::AddCachedItem(const std::string& folder, std::uint32_t size)
{
    // Time 0 marks an item whose record cannot be read. It does not count as expired, but it sorts
    // first and so is the first candidate for eviction.
    std::int32_t time = 0;
    if (!ReadItemInfo(folder, time, nullptr))
        time = 0;
    // An expired item goes, unless a download or a bundle still reads it.
    if (time > 0 && time < Now() - m_ExpirationDelay && !IsFileOrDirectoryInUse(folder))
    {
        DeleteFileOrDirectory(folder);
        return;
    }
    Mutex::AutoLock lock(m_Mutex);
    // The start-up scan may meet an item that a download publishes meanwhile: count it once.
    for (const auto& item : m_Items)
        if (item.second.folder == folder)
            return;
    m_BytesUsed += size;
    m_Items.emplace(time, DownloadCacheItem{folder, size, time});
}

// Walks from the oldest item and stops as soon as the room is enough. The difference is compared
// as signed: with a maximum of 100 and 130 used it is -30, where an unsigned value would look like
// huge free space. During the scan, only items found so far are known.
bool DownloadCache::FreeSpace(std::uint64_t bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    for (auto item = m_Items.begin(); item != m_Items.end() &&
         (std::int64_t)(m_MaximumBytes - m_BytesUsed) < (std::int64_t)bytes;)
    {
        const std::string& folder = item->second.folder;
        // An item whose folder has already gone is just taken off the books; one in use, or that
        // cannot be deleted, is passed over and stays counted.
        if (!IsDirectoryCreated(folder) || (!IsFileOrDirectoryInUse(folder) && DeleteFileOrDirectory(folder)))
        {
            m_BytesUsed -= std::min<std::uint64_t>(m_BytesUsed, item->second.size);
            item = m_Items.erase(item);
        }
        else
            ++item;
    }
    return (std::int64_t)(m_MaximumBytes - m_BytesUsed) >= (std::int64_t)bytes;
}

// Does not create the cache folder: without one, nothing is written and the expiration time is not
// refreshed.
void DownloadCache::WriteCacheInfo(bool refresh)
{
    Mutex::AutoLock lock(m_Mutex);
    const std::string folder = GetCachePath(m_Name, false);
    if (!IsDirectoryCreated(folder))
        return;
    if (refresh)
        m_ExpirationTime = Now() + m_ExpirationDelay;
    const unsigned long long oldest = m_Items.empty() ? 0 : (unsigned long long)m_Items.begin()->first;
    char text[96];
    // At most 10, 1 and 20 digits with three line ends, 34 characters, so the text fits and length
    // is the true size to write.
    const int length = std::snprintf(text, sizeof(text), "%llu\n%d\n%llu\n",
        (unsigned long long)(std::uint32_t)m_ExpirationTime, 1, oldest);
    WriteBytesToFile(text, (std::size_t)length, std::string(AppendPathName(folder, "__info").c_str()));
}

std::uint64_t DownloadCache::GetBytesUsed() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_BytesUsed;
}

std::size_t DownloadCache::GetItemCount() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Items.size();
}

// --- Manager ---------------------------------------------------------------------------------

DownloadCacheManager& GetDownloadCacheManager()
{
    Mutex::AutoLock lock(gManagerMutex);
    if (gManager == nullptr)
    {
        gManager = std::make_unique<DownloadCacheManager>();
        gManager->cache.Init("Shared", true);
        CleanTemporaryFolders();
        gManager->ready = true;
    }
    return *gManager;
}

// The cache's destructor waits for its scan thread here. References returned by
// GetDownloadCacheManager are invalid afterwards.
void DestroyDownloadCacheManager()
{
    Mutex::AutoLock lock(gManagerMutex);
    gManager.reset();
}
