#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include "Runtime/Threads/Thread.h"

namespace
{
    // Hooks are installed during start-up on the main thread; atomics keep the reads of other
    // threads well defined without costing a lock.
    std::atomic<ConsoleCallback> s_ConsoleCallback{nullptr};
    std::atomic<LogEntryHandler> s_LogCallback{nullptr};
    std::atomic<bool> s_LogCallbackAnyThread{false};
    std::atomic<LogPreprocessHandler> s_PreprocessCallback{nullptr};
    std::atomic<FILE*> s_ConsoleStream{nullptr};

    // 1 while the thread is inside the log routine: entries logged from there are dropped.
    thread_local int s_InsideLog = 0;

    const int kLongTextDefaultWidth = 1023;

    void PrintConsoleAtLevel(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
    void PrintConsoleAtLevel(int level, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        PrintConsoleV(level, format, args);
        va_end(args);
    }

    bool IsLineBreak(char c)
    {
        return c == '\n' || c == '\r';
    }
}

LogType LogTypeFromMode(int mode)
{
    if (mode & LogModeException)
        return LogType_Exception;
    if (mode & 0x102951)
        return LogType_Error;
    if (mode & LogModeAssert)
        return LogType_Assert;
    if (mode & 0x1280)
        return LogType_Warning;
    return LogType_Log;
}

int ConsoleLevelFromMode(int mode)
{
    if (mode & 0x404)
        return 3;
    if (mode & 0x280)
        return 2;
    if (mode & LogModeAssert)
        return 1;
    return 0;
}

void SetLogCallback(LogEntryHandler callback, bool anyThread)
{
    s_LogCallbackAnyThread.store(anyThread);
    s_LogCallback.store(callback);
}

LogEntryHandler GetLogCallback()
{
    return s_LogCallback.load();
}

bool GetLogCallbackAnyThread()
{
    return s_LogCallbackAnyThread.load();
}

void SetLogPreprocessCallback(LogPreprocessHandler hook)
{
    s_PreprocessCallback.store(hook);
}

void SetConsoleCallback(ConsoleCallback hook)
{
    s_ConsoleCallback.store(hook);
}

ConsoleCallback GetConsoleCallback()
{
    return s_ConsoleCallback.load();
}

void LogMessage(const char* message, int errorNumber, const char* file, int line, int mode,
    int instanceID, int identifier)
{
    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";

    LogPreprocessHandler hook = s_PreprocessCallback.load();
    if (hook == nullptr)
    {
        EmitLogMessage(message, "", "", errorNumber, file, line, mode, instanceID, identifier);
        return;
    }

    // The hook works on strings; entries it logs itself are dropped like any re-entry, and a
    // failure inside it (memory exhausted) leaves the entry as the caller gave it.
    if (s_InsideLog)
        return;
    s_InsideLog = 1;
    bool prepared = false;
    std::string stackTrace, consoleStackTrace, fileText;
    int preparedLine = line;
    try
    {
        fileText = file;
        hook(std::string(message), stackTrace, consoleStackTrace, errorNumber, fileText, preparedLine, mode, instanceID);
        prepared = true;
    }
    catch (...)
    {
    }
    s_InsideLog = 0;

    if (prepared)
        EmitLogMessage(message, stackTrace.c_str(), consoleStackTrace.c_str(), errorNumber, fileText.c_str(),
            preparedLine, mode, instanceID, identifier);
    else
        EmitLogMessage(message, "", "", errorNumber, file, line, mode, instanceID, identifier);
}

void EmitLogMessage(const char* message, const char* stackTrace, const char* consoleStackTrace,
    int errorNumber, const char* file, int line, int mode, int /*instanceID*/, int /*identifier*/)
{
    LogType type = LogTypeFromMode(mode);

    if (s_InsideLog)
        return;
    s_InsideLog = 1;

    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";

    LogEntryHandler callback = s_LogCallback.load();
    if (callback && (s_LogCallbackAnyThread.load() || CurrentThreadIsMainThread()))
        callback(message, stackTrace ? stackTrace : "", type);

    int level = ConsoleLevelFromMode(mode);
    long errorLong = errorNumber;
    long lineLong = line;

    // The console text is the message, then a line break and the console stack trace when there
    // is one; the two pieces are handed to the formatter apart so that nothing is allocated.
    if (consoleStackTrace != nullptr)
    {
        if (errorNumber != 0)
            PrintConsoleAtLevel(level, "%s\n%s \n(Error: %li Filename: %s Line: %li)\n\n",
                message, consoleStackTrace, errorLong, file, lineLong);
        else
            PrintConsoleAtLevel(level, "%s\n%s \n(Filename: %s Line: %li)\n\n",
                message, consoleStackTrace, file, lineLong);
    }
    else
    {
        bool lineBreak = std::strchr(message, '\n') != nullptr;
        if (errorNumber != 0)
        {
            if (lineBreak)
                PrintConsoleAtLevel(level, "%s \n(Error: %li Filename: %s Line: %li)\n\n", message, errorLong, file, lineLong);
            else
                PrintConsoleAtLevel(level, "%s (Error: %li Filename: %s Line: %li)\n", message, errorLong, file, lineLong);
        }
        else
        {
            if (lineBreak)
                PrintConsoleAtLevel(level, "%s \n(Filename: %s Line: %li)\n\n", message, file, lineLong);
            else
                PrintConsoleAtLevel(level, "%s (Filename: %s Line: %li)\n", message, file, lineLong);
        }
    }

    s_InsideLog = 0;
}

void PrintConsoleV(int level, const char* format, va_list args)
{
    FILE* stream = s_ConsoleStream.load();
    if (stream == nullptr)
    {
        stream = stdout;
        if (stream == nullptr)
            return;
        s_ConsoleStream.store(stream);
    }

    // The hook and the stream each consume an argument list of their own.
    if (ConsoleCallback hook = s_ConsoleCallback.load())
    {
        va_list hookArgs;
        va_copy(hookArgs, args);
        hook(level, format, hookArgs);
        va_end(hookArgs);
    }

    vfprintf(stream, format, args);
    fflush(stream);
}

void PrintConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintConsoleV(kConsoleLevelPlain, format, args);
    va_end(args);
}

void PrintConsoleLongText(const char* text, int width)
{
    if (text == nullptr)
        return;
    // -1 asks for the default; a width that could never make progress gets it too.
    size_t limit = width > 0 ? static_cast<size_t>(width) : kLongTextDefaultWidth;

    while (IsLineBreak(*text))
        ++text;
    while (*text != '\0')
    {
        size_t length = std::strcspn(text, "\r\n");
        bool cut = length > limit;
        if (cut)
            length = limit;
        PrintConsole("%.*s\n", static_cast<int>(length), text);
        text += length;
        if (!cut)
        {
            while (IsLineBreak(*text))
                ++text;
        }
    }
}
