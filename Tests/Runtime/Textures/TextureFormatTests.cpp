// Texture format sizes, mip counts and chain sizes as one table; the blitter's descriptors.

#include "Runtime/Textures/Image/ImageBlitter.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <gtest/gtest.h>

TEST(TextureFormat, ImageByteSizePerCode)
{
    struct Case
    {
        int width, height, format, bytes;
    };
    // Uncompressed sizes have no row padding: 3 x 5 x 3 = 45. DXT rounds each side up to whole 4x4
    // blocks: 5x5 takes four, so 32 bytes at 8 a block and 64 at 16. Unknown codes and a negative
    // side give 0, and so does code 38, though it counts as valid below. The last row would need
    // 2^34 bytes and stops at the largest int.
    const Case cases[] = {
        { 4, 4, kTexFormatAlpha8, 16 },
        { 3, 5, kTexFormatRGB24, 45 },
        { 2, 2, kTexFormatRGBA32, 16 },
        { 2, 2, kTexFormatARGBFloat, 64 },
        { 3, 3, kTexFormatRGB565, 18 },
        { 2, 2, kTexFormatAlphaLum16, 8 },
        { 1, 1, kTexFormatDXT1, 8 },
        { 5, 5, kTexFormatDXT1, 32 },
        { 5, 5, kTexFormatDXT5, 64 },
        { 8, 8, kTexFormatATC_RGBA8, 64 },
        { 2, 2, kTexFormatPVRTC_RGB4, 32 },   // (8 x 4 x 8 + 7) / 8
        { 16, 16, kTexFormatPVRTC_RGBA4, 128 },
        { 4, 4, kTexFormatPVRTC_RGB2, 32 },   // (16 x 2 x 8 + 7) / 8
        { 32, 8, kTexFormatPVRTC_RGBA2, 64 },
        // ETC counts whole 4x4 blocks: 6x6 needs four blocks.
        { 6, 6, kTexFormatETC_RGB4, 32 },
        { 6, 6, kTexFormatETC2_RGB4, 32 },
        { 6, 6, kTexFormatETC2_RGBA8, 64 },
        { 1, 1, kTexFormatETC2_RGBA1, 8 },
        { 8, 8, 41, 32 },
        { 8, 8, 44, 64 },
        { 64, 64, 38, 0 },
        { 4, 4, 0, 0 },
        { 4, 4, 20, 0 },
        { 4, 4, 99, 0 },
        { -4, 4, kTexFormatRGBA32, 0 },
        // Saturates instead of wrapping.
        { 0x10000, 0x10000, kTexFormatRGBA32, 0x7FFFFFFF },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageByteSize(c.width, c.height, c.format), c.bytes)
            << c.width << "x" << c.height << " format " << c.format;
}

TEST(TextureFormat, MipCountsAndChainSizes)
{
    EXPECT_EQ(CalculateMipCount(0, 0, 0), 0);
    EXPECT_EQ(CalculateMipCount(1, 1, 1), 1);
    // The largest side decides: 100, 50, 25, 12, 6, 3, 1 makes seven levels. The third argument
    // counts as a side too, so 4 x 4 x 16 has five.
    EXPECT_EQ(CalculateMipCount(100, 60, 1), 7);
    EXPECT_EQ(CalculateMipCount(1, 8, 1), 4);
    EXPECT_EQ(CalculateMipCount(4, 4, 16), 5);
    EXPECT_EQ(CalculateMipCount(-1, 1, 1), 32); // taken as unsigned

    EXPECT_EQ(MipLevelsByteSize(0, 4, kTexFormatRGBA32, 3), 0);
    EXPECT_EQ(MipLevelsByteSize(4, 4, kTexFormatRGBA32, 0), 0);
    EXPECT_EQ(FullMipChainByteSize(4, 4, kTexFormatRGBA32), 64 + 16 + 4);
    // Each side halves on its own and stops at 1: 8x2, 4x1, 2x1, 1x1.
    EXPECT_EQ(FullMipChainByteSize(8, 2, kTexFormatAlpha8), 16 + 4 + 2 + 1);
    // Levels smaller than a block still take a whole one, hence 8 bytes each for 4x4, 2x2 and 1x1.
    // PVRTC likewise never drops below its 32-byte minimum.
    EXPECT_EQ(FullMipChainByteSize(8, 8, kTexFormatDXT1), 32 + 8 + 8 + 8);
    EXPECT_EQ(FullMipChainByteSize(8, 8, kTexFormatPVRTC_RGB4), 32 * 4);
    // The offset of a level is the size of those before it: 64 + 16.
    EXPECT_EQ(MipLevelOffset(4, 4, kTexFormatRGBA32, 2), 80);
}

TEST(TextureFormat, KindsAndPixelSizes)
{
    // The range runs past both ends and across the gap from 14 to 29. Code 37 is valid but
    // uncompressed, with 4 bytes a pixel in the table below.
    for (int code = -1; code < 50; ++code)
    {
        const bool valid = (code >= 1 && code <= 13) || (code >= 30 && code <= 47);
        EXPECT_EQ(IsValidTextureFormat(code), valid) << code;
        const bool compressed = (code >= 10 && code <= 12) || (code >= 30 && code <= 36) || (code >= 38 && code <= 47);
        EXPECT_EQ(IsCompressedTextureFormat(code), compressed) << code;
    }
    // Pairs of code and bytes per pixel; the compressed codes give 0.
    const int sizes[][2] = { { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 4 }, { 6, 16 }, { 7, 2 }, { 8, 3 }, { 9, 2 },
        { 10, 0 }, { 13, 2 }, { 30, 0 }, { 37, 4 }, { 45, 0 } };
    for (const auto& s : sizes)
        EXPECT_EQ(GetBytesFromTextureFormat(s[0]), s[1]) << s[0];
    EXPECT_EQ(GetTextureFormatBlockSize(kTexFormatDXT5), 4);
    // PVRTC reports 1 although it is compressed; its size comes from the minimum dimensions
    // instead.
    EXPECT_EQ(GetTextureFormatBlockSize(kTexFormatPVRTC_RGB4), 1);
    EXPECT_EQ(GetTextureFormatBlockSize(kTexFormatETC2_RGBA8), 4);
    EXPECT_TRUE(IsPixelAddressableFormat(kTexFormatBGRA32));
    EXPECT_FALSE(IsPixelAddressableFormat(kTexFormatAlphaLum16));
}

TEST(TextureFormat, DescriptorsPerCode)
{
    const std::uint32_t kInt = PixelFormatDescriptor::kIntegerLayout;
    const PixelFormatDescriptor alpha = GetPixelFormatDescriptor(kTexFormatAlpha8);
    // The low bits of the format word hold the bits per pixel, and the layout flags are combined
    // on top.
    EXPECT_EQ(alpha.format, 8u | kInt | PixelFormatDescriptor::kLuminanceForm);
    EXPECT_EQ(alpha.blueMask, 0u);
    EXPECT_EQ(alpha.alphaMask, 0xFFu);
    const PixelFormatDescriptor argb = GetPixelFormatDescriptor(kTexFormatARGB32);
    EXPECT_EQ(argb.format, 32u | kInt | PixelFormatDescriptor::kMaskForm);
    // Masks apply to the pixel read as a little-endian word: alpha is the first byte in memory and
    // so the lowest, with red next.
    EXPECT_EQ(argb.redMask, 0x0000FF00u);
    EXPECT_EQ(argb.alphaMask, 0x000000FFu);
    const PixelFormatDescriptor floats = GetPixelFormatDescriptor(kTexFormatARGBFloat);
    EXPECT_FALSE(floats.IsInteger());
    EXPECT_EQ(floats.BytesPerPixel(), 16);
    // Equal descriptors mean that the channel order of the 24-bit formats cannot be told from
    // them.
    EXPECT_EQ(GetPixelFormatDescriptor(kTexFormatRGB24), GetPixelFormatDescriptor(kTexFormatBGR24));
    EXPECT_EQ(GetPixelFormatDescriptor(kTexFormatRGBA4444).alphaMask, 0x000Fu);
    const PixelFormatDescriptor none = GetPixelFormatDescriptor(kTexFormatDXT1);
    // Combining all the fields checks in one go that a compressed format yields an entirely zero
    // descriptor.
    EXPECT_EQ(none.format | none.redMask | none.greenMask | none.blueMask | none.alphaMask, 0u);
}
