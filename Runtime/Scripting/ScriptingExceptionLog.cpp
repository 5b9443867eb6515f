/*
 * Turns a managed exception into one log entry with message, trace and source location.
 * LogManagedException has the engine's managed utility split the exception into message and raw
 * trace, passes the trace through PostprocessManagedStacktrace, and searches the result for a file
 * and line. Each stage may come back empty: the entry is then logged without that part. The
 * managed calls need a thread attached to the runtime, while the search for the location is plain
 * text work.
 */
#include "Runtime/Scripting/ScriptingExceptionLog.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingThreads.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"

std::string ManagedStringToUTF8(MonoString* text)
{
    if (text == nullptr)
        return std::string();
    MonoError error;
    char* utf8 = mono_string_to_utf8_checked(text, &error);
    if (!mono_error_ok(&error))
    {
        // A failed conversion leaves details in the error object, which has to be cleaned up by
        // whoever passed it in.
        mono_error_cleanup(&error);
        return std::string();
    }
    std::string result(utf8 ? utf8 : "");
    // The runtime allocated this buffer, so it goes back through mono_free, after the copy into
    // result is made.
    mono_free(utf8);
    return result;
}

static const char* ClassNameOf(MonoObject* object)
{
    return object ? mono_class_get_name(mono_object_get_class(object)) : "";
}

void LogManagedException(MonoObject* exception, int contextInstanceID, const char* prefix)
{
    if (exception == nullptr)
        return;
    std::string message = prefix ? prefix : "";
    std::string rawTrace;
    bool haveTrace = false;

    MonoManager* manager = GetMonoManagerPtr();
    ScriptingMethod* extract = manager ? manager->GetCommonClasses().stackTraceUtility_ExtractStringFromExceptionInternal : nullptr;
    if (extract != nullptr)
    {
        MonoString* messageString = nullptr;
        MonoString* traceString = nullptr;
        // The exception is a reference and is passed as it is; the two strings are out parameters,
        // so the addresses of the local pointers are passed for the method to fill.
        void* arguments[3] = { exception, &messageString, &traceString };
        MonoObject* thrown = nullptr;
        mono_runtime_invoke(extract->monoMethod, nullptr, arguments, &thrown);
        if (thrown != nullptr)
        {
            std::string error = "Couldn't extract exception string from exception (another exception of class '";
            error += ClassNameOf(thrown);
            error += "' was thrown while processing the stack trace)";
            ErrorString(error);
            // Only the error line above is logged in this case; the original exception gets no
            // entry of its own.
            return;
        }
        message += ManagedStringToUTF8(messageString);
        // Remembers a null trace apart from an empty one: null reaches the log as nullptr, an
        // empty trace as "".
        haveTrace = traceString != nullptr;
        rawTrace = ManagedStringToUTF8(traceString);
    }
    else
    {
        // Without the engine's utility the runtime's own text of the exception (class, message
        // and frames) is the message.
        MonoObject* thrown = nullptr;
        // This runs the exception's own ToString, which can throw as well; the class name then
        // serves as the message.
        MonoString* text = mono_object_to_string(exception, &thrown);
        message += thrown ? std::string(ClassNameOf(exception)) : ManagedStringToUTF8(text);
    }

    std::string file;
    std::string processedTrace;
    int line = -1;
    if (!rawTrace.empty())
    {
        // If postprocessing fails, processedTrace stays empty, the search below finds nothing, and
        // the entry keeps an empty file and line -1.
        PostprocessManagedStacktrace(rawTrace.c_str(), processedTrace);
        ExtractFileAndLineFromStackTrace(processedTrace.c_str(), line, file);
    }
    EmitLogMessage(message.c_str(), processedTrace.c_str(), haveTrace ? rawTrace.c_str() : nullptr, 0,
        file.c_str(), line, kLogModeManagedException, contextInstanceID, 0);
}

void PostprocessManagedStacktrace(const char* text, std::string& out)
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingMethod* postprocess = manager ? manager->GetCommonClasses().stackTraceUtility_PostprocessStacktrace : nullptr;
    if (postprocess == nullptr)
        return;
    if (!CheckThreadAttachedToRuntime())
        return;
    MonoString* managedText = mono_string_new(mono_domain_get(), text ? text : "");
    MonoBoolean stripEngineInternals = 1;
    // A Boolean is a value type, so the runtime's invoke takes its address, while the string is
    // passed as the object pointer.
    void* arguments[2] = { managedText, &stripEngineInternals };
    MonoObject* thrown = nullptr;
    MonoObject* result = mono_runtime_invoke(postprocess->monoMethod, nullptr, arguments, &thrown);
    if (thrown != nullptr)
    {
        PrintConsole("Failed to postprocess stacktrace\n");
        return;
    }
    out = ManagedStringToUTF8(reinterpret_cast<MonoString*>(result));
}

namespace
{
    // One "(at <file>:<line>" entry starting the search at `from`; false when none is left.
    bool NextTraceLocation(const char*& from, std::string& file, int& line)
    {
        const char* at = std::strstr(from, "(at ");
        if (at == nullptr)
            return false;
        // Skips the four characters of "(at ". For "(at Assets/Foo.cs:12)" the file becomes
        // "Assets/Foo.cs", and atoi reads 12 and stops at the bracket.
        const char* fileStart = at + 4;
        const char* colon = std::strchr(fileStart, ':');
        if (colon == nullptr)
            return false;
        file.assign(fileStart, colon);
        for (char& c : file)
            if (c == '\\')
                c = '/';
        line = std::atoi(colon + 1);
        // Moving past the colon makes the next call find the following entry; on failure the
        // cursor is left where it was.
        from = colon + 1;
        return true;
    }
}

void ExtractFileAndLineFromStackTrace(const char* trace, int& line, std::string& file)
{
    if (trace == nullptr)
        return;
    const char* cursor = trace;
    std::string candidate;
    int candidateLine = 0;
    if (!NextTraceLocation(cursor, candidate, candidateLine))
        return;
    // The first entry is taken provisionally and stays the answer if the loop below meets no
    // relative path.
    file = candidate;
    line = candidateLine;

    const EngineString& dataFolder = GetDataFolder();
    // An empty data folder is ruled out first, because a comparison over zero characters would
    // match every file.
    const bool insideData = !dataFolder.empty() && file.compare(0, dataFolder.size(), dataFolder.c_str()) == 0;
    if (insideData || !IsAbsolutePath(file))
        return;
    // An absolute path outside the data folder is the runtime's or the engine's own source: the
    // first relative entry after it is the script's.
    while (NextTraceLocation(cursor, candidate, candidateLine))
    {
        if (!IsAbsolutePath(candidate))
        {
            file = candidate;
            line = candidateLine;
            return;
        }
    }
}
