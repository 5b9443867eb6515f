// The crash-test call of the scripts' Application, through its entry in the internal-call table:
// modes 0 and 2 end the process abnormally (mode 0 after its console line), other modes return.

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/RegisterAllInternalCalls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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
}

TEST(ApplicationCommitSuicideDeathTest, ModesZeroAndTwoEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CommitSuicideFunction commitSuicide = FindCommitSuicide();
    ASSERT_NE(commitSuicide, nullptr);
    // The console line goes to standard output; the dying child sends it where the test reads.
    EXPECT_DEATH({ dup2(2, 1); commitSuicide(0); }, "Committing suicide -- Intentionally Dereferencing NULL pointer");
    EXPECT_DEATH(commitSuicide(2), "");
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
