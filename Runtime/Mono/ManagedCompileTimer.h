#pragma once

// What the managed runtime's just-in-time compiler costs: the methods compiled and the wall time
// spent compiling them, on the main thread and on all other threads together. The engine's
// managed code was written to run compiled ahead of time; here every method is compiled on the
// thread that first calls it, inside whatever frame calls it (a level's activation wakes scripts
// whose methods have never run). Installed once, before the root domain is created; the sums only
// grow, so benchmarks and tests read them around a stretch of frames and take the difference.

#include <cstdint>

struct _MonoMethod;

struct ManagedCompileTotals
{
    std::int64_t mainThreadMethods = 0;
    double mainThreadSeconds = 0.0;
    std::int64_t otherThreadMethods = 0;
    double otherThreadSeconds = 0.0;
};

// Registers the compiler's begin, done and failed callbacks with the runtime's profiler
// interface. A second call does nothing.
void InstallManagedCompileTimer();
ManagedCompileTotals GetManagedCompileTotals();

// Told of every method the main thread finishes compiling (wrappers and methods compiled within
// another's compilation included), on the main thread; null stops it. For the warm-up's recording.
typedef void ManagedCompileObserver(_MonoMethod* method);
void SetMainThreadCompileObserver(ManagedCompileObserver* observer);
