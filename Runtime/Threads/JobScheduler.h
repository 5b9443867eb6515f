#pragma once

// The engine's pool of worker threads for short, independent jobs that the main thread fans
// out and then waits for (particles, animation, physics, skinning).
//
// A caller reserves a job group for a known number of jobs, submits them, and waits for the
// group; while it waits the calling thread runs jobs of that group itself:
//
//     int group = scheduler.BeginGroup(count);
//     for (...) scheduler.SubmitJob(group, &Entry, data, &result);
//     scheduler.WaitForGroup(group);
//
// Group reservation and the attaching of workers to groups run under the scheduler lock; taking
// a job, counting submitted jobs, the group state and the sleeping-worker count are lock-free.
// Without workers every job runs at once on the submitting thread.

#include <cstdint>

#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/SemaphoreLock.h"
#include "Runtime/Utilities/dynamic_array.h"

class Thread;

typedef void* (*JobFunction)(void* userData);

struct JobInfo
{
    JobFunction function;
    void* userData;
    void** result;      // optional: receives the function's result
};

struct JobGroup
{
    JobGroup() : state(-1), activeThreads(0), taken(0), count(0), jobs(kMemDynamicArray) {}

    // The three counters sit on cache lines of their own: the submitting thread, the workers
    // taking jobs and the threads finishing them write different ones.
    // -1 free; in use: 1 + the submitted jobs not yet finished.
    alignas(64) volatile int32_t state;
    // Workers currently taking jobs from this group (under the scheduler lock).
    int32_t activeThreads;
    // Index of the next job to hand out.
    alignas(64) volatile int32_t taken;
    // Jobs submitted so far.
    alignas(64) volatile int32_t count;
    // Sized to the number of jobs reserved by BeginGroup; room grows in steps of 256.
    alignas(64) dynamic_array<JobInfo> jobs;
    // Signalled when the state reaches 0.
    Semaphore done;
};

class JobScheduler
{
public:
    enum
    {
        kMaxWorkerCount = 128,
        kJobArrayGranularity = 256,
        kGlobalGroupCount = 4
    };

    // workerCount threads named "OrvelWorker" (none when 0), groupCount job groups; processor
    // is the first processor hint (-1: any processor).
    JobScheduler(int workerCount, int groupCount, int processor = -1);
    ~JobScheduler();

    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // Reserves a free group for up to jobCount jobs; its index, or -1 after logging
    // "JobScheduler: too many job groups" when every group is in use.
    int BeginGroup(int jobCount);
    // Adds a job to the group (runs it at once when there are no workers). False for an invalid
    // group ("Invalid job group ID") and for a job beyond the number the group reserved, which
    // is refused and not run.
    bool SubmitJob(int group, JobFunction function, void* userData, void** result);
    // Runs jobs of the group on the calling thread and waits until all have finished, then frees
    // the group.
    void WaitForGroup(int group);

    int GetWorkerCount() const { return m_ThreadCount; }
    int GetGroupCount() const { return m_GroupCount; }

    // Workers for a device with the given number of processors: one less, at most 128.
    static int WorkerCountForProcessors(int processorCount);

private:
    static void* WorkerMain(void* data);
    bool FetchNextJob(int& currentGroup, JobInfo& job, int& jobGroup);
    bool TakeJobFromGroup(int group, JobInfo& job);
    void ExecuteJob(const JobInfo& job, int group);
    void WakeWorkers(int count);

    JobGroup* m_Groups;
    int m_GroupCount;
    int m_ThreadCount;
    Thread* m_Threads;
    volatile int32_t m_Quit;
    SemaphoreLock m_Lock;
    Semaphore m_WakeSemaphore;
    volatile int32_t m_ThreadsSleeping;
    volatile int32_t m_PriorityGroup;
};

// The global scheduler: processors - 1 workers (at most 128), 4 job groups. Created by the
// graphics-side engine initialisation and destroyed by its clean-up.
void CreateJobScheduler();
void DestroyJobScheduler();
// Null before creation and after destruction.
JobScheduler* GetJobScheduler();
