// The Alpha8 image a dynamic font packs glyphs into, on a live device: made and recognised by
// size, glyph rectangles written into the pixel copy and sent to the device as sub-rectangles or,
// on a device that avoids partial uploads, as one whole upload; rectangles outside the image
// refused; the size of a texture's data for code outside the texture library.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2DFontUploads.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureDataSize.h"
#include "Tests/Runtime/Textures/TextureObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
class GlyphImageTest : public textest::TextureObjectTest
{
protected:
    // The alpha the device shows for texel (x, y) of the texture drawn over the viewport.
    int DeviceAlpha(Texture2D& texture, int x, int y)
    {
        Device().SetSamplerParams(texture.GetTextureID(), 2, 0, 1, 1, false, 0); // point sampling, clamped
        textest::DrawThroughReplaceStage(Device(), texture.GetTextureID(), 2, [](float u, float v, float* t) {
            t[0] = u;
            t[1] = v;
        });
        std::uint8_t p[4] = {};
        const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
        EXPECT_TRUE(Device().ReadScreenPixels((2 * x + 1) * 64 / (2 * width), (2 * y + 1) * 48 / (2 * height), 1, 1, p));
        return p[3];
    }
    static int CopyAt(Texture2D& texture, int x, int y) { return texture.GetRawImageData()[y * texture.GetDataWidth() + x]; }

    // Three texels wide and two high at (2, 1), from rows of four bytes whose last byte is not
    // part of the rectangle.
    const std::uint8_t kGlyph[8] = { 10, 20, 30, 0xEE, 40, 50, 60, 0xEE };
};
} // namespace

TEST_F(GlyphImageTest, RegionsGoToThePixelCopyAndToTheDeviceAsSubRectangles)
{
    Texture2D* texture = textest::NewTexture<Texture2D>();
    EXPECT_FALSE(Texture2DHasAlpha8ImageOfSize(*texture, 8, 4));
    ASSERT_TRUE(Texture2DInitAlpha8Image(*texture, 8, 4));
    EXPECT_TRUE(Texture2DHasAlpha8ImageOfSize(*texture, 8, 4));
    EXPECT_FALSE(Texture2DHasAlpha8ImageOfSize(*texture, 8, 8));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(TextureGetDataWidth(*texture), 8);
    EXPECT_EQ(TextureGetDataHeight(*texture), 4);

    {
        gltest::GLCallRecorder calls;
        Texture2DUploadAlpha8Region(*texture, kGlyph, 4, 2, 1, 3, 2);
        Texture2DApplyPixelCopy(*texture);
        EXPECT_EQ(calls.CountOf("glTexSubImage2D"), 1u);
        EXPECT_EQ(calls.CountOf("glTexImage2D"), 0u) << "the region is on the device already";
    }
    EXPECT_EQ(CopyAt(*texture, 2, 1), 10);
    EXPECT_EQ(CopyAt(*texture, 4, 2), 60);
    EXPECT_EQ(CopyAt(*texture, 5, 1), 0) << "the byte past the rectangle's row is not written";
    EXPECT_EQ(DeviceAlpha(*texture, 2, 1), 10);
    EXPECT_EQ(DeviceAlpha(*texture, 3, 2), 50);
    EXPECT_EQ(DeviceAlpha(*texture, 5, 1), 0);
}

TEST_F(GlyphImageTest, DevicesAvoidingPartialUploadsGetTheWholeImageOnce)
{
    GetGraphicsCaps().avoidPartialTextureUploads = true;
    Texture2D* texture = textest::NewTexture<Texture2D>();
    texture->SetIsReadable(false);
    ASSERT_TRUE(Texture2DInitAlpha8Image(*texture, 8, 4));
    EXPECT_TRUE(texture->IsReadable()) << "the pixel copy is kept for the whole uploads";
    {
        gltest::GLCallRecorder calls;
        Texture2DUploadAlpha8Region(*texture, kGlyph, 4, 2, 1, 3, 2);
        Texture2DUploadAlpha8Region(*texture, kGlyph, 4, 5, 2, 3, 2);
        EXPECT_EQ(calls.Count(), 0u) << "regions only write the pixel copy";
        Texture2DApplyPixelCopy(*texture);
        EXPECT_EQ(calls.CountOf("glTexSubImage2D") + calls.CountOf("glTexImage2D"), 1u) << "one upload of the image";
    }
    EXPECT_EQ(DeviceAlpha(*texture, 2, 1), 10);
    EXPECT_EQ(DeviceAlpha(*texture, 7, 3), 60);
    GetGraphicsCaps().avoidPartialTextureUploads = false;
}

TEST_F(GlyphImageTest, RectanglesOutsideTheImageAndOtherObjectsChangeNothing)
{
    Texture2D* texture = textest::NewTexture<Texture2D>();
    ASSERT_TRUE(Texture2DInitAlpha8Image(*texture, 8, 4));
    const struct
    {
        const char* name;
        const std::uint8_t* pixels;
        int pitch, x, y, width, height;
    } cases[] = {
        { "left of the image", kGlyph, 4, -1, 0, 3, 2 },
        { "past the right edge", kGlyph, 4, 6, 0, 3, 2 },
        { "past the bottom", kGlyph, 4, 0, 3, 3, 2 },
        { "rows shorter than the rectangle", kGlyph, 2, 0, 0, 3, 2 },
        { "a width that wraps past the edge", kGlyph, 4, 2, 0, 0x7FFFFFFF, 1 },
        { "no pixels", nullptr, 4, 0, 0, 3, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        gltest::GLCallRecorder calls;
        Texture2DUploadAlpha8Region(*texture, c.pixels, c.pitch, c.x, c.y, c.width, c.height);
        EXPECT_EQ(calls.Count(), 0u);
        std::vector<std::uint8_t> copy(texture->GetRawImageData(), texture->GetRawImageData() + 32);
        EXPECT_EQ(copy, std::vector<std::uint8_t>(32, 0));
    }

    // A texture that is not a Texture2D has no glyph image, but reports its size.
    Texture3D* volume = textest::NewTexture<Texture3D>();
    EXPECT_FALSE(Texture2DInitAlpha8Image(*volume, 8, 4));
    EXPECT_FALSE(Texture2DHasAlpha8ImageOfSize(*volume, 0, 0));
    Texture2DUploadAlpha8Region(*volume, kGlyph, 4, 0, 0, 3, 2);
    Texture2DApplyPixelCopy(*volume);
    EXPECT_EQ(TextureGetDataWidth(*volume), volume->GetDataWidth());
}
