#include "PlatformDependent/iOS/ConsoleHook.h"

#include "External/iOS/NSLog.h"
#include "Runtime/Utilities/LogAssert.h"

void ConsoleToSystemLog(int /*level*/, const char* format, va_list args)
{
    SystemLogv(format, args);
}

bool InstallConsoleHookUnlessFile(FILE* stream)
{
    if (stream == nullptr || ftell(stream) >= 0)
        return false;
    SetConsoleCallback(ConsoleToSystemLog);
    return true;
}
