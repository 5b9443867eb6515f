#pragma once
// AssetBundleCreateRequest: the asynchronous creation of an asset bundle from the bytes of a
// streamed web file held in memory. The bytes go through a web stream of their own (decoded on
// its thread); once the stream is ready the first GetAssetBundle extracts the bundle, with or
// without the compatibility checks, and remembers it by instance ID, so later calls resolve the
// same object (or none once it has been unloaded).

#include <cstddef>
#include <string>

#include "Runtime/Serialize/AsyncOperation.h"

class AssetBundle;
class OrvelWebStream;

class AssetBundleCreateRequest : public AsyncOperation
{
public:
    // name goes into the bundle's messages.
    AssetBundleCreateRequest(const void* data, std::size_t size, const std::string& name = "<memory>");
    ~AssetBundleCreateRequest() override;

    bool IsDone() override;
    float GetProgress() override;

    void DisableCompatibilityChecks() { m_SkipChecks = true; }
    bool GetSkipChecks() const { return m_SkipChecks; }
    // Main thread: null until the stream is ready, and for a file that holds no loadable bundle.
    AssetBundle* GetAssetBundle();

private:
    OrvelWebStream* m_Stream;  // one reference held
    std::string m_Name;
    SInt32 m_BundleInstanceID = 0;
    bool m_Extracted = false;
    bool m_SkipChecks = false;
};

// What the scripts' request reaches; the operation must be an AssetBundleCreateRequest.
Object* AssetBundleCreateRequestGetAssetBundle(AsyncOperation& request);
void AssetBundleCreateRequestDisableCompatibilityChecks(AsyncOperation& request);
