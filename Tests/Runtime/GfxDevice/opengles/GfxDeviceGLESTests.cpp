// The OpenGL ES 1.1 device on a real ES-CM 1.1 context: creation and capabilities, render state by
// GL queries and call counts, transforms, combiners, lights, material, fog and immediate geometry.

#include "Tests/Runtime/GfxDevice/opengles/GLES11DeviceFixture.h"

#include "Runtime/GfxDevice/opengles/VertexLitStageCaching.h"
#include "Runtime/GfxDevice/TextureCombiners.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <cmath>

using gltest::GetFloat;
using gltest::GetInt;

namespace
{
class GLES11Test : public gltest::GLES11DeviceTest
{
};

// Uses no fixture, because creating the device is itself under test and its console output has to
// be captured. The steps that GLES11DeviceTest would do, clearing the global state and deleting
// the device, are therefore done by hand.
TEST(GLES11CreationTest, PrintsTheInfoLogAndProbesTheCapabilities)
{
    gltest::HeadlessGLContext context(1, 64, 48);
    ASSERT_TRUE(context.IsValid());
    gltest::ResetGraphicsGlobals();
    ForgetRenderTargetStateGLES();
    // GL keeps an error until it is read. With none pending here, an error found after creation
    // must come from the device.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    GfxDevice* device = nullptr;
    std::string console;
    {
        // The capture covers creation alone; the text is taken before the block ends, and the
        // checks run outside it.
        gltest::ConsoleCapture capture;
        device = NewGfxDeviceGLES();
        console = capture.Text();
    }
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); // the probe and the first state reset are clean
    EXPECT_EQ(device->GetRenderer(), kGfxRendererOpenGLES);
    EXPECT_NE(console.find("Creating OpenGLES1.x graphics device\n"), std::string::npos);
    EXPECT_NE(console.find("Renderer: "), std::string::npos);
    EXPECT_NE(console.find("Version:  OpenGL ES-CM 1.1"), std::string::npos);

    const GraphicsCaps& caps = GetGraphicsCaps();
    // Searching backwards from position 0 can match at the start alone, so this is a test for the
    // prefix.
    EXPECT_EQ(caps.driverVersionString.rfind("Mesa ", 0), 0u) << caps.driverVersionString;
    EXPECT_EQ(caps.shaderLevel, 6);
    EXPECT_EQ(caps.maxLights, 8);
    EXPECT_EQ(caps.maxTexUnits, std::clamp(GetInt(GL_MAX_TEXTURE_UNITS), 1, 8));
    EXPECT_EQ(caps.maxTexCoords, 2);
    EXPECT_EQ(caps.maxTexImageUnits, 0);
    EXPECT_EQ(caps.maxTextureSize, GetInt(GL_MAX_TEXTURE_SIZE));
    EXPECT_FALSE(caps.supportsForwardPath);
    EXPECT_FALSE(caps.hasSeparateAlphaBlend);
    EXPECT_TRUE(caps.hasBlendSquare);
    // The table against the rules of the probe, extension by extension.
    struct Rule
    {
        const char* what;
        bool probed;
        bool expected;
    };
    const auto has = [](const char* name) { return IsGLExtensionSupported(name); };
    // Most expected values are worked out from the extension list at run time, so these rows
    // follow whatever driver is in use. The fixed expectations after the loop hold for one
    // particular driver and need changing when it does.
    const Rule rules[] = {
        { "DXT1", caps.supportsTextureFormat[kTexFormatDXT1],
            has("GL_EXT_texture_compression_s3tc") || has("GL_EXT_texture_compression_dxt1") },
        { "DXT3", caps.supportsTextureFormat[kTexFormatDXT3], has("GL_EXT_texture_compression_s3tc") },
        { "DXT5", caps.supportsTextureFormat[kTexFormatDXT5], has("GL_EXT_texture_compression_s3tc") },
        { "PVRTC", caps.supportsTextureFormat[kTexFormatPVRTC_RGB4], has("GL_IMG_texture_compression_pvrtc") },
        { "ETC", caps.supportsTextureFormat[kTexFormatETC_RGB4], has("GL_OES_compressed_ETC1_RGB8_texture") },
        { "BGRA32", caps.supportsTextureFormat[kTexFormatBGRA32], true },
        { "ARGB32", caps.supportsTextureFormat[kTexFormatARGB32], false },
        { "lod bias", caps.hasMipLevelBias, has("GL_EXT_texture_lod_bias") },
        { "anisotropy", caps.hasAnisoFilter, has("GL_EXT_texture_filter_anisotropic") },
        { "render to texture", caps.hasRenderToTexture, has("GL_OES_framebuffer_object") },
        { "depth24", caps.hasDepth24, has("GL_OES_depth24") },
        { "rt 0", caps.supportsRenderTextureFormat[0], caps.hasRenderToTexture },
        { "rt depth", caps.supportsRenderTextureFormat[1], false },
        { "rt half", caps.supportsRenderTextureFormat[2], false },
    };
    for (const Rule& rule : rules)
        EXPECT_EQ(rule.probed, rule.expected) << rule.what;
    // What this machine's Mesa offers.
    EXPECT_EQ(caps.maxTexUnits, 8);
    // By the rules above, DXT1 without DXT3 and DXT5 means that the driver lists the DXT1
    // extension by itself and not the S3TC one, which would bring all three.
    EXPECT_TRUE(caps.supportsTextureFormat[kTexFormatDXT1]);
    EXPECT_FALSE(caps.supportsTextureFormat[kTexFormatDXT3]);
    EXPECT_FALSE(caps.supportsTextureFormat[kTexFormatDXT5]);
    EXPECT_TRUE(caps.hasMipLevelBias && caps.hasAnisoFilter);
    // Vertex array objects only when binding one works: this driver lists the extension on ES-CM
    // contexts but refuses every bind there.
    auto gen = reinterpret_cast<PFNGLGENVERTEXARRAYSOESPROC>(eglGetProcAddress("glGenVertexArraysOES"));
    auto bind = reinterpret_cast<PFNGLBINDVERTEXARRAYOESPROC>(eglGetProcAddress("glBindVertexArrayOES"));
    ASSERT_TRUE(gen && bind);
    GLuint name = 0;
    gen(1, &name);
    bind(name);
    // Reading the error directly after the bind tells whether the driver accepted it; listing the
    // extension is not enough.
    const bool binds = glGetError() == GL_NO_ERROR;
    bind(0);
    // Where binding is refused, bind(0) may leave an error too, so it is read away before the
    // checks go on.
    glGetError();
    EXPECT_EQ(caps.hasVertexArrayObject, binds && has("GL_OES_vertex_array_object"));
    EXPECT_EQ(caps.npot, 2);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[4] && caps.supportsRenderTextureFormat[5] &&
        caps.supportsRenderTextureFormat[6]);
    ORVEL_DELETE(device, kMemGfxDevice);
    gltest::ResetGraphicsGlobals();
}

// ------------------------------------------------------------------------------------------------
// Render state

TEST_F(GLES11Test, UnsupportedBlendFactorsWarnAndLeaveBlendingOff)
{
    // Holds a pair of factors and the part of the warning that names the side at fault.
    struct Case
    {
        std::int32_t src, dst;
        const char* message;
    };
    // ES 1.1 takes no source colour as a source factor and no destination colour as a destination
    // factor. The last case breaks both rules and still expects a single message, the one about
    // the destination.
    const Case cases[] = {
        { kBlendSrcColor, kBlendZero, "Check source factor" },
        { kBlendOneMinusSrcColor, kBlendOne, "Check source factor" },
        { kBlendOne, kBlendDstColor, "Check destination factor" },
        { kBlendOne, kBlendSrcAlphaSaturate, "Check destination factor" },
        { kBlendSrcColor, kBlendOneMinusDstColor, "Check destination factor" },
    };
    for (const Case& c : cases)
    {
        // A valid state turns blending on first. Without it, the check at the end of the loop
        // could pass merely because blending had never been on.
        GfxBlendState enable;
        enable.srcBlend = kBlendSrcAlpha;
        enable.dstBlend = kBlendOneMinusSrcAlpha;
        Device().SetBlendState(Device().CreateBlendState(enable), 0);
        ASSERT_TRUE(glIsEnabled(GL_BLEND));
        GfxBlendState desc;
        desc.srcBlend = c.src;
        desc.dstBlend = c.dst;
        // Opened after the valid state is set, so the count of 1 belongs to the refused state.
        gltest::LogMessages log;
        Device().SetBlendState(Device().CreateBlendState(desc), 0);
        ASSERT_EQ(log.Count(), 1u) << c.src << "," << c.dst;
        EXPECT_TRUE(log.Contains(std::string("Blend mode not supported by OpenGLES! ") + c.message)) << log.Messages()[0];
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
    }
}

TEST_F(GLES11Test, BlendFactorsAndTheOpaqueCase)
{
    GfxBlendState alpha;
    alpha.srcBlend = kBlendSrcAlpha;
    alpha.dstBlend = kBlendOneMinusSrcAlpha;
    Device().SetBlendState(Device().CreateBlendState(alpha), 0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(GetInt(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(GetInt(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);

    gltest::GLCallRecorder calls;
    // One and Zero write the source unchanged, which equals no blending. The device turns GL_BLEND
    // off and has no need to send the factors.
    Device().SetBlendState(Device().CreateBlendState(GfxBlendState()), 0); // One, Zero, One, Zero
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(calls.CountOf("glBlendFunc"), 0u);
    // Equal descriptions give the same object, so states can be compared by address.
    EXPECT_EQ(Device().CreateBlendState(alpha), Device().CreateBlendState(alpha));
}

// With skipLowAlphaTest set, a "greater" test at 0.01 is left off, while 0.02 stays on. A "less"
// test stays on even at 0, so a low reference alone does not switch the test off.
TEST_F(GLES11Test, AlphaTestFollowsTheStateAndThePowerVRRule)
{
    struct Case
    {
        bool powerVR;
        std::int32_t func;
        float ref;
        bool on;
    };
    const Case cases[] = {
        { false, kFuncGreater, 0.5f, true },
        { false, kFuncDisabled, 0.5f, false },
        { false, kFuncGreater, 0.01f, true },
        { true, kFuncGreater, 0.01f, false },
        { true, kFuncGreater, 0.02f, true },
        { true, kFuncLess, 0.0f, true },
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().skipLowAlphaTest = c.powerVR;
        GfxBlendState desc;
        desc.alphaTest = c.func;
        // Setting no state first keeps a case from being compared with the one that the previous
        // round left behind.
        Device().SetBlendState(nullptr, 0);
        Device().SetBlendState(Device().CreateBlendState(desc), c.ref);
        EXPECT_EQ(bool(glIsEnabled(GL_ALPHA_TEST)), c.on) << c.powerVR << " " << c.func << " " << c.ref;
        if (c.on)
        {
            EXPECT_EQ(GetInt(GL_ALPHA_TEST_FUNC), GLint(CompareFunctionToGLES(c.func)));
            EXPECT_FLOAT_EQ(GetFloat(GL_ALPHA_TEST_REF), c.ref);
        }
    }
}

TEST_F(GLES11Test, DepthStencilAndRasterStateReadBackFromGL)
{
    GfxDepthState depth;
    depth.depthFunc = kFuncLEqual;
    depth.depthWrite = false;
    Device().SetDepthState(Device().CreateDepthState(depth));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(GetInt(GL_DEPTH_WRITEMASK), GL_FALSE);

    GfxStencilState stencil;
    stencil.stencilEnable = true;
    stencil.stencilFuncFront = kFuncEqual;
    stencil.stencilPassOpFront = kStencilOpIncrWrap; // no wrapping in ES 1.1: saturating
    stencil.writeMask = 0x0F;
    // The reference value is passed beside the state object and is not part of it, so one object
    // can serve several references.
    Device().SetStencilState(Device().CreateStencilState(stencil), 3);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(GetInt(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(GetInt(GL_STENCIL_REF), 3);
    EXPECT_EQ(GetInt(GL_STENCIL_PASS_DEPTH_PASS), GL_INCR);
    EXPECT_EQ(GetInt(GL_STENCIL_WRITEMASK), 0x0F);

    GfxRasterState raster;
    raster.cullMode = kCullFront;
    // The constant bias ends up in GL's units and the slope-scaled one in its factor.
    // glPolygonOffset takes the factor first, so the two are easy to swap.
    raster.depthBias = 2;
    raster.slopeScaledDepthBias = 1.5f;
    Device().SetRasterState(Device().CreateRasterState(raster));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), GL_FRONT);
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_FLOAT_EQ(GetFloat(GL_POLYGON_OFFSET_UNITS), 2.0f);
    EXPECT_FLOAT_EQ(GetFloat(GL_POLYGON_OFFSET_FACTOR), 1.5f);

    Device().SetDepthState(Device().CreateDepthState(GfxDepthState()));
    Device().SetTransformFlags(0, true);
    EXPECT_EQ(GetInt(GL_FRONT_FACE), GL_CCW);
    // The winding changes at once, with no draw in between: counter-clockwise normally, clockwise
    // when flipped.
    Device().SetFlipFrontFace(true);
    EXPECT_EQ(GetInt(GL_FRONT_FACE), GL_CW);
}

// Applies one set of states three times. The first run brings GL and the device's cache into line,
// the second must find nothing to send, and the third, after the cache is forgotten, must send the
// values again though none of them changed.
TEST_F(GLES11Test, SameStateSendsNothingUntilTheCacheIsForgotten)
{
    GfxBlendState blend;
    blend.srcBlend = kBlendSrcAlpha;
    blend.dstBlend = kBlendOneMinusSrcAlpha;
    blend.alphaTest = kFuncGreater;
    GfxDepthState depth;
    GfxRasterState raster;
    GfxStencilState stencil;
    const DeviceBlendState* b = Device().CreateBlendState(blend);
    const DeviceDepthState* d = Device().CreateDepthState(depth);
    const DeviceRasterState* r = Device().CreateRasterState(raster);
    const DeviceStencilState* s = Device().CreateStencilState(stencil);
    const float ambient[4] = { 0.2f, 0.3f, 0.4f, 1 };
    auto applyAll = [&] {
        Device().SetBlendState(b, 0.5f);
        Device().SetDepthState(d);
        Device().SetRasterState(r);
        Device().SetStencilState(s, 0);
        Device().SetAmbient(ambient);
        Device().SetFixedFunctionLighting(true, false, 0);
        Device().SetTransformFlags(1, false);
    };
    applyAll();
    // Created after the first run, so that run's calls are not counted.
    gltest::GLCallRecorder calls;
    applyAll();
    EXPECT_EQ(calls.Count(), 0u);

    // Makes the device treat GL's state as unknown, so equal values can no longer be skipped.
    Device().ForgetCachedState();
    calls.Reset();
    applyAll();
    EXPECT_GT(calls.CountOf("glBlendFunc"), 0u);
    EXPECT_GT(calls.CountOf("glDepthFunc"), 0u);
    EXPECT_GT(calls.CountOf("glCullFace"), 0u);
    EXPECT_GT(calls.CountOf("glStencilFunc"), 0u);
    EXPECT_GT(calls.CountOf("glLightModelfv"), 0u);
    EXPECT_TRUE(glIsEnabled(GL_BLEND) && glIsEnabled(GL_ALPHA_TEST) && glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_RESCALE_NORMAL));
}

TEST_F(GLES11Test, TransformsReadBackFromTheModelViewMatrix)
{
    Matrix4x4f view = Matrix4x4f::identity;
    view.SetPosition(Vector3f(0, 0, -5));
    Matrix4x4f world = Matrix4x4f::identity;
    world.Get(0, 0) = 2.0f;
    world.SetPosition(Vector3f(1, 2, 3));
    Device().SetViewMatrix(view);
    // No world matrix has been set yet, so it must read as the identity here; the view set above
    // stays out of it.
    EXPECT_EQ(0, std::memcmp(Device().GetWorldMatrix().GetPtr(), Matrix4x4f::identity.GetPtr(), 64));
    Device().SetWorldMatrix(world);
    Matrix4x4f readBack;
    Device().GetWorldViewMatrix(readBack);
    // Matrices are stored by columns, with the translation in elements 12 to 14. The view moves by
    // -5 along z, so the world's (1, 2, 3) becomes (1, 2, -2), and the x scale of 2 stays in
    // element 0.
    const float expected[16] = { 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, -2, 1 };
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(readBack[i], expected[i]) << i;

    Matrix4x4f projection = Matrix4x4f::identity;
    projection.Get(0, 0) = 0.5f;
    Device().SetProjectionMatrix(projection);
    float gl[16];
    glGetFloatv(GL_PROJECTION_MATRIX, gl);
    EXPECT_FLOAT_EQ(gl[0], 0.5f);
    // Loading the projection has to switch the matrix mode and then switch it back, since
    // model-view is the mode the device rests in. The tests that touch GL_TEXTURE restore it for
    // the same reason.
    EXPECT_EQ(GetInt(GL_MATRIX_MODE), GL_MODELVIEW);
}

TEST_F(GLES11Test, ProgramsAreRefusedAndViewportScissorAreKept)
{
    gltest::LogMessages log;
    // Six empty slots mean that no program is wanted, which is normal for a fixed-function device
    // and logs nothing. A single filled slot is enough for the message.
    GpuProgram* programs[6] = {};
    Device().BindPrograms(programs, nullptr);
    EXPECT_EQ(log.Count(), 0u);
    programs[kGpuProgramVertex] = reinterpret_cast<GpuProgram*>(&log); // never dereferenced
    Device().BindPrograms(programs, nullptr);
    EXPECT_TRUE(log.Contains("Shaders are not supported by OpenGLES!"));
    EXPECT_FALSE(Device().HasBoundProgram());

    Device().SetScissorRect(1, 2, 3, 4);
    EXPECT_TRUE(Device().IsScissorEnabled());
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    std::int32_t rect[4];
    Device().GetScissorRect(rect);
    EXPECT_EQ(rect[3], 4);
    Device().DisableScissor();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(GLES11Test, ReadScreenPixelsRefusesRectanglesOutsideTheTarget)
{
    ClearTo(0, 1, 0);
    std::vector<std::uint8_t> pixels(64 * 48 * 4);
    EXPECT_TRUE(Device().ReadScreenPixels(0, 0, 64, 48, pixels.data()));
    // Byte 1 is the green channel of the first pixel, which the clear set to full.
    EXPECT_EQ(pixels[1], 255);
    // One pixel to the right is enough to be refused: 1 + 64 = 65 passes the width of 64. A
    // rectangle that lies partly outside is not cut down to fit.
    EXPECT_FALSE(Device().ReadScreenPixels(1, 0, 64, 48, pixels.data()));
    EXPECT_FALSE(Device().ReadScreenPixels(-1, 0, 4, 4, pixels.data()));
    EXPECT_FALSE(Device().ReadScreenPixels(0, 0, 4, 4, nullptr));
}

// ------------------------------------------------------------------------------------------------
// Texture stages

GLint TexEnv(GLenum name)
{
    // The query goes to whichever texture unit is active, so the tests depend on unit 0 being
    // active after SetTextureStageSetup. The value stays 0 if GL refuses the name.
    GLint value = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
    return value;
}

TEST_F(GLES11Test, CombinerWordsBecomeTextureEnvironments)
{
    TextureBinding binding;
    // texture * primary, Double
    binding.colorCombiner =
        MakeTextureCombiner(kCombinerSourceTexture, kCombinerSourcePrimary, kCombinerModulate, 2);
    // a dot product on alpha goes as replace
    binding.alphaCombiner = MakeAlphaCombiner(
        MakeTextureCombiner(kCombinerSourceTexture, kCombinerSourcePrevious, kCombinerDot3, 1));
    TextureStageSetup* setup = Device().CreateTextureStageSetup(1, &binding);
    ASSERT_NE(setup, nullptr);
    Device().SetTextureStageSetup(setup, nullptr);
    EXPECT_EQ(TexEnv(GL_TEXTURE_ENV_MODE), GL_COMBINE);
    EXPECT_EQ(TexEnv(GL_COMBINE_RGB), GL_MODULATE);
    // The first argument of the combiner word becomes source 0 and the second source 1, while the
    // last number becomes the scale of the result.
    EXPECT_EQ(TexEnv(GL_SRC0_RGB), GL_TEXTURE);
    EXPECT_EQ(TexEnv(GL_SRC1_RGB), GL_PRIMARY_COLOR);
    EXPECT_EQ(TexEnv(GL_OPERAND0_RGB), GL_SRC_COLOR);
    EXPECT_EQ(TexEnv(GL_RGB_SCALE), 2);
    // GL has no dot product for the alpha channel, so the stage passes its first argument through
    // instead.
    EXPECT_EQ(TexEnv(GL_COMBINE_ALPHA), GL_REPLACE);
    EXPECT_EQ(TexEnv(GL_SRC0_ALPHA), GL_TEXTURE);
    EXPECT_EQ(TexEnv(GL_OPERAND0_ALPHA), GL_SRC_ALPHA);

    gltest::GLCallRecorder calls;
    // Resetting the unit cache lets the setup be applied again, but the remembered combiners of
    // unit 0 still match, so no environment call goes out. The caching test further down spoils
    // those remembered values to see the opposite.
    Device().ResetTextureUnitCache();
    Device().SetTextureStageSetup(setup, nullptr);
    EXPECT_EQ(calls.CountOf("glTexEnvi"), 0u);
    EXPECT_EQ(calls.CountOf("glTexEnvf"), 0u);
    Device().DeleteTextureStageSetup(setup);
    // The delete call takes the pointer by reference and clears it.
    EXPECT_EQ(setup, nullptr);
}

TEST_F(GLES11Test, InterpolationSendsTheThirdArgument)
{
    TextureBinding binding;
    binding.colorCombiner = MakeTextureCombiner(kCombinerSourceTexture, kCombinerSourcePrevious,
        std::uint32_t(kCombinerThreeArgLerp) | std::uint32_t(kCombinerSourcePrimary) | 0x08u /* invert C */, 1);
    TextureStageSetup* setup = Device().CreateTextureStageSetup(1, &binding);
    ASSERT_NE(setup, nullptr);
    Device().SetTextureStageSetup(setup, nullptr);
    // GL mixes the first two arguments by the third, as a * c + b * (1 - c). The weight is read
    // from the alpha of C, and the invert bit turns that operand into one minus alpha.
    EXPECT_EQ(TexEnv(GL_COMBINE_RGB), GL_INTERPOLATE);
    EXPECT_EQ(TexEnv(GL_SRC2_RGB), GL_PRIMARY_COLOR);
    EXPECT_EQ(TexEnv(GL_OPERAND2_RGB), GL_ONE_MINUS_SRC_ALPHA);
    Device().DeleteTextureStageSetup(setup);

    // ES 1.1 has no combine mode that multiplies and adds, so creation returns null and does not
    // fall back on a mode that would look different.
    binding.colorCombiner = MakeTextureCombiner(kCombinerSourceTexture, kCombinerSourcePrevious,
        std::uint32_t(kCombinerThreeArgMultiplyAdd) | std::uint32_t(kCombinerSourcePrimary), 1);
    EXPECT_EQ(Device().CreateTextureStageSetup(1, &binding), nullptr);
}

TEST_F(GLES11Test, MoreStagesThanUnitsAreRefused)
{
    // Lowered by hand so that the limit is met on a driver with more units. Three stages must then
    // be refused, while two, exactly the limit, must pass.
    GetGraphicsCaps().maxTexUnits = 2;
    TextureBinding bindings[3];
    EXPECT_EQ(Device().CreateTextureStageSetup(3, bindings), nullptr);
    TextureStageSetup* two = Device().CreateTextureStageSetup(2, bindings);
    EXPECT_NE(two, nullptr);
    Device().DeleteTextureStageSetup(two);
}

// Tells two kinds of skipping apart: the remembered combiners of a unit, and the stage caching
// that drops a repeated setup as a whole. The first is spoiled before each apply, so silence can
// come from the second alone.
TEST_F(GLES11Test, StageCachingSkipsARepeatedSetupOnlyWhileItIsOn)
{
    TextureBinding binding;
    TextureStageSetup* setup = Device().CreateTextureStageSetup(1, &binding);
    ASSERT_NE(setup, nullptr);
    Device().SetTextureStageSetup(setup, nullptr);
    // Make the shadow of unit 0 unknown: an apply that is not skipped sends the combiners again.
    auto forgetCombiners = [&] { Device().GetState().textures[0].colorCombiner = -1; };
    gltest::GLCallRecorder calls;
    // The setup was applied before caching began, and it still counts as the one in place.
    BeginVertexLitStageCaching();
    forgetCombiners();
    Device().SetTextureStageSetup(setup, nullptr);
    EXPECT_EQ(calls.Count(), 0u);
    // Resetting the unit cache makes the next apply go out even while caching.
    Device().ResetTextureUnitCache();
    forgetCombiners();
    Device().SetTextureStageSetup(setup, nullptr);
    EXPECT_GT(calls.CountOf("glTexEnvi"), 0u);
    EndVertexLitStageCaching();
    calls.Reset();
    forgetCombiners();
    Device().SetTextureStageSetup(setup, nullptr);
    EXPECT_GT(calls.CountOf("glTexEnvi"), 0u);
    Device().DeleteTextureStageSetup(setup);
}

// ------------------------------------------------------------------------------------------------
// Lights, material and fog

TEST_F(GLES11Test, LightsMaterialAndFogReadBackFromGL)
{
    // GL may hold several errors at once, so they are read until none is left. The spot loop below
    // would otherwise report an old one.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    GfxVertexLight directional = {};
    // With w at 0 this is a direction. It reaches GL negated, 1 becoming -1 in the check below,
    // because GL wants the vector that points towards the light.
    directional.position = Vector4f(0, 1, 0, 0);
    directional.color = Vector4f(0.5f, 0.25f, 1, 1);
    // A negative angle means that this is no spot light, and GL expresses that with a cutoff of
    // 180.
    directional.spotAngle = -1.0f;
    directional.quadAtten = 0.0f;
    Device().SetLight(0, directional);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    float v[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, v); // eye space: the model-view matrix is the identity
    EXPECT_FLOAT_EQ(v[1], -1.0f);
    EXPECT_FLOAT_EQ(v[3], 0.0f);
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, v);
    EXPECT_FLOAT_EQ(v[1], 0.25f);
    glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, v);
    EXPECT_FLOAT_EQ(v[0], 180.0f);

    struct SpotCase
    {
        float angle, cutoff, exponent;
    };
    // GL's cutoff is half of the full angle and may not pass 90, apart from the special 180: 60
    // gives 30, and 250 would give 125 but is held at 90. The exponent drops from 12 to 0 at 180
    // degrees and must not go below that, since GL takes no negative one.
    const SpotCase spots[] = { { 60, 30, 12 }, { 180, 90, 0 }, { 250, 90, 0 } };
    for (const SpotCase& c : spots)
    {
        GfxVertexLight spot = directional;
        spot.position = Vector4f(0, 0, 0, 1);
        spot.spotAngle = c.angle;
        Device().SetLight(1, spot);
        glGetLightfv(GL_LIGHT1, GL_SPOT_CUTOFF, v);
        EXPECT_FLOAT_EQ(v[0], c.cutoff) << c.angle;
        glGetLightfv(GL_LIGHT1, GL_SPOT_EXPONENT, v);
        EXPECT_NEAR(v[0], c.exponent, 1e-4f) << c.angle;
        // GL answers a cutoff or exponent outside its range with an error and keeps the old value,
        // so this check catches a missing limit.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    Device().DisableLightsFrom(0);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0) || glIsEnabled(GL_LIGHT1));

    const float ambient[4] = { 0.1f, 0.2f, 0.3f, 0.5f }, diffuse[4] = { 0.4f, 0.5f, 0.6f, 0.7f };
    const float specular[4] = { 1, 1, 1, 1 }, emission[4] = { 0, 0, 0, 0 };
    // Shininess is multiplied by 128 and held to GL's range of 0 to 128: 0.5 gives 64, 2.0 would
    // give 256 and stops at 128, and -1.0 becomes 0.
    const struct
    {
        float shininess, sent;
    } shininess[] = { { 0.5f, 64 }, { 2.0f, 128 }, { -1.0f, 0 } };
    for (const auto& c : shininess)
    {
        Device().SetMaterial(ambient, diffuse, specular, emission, c.shininess);
        glGetMaterialfv(GL_FRONT, GL_SHININESS, v);
        EXPECT_FLOAT_EQ(v[0], c.sent);
    }
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, v);
    EXPECT_FLOAT_EQ(v[3], 1.0f); // ambient goes with alpha 1
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, v);
    EXPECT_FLOAT_EQ(v[3], 0.7f);

    GfxFogParams fog = {};
    fog.mode = kFogExp2;
    fog.color = Vector4f(0.25f, 0.5f, 0.75f, 1);
    fog.density = 0.3f;
    fog.start = 1;
    fog.end = 10;
    Device().EnableFog(fog);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_EQ(GetInt(GL_FOG_MODE), GL_EXP2);
    EXPECT_FLOAT_EQ(GetFloat(GL_FOG_DENSITY), 0.3f);
    // The end distance is sent as well, though squared exponential fog works from the density
    // alone.
    EXPECT_FLOAT_EQ(GetFloat(GL_FOG_END), 10.0f);
    Device().DisableFog();
    EXPECT_FALSE(glIsEnabled(GL_FOG));
}

// Mode 2 is the one ES 1.1 can do, where the vertex colour drives ambient and diffuse together, so
// it passes silently. Mode 1 gives a warning, and mode 0 turns colour material off.
TEST_F(GLES11Test, ColorMaterialModesAndTheirWarning)
{
    gltest::LogMessages log;
    Device().SetFixedFunctionLighting(true, false, 2);
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_EQ(log.Count(), 0u);
    Device().SetFixedFunctionLighting(true, false, 1);
    EXPECT_TRUE(log.Contains("Unsupported color material mode (only AmbientAndDiffuse is supported by OpenGLES)!"));
    Device().SetFixedFunctionLighting(false, false, 0);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

// ------------------------------------------------------------------------------------------------
// Texture coordinates and immediate geometry

TEST_F(GLES11Test, TexGenMatricesAreLoadedAtDrawTime)
{
    const std::uint8_t texel[4] = { 255, 255, 255, 255 };
    // The texture's content plays no part here; the stage just needs a texture so that its matrix
    // is prepared.
    const std::int32_t id = Upload(texel, 4, 1, 1, kTexFormatRGBA32);
    Device().SetTexture(0, 0, 0, id, 2, 0.0f);
    Matrix4x4f view = Matrix4x4f::identity;
    view.SetPosition(Vector3f(3, 4, 5));
    Device().SetViewMatrix(view);

    Device().SetTexMatrix(0, 2, kTexGenSphereMap, true, nullptr);
    EXPECT_TRUE(Device().TexGenNeedsNormal(0));
    EXPECT_TRUE(Device().AnyTexGenNeedsNormal());
    // SetTexMatrix comes before the draw, but the generated matrix depends on the view and world
    // of that draw. It is loaded at this point, so reading GL any earlier would show an older
    // matrix.
    Device().PrepareDrawCall(false);
    float m[16];
    glMatrixMode(GL_TEXTURE);
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    glMatrixMode(GL_MODELVIEW);
    // Only the rotation of view x world enters: the translation stays the sphere map's 0.5.
    EXPECT_FLOAT_EQ(m[0], 0.5f);
    // If the view's translation of 3 got in, this would be 0.5 * 3 + 0.5 = 2.
    EXPECT_FLOAT_EQ(m[12], 0.5f);
    EXPECT_FLOAT_EQ(m[13], 0.5f);
    EXPECT_FLOAT_EQ(m[10], 0.0f);

    Device().SetTexMatrix(0, 2, kTexGenEyeLinear, true, nullptr);
    EXPECT_TRUE(Device().TexGenNeedsPosition(0));
    Device().PrepareDrawCall(false);
    glMatrixMode(GL_TEXTURE);
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    glMatrixMode(GL_MODELVIEW);
    // Here the translation does belong: the texture and world matrices are the identity, so the
    // view's x of 3 arrives unchanged.
    EXPECT_FLOAT_EQ(m[12], 3.0f); // eye linear is texture x view x world

    gltest::LogMessages log;
    // Logging starts before the mode is set, so the test accepts the warning from this call or
    // from the preparation after it.
    Device().SetTexMatrix(0, 2, kTexGenCubeReflect, true, nullptr);
    Device().PrepareDrawCall(false);
    EXPECT_TRUE(log.Contains("TexGen cube modes are not supported by OpenGLES!"));
    Device().FreeTexture(id);
}

TEST_F(GLES11Test, ImmediateQuadsAndTheSplitOfLongBatches)
{
    Device().ClearDrawStats();
    ClearTo(0, 0, 1);
    gltest::GLCallRecorder calls;
    DrawQuad(0);
    Device().ImmBegin(kPrimitiveQuads);
    // The corners come from the bits of i, giving (0, 0), (1, 0), (0, 1) and (1, 1). Their order
    // does not matter, as just the counters are checked for this batch.
    for (int q = 0; q < 2; ++q)
        for (int i = 0; i < 4; ++i)
            Device().ImmVertex(float(i & 1), float(i >> 1), 0);
    Device().ImmEnd();
    EXPECT_TRUE(Near(Read(32, 24), 255, 255, 255));
    // A reference to the live counters, so the loop further down sees them cleared and counted
    // again for each case.
    const GfxDeviceStats::Counters& c = Device().GetFrameStats().counters;
    EXPECT_EQ(c.drawCalls, 2);
    EXPECT_EQ(c.triangles, 2 + 4); // 8 vertices: 12 indices, 4 triangles

    struct Case
    {
        std::int32_t topology;
        int vertices;
        int draws;
        int primitives;
    };
    // 252 divides by 2, 3 and 4, so a split there cuts no line, triangle or quad. Triangles: 252 +
    // 3 vertices give 84 + 1. Lines: 252 + 8 give 126 + 4. A strip split there carries two
    // vertices over, so 250 + 4 triangles add up to 256 - 2 and none is lost at the seam. Points
    // are not drawn at all.
    const Case cases[] = {
        { kPrimitiveTriangles, 252, 1, 84 },
        { kPrimitiveTriangles, 255, 2, 85 },      // the 253rd vertex draws the 252 queued first
        { kPrimitiveTriangleStrip, 256, 2, 254 }, // the strip goes on from its last edge
        { kPrimitiveLines, 260, 2, 130 },
        { kPrimitivePoints, 10, 0, 0 },
    };
    for (const Case& t : cases)
    {
        Device().ClearDrawStats();
        Device().ImmBegin(t.topology);
        for (int i = 0; i < t.vertices; ++i)
            Device().ImmVertex(float(i % 7) * 0.1f, float(i % 5) * 0.1f, 0);
        Device().ImmEnd();
        EXPECT_EQ(c.drawCalls, t.draws) << t.topology;
        EXPECT_EQ(c.primitives, t.primitives) << t.topology;
    }

    gltest::LogMessages log;
    // Units count from 0, so with eight of them 8 is the first that doesn't exist.
    Device().ImmTexCoord(8, 0, 0, 0);
    EXPECT_TRUE(log.Contains("Invalid unit for texcoord"));
}
} // namespace
