// Shaders built from source and drawn on the ES 2.0 device of a headless context: pass state by
// pixels read back, the property sheet a pass reads, sub-shader choice and the device calls a
// repeated pass sends.

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/Pass.h"
#include "External/tintcraft/Library/TintcraftParse.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Tests/Runtime/Shaders/ShaderDrawTest.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace Tintcraft;

namespace
{
using shadertest::Pixel;
using shadertest::ShaderPtr;
using PassStateTest = shadertest::ShaderDrawTest;
} // namespace

TEST_F(PassStateTest, PassColourLiteralAndFromTheMaterialSheet)
{
    IntShader* shader = Build("Shader \"T\" { Properties { _Color (\"C\", Color) = (0, 1, 0, 1) }\n"
                              "SubShader { Pass { Cull Off Color [_Color] } } }");
    ASSERT_NE(shader, nullptr);
    std::unique_ptr<PropertySheet, void (*)(PropertySheet*)> sheet(shader->CreatePropertySheet(),
        [](PropertySheet* s) { s->Release(); });
    Pass& pass = *shader->GetActiveSubShader().GetPass(0);
    // The declared default first, then the material's value; the sheets stay independent.
    Draw(pass, sheet.get());
    EXPECT_PIXEL(Read(32, 24), 0, 255, 0);
    sheet->SetVectorComponents(FastPropertyName::Intern("_Color"), 1.0f, 0.5f, 0.0f, 1.0f);
    Draw(pass, sheet.get());
    EXPECT_PIXEL(Read(32, 24), 255, 128, 0);
    Draw(pass, shader->defaultProperties);
    EXPECT_PIXEL(Read(32, 24), 0, 255, 0);
    // Without a value in any sheet the colour reads the zero default; the global sheet serves
    // names the material lacks.
    GetGlobalProperties()->SetVectorComponents(FastPropertyName::Intern("_Color"), 1, 1, 0, 1);
    Draw(pass, nullptr);
    EXPECT_PIXEL(Read(32, 24), 255, 255, 0);
}

TEST_F(PassStateTest, RenderStateByPixels)
{
    struct Case
    {
        const char* name;
        const char* pass;
        Pixel centre;
    };
    // Each pass draws over a blue background (depth cleared to 1, the quad at depth 0.5).
    const Case cases[] = {
        { "alpha blending", "Blend SrcAlpha OneMinusSrcAlpha Color (1, 0, 0, 0.5)", { 128, 0, 128 } },
        { "additive", "Blend One One Color (1, 0, 0, 1)", { 255, 0, 255 } },
        { "ZTest Greater fails against the far plane", "ZTest Greater Color (1, 0, 0, 1)", { 0, 0, 255 } },
        { "ZTest Always", "ZTest Always Color (1, 0, 0, 1)", { 255, 0, 0 } },
        { "ColorMask RG keeps blue", "ColorMask RG Color (1, 1, 0, 1)", { 255, 255, 255 } },
        { "ColorMask 0 writes nothing", "ColorMask 0 Color (1, 1, 0, 1)", { 0, 0, 255 } },
        { "AlphaTest Greater rejects", "AlphaTest Greater 0.6 Color (1, 0, 0, 0.5)", { 0, 0, 255 } },
        { "AlphaTest Greater accepts", "AlphaTest Greater 0.4 Color (1, 0, 0, 0.5)", { 255, 0, 0 } },
        { "alpha test from a property", "AlphaTest Greater [_Cut] Color (1, 0, 0, 0.5)", { 0, 0, 255 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        IntShader* shader = Build(std::string("Shader \"S\" { Properties { _Cut (\"Cut\", Range(0, 1)) = 0.75 }\n"
                                              "SubShader { Pass { Cull Off ") + c.pass + " } } }");
        ASSERT_NE(shader, nullptr);
        Clear(0, 0, 1);
        Draw(*shader->GetActiveSubShader().GetPass(0), shader->defaultProperties);
        EXPECT_PIXEL(Read(32, 24), c.centre[0], c.centre[1], c.centre[2]);
    }
}

TEST_F(PassStateTest, StencilWrittenByOnePassTestedByTheNext)
{
    // The first pass writes 1 into the left half without colour; the second draws green where
    // the stencil equals 1. Both faces are tested under Cull Off: the second quad is drawn with
    // clockwise winding (a back face).
    IntShader* shader = Build("Shader \"S\" { SubShader {\n"
                              "Pass { Cull Off ColorMask 0 Stencil { Ref 1 Comp Always Pass Replace } }\n"
                              "Pass { Cull Off Color (0, 1, 0, 1) Stencil { Ref 1 Comp Equal } } } }");
    ASSERT_NE(shader, nullptr);
    SubShader& sub = shader->GetActiveSubShader();
    ASSERT_EQ(sub.GetPassCount(), 2);
    // Stencil 1 in the left half; the testing pass covers the top half with one winding and
    // the bottom half with the other, so front and back faces are both tested.
    Draw(*sub.GetPass(0), nullptr, -1, -1, 0, 1);
    Draw(*sub.GetPass(1), nullptr, -1, 0, 1, 1, 0.0f, false);
    Draw(*sub.GetPass(1), nullptr, -1, -1, 1, 0, 0.0f, true);
    EXPECT_PIXEL(Read(10, 36), 0, 255, 0);
    EXPECT_PIXEL(Read(10, 12), 0, 255, 0);
    EXPECT_PIXEL(Read(54, 36), 0, 0, 255);
    EXPECT_PIXEL(Read(54, 12), 0, 0, 255);
}

TEST_F(PassStateTest, CullBackSkipsOneWindingAndCullOffDrawsBoth)
{
    IntShader* back = Build("Shader \"B\" { SubShader { Pass { Color (1, 0, 0, 1) } } }");
    IntShader* off = Build("Shader \"O\" { SubShader { Pass { Cull Off Color (1, 0, 0, 1) } } }");
    ASSERT_TRUE(back && off);
    int drawnUnderCullBack = 0;
    for (bool clockwise : { false, true })
    {
        Clear(0, 0, 1);
        Draw(*back->GetActiveSubShader().GetPass(0), nullptr, -1, -1, 1, 1, 0.0f, clockwise);
        drawnUnderCullBack += Near(Read(32, 24), Pixel{ 255, 0, 0 });
        Clear(0, 0, 1);
        Draw(*off->GetActiveSubShader().GetPass(0), nullptr, -1, -1, 1, 1, 0.0f, clockwise);
        EXPECT_PIXEL(Read(32, 24), 255, 0, 0);
    }
    EXPECT_EQ(drawnUnderCullBack, 1);
}

TEST_F(PassStateTest, LinearFogFromTheGlobalFogProperties)
{
    IntShader* shader = Build("Shader \"F\" { SubShader { Pass { Cull Off Color (1, 0, 0, 1) Fog { Mode Linear } } } }");
    ASSERT_NE(shader, nullptr);
    // The fog globals are the device's built-in values (the render settings write them). Eye
    // depth of the quad is 0 with identity matrices: fog start -1, end 1 gives half fog.
    BuiltinShaderParamValues& builtins = Device().GetBuiltinParamValues();
    builtins.SetVectorParam(kShaderVecFogStart, Vector4f(-1, 0, 0, 0));
    builtins.SetVectorParam(kShaderVecFogEnd, Vector4f(1, 0, 0, 0));
    builtins.SetVectorParam(kShaderVecFogColor, Vector4f(0, 1, 0, 1));
    Draw(*shader->GetActiveSubShader().GetPass(0), nullptr);
    const Pixel p = Read(32, 24);
    const GfxFogParams& fog = Device().GetFogParams();
    EXPECT_EQ(fog.mode, kFogLinear);
    EXPECT_EQ(fog.start, -1.0f);
    EXPECT_EQ(fog.end, 1.0f);
    EXPECT_EQ(fog.color.y, 1.0f);
    EXPECT_NEAR(p[0], 128, 4) << Describe(p);
    EXPECT_NEAR(p[1], 128, 4) << Describe(p);
    // The fog ends with the pass: a pass without fog draws plain red afterwards.
    IntShader* plain = Build("Shader \"P\" { SubShader { Pass { Cull Off Fog { Mode Off } Color (1, 0, 0, 1) } } }");
    ASSERT_NE(plain, nullptr);
    Draw(*plain->GetActiveSubShader().GetPass(0), nullptr);
    EXPECT_PIXEL(Read(32, 24), 255, 0, 0);
}

TEST_F(PassStateTest, LightingWithAMaterialBlockAndADirectionalLight)
{
    IntShader* shader = Build("Shader \"L\" { SubShader { Pass { Cull Off Lighting On\n"
                              "Material { Diffuse (1, 0, 0, 1) Ambient (0, 0, 0, 1) } } } }");
    ASSERT_NE(shader, nullptr);
    const float black[4] = { 0, 0, 0, 1 };
    Device().SetAmbient(black);
    GfxVertexLight light = {};
    light.position = Vector4f(0, 0, -1, 0); // shining along -z, towards the quad's front
    light.range = 10.0f;
    light.color = Vector4f(1, 1, 1, 1);
    light.type = kLightDirectional;
    light.spotAngle = -1.0f;
    Device().SetLight(0, light);
    Device().DisableLightsFrom(1);
    Pass& pass = *shader->GetActiveSubShader().GetPass(0);
    pass.ApplyPass(nullptr);
    Device().ImmBegin(0);
    for (auto v : { std::array<float, 2>{ -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, -1 }, { 1, 1 }, { -1, 1 } })
    {
        Device().ImmNormal(0, 0, 1);
        Device().ImmVertex(v[0], v[1], 0);
    }
    Device().ImmEnd();
    const Pixel p = Read(32, 24);
    EXPECT_GT(p[0], 200) << Describe(p) << " " << Describe(Read(5, 5));
    EXPECT_LT(p[1], 10) << Describe(p);
}

TEST_F(PassStateTest, ApplyingTheSamePassAgainSendsNoRenderStateCall)
{
    IntShader* shader = Build("Shader \"R\" { SubShader { Pass { Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha\n"
                              "Color (1, 0, 0, 1) Stencil { Ref 2 Comp Always Pass Replace } } } }");
    ASSERT_NE(shader, nullptr);
    Pass& pass = *shader->GetActiveSubShader().GetPass(0);
    Draw(pass, nullptr);
    gltest::GLCallRecorder recorder;
    pass.ApplyPass(nullptr);
    shadertest::ExpectNoRenderStateCall(recorder.Names());
}

TEST_F(PassStateTest, SubShadersThatCannotRunGiveWayToTheNext)
{
    // Subtractive blending needs a capability the device may lack; the second sub-shader always
    // runs. With hasBlendSub cleared the first is dropped and the second draws.
    GetGraphicsCaps().hasBlendSub = false;
    IntShader* shader = Build("Shader \"D\" { SubShader { Pass { Cull Off BlendOp Sub Color (1, 0, 0, 1) } }\n"
                              "SubShader { Pass { Cull Off Color (0, 1, 0, 1) } } }");
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->GetSubShaderCount(), 1);
    Draw(*shader->GetActiveSubShader().GetPass(0), nullptr);
    EXPECT_PIXEL(Read(32, 24), 0, 255, 0);
    // With no sub-shader left, the shader is not built and says why.
    IntShader* none = Build("Shader \"N\" { SubShader { Pass { BlendOp Sub } } }");
    EXPECT_EQ(none, nullptr);
    bool said = false;
    for (const auto& e : m_LastErrors)
        said = said || e.message == "No subshaders can run on this graphics card";
    EXPECT_TRUE(said);
}

TEST_F(PassStateTest, SyntaxErrorBuildsNothing)
{
    EXPECT_EQ(Build("Shader \"Bad\" { SubShader { Pass { Colr (1, 0, 0, 1) } } }"), nullptr);
    EXPECT_TRUE(m_LastErrors.HasErrors());
}
