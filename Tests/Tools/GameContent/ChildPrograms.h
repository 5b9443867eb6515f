#pragma once
// Several child programs run at once, as RunChildProgram (Tests/Common/ChildProcess.h) runs one:
// each child's streams go to files, read once it ended. Every fork happens on the calling thread
// while no other thread of the test runs, so a child never inherits a lock another thread held.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

struct ChildProgram
{
    std::string program;
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> environment = {};
};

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
            // Everything the child needs is made before the fork: it only opens, duplicates and
            // executes.
            const std::string out = outPath(next), err = errPath(next);
            std::vector<std::string> words = programs[next].arguments;
            std::string name = programs[next].program;
            std::vector<char*> argv;
            argv.push_back(name.data());
            for (std::string& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            std::vector<std::string> settings;
            for (const auto& variable : programs[next].environment)
                settings.push_back(variable.first + "=" + variable.second);
            std::vector<char*> added;
            for (std::string& setting : settings)
                added.push_back(setting.data());
            std::fflush(stdout);
            std::fflush(stderr);
            const pid_t child = fork();
            if (child == 0)
            {
                const int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (outFile < 0 || errFile < 0 || dup2(outFile, 1) < 0 || dup2(errFile, 2) < 0)
                    _exit(126);
                for (char* setting : added)
                    putenv(setting);
                execv(name.c_str(), argv.data());
                _exit(127);
            }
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
