#pragma once

// Unloading unused assets: finds every loaded object that nothing alive refers to and deletes
// it, then lets the persistent manager drop the serialized files that hold no loaded objects.
//
// Liveness comes from a mark pass over the native reference graph, seeded from the scene (its
// run-time components), objects marked to be kept (hide-flag value 4), asset bundles, the
// managers of the manager context and, with a scripting manager, the census of the managed
// heap: the engine objects that managed code still holds. Game objects and transforms are walked
// directly, and so are script instances while the census runs (their game object and script, then
// the census from their managed instance, which reaches every field their reference-remap
// transfer would); every other class through its reference-remap transfer. Main thread only; the
// object-registry lock is held only while the unused objects are deleted.
//
// Two lines are printed at the end through PrintConsole:
//   "\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n"
//   "Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n"

#include <cstdint>

#include "Runtime/Utilities/UpperServices.h"

class Component;
struct _MonoClass;
struct _MonoObject;
struct LivenessState;

// Runs a full collection. includeMonoReferencedObjects asks for the census of the managed heap,
// made while a scripting manager exists.
void UnloadUnusedAssets(bool includeMonoReferencedObjects);

// What the collection asks of the scripting host above it: a script instance's disable messages
// before it goes, the census of the managed heap (started with a filter class, fed from the static
// fields and from each script instance that is marked, ended), the engine object a managed
// wrapper stands for and the script a script instance runs. The scripting host's files fill it at start-up, in the form
// Runtime/Utilities/UpperServices.h describes; the fields are asked for only when there are
// script instances to unload or a scripting manager to take the census with.
struct GarbageCollectScriptServices
{
    bool (*callDisableMessages)(Component& behaviour) = nullptr;
    bool (*continueCensus)(Component& behaviour, LivenessState* census) = nullptr;
    LivenessState* (*censusNew)(_MonoClass* filter, int capacity,
        void (*report)(_MonoObject** objects, int count, void* userData), void* userData) = nullptr;
    void (*censusFromStatics)(LivenessState* census) = nullptr;
    void (*censusFree)(LivenessState* census) = nullptr;
    std::int32_t (*wrapperInstanceID)(_MonoObject* wrapper) = nullptr;
    std::int32_t (*scriptInstanceID)(Component& behaviour) = nullptr;
};

GarbageCollectScriptServices& GetGarbageCollectScriptServices();

// A field of the table, or null after the report naming it.
#define GC_SCRIPT_SERVICE(FIELD) UpperService(GetGarbageCollectScriptServices().FIELD, "unused-asset collection", #FIELD)

// Instance IDs below this bound are indexed through a dense table, larger ones through a hash map.
const std::int32_t kGarbageCollectorDenseTableLimit = 64000;

// What the last collection saw and did (for diagnostics and tests).
struct UnloadUnusedAssetsStatistics
{
    int loadedBefore = 0;           // objects in the instance-ID map at the start
    int loadedAfterMarking = 0;     // ... after marking (differs when marking loaded objects)
    int loadedAfter = 0;            // ... at the end
    int recordCount = 0;            // records after the run-time game objects and transforms left
    int rootCount = 0;
    int candidateCount = 0;         // records left unmarked by the roots
    bool usedDenseTable = false;    // positive IDs indexed through the dense table
    int denseTableLength = 0;
    int hashMapEntries = 0;
    int deletedCount = 0;           // objects unregistered and deleted
    bool ranManagedCensus = false;
    float findLiveObjectsMs = 0.0f;
    float createObjectMappingMs = 0.0f;
    float markObjectsMs = 0.0f;
    float deleteObjectsMs = 0.0f;
    float totalMs = 0.0f;
};

const UnloadUnusedAssetsStatistics& GetLastUnloadUnusedAssetsStatistics();
