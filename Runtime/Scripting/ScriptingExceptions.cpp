/*
 * Builds managed exceptions from a class name and a printf-style message, and raises them into the
 * managed caller. The Throw functions that take a format go through CreateManagedExceptionV, which
 * picks the assembly, finds the class and chooses a way to construct it, and then through
 * RaiseManagedException. Building and raising are separate steps, so a caller can create the
 * exception, release what it owns, and raise last.
 */
#include "Runtime/Scripting/ScriptingExceptions.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

// The array is taken by reference so that sizeof(buffer) is the full 5120 bytes; as a plain
// pointer it would give the size of a pointer and cut messages after a few characters.
void FormatManagedExceptionMessage(char (&buffer)[kManagedExceptionMessageCapacity], const char* format, va_list args)
{
    // Terminated before the format is checked, so a null format yields an empty message and not
    // stack leftovers.
    buffer[0] = '\0';
    if (format == nullptr)
        return;
    // vsnprintf cuts at the buffer's end and always terminates.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
}

// The engine API assembly's own exception lives in image 0; everything else in the core library.
static MonoImage* ImageForExceptionClass(const char* nameSpace, const char* name)
{
    if (std::strcmp(nameSpace, "OrvelEngine") == 0 && std::strcmp(name, "OrvelException") == 0)
    {
        // Without a manager or a loaded engine image the core library is returned; the class is
        // not found there, and the caller falls back to System.Exception.
        if (MonoManager* manager = GetMonoManagerPtr())
            if (MonoImage* engine = manager->GetEngineImage())
                return engine;
    }
    return mono_get_corlib();
}

MonoException* CreateManagedExceptionV(const char* nameSpace, const char* name, const char* format, va_list args)
{
    char message[kManagedExceptionMessageCapacity];
    FormatManagedExceptionMessage(message, format, args);
    MonoImage* image = ImageForExceptionClass(nameSpace, name);
    // The class is looked up on every raise: exceptions are the exceptional path. The runtime
    // aborts on a class it cannot find, so a missing class (the engine API not loaded) raises a
    // plain System.Exception with the same message instead.
    MonoClass* klass = mono_class_from_name(image, nameSpace, name);
    if (klass == nullptr)
        return mono_exception_from_name_msg(mono_get_corlib(), "System", "Exception", message);
    // The runtime call below creates the object through its parameterless constructor and then
    // sets the message, so only a class that has such a constructor may take this path.
    if (mono_class_get_method_from_name(klass, ".ctor", 0) != nullptr)
        return mono_exception_from_name_msg(image, nameSpace, name, message);
    // A class with only a message constructor (the engine's own exceptions) is built through it.
    MonoMethod* constructor = nullptr;
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        if (std::strcmp(mono_method_get_name(method), ".ctor") != 0)
            continue;
        MonoMethodSignature* signature = mono_method_signature(method);
        void* parameters = nullptr;
        // Exactly one parameter, of type string, is accepted; a constructor taking a string and an
        // inner exception is passed over.
        if (signature && mono_signature_get_param_count(signature) == 1 &&
            mono_type_get_type(mono_signature_get_params(signature, &parameters)) == MONO_TYPE_STRING)
        {
            constructor = method;
            break;
        }
    }
    if (constructor == nullptr)
        return mono_exception_from_name_msg(mono_get_corlib(), "System", "Exception", message);
    // mono_object_new only allocates; the object is not usable as an exception until the
    // constructor has been invoked on it.
    MonoObject* exception = mono_object_new(mono_domain_get(), klass);
    void* arguments[1] = { mono_string_new(mono_domain_get(), message) };
    MonoObject* thrown = nullptr;
    mono_runtime_invoke(constructor, exception, arguments, &thrown);
    // If the constructor itself throws, that exception is returned in place of the requested one,
    // so the caller still has something to raise.
    return reinterpret_cast<MonoException*>(thrown ? thrown : exception);
}

MonoException* CreateManagedException(const char* nameSpace, const char* name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    MonoException* exception = CreateManagedExceptionV(nameSpace, name, format, args);
    va_end(args);
    return exception;
}

void RaiseManagedException(MonoException* exception)
{
    mono_raise_exception(exception);
    // mono_raise_exception does not come back; this tells the compiler so, as [[noreturn]]
    // requires.
    __builtin_unreachable();
}

// A macro because va_start must stand in the variadic function itself. It expects the last named
// parameter to be called format, and it calls va_end before raising because no statement after the
// raise would run.
#define ORVEL_RAISE_FORMATTED(nameSpace, name)                                          \
    va_list args;                                                                       \
    va_start(args, format);                                                             \
    MonoException* exception = CreateManagedExceptionV(nameSpace, name, format, args);  \
    va_end(args);                                                                       \
    RaiseManagedException(exception)

void ThrowManagedException(const char* nameSpace, const char* name, const char* format, ...)
{
    ORVEL_RAISE_FORMATTED(nameSpace, name);
}

void ThrowSystemException(const char* name, const char* format, ...)
{
    ORVEL_RAISE_FORMATTED("System", name);
}

void ThrowOrvelException(const char* format, ...)
{
    ORVEL_RAISE_FORMATTED("OrvelEngine", "OrvelException");
}

void ThrowIndexOutOfRange(const char* format, ...)
{
    ORVEL_RAISE_FORMATTED("System", "IndexOutOfRangeException");
}

void ThrowNullReference(const char* format, ...)
{
    ORVEL_RAISE_FORMATTED("System", "NullReferenceException");
}

void ThrowSecurityError(const char* format, ...)
{
    ORVEL_RAISE_FORMATTED("System.Security", "SecurityException");
}

void ThrowNullReferenceForWrapper()
{
    RaiseManagedException(mono_exception_from_name_msg(mono_get_corlib(), "System", "NullReferenceException", ""));
}
