// The list of a bundle's managed files: written over a folder, then every kind of difference the
// check must find (a changed byte, a cut file, a file the list does not name, a missing or
// malformed list), each naming the file.

#include <gtest/gtest.h>

#include "Runtime/Mono/ManagedAssemblyList.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#include <algorithm>
#include <functional>

namespace
{
    // Each byte depends only on its index and the seed, so a case can rebuild a file's exact
    // content instead of reading it back. With seed 1 the bytes start 7, 138, 13 (269 & 0xff).
    // Neighbouring seeds differ by 7 in every byte, so Bytes(700, 3) and Bytes(700, 4) have one
    // size and different content.
    std::string Bytes(std::size_t size, int seed)
    {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = char((i * 131 + std::size_t(seed) * 7) & 0xff);
        return bytes;
    }

    // A folder of two assemblies, a symbol file and a file the list leaves alone, with its list.
    void WriteFolder(const TemporaryFolder& folder)
    {
        folder.Write("OrvelEngine.dll", Bytes(5000, 1));
        folder.Write("Assembly-Game.dll", Bytes(3000, 2));
        folder.Write("Assembly-Game.dll.mdb", Bytes(700, 3));
        folder.Write("notes.txt", "not an assembly");
        std::string error;
        // The list is written last, once the files it must cover exist. A failed ASSERT leaves
        // only this helper; the calling test goes on.
        ASSERT_TRUE(WriteManagedAssemblyList(folder.Path(), error)) << error;
    }
}

TEST(ManagedAssemblyList, DigestsAreSHA256)
{
    // Fixed values pin the algorithm and the lowercase hex form. The other tests could not: writer
    // and checker would still agree with each other if both used another digest. The size is
    // passed explicitly, and size 0 still gives a full digest.
    EXPECT_EQ(ManagedFileDigest("", 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(ManagedFileDigest("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(ManagedAssemblyList, EveryDifferenceNamesTheFile)
{
    struct Case
    {
        const char* name;
        // Runs after the list has been written, so the list still describes the undamaged files.
        std::function<void(const TemporaryFolder&)> damage;
        std::vector<std::string> expected; // the lines, in the order of the file names
    };
    const Case cases[] = {
        { "as written", [](const TemporaryFolder&) {}, {} },
        { "a file the list does not cover changed", [](const TemporaryFolder& f) { f.Write("notes.txt", "changed"); }, {} },
        { "one flipped bit",
            [](const TemporaryFolder& f) {
                std::string bytes = Bytes(3000, 2);
                // The size stays 3000, so only the digest can tell. Byte 1234 is (1234 * 131 + 14)
                // & 0xff = 0x84 and becomes 0x94.
                bytes[1234] ^= 0x10;
                f.Write("Assembly-Game.dll", bytes);
            },
            { "Managed/Assembly-Game.dll is damaged: its digest differs from the list's" } },
        { "cut short", [](const TemporaryFolder& f) { f.Write("OrvelEngine.dll", Bytes(5000, 1).substr(0, 4999)); },
            { "Managed/OrvelEngine.dll is damaged: it holds 4999 bytes where the list gives 5000" } },
        { "symbols changed", [](const TemporaryFolder& f) { f.Write("Assembly-Game.dll.mdb", Bytes(700, 4)); },
            { "Managed/Assembly-Game.dll.mdb is damaged: its digest differs from the list's" } },
        { "an assembly the list does not name", [](const TemporaryFolder& f) { f.Write("Extra.dll", Bytes(10, 5)); },
            { "Managed/Extra.dll is damaged: the bundle's list of managed files does not name it" } },
        { "no list",
            [](const TemporaryFolder& f) { DeleteFileOrDirectory(f / kManagedAssemblyListFileName); },
            { "Managed/Assembly-Game.dll is damaged: the bundle's list of managed files does not name it",
                "Managed/Assembly-Game.dll.mdb is damaged: the bundle's list of managed files does not name it",
                "Managed/OrvelEngine.dll is damaged: the bundle's list of managed files does not name it" } },
        { "a malformed line",
            [](const TemporaryFolder& f) {
                std::string list;
                ReadFileToString(f / kManagedAssemblyListFileName, list);
                // The added line has no file name. The three good lines before it are intact, yet
                // one malformed line voids the whole list: the result is the same as with no list
                // at all.
                f.Write(kManagedAssemblyListFileName, list + "00ff 12\n");
            },
            { "Managed/Assembly-Game.dll is damaged: the bundle's list of managed files does not name it",
                "Managed/Assembly-Game.dll.mdb is damaged: the bundle's list of managed files does not name it",
                "Managed/OrvelEngine.dll is damaged: the bundle's list of managed files does not name it" } },
    };
    for (const Case& c : cases)
    {
        // A new folder for each case, so that one case's damage cannot show up in the next.
        TemporaryFolder folder;
        WriteFolder(folder);
        c.damage(folder);
        // Compares the whole vector: a missing line, an extra line or another order fails too.
        EXPECT_EQ(FindDamagedManagedFiles(folder.Path()), c.expected) << c.name;
    }

    // A folder without assemblies needs no list.
    TemporaryFolder empty;
    EXPECT_TRUE(FindDamagedManagedFiles(empty.Path()).empty());
}

TEST(ManagedAssemblyList, TheListIsOneLinePerFileInNameOrder)
{
    TemporaryFolder folder;
    WriteFolder(folder);
    std::string list;
    ASSERT_TRUE(ReadFileToString(folder / kManagedAssemblyListFileName, list));
    const std::string bytes = Bytes(3000, 2);
    // Takes the first line with its newline. Without any newline, npos + 1 wraps to 0 and the
    // empty string fails the comparison.
    EXPECT_EQ(list.substr(0, list.find('\n') + 1), ManagedFileDigest(bytes.data(), bytes.size()) + " 3000 Assembly-Game.dll\n");
    // Three lines for the two assemblies and the symbol file, the last one ended by a newline as
    // well.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 3);
    // The leading space and the closing newline anchor the match, so a size such as 1700 or a
    // longer name would not pass.
    EXPECT_NE(list.find(" 700 Assembly-Game.dll.mdb\n"), std::string::npos);
    EXPECT_NE(list.find(" 5000 OrvelEngine.dll\n"), std::string::npos);
    EXPECT_EQ(list.find("notes.txt"), std::string::npos);

    std::string error;
    // A folder that was never created must give false and a message, not an empty list.
    EXPECT_FALSE(WriteManagedAssemblyList(folder / "absent", error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}
