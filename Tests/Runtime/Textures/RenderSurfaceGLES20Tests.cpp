// Render surfaces of the ES 2.0 device on a real context: a colour and depth pair rendered into
// and sampled from the display, the framebuffer cache and its keys, destroying the active target,
// copying the framebuffer, discarding, resolving, and the refusals.

#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/TextureCombiners.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Tests/Runtime/Textures/TextureObjectTestSupport.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
using SurfacePixel = std::array<int, 4>;

// Creates colour and depth surfaces on a real ES 2.0 device, binds them as targets and checks the
// result through pixels, GL state, recorded calls and log messages. Surfaces made through the
// helpers are listed in m_Surfaces and destroyed in TearDown. The tests usually bind a pair, clear
// or draw, then return to the display, since several effects, such as a discard, only happen when
// the target changes. The device, the framebuffer cache and the graphics caps are shared state
// that each step builds on, so the order of calls within a test matters.
class RenderSurfaceTest : public textest::DeviceTest
{
protected:
    // The display is bound first, because destroying an active target logs a warning. The null
    // check skips refused surfaces and those a test already destroyed through the list, as
    // DestroySurface clears the handle it is given.
    void TearDown() override
    {
        RenderSurfaceHandle none = nullptr;
        Device().SetRenderTargets(1, &none, nullptr, 0, 0);
        for (RenderSurfaceHandle& s : m_Surfaces)
            if (s)
                Device().DestroySurface(s);
        textest::DeviceTest::TearDown();
    }
    // The list holds its own copy of the handle. Destroying the returned copy would leave the
    // listed one dangling, so an early destroy has to go through m_Surfaces.
    RenderSurfaceHandle Keep(RenderSurfaceHandle s)
    {
        m_Surfaces.push_back(s);
        return s;
    }
    // The default of -1 asks for a fresh texture ID. Zero cannot serve for that, since it already
    // means a surface with a renderbuffer and no texture.
    RenderSurfaceHandle Color(int w = 32, int h = 32, int format = 0, std::int32_t textureID = -1)
    {
        return Keep(Device().CreateColorSurface(textureID == -1 ? Device().NewTextureID() : textureID, w, h, 1, 1, 2, format, 0));
    }
    RenderSurfaceHandle Depth(int w = 32, int h = 32)
    {
        return Keep(Device().CreateDepthSurface(0, w, h, 1, 2, 2, 0));
    }
    void Clear(float r, float g, float b)
    {
        const float color[4] = { r, g, b, 1.0f };
        Device().Clear(kGfxClearAll, color, 1.0f, 0);
    }
    // Reads from whatever target is bound at the time. The bytes start at zero, so a failed read
    // gives a defined value.
    SurfacePixel Read(int x, int y)
    {
        std::uint8_t p[4] = {};
        EXPECT_TRUE(Device().ReadScreenPixels(x, y, 1, 1, p));
        return { p[0], p[1], p[2], p[3] };
    }
    void Bind(RenderSurfaceHandle color, RenderSurfaceHandle depth) { Device().SetRenderTargets(1, &color, depth, 0, 0); }
    // One null colour handle with a null depth selects the display's framebuffer.
    void BackBuffer()
    {
        RenderSurfaceHandle none = nullptr;
        Device().SetRenderTargets(1, &none, nullptr, 0, 0);
    }
    GLuint BoundFramebuffer() { return GLuint(gltest::GetInt(GL_FRAMEBUFFER_BINDING)); }
    // Goes from the texture ID to the GL name, so it suits only surfaces made with a texture. The
    // result has four bytes per texel.
    std::vector<std::uint8_t> TextureTexels(RenderSurfaceHandle s)
    {
        return textest::ReadBackTexture(TextureIdMap::Query(s->textureID), s->width, s->height);
    }
    std::vector<RenderSurfaceHandle> m_Surfaces;
};

const SurfacePixel kGreen = { 0, 255, 0, 255 };
} // namespace

TEST_F(RenderSurfaceTest, PairClearedGreenIsSampledGreenFromTheDisplay)
{
    RenderSurfaceHandle color = Color();
    RenderSurfaceHandle depth = Depth();
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    EXPECT_TRUE(static_cast<RenderSurfaceGLES2*>(depth)->hasStencil); // packed depth-stencil here
    // Taken as a baseline, so that the check below sees one change for the whole pair, not one per
    // surface.
    const std::int32_t changes = Device().GetFrameStats().counters.renderTargetChanges;
    Bind(color, depth);
    EXPECT_EQ(Device().GetCurrentColorSurface(), color);
    EXPECT_EQ(Device().GetCurrentDepthSurface(), depth);
    EXPECT_EQ(Device().GetFrameStats().counters.renderTargetChanges, changes + 1);
    EXPECT_NE(BoundFramebuffer(), m_Context->Framebuffer());
    Device().SetViewport(0, 0, 32, 32);
    Clear(0, 1, 0);

    BackBuffer();
    EXPECT_EQ(BoundFramebuffer(), m_Context->Framebuffer());
    EXPECT_EQ(Device().GetCurrentColorSurface(), nullptr);
    // The viewport is set by hand for each target: 32x32 for the surface, 64x48 for the display.
    Device().SetViewport(0, 0, 64, 48);
    textest::DrawThroughReplaceStage(Device(), color->textureID, 2, [](float x, float y, float* t) {
        t[0] = x;
        t[1] = y;
    });
    // The centre and a point near a corner are both read, so a quad covering only part of the
    // display would fail.
    EXPECT_EQ(Read(32, 24), kGreen);
    EXPECT_EQ(Read(2, 45), kGreen);
}

TEST_F(RenderSurfaceTest, SameTargetsAgainCostNoGLCalls)
{
    RenderSurfaceHandle color = Color();
    RenderSurfaceHandle depth = Depth();
    Bind(color, depth);
    // Recording starts after the first bind, so only the repeated one is counted.
    gltest::GLCallRecorder calls;
    Bind(color, depth);
    EXPECT_EQ(calls.Count(), 0u);
    BackBuffer();
    calls.Reset();
    BackBuffer();
    EXPECT_EQ(calls.Count(), 0u);
    // Back to the pair: the cached framebuffer is reused, no new one is made.
    Bind(color, depth);
    EXPECT_EQ(calls.CountOf("glGenFramebuffers"), 0u);
    // Going to the display and back adds no entry: the pair is the only one in the cache.
    EXPECT_EQ(GetFramebufferCacheSizeGLES20(), 1u);
}

TEST_F(RenderSurfaceTest, CacheKeysDoNotMixTextureIDsWithRenderbufferNames)
{
    RenderSurfaceHandle depth = Depth();
    // A renderbuffer-only colour surface, and a texture surface whose texture ID has the same
    // number as that renderbuffer's name.
    RenderSurfaceHandle byRenderbuffer = Keep(Device().CreateColorSurface(0, 32, 32, 1, 1, 2, 0, 0));
    // Its renderbuffer name is needed to choose the clashing texture ID, so the test cannot go on
    // without it.
    ASSERT_NE(byRenderbuffer, nullptr);
    const GLuint renderbuffer = static_cast<RenderSurfaceGLES2*>(byRenderbuffer)->renderbuffer;
    ASSERT_NE(renderbuffer, 0u);
    // An ID already in the map would tie the new surface to an existing texture.
    ASSERT_EQ(TextureIdMap::Query(std::int32_t(renderbuffer)), 0u) << "the ID must be free";
    RenderSurfaceHandle byTexture = Color(32, 32, 0, std::int32_t(renderbuffer));
    ASSERT_NE(byTexture, nullptr);

    Device().SetViewport(0, 0, 32, 32);
    // If the keys held the bare number, the second bind would find the first framebuffer and the
    // green clear would overwrite the red. Two cache entries, and red still there on return, show
    // they are separate.
    Bind(byRenderbuffer, depth);
    Clear(1, 0, 0);
    Bind(byTexture, depth);
    Clear(0, 1, 0);
    EXPECT_EQ(GetFramebufferCacheSizeGLES20(), 2u);
    Bind(byRenderbuffer, depth);
    EXPECT_EQ(Read(5, 5), (SurfacePixel{ 255, 0, 0, 255 }));
    BackBuffer();
    // Byte 1 is the green channel of the first texel.
    EXPECT_EQ(TextureTexels(byTexture)[1], 255);
}

TEST_F(RenderSurfaceTest, DestroyingTheActiveTargetLogsOnceAndRebindsTheDisplay)
{
    // Made without Keep, because the test destroys it through this handle and a listed copy would
    // be destroyed again in TearDown.
    RenderSurfaceHandle color = Device().CreateColorSurface(Device().NewTextureID(), 16, 16, 1, 1, 2, 0, 0);
    RenderSurfaceHandle depth = Depth(16, 16);
    Bind(color, depth);
    // The name is saved now, since after the destroy the binding is already the display's.
    const GLuint framebuffer = BoundFramebuffer();
    gltest::LogMessages log;
    Device().DestroySurface(color);
    EXPECT_EQ(color, nullptr);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0], "RenderTexture warning: Destroying active render texture. Switching to main context.");
    EXPECT_EQ(BoundFramebuffer(), m_Context->Framebuffer());
    EXPECT_EQ(Device().GetCurrentColorSurface(), nullptr);
    // Destroying a surface also deletes the cached framebuffer that used it, so no entry refers to
    // a surface that is gone.
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_EQ(GetFramebufferCacheSizeGLES20(), 0u);
    // Destroying a surface that is not current says nothing.
    Device().DestroySurface(m_Surfaces.back());
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(RenderSurfaceTest, CopiedRectangleLandsInTheTexture)
{
    RenderSurfaceHandle color = Color(8, 8);
    ASSERT_NE(color, nullptr);
    Clear(1, 0, 0);
    // No surface was bound, so the source is the display that was just cleared red. The rectangle
    // from (10, 10) to (18, 18) lies inside its 64x48 pixels.
    Device().CopyFramebufferToTexture(color, nullptr, 10, 10, 8, 8);
    const std::vector<std::uint8_t> texels = TextureTexels(color);
    for (std::size_t i = 0; i < texels.size(); i += 4)
    {
        ASSERT_EQ(texels[i], 255) << i;
        ASSERT_EQ(texels[i + 1], 0) << i;
    }
}

TEST_F(RenderSurfaceTest, DiscardSendsTheExtensionCall)
{
    if (!GetGraphicsCaps().hasDiscardFramebuffer)
        GTEST_SKIP() << "no GL_EXT_discard_framebuffer";
    RenderSurfaceHandle color = Color();
    RenderSurfaceHandle depth = Depth();
    // Only the current first colour surface can be marked.
    Device().DiscardSurfaceContents(color);
    EXPECT_FALSE(color->shouldDiscard);
    Bind(color, depth);
    Device().DiscardSurfaceContents(depth);
    EXPECT_FALSE(depth->shouldDiscard);
    Device().DiscardSurfaceContents(color);
    EXPECT_TRUE(color->shouldDiscard);
    // Marking only sets a flag. Recording from here shows that the switch to the display sends the
    // call, once, and clears the flag.
    gltest::GLCallRecorder calls;
    BackBuffer();
    EXPECT_EQ(calls.CountOf("gGLExtensions.discardFramebuffer"), 1u);
    EXPECT_FALSE(color->shouldDiscard);
}

TEST_F(RenderSurfaceTest, ResolveWithoutMultisamplingAndItsMisuseWarnings)
{
    // With multisampling the four samples asked for below could be granted, and the checks would
    // not apply.
    ASSERT_FALSE(GetGraphicsCaps().hasAppleMSAA);
    RenderSurfaceHandle samples = Keep(Device().CreateColorSurface(0, 16, 16, 4, 1, 2, 0, 0));
    RenderSurfaceHandle target = Color(16, 16);
    RenderSurfaceHandle depth = Depth(16, 16);
    ASSERT_NE(samples, nullptr);
    EXPECT_EQ(samples->samples, 1); // no multisampling here
    gltest::LogMessages log;
    gltest::GLCallRecorder calls;
    // With one sample there is nothing to resolve, so a valid pair passes without a message or a
    // GL call.
    Device().ResolveSurface(samples, target);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(calls.CountOf("gGLExtensions.resolveMultisampleFramebufferAPPLE"), 0u);
    Device().ResolveSurface(samples, depth);
    EXPECT_TRUE(log.Contains("RenderTexture: Resolving non-color surfaces."));
    // Unlike samples, target was made with a texture ID. Used as the source, it gives the second
    // message.
    Device().ResolveSurface(target, target);
    EXPECT_TRUE(log.Contains("RenderTexture: Resolving NULL buffers."));
    EXPECT_EQ(log.Count(), 2u);
}

TEST_F(RenderSurfaceTest, RefusedAndIncompleteSurfaces)
{
    // No renderbuffer format for 4-4-4-4 colour: no surface instead of one without storage.
    EXPECT_EQ(Device().CreateColorSurface(0, 16, 16, 1, 1, 2, 5, 0), nullptr);
    // Unsupported format, and no render-to-texture at all.
    GetGraphicsCaps().supportsRenderTextureFormat[12] = false;
    EXPECT_EQ(Device().CreateColorSurface(Device().NewTextureID(), 16, 16, 1, 1, 2, 12, 0), nullptr);

    // RGBA32F textures are not renderable here: the framebuffer is incomplete, reported once,
    // and the back buffer stays the target.
    GetGraphicsCaps().supportsRenderTextureFormat[11] = true;
    // Creation succeeds: completeness only shows when the surface is bound together with a depth
    // surface.
    RenderSurfaceHandle floats = Color(16, 16, 11);
    ASSERT_NE(floats, nullptr);
    RenderSurfaceHandle depth = Depth(16, 16);
    gltest::LogMessages log;
    // Called directly for its bool result, which the other tests do not look at.
    EXPECT_FALSE(SetRenderTargetsGLES20(Device(), 1, &floats, depth, 0));
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_TRUE(log.Contains("framebuffer is not complete"));
    EXPECT_EQ(BoundFramebuffer(), m_Context->Framebuffer());
    EXPECT_EQ(Device().GetCurrentColorSurface(), nullptr);
    // The same pair fails again but adds no second message, so a caller retrying every frame does
    // not flood the log.
    EXPECT_FALSE(SetRenderTargetsGLES20(Device(), 1, &floats, depth, 0));
    EXPECT_EQ(log.Count(), 1u);

    // 565, 4444 and 5551 colour textures are complete.
    for (int format : { 4, 5, 6 })
    {
        if (!GetGraphicsCaps().supportsRenderTextureFormat[format])
            continue;
        RenderSurfaceHandle c = Color(16, 16, format);
        ASSERT_NE(c, nullptr) << format;
        EXPECT_TRUE(SetRenderTargetsGLES20(Device(), 1, &c, depth, 0)) << format;
        // Still the one message from the float surface, so these formats added none.
        EXPECT_EQ(log.Count(), 1u) << format;
    }
    // Switched off last, because the surfaces above need it to be created.
    GetGraphicsCaps().hasRenderToTexture = false;
    EXPECT_EQ(Device().CreateDepthSurface(0, 16, 16, 1, 2, 2, 0), nullptr);
}

TEST_F(RenderSurfaceTest, DisplayObjectsWrapIntoSurfaces)
{
    // These wrap renderbuffers the context owns, so they stay out of m_Surfaces and are released
    // below by their own functions, not destroyed.
    RenderSurfaceHandle color = CreateColorSurfaceForGLObjects(nullptr, 0, m_Context->ColorRenderbuffer(), 64, 48, false);
    RenderSurfaceHandle depth = CreateDepthSurfaceForGLObjects(nullptr, 0, m_Context->DepthRenderbuffer(), 64, 48, true);
    Bind(color, depth);
    Clear(0, 1, 0);
    BackBuffer();
    // The clear went through the wrapping surfaces, yet the display shows it, because both use the
    // same colour renderbuffer.
    EXPECT_EQ(Read(10, 10), kGreen);
    RenderSurfaceHandle none = nullptr;
    Device().SetRenderTargets(1, &none, nullptr, 0, 0);
    ReleaseColorSurfaceForGLObjects(color);
    ReleaseDepthSurfaceForGLObjects(depth);
    // Releasing the wrapper must leave the GL renderbuffer alive, since the context still draws
    // with it.
    EXPECT_TRUE(glIsRenderbuffer(m_Context->ColorRenderbuffer()));
}
