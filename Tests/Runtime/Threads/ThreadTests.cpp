/*
 * Runs the Thread wrapper through its life: settings stored before Run, an entry function on a new
 * thread, then WaitForExit with or without a quit request. Entry functions get a pointer to a
 * state object on the test's stack, so each test must join before that object goes out of scope.
 * The pure calculations for priority and sleep time are checked from tables, and the console hook
 * shows whether a run left complaints.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <pthread.h>
#include <string>
#include <thread>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Runtime/Utilities/ConsoleCapture.h"

namespace
{
    struct PriorityCase
    {
        int priorityClass;
        int defaultPriority;
        int minPriority;
        int maxPriority;
        int expected;
    };

    TEST(Thread, PriorityClassMapsOntoThePolicyRange)
    {
        // Below normal lies midway between minimum and default: (31 + 15) / 2 = 23, while 30 gives
        // 22.5 and so 22. Classes 3 and -1 end up at the minimum, and an all-zero range must
        // simply give 0.
        const PriorityCase cases[] = {
            {Thread::kBelowNormalPriority, 31, 15, 47, 23},
            {Thread::kBelowNormalPriority, 30, 15, 47, 22}, // halfway rounds toward the minimum
            {3, 31, 15, 47, 15},
            {Thread::kLowPriority, 31, 15, 47, 15},
            {Thread::kNormalPriority, 31, 15, 47, 31},
            {Thread::kHighPriority, 31, 15, 47, 47},
            {-1, 31, 15, 47, 15},
            {Thread::kBelowNormalPriority, 0, 0, 0, 0},
        };
        for (const PriorityCase& c : cases)
            EXPECT_EQ(c.expected, Thread::ComputePriority(c.priorityClass, c.defaultPriority, c.minPriority, c.maxPriority))
                << "class " << c.priorityClass << " default " << c.defaultPriority;
    }

    struct SleepCase
    {
        double seconds;
        long wholeSeconds;
        long nanoseconds;
    };

    TEST(Thread, SleepSplitsSecondsAndWholeMicroseconds)
    {
        // Fractions are cut to whole microseconds, not rounded: 0.0000015 s is 1.5 microseconds
        // and becomes 1000 ns, and half a microsecond becomes 0. A negative time is treated as no
        // sleep.
        const SleepCase cases[] = {
            {1.5, 1, 500000000}, {0.0000005, 0, 0}, {0.0000015, 0, 1000}, {2.0, 2, 0},
            {0.25, 0, 250000000}, {3.000001, 3, 1000}, {0.0, 0, 0}, {-1.0, 0, 0},
        };
        for (const SleepCase& c : cases)
        {
            timespec interval = Thread::SleepInterval(c.seconds);
            EXPECT_EQ(c.wholeSeconds, static_cast<long>(interval.tv_sec)) << c.seconds;
            EXPECT_EQ(c.nanoseconds, interval.tv_nsec) << c.seconds;
        }

        auto start = std::chrono::steady_clock::now();
        Thread::Sleep(0.02);
        // Only a lower bound is checked, because the scheduler may wake the thread late.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    }

    // Shared between a test and its entry function. The atomics may be read while the thread runs;
    // the plain fields written by the entry may be read only after WaitForExit. The thread pointer
    // has no default and must be set before Run.
    struct LoopState
    {
        Thread* thread;
        std::atomic<int> iterations{0};
        std::atomic<bool> sawQuit{false};
        std::atomic<bool> finished{false};
        std::string threadName;
        size_t stackSize = 0;
        bool onMainThread = true;
    };

    // Leaves only through a quit request, so a test using it must signal one or its join will not
    // end. sawQuit is set after the loop and therefore proves that the request arrived.
    void* LoopUntilQuit(void* data)
    {
        LoopState* state = static_cast<LoopState*>(data);
        while (!state->thread->IsQuitSignaled())
        {
            ++state->iterations;
            Thread::Sleep(0.001);
        }
        state->sawQuit = true;
        return data;
    }

    // Ignores quit requests while it works and samples the flag once, near the end. By then the
    // test is normally already inside WaitForExit(false), so a request wrongly raised by that call
    // would be seen.
    void* FinishAlone(void* data)
    {
        LoopState* state = static_cast<LoopState*>(data);
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        state->threadName = name;
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0)
        {
            pthread_attr_getstacksize(&attributes, &state->stackSize);
            pthread_attr_destroy(&attributes);
        }
        state->onMainThread = Thread::CurrentThreadIsMainThread();
        Thread::Sleep(0.02);
        state->sawQuit = state->thread->IsQuitSignaled();
        state->finished = true;
        return nullptr;
    }

    TEST(Thread, WaitForExitWithSignalEndsAPollingLoop)
    {
        ConsoleCapture console;
        Thread thread;
        LoopState state;
        state.thread = &thread;
        thread.Run(LoopUntilQuit, &state);
        EXPECT_TRUE(thread.IsRunning());
        // Two passes prove the loop is really running; otherwise the quit request could arrive
        // before the first iteration.
        while (state.iterations.load() < 2)
            Thread::Sleep(0.001);
        thread.WaitForExit(true);
        EXPECT_TRUE(state.sawQuit.load());
        EXPECT_FALSE(thread.IsRunning());

        // The object can run again; a fresh run starts without the old quit request.
        state.sawQuit = false;
        // Without this reset the old count would satisfy the wait below before the new run had
        // done anything.
        state.iterations = 0;
        thread.Run(LoopUntilQuit, &state);
        while (state.iterations.load() < 2)
            Thread::Sleep(0.001);
        EXPECT_FALSE(state.sawQuit.load());
        thread.WaitForExit(true);
        EXPECT_TRUE(state.sawQuit.load());
        EXPECT_TRUE(console.GetLines().empty()) << console.GetText();
    }

    TEST(Thread, WaitForExitWithoutSignalWaitsForTheEntryToReturn)
    {
        // Must come from the test's own thread, as the main-thread answers below are measured
        // against it.
        Thread::RecordMainThread();
        ConsoleCapture console;
        Thread thread;
        thread.SetName("OrvelTestThreadWithALongName");
        thread.SetPriority(Thread::kBelowNormalPriority); // stored now, applied by Run
        EXPECT_EQ(Thread::kBelowNormalPriority, thread.GetPriority());
        LoopState state;
        state.thread = &thread;
        // The last two arguments are the stack size in bytes and the processor hint.
        thread.Run(FinishAlone, &state, 524288, 1);
        thread.WaitForExit(false);
        EXPECT_TRUE(state.finished.load());
        EXPECT_FALSE(state.sawQuit.load());
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_EQ(1, thread.GetProcessorHint());
        EXPECT_EQ("OrvelTestThreadWithALongName", std::string(thread.GetName()));
        EXPECT_EQ("OrvelTestThread", state.threadName); // the system keeps 15 characters
        // At least, not exactly: the system may provide a larger stack than requested.
        EXPECT_GE(state.stackSize, 524288u);
        EXPECT_FALSE(state.onMainThread);
        EXPECT_TRUE(Thread::CurrentThreadIsMainThread());
        EXPECT_TRUE(console.GetLines().empty()) << console.GetText();
    }

    void* ReturnAtOnce(void* data)
    {
        return data;
    }

    TEST(Thread, RunningClearsByItselfAndUnjoinedThreadIsReported)
    {
        ConsoleCapture console;
        StdoutCapture out;
        {
            Thread thread;
            thread.SetName("Forgotten");
            thread.Run(ReturnAtOnce, nullptr);
            // Polls instead of joining, to show that the running flag falls when the entry
            // returns. The thread then leaves its scope unjoined, which is what causes the report.
            for (int i = 0; i < 5000 && thread.IsRunning(); ++i)
                Thread::Sleep(0.001);
            EXPECT_FALSE(thread.IsRunning());
        }
        // Gives standard output back before the checks, so that a failure message is not swallowed
        // by the capture.
        out.Stop();
        EXPECT_TRUE(console.Contains("***Thread 'Forgotten' was not cleaned up!***")) << console.GetText();

        // A joined thread leaves nothing to report.
        ConsoleCapture quiet;
        {
            Thread thread;
            thread.Run(ReturnAtOnce, nullptr);
            thread.WaitForExit();
        }
        // Both captures record into one shared list, which the second one emptied on construction,
        // so the report about 'Forgotten' is not counted here.
        EXPECT_TRUE(quiet.GetLines().empty()) << quiet.GetText();
    }

    void* NoteStackAllocator(void* data)
    {
        *static_cast<bool*>(data) = GetMemoryManager().GetCurrentThreadStackAllocator() != nullptr;
        return nullptr;
    }

    TEST(Thread, EntryRunsRegisteredWithTheMemoryManager)
    {
        MemoryManager::RegisterThread(); // the main thread's allocators exist from here on
        ASSERT_TRUE(GetMemoryManager().IsMainThreadInitialized());

        // The second run shows that registration also works after an earlier thread has come and
        // gone.
        for (int run = 0; run < 2; ++run)
        {
            bool registered = false;
            Thread thread;
            thread.Run(NoteStackAllocator, &registered);
            thread.WaitForExit();
            EXPECT_TRUE(registered) << "run " << run;
        }

        // Starts as true so that the false expected below must have been written by the thread.
        bool plainThreadRegistered = true;
        // A std::thread does not pass through Thread::Run, so nothing registers it.
        std::thread plain([&] { NoteStackAllocator(&plainThreadRegistered); });
        plain.join();
        EXPECT_FALSE(plainThreadRegistered);
    }
}
