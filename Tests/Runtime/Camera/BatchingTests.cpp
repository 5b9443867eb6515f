// Draw-call batching on the headless ES 2.0 device: the device's static and dynamic batch
// operations as tables (joins, rebased indices, statistics, refusals), and the mesh renderer's walk
// that chooses between them, checked by draw counts and pixels.

#include "Runtime/Camera/DrawCallBatcher.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Tests/Runtime/Camera/BatchingTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

using namespace batchtest;
using meshtest::Vertex;

namespace
{
// A square of the given half size centred at (x, y), one colour.
std::vector<Vertex> Square(float x, float y, float half, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // The corners run counterclockwise from the lower left: 0 lower left, 1 lower right, 2 upper
    // right, 3 upper left. SquareIndices depends on this order.
    return { { { x - half, y - half, 0 }, { r, g, b, 255 }, { 0, 0 } }, { { x + half, y - half, 0 }, { r, g, b, 255 }, { 1, 0 } },
        { { x + half, y + half, 0 }, { r, g, b, 255 }, { 1, 1 } }, { { x - half, y + half, 0 }, { r, g, b, 255 }, { 0, 1 } } };
}

// The front-facing winding of a square seen by the camera (as the first-frame tests draw it).
std::vector<std::uint16_t> SquareIndices(std::uint16_t first)
{
    // The two triangles share the diagonal from corner 0 to corner 2. For first = 10 the result is
    // 10, 12, 11, 10, 13, 12.
    return { std::uint16_t(first), std::uint16_t(first + 2), std::uint16_t(first + 1), std::uint16_t(first),
        std::uint16_t(first + 3), std::uint16_t(first + 2) };
}

// The result borrows the vector's storage, so the vector must outlive it and must not be resized
// meanwhile. The count lets an append refuse a range that runs past the data.
IndexBufferData Indices(const std::vector<std::uint16_t>& indices)
{
    IndexBufferData data;
    data.indices = indices.data();
    data.count = std::uint32_t(indices.size());
    data.topologyMask = 1;
    return data;
}

// Counts up and starts over at the modulo, so Sequence(5, 3) is 0, 1, 2, 0, 1. Long index lists
// can be made this way while still naming just a few vertices.
std::vector<std::uint16_t> Sequence(std::size_t count, std::uint16_t modulo)
{
    std::vector<std::uint16_t> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = std::uint16_t(i % modulo);
    return out;
}

// A device whose dynamic buffer can be told to refuse every chunk.
class RefusingDynamicVBO : public DynamicVBO
{
public:
    RefusingDynamicVBO() = default;
    // Either output pointer may be null. The ones given are cleared, so a caller cannot write
    // through a stale address, and each refusal is counted to show how often a chunk was asked
    // for.
    bool GetChunk(std::uint32_t, std::uint32_t, std::uint32_t, DynamicRenderMode, void** v, void** i) override
    {
        if (v)
            *v = nullptr;
        if (i)
            *i = nullptr;
        ++refusals;
        return false;
    }
    // No chunk is ever handed out, so there is nothing to release or draw.
    void ReleaseChunk(std::uint32_t, std::uint32_t) override {}
    void DrawChunk(const VertexChannelBindings&) override {}
    int refusals = 0;
};

// The buffer is chosen on each call, so changing the flag takes effect at the next request without
// making a new device. The refusing buffer is created by the first request whatever the flag says,
// and m_Refusing is null until then.
class RefusingDevice : public GfxDeviceGLES20
{
public:
    DynamicVBO& GetDynamicVBO() override
    {
        if (!m_Refusing)
            m_Refusing = std::make_unique<RefusingDynamicVBO>();
        return refuse ? *m_Refusing : GfxDeviceGLES20::GetDynamicVBO();
    }
    bool refuse = false;
    std::unique_ptr<RefusingDynamicVBO> m_Refusing;
};

// Adds one shared material, an identity matrix and optional build settings to the scene fixture.
// Tests either drive the device's batch calls directly, in the order start, append, draw, or pass
// entries to the mesh renderer's walk and count the draws that come out.
class BatchingTest : public SceneDrawTest
{
protected:
    void SetUp() override
    {
        SceneDrawTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Identity.SetIdentity();
        m_Material = &VertexColorMaterial();
    }
    void TearDown() override
    {
        if (m_BuildSettings != nullptr)
        {
            // The context must let go of the settings before they are destroyed, or it would keep
            // a pointer to a dead object.
            SetManagerInContext(ManagerContext::kBuildSettings, nullptr);
            DestroySingleObject(m_BuildSettings);
        }
        SceneDrawTest::TearDown();
    }

    // The first call creates and registers the build settings; later calls just change the flag.
    // Tests that never call this still see their renderers batched dynamically.
    void SetDynamicBatching(bool enabled)
    {
        if (m_BuildSettings == nullptr)
        {
            m_BuildSettings = static_cast<BuildSettings*>(
                Object::Produce(ClassID(BuildSettings), 0, kMemManager, kCreateObjectDefault));
            SetManagerInContext(ManagerContext::kBuildSettings, m_BuildSettings);
        }
        m_BuildSettings->enableDynamicBatching = enabled;
    }

    // The queued draws of the renderers, each with its own world matrix and transform type.
    std::vector<BatchedDrawEntry> Entries(const std::vector<GameObject*>& objects, int subsetIndex = 0)
    {
        // Matrix and transform type are read at the time of the call, so a transform changed
        // afterwards needs new entries. All entries get the same subset index; a test that needs
        // different ones overwrites them.
        std::vector<BatchedDrawEntry> entries;
        for (GameObject* go : objects)
        {
            MeshRenderer& renderer = *go->QueryComponent<MeshRenderer>();
            const TransformInfo& info = renderer.GetTransformInfo();
            AABB bounds;
            renderer.GetWorldBounds(bounds);
            BatchedDrawEntry entry;
            entry.matrix = info.worldMatrix;
            entry.renderer = &renderer;
            entry.subsetIndex = subsetIndex;
            entry.transformType = info.transformType;
            entries.push_back(entry);
        }
        return entries;
    }

    // Draws the entries through the mesh renderer's walk with the material's pass; answers the
    // draw calls.
    int RenderMultiple(const std::vector<BatchedDrawEntry>& entries, const VertexChannelBindings* bindings = nullptr)
    {
        // The pass is applied before the counters are cleared, so the answer covers the walk's
        // draws alone. Bindings given by the caller replace those of the pass, which lets a test
        // vary the number of bound channels without another shader.
        const VertexChannelBindings* pass = m_Material->ApplyPass(0);
        EXPECT_NE(pass, nullptr);
        Device().GetFrameStats().ClearCounters();
        MeshRenderer::RenderMultiple(entries.data(), int(entries.size()), bindings != nullptr ? *bindings : *pass);
        return Counters().drawCalls;
    }

    // Places the objects in rows of ten, three units apart: number 12 stands at (6, 3). They share
    // one mesh and one material, and their common scale gives them the same transform type.
    std::vector<GameObject*> Renderers(Mesh& mesh, int count, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        std::vector<GameObject*> objects;
        for (int i = 0; i < count; ++i)
        {
            GameObject& go = MakeRenderer(mesh, *m_Material, Vector3f(float(i % 10) * 3.0f, float(i / 10) * 3.0f, 0));
            go.QueryComponent<Transform>()->SetLocalScale(scale);
            objects.push_back(&go);
        }
        return objects;
    }

    Matrix4x4f m_Identity;
    Material* m_Material = nullptr;
    // Stays null until SetDynamicBatching is first called, which is how tear-down knows whether
    // there is anything to unregister.
    BuildSettings* m_BuildSettings = nullptr;
};
} // namespace

// --- The device's operations ---------------------------------------------------------------------

TEST_F(BatchingTest, StaticStripsJoinWithDegenerateTrianglesAndKeepTheirWinding)
{
    const std::vector<std::uint16_t> data = { 0, 1, 2, 3, 4, 5, 6 };
    const IndexBufferData indices = Indices(data);
    VertexChannelBindings bindings;
    bindings.Bind(kVertexChannelVertex, kVertexInputVertex);

    EXPECT_TRUE(Device().StartStaticBatch(bindings, kPrimitiveTriangleStrip));
    EXPECT_EQ(Device().AppendStaticBatchMesh(0, 3, indices, 0, 3), 1);
    // The fourth argument is an offset in bytes: 6 bytes are three 16-bit indices, so this strip
    // is 3, 4, 5, 6. An append answers the number of meshes now in the batch.
    EXPECT_EQ(Device().AppendStaticBatchMesh(3, 4, indices, 6, 4), 2);
    // The first strip has an odd number of indices, so its last one is repeated: 0, 1, 2, 2. The
    // join then adds that last index and the first of the next strip, 2 and 3. The second strip
    // thus starts at position 6, an even one, and its triangles keep their winding. Without the
    // extra 2 it would start at position 5 and every triangle in it would be flipped.
    const std::vector<std::uint16_t> expected = { 0, 1, 2, 2, 2, 3, 3, 4, 5, 6 };
    ASSERT_EQ(Device().GetStaticBatchIndexCount(), int(expected.size()));
    EXPECT_EQ(std::vector<std::uint16_t>(Device().GetStaticBatchIndices(), Device().GetStaticBatchIndices() + expected.size()),
        expected);
    // Drawing closes the batch. With a null first argument no GL draw is made, yet the statistics
    // are still recorded, so the static operations can be tested without vertex data.
    Device().DrawStaticBatch(nullptr, m_Identity, 0);
    EXPECT_FALSE(Device().IsStaticBatchActive());

    // Other topologies are copied as they are.
    EXPECT_TRUE(Device().StartStaticBatch(bindings, kPrimitiveTriangles));
    Device().AppendStaticBatchMesh(0, 3, indices, 0, 3);
    // Byte 8 is index 4, so the range is 4, 5, 6. Separate triangles need no join, and the values
    // are not shifted because static batches index the vertices where they already are.
    Device().AppendStaticBatchMesh(3, 3, indices, 8, 3);
    EXPECT_EQ(std::vector<std::uint16_t>(Device().GetStaticBatchIndices(), Device().GetStaticBatchIndices() + 6),
        (std::vector<std::uint16_t>{ 0, 1, 2, 4, 5, 6 }));
    Device().DrawStaticBatch(nullptr, m_Identity, 0);
}

TEST_F(BatchingTest, DynamicIndicesAreRebasedOntoTheChunkAndVerticesMovedToWorldSpace)
{
    std::vector<Vertex> vertices = Square(0, 0, 1, 255, 0, 0);
    // Six filler vertices push the second square to mesh position 10. It will land at chunk
    // position 4, so an index that was not rebased shows up in the result.
    for (int i = 0; i < 6; ++i)
        vertices.push_back(vertices[0]);
    const std::vector<Vertex> second = Square(0, 0, 1, 0, 255, 0);
    vertices.insert(vertices.end(), second.begin(), second.end()); // vertices 10..13
    Mesh& mesh = MakeMesh(vertices, { SquareIndices(0), SquareIndices(10) });
    VertexBufferData vertexData;
    IndexBufferData indexData;
    const std::uint32_t channels = kVertexChannelMaskVertex | kVertexChannelMaskColor;
    mesh.GetVertexBufferData(vertexData, channels);
    mesh.GetIndexBufferData(indexData);
    VertexChannelBindings bindings;
    bindings.Bind(kVertexChannelVertex, kVertexInputVertex);

    // Room for exactly two squares: 8 vertices and 12 indices. The bindings name just the
    // position, but the chunk is laid out by the channel mask, which also holds the colour.
    ASSERT_TRUE(Device().StartDynamicBatch(bindings, channels, 8, 12, kPrimitiveTriangles));
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(5, 0, 0));
    EXPECT_EQ(Device().AppendDynamicBatchMesh(vertexData, m_Identity, 0, 4, indexData, 0, 6), 1);
    // Vertices 10 to 13 are copied behind the four already there, and byte 12 is index 6, the
    // first of the second sub-mesh. The matrix is applied to the positions while they are copied.
    EXPECT_EQ(Device().AppendDynamicBatchMesh(vertexData, moved, 10, 4, indexData, 12, 6), 2);
    ASSERT_EQ(Device().GetDynamicBatchIndexCount(), 12);
    // Copied out while the batch is open, since the draw below ends it.
    std::vector<std::uint16_t> written(Device().GetDynamicBatchIndices(), Device().GetDynamicBatchIndices() + 12);
    // 10, 12, 11, 10, 13, 12 shifted by 4 - 10 = -6.
    EXPECT_EQ(written, (std::vector<std::uint16_t>{ 0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6 }));
    // Chunk vertices: position (12 bytes) then colour (4); the second square moved by 5 in x.
    const std::uint8_t* chunk = Device().GetDynamicBatchVertices();
    float position[3];
    // A vertex takes 16 bytes, so chunk vertex 4 starts at byte 64. Its corner was at x = -1 and
    // becomes -1 + 5 = 4, while y stays at -1.
    std::memcpy(position, chunk + 4 * 16, 12);
    EXPECT_FLOAT_EQ(position[0], 4.0f);
    EXPECT_FLOAT_EQ(position[1], -1.0f);
    // Byte 64 + 12 is red and the next one green.
    EXPECT_EQ(chunk[4 * 16 + 12 + 1], 255) << "the second square's green";
    Device().DrawDynamicBatch(0);
    EXPECT_FALSE(Device().IsDynamicBatchActive());
}

TEST_F(BatchingTest, DynamicStripsJoinLikeStaticOnes)
{
    std::vector<Vertex> vertices = Square(0, 0, 1, 255, 0, 0);
    const std::vector<Vertex> more = Square(0, 0, 1, 0, 0, 255);
    vertices.insert(vertices.end(), more.begin(), more.end());
    Mesh& mesh = MakeMesh(vertices, { { 0, 1, 2 }, { 4, 5, 6, 7 } });
    mesh.GetSubMeshes()[0].topology = kPrimitiveTriangleStrip;
    mesh.GetSubMeshes()[1].topology = kPrimitiveTriangleStrip;
    VertexBufferData vertexData;
    IndexBufferData indexData;
    mesh.GetVertexBufferData(vertexData, kVertexChannelMaskVertex);
    mesh.GetIndexBufferData(indexData);
    VertexChannelBindings bindings;
    bindings.Bind(kVertexChannelVertex, kVertexInputVertex);
    ASSERT_TRUE(Device().StartDynamicBatch(bindings, kVertexChannelMaskVertex, 8, 16, kPrimitiveTriangleStrip));
    // Four vertices are copied although the strip uses three, so the second strip's vertices 4 to
    // 7 keep their numbers in the chunk: the shift is 4 - 4 = 0. The expected list therefore shows
    // the effect of the join alone.
    Device().AppendDynamicBatchMesh(vertexData, m_Identity, 0, 4, indexData, 0, 3);
    Device().AppendDynamicBatchMesh(vertexData, m_Identity, 4, 4, indexData, 6, 4);
    std::vector<std::uint16_t> written(Device().GetDynamicBatchIndices(),
        Device().GetDynamicBatchIndices() + Device().GetDynamicBatchIndexCount());
    // The odd first strip repeats its 2, the join adds 2 and 4, and the second strip follows from
    // position 6: 3 + 1 + 2 + 4 = 10 indices, within the 16 reserved.
    EXPECT_EQ(written, (std::vector<std::uint16_t>{ 0, 1, 2, 2, 2, 4, 4, 5, 6, 7 }));
    Device().DrawDynamicBatch(0);
}

TEST_F(BatchingTest, EveryTopologyCountsItsPrimitivesIntoTheStatistics)
{
    struct Case
    {
        std::int32_t topology;
        std::uint32_t indexCount;
        std::int32_t primitives;
    };
    // A strip of n indices counts n - 2 primitives and a line strip n - 1. Quads count as two
    // triangles for each four indices, so 8 indices give 4. Lines take two indices each and points
    // one.
    const Case cases[] = {
        { kPrimitiveTriangles, 6, 2 }, { kPrimitiveTriangleStrip, 4, 2 }, { kPrimitiveQuads, 8, 4 },
        { kPrimitiveLines, 6, 3 }, { kPrimitiveLineStrip, 5, 4 }, { kPrimitivePoints, 7, 7 },
    };
    const std::vector<std::uint16_t> data = Sequence(8, 8);
    VertexChannelBindings bindings;
    for (const Case& c : cases)
    {
        // Cleared for each case because the counters add up over batches. The triangle counter
        // receives the primitive count of lines and points too.
        Device().GetFrameStats().ClearCounters();
        Device().StartStaticBatch(bindings, c.topology);
        Device().AppendStaticBatchMesh(0, 8, Indices(data), 0, c.indexCount);
        Device().DrawStaticBatch(nullptr, m_Identity, 0);
        EXPECT_EQ(Counters().batchedTriangles, c.primitives) << "topology " << c.topology;
        EXPECT_EQ(GetPrimitiveCount(c.topology, std::int32_t(c.indexCount)), c.primitives) << "topology " << c.topology;
    }
    // A strip batch of five indices is three triangles; another topology counts nothing.
    EXPECT_EQ(GetPrimitiveCount(kPrimitiveTriangleStrip, 5), 3);
    EXPECT_EQ(GetPrimitiveCount(kPrimitiveTopologyCount, 9), 0);
}

TEST_F(BatchingTest, EachKindOfBatchRecordsItsStatistics)
{
    const std::vector<std::uint16_t> data = Sequence(12, 8);
    VertexChannelBindings bindings;
    bindings.Bind(kVertexChannelVertex, kVertexInputVertex);
    Device().GetFrameStats().ClearCounters();

    Device().StartStaticBatch(bindings, kPrimitiveTriangles);
    Device().AppendStaticBatchMesh(0, 4, Indices(data), 0, 6);
    // Byte 12 is index 6. The static append adds the vertex count it is told, so the batch reports
    // 4 + 4 = 8 vertices whatever values the indices hold.
    Device().AppendStaticBatchMesh(4, 4, Indices(data), 12, 6);
    Device().DrawStaticBatch(nullptr, m_Identity, 0);
    EXPECT_EQ(Counters().batches, 1);
    EXPECT_EQ(Counters().batchedDrawCalls, 2);
    EXPECT_EQ(Counters().batchedTriangles, 4);
    EXPECT_EQ(Counters().batchedVertices, 8);
    // Kept as a copy, because the dynamic batch below adds its own time to the same counter.
    const std::uint64_t staticTime = Counters().batchTime;
    EXPECT_GT(staticTime, 0u);

    Mesh& mesh = MakeMesh(Square(0, 0, 1, 255, 255, 255), { SquareIndices(0) });
    VertexBufferData vertexData;
    IndexBufferData indexData;
    mesh.GetVertexBufferData(vertexData, kVertexChannelMaskVertex);
    mesh.GetIndexBufferData(indexData);
    // Space for three squares: 3 x 4 vertices and 3 x 6 indices. Vertices are written again for
    // each append, even though the same mesh is used three times.
    ASSERT_TRUE(Device().StartDynamicBatch(bindings, kVertexChannelMaskVertex, 12, 18, kPrimitiveTriangles));
    for (int i = 0; i < 3; ++i)
        Device().AppendDynamicBatchMesh(vertexData, m_Identity, 0, 4, indexData, 0, 6);
    Device().DrawDynamicBatch(0);
    // The dynamic batch adds to the static one: 2 + 3 draw calls, 4 + 6 triangles and 8 + 12
    // vertices.
    EXPECT_EQ(Counters().batches, 2);
    EXPECT_EQ(Counters().batchedDrawCalls, 5);
    EXPECT_EQ(Counters().batchedTriangles, 10);
    EXPECT_EQ(Counters().batchedVertices, 20);
    EXPECT_GT(Counters().batchTime, staticTime);
    EXPECT_EQ(Counters().drawCalls, 1) << "only the dynamic batch reached GL";

    // The arguments are triangles, vertices and draw calls, and the call itself counts as one
    // batch: 10 + 7, 20 + 30 and 5 + 4.
    Device().CountBatchedDraws(7, 30, 4);
    EXPECT_EQ(Counters().batches, 3);
    EXPECT_EQ(Counters().batchedTriangles, 17);
    EXPECT_EQ(Counters().batchedVertices, 50);
    EXPECT_EQ(Counters().batchedDrawCalls, 9);
}

TEST_F(BatchingTest, AppendsThatWouldNotFitAreRefusedAndLeaveTheBatchAsItWas)
{
    // 50000 indices are 100000 bytes, more than the store of 49152 indices can take, so the
    // store's limit is met before the data runs out.
    const std::vector<std::uint16_t> data = Sequence(50000, 3);
    const IndexBufferData indices = Indices(data);
    VertexChannelBindings bindings;
    {
        gltest::LogMessages log;
        Device().StartStaticBatch(bindings, kPrimitiveTriangles);
        EXPECT_EQ(Device().AppendStaticBatchMesh(0, 3, indices, 0, 49000), 1);
        // A refused append answers the unchanged mesh count, and none of its indices are written:
        // 49000 + 153 = 49153 is one too many, while 49000 + 152 is exactly 49152.
        EXPECT_EQ(Device().AppendStaticBatchMesh(0, 3, indices, 0, 153), 1) << "153 more would pass 49152";
        EXPECT_EQ(Device().GetStaticBatchIndexCount(), 49000);
        EXPECT_EQ(Device().AppendStaticBatchMesh(0, 3, indices, 0, 152), 2) << "exactly full fits";
        // The range ends at byte 99990 + 30 x 2 = 100050, beyond the 100000 there are. Together
        // with the refusal above that makes two log messages.
        EXPECT_EQ(Device().AppendStaticBatchMesh(0, 3, indices, 99990, 30), 2) << "indices past the data";
        EXPECT_EQ(log.Count(), 2u);
        EXPECT_TRUE(log.Contains("index storage is full"));
        Device().DrawStaticBatch(nullptr, m_Identity, 0);
    }
    {
        // A strip's join and odd repeat count against the store.
        gltest::LogMessages log;
        Device().StartStaticBatch(bindings, kPrimitiveTriangleStrip);
        // 49148 is even, so no repeat is added and exactly 4 places are left.
        Device().AppendStaticBatchMesh(0, 3, indices, 0, 49148);
        EXPECT_EQ(Device().AppendStaticBatchMesh(0, 3, indices, 0, 3), 1) << "2 + 3 + 1 do not fit in 4";
        EXPECT_EQ(Device().AppendStaticBatchMesh(0, 3, indices, 0, 2), 2) << "2 + 2 fit in 4";
        EXPECT_EQ(Device().GetStaticBatchIndexCount(), 49152);
        EXPECT_EQ(log.Count(), 1u);
        Device().DrawStaticBatch(nullptr, m_Identity, 0);
    }
    {
        // The sub-meshes have 6, 9 and 3 indices, so in bytes they start at 0, 12 and 30. These
        // are the offsets used below.
        Mesh& mesh = MakeMesh(Square(0, 0, 1, 255, 255, 255), { SquareIndices(0), { 0, 1, 2, 0, 2, 3, 0, 1, 3 }, { 0, 1, 3 } });
        VertexBufferData vertexData;
        IndexBufferData indexData;
        mesh.GetVertexBufferData(vertexData, kVertexChannelMaskVertex);
        mesh.GetIndexBufferData(indexData);
        gltest::LogMessages log;
        // The limits of 6 vertices and 9 indices let one square in and leave 2 vertices and 3
        // indices. The appends that follow can therefore break one rule at a time.
        ASSERT_TRUE(Device().StartDynamicBatch(bindings, kVertexChannelMaskVertex, 6, 9, kPrimitiveTriangles));
        EXPECT_EQ(Device().AppendDynamicBatchMesh(vertexData, m_Identity, 0, 4, indexData, 0, 6), 1);
        EXPECT_EQ(Device().AppendDynamicBatchMesh(vertexData, m_Identity, 0, 4, indexData, 0, 6), 1) << "8 vertices in 6";
        EXPECT_EQ(Device().AppendDynamicBatchMesh(vertexData, m_Identity, 0, 2, indexData, 12, 9), 1) << "15 indices in 9";
        // The sizes fit exactly here, 4 + 2 vertices and 6 + 3 indices. The refusal comes from the
        // index values 0, 1, 3, of which 3 lies outside the copied range; rebased, it would name a
        // vertex that this mesh did not write.
        EXPECT_EQ(Device().AppendDynamicBatchMesh(vertexData, m_Identity, 0, 2, indexData, 30, 3), 1)
            << "index 3 is not one of vertices 0 and 1";
        EXPECT_EQ(Device().AppendDynamicBatchMesh(vertexData, m_Identity, 2, 4, indexData, 30, 3), 1)
            << "vertices past the mesh";
        // Four refusals later the batch still holds the first square alone and can be drawn.
        EXPECT_EQ(Device().GetDynamicBatchVertexCount(), 4);
        EXPECT_EQ(Device().GetDynamicBatchIndexCount(), 6);
        EXPECT_EQ(log.Count(), 4u);
        EXPECT_TRUE(log.Contains("no room for its vertices"));
        EXPECT_TRUE(log.Contains("no room for its indices"));
        Device().DrawDynamicBatch(0);
    }
}

TEST_F(BatchingTest, ARefusedChunkFailsTheStartAndTheMeshesDrawSingly)
{
    // A device of our own whose dynamic buffer refuses on request.
    InstallGfxDevice(nullptr);
    // The old device is uninstalled before it is deleted, so the installed pointer never refers to
    // freed memory. The new one takes its place in m_Device, through which the rest of the fixture
    // reaches it.
    ORVEL_DELETE(m_Device, kMemGfxDevice);
    InitGLES20Caps(GetGraphicsCaps());
    RefusingDevice* device = ORVEL_NEW(RefusingDevice, kMemGfxDevice)();
    m_Device = device;
    InstallGfxDevice(m_Device);
    // The replacement needs a frame of its own begun before anything is drawn with it.
    m_Device->BeginFrame();

    Mesh& mesh = MakeMesh(Square(0, 0, 0.5f, 255, 0, 0), { SquareIndices(0) });
    const std::vector<GameObject*> objects = Renderers(mesh, 3);
    device->refuse = true;
    VertexChannelBindings bindings;
    bindings.Bind(kVertexChannelVertex, kVertexInputVertex);
    EXPECT_FALSE(Device().StartDynamicBatch(bindings, kVertexChannelMaskVertex, 4, 6, kPrimitiveTriangles));
    EXPECT_FALSE(Device().IsDynamicBatchActive());

    EXPECT_EQ(RenderMultiple(Entries(objects)), 3);
    EXPECT_EQ(Counters().batches, 0);
    // One refusal is from the direct start above and one from the walk. The walk asks once for the
    // run of three and then draws each mesh by itself, without asking again.
    EXPECT_EQ(device->m_Refusing->refusals, 2);
    device->refuse = false;
    EXPECT_EQ(RenderMultiple(Entries(objects)), 1);
    EXPECT_EQ(Counters().batches, 1);
}

// --- Dynamic batching of mesh renderers ------------------------------------------------------------

TEST_F(BatchingTest, AHundredQuadsOfOneMaterialAreOneDrawWithTheSamePixelsAsAHundred)
{
    MakeCamera();
    const std::uint8_t palette[4][3] = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 255 } };
    for (int i = 0; i < 100; ++i)
    {
        const auto& c = palette[i % 4];
        // Each quad has its own mesh, so the batch has to gather vertices from a hundred different
        // sources.
        Mesh& mesh = MakeMesh(Square(0, 0, 1.2f, c[0], c[1], c[2]), { SquareIndices(0) });
        // The quads are 2.4 units wide and at least 4.6 apart, so none overlap and the order of
        // drawing cannot affect the pixels. The grid spans -29 to 27.7 in x and -21 to 20.4 in y,
        // inside the view of 64 x 48 units.
        MakeRenderer(mesh, *m_Material, Vector3f(-29.0f + float(i % 10) * 6.3f, -21.0f + float(i / 10) * 4.6f, 0));
    }
    EXPECT_EQ(RenderFrame(), 1);
    EXPECT_EQ(Counters().batches, 1);
    EXPECT_EQ(Counters().batchedDrawCalls, 100);
    const std::vector<std::uint8_t> batched = ReadFrame();

    // The scene stays as it is and just the setting changes, so a pixel difference can come from
    // nothing but the way of drawing.
    SetDynamicBatching(false);
    EXPECT_EQ(RenderFrame(), 100);
    EXPECT_EQ(Counters().batches, 0);
    const std::vector<std::uint8_t> single = ReadFrame();
    EXPECT_LE(LargestDifference(batched, single), 2);
    // The frame is not empty: the first quad's centre shows red.
    EXPECT_TRUE(Near(Read(3, 3), { 255, 0, 0 })) << Describe(Read(3, 3));
}

TEST_F(BatchingTest, ARunBreaksAtAnotherTransformTypeAndBeforeTheVertexLimit)
{
    Mesh& quad = MakeMesh(Square(0, 0, 0.5f, 255, 0, 0), { SquareIndices(0) });
    std::vector<GameObject*> objects = Renderers(quad, 3);
    // A uniform scale gives this object another transform type than the unscaled ones. It has to
    // be set before Entries reads it.
    objects[2]->QueryComponent<Transform>()->SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(RenderMultiple(Entries(objects)), 2) << "two plain quads batch, the scaled one is drawn alone";
    // A mesh drawn alone does not count as a batched draw call.
    EXPECT_EQ(Counters().batchedDrawCalls, 2);

    // 300-vertex meshes with one triangle: 218 of them are 65400 vertices, the 219th would make 65700.
    std::vector<Vertex> many(300, Vertex{ { 0, 0, 0 }, { 255, 255, 255, 255 }, { 0, 0 } });
    many[1].position[0] = 0.1f;
    many[2].position[1] = 0.1f;
    many[299].position[1] = 0.2f;
    Mesh& wide = MakeMesh(many, { { 0, 1, 299 } }); // a sub-mesh of all 300 vertices
    const std::vector<GameObject*> wideObjects = Renderers(wide, 219);
    // Rebased indices have 16 bits and cannot name a vertex past 65535, so the run must end before
    // the vertex total gets there. 218 x 300 = 65400 fit, and the last mesh is drawn by itself.
    EXPECT_EQ(RenderMultiple(Entries(wideObjects)), 2);
    EXPECT_EQ(Counters().batches, 1);
    EXPECT_EQ(Counters().batchedDrawCalls, 218);
    EXPECT_EQ(Counters().batchedVertices, 65400);
}

TEST_F(BatchingTest, ARunBreaksWhenTheIndexTotalWouldPass32000)
{
    std::vector<std::uint16_t> indices;
    // The same triangle a hundred times over gives many indices on few vertices. 107 such meshes
    // have just 428 vertices, so the index total is what ends the run.
    for (int i = 0; i < 100; ++i)
        indices.insert(indices.end(), { 0, 2, 1 });
    Mesh& mesh = MakeMesh(Square(0, 0, 0.5f, 255, 0, 0), { indices }); // 300 indices
    const std::vector<GameObject*> objects = Renderers(mesh, 107);
    EXPECT_EQ(RenderMultiple(Entries(objects)), 2) << "106 x 300 = 31800 fit, 107 x 300 do not";
    EXPECT_EQ(Counters().batchedDrawCalls, 106);
}

TEST_F(BatchingTest, OnlySmallReadableUncompressedMeshesBatchDynamically)
{
    std::vector<Vertex> three(300, Vertex{ { 0, 0, 0 }, { 255, 255, 255, 255 }, { 0, 0 } });
    Mesh& mesh = MakeMesh(three, { { 0, 1, 299 } });
    const std::uint32_t vertexColorUV = kVertexChannelMaskVertex | kVertexChannelMaskColor | kVertexChannelMaskTexCoord0;
    struct Case
    {
        std::uint32_t channels;
        std::uint32_t vertices;
        bool batches;
    };
    // The limit is on vertices times channels: 300 x 3 = 900 passes, 300 x 4 = 1200 does not, and
    // 225 x 4 = 900 passes again. The last case has one channel and so just 301 elements, and
    // fails on the vertex count alone.
    const Case cases[] = {
        { vertexColorUV, 300, true },                              // 900 elements
        { vertexColorUV | kVertexChannelMaskNormal, 300, false },  // 1200
        { vertexColorUV | kVertexChannelMaskNormal, 225, true },   // 900
        { kVertexChannelMaskVertex, 301, false },                  // more than 300 vertices
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanUseDynamicBatching(mesh, c.channels, c.vertices), c.batches) << c.channels << " " << c.vertices;

    Mesh& compressed = MakeMesh(Square(0, 0, 1, 1, 1, 1), { SquareIndices(0) });
    compressed.SetStreamCompression(1);
    EXPECT_FALSE(CanUseDynamicBatching(compressed, kVertexChannelMaskVertex, 4));
    Mesh& noIndices = MakeMesh(Square(0, 0, 1, 1, 1, 1), { SquareIndices(0) });
    // A dynamic batch reads the indices from memory to rebase them, so a mesh whose index list is
    // empty cannot take part.
    noIndices.GetIndexBuffer().clear();
    EXPECT_FALSE(CanUseDynamicBatching(noIndices, kVertexChannelMaskVertex, 4));

    // Through the walk: three stream-compressed quads are three draws.
    const std::vector<GameObject*> objects = Renderers(compressed, 3);
    EXPECT_EQ(RenderMultiple(Entries(objects)), 3);
    EXPECT_EQ(Counters().batches, 0);

    // Four bound channels make the 300-vertex mesh too big to batch.
    const std::vector<GameObject*> bigOnes = Renderers(mesh, 2);
    VertexChannelBindings threeChannels;
    threeChannels.Bind(kVertexChannelVertex, kVertexInputVertex);
    threeChannels.Bind(kVertexChannelColor, kVertexInputColor);
    threeChannels.Bind(kVertexChannelTexCoord0, kVertexInputTexCoord0);
    VertexChannelBindings four = threeChannels;
    four.Bind(kVertexChannelNormal, kVertexInputNormal);
    EXPECT_EQ(RenderMultiple(Entries(bigOnes), &four), 2);
    // The same entries batch once three channels are bound, 300 x 3 = 900 elements each, so the
    // channel count alone decided the result above.
    EXPECT_EQ(RenderMultiple(Entries(bigOnes), &threeChannels), 1);
}

TEST_F(BatchingTest, TheBatchIsDrawnAtScaleOneAndSingleDrawsGetTheSavedScaleBack)
{
    Mesh& quad = MakeMesh(Square(0, 0, 0.5f, 255, 0, 0), { SquareIndices(0) });
    std::vector<GameObject*> objects = Renderers(quad, 3, Vector3f(2, 2, 2));
    std::vector<BatchedDrawEntry> entries = Entries(objects);
    ASSERT_EQ(entries[0].transformType, 1) << "uniform scale";
    // An arbitrary marker, different from 1, that shows whether the walk changes or restores the
    // value.
    Device().GetBuiltinParamValues().objectScale.w = 0.5f;
    EXPECT_EQ(RenderMultiple(entries), 1);
    // The batched vertices already hold world positions with the object's scale of 2 applied, so
    // the scale given to the shader has to be 1 or it would count twice.
    EXPECT_FLOAT_EQ(Device().GetBuiltinParamValues().objectScale.w, 1.0f);

    // A trailing single draw restores the scale the caller had set.
    entries[2].transformType = 0;
    // Set again because the batch before left 1 behind.
    Device().GetBuiltinParamValues().objectScale.w = 0.5f;
    EXPECT_EQ(RenderMultiple(entries), 2);
    EXPECT_FLOAT_EQ(Device().GetBuiltinParamValues().objectScale.w, 0.5f);
}

TEST_F(BatchingTest, MirroredQuadsBatchAmongThemselvesAndKeepTheirFrontFaces)
{
    MakeCamera();
    // Back faces are culled here, so a quad drawn with the wrong winding vanishes instead of
    // showing the same pixels.
    Material& culled = *Material::CreateForShader(NewShader("Shader \"Test/Culled\" { SubShader { Pass { Cull Back "
                                                            "BindChannels { Bind \"vertex\", vertex Bind \"color\", color } } } }"),
        0);
    Mesh& quad = MakeMesh(Square(0, 0, 3, 0, 255, 0), { SquareIndices(0) });
    for (int i = 0; i < 3; ++i)
    {
        GameObject& go = MakeRenderer(quad, culled, Vector3f(-15.0f + 15.0f * float(i), 0, 0));
        // Mirroring a square about its own centre leaves its outline alone and reverses just its
        // winding. The three share one transform type and so can form one run.
        go.QueryComponent<Transform>()->SetLocalScale(Vector3f(-1, 1, 1));
    }
    EXPECT_EQ(RenderFrame(), 1);
    EXPECT_EQ(Counters().batchedDrawCalls, 3);
    // One unit is one pixel.
    for (int x : { 32 - 15, 32, 32 + 15 })
        EXPECT_TRUE(Near(Read(x, 24), { 0, 255, 0 })) << x << " " << Describe(Read(x, 24));
}

// --- Static batching ----------------------------------------------------------------------------------

TEST_F(BatchingTest, ThreeRenderersOfOneCombinedMeshAreOneDraw)
{
    MakeCamera();
    // One mesh holding three objects in world space, one sub-mesh each.
    std::vector<Vertex> vertices;
    // Twelve vertices in three colours: 0 to 3 on the left, 4 to 7 in the middle and 8 to 11 on
    // the right, matching the first indices of the sub-meshes below.
    for (const auto& square : { Square(-15, 0, 3, 255, 0, 0), Square(0, 0, 3, 0, 255, 0), Square(15, 0, 3, 0, 0, 255) })
        vertices.insert(vertices.end(), square.begin(), square.end());
    Mesh& combined = MakeMesh(vertices, { SquareIndices(0), SquareIndices(4), SquareIndices(8) });
    for (UInt32 k = 0; k < 3; ++k)
    {
        // Where the objects stand does not matter: the combined mesh is in world space.
        GameObject& go = MakeRenderer(combined, *m_Material, Vector3f(100, 100, 0));
        // A renderer with subset indices draws those sub-meshes of the shared mesh, here number k.
        // The three ranges can then go into one static batch.
        go.QueryComponent<MeshRenderer>()->SetSubsetIndices(&k, 1);
    }
    EXPECT_EQ(RenderFrame(), 1);
    EXPECT_EQ(Counters().batches, 1);
    EXPECT_EQ(Counters().batchedDrawCalls, 3);
    EXPECT_TRUE(Near(Read(32 - 15, 24), { 255, 0, 0 })) << Describe(Read(32 - 15, 24));
    EXPECT_TRUE(Near(Read(32, 24), { 0, 255, 0 })) << Describe(Read(32, 24));
    EXPECT_TRUE(Near(Read(32 + 15, 24), { 0, 0, 255 })) << Describe(Read(32 + 15, 24));
    // 16 units above the centre and outside the squares, which reach 3 units, so the background
    // shows.
    EXPECT_TRUE(Near(Read(32, 40), { 0, 0, 0 }));

    // Replacing one renderer's mesh drops its static-batch data: it draws sub-mesh 0 of the new
    // mesh with its own transform.
    Mesh& own = MakeMesh(Square(0, 0, 3, 255, 255, 0), { SquareIndices(0) });
    // Entry 0 is the camera and entry 1 the left square's renderer, so this is the one that drew
    // sub-mesh 1.
    GameObject& middle = *m_Objects[2];
    middle.QueryComponent<Transform>()->SetPosition(Vector3f(0, 12, 0));
    middle.QueryComponent<MeshFilter>()->SetSharedMesh(&own);
    EXPECT_TRUE(middle.QueryComponent<MeshRenderer>()->GetSubsetIndices().empty());
    // The outer two still share one draw, and the renderer with its own mesh adds the second. The
    // old place of the middle square turns black because nobody draws sub-mesh 1 any more.
    EXPECT_EQ(RenderFrame(), 2);
    EXPECT_TRUE(Near(Read(32, 24 + 12), { 255, 255, 0 })) << Describe(Read(32, 36));
    EXPECT_TRUE(Near(Read(32, 24), { 0, 0, 0 })) << Describe(Read(32, 24));
}

TEST_F(BatchingTest, AStaticRunStopsBeforeTheIndexStoreWouldOverflow)
{
    // 30000 + 15000 = 45000 stays under the store's 49152, and another 30000 would make 75000. The
    // first batch also passes 32000 indices, so the limit of the dynamic runs does not apply to
    // static ones.
    const std::vector<std::uint16_t> big = Sequence(30000, 3), medium = Sequence(15000, 3);
    Mesh& combined = MakeMesh(Square(0, 0, 1, 255, 0, 0), { big, medium, big });
    std::vector<GameObject*> objects;
    for (UInt32 k = 0; k < 3; ++k)
    {
        GameObject& go = MakeRenderer(combined, *m_Material);
        go.QueryComponent<MeshRenderer>()->SetSubsetIndices(&k, 1);
        objects.push_back(&go);
    }
    std::vector<BatchedDrawEntry> entries = Entries(objects);
    // Entries gave every draw subset 0; each must name the sub-mesh its renderer was given.
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].subsetIndex = int(i);
    gltest::LogMessages log;
    EXPECT_EQ(RenderMultiple(entries), 2) << "30000 + 15000 in one batch, the last 30000 alone";
    EXPECT_EQ(Counters().batches, 1);
    EXPECT_EQ(Counters().batchedDrawCalls, 2);
    // The walk checks the total before it appends, so a full store ends the run instead of logging
    // an error and losing a mesh.
    EXPECT_EQ(log.Count(), 0u) << "the walk never reaches a refusal";
}

TEST_F(BatchingTest, StaticallyBatchedBoundsAreTheUnionOfTheirSubMeshesClampedLikeTheDraws)
{
    std::vector<Vertex> vertices;
    for (const auto& square : { Square(-10, 0, 1, 1, 1, 1), Square(0, 5, 1, 1, 1, 1), Square(10, 0, 2, 1, 1, 1) })
        vertices.insert(vertices.end(), square.begin(), square.end());
    Mesh& combined = MakeMesh(vertices, { SquareIndices(0), SquareIndices(4), SquareIndices(8) });
    // The renderer's box is put together from the sub-mesh bounds, so these have to be up to date
    // first.
    for (int i = 0; i < 3; ++i)
        combined.RecalculateSubmeshBounds(i);
    GameObject& go = MakeRenderer(combined, *m_Material);
    MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
    renderer.SetMaterialCount(2);
    const UInt32 subsets[2] = { 0, 2 };
    renderer.SetSubsetIndices(subsets, 2);
    // The local box is recomputed here after the subsets change, before it is read.
    renderer.UpdateLocalAABB();
    AABB local = renderer.GetTransformInfo().localAABB;
    // Sub-mesh 0 covers x from -11 to -9 and sub-mesh 2 from 8 to 12, so the union runs from -11
    // to 12. The middle square reaches y = 6 but is not in the list, so the top stays at 2.
    EXPECT_FLOAT_EQ(local.GetMin().x, -11.0f);
    EXPECT_FLOAT_EQ(local.GetMax().x, 12.0f);
    EXPECT_FLOAT_EQ(local.GetMax().y, 2.0f);

    // Subset indices past the last sub-mesh read the last one.
    const UInt32 past[2] = { 7, 9 };
    renderer.SetSubsetIndices(past, 2);
    renderer.UpdateLocalAABB();
    local = renderer.GetTransformInfo().localAABB;
    // Both 7 and 9 are clamped to sub-mesh 2, so the box is that of the right square alone, 10 - 2
    // to 10 + 2.
    EXPECT_FLOAT_EQ(local.GetMin().x, 8.0f);
    EXPECT_FLOAT_EQ(local.GetMax().x, 12.0f);
}
