// orvel-mutate: the project's mutation check (scripts/mutate runs it; docs/testing.md says how).
// For the change since a base commit it puts small faults into the changed lines of the project's
// own code, one at a time; rebuilds what the mutated file feeds; runs the CTest entries that use
// those outputs; restores the file whatever happens; and prints each fault with its verdict and the
// kill rate. It writes nothing into the checkout but the faults it takes back: a copy of the file
// under test sits in the build folder while its fault is in, so a run killed outright is undone by
// the next one, and the run ends by comparing `git status` with what it was at the start.

#include "Tools/Mutate/Mutations.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

// What the signal handler needs to take a fault back, prepared before the fault goes in: the
// file's path and its original bytes, and the process group of the command running.
struct PendingRestore
{
    // Fixed arrays rather than std::string, so the handler finds each path as a ready
    // null-terminated buffer and allocates nothing.
    char path[4096] = {};
    char backupPath[4096] = {};
    // Filled while armed is 0 and left alone while it is 1; the handler only reads data() and
    // size(), which must not change under it.
    std::vector<char> original;
    // Set to 1 once the paths, the original bytes and the copy on disk are ready, just before the
    // fault is written. Cleared after the original is back, by main or by the handler.
    volatile sig_atomic_t armed = 0;
};
PendingRestore gRestore;
// Process group of the running command, or 0 when there is none. Run sets and clears it, and
// OnSignal reads it.
volatile pid_t gChildGroup = 0;

// Built from open, write and close, which POSIX allows inside a signal handler; the stream-based
// WriteFile below may allocate or take locks and cannot be used there.
void WriteAllSignalSafe(const char* path, const char* data, std::size_t size)
{
    int fd = ::open(path, O_WRONLY | O_TRUNC | O_CREAT, 0644);
    if (fd < 0)
        return;
    // write may accept fewer bytes than asked, so the loop moves on by what was taken until
    // nothing is left.
    while (size > 0)
    {
        ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            break;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// Stops the running command, puts the file back, then gives the signal its default action and
// raises it again, so that the caller of this program sees a death by signal and not an ordinary
// exit.
void OnSignal(int signal)
{
    // A negative pid addresses a whole group. The test for above 0 matters: kill with 0 would
    // signal this program's own group.
    if (gChildGroup > 0)
        ::kill(-gChildGroup, SIGTERM);
    if (gRestore.armed)
    {
        // The original is written before the copy is unlinked. A kill between the two steps still
        // leaves the copy for RestoreFromBackup in the next run.
        WriteAllSignalSafe(gRestore.path, gRestore.original.data(), gRestore.original.size());
        ::unlink(gRestore.backupPath);
        gRestore.armed = 0;
        const char message[] = "\norvel-mutate: interrupted; the mutated file is restored\n";
        ssize_t ignored = ::write(2, message, sizeof(message) - 1);
        (void)ignored;
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

struct CommandResult
{
    // Stays -1 when the pipe or the fork fails, and is 127 when the program cannot be executed, so
    // a caller testing for non-zero catches both.
    int status = -1;  // exit status, or 128 + signal
    bool timedOut = false;
    std::string output;
};

// Runs a command in a process group of its own (so an interrupt reaches all of it), with its
// standard output and error captured together. With a limit (seconds, above 0), a command still
// running then is killed, its whole group with it: a test entry's own time limit is CTest's to
// keep, and a hung program under it must not hold the check for as long as that.
CommandResult Run(const std::vector<std::string>& argv, double limitSeconds = 0)
{
    CommandResult result;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return result;
    // execvp wants a null-terminated array of char pointers. These point into the strings of argv,
    // which outlive the call, so nothing is copied.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid < 0)
    {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return result;
    }
    // Child and parent both call setpgid, because either may run first; whichever does, the group
    // exists before the parent relies on it. _exit leaves without flushing the stream buffers
    // inherited from the parent, which would print their contents twice.
    if (pid == 0)
    {
        ::setpgid(0, 0);
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    // Published so that OnSignal can reach the command. The parent then closes its own write end
    // of the pipe, since read reports end of file only when no process holds that end open.
    gChildGroup = pid;
    ::close(pipeFds[1]);
    char buffer[65536];
    const auto deadline = Clock::now() + std::chrono::duration<double>(limitSeconds);
    // Reads until the pipe closes, not until the direct child exits, so output from the command's
    // own children is captured as well. Draining before waitpid also keeps a command with much
    // output from blocking on a full pipe.
    for (;;)
    {
        if (limitSeconds > 0)
        {
            double left = std::chrono::duration<double>(deadline - Clock::now()).count();
            pollfd readable{pipeFds[0], POLLIN, 0};
            // The wait is rounded up by a millisecond: with 0.0004 s left the product truncates to
            // 0, and the 1 added keeps poll from returning at once. With no time left, poll is
            // skipped and 0 stands for the timeout.
            int ready = left > 0 ? ::poll(&readable, 1, static_cast<int>(left * 1000) + 1) : 0;
            if (ready == 0)
            {
                // Output read so far is kept. The loop ends here, and the waitpid below still
                // collects the killed child.
                result.timedOut = true;
                ::kill(-pid, SIGKILL);
                break;
            }
            // An interrupted poll goes round again, and the time left is worked out afresh from
            // the deadline, so interruptions do not extend the limit.
            if (ready < 0 && errno == EINTR)
                continue;
        }
        ssize_t n = ::read(pipeFds[0], buffer, sizeof(buffer));
        if (n > 0)
            result.output.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(pipeFds[0]);
    int status = 0;
    // Collects the child so that no zombie remains, trying again when a signal interrupts the
    // wait.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    // Once the child is collected its number may be reused, and a later interrupt must not signal
    // a group that is not ours.
    gChildGroup = 0;
    // An exit with 3 gives 3; a death by SIGKILL, signal 9, gives 137, the shell's convention.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// Strips the end only: git's "abc123\n" becomes "abc123", which can then be compared or passed on
// as an argument.
std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Binary mode keeps line endings as they are, which the later restore depends on. An empty file
// gives empty text and true; a file that cannot be opened gives false and leaves text as it was.
bool ReadFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing first flushes the buffer, so a write that fails only at that point, as on a full
    // disk, still shows in the returned state.
    out.close();
    return static_cast<bool>(out);
}

// The copy of a file under test: its checkout path on the first line, then its bytes.
bool RestoreFromBackup(const std::string& backupPath, const std::string& root)
{
    std::string record;
    if (!ReadFile(backupPath, record))
        return false;
    std::size_t newline = record.find('\n');
    // Without a newline the record has no complete path line, so nothing is written and the copy
    // stays.
    if (newline == std::string::npos)
        return false;
    // For the record "Tools/a.cpp\nint x;\n" this is "Tools/a.cpp", and "int x;\n" goes back to
    // that file under root. Only the first newline splits, so newlines in the content are kept.
    std::string relative = record.substr(0, newline);
    // A failed write returns before the unlink, so the copy is still there for another attempt.
    if (!WriteFile(root + "/" + relative, record.substr(newline + 1)))
        return false;
    std::cout << "orvel-mutate: " << relative << " restored from the copy an interrupted run left\n";
    ::unlink(backupPath.c_str());
    return true;
}

struct Options
{
    std::string base;
    std::string checkout;  // default: the git checkout holding the current folder
    std::string build = "build";
    // Empty means the entries are chosen by the build outputs they name; see targetOf in main.
    std::string tests;
    // Applied with regex_search. The ^ covers all three alternatives, while the $ belongs to the
    // last: the first two are prefixes, the third is a whole name.
    std::string skip = "^(bench_|orvel_game_run_|orvel_desktop_tests$)";
    std::string files;
    std::size_t sample = 20;
    double budgetMinutes = 15;
    std::uint64_t seed = 1;
    // 0 stands for "not given" and is replaced at the end of ParseOptions.
    unsigned jobs = 0;
    int timeoutSeconds = 600;
    bool listOnly = false;
};

// Goes to standard output for --help and to standard error after a bad argument. The defaults are
// spelled out in the text, so a change in Options has to be made here too.
void Usage(std::ostream& out)
{
    out << "usage: scripts/mutate [--base REV] [--checkout DIR] [--build DIR] [--tests REGEX] [--skip REGEX]\n"
           "                      [--files REGEX] [--sample N] [--budget MINUTES] [--seed N] [--jobs N]\n"
           "                      [--timeout SECONDS] [--list]\n"
           "  --base REV        the change is the tree against REV (default: where HEAD left main)\n"
           "  --checkout DIR    the checkout to mutate (default: the one holding the current folder)\n"
           "  --build DIR       the build folder whose outputs are rebuilt and tested (default: build,\n"
           "                    in the checkout)\n"
           "  --tests REGEX     the CTest entries to run for every mutation, in place of those found\n"
           "  --skip REGEX      entries left out of those found (default: benchmarks and end-to-end runs)\n"
           "  --files REGEX     only the changed files whose path matches\n"
           "  --sample N        at most N mutations, drawn by the seed (default 20)\n"
           "  --budget MINUTES  no mutation starts after this much time (default 15)\n"
           "  --seed N          the draw of the sample (default 1)\n"
           "  --jobs N          CTest's parallel entries (default: the processors)\n"
           "  --timeout SECONDS the longest one fault's tests may run; then they are stopped and the\n"
           "                    fault counts as killed (a hang is caught) (default 600)\n"
           "  --list            print the sampled mutations and their tests, run nothing\n";
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it. It runs only after
        // the name has matched, thanks to the short circuit of &&. With nothing left it returns
        // false, and the chain falls through to the error branch.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        // Holds a number's text until it is checked. For "--sample 0" the value is consumed, the
        // test for above 0 fails, no other name matches, and the last branch reports '--sample' as
        // the bad argument.
        std::string text;
        if (arg == "--help" || arg == "-h")
        {
            Usage(std::cout);
            std::exit(0);
        }
        else if (arg == "--list")
            options.listOnly = true;
        else if (arg == "--base" && value(options.base))
            continue;
        else if (arg == "--build" && value(options.build))
            continue;
        else if (arg == "--checkout" && value(options.checkout))
            continue;
        else if (arg == "--tests" && value(options.tests))
            continue;
        else if (arg == "--skip" && value(options.skip))
            continue;
        else if (arg == "--files" && value(options.files))
            continue;
        else if (arg == "--sample" && value(text) && std::atoi(text.c_str()) > 0)
            options.sample = static_cast<std::size_t>(std::atoi(text.c_str()));
        else if (arg == "--budget" && value(text) && std::atof(text.c_str()) > 0)
            options.budgetMinutes = std::atof(text.c_str());
        else if (arg == "--seed" && value(text))
            options.seed = std::strtoull(text.c_str(), nullptr, 10);
        else if (arg == "--jobs" && value(text) && std::atoi(text.c_str()) > 0)
            options.jobs = static_cast<unsigned>(std::atoi(text.c_str()));
        else if (arg == "--timeout" && value(text) && std::atoi(text.c_str()) > 0)
            options.timeoutSeconds = std::atoi(text.c_str());
        else
        {
            std::cerr << "orvel-mutate: bad argument '" << arg << "'\n";
            Usage(std::cerr);
            return false;
        }
    }
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    if (options.jobs == 0)
        options.jobs = std::max(1u, std::thread::hardware_concurrency());
    return true;
}

// What one file feeds: every build output downstream of it, walking ninja's graph from the file
// (and from the objects whose recorded dependencies name it: a header, or a source compiled inside a
// batch) up to the programs, assemblies and stamps.
std::set<std::string> Downstream(const std::string& build, const std::string& absolutePath, const std::string& depsLog)
{
    std::set<std::string> reached;
    std::vector<std::string> frontier{absolutePath};
    for (const std::string& object : mutate::OutputsDependingOn(depsLog, absolutePath))
        frontier.push_back(object);
    // Holds every node met so far, under ninja's own names. A node enters the frontier only when
    // it is new here, so shared outputs are queried once and the walk ends.
    std::set<std::string> seen(frontier.begin(), frontier.end());
    while (!frontier.empty())
    {
        // One ninja process answers for the whole frontier, so the number of processes follows the
        // depth of the graph and not its node count.
        std::vector<std::string> query{"ninja", "-C", build, "-t", "query"};
        query.insert(query.end(), frontier.begin(), frontier.end());
        CommandResult result = Run(query);
        frontier.clear();
        for (const auto& [node, outputs] : mutate::ParseNinjaQuery(result.output))
        {
            (void)node;
            for (const std::string& out : outputs)
            {
                if (!seen.insert(out).second)
                    continue;
                frontier.push_back(out);
            }
        }
    }
    for (const std::string& node : seen)
    {
        if (node == absolutePath)
            continue;
        // Ninja names most nodes relative to the build folder, while the CTest tokens are compared
        // as absolute paths. With build "/w/build", "bin/app" becomes "/w/build/bin/app".
        std::string absolute = node.empty() || node[0] == '/' ? node : build + "/" + node;
        // Drops names with no file on disk, such as phony targets, which no test command could
        // run.
        if (::access(absolute.c_str(), F_OK) == 0)
            reached.insert(absolute);
    }
    return reached;
}

// Builds one pattern that matches exactly these names, since CTest's -R searches anywhere in a
// name: "a.b" and "c" give "^(a\.b|c)$". Without the anchors, "c" would also pick up every entry
// containing that letter.
std::string NameRegex(const std::vector<std::string>& names)
{
    std::string regex = "^(";
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        if (i)
            regex += "|";
        for (char c : names[i])
        {
            if (std::strchr(".^$|()[]{}*+?\\", c))
                regex += '\\';
            regex += c;
        }
    }
    return regex + ")$";
}

// Reads the summary CTest prints at its end. Output without that heading gives an empty list, and
// main then reports CTest's status instead of a name.
std::vector<std::string> FailedEntries(const std::string& ctestOutput)
{
    std::vector<std::string> failed;
    std::size_t at = ctestOutput.find("The following tests FAILED:");
    if (at == std::string::npos)
        return failed;
    std::istringstream lines(ctestOutput.substr(at));
    std::string line;
    std::getline(lines, line);
    // From a line such as "  3 - physics_tests (Failed)" this captures "physics_tests". The name
    // must be free of spaces and followed by a bracket.
    static const std::regex entry(R"(^\s*\d+\s+-\s+(\S+)\s+\()");
    while (std::getline(lines, line))
    {
        std::smatch match;
        if (std::regex_search(line, match, entry))
            failed.push_back(match[1]);
    }
    return failed;
}

// Ninja names its outputs relative to the build folder; what the walk found is absolute.
std::vector<std::string> NinjaCommand(const std::string& build, const std::set<std::string>& outputs)
{
    std::vector<std::string> command{"ninja", "-C", build};
    // The closing slash keeps a sibling such as "/w/build2/x" from passing as part of "/w/build".
    // Under that folder "/w/build/bin/app" becomes "bin/app"; paths elsewhere stay absolute.
    const std::string prefix = build + "/";
    for (const std::string& out : outputs)
        command.push_back(out.compare(0, prefix.size(), prefix) == 0 ? out.substr(prefix.size()) : out);
    return command;
}

struct Target
{
    std::vector<std::string> entries;  // CTest entries to run
    std::vector<std::string> outputs;  // ninja outputs to rebuild (relative to the build folder or absolute)
};

}  // namespace

// Returns 0 when the run completes, survivors or not, 2 when it cannot start or go on, and 3 when
// git status has changed by the end.
int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
        return 2;

    CommandResult top = options.checkout.empty() ? Run({"git", "rev-parse", "--show-toplevel"})
                                                 : Run({"git", "-C", options.checkout, "rev-parse", "--show-toplevel"});
    if (top.status != 0)
    {
        std::cerr << "orvel-mutate: not inside a git checkout\n";
        return 2;
    }
    const std::string root = Trimmed(top.output);
    // A relative build folder is taken from the checkout's root, not from the current folder, so
    // the program can be started in any subfolder.
    std::string build = options.build[0] == '/' ? options.build : root + "/" + options.build;
    if (::access((build + "/build.ninja").c_str(), F_OK) != 0)
    {
        std::cerr << "orvel-mutate: " << build << " is no configured build folder (build it first)\n";
        return 2;
    }
    const std::string backupPath = build + "/orvel-mutate-restore";
    std::snprintf(gRestore.backupPath, sizeof(gRestore.backupPath), "%s", backupPath.c_str());
    // Has to come before the status and the diff below: a fault left in the tree would otherwise
    // count as part of the change and of the starting state. A false result is ignored, because
    // having no copy is the usual case.
    RestoreFromBackup(backupPath, root);

    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        std::signal(sig, OnSignal);

    const std::string statusBefore = Run({"git", "-C", root, "status", "--porcelain"}).output;

    if (options.base.empty())
    {
        CommandResult mergeBase = Run({"git", "-C", root, "merge-base", "HEAD", "main"});
        CommandResult head = Run({"git", "-C", root, "rev-parse", "HEAD"});
        if (mergeBase.status != 0)
        {
            std::cerr << "orvel-mutate: no branch main to start from; pass --base REV\n";
            return 2;
        }
        options.base = Trimmed(mergeBase.output);
        // On main the merge base is HEAD itself, so the diff holds uncommitted work only.
        if (options.base == Trimmed(head.output))
            std::cout << "orvel-mutate: HEAD is on main; the change is what the tree holds beyond HEAD "
                         "(pass --base REV for the commits before it)\n";
    }
    // With a single revision git compares it with the working tree, so committed and uncommitted
    // edits both count. The switches keep user settings for colour or an external diff tool from
    // changing the format ChangedLines reads, and the final "--" marks the base as a revision, not
    // a path.
    CommandResult diff = Run({"git", "-C", root, "diff", "-U0", "--no-color", "--no-ext-diff", options.base, "--"});
    if (diff.status != 0)
    {
        std::cerr << "orvel-mutate: git diff against '" << options.base << "' failed:\n" << diff.output;
        return 2;
    }

    std::regex fileFilter(options.files.empty() ? ".*" : options.files);
    std::vector<mutate::Mutation> all;
    // The bytes of each file as read before any fault. Every fault is made from these and the file
    // is returned to them, so faults do not pile up.
    std::map<std::string, std::string> originals;
    std::size_t changedFiles = 0;
    for (const auto& [path, lines] : mutate::ChangedLines(diff.output))
    {
        if (!mutate::IsMutableSource(path) || !std::regex_search(path, fileFilter))
            continue;
        std::string text;
        if (!ReadFile(root + "/" + path, text))
            continue;
        ++changedFiles;
        std::vector<mutate::Mutation> found = mutate::MutationsOfFile(path, text, lines);
        all.insert(all.end(), found.begin(), found.end());
        // Moved only after MutationsOfFile has read the text.
        originals[path] = std::move(text);
    }
    std::vector<mutate::Mutation> sample = mutate::Sample(all, options.sample, options.seed);
    std::cout << "orvel-mutate: base " << options.base.substr(0, 12) << ", " << changedFiles
              << " changed source files, " << all.size() << " possible mutations, " << sample.size()
              << " drawn (seed " << options.seed << "), budget " << options.budgetMinutes << " min\n" << std::flush;
    if (sample.empty())
        return 0;

    std::vector<mutate::TestEntry> entries;
    std::string error;
    CommandResult list = Run({"ctest", "--test-dir", build, "--show-only=json-v1"});
    if (list.status != 0 || !mutate::ParseCTestEntries(list.output, entries, error))
    {
        std::cerr << "orvel-mutate: could not list CTest's entries: " << error << "\n";
        return 2;
    }
    const std::string depsLog = Run({"ninja", "-C", build, "-t", "deps"}).output;
    // "$^" asks for the end before the start and so matches no name with characters in it; an
    // empty --skip therefore skips nothing.
    std::regex testsFilter(options.tests.empty() ? "$^" : options.tests);
    std::regex skipFilter(options.skip.empty() ? "$^" : options.skip);

    // Caches the result per file, as several faults often share one and the walk runs ninja
    // repeatedly. References into a std::map survive later inserts, which lets targetOf return
    // one.
    std::map<std::string, Target> targets;
    auto targetOf = [&](const std::string& path) -> const Target& {
        auto found = targets.find(path);
        if (found != targets.end())
            return found->second;
        Target target;
        std::set<std::string> reached = Downstream(build, root + "/" + path, depsLog);
        std::set<std::string> toBuild;
        for (const mutate::TestEntry& entry : entries)
        {
            // Without --tests an entry must escape the skip pattern and name something the file
            // feeds. With --tests its name alone decides, and --skip plays no part.
            bool chosen = options.tests.empty() ? !std::regex_search(entry.name, skipFilter) &&
                                                      !mutate::EntriesUsing({entry}, reached).empty()
                                                : std::regex_search(entry.name, testsFilter);
            if (!chosen)
                continue;
            target.entries.push_back(entry.name);
            // Only outputs that a chosen entry names are rebuilt, which spares linking the rest of
            // what the file feeds.
            for (const std::string& token : entry.tokens)
                if (reached.count(token))
                    toBuild.insert(token);
        }
        // Entries named by --tests may run what the file feeds without naming it (the player, the
        // game's bundle): everything it feeds is rebuilt for them, but for the benchmarks.
        if (!options.tests.empty())
            for (const std::string& out : reached)
                if (out.find("/Benchmarks/") == std::string::npos)
                    toBuild.insert(out);
        target.outputs.assign(toBuild.begin(), toBuild.end());
        return targets.emplace(path, std::move(target)).first->second;
    };

    if (options.listOnly)
    {
        for (const mutate::Mutation& m : sample)
        {
            const Target& target = targetOf(m.path);
            std::cout << m.path << ":" << m.line << "  " << m.edit.kind << " '" << m.edit.from << "' -> '" << m.edit.to
                      << "'  tests: " << target.entries.size() << "\n";
        }
        return 0;
    }

    const auto start = Clock::now();
    const double budgetSeconds = options.budgetMinutes * 60;
    // uncovered is a part of survived, not a verdict beside it; unbuilt and notRun stay out of the
    // kill rate.
    int killed = 0, survived = 0, unbuilt = 0, notRun = 0, uncovered = 0;
    std::vector<std::string> survivors;
    std::set<std::string> touchedOutputs;
    std::size_t index = 0;
    for (const mutate::Mutation& m : sample)
    {
        ++index;
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        // Checked between faults only, so one already begun runs to its end and may pass the
        // budget.
        if (elapsed >= budgetSeconds)
        {
            // The current fault counts as not run: stopping at index 6 of 20 leaves 20 - 6 + 1 =
            // 15.
            notRun = static_cast<int>(sample.size() - index + 1);
            std::cout << "orvel-mutate: the budget is spent; " << notRun << " drawn mutations not run\n";
            break;
        }
        const Target& target = targetOf(m.path);
        std::ostringstream label;
        label << "[" << index << "/" << sample.size() << "] " << m.path << ":" << m.line << "  " << m.edit.kind
              << " '" << m.edit.from << "' -> '" << m.edit.to << "'";
        // With no entry to notice it, the fault would survive for certain, so it is counted
        // without touching the tree or building.
        if (target.entries.empty())
        {
            ++uncovered;
            ++survived;
            survivors.push_back(label.str() + "  (no test entry uses what this file feeds)");
            std::cout << "survived      " << label.str() << "  (no test entry uses what this file feeds)\n"
                      << std::flush;
            continue;
        }

        const std::string& original = originals[m.path];
        const std::string absolute = root + "/" + m.path;
        // The order from here on matters: path and bytes for the handler, then the copy on disk,
        // then armed, then the fault. An interrupt at any step then finds either an untouched file
        // or all it needs to restore it.
        std::snprintf(gRestore.path, sizeof(gRestore.path), "%s", absolute.c_str());
        gRestore.original.assign(original.begin(), original.end());
        if (!WriteFile(backupPath, m.path + "\n" + original))
        {
            std::cerr << "orvel-mutate: cannot write the copy " << backupPath << "; stopping\n";
            return 2;
        }
        gRestore.armed = 1;
        WriteFile(absolute, mutate::ReplaceLine(original, m.line, m.edit.mutatedLine));

        auto mutationStart = Clock::now();
        touchedOutputs.insert(target.outputs.begin(), target.outputs.end());
        CommandResult built = Run(NinjaCommand(build, {target.outputs.begin(), target.outputs.end()}));
        std::string verdict;
        std::string detail;
        // A fault the compiler rejects says nothing about the tests, so it is neither killed nor
        // survived.
        if (built.status != 0)
        {
            ++unbuilt;
            verdict = "did not build";
            std::size_t at = built.output.find("error");
            if (at != std::string::npos)
            {
                // Widens the first "error" to its whole line, cut at 160 characters. If that is
                // the first line, rfind finds nothing and the start is 0; if no newline follows,
                // the huge lineEnd makes the subtraction large and the cap decides.
                std::size_t lineStart = built.output.rfind('\n', at);
                std::size_t lineEnd = built.output.find('\n', at);
                lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
                detail = "  (" + built.output.substr(lineStart, std::min<std::size_t>(lineEnd - lineStart, 160)) + ")";
            }
        }
        else
        {
            // --timeout bounds each entry, while the same number passed to Run bounds the whole
            // CTest run. One failing entry settles the verdict, so --stop-on-failure saves the
            // remaining time.
            CommandResult tested =
                Run({"ctest", "--test-dir", build, "-R", NameRegex(target.entries), "--parallel",
                     std::to_string(options.jobs), "--timeout", std::to_string(options.timeoutSeconds),
                     "--stop-on-failure"},
                    options.timeoutSeconds);
            if (tested.timedOut)
            {
                ++killed;
                verdict = "killed";
                detail = "  (its tests ran past " + std::to_string(options.timeoutSeconds) + " s and were stopped)";
            }
            else if (tested.status == 0)
            {
                ++survived;
                verdict = "survived";
                detail = "  (" + std::to_string(target.entries.size()) + " entries passed)";
                survivors.push_back(label.str() + "\n      " + m.edit.mutatedLine);
            }
            else
            {
                ++killed;
                verdict = "killed";
                std::vector<std::string> failed = FailedEntries(tested.output);
                detail = "  by " + (failed.empty() ? std::string("CTest (status ") + std::to_string(tested.status) + ")"
                                                   : failed.front());
            }
        }
        // The file is written back before disarming and before the copy goes. An interrupt in
        // between merely writes the same bytes again. The write also renews the file's time, by
        // which ninja knows to rebuild it.
        WriteFile(absolute, original);
        gRestore.armed = 0;
        ::unlink(backupPath.c_str());
        double seconds = std::chrono::duration<double>(Clock::now() - mutationStart).count();
        char timing[32];
        std::snprintf(timing, sizeof(timing), " (%.0f s)", seconds);
        // Pads to 14 columns with at least one space: "killed" grows from 6 to 14, and "did not
        // build", 13 long, gets exactly one. The "survived" line printed above for uncovered
        // faults is spaced by hand to match.
        verdict.resize(std::max<std::size_t>(verdict.size() + 1, 14), ' ');
        std::cout << verdict << label.str() << detail << timing << "\n" << std::flush;
    }

    // Leave the build as the restored sources make it.
    if (!touchedOutputs.empty())
    {
        // The last fault's objects and programs are still in the build folder here, though the
        // sources are restored. A failure is reported but does not change the exit code.
        if (Run(NinjaCommand(build, touchedOutputs)).status != 0)
            std::cout << "orvel-mutate: the rebuild of the restored sources failed; build again by hand\n";
    }

    int ran = killed + survived;
    std::cout << "\norvel-mutate: " << killed << " killed, " << survived << " survived";
    if (uncovered)
        std::cout << " (" << uncovered << " with no test entry)";
    std::cout << ", " << unbuilt << " did not build, " << notRun << " not run\n";
    // Guards the division when every fault failed to build or none was run. With 7 killed and 3
    // survived the line reads "70% (7 of 10)".
    if (ran > 0)
    {
        char rate[64];
        std::snprintf(rate, sizeof(rate), "%.0f%% (%d of %d)", 100.0 * killed / ran, killed, ran);
        std::cout << "orvel-mutate: kill rate " << rate << "\n";
    }
    for (const std::string& survivor : survivors)
        std::cout << "  survivor: " << survivor << "\n";

    // Taken after the last rebuild, so files that the builds or tests left in the checkout show up
    // as well.
    const std::string statusAfter = Run({"git", "-C", root, "status", "--porcelain"}).output;
    if (statusAfter != statusBefore)
    {
        std::cout << "orvel-mutate: git status differs from the start of the run:\n" << statusAfter;
        return 3;
    }
    std::cout << "orvel-mutate: git status is as it was at the start; no mutation is left in the tree\n";
    return 0;
}
