/*
 * Checks the path helpers on tables of input and expected text; they work on the strings alone, so
 * no files are needed. The tables concentrate on the edges: empty parts, slashes at either end,
 * and dots in folder names.
 */
#include <gtest/gtest.h>

#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
struct PathCase
{
    const char* input;
    const char* expected;
};

TEST(PathNameUtility, AppendPathNamePutsExactlyOneSlashBetween)
{
    struct Case { const char* a; const char* b; const char* expected; };
    // Only the joint is looked at: one slash is added or dropped there, so the double slash in a//
    // becomes a single one plus the joint. An empty side adds no slash at all.
    const Case cases[] = {
        {"a/", "/b", "a/b"}, {"a", "b", "a/b"}, {"", "b", "b"}, {"a", "", "a"},
        {"a/", "b", "a/b"},  {"a", "/b", "a/b"}, {"/", "/x", "/x"}, {"a//", "b", "a//b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppendPathName(c.a, c.b), c.expected) << c.a << " + " << c.b;
}

TEST(PathNameUtility, ExtensionsOnlyCountAfterTheLastSlash)
{
    // The dot in dir.x belongs to the folder and does not count, while a leading dot as in .hidden
    // does start an extension.
    const PathCase extension[] = {
        {"dir.x/file", ""}, {"dir/file.tar.gz", "gz"}, {"file.", ""}, {"noext", ""}, {"a/.hidden", "hidden"},
    };
    for (const PathCase& c : extension)
        EXPECT_EQ(GetPathNameExtension(c.input), c.expected) << c.input;

    // For file. the extension is empty, yet the dot is still removed.
    const PathCase deleted[] = {
        {"dir.x/file", "dir.x/file"}, {"dir/file.tar.gz", "dir/file.tar"}, {"file.", "file"}, {"plain", "plain"},
    };
    for (const PathCase& c : deleted)
        EXPECT_EQ(DeletePathNameExtension(c.input), c.expected) << c.input;

    EXPECT_EQ(AppendPathNameExtension("dir/file", "txt"), "dir/file.txt");
    // An empty extension adds no dot either.
    EXPECT_EQ(AppendPathNameExtension("dir/file", ""), "dir/file");
}

TEST(PathNameUtility, LastComponentSplitsAtTheLastSlash)
{
    const PathCase last[] = {{"a/b/c", "c"}, {"c", "c"}, {"a/", ""}, {"/c", "c"}};
    for (const PathCase& c : last)
        EXPECT_EQ(GetLastPathNameComponent(c.input), c.expected) << c.input;

    // The slash at the split belongs to neither part, so /c leaves an empty string and not a
    // slash.
    const PathCase rest[] = {{"a/b/c", "a/b"}, {"c", ""}, {"a/", "a"}, {"/c", ""}};
    for (const PathCase& c : rest)
        EXPECT_EQ(DeleteLastPathNameComponent(c.input), c.expected) << c.input;
}

TEST(PathNameUtility, BackslashesBecomeSlashesWithoutTouchingCopies)
{
    EngineString path("a\\b\\c");
    // Taken before the conversion, which works in place: if both strings shared one buffer, the
    // change would show up in the copy.
    const EngineString copy = path;
    ConvertBackslashesToSlashes(path);
    EXPECT_EQ(path, "a/b/c");
    EXPECT_EQ(copy, "a\\b\\c");
}
} // namespace
