// Job scheduler figures:
//   SmallJobs   10 000 small jobs (a few hundred floating-point operations each) in one group on
//               a scheduler with processors - 1 workers, against calling the same jobs inline on
//               the main thread in the same run: counters "inline_us", "scheduled_us" and
//               "speedup" (inline time / scheduled time), with the worker count.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "PlatformDependent/iOS/SystemInfo.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Thread.h"

namespace
{
    const int kJobCount = 10000;
    const int kValuesPerJob = 256;

    // Input and result live together in the job, about 1 KB each, so no two jobs write to the same
    // variable and they can run in any order on any thread.
    struct SmallJob
    {
        float values[kValuesPerJob];
        float sum;
    };

    // Has the signature the scheduler expects; the result goes into the job and the returned
    // pointer is unused. Inputs are left unchanged, so repeated runs do the same work.
    void* RunSmallJob(void* data)
    {
        SmallJob& job = *static_cast<SmallJob*>(data);
        float sum = 0.0f;
        for (int i = 0; i < kValuesPerJob; ++i)
            sum += std::sqrt(job.values[i] * job.values[i] + 1.0f);
        job.sum = sum;
        return nullptr;
    }

    double SecondsSince(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    void BM_SmallJobs(benchmark::State& state)
    {
        // The library may call this function several times while it settles on an iteration count,
        // but the thread set-up should happen once.
        static bool initialized = false;
        if (!initialized)
        {
            initialized = true;
            Thread::RecordMainThread();
            MemoryManager::RegisterThread();
        }
        const int workers = JobScheduler::WorkerCountForProcessors(GetProcessorCount());
        JobScheduler scheduler(workers, JobScheduler::kGlobalGroupCount);
        // About 10 MB in total, so it is kept on the heap. Filling it comes before the timed loop.
        std::vector<SmallJob> jobs(kJobCount);
        for (int j = 0; j < kJobCount; ++j)
            for (int i = 0; i < kValuesPerJob; ++i)
                jobs[j].values[i] = (float)(j + i);

        double inlineSeconds = 0.0, scheduledSeconds = 0.0;
        double checksum = 0.0;
        // Both passes run in every iteration, so they meet similar machine conditions. The
        // library's own time column therefore covers the two together; the counters tell them
        // apart.
        for (auto _ : state)
        {
            auto start = std::chrono::steady_clock::now();
            for (int j = 0; j < kJobCount; ++j)
                RunSmallJob(&jobs[j]);
            inlineSeconds += SecondsSince(start);
            checksum += jobs[kJobCount - 1].sum;

            start = std::chrono::steady_clock::now();
            // The group is opened for exactly the number of jobs submitted below.
            const int group = scheduler.BeginGroup(kJobCount);
            for (int j = 0; j < kJobCount; ++j)
                scheduler.SubmitJob(group, &RunSmallJob, &jobs[j], nullptr);
            // Must return before the clock is read and the sums are used, and before the next
            // iteration writes to the same jobs.
            scheduler.WaitForGroup(group);
            scheduledSeconds += SecondsSince(start);
            checksum += jobs[kJobCount - 1].sum;
        }
        // Makes the sums count as used, so the compiler cannot drop the work.
        benchmark::DoNotOptimize(checksum);
        const double runs = (double)state.iterations();
        state.counters["workers"] = workers;
        state.counters["inline_us"] = inlineSeconds * 1e6 / runs;
        state.counters["scheduled_us"] = scheduledSeconds * 1e6 / runs;
        // Totals are compared directly because the iteration count cancels out: 4000 us inline
        // against 1000 us scheduled gives 4.0. A zero scheduled time reports 0 instead of
        // dividing.
        state.counters["speedup"] = scheduledSeconds > 0.0 ? inlineSeconds / scheduledSeconds : 0.0;
        std::printf("10000 small jobs: inline %.1f us, scheduled on %d workers + waiter %.1f us, speed-up %.2f\n",
            inlineSeconds * 1e6 / runs, workers, scheduledSeconds * 1e6 / runs,
            scheduledSeconds > 0.0 ? inlineSeconds / scheduledSeconds : 0.0);
    }
    BENCHMARK(BM_SmallJobs)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
