/*
 * Checks how a character finds its face, from listing the files of a system font folder to the
 * order in which FindFace tries its sources. A test fills a temporary folder, restarts the font
 * library on it so that the table of system fonts is rebuilt, and then queries the table or
 * searches for a face. The table is keyed by family and style bits, and faces opened during a
 * search are entered in the asking font's own map. Most of the fonts made here carry a distinct
 * advance as a marker, which tells the tests which file answered.
 */
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Utilities/FileUtilities.h"
#include "Tests/Runtime/Filters/Misc/FontTestSupport.h"

using namespace FontTest;

namespace
{
    // A folder of font files and links made by the test, scanned as the system font folder.
    class FontFolder
    {
    public:
        FontFolder()
        {
            // mkdtemp replaces the X characters in place, so this must be a writable array and not
            // a pointer to a literal.
            char pattern[] = "/tmp/orvel-fonts-XXXXXX";
            m_Root = mkdtemp(pattern);
            // The store lies beside the scanned folder, so the font files reach the scan through
            // their links and are not found twice.
            m_Store = m_Root + "/store";
            m_Folder = m_Root + "/SystemFonts";
            CreateDirectoryAtPath(m_Store);
            CreateDirectoryAtPath(m_Folder);
        }
        ~FontFolder() { DeleteFileOrDirectory(m_Root); }

        // The font file written once into the store and linked into the folder under name.
        void Link(const std::string& name, const std::vector<std::uint8_t>& bytes)
        {
            const std::string target = m_Store + "/" + name;
            Write(target, bytes);
            // The scan has to follow links to see this font. The table then records the path of
            // the link, which is what PathOf returns, and not the target in the store.
            ASSERT_EQ(0, symlink(target.c_str(), (m_Folder + "/" + name).c_str()));
        }
        void Write(const std::string& path, const std::vector<std::uint8_t>& bytes)
        {
            // ASSERT_TRUE leaves just this helper. A failed write marks the test as failed, but
            // the caller goes on.
            ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path));
        }
        void Put(const std::string& name, const std::vector<std::uint8_t>& bytes) { Write(m_Folder + "/" + name, bytes); }
        const std::string& Folder() const { return m_Folder; }
        std::string PathOf(const std::string& name) const { return m_Folder + "/" + name; }

    private:
        std::string m_Root, m_Store, m_Folder;
    };

    // A face whose glyphs are only the given codes, each with its own advance so that a test can
    // tell which file answered (advance in font units = marker).
    std::vector<std::uint8_t> FaceWith(const std::string& family, const std::string& style, int macStyle,
        std::vector<std::uint32_t> codes, int marker)
    {
        TestFont::Description d;
        d.family = family;
        d.style = style;
        // These bits are independent of the style name: 1 is bold, 2 italic and 3 both. That lets
        // a test build a Light or Medium face whose bits are 0.
        d.macStyle = macStyle;
        for (std::uint32_t code : codes)
            d.glyphs.push_back(TestFont::BoxGlyph(code, marker, 64, 0, 512, 640));
        return TestFont::Build(d);
    }

    // The advance of code in a face, in font units (identifies the file).
    long MarkerOf(FT_FaceRec_* face, unsigned code)
    {
        // -1 matches no marker used here, so a missing face fails the comparison instead of
        // crashing.
        if (face == nullptr)
            return -1;
        FT_Set_Char_Size(face, 0, 1024 * 64, 72, 72);
        // FT_LOAD_NO_SCALE keeps the advance in font units, so it equals the marker with no
        // conversion from 26.6. A code the face lacks maps to glyph 0, which is loaded like any
        // other.
        if (FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_HINTING | FT_LOAD_NO_SCALE) != 0)
            return -1;
        return face->glyph->advance.x;
    }

    class FaceSearch : public FontFixture
    {
    protected:
        // The folder member is destroyed, and its files deleted, after this function returns.
        // Pointing the library elsewhere first keeps the next test from seeing a table of paths
        // that are gone.
        void TearDown() override
        {
            FontFixture::TearDown();
            RestartFontLibrary("/nonexistent/orvel-font-folder");
        }
        FontFolder folder;
    };
}

TEST_F(FaceSearch, FontFilesAreListedByExtension)
{
    const std::vector<std::uint8_t> face = FaceWith("Orvel List", "Regular", 0, {'A'}, 500);
    // The names probe the filter: upper-case extensions count, while other extensions, a trailing
    // tilde, a leading dot, no extension and a font extension followed by .tmp are all passed
    // over.
    for (const char* name : {"a.ttf", "b.TTF", "c.otf", "d.ttc", "e.dfont", "f.txt", "g.ttf~", ".h.ttf", "i", "j.ttf.tmp"})
        folder.Put(name, face);
    SetSystemFontFolder(folder.Folder());
    std::vector<std::string> paths;
    GetFontFiles(paths);
    std::vector<std::string> expected;
    for (const char* name : {"a.ttf", "b.TTF", "c.otf", "d.ttc", "e.dfont"})
        expected.push_back(folder.PathOf(name));
    // The vectors are compared in order, so the list must come back sorted by name whatever order
    // the file system gives.
    EXPECT_EQ(expected, paths);

    SetSystemFontFolder("/nonexistent/orvel-font-folder");
    // paths still holds the five entries from above, so the call must clear the list and not
    // append to it.
    GetFontFiles(paths);
    EXPECT_TRUE(paths.empty());
}

TEST_F(FaceSearch, KnownFilesAreEnteredUnopenedAndOthersAreRead)
{
    EXPECT_EQ(117, GetKnownFontFileCount());
    // A known file is never opened: its bytes may be anything.
    folder.Put("_H_Helvetica.ttf", std::vector<std::uint8_t>(100, 0xEE));
    folder.Link("ArialBold.ttf", FaceWith("Arial", "Bold", 1, {'A'}, 700));
    folder.Link("OrvelMono.ttf", FaceWith("Orvel Mono", "Italic", 2, {'A'}, 600));
    folder.Link("Nameless.ttf", [] {
        TestFont::Description d = TestFont::AsciiBars("x", "Regular", 0);
        d.withNames = false;
        return TestFont::Build(d);
    }());
    folder.Put("Broken.ttf", std::vector<std::uint8_t>(64, 0x01));
    RestartFontLibrary(folder.Folder());

    const SystemFontTable& table = GetSystemFontTable();
    // Three entries from five files: the nameless font and the broken one are left out without
    // stopping the scan.
    EXPECT_EQ(3u, table.size());
    ASSERT_EQ(1u, table.count({"Helvetica", 0}));
    // The second value of the pair is the index of the face within the file.
    EXPECT_EQ(std::make_pair(folder.PathOf("_H_Helvetica.ttf"), 0), table.at({"Helvetica", 0}));
    EXPECT_EQ(std::make_pair(folder.PathOf("ArialBold.ttf"), 0), table.at({"Arial", 1}));
    EXPECT_EQ(std::make_pair(folder.PathOf("OrvelMono.ttf"), 0), table.at({"Orvel Mono", 2}));

    std::string family, styleName;
    // 7 is an arbitrary starting value, chosen so that an index left untouched can be told from
    // one that was written.
    int styleFlags = 0, faceFlags = 0, index = 7;
    ASSERT_TRUE(ReadFontFaceInfo(folder.PathOf("_H_Helvetica.ttf"), family, styleName, styleFlags, faceFlags, index));
    EXPECT_EQ("Helvetica", family);
    EXPECT_EQ("Regular", styleName);
    EXPECT_EQ(7, index) << "a known file leaves the face index as it was";
    index = 0;
    ASSERT_TRUE(ReadFontFaceInfo(folder.PathOf("OrvelMono.ttf"), family, styleName, styleFlags, faceFlags, index));
    EXPECT_EQ("Orvel Mono", family);
    EXPECT_EQ("Italic", styleName);
    // These are FreeType's own flags, where italic is 1 and bold is 2. The table's keys use the
    // opposite order, so this same face is stored under style 2. Mixing the two up would swap bold
    // and italic.
    EXPECT_EQ(1, styleFlags);
    EXPECT_EQ(1, index) << "an opened file gives its number of faces";
    EXPECT_FALSE(ReadFontFaceInfo(folder.PathOf("Nameless.ttf"), family, styleName, styleFlags, faceFlags, index));
}

TEST_F(FaceSearch, KnownFileRowsAreEnteredAsStored)
{
    struct Row
    {
        const char* baseName;
        const char* family;
        const char* style;
        int flags;
    };
    // The flags follow FreeType's order, italic 1 and bold 2, and do not always agree with the
    // style name: GeezaProBold is called Bold with flags 0, and Zapfino is Regular with flags 1.
    // They are returned as stored, not derived from the name.
    const Row rows[] = {
        {"Arial", "Arial", "Regular", 0},
        {"ArialBoldItalic", "Arial", "Bold Italic", 3},
        {"GeezaProBold", "Geeza Pro", "Bold", 0},
        {"Zapfino", "Zapfino", "Regular", 1},
        {"_H_HelveticaNeueExtras", "Helvetica Neue", "Light", 0},
        {"_H_AvenirNextCondensed", "Avenir Next Condensed", "Bold", 2},
    };
    for (const Row& row : rows)
    {
        std::string family, style;
        // No row has flags of -1, so a lookup that forgets to write them fails.
        int flags = -1, faceFlags = 0;
        ASSERT_TRUE(LookupKnownFontFile(row.baseName, family, style, flags, faceFlags)) << row.baseName;
        EXPECT_EQ(row.family, family);
        EXPECT_EQ(row.style, style);
        EXPECT_EQ(row.flags, flags);
        // Bit 0 is FT_FACE_FLAG_SCALABLE.
        EXPECT_EQ(1, faceFlags & 1) << "scalable";
    }
    std::string family, style;
    int flags, faceFlags;
    EXPECT_FALSE(LookupKnownFontFile("arial", family, style, flags, faceFlags)) << "base names are case-sensitive";
}

TEST_F(FaceSearch, FirstFoundKeepsAKeyUnlessALaterFaceHasTheCanonicalStyleName)
{
    // a, b and c compete for the key (Orvel Dup, 0). The Light face enters first, Regular replaces
    // it because that is the canonical name for bits 0, and Medium cannot displace Regular.
    folder.Link("a.ttf", FaceWith("Orvel Dup", "Light", 0, {'A'}, 501));
    folder.Link("b.ttf", FaceWith("Orvel Dup", "Regular", 0, {'A'}, 502));
    folder.Link("c.ttf", FaceWith("Orvel Dup", "Medium", 0, {'A'}, 503));
    // For bits 1 the canonical name would be Bold. Neither Heavy nor Black is that, so the first
    // file found, d.ttf, keeps the key.
    folder.Link("d.ttf", FaceWith("Orvel Pair", "Heavy", 1, {'A'}, 504));
    folder.Link("e.ttf", FaceWith("Orvel Pair", "Black", 1, {'A'}, 505));
    // The phone's own pair: Helvetica Neue (Regular) and its Light extras.
    folder.Put("_H_HelveticaNeue.ttf", std::vector<std::uint8_t>(8, 0));
    // This file sorts after the Regular one and shares its key, but its Light style gives it no
    // claim to it. Eight zero bytes are enough because known files are entered unopened.
    folder.Put("_H_HelveticaNeueExtras.ttf", std::vector<std::uint8_t>(8, 0));
    RestartFontLibrary(folder.Folder());
    const SystemFontTable& table = GetSystemFontTable();
    EXPECT_EQ(folder.PathOf("b.ttf"), table.at({"Orvel Dup", 0}).first);
    EXPECT_EQ(folder.PathOf("d.ttf"), table.at({"Orvel Pair", 1}).first);
    EXPECT_EQ(folder.PathOf("_H_HelveticaNeue.ttf"), table.at({"Helvetica Neue", 0}).first);
}

TEST_F(FaceSearch, StyleStrippingAndTheRegularFaceForAMissingStyle)
{
    folder.Link("Arial.ttf", FaceWith("Arial", "Regular", 0, {'A', 'B'}, 600));
    folder.Link("ArialBold.ttf", FaceWith("Arial", "Bold", 1, {'A'}, 601));
    folder.Link("OrvelHelvBI.ttf", FaceWith("Helvetica", "Bold Italic", 3, {'A'}, 602));
    folder.Link("OrvelPlain.ttf", FaceWith("Orvel Plain", "Regular", 0, {'A'}, 603));
    RestartFontLibrary(folder.Folder());

    // This font has no data of its own, so the faces must come from the system table. The same map
    // is passed to all the searches below and fills as they open faces.
    Font* font = Make();
    Font::FaceMap& faces = font->GetFaces();
    const std::vector<PPtr<Font>> none;

    EXPECT_EQ(601, MarkerOf(FindFace(faces, {"Arial Bold"}, none, 0, 'A'), 'A'))
        << "(Arial Bold, 0), then (Arial, 1): the bold face";
    EXPECT_EQ(600, MarkerOf(FindFace(faces, {"Arial Bold"}, none, 0, 'B'), 'B'))
        << "the bold face lacks B: (Arial, 0) answers through the regular retry";
    // The suffix has to be stripped as a whole. Removing just Italic would look for a family
    // called Helvetica Bold, which is not in the folder.
    EXPECT_EQ(602, MarkerOf(FindFace(faces, {"Helvetica Bold Italic"}, none, 0, 'A'), 'A'))
        << "the stripped retry is (Helvetica, 3)";
    EXPECT_EQ(603, MarkerOf(FindFace(faces, {"Orvel Plain"}, none, kFontStyleItalic, 'A'), 'A'))
        << "a regular face answers for italic; the renderer slants it";
    // Opened faces are stored under the stripped family and its style bits, not under the name
    // that was asked for.
    EXPECT_EQ(1u, faces.count({"Arial", 1}));
    EXPECT_EQ(1u, faces.count({"Helvetica", 3}));
}

TEST_F(FaceSearch, GlobalFallbackNamesAreTriedInOrder)
{
    const std::vector<std::string> expected = {"Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei",
        "Gulim", "MS Gothic", "Hiragino Kaku Gothic ProN", "Heiti TC", "AppleGothic", ".LastResort", "LastResort"};
    EXPECT_EQ(expected, GetFallbackFontNames());

    const std::uint32_t han = 0x4E2D;
    // Both this face and AppleGothic hold the han character, so the marker reveals the order:
    // AppleGothic stands earlier in the list and wins with 701. Q exists here alone and yields
    // 700.
    folder.Link("LastResort.ttf", FaceWith(".LastResort", "Regular", 0, {han, 'Q'}, 700));
    folder.Link("AppleGothic.ttf", FaceWith("AppleGothic", "Regular", 0, {han}, 701));
    folder.Link("STHeiti-Light.ttc", FaceWith("Heiti TC", "Light", 0, {'Z'}, 702));
    RestartFontLibrary(folder.Folder());
    Font* font = Make();
    const std::vector<PPtr<Font>> none;
    EXPECT_EQ(701, MarkerOf(FindFace(font->GetFaces(), {"Nowhere"}, none, 0, han), han));
    EXPECT_EQ(700, MarkerOf(FindFace(font->GetFaces(), {"Nowhere"}, none, 0, 'Q'), 'Q'));
    EXPECT_EQ(702, MarkerOf(FindFace(font->GetFaces(), {"Nowhere"}, none, 0, 'Z'), 'Z'));
    // None of the three faces has this code, so the whole list is tried and the result is null.
    EXPECT_EQ(nullptr, FindFace(font->GetFaces(), {"Nowhere"}, none, 0, 0x10FFFD));
}

TEST_F(FaceSearch, FallbackFontsAreSearchedBeforeTheSystem)
{
    folder.Link("Arial.ttf", FaceWith("Arial", "Regular", 0, {'A'}, 800));
    RestartFontLibrary(folder.Folder());
    // Same family and style as the system file, so the markers 801 and 800 are what tells them
    // apart.
    Font* fallback = MakeDynamic(FaceWith("Arial", "Regular", 0, {'A'}, 801), 16, {"Arial"});
    Font* font = Make();
    std::vector<PPtr<Font>> fallbacks = {PPtr<Font>(fallback)};
    EXPECT_EQ(801, MarkerOf(FindFace(font->GetFaces(), {"Arial"}, fallbacks, 0, 'A'), 'A'));
    // The face stays in the fallback's map. Entering it here too would give two fonts a claim to
    // the same face.
    EXPECT_TRUE(font->GetFaces().empty()) << "a fallback's face is used, not copied";
    // The same request without fallbacks reaches the system file, which shows that it was
    // available all along.
    EXPECT_EQ(800, MarkerOf(FindFace(font->GetFaces(), {"Arial"}, {}, 0, 'A'), 'A'));
}

TEST_F(FaceSearch, AFileThatFailsToOpenIsRememberedWithoutAFace)
{
    // A known base name whose bytes are not a font: entered unopened, then fails when a glyph asks.
    folder.Put("Georgia.ttf", std::vector<std::uint8_t>(32, 0x7F));
    RestartFontLibrary(folder.Folder());
    Font* font = Make();
    EXPECT_EQ(nullptr, FindFace(font->GetFaces(), {"Georgia"}, {}, 0, 'A'));
    ASSERT_EQ(1u, font->GetFaces().count({"Georgia", 0}));
    // The null entry records the failure, so code that walks a face map must expect null values as
    // well as missing keys.
    EXPECT_EQ(nullptr, font->GetFaces().at({"Georgia", 0}));
}

TEST_F(FaceSearch, DynamicFontRendersFromASystemFace)
{
    folder.Link("CourierNew.ttf", TestFont::Build(TestFont::AsciiBars("Courier New", "Regular", 0)));
    RestartFontLibrary(folder.Folder());
    // The font's own file lacks the letters; the system face draws them.
    Font* font = MakeDynamic(FaceWith("Orvel Digits", "Regular", 0, {'1'}, 512), 16, {"Courier New"});
    UInt32 width = 0, height = 0, pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    EXPECT_NE(nullptr, font->RenderGlyph(width, height, pitch, vert, advance, 'A', 16, 0));
    EXPECT_EQ(10u, height);
    // Unlike a fallback's face, a system face is entered in the map of the font that asked for it.
    EXPECT_EQ(1u, font->GetFaces().count({"Courier New", 0}));
}
