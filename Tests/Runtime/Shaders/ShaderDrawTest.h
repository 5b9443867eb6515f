/*
 * Compiles shader source into passes, draws rectangles with them and compares single pixels as RGB
 * triples. SetUp prepares the device state and a blue background; Build then parses a source and
 * keeps the result, Draw applies one of its passes and issues two triangles, and Read fetches a
 * pixel for EXPECT_PIXEL. The fixture is a template over its device fixture, so the same steps run
 * on another base.
 */
#pragma once
// Shaders built from source and drawn with immediate quads on the ES 2.0 device of a headless
// context, with the pixels read back.

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/Pass.h"
#include "External/tintcraft/Library/TintcraftParse.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include "Tests/Common/NearMatchers.h"

namespace shadertest
{
using namespace Tintcraft;
using Pixel = std::array<int, 3>;

const int kRendererGLES20 = 8;

struct ShaderDeleter
{
    void operator()(IntShader* s) const { delete s; }
};
typedef std::unique_ptr<IntShader, ShaderDeleter> ShaderPtr;

// Base: the device fixture to build on (one with texture objects, for instance).
template<class Base = gltest::GLES20DeviceTest>
class ShaderDrawFixture : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the lines below would use a device that may not exist.
        if (this->HasFatalFailure())
            return;
        InitializeTintcraft();
        this->Device().SetViewport(0, 0, 64, 48);
        // With all three matrices identity, vertex positions are already normalised device
        // coordinates: -1 to 1 spans the 64 by 48 viewport, and (0, 0) falls at pixel (32, 24).
        this->Device().SetProjectionMatrix(Matrix4x4f::identity);
        this->Device().SetViewMatrix(Matrix4x4f::identity);
        this->Device().SetWorldMatrix(Matrix4x4f::identity);
        Clear(0, 0, 1);
    }
    void TearDown() override
    {
        // Shaders go first, while the library and the device are still up; left to the member's
        // destructor, they would be deleted after both.
        m_Shaders.clear();
        CleanupTintcraft();
        Base::TearDown();
    }
    void Clear(float r, float g, float b)
    {
        const float c[4] = { r, g, b, 1.0f };
        this->Device().Clear(kGfxClearAll, c, 1.0f, 0);
    }
    // Returns null when parsing yields no shader; the messages are kept either way for ErrorText.
    // The fixture owns the result, so callers must not delete it or use it after TearDown.
    IntShader* Build(const std::string& source, const ShaderLookup& lookup = ShaderLookup())
    {
        ::ShaderErrors errors;
        IntShader* shader = ParseShader(source.data(), source.size(), lookup, nullptr, errors, kRendererGLES20);
        m_LastErrors = errors;
        if (shader)
        {
            shader->PostLoadSetup();
            m_Shaders.emplace_back(shader);
        }
        return shader;
    }
    // Draws a quad over the rectangle (normalised device coordinates) with the pass.
    void Draw(Pass& pass, const PropertySheet* props, float x0 = -1, float y0 = -1, float x1 = 1, float y1 = 1,
        float z = 0.0f, bool clockwise = false)
    {
        pass.ApplyPass(props);
        this->Device().ImmBegin(0);
        // Swapping the x ends reverses the winding: by default (-1,-1), (1,-1), (1,1) runs
        // counter-clockwise, while clockwise gives (1,-1), (-1,-1), (-1,1).
        const float xa = clockwise ? x1 : x0, xb = clockwise ? x0 : x1;
        this->Device().ImmVertex(xa, y0, z);
        this->Device().ImmVertex(xb, y0, z);
        this->Device().ImmVertex(xb, y1, z);
        this->Device().ImmVertex(xa, y0, z);
        this->Device().ImmVertex(xb, y1, z);
        this->Device().ImmVertex(xa, y1, z);
        this->Device().ImmEnd();
    }
    Pixel Read(int x, int y)
    {
        std::uint8_t p[4] = {};
        EXPECT_TRUE(this->Device().ReadScreenPixels(x, y, 1, 1, p));
        return { p[0], p[1], p[2] };
    }
    // The tolerance absorbs rounding: a channel of 0.5 is 127.5 of 255 and may read back as 127 or
    // 128.
    static bool Near(const Pixel& a, const Pixel& b, int tolerance = 2) { return ChannelsNear(a, b[0], b[1], b[2], tolerance); }
    // The messages of the last build, one a line.
    std::string ErrorText() const
    {
        std::string text;
        for (const ::ShaderErrors::ShaderError& e : m_LastErrors)
            text += std::to_string(e.line) + ": " + e.message + "\n";
        return text;
    }
    static std::string Describe(const Pixel& p)
    {
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }

    std::vector<ShaderPtr> m_Shaders;
    ::ShaderErrors m_LastErrors;
};

typedef ShaderDrawFixture<> ShaderDrawTest;

// Fails for every render-state call among the recorded ones (blend, depth, stencil, culling,
// colour mask, capability switches).
inline void ExpectNoRenderStateCall(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
    {
        EXPECT_EQ(name.find("glBlend"), std::string::npos) << name;
        EXPECT_EQ(name.find("glDepth"), std::string::npos) << name;
        EXPECT_EQ(name.find("glStencil"), std::string::npos) << name;
        EXPECT_EQ(name.find("glCullFace"), std::string::npos) << name;
        // Compared whole, unlike the prefixes above, so glEnableVertexAttribArray is still
        // allowed.
        EXPECT_NE(name, "glEnable");
        EXPECT_NE(name, "glDisable");
        EXPECT_NE(name, "glColorMask");
    }
}
} // namespace shadertest

// Works only inside the fixture, whose Near and Describe it calls; on failure the actual
// expression is evaluated a second time for the message.
#define EXPECT_PIXEL(actual, ...) EXPECT_TRUE(Near(actual, Pixel{ __VA_ARGS__ })) << Describe(actual)
