/*
 * Calls managed methods from native code, with argument packing, checks and exception logging.
 * InvocationArguments collects values and the pointer array that the runtime's invoke expects; the
 * invocation objects pair it with a method and a target and pass both through InvokeWith to
 * CallMethodRaw, which picks a direct thunk or the runtime's invoke. A managed exception is caught
 * at this boundary: it comes back through the exception slot, and the result is then null. The
 * free functions further down do the same for static methods and default constructors found by
 * name.
 */
#include "Runtime/Scripting/ScriptingInvocation.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Scripting/ScriptingMethodCache.h"
#include "Runtime/Scripting/ScriptingThreads.h"
#include "Runtime/Utilities/LogAssert.h"

// ---------------------------------------------------------------------------------------------
// Arguments

InvocationArguments::InvocationArguments()
{
    // With the pointers zeroed, a slot that was not pushed reads as null if the runtime looks at
    // it.
    std::memset(m_Values, 0, sizeof(m_Values));
    std::memset(m_Pointers, 0, sizeof(m_Pointers));
    std::memset(m_Kinds, 0, sizeof(m_Kinds));
    m_Count = 0;
}

bool InvocationArguments::Reserve()
{
    // Checks for room without claiming it: the count advances in the push itself. An eleventh push
    // logs the error and is dropped, leaving the first ten as they were.
    if (m_Count < kMaxArguments)
        return true;
    ErrorString("Too many arguments for a managed call (at most 10)");
    return false;
}

void InvocationArguments::PushBool(bool value)
{
    if (!Reserve())
        return;
    m_Values[m_Count].intValue = 0;
    m_Values[m_Count].boolValue = value ? 1 : 0;
    // The runtime takes a value type by address. The pointer leads into this object's own storage,
    // so the object must stay alive and in place until the call is done.
    m_Pointers[m_Count] = &m_Values[m_Count];
    m_Kinds[m_Count++] = kInvocationArgumentBool;
}

void InvocationArguments::PushInt(std::int32_t value)
{
    if (!Reserve())
        return;
    m_Values[m_Count].intValue = value;
    m_Pointers[m_Count] = &m_Values[m_Count];
    m_Kinds[m_Count++] = kInvocationArgumentInt;
}

void InvocationArguments::PushFloat(float value)
{
    if (!Reserve())
        return;
    m_Values[m_Count].floatValue = value;
    m_Pointers[m_Count] = &m_Values[m_Count];
    m_Kinds[m_Count++] = kInvocationArgumentFloat;
}

void InvocationArguments::PushString(const char* text)
{
    if (!Reserve())
        return;
    MonoDomain* domain = mono_domain_get();
    MonoString* managed = nullptr;
    if (domain != nullptr)
    {
        // The runtime answers null for text that is not valid UTF-8: the argument is "" then.
        managed = mono_string_new(domain, text ? text : "");
        if (managed == nullptr)
            managed = mono_string_new(domain, "");
    }
    // A reference type is passed as the object pointer itself, not its address. Without a domain
    // this is null, but the argument is still counted so that later ones keep their positions.
    m_Pointers[m_Count] = managed;
    m_Kinds[m_Count++] = kInvocationArgumentString;
}

void InvocationArguments::PushObject(MonoObject* object)
{
    if (!Reserve())
        return;
    m_Pointers[m_Count] = object;
    m_Kinds[m_Count++] = kInvocationArgumentObject;
}

void InvocationArguments::PushArray(MonoArray* array)
{
    if (!Reserve())
        return;
    m_Pointers[m_Count] = array;
    m_Kinds[m_Count++] = kInvocationArgumentArray;
}

static int ParameterCount(const ScriptingMethod* method)
{
    if (method == nullptr)
        return 0;
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    return signature ? (int)mono_signature_get_param_count(signature) : 0;
}

void InvocationArguments::ClampToParameterCount(const ScriptingMethod* method)
{
    // With three arguments pushed and a method taking one, the count drops to 1. A null method or
    // a missing signature counts as no parameters and drops them all.
    const int parameters = ParameterCount(method);
    if (m_Count > parameters)
        m_Count = parameters;
}

bool InvocationArguments::MatchesMethod(const ScriptingMethod* method) const
{
    if (method == nullptr)
        return false;
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    // The counts must be equal; call ClampToParameterCount first where surplus arguments are to be
    // tolerated.
    if (signature == nullptr || (int)mono_signature_get_param_count(signature) != m_Count)
        return false;
    void* iterator = nullptr;
    for (int i = 0; i < m_Count; ++i)
    {
        // The parameter is fetched before the skip below so that the iterator advances on every
        // turn and parameter i stays paired with argument i.
        MonoType* parameter = mono_signature_get_params(signature, &iterator);
        // Only non-null arguments pushed as objects are compared by class. Numbers, strings,
        // arrays and null objects pass on the count alone.
        if (m_Kinds[i] != kInvocationArgumentObject || m_Pointers[i] == nullptr || parameter == nullptr)
            continue;
        MonoClass* argumentClass = mono_object_get_class(static_cast<MonoObject*>(m_Pointers[i]));
        MonoClass* parameterClass = mono_class_from_mono_type(parameter);
        if (parameterClass == nullptr || !mono_class_is_subclass_of(argumentClass, parameterClass, true))
            return false;
    }
    return true;
}

bool ConvertDoubleToIntArgument(double value, std::int32_t& out)
{
    // Truncation is defined only for values whose integral part fits in 32 bits.
    if (!std::isfinite(value) || value <= -2147483649.0 || value >= 2147483648.0)
        return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

MonoObject* ConvertNumericArgument(MonoObject* argument, int parameterTypeCode)
{
    if (argument == nullptr)
        return nullptr;
    MonoDomain* domain = mono_domain_get();
    if (domain == nullptr)
        return nullptr;
    const int argumentCode = mono_type_get_type(mono_class_get_type(mono_object_get_class(argument)));
    // Conversions go through double because it holds every 32-bit integer and every float exactly,
    // so this step loses nothing.
    double value = 0.0;
    switch (argumentCode)
    {
        case MONO_TYPE_I4: value = *static_cast<std::int32_t*>(mono_object_unbox(argument)); break;
        case MONO_TYPE_R4: value = *static_cast<float*>(mono_object_unbox(argument)); break;
        case MONO_TYPE_R8: value = *static_cast<double*>(mono_object_unbox(argument)); break;
        default: return nullptr;
    }
    switch (parameterTypeCode)
    {
        case MONO_TYPE_I4:
        {
            // A boxed double 3.7 becomes a new boxed 3. A value that does not fit yields null, the
            // same answer as for an unsupported type.
            std::int32_t converted = 0;
            if (!ConvertDoubleToIntArgument(value, converted))
                return nullptr;
            return mono_value_box(domain, mono_get_int32_class(), &converted);
        }
        case MONO_TYPE_R4:
        {
            float converted = static_cast<float>(value);
            return mono_value_box(domain, mono_get_single_class(), &converted);
        }
        case MONO_TYPE_R8:
            return mono_value_box(domain, mono_get_double_class(), &value);
        default:
            return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Calls

MonoObject* CallMethodRaw(const ScriptingMethod* method, MonoObject* object, void** arguments, MonoObject** exceptionOut)
{
    // The thunk receives just the object and the exception slot; the arguments array reaches only
    // the runtime's invoke. A method with a thunk must therefore need no arguments. The method
    // must not be null here, which InvokeWith checks beforehand.
    if (method->fastMonoMethod != nullptr)
        return static_cast<MonoObject*>(method->fastMonoMethod(object, reinterpret_cast<void**>(exceptionOut)));
    return mono_runtime_invoke(method->monoMethod, object, arguments, exceptionOut);
}

MonoObject* ScriptingInvocationNoArgs::InvokeWith(void** arguments, MonoObject** exceptionOut)
{
    *exceptionOut = nullptr;
    // A null method is a quiet no-op: null result, no exception and no log line. InvokeChecked is
    // the form that reports it.
    if (method == nullptr)
        return nullptr;
    MonoObject* result = CallMethodRaw(method, object, arguments, exceptionOut);
    if (*exceptionOut == nullptr)
        return result;
    // Kept in the invocation as well, so a caller that turned logging off can still examine what
    // was thrown.
    exception = *exceptionOut;
    if (logException)
        LogManagedException(exception, logContext ? logContext->GetInstanceID() : 0, "");
    return nullptr;
}

MonoObject* ScriptingInvocationNoArgs::InvokeWithException(MonoObject** exceptionOut)
{
    // A full array of null slots, so a method that does declare parameters finds null instead of
    // reading past the end of the array.
    void* noArguments[InvocationArguments::kMaxArguments] = {};
    return InvokeWith(noArguments, exceptionOut);
}

MonoObject* ScriptingInvocationNoArgs::Invoke()
{
    MonoObject* thrown = nullptr;
    return InvokeWithException(&thrown);
}

bool ScriptingInvocationNoArgs::InvokeAndReturnBool()
{
    MonoObject* thrown = nullptr;
    MonoObject* result = InvokeWithException(&thrown);
    // A thunk that returns false hands back a zero word, which arrives here as a null result and
    // gives the right answer.
    if (thrown != nullptr || result == nullptr)
        return false;
    // Through a direct-call thunk the result word is the value itself, otherwise a boxed Boolean.
    if (method->fastMonoMethod != nullptr)
        return (reinterpret_cast<std::uintptr_t>(result) & 0xFF) != 0;
    return *static_cast<MonoBoolean*>(mono_object_unbox(result)) != 0;
}

MonoObject* ScriptingInvocationNoArgs::InvokeChecked()
{
    if (!Check())
        return nullptr;
    return Invoke();
}

bool ScriptingInvocationNoArgs::CheckTarget()
{
    if (method == nullptr)
    {
        ErrorString("Failed to call function because it was null");
        return false;
    }
    const int context = logContext ? logContext->GetInstanceID() : 0;
    const char* name = mono_method_get_name(method->monoMethod);
    // An instance method needs a target and a static one must have none; either mismatch is logged
    // against the logContext object and stops InvokeChecked before the call.
    if (method->isInstance && object == nullptr)
    {
        std::string message = std::string("Failed to call instance function ") + name + " because the no object was provided";
        DebugStringToFile(message, 0, __FILE__, __LINE__, LogModeError, context);
        return false;
    }
    if (!method->isInstance && object != nullptr)
    {
        std::string message = std::string("Failed to call static function ") + name + " because an object was provided";
        DebugStringToFile(message, 0, __FILE__, __LINE__, LogModeError, context);
        return false;
    }
    return true;
}

bool ScriptingInvocationNoArgs::Check()
{
    return CheckTarget();
}

static ScriptingMethodCache* CurrentMethodCache()
{
    MonoManager* manager = GetMonoManagerPtr();
    // Null as long as no manager exists; the constructors below then skip the lookup and leave the
    // method unset.
    return manager ? &manager->GetMethodCache() : nullptr;
}

ScriptingInvocation::ScriptingInvocation(const char* nameSpace, const char* className, const char* methodName)
{
    if (ScriptingMethodCache* cache = CurrentMethodCache())
        method = cache->GetMethod(nameSpace, className, methodName, kScriptingMethodAny);
}

ScriptingInvocation::ScriptingInvocation(MonoClass* klass, const char* methodName)
{
    if (ScriptingMethodCache* cache = CurrentMethodCache())
        method = cache->GetMethodOfClass(klass, methodName, kScriptingMethodAny);
}

MonoObject* ScriptingInvocation::InvokeWithException(MonoObject** exceptionOut)
{
    return InvokeWith(arguments.ArgumentPointers(), exceptionOut);
}

bool ScriptingInvocation::Check()
{
    if (!CheckTarget())
        return false;
    // An argument mismatch answers false without a log line, unlike the target errors above.
    return arguments.MatchesMethod(method);
}

MonoObject* InvokeMethodLogged(MonoMethod* method, void** arguments, MonoObject** exceptionOut)
{
    MonoObject* local = nullptr;
    // The runtime always gets a slot to write to, even if the caller passes null; without one the
    // exception would not be caught at this call.
    MonoObject** thrown = exceptionOut ? exceptionOut : &local;
    *thrown = nullptr;
    // On an unattached thread the method does not run, and the exception slot stays null, so this
    // looks the same to the caller as a method that returned null.
    if (!CheckThreadAttachedToRuntime())
        return nullptr;
    // The target is null, so the method has to be static.
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, thrown);
    if (*thrown != nullptr)
    {
        LogManagedException(*thrown, 0, "");
        return nullptr;
    }
    return result;
}

MonoObject* CallStaticMethodOfClass(MonoClass* klass, const char* methodName, void** arguments)
{
    // The count of -1 accepts any number of parameters. With overloads the first match is taken,
    // so the arguments array must suit that one.
    MonoMethod* method = klass ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
    if (method == nullptr)
    {
        std::string message = std::string("Couldn't call method ") + methodName + " in class " +
            (klass ? mono_class_get_name(klass) : "") + " because it wasn't found.";
        ErrorString(message);
        return nullptr;
    }
    MonoObject* thrown = nullptr;
    // The exception can be dropped here because InvokeMethodLogged has already logged it.
    return InvokeMethodLogged(method, arguments, &thrown);
}

MonoObject* CallStaticMethodByClassName(const char* className, const char* methodName, void** arguments)
{
    MonoMethod* method = FindMethodInEngineNamespaces(className, methodName);
    if (method == nullptr)
    {
        std::string message = std::string("Couldn't call method ") + methodName + " because the class " + className +
            " couldn't be found.";
        ErrorString(message);
        return nullptr;
    }
    MonoObject* thrown = nullptr;
    return InvokeMethodLogged(method, arguments, &thrown);
}

void InvokeDefaultConstructor(MonoObject* object, MonoObject** exceptionOut)
{
    *exceptionOut = nullptr;
    if (object == nullptr || !CheckThreadAttachedToRuntime())
        return;
    MonoClass* klass = mono_object_get_class(object);
    void* iterator = nullptr;
    // The runtime lists the methods of the class itself, not those of its bases. A static
    // constructor is named ".cctor" and does not match. If no parameterless constructor turns up,
    // nothing runs and the exception slot stays null.
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        if (std::strcmp(mono_method_get_name(method), ".ctor") != 0)
            continue;
        MonoMethodSignature* signature = mono_method_signature(method);
        if (signature == nullptr || mono_signature_get_param_count(signature) != 0)
            continue;
        mono_runtime_invoke(method, object, nullptr, exceptionOut);
        return;
    }
}

void InvokeDefaultConstructorAndLog(MonoObject* object)
{
    if (object == nullptr)
        return;
    MonoObject* thrown = nullptr;
    InvokeDefaultConstructor(object, &thrown);
    // The exception ends here: the caller is not told, and the object remains as far constructed
    // as it got.
    if (thrown != nullptr)
        LogManagedException(thrown, 0, "");
}
