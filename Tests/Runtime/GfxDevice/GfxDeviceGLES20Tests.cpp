/*
 * Drives the ES 2.0 device through its public calls and checks the outcome in three places: the
 * pixels and state that GL itself reports, the GL calls counted by a recorder, and the device's
 * own cached state and built-in shader values. Each test gets a fresh 64 by 48 target and a newly
 * installed device from the fixture. Several tests first spoil a value or bind something else, so
 * that a call which did nothing would be noticed. The last part uses recording vertex buffers to
 * observe what is rebuilt or forgotten after a lost context.
 */
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengles20/FixedFunctionProgramGLES20.h"
#include "Runtime/Math/MatrixKernels.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace gltest;

using GfxDeviceGLES20Test = GLES20DeviceTest;

namespace
{
const float kClearColor[4] = { 0.25f, 0.5f, 0.75f, 1.0f };

// Counts the wrong pixels and checks the total once, so a bad image gives one failure instead of
// thousands. The data must be tightly packed RGBA, four bytes to a pixel.
void ExpectEveryPixel(const std::vector<std::uint8_t>& pixels, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        wrong += pixels[i] != r || pixels[i + 1] != g || pixels[i + 2] != b || pixels[i + 3] != a;
    EXPECT_EQ(wrong, 0u) << "first pixel " << int(pixels[0]) << " " << int(pixels[1]) << " " << int(pixels[2]) << " " << int(pixels[3]);
}

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// The shell table holds a plain function pointer, which can carry no object, so the count lives in
// a global that the test sets to zero before use.
int gPresented = 0;
void CountPresent() { ++gPresented; }
} // namespace

TEST_F(GfxDeviceGLES20Test, ClearReadsBackInEveryPixel)
{
    Device().Clear(kGfxClearAll, kClearColor, 1.0f, 0);
    std::vector<std::uint8_t> pixels(64 * 48 * 4, 0);
    ASSERT_TRUE(Device().ReadScreenPixels(0, 0, 64, 48, pixels.data()));
    ExpectEveryPixel(pixels, 64, 128, 191, 255);
    EXPECT_FLOAT_EQ(GetFloat(GL_DEPTH_CLEAR_VALUE), 1.0f);
    // The first clear learned the bound framebuffer as the display's, with its 24-bit depth.
    EXPECT_EQ(GetDefaultFramebufferGLES20(), m_Context->Framebuffer());
    EXPECT_EQ(Device().GetDepthBufferFormat(), 2);
}

TEST_F(GfxDeviceGLES20Test, ReadBackRefusesRectanglesOutsideTheTarget)
{
    Device().Clear(kGfxClearColor, kClearColor, 1.0f, 0);
    // Large enough for the biggest rectangle below, so one accepted by mistake would still write
    // inside the vector. The fill value 7 makes such a write visible.
    std::vector<std::uint8_t> pixels(65 * 49 * 4, 7);
    struct Rect { int x, y, w, h; };
    // One column too wide, one row too high, negative x, negative y, a start inside with an end
    // outside (60 + 8 = 68 > 64), and an empty width.
    const Rect refused[] = { { 0, 0, 65, 48 }, { 0, 0, 64, 49 }, { -1, 0, 8, 8 }, { 0, -1, 8, 8 }, { 60, 0, 8, 8 }, { 0, 0, 0, 8 } };
    for (const Rect& r : refused)
        EXPECT_FALSE(Device().ReadScreenPixels(r.x, r.y, r.w, r.h, pixels.data())) << r.x << "," << r.y << " " << r.w << "x" << r.h;
    EXPECT_EQ(pixels[0], 7); // nothing was written
    EXPECT_FALSE(Device().ReadScreenPixels(0, 0, 8, 8, nullptr));

    // The far corner is still inside: 56 + 8 = 64 and 40 + 8 = 48, so the limits are inclusive of
    // the target's edge.
    ASSERT_TRUE(Device().ReadScreenPixels(56, 40, 8, 8, pixels.data()));
    // Just the first 256 bytes were written; the rest still hold 7 and would count as wrong
    // pixels.
    pixels.resize(8 * 8 * 4);
    ExpectEveryPixel(pixels, 64, 128, 191, 255);
}

TEST_F(GfxDeviceGLES20Test, ReadBackReportsAGLErrorAsFailure)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0); // incomplete on a surfaceless context
    std::vector<std::uint8_t> pixels(8 * 8 * 4, 0);
    ConsoleCapture console;
    EXPECT_FALSE(Device().ReadScreenPixels(0, 0, 8, 8, pixels.data()));
    // 0x0506 is GL_INVALID_FRAMEBUFFER_OPERATION, which glReadPixels raises when the bound
    // framebuffer is incomplete.
    EXPECT_NE(console.Text().find("OpenGLES error 0x0506"), std::string::npos) << console.Text();
}

TEST_F(GfxDeviceGLES20Test, ShellCanTellTheDeviceAboutARebuiltDefaultFramebuffer)
{
    // This clear makes the device adopt the context's framebuffer as the default, so the later
    // change is a real replacement.
    Device().Clear(kGfxClearColor, kClearColor, 1.0f, 0);
    ASSERT_EQ(GetDefaultFramebufferGLES20(), m_Context->Framebuffer());

    // The shell rebuilds its surface: new framebuffer with a 16-bit depth buffer only.
    GLuint color = 0, depth = 0, framebuffer = 0;
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, 32, 32);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 32, 32);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    // Names the new default without relying on what is bound; the reset below must then bind this
    // one and not the context's framebuffer.
    SetDefaultFramebufferGLES20(framebuffer);
    m_Context->BindFramebuffer(); // something else is bound when the engine resets its targets
    ResetRenderTargetsGLES20();
    EXPECT_EQ(GetInt(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(framebuffer));
    // The formats are checked after a clear on the new target, and they must describe its 16-bit
    // depth and 5-6-5 colour instead of what the first clear found.
    Device().Clear(kGfxClearColor, kClearColor, 1.0f, 0);
    EXPECT_EQ(Device().GetDepthBufferFormat(), 1);
    EXPECT_EQ(GetCurrentColorFormatGLES20(), 4); // 5-6-5 colour bits
    EXPECT_EQ(Device().DefaultColorTargetFormat(), 4);

    // Binds the context's framebuffer again before the deletion, because deleting the bound
    // framebuffer would leave binding 0, which is incomplete here.
    m_Context->BindFramebuffer();
    glDeleteFramebuffers(1, &framebuffer);
    GLuint renderbuffers[2] = { color, depth };
    glDeleteRenderbuffers(2, renderbuffers);
}

TEST_F(GfxDeviceGLES20Test, FramesBeginEndAndPresentThroughTheShell)
{
    gPresented = 0;
    GetGfxDeviceShellServices().presentFrameToDisplay = &CountPresent;
    // Three rounds show that the inside-frame flag returns to false after each frame and that
    // every PresentFrame reaches the shell exactly once.
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_FALSE(Device().IsInsideFrame());
        Device().BeginFrame();
        EXPECT_TRUE(Device().IsInsideFrame());
        Device().EndFrame();
        Device().PresentFrame();
    }
    EXPECT_FALSE(Device().IsInsideFrame());
    EXPECT_EQ(gPresented, 3);
    EXPECT_TRUE(Device().PresentsImmediately());
    EXPECT_TRUE(Device().IsDeviceUsable());
}

TEST_F(GfxDeviceGLES20Test, DriversThatNeedItGetTheDefaultTargetClearedAtFrameStart)
{
    // Does two jobs: the device learns which framebuffer is the default, and the target gets a
    // non-zero colour, so the zeros read later must come from BeginFrame.
    Device().Clear(kGfxClearColor, kClearColor, 1.0f, 0);
    GLuint other = 0;
    glGenFramebuffers(1, &other);
    // With another framebuffer bound, BeginFrame has to switch back to the default one itself
    // before it clears.
    glBindFramebuffer(GL_FRAMEBUFFER, other);

    GetGraphicsCaps().needsDefaultTargetAtFrameStart = true;
    Device().BeginFrame();
    EXPECT_EQ(GetInt(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(m_Context->Framebuffer()));
    // Filled with 7 so that zeros can come just from the read-back and not from the vector's
    // initial content.
    std::vector<std::uint8_t> pixels(64 * 48 * 4, 7);
    ASSERT_TRUE(Device().ReadScreenPixels(0, 0, 64, 48, pixels.data()));
    ExpectEveryPixel(pixels, 0, 0, 0, 0);
    glDeleteFramebuffers(1, &other);
}

TEST_F(GfxDeviceGLES20Test, ViewProjectionStaysTrueWhicheverMatrixIsSetLast)
{
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 4.0f / 3.0f, 0.3f, 100.0f);
    const Matrix4x4f view = Translation(1.0f, 2.0f, -5.0f);
    Matrix4x4f expected;
    // The product is projection * view; both setter orders below must arrive at this same matrix.
    MultiplyMatrices4x4(&projection, &view, &expected);

    // Points into the device's live values, so the later checks see each update without fetching
    // the pointer again.
    const Matrix4x4f* builtin = Device().GetBuiltinParamValues().matrices;
    Device().SetViewMatrix(view);
    Device().SetProjectionMatrix(projection);
    EXPECT_TRUE(MatricesApproximatelyEqual(builtin[kShaderMatViewProj], expected));
    EXPECT_TRUE(MatricesApproximatelyEqual(builtin[kShaderMatProj], projection));

    // Drops the cached state between the two rounds, then sets the matrices in the opposite order.
    Device().ForgetCachedState();
    Device().SetProjectionMatrix(projection);
    Device().SetViewMatrix(view);
    EXPECT_TRUE(MatricesApproximatelyEqual(builtin[kShaderMatViewProj], expected));
    EXPECT_TRUE(MatricesApproximatelyEqual(Device().GetViewMatrix(), view));
    EXPECT_TRUE(MatricesApproximatelyEqual(Device().GetGpuProjectionMatrix(), projection));
}

TEST_F(GfxDeviceGLES20Test, WorldViewIsViewTimesWorldAndTheViewResetsTheWorld)
{
    const Matrix4x4f view = Translation(0.0f, 0.0f, -10.0f);
    Matrix4x4f world;
    world.SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    // This world matrix is meant to be lost: setting the view afterwards puts the world back to
    // identity. Callers must therefore set the view first and the world second.
    Device().SetWorldMatrix(world);
    Device().SetViewMatrix(view);
    EXPECT_TRUE(MatricesApproximatelyEqual(Device().GetWorldMatrix(), Matrix4x4f::identity));

    Device().SetWorldMatrix(world);
    Matrix4x4f worldView, expected;
    Device().GetWorldViewMatrix(worldView);
    // The order matters: view * world keeps the translation at z = -10, while world * view would
    // scale it to -20.
    MultiplyMatrices4x4(&view, &world, &expected);
    EXPECT_TRUE(MatricesApproximatelyEqual(worldView, expected));
    // Fetching the world-view matrix must leave the two lowest dirty bits clear. A reset sets all
    // three bits, giving 7.
    EXPECT_EQ(Device().GetState().transformDirty & 3u, 0u);
}

TEST_F(GfxDeviceGLES20Test, ModelTransformTypeCarriesNormalizationAndMirroring)
{
    const Matrix4x4f world = Translation(3.0f, 0.0f, 0.0f);
    // The type packs two facts: 5 is 4 + 1, where 4 turns on the mirrored backface mode and 1 is
    // the normalization. The type 2 used below has no 4 in it, so the mode must go off again.
    Device().SetModelTransform(world, 5);
    EXPECT_EQ(Device().GetState().normalization, 1);
    EXPECT_TRUE(Device().GetState().appBackfaceMode);
    EXPECT_TRUE(MatricesApproximatelyEqual(Device().GetWorldMatrix(), world));
    Device().SetModelTransform(world, 2);
    EXPECT_EQ(Device().GetState().normalization, 2);
    EXPECT_FALSE(Device().GetState().appBackfaceMode);
}

TEST_F(GfxDeviceGLES20Test, ViewportIsAlwaysSentAndScissorOnlyOnChange)
{
    {
        // The recorder is confined to this block, which keeps the direct GL queries after it out
        // of the count.
        GLCallRecorder calls;
        Device().SetViewport(1, 2, 30, 20);
        Device().SetViewport(1, 2, 30, 20);
        // Both identical calls must reach GL, as the viewport is not filtered against its last
        // value.
        EXPECT_EQ(calls.CountOf("glViewport"), 2u);
    }
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 30);
    std::int32_t stored[4] = {};
    Device().GetViewport(stored);
    EXPECT_EQ(stored[0], 1);
    EXPECT_EQ(stored[3], 20);

    {
        GLCallRecorder calls;
        Device().DisableScissor();
        Device().DisableScissor();
        // The first call goes through because a new device does not yet know the scissor state;
        // the second finds it already off and sends nothing.
        EXPECT_EQ(calls.CountOf("glDisable"), 1u);
    }
    // Setting a rectangle also switches the scissor test on, so no separate enable call is needed.
    Device().SetScissorRect(4, 5, 6, 7);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(Device().IsScissorEnabled());
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 4);
    EXPECT_EQ(box[3], 7);
    GLCallRecorder calls;
    // The test is already enabled here, so a new rectangle costs one glScissor and no glEnable.
    Device().SetScissorRect(0, 0, 8, 8);
    EXPECT_EQ(calls.CountOf("glEnable"), 0u);
    EXPECT_EQ(calls.CountOf("glScissor"), 1u);
}

TEST_F(GfxDeviceGLES20Test, MaterialClampsShininessAndOpaquesAllButDiffuse)
{
    const float ambient[4] = { 0.1f, 0.2f, 0.3f, 0.4f };
    const float diffuse[4] = { 0.5f, 0.6f, 0.7f, 0.8f };
    struct Case { float shininess; float stored; };
    // Shininess is scaled by 128 and held to 0..128: 2.5 would give 320 and is stored as 128, -1
    // becomes 0, and 0.5 becomes 64.
    const Case cases[] = { { 2.5f, 128.0f }, { -1.0f, 0.0f }, { 0.5f, 64.0f } };
    for (const Case& c : cases)
    {
        // The arrays are passed twice, so specular repeats the ambient colour and emissive the
        // diffuse one. That shows the alpha rule clearly: the same 0.8 is kept for diffuse and
        // replaced by 1 for emissive.
        Device().SetMaterial(ambient, diffuse, ambient, diffuse, c.shininess);
        EXPECT_FLOAT_EQ(Device().GetState().matShininess, c.stored);
    }
    const DeviceStateGLES20& s = Device().GetState();
    EXPECT_EQ(s.matAmbient, Vector4f(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(s.matDiffuse, Vector4f(0.5f, 0.6f, 0.7f, 0.8f));
    EXPECT_EQ(s.matSpecular, Vector4f(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(s.matEmissive, Vector4f(0.5f, 0.6f, 0.7f, 1.0f));

    const float color[4] = { 0.3f, 0.3f, 0.3f, 0.5f };
    Device().SetColor(color);
    EXPECT_EQ(s.color, Vector4f(0.3f, 0.3f, 0.3f, 0.5f));
    // Unlike the material's ambient colour, the scene ambient keeps the alpha it is given.
    Device().SetAmbient(color);
    EXPECT_EQ(Device().GetBuiltinParamValues().vectors[kShaderVecLightModelAmbient], Vector4f(0.3f, 0.3f, 0.3f, 0.5f));
}

TEST_F(GfxDeviceGLES20Test, LightsFollowTheViewMatrix)
{
    // The view has to be in place before SetLight, which stores positions and directions in view
    // space.
    Device().SetViewMatrix(Translation(0.0f, 0.0f, -10.0f));
    // A pointer to the live values. Each kind of light value occupies adjacent slots, so slot + i
    // belongs to light i.
    const Vector4f* v = Device().GetBuiltinParamValues().vectors;

    GfxVertexLight spot = {};
    spot.type = kLightSpot;
    spot.position = Vector4f(1.0f, 2.0f, 3.0f, 1.0f);
    spot.spotDirection = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
    spot.color = Vector4f(1.0f, 0.5f, 0.25f, 1.0f);
    spot.range = 3.0f;
    spot.quadAtten = 0.7f;
    spot.spotAngle = 60.0f;
    Device().SetLight(1, spot);
    const float pi = 3.14159265358979323846f;
    EXPECT_EQ(v[kShaderVecLightColor0 + 1], spot.color);
    // The view moves the point by -10 along z: 3 - 10 = -7.
    EXPECT_EQ(v[kShaderVecLightPosition0 + 1], Vector4f(1.0f, 2.0f, -7.0f, 1.0f));
    // The direction is stored negated, and with w = 0 the view's translation does not touch it.
    EXPECT_EQ(v[kShaderVecLightSpotDirection0 + 1], Vector4f(-0.0f, -0.0f, -1.0f, 0.0f));
    // For a 60 degree cone, x is the cosine of the half angle, cos 30 = 0.866. The y value is 1 /
    // (cos 15 - cos 30), about 10.01, the scale of the falloff between the inner and outer cone.
    // The quadratic attenuation goes to z unchanged and w holds the squared range, 3 * 3 = 9.
    const Vector4f atten = v[kShaderVecLightAtten0 + 1];
    EXPECT_NEAR(atten.x, std::cos(pi / 6.0f), 1e-6);
    EXPECT_NEAR(atten.y, 1.0f / (std::cos(pi / 12.0f) - std::cos(pi / 6.0f)), 1e-3);
    EXPECT_FLOAT_EQ(atten.z, 0.7f);
    EXPECT_FLOAT_EQ(atten.w, 9.0f);

    GfxVertexLight sun = {};
    sun.type = kLightDirectional;
    sun.position = Vector4f(0.0f, 1.0f, 0.0f, 0.0f);
    sun.range = 2.0f;
    Device().SetLight(0, sun);
    // A directional light has no place, so w stays 0, the view's translation has no effect, and
    // the vector is stored negated.
    EXPECT_EQ(v[kShaderVecLightPosition0], Vector4f(-0.0f, -1.0f, -0.0f, 0.0f));
    EXPECT_EQ(v[kShaderVecLightSpotDirection0], Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
    // Light types other than spot get fixed cone values, here -1 and 1; the range is squared as
    // before, 2 * 2 = 4.
    EXPECT_EQ(v[kShaderVecLightAtten0], Vector4f(-1.0f, 1.0f, 0.0f, 4.0f));
    EXPECT_EQ(Device().GetState().lightTypes[0], kLightDirectional);

    // Indices outside 0..3 are refused and write nothing.
    const BuiltinShaderParamValues before = Device().GetBuiltinParamValues();
    Device().SetLight(-1, spot);
    Device().SetLight(4, spot);
    EXPECT_EQ(std::memcmp(&before.vectors, v, sizeof(before.vectors)), 0);

    // The argument is the first light to switch off and becomes the light count. Light 0 keeps its
    // values, and the later slots get black and a neutral direction instead of stale data.
    Device().DisableLightsFrom(1);
    EXPECT_EQ(Device().GetState().lightCount, 1);
    EXPECT_EQ(v[kShaderVecLightPosition0], Vector4f(-0.0f, -1.0f, -0.0f, 0.0f));
    for (int i = 1; i < 4; ++i)
    {
        EXPECT_EQ(v[kShaderVecLightColor0 + i], Vector4f::zero);
        EXPECT_EQ(v[kShaderVecLightPosition0 + i], Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
    }
    // The count is capped at the four lights available, so 6 is stored as 4.
    Device().DisableLightsFrom(6);
    EXPECT_EQ(Device().GetState().lightCount, 4);
}

TEST_F(GfxDeviceGLES20Test, FogIsStoredAndDisabledOnce)
{
    GfxFogParams fog = {};
    fog.mode = kFogLinear;
    fog.start = 1.0f;
    fog.end = 10.0f;
    fog.density = 0.3f;
    Device().EnableFog(fog);
    EXPECT_EQ(Device().GetFogParams().mode, kFogLinear);
    EXPECT_FLOAT_EQ(Device().GetFogParams().end, 10.0f);
    // Disabling changes the mode and sets the density to 0, but leaves the end distance as it was.
    Device().DisableFog();
    EXPECT_EQ(Device().GetFogParams().mode, kFogDisabled);
    EXPECT_FLOAT_EQ(Device().GetFogParams().density, 0.0f);
    EXPECT_FLOAT_EQ(Device().GetFogParams().end, 10.0f);
}

TEST_F(GfxDeviceGLES20Test, ResetWritesTheFixedFunctionDefaults)
{
    BuiltinShaderParamValues& values = Device().GetBuiltinParamValues();
    // Overwrites two values with the opposite of their defaults, so the checks prove that the
    // reset writes them and are not satisfied by what creation left behind.
    values.vectors[kShaderVecFFColor] = Vector4f::zero;
    values.vectors[kShaderVecFFTextureEnvColor0 + 3] = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    Device().ForgetCachedState();
    EXPECT_EQ(values.vectors[kShaderVecFFColor], Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(values.vectors[kShaderVecFFMatShininess], Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(values.vectors[kShaderVecFFTextureEnvColor0 + 3], Vector4f::zero);
    EXPECT_EQ(values.vectors[kShaderVecFFFogParams], Vector4f::zero);
    // The mode becomes unknown, not disabled, so the cache claims nothing about fog after a reset.
    EXPECT_EQ(Device().GetFogParams().mode, kFogUnknown);
    const DeviceStateGLES20& s = Device().GetState();
    // All three dirty bits are set, so every derived transform counts as out of date.
    EXPECT_EQ(s.transformDirty, 7u);
    // In these cached fields -1 means unknown. It differs from any real unit or texture name, so
    // the next request cannot be mistaken for a repeat.
    EXPECT_EQ(s.activeTextureUnit, -1);
    EXPECT_EQ(s.textures[5].glName, -1);
    EXPECT_EQ(s.textures[5].texGen, -1);
    EXPECT_TRUE(s.textures[5].isIdentity);
    EXPECT_EQ(s.enabledVertexAttribs, 0u);
    // The type array has eight entries, more than the four lights SetLight accepts, and the reset
    // must cover them all.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(s.lightTypes[i], kLightDirectional);
}

TEST_F(GfxDeviceGLES20Test, ResetDisablesEveryVertexAttributeThatFits)
{
    // Enabled directly in GL, without the device knowing, so a reset that trusted its own record
    // of enabled attributes would miss them.
    for (GLuint i = 0; i < 11; ++i)
        glEnableVertexAttribArray(i);
    Device().ForgetCachedState();
    for (GLuint i = 0; i < 11; ++i)
    {
        // Starts at 1 so that a query which writes nothing fails the check.
        GLint enabled = 1;
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled, 0) << "attribute " << i;
    }
}

TEST_F(GfxDeviceGLES20Test, StatisticsClearSaveAndRestore)
{
    GfxDeviceStats& stats = Device().GetFrameStats();
    EXPECT_EQ(stats.memory.screenWidth, 64);
    // 64 * 48 is 3072 pixels, counted at 16 bytes each: 49152.
    EXPECT_EQ(stats.memory.screenBytes, 49152);
    stats.counters.drawCalls = 12;
    stats.counters.renderTargetChanges = 3;
    stats.counters.batchTime = 99;
    stats.memory.renderTextureBytes = 4096;
    // Saving must come before clearing, since the restore below brings back the saved numbers.
    Device().SaveDrawStats();
    Device().ClearDrawStats();
    EXPECT_EQ(stats.counters.drawCalls, 0);
    EXPECT_EQ(stats.counters.batchTime, 0u);
    EXPECT_EQ(stats.memory.screenBytes, 49152);
    // Clearing empties the counters but not the memory figures: the 4096 render texture bytes are
    // still added to the screen's 49152.
    EXPECT_EQ(stats.GetRenderTargetBytes(), 49152 + 4096);
    Device().RestoreDrawStats();
    EXPECT_EQ(stats.counters.drawCalls, 12);
    EXPECT_EQ(stats.counters.renderTargetChanges, 3);
    EXPECT_EQ(stats.memory.renderTextureBytes, 4096);
}

TEST_F(GfxDeviceGLES20Test, SmallBaseOperations)
{
    Device().SetObjectScaleParam(0.5f);
    // The scale travels in w, with the other three components zero.
    EXPECT_EQ(Device().GetBuiltinParamValues().objectScale, Vector4f(0.0f, 0.0f, 0.0f, 0.5f));
    // The largest accepted side is exactly 16384; one more is refused.
    EXPECT_TRUE(Device().SupportsRenderTextureSize(16384, 16));
    EXPECT_FALSE(Device().SupportsRenderTextureSize(16385, 16));
    EXPECT_EQ(Device().DefaultColorTargetFormat(), 0);
    EXPECT_EQ(Device().DefaultHdrTargetFormat(), 2);
    EXPECT_EQ(Device().MapTextureIDForUpload(42), 42);
    EXPECT_FALSE(Device().GetRenderTextureFlip());
    // Compares addresses: both arguments return the same table, not equal copies.
    EXPECT_EQ(&Device().GetBuiltinParamIndices(1), &Device().GetBuiltinParamIndices(0));
    EXPECT_EQ(Device().GetBuiltinParamIndices(1).mat[kShaderMatMVP].location, -1);

    // This records the pairing of an engine texture ID with a GL name. An ID without a pairing
    // looks up as 0, the name GL reserves for no texture.
    Device().BindNativeTexture(500, 77);
    EXPECT_EQ(Device().LookupGLTexture(500), 77u);
    EXPECT_EQ(Device().LookupGLTexture(501), 0u);
}

TEST_F(GfxDeviceGLES20Test, DisplaySurfaceWrappersMapTheirTextures)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // The arguments after the texture are a renderbuffer, here none, and the size. The final flag
    // decides the colour format: true gives 4 here, false gives 0 in the second call.
    RenderSurfaceHandle color = CreateColorSurfaceForGLObjects(nullptr, texture, 0, 64, 48, true);
    ASSERT_NE(color, nullptr);
    const std::int32_t id = color->textureID;
    EXPECT_GT(id, 10);
    EXPECT_EQ(Device().LookupGLTexture(id), texture);
    EXPECT_EQ(static_cast<RenderSurfaceGLES2*>(color)->format, 4);
    EXPECT_TRUE(color->colorSurface);
    EXPECT_EQ(color->samples, 1);

    // Reusing the record keeps its texture ID.
    EXPECT_EQ(CreateColorSurfaceForGLObjects(color, texture, 0, 32, 32, false), color);
    EXPECT_EQ(color->textureID, id);
    EXPECT_EQ(static_cast<RenderSurfaceGLES2*>(color)->format, 0);
    std::int32_t w = 0, h = 0;
    Device().GetSurfaceSize(color, w, h);
    EXPECT_EQ(w, 32);

    // This surface wraps a renderbuffer and no texture, yet still receives a texture ID of its
    // own.
    RenderSurfaceHandle depth = CreateDepthSurfaceForGLObjects(nullptr, 0, m_Context->DepthRenderbuffer(), 64, 48, true);
    EXPECT_FALSE(depth->colorSurface);
    EXPECT_TRUE(depth->hasStencil);
    EXPECT_EQ(static_cast<RenderSurfaceGLES2*>(depth)->format, 2);
    EXPECT_NE(depth->textureID, id);

    // Releasing takes the handle by reference and sets it to null, and the ID's mapping disappears
    // with the record, so the lookup below returns 0.
    ReleaseColorSurfaceForGLObjects(color);
    ReleaseDepthSurfaceForGLObjects(depth);
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(depth, nullptr);
    EXPECT_EQ(Device().LookupGLTexture(id), 0u);
    // The test generated this texture name and deletes it itself after the surface record is gone.
    glDeleteTextures(1, &texture);
}

TEST_F(GfxDeviceGLES20Test, OperationsOfLaterWorkLeaveGLAlone)
{
    GLCallRecorder calls;
    EXPECT_EQ(Device().CreateGpuSkin(), nullptr);
    EXPECT_FALSE(Device().HasBoundProgram());
    // Not one GL call may be made, even though both functions return an answer.
    EXPECT_EQ(calls.Count(), 0u);
}

namespace
{
// Buffers that record their rebuilds, in the order they happen.
class RecordingVBO : public VBO
{
public:
    // Keeps a reference to the log, so the log must be declared before the buffers and outlive
    // them.
    RecordingVBO(std::vector<std::string>& log, const char* name) : m_Log(log), m_Name(name) {}
    void Recreate() override { m_Log.push_back(m_Name); }
    void UpdateVertexData(const VertexBufferData&) override {}
    void UpdateIndexData(const IndexBufferData&) override {}
    void Draw(const VertexChannelBindings&, std::uint32_t, std::uint32_t, std::int32_t, std::uint32_t,
        std::uint32_t) override {}
    void DrawWithIndices(const VertexChannelBindings&, const std::uint16_t*, std::uint32_t, std::int32_t,
        std::uint32_t, std::uint32_t, std::uint32_t) override {}
    bool MapVertexStream(VertexStreamData&, std::uint32_t) override { return false; }
    void UnmapVertexStream(std::uint32_t) override {}
    bool IsVertexBufferLost() const override { return false; }
    void Cleanup() override {}

private:
    std::vector<std::string>& m_Log;
    std::string m_Name;
};

// Writes a fixed name to the same log, which makes its place among the listed buffers visible.
class RecordingDynamicVBO : public DynamicVBO
{
public:
    explicit RecordingDynamicVBO(std::vector<std::string>& log) : m_Log(log) {}
    bool GetChunk(std::uint32_t, std::uint32_t, std::uint32_t, DynamicRenderMode, void**, void**) override { return false; }
    void ReleaseChunk(std::uint32_t, std::uint32_t) override {}
    void DrawChunk(const VertexChannelBindings&) override {}
    void Recreate() override { m_Log.push_back("dynamic"); }

private:
    std::vector<std::string>& m_Log;
};
} // namespace

// After a lost context every listed vertex buffer rebuilds, in list order, then the dynamic one;
// a deleted buffer has left the list. The device forgets its framebuffer names and cached state.
TEST_F(GfxDeviceGLES20Test, RecreateResourcesRebuildsTheListedVertexBuffers)
{
    std::vector<std::string> log;
    // Built as first, second but linked as second, first, so the expected log shows that the list
    // order counts and not the order of construction.
    RecordingVBO first(log, "first"), second(log, "second");
    Device().LinkVBO(second.GetListNode());
    {
        // Goes out of scope while still linked. Its destruction must unlink it, or the rebuild
        // would walk into a dead object.
        RecordingVBO gone(log, "gone");
        Device().LinkVBO(gone.GetListNode());
    }
    Device().LinkVBO(first.GetListNode());

    RecordingDynamicVBO dynamic(log);
    // The dynamic buffer is handed over as an argument and not linked, and it must be rebuilt
    // after the listed ones.
    Device().RecreateVertexBuffers(&dynamic);
    EXPECT_EQ(log, (std::vector<std::string>{ "second", "first", "dynamic" }));

    log.clear();
    // Called for its side effect: even without surfaces and with a zero size it leaves a spare
    // framebuffer name in the state, which gives the later check for 0 something to prove.
    Device().CopyFramebufferToTexture(nullptr, nullptr, 0, 0, 0, 0);
    ASSERT_NE(Device().GetState().spareFramebuffer, 0u);
    // Moves the cached depth function away from -1, so finding -1 again shows that the recreation
    // dropped it.
    Device().SetDepthState(Device().CreateDepthState(GfxDepthState()));
    ASSERT_NE(Device().GetState().depthFunc, -1);
    Device().RecreateResources();
    // The local dynamic buffer is missing from this log because RecreateResources was not given
    // it; the two listed buffers come in the same order as before.
    EXPECT_EQ(log, (std::vector<std::string>{ "second", "first" }));
    EXPECT_EQ(Device().GetState().spareFramebuffer, 0u);
    EXPECT_EQ(Device().GetState().resolveFramebuffer, 0u);
    EXPECT_EQ(Device().GetState().depthFunc, -1);
}

// The generated fixed-function programs belong to the lost context: recreating forgets them.
TEST_F(GfxDeviceGLES20Test, RecreateResourcesForgetsTheGeneratedFixedFunctionPrograms)
{
    // A default key is enough, as any generated program gives the cache an entry to lose.
    FixedFunctionState key;
    ASSERT_NE(Device().GetFixedFunctionProgramCache().GetFixedFunctionProgram(key), nullptr);
    ASSERT_EQ(Device().GetFixedFunctionProgramCache().GetProgramCount(), 1u);
    Device().RecreateResources();
    EXPECT_EQ(Device().GetFixedFunctionProgramCache().GetProgramCount(), 0u);
    EXPECT_EQ(Device().GetFixedFunctionProgramCache().GetVertexShaderCount(), 0u);
}
