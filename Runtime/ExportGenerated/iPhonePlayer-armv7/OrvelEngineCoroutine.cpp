// Internal calls of OrvelEngine.Coroutine and OrvelEngine.ScriptableObject: the release of a
// coroutine record when its managed object is finalised, and the native half of `new` of a
// script object.
//
// Finalisers run on the runtime's finaliser thread; the record is released on the main thread
// (MainThreadReleaseQueue.h), which is the only thread that reads coroutine records.

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScriptServices.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

static void Coroutine_CUSTOM_ReleaseCoroutine(MonoObject* self)
{
    if (self == nullptr)
        return;
    void* record = NativeValuePointer(self);
    if (record == nullptr)
        return;
    SetNativeValuePointer(self, nullptr);
    ReleaseOnMainThread(&Coroutine::CleanupFromManaged, record);
}

static void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(MonoObject* self)
{
    CreateScriptableObjectFromNew(self);
}

static const InternalCallEntry kOrvelEngineCoroutine_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.Coroutine::ReleaseCoroutine", Coroutine_CUSTOM_ReleaseCoroutine),
    ORVEL_INTERNAL_CALL("OrvelEngine.ScriptableObject::Internal_CreateScriptableObject", ScriptableObject_CUSTOM_Internal_CreateScriptableObject),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineCoroutine, kOrvelEngineCoroutine_Calls);
