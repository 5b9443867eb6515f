/*
 * Exercises the job scheduler through its group cycle: BeginGroup reserves a slot and a job count,
 * SubmitJob adds jobs, and WaitForGroup blocks until they are done and frees the slot. Jobs are
 * plain functions over structs on the test's stack, which therefore have to outlive the wait.
 * Results, run counts and thread IDs written by the jobs show where and how often they ran, and
 * captured console text shows why a call was refused. Loops that wait for other threads are mostly
 * bounded, so a failure there ends the test and does not hang it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <vector>

#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Runtime/Utilities/ConsoleCapture.h"

namespace
{
    // Counts matches that do not overlap, continuing after the end of each one. The searched text
    // must not be empty, or the search would never advance.
    size_t Occurrences(const ConsoleCapture& console, const std::string& part)
    {
        const std::string text = console.GetText();
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }

    struct CountingJob
    {
        std::atomic<int>* runs;
        int value;
        ThreadID thread;
    };

    void* RunCountingJob(void* data)
    {
        CountingJob& job = *static_cast<CountingJob*>(data);
        job.runs->fetch_add(1);
        job.thread = Thread::GetCurrentThreadID();
        // The result is an integer carried in the pointer, not an address, and must not be
        // dereferenced.
        return reinterpret_cast<void*>(static_cast<intptr_t>(job.value * 2));
    }

    // Blocks until released, so a test can hold a group open.
    struct GateJob
    {
        std::atomic<bool> release{false};
        std::atomic<bool> started{false};
    };

    // Reports its start, then sleeps in short steps until released. There is no time limit, so a
    // test must set release before it waits for the group.
    void* RunGateJob(void* data)
    {
        GateJob& gate = *static_cast<GateJob*>(data);
        gate.started = true;
        while (!gate.release.load())
            Thread::Sleep(0.0005);
        return nullptr;
    }

    TEST(JobScheduler, WorkerCountIsProcessorsLessOneAtMost128)
    {
        // The count leaves one processor for the calling thread, is capped at 128, and stays at 0
        // for 0 processors instead of going negative.
        const int cases[][2] = { {1, 0}, {2, 1}, {4, 3}, {129, 128}, {200, 128}, {0, 0} };
        for (const auto& c : cases)
            EXPECT_EQ(c[1], JobScheduler::WorkerCountForProcessors(c[0])) << c[0] << " processors";
    }

    TEST(JobScheduler, EveryJobRunsOnceWithItsResultBeforeTheWaitReturns)
    {
        // Covers jobs run by the caller alone, by one worker, and by several.
        for (int workers : {0, 1, 3})
        {
            JobScheduler scheduler(workers, 4);
            EXPECT_EQ(workers, scheduler.GetWorkerCount());
            // Repeated rounds on one scheduler also check that a group can be used again after its
            // wait.
            for (int round = 0; round < 3; ++round)
            {
                const int count = 300 + round * 10; // more than one step of 256
                std::atomic<int> runs{0};
                // Both vectors get their full size up front, because the scheduler is handed
                // pointers to their elements and a later reallocation would invalidate them.
                std::vector<CountingJob> jobs(count);
                std::vector<void*> results(count, nullptr);
                const int group = scheduler.BeginGroup(count);
                ASSERT_GE(group, 0);
                for (int i = 0; i < count; ++i)
                {
                    // The job is filled in before it is submitted, since a worker may start it at
                    // once.
                    jobs[i] = CountingJob{ &runs, i, ThreadID() };
                    EXPECT_TRUE(scheduler.SubmitJob(group, &RunCountingJob, &jobs[i], &results[i]));
                }
                scheduler.WaitForGroup(group);
                // The total complements the results: job 0 returns 0, which looks the same as a
                // result that was never written.
                EXPECT_EQ(count, runs.load()) << workers << " workers";
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ(i * 2, (int)reinterpret_cast<intptr_t>(results[i])) << i;
            }
        }
    }

    TEST(JobScheduler, WithoutWorkersJobsRunAtOnceOnTheCaller)
    {
        JobScheduler scheduler(0, 4);
        std::atomic<int> runs{0};
        CountingJob job{ &runs, 21, ThreadID() };
        void* result = nullptr;
        const int group = scheduler.BeginGroup(1);
        EXPECT_TRUE(scheduler.SubmitJob(group, &RunCountingJob, &job, &result));
        EXPECT_EQ(1, runs.load()); // before the wait
        EXPECT_EQ(42, (int)reinterpret_cast<intptr_t>(result));
        EXPECT_TRUE(Thread::IsCurrentThread(job.thread));
        // The job is already done, but the wait is still what gives the group back.
        scheduler.WaitForGroup(group);
    }

    // Each job waits (up to a few seconds) until all jobs of its round have started, so the round
    // completes promptly only when they run at the same time on different threads.
    struct RendezvousJob
    {
        std::atomic<int>* started;
        int expected;
        bool metOthers;
        ThreadID thread;
    };

    void* RunRendezvousJob(void* data)
    {
        RendezvousJob& job = *static_cast<RendezvousJob*>(data);
        job.thread = Thread::GetCurrentThreadID();
        // Each job counts itself before waiting. The counter never goes down, so a job that looks
        // late still sees the full number.
        job.started->fetch_add(1);
        // At most 5000 sleeps of a millisecond, about five seconds, after which metOthers reports
        // the failure.
        for (int i = 0; i < 5000 && job.started->load() < job.expected; ++i)
            Thread::Sleep(0.001);
        job.metOthers = job.started->load() >= job.expected;
        return nullptr;
    }

    TEST(JobScheduler, JobsRunInParallelOnWorkersAndTheWaiter)
    {
        // Two workers for three jobs that wait for each other: the third can start in time only if
        // the thread in WaitForGroup runs it.
        JobScheduler scheduler(2, 4);
        std::atomic<int> started{0};
        RendezvousJob jobs[3];
        const int group = scheduler.BeginGroup(3);
        for (RendezvousJob& job : jobs)
        {
            job = RendezvousJob{ &started, 3, false, ThreadID() };
            scheduler.SubmitJob(group, &RunRendezvousJob, &job, nullptr);
        }
        scheduler.WaitForGroup(group);
        int onCaller = 0;
        for (const RendezvousJob& job : jobs)
        {
            EXPECT_TRUE(job.metOthers);
            onCaller += Thread::IsCurrentThread(job.thread);
        }
        // A thread held inside one job can not take another until all three have started, so the
        // caller runs one at most.
        EXPECT_LE(onCaller, 1);
    }

    TEST(JobScheduler, AFifthGroupIsRefusedAndItsJobsAreNotRun)
    {
        JobScheduler scheduler(1, 4);
        ConsoleCapture log;
        std::set<int> groups;
        for (int i = 0; i < 4; ++i)
            groups.insert(scheduler.BeginGroup(0));
        // Compared as a set, so the order in which the slots are handed out does not matter.
        EXPECT_EQ((std::set<int>{0, 1, 2, 3}), groups);

        const int refused = scheduler.BeginGroup(1);
        EXPECT_EQ(-1, refused);
        EXPECT_EQ(1u, Occurrences(log, "JobScheduler: too many job groups"));

        std::atomic<int> runs{0};
        CountingJob job{ &runs, 1, ThreadID() };
        EXPECT_FALSE(scheduler.SubmitJob(refused, &RunCountingJob, &job, nullptr));
        scheduler.WaitForGroup(refused);
        // One message from the submit and one from the wait, both given the refused ID -1.
        EXPECT_EQ(2u, Occurrences(log, "Invalid job group ID"));
        EXPECT_EQ(0, runs.load());

        // Empty groups are freed by their wait without blocking, and can be reserved again.
        for (int group : groups)
            scheduler.WaitForGroup(group);
        EXPECT_GE(scheduler.BeginGroup(0), 0);
    }

    TEST(JobScheduler, JobsBeyondTheReservedCountAreRefused)
    {
        JobScheduler scheduler(1, 4);
        ConsoleCapture log;
        GateJob gate;
        std::atomic<int> runs{0};
        CountingJob extra{ &runs, 1, ThreadID() };

        const int group = scheduler.BeginGroup(1);
        // The gate keeps the group unfinished, so the next submit is refused for exceeding the
        // reserved count of 1 and not because the group has ended.
        ASSERT_TRUE(scheduler.SubmitJob(group, &RunGateJob, &gate, nullptr));
        EXPECT_FALSE(scheduler.SubmitJob(group, &RunCountingJob, &extra, nullptr));
        EXPECT_EQ(1u, Occurrences(log, "more jobs submitted than the group reserved"));
        // Has to come before the wait, which would otherwise never return.
        gate.release = true;
        scheduler.WaitForGroup(group);
        EXPECT_EQ(0, runs.load());
        EXPECT_TRUE(gate.started.load());
    }

    TEST(JobScheduler, AWaitForAFinishedGroupReturnsAndFreesIt)
    {
        JobScheduler scheduler(2, 1);
        std::atomic<int> runs{0};
        CountingJob job{ &runs, 3, ThreadID() };
        const int group = scheduler.BeginGroup(1);
        ASSERT_EQ(0, group);
        scheduler.SubmitJob(group, &RunCountingJob, &job, nullptr);
        // Gives a worker up to about two seconds to run the job before this thread enters the
        // wait, where it could run the job itself.
        for (int i = 0; i < 2000 && runs.load() == 0; ++i)
            Thread::Sleep(0.001);
        EXPECT_EQ(1, runs.load());
        scheduler.WaitForGroup(group);
        // The only group is free again.
        ConsoleCapture log;
        // With a single slot, this succeeds only if the wait above freed it.
        EXPECT_EQ(0, scheduler.BeginGroup(4));
        EXPECT_EQ("", log.GetText());
        // Four jobs were reserved and none submitted, yet the wait returns: it depends on
        // submitted jobs, not on the reservation.
        scheduler.WaitForGroup(0);
    }

    TEST(JobScheduler, GlobalSchedulerExistsBetweenCreateAndDestroy)
    {
        // Requires that no earlier test in the process left a global scheduler behind.
        EXPECT_EQ(nullptr, GetJobScheduler());
        CreateJobScheduler();
        ASSERT_NE(nullptr, GetJobScheduler());
        EXPECT_EQ(4, GetJobScheduler()->GetGroupCount());
        EXPECT_LE(GetJobScheduler()->GetWorkerCount(), 128);
        DestroyJobScheduler();
        EXPECT_EQ(nullptr, GetJobScheduler());
    }
}
