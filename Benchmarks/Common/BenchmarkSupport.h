#pragma once
// Helpers the benchmark programs share: where the build folder is, and the best of several
// timed rounds of one piece of work.

#include <chrono>
#include <climits>
#include <string>
#include <unistd.h>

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
