/*
 * Checks File and the data folder path functions against real files that each test makes in its
 * own TemporaryFolder. The read and write tests follow every offset with the position expected
 * after it, since calls without an offset continue from there. The failure tests read the log
 * through ConsoleCapture, and the last test changes the process's data folder and puts it back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/Utilities/ConsoleCapture.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

namespace
{
TEST(File, ReadsAtOffsetsAndRemembersThePosition)
{
    TemporaryFolder folder;
    // Still 60 bytes long: ten x, then abc at offsets 10 to 12, then x to the end.
    const std::string path = folder.Write("sixty", std::string(60, 'x').replace(10, 3, "abc"));

    File file;
    ASSERT_TRUE(file.Open(path, kReadPermission));
    char buffer[100];
    // Asking for more than the file holds gives a short count, not a failure, and the position
    // moves by the 60 bytes really read.
    EXPECT_EQ(file.Read(0, buffer, 100), 60u);
    EXPECT_EQ(file.GetPosition(), 60);
    EXPECT_EQ(file.Read(60, buffer, 100), 0u);
    EXPECT_EQ(file.GetPosition(), 60);
    EXPECT_EQ(file.Read(10, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(file.GetPosition(), 13);

    // A failed seek leaves -1, and the next read seeks again.
    EXPECT_EQ(file.Read(-5, buffer, 3), 0u);
    EXPECT_EQ(file.GetPosition(), -1);
    // Offset 11 is the b of abc, so the right bytes here show that the position was truly set
    // again after the failure.
    EXPECT_EQ(file.Read(11, buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "bc");
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(file.GetPath().empty());
}

TEST(File, WritesAtOffsetsAndAppendsAtTheEnd)
{
    TemporaryFolder folder;
    const std::string path = folder / "written";
    File file;
    ASSERT_TRUE(file.Open(path, kWritePermission));
    EXPECT_TRUE(file.Write(0, "hello", 5));
    // Carries on where the last write ended: 5 bytes and then 6 put the position at 11.
    EXPECT_TRUE(file.WriteAtPosition(" world", 6));
    EXPECT_EQ(file.GetPosition(), 11);
    file.Close();

    ASSERT_TRUE(file.Open(path, kAppendPermission));
    // Append mode starts at the end of the existing 11 bytes, not at 0.
    EXPECT_EQ(file.GetPosition(), 11);
    EXPECT_TRUE(file.WriteAtPosition("!", 1));
    file.Close();

    // Read and write on one stream: reading straight after writing sees the written bytes.
    ASSERT_TRUE(file.Open(path, kReadWritePermission));
    // Opening for read and write keeps the old content, so only the first of the 12 bytes changes.
    EXPECT_TRUE(file.Write(0, "J", 1));
    char buffer[16] = {};
    // Eleven bytes go into a zeroed buffer of 16, so the text is terminated and can be compared as
    // a C string.
    EXPECT_EQ(file.Read(1, buffer, 11), 11u);
    EXPECT_EQ(std::string(buffer), "ello world!");
    // Offset 12 is the end of the file, so this write makes it 13 bytes long.
    EXPECT_TRUE(file.Write(12, "?", 1));
    EXPECT_EQ(file.Read(0, buffer, 13), 13u);
    EXPECT_EQ(std::string(buffer, 13), "Jello world!?");
    file.Close();
}

TEST(File, FailuresAreLoggedWithTheirTexts)
{
    TemporaryFolder folder;
    const std::string missing = folder / "missing/file";
    ConsoleCapture console;
    File file;
    EXPECT_FALSE(file.Open(missing, kReadPermission));
    EXPECT_TRUE(console.Contains("Failed to open file at path: " + missing));

    char buffer[4];
    EXPECT_EQ(file.Read(0, buffer, 4), 0u);
    EXPECT_TRUE(console.Contains("Reading failed because the file was not opened"));
    EXPECT_FALSE(file.Write(0, buffer, 4));
    EXPECT_FALSE(file.WriteAtPosition(buffer, 4));
    EXPECT_TRUE(console.Contains("Writing failed because the file was not opened"));

    // The earlier failures are already in the capture, so silence is shown by an unchanged line
    // count.
    const std::size_t before = console.GetLines().size();
    EXPECT_FALSE(file.Open(missing, kReadPermission, kSilentReturnOnOpenFail));
    // The file exists, so only the mode can make this open fail.
    EXPECT_FALSE(file.Open(folder.Write("exists", "x"), 7, kSilentReturnOnOpenFail)); // no such mode
    EXPECT_EQ(console.GetLines().size(), before);
}

TEST(File, RetryPausesFourTimesBeforeGivingUp)
{
    TemporaryFolder folder;
    File file;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(file.Open(folder / "nothing/here", kReadPermission, kSilentReturnOnOpenFail | kRetryOnOpenFail));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The lower bound shows that the open really waited between attempts; the upper one catches
    // retries that go on too long.
    EXPECT_GE(seconds, 0.79);
    EXPECT_LT(seconds, 2.0);
}

TEST(File, RelativePathsResolveAgainstTheDataFolder)
{
    // SetDataFolder changes state that outlives the test, so the old value is kept for the last
    // line to restore.
    const EngineString saved = GetDataFolder();
    SetDataFolder("/app/Data");
    EXPECT_EQ(PathToAbsolutePath("data/level0"), "/app/Data/data/level0");
    EXPECT_EQ(PathToAbsolutePath("/var/x"), "/var/x");
    EXPECT_FALSE(IsAbsolutePath(""));

    TemporaryFolder folder;
    SetDataFolder(folder.Path());
    folder.Write("mainData", "main");
    File file;
    ASSERT_TRUE(file.Open("mainData", kReadPermission));
    // The path is kept as the caller gave it, although the file was found through the data folder.
    EXPECT_EQ(file.GetPath(), "mainData");
    file.Close();
    SetDataFolder(saved);
}
} // namespace
