// Internal calls of OrvelEngine.Application. This table holds the log callback; the level,
// platform and path services of the class join it when they exist (until then the runtime
// raises its missing-method exception).

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingThreads.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // Hands one log entry to the script handler (OrvelEngine.Application.CallLogCallback). An
    // entry logged on an engine thread attaches that thread for the call; without a running
    // runtime, or with every attachment slot taken, nothing is called.
    void CallManagedLogCallback(const char* message, const char* stackTrace, LogType type)
    {
        if (mono_get_root_domain() == nullptr)
            return;
        MonoManager* manager = GetMonoManagerPtr();
        ScriptingMethod* method = manager ? manager->GetCommonClasses().application_CallLogCallback : nullptr;
        if (method == nullptr)
            return;
        ScriptingThreadAttachScope attach;
        if (!attach.IsAttached())
            return;
        ScriptingInvocation invocation(method);
        invocation.arguments.PushString(message ? message : "");
        invocation.arguments.PushString(stackTrace ? stackTrace : "");
        invocation.arguments.PushInt((std::int32_t)type);
        invocation.Invoke();
    }
}

static void Application_CUSTOM_SetLogCallbackDefined(ScriptingBool defined, ScriptingBool threaded)
{
    SetLogCallback(defined ? &CallManagedLogCallback : nullptr, threaded != 0);
}

static const InternalCallEntry kOrvelEngineApplication_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::SetLogCallbackDefined", Application_CUSTOM_SetLogCallbackDefined),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineApplication, kOrvelEngineApplication_Calls);
