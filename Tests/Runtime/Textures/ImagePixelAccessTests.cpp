// Pixel access: views and their clipping, owned images, mip chains (volume too), edge
// extension, block copies and reading colours.

#include "Runtime/Math/Color.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

TEST(ImagePixelAccess, SubViewClipsWithoutOverflow)
{
    std::vector<std::uint8_t> pixels(8 * 4 * 4);
    const ImageView image(8, 4, 32, kTexFormatRGBA32, pixels.data());
    struct Case
    {
        int x, y, w, h;
        bool hasPixels;
        int width, height, offset;
    };
    const Case cases[] = {
        { 2, 1, 3, 2, true, 3, 2, 32 + 8 },
        { 6, 0, 5, 4, true, 2, 4, 24 },      // clipped at the right edge
        { 9, 0, 2, 2, false, 0, 2, 0 },      // x beyond the width
        { -3, -1, 5, 9, true, 2, 4, 0 },     // the overlap with the image, from the origin
        { 1, 1, INT_MAX, INT_MAX, true, 7, 3, 36 }, // x + width would overflow
        { 0, 0, 0, 4, false, 0, 4, 0 },
    };
    for (const Case& c : cases)
    {
        const ImageView sub = ImageView::SubView(image, c.x, c.y, c.w, c.h);
        EXPECT_EQ(sub.HasPixels(), c.hasPixels) << c.x << "," << c.y;
        EXPECT_EQ(sub.GetWidth(), c.width) << c.x << "," << c.y;
        EXPECT_EQ(sub.GetHeight(), c.height) << c.x << "," << c.y;
        EXPECT_EQ(sub.GetRowBytes(), 32);
        if (c.hasPixels)
        {
            EXPECT_EQ(sub.GetImageData() - pixels.data(), c.offset) << c.x << "," << c.y;
        }
    }
    EXPECT_FALSE(ImageView(4, 4, 16, kTexFormatAlphaLum16, pixels.data()).HasPixels());
    EXPECT_FALSE(ImageView(4, 4, 16, kTexFormatDXT1, pixels.data()).HasPixels());
}

TEST(ImagePixelAccess, OwnedImageReformatsItself)
{
    OwnedImage image(2, 1, kTexFormatRGB24);
    ASSERT_TRUE(image.HasPixels());
    const std::uint8_t rgb[6] = { 1, 2, 3, 4, 5, 6 };
    image.BlitFrom(ImageView(2, 1, 6, kTexFormatRGB24, const_cast<std::uint8_t*>(rgb)));
    image.ReformatIfNeeded(2, 1, kTexFormatRGBA32, kBlitNoScaling);
    ASSERT_EQ(image.GetFormat(), kTexFormatRGBA32);
    EXPECT_EQ(image.GetRowBytes(), 8);
    const std::uint8_t expected[8] = { 1, 2, 3, 255, 4, 5, 6, 255 };
    EXPECT_EQ(std::memcmp(image.GetImageData(), expected, 8), 0);
    std::uint8_t* before = image.GetImageData();
    image.ReformatIfNeeded(2, 1, kTexFormatRGBA32, kBlitNoScaling);
    EXPECT_EQ(image.GetImageData(), before);
    OwnedImage none(4, 4, kTexFormatDXT5);
    EXPECT_FALSE(none.HasPixels());
}

TEST(ImagePixelAccess, MipChainsHalveEachAxis)
{
    // 5x3: level 1 is 2x1, level 2 is 1x1.
    std::vector<std::uint8_t> chain(std::size_t(FullMipChainByteSize(5, 3, kTexFormatAlpha8)), 0);
    for (int i = 0; i < 15; ++i)
        chain[std::size_t(i)] = std::uint8_t(i * 10);
    GenerateMipLevels(chain.data(), 5, 3, 1, kTexFormatAlpha8);
    ASSERT_EQ(chain.size(), 15u + 2 + 1);
    // Shrinking 5 to 2 samples at x = 0.75 and 3.25 (pixel centres onto pixel centres), 3 to 1
    // at row 1: 50 + 0.75 x 10 and 80 + 0.25 x 10, truncated; then 2 to 1 between them.
    EXPECT_EQ(chain[15], 57);
    EXPECT_EQ(chain[16], 82);
    EXPECT_EQ(chain[17], 69);

    // 1x8: levels 1x4, 1x2, 1x1 (the width stays 1).
    std::vector<std::uint8_t> tall(std::size_t(FullMipChainByteSize(1, 8, kTexFormatAlpha8)), 0);
    ASSERT_EQ(tall.size(), 8u + 4 + 2 + 1);
    for (int i = 0; i < 8; ++i)
        tall[std::size_t(i)] = std::uint8_t(i * 16);
    GenerateMipLevels(tall.data(), 1, 8, 1, kTexFormatAlpha8);
    EXPECT_EQ(tall[8], 8);
    EXPECT_EQ(tall[11], 104);
    EXPECT_EQ(tall[14], 56);

    // Compressed chains stay as they are.
    std::vector<std::uint8_t> blocks(40, 0x5A);
    GenerateMipLevels(blocks.data(), 8, 8, 1, kTexFormatDXT1);
    EXPECT_EQ(blocks, std::vector<std::uint8_t>(40, 0x5A));
}

TEST(ImagePixelAccess, VolumeMipAveragesSlicePairs)
{
    // 1x1x3: level 1 has depth 1, built from slices 0 and 1 only.
    std::uint8_t volume[4] = { 100, 50, 255, 0 };
    GenerateMipLevels(volume, 1, 1, 3, kTexFormatAlpha8);
    EXPECT_EQ(volume[3], 75);
    // 2x2x2 RGBA32: one 1x1 slice, per byte (a + b) >> 1 of the slice means.
    std::vector<std::uint8_t> cube(2 * 2 * 2 * 4 + 4, 0);
    for (int i = 0; i < 16; ++i)
        cube[std::size_t(i)] = 40;
    for (int i = 16; i < 32; ++i)
        cube[std::size_t(i)] = 201;
    GenerateMipLevels(cube.data(), 2, 2, 2, kTexFormatRGBA32);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(cube[std::size_t(32 + c)], 120);
}

TEST(ImagePixelAccess, EdgesRepeatTheLastColumnAndRow)
{
    std::vector<std::uint8_t> pixels(4 * 3, 0);
    pixels[0] = 1;
    pixels[1] = 2;
    pixels[4] = 3;
    pixels[5] = 4;
    ExtendImageEdges(ImageView(4, 3, 4, kTexFormatAlpha8, pixels.data()), 2, 2);
    const std::vector<std::uint8_t> expected = { 1, 2, 2, 2, 3, 4, 4, 4, 3, 4, 4, 4 };
    EXPECT_EQ(pixels, expected);
}

TEST(ImagePixelAccess, CompressedBlocksGoIntoALargerGrid)
{
    // 8x4 DXT1 (two blocks) into a 16x8 grid: rows of four blocks, two block rows.
    std::vector<std::uint8_t> source(16);
    for (int i = 0; i < 16; ++i)
        source[std::size_t(i)] = std::uint8_t(i + 1);
    std::vector<std::uint8_t> destination(64, 0xEE);
    CopyCompressedBlocks(kTexFormatDXT1, source.data(), 8, 4, destination.data(), 16, 8, true);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(destination[std::size_t(i)], i < 16 ? std::uint8_t(i + 1) : 0) << i;
    // ETC2 RGBA8 blocks are 16 bytes; without zero fill the rest is untouched.
    std::vector<std::uint8_t> big(64, 0xEE);
    CopyCompressedBlocks(kTexFormatETC2_RGBA8, source.data(), 4, 4, big.data(), 8, 4, false);
    EXPECT_EQ(big[15], 16);
    EXPECT_EQ(big[16], 0xEE);
}

TEST(ImagePixelAccess, ColoursOfEachReadableFormat)
{
    const std::uint8_t bytes[8] = { 51, 102, 153, 204, 0, 255, 0, 255 };
    struct Case
    {
        int format;
        float r, g, b, a;
    };
    const Case cases[] = {
        { kTexFormatAlpha8, 1, 1, 1, 0.2f },
        { kTexFormatRGB24, 0.2f, 0.4f, 0.6f, 1 },
        { kTexFormatRGBA32, 0.2f, 0.4f, 0.6f, 0.8f },
        { kTexFormatARGB32, 0.4f, 0.6f, 0.8f, 0.2f },
        { kTexFormatBGRA32, 0.6f, 0.4f, 0.2f, 0.8f },
    };
    for (const Case& c : cases)
    {
        ColorRGBAf color(9, 9, 9, 9);
        ASSERT_TRUE(GetImagePixelsAsColors(bytes, 1, 1, c.format, 0, 0, 1, 1, &color)) << c.format;
        EXPECT_NEAR(color.r, c.r, 1e-6) << c.format;
        EXPECT_NEAR(color.g, c.g, 1e-6) << c.format;
        EXPECT_NEAR(color.b, c.b, 1e-6) << c.format;
        EXPECT_NEAR(color.a, c.a, 1e-6) << c.format;
    }
    // Rows run upward in memory order from (x, y).
    ColorRGBAf two[2];
    ASSERT_TRUE(GetImagePixelsAsColors(bytes, 2, 4, kTexFormatAlpha8, 0, 1, 1, 2, two));
    EXPECT_NEAR(two[0].a, 0.6f, 1e-6);
    EXPECT_NEAR(two[1].a, 0.0f, 1e-6);
    EXPECT_NEAR(two[1].r, 1.0f, 1e-6);
}

TEST(ImagePixelAccess, ColourReadErrors)
{
    const std::uint8_t bytes[64] = {};
    struct Case
    {
        int format, x, y, w, h;
        const char* message;
    };
    const Case cases[] = {
        { kTexFormatRGBA32, 0, 0, 0, 1, "Width and height must be positive" },
        { kTexFormatRGBA32, -1, 0, 1, 1, "Texture rectangle is out of bounds (-1 < 0)" },
        { kTexFormatRGBA32, 0, -2, 1, 1, "Texture rectangle is out of bounds (-2 < 0)" },
        { kTexFormatRGBA32, 1, 0, 4, 1, "Texture rectangle is out of bounds (1 + 4 > 4)" },
        // The last failing test wins.
        { kTexFormatRGBA32, -1, 0, 6, 1, "Texture rectangle is out of bounds (-1 + 6 > 4)" },
        { kTexFormatRGBA32, 0, 3, 1, 2, "Texture rectangle is out of bounds (3 + 2 > 4)" },
        { kTexFormatRGBA32, INT_MAX, 0, INT_MAX, 1, "Texture rectangle is out of bounds (2147483647 + 2147483647 > 4)" },
        { kTexFormatRGB565, 0, 0, 1, 1, "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT" },
    };
    for (const Case& c : cases)
    {
        gltest::LogMessages log;
        ColorRGBAf out(7, 7, 7, 7);
        EXPECT_FALSE(GetImagePixelsAsColors(bytes, 4, 4, c.format, c.x, c.y, c.w, c.h, &out)) << c.message;
        ASSERT_EQ(log.Count(), 1u) << c.message;
        EXPECT_EQ(log.Messages()[0], c.message);
        EXPECT_EQ(out.r, 7.0f);
    }
    // DXT blocks: the software decoder does not take them: false, nothing written, no message.
    gltest::LogMessages log;
    ColorRGBAf out(7, 7, 7, 7);
    EXPECT_FALSE(GetImagePixelsAsColors(bytes, 4, 4, kTexFormatDXT1, 0, 0, 1, 1, &out));
    EXPECT_EQ(out.r, 7.0f);
    EXPECT_EQ(log.Count(), 0u);
}
