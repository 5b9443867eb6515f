// Internal calls of OrvelEngine.AsyncOperation: the holder of one reference to a native
// operation, whose pointer sits in the holder's first field.
//
// InternalDestroy comes from the finaliser, on the finaliser thread: it clears the pointer (a
// second call finds none and does nothing) and releases the reference on the main thread.

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/OrvelEngineAsyncOperation.h"

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/AsyncOperation.h"

namespace
{
    AsyncOperation* OperationOrRaise(MonoObject* self)
    {
        AsyncOperation* operation = self ? static_cast<AsyncOperation*>(NativeValuePointer(self)) : nullptr;
        if (operation == nullptr)
            ThrowNullReferenceForWrapper();
        return operation;
    }

    void ReleaseOperation(void* operation)
    {
        static_cast<AsyncOperation*>(operation)->Release();
    }
}

MonoObject* NewManagedAsyncOperation(AsyncOperation* operation)
{
    if (operation == nullptr)
        return nullptr;
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = manager ? manager->GetCommonClasses().asyncOperation : nullptr;
    MonoObject* holder = klass ? NewManagedObject(klass) : nullptr;
    if (holder == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    SetNativeValuePointer(holder, operation);
    return holder;
}

static void AsyncOperation_CUSTOM_InternalDestroy(MonoObject* self)
{
    AsyncOperation* operation = self ? static_cast<AsyncOperation*>(NativeValuePointer(self)) : nullptr;
    if (operation == nullptr)
        return;
    SetNativeValuePointer(self, nullptr);
    ReleaseOnMainThread(&ReleaseOperation, operation);
}

static ScriptingBool AsyncOperation_Get_Custom_PropIsDone(MonoObject* self)
{
    return OperationOrRaise(self)->IsDone() ? 1 : 0;
}

static const InternalCallEntry kOrvelEngineAsyncOperation_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.AsyncOperation::InternalDestroy", AsyncOperation_CUSTOM_InternalDestroy),
    ORVEL_INTERNAL_CALL("OrvelEngine.AsyncOperation::get_isDone", AsyncOperation_Get_Custom_PropIsDone),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineAsyncOperation, kOrvelEngineAsyncOperation_Calls);
