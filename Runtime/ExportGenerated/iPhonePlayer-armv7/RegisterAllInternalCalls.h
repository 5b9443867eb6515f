#pragma once

// The native side of the managed engine API's internal calls: one group per file of this folder,
// in a library above every subsystem it binds (and below the shell).
//
// Installs what the scripting host asks of the libraries above it (Runtime/Scripting/
// ScriptingBindingServices.h): the registration below, the managed collision of a contact, and the
// managers a script joins. Called by the shell's start-up and by every program that starts the
// managed runtime, before it starts; installing again changes nothing.
void InstallScriptingBindings();

// Binds every internal call of the managed engine API to its native implementation. Called
// once by the runtime's start-up (InitializeMonoRuntime, through the installed services), after the
// root domain exists and before any assembly is loaded; the table is not changed afterwards.

#include <vector>

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"

void RegisterAllInternalCalls();

// Every call of every group of this build, in registration order: classes in case-insensitive
// alphabetical order of their full names, calls of a class in declaration order.
const std::vector<const InternalCallEntry*>& GetAllInternalCalls();
// The groups of this build.
const std::vector<const InternalCallGroup*>& GetInternalCallGroups();
