/*
 * Tests a copy-on-write string: copies share one body until either side changes, and the changed
 * side then gets its own. Handing out a writable pointer ends sharing for that body, since later
 * writes through the pointer cannot be noticed. The other tests cover edits that read from the
 * string being edited, comparison and search, and the memory label that travels with copies.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unordered_set>

#include "Runtime/Utilities/EngineString.h"

namespace
{
TEST(EngineString, CopiesShareTheBodyUntilOneChanges)
{
    EngineString a("shared body");
    EngineString b = a;
    EXPECT_TRUE(a.IsSharedWith(b));
    EXPECT_EQ(a.c_str(), b.c_str());

    b += "!";
    EXPECT_FALSE(a.IsSharedWith(b));
    EXPECT_EQ(a, "shared body");
    EXPECT_EQ(b, "shared body!");

    EngineString c = a;
    c.clear(); // a shared body is let go, not emptied
    EXPECT_EQ(a, "shared body");
    EXPECT_TRUE(c.empty());
    EXPECT_STREQ(c.c_str(), "");
}

TEST(EngineString, WritableAccessMakesTheBodyPrivateForGood)
{
    EngineString a("abc");
    EngineString b = a;
    char* chars = b.MutableData();
    EXPECT_FALSE(a.IsSharedWith(b));
    chars[0] = 'x';
    EXPECT_EQ(a, "abc");
    EXPECT_EQ(b, "xbc");

    // A later copy must not share the body that a pointer was handed out for.
    EngineString c = b;
    EXPECT_FALSE(c.IsSharedWith(b));
    // The old pointer still leads into b, so the write must show there and not in c.
    chars[1] = 'y';
    EXPECT_EQ(b, "xyc");
    EXPECT_EQ(c, "xbc");

    b[2] = 'z';
    EXPECT_EQ(b, "xyz");
}

TEST(EngineString, EditsAreCorrectWhenTheSourceIsTheStringItself)
{
    EngineString s("abcdef");
    s.append(s.c_str(), s.size()); // may reallocate while reading from itself
    EXPECT_EQ(s, "abcdefabcdef");
    // The source lies inside the string being overwritten: three characters from offset 6 of
    // "abcdefabcdef".
    s.assign(s.c_str() + 6, 3);
    EXPECT_EQ(s, "abc");
    // Inserts the whole string into itself after the first character: "a" + "abc" + "bc".
    s.insert(1, s.View());
    EXPECT_EQ(s, "aabcbc");
    s.replace(1, 3, "XY");
    EXPECT_EQ(s, "aXYbc");
    s.erase(0, 2);
    EXPECT_EQ(s, "Ybc");
    for (int i = 0; i < 200; ++i)
        s.push_back(char('a' + i % 26));
    // The three characters of "Ybc" plus 200 pushed ones, so index 3 holds the first pushed 'a'.
    // The last is 'a' + 17, which is 'r'.
    EXPECT_EQ(s.size(), 203u);
    EXPECT_EQ(s[3], 'a');
    EXPECT_EQ(s.back(), char('a' + 199 % 26));
}

TEST(EngineString, ComparesAndSearchesLikeStandardStrings)
{
    const EngineString a("Library/orvel default resources");
    EXPECT_EQ(a, std::string("Library/orvel default resources"));
    EXPECT_NE(a, "Library");
    EXPECT_EQ(a.substr(8, 5), "orvel");
    // A start past the end gives an empty string, where std::string would throw.
    EXPECT_EQ(a.substr(100), "");
    EXPECT_EQ(a.find("default"), 14u);
    EXPECT_EQ(a.rfind('/'), 7u);
    EXPECT_EQ(a.find('?'), EngineString::npos);
    EXPECT_LT(EngineString("abc"), EngineString("abd"));
    EXPECT_EQ(EngineString("ab") + "cd" + 'e', "abcde");

    std::map<EngineString, int> ordered = {{"b", 2}, {"a", 1}};
    EXPECT_EQ(ordered.begin()->second, 1);
    std::unordered_set<EngineString> set = {"x", "y"};
    EXPECT_EQ(set.count("y"), 1u);

    // The explicit length keeps the zero byte and what follows it.
    const EngineString embedded("a\0b", 3);
    EXPECT_EQ(embedded.size(), 3u);
    EXPECT_NE(embedded, "a"); // equality compares the length as well as the bytes
}

TEST(EngineString, KeepsItsLabel)
{
    EngineString s(kMemFile, "path");
    EXPECT_EQ(s.get_memory_label(), kMemFile);
    EngineString grown = s;
    // The append gives grown a body of its own, and the label must survive that step.
    grown += "/more";
    EXPECT_EQ(grown.get_memory_label(), kMemFile);
    EXPECT_EQ(EngineString().get_memory_label(), kMemString);
}
} // namespace
