#pragma once
// The platform's system log. NSLog formats one line and hands it to the machine's system log
// (syslog, user facility); nothing is written to standard output or standard error, so a console
// hook that mirrors console text here does not print it twice.
//
// Tests install a capture that receives every formatted line instead of (not besides) the system
// log. Safe from any thread; the capture is called under the log's lock.

#include <cstdarg>
#include <functional>
#include <string>

void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void NSLogv(const char* format, va_list arguments);

// Test injector: every line goes to the capture while one is installed (an empty function removes
// it). Returns the previous capture.
using NSLogCapture = std::function<void(const std::string& line)>;
NSLogCapture SetNSLogCaptureForTesting(NSLogCapture capture);
