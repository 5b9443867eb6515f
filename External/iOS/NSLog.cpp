/*
 * Formats a printf-style message into one line and sends it either to the test capture or to
 * syslog and, for the NSLog pair, standard error. The variadic functions wrap the va_list ones,
 * which meet in LogLine. One mutex guards the capture and the output, so lines from different
 * threads do not mix.
 */
#include "External/iOS/NSLog.h"

#include <cstdio>
#include <mutex>
#include <syslog.h>
#include <vector>

namespace
{
std::mutex& LogMutex()
{
    static std::mutex mutex;
    return mutex;
}

NSLogCapture& Capture()
{
    static NSLogCapture capture;
    return capture;
}

// One line to the system log (or the test's capture); with `toStandardError`, to standard error
// as well, ended by a line feed.
void LogLine(const char* format, va_list arguments, bool toStandardError)
{
    va_list copy;
    // Measuring consumes the list it reads, so it works on a copy and the second pass still has
    // the original.
    va_copy(copy, arguments);
    const int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0)
        return;
    std::vector<char> text(static_cast<size_t>(length) + 1);
    vsnprintf(text.data(), text.size(), format, arguments);
    const std::string line(text.data(), static_cast<size_t>(length));

    std::lock_guard<std::mutex> lock(LogMutex());
    // The mutex is not recursive: a capture must not log or replace the capture itself.
    if (Capture())
    {
        Capture()(line);
        return;
    }
    // The text goes in as an argument because it may contain percent signs of its own.
    syslog(LOG_USER | LOG_NOTICE, "%s", line.c_str());
    if (toStandardError)
    {
        std::fputs(line.c_str(), stderr);
        if (line.empty() || line.back() != '\n')
            std::fputc('\n', stderr);
        std::fflush(stderr);
    }
}
} // namespace

void NSLog(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    NSLogv(format, arguments);
    va_end(arguments);
}

void NSLogv(const char* format, va_list arguments)
{
    LogLine(format, arguments, true);
}

void SystemLog(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    SystemLogv(format, arguments);
    va_end(arguments);
}

void SystemLogv(const char* format, va_list arguments)
{
    LogLine(format, arguments, false);
}

NSLogCapture SetNSLogCaptureForTesting(NSLogCapture capture)
{
    std::lock_guard<std::mutex> lock(LogMutex());
    NSLogCapture previous = std::move(Capture());
    Capture() = std::move(capture);
    return previous;
}
