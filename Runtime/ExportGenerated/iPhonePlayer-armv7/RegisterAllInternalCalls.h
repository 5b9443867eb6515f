#pragma once

// Binds every internal call of the managed engine API to its native implementation. Called
// once by the runtime's start-up (InitializeMonoRuntime), after the root domain exists and
// before any assembly is loaded; the table is not changed afterwards.

#include <vector>

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"

void RegisterAllInternalCalls();

// Every call of every group of this build, in registration order: classes in case-insensitive
// alphabetical order of their full names, calls of a class in declaration order.
const std::vector<const InternalCallEntry*>& GetAllInternalCalls();
// The groups of this build.
const std::vector<const InternalCallGroup*>& GetInternalCallGroups();
