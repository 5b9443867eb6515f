#pragma once
// Helpers the benchmark programs share: whether the run is CTest's brief one, where the build
// folder is, the best of several timed rounds of one piece of work, and two pieces of work timed
// alternately.

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

// CTest runs every benchmark once, briefly, with ORVEL_BENCHMARK_BRIEF=1: a program whose cases
// are long by their own steps or sizes takes fewer steps and smaller sizes then, and makes the same
// checks. Run by hand, for its figures, it runs in full.
inline bool BenchmarkBrief()
{
    const char* brief = std::getenv("ORVEL_BENCHMARK_BRIEF");
    return brief != nullptr && *brief != '\0' && std::strcmp(brief, "0") != 0;
}

// A long case's steps, sizes, rounds or seconds: `full` run by hand, `brief` in CTest's brief run.
template<class T>
T FullOrBrief(T full, T brief)
{
    return BenchmarkBrief() ? brief : full;
}

// <build> for a program at <build>/Benchmarks/<program>.
inline std::string BenchmarkBuildFolder()
{
    char path[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string exe(path, length > 0 ? (size_t)length : 0);
    std::string build = exe.substr(0, exe.rfind('/'));
    return build.substr(0, build.rfind('/'));
}

// The fastest of `rounds` runs of the work, in nanoseconds.
template<class F>
double BestNanoseconds(F work, int rounds)
{
    double best = 1e300;
    for (int round = 0; round < rounds; ++round)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        if (ns < best)
            best = ns;
    }
    return best;
}

// The calling thread's processor time in nanoseconds: a run the scheduler interrupts is not
// charged for the wait.
inline double ThreadNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec * 1e9 + (double)now.tv_nsec;
}

// Two pieces of work measured side by side: the medians of each one's rounds and of the ratio
// first / second within each round.
struct AlternatedNanoseconds
{
    double first = 0, second = 0, ratio = 0;
};

// Times `first` and `second` alternately, one run of each per round (which goes first alternates
// too), each in the thread's processor time, so both see the same machine load and neither has
// the caches of a run of its own; the ratio is taken within each round before the median.
template<class A, class B>
AlternatedNanoseconds AlternateNanoseconds(A first, B second, int rounds)
{
    std::vector<double> a, b, ratios;
    auto timed = [](auto& work) {
        const double start = ThreadNanoseconds();
        work();
        return ThreadNanoseconds() - start;
    };
    for (int round = 0; round < rounds; ++round)
    {
        double firstNs, secondNs;
        if (round % 2 == 0)
        {
            firstNs = timed(first);
            secondNs = timed(second);
        }
        else
        {
            secondNs = timed(second);
            firstNs = timed(first);
        }
        a.push_back(firstNs);
        b.push_back(secondNs);
        ratios.push_back(secondNs > 0 ? firstNs / secondNs : 0.0);
    }
    auto median = [](std::vector<double>& values) {
        if (values.empty())
            return 0.0;
        std::sort(values.begin(), values.end());
        const std::size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
    };
    AlternatedNanoseconds result;
    result.first = median(a);
    result.second = median(b);
    result.ratio = median(ratios);
    return result;
}
