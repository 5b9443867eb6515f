#pragma once

// The embedded managed runtime's interface, in one place. The scripting host reaches the
// runtime only through these headers; the rest of the engine sees the opaque types below.

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>
#include <mono/metadata/threads.h>
#include <mono/metadata/tokentype.h>

#include <cstdint>

// A managed bool as it crosses internal calls: one byte on this runtime. Any non-zero value is
// true; results are 0 or 1.
typedef MonoBoolean ScriptingBool;

// Exported by the runtime library but missing from its public headers.
extern "C" {
void mono_set_defaults(int verboseLevel, uint32_t optimizations);
uint32_t mono_parse_default_optimizations(const char* options);
void* mono_threads_enter_gc_unsafe_region(void* stackData);
void mono_threads_exit_gc_unsafe_region(void* cookie, void* stackData);
// The first row of the type or method token's generic parameters, 0 when it has none.
uint32_t mono_metadata_get_generic_param_row(MonoImage* image, uint32_t token, uint32_t* owner);
// The class's static field storage in the virtual table's domain; null when it has none.
void* mono_vtable_get_static_field_data(MonoVTable* vtable);
}

// A full collection. The runtime's collect entry does not leave the blocking state that native
// code runs in under the runtime's thread-suspend scheme, so the caller's thread is switched to
// the runtime-owned state around it.
inline void CollectAllManagedGarbage()
{
    int stackMarker = 0;
    void* cookie = mono_threads_enter_gc_unsafe_region(&stackMarker);
    mono_gc_collect(mono_gc_max_generation());
    mono_threads_exit_gc_unsafe_region(cookie, &stackMarker);
}
static_assert(sizeof(ScriptingBool) == 1, "managed booleans are 8 bits wide on this runtime");
