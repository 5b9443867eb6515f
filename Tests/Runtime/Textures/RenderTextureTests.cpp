// Render textures and the temporary pool on the headless ES 2.0 context: creation under capability
// overrides, the setters' refusals, the memory estimate and the device's byte total, targets
// cleared and sampled back, copies from the frame buffer, the stored form, and the pool's matching,
// ageing and refusals.

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Runtime/Shaders/ShaderAssetTestSupport.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace shadertest;

namespace
{
// Drives RenderTexture and the temporary pool through a live device and judges them by getters,
// captured log messages, byte counters and pixels read back. Targets come from one helper as a
// described, awoken texture whose surfaces do not exist yet; Create or the first activation builds
// them. The tests share process-wide state: the capability record, the installed device, the
// active texture and the pool. A test that overrides capabilities or the device therefore puts
// them back itself, while the fixture undoes the active texture, the pool and any textures left
// over.
const char kTextured[] = "Shader \"Test/Textured\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} }\n"
                         "SubShader { Pass { Cull Off ZTest Always SetTexture [_MainTex] { combine texture } } } }";

// Gives each test a fresh pool, so created counts, frame numbers and "TempBuffer" names start
// over. A test that stops at a failed ASSERT may leave textures behind, since TearDown destroys
// all that remain.
class RenderTextureTest : public AssetTest
{
protected:
    void SetUp() override
    {
        AssetTest::SetUp();
        // A failed ASSERT inside the base SetUp returns from that function alone, so it has to be
        // asked for here. TearDown still runs afterwards, which is why it checks the pool for
        // null.
        if (HasFatalFailure())
            return;
        CreateTempRenderTexturePool();
    }
    void TearDown() override
    {
        // Deactivation comes first because releasing the surfaces of the active texture logs a
        // message.
        RenderTexture::SetActiveTexture(nullptr);
        if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
            pool->ReleaseAll();
        // The pool goes before the remaining render textures are destroyed, so its textures are
        // gone through ReleaseAll and not pulled out from under it.
        DestroyTempRenderTexturePool();
        DestroyAll(ClassID(RenderTexture));
        AssetTest::TearDown();
    }
    // A described (not created) texture, awoken as loading would.
    static RenderTexture* NewTarget(int width, int height, int colorFormat = 0, int depthFormat = 2, int dimension = 2)
    {
        RenderTexture* texture = RenderTexture::CreateFromCode();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetColorFormat(colorFormat);
        texture->SetDepthFormat(depthFormat);
        texture->SetDimension(dimension);
        // Awaking comes after the setters because it corrects the description they left, for
        // example a width of 0 to 1. No surfaces are made, so setters still work on the result.
        texture->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return texture;
    }
    // Clears colour, depth to 1 and stencil to 0 on whichever target is active at the call. An
    // enabled scissor rectangle limits it, which the copy test uses to paint a strip.
    static void ClearActive(float r, float g, float b)
    {
        const float c[4] = { r, g, b, 1.0f };
        GetGfxDevice()->Clear(kGfxClearAll, c, 1.0f, 0);
    }
    // RGBA8 texels of a render texture's colour surface, bottom row first.
    static std::vector<std::uint8_t> Texels(const RenderTexture& texture)
    {
        // GetTextureID gives the engine's own id; TextureIdMap turns it into the GL name that the
        // read-back needs.
        return textest::ReadBackTexture(TextureIdMap::Query(texture.GetTextureID()), texture.GetWidth(),
            texture.GetHeight());
    }
    static Pixel TexelAt(const std::vector<std::uint8_t>& texels, int width, int x, int y)
    {
        // Four bytes per texel in rows without padding: (10, 50) in a 128 wide image starts at
        // byte (50 * 128 + 10) * 4 = 25640. Alpha is dropped, and neither coordinate is checked
        // against the size.
        const std::size_t i = (std::size_t(y) * width + x) * 4;
        return Pixel{ texels[i], texels[i + 1], texels[i + 2] };
    }
    // A running total for the whole device, so tests compare it with a value taken beforehand
    // instead of with zero.
    std::int32_t RenderTextureBytes() { return Device().GetFrameStats().memory.renderTextureBytes; }
};

// A device that refuses every render-texture size, as a driver may for a format pair it cannot do.
class RefusingSizeDevice : public GfxDeviceGLES20
{
public:
    // Only the size query is overridden. Since the answer does not depend on the size, halving a
    // request cannot reach one that is accepted.
    bool SupportsRenderTextureSize(std::int32_t, std::int32_t) const override { return false; }
};
} // namespace

// Each case changes the saved capabilities, describes a target and calls Create. A refusal must
// give exactly one message, so a second complaint about the same request also fails the test.
TEST_F(RenderTextureTest, CreateRefusesWhatTheDeviceCannotMakeWithItsMessage)
{
    struct Case
    {
        const char* what;
        int width, height, colorFormat, dimension;
        std::function<void(GraphicsCaps&)> caps;
        const char* message; // null: created
        // Compared for created cases alone; refusals carry 0 as a filler.
        int createdWidth;
    };
    // The two oversized cases differ in shape: 4096 halves once to the 2048 limit and is created
    // with that width, while 3000 is not a power of two and is refused instead of being reduced.
    const Case cases[] = {
        { "npot on a device without npot targets", 300, 200, 0, 2, [](GraphicsCaps& c) { c.npotRT = 0; },
            "RenderTexture.Create failed: non-power-of-two sizes not supported.", 0 },
        { "npot allowed", 300, 200, 0, 2, [](GraphicsCaps& c) { c.npotRT = 2; }, nullptr, 300 },
        { "too large, halved and stored", 4096, 4096, 0, 2, [](GraphicsCaps& c) { c.maxRenderTextureSize = 2048; },
            nullptr, 2048 },
        { "too large and npot", 3000, 3000, 0, 2, [](GraphicsCaps& c) { c.maxRenderTextureSize = 2048; },
            "RenderTexture.Create failed: requested size is too large.", 0 },
        { "tiny maximum", 64, 64, 0, 2, [](GraphicsCaps& c) { c.maxRenderTextureSize = 2; },
            "RenderTexture.Create failed: maxRenderTextureSize is too small", 0 },
        { "format without a renderable surface", 64, 64, 11, 2, [](GraphicsCaps&) {},
            "RenderTexture.Create failed: format unsupported.", 0 },
        { "cube of npot side", 100, 100, 0, 4, [](GraphicsCaps&) {},
            "RenderTexture.Create failed: cube maps must be power of two and width must match height", 0 },
        { "cube without render-to-cube", 64, 64, 0, 4, [](GraphicsCaps& c) { c.hasRenderToCubemap = false; },
            "RenderTexture.Create failed: cubemap not supported.", 0 },
        { "cube of a depth format", 64, 64, 1, 4, [](GraphicsCaps&) {}, "RenderTexture.Create failed: cubemap not supported.", 0 },
        { "cube", 64, 64, 0, 4, [](GraphicsCaps& c) { c.hasRenderToCubemap = true; }, nullptr, 64 },
        { "volume on ES 2.0", 16, 16, 0, 3, [](GraphicsCaps&) {}, "RenderTexture.Create failed: volume texture not supported.", 0 },
    };
    // A copy, because GetGraphicsCaps returns the shared record by reference and the lambdas write
    // into it.
    const GraphicsCaps saved = GetGraphicsCaps();
    for (const Case& c : cases)
    {
        // Restored before each case, so that a limit such as maxRenderTextureSize = 2 does not
        // leak into the next one.
        GetGraphicsCaps() = saved;
        c.caps(GetGraphicsCaps());
        RenderTexture* texture = NewTarget(c.width, c.height, c.colorFormat, 2, c.dimension);
        // Capturing starts after the target is described, so the counts below cover Create alone.
        gltest::LogMessages log;
        const bool created = texture->Create();
        if (c.message == nullptr)
        {
            EXPECT_TRUE(created) << c.what;
            EXPECT_TRUE(texture->IsCreated()) << c.what;
            // Read back from the texture because Create stores a reduced size in it: the 4096
            // request must now report 2048.
            EXPECT_EQ(texture->GetWidth(), c.createdWidth) << c.what;
            EXPECT_EQ(log.Count(), 0u) << c.what << ": " << (log.Count() ? log.Messages()[0] : "");
        }
        else
        {
            EXPECT_FALSE(created) << c.what;
            EXPECT_FALSE(texture->IsCreated()) << c.what;
            EXPECT_TRUE(log.Contains(c.message)) << c.what << ": " << (log.Count() ? log.Messages()[0] : "(none)");
            EXPECT_EQ(log.Count(), 1u) << c.what;
        }
        DestroySingleObject(texture);
    }
    // The checks in the loop are EXPECTs, which do not return early, so a failed case still gets
    // here and later tests see the real capabilities.
    GetGraphicsCaps() = saved;
}

TEST_F(RenderTextureTest, ADeviceRefusingEvenFourByFourEndsTheHalvingWithAnError)
{
    // Lives on the stack, so the fixture's device has to be installed again before this test
    // returns. The texture is created and destroyed while this device is in place.
    RefusingSizeDevice refusing;
    InstallGfxDevice(&refusing);
    RenderTexture* texture = NewTarget(512, 512);
    gltest::LogMessages log;
    EXPECT_FALSE(texture->Create());
    EXPECT_TRUE(log.Contains("RenderTexture.Create failed: requested size is too large."));
    EXPECT_FALSE(texture->IsCreated());
    DestroySingleObject(texture);
    InstallGfxDevice(m_Device);
}

// Follows one texture through its three states: described, where setters work; created, where they
// log and change nothing; and released, where they work again.
TEST_F(RenderTextureTest, SettersAreRefusedOnceCreatedAndAntiAliasingIsChecked)
{
    RenderTexture* texture = NewTarget(64, 64);
    {
        gltest::LogMessages log;
        texture->SetAntiAliasing(3);
        EXPECT_TRUE(log.Contains("Invalid antiAliasing value (must be 1, 2, 4 or 8)"));
        EXPECT_EQ(texture->GetAntiAliasing(), 1);
        texture->SetAntiAliasing(2);
        EXPECT_EQ(texture->GetAntiAliasing(), 2);
        // Back to 1, so the texture is created without multisampling and the check after the
        // refusals has a known value.
        texture->SetAntiAliasing(1);
    }
    ASSERT_TRUE(texture->Create());
    struct Refusal
    {
        std::function<void()> call;
        const char* message;
    };
    // Each call asks for a value different from the current one. That matters for dimension and
    // anti-aliasing, where an equal value is accepted without a message.
    const Refusal refusals[] = {
        { [&] { texture->SetWidth(32); }, "Resizing of render texture that is loaded not supported!" },
        { [&] { texture->SetHeight(32); }, "Resizing of render texture that is loaded not supported!" },
        { [&] { texture->SetDepthFormat(0); }, "Setting depth of render texture that is loaded not supported!" },
        { [&] { texture->SetColorFormat(4); }, "Changing format of render texture that is loaded not supported!" },
        { [&] { texture->SetSRGB(true); }, "Changing srgb mode of render texture that is loaded not supported!" },
        { [&] { texture->SetDimension(4); }, "Setting dimension of already created render texture is not supported!" },
        { [&] { texture->SetAntiAliasing(4); }, "Setting anti-aliasing of already created render texture is not supported!" },
    };
    for (const Refusal& r : refusals)
    {
        gltest::LogMessages log;
        r.call();
        EXPECT_TRUE(log.Contains(r.message)) << r.message;
    }
    // A logged message does not prove that the value was left alone, so the fields are compared
    // with the description from before Create.
    EXPECT_EQ(texture->GetWidth(), 64);
    EXPECT_EQ(texture->GetHeight(), 64);
    EXPECT_EQ(texture->GetDepthFormat(), 2);
    EXPECT_EQ(texture->GetColorFormat(), 0);
    EXPECT_EQ(texture->GetDimension(), 2);
    EXPECT_EQ(texture->GetAntiAliasing(), 1);
    {
        // Equal values are no change and accepted quietly.
        gltest::LogMessages log;
        texture->SetDimension(2);
        texture->SetAntiAliasing(1);
        EXPECT_EQ(log.Count(), 0u);
    }
    // Released, the texture is described again and takes new values.
    texture->ReleaseSurfaces();
    // The same call that was refused above now takes effect.
    texture->SetWidth(32);
    EXPECT_EQ(texture->GetWidth(), 32);
    DestroySingleObject(texture);
}

// Awaking clamps sizes to at least 1, makes a cube's height follow its width, corrects the wrap
// mode and enters the texture into the list that CountAll counts.
TEST_F(RenderTextureTest, AwakeNormalisesTheDescription)
{
    RenderTexture* texture = RenderTexture::CreateFromCode();
    texture->SetWidth(0);
    texture->SetHeight(-5);
    texture->SetDimension(4);
    texture->GetSettings().m_WrapMode = 0;
    texture->AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(texture->GetWidth(), 1);
    EXPECT_EQ(texture->GetHeight(), 1); // cube: the width
    EXPECT_EQ(RenderTexture::CountAll(), 1);
    RenderTexture* npot = NewTarget(100, 64);
    npot->GetSettings().m_WrapMode = 0;
    // The second awake for this texture, as NewTarget did the first. It has to correct the wrap
    // mode set in between, and the count of 2 below shows that it does not enter the texture
    // twice.
    npot->AwakeAfterLoad(kDidLoadFromDisk);
    // Repeat (0) becomes clamp (1) because 100 is not a power of two; core ES 2.0 cannot repeat
    // such textures.
    EXPECT_EQ(npot->GetSettings().m_WrapMode, 1);
    EXPECT_FLOAT_EQ(npot->GetTexelSize().x, 1.0f / 100.0f);
    EXPECT_EQ(RenderTexture::CountAll(), 2);
    DestroySingleObject(texture);
    EXPECT_EQ(RenderTexture::CountAll(), 1);
    DestroySingleObject(npot);
    EXPECT_EQ(RenderTexture::CountAll(), 0);
}

// Renders into a target and then uses it as a texture, with no call to Create: the activation
// builds the surfaces and sets the viewport to the target's size.
TEST_F(RenderTextureTest, AGreenClearedTargetIsSampledGreenFromTheDisplay)
{
    RenderTexture* target = NewTarget(64, 64);
    ASSERT_TRUE(RenderTexture::SetActiveTexture(target));
    EXPECT_EQ(RenderTexture::GetActive(), target);
    EXPECT_TRUE(target->IsCreated());
    std::int32_t viewport[4];
    Device().GetViewport(viewport);
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 64);
    ClearActive(0, 1, 0);
    RenderTexture::SetActiveTexture(nullptr);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    // The viewport was 64 x 64 for the target, so it is set to the display's 64 x 48 before
    // drawing.
    Device().SetViewport(0, 0, 64, 48);
    // Red tells a draw that did nothing from one that sampled the green target.
    Clear(1, 0, 0);
    Material* material = Material::CreateForShader(NewShader(kTextured), 0);
    material->SetTexture(FastPropertyName(FastPropertyName::Intern("_MainTex")), target);
    // The shader has Cull Off and ZTest Always, so neither winding nor stored depth can reject the
    // geometry.
    DrawWith(*material);
    // One pixel in the middle and one near a corner, to show that the drawing covers more than the
    // centre.
    EXPECT_PIXEL(Read(32, 24), 0, 255, 0);
    EXPECT_PIXEL(Read(2, 2), 0, 255, 0);
    DestroySingleObject(target);
}

// The first half checks the estimate from the description alone, with no surfaces made; the second
// checks that the device's total moves by the same amounts on creation and release.
TEST_F(RenderTextureTest, TheEstimateAndTheDevicesByteTotal)
{
    struct Case
    {
        int width, height, colorFormat, depthFormat, antiAliasing, dimension;
        std::int64_t bytes;
    };
    // Bytes are width * height * (colour + depth bytes) * samples * faces. The first row is 65536
    // texels * (4 + 4) = 524288, and 4 samples make it 2097152. The cube is 4096 * 4 * 6 = 98304,
    // and half-float colour takes 8 bytes per texel.
    const Case cases[] = {
        { 256, 256, 0, 2, 1, 2, 524288 },
        { 256, 256, 0, 2, 4, 2, 2097152 },
        { 256, 256, 0, 0, 1, 2, 262144 },
        { 256, 256, 4, 1, 1, 2, 262144 },  // 16-bit colour and 16-bit depth
        { 64, 64, 0, 0, 1, 4, 98304 },     // six faces
        { 256, 256, 2, 0, 1, 2, 524288 },  // half-float colour
    };
    for (const Case& c : cases)
    {
        RenderTexture* texture = NewTarget(c.width, c.height, c.colorFormat, c.depthFormat, c.dimension);
        texture->SetAntiAliasing(c.antiAliasing);
        EXPECT_EQ(texture->EstimateMemoryBytes(), c.bytes) << c.width << " format " << c.colorFormat;
        DestroySingleObject(texture);
    }
    // Stored sizes that overflow 32 bits are counted in 64 and saturate the int slot.
    RenderTexture* huge = NewTarget(65536, 65536, 11, 2);
    huge->SetAntiAliasing(8);
    // The cast comes first so that the whole product is computed in 64 bits: 687194767360, far
    // above what the int returned by GetMemoryUsage can hold.
    EXPECT_EQ(huge->EstimateMemoryBytes(), std::int64_t(65536) * 65536 * 20 * 8);
    EXPECT_EQ(huge->GetMemoryUsage(), 2147483647);
    DestroySingleObject(huge);

    const std::int32_t before = RenderTextureBytes();
    RenderTexture* a = NewTarget(256, 256);
    // No depth: 128 * 128 * 4 = 65536 bytes.
    RenderTexture* b = NewTarget(128, 128, 0, 0);
    ASSERT_TRUE(a->Create());
    EXPECT_EQ(RenderTextureBytes(), before + 524288);
    ASSERT_TRUE(b->Create());
    EXPECT_EQ(RenderTextureBytes(), before + 524288 + 65536);
    a->ReleaseSurfaces();
    EXPECT_EQ(RenderTextureBytes(), before + 65536);
    a->ReleaseSurfaces(); // twice: nothing more is subtracted
    EXPECT_EQ(RenderTextureBytes(), before + 65536);
    // Destroyed while still created, so destruction itself has to give the bytes back.
    DestroySingleObject(b);
    EXPECT_EQ(RenderTextureBytes(), before);
    DestroySingleObject(a);
}

// With native depth textures the depth surface shares the id of the depth texture, so depth can be
// sampled later. ApplySettings therefore has two textures to update, and both are asked through
// GL.
TEST_F(RenderTextureTest, ADepthTargetPutsItsDepthOnTheDepthTextureAndSettingsReachBothIDs)
{
    ASSERT_TRUE(GetGraphicsCaps().hasNativeDepthTexture) << "Mesa's ES 2.0 has depth textures";
    RenderTexture* texture = NewTarget(512, 512, 0, 2);
    ASSERT_TRUE(texture->Create());
    EXPECT_TRUE(texture->IsDepthTextureInUse());
    ASSERT_NE(texture->GetDepthSurfaceHandle(), nullptr);
    EXPECT_EQ(texture->GetDepthSurfaceHandle()->textureID, texture->GetDepthTextureID());
    EXPECT_EQ(texture->GetColorSurfaceHandle()->textureID, texture->GetTextureID());
    // Point filtering and repeat, expected as GL_NEAREST and GL_REPEAT. The side of 512 is a power
    // of two, so repeat is allowed.
    texture->GetSettings().m_FilterMode = 0;
    texture->GetSettings().m_WrapMode = 0;
    texture->ApplySettings();
    for (std::int32_t id : { texture->GetTextureID(), texture->GetDepthTextureID() })
    {
        const GLuint name = TextureIdMap::Query(id);
        ASSERT_NE(name, 0u) << id;
        glBindTexture(GL_TEXTURE_2D, name);
        // Zero is neither GL_NEAREST nor GL_REPEAT, so a query that writes nothing cannot pass.
        GLint filter = 0, wrap = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(filter, GL_NEAREST) << id;
        EXPECT_EQ(wrap, GL_REPEAT) << id;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // The binds above went straight to GL, so what the device remembers as bound no longer holds
    // and must be dropped before it is used again.
    Device().ForgetCachedState();
    DestroySingleObject(texture);
}

// First checks the real capabilities, then claims multisampling to see which surfaces are chosen.
// A multisampled target has no depth texture, and has a separate resolve surface unless the device
// resolves by itself.
TEST_F(RenderTextureTest, SampleAndResolveDecisionsUnderMultisampling)
{
    // No multisampling here: a request of 4 samples gives a single-sample texture.
    RenderTexture* plain = NewTarget(64, 64);
    plain->SetAntiAliasing(4);
    ASSERT_TRUE(plain->Create());
    EXPECT_EQ(plain->GetColorSurfaceHandle()->samples, 1);
    EXPECT_EQ(plain->GetResolveSurfaceHandle(), nullptr);
    EXPECT_TRUE(plain->IsDepthTextureInUse());
    DestroySingleObject(plain);

    struct Case
    {
        bool autoResolve;
        bool resolveSurface;
    };
    const GraphicsCaps saved = GetGraphicsCaps();
    for (const Case& c : { Case{ false, true }, Case{ true, false } })
    {
        GetGraphicsCaps().hasMultiSample = true;
        GetGraphicsCaps().hasMultiSampleAutoResolve = c.autoResolve;
        RenderTexture* texture = NewTarget(64, 64);
        texture->SetAntiAliasing(4);
        // The result is not checked, because the capabilities claim more than this context offers.
        // For the same reason the colour surface may be null below.
        texture->Create();
        EXPECT_FALSE(texture->IsDepthTextureInUse()) << c.autoResolve;
        EXPECT_EQ(texture->GetResolveSurfaceHandle() != nullptr, c.resolveSurface) << c.autoResolve;
        if (c.resolveSurface)
        {
            // The samples are resolved into this surface, so it carries the id that materials
            // sample. With automatic resolve the colour surface carries it instead.
            EXPECT_EQ(texture->GetResolveSurfaceHandle()->textureID, texture->GetTextureID());
        }
        else if (texture->GetColorSurfaceHandle() != nullptr)
        {
            EXPECT_EQ(texture->GetColorSurfaceHandle()->textureID, texture->GetTextureID());
        }
        // Destroyed before the capabilities are restored, so the texture is released under the
        // same ones it was created with.
        DestroySingleObject(texture);
        GetGraphicsCaps() = saved;
    }
}

// Releasing the active target is reported but still carried out: the surfaces go, and the active
// texture becomes null instead of pointing at a target without surfaces.
TEST_F(RenderTextureTest, ReleasingTheActiveTargetLogsAndClearsIt)
{
    RenderTexture* texture = NewTarget(32, 32);
    ASSERT_TRUE(RenderTexture::SetActiveTexture(texture));
    gltest::LogMessages log;
    texture->ReleaseSurfaces();
    EXPECT_TRUE(log.Contains("Releasing render texture that is set to be RenderTexture.active!"));
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_FALSE(texture->IsCreated());
    DestroySingleObject(texture);
}

// Covers both ways of getting surfaces, Create for one texture and activation for the other.
// Unlike ReleaseSurfaces on an active texture, this call must log nothing.
TEST_F(RenderTextureTest, ReleaseAllSurfacesGoesBackToTheBackBufferAndReleasesEveryTexture)
{
    RenderTexture* a = NewTarget(32, 32);
    RenderTexture* b = NewTarget(16, 16);
    ASSERT_TRUE(b->Create());
    ASSERT_TRUE(RenderTexture::SetActiveTexture(a));
    gltest::LogMessages log;
    RenderTexture::ReleaseAllSurfaces();
    EXPECT_EQ(log.Count(), 0u) << "the back buffer is made active first";
    EXPECT_FALSE(a->IsCreated());
    EXPECT_FALSE(b->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    // The next activation builds the surfaces again.
    ASSERT_TRUE(RenderTexture::SetActiveTexture(a));
    EXPECT_TRUE(a->IsCreated());
    // Deactivated before destruction, so that no active target is released.
    RenderTexture::SetActiveTexture(nullptr);
    DestroySingleObject(a);
    DestroySingleObject(b);
}

// Asks for x from -10 with a width of 100. The 10 columns left of the image are cut off, leaving
// columns 0 to 89, which must land at column 0 of the copy and not at column 10.
TEST_F(RenderTextureTest, ACopyFromANegativeCornerTakesTheShrunkRectangleFromTheOrigin)
{
    // The source: a 128 x 64 target, red left of x = 5, blue right of it.
    RenderTexture* source = NewTarget(128, 64, 0, 0);
    ASSERT_TRUE(RenderTexture::SetActiveTexture(source));
    ClearActive(0, 0, 1);
    // The scissor limits the second clear to columns 0 to 4, giving a sharp edge that would show a
    // shift of a single texel.
    Device().SetScissorRect(0, 0, 5, 64);
    ClearActive(1, 0, 0);
    Device().DisableScissor();
    RenderTexture* copy = NewTarget(128, 64, 0, 0);
    ASSERT_TRUE(RenderTexture::SetActiveTexture(copy));
    // Green marks the texels that the copy must leave alone.
    ClearActive(0, 1, 0);
    // The copy reads from the active target, so the source has to be active again.
    ASSERT_TRUE(RenderTexture::SetActiveTexture(source));
    // Taken after the activation above, so the difference below counts only what the copy does.
    const int changes = Device().GetFrameStats().counters.renderTargetChanges;
    ASSERT_TRUE(copy->CopyFromFramebuffer(-10, 0, 100, 50));
    EXPECT_EQ(Device().GetFrameStats().counters.renderTargetChanges, changes + 1);
    RenderTexture::SetActiveTexture(nullptr);
    const std::vector<std::uint8_t> texels = Texels(*copy);
    // Red at columns 0 and 4 and blue at 5 prove that the edge did not move. Column 89 and row 49
    // are the last ones copied.
    EXPECT_PIXEL(TexelAt(texels, 128, 0, 0), 255, 0, 0);
    EXPECT_PIXEL(TexelAt(texels, 128, 4, 10), 255, 0, 0);
    EXPECT_PIXEL(TexelAt(texels, 128, 5, 10), 0, 0, 255);
    EXPECT_PIXEL(TexelAt(texels, 128, 89, 49), 0, 0, 255);
    EXPECT_PIXEL(TexelAt(texels, 128, 90, 0), 0, 255, 0);  // 90 wide
    EXPECT_PIXEL(TexelAt(texels, 128, 10, 50), 0, 255, 0); // 50 high
    Device().ForgetCachedState();
    // Nothing left of the rectangle: nothing copied.
    EXPECT_FALSE(copy->CopyFromFramebuffer(-200, 0, 100, 50));
    DestroySingleObject(copy);
    DestroySingleObject(source);
}

// Sets fields to values that can be told apart, then compares them after writing and loading.
// Surfaces are not part of the stored form, so the loaded texture is described but not created.
TEST_F(RenderTextureTest, TheStoredFormRoundTripsThroughTheWriter)
{
    RenderTexture* texture = RenderTexture::CreateFromCode();
    texture->SetName("Mirror");
    texture->SetWidth(128);
    texture->SetHeight(32);
    texture->SetAntiAliasing(2);
    texture->SetDepthFormat(1);
    texture->SetColorFormat(4);
    texture->SetMipMap(true);
    texture->GetSettings().m_FilterMode = 2;
    texture->GetSettings().m_Aniso = 3;
    // A quarter has an exact binary form, so storing it as a float loses nothing.
    texture->GetSettings().m_MipBias = 0.25f;
    texture->GetSettings().m_WrapMode = 1;
    RenderTexture* loaded = DynamicCastByClassID<RenderTexture>(WriteAndLoad({ texture }, 1));
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetName(), "Mirror");
    EXPECT_EQ(loaded->GetWidth(), 128);
    EXPECT_EQ(loaded->GetHeight(), 32);
    EXPECT_EQ(loaded->GetAntiAliasing(), 2);
    EXPECT_EQ(loaded->GetDepthFormat(), 1);
    EXPECT_EQ(loaded->GetColorFormat(), 4);
    EXPECT_TRUE(loaded->GetMipMap());
    EXPECT_FALSE(loaded->GetSRGB());
    EXPECT_EQ(loaded->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(loaded->GetSettings().m_Aniso, 3);
    EXPECT_FLOAT_EQ(loaded->GetSettings().m_MipBias, 0.25f);
    EXPECT_EQ(loaded->GetSettings().m_WrapMode, 1);
    EXPECT_FALSE(loaded->IsCreated());
    EXPECT_EQ(RenderTexture::CountAll(), 1) << "the loaded texture was awoken into the list";
    DestroySingleObject(loaded);
}

// --- The temporary pool ---------------------------------------------------------------------------

TEST_F(RenderTextureTest, PoolHandsBackTheSameTextureWithDefaultSettingsAndClamp)
{
    TempRenderTexturePool& pool = *GetTempRenderTexturePool();
    RenderTexture* first = pool.Acquire(256, 256, 0, 0, 0, TempRenderTexturePool::kLinear, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "TempBuffer 1");
    EXPECT_EQ(first->GetHideFlags(), 4);
    EXPECT_FALSE(first->IsCreated()) << "surfaces come at the first activation";
    // Settings a user might leave behind. The next Acquire must reset them to 1, 1 and 1, or they
    // would leak to whoever gets the texture next.
    first->GetSettings().m_FilterMode = 0;
    first->GetSettings().m_WrapMode = 0;
    first->GetSettings().m_Aniso = 9;
    pool.Release(first);
    RenderTexture* again = pool.Acquire(256, 256, 0, 0, 0, TempRenderTexturePool::kLinear, 1);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->GetSettings().m_FilterMode, 1);
    EXPECT_EQ(again->GetSettings().m_Aniso, 1);
    EXPECT_EQ(again->GetSettings().m_WrapMode, 1);
    EXPECT_TRUE(pool.IsTaken(*again));
    // Another anti-aliasing value is another texture.
    RenderTexture* other = pool.Acquire(256, 256, 0, 0, 0, TempRenderTexturePool::kLinear, 2);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_STREQ(other->GetName(), "TempBuffer 2");
    // Counts textures made, not requests: three Acquires so far, one of them served from the free
    // textures.
    EXPECT_EQ(pool.GetCreatedCount(), 2);
    pool.Release(again);
    pool.Release(other);
    // The default colour format (7) matches textures of the device's default format.
    ASSERT_EQ(Device().DefaultColorTargetFormat(), 0);
    // Both textures are free now, so this also shows that the sample count still decides: the one
    // with 2 samples must not be returned.
    EXPECT_EQ(pool.Acquire(256, 256, 0, kRTFormatDefault, 0, TempRenderTexturePool::kLinear, 1), first);
    EXPECT_EQ(pool.GetCreatedCount(), 2);
}

// A released texture is handed back for the same request in either colour space and for every
// colour-space mode: in gamma space an sRGB request gets (and matches) a texture without sRGB.
TEST_F(RenderTextureTest, PoolReusesItsReleasedTextureInEitherColourSpace)
{
    TempRenderTexturePool& pool = *GetTempRenderTexturePool();
    // The active colour space is global, so it is put back after the loops.
    const int savedSpace = GetActiveColorSpace();
    const int modes[] = { TempRenderTexturePool::kFollowActiveColorSpace, TempRenderTexturePool::kLinear,
        TempRenderTexturePool::kSRGB };
    for (const int space : { 0, 1 })
        for (const int mode : modes)
        {
            SCOPED_TRACE(std::to_string(space) + " space, mode " + std::to_string(mode));
            SetActiveColorSpace(space);
            const int created = pool.GetCreatedCount();
            RenderTexture* first = pool.Acquire(32, 16, 0, 0, 0, mode, 1);
            ASSERT_NE(first, nullptr);
            // True for two of the six combinations: space 1 with the follow or the sRGB mode.
            EXPECT_EQ(first->GetSRGB(), space == 1 && mode != TempRenderTexturePool::kLinear);
            // Matching must compare the sRGB state that was granted, not the one requested.
            // Otherwise an sRGB request in space 0 would miss its own texture and create another
            // in each round.
            for (int repeat = 0; repeat < 3; ++repeat)
            {
                pool.Release(first);
                EXPECT_EQ(pool.Acquire(32, 16, 0, 0, 0, mode, 1), first);
            }
            EXPECT_EQ(pool.GetCreatedCount(), created + 1);
            pool.Release(first);
            // Empties the pool, because the next combination asks for the same size and could
            // match this texture, which would break the created + 1 check.
            pool.ReleaseAll();
        }
    SetActiveColorSpace(savedSpace);
}

// Impossible requests must return null without making a texture. The valid cube at the end shows
// that the cube flag is not refused for its own sake.
TEST_F(RenderTextureTest, PoolRefusesImpossibleRequestsWithNull)
{
    TempRenderTexturePool& pool = *GetTempRenderTexturePool();
    struct Case
    {
        const char* what;
        int width, height, flags, antiAliasing;
    };
    // A side of -1 stands for the viewport's, which needs a camera. Other sides below 1, such as 0
    // and -2, are refused, and so are sample counts other than 1, 2, 4 and 8.
    const Case cases[] = {
        { "viewport size without a camera", -1, -1, 0, 1 },
        { "cube of width 100", 100, 100, TempRenderTexturePool::kFlagCube, 1 },
        { "cube not square", 64, 32, TempRenderTexturePool::kFlagCube, 1 },
        { "cube of the viewport", -1, -1, TempRenderTexturePool::kFlagCube, 1 },
        { "anti-aliasing 3", 64, 64, 0, 3 },
        { "anti-aliasing 16", 64, 64, 0, 16 },
        { "anti-aliasing 0", 64, 64, 0, 0 },
        { "width 0", 0, 64, 0, 1 },
        { "height -2", 64, -2, 0, 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(pool.Acquire(c.width, c.height, 0, 0, c.flags, 0, c.antiAliasing), nullptr) << c.what;
    EXPECT_EQ(pool.GetCreatedCount(), 0);
    RenderTexture* cube = pool.Acquire(64, 64, 0, 0, TempRenderTexturePool::kFlagCube, 0, 1);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetDimension(), 4);
}

TEST_F(RenderTextureTest, PoolReleaseOfAForeignOrFreeTextureLogsAndChangesNothing)
{
    TempRenderTexturePool& pool = *GetTempRenderTexturePool();
    RenderTexture* texture = pool.Acquire(64, 64, 0, 0);
    pool.Release(texture);
    EXPECT_EQ(pool.GetFreeCount(), 1);
    gltest::LogMessages log;
    // A second release must not put the texture into the free list twice, or two later Acquires
    // could be given the same one.
    pool.Release(texture);
    EXPECT_TRUE(log.Contains("Attempting to release RenderTexture that were not gotten as a temp buffer"));
    EXPECT_EQ(pool.GetFreeCount(), 1);
    RenderTexture* foreign = NewTarget(64, 64);
    pool.Release(foreign);
    EXPECT_EQ(log.Count(), 2u);
    EXPECT_EQ(pool.GetFreeCount(), 1);
    // Null is ignored quietly: the message count stays at 2, one for the double release and one
    // for the foreign texture.
    pool.Release(nullptr);
    EXPECT_EQ(log.Count(), 2u);
    // The pool did not take the foreign texture over, so the test still has to destroy it.
    DestroySingleObject(foreign);
}

TEST_F(RenderTextureTest, PoolDestroysATextureFreeForSixteenFrames)
{
    TempRenderTexturePool& pool = *GetTempRenderTexturePool();
    // Starts from a frame other than 0, so that the age must be measured from the release and not
    // from the pool's start.
    while (pool.GetFrame() < 10)
        pool.NextFrame();
    RenderTexture* texture = pool.Acquire(64, 64, 0, 0);
    // The id is kept because the pointer dangles once the pool destroys the texture; looking the
    // id up then gives null.
    const SInt32 id = texture->GetInstanceID();
    pool.Release(texture);
    // Released in frame 10, the texture must survive up to frame 25, an age of 15. Frame 26 makes
    // it 16 and destroys it.
    while (pool.GetFrame() < 25)
    {
        pool.NextFrame();
        ASSERT_NE(Object::IDToPointer(id), nullptr) << "frame " << pool.GetFrame();
    }
    pool.NextFrame();
    EXPECT_EQ(pool.GetFrame(), 26);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(pool.GetFreeCount(), 0);
    // A taken texture never ages.
    RenderTexture* kept = pool.Acquire(64, 64, 0, 0);
    const SInt32 keptID = kept->GetInstanceID();
    // Forty frames are well past the limit of 16, so a texture that aged while taken would be
    // gone.
    for (int i = 0; i < 40; ++i)
        pool.NextFrame();
    EXPECT_NE(Object::IDToPointer(keptID), nullptr);
}

TEST_F(RenderTextureTest, PoolSkipsTexturesDestroyedBehindItsBackAndReleaseAllDestroysTheRest)
{
    TempRenderTexturePool& pool = *GetTempRenderTexturePool();
    RenderTexture* gone = pool.Acquire(64, 64, 0, 0);
    pool.Release(gone);
    // Destroyed while it sits among the pool's free textures. The next matching Acquire must
    // notice and make a new one, which the created count of 2 shows.
    DestroySingleObject(gone);
    RenderTexture* fresh = pool.Acquire(64, 64, 0, 0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(pool.GetCreatedCount(), 2);
    RenderTexture* free = pool.Acquire(32, 32, 0, 0);
    pool.Release(free);
    const SInt32 freshID = fresh->GetInstanceID(), freeID = free->GetInstanceID();
    // At this point one texture is taken and one is free, and both must be destroyed. Their ids
    // were saved beforehand, as the pointers are no longer valid afterwards.
    pool.ReleaseAll();
    EXPECT_EQ(Object::IDToPointer(freshID), nullptr);
    EXPECT_EQ(Object::IDToPointer(freeID), nullptr);
    EXPECT_EQ(pool.GetTakenCount(), 0);
    EXPECT_EQ(pool.GetFreeCount(), 0);
    // The created count is a running total that ReleaseAll does not reset: gone, fresh and free
    // make 3.
    EXPECT_EQ(pool.GetCreatedCount(), 3);
}
