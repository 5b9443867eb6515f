#pragma once

// Compiling managed methods before the frame that first calls them. The runtime compiles each
// method just in time, on the thread and in the frame that first calls it; a frame that wakes a
// whole scene (the menu's activation) would otherwise compile hundreds. A warm-up list names the
// methods such a frame compiles, measured by recording one (see the compile recording below); the
// frames before it, which have time to spare, compile the list a few methods at a time.
//
// A line names one method: "<image>|<namespace>.<class>[/<nested class>...]:<method>(<parameters>)",
// the parameters as the runtime writes a signature (with namespaces), for example
// "Assembly-Game|MainMenuScreen:Start()" or "mscorlib|System.Text.StringBuilder:Append(string)".
// A method of a generic class's instance or a generic method's instance is named by the line of
// the definition it was made from, then " @type " and the instantiated class, and " @arg " and
// each of the method's type arguments, by assembly-qualified names without versions, for example
// "mscorlib|System.Collections.Generic.List`1:Add(T)"
// " @type System.Collections.Generic.List`1[[System.Int32, mscorlib]], mscorlib";
// the runtime makes the instance from them (a generic method's through reflection's method
// handle). Wrappers have no line: they are compiled where they are first needed, an internal
// call's with the method it wraps. Main thread only.

#include <cstddef>
#include <string>
#include <vector>

struct _MonoMethod;

// The method's line (its entry), or an empty text for a method a line cannot name.
std::string ManagedWarmupLine(_MonoMethod* method);
// The method a line names, or null (an unknown image, class or method, or a malformed line).
_MonoMethod* ResolveManagedWarmupLine(const std::string& line);

struct ManagedWarmupTotals
{
    int queued = 0;        // lines queued since the process started
    int compiled = 0;      // of them, methods compiled (or found compiled) by the warm-up
    int unresolved = 0;    // lines that named no method of the loaded assemblies, or failed to compile
    double seconds = 0.0;  // wall time of the warm-up's steps
};

// Appends lines to the warm-up. Nothing is resolved or compiled until a step.
void QueueManagedWarmup(const char* const* lines, std::size_t count);
bool HasManagedWarmupWork();
// Compiles queued methods, in their order, until budgetSeconds have passed: at least one line per
// step while any is left, so a step never ends without progress.
void RunManagedWarmupStep(double budgetSeconds);
// Forgets the lines not compiled yet.
void ClearManagedWarmup();
ManagedWarmupTotals GetManagedWarmupTotals();

// Recording: between the two calls, the line of every method the main thread compiles (each once,
// in the order compiled; methods without a line are left out).
void BeginManagedCompileRecording();
std::vector<std::string> EndManagedCompileRecording();
