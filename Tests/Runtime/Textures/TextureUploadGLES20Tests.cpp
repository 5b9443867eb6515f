// ES 2.0 texture upload on a real context: texels of every uploaded format read back through a
// "replace texture" stage, skipped and oversized levels, compressed and decoded formats, sampler
// parameters as GL reports them, freeing, region uploads and reading the framebuffer back.

#include "Runtime/GfxDevice/TextureCombiners.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles20/TexturesGLES20.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Image/ImageDecompression.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Tests/Runtime/Textures/TextureObjectTestSupport.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "Tests/Common/NearMatchers.h"

namespace
{
using Texel = std::array<int, 4>;

std::string Describe(const Texel& t)
{
    return std::to_string(t[0]) + "," + std::to_string(t[1]) + "," + std::to_string(t[2]) + "," + std::to_string(t[3]);
}

bool Near(const Texel& a, const Texel& b, int tolerance = 2) { return ChannelsNear(a, b[0], b[1], b[2], b[3], tolerance); }

// Owns the texture IDs a test makes and gives it one path from upload to checked texels: NewID,
// the device's LoadTexture2D, PointClamp, then DrawTexels, which draws and samples the
// framebuffer.
class TextureUploadTest : public textest::DeviceTest
{
protected:
    // The IDs are freed while the device still exists, so this runs before the base class tears
    // the device down. It also covers IDs whose upload was refused and that never received a GL
    // texture.
    void TearDown() override
    {
        for (std::int32_t id : m_IDs)
            Device().FreeTexture(id);
        textest::DeviceTest::TearDown();
    }
    std::int32_t NewID()
    {
        m_IDs.push_back(Device().NewTextureID());
        return m_IDs.back();
    }
    // Draws the texture over the whole viewport through one stage that replaces colour and alpha
    // with the texture's, and reads the centres of a cols x rows grid of texels.
    std::vector<Texel> DrawTexels(std::int32_t textureID, int cols, int rows, int dimension = 2)
    {
        // The corner position doubles as the texture coordinate, so the image covers the viewport
        // exactly once and its first row lies along y = 0. The third coordinate stays 0.
        textest::DrawThroughReplaceStage(Device(), textureID, dimension, [](float x, float y, float* t) {
            t[0] = x;
            t[1] = y;
        });
        std::vector<Texel> texels;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
            {
                std::uint8_t p[4] = {};
                // Integer form of the cell centre over the 64 x 48 viewport: with 2 x 2 cells the
                // samples are at x = 16 and 48 and y = 12 and 36, well away from cell borders.
                // EXPECT is used because ASSERT can not return from a function with a result;
                // after a failed read the texel stays zero.
                EXPECT_TRUE(Device().ReadScreenPixels((2 * x + 1) * 64 / (2 * cols), (2 * y + 1) * 48 / (2 * rows), 1, 1, p));
                texels.push_back({ p[0], p[1], p[2], p[3] });
            }
        return texels;
    }
    // Nearest filtering keeps neighbouring texels from blending into a sample. The call is also
    // needed for single-level textures: GL's default minifying filter uses mipmaps, and a texture
    // without its chain is then incomplete.
    void PointClamp(std::int32_t id, bool mips = false, int dimension = 2)
    {
        Device().SetSamplerParams(id, dimension, 0, 1, 1, mips, 0);
    }
    std::vector<std::int32_t> m_IDs;
};

// Row by row: red, half transparent green, blue, and white with alpha 0. The differing alphas show
// up a lost or swapped alpha channel, and the last texel shows that colour survives where alpha is
// zero.
const Texel kExpected[4] = { { 255, 0, 0, 255 }, { 0, 255, 0, 128 }, { 0, 0, 255, 255 }, { 255, 255, 255, 0 } };

// The four expected texels in one format.
std::vector<std::uint8_t> FourTexels(int format)
{
    std::vector<std::uint8_t> rgba;
    for (const Texel& t : kExpected)
        for (int c : t)
            rgba.push_back(std::uint8_t(c));
    // The buffer is sized by the target format, and the blit converts from the 8-byte RGBA32 rows
    // built above (2 texels of 4 bytes).
    std::vector<std::uint8_t> out(std::size_t(ImageByteSize(2, 2, format)));
    ImageView(2, 2, GetRowSize(2, format), format, out.data())
        .BlitFrom(ImageView(2, 2, 8, kTexFormatRGBA32, rgba.data()));
    return out;
}
} // namespace

TEST_F(TextureUploadTest, UncompressedFormatsReadBackTheirTexels)
{
    struct Case
    {
        const char* name;
        int format;
        bool hasAlpha;  // else alpha reads 255
        bool hasColor;  // else colour reads 0
        int tolerance;
    };
    // Tolerances follow the channel depth. A 4-bit channel moves in steps of 255 / 15 = 17, so
    // alpha 128 comes back as 119 or 136, and a 5-bit channel moves in steps of about 8. The 8-bit
    // formats allow only small rounding.
    const Case cases[] = {
        { "RGBA32", kTexFormatRGBA32, true, true, 2 },
        { "RGB24", kTexFormatRGB24, false, true, 2 },
        { "Alpha8", kTexFormatAlpha8, true, false, 2 },
        { "RGB565", kTexFormatRGB565, false, true, 8 },
        { "ARGB32 (converted)", kTexFormatARGB32, true, true, 2 },
        { "ARGB4444 (converted)", kTexFormatARGB4444, true, true, 17 },
        { "RGBA4444", kTexFormatRGBA4444, true, true, 17 },
        { "BGRA32 (converted)", kTexFormatBGRA32, true, true, 2 },
    };
    for (const Case& c : cases)
    {
        // A fresh ID per format, so no case can pass on texels left by the one before.
        const std::int32_t id = NewID();
        const std::vector<std::uint8_t> data = FourTexels(c.format);
        Device().LoadTexture2D(id, 2, data.data(), int(data.size()), 2, 2, c.format, 1, 1, 0, 0, 0);
        PointClamp(id);
        const std::vector<Texel> texels = DrawTexels(id, 2, 2);
        for (int i = 0; i < 4; ++i)
        {
            Texel expected = kExpected[i];
            // GL fills in what a format does not store: alpha samples as 1 for a format without
            // alpha, and colour samples as 0 for an alpha-only format.
            if (!c.hasAlpha)
                expected[3] = 255;
            if (!c.hasColor)
                expected[0] = expected[1] = expected[2] = 0;
            EXPECT_TRUE(Near(texels[std::size_t(i)], expected, c.tolerance))
                << c.name << " texel " << i << ": " << Describe(texels[std::size_t(i)]);
        }
    }
}

// Checks the decision alone, without uploading. The three results are the format handed to GL,
// whether it goes up as compressed blocks, and whether the source must be decoded first; no row
// sets both flags.
TEST_F(TextureUploadTest, ConversionsChooseTheirUploadFormats)
{
    struct Case
    {
        int format, upload;
        bool compressed, decompress;
    };
    // Plain formats move to one with a matching channel set, for example BGR24 to RGB24.
    // Compressed formats either stay as they are or become RGBA32 with decoding requested. ATC is
    // marked for decoding too, although its upload then fails, as UndecodableFormatUploadsNothing
    // shows.
    const Case cases[] = {
        { kTexFormatRGBA32, kTexFormatRGBA32, false, false },
        { kTexFormatARGB32, kTexFormatRGBA32, false, false },
        { kTexFormatARGB4444, kTexFormatRGBA4444, false, false },
        { kTexFormatARGBFloat, kTexFormatRGBA32, false, false },
        { kTexFormatBGR24, kTexFormatRGB24, false, false },
        { kTexFormatAlphaLum16, kTexFormatAlpha8, false, false },
        { kTexFormatBGRA32, kTexFormatRGBA32, false, false },
        { kTexFormatDXT1, kTexFormatDXT1, true, false },
        { kTexFormatETC_RGB4, kTexFormatETC_RGB4, true, false },
        { kTexFormatPVRTC_RGB4, kTexFormatRGBA32, false, true },
        { kTexFormatETC2_RGBA8, kTexFormatRGBA32, false, true },
        { kTexFormatATC_RGB4, kTexFormatRGBA32, false, true },
    };
    for (const Case& c : cases)
    {
        const UploadFormatChoice choice = ChooseUploadFormatGLES20(c.format);
        EXPECT_EQ(choice.uploadFormat, c.upload) << c.format;
        EXPECT_EQ(choice.compressed, c.compressed) << c.format;
        EXPECT_EQ(choice.mustDecompress, c.decompress) << c.format;
    }
    // This is why the float format has to be converted above.
    EXPECT_FALSE(GetGraphicsCaps().supportsTextureFormat[kTexFormatARGBFloat]);
}

TEST_F(TextureUploadTest, FloatImagesGoUpAsBytes)
{
    const std::int32_t id = NewID();
    // Slots: alpha, red, green, blue.
    const float pixels[4][4] = { { 1, 1, 0, 0 }, { 0.5f, 0, 1, 0 }, { 1, 0, 0, 1 }, { -1, 2, 1, 1 } }; // the last one clamps
    // The size is in bytes: 4 texels of 4 floats, 64 in all. Converted, the slots must give
    // kExpected: { 0.5, 0, 1, 0 } becomes green with alpha 128, and { -1, 2, 1, 1 } clamps to
    // alpha 0 and red 255.
    Device().LoadTexture2D(id, 2, reinterpret_cast<const std::uint8_t*>(pixels), int(sizeof(pixels)), 2, 2,
        kTexFormatARGBFloat, 1, 1, 0, 0, 0);
    PointClamp(id);
    const std::vector<Texel> texels = DrawTexels(id, 2, 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(texels[std::size_t(i)], kExpected[i])) << i << ": " << Describe(texels[std::size_t(i)]);
}

TEST_F(TextureUploadTest, SkippedAndOversizedLevelsRenumberTheGLLevels)
{
    // 16x16 RGBA32 with five levels, two skipped: source levels 2-4 become GL levels 0-2.
    std::vector<std::uint8_t> chain(std::size_t(FullMipChainByteSize(16, 16, kTexFormatRGBA32)), 0x40);
    const std::int32_t id = NewID();
    // Counts GL calls from here on, so it is created just before the load it measures.
    gltest::GLCallRecorder calls;
    Device().LoadTexture2D(id, 2, chain.data(), int(chain.size()), 16, 16, kTexFormatRGBA32, 5, 1, 2, 0, 0);
    // Five source levels less two skipped leaves the 4x4, 2x2 and 1x1 levels.
    EXPECT_EQ(calls.CountOf("glTexImage2D"), 3u);
    int w = 0, h = 0;
    // The size query reads whatever texture is bound, so it relies on the load leaving its texture
    // bound and has to come before anything else binds one.
    ASSERT_TRUE(textest::GetTexLevelSize(GL_TEXTURE_2D, 0, w, h));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 4);
    ASSERT_TRUE(textest::GetTexLevelSize(GL_TEXTURE_2D, 2, w, h));
    EXPECT_EQ(w, 1);

    // A level above an overridden maxTextureSize is skipped and the next becomes GL level 0.
    GetGraphicsCaps().maxTextureSize = 8;
    const std::int32_t big = NewID();
    // Drops the calls of the first load, so that the next count covers the second one alone.
    calls.Reset();
    Device().LoadTexture2D(big, 2, chain.data(), int(chain.size()), 16, 16, kTexFormatRGBA32, 5, 1, 0, 0, 0);
    // Nothing is skipped by request here; only the 16x16 level exceeds the limit of 8, which
    // leaves 8x8, 4x4, 2x2 and 1x1.
    EXPECT_EQ(calls.CountOf("glTexImage2D"), 4u);
    ASSERT_TRUE(textest::GetTexLevelSize(GL_TEXTURE_2D, 0, w, h));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    EXPECT_EQ(GetGpuAllocatedBytes() >= std::size_t(chain.size()), true);
}

TEST_F(TextureUploadTest, ChainLongerThanTheDataIsRefused)
{
    // Holds 1024 bytes, the first level only, while five levels need (256 + 64 + 16 + 4 + 1) * 4 =
    // 1364.
    std::vector<std::uint8_t> level0(16 * 16 * 4, 0);
    const std::int32_t id = NewID();
    gltest::LogMessages log;
    gltest::GLCallRecorder calls;
    Device().LoadTexture2D(id, 2, level0.data(), int(level0.size()), 16, 16, kTexFormatRGBA32, 5, 1, 0, 0, 0);
    // The size is checked before the first level goes up, so a short buffer does not leave a
    // partly filled texture.
    EXPECT_EQ(calls.CountOf("glTexImage2D"), 0u);
    EXPECT_TRUE(log.Contains("the mip chain needs"));
    // A wrong dimension is refused with its message.
    Device().LoadTexture2D(id, 3, level0.data(), int(level0.size()), 16, 16, kTexFormatRGBA32, 1, 1, 0, 0, 0);
    EXPECT_TRUE(log.Contains("Incorrect texture dimension! (dimension = 3)"));
    // The recorder was not reset, so this zero covers both refused loads.
    EXPECT_EQ(calls.CountOf("glTexImage2D"), 0u);
}

TEST_F(TextureUploadTest, Dxt1GoesUpCompressed)
{
    // One 4x4 block: colour 0 red (565 0xF800), colour 1 blue, every index 0.
    const std::uint8_t block[8] = { 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0 };
    // The rest of the test depends on the driver taking the format, so it stops here otherwise.
    ASSERT_TRUE(GetGraphicsCaps().supportsTextureFormat[kTexFormatDXT1]) << "Mesa takes DXT1";
    const std::int32_t id = NewID();
    gltest::GLCallRecorder calls;
    Device().LoadTexture2D(id, 2, block, 8, 4, 4, kTexFormatDXT1, 1, 1, 0, 0, 0);
    // Together the two counts show that the block reached GL as it is and was not decoded on the
    // way.
    EXPECT_EQ(calls.CountOf("glCompressedTexImage2D"), 1u);
    EXPECT_EQ(calls.CountOf("glTexImage2D"), 0u);
    PointClamp(id);
    // A 4 x 4 grid samples each texel of the block once. Index 0 selects colour 0, so all of them
    // are red.
    for (const Texel& t : DrawTexels(id, 4, 4))
        EXPECT_TRUE(Near(t, { 255, 0, 0, 255 }, 4)) << Describe(t);
}

TEST_F(TextureUploadTest, Etc2AndPvrtcAreDecodedAndUploadedAsRGBA32)
{
    // ETC2 RGBA8: 8x8, random blocks; the texels equal the software decoder's output.
    textest::Random random{ 77 };
    // 8x8 texels are four blocks of 16 bytes, 64 bytes in all. The fixed seed gives the same
    // blocks on every run.
    std::vector<std::uint8_t> etc(std::size_t(ImageByteSize(8, 8, kTexFormatETC2_RGBA8)));
    for (std::uint8_t& b : etc)
        b = std::uint8_t(random.Next());
    std::vector<std::uint8_t> decoded(8 * 8 * 4);
    // The decoder's own output is the reference, so this part tests that the upload path passes
    // the decoded texels on unchanged, not that the decoder is right.
    ASSERT_TRUE(DecompressCompressedImage(kTexFormatETC2_RGBA8, 8, 8, etc.data(), 8, 8, decoded.data()));
    const std::int32_t id = NewID();
    gltest::ConsoleCapture console;
    gltest::GLCallRecorder calls;
    Device().LoadTexture2D(id, 2, etc.data(), int(etc.size()), 8, 8, kTexFormatETC2_RGBA8, 1, 1, 0, 0, 0);
    EXPECT_EQ(calls.CountOf("glTexImage2D"), 1u);
    EXPECT_EQ(calls.CountOf("glCompressedTexImage2D"), 0u);
    const GLuint name = TextureIdMap::Query(id);
    // An exact comparison works because the texture is drawn at its own size, one pixel per texel,
    // with 8-bit channels throughout. ReadBackTexture sets nearest filtering itself, so PointClamp
    // is not needed first.
    EXPECT_EQ(textest::ReadBackTexture(name, 8, 8), decoded);

    // PVRTC: the warning line, then RGBA32 texels of the decoded blocks (all colour A, red).
    std::vector<std::uint8_t> pvrtc;
    // Four 8-byte blocks, each two little-endian words. The first word holds the modulation bits,
    // all 0 to select colour A; the second is 0x8000FC00, whose low half is an opaque colour A
    // with red at 31. The bytes of a block are 00 00 00 00 00 FC 00 80.
    for (int i = 0; i < 4; ++i)
        for (std::uint32_t w : { 0u, 0x80000000u | 0x8000u | (31u << 10) })
            for (int k = 0; k < 4; ++k)
                pvrtc.push_back(std::uint8_t(w >> (8 * k)));
    const std::int32_t pvr = NewID();
    Device().LoadTexture2D(pvr, 2, pvrtc.data(), int(pvrtc.size()), 8, 8, kTexFormatPVRTC_RGB4, 1, 1, 0, 0, 0);
    EXPECT_NE(console.Text().find("WARNING: PVRTC texture format is not supported, decompressing texture\n"), std::string::npos);
    PointClamp(pvr);
    // The image is one flat colour, so four samples are enough.
    for (const Texel& t : DrawTexels(pvr, 2, 2))
        EXPECT_TRUE(Near(t, { 255, 0, 0, 255 })) << Describe(t);
}

TEST_F(TextureUploadTest, UndecodableFormatUploadsNothing)
{
    // ATC is neither taken by Mesa nor decoded in software.
    std::vector<std::uint8_t> atc(8, 0x33);
    const std::int32_t id = NewID();
    gltest::LogMessages log;
    gltest::ConsoleCapture console;
    gltest::GLCallRecorder calls;
    Device().LoadTexture2D(id, 2, atc.data(), 8, 4, 4, kTexFormatATC_RGB4, 1, 1, 0, 0, 0);
    // The 8 bytes are the right size for one 4x4 block, so the refusal comes from the format and
    // not from a length check. Summing both counts rules out either kind of upload.
    EXPECT_EQ(calls.CountOf("glTexImage2D") + calls.CountOf("glCompressedTexImage2D"), 0u);
    EXPECT_TRUE(log.Contains("can not be decompressed"));
    EXPECT_NE(console.Text().find("WARNING: ATC texture format is not supported"), std::string::npos);
}

TEST_F(TextureUploadTest, SamplerParametersMatchTheirTable)
{
    const std::int32_t id = NewID();
    // The full chain of 4x4, 2x2 and 1x1 is supplied so that the mipmapped filters are set on a
    // texture that has its levels.
    std::vector<std::uint8_t> chain(std::size_t(FullMipChainByteSize(4, 4, kTexFormatRGBA32)), 0);
    Device().LoadTexture2D(id, 2, chain.data(), int(chain.size()), 4, 4, kTexFormatRGBA32, 3, 1, 0, 0, 0);
    struct Case
    {
        int filter, wrap;
        bool mips;
        GLint min, mag, wrapGL;
    };
    // Mipmaps change only the minifying filter, since GL has no mipmapped magnifying filter. Wrap
    // 0 repeats and wrap 1 clamps, on both axes.
    const Case cases[] = {
        { 0, 0, false, GL_NEAREST, GL_NEAREST, GL_REPEAT },
        { 1, 1, false, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE },
        { 2, 0, false, GL_LINEAR, GL_LINEAR, GL_REPEAT }, // trilinear without mips is bilinear
        { 0, 1, true, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE },
        { 1, 0, true, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT },
        { 2, 1, true, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE },
    };
    for (const Case& c : cases)
    {
        // The queries below read the bound texture, so this call must leave the texture bound.
        Device().SetSamplerParams(id, 2, c.filter, c.wrap, 1, c.mips, 0);
        GLint min = 0, mag = 0, s = 0, t = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
        EXPECT_EQ(min, c.min) << c.filter << " " << c.mips;
        EXPECT_EQ(mag, c.mag) << c.filter;
        EXPECT_EQ(s, c.wrapGL);
        EXPECT_EQ(t, c.wrapGL);
    }
    // Anisotropy: limited to the device's level; no call at all without the extension.
    if (GetGraphicsCaps().hasAnisoFilter)
    {
        // Lowering the device's level makes the limit visible whatever the driver offers: 16 is
        // requested and 4 must arrive.
        GetGraphicsCaps().maxAnisoLevel = 4;
        Device().SetSamplerParams(id, 2, 1, 0, 16, false, 0);
        GLfloat aniso = 0;
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &aniso);
        EXPECT_EQ(aniso, 4.0f);
    }
    GetGraphicsCaps().hasAnisoFilter = false;
    gltest::GLCallRecorder calls;
    Device().SetSamplerParams(id, 2, 1, 0, 16, false, 0);
    EXPECT_EQ(calls.CountOf("glTexParameterf"), 0u);
    // The four calls that remain match the four parameters read back above: two filters and two
    // wrap modes.
    EXPECT_EQ(calls.CountOf("glTexParameteri"), 4u);
}

TEST_F(TextureUploadTest, FreeingResetsTheUnitsThatHeldTheTexture)
{
    // Taken from the device and not from NewID, because the test frees the texture itself and
    // TearDown need not do so again.
    const std::int32_t id = Device().NewTextureID();
    const std::vector<std::uint8_t> data = FourTexels(kTexFormatRGBA32);
    Device().LoadTexture2D(id, 2, data.data(), int(data.size()), 2, 2, kTexFormatRGBA32, 1, 1, 0, 0, 0);
    const GLuint name = TextureIdMap::Query(id);
    ASSERT_NE(name, 0u);
    // Loading leaves the texture recorded on unit 0, which gives the free below something to
    // reset.
    EXPECT_EQ(Device().GetState().textures[0].glName, std::int32_t(name));
    const std::size_t records = GetGpuAllocationCount();
    Device().FreeTexture(id);
    EXPECT_EQ(TextureIdMap::Query(id), 0u);
    // GL unbinds a deleted texture, so the device's record of the unit must go back to -1; a kept
    // name would no longer describe what GL has bound.
    EXPECT_EQ(Device().GetState().textures[0].glName, -1);
    EXPECT_FALSE(glIsTexture(name));
    // Exactly one allocation record goes with the texture, which keeps the memory accounting
    // balanced.
    EXPECT_EQ(GetGpuAllocationCount(), records - 1);
    Device().FreeTexture(id); // twice is harmless
}

TEST_F(TextureUploadTest, RegionUploadsReplaceARectangle)
{
    const std::int32_t id = NewID();
    std::vector<std::uint8_t> base(4 * 4 * 4, 0);
    Device().LoadTexture2D(id, 2, base.data(), int(base.size()), 4, 4, kTexFormatRGBA32, 1, 1, 0, 0, 0);
    const std::uint8_t argb[4] = { 255, 10, 20, 30 };
    // Replaces the single texel at x = 2, y = 1 of level 0. The source bytes are in ARGB order, so
    // the upload has to reorder them to RGBA.
    Device().LoadTexture2DRegion(id, 0, 2, 1, 1, 1, kTexFormatARGB32, argb, 0);
    const std::vector<std::uint8_t> texels = textest::ReadBackTexture(TextureIdMap::Query(id), 4, 4);
    // Row 1, column 2 of a 4-wide image, 4 bytes per texel: the offset is 24.
    const std::uint8_t* p = &texels[(1 * 4 + 2) * 4];
    EXPECT_EQ(p[0], 10);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 30);
    EXPECT_EQ(p[3], 255);
    // A texel outside the rectangle keeps its value from the first upload.
    EXPECT_EQ(texels[0], 0);
    // A texture ID without a GL texture does nothing.
    gltest::GLCallRecorder calls;
    Device().LoadTexture2DRegion(Device().NewTextureID(), 0, 0, 0, 1, 1, kTexFormatARGB32, argb, 0);
    // Counts GL calls of every kind, so not even a bind may be made.
    EXPECT_EQ(calls.Count(), 0u);
}

TEST_F(TextureUploadTest, ReadPixelsClipsToTheFramebufferAndTheImage)
{
    const float green[4] = { 0, 1, 0, 1 };
    Device().Clear(kGfxClearAll, green, 1.0f, 0);
    // Straight read of whole rows.
    std::vector<std::uint8_t> rows(64 * 2 * 4, 0);
    ImageView whole(64, 2, 64 * 4, kTexFormatRGBA32, rows.data());
    EXPECT_TRUE(Device().ReadPixelsInto(whole, 0, 0, 64, 2, 0, 0));
    // Index 1 is the green byte of the first pixel and size - 3 = 509 that of the last, so both
    // ends of the two rows were filled.
    EXPECT_EQ(rows[1], 255);
    EXPECT_EQ(rows[rows.size() - 3], 255);

    // Destination offset and a rectangle past the framebuffer's edge: only the overlap is written.
    std::vector<std::uint8_t> small(4 * 4 * 3, 7);
    ImageView image(4, 4, 12, kTexFormatRGB24, small.data());
    // Only 2 x 2 pixels of the rectangle lie inside the 64 x 48 framebuffer, from (62, 46) on.
    // They land at columns and rows 1 and 2 of the image, and the filler value 7 must survive
    // everywhere else.
    EXPECT_TRUE(Device().ReadPixelsInto(image, 62, 46, 4, 4, 1, 1));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const std::uint8_t* p = &small[std::size_t(y * 4 + x) * 3];
            const bool written = x >= 1 && x < 3 && y >= 1 && y < 3;
            EXPECT_EQ(p[1], written ? 255 : 7) << x << "," << y;
        }
    // Nothing left after clipping, an unsupported format: false.
    EXPECT_FALSE(Device().ReadPixelsInto(image, 80, 0, 4, 4, 0, 0));
    // The source rectangle is inside the framebuffer here; it is the destination column 5 that
    // lies outside the 4-wide image.
    EXPECT_FALSE(Device().ReadPixelsInto(image, 0, 0, 4, 4, 5, 0));
    std::vector<std::uint8_t> bgra(16, 0);
    ImageView unsupported(2, 2, 8, kTexFormatBGRA32, bgra.data());
    // Size and rectangle are valid, so the format alone causes the refusal.
    EXPECT_FALSE(Device().ReadPixelsInto(unsupported, 0, 0, 2, 2, 0, 0));
}
