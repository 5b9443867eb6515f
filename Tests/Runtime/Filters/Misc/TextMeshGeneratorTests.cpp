/*
 * Lays out short texts and checks the vertices, cursor positions, rects, indices, cache behaviour
 * and world placement that result. The fixture builds a static font with round metrics, so
 * coordinates can be worked out by hand, and Layout fills in the usual arguments of
 * TextMeshGenerator::Get. Generators live in a cache shared by the whole process, which is why the
 * fixture flushes it before and after a test. Collection depends on frame numbers, which the tests
 * move forward with AdvanceTo. The last tests go through TextMesh, which takes a generator's
 * layout and scales it.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Filters/Misc/TextMeshGenerator.h"
#include "Runtime/Input/TimeManager.h"
#include "Tests/Runtime/Filters/Misc/FontTestSupport.h"

using namespace FontTest;

namespace
{
    double gClock = 100.0;
    double ReadClock() { return gClock; }

    // A static font made in code: letters advance 10 and have 10 x 12 quads whose top is 12 above
    // the pen line; the space advances 5; 'n' advances -3; line spacing 20 at size 16, ascent 12.
    class TextLayout : public FontFixture
    {
    protected:
        void SetUp() override
        {
            FontFixture::SetUp();
            // Without this a lookup could return a layout left in the cache by an earlier test.
            TextMeshGenerator::Flush();
            font = Make();
            font->m_FontSize = 16;
            font->m_LineSpacing = 20.0f;
            font->m_Ascent = 12.0f;
            dynamic_array<CharacterInfo> rects(kMemFont);
            // The range also covers the punctuation between 'Z' and 'a'. Digits and characters
            // such as '<' and '/' get no record.
            for (int c = 'A'; c <= 'z'; ++c)
            {
                CharacterInfo info;
                info.index = UInt32(c);
                info.width = 10.0f;
                info.vert = Rectf(0.0f, 12.0f, 10.0f, -12.0f);
                info.uv = Rectf(float(c) / 256.0f, 0.5f, 0.03125f, 0.0625f);
                rects.push_back(info);
            }
            CharacterInfo space;
            space.index = 32;
            space.width = 5.0f;
            rects.push_back(space);
            // This second copy of the space is turned into a record for 'n', which already has one
            // from the loop. The tab case "n\t" relies on the later record winning: its pen must
            // stand at -3, not 10.
            rects.push_back(space);
            rects.back().index = 'n';
            rects.back().width = -3.0f;
            font->SetCharacterRects(rects);

            TimeManager::SetRealtimeSource(&ReadClock);
            time = ProduceObject<TimeManager>(kMemManager);
            time->Reset();
            time->AwakeAfterLoad(kDefaultAwakeFromLoad);
            SetManagerInContext(ManagerContext::kTimeManager, time);
        }
        void TearDown() override
        {
            // Generators go while the font and the time manager still exist.
            TextMeshGenerator::Flush();
            // The context must let go of the manager before it is destroyed, or it would keep a
            // dangling pointer.
            SetManagerInContext(ManagerContext::kTimeManager, nullptr);
            DestroySingleObject(time);
            FontFixture::TearDown();
        }

        // The anchor comes last here but third in Get. Line spacing is fixed at 1, the colour at
        // white, and size and style at 0, so tests that vary those call Get themselves.
        TextMeshGenerator* Layout(const char* text, int alignment = 0, float wrap = 0.0f, float tab = 16.0f,
            bool pixelCorrect = false, bool richText = false, int anchor = 0)
        {
            return TextMeshGenerator::Get(UTF16String(text), font, anchor, alignment, wrap, tab, 1.0f, richText,
                pixelCorrect, ColorRGBA(255, 255, 255, 255), 0, 0);
        }
        // Frames only move forward. Asking for a frame already passed does nothing, so a test has
        // to list its frames in rising order.
        void AdvanceTo(int frame)
        {
            while (time->GetFrameCount() < frame)
                time->Update();
        }
        // A character owns four vertices in text order, drawn or not: corner 0 is top left, 1 top
        // right, 2 bottom right, 3 bottom left. In "A V" the V is slot 2, since the space takes
        // slot 1.
        static float X(const TextMeshGenerator& g, int slot, int corner = 0)
        {
            return g.GetVertices()[std::size_t(4 * slot + corner)].position.x;
        }
        static float Y(const TextMeshGenerator& g, int slot, int corner = 0)
        {
            return g.GetVertices()[std::size_t(4 * slot + corner)].position.y;
        }

        Font* font = nullptr;
        TimeManager* time = nullptr;
    };
}

TEST_F(TextLayout, EmptyText)
{
    TextMeshGenerator* g = Layout("");
    // One slot more than there are characters: n characters give 4 * (n + 1) vertices and n + 1
    // cursor positions, so even an empty text has a caret place and the height of one line.
    EXPECT_EQ(4u, g->GetVertices().size());
    ASSERT_EQ(1u, g->GetCursorPositions().size());
    EXPECT_EQ(Vector2f(0.0f, 0.0f), g->GetCursorPositions()[0]);
    EXPECT_EQ(20.0f, g->GetRect().height);
    EXPECT_TRUE(g->GetIndices(0).empty());
}

TEST_F(TextLayout, QuadsOfOneCharacter)
{
    TextMeshGenerator* g = Layout("ab");
    const std::vector<TextVertex>& v = g->GetVertices();
    ASSERT_EQ(12u, v.size());
    // Corners of 'b' at pen x 10: (10, -12), (20, -12), (20, 0), (10, 0).
    EXPECT_EQ(Vector3f(10.0f, -12.0f, 0.0f), v[4].position);
    EXPECT_EQ(Vector3f(20.0f, -12.0f, 0.0f), v[5].position);
    EXPECT_EQ(Vector3f(20.0f, 0.0f, 0.0f), v[6].position);
    EXPECT_EQ(Vector3f(10.0f, 0.0f, 0.0f), v[7].position);
    // Texture v grows upward while text y grows downward, so the top corner takes the larger v,
    // 0.5 + 0.0625 = 0.5625.
    const float u = float('b') / 256.0f;
    EXPECT_EQ(Vector2f(u, 0.5625f), v[4].uv);
    EXPECT_EQ(Vector2f(u + 0.03125f, 0.5f), v[6].uv);
    // Two triangles per quad, (1, 2, 0) and (2, 3, 0), with 4 added per slot. The extra slot at
    // the end gets no indices.
    EXPECT_EQ((std::vector<std::uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}), g->GetIndices(0));
    EXPECT_EQ(Rectf(0.0f, 0.0f, 20.0f, 20.0f), g->GetRect());
    EXPECT_EQ(Vector2f(20.0f, 0.0f), g->GetCursorPositions()[2]);
}

TEST_F(TextLayout, CentredAndRightAlignedLines)
{
    TextMeshGenerator* centre = Layout("ab", 1);
    EXPECT_EQ(-10.0f, X(*centre, 0));
    EXPECT_EQ(0.0f, X(*centre, 1));
    EXPECT_EQ(-10.0f, centre->GetCursorPositions()[0].x);
    EXPECT_EQ(-10.0f, centre->GetRect().x);
    EXPECT_EQ(20.0f, centre->GetRect().width);

    TextMeshGenerator* right = Layout("ab", 2);
    EXPECT_EQ(-20.0f, X(*right, 0));
    EXPECT_EQ(-20.0f, right->GetRect().x);
    EXPECT_EQ(20.0f, right->GetRect().width);

    // "a a" is 25 wide: centred with snapping it moves by floor(-12.5 + 0.5) = -12.
    TextMeshGenerator* snapped = Layout("a a", 1, 0.0f, 16.0f, true);
    EXPECT_EQ(-12.0f, X(*snapped, 0));
    TextMeshGenerator* unsnapped = Layout("a a", 1);
    EXPECT_EQ(-12.5f, X(*unsnapped, 0));
}

TEST_F(TextLayout, TabStops)
{
    struct Case
    {
        const char* text;
        float tabSize;
        int cursor;
        float x;
    };
    // A tab moves to the first multiple of the tab size strictly beyond the pen: from 5 to 16,
    // from -3 to 0, and with size 10 from 10 to 20. Sizes that are zero, negative, infinite or NaN
    // leave the pen where it is.
    const Case cases[] = {
        {" \t", 16.0f, 2, 16.0f},     // from 5 to 16
        {"\t\t", 16.0f, 2, 32.0f},    // from 16 to 32
        {"n\t", 16.0f, 2, 0.0f},      // from -3 to 0
        {"a\t", 10.0f, 2, 20.0f},     // a stop at the pen moves to the next one
        {"a\t", 0.0f, 2, 10.0f},      // a tab size of 0 leaves the pen
        {"a\t", -4.0f, 2, 10.0f},
        {"a\t", std::numeric_limits<float>::infinity(), 2, 10.0f},
        {"a\t", std::numeric_limits<float>::quiet_NaN(), 2, 10.0f},
    };
    for (const Case& c : cases)
    {
        TextMeshGenerator* g = Layout(c.text, 0, 0.0f, c.tabSize);
        EXPECT_EQ(c.x, g->GetCursorPositions()[std::size_t(c.cursor)].x) << c.text << " tab " << c.tabSize;
        // One infinite or NaN advance would spread to whatever follows it, so the vertices are
        // checked as well as the cursor.
        for (const TextVertex& v : g->GetVertices())
            EXPECT_TRUE(std::isfinite(v.position.x)) << c.text << " tab " << c.tabSize;
    }
}

TEST_F(TextLayout, WordWrapMovesTheWordThatCrossesTheWidth)
{
    // A word of 30, a space of 5, then 10-wide characters: the second crosses 50.
    TextMeshGenerator* g = Layout("aaa bb", 0, 50.0f);
    // The first 'b' fits, ending at 30 + 5 + 10 = 45, and the second would end at 55. Both belong
    // to one word, so the 'b' already placed at 35 moves down to (0, 20) and the next one follows
    // at 10.
    EXPECT_EQ(Vector2f(0.0f, 20.0f), g->GetCursorPositions()[4]);
    EXPECT_EQ(Vector2f(10.0f, 20.0f), g->GetCursorPositions()[5]);
    EXPECT_EQ(Vector2f(20.0f, 20.0f), g->GetCursorPositions()[6]);
    EXPECT_EQ(0.0f, X(*g, 4));
    EXPECT_EQ(20.0f - 12.0f, Y(*g, 4));
    EXPECT_EQ(45.0f, g->GetRect().width) << "the widest line still counts the space and the moved word";
    EXPECT_EQ(40.0f, g->GetRect().height);

    // Right-aligned, the first line is aligned with its width without the trailing space (30).
    TextMeshGenerator* right = Layout("aaa bb", 2, 50.0f);
    EXPECT_EQ(-30.0f, X(*right, 0));
    EXPECT_EQ(-20.0f, X(*right, 4)) << "the second line is 20 wide";
    // The rect uses the widest width, 45, so it starts further left than the first character,
    // which is at -30.
    EXPECT_EQ(-45.0f, right->GetRect().x);
}

TEST_F(TextLayout, OneWordWiderThanTheWrapBreaksBeforeTheCrossingCharacter)
{
    TextMeshGenerator* g = Layout("aaaaaa", 0, 35.0f);
    // Three characters end at 30 and a fourth would end at 40, past 35. With no space to go back
    // to, the break falls before character 3, whose cursor belongs to the start of the new line
    // rather than the end of the old one.
    EXPECT_EQ(Vector2f(20.0f, 0.0f), g->GetCursorPositions()[2]);
    EXPECT_EQ(Vector2f(0.0f, 20.0f), g->GetCursorPositions()[3]);
    EXPECT_EQ(0.0f, X(*g, 3));
    EXPECT_EQ(Vector2f(30.0f, 20.0f), g->GetCursorPositions()[6]);
    EXPECT_EQ(30.0f, g->GetRect().width);
}

TEST_F(TextLayout, LineBreaksAndLineSpacing)
{
    TextMeshGenerator* g = TextMeshGenerator::Get(UTF16String("ab\nc"), font, 0, 0, 0.0f, 16.0f, 1.5f, false, false,
        ColorRGBA(255, 255, 255, 255), 0, 0);
    // Line height is 20 * 1.5 = 30, and two lines make 60. The line break is character 2: its
    // cursor stays at the end of "ab", and the one after it opens the next line.
    EXPECT_EQ(Vector2f(0.0f, 30.0f), g->GetCursorPositions()[3]);
    EXPECT_EQ(Vector2f(20.0f, 0.0f), g->GetCursorPositions()[2]);
    EXPECT_EQ(60.0f, g->GetRect().height);
    EXPECT_EQ(20.0f, g->GetRect().width);
}

TEST_F(TextLayout, KerningMovesThePenButNotTheLineWidth)
{
    font->GetKerningValues()[{'A', 'V'}] = -2.0f;
    TextMeshGenerator* g = Layout("AV");
    // V starts at 10 - 2 = 8 and ends at 18, while the rect still adds up the plain advances, 10 +
    // 10.
    EXPECT_EQ(8.0f, X(*g, 1));
    EXPECT_EQ(Vector2f(18.0f, 0.0f), g->GetCursorPositions()[2]);
    EXPECT_EQ(20.0f, g->GetRect().width);
    TextMeshGenerator* spaced = Layout("A V");
    EXPECT_EQ(13.0f, X(*spaced, 2)) << "a space between keeps the pair: the previous character is still A";
}

TEST_F(TextLayout, RichTextQuadAndMaterials)
{
    TextMeshGenerator* g = Layout("a<quad material=1 x=0.5 y=0 width=0.5 height=0.5>b", 0, 0.0f, 16.0f, false, true);
    ASSERT_EQ(2, g->GetMaterialCount());
    // The tag starts at slot 1 and is 48 characters long. Its quad sits in the last of those
    // slots, 48, and 'b' follows in slot 49.
    const int quadSlot = 1 + 48 - 1;
    // A square as high as the ascent, from the pen line up to the top (y + ascent - h .. y + ascent).
    EXPECT_EQ(Vector3f(10.0f, 0.0f, 0.0f), g->GetVertices()[std::size_t(4 * quadSlot)].position);
    EXPECT_EQ(Vector3f(22.0f, 12.0f, 0.0f), g->GetVertices()[std::size_t(4 * quadSlot + 2)].position);
    // The top left corner takes x and y + height of the tag's rect, so v is 0 + 0.5.
    EXPECT_EQ(Vector2f(0.5f, 0.5f), g->GetVertices()[std::size_t(4 * quadSlot)].uv);
    EXPECT_EQ((std::vector<std::uint16_t>{std::uint16_t(4 * quadSlot + 1), std::uint16_t(4 * quadSlot + 2),
                  std::uint16_t(4 * quadSlot), std::uint16_t(4 * quadSlot + 2), std::uint16_t(4 * quadSlot + 3),
                  std::uint16_t(4 * quadSlot)}),
        g->GetIndices(1));
    EXPECT_EQ(22.0f, X(*g, 49)) << "b follows the quad";
    EXPECT_EQ(12u, g->GetIndices(0).size()) << "a and b";

    LogCapture log;
    // Material 9 is out of range, so the text falls back to the first index list and still draws
    // its one quad of six indices.
    TextMeshGenerator* tooMany = Layout("<material=9>x</material>", 0, 0.0f, 16.0f, false, true);
    EXPECT_EQ(1u, log.CountContaining("Only 8 materials are allowed per TextMesh."));
    EXPECT_EQ(1, tooMany->GetMaterialCount());
    EXPECT_EQ(6u, tooMany->GetIndices(0).size());

    TextMeshGenerator* improper = Layout("<b><i>x</b></i>", 0, 0.0f, 16.0f, false, true);
    // The crossed tags give no format records, so the 15 characters are kept as text. '<', '/' and
    // '>' have no record in this font and still receive six indices.
    EXPECT_EQ(6u * 15u, improper->GetIndices(0).size()) << "tags laid out as text: a quad for every character";
}

TEST_F(TextLayout, TextOffsetsOfTheNineAnchors)
{
    const Rectf r(10.0f, 20.0f, 100.0f, 50.0f);
    const float H = 20.0f;
    // Anchors run left, middle, right within a row, and the rows top, middle, bottom. The middle
    // row is at (20 + 70 - 20) / 2 = 35 and the bottom row at 70 - 20 = 50. The text's width plays
    // no part in x, since alignment has already shifted the lines.
    const Vector2f expected[9] = {{10, 20}, {60, 20}, {110, 20}, {10, (20 + 70 - H) * 0.5f}, {60, (20 + 70 - H) * 0.5f},
        {110, (20 + 70 - H) * 0.5f}, {10, 70 - H}, {60, 70 - H}, {110, 70 - H}};
    for (int anchor = 0; anchor < 9; ++anchor)
    {
        TextMeshGenerator* g = Layout("ab", 0, 0.0f, 16.0f, false, false, anchor);
        EXPECT_EQ(expected[anchor], g->GetTextOffset(r)) << anchor;
        EXPECT_EQ(expected[anchor] + Vector2f(10.0f, 0.0f), g->GetCursorPosition(r, 1)) << anchor;
    }
    TextMeshGenerator* odd = Layout("ab", 0, 0.0f, 16.0f, true, false, 0);
    // With pixel correction the offset is rounded to whole pixels: 10.5 becomes 11 and 20.25
    // becomes 20.
    EXPECT_EQ(Vector2f(11.0f, 20.0f), odd->GetTextOffset(Rectf(10.5f, 20.25f, 1.0f, 1.0f)));
}

TEST_F(TextLayout, CursorIndexAtPosition)
{
    TextMeshGenerator* g = Layout("ab\ncd");
    const Rectf r(0.0f, 0.0f, 200.0f, 100.0f);
    struct Case
    {
        float x, y;
        int index;
    };
    // The middle of a character decides the side: in 'a' (0 to 10) x 6 gives 1, and in 'b' (10 to
    // 20) x 14 gives 1 and x 16 gives 2. Beyond the end of a line the answer stays on that line,
    // so 150 in the first gives 2, before the break. Points above or below the text take the first
    // or last line.
    const Case cases[] = {
        {1.0f, 5.0f, 0}, {6.0f, 5.0f, 1}, {14.0f, 5.0f, 1}, {16.0f, 5.0f, 2}, {150.0f, 5.0f, 2},
        {-50.0f, 25.0f, 3}, {12.0f, 25.0f, 4}, {150.0f, 25.0f, 5}, {150.0f, 500.0f, 5}, {-5.0f, -40.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.index, g->GetCursorIndexAtPosition(r, Vector2f(c.x, c.y))) << c.x << ", " << c.y;
    // Indices out of range are clamped: -4 reads cursor 0, and 99 reads cursor 5 at the end of
    // "cd".
    EXPECT_EQ(Vector2f(0.0f, 0.0f), g->GetCursorPosition(r, -4));
    EXPECT_EQ(Vector2f(20.0f, 20.0f), g->GetCursorPosition(r, 99));
}

TEST_F(TextLayout, LongTextsAreCut)
{
    const std::string text(20000, 'a');
    TextMeshGenerator* g = Layout(text.c_str());
    // The cut at 16382 characters gives 65532 vertices, which 16-bit indices can address. All
    // 20000 characters would need 80004, and the indices would wrap.
    EXPECT_EQ(std::size_t(4 * 16382 + 4), g->GetVertices().size());
    EXPECT_EQ(16383u, g->GetCursorPositions().size());
    // Index 19000 lies past the cut and is clamped to the last cursor, 16382 * 10.
    EXPECT_EQ(Vector2f(163820.0f, 0.0f), g->GetCursorPosition(Rectf(), 19000));
    ASSERT_EQ(std::size_t(6 * 16382), g->GetIndices(0).size());
    EXPECT_EQ(4 * 16381 + 3, int(*std::max_element(g->GetIndices(0).begin(), g->GetIndices(0).end())));
}

TEST_F(TextLayout, CacheFindsEqualParametersAndAnyAnchor)
{
    TextMeshGenerator* a = Layout("hello", 0, 0.0f, 16.0f, false, false, 4);
    EXPECT_EQ(a, Layout("hello", 0, 0.0f, 16.0f, false, false, 4));
    // The alignment differs from the cached one too, and with anchor 9 that does not prevent the
    // match either.
    EXPECT_EQ(a, Layout("hello", 1, 0.0f, 16.0f, false, false, 9)) << "anchor 9 matches whatever the anchor";
    EXPECT_NE(a, Layout("hello", 0, 0.0f, 16.0f, false, false, 3));
    // Anchor 5 is the right end of the middle row, so alignment 3 resolves to 2 before the lookup
    // and both calls share one generator.
    EXPECT_EQ(Layout("hello", 3, 0.0f, 16.0f, false, false, 5), Layout("hello", 2, 0.0f, 16.0f, false, false, 5))
        << "alignment 3 follows the anchor";
    TextMeshGenerator* red = TextMeshGenerator::Get(UTF16String("hello"), font, 4, 0, 0.0f, 16.0f, 1.0f, false, false,
        ColorRGBA(255, 0, 0, 255), 0, 0);
    EXPECT_NE(a, red) << "a colour change makes a new generator";
    // Anchor 9 only works as a wildcard for finding. When nothing matches, the generator is made
    // with anchor 0.
    TextMeshGenerator* fresh = Layout("other", 0, 0.0f, 16.0f, false, false, 9);
    EXPECT_EQ(0, fresh->anchor);

    LogCapture log;
    TextMeshGenerator* sized = TextMeshGenerator::Get(UTF16String("hello"), font, 4, 0, 0.0f, 16.0f, 1.0f, false,
        false, ColorRGBA(255, 0, 0, 255), 30, 1);
    EXPECT_EQ(red, sized) << "a static font keys size and style as 0";
    EXPECT_EQ(0u, log.Count()) << "the warning comes only when a generator is made";
    // A text not yet in the cache forces a new generator, and with it the warning.
    TextMeshGenerator::Get(UTF16String("new"), font, 4, 0, 0.0f, 16.0f, 1.0f, false, false, ColorRGBA(1, 2, 3, 4), 30, 1);
    EXPECT_EQ(1u, log.CountContaining("Font size and style overrides are only supported for dynamic fonts."));
}

TEST_F(TextLayout, GarbageCollectionAfterSixFrames)
{
    AdvanceTo(2);
    TextMeshGenerator* unused = Layout("never again");
    AdvanceTo(100);
    TextMeshGenerator* drawn = Layout("drawn");
    drawn->RenderRaw();
    EXPECT_EQ(100, drawn->lastUsedFrame);
    // A new generator starts at frame 0, not at the frame it was made in (2 here). The pointer has
    // to be read before the collection, which deletes the generator.
    EXPECT_EQ(0, unused->lastUsedFrame);
    TextMeshGeneratorGarbageCollect();
    ASSERT_EQ(1u, TextMeshGenerator::GetCache().size()) << "the one never found again is gone";
    // At 105 the drawn generator is 105 - 100 = 5 frames old and stays; at 106 it is 6 frames old
    // and goes.
    AdvanceTo(105);
    TextMeshGeneratorGarbageCollect();
    EXPECT_EQ(1u, TextMeshGenerator::GetCache().size());
    AdvanceTo(106);
    TextMeshGeneratorGarbageCollect();
    EXPECT_TRUE(TextMeshGenerator::GetCache().empty());

    AdvanceTo(200);
    Layout("one");
    Layout("two");
    TextMeshGeneratorFlush();
    EXPECT_TRUE(TextMeshGenerator::GetCache().empty());
}

TEST_F(TextLayout, NewGeneratorsAreCollectedFromFrameSix)
{
    // Neither drawn nor found again, this one counts as last used in frame 0, so its age equals
    // the frame number.
    Layout("early");
    AdvanceTo(5);
    TextMeshGenerator::GarbageCollect();
    EXPECT_EQ(1u, TextMeshGenerator::GetCache().size());
    AdvanceTo(6);
    TextMeshGenerator::GarbageCollect();
    EXPECT_TRUE(TextMeshGenerator::GetCache().empty());
}

TEST_F(TextLayout, DynamicFontKerningScalesWithTheRequestedSize)
{
    TestFont::Description d = TestFont::AsciiBars("Orvel Kerned", "Regular", 0);
    Font* dynamicFont = MakeDynamic(TestFont::Build(d), 16, {"Orvel Kerned"});
    dynamicFont->m_LineSpacing = 19.0f;
    // Kerning and line spacing are stored for the font's own size of 16. A request at 32 doubles
    // them, to -4 and 38.
    dynamicFont->GetKerningValues()[{'A', 'V'}] = -2.0f;
    const UTF16String av("AV");
    TextMeshGenerator* plain = TextMeshGenerator::Get(av, dynamicFont, 0, 0, 0.0f, 16.0f, 1.0f, false, false,
        ColorRGBA(255, 255, 255, 255), 32, 0);
    // The width is asked for after Get, because laying out the text is what puts the glyph into
    // the font.
    const float advanceA = dynamicFont->GetCharacterWidth('A', 32, 0);
    EXPECT_GT(advanceA, 0.0f) << "the glyph was cached for the layout";
    EXPECT_EQ(advanceA - 4.0f, plain->GetCursorPositions()[2].x - dynamicFont->GetCharacterWidth('V', 32, 0))
        << "-2 at size 16 is -4 at size 32";
    EXPECT_EQ(38.0f, plain->GetRect().height) << "line height scaled to the size";
}

TEST_F(TextLayout, TextMeshesPlaceTheLayoutInWorldUnits)
{
    // Character size 2 times pixel scale 0.25: half a unit per pixel, y flipped. Anchor 4 with
    // centre alignment puts the middle of the text on the origin.
    font->m_PixelScale = 0.25f;
    TextMesh textMesh;
    textMesh.text = "ab";
    textMesh.font = PPtr<Object>(font);
    textMesh.anchor = 4;
    textMesh.alignment = 1;
    textMesh.characterSize = 2.0f;
    textMesh.offsetZ = 3.0f;
    textMesh.ApplyToMesh();

    // The generator has 'a' at x -10..0 and 'b' at 0..10, tops at -12, the line 20 high; the
    // text offset inside (0, 0, -20, 40) is (0, 10).
    const std::vector<TextVertex>& v = textMesh.GetVertices();
    ASSERT_EQ(12u, v.size());
    // x is halved, so -10 becomes -5. In y the top at -12 becomes (12 + 10) * 0.5 = 11 and the
    // baseline at 0 becomes 10 * 0.5 = 5.
    const struct { int vertex; float x, y; } cases[] = {
        {0, -5.0f, 11.0f},  // 'a', top left
        {2, 0.0f, 5.0f},    // 'a', bottom right
        {4, 0.0f, 11.0f},   // 'b', top left
        {6, 5.0f, 5.0f},    // 'b', bottom right
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.x, v[std::size_t(c.vertex)].position.x) << c.vertex;
        EXPECT_EQ(c.y, v[std::size_t(c.vertex)].position.y) << c.vertex;
        EXPECT_EQ(3.0f, v[std::size_t(c.vertex)].position.z) << c.vertex;
    }
    // Minimum x, y, z, then maximum. These match the 20 x 20 text rect halved and centred on the
    // origin, not the quads, whose tops reach 11.
    const float bounds[6] = {-5.0f, -5.0f, 3.0f, 5.0f, 5.0f, 3.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bounds[i], textMesh.GetBounds()[i]) << i;
}

TEST_F(TextLayout, RefreshingReachesEveryLiveTextMesh)
{
    TextMesh first, second;
    first.font = second.font = PPtr<Object>(font);
    first.text = "one";
    {
        // A text mesh joins the live list when it is constructed and leaves it when destroyed, so
        // the refreshes below never meet this one.
        TextMesh gone;
        gone.text = "gone";
    }
    ASSERT_EQ(2u, GetLiveTextMeshes().size());
    RefreshAllTextMeshes();
    RefreshAllTextMeshes();
    EXPECT_EQ(2, first.GetApplyCount());
    EXPECT_EQ(2, second.GetApplyCount());
    // 4 * (3 + 1) vertices.
    EXPECT_EQ(16u, first.GetVertices().size()) << "three quads and the final line break";
}
