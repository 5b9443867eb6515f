#pragma once

// The memory manager: the entry point of every engine allocation, reallocation and free.
//
// Every allocation names a memory label (MemoryLabels.h) and the manager serves each label from
// one allocator:
//
//   before the main thread registers   every label from "ALLOC_FALLBACK" (a locking TLSF heap)
//   while running                      "ALLOC_DEFAULT" for most labels, "IOS new_delete" (the
//                                      system heap) for kMemNewDelete, "ALLOC_GFX" for geometry and
//                                      textures, "ALLOC_GAMEOBJECT" for kMemBaseObject,
//                                      "ALLOC_PROFILER" for the profiler labels, "ALLOC_FALLBACK"
//                                      for kMemStaticString, and "ALLOC_TEMP_THREAD" (the calling
//                                      thread's own stack allocator) for labels 88-176
//   after the main thread unregisters  every label from "ALLOC_FALLBACK" again
//
// Freeing asks the allocators which one owns the pointer, so memory obtained in one state is
// freed correctly in a later one. A pointer that no allocator owns is never handed to the
// system heap: freeing it logs an error and leaves it alone (silently after shutdown).
//
// Global operator new and delete (all forms, including the nothrow and aligned ones) go through
// the manager under kMemNewDelete for the whole process. operator new never returns null: when
// memory runs out it reports and throws std::bad_alloc; the nothrow forms return null.
//
// Temporary memory (labels 89-176) is freed by the thread that allocated it, normally in reverse
// order. After the main thread's shutdown every thread, registered or not, gets new temporary
// memory from "ALLOC_FALLBACK" too; blocks of a thread's stack allocator are still freed there. A thread that frees another thread's temporary block hands it to the owner: a worker
// frees it at its next temporary allocation (or when it unregisters), the main thread at its
// next allocation, reallocation or free through a non-temporary label.
//
// Usage:
//
//   void* p = ORVEL_MALLOC(kMemFile, 256);                 // 16-byte aligned
//   void* q = ORVEL_MALLOC_ALIGNED(kMemTexture, 4096, 64);
//   p = ORVEL_REALLOC(kMemFile, p, 512);
//   ORVEL_FREE(kMemFile, p);
//
//   Foo* foo = ORVEL_NEW(Foo, kMemBaseObject)(arg1, arg2);
//   ORVEL_DELETE(foo, kMemBaseObject);
//
//   std::vector<int, stl_allocator<int, kMemDynamicArray> > values;
//
//   void* scratch = ORVEL_MALLOC(kMemTempAlloc, 1024);      // the thread's stack allocator
//   ...
//   ORVEL_FREE(kMemTempAlloc, scratch);
//
// Threads started with Thread::Run register themselves; any other thread that wants its own
// temporary allocator calls MemoryManager::RegisterThread() and, before it ends,
// MemoryManager::UnregisterThread(). Temporary memory of an unregistered thread comes from the
// default allocator.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Threads/Mutex.h"

class BaseAllocator;
class DynamicHeapAllocator;
struct DeferredFreeList;

// Allocation options, a bit set.
enum AllocateOptions
{
    kAllocateOptionNone = 0,
    // Return null instead of reporting when memory runs out.
    kAllocateOptionReturnNullIfOutOfMemory = 1
};

// The alignment of callers that do not care. Every alignment is rounded up to a power of two of
// at least 16 before it reaches an allocator (1-16 give 16, 17-32 give 32); alignments above
// kMaxMemoryAlignment are refused.
const int kDefaultMemoryAlignment = 16;
const int kMaxMemoryAlignment = 32768;

inline int RoundUpMemoryAlignment(int alignment)
{
    if (alignment <= kDefaultMemoryAlignment)
        return kDefaultMemoryAlignment;
    return int(1u << (32 - __builtin_clz(unsigned(alignment) - 1)));
}

class MemoryManager
{
public:
    enum
    {
        kMaxAllocators = 16,
        kMaxThreadStackAllocators = 128,
        kFallbackPoolSize = 0x100000,    // 1 MB pools of "ALLOC_FALLBACK"
        kThreadStackSize = 0x10000,      // 64 KB stack allocator per registered thread
        kOutOfMemoryReportSize = 30720   // characters of the out-of-memory report
    };

    // A manager of its own (tests build fresh ones). The thread that constructs it is its main
    // thread. Only the fallback allocator serves until that thread calls ThreadInitialize().
    // The process-wide manager is GetMemoryManager().
    MemoryManager();
    // Shuts down when still running, and frees the stack allocators of threads that never
    // unregistered (no thread may use the manager any more).
    ~MemoryManager();

    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    // size bytes at the rounded alignment under label; null when the label is not valid or
    // memory runs out (after the out-of-memory report unless options ask for null).
    void* Allocate(size_t size, int alignment, MemLabelId label, int options = kAllocateOptionNone,
        const char* file = "", int line = 0);
    // Allocate without the inline temporary-label path.
    void* AllocateSlow(size_t size, int alignment, MemLabelId label, int options, const char* file, int line);
    // Resizes p (null p allocates). The old block stays valid when this fails; a block that no
    // allocator owns is not touched and gives null.
    void* Reallocate(void* p, size_t size, int alignment, MemLabelId label,
        int options = kAllocateOptionNone, const char* file = "", int line = 0);
    // Frees p; null is ignored. The label is a hint: the owning allocator is searched when the
    // label's allocator does not own p.
    void Deallocate(void* p, MemLabelId label);
    void DeallocateSlow(void* p, MemLabelId label);
    // Frees p wherever it lives (or queues it for the thread that owns it).
    void Deallocate(void* p);

    // The allocator serving label for the calling thread (null for an invalid label). A temporary
    // label of a thread without a stack allocator answers label 0's allocator.
    BaseAllocator* GetAllocator(MemLabelId label);
    // The allocator owning p, or null. Asks the allocators of the array, then the fallback.
    BaseAllocator* FindAllocatorContaining(const void* p);
    // User size of a block p of any allocator, 0 when no allocator owns it.
    size_t GetPtrSize(const void* p);

    // Registers the calling thread with this manager: on the main thread the first call builds
    // the allocators; every thread gets its own stack allocator for temporary labels.
    void ThreadInitialize();
    // Unregisters the calling thread. On the main thread this shuts the manager down: pending
    // frees are done, the allocators destroyed and every label served by the fallback again.
    void ThreadCleanup();

    // The same for the process-wide manager (called by Thread::ThreadMain and the runtime).
    static void RegisterThread();
    static void UnregisterThread();

    // Frees what is pending for the main thread and drops the list's storage.
    void ReleaseDeferredFreeList();
    // Frees what other threads queued for the calling thread.
    void FreePendingBlocksOfCurrentThread();

    // Sum of the used bytes of the allocators after the temporary one and of every registered
    // thread's stack allocator.
    size_t GetTotalUsedBytes();
    size_t GetUsedBytesOfLabel(MemLabelId label);

    int GetAllocatorCount() const { return m_NumAllocators; }
    BaseAllocator* GetAllocatorAtIndex(int index) const;
    BaseAllocator* GetFallbackAllocator() const;
    bool IsMainThreadInitialized() const { return m_IsInitializedMainThread; }
    bool IsDeactivated() const { return m_IsDeactivated; }
    bool IsMainThread() const;
    // Bytes of the manager's static arena taken so far (the arena is never freed).
    size_t GetArenaBytesUsed() const { return m_ArenaUsed; }

    // Prints the out-of-memory report with the overview of every allocator and logs it as an
    // internal error. Builds the text in static storage: safe while the heap is exhausted.
    void ReportOutOfMemory(size_t size, int alignment, MemLabelId label, int line, const char* file);
    // Writes the report text into buffer (capacity bytes, always terminated); returns its length.
    size_t FormatOutOfMemoryReport(char* buffer, size_t capacity, size_t size, int alignment,
        MemLabelId label, int line, const char* file);
    // Appends "Memory overview" and one line per allocator of the array.
    void MemoryOverview(std::string& text);
    // The same into a fixed buffer (always terminated); returns the length written.
    size_t FormatMemoryOverview(char* buffer, size_t capacity);

    // The calling thread's stack allocator of this manager, when it has one.
    StackAllocator* GetCurrentThreadStackAllocator() const;
    TLSAllocator* GetTempAllocator() const { return m_TempAllocator; }

    // Bump allocation in the manager's arena (never freed); null when it is full.
    void* AllocateInArena(size_t size, size_t alignment);

private:
    template<class T>
    T* NewInArena(const char* name);
    void InitializeMainThreadAllocators();
    void ShutdownMainThread();
    // Empties the calling thread's table entries that name stack.
    void ClearCurrentThreadEntries(StackAllocator* stack);
    bool TryFreeInHeapAllocators(void* p);
    BaseAllocator* FindOwner(const void* p, StackAllocator** otherThreadStack);
    void FreeOrQueue(void* p, MemLabelId label);
    void FreePendingIfMainThread();
    void DrainDeferredFreeList();
    void QueueForMainThread(void* p, MemLabelId label);
    void ReportUnownedPointer(const void* p, const char* action);
    void* OutOfMemory(size_t size, int alignment, MemLabelId label, int options, const char* file, int line);

    enum { kArenaSize = 2048 };

    TLSAllocator* m_TempAllocator;
    DynamicHeapAllocator* m_FallbackAllocator;
    BaseAllocator* m_Allocators[kMaxAllocators];
    StackAllocator* m_ThreadStackAllocators[kMaxThreadStackAllocators];
    int m_NumAllocators;
    bool m_IsInitializedMainThread;
    bool m_IsDeactivated;
    std::atomic<bool> m_HasDeferredFrees;
    DeferredFreeList* m_DeferredFreeList;
    BaseAllocator* m_LabelAllocators[kMemLabelCount];
    // The default-kind allocators, for the per-thread clean-up of their caches.
    BaseAllocator* m_DefaultKindAllocators[4];
    // The temporary allocator's table index and generation; both stay after shutdown, so that the
    // threads' stack allocators of this manager are still found when they unregister.
    int m_TempTableIndex;
    uint32_t m_TempGeneration;
    // The temporary allocator's table index while running, else the table's always-empty entry.
    int m_TempFastIndex;
    StackAllocator* m_MainStackAllocator;
    uintptr_t m_MainThread;
    Mutex m_ThreadSlotsMutex;
    size_t m_ArenaUsed;
    alignas(64) unsigned char m_Arena[kArenaSize];
};

// False in sanitizer builds, which keep the sanitizer's own global operator new and delete.
bool IsGlobalNewDeleteRouted();

// The process-wide manager, built on the first call (from static storage, without the heap).
MemoryManager& GetMemoryManager();

namespace MemoryManagerDetail
{
    extern MemoryManager* gMemoryManager;
    MemoryManager& CreateMemoryManager();
}

inline MemoryManager& GetMemoryManager()
{
    MemoryManager* manager = MemoryManagerDetail::gMemoryManager;
    if (__builtin_expect(manager != nullptr, 1))
        return *manager;
    return MemoryManagerDetail::CreateMemoryManager();
}

// The inline paths: a bump in the calling thread's stack allocator for temporary labels, a direct
// call of the label's allocator for the others; the rest (pending frees, searches, reports) is
// out of line.
inline void* MemoryManager::Allocate(size_t size, int alignment, MemLabelId label, int options, const char* file, int line)
{
    if (unsigned(label) < unsigned(kMemLabelCount) && alignment <= kMaxMemoryAlignment)
    {
        const int rounded = RoundUpMemoryAlignment(alignment);
        if (IsTempLabel(label))
        {
            if (StackAllocator* stack = TLSAllocatorDetail::GetEntryAllocator(m_TempFastIndex, m_TempGeneration))
            {
                if (void* p = stack->TryAllocateInBlock(size, rounded))
                    return p;
            }
        }
        else if (!m_HasDeferredFrees.load(std::memory_order_relaxed))
        {
            if (void* p = m_LabelAllocators[label]->Allocate(size, rounded))
                return p;
            return OutOfMemory(size, rounded, label, options, file, line);
        }
    }
    return AllocateSlow(size, alignment, label, options, file, line);
}

inline void MemoryManager::Deallocate(void* p, MemLabelId label)
{
    if (IsTempLabel(label))
    {
        StackAllocator* stack = TLSAllocatorDetail::GetEntryAllocator(m_TempFastIndex, m_TempGeneration);
        if (stack != nullptr && stack->TryFreeInBlock(p))
            return;
    }
    else if (unsigned(label) < unsigned(kMemLabelCount) && !m_HasDeferredFrees.load(std::memory_order_relaxed))
    {
        if (m_LabelAllocators[label]->TryDeallocate(p))
            return;
    }
    DeallocateSlow(p, label);
}

// Convenience entry points, all through the process-wide manager.
inline void* NewWithLabel(size_t size, MemLabelId label, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, kDefaultMemoryAlignment, label, kAllocateOptionNone, file, line);
}

inline void* LabeledMalloc(size_t size, int alignment, MemLabelId label, int options, const char* file, int line)
{
    if (IsTempLabel(label) && alignment <= kMaxMemoryAlignment)
    {
        if (StackAllocator* stack = TLSAllocatorDetail::GetProcessStackAllocator())
        {
            if (void* p = stack->TryAllocateInBlock(size, RoundUpMemoryAlignment(alignment)))
                return p;
        }
    }
    return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
}

// count * size bytes, zero-filled (null, as Allocate, when the product overflows).
void* LabeledCalloc(size_t count, size_t size, int alignment, MemLabelId label, int options,
    const char* file, int line);

inline void* LabeledRealloc(void* p, size_t size, int alignment, MemLabelId label, int options,
    const char* file, int line)
{
    return GetMemoryManager().Reallocate(p, size, alignment, label, options, file, line);
}

inline void LabeledFree(void* p, MemLabelId label)
{
    if (IsTempLabel(label))
    {
        StackAllocator* stack = TLSAllocatorDetail::GetProcessStackAllocator();
        if (stack != nullptr && stack->TryFreeInBlock(p))
            return;
    }
    GetMemoryManager().Deallocate(p, label);
}

// The external (graphics) allocation record: id is a pointer-sized key (a buffer name, say),
// owner defaults to id. Registering an id twice logs a warning and keeps the first record.
void RegisterGpuAllocation(const void* id, int size, const void* owner, const char* file, int line);
void UnregisterGpuAllocation(const void* id);
// Number of records and their summed size (for diagnostics and tests).
size_t GetGpuAllocationCount();
size_t GetGpuAllocatedBytes();

// ---------------------------------------------------------------------------------------------
// Allocation macros. Memory of ORVEL_MALLOC* is freed with ORVEL_FREE under the same label.

#define ORVEL_MALLOC(label, size) \
    LabeledMalloc((size), kDefaultMemoryAlignment, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define ORVEL_MALLOC_NULL(label, size) \
    LabeledMalloc((size), kDefaultMemoryAlignment, (label), kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)
#define ORVEL_MALLOC_ALIGNED(label, size, align) \
    LabeledMalloc((size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define ORVEL_MALLOC_ALIGNED_NULL(label, size, align) \
    LabeledMalloc((size), (align), (label), kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)
#define ORVEL_CALLOC(label, count, size) \
    LabeledCalloc((count), (size), kDefaultMemoryAlignment, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define ORVEL_REALLOC(label, ptr, size) \
    LabeledRealloc((ptr), (size), kDefaultMemoryAlignment, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define ORVEL_REALLOC_ALIGNED(label, ptr, size, align) \
    LabeledRealloc((ptr), (size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define ORVEL_FREE(label, ptr) LabeledFree((ptr), (label))

// Objects under a label: ORVEL_NEW(Type, label)(constructor arguments) and
// ORVEL_DELETE(pointer, label), which runs the destructor (of the most derived class when the
// type is polymorphic) and frees the memory; null is ignored.
struct MemLabelPlacement
{
    MemLabelId label;
    int alignment;
    const char* file;
    int line;
};

inline void* operator new(size_t size, const MemLabelPlacement& where)
{
    void* p = LabeledMalloc(size, where.alignment, where.label, kAllocateOptionNone, where.file, where.line);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

// Called only when the constructor throws.
inline void operator delete(void* p, const MemLabelPlacement& where) noexcept
{
    LabeledFree(p, where.label);
}

#define ORVEL_NEW(type, label) new (MemLabelPlacement{ (label), kDefaultMemoryAlignment, __FILE__, __LINE__ }) type
#define ORVEL_NEW_ALIGNED(type, label, align) new (MemLabelPlacement{ (label), (align), __FILE__, __LINE__ }) type
#define ORVEL_DELETE(ptr, label) DeleteWithLabel((ptr), (label))

template<class T>
inline void DeleteWithLabel(T* p, MemLabelId label)
{
    if (p == nullptr)
        return;
    void* memory;
    if constexpr (std::is_polymorphic_v<T>)
        memory = dynamic_cast<void*>(const_cast<std::remove_cv_t<T>*>(p));
    else
        memory = const_cast<std::remove_cv_t<T>*>(p);
    p->~T();
    LabeledFree(memory, label);
}

// ---------------------------------------------------------------------------------------------
// Standard-library allocator carrying a label, so containers allocate under it:
//   std::vector<Foo, stl_allocator<Foo, kMemRenderer> >
// Like operator new, it reports and throws std::bad_alloc when memory runs out.

template<class T, MemLabelId Label = kMemSTL, int Alignment = kDefaultMemoryAlignment>
class stl_allocator
{
public:
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    typedef std::true_type is_always_equal;
    typedef std::true_type propagate_on_container_move_assignment;

    template<class U>
    struct rebind { typedef stl_allocator<U, Label, Alignment> other; };

    static constexpr MemLabelId label = Label;

    stl_allocator() noexcept {}
    template<class U>
    stl_allocator(const stl_allocator<U, Label, Alignment>&) noexcept {}

    T* allocate(size_t count)
    {
        if (count > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        const int alignment = alignof(T) > size_t(Alignment) ? int(alignof(T)) : Alignment;
        void* p = LabeledMalloc(count * sizeof(T), alignment, Label, kAllocateOptionNone, "STL", 0);
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }

    void deallocate(T* p, size_t) noexcept { LabeledFree(p, Label); }

    size_t max_size() const noexcept { return size_t(-1) / sizeof(T); }

    template<class U>
    bool operator==(const stl_allocator<U, Label, Alignment>&) const noexcept { return true; }
    template<class U>
    bool operator!=(const stl_allocator<U, Label, Alignment>&) const noexcept { return false; }
};
