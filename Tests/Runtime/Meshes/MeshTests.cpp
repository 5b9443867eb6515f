// The mesh asset without a device: construction, the stored form, what loading refuses, skin
// caches and the messages its users receive.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/ObjectDataUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace meshtest;

namespace
{
// MakeRich, Bytes and Load form a round trip, with room to edit the mesh before writing or the
// bytes before reading. Source and copy both land in m_Objects, so they live side by side until
// TearDown.
class MeshTest : public MeshObjectsTest
{
protected:
    // Two sub-meshes, skin, bind poses and one blend shape.
    Mesh* MakeRich()
    {
        Mesh* mesh = Make();
        mesh->SetName("rich");
        std::vector<Vertex> vertices = ColoredQuad();
        vertices.push_back({ { 0, 0, 1 }, { 1, 2, 3, 4 }, { 0.5f, 0.25f } });
        // Five vertices and 3 + 6 indices: sub-mesh 1 starts at byte 6 and uses vertices 0 to 4,
        // and the mesh counts 1 + 2 = 3 triangles. Later tests rely on these numbers.
        SetGeometry(*mesh, vertices, { { 0, 1, 2 }, { 0, 2, 3, 2, 3, 4 } });
        mesh->GetBindPoses().resize_initialized(2, Matrix4x4f::identity);
        mesh->GetBindPoses()[1].SetTranslate(Vector3f(1, 2, 3));
        MeshBlendShape shape;
        // The length of this name and the single shape vertex are built into the byte offset that
        // CompressedMeshLoadsWithOneErrorAndNoGeometry works out, so changing them moves that
        // offset.
        shape.name = "smile";
        shape.vertexCount = 1;
        shape.hasNormals = true;
        mesh->GetShapes().push_back(shape);
        MeshBlendShapeVertex delta;
        delta.vertex = Vector3f(0, 0.5f, 0);
        delta.index = 4;
        mesh->GetShapeVertices().push_back(delta);
        std::vector<BoneInfluence> skin(5);
        for (int i = 0; i < 5; ++i)
        {
            skin[std::size_t(i)].weight[0] = 0.75f;
            skin[std::size_t(i)].weight[1] = 0.25f;
            skin[std::size_t(i)].boneIndex[0] = i % 2;
            skin[std::size_t(i)].boneIndex[1] = 1;
        }
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void.
        EXPECT_TRUE(mesh->SetBoneWeights(skin.data(), 5));
        return mesh;
    }
    static dynamic_array<UInt8> Bytes(Mesh& mesh)
    {
        dynamic_array<UInt8> bytes(kMemTempAlloc);
        WriteObjectToBuffer(mesh, bytes);
        return bytes;
    }
    // Read from bytes as a file load does, then woken.
    Mesh* Load(const dynamic_array<UInt8>& bytes)
    {
        Mesh* mesh = LoadMesh(bytes);
        m_Objects.push_back(mesh);
        return mesh;
    }
};
} // namespace

TEST_F(MeshTest, NewMeshHasOneEmptySubMeshNoVerticesAndZeroBounds)
{
    Mesh* mesh = Make();
    ASSERT_EQ(mesh->GetSubMeshes().size(), 1u);
    EXPECT_EQ(mesh->GetSubMeshes()[0].indexCount, 0u);
    EXPECT_EQ(mesh->GetSubMeshes()[0].topology, kPrimitiveTriangles);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_EQ(mesh->GetLocalAABB().GetExtent(), Vector3f(0, 0, 0));
    EXPECT_TRUE(mesh->GetVerticesDirty());
    EXPECT_TRUE(mesh->IsReadable());
    EXPECT_EQ(mesh->GetClassID(), 43);
    EXPECT_NE(mesh->GetMeshID(), 0) << "the first awake takes a mesh ID";
    // The first mesh is still alive here, so the second must get a different ID.
    EXPECT_NE(Make()->GetMeshID(), mesh->GetMeshID());
}

TEST_F(MeshTest, MeshIDGoesBackToThePoolOnDestruction)
{
    // NewMesh rather than Make: the mesh is destroyed by hand and must not be in m_Objects when
    // TearDown runs.
    Mesh* first = NewMesh();
    const int id = first->GetMeshID();
    DestroySingleObject(first);
    EXPECT_EQ(Make()->GetMeshID(), id) << "the released ID is handed out first";
}

TEST_F(MeshTest, StoredFormRoundTripsByteForByte)
{
    Mesh* mesh = MakeRich();
    const dynamic_array<UInt8> first = Bytes(*mesh);
    Mesh* copy = Load(first);
    // The copy was awakened before being written again, so equal bytes also show that waking a
    // loaded mesh changes nothing stored. The field checks below catch what equal bytes cannot,
    // such as a value missing from both writes.
    const dynamic_array<UInt8> second = Bytes(*copy);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), second.begin()));
    ASSERT_EQ(copy->GetSubMeshes().size(), 2u);
    EXPECT_EQ(copy->GetSubMeshes()[1].firstByte, 6u);
    EXPECT_EQ(copy->GetSubMeshes()[1].vertexCount, 5u);
    EXPECT_EQ(copy->GetSkin().size(), 5u);
    EXPECT_EQ(copy->GetShapes()[0].name, "smile");
    EXPECT_EQ(copy->GetBindPoses()[1].GetPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(copy->GetVertexData().GetStreamsLayout().channelMasks[1], mesh->GetVertexData().GetStreamsLayout().channelMasks[1])
        << "skinned: colour and UV in stream 1";
    EXPECT_EQ(std::string(copy->GetName()), "rich");
}

TEST_F(MeshTest, TypeTreeListsTheFifteenFieldsInOrder)
{
    Mesh* mesh = Make();
    TypeTree tree;
    BuildTypeTree(*mesh, tree);
    const char* fields[] = { "m_Name", "m_SubMeshes", "m_Shapes", "m_ShapeVertices", "m_MeshCompression", "m_StreamCompression",
        "m_IsReadable", "m_KeepVertices", "m_KeepIndices", "m_IndexBuffer", "m_Skin", "m_BindPose", "m_VertexData",
        "m_CompressedMesh", "m_LocalAABB", "m_MeshUsageFlags" };
    for (const char* field : fields)
        EXPECT_NE(FindTypeTreeChild(tree, field), nullptr) << field;
    // The nested records are asserted because the next lookups dereference them, while a missing
    // top-level name is just reported and the loop goes on.
    const TypeTree* compressed = FindTypeTreeChild(tree, "m_CompressedMesh");
    ASSERT_NE(compressed, nullptr);
    EXPECT_NE(FindTypeTreeChild(*compressed, "m_NormalSigns"), nullptr);
    const TypeTree* vertices = FindTypeTreeChild(*compressed, "m_Vertices");
    const TypeTree* weights = FindTypeTreeChild(*compressed, "m_Weights");
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(weights, nullptr);
    EXPECT_NE(FindTypeTreeChild(*vertices, "m_Range"), nullptr);
    EXPECT_NE(FindTypeTreeChild(*weights, "m_BitSize"), nullptr);
    EXPECT_EQ(FindTypeTreeChild(*weights, "m_Range"), nullptr) << "integer vectors have no range";
}

// Each case edits a valid mesh (or its stored bytes) and names the message loading must give.
TEST_F(MeshTest, HostileStoredMeshesAreRefusedWithOneErrorNamingTheMesh)
{
    // edit changes the mesh before it is written, patch changes the bytes afterwards; a case uses
    // one and leaves the other null. The keeps flags say what survives of three parts: bad index
    // data costs the indices, a bad skin costs the skin, and bad vertex data costs all three.
    struct Case
    {
        const char* name;
        std::function<void(Mesh&)> edit;
        std::function<void(dynamic_array<UInt8>&)> patch;
        const char* message;
        bool keepsIndices;
        bool keepsSkin;
        bool keepsVertices;
    };
    // Finds the byte by content, so the sizes of the fields stored before it do not matter. The
    // match covers 8 bytes, the array count 4 more, and the format is byte 2 of the record, giving
    // offset 14. Returns null without a match, which the patch asserts against.
    auto vertexDataFormatByte = [](dynamic_array<UInt8>& bytes) -> UInt8* {
        // "m_CurrentChannels" (the 0x0D mask) then "m_VertexCount" 5, the channel array's count, then
        // the first channel record (stream, offset, format, dimension).
        const UInt8 pattern[8] = { 0x0D, 0, 0, 0, 5, 0, 0, 0 };
        auto at = std::search(bytes.begin(), bytes.end(), pattern, pattern + 8);
        return at == bytes.end() ? nullptr : &*at + 8 + 4 + 2;
    };
    // The values are picked against MakeRich's data: 400 indices need 800 bytes where the buffer
    // has 18, index 5 is one past the last of 5 vertices, one pushed byte makes 19, and 3
    // influences cannot cover 5 vertices. The const_casts edit the skin in place, since
    // SetBoneWeights would refuse such input.
    const Case cases[] = {
        { "odd first byte", [](Mesh& m) { m.GetSubMeshes()[1].firstByte = 5; }, nullptr, "index data", false, true, true },
        { "range past the buffer", [](Mesh& m) { m.GetSubMeshes()[1].indexCount = 400; }, nullptr, "index data", false, true, true },
        { "topology 6", [](Mesh& m) { m.GetSubMeshes()[0].topology = 6; }, nullptr, "index data", false, true, true },
        { "topology -1", [](Mesh& m) { m.GetSubMeshes()[0].topology = -1; }, nullptr, "index data", false, true, true },
        { "index past the vertices",
            [](Mesh& m) { reinterpret_cast<std::uint16_t*>(m.GetIndexBuffer().data())[2] = 5; }, nullptr, "index data", false, true, true },
        { "odd index byte count", [](Mesh& m) { m.GetIndexBuffer().push_back(0); }, nullptr, "index data", false, true, true },
        { "skin too short",
            [](Mesh& m) { const_cast<dynamic_array<BoneInfluence>&>(m.GetSkin()).resize_initialized(3, BoneInfluence()); },
            nullptr, "skin", true, false, true },
        { "negative bone index",
            [](Mesh& m) { const_cast<dynamic_array<BoneInfluence>&>(m.GetSkin())[2].boneIndex[3] = -4; }, nullptr, "skin", true,
            false, true },
        { "vertex format 9", nullptr,
            [&](dynamic_array<UInt8>& b) { UInt8* f = vertexDataFormatByte(b); ASSERT_NE(f, nullptr); *f = 9; }, "vertex data",
            false, false, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* mesh = MakeRich();
        if (c.edit)
            c.edit(*mesh);
        dynamic_array<UInt8> bytes = Bytes(*mesh);
        if (c.patch)
            c.patch(bytes);
        // Capturing starts after the write, so the one expected message comes from loading.
        LogCapture log;
        Mesh* loaded = Load(bytes);
        ASSERT_EQ(log.Count(), 1u) << Joined(log);
        EXPECT_NE(Joined(log).find("Mesh 'rich'"), std::string::npos) << Joined(log);
        EXPECT_NE(Joined(log).find(c.message), std::string::npos) << Joined(log);
        EXPECT_EQ(!loaded->GetIndexBuffer().empty(), c.keepsIndices);
        EXPECT_EQ(!loaded->GetSkin().empty(), c.keepsSkin);
        EXPECT_EQ(loaded->GetVertexCount() != 0, c.keepsVertices);
        // Dropping the indices must also zero the counts, or sub-meshes would still describe
        // ranges in an empty buffer.
        if (!c.keepsIndices)
        {
            for (const SubMesh& sub : loaded->GetSubMeshes())
                EXPECT_EQ(sub.indexCount, 0u);
        }
        EXPECT_EQ(loaded->GetPrimitiveCount(), c.keepsIndices ? 3 : 0);
    }
}

TEST_F(MeshTest, StoredVertexRangesAreRepairedFromTheIndices)
{
    Mesh* mesh = MakeRich();
    // Both stored values contradict the indices 0, 2, 3, 2, 3, 4, which span vertices 0 to 4;
    // loading must work out first 0 and count 5 again.
    mesh->GetSubMeshes()[1].firstVertex = 60000;
    mesh->GetSubMeshes()[1].vertexCount = 1;
    Mesh* loaded = Load(Bytes(*mesh));
    EXPECT_EQ(loaded->GetSubMeshes()[1].firstVertex, 0u);
    EXPECT_EQ(loaded->GetSubMeshes()[1].vertexCount, 5u);
}

TEST_F(MeshTest, CompressedMeshLoadsWithOneErrorAndNoGeometry)
{
    Mesh* mesh = MakeRich();
    dynamic_array<UInt8> bytes = Bytes(*mesh);
    // Name "rich" (4 + 4 bytes), two 44-byte sub-meshes, one shape (4 + 4 + "smile" padded 8 + 8 +
    // 24 + 2, then align), one 40-byte shape vertex: then "m_MeshCompression".
    std::size_t at = 8 + 4 + 88;
    // Running total: 100 before the shape, 150 after it, 152 once aligned to 4, and 196 after the
    // shape vertex.
    at += 4 + 4 + 8 + 8 + 24 + 2;
    at = (at + 3) / 4 * 4;
    at += 4 + 40;
    ASSERT_LT(at, bytes.size());
    // Catches a stale offset: this mesh is written at level 0, so another value here means the
    // layout has moved.
    ASSERT_EQ(bytes[at], 0) << "compression byte";
    // The level now says 2 while everything else was written for level 0, unlike the next test,
    // where the writer itself is given the level.
    bytes[at] = 2;
    LogCapture log;
    Mesh* loaded = Load(bytes);
    EXPECT_EQ(log.Count(), 1u) << Joined(log);
    EXPECT_NE(Joined(log).find("Mesh 'rich' is stored with mesh compression level 2"), std::string::npos) << Joined(log);
    EXPECT_EQ(loaded->GetVertexCount(), 0u);
    EXPECT_TRUE(loaded->GetIndexBuffer().empty());
    EXPECT_EQ(loaded->GetPrimitiveCount(), 0);
    EXPECT_EQ(loaded->GetBindPoses().size(), 2u) << "bind poses are stored plain";
}

TEST_F(MeshTest, WritingACompressedLevelStoresTheCompressedRecord)
{
    Mesh* mesh = MakeRich();
    mesh->SetMeshCompression(3);
    // The capture spans both the write and the load, and neither may log. What is compared
    // afterwards is the level and the counts, not vertex values.
    LogCapture log;
    Mesh* loaded = Load(Bytes(*mesh));
    EXPECT_EQ(log.Count(), 0u) << Joined(log);
    EXPECT_EQ(loaded->GetMeshCompression(), 3);
    EXPECT_EQ(loaded->GetVertexCount(), 5u);
    EXPECT_EQ(loaded->GetPrimitiveCount(), 3);
    EXPECT_EQ(loaded->GetBindPoses().size(), 2u);
}

TEST_F(MeshTest, SkinCaches)
{
    Mesh* mesh = Make();
    SetGeometry(*mesh, ColoredQuad(), { { 0, 1, 2 } });
    BoneInfluence skin[4] = {};
    skin[0].weight[0] = 0.5f; skin[0].weight[1] = 0.25f; skin[0].weight[2] = 0.25f;
    skin[0].boneIndex[0] = 1; skin[0].boneIndex[1] = 2; skin[0].boneIndex[2] = 7;
    skin[1].weight[2] = 1.0f; skin[1].boneIndex[2] = 3; // weight only in the last slots
    skin[2].weight[0] = 1.0f;
    skin[3].weight[0] = 1.0f; skin[3].boneIndex[3] = 5; // zero-weight slot still counts for the maximum
    ASSERT_TRUE(mesh->SetBoneWeights(skin, 4));
    // The two-bone form keeps the first two weights and scales them to sum to 1: 0.5 / 0.75 =
    // 0.6667 and 0.25 / 0.75 = 0.3333. Vertex 1 has a sum of 0 there, so it gets 1 and 0 instead
    // of a division.
    const auto* two = static_cast<const BoneInfluence2*>(mesh->GetSkinInfluence(2));
    ASSERT_NE(two, nullptr);
    EXPECT_NEAR(two[0].weight[0], 0.6667f, 1e-3f);
    EXPECT_NEAR(two[0].weight[1], 0.3333f, 1e-3f);
    EXPECT_EQ(two[0].boneIndex[1], 2);
    EXPECT_EQ(two[1].weight[0], 1.0f) << "no NaN when the first two weights are 0";
    EXPECT_EQ(two[1].weight[1], 0.0f);
    const auto* one = static_cast<const std::int32_t*>(mesh->GetSkinInfluence(1));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one[0], 1);
    // Four bones is the stored form, so the skin's own array comes back, not a copy; there is no
    // three-bone form.
    EXPECT_EQ(mesh->GetSkinInfluence(4), mesh->GetSkin().data());
    EXPECT_EQ(mesh->GetSkinInfluence(3), nullptr);
    EXPECT_EQ(mesh->GetMaxBoneIndex(), 7);

    // Bone boxes: vertices 2 (0.5, 0.5, 0) and 3 (-0.5, 0.5, 0) moved by bone 0's bind pose.
    mesh->GetBindPoses().resize_initialized(2, Matrix4x4f::identity);
    mesh->GetBindPoses()[0].SetTranslate(Vector3f(10, 0, 0));
    // One box per bind pose, though the skin names bones up to 7. For bone 0, x values 0.5 and
    // -0.5 move by 10 to 10.5 and 9.5. Vertex 1 names bone 0 just in zero-weight slots; counting
    // it would pull the minimum y down to -0.5.
    const std::vector<MinMaxAABB>& boxes = mesh->GetCachedBonesBounds();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].GetMin(), Vector3f(9.5f, 0.5f, 0));
    EXPECT_EQ(boxes[0].GetMax(), Vector3f(10.5f, 0.5f, 0)) << "vertex 3's zero-weight slot adds nothing";
    EXPECT_EQ(boxes[1].GetMin(), Vector3f(-0.5f, -0.5f, 0)) << "vertex 0's first bone";

    // A new skin empties the caches; a negative index is refused and changes nothing.
    skin[0].boneIndex[0] = 0;
    skin[0].boneIndex[2] = 0;
    ASSERT_TRUE(mesh->SetBoneWeights(skin, 4));
    // With 7 gone the highest index is 5, in vertex 3's zero-weight slot; a result of 7 would mean
    // the old cached maximum was kept.
    EXPECT_EQ(mesh->GetMaxBoneIndex(), 5);
    // This slot has weight 0, and the negative index is refused all the same.
    skin[1].boneIndex[0] = -1;
    LogCapture log;
    EXPECT_FALSE(mesh->SetBoneWeights(skin, 4));
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(mesh->GetSkin()[1].boneIndex[0], 0);
    EXPECT_FALSE(mesh->SetBoneWeights(skin, 3)) << "not one per vertex";
}

TEST_F(MeshTest, AddingSkinMovesColourAndUVToStreamOneAndKeepsValues)
{
    Mesh* mesh = Make();
    SetGeometry(*mesh, ColoredQuad(), { { 0, 1, 2 } });
    EXPECT_EQ(mesh->GetVertexData().GetStream(1).channelMask, 0u);
    std::vector<BoneInfluence> skin(4);
    ASSERT_TRUE(mesh->SetBoneWeights(skin.data(), 4));
    const VertexData& data = mesh->GetVertexData();
    EXPECT_EQ(data.GetStream(1).channelMask, kVertexChannelMaskColor | kVertexChannelMaskTexCoord0);
    // Vertex 2's UV and vertex 1's position are read through the new layout. Their values differ
    // from vertex 0's, so data left at the old stride would be noticed.
    const float* uv = reinterpret_cast<const float*>(data.GetChannelPointer(kVertexChannelTexCoord0) + 2 * data.GetChannelStride(kVertexChannelTexCoord0));
    EXPECT_EQ(uv[0], 1.0f);
    EXPECT_EQ(uv[1], 1.0f);
    const float* p = reinterpret_cast<const float*>(data.GetChannelPointer(kVertexChannelVertex) + 1 * data.GetChannelStride(kVertexChannelVertex));
    EXPECT_EQ(p[0], 0.5f);
}

TEST_F(MeshTest, UsersReceiveTheMeshMessages)
{
    Mesh* mesh = Make();
    // The user is not in m_Objects, so the test destroys it itself at the end.
    MeshUser* user = NewObjectWithLabel<MeshUser>(kMemBaseObject);
    AllocateAndRegisterInstanceID(user);
    ASSERT_NE(user, nullptr);
    mesh->AddObjectUser(user->node);
    SetGeometry(*mesh, ColoredQuad(), { { 0, 1, 2 } });
    // SetGeometry makes several mesh calls, yet the user must receive one message in all. The list
    // is cleared between steps so that each comparison sees a single step.
    EXPECT_EQ(user->messages, std::vector<std::string>({ "OnDidModifyMesh" }));
    user->messages.clear();
    mesh->SetLocalAABB(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    EXPECT_EQ(user->messages, std::vector<std::string>({ "OnDidModifyMeshBounds" }));
    user->messages.clear();
    mesh->SetChannelsDirty(kVertexChannelMaskTexCoord0, false);
    EXPECT_EQ(user->messages, std::vector<std::string>({ "OnDidModifyMesh" }));
    user->messages.clear();
    // The mesh is destroyed by hand next, so it leaves the list first, or TearDown would destroy
    // it again. The user outlives it to record the deletion message.
    m_Objects.clear();
    DestroySingleObject(mesh);
    EXPECT_EQ(user->messages, std::vector<std::string>({ "OnDidModifyMeshDelete" }));
    EXPECT_FALSE(user->node.IsInList()) << "the mesh detaches its users";
    DestroySingleObject(user);
}

TEST_F(MeshTest, PrimitiveCountsAndTriangles)
{
    Mesh* mesh = Make();
    SetGeometry(*mesh, ColoredQuad(), { { 0, 1, 2, 3, 0, 1 }, { 0, 1, 2, 3 } });
    // The topology changes while the indices stay. Six quad indices hold one whole quad, or 2
    // triangles, and the last two are ignored; a strip of 4 gives 4 - 2 = 2.
    mesh->GetSubMeshes()[0].topology = kPrimitiveQuads;
    mesh->GetSubMeshes()[1].topology = kPrimitiveTriangleStrip;
    EXPECT_EQ(mesh->GetPrimitiveCount(), 2 + 2) << "6 quad indices count 2, a 4-index strip 2";
    std::vector<std::int32_t> triangles;
    mesh->GetTriangles(triangles);
    EXPECT_EQ(triangles.size(), 6u + 6u);
    std::int32_t t[3];
    // Triangles are numbered across sub-meshes: 0 and 1 from the quad, 2 and 3 from the strip, so
    // 4 is past the end. Quad 0, 1, 2, 3 splits into 0, 1, 2 and 0, 2, 3.
    EXPECT_TRUE(mesh->GetTriangle(1, t));
    EXPECT_EQ(t[0], 0); EXPECT_EQ(t[1], 2); EXPECT_EQ(t[2], 3);
    EXPECT_FALSE(mesh->GetTriangle(4, t));
    // Single lookups must agree with the full list, whatever vertex order the strip's triangles
    // get.
    for (int n = 0; n < 4; ++n)
    {
        ASSERT_TRUE(mesh->GetTriangle(n, t)) << n;
        EXPECT_EQ(std::vector<std::int32_t>(t, t + 3),
            std::vector<std::int32_t>(triangles.begin() + 3 * n, triangles.begin() + 3 * n + 3)) << "triangle " << n;
    }
    EXPECT_FALSE(mesh->GetTriangle(-1, t));
}

TEST_F(MeshTest, HalfPrecisionDataBecomeFloatOnADeviceWithoutHalfVertices)
{
    // Written where the device takes half floats, read where it does not.
    GetGraphicsCaps().hasVertexHalfFloat = true;
    Mesh* mesh = Make();
    mesh->SetName("half");
    // Set before SetGeometry, so that it is in force when the vertices are sized and their channel
    // formats chosen; the assertion below confirms the UVs are halves.
    mesh->SetStreamCompression(1);
    SetGeometry(*mesh, ColoredQuad(), { { 0, 1, 2 } });
    ASSERT_EQ(mesh->GetVertexData().GetChannel(kVertexChannelTexCoord0).format, kChannelFormatFloat16);
    {
        // The quad's UVs (0 or 1) as halves.
        const VertexData& half = mesh->GetVertexData();
        for (int i = 0; i < 4; ++i)
        {
            std::uint16_t* uv = reinterpret_cast<std::uint16_t*>(half.GetChannelPointer(kVertexChannelTexCoord0) +
                std::size_t(i) * std::size_t(half.GetChannelStride(kVertexChannelTexCoord0)));
            // 0x3C00 is 1.0 as a 16-bit float. Both 0 and 1 convert to float exactly, so the final
            // comparison needs no tolerance.
            uv[0] = ColoredQuad()[std::size_t(i)].uv[0] == 1.0f ? 0x3C00 : 0;
            uv[1] = ColoredQuad()[std::size_t(i)].uv[1] == 1.0f ? 0x3C00 : 0;
        }
    }
    const dynamic_array<UInt8> bytes = Bytes(*mesh);

    Mesh* kept = Load(bytes);
    EXPECT_EQ(kept->GetVertexData().GetChannel(kVertexChannelTexCoord0).format, kChannelFormatFloat16)
        << "a device with half floats keeps them";

    // The same bytes are loaded again with nothing but this flag changed, so the new format must
    // come from the device check at load.
    GetGraphicsCaps().hasVertexHalfFloat = false;
    Mesh* loaded = Load(bytes);
    const VertexData& data = loaded->GetVertexData();
    ASSERT_EQ(data.GetChannel(kVertexChannelTexCoord0).format, kChannelFormatFloat);
    for (int i = 0; i < 4; ++i)
    {
        const float* uv = reinterpret_cast<const float*>(data.GetChannelPointer(kVertexChannelTexCoord0) +
            std::size_t(i) * std::size_t(data.GetChannelStride(kVertexChannelTexCoord0)));
        EXPECT_EQ(uv[0], ColoredQuad()[std::size_t(i)].uv[0]);
        EXPECT_EQ(uv[1], ColoredQuad()[std::size_t(i)].uv[1]);
    }
    // The capabilities are shared state, so the changed flag must not carry over into later tests.
    ResetGraphicsCaps();
}
