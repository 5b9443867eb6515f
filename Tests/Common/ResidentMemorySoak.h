#pragma once
// A program of the build left running for a while, its resident memory sampled from /proc as it
// runs: how much it grows per minute once it has settled (the idle-menu soak benchmark). With
// ORVEL_SOAK_ENGINE_FIGURES defined (a program linked with the shell and the engine whole, as the
// player links them), the player's own run in a child of this process as well, sampling from inside
// the engine what each of its allocators holds and how many objects of each class are alive.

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
        ended = WaitForChildWithin(pid, ChildDeadlineSeconds(), status);
    }
    const std::string hung = ended ? std::string() : EndHungChild(pid, child.program, ChildDeadlineSeconds());
    soak.status = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    soak.printed = ReadWholeFile(scratch / "child.out") + ReadWholeFile(scratch / "child.err") + hung;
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

// The least-squares slope of (seconds, value) pairs in value per minute (0 with fewer than two).
inline double SlopePerMinute(const std::vector<std::pair<double, double>>& points)
{
    std::vector<MemorySample> samples;
    for (const auto& point : points)
        samples.push_back({ point.first, point.second });
    return GrowthPerMinute(samples);
}

#if defined(ORVEL_SOAK_ENGINE_FIGURES)

#include <malloc.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "Classes/EngineInterface.h"
#include "Classes/PlayerHost.h"
#include "External/iOS/NSRunLoop.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"

// What the engine held at one moment of a run, read on the main thread at the end of a frame.
struct EngineMemorySample
{
    double seconds = 0;      // on the run's clock (the virtual display's, or the real one) since it began
    long long frame = 0;     // engine frames so far
    double megabytes = 0;    // resident
    // Used bytes of each of the engine's allocators by name ("ALLOC_GFX" ...), and, under "malloc
    // heap", the bytes the C library's heap has handed out and not had back.
    std::map<std::string, long long> bytes;
    std::map<std::string, long long> objects;   // live objects by class name
};

struct EngineMemorySoak
{
    std::vector<EngineMemorySample> samples;   // from the settling time on, one per interval
    int status = -1;                           // the child's exit status; -1 when it was ended or crashed
    std::string printed;                       // the child's standard output, then its standard error
};

// The growth of one figure per minute over the samples (a least-squares slope); `bytes` picks an
// allocator's bytes, otherwise a class's object count.
inline double EngineGrowthPerMinute(const EngineMemorySoak& soak, const std::string& name, bool bytes)
{
    std::vector<std::pair<double, double>> points;
    for (const EngineMemorySample& sample : soak.samples)
    {
        const auto& figures = bytes ? sample.bytes : sample.objects;
        const auto it = figures.find(name);
        points.push_back({ sample.seconds, it != figures.end() ? double(it->second) : 0.0 });
    }
    return SlopePerMinute(points);
}

namespace EngineMemorySoakDetail
{
    struct Watch
    {
        std::FILE* out = nullptr;
        bool realClock = false;
        double settle = 0, measured = 0, interval = 1, next = 0, realStart = 0;
        long long frames = 0;
    };
    inline Watch& TheWatch()
    {
        static Watch watch;
        return watch;
    }

    inline double SteadySeconds()
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    inline void WriteSample(Watch& watch, double seconds)
    {
        std::fprintf(watch.out, "sample %.3f %lld %.3f\n", seconds, watch.frames, ResidentMegabytes(getpid()));
        MemoryManager& manager = GetMemoryManager();
        for (int i = 0; i < manager.GetAllocatorCount(); ++i)
            if (BaseAllocator* allocator = manager.GetAllocatorAtIndex(i))
                std::fprintf(watch.out, "bytes %lld %s\n", (long long)allocator->GetUsedBytes(), allocator->GetName());
        std::fprintf(watch.out, "bytes %lld malloc heap\n", (long long)mallinfo2().uordblks);
        std::map<std::string, long long> objects;
        if (const InstanceIDMap* map = Object::GetInstanceIDMap())
            for (const auto& entry : *map)
                if (entry.second != nullptr)
                    ++objects[entry.second->GetClassName()];
        for (const auto& [name, count] : objects)
            std::fprintf(watch.out, "objects %lld %s\n", count, name.c_str());
        std::fflush(watch.out);
    }

    // At the end of each engine frame: a sample once per interval after the settling time, and
    // the run's end once the measured time is over (the child leaves at once: what it held is
    // in the samples).
    inline void AfterFrame(bool starting)
    {
        Watch& watch = TheWatch();
        if (starting || watch.out == nullptr)
            return;
        ++watch.frames;
        const double seconds = watch.realClock ? SteadySeconds() - watch.realStart : NSRunLoop::mainRunLoop().now();
        if (seconds < watch.next)
            return;
        WriteSample(watch, seconds);
        watch.next += watch.interval;
        if (watch.next > watch.settle + watch.measured + 1e-9)
        {
            std::fclose(watch.out);
            std::fflush(nullptr);
            _exit(0);
        }
    }

    inline EngineMemorySoak ReadSamples(const std::string& path)
    {
        EngineMemorySoak soak;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line))
        {
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            if (kind == "sample")
            {
                soak.samples.emplace_back();
                words >> soak.samples.back().seconds >> soak.samples.back().frame >> soak.samples.back().megabytes;
                continue;
            }
            long long value = 0;
            words >> value;
            std::string name;
            std::getline(words >> std::ws, name);
            if (soak.samples.empty())
                continue;
            if (kind == "bytes")
                soak.samples.back().bytes[name] = value;
            else if (kind == "objects")
                soak.samples.back().objects[name] = value;
        }
        return soak;
    }
}

// Plays `bundle` as `orvel-player --bundle <bundle> --frames 0` (with --realtime on the real clock;
// otherwise on the virtual display, which steps without waiting) in a child of this process,
// headless, with XDG_DATA_HOME at `home`; from `settle` seconds of the run's clock on it samples
// the engine every `interval` seconds for `measured` seconds, then the child leaves. A child that
// runs `wallLimit` seconds of the real clock is ended (what it sampled so far is kept).
inline EngineMemorySoak SoakPlayerRunInChild(const std::string& bundle, const std::string& home, bool realClock,
    double settle, double measured, double interval, double wallLimit)
{
    TemporaryFolder scratch;
    const std::string samplesPath = scratch / "samples.txt";
    const std::string outPath = scratch / "child.out", errPath = scratch / "child.err";
    std::vector<std::string> words = { "orvel-player", "--bundle", bundle, "--frames", "0" };
    if (realClock)
        words.push_back("--realtime");
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        std::vector<const char*> argv;
        for (const std::string& word : words)
            argv.push_back(word.c_str());
        PlayerHostOptions options;
        std::string error;
        if (!ParsePlayerHostArguments(int(argv.size()), argv.data(), bundle, options, error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            _exit(125);
        }
        EngineMemorySoakDetail::Watch& watch = EngineMemorySoakDetail::TheWatch();
        watch.out = std::fopen(samplesPath.c_str(), "w");
        if (watch.out == nullptr)
            _exit(124);
        watch.realClock = realClock;
        watch.settle = watch.next = settle;
        watch.measured = measured;
        watch.interval = interval;
        watch.realStart = EngineMemorySoakDetail::SteadySeconds();
        SetPlayerLoopStepObserver(&EngineMemorySoakDetail::AfterFrame);
        const int status = RunPlayer(options);
        std::fflush(nullptr);
        _exit(status == 0 ? 123 : status);   // the run ended before its measured time
    }
    EngineMemorySoak soak;
    if (pid <= 0)
        return soak;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    int status = 0;
    bool ended = false;
    while (!(ended = waitpid(pid, &status, WNOHANG) == pid)
        && std::chrono::duration<double>(Clock::now() - start).count() < wallLimit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!ended)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    soak.samples = EngineMemorySoakDetail::ReadSamples(samplesPath).samples;
    soak.status = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    soak.printed = ReadWholeFile(outPath) + ReadWholeFile(errPath);
    return soak;
}

#endif
