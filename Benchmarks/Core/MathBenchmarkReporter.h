#pragma once

// Console reporter that also keeps each benchmark's real time per iteration, so that a program
// can print ratios between benchmarks measured in the same run.

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            m_Seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration of the named benchmark; false when it did not run.
    bool Seconds(const std::string& name, double& seconds) const
    {
        const auto it = m_Seconds.find(name);
        if (it == m_Seconds.end())
            return false;
        seconds = it->second;
        return true;
    }

private:
    std::map<std::string, double> m_Seconds;
};

// Runs the registered benchmarks through a RecordingReporter; returns false on bad arguments.
inline bool RunBenchmarks(int& argc, char** argv, RecordingReporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}
