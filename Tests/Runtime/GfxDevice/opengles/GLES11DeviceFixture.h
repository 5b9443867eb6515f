#pragma once
// Fixture for the ES 1.1 device tests: a headless ES-CM 1.1 context with its own framebuffer, the
// process-wide graphics state put back to program start, and the device created and installed.

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/GpuProgramKinds.h"
#include "Runtime/GfxDevice/TextureCombiners.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"

#include <array>
#include "Tests/Common/NearMatchers.h"

namespace gltest
{
class GLES11DeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<HeadlessGLContext>(1, 64, 48);
        ASSERT_TRUE(m_Context->IsValid()) << "no headless OpenGL ES-CM 1.1 context";
        ResetGraphicsGlobals();
        ForgetRenderTargetStateGLES();
        m_Device = static_cast<GfxDeviceGLES*>(NewGfxDeviceGLES());
        ASSERT_NE(m_Device, nullptr);
        InstallGfxDevice(m_Device);
        m_Device->SetViewport(0, 0, 64, 48);
        m_Device->SetProjectionMatrix(Matrix4x4f::identity);
        m_Device->SetViewMatrix(Matrix4x4f::identity);
    }
    void TearDown() override
    {
        InstallGfxDevice(nullptr);
        ORVEL_DELETE(m_Device, kMemGfxDevice);
        m_Device = nullptr;
        ForgetRenderTargetStateGLES();
        ResetGraphicsGlobals();
        m_Context.reset();
    }
    GfxDeviceGLES& Device() { return *m_Device; }

    void ClearTo(float r, float g, float b)
    {
        const float color[4] = { r, g, b, 1 };
        Device().Clear(kGfxClearAll, color, 1.0f, 0);
    }
    std::array<int, 4> Read(int x, int y)
    {
        std::uint8_t p[4] = {};
        EXPECT_TRUE(Device().ReadScreenPixels(x, y, 1, 1, p));
        return { p[0], p[1], p[2], p[3] };
    }
    static bool Near(const std::array<int, 4>& p, int r, int g, int b, int tolerance = 3) { return ChannelsNear(p, r, g, b, tolerance); }
    // A texture of one colour per texel row-major from the given bytes, uploaded through the device.
    std::int32_t Upload(const std::uint8_t* data, int size, int width, int height, int format, int mips = 1, int skip = 0)
    {
        const std::int32_t id = Device().NewTextureID();
        Device().LoadTexture2D(id, 2, data, size, width, height, format, mips, 0, skip, 0, 0);
        Device().SetSamplerParams(id, 2, 0, 1, 1, mips > 1, 0);
        return id;
    }
    // Draws a screen-covering quad with immediate geometry, textured on unit 0 when an ID is given.
    void DrawQuad(std::int32_t textureID)
    {
        if (textureID != 0)
        {
            Device().SetTexture(0, 0, 0, textureID, 2, 0.0f);
            Device().SetTexMatrix(0, 2, 0, true, nullptr);
        }
        const float white[4] = { 1, 1, 1, 1 };
        Device().SetColor(white);
        Device().ImmBegin(kPrimitiveQuads);
        const float corners[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
        const float uvs[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
        for (int i = 0; i < 4; ++i)
        {
            Device().ImmTexCoordAll(uvs[i][0], uvs[i][1], 0);
            Device().ImmVertex(corners[i][0], corners[i][1], 0);
        }
        Device().ImmEnd();
    }

    std::unique_ptr<HeadlessGLContext> m_Context;
    GfxDeviceGLES* m_Device = nullptr;
};
} // namespace gltest
