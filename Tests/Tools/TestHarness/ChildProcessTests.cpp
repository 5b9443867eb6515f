#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "Tests/Common/ChildProcess.h"

namespace
{
    // The deadline for the children of one test, put back afterwards.
    class ChildDeadline
    {
    public:
        explicit ChildDeadline(const char* seconds)
        {
            const char* saved = std::getenv("ORVEL_CHILD_DEADLINE_SECONDS");
            m_Had = saved != nullptr;
            m_Saved = m_Had ? saved : "";
            setenv("ORVEL_CHILD_DEADLINE_SECONDS", seconds, 1);
        }
        ~ChildDeadline()
        {
            if (m_Had)
                setenv("ORVEL_CHILD_DEADLINE_SECONDS", m_Saved.c_str(), 1);
            else
                unsetenv("ORVEL_CHILD_DEADLINE_SECONDS");
        }

    private:
        bool m_Had = false;
        std::string m_Saved;
    };

    bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
}

// A child that does not end within its deadline is killed: its run fails (no exit status) with a
// line naming it, its threads as the system sees them and, where the debugger is installed, their
// stacks. Children beside it that end in time keep their own results.
TEST(ChildProcess, AChildPastItsDeadlineIsKilledAndItsRunSaysSo)
{
    const ChildDeadline deadline("1");
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const ChildRun hung = RunChildProgram("/bin/sleep", { "60" });
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 40.0) << "the sleeper was waited out";
    EXPECT_EQ(hung.status, -1);
    EXPECT_TRUE(Has(hung.errors, "/bin/sleep (process ")) << hung.errors;
    EXPECT_TRUE(Has(hung.errors, ") did not end within 1 s and was killed; its threads:\n")) << hung.errors;
    EXPECT_TRUE(Has(hung.errors, " \"sleep\" state S, waiting in ")) << hung.errors;
    if (access("/usr/bin/gdb", X_OK) == 0)
    {
        EXPECT_TRUE(Has(hung.errors, "#0 ")) << "no stack in the report:\n" << hung.errors;
    }

    const std::vector<ChildRun> runs = RunChildPrograms(
        { { "/bin/sleep", { "60" } }, { "/bin/sh", { "-c", "echo done; exit 3" } }, { "/bin/true", {} } }, 2);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].status, -1);
    EXPECT_TRUE(Has(runs[0].errors, "did not end within 1 s and was killed")) << runs[0].errors;
    EXPECT_EQ(runs[1].status, 3);
    EXPECT_EQ(runs[1].output, "done\n");
    EXPECT_EQ(runs[1].errors, "");
    EXPECT_EQ(runs[2].status, 0);
}

// A child gets the test's environment with its own entries in place of those of the same name
// (the later of two of one name); a name that only begins like another replaces nothing else.
TEST(ChildProcess, AChildsOwnEntriesReplaceTheInheritedOnesOfTheSameNameOnly)
{
    setenv("ORVEL_CHILD_PROBE", "inherited", 1);
    setenv("ORVEL_CHILD_PROBE_KEPT", "kept", 1);
    const ChildRun run = RunChildProgram("/bin/sh", { "-c", "echo \"$ORVEL_CHILD_PROBE $ORVEL_CHILD_PROBE_KEPT $ORVEL_CHILD\"; env | grep -c '^ORVEL_CHILD_PROBE='" },
        { { "ORVEL_CHILD_PROBE", "first" }, { "ORVEL_CHILD", "short" }, { "ORVEL_CHILD_PROBE", "own" } });
    unsetenv("ORVEL_CHILD_PROBE");
    unsetenv("ORVEL_CHILD_PROBE_KEPT");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, "own kept short\n1\n");
}
