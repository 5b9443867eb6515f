/*
 * Checks the conversion of UTF-8 to 16-bit units and the ownership of the resulting buffer. A
 * table covers legal sequences and malformed ones, then a second test moves characters between
 * borrowed, copied and assigned strings.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Filters/Misc/UTF16String.h"

TEST(UTF16String, ConversionFromUTF8)
{
    struct Case
    {
        const char* what;
        const char* utf8;
        std::vector<std::uint16_t> units;
    };
    // For the pair, U+1F600 less 0x10000 is 0xF600: the upper ten bits, 0x3D, give 0xD83D and the
    // lower ten, 0x200, give 0xDE00.
    const Case cases[] = {
        {"empty", "", {}},
        {"ASCII", "ab", {'a', 'b'}},
        {"two-byte form of U+00E9", "\xC3\xA9", {0x00E9}},
        {"three-byte form of U+4E2D", "\xE4\xB8\xAD", {0x4E2D}},
        {"four-byte form becomes a surrogate pair", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"a lone continuation byte gives nothing", "\x80", {}},
        {"an illegal byte anywhere gives nothing", "abc\xFF" "def", {}},
        {"a sequence cut off by the end gives nothing", "ab\xC3", {}},
    };
    for (const Case& c : cases)
    {
        UTF16String text(c.utf8);
        ASSERT_EQ(int(c.units.size()), text.length) << c.what;
        for (std::size_t i = 0; i < c.units.size(); ++i)
            EXPECT_EQ(c.units[i], text.text[i]) << c.what << " at " << i;
        // Only an empty input goes without a buffer. A malformed one has length 0 but still owns
        // memory, so length says nothing about ownership.
        if (c.utf8[0] == 0)
        {
            EXPECT_EQ(nullptr, text.text) << c.what;
            EXPECT_FALSE(text.owns) << c.what;
        }
        else
            EXPECT_TRUE(text.owns) << c.what << ": the buffer stays owned even when nothing converted";
    }
}

TEST(UTF16String, CopiesAreDeepAndBorrowingDoesNotCopy)
{
    std::uint16_t chars[3] = {'x', 'y', 'z'};
    UTF16String borrowed;
    borrowed.BorrowFrom(chars, 3);
    EXPECT_EQ(chars, borrowed.text);
    EXPECT_FALSE(borrowed.owns);

    UTF16String copy(borrowed);
    EXPECT_NE(chars, copy.text);
    EXPECT_TRUE(copy.owns);
    EXPECT_TRUE(copy == borrowed);
    chars[0] = 'q';
    EXPECT_EQ('x', copy.text[0]) << "a copy outlives the borrowed characters";

    UTF16String assigned("long text here");
    assigned = copy;
    EXPECT_EQ(3, assigned.length);
    EXPECT_EQ('x', assigned.text[0]);
    UTF16String& same = assigned; // assigned to itself through another name, as aliasing code does
    // Assignment must not free its own buffer before copying from it.
    assigned = same;
    EXPECT_EQ(3, assigned.length);

    UTF16String empty;
    UTF16String emptyCopy(empty);
    EXPECT_EQ(nullptr, emptyCopy.text);
    EXPECT_FALSE(emptyCopy.owns);
    // A null pointer forces the length to 0, so nobody walks five units from null.
    borrowed.BorrowFrom(nullptr, 5);
    EXPECT_EQ(0, borrowed.length);
    EXPECT_EQ(nullptr, borrowed.text);
}
