// Internal calls of OrvelEngine.Debug: script logging into the central log.

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // The source location every script log entry carries.
    const char* const kDebugBindingFile = "Runtime/ExportGenerated/iPhonePlayer-armv7/OrvelEngineDebug";
    const int kDebugBindingLine = 54;

    // Levels other than 0 and 1, negative ones included, fall to the error case, so an unexpected
    // level is logged as an error and not lost. Level 1, for example, gives LogModeFromScript
    // combined with LogModeWarning.
    int LogModeForLevel(int level)
    {
        switch (level)
        {
            case 0: return LogModeFromScript | LogModeScriptingLog;
            case 1: return LogModeFromScript | LogModeWarning;
            default: return LogModeFromScript | LogModeScriptingError;
        }
    }
}

// Debug lines are not drawn in the player.
static void Debug_CUSTOM_INTERNAL_CALL_DrawLine(void* start, void* end, void* color, float duration, ScriptingBool depthTest)
{
    (void)start;
    (void)end;
    (void)color;
    (void)duration;
    (void)depthTest;
}

// Does nothing, so a script that calls Break simply runs on. The entry stays in the table so that
// the managed call still finds a native function.
static void Debug_CUSTOM_Break()
{
}

static void Debug_CUSTOM_Internal_Log(SInt32 level, MonoString* message, MonoObject* context)
{
    // Kept in a named string because LogMessage receives a bare character pointer into it, which
    // must stay valid for the whole call.
    const std::string text = ManagedStringToStdString(message);
    LogMessage(text.c_str(), 0, kDebugBindingFile, kDebugBindingLine, LogModeForLevel(level), WrapperInstanceID(context));
}

static const InternalCallEntry kOrvelEngineDebug_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.Debug::INTERNAL_CALL_DrawLine", Debug_CUSTOM_INTERNAL_CALL_DrawLine),
    ORVEL_INTERNAL_CALL("OrvelEngine.Debug::Break", Debug_CUSTOM_Break),
    ORVEL_INTERNAL_CALL("OrvelEngine.Debug::Internal_Log", Debug_CUSTOM_Internal_Log),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineDebug, kOrvelEngineDebug_Calls);
