/*
 * Feeds the in-memory web file to a stream of its own in the constructor, then answers polls about
 * it. IsDone and GetProgress query that stream, while GetAssetBundle extracts once and keeps just
 * an instance ID. Compatibility checks must therefore be disabled before the call that extracts,
 * because later calls no longer look at the flag.
 */
#include "PlatformDependent/CommonWebPlugin/AssetBundleCreateRequest.h"

#include "PlatformDependent/CommonWebPlugin/AssetBundle.h"
#include "PlatformDependent/CommonWebPlugin/AssetBundleUtility.h"
#include "PlatformDependent/CommonWebPlugin/OrvelWebStream.h"

AssetBundleCreateRequest::AssetBundleCreateRequest(const void* data, std::size_t size, const std::string& name)
    : m_Stream(new OrvelWebStream(nullptr, 0, 0)), m_Name(name)
{
    m_Stream->Retain();
    m_Stream->FeedDownloadData(static_cast<const std::uint8_t*>(data), std::uint32_t(size), true);
}

AssetBundleCreateRequest::~AssetBundleCreateRequest()
{
    m_Stream->Release();
}

bool AssetBundleCreateRequest::IsDone()
{
    return m_Stream->IsReady() && (m_Stream->IsFailed() || m_Stream->IsFinished());
}

float AssetBundleCreateRequest::GetProgress()
{
    if (IsDone())
        return 1.0f;
    const FileStream* fileStream = m_Stream->GetFileStream();
    // A total of zero is answered here as well, so the division below cannot divide by zero.
    if (fileStream == nullptr || fileStream->GetTotalSize() == 0)
        return 0.0f;
    return float(fileStream->GetProcessedSize()) / float(fileStream->GetTotalSize());
}

AssetBundle* AssetBundleCreateRequest::GetAssetBundle()
{
    if (!m_Extracted)
    {
        if (!IsDone())
            return nullptr;
        m_Stream->WaitForDecoderAndUpdate();
        AssetBundle* bundle = ExtractAssetBundle(m_Stream, m_Name, m_SkipChecks);
        // A failed extraction is remembered as ID 0 and still counts as extracted, so later calls
        // do not try it again.
        m_BundleInstanceID = bundle != nullptr ? bundle->GetInstanceID() : 0;
        m_Extracted = true;
    }
    return DynamicCastByClassID<AssetBundle>(PPtrDereference(m_BundleInstanceID));
}

Object* AssetBundleCreateRequestGetAssetBundle(AsyncOperation& request)
{
    AssetBundleCreateRequest* create = dynamic_cast<AssetBundleCreateRequest*>(&request);
    return create != nullptr ? create->GetAssetBundle() : nullptr;
}

void AssetBundleCreateRequestDisableCompatibilityChecks(AsyncOperation& request)
{
    if (AssetBundleCreateRequest* create = dynamic_cast<AssetBundleCreateRequest*>(&request))
        create->DisableCompatibilityChecks();
}
