#include "External/iOS/NSLog.h"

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
    std::lock_guard<std::mutex> lock(LogMutex());
    if (!Capture())
    {
        vsyslog(LOG_USER | LOG_NOTICE, format, arguments);
        return;
    }
    va_list copy;
    va_copy(copy, arguments);
    const int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0)
        return;
    std::vector<char> text(static_cast<size_t>(length) + 1);
    vsnprintf(text.data(), text.size(), format, arguments);
    Capture()(std::string(text.data(), static_cast<size_t>(length)));
}

NSLogCapture SetNSLogCaptureForTesting(NSLogCapture capture)
{
    std::lock_guard<std::mutex> lock(LogMutex());
    NSLogCapture previous = std::move(Capture());
    Capture() = std::move(capture);
    return previous;
}
