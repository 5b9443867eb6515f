#pragma once
// Meshes drawn on the headless 64 x 48 ES 2.0 device: the engine's classes, identity matrices, a
// black surface, and the colour of one pixel read back.

#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <array>
#include <cstdlib>
#include "Tests/Common/NearMatchers.h"

namespace meshtest
{
class MeshDrawTest : public gltest::GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        EnsureEngine();
        gltest::GLES20DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Context->BindFramebuffer();
        m_Device->SetViewport(0, 0, 64, 48);
        m_Device->SetProjectionMatrix(Matrix4x4f::identity);
        m_Device->SetViewMatrix(Matrix4x4f::identity);
        m_Device->SetWorldMatrix(Matrix4x4f::identity);
        ClearToBlack();
    }
    void ClearToBlack()
    {
        const float black[4] = { 0, 0, 0, 1 };
        m_Device->Clear(kGfxClearAll, black, 1.0f, 0);
    }
    std::array<int, 3> ReadRGB(int x, int y)
    {
        std::uint8_t p[4] = {};
        m_Device->ReadScreenPixels(x, y, 1, 1, p);
        return { p[0], p[1], p[2] };
    }
    static bool NearRGB(const std::array<int, 3>& p, int r, int g, int b, int tolerance = 12) { return ChannelsNear(p, r, g, b, tolerance); }
};
} // namespace meshtest
