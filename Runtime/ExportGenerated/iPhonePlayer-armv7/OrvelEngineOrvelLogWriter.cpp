// Internal call of OrvelEngine.OrvelLogWriter: the runtime console's output on the engine's
// console.

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/OrvelEngineOrvelLogWriter.h"

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

void OrvelLogWriter_CUSTOM_WriteStringToOrvelLog(MonoString* text)
{
    if (text == nullptr)
        return;
    PrintConsole("%s", ManagedStringToStdString(text).c_str());
}

static const InternalCallEntry kOrvelEngineOrvelLogWriter_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.OrvelLogWriter::WriteStringToOrvelLog", OrvelLogWriter_CUSTOM_WriteStringToOrvelLog),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineOrvelLogWriter, kOrvelEngineOrvelLogWriter_Calls);
