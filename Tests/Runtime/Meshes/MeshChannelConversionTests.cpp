// What scripts read of channels stored in another format or width than the elements they get
// (a device with half-float vertices stores normals, tangents and texture coordinates as halves,
// normals and tangents of compressed streams as signed bytes): every element converted through the
// layout's conversions, one per vertex, never the raw bytes and never past either buffer.

#include "Runtime/Meshes/MeshScriptInterface.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace meshtest;

namespace
{
// Stores one vertex channel in a chosen raw format and reads it back through the script getters. A
// case names the channel, its stored format and width, and a function that writes a vertex's raw
// components. MakeMesh lays out three vertices in that format and calls the function for each, and
// the getter's result is compared with the converted values. The fixture keeps a single mesh
// pointer, so a test must destroy its mesh before it asks for the next one. The last test turns to
// arrays whose length doesn't follow from a channel: the skin, the bind poses and a freed vertex
// block.
constexpr std::uint32_t kVertexCount = 3;

// Stored component k of vertex i in each case's raw format.
struct RawChannel
{
    // Also used as a bit position in the channel mask, so it must be a channel index and not a
    // mask.
    int channel;
    // The format and the component count, which replace the default entry of this channel. `write`
    // has to fill exactly this layout.
    VertexChannelFormats::Entry stored;
    // Writes vertex i's components at `element`.
    std::function<void(std::uint8_t* element, int i)> write;
};

// Takes the 16-bit patterns themselves, not numbers to convert, so the stored bits are known
// independently of the engine's conversions. The copy goes through memcpy because the element
// pointer is typed as bytes; component 3 lands at byte 6.
void WriteHalves(std::uint8_t* element, std::initializer_list<std::uint16_t> halves)
{
    int k = 0;
    for (std::uint16_t half : halves)
        std::memcpy(element + 2 * k++, &half, 2);
}

// The cast keeps the bit pattern: -128 is stored as 0x80.
void WriteBytes(std::uint8_t* element, std::initializer_list<std::int8_t> bytes)
{
    int k = 0;
    for (std::int8_t b : bytes)
        element[k++] = std::uint8_t(b);
}

// Four bytes a component. The list's length must match the stored dimension, or the write runs
// into the data that follows.
void WriteFloats(std::uint8_t* element, std::initializer_list<float> floats)
{
    int k = 0;
    for (float f : floats)
        std::memcpy(element + 4 * k++, &f, 4);
}

class MeshChannelConversionTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureEngine(); }
    void TearDown() override
    {
        // Null when the test made no mesh or has already destroyed it and cleared the pointer.
        if (m_Mesh != nullptr)
            DestroySingleObject(m_Mesh);
    }

    // A mesh of three vertices whose channel is stored as the case says, filled by the case.
    Mesh& MakeMesh(const RawChannel& raw)
    {
        // Replaces the pointer without destroying an earlier mesh; that is left to the caller.
        m_Mesh = NewMesh();
        // A copy of the all-float defaults, so only the channel under test differs from them.
        VertexChannelFormats formats = VertexFormatsFloat;
        formats.channels[raw.channel] = raw.stored;
        // Positions are included in every layout, next to the tested channel.
        const std::uint32_t channels = kVertexChannelMaskVertex | (1u << raw.channel);
        m_Mesh->FormatVertices(kVertexCount, channels, VertexStreamsStatic, formats);
        VertexData& data = m_Mesh->GetVertexData();
        // Confirms that the layout kept the requested format and width; the raw writes below would
        // otherwise not match it.
        EXPECT_EQ(data.GetChannel(raw.channel).format, raw.stored.format);
        EXPECT_EQ(data.GetChannel(raw.channel).dimension, raw.stored.dimension);
        std::uint8_t* element = data.GetChannelPointer(raw.channel);
        // Advances by the stride rather than the element's size, since other data can lie between
        // two elements of a channel.
        for (std::uint32_t i = 0; i < kVertexCount; ++i, element += data.GetChannelStride(raw.channel))
            raw.write(element, int(i));
        return *m_Mesh;
    }

    Mesh* m_Mesh = nullptr;
};
} // namespace

TEST_F(MeshChannelConversionTest, ThreeComponentChannelsConvertWhateverTheStoredFormatAndWidth)
{
    struct Case
    {
        const char* name;
        RawChannel raw;
        void (*get)(const Mesh&, std::vector<Vector3f>&);
        Vector3f expected[kVertexCount];
    };
    // Two cases change the width. In the wider one the fourth component, 99, must be skipped and
    // not turn up as the next vertex's x. In the narrower one z isn't stored, so it has to read as
    // 0 instead of the bytes behind the element.
    const Case cases[] = {
        { "half normals, stored as four components",
            { kVertexChannelNormal, { kChannelFormatFloat16, 4 },
                [](std::uint8_t* e, int i) {
                    if (i == 0) WriteHalves(e, { 0x3C00, 0x0000, 0x8000, 0x3C00 });      // 1, 0, -0
                    if (i == 1) WriteHalves(e, { 0x3800, 0xC000, 0x3400, 0x3C00 });      // 0.5, -2, 0.25
                    if (i == 2) WriteHalves(e, { 0x0000, 0x3C00, 0xBC00, 0x3C00 }); } }, // 0, 1, -1
            &Mesh_get_normals, { Vector3f(1, 0, -0.0f), Vector3f(0.5f, -2, 0.25f), Vector3f(0, 1, -1) } },
        { "signed-byte normals, stored as four components",
            { kVertexChannelNormal, { kChannelFormatByte, 4 },
                [](std::uint8_t* e, int i) {
                    // A signed byte b converts as (2b + 1) / 255: 127 gives 255 / 255 = 1 and -128
                    // gives -255 / 255 = -1, so both ends are reached exactly. The fourth byte
                    // doesn't reach the result.
                    if (i == 0) WriteBytes(e, { 127, -128, 127, 0 });
                    if (i == 1) WriteBytes(e, { -128, 127, -128, 0 });
                    if (i == 2) WriteBytes(e, { 127, 127, -128, 0 }); } },
            &Mesh_get_normals, { Vector3f(1, -1, 1), Vector3f(-1, 1, -1), Vector3f(1, 1, -1) } },
        { "float normals, stored wider than the element",
            { kVertexChannelNormal, { kChannelFormatFloat, 4 },
                [](std::uint8_t* e, int i) { WriteFloats(e, { float(i), float(i) + 0.5f, -float(i), 99.0f }); } },
            &Mesh_get_normals, { Vector3f(0, 0.5f, 0), Vector3f(1, 1.5f, -1), Vector3f(2, 2.5f, -2) } },
        { "float normals, stored narrower than the element",
            { kVertexChannelNormal, { kChannelFormatFloat, 2 },
                [](std::uint8_t* e, int i) { WriteFloats(e, { float(i) + 1, 7.0f }); } },
            &Mesh_get_normals, { Vector3f(1, 7, 0), Vector3f(2, 7, 0), Vector3f(3, 7, 0) } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = MakeMesh(c.raw);
        std::vector<Vector3f> out;
        c.get(mesh, out);
        ASSERT_EQ(out.size(), kVertexCount) << "one element per vertex";
        for (std::uint32_t i = 0; i < kVertexCount; ++i)
        {
            EXPECT_FLOAT_EQ(out[i].x, c.expected[i].x) << "vertex " << i;
            EXPECT_FLOAT_EQ(out[i].y, c.expected[i].y) << "vertex " << i;
            // This comparison treats -0 and 0 as equal, so the first case checks the value of its
            // -0 and not the sign.
            EXPECT_FLOAT_EQ(out[i].z, c.expected[i].z) << "vertex " << i;
        }
        // Destroyed here because the next case overwrites the pointer, and cleared so that
        // TearDown doesn't destroy the last one again.
        DestroySingleObject(m_Mesh);
        m_Mesh = nullptr;
    }
}

TEST_F(MeshChannelConversionTest, HalfTextureCoordinatesAndTangentsConvert)
{
    // Vertex 1 alone stores 0.5 for x (0x3800) and the others 1, so a reader stepping by the wrong
    // distance gives a wrong value. y is 2 (0x4000) throughout.
    Mesh& uvMesh = MakeMesh({ kVertexChannelTexCoord0, { kChannelFormatFloat16, 2 },
        [](std::uint8_t* e, int i) { WriteHalves(e, { i == 1 ? std::uint16_t(0x3800) : std::uint16_t(0x3C00), 0x4000 }); } });
    std::vector<Vector2f> uv;
    Mesh_get_uv(uvMesh, uv);
    ASSERT_EQ(uv.size(), kVertexCount);
    EXPECT_FLOAT_EQ(uv[0].x, 1.0f);
    EXPECT_FLOAT_EQ(uv[1].x, 0.5f);
    EXPECT_FLOAT_EQ(uv[2].y, 2.0f);
    // The pointer needs no clearing, as the next MakeMesh replaces it at once.
    DestroySingleObject(m_Mesh);

    Mesh& tangentMesh = MakeMesh({ kVertexChannelTangent, { kChannelFormatByte, 4 },
        [](std::uint8_t* e, int) { WriteBytes(e, { 127, 0, -128, -128 }); } });
    std::vector<Vector4f> tangents;
    Mesh_get_tangents(tangentMesh, tangents);
    ASSERT_EQ(tangents.size(), kVertexCount);
    EXPECT_FLOAT_EQ(tangents[2].x, 1.0f);
    // A stored 0 isn't exactly 0 after conversion: (2 * 0 + 1) / 255.
    EXPECT_FLOAT_EQ(tangents[2].y, 1.0f / 255.0f);
    EXPECT_FLOAT_EQ(tangents[2].z, -1.0f);
    EXPECT_FLOAT_EQ(tangents[2].w, -1.0f);
}

TEST_F(MeshChannelConversionTest, ArraysAreSizedFromWhatTheMeshHolds)
{
    Mesh& mesh = MakeMesh({ kVertexChannelNormal, { kChannelFormatFloat, 3 },
        [](std::uint8_t* e, int i) { WriteFloats(e, { float(i), 0, 1 }); } });
    // A skin and bind poses of their own lengths: what is copied is what they hold.
    std::vector<BoneInfluence> skin(kVertexCount);
    // Only the last vertex has an influence, so finding bone 4 there shows that the whole array
    // was copied.
    skin[2].weight[0] = 1;
    skin[2].boneIndex[0] = 4;
    ASSERT_TRUE(mesh.SetBoneWeights(skin.data(), kVertexCount));
    std::vector<BoneInfluence> weights;
    Mesh_get_boneWeights(mesh, weights);
    ASSERT_EQ(weights.size(), kVertexCount);
    EXPECT_EQ(weights[2].boneIndex[0], 4);

    // Five poses against three vertices, so a length taken from the vertex count would be noticed.
    const Matrix4x4f poses[5] = { Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity,
        Matrix4x4f::identity };
    Mesh_set_bindposes(mesh, poses, 5);
    std::vector<Matrix4x4f> read;
    Mesh_get_bindposes(mesh, read);
    EXPECT_EQ(read.size(), 5u) << "bind poses are not one per vertex";

    // A channel without data (the block was freed after upload) reads as nothing, not as the
    // vertex count of garbage.
    mesh.GetVertexData().FreeData();
    std::vector<Vector3f> normals;
    Mesh_get_normals(mesh, normals);
    EXPECT_TRUE(normals.empty());
    // Reads into the vector that was filled before; the count must again be that of the skin,
    // although the vertex data is gone.
    Mesh_get_boneWeights(mesh, weights);
    EXPECT_EQ(weights.size(), kVertexCount) << "the skin is kept apart from the vertex block";
}
