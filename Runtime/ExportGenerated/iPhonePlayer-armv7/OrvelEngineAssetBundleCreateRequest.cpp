// Internal calls of OrvelEngine.AssetBundleCreateRequest: the holder of one reference to the
// engine's operation that creates an asset bundle, whose pointer sits in the holder's first field
// (only the engine makes such holders). A holder whose operation is gone raises the null
// reference error instead of reaching through an empty pointer.

#include "PlatformDependent/CommonWebPlugin/AssetBundleCreateRequest.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"


namespace
{
    AsyncOperation* RequestOrRaise(MonoObject* self)
    {
        AsyncOperation* request = self != nullptr ? static_cast<AsyncOperation*>(NativeValuePointer(self)) : nullptr;
        if (request == nullptr)
            ThrowNullReferenceForWrapper();
        return request;
    }
}

static MonoObject* AssetBundleCreateRequest_Get_Custom_PropAssetBundle(MonoObject* self)
{
    AsyncOperation* request = RequestOrRaise(self);
    return GetManagedWrapper(AssetBundleCreateRequestGetAssetBundle(*request));
}

static void AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks(MonoObject* self)
{
    AsyncOperation* request = RequestOrRaise(self);
    AssetBundleCreateRequestDisableCompatibilityChecks(*request);
}

static const InternalCallEntry kOrvelEngineAssetBundleCreateRequest_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.AssetBundleCreateRequest::get_assetBundle", AssetBundleCreateRequest_Get_Custom_PropAssetBundle),
    ORVEL_INTERNAL_CALL("OrvelEngine.AssetBundleCreateRequest::DisableCompatibilityChecks",
        AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineAssetBundleCreateRequest, kOrvelEngineAssetBundleCreateRequest_Calls);
