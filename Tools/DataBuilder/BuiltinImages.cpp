/*
 * Draws a few textures from formulas instead of loading them. BuiltinImageFields matches the
 * resource name and gives Image a size and a shading function; Image calls that function at the
 * centre of each texel, turns the floats into bytes and returns them as stored texture fields. The
 * shading functions keep no state and have their image's size written into their numbers, so size
 * and function must change together.
 */
#include "Tools/DataBuilder/BuiltinImages.h"

#include "Tools/DataBuilder/TexturePixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace
{
    // `shade` gives the RGBA of the pixel whose centre is (x, y), from the top left.
    nlohmann::json Image(int width, int height, const std::function<void(float x, float y, float rgba[4])>& shade)
    {
        Rgba32Pixels pixels(width, height);
        pixels.ForEachTexel(0, 0, width, height, [&](int column, int row, unsigned char* texel) {
            // Shading starts from clear black, so a function may return early or set alpha alone.
            float rgba[4] = { 0, 0, 0, 0 };
            shade(column + 0.5f, row + 0.5f, rgba);
            for (int c = 0; c < 4; ++c)
                texel[c] = static_cast<unsigned char>(std::lround(std::clamp(rgba[c], 0.0f, 1.0f) * 255));
        });
        return Rgba32TextureFields(width, height, pixels.Texels());
    }

    void Soft(float x, float y, float rgba[4])
    {
        const float distance = std::hypot(x - 32, y - 32) / 32;
        const float t = std::clamp(1 - distance, 0.0f, 1.0f);
        rgba[0] = rgba[1] = rgba[2] = 1;
        // Smoothstep, flat at both ends: 16 pixels from the centre t is 0.5 and alpha is 0.25 * 2
        // = 0.5.
        rgba[3] = t * t * (3 - 2 * t);
    }

    void Warning(float x, float y, float rgba[4])
    {
        // The triangle's apex at (32, 4), its base at y = 60 from x = 2 to 62.
        const float half = (y - 4) / 56 * 30;
        if (y < 4 || y > 60 || std::fabs(x - 32) > half)
            return;
        const bool mark = std::fabs(x - 32) < 3.5f && ((y > 20 && y < 44) || (y > 48 && y < 55));
        rgba[0] = mark ? 0.15f : 1.0f;
        rgba[1] = mark ? 0.12f : 0.8f;
        rgba[2] = mark ? 0.1f : 0.1f;
        rgba[3] = 1;
    }

    void ExitBar(float x, float y, float rgba[4])
    {
        const float r = 8;
        const float cx = std::clamp(x, r, 256 - r), cy = std::clamp(y, r, 32 - r);
        // (cx, cy) is the nearest point of the bar shrunk by r, and the 0.5 softens the edge:
        // mid-bar the top row is 7.5 away and gets the full 0.6, a corner texel is about 10.6 away
        // and gets 0.
        rgba[3] = 0.6f * std::clamp(r - std::hypot(x - cx, y - cy) + 0.5f, 0.0f, 1.0f);
    }

    // The words on the exit bar: "ESC TO EXIT" in white capitals of a 5 x 7 grid drawn three
    // pixels a cell, centred on the 256 x 32 bar, on clear.
    void ExitText(float x, float y, float rgba[4])
    {
        struct Glyph
        {
            char letter;
            const char* rows[7];
        };
        // A character of kText without a glyph here, such as the space, draws nothing.
        static const Glyph kGlyphs[] = {
            { 'E', { "#####", "#....", "#....", "####.", "#....", "#....", "#####" } },
            { 'S', { ".####", "#....", "#....", ".###.", "....#", "....#", "####." } },
            { 'C', { ".####", "#....", "#....", "#....", "#....", "#....", ".####" } },
            { 'T', { "#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.." } },
            { 'O', { ".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###." } },
            { 'X', { "#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#" } },
            { 'I', { "#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####" } },
        };
        static const char kText[] = "ESC TO EXIT";
        constexpr int kCell = 3, kAdvance = 6 * kCell, kLength = sizeof(kText) - 1;
        // The gap after the last letter is not counted: 11 * 18 - 3 = 195 pixels, so left is 30
        // and top is 5.
        const int left = (256 - (kLength * kAdvance - kCell)) / 2, top = (32 - 7 * kCell) / 2;
        const int column = (int(x) - left) / kCell, row = (int(y) - top) / kCell;
        // x and y are tested themselves because integer division rounds toward zero: x = 29.5
        // would also give column 0. Every sixth column is the gap between letters.
        if (x < left || y < top || row >= 7 || column / 6 >= kLength || column % 6 == 5)
            return;
        for (const Glyph& glyph : kGlyphs)
            if (glyph.letter == kText[column / 6] && glyph.rows[row][column % 6] == '#')
                rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1;
    }
}

nlohmann::json BuiltinImageFields(const char* resourceName)
{
    if (resourceName == nullptr)
        return nlohmann::json();
    if (std::strcmp(resourceName, "Soft.psd") == 0)
        return Image(64, 64, Soft);
    if (std::strcmp(resourceName, "WarningSign.psd") == 0)
        return Image(64, 64, Warning);
    if (std::strcmp(resourceName, "EscToExit_back.png") == 0)
        return Image(256, 32, ExitBar);
    if (std::strcmp(resourceName, "EscToExit_text.png") == 0)
        return Image(256, 32, ExitText);
    return nlohmann::json();
}
