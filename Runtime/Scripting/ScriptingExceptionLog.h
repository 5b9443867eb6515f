#pragma once

// Logging of managed exceptions. An exception is logged with severity "exception", its message,
// the managed stack trace as the engine's stack-trace utility formats it, and as source location
// the first "(at <file>:<line>)" entry of the trace that belongs to the game rather than to the
// runtime or the engine (files given by absolute paths outside the data folder are skipped in
// favour of a later relative one).

#include <string>

struct _MonoObject;

// Log mode of managed exceptions.
enum { kLogModeManagedException = 0x20104 };

void LogManagedException(_MonoObject* exception, int contextInstanceID = 0, const char* prefix = "");

// The trace as the managed StackTraceUtility.PostprocessStacktrace(text, true) returns it; out
// is left unchanged when the utility is absent or raises ("Failed to postprocess stacktrace").
void PostprocessManagedStacktrace(const char* text, std::string& out);

// Source location of a trace: see above. file and line stay unchanged when the trace holds no
// "(at " ... ":" entry.
void ExtractFileAndLineFromStackTrace(const char* trace, int& line, std::string& file);

// UTF-8 of a managed string; empty for null.
std::string ManagedStringToUTF8(struct _MonoString* text);
