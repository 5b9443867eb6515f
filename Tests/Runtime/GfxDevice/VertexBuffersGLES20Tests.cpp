// Vertex buffers and the dynamic buffer of the ES 2.0 device, by pixels and GL call counts.

#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/GfxDevice/opengles20/DynamicVBOGLES20.h"
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Sets the view and projection matrices to identity, so vertex positions are clip coordinates. On
// the 64 x 48 viewport the quad of Fill, from -0.5 to 0.5, covers pixels 16 to 47 across and 12 to
// 35 up. That is why the tests read (32, 24) and (40, 30) as covered and (4, 4) as background.
class VertexBufferTest : public gltest::GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        gltest::GLES20DeviceTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here before Device() is used.
        if (HasFatalFailure())
            return;
        Device().SetViewport(0, 0, 64, 48);
        Device().SetProjectionMatrix(Matrix4x4f::identity);
        Device().SetViewMatrix(Matrix4x4f::identity);
        ClearBlue();
        m_Bindings.Bind(kVertexChannelVertex, kVertexInputVertex);
        m_Bindings.Bind(kVertexChannelColor, kVertexInputColor);
    }
    void ClearBlue()
    {
        const float blue[4] = { 0, 0, 1, 1 };
        Device().Clear(kGfxClearAll, blue, 1.0f, 0);
    }
    std::array<int, 3> Read(int x, int y)
    {
        std::uint8_t p[4] = {};
        Device().ReadScreenPixels(x, y, 1, 1, p);
        return { p[0], p[1], p[2] };
    }
    bool IsRed(int x, int y) { auto p = Read(x, y); return p[0] > 250 && p[1] < 5 && p[2] < 5; }
    bool IsBlue(int x, int y) { auto p = Read(x, y); return p[0] < 5 && p[1] < 5 && p[2] > 250; }
    bool IsGreen(int x, int y) { auto p = Read(x, y); return p[0] < 5 && p[1] > 250 && p[2] < 5; }

    // A quad over x, y in [-0.5, 0.5]: stream 0 positions, stream 1 colours (red unless given)
    // and one UV.
    void Fill(VBO& vbo, bool quads, std::array<std::uint8_t, 4> color = { 255, 0, 0, 255 })
    {
        // Four colour bytes followed by two floats make 12 bytes with the UV at offset 4. The
        // channel and stream entries below repeat these numbers, so they must change together with
        // this struct.
        struct Second
        {
            std::uint8_t color[4];
            float uv[2];
        };
        const float positions[4][3] = { { -0.5f, -0.5f, 0 }, { 0.5f, -0.5f, 0 }, { 0.5f, 0.5f, 0 }, { -0.5f, 0.5f, 0 } };
        Second second[4];
        for (Second& s : second)
            s = { { color[0], color[1], color[2], color[3] }, { 0.5f, 0.5f } };
        // The two streams lie one after the other in a single block: 4 x 12 = 48 bytes of
        // positions, then 4 x 12 = 48 bytes of colour and UV. Stream 1 therefore starts at 48 and
        // the whole block is 96 bytes.
        std::vector<std::uint8_t> bytes(sizeof(positions) + sizeof(second));
        std::memcpy(bytes.data(), positions, sizeof(positions));
        std::memcpy(bytes.data() + sizeof(positions), second, sizeof(second));
        VertexBufferData data = {};
        data.channels[kVertexChannelVertex] = { 0, 0, kChannelFormatFloat, 3 };
        data.channels[kVertexChannelColor] = { 1, 0, kChannelFormatColor, 1 };
        data.channels[kVertexChannelTexCoord0] = { 1, 4, kChannelFormatFloat, 2 };
        data.streams[0] = { kVertexChannelMaskVertex, 0, 0, 12, 0 };
        data.streams[1] = { kVertexChannelMaskColor | kVertexChannelMaskTexCoord0, std::uint32_t(sizeof(positions)), 0, 12, 0 };
        data.buffer = bytes.data();
        data.bufferSize = std::int32_t(bytes.size());
        data.vertexCount = 4;
        vbo.UpdateVertexData(data);
        // The corners run round the quad, so the same four vertices serve as one quad 0, 1, 2, 3
        // or as two triangles that share the diagonal from 0 to 2.
        const std::uint16_t triangles[6] = { 0, 1, 2, 0, 2, 3 };
        const std::uint16_t quad[4] = { 0, 1, 2, 3 };
        IndexBufferData indices = { quads ? quad : triangles, quads ? 4u : 6u, 0 };
        vbo.UpdateIndexData(indices);
    }
    VertexChannelBindings m_Bindings;
};
} // namespace

// Stream 0 takes 2 x 20 = 40 bytes, and stream 2 follows it directly at 40 in the source. The copy
// starts each stream on a multiple of 16, so stream 2 moves to 48. Its 2 x 12 = 24 bytes end at
// 72, and the used size is rounded up the same way to 80.
TEST_F(VertexBufferTest, CpuCopyAlignsStreams)
{
    VBO* vbo = Device().CreateVBO();
    std::vector<std::uint8_t> bytes(64, 7);
    VertexBufferData data = {};
    data.channels[kVertexChannelVertex] = { 0, 0, kChannelFormatFloat, 3 };
    data.channels[kVertexChannelTexCoord0] = { 2, 0, kChannelFormatFloat, 2 };
    data.streams[0] = { kVertexChannelMaskVertex, 0, 0, 20, 0 };
    data.streams[2] = { kVertexChannelMaskTexCoord0, 40, 0, 12, 0 };
    data.buffer = bytes.data();
    data.vertexCount = 2;
    vbo->UpdateVertexData(data);
    const BufferedVBO& buffered = *static_cast<BufferedVBO*>(vbo);
    EXPECT_EQ(buffered.GetCopyStream(0).offset, 0u);
    EXPECT_EQ(buffered.GetCopyStream(2).offset, 48u);
    EXPECT_EQ(buffered.GetUsedSize(), 80);
    EXPECT_EQ(static_cast<const VBO*>(vbo)->GetCpuMemorySize(), 0) << "the ES 2.0 buffer reports no CPU memory";
    Device().DeleteVBO(vbo);
}

TEST_F(VertexBufferTest, TwoStreamMeshDrawsAndRepeatsFromItsVertexArrayObject)
{
    VBO* vbo = Device().CreateVBO();
    Fill(*vbo, false);
    vbo->Draw(m_Bindings, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_TRUE(IsRed(32, 24));
    EXPECT_TRUE(IsBlue(4, 4));
    EXPECT_EQ(Device().GetFrameStats().counters.triangles, 2);
    EXPECT_EQ(static_cast<GLES2VBO*>(vbo)->GetCachedVertexArrayObjectCount(), 1u) << "the first draw recorded its set-up";

    // Recording starts after the first draw, so the counts below belong to the repeated draw,
    // which should bind the recorded set-up and send no attribute pointers again.
    gltest::GLCallRecorder calls;
    vbo->Draw(m_Bindings, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(calls.CountOf("gGLExtensions.genVertexArrays"), 0u);
    EXPECT_EQ(calls.CountOf("glVertexAttribPointer"), 0u);
    EXPECT_EQ(calls.CountOf("glEnableVertexAttribArray"), 0u);
    EXPECT_EQ(calls.CountOf("glDrawElements"), 1u);

    // A range outside the stored indices is refused.
    gltest::LogMessages log;
    calls.Reset();
    // Starting at index 4 and taking 6 would end at 10, past the 6 stored indices. The draw has to
    // stop before it reaches GL.
    vbo->Draw(m_Bindings, 4, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(calls.CountOf("glDrawElements"), 0u);
    EXPECT_TRUE(log.Contains("outside the 6 stored indices"));
    Device().DeleteVBO(vbo);
}

// OpenGL ES has no quad primitive, so the four stored indices must be expanded to two triangles.
// The pixel reads show that the area is covered, and the triangle count shows that both halves
// were submitted.
TEST_F(VertexBufferTest, StoredQuadsBecomeTriangles)
{
    VBO* vbo = Device().CreateVBO();
    Fill(*vbo, true);
    vbo->Draw(m_Bindings, 0, 4, kPrimitiveQuads, 0, 4);
    EXPECT_TRUE(IsRed(32, 24));
    EXPECT_TRUE(IsRed(40, 30));
    EXPECT_EQ(Device().GetFrameStats().counters.triangles, 2);
    Device().DeleteVBO(vbo);
}

// The mesh does hold colours in stream 1, but a slot follows the channel bound to it. With normals
// asked for and absent, the colour slot gets no array and takes the colour given to SetColor.
TEST_F(VertexBufferTest, MissingChannelSlotIsNotFed)
{
    // The bindings feed the colour slot from the normal channel, which the mesh lacks.
    VertexChannelBindings bindings;
    bindings.Bind(kVertexChannelVertex, kVertexInputVertex);
    bindings.Bind(kVertexChannelNormal, kVertexInputColor);
    VBO* vbo = Device().CreateVBO();
    Fill(*vbo, false);
    const float red[4] = { 1, 0, 0, 1 };
    Device().SetColor(red);
    gltest::GLCallRecorder calls;
    vbo->Draw(bindings, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(calls.CountOf("glVertexAttribPointer"), 1u) << "only the position is fed";
    EXPECT_TRUE(IsRed(32, 24)) << "the uniform colour draws";
    Device().DeleteVBO(vbo);
}

// Both the vertex stream and the indices are marked dynamic before the data arrives. The zero
// count of glGenBuffers covers the two of them, so the draw has to read vertices and indices
// straight from CPU memory.
TEST_F(VertexBufferTest, SmallDynamicDataStaysInClientMemoryAndDrawsTheSame)
{
    GetGraphicsCaps().useStreamingVertexBuffers = true;
    VBO* vbo = Device().CreateVBO();
    vbo->SetVertexStreamMode(0, kStreamModeDynamic);
    vbo->SetIndicesDynamic(true);
    gltest::GLCallRecorder calls;
    Fill(*vbo, false);
    EXPECT_EQ(calls.CountOf("glGenBuffers"), 0u);
    EXPECT_TRUE(vbo->DrawsFromCpuVertices());
    EXPECT_TRUE(vbo->DrawsFromCpuIndices());
    vbo->Draw(m_Bindings, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_TRUE(IsRed(32, 24));
    EXPECT_TRUE(IsBlue(4, 4));
    Device().DeleteVBO(vbo);
}

TEST_F(VertexBufferTest, MappingADynamicStreamRotatesBuffersAndGivesUpVertexArrayObjects)
{
    VBO* vbo = Device().CreateVBO();
    vbo->SetVertexStreamMode(0, kStreamModeDynamic);
    Fill(*vbo, false);
    GLES2VBO& gl = *static_cast<GLES2VBO*>(vbo);
    // Buffer 2 already has a GL name after the first Fill, before any rotation has reached it.
    EXPECT_NE(gl.GetVertexBufferName(2), 0u);
    // Filling leaves buffer 0 current, so three maps go to 1, 2 and back round to 0.
    for (int expected : { 1, 2, 0 })
    {
        VertexStreamData stream = {};
        ASSERT_TRUE(vbo->MapVertexStream(stream, 0));
        EXPECT_EQ(gl.GetCurrentVertexBufferIndex(), expected);
        float* p = reinterpret_cast<float*>(stream.buffer);
        // Twelve floats fill stream 0 completely at its stride of 12 bytes. They are written on
        // each map because the draw after the loop reads the buffer that was mapped last.
        const float positions[12] = { -0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0 };
        std::memcpy(p, positions, sizeof(positions));
        vbo->UnmapVertexStream(0);
    }
    // A vertex array object remembers which buffer each attribute reads. Once the buffers rotate,
    // a recorded set-up would keep pointing at an older one, so the VBO stops using them.
    EXPECT_FALSE(gl.AreVertexArrayObjectsAllowed());
    // The mapped buffer holds the only copy now: nothing reads the freed CPU copy.
    EXPECT_EQ(gl.GetUsedSize(), 0);
    EXPECT_EQ(gl.GetCpuCopy(), nullptr);
    vbo->Draw(m_Bindings, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_TRUE(IsRed(32, 24));
    EXPECT_EQ(gl.GetCachedVertexArrayObjectCount(), 0u);
    Device().DeleteVBO(vbo);
}

TEST_F(VertexBufferTest, UpdatingADynamicStreamWritesOnlyTheBufferItRotatesTo)
{
    VBO* vbo = Device().CreateVBO();
    vbo->SetVertexStreamMode(0, kStreamModeDynamic);
    GLES2VBO& gl = *static_cast<GLES2VBO*>(vbo);
    GfxDeviceStats::Counters& stats = Device().GetFrameStats().counters;
    const std::array<std::uint8_t, 4> red = { 255, 0, 0, 255 }, green = { 0, 255, 0, 255 };
    // The upload counter keeps adding up, so each step notes its value first and compares the
    // difference.
    std::int64_t uploadBytes = stats.vertexUploadBytes;
    Fill(*vbo, false, red);
    EXPECT_EQ(gl.GetCurrentVertexBufferIndex(), 0);
    EXPECT_EQ(stats.vertexUploadBytes - uploadBytes, gl.GetUsedSize()) << "one buffer is written, not three";
    // Each update writes one GL buffer, the next in turn, and the draw reads what it wrote
    // (colours alternate, so a draw from a stale buffer shows the previous colour).
    int expected = 0;
    for (int update = 0; update < 6; ++update)
    {
        SCOPED_TRACE(update);
        const bool toGreen = update % 2 == 0;
        gltest::GLCallRecorder calls;
        uploadBytes = stats.vertexUploadBytes;
        Fill(*vbo, false, toGreen ? green : red);
        // Six updates go to buffers 1, 2, 0, 1, 2, 0. Three buffers against two alternating
        // colours means that a buffer gets the other colour on its second turn, so leftovers in
        // the same buffer would show as well.
        expected = (expected + 1) % 3;
        EXPECT_EQ(gl.GetCurrentVertexBufferIndex(), expected);
        // Fill uploads vertices and indices, two data calls in all, and the subtraction removes
        // the index one. The counts are unsigned, so no upload at all would wrap to a huge number
        // and fail too.
        EXPECT_EQ(calls.CountOf("glBufferData") + calls.CountOf("glBufferSubData") - 1u /* the indices */, 1u);
        EXPECT_EQ(stats.vertexUploadBytes - uploadBytes, gl.GetUsedSize());
        // Back to blue, so that a draw that puts out nothing can't pass on the pixels of the
        // previous round.
        ClearBlue();
        vbo->Draw(m_Bindings, 0, 6, kPrimitiveTriangles, 0, 4);
        EXPECT_TRUE(toGreen ? IsGreen(32, 24) : IsRed(32, 24));
    }
    // Mapping one stream keeps the other stream right in whichever buffer a later draw uses:
    // the buffers that missed the last update take it from the CPU copy before it is freed.
    Fill(*vbo, false, green);
    // The Fill above wrote buffer 1, so the maps go to 2, 0 and 1. Buffer 0 still held red from
    // the last update of the loop, and the second pass would show it if the colour stream had not
    // been brought up to date there.
    for (int map = 0; map < 3; ++map)
    {
        SCOPED_TRACE(map);
        VertexStreamData stream = {};
        ASSERT_TRUE(vbo->MapVertexStream(stream, 0));
        const float positions[12] = { -0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0 };
        std::memcpy(stream.buffer, positions, sizeof(positions));
        vbo->UnmapVertexStream(0);
        ClearBlue();
        vbo->Draw(m_Bindings, 0, 6, kPrimitiveTriangles, 0, 4);
        EXPECT_TRUE(IsGreen(32, 24));
    }
    Device().DeleteVBO(vbo);
}

// ------------------------------------------------------------------------------------------------
// Dynamic buffer

namespace
{
// Must match the interleaved layout of a chunk with kChunkMask, because the tests write vertices
// through a cast pointer: 12 bytes of position and 4 of colour make the stride of 16 that
// StreamChoiceFollowsRequestSize checks.
struct ChunkVertex
{
    float position[3];
    std::uint8_t color[4];
};
const std::uint32_t kChunkMask = kVertexChannelMaskVertex | kVertexChannelMaskColor;

void Corner(ChunkVertex& v, float x, float y)
{
    v = { { x, y, 0 }, { 255, 0, 0, 255 } };
}
} // namespace

// The border is exact: a request of 16192 bytes still goes to the small stream, and one byte more
// goes to the large one.
TEST_F(VertexBufferTest, StreamChoiceFollowsRequestSize)
{
    DynamicGLES2VBO& dynamic = Device().GetDynamicVBOGLES20();
    EXPECT_EQ(dynamic.ChooseStream(GL_ARRAY_BUFFER, 20000), dynamic.GetLargeVertexStream());
    EXPECT_EQ(dynamic.ChooseStream(GL_ARRAY_BUFFER, 1024), dynamic.GetSmallVertexStream());
    EXPECT_EQ(dynamic.ChooseStream(GL_ARRAY_BUFFER, 16192), dynamic.GetSmallVertexStream());
    EXPECT_EQ(dynamic.ChooseStream(GL_ARRAY_BUFFER, 16193), dynamic.GetLargeVertexStream());
    EXPECT_EQ(GetDynamicVertexStride(kChunkMask), 16u);
}

TEST_F(VertexBufferTest, EveryRenderModeDrawsItsPixels)
{
    struct Case
    {
        DynamicRenderMode mode;
        int vertices;
        std::vector<std::uint16_t> indices;
        int triangles;
    };
    // Each case covers the same area with two triangles: 6 indices / 3, a strip of 4 - 2, or one
    // quad split in two.
    const Case cases[] = {
        { kDrawIndexedTriangles, 4, { 0, 1, 2, 0, 2, 3 }, 2 },
        { kDrawTriangleStrip, 4, {}, 2 },
        { kDrawQuads, 4, {}, 2 },
        { kDrawIndexedTriangleStrip, 4, { 0, 1, 3, 2 }, 2 },
    };
    for (bool clientMemory : { false, true })
    {
        GetGraphicsCaps().useStreamingVertexBuffers = clientMemory;
        for (const Case& c : cases)
        {
            // A new dynamic buffer per case, made after the capability is set, keeps chunks of one
            // mode from reaching the next.
            DynamicGLES2VBO dynamic(Device());
            ClearBlue();
            Device().ClearDrawStats();
            void* vertices = nullptr;
            void* indices = nullptr;
            ASSERT_TRUE(dynamic.GetChunk(kChunkMask, 4, std::uint32_t(c.indices.size()), c.mode, &vertices, &indices));
            ChunkVertex* v = static_cast<ChunkVertex*>(vertices);
            // A plain strip needs its corners in zigzag order, as triangles 0, 1, 2 and 1, 2, 3.
            // The other modes store them round the quad, and the indexed strip gets the zigzag
            // from its indices 0, 1, 3, 2.
            if (c.mode == kDrawTriangleStrip)
            {
                Corner(v[0], -0.5f, -0.5f); Corner(v[1], 0.5f, -0.5f); Corner(v[2], -0.5f, 0.5f); Corner(v[3], 0.5f, 0.5f);
            }
            else
            {
                Corner(v[0], -0.5f, -0.5f); Corner(v[1], 0.5f, -0.5f); Corner(v[2], 0.5f, 0.5f); Corner(v[3], -0.5f, 0.5f);
            }
            if (!c.indices.empty())
                std::memcpy(indices, c.indices.data(), c.indices.size() * 2);
            // The chunk may be written between GetChunk and ReleaseChunk, and the counts passed
            // here are what DrawChunk then draws.
            dynamic.ReleaseChunk(4, std::uint32_t(c.indices.size()));
            dynamic.DrawChunk(m_Bindings);
            EXPECT_TRUE(IsRed(32, 24)) << "mode " << c.mode << " client " << clientMemory;
            EXPECT_TRUE(IsRed(40, 30)) << "mode " << c.mode << " client " << clientMemory;
            EXPECT_TRUE(IsBlue(4, 4));
            EXPECT_EQ(Device().GetFrameStats().counters.triangles, c.triangles);
            EXPECT_EQ(Device().GetFrameStats().counters.drawCalls, 1);
        }
    }
}

// Three requests break a limit, and each logs one message, hence the count of 3 further down.
// Drawing after a refused release adds neither a message nor a GL call.
TEST_F(VertexBufferTest, RefusedChunks)
{
    DynamicVBO& dynamic = Device().GetDynamicVBO();
    gltest::LogMessages log;
    void* vertices = nullptr;
    void* indices = nullptr;
    // Stride x vertices beyond what a chunk may hold.
    EXPECT_FALSE(dynamic.GetChunk(kVertexChannelMaskAll, 0x7FFFFFFFu, 0, kDrawTriangleStrip, &vertices, &indices));
    EXPECT_EQ(vertices, nullptr);
    // A quad chunk beyond the quad index buffer.
    EXPECT_FALSE(dynamic.GetChunk(kChunkMask, 65524, 0, kDrawQuads, &vertices, &indices));
    // 65520 vertices are 16380 quads, the most that is accepted; the 65524 refused above are just
    // one quad more.
    EXPECT_TRUE(dynamic.GetChunk(kChunkMask, 65520, 0, kDrawQuads, &vertices, &indices));
    // Closes the granted chunk with nothing in it, so that the next GetChunk starts afresh.
    dynamic.ReleaseChunk(0, 0);
    // Released counts above what was granted.
    ASSERT_TRUE(dynamic.GetChunk(kChunkMask, 4, 6, kDrawIndexedTriangles, &vertices, &indices));
    dynamic.ReleaseChunk(400, 6);
    gltest::GLCallRecorder calls;
    dynamic.DrawChunk(m_Bindings);
    EXPECT_EQ(calls.CountOf("glDrawElements"), 0u);
    EXPECT_EQ(log.Count(), 3u);
    // Mode 0 without indices draws nothing; mode 1 without indices draws.
    ASSERT_TRUE(dynamic.GetChunk(kChunkMask, 4, 6, kDrawIndexedTriangles, &vertices, &indices));
    dynamic.ReleaseChunk(4, 0);
    dynamic.DrawChunk(m_Bindings);
    EXPECT_EQ(calls.CountOf("glDrawElements"), 0u);
    ASSERT_TRUE(dynamic.GetChunk(kChunkMask, 4, 0, kDrawTriangleStrip, &vertices, &indices));
    dynamic.ReleaseChunk(4, 0);
    dynamic.DrawChunk(m_Bindings);
    EXPECT_EQ(calls.CountOf("glDrawArrays"), 1u);
}
