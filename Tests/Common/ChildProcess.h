#pragma once
// Runs a program of the build as a child process and collects what it printed: tests of the
// programs themselves (the data-folder builder, the player) see them exactly as a user does.
// The streams go to files in a scratch folder (no pipes to drain), read once the child ended;
// several children may run side by side. A child that has not ended within its deadline is taken
// for hung: what its threads were doing is written to the test's standard error and into the
// run's errors, the child is killed, and its run fails that one test instead of stalling the
// whole test program until CTest's timeout ends it without a word.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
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
// child needs, its whole environment included, is made before the fork, so the child only opens,
// duplicates and executes: a test with other threads may start children too (none of their locks
// is taken in the child; setting a variable there would take the C library's environment lock,
// which another thread may have held at the fork).
inline pid_t StartChildProgram(const ChildProgram& child, const std::string& outPath, const std::string& errPath)
{
    std::vector<std::string> words = child.arguments;
    std::string name = child.program;
    std::vector<char*> argv;
    argv.push_back(name.data());
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // The parent's environment with the child's own entries in place of any of the same name;
    // of two entries of one name, the later holds.
    std::vector<std::string> settings;
    for (std::size_t i = 0; i < child.environment.size(); ++i)
    {
        bool later = false;
        for (std::size_t j = i + 1; j < child.environment.size(); ++j)
            later = later || child.environment[j].first == child.environment[i].first;
        if (!later)
            settings.push_back(child.environment[i].first + "=" + child.environment[i].second);
    }
    std::vector<char*> environment;
    for (char** inherited = environ; inherited != nullptr && *inherited != nullptr; ++inherited)
    {
        bool replaced = false;
        for (const auto& variable : child.environment)
            replaced = replaced || (std::strncmp(*inherited, variable.first.c_str(), variable.first.size()) == 0 &&
                                       (*inherited)[variable.first.size()] == '=');
        if (!replaced)
            environment.push_back(*inherited);
    }
    for (std::string& setting : settings)
        environment.push_back(setting.data());
    environment.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        execve(name.c_str(), argv.data(), environment.data());
        _exit(127);
    }
    return pid;
}

// How long a child may run: far above the slowest program a test starts (a whole level played
// on a busy machine takes well under a minute), and short enough that a hung child fails its test
// inside CTest's timeout for the program. ORVEL_CHILD_DEADLINE_SECONDS sets another.
inline double ChildDeadlineSeconds()
{
    const char* setting = std::getenv("ORVEL_CHILD_DEADLINE_SECONDS");
    const double seconds = setting != nullptr ? std::atof(setting) : 0.0;
    return seconds > 0.0 ? seconds : 240.0;
}

// Waits for `pid` to end for at most `seconds`: true with its wait status once it ended, or with
// status -1 (neither an exit nor a signal) when it cannot be waited for (someone else reaped it);
// false while it still runs.
inline bool WaitForChildWithin(pid_t pid, double seconds, int& status)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;)
    {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return true;
        if (ended < 0 && errno != EINTR)
        {
            status = -1;
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// What the system says of each of a process's threads: its name, state and where it waits in
// the system, with the system's own stack where it may be read (a thread stuck inside a system
// call shows there, and nowhere else).
inline std::string DescribeThreadsOf(pid_t pid)
{
    std::string text;
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error))
    {
        const std::string at = task.path().string();
        std::string stat = ReadWholeFile(at + "/stat");
        const std::size_t close = stat.rfind(')');
        const std::string state = close != std::string::npos && close + 2 < stat.size() ? stat.substr(close + 2, 1) : "?";
        std::string name = ReadWholeFile(at + "/comm");
        if (!name.empty() && name.back() == '\n')
            name.pop_back();
        text += "thread " + task.path().filename().string() + " \"" + name + "\" state " + state + ", waiting in " +
            ReadWholeFile(at + "/wchan") + "\n" + ReadWholeFile(at + "/stack");
    }
    return text;
}

// Ends a child that overran its deadline: what its threads were doing (as the system sees them,
// then every thread's stack where a debugger is at hand), then SIGKILL. What it says, for the
// run's errors; the same goes to the test's standard error at once, so the hang shows even where a
// test does not print the errors.
inline std::string EndHungChild(pid_t pid, const std::string& program, double seconds)
{
    std::string report = program + " (process " + std::to_string(pid) + ") did not end within " +
        std::to_string(int(seconds)) + " s and was killed; its threads:\n" + DescribeThreadsOf(pid);
    const char* debugger = "/usr/bin/gdb";
    if (access(debugger, X_OK) == 0)
    {
        TemporaryFolder scratch;
        const std::string stacks = scratch / "stacks.txt";
        const ChildProgram gdb { debugger, { "-p", std::to_string(pid), "-batch", "-nx", "-ex", "thread apply all bt" } };
        const pid_t tracer = StartChildProgram(gdb, stacks, scratch / "gdb.err");
        int status = 0;
        if (tracer > 0 && !WaitForChildWithin(tracer, 60.0, status))
        {
            kill(tracer, SIGKILL);
            waitpid(tracer, &status, 0);
        }
        report += ReadWholeFile(stacks);
    }
    kill(pid, SIGKILL);
    // A process caught inside the system may not end even now; it is left as it is.
    int status = 0;
    if (!WaitForChildWithin(pid, 30.0, status))
        report += "it had not ended 30 s after SIGKILL either\n";
    std::fprintf(stderr, "%s\n", report.c_str());
    std::fflush(stderr);
    return report + "\n";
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
    const double deadline = ChildDeadlineSeconds();
    std::string hung;
    if (child > 0 && !WaitForChildWithin(child, deadline, status))
        hung = EndHungChild(child, program, deadline);
    else if (child > 0 && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.output = ReadWholeFile(outPath);
    run.errors = ReadWholeFile(errPath) + hung;
    return run;
}

// Runs the programs, at most `parallel` at a time; the results in the programs' order.
inline std::vector<ChildRun> RunChildPrograms(const std::vector<ChildProgram>& programs, int parallel)
{
    using Clock = std::chrono::steady_clock;
    TemporaryFolder scratch;
    std::vector<ChildRun> runs(programs.size());
    struct Running { std::size_t index; Clock::time_point started; };
    std::map<pid_t, Running> running;
    std::size_t next = 0;
    const double deadline = ChildDeadlineSeconds();
    const auto outPath = [&](std::size_t i) { return scratch / ("child" + std::to_string(i) + ".out"); };
    const auto errPath = [&](std::size_t i) { return scratch / ("child" + std::to_string(i) + ".err"); };
    const auto collect = [&](std::size_t i, int status, const std::string& hung) {
        ChildRun& run = runs[i];
        run.status = hung.empty() && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.output = ReadWholeFile(outPath(i));
        run.errors = ReadWholeFile(errPath(i)) + hung;
    };
    while (next < programs.size() || !running.empty())
    {
        while (next < programs.size() && int(running.size()) < parallel)
        {
            const pid_t child = StartChildProgram(programs[next], outPath(next), errPath(next));
            if (child > 0)
                running.emplace(child, Running { next, Clock::now() });
            ++next;
        }
        if (running.empty())
            break;
        int status = 0;
        const pid_t ended = waitpid(-1, &status, WNOHANG);
        if (ended < 0 && errno == EINTR)
            continue;
        if (ended < 0)
            break;
        const auto found = running.find(ended);
        if (found != running.end())
        {
            collect(found->second.index, status, {});
            running.erase(found);
            continue;
        }
        if (ended != 0)
            continue;
        for (auto it = running.begin(); it != running.end();)
        {
            if (std::chrono::duration<double>(Clock::now() - it->second.started).count() < deadline)
            {
                ++it;
                continue;
            }
            collect(it->second.index, 0, EndHungChild(it->first, programs[it->second.index].program, deadline));
            it = running.erase(it);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return runs;
}
