#pragma once
// A program of the build left running for a while, its resident memory sampled from /proc as it
// runs: how much it grows per minute once it has settled (the idle-menu soak benchmark).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

// The resident set of process `pid` in MB (VmRSS); a negative value when it cannot be read.
inline double ResidentMegabytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return -1.0;
}

struct MemorySample
{
    double seconds;   // since the child started
    double megabytes; // resident
};

struct MemorySoak
{
    std::vector<MemorySample> samples; // after the settling time, one per interval
    int status = -1;                   // the child's exit status after SIGTERM; -1 when it did not exit by itself
    std::string printed;               // standard output, then standard error
};

// Starts `child`, lets it settle for `settle` seconds, samples its resident memory every `interval`
// seconds for `measured` seconds, then ends it with SIGTERM (the player's terminate path) and
// waits for it.
inline MemorySoak SoakChildProgram(const ChildProgram& child, double settle, double measured, double interval)
{
    using Clock = std::chrono::steady_clock;
    TemporaryFolder scratch;
    MemorySoak soak;
    const Clock::time_point start = Clock::now();
    const pid_t pid = StartChildProgram(child, scratch / "child.out", scratch / "child.err");
    if (pid <= 0)
        return soak;
    const auto since = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    bool ended = false;
    int status = 0;
    for (double next = settle; next <= settle + measured + 1e-9 && !ended; next += interval)
    {
        while (since() < next && !ended)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ended = waitpid(pid, &status, WNOHANG) == pid;
        }
        if (!ended)
        {
            const double megabytes = ResidentMegabytes(pid);
            if (megabytes >= 0.0)
                soak.samples.push_back({ since(), megabytes });
        }
    }
    if (!ended)
    {
        kill(pid, SIGTERM);
        ended = waitpid(pid, &status, 0) == pid;
    }
    soak.status = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    soak.printed = ReadWholeFile(scratch / "child.out") + ReadWholeFile(scratch / "child.err");
    return soak;
}

// The least-squares slope of the samples in MB per minute (0 with fewer than two samples): a
// steady climb shows through the allocator's steps up and down.
inline double GrowthPerMinute(const std::vector<MemorySample>& samples)
{
    if (samples.size() < 2)
        return 0.0;
    double meanTime = 0.0, meanSize = 0.0;
    for (const MemorySample& sample : samples)
    {
        meanTime += sample.seconds;
        meanSize += sample.megabytes;
    }
    meanTime /= double(samples.size());
    meanSize /= double(samples.size());
    double covariance = 0.0, variance = 0.0;
    for (const MemorySample& sample : samples)
    {
        covariance += (sample.seconds - meanTime) * (sample.megabytes - meanSize);
        variance += (sample.seconds - meanTime) * (sample.seconds - meanTime);
    }
    return variance > 0.0 ? covariance / variance * 60.0 : 0.0;
}

// The one-minute load average of the machine, printed beside timing figures.
inline double LoadAverage()
{
    double load = -1.0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}
