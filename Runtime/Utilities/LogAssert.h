#pragma once

// The central log routine. Every subsystem reports errors, warnings, failed checks, exceptions
// and plain messages through LogMessage (normally through the macros at the end of this file).
// An entry is classified into a LogType, handed to the managed log callback when scripts
// installed one, and printed to the console. Console output in general goes through
// PrintConsole, which writes to standard output and to the optional console hook.
//
// Logging never stops the program: an error entry is a report, the caller decides what follows.
// Any thread may log. An entry logged by a thread that is already inside the log routine (from
// the managed callback or the console hook, say) is dropped. Without a preprocess hook the
// routine allocates nothing, so it is safe to reach while memory is exhausted.

#include <cstdarg>
#include <string>

// Bits of the mode word of a log entry.
enum LogMode
{
    LogModeError = 0x1,                // engine errors
    LogModeAssert = 0x2,               // failed consistency checks
    LogModeLog = 0x4,                  // plain messages
    LogModeInternalError = 0x10,       // internal failures (with LogModeError)
    LogModeAssemblyError = 0x40,       // a script assembly failed to load (with LogModeLog)
    LogModeScriptingError = 0x100,     // errors of the managed debug API; managed exceptions
    LogModeWarning = 0x200,            // engine and managed warnings
    LogModeScriptingLog = 0x400,       // plain messages of the managed debug API
    LogModeScriptMethodError = 0x800,  // unusable script message method (with LogModeLog)
    LogModeFromScript = 0x4000,        // every entry of the managed debug API
    LogModeInternalSystem = 0x8000,    // with LogModeError | LogModeInternalError
    LogModeException = 0x20000,        // managed exceptions
    LogModeScriptingThread = 0x40000,  // a thread not attached to the scripting runtime
};

// Internal failures (out of memory and the like).
const int kLogModeInternalFailure = LogModeError | LogModeInternalError | LogModeInternalSystem;

// The managed enumeration's values.
enum LogType
{
    LogType_Error = 0,
    LogType_Assert = 1,
    LogType_Warning = 2,
    LogType_Log = 3,
    LogType_Exception = 4
};

// Console level of plain console printing (PrintConsole).
const int kConsoleLevelPlain = 5;

// LogType of a mode word: exception bits first, then error bits, assert, warning bits, else Log.
LogType LogTypeFromMode(int mode);
// Console level handed to the console hook: 3 for log bits, 2 for warning bits, 1 for assert, else 0.
int ConsoleLevelFromMode(int mode);

// Managed log callback: (message, stack trace, type).
typedef void (*LogEntryHandler)(const char* message, const char* stackTrace, LogType type);
// Runs before an entry is emitted; may fill the two stack traces and rewrite file and line.
// The message is a copy: the caller's message is what gets emitted.
typedef void (*LogPreprocessHandler)(const std::string& message, std::string& stackTrace,
    std::string& consoleStackTrace, int errorNumber, std::string& file, int& line, int mode, int instanceID);
// Console hook: (level, format, arguments); it must not keep the argument list.
typedef void (*ConsoleCallback)(int level, const char* format, va_list args);

// The entry point of every report. file may be empty, instanceID and identifier 0 when none.
void LogMessage(const char* message, int errorNumber, const char* file, int line, int mode,
    int instanceID = 0, int identifier = 0);

// The worker behind LogMessage. stackTrace goes to the managed callback; consoleStackTrace is
// printed under the message and may be null (only the managed exception logger passes null).
void EmitLogMessage(const char* message, const char* stackTrace, const char* consoleStackTrace,
    int errorNumber, const char* file, int line, int mode, int instanceID, int identifier);

// Installs (or with null removes) the managed log callback. Unless anyThread is set it is only
// called for entries logged on the main thread.
void SetLogCallback(LogEntryHandler callback, bool anyThread = false);
LogEntryHandler GetLogCallback();
// Whether the installed callback is called for entries of every thread (SetLogCallback's anyThread),
// so that a hook put in place for a while can hand back exactly what it replaced.
bool GetLogCallbackAnyThread();
void SetLogPreprocessCallback(LogPreprocessHandler hook);
void SetConsoleCallback(ConsoleCallback hook);
ConsoleCallback GetConsoleCallback();

// printf-style console output at the plain level.
void PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Console writer: the hook (when installed) and standard output both receive the text.
void PrintConsoleV(int level, const char* format, va_list args);
// Prints long multi-line text in console lines of at most width characters (-1: 1023),
// leaving out empty lines.
void PrintConsoleLongText(const char* text, int width = -1);

// ---------------------------------------------------------------------------------------------
// Convenience forms used across the engine. Messages may be C strings or any string type with
// c_str(); an object argument may be an instance ID or a pointer to an object with
// GetInstanceID() (null gives 0).

namespace LogAssertDetail
{
    inline const char* Text(const char* text) { return text ? text : ""; }
    template<class S>
    inline auto Text(const S& text) -> decltype(text.c_str()) { return text.c_str(); }

    inline int InstanceID(int instanceID) { return instanceID; }
    inline int InstanceID(decltype(nullptr)) { return 0; }
    template<class T>
    inline int InstanceID(const T* object) { return object ? object->GetInstanceID() : 0; }
}

template<class S>
inline void DebugStringToFile(const S& message, int errorNumber, const char* file, int line, int mode,
    int instanceID = 0, int identifier = 0)
{
    LogMessage(LogAssertDetail::Text(message), errorNumber, file, line, mode, instanceID, identifier);
}

#define ErrorString(msg) DebugStringToFile(msg, 0, __FILE__, __LINE__, LogModeError)
#define WarningString(msg) DebugStringToFile(msg, 0, __FILE__, __LINE__, LogModeWarning)
#define LogString(msg) DebugStringToFile(msg, 0, __FILE__, __LINE__, LogModeLog)
#define AssertString(msg) DebugStringToFile(msg, 0, __FILE__, __LINE__, LogModeAssert)

#define ErrorStringObject(msg, obj) \
    DebugStringToFile(msg, 0, __FILE__, __LINE__, LogModeError, LogAssertDetail::InstanceID(obj))
#define WarningStringObject(msg, obj) \
    DebugStringToFile(msg, 0, __FILE__, __LINE__, LogModeWarning, LogAssertDetail::InstanceID(obj))
#define LogStringObject(msg, obj) \
    DebugStringToFile(msg, 0, __FILE__, __LINE__, LogModeLog, LogAssertDetail::InstanceID(obj))

// Checks that log and carry on; they are active in every build. The condition is evaluated once.
//   AssertIf(cond)       logs an assert entry when cond is true.
//   DebugAssert(cond)    logs an assert entry when cond is false.
//   AssertMsg(cond, msg) logs msg as an assert entry when cond is false.
//   ErrorIf(cond)        logs an error entry when cond is true.
#define AssertIf(cond) \
    do { if (cond) AssertString("Assertion failed on expression: '" #cond "'"); } while (0)
#define DebugAssert(cond) \
    do { if (!(cond)) AssertString("Assertion failed on expression: '" #cond "'"); } while (0)
#define AssertMsg(cond, msg) \
    do { if (!(cond)) AssertString(msg); } while (0)
#define ErrorIf(cond) \
    do { if (cond) ErrorString("Error: '" #cond "'"); } while (0)
