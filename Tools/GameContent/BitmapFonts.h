#pragma once
// The game's bitmap fonts, drawn from the system's TrueType faces through FreeType: every glyph
// of a character set rendered at one pixel size into one texture page (the smallest power-of-two
// square or 2:1 page up to 2048 pixels that holds them, two pixels apart), and the font text the
// sprite kit's font parser reads ("info", "common" with pages=1, "page", "chars", "char" lines;
// y measured from the page's top).

#include <string>
#include <vector>

struct BitmapFontRecipe
{
    std::string face;                 // a font file name of the installed DejaVu or Liberation faces
    int size = 0;                     // pixels per em
    std::vector<char32_t> characters; // any order; repeats are dropped
};

struct BitmapFontPage
{
    std::string definition;           // the font text
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;  // RGBA32, white with the glyphs' coverage as alpha, bottom row first
    std::vector<char32_t> missing;    // characters the face has no glyph for (left out of the font)
};

// The folders searched for a face, in order.
const std::vector<std::string>& BitmapFontFaceFolders();

// False with `problem` set when the face cannot be found or read, the size is outside 4 to 256,
// or the glyphs do not fit a 2048 × 2048 page.
bool RenderBitmapFont(const BitmapFontRecipe& recipe, const std::string& name, BitmapFontPage& page, std::string& problem);

// UTF-8 to code points (an invalid byte becomes U+FFFD).
std::vector<char32_t> CodePointsOfUtf8(const std::string& text);
// The upper-case form the kit shows for a lower-case letter of Basic Latin and Latin-1.
char32_t UpperCaseOf(char32_t c);
