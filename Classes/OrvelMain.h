#pragma once
// The process entry of the player, step by step.
//
// OrvelMain runs main's steps: the host's device-profile switch, PreInitializeShell (the
// operating-system flags and the console hook), PlayerPreInitialize (the player runtime and the
// command line; -1 when it refuses), RegisterMonoModules, the "-> registered mono modules" line
// in the system log, and then the application loop it is given (the frame driver's), whose result
// it does not use: it returns 0 after the loop returns. Each step is also a function of its own, so
// tests run them one at a time. Main thread, once per process.
//
// There is no autorelease pool: nothing of the platform layer here is reference-counted.

// The operating-system flags from the device's system version ("4.3", "5.0", "6.0", "7.0",
// compared numerically), then one newline on standard output and the console hook when standard
// output is not a file (a pipe or a terminal), then the game-controller framework.
void PreInitializeShell();
// The four flags for a system version (what PreInitializeShell stores).
struct SystemVersionFlags
{
    bool ios43OrNewer;
    bool ios50OrNewer;
    bool ios60OrNewer;
    bool ios70OrNewer;
};
SystemVersionFlags SystemVersionFlagsFor(const char* systemVersion);

// The player runtime's start (main thread, memory manager, module initialisers) and the command
// line. 1 when the process may go on.
int PlayerPreInitialize(int argc, char** argv);

// The host's switch "-device-profile <file>": the device profile to play instead of the bundle's.
// Read straight from the arguments, since the device is asked before the command line is parsed.
void UseDeviceProfileFromCommandLine(int argc, char** argv);

using ApplicationLoop = int (*)(int argc, char** argv);
int OrvelMain(int argc, char** argv, ApplicationLoop applicationLoop);
