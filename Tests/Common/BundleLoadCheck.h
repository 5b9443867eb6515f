#pragma once
// Checks of a written bundle from inside the engine: started on the bundle as the shell starts it,
// its first level loaded, then a check that lists what it found wrong. Runs in a child process (a
// death test): the engine, and the managed runtime, start once per process.

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PlatformDependent/iOS/PlatformServicesIPhone.h"
#include "Runtime/Misc/Player.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

// Adds a problem line to `problems` when the condition does not hold.
#define CHECK_THAT(condition) \
    do { if (!(condition)) problems.push_back("failed: " #condition); } while (0)

// Ends a check's child process with `status`: without the engine's teardown, and without the
// destructors that would remove the temporary folders the child made, so it removes them itself.
[[noreturn]] inline void EndCheckChild(int status)
{
    std::fflush(stderr);
    TemporaryFolder::RemoveThoseOfThisProcess();
    _exit(status);
}

// `startRuntime`, when given, starts the managed runtime over the bundle's Data/Managed first (as
// the shell does before the engine). Exits 0 when the check found nothing wrong, 1 after printing
// each problem on standard error, 2 or 3 when start-up failed.
template<class Check>
[[noreturn]] void StartLoadAndCheck(const std::string& bundle, Check check, bool (*startRuntime)(const std::string& managedFolder) = nullptr)
{
    if (startRuntime != nullptr && !startRuntime(bundle + "/Data/Managed"))
    {
        std::fprintf(stderr, "the managed runtime did not start\n");
        EndCheckChild(3);
    }
    InstallIPhonePlatformServices();
    PlayerRuntimeInitialize();
    if (!PlayerInitEngineNoGraphics(bundle + "/Data", bundle) || !PlayerInitEngineGraphics())
    {
        std::fprintf(stderr, "start-up failed\n");
        EndCheckChild(2);
    }
    PlayerLoadFirstLevel();
    std::vector<std::string> problems;
    check(problems);
    for (const std::string& problem : problems)
        std::fprintf(stderr, "%s\n", problem.c_str());
    EndCheckChild(problems.empty() ? 0 : 1);
}
