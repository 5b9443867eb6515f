/*
 * Checks how a dynamic font places glyph bitmaps in its texture: cell size, rotation, padding,
 * growth, rebuilds and bounds on bad input. The fixture restarts the font library on a folder that
 * does not exist and fixes the texture limit, so results depend on the fonts built in code and not
 * on the host. Most tests build a font whose boxes are whole pixels at 16 px, request text through
 * Cache, then read the font's rectangles, pixels and packing state directly. Rebuild callbacks
 * land in one process-wide list, so a test that reads it must clear it first.
 */
#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Filters/Misc/FontUpperServices.h"
#include "Runtime/Filters/Misc/TextFormat.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Filters/Misc/TextMeshGenerator.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Tests/Runtime/Filters/Misc/FontTestSupport.h"

using namespace FontTest;

// The managed side's rebuild callbacks as a test double installed in the fonts' table: counts the
// callbacks per font.
namespace
{
    // Instance IDs in call order, so a test can check both which font called back and how often.
    std::vector<int> gRebuildCallbacks;

    void RecordRebuildCallback(Font& font)
    {
        gRebuildCallbacks.push_back(font.GetInstanceID());
    }

    // The bool exists only so that the lambda runs during static initialisation, before a test
    // body can trigger a rebuild. The callback is not put back afterwards.
    const bool gRebuildCallbackInstalled = [] {
        GetFontUpperServices().invokeTextureRebuildCallback = &RecordRebuildCallback;
        return true;
    }();
}

namespace
{
    class FontTexture : public FontFixture
    {
    protected:
        void SetUp() override
        {
            FontFixture::SetUp();
            // With no system fonts to fall back on, a code absent from the test font stays
            // missing; the test that asks for 'q' needs this.
            RestartFontLibrary("/nonexistent/orvel-font-folder");
            // Saved before it is overwritten: the caps are global and would otherwise carry 4096
            // into other tests.
            savedLimit = GetGraphicsCaps().maxTextureSize;
            GetGraphicsCaps().maxTextureSize = 4096;
        }
        void TearDown() override
        {
            GetGraphicsCaps().maxTextureSize = savedLimit;
            FontFixture::TearDown();
        }

        // Size 0 stands for the font's own size. The empty last argument means no format changes,
        // so one size and style hold for the whole text.
        bool Cache(Font& font, const std::string& text, int size = 0, unsigned style = 0)
        {
            // Each char becomes one UTF-16 unit, so text has to be plain ASCII.
            const std::vector<UInt16> units(text.begin(), text.end());
            return font.CacheFontForText(units.data(), int(units.size()), size, style, {});
        }

        int savedLimit = 0;
    };

    // At 16 px with 1024 units per em, 64 units are one pixel.
    std::vector<std::uint8_t> PixelBoxes(std::vector<TestFont::Glyph> glyphs)
    {
        // Leaves unitsPerEm at its default of 1024, on which the 64-units-per-pixel scale rests.
        TestFont::Description d;
        d.family = "Orvel Boxes";
        d.glyphs = std::move(glyphs);
        return TestFont::Build(d);
    }

    TestFont::Glyph PixelGlyph(std::uint32_t code, int width, int height)
    {
        // The box starts at the origin and the advance is one pixel more than the width: 9 x 12
        // gives a box to (576, 768) and an advance of 640.
        return TestFont::BoxGlyph(code, 64 * (width + 1), 0, 0, 64 * width, 64 * height);
    }

    // 'A' to 'T', 40 x 40 pixels at 16 px: with a 64-pixel cell, one glyph per cell.
    std::vector<std::uint8_t> TwentyLargeGlyphs(std::string& text)
    {
        // Codes are appended to text, so the caller passes an empty string to get exactly the 20
        // letters.
        std::vector<TestFont::Glyph> glyphs;
        for (char c = 'A'; c < 'A' + 20; ++c)
        {
            glyphs.push_back(PixelGlyph(std::uint32_t(c), 40, 40));
            text.push_back(c);
        }
        return PixelBoxes(glyphs);
    }
}

TEST_F(FontTexture, FirstGenerationSetsCellsFromTheFontSize)
{
    // Nothing is requested here: loading the font is enough to create the texture. The cell is the
    // power of two above four times the size, so 16 gives 64 and then 128, while size 8 gives 64
    // in a later test.
    Font* font = MakeDynamic(PixelBoxes({PixelGlyph('a', 2, 2)}), 16, {"Orvel Boxes"});
    EXPECT_EQ(128u, font->m_PackCellSize);
    EXPECT_EQ(256u * 256u, font->GetTexturePixels().size());
    EXPECT_EQ(0, font->m_PackCellIndex);
}

TEST_F(FontTexture, WideGlyphsAreStoredRotated)
{
    // An L: a 10 x 6 glyph whose bottom row is full and whose left column is full.
    TestFont::Glyph wide{'w', 64 * 11, {TestFont::Box{0, 0, 640, 64}, TestFont::Box{0, 64, 64, 384}}};
    // 't' is 6 x 10 and already upright, so it shows the unrotated case with the same box size as
    // the turned 'w'.
    Font* font = MakeDynamic(PixelBoxes({wide, PixelGlyph('t', 6, 10)}), 16, {"Orvel Boxes"});
    font->m_CharacterSpacing = 1;
    ASSERT_TRUE(Cache(*font, "wt"));
    ASSERT_EQ(2u, font->GetCharacterRects().size());
    const CharacterInfo& w = font->GetCharacterRects()[0];
    const CharacterInfo& t = font->GetCharacterRects()[1];
    EXPECT_TRUE(w.flipped);
    EXPECT_FALSE(t.flipped);
    // Both take a 6 x 10 box: w at (0, 0), t beside it at (7, 0).
    EXPECT_EQ(Rectf(0.0f, 10.0f / 256.0f, 6.0f / 256.0f, -10.0f / 256.0f), w.uv);
    // The y of a uv rectangle is the far edge and its height is negative: 10 with -10 covers
    // texture rows 0 to 9. The x of 7 is w's 6 columns plus 1 of spacing.
    EXPECT_EQ(Rectf(7.0f / 256.0f, 10.0f / 256.0f, 6.0f / 256.0f, -10.0f / 256.0f), t.uv);
    // Source pixel (x, y) of the 10 x 6 bitmap lands at column 5 - y, row 9 - x.
    const dynamic_array<UInt8>& pixels = font->GetTexturePixels();
    auto at = [&](int x, int y) { return pixels[std::size_t(y) * 256 + std::size_t(x)]; };
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(255, at(5 - 5, 9 - x)) << "the full bottom row (y 5) becomes column 0";
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(255, at(5 - y, 9)) << "the full left column (x 0) becomes row 9";
    // Texture (3, 3) comes from source pixel (6, 2), which is in neither arm of the L.
    EXPECT_EQ(0, at(3, 3));
    EXPECT_EQ(255, at(7, 0)) << "the tall glyph is copied as it is";
}

TEST_F(FontTexture, GlyphsPackSideBySideInTheCell)
{
    // Both glyphs are taller than wide, so neither is rotated and the positions follow from 9 x 12
    // directly.
    Font* font = MakeDynamic(PixelBoxes({PixelGlyph('a', 9, 12), PixelGlyph('b', 9, 12)}), 16, {"Orvel Boxes"});
    font->m_CharacterSpacing = 1;
    font->m_CharacterPadding = 0;
    ASSERT_TRUE(Cache(*font, "ab"));
    ASSERT_EQ(2u, font->GetCharacterRects().size());
    EXPECT_EQ(0.0f, font->GetCharacterRects()[0].uv.x);
    EXPECT_EQ(10.0f / 256.0f, font->GetCharacterRects()[1].uv.x);
    EXPECT_EQ(12.0f / 256.0f, font->GetCharacterRects()[1].uv.y);
    // With spacing each box takes 10 x 13. 'a' at (0, 0) leaves (10, 0) and (0, 13); 'b' takes
    // (10, 0), the smaller sum, and adds (20, 0) and (10, 13).
    ASSERT_EQ(2u, font->m_PackedRects.size());
    EXPECT_EQ(10, font->m_PackedRects[1].x);
    EXPECT_EQ(0, font->m_PackedRects[1].y);
    // Candidates left: (20, 0), (0, 13), (10, 13), in order of x + y.
    std::vector<std::pair<int, int>> positions;
    for (const Font::PackPosition& p : font->m_PackPositions)
        positions.emplace_back(p.x, p.y);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 13}, {20, 0}, {10, 13}}), positions);
}

TEST_F(FontTexture, PaddingGrowsTheQuadAndTheBox)
{
    Font* font = MakeDynamic(PixelBoxes({PixelGlyph('a', 4, 5)}), 16, {"Orvel Boxes"}, 12.0f);
    font->m_CharacterSpacing = 1;
    font->m_CharacterPadding = 2;
    ASSERT_TRUE(Cache(*font, "a"));
    const CharacterInfo& a = font->GetCharacterRects()[0];
    // Padding of 2 goes on every side: x is 0 - 2, the width 4 + 4 and the height 5 + 4, negated.
    // The ascent of 12 is taken off y, giving -5.
    EXPECT_EQ(Rectf(-2.0f, 5.0f - 12.0f + 2.0f, 8.0f, -9.0f), a.vert);
    EXPECT_EQ(Rectf(0.0f, 9.0f / 256.0f, 8.0f / 256.0f, -9.0f / 256.0f), a.uv);
    // The padded width of 8 plus 1 of spacing; the uv rectangle leaves the spacing out.
    EXPECT_EQ(9, font->m_PackedRects[0].width);
    EXPECT_EQ(255, font->GetTexturePixels()[2 * 256 + 2]) << "pixels start inside the padding";
    EXPECT_EQ(0, font->GetTexturePixels()[1 * 256 + 1]);
}

TEST_F(FontTexture, ACandidateSlidesLeftNoFurtherThanOne)
{
    Font* font = MakeDynamic(PixelBoxes({PixelGlyph('a', 2, 2)}), 16, {"Orvel Boxes"});
    font->m_PackPositions.clear();
    font->m_PackPositions.insert(Font::PackPosition{5, 3});
    // Clearing the set invalidates iterators into it, so the cursor must be set again before
    // anything is packed.
    font->m_PackPositionCursor = font->m_PackPositions.begin();
    ASSERT_TRUE(font->AddCharacterToTexture(' ', 16, 0));
    ASSERT_EQ(1u, font->m_PackedRects.size());
    // Nothing else is packed, so (0, 0) is free, yet the box goes from (5, 3) only as far as (1,
    // 1).
    EXPECT_EQ(1, font->m_PackedRects[0].x);
    EXPECT_EQ(1, font->m_PackedRects[0].y);
}

TEST_F(FontTexture, GrowthDoublesOneSideAtATime)
{
    Font* font = MakeDynamic(PixelBoxes({PixelGlyph('a', 2, 2)}), 16, {"Orvel Boxes"});
    // Starting from 256 x 256, the height doubles first and the width catches up on the next call.
    font->GrowTexture(16);
    EXPECT_EQ(256u, font->m_TexWidth);
    EXPECT_EQ(512u, font->m_TexHeight);
    font->GrowTexture(16);
    EXPECT_EQ(512u, font->m_TexWidth);
    EXPECT_EQ(512u, font->m_TexHeight);
    font->GrowTexture(100);
    EXPECT_EQ(512u, font->m_PackCellSize) << "next power of two of 400, at most the width";
}

TEST_F(FontTexture, AFullTextureIsRebuiltThenGrown)
{
    // 40 x 40 glyphs with a 64-pixel cell: one per cell, 16 cells in 256 x 256.
    std::string text;
    const std::vector<std::uint8_t> bytes = TwentyLargeGlyphs(text);
    // Size 8 is chosen for its 64-pixel cell; the text is then requested at 16, where each glyph
    // is 40 pixels wide.
    Font* font = MakeDynamic(bytes, 8, {"Orvel Boxes"});
    EXPECT_EQ(64u, font->m_PackCellSize);
    ASSERT_TRUE(Cache(*font, text, 16));
    EXPECT_EQ(256u, font->m_TexWidth);
    // 20 glyphs cannot go into 16 cells, so repacking alone is not enough and the height has to
    // double.
    EXPECT_EQ(512u, font->m_TexHeight);
    // Still one rectangle per letter: repacking leaves no duplicates behind.
    EXPECT_EQ(20u, font->GetCharacterRects().size());
    for (char c : text)
        EXPECT_TRUE(font->HasCharacterInTexture(unsigned(c), 16, 0)) << c;
}

TEST_F(FontTexture, RequestsBeyondTheDeviceLimitFailWithOneMessage)
{
    // Replaces the fixture's 4096. TearDown still restores the right value, as savedLimit was read
    // before either change.
    GetGraphicsCaps().maxTextureSize = 2048;
    Font* font = MakeDynamic(PixelBoxes({PixelGlyph('a', 30, 30)}), 16, {"Orvel Boxes"});
    // The texture is put at the limit by hand and regenerated, so the request below has no room to
    // grow into.
    font->m_TexWidth = 2048;
    font->m_TexHeight = 2048;
    ASSERT_TRUE(font->GenerateDynamicTexture());
    LogCapture log;
    // At the size cap the glyph is far larger than a 128-pixel cell.
    EXPECT_FALSE(Cache(*font, "a", 1000));
    EXPECT_EQ(1u, log.CountContaining("Failed to generate dynamic font texture, because all the needed characters "
                                      "do not fit onto a single texture. Try using less text or a smaller font size."));
    EXPECT_EQ(2048u, font->m_TexWidth);
    EXPECT_EQ(2048u, font->m_TexHeight);
}

TEST_F(FontTexture, HostileSizesStayBounded)
{
    Font* font = MakeDynamic(PixelBoxes({PixelGlyph('a', 3, 3)}), 16, {"Orvel Boxes"});
    {
        // A capture in its own block keeps this count apart from the one for the oversized
        // request.
        LogCapture log;
        EXPECT_TRUE(Cache(*font, "a", -5));
        EXPECT_EQ(1u, log.CountContaining("out of range"));
    }
    EXPECT_TRUE(font->HasCharacterInTexture('a', 0, 0)) << "a negative size is the font's own";
    {
        LogCapture log;
        EXPECT_TRUE(Cache(*font, "aaaa", 1000000));
        EXPECT_EQ(1u, log.CountContaining("out of range")) << "one warning per request";
    }
    // The glyph is stored under the clamped size, not under the 1000000 asked for.
    EXPECT_TRUE(font->HasCharacterInTexture('a', kMaxGlyphPixelSize, 0));

    // Sizes from rich-text tags are clamped as well.
    const std::string tagged = "<size=100000>a</size>";
    const std::vector<UInt16> units(tagged.begin(), tagged.end());
    std::vector<FormatChange> changes;
    ParseFormatTags(units.data(), int(units.size()), changes);
    // One change for the opening tag and one for the closing tag.
    ASSERT_EQ(2u, changes.size());
    font->CacheFontForText(units.data(), int(units.size()), 0, 0, changes);
    EXPECT_FALSE(font->HasCharacterInTexture('<', 0, 0)) << "tag characters are not glyphs";
}

TEST_F(FontTexture, ControlCharactersAddNothingAndMissingGlyphsComeBack)
{
    Font* font = MakeDynamic(PixelBoxes({PixelGlyph('a', 3, 3)}), 16, {"Orvel Boxes"});
    ASSERT_TRUE(Cache(*font, "\t\n\r"));
    EXPECT_EQ(0u, font->GetCharacterRects().size());
    ASSERT_TRUE(Cache(*font, "q"));
    ASSERT_EQ(1u, font->GetCharacterRects().size());
    // A missing glyph still gets an entry, with zero advance, and the request succeeds. The lookup
    // below does not count it as present, so asking again adds a second one.
    EXPECT_EQ(0.0f, font->GetCharacterRects()[0].width);
    EXPECT_FALSE(font->HasCharacterInTexture('q', 0, 0));
    ASSERT_TRUE(Cache(*font, "q"));
    EXPECT_EQ(2u, font->GetCharacterRects().size()) << "a glyph no face has takes a new box each time";
    EXPECT_EQ(2u, font->m_PackedRects.size());
}

TEST_F(FontTexture, StaticFontsCacheNothing)
{
    // Make leaves the font without the dynamic setting, so both calls report success and no pixels
    // are allocated.
    Font* font = Make();
    EXPECT_TRUE(Cache(*font, "abc"));
    EXPECT_TRUE(font->GenerateDynamicTexture());
    EXPECT_TRUE(font->GetTexturePixels().empty());
}

TEST_F(FontTexture, ARebuildFlushesTheTextCacheAndCallsBackOnce)
{
    std::string text;
    const std::vector<std::uint8_t> bytes = TwentyLargeGlyphs(text);
    Font* font = MakeDynamic(bytes, 8, {"Orvel Boxes"});
    gRebuildCallbacks.clear();
    ASSERT_TRUE(Cache(*font, "AB", 16));
    EXPECT_TRUE(gRebuildCallbacks.empty()) << "glyphs that fit rebuild nothing";

    // Emptied first so that the count of 1 below can only be the label.
    TextMeshGenerator::Flush();
    TextMeshGenerator::Get(UTF16String("label"), font, 0, 0, 0.0f, 16.0f, 1.0f, false, false,
        ColorRGBA(255, 255, 255, 255), 0, 0);
    ASSERT_EQ(1u, TextMeshGenerator::GetCache().size());
    // 'A' and 'B' are already in; the other 18 overflow the 16 cells and force the rebuild.
    ASSERT_TRUE(Cache(*font, text, 16));
    EXPECT_EQ(std::vector<int>{font->GetInstanceID()}, gRebuildCallbacks) << "one outermost rebuild, one call";
    EXPECT_TRUE(TextMeshGenerator::GetCache().empty()) << "cached texts point at glyphs that moved";
}

TEST_F(FontTexture, HostileSpacingAndPaddingFitNothingAndStayBounded)
{
    // Twice 2000000000 does not fit in a 32-bit int, so the large value also exercises the size
    // arithmetic. Each value gets a new font, as the first one leaves its texture grown.
    for (int value : {2000000000, -7})
    {
        Font* font = MakeDynamic(PixelBoxes({PixelGlyph('a', 3, 3)}), 16, {"Orvel Boxes"});
        font->m_CharacterPadding = value;
        font->m_CharacterSpacing = value;
        const bool cached = Cache(*font, "a");
        if (value < 0)
        {
            EXPECT_TRUE(cached) << "negative spacing and padding count as none";
            EXPECT_EQ(3, font->m_PackedRects[0].width);
        }
        else
            EXPECT_FALSE(cached) << "nothing fits, and the texture stops growing at the limit";
    }
}

TEST_F(FontTexture, ARebuildInsideARebuildCallsNoScript)
{
    // The outer request packs the 20 glyphs at 16 px (a 64-pixel cell, one glyph each) and
    // rebuilds; refreshing the text mesh then asks for them at 32 px, which no 64-pixel cell
    // holds, so a second rebuild runs inside the first one's refresh.
    std::string text;
    const std::vector<std::uint8_t> bytes = TwentyLargeGlyphs(text);
    Font* font = MakeDynamic(bytes, 8, {"Orvel Boxes"});
    // Declared after the font and destroyed at the end of the body, before TearDown destroys the
    // font it points to.
    TextMesh textMesh;
    textMesh.font = PPtr<Object>(font);
    textMesh.text = text;
    // At 32 px the boxes double to 80 x 80, too large for a 64-pixel cell.
    textMesh.fontSize = 32;
    gRebuildCallbacks.clear();

    ASSERT_TRUE(Cache(*font, text, 16));
    EXPECT_EQ(std::vector<int>{font->GetInstanceID()}, gRebuildCallbacks) << "only the outermost rebuild calls back";
    EXPECT_EQ(2, textMesh.GetApplyCount()) << "refreshed by the outer rebuild, and again by the nested one";
    for (char c : text)
    {
        // Both sizes must be there at the end: the nested rebuild for 32 px may not drop the 16 px
        // glyphs of the outer request.
        EXPECT_TRUE(font->HasCharacterInTexture(unsigned(c), 16, 0)) << c;
        EXPECT_TRUE(font->HasCharacterInTexture(unsigned(c), 32, 0)) << c;
    }
    // The text cache is shared and outlives the test, while TearDown destroys this font, so
    // entries made with it are dropped now.
    TextMeshGenerator::Flush();
}
