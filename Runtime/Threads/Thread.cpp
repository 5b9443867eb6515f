/*
 * Runs engine threads on pthreads and records which thread is the main one. Run fills in the entry
 * point and flags and creates the pthread; ThreadMain, on the new thread, sets the name, registers
 * with the memory manager, calls the entry function and clears m_Running. The two sides talk
 * through the atomics m_Running and m_QuitRequested, while the handle is written on the
 * controlling side. A successful Run needs a WaitForExit before the object is destroyed or run
 * again.
 */
#include "Runtime/Threads/Thread.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Utilities/LogAssert.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
    ThreadID s_MainThread;
    // A pthread_t has no portable "no thread" value, so a separate flag tells whether s_MainThread
    // was set.
    bool s_MainThreadRecorded = false;

    // Longest name the system keeps for a thread, without the terminator.
    const size_t kMaxSystemThreadName = 15;
}

constinit thread_local unsigned ThreadRecording::tMainThreadRecording = 0;
std::atomic<unsigned> ThreadRecording::gMainThreadRecording(0);

Thread::Thread()
    : m_Thread()
    , m_HasHandle(false)
    , m_DefaultPriority(0)
    , m_Processor(-1)
    , m_UserData(nullptr)
    , m_EntryPoint(nullptr)
    , m_Running(false)
    , m_QuitRequested(false)
    , m_Priority(kNormalPriority)
    , m_Name(nullptr)
{
}

Thread::~Thread()
{
    // A thread that has finished but was not joined still has its handle, so both conditions are
    // tested.
    if (m_Running.load() || m_HasHandle)
    {
        char text[256];
        snprintf(text, sizeof(text), "***Thread '%s' was not cleaned up!***", m_Name ? m_Name : "");
        WarningString(text);
    }
}

void Thread::Run(EntryFunction entry, void* userData, unsigned stackSize, int processor)
{
    // These are stored before pthread_create because the new thread may read them at once. Were
    // m_Running set afterwards, a short entry could clear it first and the object would read as
    // running after its thread ended. A quit requested before Run is dropped here.
    m_QuitRequested.store(false);
    m_EntryPoint = entry;
    m_UserData = userData;
    m_Running.store(true);
    m_DefaultPriority = 0;

    pthread_attr_t attributes;
    pthread_attr_t* usedAttributes = nullptr;
    if (stackSize != 0)
    {
        pthread_attr_init(&attributes);
        int result = pthread_attr_setstacksize(&attributes, stackSize);
        // A rejected size is only logged: the attributes keep their default size and the thread is
        // still created.
        if (result != 0)
        {
            char text[96];
            snprintf(text, sizeof(text), "pthread_attr_setstacksize(&attr, %u) failed: %d", stackSize, result);
            ErrorString(text);
        }
        usedAttributes = &attributes;
    }

    // A new thread inherits its creator's scheduling, so the creator's priority is the thread's
    // default. Asking the new thread itself would race with its exit: a short entry can be over
    // before the call, and the query then fails.
    {
        int policy = SCHED_OTHER;
        sched_param param;
        std::memset(&param, 0, sizeof(param));
        if (pthread_getschedparam(pthread_self(), &policy, &param) == 0)
            m_DefaultPriority = param.sched_priority;
        else
            ErrorString("pthread_getschedparam(pthread_self(), &policy, &param)");
    }

    int result = pthread_create(&m_Thread, usedAttributes, ThreadMain, this);
    if (usedAttributes)
        pthread_attr_destroy(usedAttributes);
    if (result != 0)
    {
        // No thread exists: the object stays joinable-free and can be run again.
        char text[96];
        snprintf(text, sizeof(text), "Failed to create thread '%s' (error:%d)", m_Name ? m_Name : "", result);
        ErrorString(text);
        m_Running.store(false);
        m_HasHandle = false;
        return;
    }
    m_HasHandle = true;

    m_Processor = processor;

    // Without a running thread SetPriority only stores the class, so it takes effect here.
    if (m_Priority != kNormalPriority)
        ApplyPriority(m_Priority);
}

void* Thread::ThreadMain(void* data)
{
    Thread* thread = static_cast<Thread*>(data);

    if (thread->m_Name)
    {
        // strncpy adds no terminator when the name fills the buffer. Longer names are cut because
        // the system call rejects them: "AssetLoadingWorker" becomes "AssetLoadingWor".
        char name[kMaxSystemThreadName + 1];
        strncpy(name, thread->m_Name, kMaxSystemThreadName);
        name[kMaxSystemThreadName] = '\0';
        pthread_setname_np(pthread_self(), name);
    }

    // The thread gets its own temporary allocator before any of its code runs.
    MemoryManager::RegisterThread();

    void* result = thread->m_EntryPoint(thread->m_UserData);

    // Everything the entry function wrote is visible before the thread reads as stopped.
    // The thread object may be gone right after this store: it is not touched again.
    FullMemoryBarrier();
    thread->m_Running.store(false);

    // m_Running is already false here, so IsRunning() does not prove that the thread is done; the
    // join does.
    MemoryManager::UnregisterThread();
    return result;
}

// The join has no time limit: an entry that does not poll IsQuitSignaled holds the caller until it
// returns by itself. Without a handle there is nothing to join.
void Thread::WaitForExit(bool signalQuit)
{
    if (m_Running.load() && signalQuit)
        m_QuitRequested.store(true);

    if (m_HasHandle)
    {
        int result = pthread_join(m_Thread, nullptr);
        if (result != 0)
        {
            char text[64];
            snprintf(text, sizeof(text), "Error joining threads: %d", result);
            ErrorString(text);
        }
        m_Thread = pthread_t();
        m_HasHandle = false;
    }

    // ThreadMain clears the flag before returning, so after a successful join it is still set only
    // if the entry ended the thread without returning.
    if (m_Running.load())
        ErrorString("Thread shouldn't be running anymore");
    m_Running.store(false);
}

// With a range of 1 to 99 and a default of 50, class 1 gives 1 + 49 / 2 = 25, and classes 0 and 3
// both give 1.
int Thread::ComputePriority(int priorityClass, int defaultPriority, int minPriority, int maxPriority)
{
    switch (priorityClass)
    {
    case kHighPriority:
        return maxPriority;
    case kNormalPriority:
        return defaultPriority;
    case kBelowNormalPriority:
        return minPriority + (defaultPriority - minPriority) / 2;
    default:
        return minPriority;
    }
}

void Thread::ApplyPriority(int priorityClass)
{
    int policy = SCHED_OTHER;
    sched_param param;
    std::memset(&param, 0, sizeof(param));
    const int queried = pthread_getschedparam(m_Thread, &policy, &param);
    if (queried == ESRCH)
        return; // the entry has already returned: there is nothing left to schedule
    if (queried != 0)
    {
        ErrorString("pthread_getschedparam(m_Thread, &policy, &param)");
        return;
    }

    // The range depends on the policy. On Linux SCHED_OTHER spans 0 to 0, so the classes make no
    // difference there.
    int minPriority = sched_get_priority_min(policy);
    int maxPriority = sched_get_priority_max(policy);
    int target = ComputePriority(priorityClass, m_DefaultPriority, minPriority, maxPriority);
    if (target != param.sched_priority)
    {
        param.sched_priority = target;
        const int applied = pthread_setschedparam(m_Thread, policy, &param);
        if (applied != 0 && applied != ESRCH)
            ErrorString("pthread_setschedparam(m_Thread, policy, &param)");
    }
}

void Thread::SetPriority(int priorityClass)
{
    if (m_Running.load() && m_HasHandle && priorityClass != m_Priority)
        ApplyPriority(priorityClass);
    m_Priority = priorityClass;
}

timespec Thread::SleepInterval(double seconds)
{
    timespec interval;
    interval.tv_sec = 0;
    interval.tv_nsec = 0;
    // The negated test also sends NaN to the zero interval.
    if (!(seconds > 0.0))
        return interval;
    double whole = std::floor(seconds);
    // 1.25 seconds gives 1 whole second and 250000 microseconds, so tv_nsec is 250000000. The cap
    // keeps tv_nsec below one billion, from where nanosleep fails with EINVAL.
    long microseconds = static_cast<long>((seconds - whole) * 1000000.0);
    if (microseconds > 999999)
        microseconds = 999999;
    interval.tv_sec = static_cast<time_t>(whole);
    interval.tv_nsec = microseconds * 1000;
    return interval;
}

void Thread::Sleep(double seconds)
{
    timespec interval = SleepInterval(seconds);
    timespec remaining;
    // A signal can cut nanosleep short; sleeping only the remaining time keeps the total from
    // growing.
    while (nanosleep(&interval, &remaining) != 0 && errno == EINTR)
        interval = remaining;
}

ThreadID Thread::GetCurrentThreadID()
{
    return pthread_self();
}

bool Thread::IsCurrentThread(ThreadID thread)
{
    return pthread_equal(thread, pthread_self()) != 0;
}

// A later call from another thread moves the role: the first caller holds 1, the second sets both
// words to 2, and the first no longer matches.
void Thread::RecordMainThread()
{
    s_MainThread = pthread_self();
    s_MainThreadRecorded = true;
    const unsigned recording = ThreadRecording::gMainThreadRecording.load(std::memory_order_relaxed) + 1;
    ThreadRecording::tMainThreadRecording = recording;
    ThreadRecording::gMainThreadRecording.store(recording, std::memory_order_relaxed);
}

ThreadID Thread::GetMainThreadID()
{
    return s_MainThread;
}

bool Thread::CurrentThreadIsMainThread()
{
    return s_MainThreadRecorded && IsCurrentThread(s_MainThread);
}
