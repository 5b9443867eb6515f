// Arbitrary bytes as a downloaded asset bundle: fed through the web stream loader into memory
// blocks, then opened as a bundle (the first input byte chooses whether the compatibility checks
// run): the directory rules, the serialized files read from the blocks, the bundle object and
// every asset it lists loaded, then the bundle unloaded with all its objects and its stream let
// go. Nothing may crash, leak, hang or read outside the blocks.

#include "PlatformDependent/CommonWebPlugin/AssetBundle.h"
#include "PlatformDependent/CommonWebPlugin/AssetBundleUtility.h"
#include "PlatformDependent/CommonWebPlugin/OrvelWebStream.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Common/EngineClasses.h"

#include <cstddef>
#include <cstdint>

namespace
{
    void Quiet(const char*, const char*, LogType) {}

    void Initialize()
    {
        static bool initialized = false;
        if (initialized)
            return;
        initialized = true;
        SetLogCallback(&Quiet, true);
        StartEngineClassesOnce();
        new PathNamePersistentManager(2);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Initialize();
    if (size < 2)
        return 0;
    const bool skipChecks = (data[0] & 1) != 0;
    ++data;
    --size;

    OrvelWebStream* stream = new OrvelWebStream(nullptr, 0, 0);
    stream->Retain();
    stream->FeedDownloadData(data, std::uint32_t(size), true);
    stream->WaitForDecoderAndUpdate();
    if (AssetBundle* bundle = ExtractAssetBundle(stream, "fuzz.orvel3d", skipChecks))
    {
        for (const auto& entry : bundle->m_Container)
            PPtrDereference(entry.second.asset.GetInstanceID());
        for (const PPtr<Object>& asset : bundle->m_PreloadTable)
            PPtrDereference(asset.GetInstanceID());
        PPtrDereference(bundle->m_MainAsset.asset.GetInstanceID());
        UnloadAssetBundleFiles(bundle, true);
    }
    AssetBundle::SettleDestroyedBundles();
    stream->Release();
    return 0;
}
