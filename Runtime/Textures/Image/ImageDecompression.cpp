/*
 * Expands ETC2 and PVRTC data to RGBA bytes behind one entry point that checks format, pointers
 * and sizes before a decoder runs. ETC2 blocks are independent: each is read as a big-endian word,
 * a mode is picked from its bits, colours go into a local Block, alpha is laid over them, and the
 * part inside the image is copied out. PVRTC words are not: each output cell mixes the colours of
 * four neighbouring words, located through Twiddle, and chooses between two such mixes with
 * weights unpacked from the same words.
 */
#include "Runtime/Textures/Image/ImageDecompression.h"

#include "Runtime/Textures/Image/TextureFormat.h"

#include <algorithm>
#include <cstring>

namespace
{
// Modifiers can push a channel well outside a byte: 250 + 183 = 433 would wrap to 177 in a plain
// cast, where this gives 255.
inline std::uint8_t Clamp255(int v)
{
    return std::uint8_t(std::clamp(v, 0, 255));
}

// v - 1 flips the lowest set bit and all bits below it, so the AND is zero when a single bit was
// set: 8 & 7 is 0, 12 & 11 is 8. The v > 0 test rejects zero, which would otherwise pass, and
// negative sizes; 1 is accepted.
inline bool IsPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

// Puts p[0] in the top byte whatever the host's byte order, so the bit positions used below count
// down from 63 at the start of a block.
std::uint64_t ReadBigEndian64(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Both ends are included: Bits(v, 39, 37) is a 3-bit value from 0 to 7. The span must not exceed
// 32 bits, or the result is cut off.
inline std::uint32_t Bits(std::uint64_t v, int high, int low)
{
    return std::uint32_t((v >> low) & ((std::uint64_t(1) << (high - low + 1)) - 1));
}

// ------------------------------------------------------------------------------------------------
// ETC2 / EAC

const int kEtcModifiers[8][4] = {
    { 2, 8, -2, -8 }, { 5, 17, -5, -17 }, { 9, 29, -9, -29 }, { 13, 42, -13, -42 },
    { 18, 60, -18, -60 }, { 24, 80, -24, -80 }, { 33, 106, -33, -106 }, { 47, 183, -47, -183 },
};

// Colour offsets for T and H modes, picked by a 3-bit index. T mode reads all three bits from the
// block; H mode derives the lowest one from the order of its two colours.
const int kEtcDistances[8] = { 3, 6, 11, 16, 23, 32, 41, 64 };

// Four bits of the alpha block choose the row and a pixel's 3-bit index the column. Columns 0-3
// lower the base alpha; columns 4-7 raise it or leave it unchanged.
const int kEacModifiers[16][8] = {
    { -3, -6, -9, -15, 2, 5, 8, 14 }, { -3, -7, -10, -13, 2, 6, 9, 12 }, { -2, -5, -8, -13, 1, 4, 7, 12 },
    { -2, -4, -6, -13, 1, 3, 5, 12 }, { -3, -6, -8, -12, 2, 5, 7, 11 }, { -3, -7, -9, -11, 2, 6, 8, 10 },
    { -4, -7, -8, -11, 3, 6, 7, 10 }, { -3, -5, -8, -11, 2, 4, 7, 10 }, { -2, -6, -8, -10, 1, 5, 7, 9 },
    { -2, -5, -8, -10, 1, 4, 7, 9 }, { -2, -4, -8, -10, 1, 3, 7, 9 }, { -2, -5, -7, -10, 1, 4, 6, 9 },
    { -3, -4, -7, -10, 2, 3, 6, 9 }, { -1, -2, -3, -10, 0, 1, 2, 9 }, { -4, -6, -8, -9, 3, 5, 7, 8 },
    { -3, -5, -7, -9, 2, 4, 6, 8 },
};

// The Extend functions repeat a value's top bits in the vacated low bits so the full byte range is
// reached: 5-bit 16 becomes 128 | 4 = 132 and 31 becomes 255, where a bare shift would stop at
// 248. The input must already fit its bit width.
inline int Extend4(int v) { return (v << 4) | v; }
inline int Extend5(int v) { return (v << 3) | (v >> 2); }
inline int Extend6(int v) { return (v << 2) | (v >> 4); }
inline int Extend7(int v) { return (v << 1) | (v >> 6); }

// A decoded 4x4 block, pixel (x, y) at [y][x], RGBA.
struct Block
{
    std::uint8_t rgba[4][4][4];
};

// Pixels are numbered down the columns, so (1, 2) is number 6. The two bits of its index lie in
// separate planes: the high bit at 16 + 6 = 22, the low bit at 6.
inline int PixelIndex(std::uint64_t v, int x, int y)
{
    const int i = x * 4 + y;
    return int(((v >> (16 + i)) & 1) << 1 | ((v >> i) & 1));
}

// Colours may arrive out of range and are clamped here, so callers can add offsets freely. Alpha
// is stored unclamped and must already fit a byte.
void SetPixel(Block& b, int x, int y, int r, int g, int bl, int a)
{
    std::uint8_t* p = b.rgba[y][x];
    p[0] = Clamp255(r);
    p[1] = Clamp255(g);
    p[2] = Clamp255(bl);
    p[3] = std::uint8_t(a);
}

// T and H modes: each pixel takes one of four paint colours; without the opaque flag index 2 is
// transparent black.
void PaintBlock(std::uint64_t v, const int (&paint)[4][3], bool opaque, Block& block)
{
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int i = PixelIndex(v, x, y);
            if (!opaque && i == 2)
                SetPixel(block, x, y, 0, 0, 0, 0);
            else
                SetPixel(block, x, y, paint[i][0], paint[i][1], paint[i][2], 255);
        }
}

// Colour block; `punchThrough` selects the RGBA1 rules (the differential bit is the opaque flag).
void DecodeEtc2Color(std::uint64_t v, bool punchThrough, Block& block)
{
    const bool diff = ((v >> 33) & 1) != 0;
    const bool flip = ((v >> 32) & 1) != 0;
    const bool opaque = !punchThrough || diff;

    // Punch-through blocks have no individual mode, because bit 33 is taken by the opaque flag;
    // they continue to the differential reading even when it is clear.
    if (!punchThrough && !diff)
    {
        // Individual mode: two 4-bit colours.
        const int base[2][3] = {
            { Extend4(Bits(v, 63, 60)), Extend4(Bits(v, 55, 52)), Extend4(Bits(v, 47, 44)) },
            { Extend4(Bits(v, 59, 56)), Extend4(Bits(v, 51, 48)), Extend4(Bits(v, 43, 40)) },
        };
        const int table[2] = { int(Bits(v, 39, 37)), int(Bits(v, 36, 34)) };
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                // With flip the halves are the top and bottom two rows, otherwise the left and
                // right two columns. The half selects both the base colour and the modifier row.
                const int s = flip ? (y >= 2) : (x >= 2);
                const int m = kEtcModifiers[table[s]][PixelIndex(v, x, y)];
                SetPixel(block, x, y, base[s][0] + m, base[s][1] + m, base[s][2] + m, 255);
            }
        return;
    }

    const int r = int(Bits(v, 63, 59)), g = int(Bits(v, 55, 51)), b = int(Bits(v, 47, 43));
    // The 3-bit delta is two's complement: 3 stays 3, while 5 becomes 5 - 8 = -3.
    auto delta = [](std::uint32_t d) { return int(d) - ((d & 4) ? 8 : 0); };
    const int r2 = r + delta(Bits(v, 58, 56)), g2 = g + delta(Bits(v, 50, 48)), b2 = b + delta(Bits(v, 42, 40));

    // A second colour outside 0-31 is not usable as a colour, so the overflow signals another
    // mode: r = 2 with delta -3 gives -1 and selects T mode. Red has to be tested before green and
    // blue, since the bits of a T block may put those out of range too.
    if (r2 < 0 || r2 > 31)
    {
        // T mode.
        const int c1[3] = { Extend4(int(Bits(v, 60, 59) << 2 | Bits(v, 57, 56))), Extend4(Bits(v, 55, 52)), Extend4(Bits(v, 51, 48)) };
        const int c2[3] = { Extend4(Bits(v, 47, 44)), Extend4(Bits(v, 43, 40)), Extend4(Bits(v, 39, 36)) };
        // Bit 33 is skipped because it is the differential or opaque flag. Bits 35-34 equal to 2
        // and bit 32 set give index 5, a distance of 32.
        const int d = kEtcDistances[Bits(v, 35, 34) << 1 | Bits(v, 32, 32)];
        // The first colour is used as it is; the second supplies a lighter, a plain and a darker
        // shade.
        const int paint[4][3] = {
            { c1[0], c1[1], c1[2] },
            { c2[0] + d, c2[1] + d, c2[2] + d },
            { c2[0], c2[1], c2[2] },
            { c2[0] - d, c2[1] - d, c2[2] - d },
        };
        PaintBlock(v, paint, opaque, block);
        return;
    }
    if (g2 < 0 || g2 > 31)
    {
        // H mode.
        const int r1 = int(Bits(v, 62, 59)), g1 = int(Bits(v, 58, 56) << 1 | Bits(v, 52, 52));
        const int b1 = int(Bits(v, 51, 51) << 3 | Bits(v, 49, 47));
        const int rr2 = int(Bits(v, 46, 43)), gg2 = int(Bits(v, 42, 39)), bb2 = int(Bits(v, 38, 35));
        // Comparing the colours as packed 12-bit numbers yields an index bit that takes no space
        // in the block. With bits 34 and 32 set, the distance is 64 if the first colour is at
        // least the second, otherwise 41.
        const int order = ((r1 << 8) | (g1 << 4) | b1) >= ((rr2 << 8) | (gg2 << 4) | bb2) ? 1 : 0;
        const int d = kEtcDistances[Bits(v, 34, 34) << 2 | Bits(v, 32, 32) << 1 | std::uint32_t(order)];
        const int c1[3] = { Extend4(r1), Extend4(g1), Extend4(b1) };
        const int c2[3] = { Extend4(rr2), Extend4(gg2), Extend4(bb2) };
        const int paint[4][3] = {
            { c1[0] + d, c1[1] + d, c1[2] + d },
            { c1[0] - d, c1[1] - d, c1[2] - d },
            { c2[0] + d, c2[1] + d, c2[2] + d },
            { c2[0] - d, c2[1] - d, c2[2] - d },
        };
        PaintBlock(v, paint, opaque, block);
        return;
    }
    if (b2 < 0 || b2 > 31)
    {
        // Planar mode (always opaque).
        const int ro = Extend6(Bits(v, 62, 57));
        const int go = Extend7(int(Bits(v, 56, 56) << 6 | Bits(v, 54, 49)));
        const int bo = Extend6(int(Bits(v, 48, 48) << 5 | Bits(v, 44, 43) << 3 | Bits(v, 41, 39)));
        const int rh = Extend6(int(Bits(v, 38, 34) << 1 | Bits(v, 32, 32)));
        const int gh = Extend7(Bits(v, 31, 25));
        const int bh = Extend6(Bits(v, 24, 19));
        const int rv = Extend6(Bits(v, 18, 13));
        const int gv = Extend7(Bits(v, 12, 6));
        const int bv = Extend6(Bits(v, 5, 0));
        // The three colours belong to the origin, to x = 4 and to y = 4, and the + 2 rounds the
        // division by 4. With ro = 100, rh = 140 and rv = 100, pixel (3, 0) gets (120 + 400 + 2)
        // >> 2 = 130. Far corners can overshoot a byte, which SetPixel clamps.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                SetPixel(block, x, y, (x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2,
                    (x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2, (x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2, 255);
        return;
    }

    // Differential mode.
    const int base[2][3] = { { Extend5(r), Extend5(g), Extend5(b) }, { Extend5(r2), Extend5(g2), Extend5(b2) } };
    const int table[2] = { int(Bits(v, 39, 37)), int(Bits(v, 36, 34)) };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int s = flip ? (y >= 2) : (x >= 2);
            const int i = PixelIndex(v, x, y);
            if (!opaque && i == 2)
            {
                SetPixel(block, x, y, 0, 0, 0, 0);
                continue;
            }
            // Without the opaque flag the small modifiers (indices 0 and 2) are zero.
            const int m = (!opaque && (i & 1) == 0) ? 0 : kEtcModifiers[table[s]][i];
            SetPixel(block, x, y, base[s][0] + m, base[s][1] + m, base[s][2] + m, 255);
        }
}

// Overwrites only the alpha of a block whose colours are already decoded. Base 200, multiplier 5
// and modifier 14 give 270, clamped to 255; multiplier 0 gives all sixteen pixels the base value.
void DecodeEacAlpha(std::uint64_t v, Block& block)
{
    const int base = int(Bits(v, 63, 56));
    const int multiplier = int(Bits(v, 55, 52));
    const int* modifiers = kEacModifiers[Bits(v, 51, 48)];
    for (int i = 0; i < 16; ++i)
    {
        // Indices run down from bit 47 in column order: i = 6 reads bits 29-27 and belongs to x =
        // 1, y = 2.
        const int index = int((v >> (45 - 3 * i)) & 7);
        block.rgba[i % 4][i / 4][3] = Clamp255(base + multiplier * modifiers[index]);
    }
}

void DecompressEtc2(int format, const std::uint8_t* source, int width, int height, std::uint8_t* destination)
{
    // A partly covered edge block is still stored whole, so the count rounds up: width 10 takes 3
    // blocks, and the last one contributes 2 columns.
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    const int blockBytes = format == kTexFormatETC2_RGBA8 ? 16 : 8;
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            const std::uint8_t* data = source + (std::size_t(by) * blocksX + bx) * blockBytes;
            Block block;
            if (format == kTexFormatETC2_RGBA8)
            {
                // Colour has to come first although it is stored second, because it sets every
                // alpha to 255 and would erase the decoded values.
                DecodeEtc2Color(ReadBigEndian64(data + 8), false, block);
                DecodeEacAlpha(ReadBigEndian64(data), block);
            }
            else
                DecodeEtc2Color(ReadBigEndian64(data), format == kTexFormatETC2_RGBA1, block);
            const int w = std::min(4, width - bx * 4), h = std::min(4, height - by * 4);
            for (int y = 0; y < h; ++y)
                std::memcpy(destination + ((std::size_t(by) * 4 + y) * width + std::size_t(bx) * 4) * 4, block.rgba[y],
                    std::size_t(w) * 4);
        }
}

// ------------------------------------------------------------------------------------------------
// PVRTC

struct Colour
{
    int r, g, b, a; // 5-bit colour, 4-bit alpha
};

// Uses the upper 16 bits. A set top bit means opaque with 5 bits per channel; otherwise there are
// 3 bits of alpha and 4 per channel, whose top bit is repeated to make 5. The largest translucent
// alpha is 7 << 1 = 14, just short of opaque.
Colour ColourB(std::uint32_t colourWord)
{
    const std::uint32_t c = colourWord >> 16;
    if (c & 0x8000)
        return { int((c >> 10) & 0x1F), int((c >> 5) & 0x1F), int(c & 0x1F), 0xF };
    return { int(((c >> 7) & 0x1E) | ((c >> 11) & 1)), int(((c >> 3) & 0x1E) | ((c >> 7) & 1)),
        int(((c << 1) & 0x1E) | ((c >> 3) & 1)), int((c >> 11) & 0xE) };
}

// Bit 0 of the lower half holds the modulation mode, so blue has one bit less than in ColourB.
// Translucent blue 101 is widened to 10110 by repeating its top two bits.
Colour ColourA(std::uint32_t colourWord)
{
    const std::uint32_t c = colourWord & 0xFFFF;
    if (c & 0x8000)
        return { int((c >> 10) & 0x1F), int((c >> 5) & 0x1F), int((c & 0x1E) | ((c >> 4) & 1)), 0xF };
    return { int(((c >> 7) & 0x1E) | ((c >> 11) & 1)), int(((c >> 3) & 0x1E) | ((c >> 7) & 1)),
        int(((c << 1) & 0x1C) | ((c >> 2) & 3)), int((c >> 11) & 0xE) };
}

// Maps a word position to its index in the source by interleaving the bits of y (even places) and
// x (odd places) up to the shorter side, then appending the longer side's remaining bits. In a 4 x
// 2 grid, (3, 1) interleaves to 3 and adds (3 >> 1) << 2 = 4, giving 7. Both sizes must be powers
// of two.
std::uint32_t Twiddle(std::uint32_t sizeX, std::uint32_t sizeY, std::uint32_t x, std::uint32_t y)
{
    std::uint32_t minDimension = sizeX, rest = y;
    if (sizeY < sizeX)
    {
        minDimension = sizeY;
        rest = x;
    }
    std::uint32_t result = 0, src = 1, dst = 1;
    int shift = 0;
    while (src < minDimension)
    {
        if (y & src)
            result |= dst;
        if (x & src)
            result |= dst << 1;
        src <<= 1;
        dst <<= 2;
        ++shift;
    }
    return result | ((rest >> shift) << (2 * shift));
}

// Modulation values and modes of a 2 x 2 neighbourhood of blocks, [x][y] over 16 x 8 pixels.
struct Modulation
{
    int values[16][8];
    int modes[16][8];
};

// Fills one word's quarter of the neighbourhood. At 2 bits per pixel it stores codes 0-3, at 4
// bits finished weights, so ModulationAt must be given the same twoBit value.
void UnpackModulation(std::uint32_t modulationWord, std::uint32_t colourWord, int offsetX, int offsetY, bool twoBit,
    Modulation& m)
{
    std::uint32_t bits = modulationWord;
    int mode = int(colourWord & 1);
    if (twoBit)
    {
        if (mode)
        {
            // Two low bits of pixel codes double as mode switches: bit 0 selects averaging along
            // one axis, and bit 20 then says vertical (3) or horizontal (2). Bit 20 must be read
            // before it is replaced by its upper neighbour, which leaves that pixel with code 0 or
            // 3.
            if (bits & 1)
            {
                mode = (bits & (1u << 20)) ? 3 : 2;
                if (bits & (1u << 21))
                    bits |= 1u << 20;
                else
                    bits &= ~(1u << 20);
            }
            if (bits & 2)
                bits |= 1;
            else
                bits &= ~1u;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 8; ++x)
                {
                    m.modes[x + offsetX][y + offsetY] = mode;
                    // Only pixels with even x + y have a stored code. The others keep stale
                    // values, which ModulationAt avoids by averaging their even neighbours.
                    if (((x ^ y) & 1) == 0)
                    {
                        m.values[x + offsetX][y + offsetY] = int(bits & 3);
                        bits >>= 2;
                    }
                }
        }
        else
        {
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 8; ++x)
                {
                    m.modes[x + offsetX][y + offsetY] = 0;
                    // With one bit per pixel only the codes for weights 0 and 8 occur, so each
                    // pixel takes one end colour unmixed.
                    m.values[x + offsetX][y + offsetY] = (bits & 1) ? 3 : 0;
                    bits >>= 1;
                }
        }
        return;
    }
    static const int kDirect[4] = { 0, 3, 5, 8 };
    static const int kPunchThrough[4] = { 0, 4, 14, 8 }; // 14: weight 4 with alpha cleared
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            m.modes[x + offsetX][y + offsetY] = mode;
            m.values[x + offsetX][y + offsetY] = (mode ? kPunchThrough : kDirect)[bits & 3];
            bits >>= 2;
        }
}

// Averaging reads one pixel to each side, so x and y must stay off the border of the
// neighbourhood. The caller asks only for the middle, x 4-11 and y 2-5 at 2 bits per pixel.
int ModulationAt(const Modulation& m, int x, int y, bool twoBit)
{
    if (!twoBit)
        return m.values[x][y];
    static const int kWeights[4] = { 0, 3, 5, 8 };
    const int mode = m.modes[x][y];
    if (mode == 0 || ((x ^ y) & 1) == 0)
        return kWeights[m.values[x][y]];
    if (mode == 1)
        return (kWeights[m.values[x][y - 1]] + kWeights[m.values[x][y + 1]] + kWeights[m.values[x - 1][y]] +
                   kWeights[m.values[x + 1][y]] + 2) / 4;
    if (mode == 2)
        return (kWeights[m.values[x - 1][y]] + kWeights[m.values[x + 1][y]] + 1) / 2;
    return (kWeights[m.values[x][y - 1]] + kWeights[m.values[x][y + 1]] + 1) / 2;
}

void DecompressPvrtc(const std::uint8_t* source, int width, int height, bool twoBit, std::uint8_t* destination)
{
    const int wordWidth = twoBit ? 8 : 4, wordHeight = 4;
    // Two words per side are the minimum: a 4 x 4 image at 4 bits per pixel is decoded as 8 x 8,
    // and pixels beyond its real size are dropped.
    const int wordsX = std::max(2, width / wordWidth), wordsY = std::max(2, height / wordHeight);
    const int decodedWidth = wordsX * wordWidth, decodedHeight = wordsY * wordHeight;
    auto word = [&](int x, int y, std::uint32_t& modulation, std::uint32_t& colour) {
        const std::uint8_t* p = source + std::size_t(Twiddle(std::uint32_t(wordsX), std::uint32_t(wordsY), std::uint32_t(x), std::uint32_t(y))) * 8;
        modulation = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
        colour = std::uint32_t(p[4]) | std::uint32_t(p[5]) << 8 | std::uint32_t(p[6]) << 16 | std::uint32_t(p[7]) << 24;
    };
    Modulation m;
    for (int wy = 0; wy < wordsY; ++wy)
        for (int wx = 0; wx < wordsX; ++wx)
        {
            // Neighbours wrap around, so the last column and row blend with the first ones.
            const int x1 = (wx + 1) % wordsX, y1 = (wy + 1) % wordsY;
            std::uint32_t mod[4], col[4];
            word(wx, wy, mod[0], col[0]); // P
            word(x1, wy, mod[1], col[1]); // Q
            word(wx, y1, mod[2], col[2]); // R
            word(x1, y1, mod[3], col[3]); // S
            UnpackModulation(mod[0], col[0], 0, 0, twoBit, m);
            UnpackModulation(mod[1], col[1], wordWidth, 0, twoBit, m);
            UnpackModulation(mod[2], col[2], 0, wordHeight, twoBit, m);
            UnpackModulation(mod[3], col[3], wordWidth, wordHeight, twoBit, m);
            const Colour a[4] = { ColourA(col[0]), ColourA(col[1]), ColourA(col[2]), ColourA(col[3]) };
            const Colour b[4] = { ColourB(col[0]), ColourB(col[1]), ColourB(col[2]), ColourB(col[3]) };
            for (int y = 0; y < wordHeight; ++y)
                for (int x = 0; x < wordWidth; ++x)
                {
                    // A cell spans the area between the centres of its four words, hence the
                    // half-word shift. In an 8-pixel row of 4-pixel words, wx = 1 and x = 3 give
                    // 9, which wraps to pixel 1.
                    const int px = (wx * wordWidth + x + wordWidth / 2) % decodedWidth;
                    const int py = (wy * wordHeight + y + wordHeight / 2) % decodedHeight;
                    if (px >= width || py >= height)
                        continue;
                    // Bilinear weights by distance from P. They total 16 for 4-pixel words and 32
                    // for 8-pixel words; x = 1, y = 1 in the former gives 9, 3, 3 and 1.
                    const int wp = (wordWidth - x) * (wordHeight - y), wq = x * (wordHeight - y);
                    const int wr = (wordWidth - x) * y, ws = x * y;
                    auto blend = [&](const Colour* c, int Colour::*channel) {
                        return c[0].*channel * wp + c[1].*channel * wq + c[2].*channel * wr + c[3].*channel * ws;
                    };
                    auto eight = [&](const Colour* c, int out[4]) {
                        const int r = blend(c, &Colour::r), g = blend(c, &Colour::g), bl = blend(c, &Colour::b);
                        const int al = blend(c, &Colour::a);
                        if (twoBit)
                        {
                            // Removes the weight total of 32 and widens to 8 bits in one step,
                            // keeping the fraction: red 31 * 32 = 992 gives 7 + 248 = 255, and
                            // alpha 15 * 32 = 480 gives 15 + 240 = 255.
                            out[0] = (r >> 7) + (r >> 2);
                            out[1] = (g >> 7) + (g >> 2);
                            out[2] = (bl >> 7) + (bl >> 2);
                            out[3] = (al >> 5) + (al >> 1);
                        }
                        else
                        {
                            // The total is 16 here, so each shift is one less: 31 * 16 = 496 again
                            // gives 7 + 248 = 255.
                            out[0] = (r >> 6) + (r >> 1);
                            out[1] = (g >> 6) + (g >> 1);
                            out[2] = (bl >> 6) + (bl >> 1);
                            out[3] = (al >> 4) + al;
                        }
                    };
                    int ca[4], cb[4];
                    eight(a, ca);
                    eight(b, cb);
                    int weight = ModulationAt(m, x + wordWidth / 2, y + wordHeight / 2, twoBit);
                    // Only the table entry 14 reaches 10. It becomes weight 4, an even mix of both
                    // colours, and alpha is cleared after blending because the loop writes all
                    // four channels.
                    const bool punchThrough = weight >= 10;
                    if (punchThrough)
                        weight -= 10;
                    std::uint8_t* p = destination + (std::size_t(py) * width + px) * 4;
                    for (int c = 0; c < 4; ++c)
                        p[c] = Clamp255((ca[c] * (8 - weight) + cb[c] * weight) / 8);
                    if (punchThrough)
                        p[3] = 0;
                }
        }
}
} // namespace

bool CanDecompressTextureFormat(int format)
{
    return (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4) ||
        (format >= kTexFormatETC2_RGB4 && format <= kTexFormatETC2_RGBA8);
}

bool DecompressCompressedImage(int format, int width, int height, const std::uint8_t* source, int paddedWidth,
    int paddedHeight, std::uint8_t* destination)
{
    if (!CanDecompressTextureFormat(format) || source == nullptr || destination == nullptr)
        return false;
    // The check above leaves two format families, so one comparison separates them. ETC2 uses the
    // padded size and PVRTC the plain one.
    if (format >= kTexFormatETC2_RGB4)
    {
        if (paddedWidth <= 0 || paddedHeight <= 0)
            return false;
        DecompressEtc2(format, source, paddedWidth, paddedHeight, destination);
        return true;
    }
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))
        return false;
    DecompressPvrtc(source, width, height, format <= kTexFormatPVRTC_RGBA2, destination);
    return true;
}
