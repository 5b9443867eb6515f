#pragma once
// The cached download object (a download of type 2): a download that is served from the download
// cache when the cache holds its file and version, and goes to the network otherwise.
//
// Made by WWWCached::Create (scripts reach it through WWW.LoadFromCacheOrDownload). When the cache
// holds the URL's item at that version, the bundle is loaded from the cache at once and the object
// is finished before its first poll, with no transfer at all. Otherwise it wraps a plain transfer
// made as a cached one (its web stream writes the cache item while the bytes arrive), and answers
// every download operation through it. Its bytes are not for scripts: only its asset bundle is.
// Main thread, as every download.

#include "Runtime/Export/WWW.h"

#include <cstdint>
#include <string>

class WWWCached : public WWW
{
public:
    static WWWCached* Create(const char* url, int version, std::uint32_t crc);

    const std::uint8_t* GetData() override;
    const std::uint8_t* GetPartialData() override;
    std::int32_t GetSize() override;
    std::int32_t GetPartialSize() override;
    double GetETA() override;
    void LockPartialData() override;
    void UnlockPartialData() override;
    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override;
    const char* GetError() override;
    const char* GetUrl() override;
    std::string GetResponseHeaders() override;
    bool HasFinished() override;
    void FinishWebStream() override;
    Type GetType() override { return kCachedDownload; }
    OrvelWebStream* GetWebStream() override;
    bool IsCached() override { return true; }
    void SetThreadPriority(int priority) override;
    bool IsDownloadFinished() override;
    std::int32_t GetExpectedSize() override;

    // The transfer behind it; null when the cache served it.
    WWW* GetDownload() const { return m_Download; }
    // The instance ID of the bundle the cache served (0 when none), and whether it was handed out.
    std::int32_t GetCachedBundleID() const { return m_CachedBundle; }
    bool IsCachedBundleHandedOut() const { return m_HandedOut; }
    void MarkCachedBundleHandedOut() { m_HandedOut = true; }

private:
    WWWCached(const char* url, int version, std::uint32_t crc);
    ~WWWCached() override;

    std::string m_Url;
    WWW* m_Download = nullptr;  // one reference held
    std::int32_t m_CachedBundle = 0;
    bool m_HandedOut = false;
};

// The asset bundle of a finished cached download: the bundle of the download it wraps when that
// one went to the network, else the bundle it loaded from the cache; null when there is none.
Object* GetAssetBundleFromCachedDownload(WWW& download);
// A new cached download of url at version (crc 0: not checked); the caller holds its one reference.
WWW* CreateCachedDownload(const char* url, int version, std::uint32_t crc);
