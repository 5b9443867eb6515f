/*
 * Builds rendering surfaces over a view's layer with RecreateSurface, draws and presents through
 * them, and checks the framebuffer attachments, the engine's buffer records, the GL calls sent and
 * the pixels that reach the layer. SurfaceTest runs its cases once for OpenGL ES 2.0 and once for
 * 1.1, with a context that must stay current from building the surface to destroying it. Two
 * further suites cover context sharing and, without any GL, the decision which parts of a surface
 * a request rebuilds.
 */
#include "Classes/Orvel/GlesHelper.h"

#include "External/iOS/EAGL.h"
#include "External/iOS/UIView.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceShellServices.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/RenderSurfaceGLES20.h"
#include "Runtime/Textures/ScreenCapture.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/GfxDevice/HeadlessGLContext.h"

#include <gtest/gtest.h>

#include <GLES2/gl2ext.h>

using gltest::GLCallRecorder;

namespace
{
// A 320 x 480 point view of scale 2 (640 x 960 pixels) with its own context of the API asked for.
class SurfaceTest : public ::testing::TestWithParam<int>
{
protected:
    // The context has to be current before the extensions are queried, as GL answers only for the
    // current context. The surface gets just its layer and context here; the tests build the GL
    // objects through Recreate.
    void SetUp() override
    {
        m_View = std::make_unique<UIView>(CGRect{ {}, { 320, 480 } }, true);
        // 320 x 480 points times 2 gives the 640 x 960 system size that Recreate passes.
        m_View->setContentScaleFactor(2);
        m_Context = EAGLContext::create(static_cast<EAGLRenderingAPI>(GetParam()));
        ASSERT_NE(m_Context, nullptr);
        ASSERT_TRUE(EAGLContext::setCurrentContext(m_Context.get()));
        SetGLExtensionStringOverride(nullptr);
        QueryGLExtensions();
        m_Surface = OrvelRenderingSurface();
        m_Surface.layer = m_View->layer();
        m_Surface.context = m_Context.get();
    }
    void TearDown() override
    {
        // A failed assertion in SetUp still leads here, possibly without a context.
        if (m_Context)
        {
            EAGLContext::setCurrentContext(m_Context.get());
            // The GL names belong to this context, so it is made current first. Some tests have
            // destroyed the surface already, so this call must also cope with an emptied one.
            DestroyWholeSurface(m_Surface);
        }
        // DepthFormats leaves an override behind; without this it would outlast the test.
        SetGLExtensionStringOverride(nullptr);
        EAGLContext::setCurrentContext(nullptr);
    }

    // A width and height of -1 ask for the system size, which means no separate target. The
    // returned flags say what was rebuilt.
    SurfaceRebuild Recreate(bool color32, bool depth24, int samples, int w, int h)
    {
        return RecreateSurface(m_Surface, SurfaceRequest{ color32, depth24, samples, w, h }, 640, 960);
    }

    // Leaves the framebuffer bound, so a test that checks bindings must read them before calling
    // this. The value starts at -1 so that a failed query is not mistaken for object name 0.
    static GLint Attachment(GLuint framebuffer, GLenum attachment, GLenum what)
    {
        GLint value = -1;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, what, &value);
        return value;
    }

    // Changes the framebuffer binding too, and leaves it changed.
    static bool Complete(GLuint framebuffer)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    // Clears the default framebuffer to the colour and presents the layer's renderbuffer, asking
    // for its image.
    void ClearAndPresent(float r, float g, float b)
    {
        // The image is asked for per present, so this has to come before the present it is meant
        // for.
        m_View->layer()->requestImageOfNextPresent();
        BindDefaultFramebuffer(m_Surface);
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        PreparePresent(m_Surface, m_Context.get());
        // presentRenderbuffer shows whatever renderbuffer is bound, so the layer's colour buffer
        // is bound last, after PreparePresent, which may change bindings.
        glBindRenderbuffer(GL_RENDERBUFFER, m_Surface.systemColorRB);
        ASSERT_TRUE(m_Context->presentRenderbuffer(GL_RENDERBUFFER));
    }

    std::unique_ptr<UIView> m_View;
    std::unique_ptr<EAGLContext> m_Context;
    // Holds plain pointers to the layer and the context, which the two members above own. Members
    // are destroyed in reverse order, so the owners outlive this record.
    OrvelRenderingSurface m_Surface;
};
} // namespace

// The parameters are the numeric values of EAGLRenderingAPI, cast in SetUp; they also end the
// suite's test names, as in OpenGLES2.
INSTANTIATE_TEST_SUITE_P(Api, SurfaceTest, ::testing::Values(2, 1), [](const auto& info) {
    return "OpenGLES" + std::to_string(info.param);
});

TEST_P(SurfaceTest, FullSizeSurfaceRendersIntoTheLayersStorage)
{
    Recreate(true, true, 0, -1, -1);
    EXPECT_EQ(m_Surface.systemW, 640u);
    EXPECT_EQ(m_Surface.targetH, 960u);
    EXPECT_EQ(m_Surface.targetFB, 0u); // no target, and no blit at present
    EXPECT_EQ(GetDefaultFramebuffer(m_Surface), m_Surface.systemFB);
    // The layer's storage is the very renderbuffer the engine draws into, so a full-size surface
    // needs no copy at present.
    EXPECT_EQ(m_View->layer()->storageRenderbuffer(), m_Surface.systemColorRB);
    EXPECT_EQ(m_View->layer()->storageWidth(), 640);
    EXPECT_TRUE(m_View->layer()->isOpaque());
    EXPECT_FALSE(m_View->layer()->retainedBacking());
    EXPECT_EQ(m_Surface.colorFormat, static_cast<std::uint32_t>(GL_RGBA8_OES));
    EXPECT_TRUE(Complete(m_Surface.systemFB));
    EXPECT_EQ(Attachment(m_Surface.systemFB, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
        static_cast<GLint>(m_Surface.depthRB));

    ClearAndPresent(1, 0, 0);
    const CAEAGLLayer& layer = *m_View->layer();
    EXPECT_EQ(layer.presentCount(), 1);
    ASSERT_EQ(layer.imageWidth(), 640);
    // Pixels read as red, green, blue, alpha from the highest byte down: opaque red is FF0000FF,
    // opaque blue 0000FFFF. Checking 639, 959 as well covers the last pixel of 640 x 960.
    EXPECT_EQ(layer.pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(layer.pixel(639, 959), 0xFF0000FFu);
    ClearAndPresent(0, 0, 1);
    EXPECT_EQ(layer.presentCount(), 2);
    EXPECT_EQ(layer.pixel(320, 480), 0x0000FFFFu);
}

TEST_P(SurfaceTest, ReducedResolutionTargetBecomesTheDefaultFramebufferWithTheDepthBuffer)
{
    // The engine's device of the context hands out the texture IDs of the surface records.
    testing::internal::CaptureStdout();
    GfxDeviceShellServices& shell = GetGfxDeviceShellServices();
    // The shell's function table is shared by the whole process, so it is copied, changed for the
    // device creation only, and put back before the surface is built.
    const GfxDeviceShellServices savedShell = shell;
    shell.createGfxDeviceForShell = [] { return NewGfxDeviceGLES20(); };
    // The && stops early for OpenGL ES 1.1: no device is initialized there and the pointer stays
    // null.
    GfxDevice* device = GetParam() == 2 && InitializeGraphicsDevice() ? GetGfxDevice() : nullptr;
    shell = savedShell;
    testing::internal::GetCapturedStdout();
    // 384 x 576 is 0.6 of 640 x 960 in both directions.
    Recreate(true, true, 0, 384, 576);
    ASSERT_NE(m_Surface.targetFB, 0u);
    ASSERT_NE(m_Surface.targetColorRT, 0u);
    EXPECT_EQ(GetDefaultFramebuffer(m_Surface), m_Surface.targetFB);
    EXPECT_TRUE(Complete(m_Surface.targetFB));
    EXPECT_EQ(Attachment(m_Surface.targetFB, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
        static_cast<GLint>(m_Surface.targetColorRT));
    EXPECT_EQ(Attachment(m_Surface.targetFB, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
        static_cast<GLint>(m_Surface.depthRB));
    glBindRenderbuffer(GL_RENDERBUFFER, m_Surface.depthRB);
    GLint width = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    // The depth buffer takes the target's size, not the screen's, since it is attached to the
    // target framebuffer.
    EXPECT_EQ(width, 384);

    if (GetParam() == 2)
    {
        // The engine's records wrap the target texture and the depth buffer.
        ASSERT_NE(m_Surface.orvelColorBuffer, nullptr);
        EXPECT_EQ(m_Surface.orvelColorBuffer->width, 384);
        ASSERT_NE(m_Surface.orvelColorBuffer->textureID, 0);
        // The record holds the engine's texture ID; the map leads from it to the GL name of the
        // target's texture.
        EXPECT_EQ(TextureIdMap::Query(m_Surface.orvelColorBuffer->textureID), m_Surface.targetColorRT);
        ASSERT_NE(m_Surface.orvelDepthBuffer, nullptr);
        EXPECT_EQ(static_cast<RenderSurfaceGLES2*>(m_Surface.orvelDepthBuffer)->renderbuffer, m_Surface.depthRB);
        BindDefaultFramebuffer(m_Surface);
        EXPECT_EQ(GetDefaultFramebufferGLES20(), m_Surface.targetFB);
        // The surface goes before the device, because its records hold a texture ID that the
        // device handed out. TearDown then meets a surface already destroyed.
        DestroyWholeSurface(m_Surface);
        if (device)
            ORVEL_DELETE(device, kMemGfxDevice);
    }
    else
    {
        // The OpenGL ES 1.1 device's records wrap them too (no device of the context: no texture
        // ID), and its default framebuffer becomes the target.
        ASSERT_NE(m_Surface.orvelColorBuffer, nullptr);
        EXPECT_EQ(m_Surface.orvelColorBuffer->width, 384);
        EXPECT_EQ(m_Surface.orvelColorBuffer->textureID, 0);
        // The target's colour is a texture, so the record has no colour renderbuffer; the depth
        // record below does have one.
        EXPECT_EQ(static_cast<RenderSurfaceGLES*>(m_Surface.orvelColorBuffer)->renderbuffer, 0u);
        ASSERT_NE(m_Surface.orvelDepthBuffer, nullptr);
        EXPECT_EQ(static_cast<RenderSurfaceGLES*>(m_Surface.orvelDepthBuffer)->renderbuffer, m_Surface.depthRB);
        BindDefaultFramebuffer(m_Surface);
        EXPECT_EQ(GetDefaultFramebufferGLES(), m_Surface.targetFB);
        DestroyWholeSurface(m_Surface);
        EXPECT_EQ(m_Surface.orvelColorBuffer, nullptr);
        EXPECT_EQ(m_Surface.orvelDepthBuffer, nullptr);
    }
}

TEST_P(SurfaceTest, AnUnchangedRequestSendsNoGLCall)
{
    Recreate(true, true, 0, 384, 576);
    // Created after the first build, so it counts only what the repeated request sends.
    GLCallRecorder calls;
    const SurfaceRebuild rebuild = Recreate(true, true, 0, 384, 576);
    EXPECT_FALSE(rebuild.needSystem || rebuild.needTarget || rebuild.needDepth || rebuild.needRenderBuffers);
    EXPECT_EQ(calls.Count(), 0u);
}

TEST_P(SurfaceTest, MultisamplingWithoutTheExtensionStoresNoSamples)
{
    // The case has meaning only on a driver without the extension, so it stops here otherwise.
    ASSERT_FALSE(GetGLESSurfaceExtensions().multisample);
    Recreate(true, false, 4, -1, -1);
    // Four samples were asked for and 0 is stored: the record tells what was built, not what was
    // requested.
    EXPECT_EQ(m_Surface.msaaSamples, 0);
    EXPECT_EQ(m_Surface.msaaFB, 0u);
    EXPECT_EQ(m_Surface.msaaColorRB, 0u);
    EXPECT_FALSE(MainSurfaceNeedsMSAAResolve(1));
}

TEST_P(SurfaceTest, DepthFormats)
{
    Recreate(true, true, 0, -1, -1);
    EXPECT_EQ(m_Surface.depthFormat, static_cast<std::uint32_t>(GL_DEPTH24_STENCIL8_OES));
    // The packed format serves both purposes with one renderbuffer, so the stencil attachment has
    // the depth buffer's name.
    EXPECT_EQ(Attachment(m_Surface.systemFB, GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
        static_cast<GLint>(m_Surface.depthRB));

    Recreate(true, false, 0, -1, -1);
    EXPECT_EQ(m_Surface.depthFormat, static_cast<std::uint32_t>(GL_DEPTH_COMPONENT16));
    EXPECT_EQ(Attachment(m_Surface.systemFB, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
        static_cast<GLint>(m_Surface.depthRB));
    // The type is asked for, not the name: with nothing attached, GL_NONE is the type, while
    // OpenGL ES 2.0 answers a name query with an error.
    EXPECT_EQ(Attachment(m_Surface.systemFB, GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), GL_NONE);

    // A driver without packed depth-stencil gets 24-bit depth alone.
    SetGLExtensionStringOverride("GL_EXT_discard_framebuffer");
    // The flags come from the last query, so the override has no effect until this runs.
    QueryGLExtensions();
    // The step before left a 16-bit depth buffer, so this request differs from what is built and a
    // new buffer is made under the new flags. Coming straight from the first request it would
    // count as unchanged and keep the packed format.
    Recreate(true, true, 0, -1, -1);
    EXPECT_EQ(m_Surface.depthFormat, static_cast<std::uint32_t>(GL_DEPTH_COMPONENT24_OES));
    EXPECT_EQ(Attachment(m_Surface.systemFB, GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), GL_NONE);
    EXPECT_TRUE(Complete(m_Surface.systemFB));
}

// A colour-depth change rebuilds the framebuffer the depth buffer belongs to; the depth buffer is
// made and attached again, with or without a target.
TEST_P(SurfaceTest, ColourOnlyRebuildsKeepADepthBufferAttached)
{
    // -1 draws straight into the layer's storage, 384 through a 384 x 576 target. The depth buffer
    // belongs to a different framebuffer in the two rounds.
    for (int target : { -1, 384 })
    {
        // Sets 32-bit colour again, so that the next request differs from this one in colour
        // alone.
        Recreate(true, true, 0, target, target < 0 ? -1 : 576);
        const SurfaceRebuild rebuild = Recreate(false, true, 0, target, target < 0 ? -1 : 576);
        // The requested depth is the same in both calls, yet it must be rebuilt, because the
        // framebuffer it was attached to is replaced.
        EXPECT_TRUE(rebuild.needDepth);
        const GLuint framebuffer = GetDefaultFramebuffer(m_Surface);
        EXPECT_TRUE(Complete(framebuffer));
        EXPECT_NE(m_Surface.depthRB, 0u);
        EXPECT_EQ(Attachment(framebuffer, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
            static_cast<GLint>(m_Surface.depthRB));
        EXPECT_EQ(m_Surface.colorFormat, static_cast<std::uint32_t>(GL_RGB565));
        glBindRenderbuffer(GL_RENDERBUFFER, m_Surface.depthRB);
        EXPECT_TRUE(glIsRenderbuffer(m_Surface.depthRB));
    }
}

TEST_P(SurfaceTest, PreparePresentDiscardsWhatTheNextFrameDoesNotNeed)
{
    // Without the discard extension there would be no calls to count.
    ASSERT_TRUE(GetGLESSurfaceExtensions().discardFramebuffer);
    Recreate(true, true, 0, 384, 576);
    GLCallRecorder calls;
    PreparePresent(m_Surface, m_Context.get());
    EXPECT_EQ(calls.CountOf("gGLExtensions.discardFramebuffer"), 2u); // the target's three, the system's two
    // The surface was built with 0 samples, so there is nothing to resolve.
    EXPECT_EQ(calls.CountOf("gGLExtensions.resolveMultisampleFramebufferAPPLE"), 0u);

    // At full size only the system framebuffer is left, hence one discard below instead of two.
    Recreate(true, true, 0, -1, -1);
    calls.Reset();
    PreparePresent(m_Surface, m_Context.get());
    EXPECT_EQ(calls.CountOf("gGLExtensions.discardFramebuffer"), 1u);
}

// With the stand-in on, the frame's clears and draws land in storage of one pixel: the layer's
// image keeps the last frame drawn in full, the framebuffer stays complete and the caller's
// bindings are kept; off, the layer's storage and the depth buffer are attached again and take
// the next frame. A surface drawn through a reduced-resolution target is never stood in for, and
// a rebuilt surface is attached to its own storage.
TEST_P(SurfaceTest, TheStandInTakesAFramesDrawsAndGivesTheLayersStorageBack)
{
    Recreate(true, true, 0, -1, -1);
    const CAEAGLLayer& layer = *m_View->layer();
    ClearAndPresent(1, 0, 0);
    ASSERT_EQ(layer.pixel(320, 480), 0xFF0000FFu);
    // The system framebuffer is complete and draws into the layer's storage and the depth buffer.
    const auto ExpectOwnStorage = [this] {
        EXPECT_TRUE(Complete(m_Surface.systemFB));
        EXPECT_EQ(Attachment(m_Surface.systemFB, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
            static_cast<GLint>(m_Surface.systemColorRB));
        EXPECT_EQ(Attachment(m_Surface.systemFB, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
            static_cast<GLint>(m_Surface.depthRB));
    };

    GLuint other = 0, otherRB = 0;
    glGenFramebuffers(1, &other);
    glGenRenderbuffers(1, &otherRB);
    // These two objects only serve as bindings the switch has to restore; nothing is drawn into
    // them.
    glBindFramebuffer(GL_FRAMEBUFFER, other);
    glBindRenderbuffer(GL_RENDERBUFFER, otherRB);
    EXPECT_TRUE(UseSystemSurfaceStandIn(m_Surface, true));
    EXPECT_TRUE(IsSystemSurfaceStandIn(m_Surface));
    GLint bound = 0, boundRB = 0;
    // Read before the first call of Complete or Attachment, which bind framebuffers themselves.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &boundRB);
    EXPECT_EQ(bound, static_cast<GLint>(other));
    EXPECT_EQ(boundRB, static_cast<GLint>(otherRB));
    EXPECT_TRUE(Complete(m_Surface.systemFB));
    // The framebuffer keeps its name and only its attachments are exchanged, so code that holds
    // systemFB goes on working.
    EXPECT_NE(Attachment(m_Surface.systemFB, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
        static_cast<GLint>(m_Surface.systemColorRB));
    EXPECT_NE(Attachment(m_Surface.systemFB, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
        static_cast<GLint>(m_Surface.depthRB));
    EXPECT_TRUE(UseSystemSurfaceStandIn(m_Surface, true)); // again: no change
    ClearAndPresent(0, 0, 1);
    // The present itself still happens and is counted; only the picture stays the red of the first
    // frame.
    EXPECT_EQ(layer.presentCount(), 2);
    EXPECT_EQ(layer.pixel(320, 480), 0xFF0000FFu) << "the stood-in frame reached the layer's storage";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    EXPECT_FALSE(UseSystemSurfaceStandIn(m_Surface, false));
    EXPECT_FALSE(IsSystemSurfaceStandIn(m_Surface));
    ExpectOwnStorage();
    ClearAndPresent(0, 1, 0);
    EXPECT_EQ(layer.pixel(0, 0), 0x00FF00FFu);
    EXPECT_EQ(layer.pixel(639, 959), 0x00FF00FFu);

    // A rebuild while stood in (the colour's format changes) leaves the surface on its own storage.
    EXPECT_TRUE(UseSystemSurfaceStandIn(m_Surface, true));
    Recreate(false, true, 0, -1, -1);
    EXPECT_FALSE(IsSystemSurfaceStandIn(m_Surface));
    ExpectOwnStorage();
    EXPECT_TRUE(UseSystemSurfaceStandIn(m_Surface, true)); // and the stand-in follows the new format
    EXPECT_TRUE(Complete(m_Surface.systemFB));
    EXPECT_FALSE(UseSystemSurfaceStandIn(m_Surface, false));
    EXPECT_TRUE(Complete(m_Surface.systemFB));

    Recreate(true, true, 0, 384, 576);
    // Asked to switch on, the call answers false and changes nothing: this surface is drawn
    // through a target.
    EXPECT_FALSE(UseSystemSurfaceStandIn(m_Surface, true));
    EXPECT_FALSE(IsSystemSurfaceStandIn(m_Surface));
    EXPECT_EQ(Attachment(m_Surface.targetFB, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
        static_cast<GLint>(m_Surface.depthRB));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glDeleteFramebuffers(1, &other);
    glDeleteRenderbuffers(1, &otherRB);
}

// A script's screen capture asked for over a stood-in frame is not taken from it: it waits for the
// present of the next frame drawn in full.
TEST_P(SurfaceTest, AScreenCaptureWaitsForAFrameDrawnInFull)
{
    Recreate(true, true, 0, -1, -1);
    m_Surface.allowScreenshot = true;
    // Switched on before the capture is queued, so the first PreparePresent below works on a frame
    // that is not in the layer's storage.
    ASSERT_TRUE(UseSystemSurfaceStandIn(m_Surface, true));
    QueueScreenshot("/nonexistent-folder/shot.png", 0);
    PreparePresent(m_Surface, m_Context.get());
    // The request survives the stood-in frame. It is used up by the second PreparePresent, after
    // the storage is back.
    EXPECT_TRUE(HasPendingScreenshot());
    UseSystemSurfaceStandIn(m_Surface, false);
    LogCapture log; // no engine device here: the capture is taken and dropped with its error
    PreparePresent(m_Surface, m_Context.get());
    EXPECT_FALSE(HasPendingScreenshot());
    EXPECT_EQ(log.CountContaining("Failed to capture screen shot"), 1u);
    WaitForScreenshotThread();
}

TEST_P(SurfaceTest, TheTextureCacheIsNotAvailable)
{
    // With no cache available the other functions still answer, with null or the texture name 0,
    // which stands for no texture in GL.
    EXPECT_FALSE(IsCVTextureCacheAvailable());
    EXPECT_EQ(CreateCVTextureCache(), nullptr);
    EXPECT_EQ(CreateTextureFromCVTextureCache(nullptr, nullptr, 4, 4, 0, 0, 0), nullptr);
    EXPECT_EQ(GetCVTextureName(nullptr), 0u);
}

TEST(SurfaceContexts, SharedContextsKeepTheirAPIAndShareObjects)
{
    for (EAGLRenderingAPI api : { kEAGLRenderingAPIOpenGLES2, kEAGLRenderingAPIOpenGLES1 })
    {
        std::unique_ptr<EAGLContext> main = CreateContextForAPI(nullptr, api);
        ASSERT_NE(main, nullptr);
        // Only the main context is given: the new one takes both API and share group from it.
        std::unique_ptr<EAGLContext> other = CreateContext(main.get());
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->API(), api);
        EXPECT_EQ(other->sharegroup(), main->sharegroup());
        {
            // Makes the context current for the block and puts the previous one back at its end.
            // GL calls inside the block depend on it.
            EAGLContextSetCurrentAutoRestore scope(main.get());
            EXPECT_EQ(EAGLContext::currentContext(), main.get());
            GLuint texture = 0;
            glGenTextures(1, &texture);
            // A generated name becomes a texture only when first bound; until then glIsTexture
            // would answer false.
            glBindTexture(GL_TEXTURE_2D, texture);
            {
                EAGLContextSetCurrentAutoRestore inner(other.get());
                EXPECT_TRUE(glIsTexture(texture)); // one share group
            }
            // The inner scope restored the context that was current before it, not null, so scopes
            // can be nested.
            EXPECT_EQ(EAGLContext::currentContext(), main.get());
            glDeleteTextures(1, &texture);
        }
    }
    // Without the player's choice known, the main context targets OpenGL ES 2.0.
    std::unique_ptr<EAGLContext> target = CreateContext(nullptr);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->API(), kEAGLRenderingAPIOpenGLES2);
    EAGLContext::setCurrentContext(nullptr);
}

// Checks the decision alone, from plain records. No context is needed, and the framebuffer names 1
// and 2 are made up, as only zero or nonzero counts.
TEST(SurfaceDecision, Table)
{
    OrvelRenderingSurface built = {};
    built.systemFB = 1;
    built.systemW = 640;
    built.systemH = 960;
    built.targetW = 640;
    built.targetH = 960;
    built.use32bitColor = true;
    built.use24bitDepth = false;
    // A copy of the full-size record with a target of 384 x 576, so rows using either differ only
    // in the target.
    OrvelRenderingSurface targeted = built;
    targeted.targetW = 384;
    targeted.targetH = 576;
    targeted.targetFB = 2;

    struct Case
    {
        const char* what;
        const OrvelRenderingSurface* surface;
        SurfaceRequest request;
        std::uint32_t systemW, systemH;
        // Tells the decision whether the multisample extension is there. Without it, a request for
        // 4 samples counts as unchanged.
        bool multisample;
        // The expected flags, in the order of SurfaceRebuild's checks in the loop below.
        bool system, target, depth, buffers;
    };
    auto request = [](bool c32, bool d24, int samples, int w, int h) { return SurfaceRequest{ c32, d24, samples, w, h }; };
    const OrvelRenderingSurface empty = {};
    // In these rows depth follows whenever the system or target part is rebuilt, and the buffer
    // records follow whenever anything is. The row "new target" goes from 640 x 960 to 384 x 576
    // and keeps the system part, while "new size" turns the screen to 960 x 640 and rebuilds
    // everything.
    const Case cases[] = {
        { "first build", &empty, request(true, false, 0, -1, -1), 640, 960, false, true, true, true, true },
        { "unchanged", &built, request(true, false, 0, -1, -1), 640, 960, false, false, false, false, false },
        { "unchanged target", &targeted, request(true, false, 0, 384, 576), 640, 960, false, false, false, false, false },
        { "new size", &built, request(true, false, 0, -1, -1), 960, 640, false, true, true, true, true },
        { "new target", &built, request(true, false, 0, 384, 576), 640, 960, false, false, true, true, true },
        { "back to system size", &targeted, request(true, false, 0, -1, -1), 640, 960, false, false, true, true, true },
        { "depth only", &built, request(true, true, 0, -1, -1), 640, 960, false, false, false, true, true },
        { "samples without the extension", &built, request(true, false, 4, -1, -1), 640, 960, false, false, false, false, false },
        { "samples with the extension", &built, request(true, false, 4, -1, -1), 640, 960, true, false, true, true, true },
        // Colour changes rebuild the framebuffer carrying the depth buffer: depth follows.
        { "colour, system is default", &built, request(false, false, 0, -1, -1), 640, 960, false, true, true, true, true },
        { "colour, with target", &targeted, request(false, false, 0, 384, 576), 640, 960, false, true, true, true, true },
    };
    for (const Case& c : cases)
    {
        const SurfaceRebuild r = DecideSurfaceRebuild(*c.surface, c.request, c.systemW, c.systemH, c.multisample);
        // The row's text is added to a failure, since the line number is the same for all rows.
        EXPECT_EQ(r.needSystem, c.system) << c.what;
        EXPECT_EQ(r.needTarget, c.target) << c.what;
        EXPECT_EQ(r.needDepth, c.depth) << c.what;
        EXPECT_EQ(r.needRenderBuffers, c.buffers) << c.what;
    }
}
