#pragma once
// The scripting host's entry points for the libraries below it (the class list, start-up and
// level loading). Kept apart from MonoManager.h, which brings the scripting host's own headers.

#include "Runtime/Utilities/EntryPoint.h"

// Registers MonoManager's class record and factory (the class-list entry of class 116).
ORVEL_ENTRY_POINT(MonoManager, void, RegisterClass_MonoManager, ());
// Process-wide shutdown; the runtime cannot be started again in the same process.
ORVEL_ENTRY_POINT(MonoManager, void, CleanupMonoRuntime, ());
// A full collection of the managed heap (the level loader asks for one after a level replaced the
// scene); nothing while the runtime is not running.
ORVEL_ENTRY_POINT(MonoManager, void, FullManagedGarbageCollection, ());
