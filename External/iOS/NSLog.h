#pragma once
// The platform's system log. NSLog formats one line and hands it to the machine's system log
// (syslog, user facility) and, as the phone's console would show it, to standard error (ended by
// a line feed): on this host the system log is often nowhere a user looks, and a headless run's
// problems must be seen. SystemLog writes the system log only: the console hook mirrors console
// text, which standard output already carries, through it, so nothing is printed twice, and the
// shell's registration line (an address, different at every start) stays out of what a run prints.
//
// Tests install a capture that receives every formatted line instead of (not besides) the system
// log and standard error. Safe from any thread; the capture is called under the log's lock.

#include <cstdarg>
#include <functional>
#include <string>

void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void NSLogv(const char* format, va_list arguments);
void SystemLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SystemLogv(const char* format, va_list arguments);

// Test injector: every line goes to the capture while one is installed (an empty function removes
// it). Returns the previous capture.
using NSLogCapture = std::function<void(const std::string& line)>;
NSLogCapture SetNSLogCaptureForTesting(NSLogCapture capture);
