// Mesh combining as one table of cases (channel defaults, skin offsets, the warnings and the
// refusals that leave the destination alone, lightmap tiling, merged and separate sub-meshes), and
// a mirrored source drawn with back faces culled on the headless ES 2.0 context.

#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshCombiner.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Tests/Runtime/Meshes/MeshDrawFixture.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace meshtest;

namespace
{
// Combines small meshes from a list of instances and checks the merged geometry, the messages and
// the drawn pixels. In the tables, each case fills the list from a Scene that owns its meshes, the
// combiner runs into a destination that already holds a quad, and the case then reads the
// destination and the captured log. Starting with a filled destination matters: it makes both
// clearing and leaving it alone visible. The drawing test at the end combines the same red quad
// plain and mirrored, and tells from two pixels where it lies and which side it shows.
Matrix4x4f Translate(float x, float y, float z)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.SetPosition(Vector3f(x, y, z));
    return m;
}

// Negates x. The determinant becomes -1, which turns the winding of every triangle around, and the
// combiner has to compensate for that.
Matrix4x4f Mirror()
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 0) = -1.0f;
    return m;
}

template<class T>
std::vector<T> CombinedChannel(const Mesh& mesh, int channel)
{
    std::vector<T> out;
    mesh.GetChannel(channel, out);
    return out;
}

// The indices come back as the mesh addresses its vertices, so a second source's triangles show
// the offset added by the first.
std::vector<std::int32_t> Triangles(const Mesh& mesh, int subMesh)
{
    std::vector<std::int32_t> out;
    mesh.GetTrianglesOfSubMesh(subMesh, out);
    return out;
}

// Owns the meshes of one case. Whatever is put into `objects` is destroyed with the scene, also
// when an assertion leaves the test early, so a mesh must not be destroyed elsewhere too.
struct Scene
{
    std::vector<Object*> objects;
    ~Scene()
    {
        for (Object* object : objects)
            DestroySingleObject(object);
    }
    Mesh* Quad(std::uint32_t channels = kVertexChannelMaskVertex | kVertexChannelMaskColor | kVertexChannelMaskTexCoord0)
    {
        Mesh* mesh = NewMesh();
        objects.push_back(mesh);
        // The expected messages quote this name.
        mesh->SetName("quad");
        SetGeometry(*mesh, ColoredQuad(), { { 0, 1, 2, 0, 2, 3 } }, channels);
        return mesh;
    }
    // Binds each vertex fully to one bone, cycling through the poses: three poses give bones 0, 1,
    // 2, 0. The count must be at least 1, as it is used as a divisor.
    Mesh* SkinnedQuad(int bindPoses)
    {
        Mesh* mesh = Quad();
        std::vector<BoneInfluence> skin(4);
        for (int i = 0; i < 4; ++i)
        {
            skin[std::size_t(i)].weight[0] = 1.0f;
            skin[std::size_t(i)].boneIndex[0] = i % bindPoses;
        }
        mesh->SetBoneWeights(skin.data(), 4);
        std::vector<Matrix4x4f> poses(std::size_t(bindPoses), Matrix4x4f::identity);
        mesh->SetBindPoses(poses.data(), std::uint32_t(bindPoses));
        return mesh;
    }
};
} // namespace

TEST(MeshCombiner, CombiningCases)
{
    EnsureEngine();
    struct Case
    {
        const char* name;
        // `merge` is true unless the case changes it.
        std::function<void(Scene&, Mesh& destination, std::vector<CombineInstance>&, bool& merge)> setUp;
        std::function<void(Mesh& destination, const LogCapture&)> check;
    };
    const Case cases[] = {
        { "a source without normals gets (0, 1, 0); one without colours white",
            [](Scene& s, Mesh&, std::vector<CombineInstance>& list, bool&) {
                // Positions only, with normals added afterwards. The other source has colours but
                // no normals, so each lacks something that the other brings into the result.
                Mesh* lit = s.Quad(kVertexChannelMaskVertex);
                const Vector3f normals[4] = { { 1, 0, 0 }, { 1, 0, 0 }, { 1, 0, 0 }, { 1, 0, 0 } };
                lit->SetNormals(normals, 4);
                // The vector holds the lightmap scale in x and y and the offset in z and w; (1, 1,
                // 0, 0) changes nothing.
                list.push_back({ lit, 0, Matrix4x4f::identity, Vector4f(1, 1, 0, 0) });
                list.push_back({ s.Quad(), 0, Translate(5, 0, 0), Vector4f(1, 1, 0, 0) });
            },
            [](Mesh& d, const LogCapture&) {
                ASSERT_EQ(d.GetVertexCount(), 8u);
                const auto normals = CombinedChannel<Vector3f>(d, kVertexChannelNormal);
                EXPECT_EQ(normals[0], Vector3f(1, 0, 0));
                // Vertices 0 to 3 come from the first source and 4 to 7 from the second, so index
                // 4 is the second one's first vertex.
                EXPECT_EQ(normals[4], Vector3f(0, 1, 0));
                std::vector<ColorRGBA> colors;
                d.GetColors32(colors);
                EXPECT_EQ(std::memcmp(&colors[0], "\xff\xff\xff\xff", 4), 0) << "white for the uncoloured source";
                EXPECT_EQ(std::memcmp(&colors[4], "\xff\x00\x00\xff", 4), 0) << "the coloured source's red corner";
                // The quad's first corner is at x = -0.5, and the matrix adds 5.
                EXPECT_NEAR(CombinedChannel<Vector3f>(d, kVertexChannelVertex)[4].x, 4.5f, 1e-6f) << "moved by its matrix";
                EXPECT_EQ(Triangles(d, 0).size(), 12u);
            } },
        { "skin indices move past the earlier bind poses",
            [](Scene& s, Mesh&, std::vector<CombineInstance>& list, bool&) {
                list.push_back({ s.SkinnedQuad(3), 0, Matrix4x4f::identity, Vector4f(1, 1, 0, 0) });
                // An unskinned source between two skinned ones: it adds vertices but no bind
                // poses, so the two offsets grow apart.
                list.push_back({ s.Quad(), 0, Matrix4x4f::identity, Vector4f(1, 1, 0, 0) });
                list.push_back({ s.SkinnedQuad(2), 0, Matrix4x4f::identity, Vector4f(1, 1, 0, 0) });
            },
            [](Mesh& d, const LogCapture&) {
                // The skin must cover all 3 * 4 vertices, including the four that had none.
                ASSERT_EQ(d.GetSkin().size(), 12u);
                EXPECT_EQ(d.GetBindPoses().size(), 5u);
                EXPECT_EQ(d.GetSkin()[1].boneIndex[0], 1);
                EXPECT_EQ(d.GetSkin()[4].weight[0], 0.0f) << "a source without skin gives zero weights";
                // Vertex 9 is the third source's vertex 1, after 4 + 4 others. Its bone 1 moves
                // past the first source's three poses and becomes 4.
                EXPECT_EQ(d.GetSkin()[9].boneIndex[0], 4) << "the second skinned source's bone 1";
            } },
        { "a null element and a bad sub-mesh index warn, and keep empty sub-meshes apart",
            [](Scene& s, Mesh&, std::vector<CombineInstance>& list, bool& merge) {
                // Without merging, each list element gets a sub-mesh of its own, so the two
                // unusable ones must keep their places for the third to stay at index 2.
                merge = false;
                list.push_back({ nullptr, 0, Matrix4x4f::identity, Vector4f(1, 1, 0, 0) });
                list.push_back({ s.Quad(), 3, Matrix4x4f::identity, Vector4f(1, 1, 0, 0) });
                list.push_back({ s.Quad(), 0, Matrix4x4f::identity, Vector4f(1, 1, 0, 0) });
            },
            [](Mesh& d, const LogCapture& log) {
                EXPECT_EQ(log.CountContaining("Combine mesh instance 0 is null."), 1u);
                EXPECT_EQ(log.CountContaining("Submesh index 3 is invalid for mesh quad."), 1u);
                ASSERT_EQ(d.GetSubMeshCount(), 3);
                EXPECT_TRUE(Triangles(d, 0).empty());
                EXPECT_TRUE(Triangles(d, 1).empty());
                EXPECT_EQ(Triangles(d, 2), (std::vector<std::int32_t>{ 0, 1, 2, 0, 2, 3 })) << "only valid sources add vertices";
                EXPECT_EQ(d.GetVertexCount(), 4u);
            } },
        { "merged sub-meshes offset the indices; a mirrored source is reversed",
            [](Scene& s, Mesh&, std::vector<CombineInstance>& list, bool&) {
                list.push_back({ s.Quad(), 0, Matrix4x4f::identity, Vector4f(1, 1, 0, 0) });
                list.push_back({ s.Quad(), 0, Mirror(), Vector4f(1, 1, 0, 0) });
            },
            [](Mesh& d, const LogCapture&) {
                ASSERT_EQ(d.GetSubMeshCount(), 1);
                // The second quad's indices become 4, 5, 6, 4, 6, 7 after the offset of 4. Read
                // backwards they are 7, 6, 4, 6, 5, 4, which reverses both triangles.
                EXPECT_EQ(Triangles(d, 0), (std::vector<std::int32_t>{ 0, 1, 2, 0, 2, 3, 7, 6, 4, 6, 5, 4 }));
            } },
        { "lightmap tiling applies to the second coordinates (taken from the first without them)",
            [](Scene& s, Mesh&, std::vector<CombineInstance>& list, bool&) {
                list.push_back({ s.Quad(), 0, Matrix4x4f::identity, Vector4f(0.5f, 0.25f, 0.1f, 0.2f) });
            },
            [](Mesh& d, const LogCapture&) {
                const auto uv1 = CombinedChannel<Vector2f>(d, kVertexChannelTexCoord1);
                ASSERT_EQ(uv1.size(), 4u);
                // Vertex 2 has the coordinates (1, 1): 1 * 0.5 + 0.1 = 0.6 and 1 * 0.25 + 0.2 =
                // 0.45. The first set keeps its own values.
                EXPECT_NEAR(uv1[2].x, 0.6f, 1e-6f);
                EXPECT_NEAR(uv1[2].y, 0.45f, 1e-6f);
                EXPECT_EQ(CombinedChannel<Vector2f>(d, kVertexChannelTexCoord0)[2], Vector2f(1, 1));
            } },
        { "an empty list clears the destination",
            [](Scene&, Mesh&, std::vector<CombineInstance>&, bool&) {},
            [](Mesh& d, const LogCapture& log) {
                EXPECT_EQ(log.Count(), 0u);
                EXPECT_EQ(d.GetVertexCount(), 0u);
                // One empty sub-mesh remains, so asking for the triangles of sub-mesh 0 is still
                // valid.
                EXPECT_EQ(d.GetSubMeshCount(), 1);
                EXPECT_TRUE(Triangles(d, 0).empty());
            } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene scene;
        Mesh* destination = scene.Quad();
        std::vector<CombineInstance> list;
        bool merge = true;
        c.setUp(scene, *destination, list, merge);
        // Starts after the case's set-up, so the log holds just what combining reports.
        LogCapture log;
        CombineMeshes(list.data(), list.size(), *destination, merge, true);
        c.check(*destination, log);
    }
}

// Each case must log its message once, and the destination must keep the four vertices and six
// indices it started with. The check therefore has to come before anything is written to it.
TEST(MeshCombiner, RefusalsLeaveTheDestinationUnchanged)
{
    EnsureEngine();
    struct Case
    {
        const char* name;
        std::function<void(Scene&, Mesh& destination, std::vector<CombineInstance>&)> setUp;
        const char* message;
    };
    const Case cases[] = {
        { "an unreadable destination", [](Scene& s, Mesh& d, std::vector<CombineInstance>& list) {
              d.SetIsReadable(false);
              list.push_back({ s.Quad(), 0, Matrix4x4f::identity, Vector4f(1, 1, 0, 0) });
          }, "Cannot combine into mesh that does not allow access: quad" },
        { "an unreadable source", [](Scene& s, Mesh&, std::vector<CombineInstance>& list) {
              Mesh* locked = s.Quad();
              locked->SetIsReadable(false);
              list.push_back({ locked, 0, Matrix4x4f::identity, Vector4f(1, 1, 0, 0) });
          }, "Cannot combine mesh that does not allow access: quad" },
        { "the destination among the sources", [](Scene&, Mesh& d, std::vector<CombineInstance>& list) {
              // Reading from the mesh that is being rewritten would mix old and new vertices, so
              // the same mesh on both sides is refused.
              list.push_back({ &d, 0, Matrix4x4f::identity, Vector4f(1, 1, 0, 0) });
          }, "Cannot combine into a mesh that is also in the CombineInstances input: quad" },
        { "more vertices than 16-bit indices address", [](Scene& s, Mesh&, std::vector<CombineInstance>& list) {
              Mesh* big = NewMesh();
              s.objects.push_back(big);
              // One such mesh still fits 16-bit indices, with 39999 as its highest. Listed twice
              // it needs 80000 vertices, so the limit must be tested on the sum and not on each
              // source.
              std::vector<Vector3f> positions(40000, Vector3f(0, 0, 0));
              big->SetVertices(positions.data(), 40000);
              const std::int32_t triangle[3] = { 0, 1, 39999 };
              big->SetTriangles(triangle, 3, 0);
              list.push_back({ big, 0, Matrix4x4f::identity, Vector4f(1, 1, 0, 0) });
              list.push_back({ big, 0, Matrix4x4f::identity, Vector4f(1, 1, 0, 0) });
          }, "more than the 65535 that 16-bit indices can address" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene scene;
        Mesh* destination = scene.Quad();
        std::vector<CombineInstance> list;
        c.setUp(scene, *destination, list);
        LogCapture log;
        CombineMeshes(list.data(), list.size(), *destination, true, true);
        EXPECT_EQ(log.CountContaining(c.message), 1u) << Joined(log);
        EXPECT_EQ(destination->GetVertexCount(), 4u);
        EXPECT_EQ(Triangles(*destination, 0).size(), 6u);
    }
}

namespace
{
// Back faces culled, position and colour bound.
class CombinedDrawTest : public MeshDrawTest
{
protected:
    void SetUp() override
    {
        MeshDrawTest::SetUp();
        // An assertion that fails in the base SetUp returns only from that function. Without this
        // check the code below would go on and use a device that may not exist.
        if (HasFatalFailure())
            return;
        GfxRasterState cullBack;
        cullBack.cullMode = kCullBack;
        // Culling is what makes the winding visible: a quad turned away from the viewer leaves the
        // background as it is.
        m_Device->SetRasterState(m_Device->CreateRasterState(cullBack));
        m_Bindings.Bind(kVertexChannelVertex, kVertexInputVertex);
        m_Bindings.Bind(kVertexChannelColor, kVertexInputColor);
    }
    bool RedAt(int x, int y) { return NearRGB(ReadRGB(x, y), 255, 0, 0, 40); }
    VertexChannelBindings m_Bindings;
};
} // namespace

TEST_F(CombinedDrawTest, AMirroredSourceKeepsItsVisibleSideWithBackFacesCulled)
{
    Scene scene;
    Mesh* source = NewMesh();
    scene.objects.push_back(source);
    // A red quad over x 0.25..0.75 (the right side of the view), wound as the device's front faces.
    std::vector<Vertex> quad = {
        { { 0.25f, -0.5f, 0 }, { 255, 0, 0, 255 }, { 0, 0 } }, { { 0.75f, -0.5f, 0 }, { 255, 0, 0, 255 }, { 1, 0 } },
        { { 0.75f, 0.5f, 0 }, { 255, 0, 0, 255 }, { 1, 1 } }, { { 0.25f, 0.5f, 0 }, { 255, 0, 0, 255 }, { 0, 1 } } };
    // The corners are listed counter-clockwise, and the indices go through them the other way, 0,
    // 2, 1.
    SetGeometry(*source, quad, { { 0, 2, 1, 0, 3, 2 } });
    Mesh* combined = NewMesh();
    scene.objects.push_back(combined);
    const CombineInstance plain = { source, 0, Matrix4x4f::identity, Vector4f(1, 1, 0, 0) };
    CombineMeshes(&plain, 1, *combined, true, true);
    DrawMesh(m_Bindings, *combined, 0);
    // x from 0.25 to 0.75 covers the pixel columns 40 to 56 of 64, so column 48 is the middle of
    // the quad. This must hold first, or a missing red further down would prove nothing.
    ASSERT_TRUE(RedAt(48, 24)) << "the unmirrored quad faces the viewer";
    const CombineInstance mirrored = { source, 0, Mirror(), Vector4f(1, 1, 0, 0) };
    for (bool useMatrices : { true, false })
    {
        SCOPED_TRACE(useMatrices ? "moved by the matrix" : "matrix used for the winding only");
        // Removes the red left by the previous draw, which would otherwise still be there at
        // column 48.
        ClearToBlack();
        CombineMeshes(&mirrored, 1, *combined, true, useMatrices);
        DrawMesh(m_Bindings, *combined, 0);
        // With the matrix, the quad lies on the left and still faces the viewer. Without it, the
        // positions stay but the reversed winding turns the quad's back to the viewer.
        EXPECT_EQ(RedAt(16, 24), useMatrices);
        // Black in both rounds, for different reasons: the matrix has moved the quad to columns 8
        // to 24, or the quad is still here but culled.
        EXPECT_FALSE(RedAt(48, 24));
    }
}
