// Vertex buffers, render surfaces, texture upload and read-back of the OpenGL ES 1.1 device, by
// pixels of a real ES-CM 1.1 context and GL call counts.

#include "Tests/Runtime/GfxDevice/opengles/GLES11DeviceFixture.h"

#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/GfxDevice/opengles/VBOGLES.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Runs vertex buffers, dynamic chunks, render surfaces, texture uploads and read-back on the
// device of the base fixture, and judges the results by pixels, call counts and log text. The
// fixture supplies one known quad: Fill puts its bytes and indices into a VBO, and m_Bindings says
// which channels a draw takes from it. Most drawing tests clear to a contrasting colour first, so
// a pixel tells drawn from untouched. Call recorders and log captures are created just before the
// step they measure, because what they count starts there. Capabilities are changed before the
// call whose path depends on them.
class GLES11ResourcesTest : public gltest::GLES11DeviceTest
{
protected:
    void SetUp() override
    {
        gltest::GLES11DeviceTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the code below would go on with a half-built device.
        if (HasFatalFailure())
            return;
        // Only position and colour are bound. The UVs that Fill stores stay unused until a test
        // binds them on a copy of these bindings.
        m_Bindings.Bind(kVertexChannelVertex, kVertexInputVertex);
        m_Bindings.Bind(kVertexChannelColor, kVertexInputColor);
    }
    // A quad over [-0.5, 0.5]: stream 0 positions, stream 1 colour and one UV.
    void Fill(VBO& vbo, bool quads, bool dynamic = false)
    {
        // Four colour bytes and two floats make 12 bytes, the stride given to stream 1. The UV
        // therefore starts at byte 4, as its channel entry says.
        struct Second
        {
            std::uint8_t color[4];
            float uv[2];
        };
        const float positions[4][3] = { { -0.5f, -0.5f, 0 }, { 0.5f, -0.5f, 0 }, { 0.5f, 0.5f, 0 }, { -0.5f, 0.5f, 0 } };
        Second second[4];
        for (Second& s : second)
            s = { { 255, 0, 0, 255 }, { 0.5f, 0.5f } };
        // Both streams share one block: 48 bytes of positions, then 48 bytes of colour and UV, 96
        // in total. The second copy and the offset of stream 1 must both use sizeof(positions), or
        // colours would be read from the wrong place.
        m_Bytes.resize(sizeof(positions) + sizeof(second));
        std::memcpy(m_Bytes.data(), positions, sizeof(positions));
        std::memcpy(m_Bytes.data() + sizeof(positions), second, sizeof(second));
        VertexBufferData data = {};
        data.channels[kVertexChannelVertex] = { 0, 0, kChannelFormatFloat, 3 };
        // The colour counts as one component of the packed colour format, not as four separate
        // bytes.
        data.channels[kVertexChannelColor] = { 1, 0, kChannelFormatColor, 1 };
        data.channels[kVertexChannelTexCoord0] = { 1, 4, kChannelFormatFloat, 2 };
        data.streams[0] = { kVertexChannelMaskVertex, 0, 0, 12, 0 };
        data.streams[1] = { kVertexChannelMaskColor | kVertexChannelMaskTexCoord0, std::uint32_t(sizeof(positions)), 0, 12, 0 };
        // The storage is a member, so this pointer stays valid after Fill returns. Another Fill in
        // the same test writes over the same bytes.
        data.buffer = m_Bytes.data();
        data.bufferSize = std::int32_t(m_Bytes.size());
        data.vertexCount = 4;
        // The mode is set before the upload, so UpdateVertexData already finds stream 0 marked as
        // dynamic.
        if (dynamic)
            vbo.SetVertexStreamMode(0, kStreamModeDynamic);
        vbo.UpdateVertexData(data);
        // The index count has to match the chosen array: 4 for the quad list, 6 for the two
        // triangles.
        IndexBufferData indices = { quads ? m_Quad : m_Triangles, quads ? 4u : 6u, 0 };
        vbo.UpdateIndexData(indices);
    }
    VertexChannelBindings m_Bindings;
    std::vector<std::uint8_t> m_Bytes;
    // The quad is split along the diagonal from corner 0 to corner 2, and both triangles keep the
    // winding of the quad.
    const std::uint16_t m_Triangles[6] = { 0, 1, 2, 0, 2, 3 };
    const std::uint16_t m_Quad[4] = { 0, 1, 2, 3 };
};

// ------------------------------------------------------------------------------------------------
// Vertex buffers

TEST_F(GLES11ResourcesTest, AMeshDrawsThroughClientArraysWithOneVertexArrayPerMask)
{
    // The cache of vertex array objects by call counts: forced on, because this driver's ES-CM
    // contexts refuse to bind them (the probe turns the capability off).
    GetGraphicsCaps().hasVertexArrayObject = true;
    ClearTo(0, 0, 1);
    VBO* vbo = Device().CreateVBO();
    Fill(*vbo, false);
    GLESVBO& buffer = static_cast<GLESVBO&>(*vbo);
    EXPECT_NE(buffer.GetVertexBufferName(), 0u);
    EXPECT_TRUE(vbo->DrawsFromCpuIndices());

    // Created after Fill, so the calls of the buffer upload are not counted with those of the
    // draws.
    gltest::GLCallRecorder calls;
    vbo->Draw(m_Bindings, 0, 6, kPrimitiveTriangles, 0, 4);
    // An identical second draw has to find the vertex array of the first one, so one generation
    // for two draws proves the reuse.
    vbo->Draw(m_Bindings, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(calls.CountOf("gGLExtensions.genVertexArrays"), 1u);
    EXPECT_EQ(buffer.GetCachedVertexArrayObjectCount(), 1u);
    EXPECT_TRUE(Near(Read(32, 24), 255, 0, 0));
    // The quad ends halfway to the edges, so this corner pixel must still show the blue clear.
    EXPECT_TRUE(Near(Read(2, 2), 0, 0, 255));

    // One more bound channel that the buffer does hold changes the channel mask, so the cache
    // needs a second entry beside the first.
    VertexChannelBindings withUV = m_Bindings;
    withUV.Bind(kVertexChannelTexCoord0, kVertexInputTexCoord0);
    vbo->Draw(withUV, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(buffer.GetCachedVertexArrayObjectCount(), 2u);

    // No vertex array while a unit generates coordinates.
    const std::uint8_t texel[4] = { 255, 255, 255, 255 };
    const std::int32_t id = Upload(texel, 4, 1, 1, kTexFormatRGBA32);
    Device().SetTexture(0, 0, 0, id, 2, 0.0f);
    Device().SetTexMatrix(0, 2, kTexGenSphereMap, true, nullptr);
    // Binding normals makes the request differ from the two cached ones. A draw that still went
    // through the cache would generate a third array, which the zero count and the unchanged size
    // below rule out.
    VertexChannelBindings normals = m_Bindings;
    normals.Bind(kVertexChannelNormal, kVertexInputNormal);
    calls.Reset();
    vbo->Draw(normals, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(calls.CountOf("gGLExtensions.genVertexArrays"), 0u);
    EXPECT_EQ(buffer.GetCachedVertexArrayObjectCount(), 2u);
    Device().FreeTexture(id);
    Device().DeleteVBO(vbo);
    // Using vertex arrays that the driver refuses can leave GL errors behind. One glGetError call
    // returns one flag, so the loop runs until none is left for later checks to trip over.
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

TEST_F(GLES11ResourcesTest, DynamicStreamsDrawFromTheCpuCopy)
{
    ClearTo(0, 0, 1);
    VBO* vbo = Device().CreateVBO();
    Fill(*vbo, false, true);
    // With a dynamic stream no GL buffer is made, so the name stays 0. That must not be taken for
    // a lost buffer, which the next check covers.
    EXPECT_EQ(static_cast<GLESVBO&>(*vbo).GetVertexBufferName(), 0u);
    EXPECT_FALSE(vbo->IsVertexBufferLost());
    vbo->Draw(m_Bindings, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_TRUE(Near(Read(32, 24), 255, 0, 0));
    Device().DeleteVBO(vbo);
}

TEST_F(GLES11ResourcesTest, QuadIndicesAreConvertedToTriangles)
{
    ClearTo(0, 0, 1);
    VBO* vbo = Device().CreateVBO();
    Fill(*vbo, true);
    // The counters add up over draws, so they are cleared before each draw whose triangles are
    // counted.
    Device().ClearDrawStats();
    vbo->Draw(m_Bindings, 0, 4, kPrimitiveQuads, 0, 4);
    EXPECT_TRUE(Near(Read(32, 24), 255, 0, 0));
    // Four quad indices become six triangle indices, which is two triangles.
    EXPECT_EQ(Device().GetFrameStats().counters.triangles, 2);

    // Two quads: 8 indices drawn as 12, four triangles.
    const std::uint16_t twoQuads[8] = { 0, 1, 2, 3, 0, 1, 2, 3 };
    IndexBufferData indices = { twoQuads, 8, 0 };
    // Replaces the indices only. The four vertices from Fill stay, and both quads refer to them.
    vbo->UpdateIndexData(indices);
    Device().ClearDrawStats();
    gltest::GLCallRecorder calls;
    vbo->Draw(m_Bindings, 0, 8, kPrimitiveQuads, 0, 4);
    EXPECT_EQ(Device().GetFrameStats().counters.triangles, 4);
    // The converted quads go out together in one call, not one call per quad.
    EXPECT_EQ(calls.CountOf("glDrawElements"), 1u);

    gltest::LogMessages log;
    // Eight indices are stored, so asking for eight from a start beyond the first cannot be met.
    // The draw has to end in a single message.
    vbo->Draw(m_Bindings, 4, 8, kPrimitiveQuads, 0, 4); // past the stored indices
    EXPECT_EQ(log.Count(), 1u);
    Device().DeleteVBO(vbo);
}

TEST_F(GLES11ResourcesTest, MissingChannelsLeaveTheirArraysOff)
{
    // Without vertex array objects the client-array record is what GL has.
    GetGraphicsCaps().hasVertexArrayObject = false;
    VBO* vbo = Device().CreateVBO();
    Fill(*vbo, false);
    struct Case
    {
        VertexChannel channel;
        VertexInputSlot slot;
    };
    // Texture coordinate 1 on its own slot, and (non-default bindings) on unit 0's slot: the
    // buffer has no such channel, so neither slot may point anywhere.
    const Case cases[] = { { kVertexChannelTexCoord1, kVertexInputTexCoord1 },
        { kVertexChannelTexCoord1, kVertexInputTexCoord0 }, { kVertexChannelTangent, kVertexInputTexCoord2 } };
    // The cases share one buffer and device, so an array wrongly left on by an earlier case would
    // show up in a later one.
    for (const Case& c : cases)
    {
        VertexChannelBindings bindings = m_Bindings;
        bindings.Bind(c.channel, c.slot);
        // Bind is followed by this call so that the flag for default bindings matches the changed
        // table. The second case puts channel 1 on slot 0, which is not the default layout.
        bindings.UpdateDefaultFlag();
        vbo->Draw(bindings, 0, 6, kPrimitiveTriangles, 0, 4);
        // The device's own record is compared first and GL's real state after it, so a record that
        // drifts from GL is caught too.
        const std::uint32_t arrays = Device().GetState().clientArrays;
        EXPECT_EQ(arrays & (1u << c.slot), 0u) << c.slot;
        EXPECT_NE(arrays & (1u << kVertexInputVertex), 0u);
        // GL keeps the texture coordinate array switch per client texture unit, so the unit of the
        // slot must be selected before glIsEnabled is asked. kVertexInputTexCoord2, for example,
        // selects unit 2. The vertex array switch has no unit.
        glClientActiveTexture(GL_TEXTURE0 + GLenum(c.slot - kVertexInputTexCoord0));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << c.slot;
        EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    }
    Device().DeleteVBO(vbo);
}

TEST_F(GLES11ResourcesTest, DynamicChunksGrowAndRefuseWhatTheyCannotHold)
{
    // The cast gives access to the capacity, which the test needs to see how the area grows.
    DynamicGLESVBO& dynamic = static_cast<DynamicGLESVBO&>(Device().GetDynamicVBO());
    struct Case
    {
        std::uint32_t mask;
        std::uint32_t vertices;
        std::uint32_t capacityAtLeast; // what the area must hold after the request
    };
    // Positions only (stride 12), 3 vertices: 36 bytes, padded to 40; stride 20, 10 vertices: 200;
    // 4000 vertices of stride 20 grow the area to exactly 80000.
    const Case cases[] = {
        { kVertexChannelMaskVertex, 3, 40 },
        { kVertexChannelMaskVertex | kVertexChannelMaskTexCoord0, 10, 200 },
        { kVertexChannelMaskVertex | kVertexChannelMaskTexCoord0, 4000, 80000 },
    };
    for (const Case& c : cases)
    {
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(dynamic.GetChunk(c.mask, c.vertices, 0, kDrawTriangleStrip, &vertices, &indices));
        EXPECT_GE(dynamic.GetVertexCapacity(), c.capacityAtLeast);
        // Releasing with zero counts closes the chunk without anything to draw, so the next case
        // can ask for its own.
        dynamic.ReleaseChunk(0, 0);
    }
    // The largest request, 4000 times 20 bytes, sets the capacity exactly: growth adds no slack
    // here, and releasing a chunk does not shrink the area.
    EXPECT_EQ(dynamic.GetVertexCapacity(), 80000u);

    gltest::LogMessages log;
    void* vertices = nullptr;
    void* indices = nullptr;
    EXPECT_FALSE(dynamic.GetChunk(kVertexChannelMaskVertex, 65524, 0, kDrawQuads, &vertices, &indices));
    // This count times any stride above one byte exceeds 32 bits, so the size must be refused
    // before a wrapped product could pass as a small one.
    EXPECT_FALSE(dynamic.GetChunk(kVertexChannelMaskAll, 0xFFFFFFFFu, 0, kDrawTriangleStrip, &vertices, &indices));
    // One message per refused request, so a refusal is neither silent nor reported twice.
    EXPECT_EQ(log.Count(), 2u);

    // Released counts above what was granted draw nothing.
    ASSERT_TRUE(dynamic.GetChunk(kVertexChannelMaskVertex, 4, 0, kDrawQuads, &vertices, &indices));
    // Eight vertices are released where four were granted. The channel mask of 0 afterwards shows
    // that nothing is kept for drawing.
    dynamic.ReleaseChunk(8, 0);
    EXPECT_EQ(dynamic.GetChunkChannelMask(), 0u);
    // A mode-0 chunk released with no indices draws nothing.
    ASSERT_TRUE(dynamic.GetChunk(kVertexChannelMaskVertex, 3, 3, kDrawIndexedTriangles, &vertices, &indices));
    // All three vertices are released but none of the three indices, and an indexed chunk without
    // indices has nothing to draw.
    dynamic.ReleaseChunk(3, 0);
    EXPECT_EQ(dynamic.GetChunkChannelMask(), 0u);
}

TEST_F(GLES11ResourcesTest, ADynamicChunkDrawsAndSurvivesForgetCachedState)
{
    ClearTo(0, 0, 1);
    DynamicVBO& dynamic = Device().GetDynamicVBO();
    // Must match the chunk's interleaved layout for position plus colour: 12 bytes, then 4, for a
    // stride of 16.
    struct Vertex
    {
        float position[3];
        std::uint8_t color[4];
    };
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(dynamic.GetChunk(kVertexChannelMaskVertex | kVertexChannelMaskColor, 4, 0, kDrawQuads, &vertices, &indices));
    // The corners lie at the edges of clip space, so the quad covers the whole target and any
    // pixel can be tested.
    const float corners[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
    Vertex* v = static_cast<Vertex*>(vertices);
    for (int i = 0; i < 4; ++i)
        v[i] = { { corners[i][0], corners[i][1], 0 }, { 0, 255, 0, 255 } };
    // Outside code touched GL while the chunk was open: the buffer is kept, the chunk is dropped.
    Device().ForgetCachedState();
    // The same address means that a reference taken before the call can still be used after it.
    EXPECT_EQ(&Device().GetDynamicVBO(), &dynamic);
    EXPECT_FALSE(dynamic.IsChunkInProgress());

    ASSERT_TRUE(dynamic.GetChunk(kVertexChannelMaskVertex | kVertexChannelMaskColor, 4, 0, kDrawQuads, &vertices, &indices));
    // The vertices are written again through the newly returned pointer. The old pointer belonged
    // to the dropped chunk and must not be used any more.
    v = static_cast<Vertex*>(vertices);
    for (int i = 0; i < 4; ++i)
        v[i] = { { corners[i][0], corners[i][1], 0 }, { 0, 255, 0, 255 } };
    // The order is fill, release, draw: the release fixes how many vertices count, and DrawChunk
    // then draws that many.
    dynamic.ReleaseChunk(4, 0);
    dynamic.DrawChunk(m_Bindings);
    EXPECT_TRUE(Near(Read(10, 10), 0, 255, 0));
}

TEST_F(GLES11ResourcesTest, RecreateResourcesRecreatesEachBufferOnce)
{
    VBO* vbo = Device().CreateVBO();
    Fill(*vbo, false);
    gltest::GLCallRecorder calls;
    Device().RecreateResources();
    EXPECT_EQ(calls.CountOf("glGenBuffers"), 1u);
    // One buffer and one upload are enough for the mesh, because its indices are drawn from CPU
    // memory and need no GL buffer.
    EXPECT_EQ(calls.CountOf("glBufferData"), 1u);
    Device().DeleteVBO(vbo);
}

// ------------------------------------------------------------------------------------------------
// Render surfaces

TEST_F(GLES11ResourcesTest, AnOffscreenTargetClearedGreenSamplesGreen)
{
    // The ID is kept because the surface's colour texture is sampled through it later.
    const std::int32_t colorID = Device().NewTextureID();
    RenderSurfaceHandle color = Device().CreateColorSurface(colorID, 16, 16, 1, 0, 2, 0, kSurfaceCreateMipmap);
    RenderSurfaceHandle depth = Device().CreateDepthSurface(0, 16, 16, 1, 2, 1, 0);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    Device().ClearDrawStats();
    Device().SetRenderTargets(1, &color, depth, 0, 0);
    // Setting the same targets again must be recognised as no change, so the counter below stays
    // at 1.
    Device().SetRenderTargets(1, &color, depth, 0, 0);
    EXPECT_EQ(Device().GetFrameStats().counters.renderTargetChanges, 1);
    // The test sets the viewport itself after each change of target: 16x16 here, and 64x48 once it
    // is back on the screen.
    Device().SetViewport(0, 0, 16, 16);
    ClearTo(0, 1, 0);
    EXPECT_TRUE(Near(Read(8, 8), 0, 255, 0));

    gltest::GLCallRecorder calls;
    // No colour and no depth target means going back to the default framebuffer. Mipmaps are
    // generated at this point, when the rendering into level 0 is finished.
    Device().SetRenderTargets(0, nullptr, nullptr, 0, 0);
    EXPECT_EQ(calls.CountOf("gGLExtensions.generateMipmapOES"), 1u); // leaving a mip-mapped target
    Device().SetViewport(0, 0, 64, 48);
    ClearTo(0, 0, 1);
    Device().SetSamplerParams(colorID, 2, 0, 1, 1, false, 0);
    DrawQuad(colorID);
    EXPECT_TRUE(Near(Read(32, 24), 0, 255, 0));

    Device().DestroySurface(color);
    Device().DestroySurface(depth);
    // DestroySurface clears the caller's handle, so a destroyed surface cannot be reached through
    // it by mistake.
    EXPECT_EQ(color, nullptr);
}

TEST_F(GLES11ResourcesTest, DestroyingTheActiveTargetFallsBackToTheDefaultFramebuffer)
{
    RenderSurfaceHandle color = Device().CreateColorSurface(Device().NewTextureID(), 8, 8, 1, 0, 2, 0, 0);
    RenderSurfaceHandle depth = Device().CreateDepthSurface(0, 8, 8, 1, 2, 1, 0);
    Device().SetRenderTargets(1, &color, depth, 0, 0);
    // The comparison is with the context's own framebuffer name and not with 0, since the default
    // target here may itself be a framebuffer object.
    EXPECT_NE(GLuint(gltest::GetInt(GL_FRAMEBUFFER_BINDING_OES)), m_Context->Framebuffer());
    gltest::LogMessages log;
    // The surface is still bound at this point. The device has to switch away from it, say so in
    // the log and forget it as the current colour surface.
    Device().DestroySurface(color);
    EXPECT_TRUE(log.Contains("RenderTexture warning: Destroying active render texture. Switching to main context."));
    EXPECT_EQ(GLuint(gltest::GetInt(GL_FRAMEBUFFER_BINDING_OES)), m_Context->Framebuffer());
    EXPECT_EQ(Device().GetCurrentColorSurface(), nullptr);
    // The depth surface goes second, when the fallback has already taken it out of use.
    Device().DestroySurface(depth);

    // Formats the capabilities do not list give no surface.
    EXPECT_EQ(Device().CreateColorSurface(Device().NewTextureID(), 8, 8, 1, 0, 2, 2, 0), nullptr);
}

// ------------------------------------------------------------------------------------------------
// Upload

TEST_F(GLES11ResourcesTest, UploadsConvertWhatGLCannotTake)
{
    struct Case
    {
        std::int32_t format;
        // Bytes in memory order. The 16-bit formats have the low byte first: { 0x00, 0xF8 } is
        // 0xF800, whose top five bits are red.
        std::vector<std::uint8_t> texel;
        int r, g, b;
    };
    // One texel of each format, drawn over the screen; ARGB4444 and ARGB32 keep their channels.
    const Case cases[] = {
        { kTexFormatRGBA32, { 255, 128, 0, 255 }, 255, 128, 0 },
        { kTexFormatARGB32, { 255, 255, 128, 0 }, 255, 128, 0 },
        { kTexFormatRGB24, { 0, 128, 255 }, 0, 128, 255 },
        { kTexFormatBGR24, { 255, 128, 0 }, 255, 128, 0 },     // the engine's BGR24 has the bytes of RGB24
        { kTexFormatARGB4444, { 0x0F, 0xFF }, 255, 0, 255 },   // 0xFF0F: a=F r=F g=0 b=F (sent as is: r=F g=F b=0)
        { kTexFormatRGBA4444, { 0x0F, 0xF0 }, 255, 0, 0 },    // r=F g=0 b=0 a=F
        { kTexFormatRGB565, { 0x00, 0xF8 }, 255, 0, 0 },
        { kTexFormatBGRA32, { 255, 0, 0, 255 }, 0, 0, 255 },
    };
    for (const Case& c : cases)
    {
        // Black differs from each expected colour, so a quad that fails to draw cannot pass.
        ClearTo(0, 0, 0);
        const std::int32_t id = Upload(c.texel.data(), int(c.texel.size()), 1, 1, c.format);
        DrawQuad(id);
        // The last argument allows small differences, such as those from rounding in conversion.
        EXPECT_TRUE(Near(Read(32, 24), c.r, c.g, c.b, 3)) << "format " << c.format << ": " << Read(32, 24)[0] << ","
                                                          << Read(32, 24)[1] << "," << Read(32, 24)[2];
        Device().FreeTexture(id);
    }
}

TEST_F(GLES11ResourcesTest, LevelsSkippedForSizeAreRenumbered)
{
    // 4x4 red level 0, 2x2 green level 1, 1x1 blue level 2; the device takes at most 2x2.
    std::vector<std::uint8_t> data;
    const std::uint8_t colors[3][4] = { { 255, 0, 0, 255 }, { 0, 255, 0, 255 }, { 0, 0, 255, 255 } };
    // The levels lie one after another without gaps: 16, 4 and 1 texels of 4 bytes, 84 bytes in
    // all.
    for (int level = 0, size = 4; level < 3; ++level, size /= 2)
        for (int i = 0; i < size * size; ++i)
            data.insert(data.end(), colors[level], colors[level] + 4);
    // Set before the upload, which reads the limit to decide which levels to leave out. With 2,
    // the 4x4 level goes and the 2x2 and 1x1 levels are sent, hence two glTexImage2D calls.
    GetGraphicsCaps().maxTextureSize = 2;
    ClearTo(0, 0, 0);
    gltest::GLCallRecorder calls;
    const std::int32_t id = Upload(data.data(), int(data.size()), 4, 4, kTexFormatRGBA32, 3);
    EXPECT_EQ(calls.CountOf("glTexImage2D"), 2u);
    DrawQuad(id); // the first level sent is GL level 0: green, not black
    EXPECT_TRUE(Near(Read(32, 24), 0, 255, 0));
    Device().FreeTexture(id);

    ClearTo(0, 0, 0);
    GetGraphicsCaps().maxTextureSize = 64;
    // The limit of 64 no longer drops anything. The last argument skips two levels instead, so
    // only the blue 1x1 level remains and has to become GL level 0.
    const std::int32_t skipped = Upload(data.data(), int(data.size()), 4, 4, kTexFormatRGBA32, 3, 2);
    DrawQuad(skipped);
    EXPECT_TRUE(Near(Read(32, 24), 0, 0, 255));
    Device().FreeTexture(skipped);
}

TEST_F(GLES11ResourcesTest, RefusedUploadsSayWhy)
{
    struct Case
    {
        std::int32_t format;
        const char* message;
    };
    // DXT5 must be decoded here (the device lacks it); the software decoder takes the block.
    const Case cases[] = {
        { kTexFormatARGBFloat, "Format not supported: 6!" },
        { 99, "Format not supported: 99!" },
    };
    // 64 bytes are more than a single texel needs, so the refusals cannot come from too little
    // data.
    std::vector<std::uint8_t> data(64, 0);
    for (const Case& c : cases)
    {
        // A new log for each case keeps the message of one format from satisfying the check of the
        // next.
        gltest::LogMessages log;
        const std::int32_t id = Device().NewTextureID();
        Device().LoadTexture2D(id, 2, data.data(), int(data.size()), 1, 1, c.format, 1, 0, 0, 0, 0);
        EXPECT_TRUE(log.Contains(c.message)) << c.format;
        Device().FreeTexture(id);
    }
    gltest::LogMessages log;
    // Three refusals share one log: a wrong dimension given to the 2D upload, a cube texture and a
    // 3D texture. The format is one that uploads normally, so the texture kind alone is the
    // reason.
    Device().LoadTexture2D(Device().NewTextureID(), 3, data.data(), 64, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    Device().LoadTextureCube(Device().NewTextureID(), 4, data.data(), 4, 1, kTexFormatRGBA32, 1, 0, 0);
    Device().LoadTexture3D(Device().NewTextureID(), data.data(), 1, 1, 1, kTexFormatRGBA32, 1, 0);
    EXPECT_TRUE(log.Contains("Incorrect texture dimension! (dimension = 3)"));
    EXPECT_TRUE(log.Contains("Cube textures are not supported by OpenGLES!"));
    EXPECT_TRUE(log.Contains("3D textures are not supported by OpenGLES!"));
}

TEST_F(GLES11ResourcesTest, CompressedFormatsTheDeviceLacksAreDecodedWithOneWarning)
{
    // One DXT5 block of opaque white; the device has no DXT5 here.
    ASSERT_FALSE(GetGraphicsCaps().supportsTextureFormat[kTexFormatDXT5]);
    // One 16-byte block covers 4x4 texels, so this is the whole image.
    const std::uint8_t block[16] = { 255, 255, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 };
    ClearTo(0, 0, 0);
    std::string console;
    std::int32_t id = 0;
    {
        // The inner scope ends the capture before the assertions run, so their own output goes to
        // the real console. The text must be fetched while the capture still exists.
        gltest::ConsoleCapture capture;
        id = Upload(block, 16, 4, 4, kTexFormatDXT5);
        console = capture.Text();
    }
    // The first and the last occurrence being the same means at most one warning. Both searches
    // also agree when there is none, so the next check demands that it is present.
    EXPECT_EQ(console.find("WARNING: DXT texture format is not supported, decompressing texture\n"),
        console.rfind("WARNING: DXT texture format is not supported, decompressing texture\n"));
    EXPECT_NE(console.find("WARNING: DXT"), std::string::npos);
    DrawQuad(id);
    EXPECT_TRUE(Near(Read(32, 24), 255, 255, 255, 4));
    Device().FreeTexture(id);
}

TEST_F(GLES11ResourcesTest, ReadPixelsIntoTheFiveFormats)
{
    ClearTo(1, 0, 0);
    struct Case
    {
        std::int32_t format;
        int bytes;
        // The bytes one opaque red pixel must have in this format. Alpha8 stores the alpha of the
        // target, which is 255, and not its red.
        std::vector<std::uint8_t> red;
    };
    const Case cases[] = {
        { kTexFormatAlpha8, 1, { 255 } },
        { kTexFormatRGB24, 3, { 255, 0, 0 } },
        { kTexFormatRGBA32, 4, { 255, 0, 0, 255 } },
        { kTexFormatARGB32, 4, { 255, 255, 0, 0 } },
        { kTexFormatRGB565, 2, { 0x00, 0xF8 } },
    };
    for (const Case& c : cases)
    {
        OwnedImage image(4, 4, c.format);
        // Marks all four rows with a value that red never produces, so bytes written outside the
        // destination can be told from untouched ones.
        std::memset(image.GetImageData(), 0x11, std::size_t(image.GetRowBytes()) * 4);
        ASSERT_TRUE(Device().ReadPixelsInto(image, 0, 0, 2, 2, 1, 1)) << c.format;
        // The 2x2 block goes to x 1, y 1, so its first pixel is in row 1, one pixel in. In an
        // image four rows high these are the middle two rows, counted from the top or from the
        // bottom.
        const std::uint8_t* written = image.GetRowPtr(1) + c.bytes;
        EXPECT_EQ(std::vector<std::uint8_t>(written, written + c.bytes), c.red) << c.format;
        EXPECT_EQ(image.GetRowPtr(0)[0], 0x11) << c.format; // outside the destination rectangle
    }
    OwnedImage rgba(4, 4, kTexFormatRGBA32);
    // Columns 62 to 65 are asked for, but the target is 64 wide. A partly covered rectangle is
    // refused as a whole.
    EXPECT_FALSE(Device().ReadPixelsInto(rgba, 62, 0, 4, 4, 0, 0)); // outside the target
    OwnedImage unsupported(4, 4, kTexFormatDXT1);
    // The rectangle fits both target and image, so the compressed format alone causes the refusal.
    EXPECT_FALSE(Device().ReadPixelsInto(unsupported, 0, 0, 4, 4, 0, 0));
}
} // namespace
