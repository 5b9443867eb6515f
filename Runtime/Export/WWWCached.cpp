#include "Runtime/Export/WWWCached.h"

#include "PlatformDependent/CommonWebPlugin/AssetBundle.h"
#include "PlatformDependent/CommonWebPlugin/AssetBundleUtility.h"
#include "Runtime/BaseClasses/PPtr.h"

WWWCached::WWWCached(const char* url, int version, std::uint32_t crc)
    : WWW(true, version, crc), m_Url(url != nullptr ? url : "")
{
}

WWWCached::~WWWCached()
{
    if (m_Download != nullptr)
        m_Download->Release();
}

WWWCached* WWWCached::Create(const char* url, int version, std::uint32_t crc)
{
    WWWCached* www = new WWWCached(url, version, crc);
    // A cache item that cannot be read (its error is logged) is fetched again.
    if (IsAssetBundleCached(www->m_Url, version))
        if (AssetBundle* bundle = LoadAssetBundleFromCache(www->m_Url, version, false))
            www->m_CachedBundle = bundle->GetInstanceID();
    if (www->m_CachedBundle == 0)
        www->m_Download = WWW::Create(www->m_Url.c_str(), nullptr, -1, WWWHeaders(), false, true, version, crc);
    return www;
}

const std::uint8_t* WWWCached::GetData() { return m_Download ? m_Download->GetData() : nullptr; }
const std::uint8_t* WWWCached::GetPartialData() { return m_Download ? m_Download->GetPartialData() : nullptr; }
std::int32_t WWWCached::GetSize() { return m_Download ? m_Download->GetSize() : 0; }
std::int32_t WWWCached::GetPartialSize() { return m_Download ? m_Download->GetPartialSize() : 0; }
double WWWCached::GetETA() { return m_Download ? m_Download->GetETA() : 0.0; }

void WWWCached::LockPartialData()
{
    if (m_Download)
        m_Download->LockPartialData();
}

void WWWCached::UnlockPartialData()
{
    if (m_Download)
        m_Download->UnlockPartialData();
}

void WWWCached::Cancel()
{
    if (m_Download)
        m_Download->Cancel();
}

float WWWCached::GetProgress() { return m_Download ? m_Download->GetProgress() : 1.0f; }
float WWWCached::GetUploadProgress() { return m_Download ? m_Download->GetUploadProgress() : 1.0f; }
const char* WWWCached::GetError() { return m_Download ? m_Download->GetError() : nullptr; }
const char* WWWCached::GetUrl() { return m_Download ? m_Download->GetUrl() : m_Url.c_str(); }
std::string WWWCached::GetResponseHeaders() { return m_Download ? m_Download->GetResponseHeaders() : std::string(); }
bool WWWCached::HasFinished() { return m_Download ? m_Download->HasFinished() : true; }

void WWWCached::FinishWebStream()
{
    if (m_Download)
        m_Download->FinishWebStream();
}

OrvelWebStream* WWWCached::GetWebStream() { return m_Download ? m_Download->GetWebStream() : nullptr; }

void WWWCached::SetThreadPriority(int priority)
{
    WWW::SetThreadPriority(priority);
    if (m_Download)
        m_Download->SetThreadPriority(priority);
}

bool WWWCached::IsDownloadFinished() { return m_Download ? WWW::IsDone(*m_Download) : true; }
std::int32_t WWWCached::GetExpectedSize() { return m_Download ? m_Download->GetExpectedSize() : 0; }

WWW* CreateCachedDownload(const char* url, int version, std::uint32_t crc)
{
    return WWWCached::Create(url, version, crc);
}

Object* GetAssetBundleFromCachedDownload(WWW& download)
{
    if (download.GetType() != WWW::kCachedDownload)
        return nullptr;
    WWWCached& cached = static_cast<WWWCached&>(download);
    cached.FinishWebStream();
    if (WWW* inner = cached.GetDownload())
        return inner->GetError() == nullptr ? GetAssetBundleFromWWW(*inner) : nullptr;
    if (cached.GetCachedBundleID() == 0)
        return nullptr;
    cached.MarkCachedBundleHandedOut();
    return PPtr<AssetBundle>(cached.GetCachedBundleID(), 0).GetObject();
}
