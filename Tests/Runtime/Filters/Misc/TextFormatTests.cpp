/*
 * Runs the tag parser, the colour parser and the format stack over fixed inputs and compares the
 * outcome with hand-written values. Parse widens a text to 16-bit units, passes it to
 * ParseFormatTags and returns the records, which the tests read by position, length and flags.
 * TextFormatStack is fed hand-made records instead, so it is checked apart from the parser. The
 * last test looks only at the bounds of the records from cut-off and extreme tags.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Filters/Misc/TextFormat.h"

namespace
{
    // One byte becomes one unit, so a record's position equals the byte offset in the literal.
    // That holds for ASCII texts only.
    std::vector<std::uint16_t> Units(const std::string& text)
    {
        return std::vector<std::uint16_t>(text.begin(), text.end());
    }

    std::vector<FormatChange> Parse(const std::string& text)
    {
        const std::vector<std::uint16_t> units = Units(text);
        std::vector<FormatChange> changes;
        ParseFormatTags(units.data(), int(units.size()), changes);
        return changes;
    }

    struct Expected
    {
        // Position and length span the tag itself, brackets included, and 0x8000 in the flags
        // marks a closing tag. In "a<b>c</b>" the opening tag is {1, 3, 1} and the closing one {5,
        // 4, 0x8001}.
        int position, length, flags;
    };
}

TEST(RichTextTags, RecordsOfATextTable)
{
    struct Case
    {
        const char* text;
        std::vector<Expected> records;
    };
    // One bad tag voids the whole text: "<b>x</b><y>" gives no records although its bold pair is
    // well formed. A quad has no closing tag, so its second record has position and length 0.
    const Case cases[] = {
        {"a<b>c</b>", {{1, 3, 1}, {5, 4, 0x8001}}},
        {"<B>x</B>", {{0, 3, 1}, {4, 4, 0x8001}}},
        {"<i><b>x</b></i>", {{0, 3, 2}, {3, 3, 1}, {7, 4, 0x8001}, {11, 4, 0x8002}}},
        {"<b><i>x</b></i>", {}},
        {"<bold>x</bold>", {}},
        {"x<x>y", {}},
        {"<b>x</b><y>", {}},
        {"<color=red>r</color>", {{0, 11, 4}, {12, 8, 0x8004}}},
        {"<size=24>s</size>", {{0, 9, 8}, {10, 7, 0x8008}}},
        {"<material=2>m</material>", {{0, 12, 16}, {13, 11, 0x8010}}},
        {"<quad material=1 x=0.5 y=0 width=0.5 height=0.5>", {{0, 48, 48}, {0, 0, 0x8030}}},
        {"</b>", {}},
        {"<b>unclosed", {}},
        {"< b>x", {}},
        {"<", {}},
    };
    for (const Case& c : cases)
    {
        const std::vector<FormatChange> changes = Parse(c.text);
        // Must stop the test on a mismatch, because the loop below indexes the expected records by
        // the parser's count.
        ASSERT_EQ(c.records.size(), changes.size()) << c.text;
        for (std::size_t i = 0; i < changes.size(); ++i)
        {
            EXPECT_EQ(c.records[i].position, changes[i].position) << c.text << " record " << i;
            EXPECT_EQ(c.records[i].length, changes[i].length) << c.text << " record " << i;
            EXPECT_EQ(c.records[i].flags, changes[i].flags) << c.text << " record " << i;
        }
    }
}

// Element 0 is read unchecked, so a text here needs a well-formed tag. An unclosed one would leave
// the vector empty.
TEST(RichTextTags, TagValues)
{
    EXPECT_EQ(1, Parse("<size=212>x</size>")[0].size) << "equal first and last characters are stripped";
    EXPECT_EQ(24, Parse("<size=24>x</size>")[0].size);
    // The quotes go by the same rule that turns 212 into 1: equal first and last characters are
    // dropped.
    EXPECT_EQ(24, Parse("<size=\"24\">x</size>")[0].size);
    EXPECT_EQ(0, Parse("<size=big>x</size>")[0].size);
    EXPECT_EQ(3, Parse("<material=3>x</material>")[0].material);
    const ColorRGBA red = Parse("<Color=RED>x</color>")[0].color;
    EXPECT_EQ(ColorRGBA(255, 0, 0, 255).GetUInt32(), red.GetUInt32());

    const std::vector<FormatChange> quad = Parse("<quad material=1 x=0.5 y=0 width=0.5 height=0.5 color=#00ff00>");
    ASSERT_EQ(2u, quad.size());
    EXPECT_EQ(1, quad[0].material);
    EXPECT_EQ(0.5f, quad[0].quadRect[0]);
    EXPECT_EQ(0.0f, quad[0].quadRect[1]);
    EXPECT_EQ(0.5f, quad[0].quadRect[2]);
    EXPECT_EQ(0.5f, quad[0].quadRect[3]);
    // 32 for the quad, 16 for its material and 4 for its colour, 52 in all.
    EXPECT_EQ(32 | 16 | 4, quad[0].flags);
    EXPECT_EQ(ColorRGBA(0, 255, 0, 255).GetUInt32(), quad[0].color.GetUInt32());
    EXPECT_EQ(0x8000 | quad[0].flags, quad[1].flags);

    const std::vector<FormatChange> plainQuad = Parse("<quad x=nothing>");
    ASSERT_EQ(2u, plainQuad.size());
    EXPECT_EQ(0.0f, plainQuad[0].quadRect[0]) << "a value that does not convert keeps the default";
    EXPECT_EQ(1.0f, plainQuad[0].quadRect[3]);
}

TEST(RichTextTags, ColorValues)
{
    struct Case
    {
        const char* value;
        ColorRGBA color;
    };
    // Three or four digits are doubled, so "#ff00" is red ff, green ff, blue 00, alpha 00. Without
    // alpha digits the alpha is 255, and five digits or an unknown name give white.
    const Case cases[] = {
        {"#f00", ColorRGBA(255, 0, 0, 255)},
        {"#FF000080", ColorRGBA(255, 0, 0, 128)},
        {"#ff00", ColorRGBA(255, 255, 0, 0)},
        {"#0A0A0A", ColorRGBA(10, 10, 10, 255)},
        {"#12345", ColorRGBA(255, 255, 255, 255)},
        {"lightblue", ColorRGBA(173, 216, 230, 255)},
        {"DarkBlue", ColorRGBA(0, 0, 160, 255)},
        {"magenta", ColorRGBA(255, 0, 255, 255)},
        {"nosuchcolour", ColorRGBA(255, 255, 255, 255)},
        {"", ColorRGBA(255, 255, 255, 255)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.color.GetUInt32(), ParseColorValue(c.value).GetUInt32()) << c.value;
}

TEST(RichTextTags, FormatStack)
{
    TextFormatStack stack(0, ColorRGBA(1, 2, 3, 4), 0);
    FormatChange bold;
    bold.flags = kFormatBold;
    FormatChange size;
    size.flags = kFormatSize;
    size.size = 30;
    // Closing takes off the newest entry whatever its kind: the later closes name only the size,
    // yet the bold entry goes too and the depth ends at 1.
    FormatChange close;
    close.flags = kFormatClosing | kFormatSize;
    stack.Apply(bold);
    stack.Apply(size);
    EXPECT_EQ(1, stack.Top().style);
    EXPECT_EQ(30, stack.Top().size);
    stack.Apply(close);
    EXPECT_EQ(0, stack.Top().size);
    EXPECT_EQ(1, stack.Top().style);
    stack.Apply(close);
    stack.Apply(close);
    EXPECT_EQ(1u, stack.Depth()) << "the caller's format is never popped";
    EXPECT_EQ(ColorRGBA(1, 2, 3, 4).GetUInt32(), stack.Top().color.GetUInt32());
}

TEST(RichTextTags, HostileTextsStayInBounds)
{
    // Tags cut off by the end of the text, values running to the end, long runs of "<".
    const char* texts[] = {"<color=", "<color", "<quad", "<quad ", "<quad x=", "<size=99999999999999999999>",
        "<<<<<<<<", "<quad material=-5>", "</", "<b></b></b>"};
    // Texts without records skip the inner loop, so for them the check is that parsing returns at
    // all.
    for (const char* text : texts)
    {
        const std::vector<FormatChange> changes = Parse(text);
        const int length = int(std::string(text).size());
        for (const FormatChange& change : changes)
        {
            EXPECT_GE(change.position, 0) << text;
            EXPECT_LE(change.position + change.length, length) << text;
        }
    }
}
