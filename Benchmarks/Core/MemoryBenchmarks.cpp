// Cost of the memory manager's paths against the system heap, measured in one run:
//   - temporary-label allocation and free of 64 bytes in LIFO order (nested scratch buffers)
//     against malloc/free of the same blocks in the same order: the temporary label should be
//     at least 5x faster;
//   - default-label allocation and free against malloc/free of the same sizes: at most 2x the
//     time of malloc/free.
// The ratios (of processor time, which other processes on the machine disturb least) are
// printed after the table.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
    const int kDepth = 16;   // live blocks per LIFO round
    const size_t kMixedSizes[] = { 16, 24, 40, 64, 96, 128, 200, 256, 384, 512, 768, 1024 };
    const int kMixedCount = int(sizeof(kMixedSizes) / sizeof(kMixedSizes[0]));

    void MallocLifo64(benchmark::State& state)
    {
        void* blocks[kDepth];
        for (auto _ : state)
        {
            for (int i = 0; i < kDepth; ++i)
                blocks[i] = malloc(64);
            benchmark::DoNotOptimize(blocks);
            for (int i = kDepth - 1; i >= 0; --i)
                free(blocks[i]);
        }
        state.SetItemsProcessed(state.iterations() * kDepth);
    }

    void TempLabelLifo64(benchmark::State& state)
    {
        void* blocks[kDepth];
        for (auto _ : state)
        {
            for (int i = 0; i < kDepth; ++i)
                blocks[i] = ORVEL_MALLOC(kMemTempAlloc, 64);
            benchmark::DoNotOptimize(blocks);
            for (int i = kDepth - 1; i >= 0; --i)
                ORVEL_FREE(kMemTempAlloc, blocks[i]);
        }
        state.SetItemsProcessed(state.iterations() * kDepth);
    }

    void MallocPairs(benchmark::State& state, size_t fixedSize)
    {
        for (auto _ : state)
        {
            for (int i = 0; i < kMixedCount; ++i)
            {
                void* p = malloc(fixedSize != 0 ? fixedSize : kMixedSizes[i]);
                benchmark::DoNotOptimize(p);
                free(p);
            }
        }
        state.SetItemsProcessed(state.iterations() * kMixedCount);
    }

    void DefaultLabelPairs(benchmark::State& state, size_t fixedSize)
    {
        for (auto _ : state)
        {
            for (int i = 0; i < kMixedCount; ++i)
            {
                void* p = ORVEL_MALLOC(kMemDefault, fixedSize != 0 ? fixedSize : kMixedSizes[i]);
                benchmark::DoNotOptimize(p);
                ORVEL_FREE(kMemDefault, p);
            }
        }
        state.SetItemsProcessed(state.iterations() * kMixedCount);
    }

    void MallocLifoMixed(benchmark::State& state)
    {
        void* blocks[kMixedCount];
        for (auto _ : state)
        {
            for (int i = 0; i < kMixedCount; ++i)
                blocks[i] = malloc(kMixedSizes[i]);
            benchmark::DoNotOptimize(blocks);
            for (int i = kMixedCount - 1; i >= 0; --i)
                free(blocks[i]);
        }
        state.SetItemsProcessed(state.iterations() * kMixedCount);
    }

    void DefaultLabelLifoMixed(benchmark::State& state)
    {
        void* blocks[kMixedCount];
        for (auto _ : state)
        {
            for (int i = 0; i < kMixedCount; ++i)
                blocks[i] = ORVEL_MALLOC(kMemDefault, kMixedSizes[i]);
            benchmark::DoNotOptimize(blocks);
            for (int i = kMixedCount - 1; i >= 0; --i)
                ORVEL_FREE(kMemDefault, blocks[i]);
        }
        state.SetItemsProcessed(state.iterations() * kMixedCount);
    }

    // Keeps the processor time per iteration of every run, to compute the ratios afterwards.
    class RatioReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns(const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns(runs);
            // The fastest repetition: other work on the machine only ever adds time.
            for (const Run& run : runs)
            {
                if (run.run_type != Run::RT_Iteration || run.iterations <= 0)
                    continue;
                std::string name = run.benchmark_name();
                const size_t repeats = name.find("/repeats:");
                if (repeats != std::string::npos)
                    name.erase(repeats);
                auto found = m_Times.find(name);
                if (found == m_Times.end() || run.GetAdjustedCPUTime() < found->second)
                    m_Times[name] = run.GetAdjustedCPUTime();
            }
        }

        bool Ratio(const char* slow, const char* fast, double& ratio) const
        {
            auto a = m_Times.find(slow);
            auto b = m_Times.find(fast);
            if (a == m_Times.end() || b == m_Times.end() || b->second <= 0.0)
                return false;
            ratio = a->second / b->second;
            return true;
        }

    private:
        std::map<std::string, double> m_Times;
    };
}

// Each measurement is repeated; the ratios use the fastest repetition of each.
const int kRepetitions = 5;
BENCHMARK(MallocLifo64)->Repetitions(kRepetitions);
BENCHMARK(TempLabelLifo64)->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(MallocPairs, mixed, 0)->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(DefaultLabelPairs, mixed, 0)->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(MallocPairs, 64, 64)->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(DefaultLabelPairs, 64, 64)->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(MallocPairs, 4096, 4096)->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(DefaultLabelPairs, 4096, 4096)->Repetitions(kRepetitions);
BENCHMARK(MallocLifoMixed)->Repetitions(kRepetitions);
BENCHMARK(DefaultLabelLifoMixed)->Repetitions(kRepetitions);

int main(int argc, char** argv)
{
    // The engine's main thread: the label allocators and this thread's stack allocator.
    MemoryManager::RegisterThread();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const struct { const char* slow; const char* fast; const char* text; } ratios[] = {
        { "MallocLifo64", "TempLabelLifo64", "temporary label speed-up over malloc/free, 64 B LIFO (want >= 5)" },
        { "DefaultLabelPairs/mixed", "MallocPairs/mixed", "default label time / malloc time, mixed 16 B-1 KB pairs (want <= 2)" },
        { "DefaultLabelPairs/64", "MallocPairs/64", "default label time / malloc time, 64 B pairs (want <= 2)" },
        { "DefaultLabelPairs/4096", "MallocPairs/4096", "default label time / malloc time, 4 KB pairs (want <= 2)" },
        { "DefaultLabelLifoMixed", "MallocLifoMixed", "default label time / malloc time, mixed sizes LIFO (want <= 2)" },
    };
    for (const auto& r : ratios)
    {
        double ratio;
        if (reporter.Ratio(r.slow, r.fast, ratio))
            printf("%-80s %.2f\n", r.text, ratio);
    }
    benchmark::Shutdown();
    return 0;
}
