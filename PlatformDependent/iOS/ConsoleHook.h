#pragma once

// The shell's console hook: console text also goes to the system log.

#include <cstdarg>
#include <cstdio>

// Console hook that hands the text to the platform's system log only (SystemLogv: standard
// output already carries it); the level is ignored.
void ConsoleToSystemLog(int level, const char* format, va_list args);

// Installs ConsoleToSystemLog as the console hook when the stream is not a file (its position
// cannot be told: a terminal or a pipe). True when it installed the hook.
bool InstallConsoleHookUnlessFile(FILE* stream);
