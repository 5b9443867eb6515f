// Screen captures on the headless 64 x 48 context, checked by decoding the files written: the
// window-sized capture with the screen's top row first, the super-sampled capture's renders and
// interleave, the clamped factors, what a super-sampled capture changes and puts back (camera
// projections, mip biases, anisotropy limits), the later of two requests, and the two failures.

#include "Runtime/Camera/Renderable.h"
#include "Runtime/Textures/ScreenCapture.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/Camera/CameraSceneFixture.h"
#include "Tests/Runtime/Textures/ImageCodecFixtures.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <set>

namespace
{
// Clears the whole target to a red of 20 * (its call number) and records what a render sees.
class CountingClear : public Renderable
{
public:
    void RenderRenderable(bool) override
    {
        ++calls;
        glDisable(GL_SCISSOR_TEST);
        glClearColor(float(20 * calls) / 255.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (Camera* camera = GetCameraRegistry().GetCurrentCamera())
        {
            const Matrix4x4f& m = camera->GetProjectionMatrix();
            offsets.insert({ m.m_Data[12], m.m_Data[13] });
        }
        if (watched != nullptr)
            biases.push_back(watched->GetMipBias());
        if (plain != nullptr)
            plainBiases.push_back(plain->GetMipBias());
        Texture::GetAnisoLimits(anisoMin, anisoMax);
    }
    int calls = 0;
    std::set<std::pair<float, float>> offsets;
    Texture* watched = nullptr;
    Texture* plain = nullptr;
    std::vector<float> biases;
    std::vector<float> plainBiases;
    int anisoMin = 0, anisoMax = 0;
};

class ScreenCaptureTest : public scenetest::CameraSceneFixture<>
{
protected:
    void SetUp() override
    {
        scenetest::CameraSceneFixture<>::SetUp();
        if (HasFatalFailure())
            return;
        GetCameraRegistry().AddRenderable(&m_Clear, 2000);
    }
    void TearDown() override
    {
        WaitForScreenshotThread();
        if (GetCameraRegistryPtr() != nullptr)
            GetCameraRegistry().RemoveRenderable(&m_Clear);
        scenetest::CameraSceneFixture<>::TearDown();
    }
    std::string Capture(const char* name, int factor)
    {
        const std::string path = m_Folder.Path() + "/" + name;
        QueueScreenshot(path.c_str(), factor);
        EXPECT_TRUE(HasPendingScreenshot());
        CaptureScreenshotNow();
        EXPECT_FALSE(HasPendingScreenshot());
        WaitForScreenshotThread();
        return path;
    }
    // Red above the middle row, blue below it, drawn straight into the target.
    static void PaintHalves()
    {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 24, 64, 24);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    static const std::uint8_t* Pixel(const codecfixture::ReadPNG& png, int x, int rowFromTop)
    {
        return &png.rgba[(std::size_t(rowFromTop) * png.width + x) * 4];
    }

    TemporaryFolder m_Folder;
    CountingClear m_Clear;
};

TEST_F(ScreenCaptureTest, FactorsZeroAndOneWriteTheWindowWithTheTopRowFirst)
{
    for (int factor : { 0, 1, -2 })
    {
        PaintHalves();
        const codecfixture::ReadPNG png = codecfixture::ReadPNGFile(Capture("window.png", factor).c_str());
        ASSERT_TRUE(png.ok) << factor;
        EXPECT_EQ(png.width, 64);
        EXPECT_EQ(png.height, 48);
        EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_RGB);
        EXPECT_EQ(Pixel(png, 5, 0)[0], 255);
        EXPECT_EQ(Pixel(png, 5, 0)[2], 0);
        EXPECT_EQ(Pixel(png, 60, 47)[0], 0);
        EXPECT_EQ(Pixel(png, 60, 47)[2], 255);
        EXPECT_EQ(m_Clear.calls, 0) << "a window-sized capture renders nothing";
    }
}

TEST_F(ScreenCaptureTest, FactorThreeRendersNineTimesAndInterleavesTheReadBacks)
{
    Camera& camera = MakeCamera();
    const Rectf viewport(0.0f, 0.0f, 1.0f, 1.0f);
    camera.SetNormalizedViewportRect(viewport);
    const codecfixture::ReadPNG png = codecfixture::ReadPNGFile(Capture("super.png", 3).c_str());
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(m_Clear.calls, 9);
    ASSERT_EQ(png.width, 192);
    ASSERT_EQ(png.height, 144);
    // Render k = o * 3 + j (k from 0) filled result pixel (x * 3 + j, y * 3 + o), y from the bottom.
    int wrong = 0;
    for (int rowFromTop = 0; rowFromTop < png.height; ++rowFromTop)
        for (int x = 0; x < png.width; ++x)
        {
            const int y = png.height - 1 - rowFromTop;
            const int k = (y % 3) * 3 + x % 3;
            wrong += std::abs(int(Pixel(png, x, rowFromTop)[0]) - 20 * (k + 1)) > 1;
        }
    EXPECT_EQ(wrong, 0);
    // Nine different sub-pixel offsets of the orthographic projection's translation.
    EXPECT_EQ(m_Clear.offsets.size(), 9u);
    // The camera computes its own projection again, over its own viewport.
    EXPECT_TRUE(camera.IsProjectionImplicit());
    EXPECT_EQ(camera.GetNormalizedViewportRect().width, viewport.width);
    Matrix4x4f expected;
    camera.CalculateProjectionMatrix(camera.GetProjectionNear(), camera.GetProjectionFar(), expected);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(camera.GetProjectionMatrix().m_Data[i], expected.m_Data[i]) << i;
}

TEST_F(ScreenCaptureTest, AFactorAboveSixteenIsSixteen)
{
    MakeCamera();
    CameraRegistrySetWindowRect(0.0f, 0.0f, 4.0f, 3.0f);
    const codecfixture::ReadPNG png = codecfixture::ReadPNGFile(Capture("forty.png", 40).c_str());
    CameraRegistrySetWindowRect(0.0f, 0.0f, 64.0f, 48.0f);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(m_Clear.calls, 256);
    EXPECT_EQ(png.width, 64);
    EXPECT_EQ(png.height, 48);
}

TEST_F(ScreenCaptureTest, SuperSamplingLowersMipBiasesOfMipMappedTexturesOnlyAndPutsEverythingBack)
{
    MakeCamera();
    Texture2D* mipped = SolidTexture(1, 2, 3);
    ASSERT_TRUE(mipped->InitTexture(8, 8, kTexFormatRGBA32, 1, 1));
    mipped->SetMipBias(0.25f);
    Texture2D* plain = SolidTexture(4, 5, 6);
    plain->SetMipBias(0.5f);
    m_Clear.watched = mipped;
    m_Clear.plain = plain;
    Texture::SetAnisoLimits(2, 8);

    Capture("bias.png", 4);
    ASSERT_EQ(m_Clear.biases.size(), 16u);
    for (float bias : m_Clear.biases)
        EXPECT_FLOAT_EQ(bias, 0.25f - 3.0f);  // 1 + log2(4)
    for (float bias : m_Clear.plainBiases)
        EXPECT_FLOAT_EQ(bias, 0.5f);
    EXPECT_EQ(m_Clear.anisoMin, 16);
    EXPECT_EQ(m_Clear.anisoMax, 16);

    EXPECT_FLOAT_EQ(mipped->GetMipBias(), 0.25f);
    EXPECT_FLOAT_EQ(plain->GetMipBias(), 0.5f);
    int minimum = 0, maximum = 0;
    Texture::GetAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 2);
    EXPECT_EQ(maximum, 8);
    Texture::ResetQualityState();
}

TEST_F(ScreenCaptureTest, OfTwoRequestsBeforeAPresentOnlyTheSecondIsWritten)
{
    const std::string first = m_Folder.Path() + "/first.png";
    QueueScreenshot(first.c_str(), 0);
    const std::string second = Capture("second.png", 0);
    EXPECT_FALSE(IsFileCreated(first));
    EXPECT_TRUE(codecfixture::ReadPNGFile(second.c_str()).ok);
    // Nothing is pending any more: another present captures nothing.
    CaptureScreenshotNow();
    WaitForScreenshotThread();
}

TEST_F(ScreenCaptureTest, AnImageThatCannotBeHadOrAFileThatCannotBeWrittenIsLogged)
{
    struct Case
    {
        const char* name;
        float width, height;
        int factor;
    };
    // Outside the target: the read-back is refused. 9000 x 9000 at 16 would need 82 GB.
    for (const Case& c : { Case{ "outside", 200.0f, 200.0f, 0 }, Case{ "huge", 9000.0f, 9000.0f, 16 } })
    {
        LogCapture log;
        CameraRegistrySetWindowRect(0.0f, 0.0f, c.width, c.height);
        const std::string path = Capture("failed.png", c.factor);
        CameraRegistrySetWindowRect(0.0f, 0.0f, 64.0f, 48.0f);
        EXPECT_EQ(log.CountContaining("Failed to capture screen shot"), 1u) << c.name;
        EXPECT_FALSE(IsFileCreated(path)) << c.name;
        EXPECT_EQ(m_Clear.calls, 0) << c.name;
    }
    LogCapture log;
    const std::string path = m_Folder.Path() + "/no/such/folder/shot.png";
    QueueScreenshot(path.c_str(), 0);
    CaptureScreenshotNow();
    WaitForScreenshotThread();
    EXPECT_EQ(log.CountContaining("Failed to store screen shot"), 1u);
    EXPECT_FALSE(IsFileCreated(path));
}
} // namespace
