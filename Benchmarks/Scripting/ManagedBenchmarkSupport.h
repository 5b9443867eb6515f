#pragma once
// What the benchmarks that time C# loops inside the engine's runtime share besides the build
// folder (Benchmarks/Common/BenchmarkSupport.h): a managed call whose exception is logged.

#include <string>

#include "Benchmarks/Common/BenchmarkSupport.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingExceptionLog.h"

namespace ManagedBenchmark
{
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
