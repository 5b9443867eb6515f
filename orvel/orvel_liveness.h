#pragma once
// The managed-heap liveness walk, built with the managed runtime's collector: which engine
// wrappers managed code still reaches.

#include "Runtime/Utilities/EntryPoint.h"

struct _MonoObject;
struct _MonoClass;
struct LivenessState;

// Called with batches of the reached objects whose class derives from the filter class.
typedef void (*LivenessReportCallback)(_MonoObject** objects, int count, void* userData);

ORVEL_ENTRY_POINT(ManagedLiveness, LivenessState*, liveness_state_new, (_MonoClass* filter, int capacity,
    LivenessReportCallback callback, void* userData));
ORVEL_ENTRY_POINT(ManagedLiveness, void, liveness_from_statics, (LivenessState* state));
ORVEL_ENTRY_POINT(ManagedLiveness, void, liveness_from_root, (_MonoObject* root, LivenessState* state));
ORVEL_ENTRY_POINT(ManagedLiveness, void, liveness_state_free, (LivenessState* state));
