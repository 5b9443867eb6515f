/*
 * Renders the characters of a recipe from an installed face with FreeType, packs them onto one
 * page and describes the page in a text definition. RenderBitmapFont collects each glyph's
 * coverage and metrics first, because the page size is known only once Pack has fitted all of
 * them; then it draws the coverage into alpha and writes one "char" line per glyph.
 * CodePointsOfUtf8 and UpperCaseOf are independent helpers for working with character codes.
 */
#include "Tools/GameContent/BitmapFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <set>

#include "Runtime/Utilities/FileUtilities.h"
#include "Tools/DataBuilder/TexturePixels.h"

namespace
{
    // Clear pixels kept around each glyph and along the page edges, so that texture filtering at a
    // glyph's border does not pick up its neighbour.
    constexpr int kGap = 2;
    // The error text for glyphs that do not fit spells this size out, so change both together.
    constexpr int kLargestPage = 2048;

    // Filled by position in RenderBitmapFont, so the order of the members matters.
    struct Glyph
    {
        char32_t code;
        int width, height, left, top, advance;
        std::vector<unsigned char> coverage;   // rows top first
        int x = 0, y = 0;                      // place on the page, from its top left
    };

    // Shelf packing in code order; false when the glyphs overflow the page.
    bool Pack(std::vector<Glyph>& glyphs, int width, int height)
    {
        int x = kGap, y = kGap, shelf = 0;
        for (Glyph& glyph : glyphs)
        {
            // At width 32, glyphs 10 wide go to x = 2 and x = 14; a third at 26 would need 38, so
            // it opens a new shelf below the tallest glyph of this one.
            if (x + glyph.width + kGap > width)
            {
                x = kGap;
                y += shelf + kGap;
                shelf = 0;
            }
            if (glyph.width + 2 * kGap > width || y + glyph.height + kGap > height)
                return false;
            // Places are written even if a later glyph fails to fit; the next attempt with a
            // larger page overwrites them all.
            glyph.x = x;
            glyph.y = y;
            x += glyph.width + kGap;
            shelf = std::max(shelf, glyph.height);
        }
        return true;
    }

    // Owns the FreeType library and its face. The face is released before the library it belongs
    // to, and the pointer from Face() is valid only while this object lives.
    class FaceLibrary
    {
    public:
        FaceLibrary() { m_Ok = FT_Init_FreeType(&m_Library) == 0; }
        ~FaceLibrary()
        {
            if (m_Face != nullptr)
                FT_Done_Face(m_Face);
            if (m_Ok)
                FT_Done_FreeType(m_Library);
        }
        bool Open(const std::string& path) { return m_Ok && FT_New_Face(m_Library, path.c_str(), 0, &m_Face) == 0; }
        FT_Face Face() const { return m_Face; }

    private:
        FT_Library m_Library = nullptr;
        FT_Face m_Face = nullptr;
        bool m_Ok = false;
    };
}

// The order is the priority: the first folder that holds the file wins.
const std::vector<std::string>& BitmapFontFaceFolders()
{
    static const std::vector<std::string> folders = { "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation2",
        "/usr/share/fonts/truetype/liberation" };
    return folders;
}

bool RenderBitmapFont(const BitmapFontRecipe& recipe, const std::string& name, BitmapFontPage& page, std::string& problem)
{
    if (recipe.size < 4 || recipe.size > 256)
    {
        problem = "a bitmap font's size is 4 to 256 pixels, not " + std::to_string(recipe.size);
        return false;
    }
    std::string path;
    // A face is a bare file name. One with a slash matches no folder and is reported as not
    // installed.
    for (const std::string& folder : BitmapFontFaceFolders())
        if (recipe.face.find('/') == std::string::npos && IsFileCreated(folder + "/" + recipe.face))
        {
            path = folder + "/" + recipe.face;
            break;
        }
    FaceLibrary library;
    if (path.empty() || !library.Open(path))
    {
        problem = "no installed face \"" + recipe.face + "\" (searched the DejaVu and Liberation folders)";
        return false;
    }
    FT_Face face = library.Face();
    // A width of 0 tells FreeType to use the height for both.
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(recipe.size)) != 0)
    {
        problem = "the face \"" + recipe.face + "\" has no size " + std::to_string(recipe.size);
        return false;
    }

    // The set drops repeated characters and sorts by code, which fixes the packing order and the
    // order of the "char" lines.
    const std::set<char32_t> codes(recipe.characters.begin(), recipe.characters.end());
    std::vector<Glyph> glyphs;
    page.missing.clear();
    for (char32_t code : codes)
    {
        const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(code));
        // Index 0 is FreeType's answer for a character the face lacks. Such characters do not fail
        // the font; they are listed in page.missing for the caller.
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0)
        {
            page.missing.push_back(code);
            continue;
        }
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        // FreeType gives advances in 1/64 pixel, so the shift makes 640 into 10.
        Glyph glyph{ code, int(bitmap.width), int(bitmap.rows), face->glyph->bitmap_left, face->glyph->bitmap_top,
            int(face->glyph->advance.x >> 6), {} };
        // Copied because the bitmap belongs to the face's glyph slot, which the next FT_Load_Glyph
        // reuses. Rows are stepped by pitch, which can differ from the width.
        glyph.coverage.resize(std::size_t(glyph.width) * glyph.height);
        for (int row = 0; row < glyph.height; ++row)
            for (int column = 0; column < glyph.width; ++column)
                glyph.coverage[std::size_t(row) * glyph.width + column] = bitmap.buffer[row * bitmap.pitch + column];
        glyphs.push_back(std::move(glyph));
    }

    // The smallest page, trying each power of two as a square, then twice as wide as high.
    bool packed = false;
    // The area doubles at each step (32 x 16, 32 x 32, 64 x 32, ...), so the first fit is the
    // smallest of these pages. With no glyphs, 32 x 16 fits at once.
    for (int side = 32; side <= kLargestPage && !packed; side *= 2)
        for (const auto& [w, h] : { std::pair<int, int>(side, side / 2), std::pair<int, int>(side, side) })
            if (!packed && h >= 16 && Pack(glyphs, w, h))
            {
                page.width = w;
                page.height = h;
                packed = true;
            }
    if (!packed)
    {
        problem = "the glyphs of " + std::to_string(glyphs.size()) + " characters at size " + std::to_string(recipe.size)
            + " do not fit a 2048 x 2048 page";
        return false;
    }

    // The page starts white with zero alpha and only alpha is drawn, so soft glyph edges blend
    // from white and not from a dark fringe.
    const unsigned char clearWhite[4] = { 255, 255, 255, 0 };
    Rgba32Pixels pixels(page.width, page.height, clearWhite);
    const int lineHeight = int(face->size->metrics.height >> 6);
    const int base = int(face->size->metrics.ascender >> 6);
    std::string text = "info face=\"" + name + "\" size=" + std::to_string(recipe.size) + " bold=0\n";
    text += "common lineHeight=" + std::to_string(lineHeight) + " base=" + std::to_string(base) + " scaleW=" + std::to_string(page.width)
        + " scaleH=" + std::to_string(page.height) + " pages=1\n";
    text += "page id=0 file=\"" + name + ".png\"\n";
    text += "chars count=" + std::to_string(glyphs.size()) + "\n";
    for (const Glyph& glyph : glyphs)
    {
        pixels.ForEachTexel(glyph.x, glyph.y, glyph.width, glyph.height, [&](int column, int row, unsigned char* texel) {
            texel[3] = glyph.coverage[std::size_t(row) * glyph.width + column];
        });
        // yoffset runs down from the top of the line, while FreeType's top runs up from the
        // baseline: base 20 and top 14 give 6.
        text += "char id=" + std::to_string(std::uint32_t(glyph.code)) + " x=" + std::to_string(glyph.x) + " y=" + std::to_string(glyph.y)
            + " width=" + std::to_string(glyph.width) + " height=" + std::to_string(glyph.height) + " xoffset=" + std::to_string(glyph.left)
            + " yoffset=" + std::to_string(base - glyph.top) + " xadvance=" + std::to_string(glyph.advance) + " page=0\n";
    }
    page.definition = text;
    page.rgba = pixels.Take();
    return true;
}

std::vector<char32_t> CodePointsOfUtf8(const std::string& text)
{
    std::vector<char32_t> codes;
    for (std::size_t i = 0; i < text.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits tell how many bytes follow; -1 marks a byte that cannot start
        // a character. For C3 A9 one byte follows, and (3 << 6) | 0x29 gives 0xE9.
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        char32_t code = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
        bool valid = extra >= 0;
        for (int k = 1; valid && k <= extra; ++k)
        {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        codes.push_back(valid ? code : U'\uFFFD');
        // After a bad sequence only one byte is skipped, so a valid character right behind it is
        // still read. A cut-off E2 82 at the end gives two U+FFFD.
        i += valid ? std::size_t(extra) + 1 : 1;
    }
    return codes;
}

char32_t UpperCaseOf(char32_t c)
{
    // Covers ASCII and Latin-1, where capitals lie 0x20 lower: 0xE9 becomes 0xC9. 0xF7 is the
    // division sign, not a letter, and the capital of 0xFF lies outside Latin-1, at 0x178. Other
    // codes come back unchanged.
    if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 0x20;
    if (c == 0xFF)
        return 0x178;
    return c;
}
