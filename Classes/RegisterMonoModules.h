#pragma once
// Registration of the native plug-in entry points with the managed runtime.
//
// Managed bindings declare their native methods against the library "__Internal". This runtime has
// no table of statically linked symbols, so "__Internal" is mapped to a library name of our own that
// no file carries, and the runtime's dynamic-library fallback answers it: the handle of that name
// resolves exactly the names of the table below, each to the plug-in library's function when that
// library is linked; every other name (and every absent function) is not found, which the runtime
// reports as its missing-entry-point exception. The runtime's own libraries and every other
// library name are left to the runtime's normal search.
//
// Ahead-of-time module registration does not exist here: this runtime compiles managed code at
// run time, so there are no module descriptors to register.
//
// Main thread, before the managed runtime starts. The table is read-only afterwards; the test
// injector is for tests that run before or between managed calls.

#include <cstddef>

// Number of entries of the plug-in table.
enum { kNativePluginEntryPointCount = 96 };

// The table's names in registration order.
const char* const* GetNativePluginEntryPointNames();

// enableGyroscope and enableDirectInvoke false; maps "__Internal" to the table and binds every name
// to its plug-in function (absent ones are skipped and counted in one console line). Once per
// process; later calls do nothing.
void RegisterMonoModules();

// The address the runtime gets for `name` of the library "__Internal": the bound function of a
// table entry, else null.
void* ResolveNativePluginEntryPoint(const char* name);
// Number of table entries bound to a function.
int GetBoundNativePluginEntryPointCount();

// Test injector: binds a table entry to `function` (null unbinds). False for a name outside the
// table, which can never be bound.
bool SetNativePluginEntryPointForTesting(const char* name, void* function);

// The library name "__Internal" is mapped to.
extern const char* const kNativePluginLibraryName;
