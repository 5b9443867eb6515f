/*
 * Routes each request through a table from label to allocator, and finds the owner of a block by
 * search when the label does not lead to it. The first use builds the manager in static storage
 * with a fallback allocator behind every label; the main thread's ThreadInitialize then creates
 * the other allocators and fills the table. Each registered thread gets a stack for temporary
 * labels. A stack block freed by another thread is queued for its owner, under a mutex.
 * ShutdownMainThread points all labels back at the fallback, which serves until the manager is
 * destroyed.
 */
#include "Runtime/Allocator/MemoryManager.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <sched.h>

#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/OrvelDefaultAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Utilities/LogAssert.h"

namespace NewDeleteRouting
{
    // Defined beside the global operators; referencing it keeps them in every program that
    // uses the memory manager.
    extern const bool kGlobalNewDeleteRouted;
}

// The type of four allocators here: default, game object, graphics and profiler. ThreadCleanup
// casts back to it to release the thread's caches.
typedef OrvelDefaultAllocator<LowLevelAllocator> DefaultAllocator;

// Blocks of the main thread's stack allocator freed by other threads wait here for the main
// thread's next allocation, reallocation or free through a non-temporary label.
struct DeferredFreeList
{
    // One free that the main thread still has to carry out.
    struct Entry
    {
        void* pointer;
        // The label the block was freed with. The drain tries this label's allocator first and
        // searches for the owner if that fails, so a wrong label costs time but not the free.
        MemLabelId label;
    };

    // Guards the three fields below, and m_HasDeferredFrees is changed while it is held. It may be
    // taken while m_ThreadSlotsMutex is held, so never take that one while holding this.
    Mutex mutex;
    // Taken straight from LowLevelAllocator and not through a label, so growing the list does not
    // enter the manager again in the middle of a free.
    Entry* entries = nullptr;
    size_t count = 0;
    size_t capacity = 0;
};

namespace
{
    // The thread's identity as an integer, so it can be kept in a plain member; IsMainThread
    // converts it back before comparing.
    inline uintptr_t CurrentThreadTag()
    {
        return uintptr_t(pthread_self());
    }

    // Text of the out-of-memory report: static, so reporting needs no memory.
    constinit Mutex s_ReportMutex;
    // Shared by all threads and written only while s_ReportMutex is held.
    char s_ReportText[MemoryManager::kOutOfMemoryReportSize];
    // Set while this thread writes a report. It is per thread, so another thread that runs out of
    // memory meanwhile waits for its turn and does not lose its report.
    constinit thread_local bool t_InsideReport = false;

    // Both the longest single piece AppendFormat can add and the size of MemoryOverview's buffer.
    // Each is a local array, so a caller needs this much stack to spare.
    const size_t kReportPieceSize = 10240;

    // Appends printf-style text to buffer[length..capacity), keeping it terminated.
    size_t AppendFormat(char* buffer, size_t capacity, size_t length, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    size_t AppendFormat(char* buffer, size_t capacity, size_t length, const char* format, ...)
    {
        // No room for even one character besides the terminator: the text stays as it is. Callers
        // can therefore go on appending without checking for a full buffer.
        if (length + 1 >= capacity)
            return length;
        char piece[kReportPieceSize];
        va_list args;
        va_start(args, format);
        int written = vsnprintf(piece, sizeof(piece), format, args);
        va_end(args);
        if (written < 0)
            return length;
        // vsnprintf returns the length the text would have had, which can exceed what was written.
        // The copy is limited to the 10239 characters really in the piece.
        size_t n = size_t(written) < sizeof(piece) ? size_t(written) : sizeof(piece) - 1;
        // Keeps one byte for the terminator. With capacity 100 and length 95 at most 4 characters
        // fit, and the zero goes to index 99.
        if (n > capacity - 1 - length)
            n = capacity - 1 - length;
        memcpy(buffer + length, piece, n);
        buffer[length + n] = 0;
        return length + n;
    }
}

namespace MemoryManagerDetail
{
    // Stays null until the manager is fully built. Members compare it with this, so that only the
    // process-wide manager touches the process-wide stack entry and generation.
    constinit MemoryManager* gMemoryManager = nullptr;

    // The process-wide manager lives here: zero-filled static storage, constant-initialised, so
    // it is usable from the first static initialiser on.
    alignas(64) constinit unsigned char s_ManagerStorage[sizeof(MemoryManager)] = {};
    constinit std::atomic<int> s_ManagerState(0);   // 0 none, 1 being built, 2 built

    // The thread that moves the state from 0 to 1 builds the manager; others arriving meanwhile
    // wait for state 2. The constructor must not lead back here on the same thread, since that
    // thread would then wait for itself.
    MemoryManager& CreateMemoryManager()
    {
        int expected = 0;
        if (s_ManagerState.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
        {
            MemoryManager* manager = new (s_ManagerStorage) MemoryManager();
            (void)NewDeleteRouting::kGlobalNewDeleteRouted;
            // Set before the state becomes 2. The release store below and the acquire load in the
            // waiting loop make sure that a waiting thread sees this pointer and the finished
            // object behind it.
            gMemoryManager = manager;
            s_ManagerState.store(2, std::memory_order_release);
            return *manager;
        }
        while (s_ManagerState.load(std::memory_order_acquire) != 2)
            sched_yield();
        return *gMemoryManager;
    }
}

// ---------------------------------------------------------------------------------------------
// Construction and the arena

MemoryManager::MemoryManager()
    : m_TempAllocator(nullptr), m_FallbackAllocator(nullptr), m_Allocators(), m_ThreadStackAllocators(),
      m_NumAllocators(0), m_IsInitializedMainThread(false), m_IsDeactivated(false), m_HasDeferredFrees(false),
      m_DeferredFreeList(nullptr), m_LabelAllocators(), m_DefaultKindAllocators(), m_TempTableIndex(-1), m_TempGeneration(0), m_TempFastIndex(TLSAllocatorDetail::kMaxThreadAllocators),
      m_MainStackAllocator(nullptr), m_MainThread(CurrentThreadTag()), m_ArenaUsed(0)
{
    // The fallback comes first and fills the whole table, so every valid label can be served
    // before the main thread has registered. It lives in the arena because there is no other
    // allocator to take it from yet.
    void* place = AllocateInArena(sizeof(DynamicHeapAllocator), alignof(DynamicHeapAllocator));
    m_FallbackAllocator = new (place) DynamicHeapAllocator(kFallbackPoolSize, 0, true, "ALLOC_FALLBACK");
    for (BaseAllocator*& entry : m_LabelAllocators)
        entry = m_FallbackAllocator;
}

// Shuts down first if nobody has done so, then deletes the leftover stacks. The fallback goes last
// because after shutdown every label points to it. It is destroyed by hand, as its storage is part
// of this object.
MemoryManager::~MemoryManager()
{
    if (m_IsInitializedMainThread && !m_IsDeactivated)
        ShutdownMainThread();
    // Stack allocators of threads that never unregistered go with the manager they belong to.
    for (StackAllocator*& slot : m_ThreadStackAllocators)
    {
        delete slot;
        slot = nullptr;
    }
    m_FallbackAllocator->~DynamicHeapAllocator();
}

// Hands out the arena from front to back and takes nothing back. The alignment must be a power of
// two and applies to the offset, so the address is only as well aligned as m_Arena itself. With
// 100 bytes used, a request for 40 at alignment 64 starts at 128 and leaves 168 used. A request
// that does not fit returns null and changes nothing.
void* MemoryManager::AllocateInArena(size_t size, size_t alignment)
{
    const size_t start = (m_ArenaUsed + alignment - 1) & ~(alignment - 1);
    if (start + size > sizeof(m_Arena))
        return nullptr;
    m_ArenaUsed = start + size;
    return m_Arena + start;
}

template<class T>
T* MemoryManager::NewInArena(const char* name)
{
    void* place = AllocateInArena(sizeof(T), alignof(T));
    if (place == nullptr)
    {
        // The arena holds the manager's seven allocators with room to spare; running out is a
        // build fault, not a run-time condition.
        PrintConsole("Memory manager arena too small for %s\n", name);
        abort();
    }
    return new (place) T(name);
}

// This allocator's constructor takes no name, so the general template cannot build it; here the
// name serves only the error message.
template<>
IphoneNewLabelAllocator* MemoryManager::NewInArena<IphoneNewLabelAllocator>(const char* name)
{
    void* place = AllocateInArena(sizeof(IphoneNewLabelAllocator), alignof(IphoneNewLabelAllocator));
    if (place == nullptr)
    {
        PrintConsole("Memory manager arena too small for %s\n", name);
        abort();
    }
    return new (place) IphoneNewLabelAllocator();
}

// Runs once, on the main thread, from ThreadInitialize. The order in which allocators enter
// m_Allocators is the order of the owner searches and of the memory overview.
void MemoryManager::InitializeMainThreadAllocators()
{
    m_TempAllocator = NewInArena<TLSAllocator>("ALLOC_TEMP_THREAD");
    m_TempTableIndex = m_TempAllocator->GetTableIndex();
    m_TempGeneration = m_TempAllocator->GetGeneration();
    // When the table of thread allocators has no slot left, m_TempFastIndex keeps the value the
    // constructor gave it. ThreadInitialize then creates no stacks, and temporary labels are
    // served by the default allocator.
    if (m_TempTableIndex < TLSAllocatorDetail::kMaxThreadAllocators)
        m_TempFastIndex = m_TempTableIndex;
    if (this == MemoryManagerDetail::gMemoryManager)
        TLSAllocatorDetail::gProcessTempGeneration.store(m_TempGeneration, std::memory_order_relaxed);
    // Must stay at index 0: GetTotalUsedBytes starts at 1 to leave it out, since it adds up the
    // threads' stacks separately.
    m_Allocators[m_NumAllocators++] = m_TempAllocator;

    DefaultAllocator* defaultAllocator = NewInArena<DefaultAllocator>("ALLOC_DEFAULT");
    m_Allocators[m_NumAllocators++] = defaultAllocator;
    // First the general rule for the whole table: 0 to 87 default, 88 to 176 temporary. The
    // assignments that follow replace single entries and would be lost if they came before this
    // loop.
    for (int label = 0; label < kMemLabelCount; ++label)
        m_LabelAllocators[label] = label < kMemNamedLabelCount ? static_cast<BaseAllocator*>(defaultAllocator) : m_TempAllocator;
    m_LabelAllocators[kMemStaticString] = m_FallbackAllocator;

    IphoneNewLabelAllocator* newDelete = NewInArena<IphoneNewLabelAllocator>("IOS new_delete");
    m_Allocators[m_NumAllocators++] = newDelete;
    m_LabelAllocators[kMemNewDelete] = newDelete;

    DefaultAllocator* gameObject = NewInArena<DefaultAllocator>("ALLOC_GAMEOBJECT");
    DefaultAllocator* gfx = NewInArena<DefaultAllocator>("ALLOC_GFX");
    DefaultAllocator* profiler = NewInArena<DefaultAllocator>("ALLOC_PROFILER");
    m_Allocators[m_NumAllocators++] = gameObject;
    m_Allocators[m_NumAllocators++] = gfx;
    m_Allocators[m_NumAllocators++] = profiler;
    for (MemLabelId label : { kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry,
                              kMemBatchedGeometry, kMemTexture })
        m_LabelAllocators[label] = gfx;
    m_LabelAllocators[kMemBaseObject] = gameObject;
    for (MemLabelId label : { kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString })
        m_LabelAllocators[label] = profiler;

    // Only allocators of type DefaultAllocator may be listed here, because ThreadCleanup casts
    // each entry to that type without a check.
    m_DefaultKindAllocators[0] = defaultAllocator;
    m_DefaultKindAllocators[1] = gameObject;
    m_DefaultKindAllocators[2] = gfx;
    m_DefaultKindAllocators[3] = profiler;

    void* place = AllocateInArena(sizeof(DeferredFreeList), alignof(DeferredFreeList));
    if (place == nullptr)
    {
        PrintConsole("Memory manager arena too small for the deferred-free list\n");
        abort();
    }
    m_DeferredFreeList = new (place) DeferredFreeList();
    // Set last, once every pointer that later calls rely on is in place.
    m_IsInitializedMainThread = true;
}

// ---------------------------------------------------------------------------------------------
// Threads

bool MemoryManager::IsMainThread() const
{
    // The main thread is the one that constructed the manager, since m_MainThread is taken in the
    // constructor.
    return pthread_equal(pthread_t(m_MainThread), pthread_self()) != 0;
}

// Null for a thread without a stack, and for all threads while the index is still -1 or lies past
// the table. Shutdown leaves the index alone, so a thread that is still registered can find its
// stack and free blocks in it afterwards.
StackAllocator* MemoryManager::GetCurrentThreadStackAllocator() const
{
    if (m_TempTableIndex < 0 || m_TempTableIndex >= TLSAllocatorDetail::kMaxThreadAllocators)
        return nullptr;
    return TLSAllocatorDetail::GetEntryAllocator(m_TempTableIndex, m_TempGeneration);
}

// Has to run on the thread being registered, because the stack is reached through thread-local
// entries. Repeating it is harmless: a thread that already has its stack returns early.
void MemoryManager::ThreadInitialize()
{
    if (m_IsDeactivated)
        return;
    if (!m_IsInitializedMainThread)
    {
        if (!IsMainThread())
            return;   // nothing but the fallback allocator exists yet
        InitializeMainThreadAllocators();
    }
    if (m_TempAllocator->IsReady() || m_TempTableIndex >= TLSAllocatorDetail::kMaxThreadAllocators)
        return;

    // On failure the thread simply has no stack, and its temporary requests go to the default
    // allocator.
    StackAllocator* stack = new (std::nothrow) StackAllocator(kThreadStackSize, "ALLOC_TEMP_THREAD", this);
    if (stack == nullptr)
        return;
    m_TempAllocator->SetThreadAllocator(stack);
    if (this == MemoryManagerDetail::gMemoryManager)
        TLSAllocatorDetail::t_ProcessStackAllocator = TLSAllocatorDetail::ThreadAllocatorEntry{ stack, m_TempGeneration };
    // Remembered because blocks of this stack freed by other threads take another way: they go to
    // the deferred list and not to the stack's own queue.
    if (IsMainThread())
        m_MainStackAllocator = stack;

    // Other threads walk the slots to find the owner of a block, so a slot changes only under this
    // mutex.
    Mutex::AutoLock lock(m_ThreadSlotsMutex);
    for (StackAllocator*& slot : m_ThreadStackAllocators)
    {
        if (slot == nullptr)
        {
            slot = stack;
            break;
        }
    }
}

// On the main thread this shuts down the whole manager, and a second call does nothing. On any
// other thread it removes that thread's stack, including whatever blocks are still in it, and
// releases the thread's caches in the default-kind allocators.
void MemoryManager::ThreadCleanup()
{
    if (IsMainThread())
    {
        if (m_IsInitializedMainThread && !m_IsDeactivated)
            ShutdownMainThread();
        return;
    }
    StackAllocator* stack = GetCurrentThreadStackAllocator();
    if (stack != nullptr)
    {
        {
            // Out of the slots first, so no thread queues a free for it any more.
            Mutex::AutoLock lock(m_ThreadSlotsMutex);
            for (StackAllocator*& slot : m_ThreadStackAllocators)
                if (slot == stack)
                    slot = nullptr;
        }
        // Before the delete, so that no thread-local entry is left pointing to a destroyed stack.
        ClearCurrentThreadEntries(stack);
        delete stack;
    }
    if (!m_IsDeactivated)
    {
        for (BaseAllocator* allocator : m_DefaultKindAllocators)
            if (allocator != nullptr)
                static_cast<DefaultAllocator*>(allocator)->ReleaseCurrentThreadCache();
    }
}

// A stack can be recorded in two thread-local places. Each is cleared only if it holds this very
// stack, so an entry set by another manager on the same thread survives. The table index is in
// range whenever the first test succeeds, because the lookup returns null otherwise and callers
// pass a real stack.
void MemoryManager::ClearCurrentThreadEntries(StackAllocator* stack)
{
    if (GetCurrentThreadStackAllocator() == stack)
        TLSAllocatorDetail::t_ThreadAllocators[m_TempTableIndex] = TLSAllocatorDetail::ThreadAllocatorEntry{};
    if (TLSAllocatorDetail::t_ProcessStackAllocator.allocator == stack)
        TLSAllocatorDetail::t_ProcessStackAllocator = TLSAllocatorDetail::ThreadAllocatorEntry{};
}

void MemoryManager::RegisterThread()
{
    GetMemoryManager().ThreadInitialize();
}

void MemoryManager::UnregisterThread()
{
    GetMemoryManager().ThreadCleanup();
}

void MemoryManager::ShutdownMainThread()
{
    // Needs the main stack and the label table intact: the queued blocks lie in that stack and are
    // freed through their labels.
    ReleaseDeferredFreeList();

    if (m_MainStackAllocator != nullptr)
    {
        {
            Mutex::AutoLock lock(m_ThreadSlotsMutex);
            for (StackAllocator*& slot : m_ThreadStackAllocators)
                if (slot == m_MainStackAllocator)
                    slot = nullptr;
        }
        ClearCurrentThreadEntries(m_MainStackAllocator);
        delete m_MainStackAllocator;
        m_MainStackAllocator = nullptr;
    }

    // From here on the fallback allocator serves every label, also to the threads still
    // registered: their entries stay for freeing, but no inline path takes new memory there.
    m_TempFastIndex = TLSAllocatorDetail::kMaxThreadAllocators;
    if (this == MemoryManagerDetail::gMemoryManager)
        TLSAllocatorDetail::gProcessTempGeneration.store(0, std::memory_order_relaxed);
    // The table is redirected before the allocators are destroyed, so no label ever points to a
    // destroyed one.
    for (BaseAllocator*& entry : m_LabelAllocators)
        entry = m_FallbackAllocator;
    m_IsDeactivated = true;

    // The allocators' memory stays in the arena; their live blocks stay valid and are ignored
    // when freed.
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        // The objects were built in the arena, so only their destructors run; delete would try to
        // free memory that was never allocated on its own.
        m_Allocators[i]->~BaseAllocator();
        m_Allocators[i] = nullptr;
    }
    // With a count of zero the owner searches skip the destroyed allocators and look only in the
    // fallback and the stacks.
    m_NumAllocators = 0;
    m_TempAllocator = nullptr;
    for (BaseAllocator*& allocator : m_DefaultKindAllocators)
        allocator = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Allocation

BaseAllocator* MemoryManager::GetAllocator(MemLabelId label)
{
    // The unsigned comparison covers both ends: label -1 becomes 4294967295 and is refused just
    // like 177.
    if (unsigned(label) >= unsigned(kMemLabelCount))
        return nullptr;
    BaseAllocator* allocator = m_LabelAllocators[label];
    // A temporary label on a thread without a stack is answered with the default allocator, the
    // same choice AllocateSlow makes.
    if (allocator == m_TempAllocator && !m_TempAllocator->IsReady())
        return m_LabelAllocators[kMemDefault];
    return allocator;
}

BaseAllocator* MemoryManager::GetAllocatorAtIndex(int index) const
{
    // The fallback is not part of this list and has its own getter.
    return index >= 0 && index < m_NumAllocators ? m_Allocators[index] : nullptr;
}

BaseAllocator* MemoryManager::GetFallbackAllocator() const
{
    return m_FallbackAllocator;
}

void* MemoryManager::OutOfMemory(size_t size, int alignment, MemLabelId label, int options, const char* file, int line)
{
    // The option silences the report only; the caller gets null either way.
    if ((options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        ReportOutOfMemory(size, alignment, label, line, file);
    return nullptr;
}

void* MemoryManager::AllocateSlow(size_t size, int alignment, MemLabelId label, int options, const char* file, int line)
{
    // A bad label or too large an alignment is the caller's mistake and not a lack of memory, so
    // it returns null without a report.
    if (unsigned(label) >= unsigned(kMemLabelCount) || alignment > kMaxMemoryAlignment)
        return nullptr;
    alignment = RoundUpMemoryAlignment(alignment);
    BaseAllocator* allocator = m_LabelAllocators[label];

    if (allocator == m_TempAllocator)
    {
        if (StackAllocator* stack = m_TempAllocator->GetThreadAllocator())
        {
            // A null from the stack counts as out of memory; it is not tried again on the heap.
            void* p = stack->Allocate(size, alignment);
            return __builtin_expect(p != nullptr, 1) ? p : OutOfMemory(size, alignment, label, options, file, line);
        }
        // The block now lives in a heap allocator although its label is temporary. When it is
        // freed, DeallocateSlow finds no stack holding it and FreeOrQueue finds it by searching
        // the heaps.
        allocator = m_LabelAllocators[kMemDefault];
    }

    // The flag is only a hint and the list's mutex protects the data, so a relaxed load is enough:
    // a value seen late delays the frees to a later call. Threads other than the main one do
    // nothing here.
    if (__builtin_expect(m_HasDeferredFrees.load(std::memory_order_relaxed), 0))
        FreePendingIfMainThread();

    void* p = allocator->Allocate(size, alignment);
    return __builtin_expect(p != nullptr, 1) ? p : OutOfMemory(size, alignment, label, options, file, line);
}

void MemoryManager::DeallocateSlow(void* p, MemLabelId label)
{
    if (p == nullptr)
        return;
    // The label is a shortcut to the likely owner. If it is invalid, or its allocator does not
    // know the block, the search at the end takes over.
    if (unsigned(label) < unsigned(kMemLabelCount))
    {
        BaseAllocator* allocator = m_LabelAllocators[label];
        if (allocator == m_TempAllocator)
        {
            StackAllocator* stack = m_TempAllocator->GetThreadAllocator();
            if (stack != nullptr && stack->Contains(p))
            {
                stack->Deallocate(p);
                return;
            }
        }
        else
        {
            if (__builtin_expect(m_HasDeferredFrees.load(std::memory_order_relaxed), 0))
                FreePendingIfMainThread();
            if (allocator->TryDeallocate(p))
                return;
        }
    }
    FreeOrQueue(p, label);
}

void MemoryManager::Deallocate(void* p)
{
    // Without a label the owner has to be searched for. kMemDefault merely goes along in case the
    // block is queued for the main thread.
    if (p != nullptr)
        FreeOrQueue(p, kMemDefault);
}

void* MemoryManager::Reallocate(void* p, size_t size, int alignment, MemLabelId label, int options, const char* file, int line)
{
    BaseAllocator* allocator = GetAllocator(label);
    if (allocator == nullptr || alignment > kMaxMemoryAlignment)
        return nullptr;
    if (allocator != m_TempAllocator && m_HasDeferredFrees.load(std::memory_order_relaxed))
        FreePendingIfMainThread();
    alignment = RoundUpMemoryAlignment(alignment);

    // A null pointer is a plain allocation. Otherwise the allocator may resize the block only if
    // it owns it.
    if (p == nullptr || allocator->Contains(p))
    {
        void* r = allocator->Reallocate(p, size, alignment);
        return r != nullptr ? r : OutOfMemory(size, alignment, label, options, file, line);
    }

    // The block belongs to another allocator: move it.
    StackAllocator* otherThreadStack = nullptr;
    BaseAllocator* owner = FindOwner(p, &otherThreadStack);
    if (owner == nullptr)
    {
        ReportUnownedPointer(p, "Reallocating");
        return nullptr;
    }
    // Read before anything is allocated or freed, while the block is certain to exist.
    const size_t oldSize = owner->GetPtrSize(p);
    void* r = Allocate(size, alignment, label, options, file, line);
    // The old block is untouched at this point, so after a failure the caller still owns it.
    if (r == nullptr)
        return nullptr;
    // Copies the smaller of the two sizes: 40 bytes when going from 100 to 40, and also 40 when
    // going from 40 to 100, where the remaining 60 are left unset.
    memcpy(r, p, oldSize < size ? oldSize : size);
    // The old block may lie in another thread's stack, which this thread must not change;
    // FreeOrQueue hands it over in that case.
    FreeOrQueue(p, label);
    return r;
}

// ---------------------------------------------------------------------------------------------
// Freeing by search

bool MemoryManager::TryFreeInHeapAllocators(void* p)
{
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        // The temporary allocator is skipped because the callers deal with stacks themselves.
        if (allocator != m_TempAllocator && allocator->TryDeallocate(p))
            return true;
    }
    return m_FallbackAllocator->TryDeallocate(p);
}

// Unlike the freeing search, this one includes the temporary allocator when the calling thread has
// a stack. The fallback is asked last, as it is not in the list.
BaseAllocator* MemoryManager::FindAllocatorContaining(const void* p)
{
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        if (allocator->IsReady() && allocator->Contains(p))
            return allocator;
    }
    return m_FallbackAllocator->Contains(p) ? m_FallbackAllocator : nullptr;
}

// Looks in the allocators, then in the calling thread's own stack, then in those of other threads.
// otherThreadStack is set only in the last case. The lock ends with this function, so a stack
// returned that way is valid only as long as its thread stays registered.
BaseAllocator* MemoryManager::FindOwner(const void* p, StackAllocator** otherThreadStack)
{
    *otherThreadStack = nullptr;
    if (BaseAllocator* allocator = FindAllocatorContaining(p))
        return allocator;
    // The calling thread's own stack, which after shutdown is no longer behind any label.
    StackAllocator* own = GetCurrentThreadStackAllocator();
    if (own != nullptr && own->Contains(p))
        return own;
    Mutex::AutoLock lock(m_ThreadSlotsMutex);
    for (StackAllocator* stack : m_ThreadStackAllocators)
    {
        if (stack != nullptr && stack != own && stack->ContainsFromAnyThread(p))
        {
            *otherThreadStack = stack;
            return stack;
        }
    }
    return nullptr;
}

size_t MemoryManager::GetPtrSize(const void* p)
{
    StackAllocator* otherThreadStack;
    BaseAllocator* owner = FindOwner(p, &otherThreadStack);
    // 0 means that no allocator owns the pointer.
    return owner != nullptr ? owner->GetPtrSize(p) : 0;
}

// Frees a block whatever label it came with. The order matters: the own stack can be changed at
// once, the heaps can be used from any thread, and only what remains needs the lock. After
// shutdown, blocks of the destroyed allocators end up here without an owner and are dropped
// without a message.
void MemoryManager::FreeOrQueue(void* p, MemLabelId label)
{
    // The calling thread's own temporary block under another label.
    StackAllocator* own = GetCurrentThreadStackAllocator();
    if (own != nullptr && own->Contains(p))
    {
        own->Deallocate(p);
        return;
    }
    // The heap allocators are thread-safe: any thread frees their blocks directly.
    if (TryFreeInHeapAllocators(p))
        return;
    // Another thread's temporary block goes to its owner.
    {
        // Held until the block is queued. ThreadCleanup takes a stack out of its slot under the
        // same mutex before deleting it, so the stack found here cannot vanish in between.
        Mutex::AutoLock lock(m_ThreadSlotsMutex);
        for (StackAllocator* stack : m_ThreadStackAllocators)
        {
            if (stack == nullptr || stack == own || !stack->ContainsFromAnyThread(p))
                continue;
            if (stack == m_MainStackAllocator)
                QueueForMainThread(p, label);
            else
                stack->QueueFree(p);
            return;
        }
    }
    // Nobody owns it: never hand it to the system heap.
    if (!m_IsDeactivated)
        ReportUnownedPointer(p, "Freeing");
}

void MemoryManager::ReportUnownedPointer(const void* p, const char* action)
{
    // A local buffer, so putting the message together allocates nothing; a longer text would be
    // cut off.
    char text[160];
    snprintf(text, sizeof(text), "%s a pointer that no allocator owns (%p); it is left alone", action, p);
    LogMessage(text, 0, __FILE__, __LINE__, LogModeError);
}

// Runs on the freeing thread, with m_ThreadSlotsMutex held by FreeOrQueue.
void MemoryManager::QueueForMainThread(void* p, MemLabelId label)
{
    DeferredFreeList* list = m_DeferredFreeList;
    if (list == nullptr)
        return;
    Mutex::AutoLock lock(list->mutex);
    if (list->count == list->capacity)
    {
        // Room for 64 entries at first, then 128, 256 and so on.
        const size_t capacity = list->capacity != 0 ? list->capacity * 2 : 64;
        void* grown = LowLevelAllocator::Realloc(list->entries, capacity * sizeof(DeferredFreeList::Entry));
        if (grown == nullptr)
            return;   // out of memory: the block stays allocated
        list->entries = static_cast<DeferredFreeList::Entry*>(grown);
        list->capacity = capacity;
    }
    list->entries[list->count++] = DeferredFreeList::Entry{ p, label };
    // Set while the mutex is held. The drain clears the flag under the same mutex and only when
    // the list is empty, so it cannot wipe out the notice of an entry that was just added.
    m_HasDeferredFrees.store(true, std::memory_order_release);
}

void MemoryManager::FreePendingIfMainThread()
{
    if (IsMainThread())
        DrainDeferredFreeList();
}

// Main thread only, since it frees blocks in that thread's stack. It takes the newest entry first
// and goes on until the list is empty, including entries queued while it runs.
void MemoryManager::DrainDeferredFreeList()
{
    DeferredFreeList* list = m_DeferredFreeList;
    if (list == nullptr)
        return;
    for (;;)
    {
        DeferredFreeList::Entry entry;
        {
            Mutex::AutoLock lock(list->mutex);
            if (list->count == 0)
            {
                m_HasDeferredFrees.store(false, std::memory_order_release);
                return;
            }
            // Copied out so that the free below runs without the lock. FreeOrQueue may take
            // m_ThreadSlotsMutex, and doing that here with the list locked would reverse the order
            // used when queueing and could deadlock.
            entry = list->entries[--list->count];
        }
        BaseAllocator* allocator = GetAllocator(entry.label);
        if (allocator != nullptr && allocator->TryDeallocate(entry.pointer))
            continue;
        // Cannot put the entry back into the list: on the main thread the block lies in the own
        // stack, which FreeOrQueue frees directly.
        FreeOrQueue(entry.pointer, entry.label);
    }
}

// For blocks that would otherwise wait until the thread's next allocation or free. The main thread
// empties the deferred list, and any thread with a stack also empties that stack's own queue.
void MemoryManager::FreePendingBlocksOfCurrentThread()
{
    if (IsMainThread())
        DrainDeferredFreeList();
    if (StackAllocator* stack = GetCurrentThreadStackAllocator())
        stack->FreeQueued();
}

void MemoryManager::ReleaseDeferredFreeList()
{
    DeferredFreeList* list = m_DeferredFreeList;
    if (list == nullptr)
        return;
    // Before the lock, because the drain takes the same mutex for each entry.
    DrainDeferredFreeList();
    Mutex::AutoLock lock(list->mutex);
    LowLevelAllocator::Free(list->entries);
    list->entries = nullptr;
    list->count = list->capacity = 0;
}

// ---------------------------------------------------------------------------------------------
// Statistics and reports

size_t MemoryManager::GetTotalUsedBytes()
{
    size_t total = 0;
    // Starts at 1 because index 0 is the temporary allocator, whose stacks are added below;
    // counting both would count the calling thread twice. The fallback's bytes are not in this
    // total.
    for (int i = 1; i < m_NumAllocators; ++i)
        total += m_Allocators[i]->GetUsedBytes();
    Mutex::AutoLock lock(m_ThreadSlotsMutex);
    for (StackAllocator* stack : m_ThreadStackAllocators)
        if (stack != nullptr)
            total += stack->GetUsedBytes();
    return total;
}

size_t MemoryManager::GetUsedBytesOfLabel(MemLabelId label)
{
    // The figure belongs to the whole allocator: kMemGeometry and kMemTexture give the same
    // number, since both are served by the graphics allocator.
    BaseAllocator* allocator = GetAllocator(label);
    return allocator != nullptr ? allocator->GetUsedBytes() : 0;
}

// Cuts the text off when the buffer is full. Returns the length without the terminator, so a
// caller can continue from there. The fallback allocator is not listed.
size_t MemoryManager::FormatMemoryOverview(char* buffer, size_t capacity)
{
    if (capacity == 0)
        return 0;
    buffer[0] = 0;
    size_t length = AppendFormat(buffer, capacity, 0, "Memory overview\n\n");
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        length = AppendFormat(buffer, capacity, length, "\n[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n",
            allocator->GetName(), allocator->GetUsedBytes(), allocator->GetPeakUsedBytes(), allocator->GetReservedBytes());
    }
    return length;
}

void MemoryManager::MemoryOverview(std::string& text)
{
    char buffer[kReportPieceSize];
    const size_t length = FormatMemoryOverview(buffer, sizeof(buffer));
    // The text is first built in the local buffer; only this append may need memory, for the
    // caller's string.
    text.append(buffer, length);
}

size_t MemoryManager::FormatOutOfMemoryReport(char* buffer, size_t capacity, size_t size, int alignment,
    MemLabelId label, int line, const char* file)
{
    if (capacity == 0)
        return 0;
    buffer[0] = 0;
    size_t length = AppendFormat(buffer, capacity, 0, "Could not allocate memory: System out of memory!\n");
    length = AppendFormat(buffer, capacity, length, "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n",
        size, alignment, GetMemLabelName(label));
    length = AppendFormat(buffer, capacity, length, "Allocation happend at: Line:%d in %s\n", line, file != nullptr ? file : "");
    // The overview starts on the terminator of the text so far, so both read as one string. At
    // least one byte is left, because AppendFormat keeps the length below the capacity.
    return length + FormatMemoryOverview(buffer + length, capacity - length);
}

void MemoryManager::ReportOutOfMemory(size_t size, int alignment, MemLabelId label, int line, const char* file)
{
    // Writing to the log may allocate and fail in turn. Without this test the same thread would
    // come back here and ask for s_ReportMutex while already holding it.
    if (t_InsideReport)
        return;   // the report itself ran out of memory
    t_InsideReport = true;
    {
        Mutex::AutoLock lock(s_ReportMutex);
        FormatOutOfMemoryReport(s_ReportText, sizeof(s_ReportText), size, RoundUpMemoryAlignment(alignment), label, line, file);
        // Goes out through a "%s" format, so a percent sign in a file name is printed and not
        // taken as a format.
        PrintConsole("%s", s_ReportText);
        LogMessage(s_ReportText, 0, file != nullptr ? file : "", line, kLogModeInternalFailure);
    }
    t_InsideReport = false;
}

// ---------------------------------------------------------------------------------------------
// Convenience entry points

void* LabeledCalloc(size_t count, size_t size, int alignment, MemLabelId label, int options, const char* file, int line)
{
    // Tests by division, because the product itself would wrap: 2^61 elements of 16 bytes multiply
    // to 0 in 64 bits. Asking for the largest possible size instead sends the request down the
    // normal path, where label and options apply as usual.
    if (size != 0 && count > size_t(-1) / size)
        return GetMemoryManager().Allocate(size_t(-1), alignment, label, options, file, line);
    void* p = GetMemoryManager().Allocate(count * size, alignment, label, options, file, line);
    // Clears the block here because Allocate promises nothing about its contents.
    if (p != nullptr)
        memset(p, 0, count * size);
    return p;
}
