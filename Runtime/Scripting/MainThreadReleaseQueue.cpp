#include "Runtime/Scripting/MainThreadReleaseQueue.h"

#include <utility>
#include <vector>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Misc/PlayerLoopSteps.h"

namespace
{
    struct PendingRelease
    {
        MainThreadReleaseFunction release;
        void* record;
    };

    Mutex& QueueMutex()
    {
        static Mutex mutex;
        return mutex;
    }

    std::vector<PendingRelease>& Queue()
    {
        static std::vector<PendingRelease> queue;
        return queue;
    }
}

void ReleaseOnMainThread(MainThreadReleaseFunction release, void* record)
{
    if (release == nullptr)
        return;
    if (CurrentThreadIsMainThread())
    {
        release(record);
        return;
    }
    Mutex::AutoLock lock(QueueMutex());
    Queue().push_back(PendingRelease{ release, record });
}

std::size_t GetPendingMainThreadReleaseCount()
{
    Mutex::AutoLock lock(QueueMutex());
    return Queue().size();
}

void RunMainThreadReleases()
{
    std::vector<PendingRelease> due;
    {
        Mutex::AutoLock lock(QueueMutex());
        due.swap(Queue());
    }
    // Outside the lock: a release may post again (a record that owns another).
    for (const PendingRelease& pending : due)
        pending.release(pending.record);
}

namespace
{
    // Each frame's last step releases the native records managed finalisers gave up since the last.
    const bool gMainThreadReleaseQueuePlayerLoopStepRegistered = RegisterPlayerLoopStep(kPlayerLoopRunMainThreadReleases, &RunMainThreadReleases);
}
