// Internal call of OrvelEngine.UnhandledExceptionHandler: an unhandled managed exception on the
// main thread ends the process at once.

#include <csignal>
#include <cstdlib>

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Threads/Thread.h"

namespace
{
    // Immediate abnormal termination, without clean-up and without the runtime's own crash
    // report (it installs a handler for the abort signal).
    [[noreturn]] void TerminateOnUnhandledException()
    {
        std::signal(SIGABRT, SIG_DFL);
        std::abort();
    }
}

static void UnhandledExceptionHandler_CUSTOM_HandleUnhandledException(MonoObject* sender, MonoObject* args)
{
    (void)sender;
    (void)args;
    if (CurrentThreadIsMainThread())
        TerminateOnUnhandledException();
}

static const InternalCallEntry kOrvelEngineUnhandledExceptionHandler_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.UnhandledExceptionHandler::HandleUnhandledException",
        UnhandledExceptionHandler_CUSTOM_HandleUnhandledException),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineUnhandledExceptionHandler, kOrvelEngineUnhandledExceptionHandler_Calls);
