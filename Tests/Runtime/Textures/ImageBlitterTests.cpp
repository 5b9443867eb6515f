// The pixel blitter as a table of conversions, plus the paths that scale and the row routines
// that handle two 16-bit pixels at a time.

#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Runs small pixel blits and compares the resulting bytes with values worked out by hand or with a
// second way of doing the same blit. Most tests go through this helper, which wraps the source
// bytes and a prefilled destination in image views, calls BlitFrom with a scaling mode and returns
// the destination. Tests of layouts built from masks, or of exact alignment, call BlitPixels on
// surfaces they describe themselves. Bytes that still hold the fill value afterwards were not
// written, which is how refused and clipped blits are recognised.
std::vector<std::uint8_t> Blit(int dstFormat, int dstW, int dstH, int srcFormat, int srcW, int srcH,
    const std::vector<std::uint8_t>& src, int mode, std::uint8_t fill = 0xCD)
{
    // Rows have the size GetRowSize gives, the same value the view gets as its stride. A caller's
    // source vector must follow the same rule for its own format.
    std::vector<std::uint8_t> dst(std::size_t(GetRowSize(dstW, dstFormat)) * dstH, fill);
    ImageView d(dstW, dstH, GetRowSize(dstW, dstFormat), dstFormat, dst.data());
    // The view takes a non-const pointer even for a source, hence the cast.
    ImageView s(srcW, srcH, GetRowSize(srcW, srcFormat), srcFormat, const_cast<std::uint8_t*>(src.data()));
    d.BlitFrom(s, mode);
    return dst;
}

// Stores each word low byte first, as a little-endian machine holds 16-bit pixels in memory:
// 0xF800 becomes 00, F8.
std::vector<std::uint8_t> Word16(std::initializer_list<std::uint16_t> words)
{
    std::vector<std::uint8_t> out;
    for (std::uint16_t w : words)
    {
        out.push_back(std::uint8_t(w));
        out.push_back(std::uint8_t(w >> 8));
    }
    return out;
}
} // namespace

TEST(ImageBlitter, ConversionTable)
{
    struct Case
    {
        const char* what;
        // Destination first, the reverse of the order in the descriptions.
        int dst, src;
        std::vector<std::uint8_t> in, out;
    };
    // Colour channels change depth by shifting: 0xFFFF in RGB565 gives 31 << 3 = 248 and 63 << 2 =
    // 252, not 255. Going down, FF, 80, 08 becomes 31, 32 and 1, which pack to 0xFC01. Alpha is
    // widened by repeating its bits, so the 4-bit B of 0xBB42 becomes BB while red B becomes B0. A
    // source without alpha gives full alpha.
    const Case cases[] = {
        { "RGB24 to RGBA32 fills alpha", kTexFormatRGBA32, kTexFormatRGB24, { 10, 20, 30 }, { 10, 20, 30, 255 } },
        { "RGBA32 to RGB24 drops alpha", kTexFormatRGB24, kTexFormatRGBA32, { 10, 20, 30, 40 }, { 10, 20, 30 } },
        // Code 8 keeps its bytes in the order of code 3 (red, green, blue), despite its name.
        { "BGR24 to RGBA32 as RGB24", kTexFormatRGBA32, kTexFormatBGR24, { 10, 20, 30 }, { 10, 20, 30, 255 } },
        { "RGBA32 to BGR24 as RGB24", kTexFormatBGR24, kTexFormatRGBA32, { 10, 20, 30, 40 }, { 10, 20, 30 } },
        { "RGB565 maxima", kTexFormatRGB24, kTexFormatRGB565, Word16({ 0xFFFF }), { 248, 252, 248 } },
        { "Alpha8 to RGBA32", kTexFormatRGBA32, kTexFormatAlpha8, { 77 }, { 0, 0, 0, 77 } },
        { "RGBA32 to Alpha8 keeps alpha", kTexFormatAlpha8, kTexFormatRGBA32, { 1, 2, 3, 99 }, { 99 } },
        { "ARGB4444 to BGRA32 replicates alpha", kTexFormatBGRA32, kTexFormatARGB4444, Word16({ 0xBB42 }),
            { 0x20, 0x40, 0xB0, 0xBB } },
        { "ARGB32 to BGRA32 moves bytes", kTexFormatBGRA32, kTexFormatARGB32, { 9, 1, 2, 3 }, { 3, 2, 1, 9 } },
        { "ARGB32 to RGBA32", kTexFormatRGBA32, kTexFormatARGB32, { 9, 1, 2, 3 }, { 1, 2, 3, 9 } },
        { "ARGB4444 to RGBA4444 rotates", kTexFormatRGBA4444, kTexFormatARGB4444, Word16({ 0x1234 }), Word16({ 0x2341 }) },
        { "RGB565 to ARGB4444 (specialised, alpha filled)", kTexFormatARGB4444, kTexFormatRGB565, Word16({ 0xF800 }),
            Word16({ 0xFF00 }) },
        { "RGBA32 to RGB565", kTexFormatRGB565, kTexFormatRGBA32, { 0xFF, 0x80, 0x08, 0 }, Word16({ 0xFC01 }) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Blit(c.dst, 1, 1, c.src, 1, 1, c.in, kBlitNoScaling), c.out) << c.what;
}

TEST(ImageBlitter, AlphaReplicatingPairs)
{
    const PixelFormatDescriptor argb1555 = MakeMaskDescriptor(16, 0x7C00, 0x03E0, 0x001F, 0x8000, PixelFormatDescriptor::kIntegerLayout);
    const PixelFormatDescriptor argb4444 = GetPixelFormatDescriptor(kTexFormatARGB4444);
    const PixelFormatDescriptor argb8888 = GetPixelFormatDescriptor(kTexFormatBGRA32);
    // The first pixel has its alpha bit and full red, the second has no alpha and full blue, so
    // both values of the one-bit alpha are covered.
    std::uint16_t src[2] = { 0x8000 | (31 << 10), 0x001F };
    {
        std::uint16_t dst[2] = {};
        BlitPixels(BlitSurface{ 2, 1, 4, argb4444, reinterpret_cast<std::uint8_t*>(dst) },
            BlitSurface{ 2, 1, 4, argb1555, reinterpret_cast<std::uint8_t*>(src) }, 0);
        // One alpha bit fills all four bits, where a plain shift would give 8. Red 31 loses its
        // lowest bit and becomes 15.
        EXPECT_EQ(dst[0], 0xFF00);
        EXPECT_EQ(dst[1], 0x000F);
    }
    {
        std::uint32_t dst[2] = {};
        BlitPixels(BlitSurface{ 2, 1, 8, argb8888, reinterpret_cast<std::uint8_t*>(dst) },
            BlitSurface{ 2, 1, 4, argb1555, reinterpret_cast<std::uint8_t*>(src) }, 0);
        // Alpha is repeated to FF, but red is only shifted, 31 << 3 = F8. Read as a little-endian
        // word, BGRA32 has alpha in the top byte.
        EXPECT_EQ(dst[0], 0xFFF80000u);
        EXPECT_EQ(dst[1], 0x000000F8u);
    }
}

TEST(ImageBlitter, WhiteToLuminanceIs254)
{
    const PixelFormatDescriptor luminance = MakeLuminanceDescriptor(8, 0xFF, 0, PixelFormatDescriptor::kIntegerLayout);
    std::uint8_t white[4] = { 255, 255, 255, 255 }, grey = 0;
    BlitPixels(BlitSurface{ 1, 1, 1, luminance, &grey }, BlitSurface{ 1, 1, 4, GetPixelFormatDescriptor(kTexFormatRGBA32), white }, 0);
    // White ends one step below 255. The check is exact, so a change of the weights or the
    // rounding in the luminance conversion would show here.
    EXPECT_EQ(grey, 254);
}

TEST(ImageBlitter, ModeZeroCopiesTheCommonRectangleOnly)
{
    // Each of the 36 bytes holds its own index, so a wrong pixel or channel can be told from its
    // value.
    std::vector<std::uint8_t> src(3 * 3 * 4);
    for (std::size_t i = 0; i < src.size(); ++i)
        src[i] = std::uint8_t(i);
    const std::vector<std::uint8_t> out = Blit(kTexFormatRGBA32, 2, 4, kTexFormatRGBA32, 3, 3, src, kBlitNoScaling);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 4; ++c)
            {
                // The source is 3 pixels wide and the destination 2, so the two indices use
                // different strides: (1, 2) reads from byte 28 and lands at byte 20. Row 3 has no
                // source row and keeps the fill.
                const std::uint8_t expected = y < 3 ? src[(y * 3 + x) * 4 + c] : 0xCD;
                EXPECT_EQ(out[(y * 2 + x) * 4 + c], expected) << x << "," << y;
            }
    // Equal layouts copy bytes even for floats.
    std::vector<std::uint8_t> floats(32, 7);
    // Two pixels of four floats make 32 bytes. The sizes match too, so the filtered mode has
    // nothing to scale.
    EXPECT_EQ(Blit(kTexFormatARGBFloat, 2, 1, kTexFormatARGBFloat, 2, 1, floats, kBlitFiltered), floats);
}

TEST(ImageBlitter, FilteredHalvingAveragesPairs)
{
    // General routine (RGBA32) and the specialised 8-bit routine (BGRA32) agree.
    const std::vector<std::uint8_t> src = { 10, 20, 30, 40, 20, 40, 60, 80, 100, 0, 0, 0, 200, 0, 0, 0 };
    // The first two pixels average to 15, 30, 45, 60, and red 100 and 200 to 150. Alpha is
    // averaged like the colours and does not weight them.
    EXPECT_EQ(Blit(kTexFormatRGBA32, 2, 1, kTexFormatRGBA32, 4, 1, src, kBlitFiltered),
        (std::vector<std::uint8_t>{ 15, 30, 45, 60, 150, 0, 0, 0 }));
    EXPECT_EQ(Blit(kTexFormatBGRA32, 2, 1, kTexFormatBGRA32, 4, 1, src, kBlitFiltered),
        (std::vector<std::uint8_t>{ 15, 30, 45, 60, 150, 0, 0, 0 }));
    // A 2x2 block averages (with truncation after each pass).
    const std::vector<std::uint8_t> square = { 0, 0, 0, 0, 100, 0, 0, 0, 50, 0, 0, 0, 51, 0, 0, 0 };
    // The rows give 50 and 50.5, cut to 50, and averaging those two gives 50.
    EXPECT_EQ(Blit(kTexFormatRGBA32, 1, 1, kTexFormatRGBA32, 2, 2, square, kBlitFiltered)[0], 50);
    // Width 1 enlarged from width 1 samples x = 0.
    const std::vector<std::uint8_t> column = { 1, 2, 3, 4, 5, 6, 7, 8 };
    EXPECT_EQ(Blit(kTexFormatRGBA32, 1, 3, kTexFormatRGBA32, 1, 2, column, kBlitFiltered)[0], 1);
    // RGB565 keeps 5-bit fractions: red 0 and 31 give 15.
    EXPECT_EQ(Blit(kTexFormatRGB565, 1, 1, kTexFormatRGB565, 2, 1, Word16({ 0x0000, 0xF800 }), kBlitFiltered), Word16({ 15 << 11 }));
}

TEST(ImageBlitter, ScaledConversionSamplesTheNearestPixel)
{
    const std::vector<std::uint8_t> src = { 0, 0, 0, 100, 0, 0, 0, 200, 0, 0 }; // RGB24 pixels (0..), (100..)...
    const std::vector<std::uint8_t> rgb = { 10, 0, 0, 90, 0, 0 };
    // Mode 2 between different layouts: nearest, no 50 in between.
    const std::vector<std::uint8_t> out = Blit(kTexFormatRGBA32, 4, 1, kTexFormatRGB24, 2, 1, rgb, kBlitFiltered);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{ 10, 0, 0, 255, 10, 0, 0, 255, 90, 0, 0, 255, 90, 0, 0, 255 }));
    (void)src;
    // Nearest between equal layouts copies whole pixels.
    const std::vector<std::uint8_t> same = Blit(kTexFormatRGB24, 4, 1, kTexFormatRGB24, 2, 1, rgb, kBlitNearest);
    EXPECT_EQ(same, (std::vector<std::uint8_t>{ 10, 0, 0, 10, 0, 0, 90, 0, 0, 90, 0, 0 }));
}

TEST(ImageBlitter, FloatConversionIsRefused)
{
    gltest::LogMessages log;
    const std::vector<std::uint8_t> floats(16, 0);
    const std::vector<std::uint8_t> out = Blit(kTexFormatRGBA32, 1, 1, kTexFormatARGBFloat, 1, 1, floats, kBlitNoScaling);
    // The refused blit leaves the destination's fill in place. Only conversion is refused: float
    // pixels of equal layout are copied, as tested above.
    EXPECT_EQ(out, (std::vector<std::uint8_t>(4, 0xCD)));
    EXPECT_TRUE(log.Contains("Float blitting is not supported in the standalone player"));
}

TEST(ImageBlitter, TwoPixelsPerWordEqualsOnePixelPath)
{
    // 16-bit conversions on rows at every alignment pair: same 4-byte alignment takes the paired
    // path (with a leading pixel at odd positions), others go one pixel at a time.
    const PixelFormatDescriptor argb1555 = MakeMaskDescriptor(16, 0x7C00, 0x03E0, 0x001F, 0x8000, PixelFormatDescriptor::kIntegerLayout);
    const PixelFormatDescriptor layouts[] = { GetPixelFormatDescriptor(kTexFormatRGB565), argb1555,
        GetPixelFormatDescriptor(kTexFormatARGB4444) };
    // The 4-byte alignment of the arrays makes the offsets 0 and 2 below real alignments, which
    // decide the path taken.
    alignas(4) std::uint8_t source[64], expected[64], actual[64];
    for (int i = 0; i < 64; ++i)
        source[i] = std::uint8_t(i * 37 + 11);
    for (const PixelFormatDescriptor& s : layouts)
        for (const PixelFormatDescriptor& d : layouts)
        {
            // Equal layouts are copied as bytes, so they would not exercise the conversion
            // routines.
            if (s == d)
                continue;
            for (int srcOffset : { 0, 2 })
                for (int dstOffset : { 0, 2 })
                    for (int count : { 1, 2, 7, 10 })
                    {
                        // Both buffers are cleared in full and later compared in full, so a write
                        // before or after the row fails the test too.
                        std::memset(actual, 0, sizeof(actual));
                        std::memset(expected, 0, sizeof(expected));
                        BlitPixels(BlitSurface{ count, 1, count * 2, d, actual + dstOffset },
                            BlitSurface{ count, 1, count * 2, s, source + srcOffset }, 0);
                        // One pixel at a time: single-pixel blits.
                        for (int j = 0; j < count; ++j)
                            BlitPixels(BlitSurface{ 1, 1, 2, d, expected + dstOffset + 2 * j },
                                BlitSurface{ 1, 1, 2, s, source + srcOffset + 2 * j }, 0);
                        EXPECT_EQ(std::memcmp(actual, expected, sizeof(actual)), 0)
                            << std::hex << s.redMask << "->" << d.redMask << " offsets " << srcOffset << "," << dstOffset
                            << " count " << std::dec << count;
                    }
        }
}

TEST(ImageBlitter, EmptyOrPixelLessSurfacesWriteNothing)
{
    const std::vector<std::uint8_t> src = { 1, 2, 3, 4 };
    // Neither source format has a pixel layout the blitter can read: DXT1 stores compressed
    // blocks, and AlphaLum16 is treated the same way. The fill stays.
    EXPECT_EQ(Blit(kTexFormatRGBA32, 1, 1, kTexFormatDXT1, 1, 1, src, kBlitNoScaling), std::vector<std::uint8_t>(4, 0xCD));
    EXPECT_EQ(Blit(kTexFormatRGBA32, 1, 1, kTexFormatAlphaLum16, 1, 1, src, kBlitNoScaling), std::vector<std::uint8_t>(4, 0xCD));
    std::uint8_t dst[4] = { 9, 9, 9, 9 };
    // The destination is zero pixels wide although its row size is 4, so the width, not the
    // stride, must stop the write.
    ImageView(0, 1, 4, kTexFormatRGBA32, dst).BlitFrom(ImageView(1, 1, 4, kTexFormatRGBA32, const_cast<std::uint8_t*>(src.data())));
    EXPECT_EQ(dst[0], 9);
}
