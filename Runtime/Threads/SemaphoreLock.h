#pragma once

// A short-section lock that touches its semaphore only under contention: an uncontended
// Lock/Unlock pair is two atomic additions. Not recursive.

#include <cstdint>
#include "Runtime/Threads/Semaphore.h"

class SemaphoreLock
{
public:
    SemaphoreLock() : m_Count(0) {}

    SemaphoreLock(const SemaphoreLock&) = delete;
    SemaphoreLock& operator=(const SemaphoreLock&) = delete;

    void Lock();
    void Unlock();

    // Holder plus waiters (0 = free); a snapshot.
    int32_t GetCount() const;

    class AutoLock
    {
    public:
        explicit AutoLock(SemaphoreLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
        ~AutoLock() { m_Lock.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;
    private:
        SemaphoreLock& m_Lock;
    };

protected:
    volatile int32_t m_Count;
    Semaphore m_Semaphore;
};
