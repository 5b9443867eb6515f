// Internal calls of OrvelEngine.WWW: the scripts' web request, a holder of one reference to the
// engine's download object, whose pointer sits in the holder's first field.
//
// DestroyWWW comes from Dispose on the main thread (cancelling an unfinished transfer first) and
// from the finaliser on the finaliser thread (no cancel): it takes the pointer out of the field in
// one exchange, so only one of the two ever gets it, and drops the reference on the main thread.
// Every other call except InitWWW raises the disposed error once the field is empty.
//
// Request headers arrive as one flat array, name, value, name, value ...; a header whose name or
// value holds a line break or a NUL would start another header or cut the request, so it is
// logged and left out.

#include <cstdint>
#include <cstring>
#include <string>

#include "PlatformDependent/CommonWebPlugin/AssetBundleUtility.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Export/WWWCached.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    const char kDisposedMessage[] = "WWW class has already been disposed.";
    const char kCachedDataError[] = "WWWCached data can only be accessed using the assetBundle property!";

    WWW* RequestOrRaise(MonoObject* self)
    {
        WWW* www = self != nullptr ? static_cast<WWW*>(NativeValuePointer(self)) : nullptr;
        if (www == nullptr)
            ThrowNullReference("%s", kDisposedMessage);
        return www;
    }

    // A coroutine still waiting for a request its holder let go of is never resumed.
    void ReleaseRequest(void* request)
    {
        WWW* www = static_cast<WWW*>(request);
        www->AbandonCoroutineWaits();
        www->Release();
    }

    bool IsSendableHeaderText(const std::string& text)
    {
        return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
    }

    // Pairs (0, 1), (2, 3) ... while the name's index is below length - 1; a later pair of the
    // same name replaces the earlier one.
    WWWHeaders HeadersFromFlatArray(MonoArray* flat)
    {
        WWWHeaders headers;
        if (flat == nullptr)
            return headers;
        const std::size_t length = mono_array_length(flat);
        for (std::size_t i = 0; i + 1 < length; i += 2)
        {
            const std::string name = ManagedStringToStdString(mono_array_get(flat, MonoString*, i));
            const std::string value = ManagedStringToStdString(mono_array_get(flat, MonoString*, i + 1));
            if (!IsSendableHeaderText(name) || !IsSendableHeaderText(value))
            {
                ErrorString("WWW: the request header \"" + name.substr(0, name.find_first_of(std::string("\r\n\0", 3))) +
                            "\" holds a line break or a NUL character; it is not sent");
                continue;
            }
            headers[name] = value;
        }
        return headers;
    }

    MonoArray* NewByteArray(const void* data, std::size_t size)
    {
        MonoManager* manager = GetMonoManagerPtr();
        MonoClass* byteClass =
            manager && manager->GetCommonClasses().byte ? manager->GetCommonClasses().byte : mono_get_byte_class();
        MonoArray* bytes = NewManagedArray(byteClass, size);
        if (bytes != nullptr && size != 0)
            std::memcpy(mono_array_addr(bytes, char, 0), data, size);
        return bytes;
    }
}

static void WWW_CUSTOM_DestroyWWW(MonoObject* self, ScriptingBool cancel)
{
    if (self == nullptr)
        return;
    WWW* www = static_cast<WWW*>(TakeNativeValuePointer(self));
    if (www == nullptr)
        return;
    if (cancel)
        www->Cancel();
    ReleaseOnMainThread(&ReleaseRequest, www);
}

static void WWW_CUSTOM_InitWWW(MonoObject* self, MonoString* url, MonoArray* postData, MonoArray* headers)
{
    if (self == nullptr)
        ThrowNullReference("%s", kDisposedMessage);
    const std::string address = ManagedStringToStdString(url);
    const WWWHeaders requestHeaders = HeadersFromFlatArray(headers);
    const void* post = postData != nullptr ? mono_array_addr(postData, char, 0) : nullptr;
    const int postLength = postData != nullptr ? static_cast<int>(mono_array_length(postData)) : -1;
    WWW* www = WWW::Create(address.c_str(), post, postLength, requestHeaders, false, false, 0, 0);
    // A holder constructed twice lets go of its first request.
    if (WWW* previous = static_cast<WWW*>(TakeNativeValuePointer(self)))
        ReleaseOnMainThread(&ReleaseRequest, previous);
    SetNativeValuePointer(self, www);
}

// A download through the download cache (WWW.LoadFromCacheOrDownload).
static void WWW_CUSTOM_InitCachedWWW(MonoObject* self, MonoString* url, int version, std::uint32_t crc)
{
    if (self == nullptr)
        ThrowNullReference("%s", kDisposedMessage);
    const std::string address = ManagedStringToStdString(url);
    WWW* www = CreateCachedDownload(address.c_str(), version, crc);
    if (WWW* previous = static_cast<WWW*>(TakeNativeValuePointer(self)))
        ReleaseOnMainThread(&ReleaseRequest, previous);
    SetNativeValuePointer(self, www);
}

static MonoString* WWW_Get_Custom_PropResponseHeadersString(MonoObject* self)
{
    return StdStringToManagedString(RequestOrRaise(self)->GetResponseHeaders());
}

static MonoArray* WWW_Get_Custom_PropBytes(MonoObject* self)
{
    WWW* www = RequestOrRaise(self);
    if (www->GetType() == WWW::kCachedDownload)
    {
        ErrorString(kCachedDataError);
        return nullptr;
    }
    if (!www->HasCrossDomainAccess())
        ThrowSecurityError("No valid crossdomain policy available to allow access");
    if (!www->HasFinished())
        return NewByteArray(nullptr, 0);
    const std::uint8_t* data = www->GetData();
    const std::int32_t size = www->GetSize();
    return NewByteArray(data, data != nullptr && size > 0 ? static_cast<std::size_t>(size) : 0);
}

static MonoString* WWW_Get_Custom_PropError(MonoObject* self)
{
    const char* error = RequestOrRaise(self)->GetError();
    return error != nullptr ? StringToManagedString(error) : nullptr;
}

static ScriptingBool WWW_Get_Custom_PropIsDone(MonoObject* self)
{
    return WWW::IsDone(*RequestOrRaise(self)) ? 1 : 0;
}

// The bundle of a finished download (null before it has finished).
static MonoObject* WWW_Get_Custom_PropAssetBundle(MonoObject* self)
{
    WWW* www = RequestOrRaise(self);
    return GetManagedWrapper(GetAssetBundleFromWWW(*www));
}

static const InternalCallEntry kOrvelEngineWWW_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.WWW::DestroyWWW", WWW_CUSTOM_DestroyWWW),
    ORVEL_INTERNAL_CALL("OrvelEngine.WWW::InitWWW", WWW_CUSTOM_InitWWW),
    ORVEL_INTERNAL_CALL("OrvelEngine.WWW::InitCachedWWW", WWW_CUSTOM_InitCachedWWW),
    ORVEL_INTERNAL_CALL("OrvelEngine.WWW::get_responseHeadersString", WWW_Get_Custom_PropResponseHeadersString),
    ORVEL_INTERNAL_CALL("OrvelEngine.WWW::get_bytes", WWW_Get_Custom_PropBytes),
    ORVEL_INTERNAL_CALL("OrvelEngine.WWW::get_error", WWW_Get_Custom_PropError),
    ORVEL_INTERNAL_CALL("OrvelEngine.WWW::get_isDone", WWW_Get_Custom_PropIsDone),
    ORVEL_INTERNAL_CALL("OrvelEngine.WWW::get_assetBundle", WWW_Get_Custom_PropAssetBundle),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineWWW, kOrvelEngineWWW_Calls);
