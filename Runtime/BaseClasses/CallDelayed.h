#pragma once

// Delayed calls: callbacks due at a game time, bound to an object by instance ID, optionally not
// before the next frame, optionally repeating. The player loop runs the manager at fixed points
// of the frame, each time with a mode mask selecting which queued calls may run there; the level
// loader runs it once more after a load.
//
// Calls run in due-time order, calls with equal due times in queue order. A call queued during a
// pass (from inside a callback) never runs in that pass. A call whose object is gone when it
// comes due is dropped with its clean-up. Callbacks may queue and cancel any calls, including
// the one being run. Main thread only.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <set>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/MemoryPool.h"

typedef void DelayedCall(Object* object, void* userData);
typedef void CleanupUserData(void* userData);
// 1 when the record's user data matches.
typedef int ShouldCancelCall(void* callUserData, void* cancelUserData);

// Tree nodes of the delayed-call queue come one at a time from a shared pool of 0x8000-byte
// blocks; requests for several nodes at once go to the general heap.
template<class T>
class DelayedCallPoolAllocator
{
public:
    typedef T value_type;

    DelayedCallPoolAllocator() noexcept {}
    template<class U>
    DelayedCallPoolAllocator(const DelayedCallPoolAllocator<U>&) noexcept {}

    T* allocate(std::size_t count)
    {
        if (count == 1)
        {
            // The pool has logged the failure; the queue cannot go on without the node.
            void* block = GetPool().Allocate();
            if (block == nullptr)
                std::abort();
            return static_cast<T*>(block);
        }
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* pointer, std::size_t count) noexcept
    {
        if (count == 1)
            GetPool().Deallocate(pointer);
        else
            std::allocator<T>().deallocate(pointer, count);
    }

    template<class U>
    bool operator==(const DelayedCallPoolAllocator<U>&) const noexcept { return true; }
    template<class U>
    bool operator!=(const DelayedCallPoolAllocator<U>&) const noexcept { return false; }

private:
    // Created on first use under the static guard and kept to process exit, so it outlives
    // every manager that allocates from it.
    static MemoryPool& GetPool()
    {
        static MemoryPool* pool = ORVEL_NEW(MemoryPool, kMemPoolAlloc)(false, "mempoolalloc", (int)sizeof(T),
            0x8000, kMemPoolAlloc);
        return *pool;
    }
};

class DelayedCallManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(DelayedCallManager, GlobalGameManager)
public:
    // Mode bits of a queued call, and masks of the passes.
    enum
    {
        kRunFixedFrameRate = 1 << 0,        // after each fixed step
        kRunDynamicFrameRate = 1 << 1,      // after the Update pass and after the LateUpdate pass
        kRunStartupFrame = 1 << 2,          // after input, before the fixed steps
        kWaitForNextFrame = 1 << 3,         // not a pass: never before the next frame
        kAfterLoadingCompleted = 1 << 4,    // at the end of a level load
        kEndOfFrame = 1 << 5                // after the frame was rendered
    };

    struct Callback
    {
        float time;             // due, in seconds of game time
        int frame;              // -1, or the frame count before which the call must not run
        float repeatRate;
        bool repeat;
        void* userData;
        DelayedCall* call;
        CleanupUserData* cleanup;
        SInt32 object;          // instance ID of the target
        int mode;
        int timeStamp;          // pass counter when queued

        bool operator<(const Callback& other) const { return time < other.time; }
    };
    typedef std::multiset<Callback, std::less<Callback>, DelayedCallPoolAllocator<Callback> > Container;

    explicit DelayedCallManager(MemLabelId label);
    // Runs every outstanding clean-up.
    ~DelayedCallManager() override;

    // One pass over the due calls whose mode shares a bit with the mask.
    virtual void Update(int modeMask);

    // Queues a call (see the free CallDelayed). Returns its queue position.
    Container::iterator CallDelayed(DelayedCall* func, PPtr<Object> object, float delay, void* userData,
        float repeatRate, CleanupUserData* cleanup, int mode);

    // Removes, in queue order, every call of the object with that callback that the match
    // function accepts (all when it is null), running their clean-ups.
    void CancelCallDelayed(PPtr<Object> object, DelayedCall* func, ShouldCancelCall* shouldCancel,
        void* cancelUserData);
    // Removes every call of the object whose callback is either one, running their clean-ups.
    void CancelCallDelayed2(PPtr<Object> object, DelayedCall* funcA, DelayedCall* funcB);
    // Runs every clean-up (when both it and the user data are set) and empties the queue.
    void ClearAll();

    // Queued calls with that callback for the object (tests and diagnostics).
    bool HasDelayedCall(PPtr<Object> object, DelayedCall* func, ShouldCancelCall* match, void* matchData) const;
    size_t GetQueuedCount() const { return m_CallObjects.size(); }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:
    // Erases the record, first moving every running pass's cursor off it; runs the clean-up
    // afterwards when asked and both it and the user data are set.
    void Remove(Container::iterator it, bool runCleanup);
    template<class Matches>
    void RemoveMatching(SInt32 instanceID, Matches matches);

    // Passes may nest (a callback that loads a level runs the after-load pass); each running
    // pass keeps its cursor here so removals anywhere keep all of them valid.
    enum { kMaxNestedPasses = 8 };

    Container m_CallObjects;
    Container::iterator m_Cursors[kMaxNestedPasses];
    int m_PassDepth;
    int m_TimeStamp;
};

// Queues a call on the manager in its context slot: due at the active game time + delay (a
// delay of exactly 0 counts as -1, so the call is due at once); with kWaitForNextFrame not
// before the next frame; repeating every repeatRate seconds when it is not 0. False (with the
// clean-up run) when there is no delayed-call manager.
bool CallDelayed(DelayedCall* func, PPtr<Object> object, float delay = -1.0f, void* userData = nullptr,
    float repeatRate = 0.0f, CleanupUserData* cleanup = nullptr,
    int mode = DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kRunFixedFrameRate);

void RegisterClass_DelayedCallManager();
