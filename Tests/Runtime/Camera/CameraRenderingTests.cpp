// A camera on the headless 64 x 48 device: the scissored clear of its viewport and the shader
// values it publishes.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Tests/Runtime/Camera/SceneFixture.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"

using namespace scenetest;

// Runs a camera against a real headless OpenGL ES 2.0 device and checks the results on the device:
// pixels read back after a clear, and the built-in shader vectors, matrices and viewport after the
// camera prepares its targets. SetUp builds the scene, then the context, then the device that
// needs that context, and opens a frame. TearDown takes them down with the context last. The tests
// are skipped where no such context can be made.
class CameraOnDeviceTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        m_Context = std::make_unique<gltest::HeadlessGLContext>(2, 64, 48);
        if (!m_Context->IsValid())
            GTEST_SKIP() << "no headless OpenGL ES 2.0 context";
        gltest::ResetGraphicsGlobals();
        m_Device = static_cast<GfxDeviceGLES20*>(NewGfxDeviceGLES20());
        ASSERT_NE(m_Device, nullptr);
        InstallGfxDevice(m_Device);
        m_Device->BeginFrame();
    }
    // Also runs after a skipped or failed SetUp, when m_Device may still be null. The scene goes
    // first, while the device is still installed; the device is uninstalled before it is deleted,
    // and the context outlives both.
    void TearDown() override
    {
        SceneTest::TearDown();
        if (m_Device != nullptr)
        {
            InstallGfxDevice(nullptr);
            ORVEL_DELETE(m_Device, kMemGfxDevice);
        }
        gltest::ResetGraphicsGlobals();
        m_Context.reset();
    }
    Camera& Make(float size)
    {
        Camera& camera = NewCamera("Cam", Vector3f(0, 0, -10), size);
        Track(*camera.GetGameObjectPtr());
        return camera;
    }
    void Pixel(int x, int y, std::uint8_t out[4]) { ASSERT_TRUE(m_Device->ReadScreenPixels(x, y, 1, 1, out)); }
    // Looks up a built-in vector by its shader name and returns the value the device holds now, so
    // call it after the camera has published. An unknown name fails the test and gives a zero
    // vector, which lets the remaining checks run.
    Vector4f Vector(const char* name)
    {
        BuiltinShaderParamNames::Init();
        int index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        return index >= 0 ? m_Device->GetBuiltinParamValues().GetVectorParam(index) : Vector4f(0, 0, 0, 0);
    }

    std::unique_ptr<gltest::HeadlessGLContext> m_Context;
    GfxDeviceGLES20* m_Device = nullptr;
};

TEST_F(CameraOnDeviceTest, ClearIsScissoredToTheViewport)
{
    Camera& camera = Make(24.0f);
    // Whole target black first.
    const float black[4] = { 0, 0, 0, 1 };
    m_Device->Clear(kGfxClearAll, black, 1.0f, 0);
    camera.SetClearFlags(Camera::kSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // The right half of the target, x from 32 to 63. Of the two pixels read below, x = 10 lies
    // outside it and must stay black, while x = 50 lies inside and must turn red.
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    camera.Clear();
    std::uint8_t left[4], right[4];
    Pixel(10, 20, left);
    Pixel(50, 20, right);
    EXPECT_EQ(left[0], 0);
    EXPECT_EQ(right[0], 255);
    EXPECT_FALSE(m_Device->IsScissorEnabled());

    // Reset values clear to (49, 77, 121, 5); depth-only and no-clear leave colour alone.
    camera.Reset();
    // The full viewport brings pixel (10, 20) inside the cleared area.
    camera.SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    camera.Clear();
    std::uint8_t reset[4];
    Pixel(10, 20, reset);
    EXPECT_NEAR(reset[0], 49, 2);
    EXPECT_NEAR(reset[1], 77, 2);
    EXPECT_NEAR(reset[2], 121, 2);
    EXPECT_NEAR(reset[3], 5, 2);
    for (UInt32 flags : { UInt32(Camera::kDepthOnly), UInt32(Camera::kDontClear) })
    {
        // Back to black each round, so a colour clear by the camera would show up as blue near 121
        // instead of 0.
        m_Device->Clear(kGfxClearAll, black, 1.0f, 0);
        camera.SetClearFlags(flags);
        camera.Clear();
        std::uint8_t pixel[4];
        Pixel(10, 20, pixel);
        EXPECT_EQ(pixel[2], 0) << "clear flags " << flags;
    }
}

TEST_F(CameraOnDeviceTest, PublishedShaderValues)
{
    Camera& camera = Make(0.0f);
    camera.SetNear(0.3f);
    camera.SetFar(1000.0f);
    // Near and far are set before this call because the values read below are derived from them.
    camera.PrepareTargetsAndMatrices(Camera::kPrepareSetTarget);

    const Vector4f zBuffer = Vector("_ZBufferParams");
    // With far / near = 1000 / 0.3 = 3333.33, x is 1 - far / near, y is far / near, and z and w
    // are those two divided by far.
    EXPECT_NEAR(zBuffer.x, -3332.33f, 0.01f);
    EXPECT_NEAR(zBuffer.y, 3333.33f, 0.01f);
    EXPECT_NEAR(zBuffer.z, -3.33233f, 1e-4f);
    EXPECT_NEAR(zBuffer.w, 3.33333f, 1e-4f);
    const Vector4f projection = Vector("_ProjectionParams");
    EXPECT_FLOAT_EQ(projection.x, 1.0f);
    EXPECT_NEAR(projection.y, 0.3f, 1e-5f);
    EXPECT_NEAR(projection.z, 1000.0f, 1e-2f);
    // One over the far distance: 1 / 1000.
    EXPECT_NEAR(projection.w, 0.001f, 1e-6f);
    const Vector4f screen = Vector("_ScreenParams");
    EXPECT_FLOAT_EQ(screen.x, 64.0f);
    EXPECT_FLOAT_EQ(screen.y, 48.0f);
    EXPECT_FLOAT_EQ(screen.z, 1.0f + 1.0f / 64.0f);
    EXPECT_FLOAT_EQ(screen.w, 1.0f + 1.0f / 48.0f);
    const Vector4f position = Vector("_WorldSpaceCameraPos");
    EXPECT_FLOAT_EQ(position.z, -10.0f);
    EXPECT_FLOAT_EQ(position.w, 0.0f);
    const Vector4f grey = Vector("orvel_ColorSpaceGrey");
    // In colour space 1 the grey is 0.5 taken through the sRGB curve: (0.5 + 0.055) / 1.055 =
    // 0.52606636, and its 2.4th power is about 0.214. The w component stays 0.5 either way.
    EXPECT_FLOAT_EQ(grey.x, GetActiveColorSpace() == 1 ? std::pow(0.52606636f, 2.4f) : 0.5f);
    EXPECT_FLOAT_EQ(grey.w, 0.5f);
    // Delta times are limited to 0.005 .. 0.2.
    const Vector4f delta = Vector("orvel_DeltaTime");
    EXPECT_GE(delta.x, 0.005f);
    EXPECT_LE(delta.x, 0.2f);
    EXPECT_NEAR(delta.y, 1.0f / delta.x, 1e-3f);
    // The frustum planes of the device's view and projection: the near plane faces forward and
    // passes 0.3 in front of the camera.
    const Vector4f nearPlane = Vector("orvel_CameraWorldClipPlanes4");
    EXPECT_NEAR(nearPlane.z, 1.0f, 1e-4f);
    // The camera sits at z = -10, so the near plane lies at z = -9.7, and z + 9.7 = 0 there gives
    // w = 9.7.
    EXPECT_NEAR(nearPlane.w, 9.7f, 1e-2f);
    // The device got the camera's matrices and the viewport.
    EXPECT_TRUE(MatricesApproximatelyEqual(m_Device->GetViewMatrix(), camera.GetWorldToCameraMatrix()));
    std::int32_t viewport[4];
    m_Device->GetViewport(viewport);
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 48);
}
