#pragma once

// A counting semaphore with first-in-first-out waiters, created with a count of 0.
// Failures of the system calls are logged as errors ("Failed to <verb> a semaphore (errno:<n>)")
// and the call returns as if it had succeeded. A semaphore that could not be created (or was
// released) is never touched again: its calls report the failure with EINVAL and return at once.

#include <semaphore.h>

class Semaphore
{
public:
    Semaphore();
    ~Semaphore();

    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Releases the semaphore; later calls are ignored. The destructor calls it.
    void Destroy();
    // Increments the count, waking one waiter.
    void Signal();
    // Waits until the count is above 0, then decrements it. Interrupted waits are resumed.
    void Wait();
    // Decrements the count when it is above 0 without waiting; true when it did.
    bool TryWait();

private:
    sem_t m_Semaphore;
    bool m_Created;
};
