#include "Runtime/Threads/SemaphoreLock.h"

#include "Runtime/Threads/AtomicOps.h"

void SemaphoreLock::Lock()
{
    // The first to arrive owns the lock; everyone later waits for one signal.
    if (AtomicIncrement(&m_Count) != 1)
        m_Semaphore.Wait();
}

void SemaphoreLock::Unlock()
{
    // Waiters remain: hand the lock to one of them.
    if (AtomicDecrement(&m_Count) != 0)
        m_Semaphore.Signal();
}

int32_t SemaphoreLock::GetCount() const
{
    return AtomicLoad(&m_Count);
}
