// The dynamic font texture: glyphs rendered on demand are packed into square cells of one Alpha8
// texture; a full texture is cleared and refilled with the glyphs of the current text plus those
// used in this frame, then grown one side at a time up to the device's limit.
//
// The font keeps an Alpha8 copy of what it packed (m_TexturePixels); the Texture2D that m_Texture
// names receives every packed rectangle (Runtime/Textures/Texture2DFontUploads.h), and decides
// between a sub-rectangle upload and the pixel copy with a whole upload. A dynamic font without
// its Texture2D has no texture to pack into.

#include "Runtime/Filters/Misc/Font.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/Filters/Misc/FontUpperServices.h"
#include "Runtime/Filters/Misc/TextFormat.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Filters/Misc/TextMeshGenerator.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Textures/Texture2DFontUploads.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"


namespace
{
    // Nesting of texture rebuilds: a rebuild inside another's text-mesh refresh calls no script.
    int gRebuildNesting = 0;

    // Besides capping the texture side, this bounds the padding and spacing read from the asset,
    // so that the box sums stay small.
    const int kLargestFontTexture = 4096;

    int FontTextureLimit()
    {
        // A device that reports 0 or less is ignored. A reported 2048 lowers the limit to 2048,
        // while 8192 leaves it at 4096.
        int limit = kLargestFontTexture;
        const int device = GetGraphicsCaps().maxTextureSize;
        if (device > 0 && device < limit)
            limit = device;
        return limit;
    }

    // Smallest power of two not below n: 100 gives 128, 128 stays 128, and 0 stays 0. The loop
    // stops at 0x80000000 because one more shift would give 0 and never end.
    UInt32 NextPowerOfTwo(UInt32 n)
    {
        if (n == 0)
            return 0;
        UInt32 p = 1;
        while (p < n && p < 0x80000000u)
            p <<= 1;
        return p;
    }

    // Sizes asked of the glyph cache: negative means the font's own, beyond the cap is the cap.
    int ClampRequestedSize(int size, int fontSize, bool& warned)
    {
        // The result 0 is a mark for the font's own size, which CacheFontForText replaces later. A
        // size above the cap still passes when it equals fontSize. The caller's warned flag limits
        // one caching call to a single warning.
        int clamped = size;
        if (size < 0)
            clamped = 0;
        else if (size > kMaxGlyphPixelSize && size != fontSize)
            clamped = kMaxGlyphPixelSize;
        if (clamped != size && !warned)
        {
            WarningString(FormatString("Font size %d is out of range; glyphs are cached at %d.", size,
                clamped == 0 ? fontSize : clamped));
            warned = true;
        }
        return clamped;
    }
}

// Starts an empty cell whose one candidate position is its corner. The cursor is set again because
// clearing the set invalidates it.
void Font::ResetPacking()
{
    m_PackedRects.clear();
    m_PackPositions.clear();
    m_PackPositions.insert(PackPosition{0, 0});
    m_PackPositionCursor = m_PackPositions.begin();
}

// Wipes the texture and forgets the glyphs in it, so callers must add again whatever they still
// need. CacheFontForText runs it before first use and after each failed placement.
bool Font::GenerateDynamicTexture()
{
    if (!IsDynamic())
        return true;

    m_CharacterRects.clear();
    RebuildAsciiLookup();

    const int limit = FontTextureLimit();
    // This check ends the retries of CacheFontForText: with a limit of 4096, a side doubled to
    // 8192 fails here. Both sides then go back to the limit, so that a later call passes the check
    // again.
    if (m_TexWidth > UInt32(limit) || m_TexHeight > UInt32(limit))
    {
        ErrorString("Failed to generate dynamic font texture, because all the needed characters do not fit onto a "
                    "single texture. Try using less text or a smaller font size.");
        m_TexWidth = UInt32(limit);
        m_TexHeight = UInt32(limit);
        return false;
    }

    Object* texture = m_Texture.GetObject();
    if (texture == nullptr || !texture->IsDerivedFrom(ClassID(Texture2D)))
        return false;
    if (!Texture2DHasAlpha8ImageOfSize(*texture, int(m_TexWidth), int(m_TexHeight)) &&
        !Texture2DInitAlpha8Image(*texture, int(m_TexWidth), int(m_TexHeight)))
        return false;

    // The resize leaves the bytes unset, and the padding and gaps between glyphs are never written
    // later, so the whole buffer is zeroed. Its new size is also what AddCharacterToTexture checks
    // before it packs.
    m_TexturePixels.resize_uninitialized(std::size_t(m_TexWidth) * m_TexHeight);
    std::memset(m_TexturePixels.data(), 0, m_TexturePixels.size());
    Texture2DUploadAlpha8Region(*texture, m_TexturePixels.data(), int(m_TexWidth), 0, 0, int(m_TexWidth),
        int(m_TexHeight));
    Texture2DApplyPixelCopy(*texture);

    ResetPacking();
    m_PackCellIndex = 0;
    // A cell aims at eight font sizes a side: font size 20 asks for 160 and gets 256. An earlier,
    // larger cell size is kept, but a cell is never wider than the texture.
    const UInt32 wanted = NextPowerOfTwo(UInt32(std::max(0, int(m_FontSize))) * 8u);
    m_PackCellSize = std::min(m_TexWidth, std::max(m_PackCellSize, wanted));
    return true;
}

// Coordinates are relative to the current cell. Boxes that only touch do not overlap: next to a
// box covering x 0 to 10, a box at x = 10 is free.
bool Font::IsRectFree(int x, int y, int width, int height) const
{
    if (x < 0 || y < 0 || std::int64_t(x) + width > std::int64_t(m_PackCellSize) || std::int64_t(y) + height > std::int64_t(m_PackCellSize))
        return false;
    for (const PackRect& r : m_PackedRects)
    {
        if (x < r.x + r.width && y < r.y + r.height && r.x < x + width && r.y < y + height)
            return false;
    }
    return true;
}

// Doubles the shorter side, or the height when both are equal: 256x256 becomes 256x512, then
// 512x512. GenerateDynamicTexture must follow, since until then the pixel buffer has the old size
// and AddCharacterToTexture refuses to pack.
void Font::GrowTexture(int largestSize)
{
    if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
    else
        m_TexHeight *= 2;
    const UInt32 wanted = NextPowerOfTwo(UInt32(std::max(0, largestSize)) * 4u);
    m_PackCellSize = std::min(m_TexWidth, std::max(m_PackCellSize, wanted));
}

// Renders one glyph, finds it a free box, writes it to the pixel copy and the texture, and records
// its place. A false result makes the caller clear or grow the texture and start the text again.
bool Font::AddCharacterToTexture(unsigned code, int size, unsigned style)
{
    // The pixel copy must match the packing size (a grown size takes effect at the next generation).
    if (m_TexturePixels.size() != std::size_t(m_TexWidth) * m_TexHeight || m_PackCellSize == 0)
        return false;
    UInt32 width = 0, height = 0, pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    const UInt8* pixels = RenderGlyph(width, height, pitch, vert, advance, code, size, style | m_DefaultStyle);
    // A glyph that reports a size but gives no pixels is recorded as an empty box without advance.
    // One with no area, such as a space, keeps its advance.
    if (pixels == nullptr && width * height != 0)
    {
        width = height = 0;
        advance = 0.0f;
    }

    // Glyphs wider than high are stored rotated, so that cells fill with tall boxes.
    std::vector<UInt8> copy;
    bool flipped = false;
    if (pixels != nullptr && height < width)
    {
        copy.resize(std::size_t(width) * height);
        for (UInt32 y = 0; y < height; ++y)
        {
            // Source column x becomes row width - 1 - x, and source row y becomes column height -
            // 1 - y. For a 3x2 glyph, pixel (0, 0) lands at index 5 and pixel (2, 0) at index 1.
            for (UInt32 x = 0; x < width; ++x)
                copy[std::size_t(height) * (width - x) - 1 - y] = pixels[std::size_t(y) * pitch + x];
        }
        std::swap(width, height);
        pitch = width;
        flipped = true;
        pixels = copy.data();
    }
    else if (pixels != nullptr && pitch > width)
    {
        // Rows are packed tightly here because the copy and the upload below take pitch as the
        // number of bytes to write per row.
        copy.resize(std::size_t(width) * height);
        for (UInt32 y = 0; y < height; ++y)
            std::memcpy(&copy[std::size_t(y) * width], pixels + std::size_t(y) * pitch, width);
        pitch = width;
        pixels = copy.data();
    }

    // Spacing and padding come from the asset: negative values count as none, and more than the
    // largest texture fits nothing anyway (the box test below refuses it).
    const int pad = std::clamp(int(m_CharacterPadding), 0, kLargestFontTexture);
    const int spacing = std::clamp(int(m_CharacterSpacing), 0, kLargestFontTexture);
    // The quad grows by the padding on every side: the edge at y moves up by pad, and the edge at
    // y + height moves down by pad.
    vert.x -= float(pad);
    vert.y += float(pad);
    vert.width += float(2 * pad);
    vert.height -= float(2 * pad);

    // Width 10 with spacing 1 and padding 2 needs a box 15 wide. The padding is part of the drawn
    // quad, the spacing only keeps neighbours apart.
    const std::int64_t boxWidth = std::int64_t(width) + spacing + 2 * std::int64_t(pad);
    const std::int64_t boxHeight = std::int64_t(height) + spacing + 2 * std::int64_t(pad);
    if (boxWidth > std::int64_t(m_PackCellSize) || boxHeight > std::int64_t(m_PackCellSize))
        return false;
    const int w = int(boxWidth);
    const int h = int(boxHeight);

    // The search runs from the cursor to the end, then once more from the first candidate, then
    // moves to the next cell. An empty cell takes every box that passed the size test, so the loop
    // ends.
    for (;;)
    {
        std::set<PackPosition>::iterator found = m_PackPositions.end();
        for (std::set<PackPosition>::iterator it = m_PackPositionCursor; it != m_PackPositions.end(); ++it)
        {
            if (IsRectFree(it->x, it->y, w, h))
            {
                found = it;
                break;
            }
        }
        if (found == m_PackPositions.end())
        {
            if (m_PackPositionCursor != m_PackPositions.begin())
            {
                m_PackPositionCursor = m_PackPositions.begin();
                continue;
            }
            // A 512x256 texture with cells of 128 has 2 * 4 = 8 cells, so index 7 is the last one.
            const std::int64_t cells = std::int64_t(m_TexHeight / m_PackCellSize) * std::int64_t(m_TexWidth / m_PackCellSize);
            if (std::int64_t(m_PackCellIndex) + 1 >= cells)
                return false;
            ++m_PackCellIndex;
            // The positions of the cell just left are dropped, so its remaining gaps stay unused
            // until the next generation.
            ResetPacking();
            continue;
        }

        int x = found->x;
        int y = found->y;
        // The box slides left and then up to close gaps. Sliding stops at coordinate 1, so only a
        // candidate already at 0 is placed on the edge.
        while (x - 1 >= 1 && IsRectFree(x - 1, y, w, h))
            --x;
        while (y - 1 >= 1 && IsRectFree(x, y - 1, w, h))
            --y;

        m_PackedRects.push_back(PackRect{x, y, w, h});
        // The cursor must step past the found position before the erase, which invalidates that
        // iterator. The inserts leave the cursor valid. The new candidates are the corners right
        // of and below the box.
        m_PackPositionCursor = std::next(found);
        m_PackPositions.erase(found);
        m_PackPositions.insert(PackPosition{x + w, y});
        m_PackPositions.insert(PackPosition{x, y + h});

        // Cells are numbered along rows of the texture. With cells of 128 in a width of 512, index
        // 5 starts at 640, which gives x = 128 and y = 128.
        const UInt32 cellStart = m_PackCellSize * UInt32(m_PackCellIndex);
        const int tx = x + int(cellStart % m_TexWidth);
        const int ty = y + int(m_PackCellSize * (cellStart / m_TexWidth));
        if (std::int64_t(tx) + w > std::int64_t(m_TexWidth) || std::int64_t(ty) + h > std::int64_t(m_TexHeight))
            return false;

        if (pixels != nullptr && width * height != 0)
        {
            for (UInt32 row = 0; row < height; ++row)
            {
                UInt8* target = &m_TexturePixels[std::size_t(ty + pad + int(row)) * m_TexWidth + std::size_t(tx + pad)];
                std::memcpy(target, pixels + std::size_t(row) * pitch, pitch);
            }
            if (Object* texture = m_Texture.GetObject())
                Texture2DUploadAlpha8Region(*texture, pixels, int(pitch), tx + pad, ty + pad, int(pitch), int(height));
        }

        // The rectangle starts at the far edge in y and has a negative height. With ty 0, height
        // 10, padding 1 and a texture height of 256 it starts at 12/256 and spans -12/256.
        const Rectf uv(float(tx) / float(m_TexWidth), float(ty + int(height) + 2 * pad) / float(m_TexHeight),
            float(int(width) + 2 * pad) / float(m_TexWidth), -float(int(height) + 2 * pad) / float(m_TexHeight));
        // The style is recorded as requested, without m_DefaultStyle, because
        // HasCharacterInTexture is asked with the requested style too.
        AddCharacterInfo(uv, vert, advance, int(code), flipped, size, style);
        return true;
    }
}

// Must run before GenerateDynamicTexture, which clears the character list read here. Entries of
// the text itself get size and style -1, meaning that the tags decide; appended ones carry their
// own. Three characters plus two used ones give length 5 and sizes -1, -1, -1, then the two real
// sizes.
std::vector<UInt16> Font::AppendCharactersUsedThisFrame(const UInt16* text, int& length, std::vector<int>& sizes,
    std::vector<int>& styles) const
{
    const int frame = GetPlayerFrameCounter();
    std::vector<UInt16> result(text, text + length);
    sizes.assign(std::size_t(length), -1);
    styles.assign(std::size_t(length), -1);
    for (const CharacterInfo& info : m_CharacterRects)
    {
        if (info.lastUsedFrame != frame)
            continue;
        result.push_back(UInt16(info.index));
        sizes.push_back(info.size);
        styles.push_back(info.style);
    }
    length = int(result.size());
    return result;
}

bool Font::CacheFontForText(const UInt16* text, int length, int size, unsigned style,
    const std::vector<FormatChange>& changes)
{
    if (!IsDynamic())
        return true;
    if (m_TexturePixels.empty() || m_Texture.GetObject() == nullptr)
    {
        if (!GenerateDynamicTexture())
            return false;
    }

    bool warned = false;
    size = ClampRequestedSize(size, m_FontSize, warned);

    std::vector<UInt16> extraText;
    std::vector<int> extraSizes, extraStyles;
    bool rebuilt = false;
    int largest = 0;
    bool added = false;
    const UInt16* current = text;
    int currentLength = length;

    // Each generation empties the texture, so every failure restarts the text from its beginning.
    // The first failure adds the characters used this frame, later ones grow the texture, until
    // everything fits or the generation fails at the limit.
    for (bool again = true; again;)
    {
        again = false;
        TextFormatStack stack(int(style), ColorRGBA(255, 255, 255, 255), size);
        std::size_t next = 0;
        for (int d = 0; d < currentLength; ++d)
        {
            // Jumps over the tags and applies them to the stack. In "<b>A" the change at 0 has
            // length 3, so d moves to the A. The inner loop handles adjacent tags and changes of
            // length 0; the jump can pass the end, hence the test after it.
            while (next < changes.size() && d >= changes[next].position)
            {
                d += changes[next].length;
                stack.Apply(changes[next]);
                ++next;
            }
            if (d >= currentLength)
                break;

            int charSize = ClampRequestedSize(stack.Top().size, m_FontSize, warned);
            unsigned charStyle = unsigned(stack.Top().style);
            if (rebuilt && extraSizes[std::size_t(d)] != -1)
            {
                charSize = extraSizes[std::size_t(d)];
                charStyle = unsigned(extraStyles[std::size_t(d)]);
            }
            if (charSize == 0)
                charSize = m_FontSize;
            largest = std::max(largest, charSize);

            const unsigned code = current[d];
            if (!IsPrintableCharacter(code) || HasCharacterInTexture(code, charSize, charStyle))
                continue;
            if (AddCharacterToTexture(code, charSize, charStyle))
            {
                added = true;
                continue;
            }
            if (rebuilt)
                GrowTexture(largest);
            else
            {
                // The used characters go after the text, so the positions in changes still hold.
                // The variable current points into extraText, which is filled once and outlives
                // the loop.
                int newLength = currentLength;
                extraText = AppendCharactersUsedThisFrame(current, newLength, extraSizes, extraStyles);
                current = extraText.data();
                currentLength = newLength;
                rebuilt = true;
            }
            if (!GenerateDynamicTexture())
                return false;
            again = true;
            break;
        }
    }

    // Glyphs were uploaded one by one; the pixel copy is applied once for the whole text.
    if (added)
    {
        if (Object* texture = m_Texture.GetObject())
            Texture2DApplyPixelCopy(*texture);
    }

    if (rebuilt)
    {
        // Glyphs have moved, so text is refreshed before the callback runs. The refresh may come
        // back into this function, and the count keeps such inner rebuilds from calling back. It
        // is lowered before the callback, so that a rebuild started there counts as outermost
        // again.
        ++gRebuildNesting;
        TextMeshGeneratorFlush();
        RefreshAllTextMeshes();
        const bool outermost = gRebuildNesting == 1;
        --gRebuildNesting;
        if (outermost)
            if (auto rebuildCallback = FONT_UPPER_SERVICE(invokeTextureRebuildCallback))
                rebuildCallback(*this);
    }
    return true;
}
