// Internal call of OrvelEngine.OrvelLogWriter: the runtime console's output on the engine's
// console.

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/OrvelEngineOrvelLogWriter.h"

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"

static const InternalCallEntry kOrvelEngineOrvelLogWriter_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.OrvelLogWriter::WriteStringToOrvelLog", OrvelLogWriter_CUSTOM_WriteStringToOrvelLog),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineOrvelLogWriter, kOrvelEngineOrvelLogWriter_Calls);
