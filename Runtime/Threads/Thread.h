#pragma once

// A joinable engine thread with a stack size, a priority class and a cooperative quit request.
//
// Life of a thread object: constructed (no handle) -> Run (handle, running) -> its entry function
// returns (running cleared by the thread) -> WaitForExit (joined, handle emptied) -> destroyed or
// run again. Every thread started through Run registers with the memory manager before its entry
// function runs and unregisters after it returns.
//
// The main-thread test used across the engine is Thread::CurrentThreadIsMainThread(), valid once
// start-up has called Thread::RecordMainThread().

#include <atomic>
#include <ctime>
#include <pthread.h>

typedef pthread_t ThreadID;

class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);

    // Priority classes.
    enum
    {
        kLowPriority = 0,
        kBelowNormalPriority = 1,
        kNormalPriority = 2,
        kHighPriority = 4
    };

    Thread();
    // Logs "***Thread '<name>' was not cleaned up!***" when the thread still runs or was not
    // joined. It neither joins nor detaches.
    ~Thread();

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts entry(userData) on a new thread. stackSize 0 takes the system's default stack size.
    // processor is a hint (-1 for any); it is recorded, not applied.
    void Run(EntryFunction entry, void* userData, unsigned stackSize = 0, int processor = -1);

    // When signalQuit is true and the thread runs, requests it to quit; then joins the thread.
    void WaitForExit(bool signalQuit = true);

    bool IsRunning() const { return m_Running.load(); }
    // Polled by entry functions that loop until asked to quit.
    bool IsQuitSignaled() const { return m_QuitRequested.load(); }
    void SignalQuit() { m_QuitRequested.store(true); }

    // Sets the priority class; applied at once to a running thread, at start otherwise.
    void SetPriority(int priorityClass);
    int GetPriority() const { return m_Priority; }

    // The scheduling priority the thread had right after creation (0 when unknown).
    int GetDefaultPriority() const { return m_DefaultPriority; }
    int GetProcessorHint() const { return m_Processor; }

    // A constant text (the caller keeps it alive, normally a literal), given to the system as
    // the thread's name when it starts and used in the clean-up warning.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }

    // Target scheduling priority of a priority class under a policy with the given range:
    // class 4 the maximum, class 2 the default priority, class 1 halfway from the minimum to the
    // default (rounded toward the minimum), any other class the minimum.
    static int ComputePriority(int priorityClass, int defaultPriority, int minPriority, int maxPriority);

    // Sleeps for the given seconds (whole microseconds of the fraction are kept).
    static void Sleep(double seconds);
    // The interval Sleep waits for.
    static timespec SleepInterval(double seconds);

    static ThreadID GetCurrentThreadID();
    static bool IsCurrentThread(ThreadID thread);
    static void RecordMainThread();
    static ThreadID GetMainThreadID();
    static bool CurrentThreadIsMainThread();
    // True on any thread but the main thread once RecordMainThread has run; false before. A
    // thread-local word against a global one, no call: hot lookups ask it.
    static bool CurrentThreadIsOtherThanMainThread();

private:
    static void* ThreadMain(void* data);
    void ApplyPriority(int priorityClass);

    pthread_t m_Thread;
    bool m_HasHandle;
    int m_DefaultPriority;
    int m_Processor;
    void* m_UserData;
    EntryFunction m_EntryPoint;
    std::atomic<bool> m_Running;
    std::atomic<bool> m_QuitRequested;
    int m_Priority;
    const char* m_Name;
};

// Which RecordMainThread call made the current thread the main thread (0: none), and the number
// of the latest call (0 before the first).
namespace ThreadRecording
{
extern constinit thread_local unsigned tMainThreadRecording __attribute__((tls_model("initial-exec")));
extern std::atomic<unsigned> gMainThreadRecording;
}

inline bool Thread::CurrentThreadIsOtherThanMainThread()
{
    const unsigned latest = ThreadRecording::gMainThreadRecording.load(std::memory_order_relaxed);
    return latest != 0 && ThreadRecording::tMainThreadRecording != latest;
}

inline bool CurrentThreadIsMainThread()
{
    return Thread::CurrentThreadIsMainThread();
}
