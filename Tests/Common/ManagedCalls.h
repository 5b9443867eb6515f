#pragma once
// The managed runtime started over one folder of assemblies, as the tests that run the game's own
// scripts start it, and a managed call whose failure is a problem line of the check calling it.

#include <string>
#include <vector>

#include "Classes/ShellServices.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

// The shell's scripting services, then the runtime with `managedFolder` as its search path and
// configuration folder. False when the runtime does not start.
inline bool StartManagedRuntimeOver(const std::string& managedFolder)
{
    InstallScriptingServices();
    return InitializeMonoRuntime({ managedFolder }, managedFolder);
}

// Calls `method`; a missing method or a managed exception adds a line to `problems` (the result is
// then null or what the runtime gave).
inline MonoObject* InvokeManaged(MonoMethod* method, void* self, void** arguments, std::vector<std::string>& problems)
{
    if (method == nullptr)
    {
        problems.push_back("a managed method is missing");
        return nullptr;
    }
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, self, arguments, &exception);
    if (exception != nullptr)
        problems.push_back(std::string("managed exception in ") + mono_method_get_name(method));
    return result;
}
