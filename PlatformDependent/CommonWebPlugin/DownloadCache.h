#pragma once
// The download cache: "OrvelCache" in the application's library folder holds the cache "Shared"
// (one folder per cached item, named by the SHA-1 of the file name and version, each with an
// "__info" record) and "Temp" (one folder per download being written, with its "__lock" file
// held locked by the writer). The cache accounts the bytes its items use and evicts the oldest
// items that are not in use when room is needed.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

struct DownloadCacheItem
{
    std::string folder;
    std::uint32_t size = 0;
    std::int32_t time = 0;
};

class DownloadCache
{
public:
    enum { kDefaultExpirationDelay = 12960000 };  // 150 days

    DownloadCache();
    ~DownloadCache();
    DownloadCache(const DownloadCache&) = delete;
    DownloadCache& operator=(const DownloadCache&) = delete;

    // Reads the cache record and, with startScan, rebuilds the accounting on a thread.
    void Init(const std::string& name, bool startScan);
    void WaitForScan();
    bool IsScanDone() const;

    // Whether at least bytes are free once old items not in use are evicted.
    bool FreeSpace(std::uint64_t bytes);
    // Accounts a finished item; an item expired by its record is deleted instead.
    void AddCachedItem(const std::string& folder, std::uint32_t size);
    void WriteCacheInfo(bool refresh);

    const std::string& GetName() const { return m_Name; }
    std::uint64_t GetBytesUsed() const;
    std::uint64_t GetMaximumBytes() const { return m_MaximumBytes; }
    void SetMaximumBytes(std::uint64_t bytes) { m_MaximumBytes = m_MaximumAllowed = bytes; }
    std::int32_t GetExpirationTime() const { return m_ExpirationTime; }
    std::size_t GetItemCount() const;
    void SetExpirationDelay(std::int32_t seconds) { m_ExpirationDelay = seconds; }

private:
    static void* ScanThreadMain(void* self);
    void Scan();

    std::string m_Name;
    std::int32_t m_ExpirationTime;
    std::uint64_t m_BytesUsed = 0;
    std::uint64_t m_MaximumBytes;
    std::uint64_t m_MaximumAllowed;
    std::int32_t m_ExpirationDelay = kDefaultExpirationDelay;
    Thread m_ScanThread;
    bool m_ScanDone = true;
    mutable Mutex m_Mutex;
    std::multimap<std::int32_t, DownloadCacheItem> m_Items;
};

struct DownloadCacheManager
{
    DownloadCache cache;
    bool ready = false;
};

// Created on first use: the cache "Shared" with unlimited room, its scan started, and the
// temporary folders no writer holds deleted.
DownloadCacheManager& GetDownloadCacheManager();
// Destroys the manager (the next use creates it again); for the player's clean-up and tests.
void DestroyDownloadCacheManager();

std::string GetCacheRoot();
// The root joined with subPath; with create, made with its parents (empty on failure).
std::string GetCachePath(const std::string& subPath, bool create);
// 40 lower-case hexadecimal digits: SHA-1 of the URL's file name (query cut) and "@version"
// for a version other than 0.
std::string GetCachedItemName(const DownloadCache& cache, const std::string& url, int version);
// A new folder in "Temp", or empty.
std::string CreateDownloadTempFolder();
// The item record: bytes written, 0 on failure.
std::uint32_t WriteItemInfo(const std::string& folder, const std::vector<std::string>& fileNames);
bool ReadItemInfo(const std::string& folder, std::int32_t& time, std::vector<std::string>* fileNames);
// A name a directory entry may have as a file of the cache folder.
bool IsSafeCacheFileName(const std::string& name);
