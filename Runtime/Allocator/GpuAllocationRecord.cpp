// The record of external (graphics) allocations: buffers, textures and render buffers that live
// outside the engine's heaps, keyed by a pointer-sized identifier.

#include <cstdio>
#include <map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    struct GpuAllocation
    {
        int size;
        // Holds the id itself when the caller names no owner.
        const void* owner;
        // Only the pointer is kept, so the string must outlive the entry, as a __FILE__ literal
        // does. A null name is stored as an empty string.
        const char* file;
        int line;
    };

    typedef std::map<const void*, GpuAllocation, std::less<const void*>,
        stl_allocator<std::pair<const void* const, GpuAllocation>, kMemMemoryProfiler> > GpuAllocationMap;

    // Constant initialization makes both usable from constructors of other static objects,
    // whatever their order.
    constinit Mutex s_GpuMutex;
    constinit GpuAllocationMap* s_GpuAllocations = nullptr;
}

void RegisterGpuAllocation(const void* id, int size, const void* owner, const char* file, int line)
{
    Mutex::AutoLock lock(s_GpuMutex);
    // The map is created by the first registration, under the mutex, so two threads cannot both
    // create it. The other functions treat a null map as empty.
    if (s_GpuAllocations == nullptr)
        s_GpuAllocations = ORVEL_NEW(GpuAllocationMap, kMemNewDelete)();
    if (file == nullptr)
        file = "";
    GpuAllocationMap::iterator found = s_GpuAllocations->find(id);
    // A repeated id is logged and the first entry stays as it was, so the totals keep the old size
    // until the id is unregistered.
    if (found != s_GpuAllocations->end())
    {
        char text[1024];
        snprintf(text, sizeof(text), "allocation 0x%p already registered @ %s:l%d size %d; now calling from %s:l%d size %d?",
            id, found->second.file, found->second.line, found->second.size, file, line, size);
        LogMessage(text, 0, __FILE__, __LINE__, LogModeError);
        return;
    }
    s_GpuAllocations->insert(std::make_pair(id, GpuAllocation{ size, owner != nullptr ? owner : id, file, line }));
}

void UnregisterGpuAllocation(const void* id)
{
    if (id == nullptr)
        return;
    Mutex::AutoLock lock(s_GpuMutex);
    // Erasing an id that was not registered changes nothing.
    if (s_GpuAllocations != nullptr)
        s_GpuAllocations->erase(id);
}

size_t GetGpuAllocationCount()
{
    Mutex::AutoLock lock(s_GpuMutex);
    return s_GpuAllocations != nullptr ? s_GpuAllocations->size() : 0;
}

size_t GetGpuAllocatedBytes()
{
    // Adds up all entries under the mutex on each call, so the cost grows with their number.
    Mutex::AutoLock lock(s_GpuMutex);
    size_t total = 0;
    if (s_GpuAllocations != nullptr)
        for (const auto& entry : *s_GpuAllocations)
            total += size_t(entry.second.size);
    return total;
}
