// Internal calls of OrvelEngine.MonoBehaviour: delayed invokes and coroutines started by scripts.
// Each converts self and its arguments (checks that raise come first: a raise skips native
// clean-up) and hands over to the script component.

#include <string>

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScriptServices.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

// The native component of a script is made by the engine (loading, AddComponent), never here.
static void MonoBehaviour_CUSTOM_INTERNAL_CALL_MonoBehaviour(MonoObject* self)
{
    (void)self;
}

static void MonoBehaviour_CUSTOM_Internal_CancelInvokeAll(MonoObject* self)
{
    // Unwrapping self comes first, so a null or destroyed script raises before any invoke is
    // touched.
    CancelAllInvokes(*WrapperToNativeOrRaise<MonoBehaviour>(self));
}

static void MonoBehaviour_CUSTOM_Invoke(MonoObject* self, MonoString* methodName, float time)
{
    // Self is resolved before the name is converted: a raise skips native clean-up, and at this
    // point there is no std::string whose memory could be lost.
    MonoBehaviour& behaviour = *WrapperToNativeOrRaise<MonoBehaviour>(self);
    // The final 0 is the repeat rate, which sets this apart from InvokeRepeating. The temporary
    // string lives only until InvokeDelayed returns, so the name pointer must not be kept beyond
    // the call.
    InvokeDelayed(behaviour, ManagedStringToStdString(methodName).c_str(), time, 0.0f);
}

static void MonoBehaviour_CUSTOM_InvokeRepeating(MonoObject* self, MonoString* methodName, float time, float repeatRate)
{
    MonoBehaviour& behaviour = *WrapperToNativeOrRaise<MonoBehaviour>(self);
    // The rate is checked after self but before the name is converted, so a rejected rate raises
    // while no native string exists. With both a dead self and a bad rate, the error about self is
    // the one scripts see.
    CheckInvokeRepeatRate(repeatRate);
    InvokeDelayed(behaviour, ManagedStringToStdString(methodName).c_str(), time, repeatRate);
}

static void MonoBehaviour_CUSTOM_CancelInvoke(MonoObject* self, MonoString* methodName)
{
    MonoBehaviour& behaviour = *WrapperToNativeOrRaise<MonoBehaviour>(self);
    CancelInvokeByName(behaviour, ManagedStringToStdString(methodName).c_str());
}

static MonoObject* MonoBehaviour_CUSTOM_StartCoroutine_Auto(MonoObject* self, MonoObject* routine)
{
    // The routine is tested before self, so a null routine is reported even when the script
    // component is gone as well.
    if (routine == nullptr)
        ThrowNullReference("(null)");
    return WrapperToNativeOrRaise<MonoBehaviour>(self)->StartCoroutineFromEnumerator(routine);
}

static MonoObject* MonoBehaviour_CUSTOM_StartCoroutine(MonoObject* self, MonoString* methodName, MonoObject* value)
{
    // A null name raises explicitly here, whereas Invoke, CancelInvoke and StopCoroutine hand
    // theirs straight to the string conversion.
    if (methodName == nullptr)
        ThrowNullReference("(null)");
    MonoBehaviour& behaviour = *WrapperToNativeOrRaise<MonoBehaviour>(self);
    // The string is created only after both checks that can raise. As a named local, it keeps the
    // characters valid for the whole call below.
    const std::string name = ManagedStringToStdString(methodName);
    // The argument for the coroutine is passed on unchecked, so null is allowed.
    return behaviour.StartCoroutineByNameWrapped(name.c_str(), value);
}

static void MonoBehaviour_CUSTOM_StopCoroutine(MonoObject* self, MonoString* methodName)
{
    MonoBehaviour& behaviour = *WrapperToNativeOrRaise<MonoBehaviour>(self);
    // As in Invoke, the name is a temporary that is valid only during this call.
    behaviour.StopCoroutineByName(ManagedStringToStdString(methodName).c_str());
}

static void MonoBehaviour_CUSTOM_StopAllCoroutines(MonoObject* self)
{
    WrapperToNativeOrRaise<MonoBehaviour>(self)->StopAllCoroutines();
}

// The ".ctor" entry binds the managed constructor itself. Its function does nothing, but the entry
// has to stay: Mono raises a missing-method error when a script calls an internal call that has no
// registered function.
static const InternalCallEntry kOrvelEngineMonoBehaviour_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.MonoBehaviour::.ctor", MonoBehaviour_CUSTOM_INTERNAL_CALL_MonoBehaviour),
    ORVEL_INTERNAL_CALL("OrvelEngine.MonoBehaviour::Internal_CancelInvokeAll", MonoBehaviour_CUSTOM_Internal_CancelInvokeAll),
    ORVEL_INTERNAL_CALL("OrvelEngine.MonoBehaviour::Invoke", MonoBehaviour_CUSTOM_Invoke),
    ORVEL_INTERNAL_CALL("OrvelEngine.MonoBehaviour::InvokeRepeating", MonoBehaviour_CUSTOM_InvokeRepeating),
    ORVEL_INTERNAL_CALL("OrvelEngine.MonoBehaviour::CancelInvoke", MonoBehaviour_CUSTOM_CancelInvoke),
    ORVEL_INTERNAL_CALL("OrvelEngine.MonoBehaviour::StartCoroutine_Auto", MonoBehaviour_CUSTOM_StartCoroutine_Auto),
    ORVEL_INTERNAL_CALL("OrvelEngine.MonoBehaviour::StartCoroutine", MonoBehaviour_CUSTOM_StartCoroutine),
    ORVEL_INTERNAL_CALL("OrvelEngine.MonoBehaviour::StopCoroutine", MonoBehaviour_CUSTOM_StopCoroutine),
    ORVEL_INTERNAL_CALL("OrvelEngine.MonoBehaviour::StopAllCoroutines", MonoBehaviour_CUSTOM_StopAllCoroutines),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineMonoBehaviour, kOrvelEngineMonoBehaviour_Calls);
