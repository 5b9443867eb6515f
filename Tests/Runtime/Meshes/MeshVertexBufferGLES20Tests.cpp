// The mesh's vertex buffer on a headless ES 2.0 context: when it is made and refilled (counted
// uploads), what it is given, and sub-mesh drawing read back as pixels.

#include "Runtime/GfxDevice/TextureCombiners.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Meshes/MeshForText.h"
#include "Runtime/Serialize/ObjectDataUtility.h"
#include "Runtime/Meshes/MeshScriptInterface.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Tests/Runtime/Meshes/BuiltinPrimitiveFile.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include "Tests/Common/NearMatchers.h"

using namespace meshtest;

namespace
{
struct UploadCounts
{
    int vertices = 0;
    int indices = 0;
    int created = 0;
    int deleted = 0;
    std::uint32_t lastVertexChannels = 0;
    bool lastVertexHadData = false;
};
// Global because the buffers are made inside the device on a mesh's behalf, out of a test's reach;
// SetUp zeroes it so counts do not carry over between tests.
UploadCounts gCounts;

class CountingVBO : public GLES2VBO
{
public:
    explicit CountingVBO(GfxDeviceGLES20& device) : GLES2VBO(device) {}
    void UpdateVertexData(const VertexBufferData& data) override
    {
        // Counted even when data.buffer is null, so a call that only describes the layout raises
        // the count too; lastVertexHadData tells the two kinds apart.
        ++gCounts.vertices;
        gCounts.lastVertexChannels = 0;
        for (const StreamInfo& s : data.streams)
            gCounts.lastVertexChannels |= s.channelMask;
        gCounts.lastVertexHadData = data.buffer != nullptr;
        GLES2VBO::UpdateVertexData(data);
    }
    void UpdateIndexData(const IndexBufferData& data) override
    {
        ++gCounts.indices;
        GLES2VBO::UpdateIndexData(data);
    }
    // Drops the device buffer's contents as a lost context would.
    bool lost = false;
    // The flag only adds to the real answer and no upload clears it, so once set the buffer
    // reports itself lost until a test resets the flag.
    bool IsVertexBufferLost() const override { return lost || GLES2VBO::IsVertexBufferLost(); }
};

class CountingDevice : public GfxDeviceGLES20
{
public:
    VBO* CreateVBO() override
    {
        ++gCounts.created;
        CountingVBO* vbo = ORVEL_NEW(CountingVBO, kMemGfxDevice)(*this);
        LinkVBO(vbo->GetListNode());
        return vbo;
    }
    void DeleteVBO(VBO* vbo) override
    {
        if (vbo != nullptr)
            ++gCounts.deleted;
        GfxDeviceGLES20::DeleteVBO(vbo);
    }
};

class MeshVBOTest : public gltest::GLContextTest
{
protected:
    void SetUp() override
    {
        EnsureEngine();
        gltest::GLContextTest::SetUp();
        if (HasFatalFailure())
            return;
        InitGLES20Caps(GetGraphicsCaps());
        m_Device = ORVEL_NEW(CountingDevice, kMemGfxDevice)();
        // Installed as the current device before any mesh exists, so meshes drawn later get their
        // buffers from CountingDevice::CreateVBO.
        InstallGfxDevice(m_Device);
        m_Context->BindFramebuffer();
        m_Device->SetViewport(0, 0, 64, 48);
        // With all three matrices at identity, positions are clip coordinates: x from -1 to 1
        // spans the 64 pixels and y the 48.
        m_Device->SetProjectionMatrix(Matrix4x4f::identity);
        m_Device->SetViewMatrix(Matrix4x4f::identity);
        m_Device->SetWorldMatrix(Matrix4x4f::identity);
        const float black[4] = { 0, 0, 0, 1 };
        m_Device->Clear(kGfxClearAll, black, 1.0f, 0);
        gCounts = UploadCounts();
        m_Bindings.Bind(kVertexChannelVertex, kVertexInputVertex);
        m_Bindings.Bind(kVertexChannelColor, kVertexInputColor);
    }
    void TearDown() override
    {
        // Objects first: a mesh may still hold a buffer of m_Device, which has to be there when
        // the mesh is destroyed.
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        InstallGfxDevice(nullptr);
        ORVEL_DELETE(m_Device, kMemGfxDevice);
        gltest::GLContextTest::TearDown();
    }
    Mesh* Make()
    {
        Mesh* mesh = NewMesh();
        m_Objects.push_back(mesh);
        return mesh;
    }
    Mesh* Load(const dynamic_array<UInt8>& bytes)
    {
        Mesh* mesh = LoadMesh(bytes);
        m_Objects.push_back(mesh);
        return mesh;
    }
    std::array<int, 4> Read(int x, int y)
    {
        std::uint8_t p[4] = {};
        m_Device->ReadScreenPixels(x, y, 1, 1, p);
        return { p[0], p[1], p[2], p[3] };
    }
    static bool Near(const std::array<int, 4>& p, int r, int g, int b, int tolerance) { return ChannelsNear(p, r, g, b, tolerance); }
    // The cast holds because CountingDevice::CreateVBO makes nothing but CountingVBO objects; a
    // mesh without a buffer gives null.
    CountingVBO* VBOOf(Mesh& mesh) { return static_cast<CountingVBO*>(mesh.GetSharedVBO()); }

    CountingDevice* m_Device = nullptr;
    VertexChannelBindings m_Bindings;
    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(MeshVBOTest, BufferIsMadeAtTheFirstDrawOfAMeshWithIndices)
{
    Mesh* mesh = Make();
    SetGeometry(*mesh, ColoredQuad(), { {} });
    DrawMesh(m_Bindings, *mesh, 0);
    EXPECT_EQ(mesh->GetSharedVBO(), nullptr) << "no indices, no buffer";
    EXPECT_EQ(gCounts.created, 0);

    SetGeometry(*mesh, ColoredQuad(), { { 0, 1, 2, 0, 2, 3 } });
    EXPECT_EQ(gCounts.created, 0) << "nothing before the draw";
    DrawMesh(m_Bindings, *mesh, 0);
    ASSERT_NE(mesh->GetSharedVBO(), nullptr);
    EXPECT_EQ(gCounts.vertices, 1);
    EXPECT_EQ(gCounts.indices, 1);
    DrawMesh(m_Bindings, *mesh, 0);
    EXPECT_EQ(gCounts.vertices, 1) << "a clean buffer is not refilled";
    EXPECT_EQ(gCounts.indices, 1);

    // Only UVs changed: vertices alone; only triangles changed: indices alone.
    mesh->SetChannelsDirty(kVertexChannelMaskTexCoord0, false);
    {
        gltest::GLCallRecorder calls;
        DrawMesh(m_Bindings, *mesh, 0);
        EXPECT_EQ(calls.CountOf("glDrawElements"), 1u);
    }
    EXPECT_EQ(gCounts.vertices, 2);
    EXPECT_EQ(gCounts.indices, 1);
    // An empty channel mask with true marks the indices alone, so vertices stay at 2 while indices
    // go from 1 to 2.
    mesh->SetChannelsDirty(0, true);
    DrawMesh(m_Bindings, *mesh, 0);
    EXPECT_EQ(gCounts.vertices, 2);
    EXPECT_EQ(gCounts.indices, 2);

    // Removing every index deletes the buffer at the next fill.
    SetGeometry(*mesh, ColoredQuad(), { {} });
    // The changed mesh is refilled at this draw, and with no index left the fill deletes the one
    // buffer made above instead of uploading.
    DrawMesh(m_Bindings, *mesh, 0);
    EXPECT_EQ(mesh->GetSharedVBO(), nullptr);
    EXPECT_EQ(gCounts.deleted, 1);
}

TEST_F(MeshVBOTest, ColourOnDemandIsOpaqueWhiteAndTexCoord1ReadsTexCoord0)
{
    Mesh* mesh = Make();
    // Positions and TexCoord0 only, so both other channels requested below are missing: colour has
    // to be created and TexCoord1 borrowed.
    SetGeometry(*mesh, ColoredQuad(), { { 0, 1, 2, 0, 2, 3 } }, kVertexChannelMaskVertex | kVertexChannelMaskTexCoord0);
    VertexBufferData record;
    mesh->GetVertexBufferData(record, kVertexChannelMaskVertex | kVertexChannelMaskColor | kVertexChannelMaskTexCoord1);
    EXPECT_TRUE(mesh->GetVertexData().HasChannel(kVertexChannelColor)) << "the colour channel stays in the mesh";
    const VertexData& data = mesh->GetVertexData();
    for (int i = 0; i < 4; ++i)
    {
        std::uint32_t color = 0;
        // Copied as four raw bytes from the channel's start plus i strides, since the channel may
        // be interleaved with others; with all bytes 0xFF the check does not depend on byte order.
        std::memcpy(&color, data.GetChannelPointer(kVertexChannelColor) + i * data.GetChannelStride(kVertexChannelColor), 4);
        EXPECT_EQ(color, 0xFFFFFFFFu);
    }
    EXPECT_EQ(record.channels[kVertexChannelTexCoord1].dimension, 2);
    // The record points TexCoord1 at TexCoord0's bytes, and the stream's mask names TexCoord1 as
    // well, so no second copy of the UVs is made.
    EXPECT_EQ(record.channels[kVertexChannelTexCoord1].offset, record.channels[kVertexChannelTexCoord0].offset);
    EXPECT_NE(record.streams[record.channels[kVertexChannelTexCoord0].stream].channelMask & kVertexChannelMaskTexCoord1, 0u);
    // Unlike colour, the borrowed channel lives in the record alone; the mesh itself does not gain
    // it.
    EXPECT_FALSE(data.HasChannel(kVertexChannelTexCoord1));

    // TexCoord0 never falls back to TexCoord1.
    Mesh* other = Make();
    SetGeometry(*other, ColoredQuad(), { { 0, 1, 2 } }, kVertexChannelMaskVertex);
    // The same record is reused, so a dimension of 0 also shows that the earlier TexCoord0 entry
    // was overwritten.
    other->GetVertexBufferData(record, kVertexChannelMaskTexCoord0);
    EXPECT_EQ(record.channels[kVertexChannelTexCoord0].dimension, 0);
}

TEST_F(MeshVBOTest, DynamicMeshRefillsALostBuffer)
{
    Mesh* mesh = Make();
    mesh->MarkDynamic();
    SetGeometry(*mesh, ColoredQuad(), { { 0, 1, 2, 0, 2, 3 } });
    DrawMesh(m_Bindings, *mesh, 0);
    ASSERT_NE(VBOOf(*mesh), nullptr);
    EXPECT_EQ(VBOOf(*mesh)->GetVertexStreamMode(0), kStreamModeDynamic);
    EXPECT_TRUE(VBOOf(*mesh)->AreIndicesDynamic());
    // Simulates the loss: the next draw must refill the vertices, 1 to 2, while the index count
    // stays at 1.
    VBOOf(*mesh)->lost = true;
    DrawMesh(m_Bindings, *mesh, 0);
    EXPECT_EQ(gCounts.vertices, 2);
    EXPECT_EQ(gCounts.indices, 1);
}

TEST_F(MeshVBOTest, DrawMeshShowsTheCornerColours)
{
    Mesh* mesh = Make();
    SetGeometry(*mesh, ColoredQuad(1.0f), { { 0, 1, 2, 0, 2, 3 } });
    DrawMesh(m_Bindings, *mesh, 0);
    // Corners of the 64 x 48 viewport: red bottom left, green bottom right, blue top right, white top left.
    EXPECT_TRUE(Near(Read(0, 0), 255, 0, 0, 12));
    // The tolerance of 12 covers interpolation: this pixel's centre lies 1/128 of the width and
    // 1/96 of the height from the corner, which takes green from 255 to about 250.
    EXPECT_TRUE(Near(Read(63, 0), 0, 255, 0, 12));
    EXPECT_TRUE(Near(Read(63, 47), 0, 0, 255, 12));
    EXPECT_TRUE(Near(Read(0, 47), 255, 255, 255, 12));
}

TEST_F(MeshVBOTest, SubMeshIndexPastTheEndDrawsTheLast)
{
    Mesh* mesh = Make();
    // Sub-mesh 0 is the lower-left triangle, sub-mesh 1 the upper-right one.
    SetGeometry(*mesh, ColoredQuad(1.0f), { { 0, 1, 3 }, { 1, 2, 3 } });
    DrawMesh(m_Bindings, *mesh, 7);
    // Pixel (60, 44) sits a few pixels in from the blue corner, where interpolation gives roughly
    // (14, 33, 236); hence the wide tolerance of 40.
    EXPECT_TRUE(Near(Read(60, 44), 0, 0, 255, 40)) << "the upper-right triangle";
    EXPECT_TRUE(Near(Read(2, 2), 0, 0, 0, 2)) << "not the lower-left one";
}

TEST_F(MeshVBOTest, UnreadableMeshDropsItsCopiesAndStillDraws)
{
    Mesh* source = Make();
    source->SetName("locked");
    SetGeometry(*source, ColoredQuad(1.0f), { { 0, 1, 2, 0, 2, 3 } }, kVertexChannelMaskVertex | kVertexChannelMaskTexCoord0);
    source->SetIsReadable(false);
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*source, bytes);
    gCounts = UploadCounts();
    Mesh* mesh = Load(bytes);
    ASSERT_NE(mesh->GetSharedVBO(), nullptr) << "an unskinned mesh gets its buffer when it wakes";
    EXPECT_EQ(mesh->GetVertexData().GetDataPointer(), nullptr) << "the CPU vertices are gone";
    EXPECT_TRUE(mesh->GetIndexBuffer().empty()) << "the CPU indices are gone";
    // Colours have to be made before the CPU vertices are dropped, since at draw time there is
    // nothing left to build them from.
    EXPECT_NE(gCounts.lastVertexChannels & kVertexChannelMaskColor, 0u) << "white colours were uploaded";
    DrawMesh(m_Bindings, *mesh, 0);
    EXPECT_TRUE(Near(Read(32, 24), 255, 255, 255, 2));
    // A new channel only describes the layout again.
    m_Bindings.Bind(kVertexChannelTexCoord1, kVertexInputTexCoord1);
    DrawMesh(m_Bindings, *mesh, 0);
    // lastVertexHadData is rewritten by each vertex update, so false means the latest one came
    // with a null buffer: there are no CPU vertices to send again.
    EXPECT_FALSE(gCounts.lastVertexHadData);
}

TEST_F(MeshVBOTest, KeptVerticesWithDroppedIndicesSurviveANewChannel)
{
    Mesh* source = Make();
    SetGeometry(*source, ColoredQuad(1.0f), { { 0, 1, 2, 0, 2, 3 } });
    source->SetIsReadable(false);
    source->SetKeepVertices(true);
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*source, bytes);
    Mesh* mesh = Load(bytes);
    ASSERT_NE(mesh->GetSharedVBO(), nullptr);
    EXPECT_TRUE(mesh->GetIndexBuffer().empty());
    EXPECT_NE(mesh->GetVertexData().GetDataPointer(), nullptr);
    const int deleted = gCounts.deleted;
    const int indexUploads = gCounts.indices;
    // The extra channel calls for a new vertex fill. The CPU index list is empty at that point,
    // the state that makes a fill delete the buffer in the first test, so the fill must also count
    // indices already on the device.
    m_Bindings.Bind(kVertexChannelTexCoord0, kVertexInputTexCoord0);
    DrawMesh(m_Bindings, *mesh, 0);
    EXPECT_NE(mesh->GetSharedVBO(), nullptr) << "indices on the device count as present";
    EXPECT_EQ(gCounts.deleted, deleted);
    EXPECT_EQ(gCounts.indices, indexUploads);
    EXPECT_TRUE(Near(Read(0, 0), 255, 0, 0, 12));
}

TEST_F(MeshVBOTest, TexCoord1OverACheckerShowsTheTexCoord0Pattern)
{
    // A 2 x 2 checker, red at (0, 0) and (1, 1), green elsewhere, sampled nearest.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const std::uint8_t texels[16] = { 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 255, 0, 0, 255 };
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // Without this the default minifying filter expects mipmaps, and a texture with level 0 alone
    // would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const std::int32_t textureID = m_Device->NewTextureID();
    TextureIdMap::Update(textureID, texture);
    TextureBinding binding;
    binding.colorCombiner = kDefaultColorCombiner;
    binding.alphaCombiner = kDefaultAlphaCombiner;
    TextureStageSetup* setup = m_Device->CreateTextureStageSetup(1, &binding);
    ASSERT_NE(setup, nullptr);

    // The pass feeds texture unit 0 from TexCoord1.
    VertexChannelBindings bindings;
    bindings.Bind(kVertexChannelVertex, kVertexInputVertex);
    bindings.Bind(kVertexChannelTexCoord1, kVertexInputTexCoord0);
    auto draw = [&](Mesh& mesh) {
        const float black[4] = { 0, 0, 0, 1 };
        m_Device->Clear(kGfxClearAll, black, 1.0f, 0);
        m_Device->SetTextureStageSetup(setup, nullptr);
        m_Device->SetTexture(0, 0, -1, textureID, 2, 0.0f);
        m_Device->SetTexMatrix(0, 2, 0, true, nullptr);
        DrawMesh(bindings, mesh, 0);
    };

    Mesh* onlyUV0 = Make();
    SetGeometry(*onlyUV0, ColoredQuad(1.0f), { { 0, 1, 2, 0, 2, 3 } }, kVertexChannelMaskVertex | kVertexChannelMaskTexCoord0);
    draw(*onlyUV0);
    // Pixel 16 of 64 has its centre at u 16.5 / 64 = 0.26 and pixel 48 at 0.76, on either side of
    // the 0.5 texel border; rows 12 and 36 do the same for v.
    EXPECT_TRUE(Near(Read(16, 12), 255, 0, 0, 2)) << "lower left: texel (0, 0)";
    EXPECT_TRUE(Near(Read(48, 12), 0, 255, 0, 2));
    EXPECT_TRUE(Near(Read(16, 36), 0, 255, 0, 2));
    EXPECT_TRUE(Near(Read(48, 36), 255, 0, 0, 2));
    std::vector<Vector2f> uv2;
    Mesh_get_uv2(*onlyUV0, uv2);
    EXPECT_TRUE(uv2.empty()) << "the fallback adds no channel";

    // With a TexCoord1 of its own (u mirrored) the same pass shows the mirrored pattern.
    Mesh* withUV1 = Make();
    SetGeometry(*withUV1, ColoredQuad(1.0f), { { 0, 1, 2, 0, 2, 3 } }, kVertexChannelMaskVertex | kVertexChannelMaskTexCoord0);
    // u runs from 0.75 on the left to 0.25 on the right: at pixel (16, 12) u is about 0.62 and v
    // about 0.38, texel (1, 0), so green appears where red was.
    const std::vector<Vector2f> mirrored = { Vector2f(0.75f, 0.25f), Vector2f(0.25f, 0.25f), Vector2f(0.25f, 0.75f),
        Vector2f(0.75f, 0.75f) };
    Mesh_set_uv2(*withUV1, mirrored.data(), 4);
    draw(*withUV1);
    EXPECT_TRUE(Near(Read(16, 12), 0, 255, 0, 2));
    EXPECT_TRUE(Near(Read(48, 12), 255, 0, 0, 2));

    m_Device->DeleteTextureStageSetup(setup);
    TextureIdMap::Remove(textureID);
    glDeleteTextures(1, &texture);
}

TEST_F(MeshVBOTest, BuiltinPrimitivesFromAWrittenFileDrawFrontFacesOutward)
{
    BuiltinPrimitiveFile file;
    file.Write();
    // Write can fail fatally inside its own scope, which does not end this test by itself.
    if (HasFatalFailure())
        return;
    GfxRasterState cullBack;
    cullBack.cullMode = kCullBack;
    // Culling back faces makes winding visible: a triangle wound the wrong way leaves the black of
    // the clear.
    m_Device->SetRasterState(m_Device->CreateRasterState(cullBack));
    const float black[4] = { 0, 0, 0, 1 };

    // The cube turned 45 degrees about y under an identity view and projection: a silhouette
    // 2 x 0.707 wide and 1 high, white (colours on demand).
    Mesh* cube = file.Load("Cube.fbx");
    ASSERT_NE(cube, nullptr);
    Matrix4x4f turn;
    QuaternionToMatrix(AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265f / 4.0f), turn);
    m_Device->SetWorldMatrix(turn);
    m_Device->Clear(kGfxClearAll, black, 1.0f, 0);
    DrawMesh(m_Bindings, *cube, 0);
    // Pixel x = (ndc + 1) * 32, y = (ndc + 1) * 24.
    EXPECT_TRUE(Near(Read(32, 24), 255, 255, 255, 2));
    // int(1.62f * 32) is 51, whose centre 51.5 / 32 - 1 = 0.61 is inside the half width of 0.707;
    // 1.8 gives pixel 57 at 0.80, outside.
    EXPECT_TRUE(Near(Read(int(1.62f * 32), 24), 255, 255, 255, 2)) << "x 0.62: inside";
    EXPECT_TRUE(Near(Read(int(0.38f * 32), 24), 255, 255, 255, 2)) << "x -0.62: inside";
    EXPECT_TRUE(Near(Read(int(1.8f * 32), 24), 0, 0, 0, 2)) << "x 0.8: outside";
    EXPECT_TRUE(Near(Read(int(0.2f * 32), 24), 0, 0, 0, 2)) << "x -0.8: outside";
    EXPECT_TRUE(Near(Read(32, int(1.45f * 24)), 255, 255, 255, 2)) << "y 0.45: inside";
    EXPECT_TRUE(Near(Read(32, int(1.6f * 24)), 0, 0, 0, 2)) << "y 0.6: outside";
    EXPECT_TRUE(Near(Read(32, int(0.4f * 24)), 0, 0, 0, 2)) << "y -0.6: outside";

    // The quad faces -z, towards the viewer: drawn. Turned half round it shows its back: culled.
    Mesh* quad = file.Load("Quad.fbx");
    ASSERT_NE(quad, nullptr);
    m_Device->SetWorldMatrix(Matrix4x4f::identity);
    m_Device->Clear(kGfxClearAll, black, 1.0f, 0);
    DrawMesh(m_Bindings, *quad, 0);
    EXPECT_TRUE(Near(Read(32, 24), 255, 255, 255, 2)) << "front face";
    // Half a turn about y keeps the quad over the same pixels, so black at the centre comes from
    // culling and not from a miss.
    QuaternionToMatrix(AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265f), turn);
    m_Device->SetWorldMatrix(turn);
    m_Device->Clear(kGfxClearAll, black, 1.0f, 0);
    DrawMesh(m_Bindings, *quad, 0);
    EXPECT_TRUE(Near(Read(32, 24), 0, 0, 0, 2)) << "back face";
    file.Close();
}

TEST_F(MeshVBOTest, TextMeshDrawsOneSubMeshWithItsChannelsAtTheirDefaultInputs)
{
    Object* object = CreateMeshForText();
    ASSERT_NE(object, nullptr);
    m_Objects.push_back(object);
    // Sub-mesh 0 the lower-left triangle, sub-mesh 1 the upper-right one.
    const std::vector<Vertex> quad = ColoredQuad(1.0f);
    const std::uint16_t lowerLeft[3] = { 0, 1, 3 }, upperRight[3] = { 1, 2, 3 };
    const std::uint16_t* lists[2] = { lowerLeft, upperRight };
    const int counts[2] = { 3, 3 };
    MeshSetTextGeometry(*object, quad.data(), 4, lists, counts, 2, nullptr);
    // No bindings are passed here, so the channels must reach their inputs by the function's own
    // defaults.
    DrawMeshSubMesh(*object, 1);
    EXPECT_TRUE(Near(Read(63, 47), 0, 0, 255, 12)) << "the vertex colours reach the colour input";
    EXPECT_TRUE(Near(Read(2, 2), 0, 0, 0, 2)) << "only sub-mesh 1";
    DrawMeshSubMesh(*object, 0);
    EXPECT_TRUE(Near(Read(0, 0), 255, 0, 0, 12));
    EXPECT_EQ(gCounts.created, 1);
    EXPECT_NE(gCounts.lastVertexChannels & kVertexChannelMaskTexCoord0, 0u) << "UV0 is bound at its input too";

    // Anything but a mesh draws nothing.
    MeshUser* notAMesh = NewObjectWithLabel<MeshUser>(kMemBaseObject);
    DrawMeshSubMesh(*notAMesh, 0);
    EXPECT_EQ(gCounts.created, 1);
    DeleteObjectMemory(notAMesh);
}
