/*
 * Renders glyphs through a dynamic Font and compares the result with what FreeType gives directly
 * for the same font bytes. Both paths end in tightly packed pixel vectors, so padding in a
 * bitmap's rows cannot affect a comparison. The fixture restarts the font library on a folder that
 * does not exist, which leaves the in-memory font as the source of glyphs. Later tests cover
 * damaged font data, extreme sizes, and the order in which faces, font bytes and the library
 * itself are released.
 */
#include <cmath>
#include <map>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Tests/Runtime/Filters/Misc/FontTestSupport.h"

using namespace FontTest;

namespace
{
    // What FreeType itself gives for one glyph of the same bytes (the expected values of these
    // tests: never numbers copied out of a run).
    struct Reference
    {
        int width = 0, rows = 0, left = 0, top = 0;
        // In 26.6 fixed point, 64 units to a pixel, while Rendered holds its advance in whole
        // pixels.
        long advance = 0;
        std::vector<UInt8> pixels;
    };

    // Both factors are 16.16 fixed point: 0x10000 is 1.0, 0x14000 is 1.25 and 0x4000 is 0.25. xx
    // stretches the glyph sideways, and xy moves a point right by a share of its height, which
    // slants it. The bytes are not copied by FreeType and must stay alive until the face is
    // closed.
    Reference RenderWithFreeType(const std::vector<std::uint8_t>& bytes, unsigned code, int size, FT_Fixed xx,
        FT_Fixed xy, int loadFlags)
    {
        Reference out;
        FT_Library library;
        EXPECT_EQ(0, FT_Init_FreeType(&library));
        FT_Face face;
        EXPECT_EQ(0, FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face));
        // The second row (0, 1) leaves heights alone, so neither bold nor slant changes the number
        // of rows.
        FT_Matrix matrix{xx, xy, 0, 0x10000};
        FT_Set_Transform(face, &matrix, nullptr);
        // At 72 dpi a point equals a pixel, so size 16 is passed as 16 * 64 = 1024 and gives an em
        // of 16 pixels. A width of 0 means the same as the height.
        FT_Set_Char_Size(face, 0, FT_F26Dot6(size) * 64, 72, 72);
        EXPECT_EQ(0, FT_Load_Glyph(face, FT_Get_Char_Index(face, code), loadFlags));
        // FreeType keeps the render mode in bits 16 to 19 of the load flags. FT_LOAD_NO_HINTING
        // has none of them set and yields mode 0, the grey one with a byte per pixel that the copy
        // loop below reads.
        FT_Render_Glyph(face->glyph, FT_Render_Mode((loadFlags >> 16) & 15));
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        out.width = int(bitmap.width);
        out.rows = int(bitmap.rows);
        out.left = face->glyph->bitmap_left;
        out.top = face->glyph->bitmap_top;
        out.advance = face->glyph->advance.x;
        // Rows start pitch bytes apart, which may be more than width, so they are copied pixel by
        // pixel without the padding.
        for (unsigned y = 0; y < bitmap.rows; ++y)
            for (unsigned x = 0; x < bitmap.width; ++x)
                out.pixels.push_back(bitmap.buffer[y * unsigned(bitmap.pitch) + x]);
        // The bitmap belongs to the face's glyph slot, so everything must be copied out before
        // this call.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return out;
    }

    // The pixels pointer serves the null check. The comparisons use copy, which stays empty when
    // no glyph comes back.
    struct Rendered
    {
        const UInt8* pixels = nullptr;
        UInt32 width = 0, height = 0, pitch = 0;
        Rectf vert;
        float advance = 0.0f;
        std::vector<UInt8> copy;
    };

    Rendered Render(Font& font, unsigned code, int size, unsigned style)
    {
        Rendered r;
        r.pixels = font.RenderGlyph(r.width, r.height, r.pitch, r.vert, r.advance, code, size, style);
        if (r.pixels != nullptr)
        {
            // Copied at once, so a test can render a second glyph and still compare it with the
            // first.
            for (UInt32 y = 0; y < r.height; ++y)
                for (UInt32 x = 0; x < r.width; ++x)
                    r.copy.push_back(r.pixels[y * r.pitch + x]);
        }
        return r;
    }

    class DynamicFontGlyphs : public FontFixture
    {
    protected:
        void SetUp() override
        {
            // The base setup comes first, and the restart then replaces whatever font folder it
            // left in force.
            FontFixture::SetUp();
            RestartFontLibrary("/nonexistent/orvel-font-folder");
        }
    };

    const std::vector<std::uint8_t>& RegularBytes()
    {
        // Built on the first call and shared by the tests, so the font and the FreeType reference
        // read identical bytes.
        static const std::vector<std::uint8_t> bytes = TestFont::Build(TestFont::AsciiBars("Orvel Test Sans", "Regular", 0));
        return bytes;
    }
}

TEST_F(DynamicFontGlyphs, GlyphsMatchFreeTypeOnTheSameBytes)
{
    // The last argument, 12, is the ascent that the expected vert subtracts below.
    Font* font = MakeDynamic(RegularBytes(), 16, {"Orvel Test Sans"}, 12.0f);
    for (unsigned code : {'A', 'M', 'z'})
    {
        // 13 and 40 differ from the font's own size of 16, so the requested size has to reach the
        // rasterizer.
        for (int size : {16, 13, 40})
        {
            const Reference expected = RenderWithFreeType(RegularBytes(), code, size, 0x10000, 0, FT_LOAD_NO_HINTING);
            const Rendered got = Render(*font, code, size, 0);
            ASSERT_NE(nullptr, got.pixels) << code << " at " << size;
            EXPECT_EQ(UInt32(expected.width), got.width);
            EXPECT_EQ(UInt32(expected.rows), got.height);
            EXPECT_EQ(expected.pixels, got.copy);
            // The height is negative because the rectangle runs down from the glyph's top edge. A
            // bitmap with top 10 and 10 rows would give y = 10 - 12 = -2 and height -10.
            EXPECT_EQ(Rectf(float(expected.left), float(expected.top) - 12.0f, float(expected.width),
                          -float(expected.rows)), got.vert)
                << "vert y is the bitmap top less the ascent";
            EXPECT_EQ(float(std::floor(double(expected.advance) / 64.0 + 0.5)), got.advance);
        }
    }
}

TEST_F(DynamicFontGlyphs, SyntheticStylesOnARegularFace)
{
    Font* font = MakeDynamic(RegularBytes(), 64, {"Orvel Test Sans"});
    const Rendered regular = Render(*font, 'M', 64, 0);
    const Rendered bold = Render(*font, 'M', 64, kFontStyleBold);
    ASSERT_NE(nullptr, bold.pixels);
    EXPECT_EQ(regular.height, bold.height);
    // The tolerance of one pixel is needed because a bitmap covers whole pixels, while the
    // stretched outline can end between two.
    EXPECT_NEAR(1.25 * double(regular.width), double(bold.width), 1.0) << "bold is stretched by 1.25";

    // The exact check: 0x14000 is 1.25, and the unhinted load matches rendering mode 0.
    const Reference boldReference = RenderWithFreeType(RegularBytes(), 'M', 64, 0x14000, 0, FT_LOAD_NO_HINTING);
    EXPECT_EQ(boldReference.pixels, bold.copy);
    const Reference both = RenderWithFreeType(RegularBytes(), 'M', 64, 0x14000, 0x4000, FT_LOAD_NO_HINTING);
    const Rendered boldItalic = Render(*font, 'M', 64, kFontStyleBoldAndItalic);
    EXPECT_EQ(both.pixels, boldItalic.copy) << "matrix (1.25, 0.25, 0, 1)";
    EXPECT_GT(boldItalic.width, bold.width) << "the slant widens the glyph";
}

TEST_F(DynamicFontGlyphs, ABoldFaceIsNotStretchedAndRegistersTwice)
{
    // The last argument sets the bold style bit in the font file.
    const std::vector<std::uint8_t> boldBytes = TestFont::Build(TestFont::AsciiBars("Orvel Heavy", "Bold", 1));
    Font* font = MakeDynamic(boldBytes, 32, {"Orvel Heavy"});
    // One face, two keys: style 1 is what it is, and style 0 lets a request for plain text find it
    // as well.
    EXPECT_EQ(2u, font->GetFaces().size());
    EXPECT_EQ(1u, font->GetFaces().count({"Orvel Heavy", 1}));
    EXPECT_EQ(1u, font->GetFaces().count({"Orvel Heavy", 0}));
    const Rendered asRegular = Render(*font, 'W', 32, 0);
    const Rendered asBold = Render(*font, 'W', 32, kFontStyleBold);
    ASSERT_NE(nullptr, asBold.pixels);
    // Equal widths show that the synthetic 1.25 stretch is left out when the face is already bold.
    EXPECT_EQ(asRegular.width, asBold.width);
    EXPECT_EQ(asRegular.copy, asBold.copy);
}

TEST_F(DynamicFontGlyphs, FamilyNameIsPutFirstInTheNames)
{
    Font* font = MakeDynamic(RegularBytes(), 16, {"Something Else"});
    EXPECT_EQ((std::vector<std::string>{"Orvel Test Sans", "Something Else"}), font->GetFontNames());
    // The family already leads this list, so it must not be inserted a second time.
    Font* same = MakeDynamic(RegularBytes(), 16, {"Orvel Test Sans", "Other"});
    EXPECT_EQ((std::vector<std::string>{"Orvel Test Sans", "Other"}), same->GetFontNames());
}

TEST_F(DynamicFontGlyphs, MonochromeModeGivesOnlyZeroAnd255)
{
    Font* font = MakeDynamic(RegularBytes(), 13, {"Orvel Test Sans"});
    font->m_FontRenderingMode = 2;
    // Without this flag the loop would also pass if no glyph produced any pixels.
    bool sawInk = false;
    for (unsigned code = 33; code < 127; ++code)
    {
        // Italic makes edges cross pixels part way, which gives grey values wherever anti-aliasing
        // is on. The mode 0 pass below proves that they do appear.
        const Rendered glyph = Render(*font, code, 13, kFontStyleItalic);
        for (UInt8 value : glyph.copy)
        {
            EXPECT_TRUE(value == 0 || value == 255) << int(value) << " in " << code;
            sawInk |= value == 255;
        }
    }
    EXPECT_TRUE(sawInk);
    font->m_FontRenderingMode = 0;
    bool sawGrey = false;
    for (UInt8 value : Render(*font, 'A', 13, kFontStyleItalic).copy)
        sawGrey |= value != 0 && value != 255;
    EXPECT_TRUE(sawGrey) << "mode 0 anti-aliases the slanted edges";
}

TEST_F(DynamicFontGlyphs, MissingGlyphsLeaveEveryOutputAtZero)
{
    Font* font = MakeDynamic(RegularBytes(), 16, {"Orvel Test Sans"});
    // The font holds ASCII glyphs, and with no system folder there is nowhere else to find this
    // code.
    const Rendered missing = Render(*font, 0x4E2D, 16, 0);
    EXPECT_EQ(nullptr, missing.pixels);
    EXPECT_EQ(0u, missing.width);
    EXPECT_EQ(0u, missing.height);
    EXPECT_EQ(0u, missing.pitch);
    EXPECT_EQ(0.0f, missing.advance);
    EXPECT_EQ(Rectf(), missing.vert);

    // A space has no pixels but still reports its advance (256 units at 1024 per em, 16 px).
    const Rendered space = Render(*font, ' ', 16, 0);
    // Null pixels alone do not mean a missing glyph: a blank one also returns null and differs by
    // its advance.
    EXPECT_EQ(nullptr, space.pixels);
    EXPECT_EQ(4.0f, space.advance);
}

TEST_F(DynamicFontGlyphs, AdvancesRoundHalfUp)
{
    TestFont::Description d;
    d.family = "Orvel Advances";
    d.glyphs.push_back(TestFont::BoxGlyph('a', 480, 0, 0, 64, 64));   // 7.5 px at 16 px
    d.glyphs.push_back(TestFont::BoxGlyph('b', 479, 0, 0, 64, 64));   // 7.48 px
    Font* font = MakeDynamic(TestFont::Build(d), 16, {"Orvel Advances"});
    // 480 units give 480 * 16 / 1024 = 7.5, and floor(7.5 + 0.5) = 8, while 479 units give 7.484
    // and thus 7. Truncation would return 7 for both, and rounding up 8 for both.
    EXPECT_EQ(8.0f, Render(*font, 'a', 16, 0).advance);
    EXPECT_EQ(7.0f, Render(*font, 'b', 16, 0).advance);
}

TEST_F(DynamicFontGlyphs, RenderingModesAndTheirLoadFlags)
{
    EXPECT_EQ(FT_LOAD_NO_HINTING, GetFontRenderingLoadFlags(0));
    EXPECT_EQ(FT_LOAD_DEFAULT, GetFontRenderingLoadFlags(1));
    EXPECT_EQ(FT_LOAD_TARGET_MONO, GetFontRenderingLoadFlags(2));
    EXPECT_EQ(0x20000, GetFontRenderingLoadFlags(2));
    EXPECT_EQ(FT_LOAD_NO_HINTING, GetFontRenderingLoadFlags(3));
    // The capture starts after the valid modes, so the single message counted belongs to mode 9,
    // which falls back to unhinted loading.
    LogCapture log;
    EXPECT_EQ(FT_LOAD_NO_HINTING, GetFontRenderingLoadFlags(9));
    EXPECT_EQ(1u, log.CountContaining("Unknown font rendering mode."));
    EXPECT_TRUE(IsPrintableCharacter(32));
    EXPECT_FALSE(IsPrintableCharacter(31));
}

TEST_F(DynamicFontGlyphs, CorruptAndNamelessFontFiles)
{
    const std::vector<std::uint8_t>& whole = RegularBytes();
    // 5 bytes end inside the file header and 40 inside the table directory. The cut of 0 stands
    // for a single zero byte, not for an empty buffer.
    for (std::size_t cut : {std::size_t(0), std::size_t(5), std::size_t(40), whole.size() / 3})
    {
        LogCapture log;
        const std::vector<std::uint8_t> bytes = cut == 0 ? std::vector<std::uint8_t>(1, 0)
                                                         : std::vector<std::uint8_t>(whole.data(), whole.data() + cut);
        Font* font = MakeDynamic(bytes, 16, {"Orvel Test Sans"});
        EXPECT_EQ(1u, log.CountContaining("Failed to load font from memory")) << cut;
        // A failed load leaves no entry behind, and rendering afterwards must return null instead
        // of using a face that was never opened.
        EXPECT_TRUE(font->GetFaces().empty());
        EXPECT_EQ(nullptr, Render(*font, 'A', 16, 0).pixels);
    }

    TestFont::Description nameless = TestFont::AsciiBars("unused", "Regular", 0);
    nameless.withNames = false;
    Font* font = MakeDynamic(TestFont::Build(nameless), 16, {"Mine"});
    // A face without a family name stays usable: a fixed text takes the name's place, both at the
    // head of the name list and as the face's key.
    EXPECT_EQ("Unreadeable font name.", font->GetFontNames().front());
    EXPECT_EQ(1u, font->GetFaces().count({"Unreadeable font name.", 0}));
    EXPECT_NE(nullptr, Render(*font, 'A', 16, 0).pixels);
}

TEST_F(DynamicFontGlyphs, AbsurdSizesAreClampedWithAWarning)
{
    Font* font = MakeDynamic(RegularBytes(), 16, {"Orvel Test Sans"});
    LogCapture log;
    const Rendered huge = Render(*font, 'A', 100000, 0);
    EXPECT_EQ(1u, log.CountContaining("out of range"));
    // The huge request must come out as tall as a render at kMaxGlyphPixelSize, so the size is
    // capped and the glyph is still drawn.
    const Reference capped = RenderWithFreeType(RegularBytes(), 'A', kMaxGlyphPixelSize, 0x10000, 0, FT_LOAD_NO_HINTING);
    EXPECT_EQ(UInt32(capped.rows), huge.height);
    const Rendered negative = Render(*font, 'A', -5, 0);
    const Rendered own = Render(*font, 'A', 16, 0);
    EXPECT_EQ(own.copy, negative.copy) << "a negative size renders at the font's size";
}

TEST_F(DynamicFontGlyphs, FontsOutlivingTheLibraryForgetTheirFaces)
{
    // The library's shutdown frees every face: a font destroyed after it must not close its own
    // faces again (AddressSanitizer reports the second close).
    Font* font = NewDynamicFont(RegularBytes(), 16, {"Orvel Test Sans"});
    ASSERT_FALSE(font->GetFaces().empty());
    // Shutdown has to reach into living fonts and empty their face maps. Otherwise they would hold
    // pointers to freed faces, and the render below would use one.
    CleanupDynamicFonts();
    EXPECT_TRUE(font->GetFaces().empty());
    EXPECT_EQ(nullptr, Render(*font, 'A', 16, 0).pixels);
    DestroyFont(font);
    // The rest of the test opens faces again and needs a running library.
    InitializeDynamicFonts();

    // Replacing the bytes closes the faces that point into them.
    Font* reloaded = MakeDynamic(RegularBytes(), 16, {"Orvel Test Sans"});
    const std::vector<std::uint8_t> other = TestFont::Build(TestFont::AsciiBars("Orvel Other", "Regular", 0));
    // Replacing the data drops the old faces but opens no new ones. The new family appears after
    // LoadFontFromMemory.
    reloaded->SetFontData(other.data(), other.size());
    EXPECT_TRUE(reloaded->GetFaces().empty());
    reloaded->LoadFontFromMemory();
    EXPECT_EQ(1u, reloaded->GetFaces().count({"Orvel Other", 0}));
    EXPECT_NE(nullptr, Render(*reloaded, 'A', 16, 0).pixels);
}
