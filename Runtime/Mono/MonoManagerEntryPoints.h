#pragma once
// The scripting host's functions for the libraries below it (the class list, start-up and
// level loading). Kept apart from MonoManager.h, which brings the scripting host's own headers.

#include <string>

class Object;

// Registers MonoManager's class record and factory (the class-list entry of class 116).
void RegisterClass_MonoManager();
// Process-wide shutdown; the runtime cannot be started again in the same process.
void CleanupMonoRuntime();
// A full collection of the managed heap (the level loader asks for one after a level replaced the
// scene); nothing while the runtime is not running.
void FullManagedGarbageCollection();

// Tools that make data (the data-folder builder) run the game's managed classes in their own
// process to store script components. Starts the runtime over the folder of the game's assemblies
// with script messages suspended (SetScriptMessagesSuspended in MonoBehaviour.h): scripts are bound
// and their fields stored, but no game code other than constructors runs. False when the runtime
// cannot start; once per process, before the global managers are made.
bool StartManagedRuntimeForDataBuilding(const char* managedFolder);
// Names a new script asset (class 115) after a class of the loaded assemblies and builds its
// record: `className` is "Namespace.Class" or "Class"; `assemblyFile`, when not empty, is the file
// name of the loaded assembly that must hold it. The asset's name is the class name and it joins
// the scripting host's script set. The script kind (MonoScriptType) of a class that can be
// bound; a negative kind with the reason in `problem` otherwise.
int InitScriptForDataBuilding(Object& script, const char* className, const char* assemblyFile,
    std::string& problem);
// Writes the list of lengths and digests of the managed files in a bundle's Data/Managed folder,
// which the player checks them against (ManagedAssemblyList.h). False, with the reason in
// `error`, when the folder or a file cannot be read or the list cannot be written.
bool WriteManagedAssemblyList(const std::string& managedFolder, std::string& error);
