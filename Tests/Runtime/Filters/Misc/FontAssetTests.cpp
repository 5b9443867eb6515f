#include <cmath>
#include <limits>
#include <cstring>
#include <iterator>

#include "Runtime/Serialize/TypeTree.h"

#include "Tests/Runtime/Filters/Misc/FontTestSupport.h"

using namespace FontTest;

// The texture size a font reads for its pixel-scale conversion: a test double of the texture
// library's entry point, answering 256 for the object the tests use as a texture.
namespace
{
    // Set for the length of the pixel-scale test and null otherwise, in which case the double
    // below answers 0 for every object.
    Object* gTestTexture = nullptr;
}
// Stands outside the unnamed namespaces because the font code must be able to link to it.
int TextureGetDataWidth(Object& texture)
{
    return &texture == gTestTexture ? 256 : 0;
}

namespace
{
    class FontAsset : public FontFixture
    {
    };

    // Replaces the font's whole glyph list, so a second call on the same font does not add to the
    // first. The array is allocated under kMemFont, the label the tests use for glyph lists.
    Font* StaticFontWithGlyphs(Font* font, std::initializer_list<CharacterInfo> glyphs)
    {
        dynamic_array<CharacterInfo> rects(kMemFont);
        for (const CharacterInfo& g : glyphs)
            rects.push_back(g);
        font->SetCharacterRects(rects);
        return font;
    }
}

TEST_F(FontAsset, ConstructionAndResetDefaults)
{
    Font* font = Make();
    EXPECT_EQ(1.0f, font->m_Kerning);
    EXPECT_EQ(0.1f, font->m_LineSpacing);
    EXPECT_EQ(1, font->m_CharacterSpacing);
    EXPECT_EQ(0, font->m_CharacterPadding);
    EXPECT_EQ(0, font->m_FontSize);
    EXPECT_EQ(0, font->m_ConvertCase);
    EXPECT_EQ(0.1f, font->m_PixelScale);
    EXPECT_EQ(256u, font->m_TexWidth);
    EXPECT_EQ(256u, font->m_TexHeight);
    EXPECT_EQ(1u, font->m_PackCellSize);
    // An index of 0xFFFFFFFF marks an ASCII slot that holds no glyph.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(0xFFFFFFFFu, font->GetAsciiSlot(i).index);
    EXPECT_EQ(128, font->GetClassID());
}

TEST_F(FontAsset, StaticFontRoundTripsThroughItsStoredForm)
{
    Font* font = Make();
    font->SetName("Label");
    font->m_AsciiStartOffset = 3;
    font->m_Kerning = 1.5f;
    font->m_LineSpacing = 18.0f;
    font->m_FontSize = 16;
    font->m_Ascent = 12.5f;
    font->m_DefaultStyle = 2;
    font->m_FontRenderingMode = 1;
    CharacterInfo a = Glyph(65, 9.0f, 1.0f);
    a.flipped = true;
    // One glyph on each side of 256, so that the pair covers the ASCII slots as well as the keyed
    // lookup.
    StaticFontWithGlyphs(font, {a, Glyph(300, 7.0f)});
    font->GetKerningValues()[{65, 86}] = -2.0f;
    const std::vector<UInt8> bytes = Write(*font);

    Font* copy = Make();
    Read(*copy, bytes);
    copy->AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_STREQ("Label", copy->GetName());
    EXPECT_EQ(3, copy->m_AsciiStartOffset);
    EXPECT_EQ(1.5f, copy->m_Kerning);
    EXPECT_EQ(18.0f, copy->m_LineSpacing);
    EXPECT_EQ(16, copy->m_FontSize);
    EXPECT_EQ(12.5f, copy->m_Ascent);
    EXPECT_EQ(2u, copy->m_DefaultStyle);
    EXPECT_EQ(1, copy->m_FontRenderingMode);
    ASSERT_EQ(2u, copy->GetCharacterRects().size());
    EXPECT_EQ(65u, copy->GetCharacterRects()[0].index);
    EXPECT_TRUE(copy->GetCharacterRects()[0].flipped);
    EXPECT_EQ(a.uv, copy->GetCharacterRects()[0].uv);
    EXPECT_EQ(a.vert, copy->GetCharacterRects()[0].vert);
    // Checked first because the next line dereferences the pointer.
    ASSERT_NE(nullptr, copy->FindKerning(65, 86));
    EXPECT_EQ(-2.0f, *copy->FindKerning(65, 86));
    // Comparing the bytes of both fonts also covers fields that are not checked one by one, and
    // shows that waking the copy changed nothing that gets stored.
    EXPECT_EQ(Write(*font), Write(*copy));
}

TEST_F(FontAsset, GlyphRecordsTake44BytesAndKerningPairs8)
{
    Font* font = Make();
    // Sizes are compared as differences, so the test does not depend on how much room the other
    // fields take.
    const std::size_t empty = Write(*font).size();
    StaticFontWithGlyphs(font, {Glyph(1, 1.0f)});
    const std::size_t oneGlyph = Write(*font).size();
    StaticFontWithGlyphs(font, {Glyph(1, 1.0f), Glyph(2, 1.0f)});
    const std::size_t twoGlyphs = Write(*font).size();
    // Index 4, uv 16, vert 16, width 4 and the flag 1 make 41 bytes, and padding to a multiple of
    // four makes 44.
    EXPECT_EQ(44u, oneGlyph - empty);
    EXPECT_EQ(44u, twoGlyphs - oneGlyph);
    font->GetKerningValues()[{1, 2}] = 1.0f;
    // Two character codes of 2 bytes each and a float of 4.
    EXPECT_EQ(8u, Write(*font).size() - twoGlyphs);
}

TEST_F(FontAsset, DynamicFontRoundTripsWithoutGlyphs)
{
    Font* font = Make();
    // This code, stored as -2, is what makes a font dynamic; there is no separate flag.
    font->m_ConvertCase = kDynamicFontConvertCase;
    font->m_FontSize = 16;
    const char data[] = "not a font, only bytes";
    // sizeof includes the closing zero byte, so the data also shows that zeros survive storage.
    font->SetFontData(data, sizeof(data));
    font->GetFontNamesForEdit() = {"Face One", "Face Two"};
    // The font names itself, which gives the list a valid instance ID without creating another
    // font.
    font->GetFallbackFonts().push_back(PPtr<Font>(font));
    const std::vector<UInt8> dynamicBytes = Write(*font);

    // The same font with a glyph in its list stores exactly the same bytes.
    StaticFontWithGlyphs(font, {Glyph(65, 5.0f)});
    // A dynamic font's glyph list is skipped when writing, so the added glyph must not show in the
    // bytes.
    EXPECT_EQ(dynamicBytes, Write(*font));

    // A file that holds glyphs for a dynamic font: they are discarded on reading.
    font->m_ConvertCase = 0;
    std::vector<UInt8> withGlyphs = Write(*font);
    Font* copy = Make();
    // Patch m_ConvertCase (the sixth int after the name) to -2 in the stored bytes.
    const std::size_t nameBytes = 4 + 0 + 0;   // the font has an empty name
    // The empty name takes just its 4-byte length. Five 4-byte fields follow, from
    // m_AsciiStartOffset to m_CharacterPadding, so m_ConvertCase starts at 4 + 20 = 24. A field
    // added before it would make the patch hit the wrong value.
    const std::size_t convertCaseAt = nameBytes + 5 * 4;
    const SInt32 dynamicCode = kDynamicFontConvertCase;
    std::memcpy(&withGlyphs[convertCaseAt], &dynamicCode, 4);
    Read(*copy, withGlyphs);
    // The conversion code is stored ahead of the glyphs, so the reader already knows the font is
    // dynamic when it reaches them.
    EXPECT_TRUE(copy->IsDynamic());
    EXPECT_EQ(0u, copy->GetCharacterRects().size());
    ASSERT_EQ(sizeof(data), copy->GetFontData().size());
    EXPECT_EQ(0, std::memcmp(data, copy->GetFontData().data(), sizeof(data)));
    EXPECT_EQ((std::vector<std::string>{"Face One", "Face Two"}), copy->GetFontNames());
    ASSERT_EQ(1u, copy->GetFallbackFonts().size());
    EXPECT_EQ(font->GetInstanceID(), copy->GetFallbackFonts()[0].GetInstanceID());
}

TEST_F(FontAsset, StoredFontSizeIsTruncatedTowardZero)
{
    Font* font = Make();
    font->m_FontSize = 0;
    std::vector<UInt8> bytes = Write(*font);
    // m_FontSize is the float that follows m_FontData (empty: count 0) after m_PixelScale.
    const float pixelScale = 0.1f;
    // Eight bytes: the float 0.1 and then four zeros for the empty data count. The stored font
    // size begins right after them, at + 8.
    std::vector<UInt8> pattern(8);
    std::memcpy(pattern.data(), &pixelScale, 4);
    const long at = Find(bytes, pattern);   // m_PixelScale then the empty m_FontData count
    // Without this check a failed search would turn the offset used below into nonsense.
    ASSERT_GE(at, 0);
    // -3.9 gives -3, where rounding down would give -4. A plain cast of 1e30 or NaN to int is
    // undefined in C++, so the reader has to test for them and use 0.
    const struct
    {
        float stored;
        int held;
    } cases[] = {{12.7f, 12}, {-3.9f, -3}, {16.0f, 16}, {1e30f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases)
    {
        std::memcpy(&bytes[std::size_t(at) + 8], &c.stored, 4);
        Font* copy = Make();
        Read(*copy, bytes);
        EXPECT_EQ(c.held, copy->m_FontSize) << c.stored;
    }
}

TEST_F(FontAsset, UnsortedKerningPairsFromAFileAreSortedKeepingTheFirst)
{
    Font* font = Make();
    font->GetKerningValues()[{10, 20}] = 1.0f;
    font->GetKerningValues()[{30, 40}] = 2.0f;
    font->GetKerningValues()[{50, 60}] = 3.0f;
    std::vector<UInt8> bytes = Write(*font);
    // The pair (10, 20) as two little-endian 16-bit codes. It is the first record because the map
    // writes its pairs in sorted order.
    std::vector<UInt8> first = {10, 0, 20, 0};
    const long at = Find(bytes, first);
    ASSERT_GE(at, 0);
    // Stored order becomes (50, 60) = 3, (30, 40) = 2, (50, 60) = 9: unsorted, with a duplicate.
    UInt8* records = &bytes[std::size_t(at)];
    // Records are 8 bytes: the two codes at 0 and 2, the value at 4. Swapping the first and third
    // puts (50, 60) at the front.
    UInt8 saved[8];
    std::memcpy(saved, records + 16, 8);
    std::memcpy(records + 16, records, 8);
    std::memcpy(records, saved, 8);
    const float nine = 9.0f;
    // Turns the last record into a second (50, 60). Only the low bytes are written, as the high
    // bytes are already zero.
    records[16] = 50;
    records[18] = 60;
    std::memcpy(records + 20, &nine, 4);

    Font* copy = Make();
    Read(*copy, bytes);
    // Three records become two: the earlier (50, 60) with 3 is kept and the later one with 9
    // dropped. FindKerning needs the pairs sorted, so without the repair a lookup could miss a
    // pair that is present.
    ASSERT_EQ(2u, copy->GetKerningValues().size());
    ASSERT_NE(nullptr, copy->FindKerning(30, 40));
    EXPECT_EQ(2.0f, *copy->FindKerning(30, 40));
    ASSERT_NE(nullptr, copy->FindKerning(50, 60));
    EXPECT_EQ(3.0f, *copy->FindKerning(50, 60));
    EXPECT_EQ(nullptr, copy->FindKerning(10, 20));
}

TEST_F(FontAsset, GlyphLookupEdgeCases)
{
    struct Case
    {
        const char* what;
        // 2 lowers and 1 raises the case, and other values leave it alone. Conversion keeps just
        // the low byte: 0x0141 becomes 0x41, 'A', and then 'a'. In the same way 300 + 768 = 1068
        // becomes 44, for which there is no glyph.
        int convertCase;
        // Subtracted from the code before a slot is read: 'A' is 65, and 65 - 32 = 33.
        int startOffset;
        unsigned code;
        float expectedAdvance;  // advance of the glyph found; 0 for none
    };
    // Glyphs: index 'a' (97) advance 1, 'A' (65) advance 2, 33 advance 3, 300 advance 4.
    const Case cases[] = {
        {"lower-case conversion reads 'a' for 'A'", 2, 0, 'A', 1.0f},
        {"only the low byte is examined", 2, 0, 0x0141, 1.0f},
        {"upper-case conversion reads 'A' for 'a'", 1, 0, 'a', 2.0f},
        {"no conversion", 0, 0, 'A', 2.0f},
        {"an unknown conversion code converts nothing", 7, 0, 'a', 1.0f},
        {"a start offset of 32 reads slot 33 for 'A'", 0, 32, 'A', 3.0f},
        {"codes above 255 use the keyed lookup", 0, 0, 300, 4.0f},
        {"a code above 255 with case conversion loses its upper bits", 2, 0, 300 + 256 * 3, 0.0f},
        {"a missing glyph", 0, 0, 'z', 0.0f},
    };
    for (const Case& c : cases)
    {
        Font* font = Make();
        font->m_ConvertCase = c.convertCase;
        font->m_AsciiStartOffset = c.startOffset;
        StaticFontWithGlyphs(font, {Glyph(97, 1.0f), Glyph(65, 2.0f), Glyph(33, 3.0f), Glyph(300, 4.0f)});
        // m_Kerning keeps its default of 1 here, so the width equals the stored advance.
        EXPECT_EQ(c.expectedAdvance, font->GetCharacterWidth(c.code, 0, 0)) << c.what;
        Rectf vert, uv;
        // Starts as true, so the lookup must write false itself, for a missing glyph too.
        bool flipped = true;
        font->GetCharacterInfo(c.code, 0, 0, vert, uv, flipped);
        EXPECT_FALSE(flipped) << c.what;
        if (c.expectedAdvance == 0.0f)
        {
            EXPECT_EQ(Rectf(), vert) << c.what;
            EXPECT_EQ(Rectf(), uv) << c.what;
        }
        else
            EXPECT_EQ(Rectf(0.0f, 10.0f, 8.0f, -10.0f), vert) << c.what;
    }
}

TEST_F(FontAsset, DuplicateGlyphsAndEmptyIndices)
{
    Font* font = Make();
    // Widths are multiplied by this value, so the expected numbers below are twice the stored
    // advances.
    font->m_Kerning = 2.0f;
    CharacterInfo unnumbered = Glyph(0xFFFFFFFFu, 6.0f);
    StaticFontWithGlyphs(font, {Glyph(65, 1.0f), Glyph(65, 2.0f), Glyph(400, 3.0f), Glyph(400, 4.0f), unnumbered});
    // The two stores treat duplicates in opposite ways: a later glyph overwrites an ASCII slot, 2
    // * 2 = 4, while the keyed set keeps its first entry, 3 * 2 = 6.
    EXPECT_EQ(4.0f, font->GetCharacterWidth(65, 0, 0)) << "the later ASCII entry wins (times m_Kerning 2)";
    EXPECT_EQ(6.0f, font->GetCharacterWidth(400, 0, 0)) << "the earlier keyed entry stays";
    // An entry with index -1 takes its position in the list as its index.
    EXPECT_EQ(4u, font->GetCharacterRects()[4].index);
    EXPECT_EQ(12.0f, font->GetCharacterWidth(4, 0, 0));
    // 65 and 4 lie in the ASCII slots and are not counted, and the second 400 was not kept.
    EXPECT_EQ(1u, font->GetKeyedGlyphCount()) << "one keyed glyph: 400";
}

TEST_F(FontAsset, ZeroAdvanceSlotIsAbsentButStillAnswered)
{
    Font* font = Make();
    StaticFontWithGlyphs(font, {Glyph(66, 0.0f)});
    // Presence is judged by the advance, not by whether the slot was filled. GetCharacterInfo
    // makes no such test and still returns the stored rectangles.
    EXPECT_FALSE(font->HasCharacterInTexture(66, 0, 0));
    EXPECT_FALSE(font->HasCharacter(66, 0, 0));
    Rectf vert, uv;
    bool flipped;
    font->GetCharacterInfo(66, 0, 0, vert, uv, flipped);
    EXPECT_EQ(Rectf(0.0f, 10.0f, 8.0f, -10.0f), vert);
    EXPECT_EQ(Rectf(0.25f, 0.5f, 0.125f, 0.25f), uv);
}

TEST_F(FontAsset, DynamicFontHasEveryPrintableCharacter)
{
    Font* font = Make();
    font->m_ConvertCase = kDynamicFontConvertCase;
    // This font has no face, size or names, so a dynamic font's answer rests on whether the code
    // is printable, not on whether some face can draw it.
    EXPECT_TRUE(font->HasCharacter(32, 0, 0));
    EXPECT_TRUE(font->HasCharacter(0x4E2D, 0, 0));
    EXPECT_FALSE(font->HasCharacter(31, 0, 0));
}

TEST_F(FontAsset, LineHeight)
{
    Font* font = Make();
    font->m_LineSpacing = 18.0f;
    EXPECT_EQ(18.0f, font->GetLineHeight(0));
    // The size ratio is skipped when m_FontSize is 0, which would otherwise be the divisor.
    EXPECT_EQ(18.0f, font->GetLineHeight(32)) << "no font size: the line spacing as stored";
    font->m_FontSize = 16;
    // 18 * 32 / 16 = 36. A requested size of 0 means the font's own size, hence 18 again below.
    EXPECT_EQ(36.0f, font->GetLineHeight(32));
    EXPECT_EQ(18.0f, font->GetLineHeight(0));
}

TEST_F(FontAsset, NegativePixelScaleIsConvertedByTheTextureWidth)
{
    Font* texture = Make();  // any object stands for the texture; the width comes from the double
    // Must be set before the font wakes, because that is when the texture width is read.
    gTestTexture = texture;
    Font* font = Make();
    // A negative scale asks for conversion. With a width of 256 the factor is 256 / 64 = 4, and
    // the scale becomes 64 / 256 = 0.25.
    font->m_PixelScale = -64.0f;
    font->m_LineSpacing = 4.0f;
    font->m_Texture.SetInstanceID(texture->GetInstanceID());
    dynamic_array<CharacterInfo> rects(kMemFont);
    rects.push_back(Glyph(65, 2.0f));
    font->SetCharacterRects(rects);
    font->AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(0.25f, font->m_PixelScale);
    // The vert that came with the glyph is replaced, not scaled: the result is a quad of size 1
    // times the factor 4. The advance goes from 2 to 8 and the line spacing from 4 to 16 by the
    // same factor.
    EXPECT_EQ(Rectf(0.0f, 0.0f, 4.0f, -4.0f), font->GetCharacterRects()[0].vert);
    EXPECT_EQ(8.0f, font->GetCharacterWidth(65, 0, 0));
    EXPECT_EQ(16.0f, font->m_LineSpacing);

    // Without a texture the scale is 1.
    Font* plain = Make();
    plain->m_PixelScale = -64.0f;
    plain->SetCharacterRects(rects);
    plain->AwakeAfterLoad(kDidLoadFromDisk);
    // With no width to divide by, the factor is 1 and the quad keeps size 1, so -64 itself never
    // reaches the layout.
    EXPECT_EQ(1.0f, plain->m_PixelScale);
    EXPECT_EQ(Rectf(0.0f, 0.0f, 1.0f, -1.0f), plain->GetCharacterRects()[0].vert);
    // Cleared so that no later test sees a pointer to an object of this one.
    gTestTexture = nullptr;
}

TEST_F(FontAsset, ErrorTextsAreExact)
{
    Font* font = Make();
    StaticFontWithGlyphs(font, {Glyph(65, 3.0f)});
    {
        // One capture per block, so that a count covers the messages of its own block alone.
        LogCapture log;
        // The size 20 and style 1 are reported and then ignored, and the glyph is still found.
        EXPECT_EQ(3.0f, font->GetCharacterWidth(65, 20, 1)) << "continues with size 0 and style 0";
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(1u, log.CountContaining("Font size and style overrides are only supported for dynamic fonts."));
    }
    {
        LogCapture log;
        font->SetFontNames({"Arial"});
        EXPECT_EQ(1u, log.CountContaining("Font.names can only be set for dynamic fonts."));
        // The call is refused as a whole, and the list stays as it was.
        EXPECT_TRUE(font->GetFontNames().empty());
    }
    {
        LogCapture log;
        Font* dynamicFont = Make();
        dynamicFont->m_ConvertCase = kDynamicFontConvertCase;
        dynamicFont->m_FontSize = 16;
        dynamicFont->AwakeAfterLoad(kDidLoadFromDisk);
        EXPECT_EQ(1u, log.CountContaining("Font does not contain font names!"));
        // The name is filled in while the font wakes, so a dynamic font never goes on with an
        // empty list.
        EXPECT_EQ(std::vector<std::string>{"Arial"}, dynamicFont->GetFontNames());
    }
}

TEST_F(FontAsset, DynamicFontWithoutASizeGetsSixteenWithOneWarning)
{
    LogCapture log;
    Font* font = Make();
    font->m_ConvertCase = kDynamicFontConvertCase;
    // A name is set, so the missing size is the one thing to repair.
    font->GetFontNamesForEdit() = {"Arial"};
    font->AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(16, font->m_FontSize);
    EXPECT_EQ(1u, log.CountContaining("font size of 0"));
    // The size must be corrected before the cell is worked out: 16 * 8 = 128. Taken from a size of
    // 0, the cell would be far too small for a glyph.
    EXPECT_EQ(128u, font->m_PackCellSize) << "cells of 16 x 8 pixels, not of one pixel";
}

TEST_F(FontAsset, SetFontNamesReplacesOnlyAChangedList)
{
    Font* font = Make();
    font->m_ConvertCase = kDynamicFontConvertCase;
    font->m_FontSize = 16;
    font->GetFontNamesForEdit() = {"A", "B"};
    font->AwakeAfterLoad(kDidLoadFromDisk);
    // This glyph serves as a marker: it stays in the list until the texture is rebuilt, so the
    // count tells whether a rebuild took place.
    font->AddCharacterInfo(Rectf(), Rectf(), 5.0f, 'x', false, 0, 0);
    font->SetFontNames({"A", "B"});
    EXPECT_EQ(1u, font->GetCharacterRects().size()) << "the same names rebuild nothing";
    font->SetFontNames({"B"});
    EXPECT_EQ(std::vector<std::string>{"B"}, font->GetFontNames());
    EXPECT_EQ(0u, font->GetCharacterRects().size()) << "new names rebuild the texture";
}

TEST_F(FontAsset, StoredLayoutNamesTypesAndOrder)
{
    Font* font = Make();
    // The tree is filled by the font's own transfer function, so it describes the fields in the
    // order in which they are stored.
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, font, sizeof(Font));
    font->TransferTypeTree(transfer);
    EXPECT_STREQ("Font", tree.m_Type.c_str());
    EXPECT_EQ(4, tree.m_Version);
    struct Field
    {
        const char* name;
        const char* type;
        bool hidden;
    };
    // The order is part of the format. Moving, renaming or retyping a field affects files already
    // stored, and also the offsets that other tests here patch.
    const Field expected[] = {
        {"m_Name", "string", true},
        {"m_AsciiStartOffset", "int", false},
        {"m_Kerning", "float", false},
        {"m_LineSpacing", "float", false},
        {"m_CharacterSpacing", "int", false},
        {"m_CharacterPadding", "int", false},
        {"m_ConvertCase", "int", false},
        {"m_DefaultMaterial", "PPtr<Material>", false},
        {"m_CharacterRects", "vector", false},
        {"m_Texture", "PPtr<Texture>", true},
        {"m_KerningValues", "map", true},
        {"m_PixelScale", "float", true},
        {"m_FontData", "vector", true},
        {"m_FontSize", "float", true},
        {"m_Ascent", "float", true},
        {"m_DefaultStyle", "unsigned int", true},
        {"m_FontNames", "vector", true},
        {"m_FallbackFonts", "vector", true},
        {"m_FontRenderingMode", "int", false},
    };
    // Stops the test on a different count, because the loop below uses the position of a child as
    // an index into expected.
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), tree.m_Children.size());
    std::size_t i = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        EXPECT_STREQ(expected[i].name, child.m_Name.c_str()) << i;
        EXPECT_STREQ(expected[i].type, child.m_Type.c_str()) << expected[i].name;
        // Hidden is one bit of m_MetaFlag, so the other bits are masked out.
        EXPECT_EQ(expected[i].hidden, (child.m_MetaFlag & kHiddenField) != 0) << expected[i].name;
        ++i;
    }
    // The glyph record: index, uv, vert, width, flipped (version 2).
    const TypeTree& rects = *std::next(tree.m_Children.begin(), 8);
    // Position 8, counting m_Name as 0, is m_CharacterRects. Its first child is the array node,
    // and the last child of that node describes one element.
    const TypeTree& array = rects.m_Children.front();
    const TypeTree& record = array.m_Children.back();
    EXPECT_STREQ("CharacterInfo", record.m_Type.c_str());
    EXPECT_EQ(2, record.m_Version);
    std::vector<std::string> names, types;
    for (const TypeTree& field : record.m_Children)
    {
        names.push_back(field.m_Name.c_str());
        types.push_back(field.m_Type.c_str());
    }
    EXPECT_EQ((std::vector<std::string>{"index", "uv", "vert", "width", "flipped"}), names);
    EXPECT_EQ((std::vector<std::string>{"unsigned int", "Rectf", "Rectf", "float", "bool"}), types);
}
