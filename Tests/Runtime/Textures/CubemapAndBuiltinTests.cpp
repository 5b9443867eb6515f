// Cube maps (checks, six faces through a cube stage, the image-count refusal), volume textures on
// a device without them, and the built-in generated textures with their values.

#include "Runtime/Camera/LightAttenuation.h"
#include "Runtime/GfxDevice/TextureCombiners.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture3D.h"
#include "Tests/Runtime/Textures/TextureObjectTestSupport.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace
{
using textest::NewTexture;

// Checks cube maps by drawing them, volume textures by their refusals, and the generated built-in
// textures and the light attenuation curve by their values. A cube map's faces are filled in main
// memory, uploaded, then sampled by a draw whose vertices share one direction, so the pixel read
// back shows a single face. The built-in textures are held in static state: a test calls Init
// before the getters, and the fixture calls Forget before and after it. Refusals are judged by the
// log, the recorded GL calls and the upload state.
class CubemapTest : public textest::TextureObjectTest
{
protected:
    // The whole viewport drawn through one cube stage replacing colour with the texture's, with
    // one direction for every vertex; the centre pixel read back.
    std::array<int, 4> DrawDirection(std::int32_t textureID, float x, float y, float z)
    {
        textest::UseWholeViewport(Device());
        textest::DrawThroughReplaceStage(Device(), textureID, 4, [=](float, float, float* t) {
            t[0] = x;
            t[1] = y;
            t[2] = z;
        });
        std::uint8_t p[4] = {};
        // EXPECT, not ASSERT, because a fatal assertion cannot be used in a function that returns
        // a value. After a failed read the pixel may still hold its initial zeros, and black is
        // none of the face colours.
        EXPECT_TRUE(Device().ReadScreenPixels(32, 24, 1, 1, p));
        return { p[0], p[1], p[2], p[3] };
    }
};

// Indexed by image number, in the same order as the directions of the sampling test. The six
// colours differ from one another, so two swapped faces would show.
const std::uint8_t kFaceColors[6][4] = {
    { 255, 0, 0, 255 }, { 0, 255, 0, 255 }, { 0, 0, 255, 255 }, { 255, 255, 0, 255 }, { 0, 255, 255, 255 }, { 255, 0, 255, 255 },
};
} // namespace

TEST_F(CubemapTest, InitChecksSquarePowerOfTwoFaces)
{
    Cubemap* cube = NewTexture<Cubemap>();
    gltest::LogMessages log;
    // Both sides are powers of two, so only the square check can refuse this size. The next call
    // uses a square size to get to the power-of-two check.
    EXPECT_FALSE(cube->InitCubemap(64, 32, kTexFormatRGBA32, 0));
    EXPECT_TRUE(log.Contains("Cubemap faces must be square"));
    EXPECT_FALSE(cube->InitCubemap(48, 48, kTexFormatRGBA32, 0));
    EXPECT_TRUE(log.Contains("Texture has non-power of two size"));
    EXPECT_TRUE(cube->InitCubemap(8, 8, kTexFormatRGBA32, 1));
    EXPECT_EQ(cube->GetImageCount(), 6);
    EXPECT_EQ(cube->GetDimension(), 4);
    EXPECT_EQ(cube->GetClassID(), 89);
}

TEST_F(CubemapTest, SixFacesSampleThroughACubeStage)
{
    Cubemap* cube = NewTexture<Cubemap>();
    ASSERT_TRUE(cube->InitCubemap(4, 4, kTexFormatRGBA32, 0));
    for (int face = 0; face < 6; ++face)
    {
        std::uint8_t* p = cube->GetImageData(face);
        // A 4x4 face has 16 texels of 4 bytes, so i = 15 writes bytes 60 to 63, the last ones of
        // the top level.
        for (int i = 0; i < 16; ++i)
            std::copy(kFaceColors[face], kFaceColors[face] + 4, p + 4 * i);
    }
    // The fill above changed only the copy in main memory; the draw samples the device's copy, so
    // the upload has to come first.
    cube->UpdateImageDataDontTouchMipmap();
    ASSERT_TRUE(cube->IsUploaded());
    EXPECT_EQ(cube->GetSettings().m_WrapMode, 1);
    // Each direction points along one axis to the middle of a face, in the order +X, -X, +Y, -Y,
    // +Z, -Z. Face 3, for example, is sampled with (0, -1, 0) and must come back yellow.
    const float directions[6][3] = { { 1, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 }, { 0, 0, 1 }, { 0, 0, -1 } };
    for (int face = 0; face < 6; ++face)
    {
        const std::array<int, 4> p = DrawDirection(cube->GetTextureID(), directions[face][0], directions[face][1], directions[face][2]);
        // Alpha is left out, and the tolerance of 2 leaves room for a screen that stores fewer
        // bits per channel.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p[std::size_t(c)], kFaceColors[face][c], 2) << "face " << face;
    }
}

TEST_F(CubemapTest, ACubeWithoutSixImagesUploadsNothing)
{
    // A plain texture's single image read as a cube map's: the stored form names the image count.
    Cubemap* cube = NewTexture<Cubemap>();
    // InitTexture accepts an image count of 1 where InitCubemap gives 6. The size is square, so
    // only the count can trip the condition named in the log.
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
    gltest::LogMessages log;
    gltest::GLCallRecorder calls;
    cube->UploadTexture(true);
    EXPECT_TRUE(log.Contains("GetGLWidth() != GetGLHeight() || m_ImageCount != 6"));
    EXPECT_EQ(calls.CountOf("glTexImage2D"), 0u);
    EXPECT_FALSE(cube->IsUploaded());
    // No cube-map support: never uploaded, data kept.
    Cubemap* other = NewTexture<Cubemap>();
    ASSERT_TRUE(other->InitCubemap(2, 2, kTexFormatRGBA32, 0));
    // Cleared after InitCubemap has succeeded, so the image data exists and only the upload meets
    // the missing support.
    GetGraphicsCaps().maxCubeMapSize = 0;
    other->UploadTexture(true);
    EXPECT_FALSE(other->IsUploaded());
    EXPECT_NE(other->GetRawImageData(), nullptr);
}

TEST_F(CubemapTest, VolumeTexturesOnADeviceWithoutThem)
{
    gltest::LogMessages log;
    Device().LoadTexture3D(Device().NewTextureID(), nullptr, 1, 1, 1, kTexFormatRGBA32, 1, 1);
    EXPECT_TRUE(log.Contains("3D textures are not supported by OpenGLES!"));

    Texture3D* volume = Texture3D::CreateFromCode();
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(volume->InitTexture(4, 4, 16, kTexFormatAlpha8, false));
    // 4 * 4 * 16 texels of one byte each.
    EXPECT_EQ(volume->GetDataSize(), 256u);
    gltest::GLCallRecorder calls;
    volume->UpdateImageData(true);
    EXPECT_FALSE(volume->IsUploaded());
    EXPECT_EQ(calls.Count(), 0u);
    // Each of the three refused calls breaks one rule: a compressed format at a valid size, then
    // 2048, a power of two that is too large, then 3, which is in range but no power of two.
    EXPECT_FALSE(volume->InitTexture(4, 4, 16, kTexFormatDXT1, false));
    EXPECT_TRUE(log.Contains("Invalid texture foramt for Texture3D"));
    EXPECT_FALSE(volume->InitTexture(2048, 1, 1, kTexFormatAlpha8, false));
    EXPECT_TRUE(log.Contains("Texture3D has out of range widht / height / depth"));
    EXPECT_FALSE(volume->InitTexture(3, 4, 4, kTexFormatAlpha8, false));
    EXPECT_TRUE(log.Contains("Texture3D has non-power of two size"));
    EXPECT_EQ(volume->GetDataSize(), 256u); // refused calls leave it unchanged
    EXPECT_EQ(volume->GetClassID(), 117);
    // A mip-mapped volume: the chain of 4x4x16 has five levels.
    EXPECT_TRUE(volume->InitTexture(4, 4, 16, kTexFormatAlpha8, true));
    EXPECT_EQ(volume->CountMipmaps(), 5);
    // The levels are 4x4x16, 2x2x8, 1x1x4, 1x1x2 and 1x1x1. A side that has reached 1 stays there
    // while the depth goes on halving.
    EXPECT_EQ(volume->GetDataSize(), 256u + 32 + 4 + 2 + 1);
    // Made with CreateFromCode, not through the fixture's helper, so the test destroys it itself.
    DestroySingleObject(volume);
}

namespace
{
class BuiltinTexturesTest : public textest::TextureObjectTest
{
protected:
    void SetUp() override
    {
        textest::TextureObjectTest::SetUp();
        // Drops textures held since an earlier test. Init makes nothing while they are held, so
        // without this a test could see old objects.
        BuiltinTextures::Forget();
    }
    void TearDown() override
    {
        BuiltinTextures::Forget();
        textest::TextureObjectTest::TearDown();
    }
    // Address of a texel in the first level, with rows packed without padding. In a 4-wide RGBA32
    // texture, (3, 2) is at byte (2 * 4 + 3) * 4 = 44.
    static const std::uint8_t* Texel(Texture2D* t, int x, int y)
    {
        return t->GetRawImageData() + (std::size_t(y) * t->GetDataWidth() + x) * GetBytesFromTextureFormat(t->GetTextureFormat());
    }
};
} // namespace

TEST_F(BuiltinTexturesTest, GeneratedValues)
{
    BuiltinTextures::Init();
    struct Solid
    {
        Texture2D* texture;
        std::array<int, 4> value;
        bool mips;
    };
    // Alpha is part of the expected value: black and red have 0, and only white has 255. Red is
    // also the only one with mip levels.
    const Solid solids[] = {
        { BuiltinTextures::GetBumpTexture(), { 127, 127, 255, 127 }, false },
        { BuiltinTextures::GetWhiteTexture(), { 255, 255, 255, 255 }, false },
        { BuiltinTextures::GetBlackTexture(), { 0, 0, 0, 0 }, false },
        { BuiltinTextures::GetRedTexture(), { 255, 0, 0, 0 }, true },
        { BuiltinTextures::GetGrayTexture(), { 127, 127, 127, 127 }, false },
    };
    for (const Solid& s : solids)
    {
        ASSERT_NE(s.texture, nullptr);
        EXPECT_EQ(s.texture->GetHideFlags(), 13);
        EXPECT_EQ(s.texture->GetSettings().m_Aniso, 0);
        EXPECT_EQ(s.texture->HasMipMap(), s.mips);
        EXPECT_TRUE(s.texture->IsUploaded());
        // Reads the device's copy as well, since the image in main memory could be right while the
        // upload was wrong.
        const std::vector<std::uint8_t> device = textest::ReadBackTexture(TextureIdMap::Query(s.texture->GetTextureID()), 4, 4);
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(Texel(s.texture, 3, 2)[c], s.value[std::size_t(c)]);
            // Texel 5 of a 4-wide image is (1, 1), an inner texel, as a second sample beside (3,
            // 2) above.
            EXPECT_EQ(device[std::size_t(5 * 4 + c)], s.value[std::size_t(c)]);
        }
    }
    EXPECT_EQ(BuiltinTextures::GetBlackTextureID(), BuiltinTextures::GetBlackTexture()->GetTextureID());

    Texture2D* ramp = BuiltinTextures::GetGrayscaleRampTexture();
    ASSERT_NE(ramp, nullptr);
    // The value equals the column number, and alpha carries the ramp as well as red.
    EXPECT_EQ(Texel(ramp, 200, 1)[0], 200);
    EXPECT_EQ(Texel(ramp, 200, 1)[3], 200);
    EXPECT_EQ(ramp->GetSettings().m_WrapMode, 1);

    Texture2D* halo = BuiltinTextures::GetHaloFalloffTexture();
    ASSERT_NE(halo, nullptr);
    EXPECT_EQ(halo->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(*Texel(halo, 32, 32), 255);
    EXPECT_EQ(*Texel(halo, 0, 32), 0);
    // Halfway from the edge to the centre the value is three quarters of 255, 191.25 cut to 191. A
    // linear fade would give about 127.
    EXPECT_EQ(*Texel(halo, 16, 32), 191);

    Texture2D* falloff = BuiltinTextures::GetLightFalloffTexture();
    ASSERT_NE(falloff, nullptr);
    EXPECT_EQ(falloff->GetTextureFormat(), kTexFormatAlpha8); // no 16-bit single-channel format here
    EXPECT_EQ(falloff->GetDataWidth(), 1024);
    EXPECT_EQ(*Texel(falloff, 0, 0), 255);
    // Column x holds the curve at x / 1024, scaled to a byte and rounded to nearest by adding 0.5
    // before the cut to int. Column 512 is therefore the curve at 0.5.
    EXPECT_EQ(*Texel(falloff, 512, 0), int(LightAttenuationCurve(0.5f) * 255.0f + 0.5f));
    EXPECT_EQ(*Texel(falloff, 1023, 0), int(LightAttenuationCurve(1023.0f / 1024.0f) * 255.0f + 0.5f));

    // Default textures per dimension: 2D and "any" share one, the cube reads 128, no volume.
    const std::int32_t default2D = BuiltinTextures::GetDefaultTextureIDForDimension(2);
    EXPECT_NE(default2D, 0);
    EXPECT_EQ(BuiltinTextures::GetDefaultTextureIDForDimension(5), default2D);
    // Byte 100 is the first channel of texel 25, which is (9, 1) in a 16-wide image.
    EXPECT_EQ(textest::ReadBackTexture(TextureIdMap::Query(default2D), 16, 16)[100], 128);
    EXPECT_EQ(BuiltinTextures::GetDefaultTextureIDForDimension(3), 0);
    EXPECT_EQ(BuiltinTextures::GetDitherMaskInstanceID(), 0);
    const std::int32_t cube = BuiltinTextures::GetDefaultTextureIDForDimension(4);
    ASSERT_NE(cube, 0);
    for (int face = 0; face < 6; ++face)
    {
        const std::vector<std::uint8_t> texel = textest::ReadBackTexture(TextureIdMap::Query(cube), 1, 1, face);
        EXPECT_EQ(texel, (std::vector<std::uint8_t>{ 128, 128, 128, 128 })) << "face " << face;
    }

    // A second Init makes nothing.
    std::vector<SInt32> before;
    // Compares instance IDs, not counts, so a texture that was destroyed and made again would show
    // too.
    Object::FindAllDerivedObjects(ClassID(Texture), &before, true);
    BuiltinTextures::Init();
    std::vector<SInt32> after;
    Object::FindAllDerivedObjects(ClassID(Texture), &after, true);
    EXPECT_EQ(before, after);
}

TEST_F(BuiltinTexturesTest, RandomRotationIsTheSameOnEveryRun)
{
    BuiltinTextures::Init();
    Texture2D* rotation = BuiltinTextures::GetRandomRotationTexture();
    ASSERT_NE(rotation, nullptr);
    // Copied out before Forget, so the later comparison does not read through the first texture's
    // pointer.
    std::vector<std::uint8_t> first(rotation->GetRawImageData(), rotation->GetRawImageData() + 16 * 16 * 4);
    for (std::size_t i = 0; i < first.size(); i += 4)
    {
        // The four bytes have the pattern of a 2x2 rotation matrix: equal values on the diagonal,
        // opposite ones off it. Opposite values stored around the middle of the byte range add up
        // to 255 or 256, depending on rounding, as 100 and 155 do.
        EXPECT_EQ(first[i], first[i + 3]) << i;
        const int sum = first[i + 1] + first[i + 2];
        EXPECT_TRUE(sum == 255 || sum == 256) << i << ": " << sum;
    }
    // Not a constant: the generator moves.
    EXPECT_NE(first[0], first[4 * 37]);
    BuiltinTextures::Forget();
    BuiltinTextures::Init();
    Texture2D* again = BuiltinTextures::GetRandomRotationTexture();
    ASSERT_NE(again, rotation);
    EXPECT_EQ(std::vector<std::uint8_t>(again->GetRawImageData(), again->GetRawImageData() + first.size()), first);
}

TEST(LightAttenuation, CurveFadesBetweenTheConstants)
{
    EXPECT_FLOAT_EQ(LightAttenuationCurve(0.0f), 1.0f);
    // The values up to 0.64 fit 1 / (1 + 25x): 0.2 gives 1/6 and 0.64 gives 1/17.
    EXPECT_FLOAT_EQ(LightAttenuationCurve(0.2f), 1.0f / 6.0f);
    EXPECT_FLOAT_EQ(LightAttenuationCurve(0.64f), 1.0f / 17.0f); // below the fade start
    // 0.82 is midway between 0.64 and 1, so the unfaded value 1 / (1 + 20.5) is halved.
    EXPECT_NEAR(LightAttenuationCurve(0.82f), (1.0f / 21.5f) * 0.5f, 1e-4);
    EXPECT_NEAR(LightAttenuationCurve(1.0f), 0.0f, 1e-6); // 1 itself still fades (to about 0)
    // Beyond 1 the result is exactly zero, so this needs no tolerance.
    EXPECT_EQ(LightAttenuationCurve(1.5f), 0.0f);
}
