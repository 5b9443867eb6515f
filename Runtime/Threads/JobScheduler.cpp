/*
 * Hands jobs from a submitting thread to sleeping workers through a fixed set of groups.
 * BeginGroup claims a group and sizes its array, SubmitJob publishes jobs one by one, and
 * WaitForGroup helps run them before freeing the group. Workers loop between FetchNextJob and
 * ExecuteJob and sleep on one shared semaphore when no group has work. The group state ties this
 * together: it counts unfinished jobs plus one held by the opener, so it cannot reach 0 until
 * WaitForGroup gives that one up.
 */
#include "Runtime/Threads/JobScheduler.h"

#include <algorithm>

#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Utility.h"

namespace
{
    JobScheduler* gJobScheduler = nullptr;
}

// One processor gives 0 workers, which makes SubmitJob run jobs itself; 4 give 3, and 200 are
// capped at 128.
int JobScheduler::WorkerCountForProcessors(int processorCount)
{
    return std::clamp(processorCount - 1, 0, (int)kMaxWorkerCount);
}

JobScheduler::JobScheduler(int workerCount, int groupCount, int processor)
    : m_Groups(nullptr)
    , m_GroupCount(std::max(groupCount, 0))
    , m_ThreadCount(std::clamp(workerCount, 0, (int)kMaxWorkerCount))
    , m_Threads(nullptr)
    , m_Quit(0)
    , m_ThreadsSleeping(0)
    , m_PriorityGroup(0)
{
    // The groups must exist before the first Run below, because a worker scans them as soon as it
    // starts.
    m_Groups = new JobGroup[m_GroupCount > 0 ? m_GroupCount : 1];
    if (m_ThreadCount > 0)
    {
        m_Threads = new Thread[m_ThreadCount];
        for (int i = 0; i < m_ThreadCount; ++i)
        {
            m_Threads[i].SetName("OrvelWorker");
            // Workers get consecutive hints: a first processor of 2 with three workers gives 2, 3
            // and 4.
            m_Threads[i].Run(&JobScheduler::WorkerMain, this, 0, processor >= 0 ? processor + i : -1);
        }
    }
}

JobScheduler::~JobScheduler()
{
    if (m_ThreadCount > 0)
    {
        // The flag is set before the signals so that a woken worker sees it in its loop test. Each
        // worker needs one signal, and the semaphore keeps a signal that arrives before the wait.
        // The groups are deleted only after all workers have been joined.
        AtomicStore(&m_Quit, 1);
        FullMemoryBarrier();
        for (int i = 0; i < m_ThreadCount; ++i)
            m_WakeSemaphore.Signal();
        for (int i = 0; i < m_ThreadCount; ++i)
            m_Threads[i].WaitForExit(true);
        delete[] m_Threads;
    }
    delete[] m_Groups;
}

int JobScheduler::BeginGroup(int jobCount)
{
    if (jobCount < 0)
        jobCount = 0;

    m_Lock.Lock();
    int found = -1;
    // Prefers a free group with no worker attached, which can be claimed without waiting.
    for (int i = 0; i < m_GroupCount && found < 0; ++i)
        if (AtomicLoad(&m_Groups[i].state) == -1 && m_Groups[i].activeThreads == 0)
            found = i;
    if (found < 0)
    {
        for (int i = 0; i < m_GroupCount && found < 0; ++i)
            if (AtomicLoad(&m_Groups[i].state) == -1)
                found = i;
        // Workers still attached to the group may be reading its job array: let them detach
        // before the array is reshaped.
        while (found >= 0 && m_Groups[found].activeThreads > 0)
        {
            m_Lock.Unlock();
            Thread::Sleep(0);
            m_Lock.Lock();
        }
    }
    if (found < 0)
    {
        m_Lock.Unlock();
        ErrorString("JobScheduler: too many job groups");
        return -1;
    }

    JobGroup& group = m_Groups[found];
    // The 1 is the opener's own share. With three jobs submitted and none finished the state is 4.
    AtomicStore(&group.state, 1);
    AtomicStore(&group.taken, 0);
    AtomicStore(&group.count, 0);
    // Rounds up to whole steps: 300 jobs get room for 512, 256 stay at 256.
    const size_t room = ((size_t)jobCount + kJobArrayGranularity - 1) / kJobArrayGranularity * kJobArrayGranularity;
    if (group.jobs.capacity() < room)
        group.jobs.reserve(room);
    group.jobs.resize_uninitialized(jobCount);
    m_Lock.Unlock();
    return found;
}

bool JobScheduler::SubmitJob(int groupIndex, JobFunction function, void* userData, void** result)
{
    // Without workers the group is not looked at; its state stays 1, so WaitForGroup finds nothing
    // outstanding and does not block.
    if (m_ThreadCount == 0)
    {
        void* value = function(userData);
        if (result != nullptr)
            *result = value;
        return true;
    }
    if (groupIndex < 0 || groupIndex >= m_GroupCount)
    {
        ErrorString("Invalid job group ID");
        return false;
    }

    JobGroup& group = m_Groups[groupIndex];
    // Only the thread that opened the group submits to it, so the count cannot move under us.
    const int32_t index = AtomicLoad(&group.count);
    if ((size_t)index >= group.jobs.size())
    {
        ErrorString("JobScheduler: more jobs submitted than the group reserved; the job is not run");
        return false;
    }

    // The state rises before the count makes the job visible. The other way round, a worker could
    // finish the job first and drop the state too early. The slot is filled before the count rises
    // for the same reason: a taker reads it at once.
    AtomicIncrement(&group.state);
    JobInfo& job = group.jobs[index];
    job.function = function;
    job.userData = userData;
    job.result = result;
    const int32_t count = AtomicIncrement(&group.count);
    // With 5 jobs submitted and 2 taken, up to 3 workers are woken.
    WakeWorkers(count - AtomicLoad(&group.taken));
    return true;
}

void JobScheduler::WaitForGroup(int groupIndex)
{
    if (groupIndex < 0 || groupIndex >= m_GroupCount)
    {
        ErrorString("Invalid job group ID");
        return;
    }

    JobGroup& group = m_Groups[groupIndex];
    // Gives up the opener's share. A result of 0 means that all jobs have finished and nobody
    // signals done, so waiting here would block. Otherwise whoever finishes last posts one signal,
    // even if that is this thread, and the wait below consumes it.
    if (AtomicDecrement(&group.state) != 0)
    {
        AtomicStore(&m_PriorityGroup, groupIndex);
        JobInfo job;
        while (TakeJobFromGroup(groupIndex, job))
            ExecuteJob(job, groupIndex);
        group.done.Wait();
    }
    // From 0 to -1: the group is free again.
    AtomicDecrement(&group.state);
}

void JobScheduler::WakeWorkers(int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (AtomicLoad(&m_ThreadsSleeping) <= 0)
            return;
        // Claims a sleeper before signalling. If two threads both see 1, one gets 0 and signals,
        // while the other gets -1, restores the count and stops.
        if (AtomicDecrement(&m_ThreadsSleeping) < 0)
        {
            AtomicIncrement(&m_ThreadsSleeping);
            return;
        }
        m_WakeSemaphore.Signal();
    }
}

bool JobScheduler::TakeJobFromGroup(int groupIndex, JobInfo& job)
{
    JobGroup& group = m_Groups[groupIndex];
    for (;;)
    {
        const int32_t taken = AtomicLoad(&group.taken);
        if (taken >= AtomicLoad(&group.count))
            return false;
        // Two threads may both read 3: one stores 4 and owns job 3, the other fails and reads
        // again. So no job is handed out twice.
        if (AtomicCompareExchange(&group.taken, taken + 1, taken))
        {
            job = group.jobs[taken];
            return true;
        }
    }
}

bool JobScheduler::FetchNextJob(int& currentGroup, JobInfo& job, int& jobGroup)
{
    // Fast path without the lock: the worker is still attached to this group, which keeps
    // BeginGroup from reshaping its array.
    if (currentGroup >= 0 && currentGroup == AtomicLoad(&m_PriorityGroup) && TakeJobFromGroup(currentGroup, job))
    {
        jobGroup = currentGroup;
        return true;
    }

    m_Lock.Lock();
    if (currentGroup >= 0)
        --m_Groups[currentGroup].activeThreads;

    const int first = AtomicLoad(&m_PriorityGroup);
    for (int n = 0; n < m_GroupCount; ++n)
    {
        // Starts at the priority group and wraps: from 2 with four groups the order is 2, 3, 0, 1.
        const int index = (first + n) % m_GroupCount;
        if (TakeJobFromGroup(index, job))
        {
            // Attaches under the same lock that BeginGroup holds when it checks for attached
            // workers.
            ++m_Groups[index].activeThreads;
            AtomicStore(&m_PriorityGroup, index);
            currentGroup = index;
            jobGroup = index;
            m_Lock.Unlock();
            return true;
        }
    }
    currentGroup = -1;
    m_Lock.Unlock();
    return false;
}

void JobScheduler::ExecuteJob(const JobInfo& job, int groupIndex)
{
    void* value = job.function(job.userData);
    if (job.result != nullptr)
    {
        // The result must be stored before the state drops, since the waiter may read it once the
        // group is done.
        FullMemoryBarrier();
        *job.result = value;
    }
    if (AtomicDecrement(&m_Groups[groupIndex].state) == 0)
        m_Groups[groupIndex].done.Signal();
}

void* JobScheduler::WorkerMain(void* data)
{
    JobScheduler& scheduler = *static_cast<JobScheduler*>(data);
    int currentGroup = -1;
    while (!AtomicLoad(&scheduler.m_Quit))
    {
        JobInfo job;
        int group;
        if (scheduler.FetchNextJob(currentGroup, job, group))
        {
            scheduler.ExecuteJob(job, group);
            continue;
        }
        // Registers as a sleeper so that WakeWorkers may signal it. Progress does not hang on that
        // signal, because WaitForGroup runs jobs nobody has taken.
        AtomicIncrement(&scheduler.m_ThreadsSleeping);
        scheduler.m_WakeSemaphore.Wait();
    }
    // Leave no attachment behind for BeginGroup to wait on.
    if (currentGroup >= 0)
    {
        scheduler.m_Lock.Lock();
        --scheduler.m_Groups[currentGroup].activeThreads;
        scheduler.m_Lock.Unlock();
    }
    return nullptr;
}

void CreateJobScheduler()
{
    if (gJobScheduler != nullptr)
        return;
    gJobScheduler = new JobScheduler(JobScheduler::WorkerCountForProcessors(GetProcessorCount()),
        JobScheduler::kGlobalGroupCount, -1);
}

void DestroyJobScheduler()
{
    // The destructor joins the workers before the pointer is cleared.
    delete gJobScheduler;
    gJobScheduler = nullptr;
}

JobScheduler* GetJobScheduler()
{
    return gJobScheduler;
}
