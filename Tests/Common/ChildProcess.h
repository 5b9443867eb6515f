#pragma once
// Runs a program of the build as a child process and collects what it printed: tests of the
// programs themselves (the data-folder builder, the player) see them exactly as a user does.
// The streams go to files in a scratch folder (no pipes to drain), read once the child ended;
// several children may run side by side.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Tests/Runtime/Utilities/TemporaryFolder.h"

struct ChildRun
{
    int status = -1;    // the exit status; -1 when the child did not exit normally
    std::string output; // standard output
    std::string errors; // standard error
};

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// What a child is started with: the program, its arguments and ("NAME", "value") entries set in
// the child only.
struct ChildProgram
{
    std::string program;
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> environment = {};
};

// Starts the child with its streams going to the two files; its process id, or -1. Everything the
// child needs is made before the fork, so the child only opens, duplicates and executes: a test
// with other threads may start children too (none of their locks is taken in the child).
inline pid_t StartChildProgram(const ChildProgram& child, const std::string& outPath, const std::string& errPath)
{
    std::vector<std::string> words = child.arguments;
    std::string name = child.program;
    std::vector<char*> argv;
    argv.push_back(name.data());
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> settings;
    for (const auto& variable : child.environment)
        settings.push_back(variable.first + "=" + variable.second);
    std::vector<char*> added;
    for (std::string& setting : settings)
        added.push_back(setting.data());
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        for (char* setting : added)
            putenv(setting);
        execv(name.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// Runs `program` with the arguments; `environment` entries ("NAME", "value") are set in the child
// only.
inline ChildRun RunChildProgram(const std::string& program, const std::vector<std::string>& arguments,
    const std::vector<std::pair<std::string, std::string>>& environment = {})
{
    TemporaryFolder scratch;
    const std::string outPath = scratch / "child.out";
    const std::string errPath = scratch / "child.err";
    const pid_t child = StartChildProgram({ program, arguments, environment }, outPath, errPath);
    ChildRun run;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.output = ReadWholeFile(outPath);
    run.errors = ReadWholeFile(errPath);
    return run;
}

// Runs the programs, at most `parallel` at a time; the results in the programs' order.
inline std::vector<ChildRun> RunChildPrograms(const std::vector<ChildProgram>& programs, int parallel)
{
    TemporaryFolder scratch;
    std::vector<ChildRun> runs(programs.size());
    std::map<pid_t, std::size_t> running;
    std::size_t next = 0;
    const auto outPath = [&](std::size_t i) { return scratch / ("child" + std::to_string(i) + ".out"); };
    const auto errPath = [&](std::size_t i) { return scratch / ("child" + std::to_string(i) + ".err"); };
    while (next < programs.size() || !running.empty())
    {
        while (next < programs.size() && int(running.size()) < parallel)
        {
            const pid_t child = StartChildProgram(programs[next], outPath(next), errPath(next));
            if (child > 0)
                running.emplace(child, next);
            ++next;
        }
        if (running.empty())
            break;
        int status = 0;
        const pid_t ended = waitpid(-1, &status, 0);
        const auto found = running.find(ended);
        if (found == running.end())
        {
            if (ended < 0)
                break;
            continue;
        }
        ChildRun& run = runs[found->second];
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.output = ReadWholeFile(outPath(found->second));
        run.errors = ReadWholeFile(errPath(found->second));
        running.erase(found);
    }
    return runs;
}
