#pragma once
// A bundle the runs' suites build from a description, built once for all the test programs of one
// CTest run. The suites of one file run in many programs side by side (the shards), and each
// built the same bundle again. With ORVEL_SHARED_BUNDLES naming a folder (CTest sets it for the
// game runs and empties the folder before them), the first program to ask for a description's
// bundle builds it there under a key of the program's arguments and the description's text; the
// others wait for it on a lock and are handed the same result, and their bundle folder links to
// it (the runs only read their bundle; a run that damages one copies it first). Without it, as
// when a program is run by hand, the bundle is built where it was asked for.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Tests/Common/ChildProcess.h"

// The content program run on `arguments`, whose last two are the description and the bundle
// folder to write.
inline ChildRun BuildSharedBundle(const std::string& program, const std::vector<std::string>& arguments)
{
    const char* shared = std::getenv("ORVEL_SHARED_BUNDLES");
    if (shared == nullptr || *shared == '\0' || arguments.size() < 2)
        return RunChildProgram(program, arguments);
    // FNV-1a over the program, its arguments but the description's and the bundle's folders (each
    // program's own), and the description's text.
    std::uint64_t key = 1469598103934665603ull;
    auto mix = [&key](const std::string& text) {
        for (unsigned char c : text)
            key = (key ^ c) * 1099511628211ull;
        key = (key ^ 0xffu) * 1099511628211ull;
    };
    mix(program);
    for (std::size_t i = 0; i + 2 < arguments.size(); ++i)
        mix(arguments[i]);
    mix(ReadWholeFile(arguments[arguments.size() - 2]));
    char name[32];
    std::snprintf(name, sizeof(name), "%016llx", (unsigned long long)key);
    const std::filesystem::path folder = std::filesystem::path(shared) / name;
    std::error_code error;
    std::filesystem::create_directories(shared, error);

    ChildRun run;
    const int lock = open((folder.string() + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (lock < 0 || flock(lock, LOCK_EX) != 0)
    {
        if (lock >= 0)
            close(lock);
        return RunChildProgram(program, arguments);
    }
    const std::filesystem::path status = folder / "status";
    if (std::filesystem::exists(status))
    {
        std::ifstream(status) >> run.status;
        run.output = ReadWholeFile((folder / "output").string());
        run.errors = ReadWholeFile((folder / "errors").string());
    }
    else
    {
        // A build a program did not finish (it was killed) is built again from nothing.
        std::filesystem::remove_all(folder, error);
        std::filesystem::create_directories(folder, error);
        std::vector<std::string> own = arguments;
        own.back() = (folder / "Bundle").string();
        run = RunChildProgram(program, own);
        std::ofstream(folder / "output", std::ios::binary) << run.output;
        std::ofstream(folder / "errors", std::ios::binary) << run.errors;
        std::ofstream(folder / "status") << run.status;
    }
    flock(lock, LOCK_UN);
    close(lock);
    if (run.status == 0 && symlink((folder / "Bundle").c_str(), arguments.back().c_str()) != 0)
    {
        run.status = 1;
        run.errors += "shared bundle: cannot link " + arguments.back() + " to " + (folder / "Bundle").string() + "\n";
    }
    return run;
}
