/*
 * Exercises a recursive mutex both from its owner and from a second thread, because the two sides
 * get different answers to the same questions. A Probe carries the mutex into the helper thread
 * and the findings back; the helper is joined before they are read, so plain fields are enough.
 * The last test puts unprotected arithmetic under the lock, where a lost update would show as a
 * low total.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

namespace
{
    // A mutex with static storage is constant-initialised: usable before main.
    constinit Mutex s_EarlyMutex;

    struct Probe
    {
        Mutex* mutex;
        bool isLocked = false;
        bool tookIt = false;
    };

    void* ProbeFromOtherThread(void* data)
    {
        Probe* probe = static_cast<Probe*>(data);
        // Ask before trying: a successful TryLock would make this thread the owner and change the
        // answer.
        probe->isLocked = probe->mutex->IsLocked();
        probe->tookIt = probe->mutex->TryLock();
        if (probe->tookIt)
            probe->mutex->Unlock();
        return nullptr;
    }

    Probe ProbeOnAnotherThread(Mutex& mutex)
    {
        Probe probe;
        probe.mutex = &mutex;
        Thread thread;
        thread.Run(ProbeFromOtherThread, &probe);
        thread.WaitForExit();
        return probe;
    }

    TEST(Mutex, RecursiveOwnershipSeenFromBothSides)
    {
        Mutex& mutex = s_EarlyMutex;
        mutex.Lock();
        EXPECT_TRUE(mutex.TryLock()); // the owner may lock again
        // Held twice, yet false: the query tells the caller whether another thread blocks it, not
        // whether the mutex is taken.
        EXPECT_FALSE(mutex.IsLocked());

        Probe held = ProbeOnAnotherThread(mutex);
        EXPECT_TRUE(held.isLocked);
        EXPECT_FALSE(held.tookIt);

        mutex.Unlock();
        Probe stillHeld = ProbeOnAnotherThread(mutex); // one level remains
        EXPECT_TRUE(stillHeld.isLocked);

        mutex.Unlock();
        Probe released = ProbeOnAnotherThread(mutex);
        EXPECT_FALSE(released.isLocked);
        EXPECT_TRUE(released.tookIt);
    }

    TEST(Mutex, AutoLockSerialisesThreads)
    {
        Mutex mutex;
        long counter = 0; // deliberately plain: only the lock protects it
        const int kThreads = 4;
        const int kIncrements = 20000;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < kIncrements; ++i)
                {
                    Mutex::AutoLock lock(mutex);
                    // Nested on purpose; the mutex becomes free only when both guards are gone.
                    Mutex::AutoLock again(mutex);
                    long value = counter;
                    counter = value + 1;
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(static_cast<long>(kThreads) * kIncrements, counter);
        EXPECT_FALSE(ProbeOnAnotherThread(mutex).isLocked);
    }
}
