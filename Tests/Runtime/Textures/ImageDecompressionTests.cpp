// Software decoders: ETC2 blocks of every mode decoded byte-equal to Mesa's own decoding of the
// same blocks; hand-made PVRTC blocks with their expected colours and block grids.

#include "Runtime/Textures/Image/ImageDecompression.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
void PutBigEndian(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    for (int i = 7; i >= 0; --i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

// Colour blocks forced into one mode each (the rest of the bits random).
enum Mode
{
    kIndividual,
    kDifferential,
    kT,
    kH,
    kPlanar
};

std::uint64_t SetBits(std::uint64_t v, int high, int low, std::uint64_t bits)
{
    const std::uint64_t mask = ((std::uint64_t(1) << (high - low + 1)) - 1) << low;
    return (v & ~mask) | ((bits << low) & mask);
}

std::uint64_t ForceMode(std::uint64_t v, Mode mode, bool punchThrough)
{
    if (mode == kIndividual)
        return SetBits(v, 33, 33, 0);
    if (!punchThrough)
        v = SetBits(v, 33, 33, 1);
    // Base 5-bit values and 3-bit deltas: no overflow unless asked.
    v = SetBits(v, 63, 59, 10);
    v = SetBits(v, 58, 56, 1);
    v = SetBits(v, 55, 51, 12);
    v = SetBits(v, 50, 48, 7); // -1
    v = SetBits(v, 47, 43, 20);
    v = SetBits(v, 42, 40, 2);
    switch (mode)
    {
    case kT: v = SetBits(v, 63, 59, 31); v = SetBits(v, 58, 56, 1); break;
    case kH: v = SetBits(v, 55, 51, 31); v = SetBits(v, 50, 48, 2); break;
    case kPlanar: v = SetBits(v, 47, 43, 0); v = SetBits(v, 42, 40, 4); break; // 0 - 4
    default: break;
    }
    return v;
}

struct EtcFormat
{
    const char* name;
    int format;
    GLenum glFormat;
    bool punchThrough;
    bool eac;
};

const EtcFormat kEtcFormats[] = {
    { "ETC2 RGB", kTexFormatETC2_RGB4, textest::kGLCompressedRGB8ETC2, false, false },
    { "ETC2 RGBA1", kTexFormatETC2_RGBA1, textest::kGLCompressedRGB8PunchThroughETC2, true, false },
    { "ETC2 RGBA8", kTexFormatETC2_RGBA8, textest::kGLCompressedRGBA8ETC2EAC, false, true },
};

// Blocks for a width x height image: every mode (and, for RGBA1, both opaque settings) first,
// then random blocks.
std::vector<std::uint8_t> MakeEtcBlocks(const EtcFormat& f, int width, int height, std::uint64_t seed)
{
    textest::Random random{ seed };
    std::vector<std::uint8_t> blocks;
    const int count = ((width + 3) / 4) * ((height + 3) / 4);
    for (int i = 0; i < count; ++i)
    {
        std::uint64_t color = random.Next();
        if (i < 10)
        {
            color = ForceMode(color, Mode(i % 5), f.punchThrough);
            if (f.punchThrough)
                color = SetBits(color, 33, 33, i < 5 ? 0 : 1);
        }
        if (f.eac)
        {
            std::uint64_t alpha = random.Next();
            if (i == 0)
                alpha = SetBits(alpha, 55, 52, 0); // multiplier 0
            PutBigEndian(blocks, alpha);
        }
        PutBigEndian(blocks, color);
    }
    return blocks;
}

class ImageDecompressionTest : public gltest::GLContextTest
{
};
} // namespace

TEST_F(ImageDecompressionTest, Etc2BlocksDecodeLikeMesa)
{
    for (const EtcFormat& f : kEtcFormats)
        for (std::uint64_t seed : { 0x1234567ull, 0xBADC0FFEEull, 0x5151ull })
        {
            const int width = 32, height = 16;
            const std::vector<std::uint8_t> blocks = MakeEtcBlocks(f, width, height, seed);
            ASSERT_EQ(int(blocks.size()), ImageByteSize(width, height, f.format));
            const std::vector<std::uint8_t> expected = textest::DecodeWithGL(f.glFormat, blocks, width, height);
            ASSERT_EQ(expected.size(), std::size_t(width) * height * 4) << f.name << ": GL refused the blocks";
            std::vector<std::uint8_t> decoded(expected.size(), 0xCD);
            ASSERT_TRUE(DecompressCompressedImage(f.format, width, height, blocks.data(), width, height, decoded.data()));
            for (std::size_t i = 0; i < decoded.size(); i += 4)
            {
                const std::size_t pixel = i / 4;
                ASSERT_TRUE(std::equal(decoded.begin() + std::ptrdiff_t(i), decoded.begin() + std::ptrdiff_t(i) + 4,
                    expected.begin() + std::ptrdiff_t(i)))
                    << f.name << " seed " << seed << " pixel (" << pixel % width << ", " << pixel / width << "): "
                    << int(decoded[i]) << "," << int(decoded[i + 1]) << "," << int(decoded[i + 2]) << ","
                    << int(decoded[i + 3]) << " vs " << int(expected[i]) << "," << int(expected[i + 1]) << ","
                    << int(expected[i + 2]) << "," << int(expected[i + 3]);
            }
        }
}

TEST(ImageDecompression, Etc2EdgeBlocksAreClippedToThePaddedSize)
{
    // 6x6 padded: four blocks, exactly 36 pixels written, all opaque.
    std::vector<std::uint8_t> blocks;
    for (int i = 0; i < 4; ++i)
        PutBigEndian(blocks, 0x0123456789ABCDEFull + std::uint64_t(i));
    ASSERT_EQ(int(blocks.size()), ImageByteSize(6, 6, kTexFormatETC2_RGB4));
    std::vector<std::uint8_t> out(6 * 6 * 4 + 64, 0xCD);
    ASSERT_TRUE(DecompressCompressedImage(kTexFormatETC2_RGB4, 6, 6, blocks.data(), 6, 6, out.data()));
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(out[std::size_t(i) * 4 + 3], 255) << i;
    for (std::size_t i = 36 * 4; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xCD) << i;
}

TEST(ImageDecompression, PunchThroughIndexGivesTransparentBlack)
{
    // Differential, opaque flag clear, all indices 2 (msb 1, lsb 0).
    std::uint64_t v = 0;
    v = SetBits(v, 63, 59, 16);
    v = SetBits(v, 55, 51, 16);
    v = SetBits(v, 47, 43, 16);
    v = SetBits(v, 31, 16, 0xFFFF);
    std::vector<std::uint8_t> block;
    PutBigEndian(block, v);
    std::vector<std::uint8_t> out(64, 0xCD);
    ASSERT_TRUE(DecompressCompressedImage(kTexFormatETC2_RGBA1, 4, 4, block.data(), 4, 4, out.data()));
    EXPECT_EQ(out, std::vector<std::uint8_t>(64, 0));
}

TEST(ImageDecompression, RefusedFormatsWriteNothing)
{
    std::vector<std::uint8_t> data(64, 0x11), out(256, 0xCD);
    for (int format : std::initializer_list<int>{ kTexFormatDXT1, kTexFormatDXT5, kTexFormatETC_RGB4, kTexFormatATC_RGB4, kTexFormatRGBA32, 0 })
    {
        EXPECT_FALSE(DecompressCompressedImage(format, 4, 4, data.data(), 4, 4, out.data())) << format;
        EXPECT_EQ(out, std::vector<std::uint8_t>(256, 0xCD)) << format;
    }
    // PVRTC sides must be powers of two.
    EXPECT_FALSE(DecompressCompressedImage(kTexFormatPVRTC_RGB4, 12, 8, data.data(), 12, 8, out.data()));
    EXPECT_EQ(out, std::vector<std::uint8_t>(256, 0xCD));
}

namespace
{
// A PVRTC block: modulation word, then colour word (B in the high half, A in the low half).
void PutPvrtcBlock(std::vector<std::uint8_t>& out, std::uint32_t modulation, std::uint32_t colour)
{
    for (std::uint32_t w : { modulation, colour })
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(w >> (8 * i)));
}

// Opaque colours: B 5-5-5 at bits 16-30 with bit 31 set, A 5-5-4 at bits 1-14 with bit 15 set.
constexpr std::uint32_t kOpaqueRedA = 0x8000u | (31u << 10);
constexpr std::uint32_t kOpaqueBlueB = (0x8000u | 31u) << 16;
} // namespace

TEST(ImageDecompression, PvrtcFourBitBlocksGiveTheirColours)
{
    // Four identical blocks (8x8 is a 2x2 grid): colour A red, B blue. Modulation 0 -> A, 3 -> B,
    // 1 -> 3/8 of the way, 2 -> 5/8.
    for (std::uint32_t modulation : { 0x00000000u, 0xFFFFFFFFu, 0x55555555u, 0xAAAAAAAAu })
    {
        std::vector<std::uint8_t> data;
        for (int i = 0; i < 4; ++i)
            PutPvrtcBlock(data, modulation, kOpaqueBlueB | kOpaqueRedA);
        ASSERT_EQ(int(data.size()), ImageByteSize(8, 8, kTexFormatPVRTC_RGB4));
        std::vector<std::uint8_t> out(8 * 8 * 4, 0xCD);
        ASSERT_TRUE(DecompressCompressedImage(kTexFormatPVRTC_RGB4, 8, 8, data.data(), 8, 8, out.data()));
        const int weight = modulation == 0 ? 0 : modulation == 0xFFFFFFFFu ? 8 : modulation == 0x55555555u ? 3 : 5;
        for (int p = 0; p < 64; ++p)
        {
            EXPECT_EQ(out[std::size_t(p) * 4 + 0], 255 * (8 - weight) / 8) << p;
            EXPECT_EQ(out[std::size_t(p) * 4 + 1], 0) << p;
            EXPECT_EQ(out[std::size_t(p) * 4 + 2], 255 * weight / 8) << p;
            EXPECT_EQ(out[std::size_t(p) * 4 + 3], 255) << p;
        }
    }
}

TEST(ImageDecompression, PvrtcPunchThroughAndTranslucentColours)
{
    // Punch-through mode (colour bit 0) with modulation 2 clears alpha.
    std::vector<std::uint8_t> data;
    for (int i = 0; i < 4; ++i)
        PutPvrtcBlock(data, 0xAAAAAAAAu, kOpaqueBlueB | kOpaqueRedA | 1u);
    std::vector<std::uint8_t> out(8 * 8 * 4, 0xCD);
    ASSERT_TRUE(DecompressCompressedImage(kTexFormatPVRTC_RGBA4, 8, 8, data.data(), 8, 8, out.data()));
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(out[0], 127); // weight 4: halfway
    // Translucent A: alpha 3 bits (7 -> 14 of 15 -> 238), 4-4-3 colour.
    const std::uint32_t translucentA = (7u << 12) | (15u << 8) | (0u << 4) | (0u << 1);
    data.clear();
    for (int i = 0; i < 4; ++i)
        PutPvrtcBlock(data, 0, kOpaqueBlueB | translucentA);
    ASSERT_TRUE(DecompressCompressedImage(kTexFormatPVRTC_RGBA4, 8, 8, data.data(), 8, 8, out.data()));
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[3], 238);
}

TEST(ImageDecompression, PvrtcSmallImagesReadATwoByTwoGrid)
{
    // A 4x4 4-bit image still reads four blocks (32 bytes); the grid's colours interpolate: with
    // the top-left block red and the others blue, pixel (2, 2) sits on the red block's centre.
    EXPECT_EQ(ImageByteSize(4, 4, kTexFormatPVRTC_RGB4), 32);
    std::vector<std::uint8_t> data;
    PutPvrtcBlock(data, 0, kOpaqueRedA); // block (0, 0): A red
    for (int i = 0; i < 3; ++i)
        PutPvrtcBlock(data, 0, 0x8000u | 31u); // A blue (4-bit blue 15 at bits 1-4)
    std::vector<std::uint8_t> out(4 * 4 * 4, 0xCD);
    ASSERT_TRUE(DecompressCompressedImage(kTexFormatPVRTC_RGB4, 4, 4, data.data(), 4, 4, out.data()));
    const std::uint8_t* centre = &out[(2 * 4 + 2) * 4];
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[2], 0);
    const std::uint8_t* corner = &out[0];
    EXPECT_GT(corner[2], 100); // pixel (0, 0) is between the four block centres
    EXPECT_GT(corner[0], 50);
    // The 2-bit form of an 8x8 image (16x8 decode area) also reads a 2x2 grid: 32 bytes.
    EXPECT_EQ(ImageByteSize(8, 8, kTexFormatPVRTC_RGB2), 32);
    std::vector<std::uint8_t> two;
    for (int i = 0; i < 4; ++i)
        PutPvrtcBlock(two, 0xFFFFFFFFu, kOpaqueBlueB | kOpaqueRedA); // direct mode, all bits 1 -> B
    std::vector<std::uint8_t> out2(8 * 8 * 4, 0xCD);
    ASSERT_TRUE(DecompressCompressedImage(kTexFormatPVRTC_RGB2, 8, 8, two.data(), 8, 8, out2.data()));
    for (int p = 0; p < 64; ++p)
        EXPECT_EQ(out2[std::size_t(p) * 4 + 2], 255) << p;
}
