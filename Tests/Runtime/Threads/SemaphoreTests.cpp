/*
 * Checks a counting semaphore, a lock built on top of one, and the atomic helpers. Signals are
 * counted, so one sent before a wait is kept for it, while a destroyed semaphore writes errors to
 * the captured console rather than blocking. The lock tests follow its count of holder plus
 * waiters and make sure no surplus signal stays behind, since that would later let two threads in
 * together.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/SemaphoreLock.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Runtime/Utilities/ConsoleCapture.h"

namespace
{
    TEST(Semaphore, CountsSignalsAndWakesAWaiter)
    {
        ConsoleCapture console;
        Semaphore semaphore;
        EXPECT_FALSE(semaphore.TryWait()); // created at 0
        semaphore.Signal();
        semaphore.Signal();
        // Two signals are stored: this takes one, the next TryWait takes the other, and the last
        // TryWait finds zero.
        semaphore.Wait();
        EXPECT_TRUE(semaphore.TryWait());
        EXPECT_FALSE(semaphore.TryWait());

        std::atomic<bool> woke{false};
        std::thread waiter([&] {
            semaphore.Wait();
            woke = true;
        });
        // Gives the waiter time to block. If it starts late, the flag is still false, so a slow
        // machine cannot fail the check below.
        Thread::Sleep(0.02);
        EXPECT_FALSE(woke.load());
        semaphore.Signal();
        waiter.join();
        EXPECT_TRUE(woke.load());

        semaphore.Destroy();
        semaphore.Destroy(); // a second release is ignored
        EXPECT_TRUE(console.GetLines().empty()) << console.GetText();
    }

    TEST(Semaphore, ReleasedSemaphoreReportsInsteadOfWaiting)
    {
        ConsoleCapture console;
        Semaphore semaphore;
        semaphore.Signal();
        semaphore.Destroy();
        semaphore.Wait(); // must return at once
        semaphore.Signal();
        // Neither the signal sent before Destroy nor the one sent after it can be collected.
        EXPECT_FALSE(semaphore.TryWait());
        const std::string text = console.GetText();
        // On Linux, errno 22 is EINVAL.
        EXPECT_NE(text.find("Failed to wait on a semaphore (errno:22)"), std::string::npos) << text;
        EXPECT_NE(text.find("Failed to post to a semaphore (errno:22)"), std::string::npos) << text;
    }

    // Lets the test see whether signals were left over in the lock's semaphore.
    class ObservedSemaphoreLock : public SemaphoreLock
    {
    public:
        // Takes the signal it finds, so a second call may answer differently.
        bool HasPendingSignal() { return m_Semaphore.TryWait(); }
    };

    TEST(SemaphoreLock, ThreeContendersSignalTwice)
    {
        ObservedSemaphoreLock lock;
        lock.Lock();
        EXPECT_EQ(1, lock.GetCount());

        std::atomic<int> inside{0};
        std::atomic<int> done{0};
        std::vector<std::thread> contenders;
        for (int i = 0; i < 2; ++i)
            contenders.emplace_back([&] {
                lock.Lock();
                // The increment yields 1 only if the other contender is not inside at the same
                // moment.
                EXPECT_EQ(1, ++inside);
                Thread::Sleep(0.002);
                --inside;
                lock.Unlock();
                ++done;
            });
        // One holder plus two waiters make 3. The loop is bounded, so contenders that do not
        // arrive lead to a failed check rather than an endless poll here.
        for (int i = 0; i < 5000 && lock.GetCount() != 3; ++i)
            Thread::Sleep(0.001);
        EXPECT_EQ(3, lock.GetCount());
        EXPECT_EQ(0, done.load());

        lock.Unlock(); // 3 -> 2 signals, the woken holder's 2 -> 1 signals, the last 1 -> 0 does not
        for (std::thread& thread : contenders)
            thread.join();
        EXPECT_EQ(2, done.load());
        EXPECT_EQ(0, lock.GetCount());
        EXPECT_FALSE(lock.HasPendingSignal());
    }

    TEST(SemaphoreLock, SerialisesShortSections)
    {
        SemaphoreLock lock;
        long counter = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 20000; ++i)
                {
                    SemaphoreLock::AutoLock guard(lock);
                    long value = counter;
                    counter = value + 1;
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(80000, counter);
        EXPECT_EQ(0, lock.GetCount());
    }

    TEST(AtomicOps, AddReturnsNewValueAcrossThreads)
    {
        volatile int32_t value = 5;
        EXPECT_EQ(8, AtomicAdd(&value, 3));
        EXPECT_EQ(7, AtomicDecrement(&value));
        // Exchange returns the old value, 7, and leaves 0 behind.
        EXPECT_EQ(7, AtomicExchange(&value, 0));
        // The new value comes before the expected one: the variable holds 0, so expecting 1 fails
        // and expecting 0 stores 9.
        EXPECT_FALSE(AtomicCompareExchange(&value, 9, 1));
        EXPECT_TRUE(AtomicCompareExchange(&value, 9, 0));
        EXPECT_EQ(9, AtomicLoad(&value));
        AtomicStore(&value, 0);

        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 50000; ++i)
                    AtomicIncrement(&value);
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(200000, AtomicLoad(&value));
    }
}
