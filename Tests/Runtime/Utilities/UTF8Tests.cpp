/*
 * Checks UTF-8 to UTF-16 conversion, into a raw buffer and into an array, together with the
 * stricter validity test. One loop runs the raw form and the strict test over a table of byte
 * strings. The two answers part where the byte pattern is sound but the code point is not: a
 * surrogate or a value above U+10FFFF converts to U+FFFD, yet is not strict UTF-8.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Utilities/UTF8.h"

namespace
{
struct ConversionCase
{
    // None of the rows may contain a NUL byte, because the string is built from a plain literal
    // and would end there.
    std::string bytes;
    bool ok;     // the conversion's answer
    bool strict; // IsStrictUTF8's
    // Empty for a refused row as well as for empty input, since the count must come back as 0 in
    // both.
    std::vector<std::uint16_t> units;
};

TEST(UTF8, ConvertsLenientlyAndRefusesMalformedSequences)
{
    // For the pair row, U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give 0xD83D and
    // its lower ten, 0x200, give 0xDE00.
    const ConversionCase cases[] = {
        {"Ab", true, true, {0x41, 0x62}},
        {"", true, true, {}},
        {"\xC3\xA4\xE2\x82\xAC", true, true, {0xE4, 0x20AC}},
        {"\xF0\x9F\x98\x80", true, true, {0xD83D, 0xDE00}},   // above U+FFFF: a surrogate pair
        {"\xC0\x80", false, false, {}},                          // overlong
        {"\xE0\x80\x80", false, false, {}},                      // overlong three-byte form
        {"\xF0\x8F\xBF\xBF", false, false, {}},                  // overlong four-byte form
        {"\x80", false, false, {}},                                // stray continuation byte
        {"a\xC3(", false, false, {}},                              // bad continuation byte
        {"\xF8\x88\x80\x80\x80", false, false, {}},                // five-byte form
        {"\xC3", false, false, {}},                                // cut off by the end: refused whole
        {"ab\xE2\x82", false, false, {}},
        {"\xF0\x9F\x98", false, false, {}},
        {"\xED\xA0\x80", true, false, {0xFFFD}},                   // a surrogate written in UTF-8
        {"\xED\x9F\xBF", true, true, {0xD7FF}},                    // the last code point before them
        {"\xF4\x90\x80\x80", true, false, {0xFFFD}},               // above U+10FFFF
        {"\xF7\xBF\xBF\xBF", true, false, {0xFFFD}},
        {"\xF4\x8F\xBF\xBF", true, true, {0xDBFF, 0xDFFF}},         // U+10FFFF itself
    };
    for (const ConversionCase& c : cases)
    {
        // UTF-16 never needs more units than UTF-8 has bytes, so this is room enough; the extra
        // unit gives the empty row a real buffer, and the filler shows up if a counted unit was
        // not written.
        std::vector<std::uint16_t> out(c.bytes.size() + 1, 0xEEEE);
        // Starts at a value no row expects, so the call has to set it even when it refuses the
        // input.
        std::size_t count = 99;
        EXPECT_EQ(ConvertUTF8ToUTF16(c.bytes.data(), c.bytes.size(), out.data(), count), c.ok) << c.bytes;
        // Ends the test on a mismatch, because the loop below indexes the expected units by this
        // count.
        ASSERT_EQ(count, c.units.size()) << c.bytes;
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(out[i], c.units[i]) << c.bytes << " unit " << i;
        EXPECT_EQ(IsStrictUTF8(c.bytes), c.strict) << c.bytes;
    }
}

TEST(UTF8, StringFormSizesTheArrayToTheCount)
{
    dynamic_array<std::uint16_t> units(kMemUTF16String);
    EXPECT_TRUE(ConvertUTF8ToUTF16("h\xC3\xA9llo \xF0\x9F\x98\x80", units));
    // Six units for the letters, the accented one and the space, then two for the surrogate pair,
    // which therefore starts at index 6.
    ASSERT_EQ(units.size(), 8u);
    EXPECT_EQ(units[1], 0xE9);
    EXPECT_EQ(units[6], 0xD83D);
    EXPECT_EQ(units.get_memory_label(), kMemUTF16String);
    // The array still holds the eight units from before, so this shows that a refusal empties it.
    EXPECT_FALSE(ConvertUTF8ToUTF16("\xC0\x80", units));
    EXPECT_EQ(units.size(), 0u);
}
} // namespace
