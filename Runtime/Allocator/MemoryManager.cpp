// Provisional implementation: every label from the system heap, until the label allocators land.
#include "Runtime/Allocator/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace MemoryManagerDetail
{
    MemoryManager* g_MemoryManager = nullptr;

    MemoryManager& CreateMemoryManager()
    {
        alignas(MemoryManager) static unsigned char s_Storage[sizeof(MemoryManager)];
        if (g_MemoryManager == nullptr)
            g_MemoryManager = new (s_Storage) MemoryManager();
        return *g_MemoryManager;
    }
}

MemoryManager::MemoryManager()
    : m_TempAllocator(nullptr), m_FallbackAllocator(nullptr), m_Allocators(), m_ThreadStackAllocators(),
      m_NumAllocators(0), m_IsInitializedMainThread(false), m_IsDeactivated(false), m_DeferredFreeList(nullptr),
      m_LabelAllocators(), m_MainThread(0), m_ArenaUsed(0)
{
}

MemoryManager::~MemoryManager() {}

void* MemoryManager::Allocate(size_t size, int alignment, MemLabelId label, int, const char*, int)
{
    if (!IsValidMemLabel(label))
        return nullptr;
    void* p = nullptr;
    if (posix_memalign(&p, RoundUpMemoryAlignment(alignment), size ? size : 1) != 0)
        return nullptr;
    return p;
}

void* MemoryManager::Reallocate(void* p, size_t size, int alignment, MemLabelId label, int options, const char* file, int line)
{
    void* r = Allocate(size, alignment, label, options, file, line);
    if (r && p)
    {
        size_t old = malloc_usable_size(p);
        memcpy(r, p, old < size ? old : size);
        free(p);
    }
    return r;
}

void MemoryManager::Deallocate(void* p, MemLabelId) { free(p); }
void MemoryManager::Deallocate(void* p) { free(p); }
BaseAllocator* MemoryManager::GetAllocator(MemLabelId) { return nullptr; }
BaseAllocator* MemoryManager::FindAllocatorContaining(const void*) { return nullptr; }
size_t MemoryManager::GetPtrSize(const void*) { return 0; }
void MemoryManager::ThreadInitialize() {}
void MemoryManager::ThreadCleanup() {}
void MemoryManager::RegisterThread() {}
void MemoryManager::UnregisterThread() {}
void MemoryManager::ReleaseDeferredFreeList() {}
void MemoryManager::FreePendingBlocksOfCurrentThread() {}
size_t MemoryManager::GetTotalUsedBytes() { return 0; }
size_t MemoryManager::GetUsedBytesOfLabel(MemLabelId) { return 0; }
BaseAllocator* MemoryManager::GetAllocatorAtIndex(int) const { return nullptr; }
BaseAllocator* MemoryManager::GetFallbackAllocator() const { return nullptr; }
bool MemoryManager::IsMainThread() const { return true; }
void MemoryManager::ReportOutOfMemory(size_t, int, MemLabelId, int, const char*) {}
size_t MemoryManager::FormatOutOfMemoryReport(char* buffer, size_t capacity, size_t, int, MemLabelId, int, const char*)
{
    if (capacity) buffer[0] = 0;
    return 0;
}
void MemoryManager::MemoryOverview(std::string&) {}
size_t MemoryManager::FormatMemoryOverview(char* buffer, size_t capacity)
{
    if (capacity) buffer[0] = 0;
    return 0;
}
StackAllocator* MemoryManager::GetCurrentThreadStackAllocator() const { return nullptr; }
void* MemoryManager::AllocateInArena(size_t, size_t) { return nullptr; }

void* NewWithLabel(size_t size, MemLabelId label, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, kDefaultMemoryAlignment, label, kAllocateOptionNone, file, line);
}
void* LabeledMalloc(size_t size, int alignment, MemLabelId label, int options, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
}
void* LabeledCalloc(size_t count, size_t size, int alignment, MemLabelId label, int options, const char* file, int line)
{
    if (size != 0 && count > size_t(-1) / size)
        return nullptr;
    void* p = GetMemoryManager().Allocate(count * size, alignment, label, options, file, line);
    if (p)
        memset(p, 0, count * size);
    return p;
}
void* LabeledRealloc(void* p, size_t size, int alignment, MemLabelId label, int options, const char* file, int line)
{
    return GetMemoryManager().Reallocate(p, size, alignment, label, options, file, line);
}
void LabeledFree(void* p, MemLabelId label) { GetMemoryManager().Deallocate(p, label); }
void RegisterGpuAllocation(const void*, int, const void*, const char*, int) {}
void UnregisterGpuAllocation(const void*) {}
size_t GetGpuAllocationCount() { return 0; }
size_t GetGpuAllocatedBytes() { return 0; }
