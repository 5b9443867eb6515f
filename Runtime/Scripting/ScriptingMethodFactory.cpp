#include "Runtime/Scripting/ScriptingMethodFactory.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/MonoIncludes.h"

int enableDirectInvoke = 0;

static bool IsInstanceMethod(MonoMethod* method)
{
    return (mono_method_get_flags(method, nullptr) & MONO_METHOD_ATTR_STATIC) == 0;
}

bool MethodMatchesSearchFlags(MonoMethod* method, int searchFlags)
{
    const bool isInstance = IsInstanceMethod(method);
    if ((searchFlags & kScriptingMethodStaticOnly) && isInstance)
        return false;
    if ((searchFlags & kScriptingMethodInstanceOnly) && !isInstance)
        return false;
    if (searchFlags & kScriptingMethodNoParameters)
    {
        MonoMethodSignature* signature = mono_method_signature(method);
        return signature != nullptr && mono_signature_get_param_count(signature) == 0;
    }
    return true;
}

ScriptingDirectCallThunk GetDirectCallThunk(MonoMethod* method)
{
    if (!enableDirectInvoke)
        return nullptr;
    return reinterpret_cast<ScriptingDirectCallThunk>(mono_method_get_unmanaged_thunk(method));
}

ScriptingMethod* ScriptingMethodFactory_Mono::GetMethod(MonoClass* klass, const char* name, int searchFlags)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        if (std::strcmp(mono_method_get_name(method), name) == 0 && MethodMatchesSearchFlags(method, searchFlags))
            return GetMethodFromNative(method);
    }
    return nullptr;
}

ScriptingMethod* ScriptingMethodFactory_Mono::GetMethodFromNative(MonoMethod* method)
{
    if (method == nullptr)
        return nullptr;
    ScriptingMethod* record = ORVEL_NEW(ScriptingMethod, kMemScriptManager);
    record->monoMethod = method;
    record->isInstance = IsInstanceMethod(method);
    record->fastMonoMethod = nullptr;
    if (record->isInstance)
    {
        MonoMethodSignature* signature = mono_method_signature(method);
        if (signature != nullptr && mono_signature_get_param_count(signature) == 0)
            record->fastMonoMethod = GetDirectCallThunk(method);
    }
    return record;
}

void ScriptingMethodFactory_Mono::ReleaseMethod(ScriptingMethod* method)
{
    ORVEL_DELETE(method, kMemScriptManager);
}
