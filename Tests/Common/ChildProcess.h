#pragma once
// Runs a program of the build as a child process and collects what it printed: tests of the
// programs themselves (the data-folder builder, the player) see them exactly as a user does.
// The streams go to files in a scratch folder (no pipes to drain), read once the child ended.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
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

// Runs `program` with the arguments; `environment` entries ("NAME", "value") are set in the child
// only.
inline ChildRun RunChildProgram(const std::string& program, const std::vector<std::string>& arguments,
    const std::vector<std::pair<std::string, std::string>>& environment = {})
{
    TemporaryFolder scratch;
    const std::string outPath = scratch / "child.out";
    const std::string errPath = scratch / "child.err";
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0)
    {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        for (const auto& variable : environment)
            setenv(variable.first.c_str(), variable.second.c_str(), 1);
        std::vector<std::string> copies = arguments;
        std::vector<char*> argv;
        std::string name = program;
        argv.push_back(name.data());
        for (std::string& argument : copies)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    ChildRun run;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.output = ReadWholeFile(outPath);
    run.errors = ReadWholeFile(errPath);
    return run;
}
