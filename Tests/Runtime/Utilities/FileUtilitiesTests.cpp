/*
 * Runs the free file and folder functions on a real temporary tree: whole-file reads and writes,
 * listing, creating, deleting and the in-use check. Each test builds the entries it needs, calls
 * the function and then checks the result on disk or in the output argument. Links are included
 * because deleting and the in-use check both walk folders and must not follow a link out of the
 * tree or round in a circle. The lock test holds a real flock lock, so its steps depend on their
 * order.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Tests/Runtime/Utilities/ConsoleCapture.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

namespace
{
TEST(FileUtilities, WholeFileOperations)
{
    TemporaryFolder folder;
    const std::string path = folder / "bytes";
    const std::string content(60, 'q');
    ASSERT_TRUE(WriteBytesToFile(content.data(), content.size(), path));
    EXPECT_EQ(GetFileLength(path), 60u);
    EXPECT_EQ(GetFileLength(folder / "none"), 0u);

    char buffer[100] = {};
    // The file has 60 bytes, so a request for 100 is refused as a whole instead of being filled in
    // part.
    EXPECT_FALSE(ReadFileToBuffer(path, buffer, 100));
    EXPECT_EQ(buffer[0], 0); // too short: nothing read
    EXPECT_TRUE(ReadFileToBuffer(path, buffer, 60));
    EXPECT_EQ(buffer[59], 'q');

    // Starts with other text to show that reading replaces the content and does not append to it.
    EngineString text("old");
    EXPECT_TRUE(ReadFileToString(path, text));
    EXPECT_EQ(text, content);
    std::string standard;
    EXPECT_TRUE(ReadFileToString(path, standard));
    EXPECT_EQ(standard, content);
    EXPECT_FALSE(ReadFileToString(folder / "none", text));
    // A folder is not a file of any length: nothing is read and nothing is reserved for it.
    EXPECT_FALSE(ReadFileToString(folder.Path(), standard));
    EXPECT_FALSE(ReadFileToString(folder.Path(), text));
    EXPECT_FALSE(ReadFileToBuffer(folder.Path(), buffer, 1));

    ConsoleCapture console;
    EXPECT_FALSE(WriteBytesToFile("x", 1, folder / "no/such/folder"));
    EXPECT_TRUE(console.Contains("Failed to open file at path: "));
}

TEST(FileUtilities, ListingSkipsHiddenAndTemporaryNames)
{
    TemporaryFolder folder;
    // Only a.txt and b may survive: the others are dropped for a leading dot, the name CVS, a
    // trailing tilde and a .TMP ending.
    for (const char* name : {"a.txt", ".hidden", "CVS", "backup~", "x.TMP", "b"})
        folder.Write(name, "x");
    ASSERT_EQ(mkdir((folder / "sub").c_str(), 0755), 0);
    folder.Write("sub/inner", "x");

    std::set<EngineString> paths;
    // The listing goes one level deep and gives full paths: sub itself appears, sub/inner does
    // not.
    ASSERT_TRUE(GetFolderContentsAtPath(folder.Path(), paths));
    const std::set<EngineString> expected = {
        EngineString(folder / "a.txt"), EngineString(folder / "b"), EngineString(folder / "sub")};
    EXPECT_EQ(paths, expected);
    EXPECT_FALSE(GetFolderContentsAtPath(folder / "none", paths));
    // The comparison ignores case, as the folder above used CVS.
    EXPECT_TRUE(IsSkippedFolderEntry("cvs"));
    EXPECT_TRUE(IsSkippedFolderEntry(""));
    // Only the ending .tmp marks a temporary file; a file simply called tmp is kept.
    EXPECT_FALSE(IsSkippedFolderEntry("tmp"));
}

TEST(FileUtilities, FoldersAreCreatedAndDeletedWithEverythingBelow)
{
    TemporaryFolder folder;
    // Makes a single level only, so a missing parent is a failure; CreateDirectoryRecursive below
    // fills in the whole chain.
    EXPECT_FALSE(CreateDirectoryAtPath(folder / "no/parent"));
    EXPECT_TRUE(CreateDirectoryAtPath(folder / "one"));
    EXPECT_TRUE(CreateDirectoryAtPath(folder / "one")); // already there
    // The name is taken by a file, which does not count as a folder that is already there.
    EXPECT_FALSE(CreateDirectoryAtPath(folder.Write("file", "x")));
    EXPECT_TRUE(IsDirectoryCreated(folder / "one"));
    EXPECT_TRUE(IsFileCreated(folder / "file"));
    EXPECT_FALSE(IsFileCreated(folder / "one"));

    EXPECT_TRUE(CreateDirectoryRecursive(folder / "deep/er/est"));
    EXPECT_TRUE(IsDirectoryCreated(folder / "deep/er/est"));
    // A plain file in the middle of the path cannot become a folder, so the chain stops there.
    EXPECT_FALSE(CreateDirectoryRecursive(folder / "file/below"));

    // Both names are ones that the listing skips. Deletion has to find them all the same, since a
    // folder that still holds an entry cannot be removed.
    folder.Write("deep/er/.hidden", "x");
    folder.Write("deep/er/est/leaf.tmp", "x");
    // A link to a folder outside the tree: the link goes, its target stays.
    ASSERT_EQ(symlink((folder / "one").c_str(), (folder / "deep/link").c_str()), 0);
    EXPECT_TRUE(DeleteFileOrDirectory(folder / "deep"));
    EXPECT_FALSE(IsDirectoryCreated(folder / "deep"));
    EXPECT_TRUE(IsDirectoryCreated(folder / "one"));
    EXPECT_TRUE(DeleteFileOrDirectory(folder / "file"));
    EXPECT_FALSE(IsFileCreated(folder / "file"));
    EXPECT_FALSE(DeleteFileOrDirectory(folder / "never"));
}

TEST(FileUtilities, InUseMeansAnExclusiveLockIsHeldElsewhere)
{
    TemporaryFolder folder;
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "missing"));
    ASSERT_TRUE(CreateDirectoryAtPath(folder / "empty"));
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "empty"));

    ASSERT_TRUE(CreateDirectoryAtPath(folder / "download"));
    const std::string lockPath = folder.Write("download/__lock", "");
    // A lock file that merely exists does not count; somebody has to hold the lock.
    EXPECT_FALSE(IsFileOrDirectoryInUse(lockPath));
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder.Path()));

    // An flock lock belongs to the open file description, so a second open of the same file
    // conflicts with it even inside one process. That lets the test play the other holder itself.
    const int held = open(lockPath.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    EXPECT_TRUE(IsFileOrDirectoryInUse(lockPath));
    EXPECT_TRUE(IsFileOrDirectoryInUse(folder / "download"));
    EXPECT_TRUE(IsFileOrDirectoryInUse(folder.Path())); // found below a sub-folder
    // This is the only descriptor for that open file, so closing it also drops the lock.
    close(held);
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder.Path()));

    // A link back up the tree must not send the walk round in circles.
    ASSERT_EQ(symlink(folder.Path().c_str(), (folder / "download/loop").c_str()), 0);
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder.Path()));
}
} // namespace
