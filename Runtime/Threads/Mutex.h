#pragma once

// The engine's general lock: a recursive POSIX mutex, so the owning thread may lock it again
// (each Lock needs its Unlock).
//
// The constructor is constexpr: a Mutex with static storage is constant-initialised and usable
// before main (the memory manager and the object registry take locks from static initialisers).

#include <pthread.h>

class Mutex
{
public:
    constexpr Mutex() noexcept : m_Mutex(PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP) {}
    ~Mutex();

    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock();
    void Unlock();
    // True when the lock was taken (it must then be unlocked).
    bool TryLock();
    // True when another thread holds the lock. The owning thread gets false, since it can take
    // a recursive mutex again; the answer is a snapshot and may change at once.
    bool IsLocked();

    // Scoped guard: locks on construction, unlocks on destruction.
    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;
    private:
        Mutex& m_Mutex;
    };

private:
    pthread_mutex_t m_Mutex;
};
