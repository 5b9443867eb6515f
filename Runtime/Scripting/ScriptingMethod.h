#pragma once

// The engine's handle of a managed method. Engine code never keeps raw runtime methods: it
// works with these records, made by the method factory and owned by the method cache
// (ScriptingMethodCache.h), which frees them when the assemblies are reloaded.

struct _MonoMethod;

// Native entry point of a parameterless instance method: (this, exception out) -> result.
typedef void* (*ScriptingDirectCallThunk)(void* self, void** exception);

struct ScriptingMethod
{
    _MonoMethod* monoMethod;
    // Direct entry point, or null (every call then goes through the runtime's invoke).
    ScriptingDirectCallThunk fastMonoMethod;
    // The method has a `this` parameter.
    bool isInstance;
};

// Method search flags, a bit set.
enum ScriptingMethodSearchFlags
{
    kScriptingMethodAny = 0,
    kScriptingMethodInstanceOnly = 1,
    kScriptingMethodStaticOnly = 2,
    kScriptingMethodNoParameters = 4,
    kScriptingMethodDontSearchBaseClasses = 8
};
