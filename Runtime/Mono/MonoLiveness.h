#pragma once
// The census of the managed heap: which managed objects of a class scripts still reach, from the
// static fields of the loaded classes or from a given root object. The unused-asset pass runs it
// to keep every engine object whose wrapper a script holds.
//
// This runtime's collector exposes no heap walk of its own, so the census is a walk by reflection
// over the runtime's public embedding API:
// - statics: every class the current domain has set up a virtual table for (recorded as the runtime
//   creates them, generic instances included), read through the class's static data by field
//   offset; classes of the core library are not walked, and neither are thread-statics (they live
//   in each thread's own storage);
// - instance fields of an object's class and of its parents, arrays by their element class, value
//   types scanned where they lie (in an object, an array or the static data).
// Each class's reference slots are flattened once per census into a list of offsets, so the walk
// reads words at offsets and never recurses: an explicit work stack holds what is still to scan,
// and a long array is scanned 64 elements at a time, its rest resuming from the stack. Objects are
// remembered in a native visited set; nothing is written into managed memory (a mark bit in the
// object's first word would show a corrupt class pointer to any other thread reading it).
//
// Threads: a census runs on the calling thread, which must be attached to the runtime. The world
// is not stopped and other managed threads go on; instead collection is held off from
// liveness_state_new to liveness_state_free, so nothing the census has seen can be freed while it
// runs. A read racing with a store gives the old or the new object, both alive. Between new and
// free the caller must not run managed code or allocate managed memory; the census itself runs
// none (no class initialiser, no boxing of field values).
//
// The alternative, stopping the world and marking through the collector's own bits, lost: this
// collector's mark bits, its allocation lock and its world stop are internals, not API.

#include <cstddef>

struct _MonoObject;
struct _MonoClass;
struct LivenessState;

// Called with batches of at most 64 reached objects whose class is the filter class or derives
// from it (every reached object recorded when there is no filter). An object is reported once
// per census, by the first pass that reaches it.
typedef void (*LivenessReportCallback)(_MonoObject** objects, int count, void* userData);

// Starts a census (and holds collection off until liveness_state_free). `capacity` is the number
// of objects expected; null only when the runtime is not running.
LivenessState* liveness_state_new(_MonoClass* filter, int capacity, LivenessReportCallback callback, void* userData);
// Reports what the static fields of the current domain's classes reach (the core library's aside).
void liveness_from_statics(LivenessState* state);
// Reports what the root reaches that no earlier pass of this census reported.
void liveness_from_root(_MonoObject* root, LivenessState* state);
// Ends the census: collection may run again.
void liveness_state_free(LivenessState* state);

// Starts recording the classes the runtime sets up; called once before the runtime starts (a
// class set up before it is never walked for its statics). Later calls do nothing.
void InstallManagedClassRecorder();

// The visited list's and the work stack's first capacities for an expected object count: four
// times and once the count, raised to 1000, without overflow.
struct LivenessCapacities
{
    std::size_t visited;
    std::size_t stack;
};
LivenessCapacities LivenessInitialCapacities(int expectedObjects);

// Censuses now holding collection off (0 or 1 on the main thread's use).
int LivenessCollectionHolds();
