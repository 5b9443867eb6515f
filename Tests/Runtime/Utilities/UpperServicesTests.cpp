// A lower library's table of services from the libraries above it: a field nobody filled is
// reported by its table and name, once per field and process, and a filled field is handed back;
// a table one installer fills reports through the same reporter on every call, naming the installer.

#include "Runtime/Utilities/InstalledServices.h"
#include "Runtime/Utilities/UpperServices.h"
#include "Tests/Common/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
int Answer(int value)
{
    return value + 1;
}
} // namespace

TEST(UpperServices, AFieldNobodyFilledIsReportedOncePerTableAndField)
{
    using Service = int (*)(int);
    LogCapture log;
    EXPECT_EQ(UpperService(Service(nullptr), "test table", "unfilledField"), nullptr);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.GetMessages()[0],
        "The test table's service \"unfilledField\" has no owner in this program; it goes on without it");

    // Asked again (as on every frame): no second line.
    EXPECT_EQ(UpperService(Service(nullptr), "test table", "unfilledField"), nullptr);
    EXPECT_EQ(log.Count(), 1u);

    // Another field, and the same field name in another table, are reported on their own.
    UpperService(Service(nullptr), "test table", "otherField");
    UpperService(Service(nullptr), "other table", "unfilledField");
    EXPECT_EQ(log.Count(), 3u);
    EXPECT_EQ(log.CountContaining("The other table's service \"unfilledField\""), 1u);
}

TEST(UpperServices, AFilledFieldIsHandedBackWithoutAWord)
{
    LogCapture log;
    int (*service)(int) = UpperService(&Answer, "test table", "filledField");
    ASSERT_EQ(service, &Answer);
    EXPECT_EQ(service(41), 42);
    EXPECT_EQ(log.Count(), 0u);
}

TEST(UpperServices, AnInstallersTableReportsEveryCallNamingTheInstaller)
{
    LogCapture log;
    int (*missing)(int) = nullptr;
    for (int call = 0; call < 2; ++call)
        EXPECT_FALSE(IsServiceInstalled(missing, "Test", "answer", "InstallTestServices at start-up"));
    ASSERT_EQ(log.Count(), 2u);
    EXPECT_EQ(log.GetMessages()[0], "Test service answer is not installed: InstallTestServices at start-up");
    EXPECT_EQ(log.GetMessages()[1], log.GetMessages()[0]);

    EXPECT_TRUE(IsServiceInstalled(&Answer, "Test", "answer", "InstallTestServices at start-up"));
    EXPECT_EQ(log.Count(), 2u);
}
