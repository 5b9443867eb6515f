#pragma once
// What the benchmarks that time C# loops inside the engine's runtime share: the build folder the
// program runs from, and a managed call whose exception is logged.

#include <climits>
#include <string>
#include <unistd.h>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingExceptionLog.h"

namespace ManagedBenchmark
{
    // The build folder: the program lives in <build>/Benchmarks/.
    inline std::string BuildFolder()
    {
        char path[PATH_MAX] = {};
        const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
        std::string exe(path, length > 0 ? (size_t)length : 0);
        std::string build = exe.substr(0, exe.rfind('/'));
        return build.substr(0, build.rfind('/'));
    }

    // Calls a static method; false (the exception logged) when it raised.
    inline bool Invoke(MonoMethod* method, void** arguments, MonoObject** result)
    {
        MonoObject* thrown = nullptr;
        *result = mono_runtime_invoke(method, nullptr, arguments, &thrown);
        if (thrown != nullptr)
            LogManagedException(thrown);
        return thrown == nullptr;
    }
}
