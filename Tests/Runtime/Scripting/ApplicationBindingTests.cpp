// The crash-test call of the scripts' Application, through its entry in the internal-call table:
// modes 0 and 2 end the process abnormally (mode 0 after its console line), other modes return.
// The dying children run with the managed runtime's crash report off, in a scratch folder: a test
// run leaves no crash file in the build tree.

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/RegisterAllInternalCalls.h"

#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
    using CommitSuicideFunction = void (*)(std::int32_t);

    CommitSuicideFunction FindCommitSuicide()
    {
        for (const InternalCallEntry* entry : GetAllInternalCalls())
            if (std::strcmp(entry->name, "OrvelEngine.Application::CommitSuicide") == 0)
                return reinterpret_cast<CommitSuicideFunction>(const_cast<void*>(entry->function));
        return nullptr;
    }

    // The runtime's crash reports ("mono_crash.*") in the working folder.
    int CrashReportsHere()
    {
        int count = 0;
        if (DIR* folder = opendir("."))
        {
            while (dirent* entry = readdir(folder))
                count += std::strncmp(entry->d_name, "mono_crash", 10) == 0;
            closedir(folder);
        }
        return count;
    }

    // In the dying child, before it dies: no crash report, and the working folder a scratch one.
    void DieQuietlyIn(const std::string& scratch)
    {
        setenv("MONO_CRASH_NOFILE", "1", 1);
        if (chdir(scratch.c_str()) != 0)
            std::abort();
    }
}

TEST(ApplicationCommitSuicideDeathTest, ModesZeroAndTwoEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CommitSuicideFunction commitSuicide = FindCommitSuicide();
    ASSERT_NE(commitSuicide, nullptr);
    TemporaryFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const int reportsBefore = CrashReportsHere();
    // The console line goes to standard output; the dying child sends it where the test reads.
    EXPECT_DEATH({ DieQuietlyIn(scratch.Path()); dup2(2, 1); commitSuicide(0); },
        "Committing suicide -- Intentionally Dereferencing NULL pointer");
    EXPECT_DEATH({ DieQuietlyIn(scratch.Path()); commitSuicide(2); }, "");
    EXPECT_EQ(CrashReportsHere(), reportsBefore) << "a crash report was left in the test's working folder";
}

TEST(ApplicationCommitSuicide, OtherModesReturn)
{
    CommitSuicideFunction commitSuicide = FindCommitSuicide();
    ASSERT_NE(commitSuicide, nullptr);
    // The process is still here to count the calls that returned.
    int returned = 0;
    for (std::int32_t mode : { 3, -1, 100 })
    {
        commitSuicide(mode);
        ++returned;
    }
    EXPECT_EQ(returned, 3);
}
