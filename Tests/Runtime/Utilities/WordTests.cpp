/*
 * Checks the text helpers: comparison, case folding, number and hex parsing, splitting and
 * formatting. Most cases sit at the edges, where input ends early, holds a bad character or is too
 * long.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Utilities/Word.h"

namespace
{
TEST(Word, StrICmpFoldsOnlyAsciiLetters)
{
    EXPECT_EQ(StrICmp("Queue", "QUEUE"), 0);
    // The result is the difference of the first characters that differ, not just a sign.
    EXPECT_EQ(StrICmp("abc", "abd"), 'c' - 'd');
    EXPECT_GT(StrICmp("abc", "ab"), 0);   // the end of a text compares as a NUL
    EXPECT_LT(StrICmp("ab", "ABC"), 0);
    // These two differ only by 0x20 in the second byte, as an ASCII letter pair does, so folding
    // by that bit alone would wrongly match them.
    EXPECT_NE(StrICmp("\xC3\x84", "\xC3\xA4"), 0); // bytes outside A-Z are not folded
    EXPECT_EQ(StrICmp("[", "{"), '[' - '{');      // nor are the characters around the letters
    EXPECT_NE(StrCmp("Queue", "queue"), 0);
    EXPECT_TRUE(StartsWith("mainData", "main"));
    EXPECT_FALSE(StartsWith("ma", "main"));
    EXPECT_EQ(ToLowerCopy("MiXeD-09_Z"), "mixed-09_z");
}

TEST(Word, NumbersConvertAsTheRulesSay)
{
    int length = -1;
    EXPECT_FLOAT_EQ(StringToFloat("-1.5e3", &length), -1.5f);
    // The length covers "-1.5" only: an exponent is not read, so the value stays -1.5.
    EXPECT_EQ(length, 4);
    EXPECT_FLOAT_EQ(StringToFloat("+12.25x", &length), 12.25f);
    EXPECT_EQ(length, 6);
    EXPECT_FLOAT_EQ(StringToFloat("abc", &length), 0.0f);
    // Nothing was read, and the length is set to 0 rather than left at the 6 of the call before.
    EXPECT_EQ(length, 0);

    EXPECT_EQ(StringToInt("  -42abc"), -42);
    // A number too large for an int stops at the largest one instead of wrapping.
    EXPECT_EQ(StringToInt("99999999999"), 2147483647);
    EXPECT_EQ(IntToString(-7), "-7");
}

TEST(Word, HexToBytesReadsPairsAndRefusesShortOrBadText)
{
    std::uint8_t bytes[3] = {1, 2, 3};
    // The count is in output bytes, so three of them take six digits; either letter case is
    // accepted.
    EXPECT_TRUE(HexToBytes("ff00aA", 3, bytes));
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0x00);
    EXPECT_EQ(bytes[2], 0xAA);

    // Filled with nines to tell written bytes from untouched ones: after the refusal the complete
    // pair has been stored and the rest is zeroed.
    std::uint8_t shortOut[3] = {9, 9, 9};
    EXPECT_FALSE(HexToBytes("ff0", 3, shortOut)); // never reads past the text
    EXPECT_EQ(shortOut[0], 0xFF);
    EXPECT_EQ(shortOut[1], 0);
    EXPECT_EQ(shortOut[2], 0);
    EXPECT_FALSE(HexToBytes("zz", 1, shortOut));
}

TEST(Word, SplitStringLeavesOutEmptyPieces)
{
    const std::vector<EngineString> pieces = SplitString(",a,,b,", ',');
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], "a");
    EXPECT_EQ(pieces[1], "b");
    EXPECT_TRUE(SplitString(",,,", ',').empty());
    const char text[] = "x;y;z";
    // Three characters are "x;y", which makes two pieces; the last "z" lies beyond the length.
    EXPECT_EQ(SplitString(text, 3, ';').size(), 2u); // only the given length is read
}

TEST(Word, FormatStringCutsLongResults)
{
    EXPECT_EQ(FormatString("%s %d %zu", "level", 3, std::size_t(12)), "level 3 12");
    const std::string longText(20000, 'x');
    const EngineString cut = FormatString("%s", longText.c_str());
    // One less than the buffer, which leaves room for the closing NUL.
    EXPECT_EQ(cut.size(), std::size_t(kFormatStringBufferSize - 1));
    EXPECT_EQ(ConcatCStrings("Data/", "mainData"), "Data/mainData");
}
} // namespace
