// The reduced-resolution blit texture: an engine texture standing for the shell's GL texture,
// with no pixels of its own.

#include "Classes/Orvel/LowerResBlitTexture.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"

#include <gtest/gtest.h>

namespace
{
class LowerResBlitTextureTest : public gltest::GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        if (Object::GetInstanceIDMap() == nullptr)
            InitializeObjectRegistry();
        gltest::GLES20DeviceTest::SetUp();
    }
};
} // namespace

TEST_F(LowerResBlitTextureTest, AnswersAsATextureOfTheShellsSize)
{
    LowerResBlitTexture* texture = CreateLowerResBlitTexture(kInstantiateOrCreateFromCodeAwakeFromLoad);
    ASSERT_NE(texture, nullptr);
    texture->SetHideFlags(13);
    EXPECT_EQ(texture->GetHideFlags(), 13);
    EXPECT_NE(texture->GetInstanceID(), 0);
    EXPECT_NE(texture->GetTextureID(), 0);
    EXPECT_EQ(texture->GetDimension(), 2);

    GLuint shellTexture = 0;
    glGenTextures(1, &shellTexture);
    RegisterExternalRenderTexture(*texture, shellTexture, 384, 576);
    EXPECT_EQ(TextureIdMap::Query(texture->GetTextureID()), shellTexture);
    EXPECT_EQ(texture->GetDataWidth(), 384);
    EXPECT_EQ(texture->GetGLWidth(), 384);
    EXPECT_EQ(texture->GetGLHeight(), 576);
    EXPECT_FLOAT_EQ(texture->GetTexelSize().x, 1.0f / 384.0f);
    EXPECT_FLOAT_EQ(texture->GetTexelSize().y, 1.0f / 576.0f);
    EXPECT_EQ(texture->GetUnscaledTextureID(), texture->GetTextureID());
    // A later registration replaces the entry.
    RegisterExternalRenderTexture(*texture, shellTexture + 1000, 320, 480);
    EXPECT_EQ(TextureIdMap::Query(texture->GetTextureID()), shellTexture + 1000);
    EXPECT_EQ(texture->GetGLHeight(), 480);

    // Pixels, mip maps and uploads: nothing happens and nothing is reported.
    gltest::LogMessages log;
    gltest::GLCallRecorder calls;
    std::uint8_t pixels[16] = {};
    ImageView view(2, 2, 8, kTexFormatRGBA32, pixels);
    EXPECT_FALSE(texture->ExtractImage(view, 0));
    EXPECT_FALSE(texture->HasMipMap());
    EXPECT_EQ(texture->CountMipmaps(), 1);
    texture->ApplySettings();
    texture->UploadToGfxDevice();
    texture->UnloadFromGfxDevice(true);
    EXPECT_EQ(calls.Count(), 0u);
    EXPECT_EQ(log.Count(), 0u);
    // The texture limit reloads every live texture of the process (the built-in ones among them,
    // made by the rendering library's class set-up wherever it is linked): this one keeps the
    // shell's GL name.
    Texture::SetMipSkipLevels(Texture::GetMipSkipLevels() + 1, true);
    Texture::SetMipSkipLevels(0, false);
    EXPECT_EQ(TextureIdMap::Query(texture->GetTextureID()), shellTexture + 1000);

    TextureIdMap::Remove(texture->GetTextureID());
    glDeleteTextures(1, &shellTexture);
    DestroySingleObject(texture);
}
