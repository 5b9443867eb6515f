// The script members of the mesh as scripts call them: every check with its exact message, what
// an accepted call leaves in the mesh, and the normals and bounds recalculations.

#include "Runtime/Meshes/MeshScriptInterface.h"
#include "Runtime/Meshes/TriangleStripifier.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

using namespace meshtest;

namespace
{
// Makes a grid without repeated points for small counts: x runs 0 to 6, y goes up by one every
// seven points and z cycles 0 to 2. Positions(3) is (0, 0, 0) (1, 0, 1) (2, 0, 2), from which a
// bounds check below takes its numbers.
std::vector<Vector3f> Positions(int count)
{
    std::vector<Vector3f> positions;
    for (int i = 0; i < count; ++i)
        positions.push_back(Vector3f(float(i % 7), float(i / 7), float(i % 3)));
    return positions;
}

// Reads a sub-mesh through the triangle getter, which turns quads into triangles but hands lines
// back as stored. Compare with Indices, which does not convert.
std::vector<std::int32_t> ScriptTriangles(const Mesh& mesh, int subMesh)
{
    std::vector<std::int32_t> out;
    Mesh_GetTriangles(mesh, subMesh, out);
    return out;
}

// Reads the indices in the sub-mesh's own topology, so a quad comes back as four indices and not
// as six.
std::vector<std::int32_t> Indices(const Mesh& mesh, int subMesh)
{
    std::vector<std::int32_t> out;
    Mesh_GetIndices(mesh, subMesh, out);
    return out;
}

// Reads the triangles of the whole mesh in one list. Unlike ScriptTriangles it leaves line
// sub-meshes out.
std::vector<std::int32_t> AllTriangles(const Mesh& mesh)
{
    std::vector<std::int32_t> out;
    Mesh_get_triangles(mesh, out);
    return out;
}

// Owns every object a test makes through m_Objects, so an assertion that leaves a test early still
// gets them destroyed in TearDown.
class MeshScriptInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureEngine(); }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
    }
    // "probe": the unit square (0, 0, 0) (0, 1, 0) (1, 1, 0) (1, 0, 0) as two triangles.
    Mesh* MakeProbe()
    {
        Mesh* mesh = Mesh_Internal_Create();
        // Registered before anything else is done to it, so the mesh is destroyed whatever happens
        // next.
        m_Objects.push_back(mesh);
        mesh->SetName("probe");
        const std::vector<Vector3f> positions = { Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(1, 0, 0) };
        // Vertices go in before triangles because indices are checked against the vertex count.
        // The count changes from 0 to 4, which also computes the bounds: centre and extent are
        // both (0.5, 0.5, 0).
        Mesh_set_vertices(*mesh, positions.data(), 4);
        const std::int32_t quad[] = { 0, 1, 2, 0, 2, 3 };
        Mesh_set_triangles(*mesh, quad, 6);
        return mesh;
    }
    // Destroyed in the order they were added. A test with objects that refer to each other has to
    // add them in a fitting order.
    std::vector<Object*> m_Objects;
};
} // namespace

// A table test: each case gets a fresh probe, runs its call under a log capture, compares the log
// with the one expected message and then looks at the mesh. Since no state passes from one case to
// the next, cases can be added or reordered freely. A refused call is mostly checked by showing
// that the probe's 4 vertices or 6 indices are still there.
TEST_F(MeshScriptInterfaceTest, EveryOperationChecksWithItsExactMessage)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::function<void(Mesh&)> call;
        const char* message; // the one error the call logs; null: none
        // Runs after the log has been compared, so what it logs is not counted; empty means
        // nothing more to check. It may change the mesh: the SetIndices case makes the mesh
        // readable again first, as its indices could not be read otherwise.
        std::function<void(Mesh&)> check;
    };
    // The index cases need the range check to be made on the 32-bit value. Cut to 16 bits, -65535
    // becomes 1, a valid vertex of the probe, and would pass a check made after narrowing.
    const Case cases[] = {
        { "65535 vertices are accepted",
            [](Mesh& m) { const auto p = Positions(65535); Mesh_set_vertices(m, p.data(), 65535); }, nullptr,
            [](Mesh& m) { EXPECT_EQ(Mesh_get_vertexCount(m), 65535); } },
        { "65536 vertices are too many",
            [](Mesh& m) { const auto p = Positions(65536); Mesh_set_vertices(m, p.data(), 65536); },
            "Mesh.vertices is too large. A mesh may not have more than 65000 vertices.",
            [](Mesh& m) { EXPECT_EQ(Mesh_get_vertexCount(m), 4); } },
        { "shrinking below an index in use",
            [](Mesh& m) { const auto p = Positions(3); Mesh_set_vertices(m, p.data(), 3); },
            "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array.",
            [](Mesh& m) { EXPECT_EQ(Mesh_get_vertexCount(m), 4); } },
        { "shrinking to the indices in use",
            [](Mesh& m) {
                // The probe's triangles use index 3, so they are replaced first. With 2 as the
                // highest index left, three vertices are enough and the smaller array is accepted.
                const std::int32_t one[] = { 0, 1, 2 };
                Mesh_set_triangles(m, one, 3);
                const auto p = Positions(3);
                Mesh_set_vertices(m, p.data(), 3);
            },
            nullptr,
            [](Mesh& m) {
                EXPECT_EQ(Mesh_get_vertexCount(m), 3);
                // The three points span (0, 0, 0) to (2, 0, 2), and the extent is half of that
                // size.
                EXPECT_EQ(Mesh_INTERNAL_get_bounds(m).GetExtent(), Vector3f(1, 0, 1)) << "a new count recomputes the bounds";
            } },
        { "normals of another length",
            [](Mesh& m) { const std::vector<Vector3f> n(3, Vector3f(0, 0, 1)); Mesh_set_normals(m, n.data(), 3); },
            "Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
            [](Mesh& m) { EXPECT_FALSE(m.GetVertexData().HasChannel(kVertexChannelNormal)); } },
        { "tangents of another length",
            [](Mesh& m) { const std::vector<Vector4f> t(5, Vector4f(1, 0, 0, 1)); Mesh_set_tangents(m, t.data(), 5); },
            "Mesh.tangents is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", nullptr },
        { "uv of another length",
            [](Mesh& m) { const std::vector<Vector2f> uv(1); Mesh_set_uv(m, uv.data(), 1); },
            "Mesh.uv is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", nullptr },
        { "uv2 of another length",
            [](Mesh& m) { const std::vector<Vector2f> uv(2); Mesh_set_uv2(m, uv.data(), 2); },
            "Mesh.uv2 is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", nullptr },
        { "colors of another length",
            [](Mesh& m) { const std::vector<ColorRGBA> c(2); Mesh_set_colors32(m, c.data(), 2); },
            "Mesh.colors is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", nullptr },
        { "an empty normal array removes the channel",
            [](Mesh& m) {
                const std::vector<Vector3f> n(4, Vector3f(0, 0, -1));
                // The channel has to exist first, or the empty array would have nothing to remove.
                Mesh_set_normals(m, n.data(), 4);
                Mesh_set_normals(m, nullptr, 0);
            },
            nullptr,
            [](Mesh& m) {
                std::vector<Vector3f> normals;
                Mesh_get_normals(m, normals);
                EXPECT_TRUE(normals.empty());
                EXPECT_FALSE(m.GetVertexData().HasChannel(kVertexChannelNormal));
            } },
        { "vertices added later get white colours and uv2 copied from uv",
            [](Mesh& m) {
                const std::vector<Vector2f> uv = { Vector2f(0.25f, 0.5f), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1) };
                Mesh_set_uv(m, uv.data(), 4);
                // A value that occurs nowhere in uv, so a uv2 kept from before can be told from
                // one copied out of uv.
                const std::vector<Vector2f> uv2(4, Vector2f(7, 8));
                Mesh_set_uv2(m, uv2.data(), 4);
                const std::vector<ColorRGBA> colors(4, ColorRGBA(1, 2, 3, 4));
                Mesh_set_colors32(m, colors.data(), 4);
                const auto p = Positions(6);
                // Growing from 4 to 6 leaves vertices 4 and 5 without values of their own, which
                // the mesh has to fill in for each channel it already has.
                Mesh_set_vertices(m, p.data(), 6);
            },
            nullptr,
            [](Mesh& m) {
                std::vector<Vector2f> uv, uv2;
                std::vector<ColorRGBA> colors;
                Mesh_get_uv(m, uv);
                Mesh_get_uv2(m, uv2);
                Mesh_get_colors32(m, colors);
                ASSERT_EQ(uv2.size(), 6u);
                ASSERT_EQ(colors.size(), 6u);
                EXPECT_EQ(uv2[0], Vector2f(7, 8)) << "old vertices keep their values";
                EXPECT_EQ(uv[0], Vector2f(0.25f, 0.5f));
                // Compared with uv at the same vertex and not with a fixed number: what matters is
                // that uv2 follows uv and does not repeat (7, 8).
                EXPECT_EQ(uv2[5], uv[5]);
                EXPECT_EQ(colors[0], ColorRGBA(1, 2, 3, 4));
                EXPECT_EQ(colors[5], ColorRGBA(255, 255, 255, 255));
            } },
        { "float colours are clamped, rounded and NaN is 0",
            [nan](Mesh& m) {
                // One channel for each rule: 1.5 is clamped to 1 and gives 255, -0.2 is clamped to
                // 0, 0.5 * 255 = 127.5 rounds up to 128, and NaN gives 0.
                const std::vector<ColorRGBAf> colors(4, ColorRGBAf(1.5f, -0.2f, 0.5f, nan));
                Mesh_set_colors(m, colors.data(), 4);
            },
            nullptr,
            [](Mesh& m) {
                std::vector<ColorRGBA> bytes;
                Mesh_get_colors32(m, bytes);
                ASSERT_EQ(bytes.size(), 4u);
                EXPECT_EQ(bytes[3], ColorRGBA(255, 0, 128, 0));
                std::vector<ColorRGBAf> floats;
                Mesh_get_colors(m, floats);
                // Colours are kept as bytes, so the float getter returns 128 / 255, about 0.502,
                // and not the 0.5 that was set.
                EXPECT_EQ(floats[3], ColorRGBAf(1, 0, 128 / 255.0f, 0));
            } },
        { "triangles that are not whole triangles",
            [](Mesh& m) { const std::int32_t i[] = { 0, 1, 2, 3 }; Mesh_SetTriangles(m, i, 4, 0); },
            "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
            [](Mesh& m) { EXPECT_EQ(Indices(m, 0), (std::vector<std::int32_t>{ 0, 1, 2, 0, 2, 3 })); } },
        { "quads are returned as triangles",
            [](Mesh& m) { const std::int32_t i[] = { 0, 1, 2, 3 }; Mesh_SetIndices(m, i, 4, kPrimitiveQuads, 0); }, nullptr,
            [](Mesh& m) {
                // The quad a, b, c, d is split along a to c into a, b, c and a, c, d. Only the
                // returned list is converted; the stored indices and the topology stay those of a
                // quad.
                EXPECT_EQ(ScriptTriangles(m, 0), (std::vector<std::int32_t>{ 0, 1, 2, 0, 2, 3 }));
                EXPECT_EQ(Indices(m, 0), (std::vector<std::int32_t>{ 0, 1, 2, 3 }));
                EXPECT_EQ(Mesh_GetTopology(m, 0), kPrimitiveQuads);
            } },
        { "only whole quads become triangles",
            [](Mesh& m) { const std::int32_t i[] = { 0, 1, 2, 3, 1, 2 }; Mesh_SetIndices(m, i, 6, kPrimitiveQuads, 0); }, nullptr,
            [](Mesh& m) {
                // Six indices hold one whole quad and two left over. The remainder 1, 2 yields no
                // triangle, but it is stored and returned by Indices.
                EXPECT_EQ(ScriptTriangles(m, 0), (std::vector<std::int32_t>{ 0, 1, 2, 0, 2, 3 }));
                EXPECT_EQ(Indices(m, 0).size(), 6u);
                // Counted in triangles: one whole quad makes two.
                EXPECT_EQ(m.GetPrimitiveCount(), 2);
            } },
        { "a topology above 5",
            [](Mesh& m) { const std::int32_t i[] = { 0, 1 }; Mesh_SetIndices(m, i, 2, 6, 0); },
            "Failed setting triangles. The topology 6 is not one of the primitive topologies 0 to 5.",
            [](Mesh& m) { EXPECT_EQ(Mesh_GetTopology(m, 0), kPrimitiveTriangles); } },
        { "a negative topology",
            [](Mesh& m) { const std::int32_t i[] = { 0, 1 }; Mesh_SetIndices(m, i, 2, -1, 0); },
            "Failed setting triangles. The topology -1 is not one of the primitive topologies 0 to 5.", nullptr },
        { "lines are stored and returned as they are",
            [](Mesh& m) { const std::int32_t i[] = { 0, 1, 1, 2, 3 }; Mesh_SetIndices(m, i, 5, kPrimitiveLines, 0); }, nullptr,
            [](Mesh& m) {
                // Five indices are an odd number for a line list, and they are still accepted; the
                // whole-primitive check seen above applies to Mesh_SetTriangles.
                EXPECT_EQ(ScriptTriangles(m, 0), (std::vector<std::int32_t>{ 0, 1, 1, 2, 3 }));
                // The list of all triangles has none from a line sub-mesh.
                EXPECT_TRUE(AllTriangles(m).empty());
            } },
        { "an index equal to the vertex count",
            [](Mesh& m) { const std::int32_t i[] = { 0, 1, 4 }; Mesh_SetTriangles(m, i, 3, 0); },
            "Failed setting triangles. Some indices are referencing out of bounds vertices.",
            [](Mesh& m) { EXPECT_EQ(Indices(m, 0).size(), 6u); } },
        { "a negative index that would wrap to a valid 16-bit one",
            [](Mesh& m) { const std::int32_t i[] = { 0, 1, -65535 }; Mesh_SetTriangles(m, i, 3, 0); },
            "Failed setting triangles. Some indices are referencing out of bounds vertices.",
            [](Mesh& m) { EXPECT_EQ(Indices(m, 0).size(), 6u); } },
        { "a negative index",
            [](Mesh& m) { const std::int32_t i[] = { -1, 1, 2 }; Mesh_SetIndices(m, i, 3, kPrimitiveTriangles, 0); },
            "Failed setting triangles. Some indices are referencing out of bounds vertices.", nullptr },
        { "a sub-mesh that does not exist",
            [](Mesh& m) { const std::int32_t i[] = { 0, 1, 2 }; Mesh_SetTriangles(m, i, 3, 1); },
            "Failed setting triangles. Submesh index is out of bounds.", nullptr },
        { "no array with a count",
            [](Mesh& m) { m.SetTriangles(nullptr, 3, 0); }, "failed setting triangles. triangles is NULL", nullptr },
        { "get_triangles: triangles first, the quad's two triangles last",
            [](Mesh& m) {
                // Sub-mesh 1 must exist before its indices can be set. Sub-mesh 0 still holds the
                // probe's six indices at this point and shrinks to three in the next call.
                Mesh_set_subMeshCount(m, 2);
                const std::int32_t tri[] = { 0, 1, 2 };
                Mesh_SetTriangles(m, tri, 3, 0);
                const std::int32_t quad[] = { 3, 2, 1, 0 };
                Mesh_SetIndices(m, quad, 4, kPrimitiveQuads, 1);
            },
            nullptr,
            [](Mesh& m) {
                // The quad 3, 2, 1, 0 becomes 3, 2, 1 and 3, 1, 0, behind the plain triangle of
                // sub-mesh 0.
                EXPECT_EQ(AllTriangles(m), (std::vector<std::int32_t>{ 0, 1, 2, 3, 2, 1, 3, 1, 0 }));
                // Three 16-bit indices of sub-mesh 0 take 6 bytes.
                EXPECT_EQ(m.GetSubMeshes()[1].firstByte, 6u);
            } },
        { "a negative sub-mesh count",
            [](Mesh& m) { Mesh_set_subMeshCount(m, -1); }, "subMeshCount can't be set to negative value",
            [](Mesh& m) { EXPECT_EQ(Mesh_get_subMeshCount(m), 1); } },
        { "a sub-mesh count of 2^31 - 1",
            [](Mesh& m) { Mesh_set_subMeshCount(m, std::numeric_limits<int>::max()); },
            "subMeshCount can't be set to 2147483647: a mesh may not have more than 65536 sub-meshes",
            [](Mesh& m) {
                // The count is refused as a whole and not cut down to the limit, so the one
                // sub-mesh and its indices are as before.
                EXPECT_EQ(Mesh_get_subMeshCount(m), 1);
                EXPECT_EQ(Indices(m, 0).size(), 6u);
            } },
        { "no sub-meshes",
            [](Mesh& m) { Mesh_set_subMeshCount(m, 0); }, nullptr,
            [](Mesh& m) {
                EXPECT_EQ(Mesh_get_subMeshCount(m), 0);
                // Removing the last sub-mesh takes its indices with it.
                EXPECT_TRUE(m.GetIndexBuffer().empty());
                EXPECT_TRUE(AllTriangles(m).empty());
            } },
        { "more sub-meshes start behind the indices",
            [](Mesh& m) { Mesh_set_subMeshCount(m, 3); }, nullptr,
            [](Mesh& m) {
                ASSERT_EQ(Mesh_get_subMeshCount(m), 3);
                // The probe's six indices fill bytes 0 to 11, so an added, empty sub-mesh starts
                // at 12, the end of the buffer.
                EXPECT_EQ(m.GetSubMeshes()[2].firstByte, 12u);
                EXPECT_EQ(m.GetSubMeshes()[2].indexCount, 0u);
                const std::int32_t tri[] = { 1, 2, 3 };
                Mesh_SetTriangles(m, tri, 3, 1);
                // Sub-mesh 1 now holds three indices at bytes 12 to 17, so sub-mesh 2 is pushed
                // from 12 to 18 although it is empty itself.
                EXPECT_EQ(m.GetSubMeshes()[2].firstByte, 18u) << "later sub-meshes move behind the new indices";
                EXPECT_EQ(Indices(m, 1), (std::vector<std::int32_t>{ 1, 2, 3 }));
                EXPECT_EQ(Indices(m, 0).size(), 6u);
            } },
        { "fewer sub-meshes cut the indices",
            [](Mesh& m) {
                // The buffer grows from 12 to 18 bytes with the triangle of sub-mesh 1, and
                // dropping that sub-mesh must bring it back to 12.
                Mesh_set_subMeshCount(m, 2);
                const std::int32_t tri[] = { 1, 2, 3 };
                Mesh_SetTriangles(m, tri, 3, 1);
                Mesh_set_subMeshCount(m, 1);
            },
            nullptr, [](Mesh& m) { EXPECT_EQ(m.GetIndexBuffer().size(), 12u); } },
        { "stream compression leaves the channels alone, silently",
            [](Mesh& m) {
                // With this set, the three calls below do nothing and log nothing: nine vertices
                // would otherwise raise the count from 4 to 9, and either normals call would add
                // the channel.
                m.SetStreamCompression(1);
                const auto p = Positions(9);
                Mesh_set_vertices(m, p.data(), 9);
                const std::vector<Vector3f> n(4, Vector3f(0, 0, 1));
                Mesh_set_normals(m, n.data(), 4);
                Mesh_RecalculateNormals(m);
            },
            nullptr,
            [](Mesh& m) {
                EXPECT_EQ(Mesh_get_vertexCount(m), 4);
                EXPECT_FALSE(m.GetVertexData().HasChannel(kVertexChannelNormal));
            } },
        { "unreadable: vertices", [](Mesh& m) { m.SetIsReadable(false); std::vector<Vector3f> v; Mesh_get_vertices(m, v); EXPECT_TRUE(v.empty()); },
            "Not allowed to access vertices on mesh 'probe'", nullptr },
        { "unreadable: setting vertices",
            [](Mesh& m) { m.SetIsReadable(false); const auto p = Positions(2); Mesh_set_vertices(m, p.data(), 2); },
            "Not allowed to access vertices on mesh 'probe'", [](Mesh& m) { EXPECT_EQ(Mesh_get_vertexCount(m), 4); } },
        { "unreadable: uv2", [](Mesh& m) { m.SetIsReadable(false); std::vector<Vector2f> v; Mesh_get_uv2(m, v); },
            "Not allowed to access uv2 on mesh 'probe'", nullptr },
        { "unreadable: colors32", [](Mesh& m) { m.SetIsReadable(false); std::vector<ColorRGBA> c; Mesh_get_colors32(m, c); },
            "Not allowed to access colors on mesh 'probe'", nullptr },
        { "unreadable: triangles", [](Mesh& m) { m.SetIsReadable(false); AllTriangles(m); },
            "Not allowed to access triangles on mesh 'probe'", nullptr },
        { "unreadable: SetIndices",
            [](Mesh& m) { m.SetIsReadable(false); const std::int32_t i[] = { 0, 1, 2 }; Mesh_SetIndices(m, i, 3, 0, 0); },
            "Not allowed to call SetIndices() on mesh 'probe'",
            [](Mesh& m) { m.SetIsReadable(true); EXPECT_EQ(Indices(m, 0).size(), 6u); } },
        { "unreadable: RecalculateNormals", [](Mesh& m) { m.SetIsReadable(false); Mesh_RecalculateNormals(m); },
            "Not allowed to call RecalculateNormals() on mesh 'probe'",
            [](Mesh& m) { EXPECT_FALSE(m.GetVertexData().HasChannel(kVertexChannelNormal)); } },
        { "unreadable: MarkDynamic does nothing, silently", [](Mesh& m) { m.SetIsReadable(false); Mesh_MarkDynamic(m); }, nullptr,
            [](Mesh& m) { EXPECT_FALSE(m.IsDynamic()); } },
        { "the topology of a sub-mesh that does not exist", [](Mesh& m) { EXPECT_EQ(Mesh_GetTopology(m, 1), 0); },
            "Failed getting topology. Submesh index is out of bounds.", nullptr },
        { "the indices of a sub-mesh that does not exist", [](Mesh& m) { EXPECT_TRUE(Indices(m, -1).empty()); },
            "Failed getting indices. Submesh index is out of bounds.", nullptr },
        { "the triangles of a sub-mesh that does not exist", [](Mesh& m) { EXPECT_TRUE(ScriptTriangles(m, 3).empty()); },
            "Failed getting triangles. Submesh index is out of bounds.", nullptr },
        { "bone weights of another length",
            [](Mesh& m) { const std::vector<BoneInfluence> w(3); Mesh_set_boneWeights(m, w.data(), 3); },
            "Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
            [](Mesh& m) { std::vector<BoneInfluence> w; Mesh_get_boneWeights(m, w); EXPECT_TRUE(w.empty()); } },
        { "a strip is stored as its triangles without the degenerate ones",
            [](Mesh& m) { const std::int32_t s[] = { 0, 1, 2, 2, 3, 0 }; Mesh_SetTriangleStrip(m, s, 6, 0); }, nullptr,
            [](Mesh& m) {
                // The result is a plain triangle list; the strip topology is not kept.
                EXPECT_EQ(Mesh_GetTopology(m, 0), kPrimitiveTriangles);
                // The strip 0, 1, 2, 2, 3, 0 has four windows of three: (0, 1, 2) is kept, (1, 2,
                // 2) and (2, 2, 3) repeat a vertex and are dropped, and (2, 3, 0) at odd position
                // 3 becomes 3, 2, 0 to keep its winding.
                EXPECT_EQ(Indices(m, 0), (std::vector<std::int32_t>{ 0, 1, 2, 3, 2, 0 }))
                    << "positions 1 and 2 are degenerate; position 3 is odd and swaps its first two";
            } },
        { "the triangles as one strip",
            [](Mesh&) {}, nullptr,
            [](Mesh& m) {
                std::vector<std::int32_t> strip;
                Mesh_GetTriangleStrip(m, 0, strip);
                std::vector<std::int32_t> unrolled;
                AppendStripAsTriangles(strip.data(), int(strip.size()), unrolled);
                // Only the number is compared, two triangles of three indices, so the test does
                // not depend on the order in which the strip visits them.
                EXPECT_EQ(unrolled.size(), 6u);
            } },
        { "Clear keeping the layout",
            [](Mesh& m) {
                // Adds a channel besides the positions, so that keeping the layout can be seen
                // after the vertices are gone.
                const std::vector<Vector3f> n(4, Vector3f(0, 0, 1));
                Mesh_set_normals(m, n.data(), 4);
                Mesh_Clear(m, true);
            },
            nullptr,
            [](Mesh& m) {
                EXPECT_EQ(Mesh_get_vertexCount(m), 0);
                // The channels remain in the layout with no vertices in them.
                EXPECT_EQ(m.GetAvailableChannels(), kVertexChannelMaskVertex | kVertexChannelMaskNormal);
                EXPECT_EQ(Mesh_get_subMeshCount(m), 1);
                EXPECT_TRUE(m.GetIndexBuffer().empty());
                // Still the extent of the probe's unit square, although no vertex is left to span
                // it.
                EXPECT_EQ(Mesh_INTERNAL_get_bounds(m).GetExtent(), Vector3f(0.5f, 0.5f, 0)) << "the bounds stay";
                // Growing from 0 to 2 brings back the kept normal channel. Its values must be
                // written as zeros and not left as whatever the memory held.
                const auto p = Positions(2);
                Mesh_set_vertices(m, p.data(), 2);
                std::vector<Vector3f> normals;
                Mesh_get_normals(m, normals);
                EXPECT_EQ(normals, std::vector<Vector3f>(2, Vector3f(0, 0, 0))) << "new vertices of a kept layout are set";
            } },
        { "Clear dropping the layout", [](Mesh& m) { Mesh_Clear(m, false); }, nullptr,
            [](Mesh& m) { EXPECT_EQ(m.GetAvailableChannels(), 0u); } },
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* mesh = MakeProbe();
        // Begun after the probe is made, so only messages of the call itself are counted.
        LogCapture log;
        c.call(*mesh);
        if (c.message != nullptr)
        {
            // An assertion and not an expectation, because the next line reads message 0. When it
            // fails it ends the whole test, and the cases after this one do not run.
            ASSERT_EQ(log.Count(), 1u) << Joined(log);
            EXPECT_EQ(log.GetMessages()[0], c.message);
        }
        else
            EXPECT_EQ(log.Count(), 0u) << Joined(log);
        if (c.check)
            c.check(*mesh);
    }
}

// Triangles set on a mesh whose index buffer is empty (a new mesh, one emptied by no triangles):
// nothing is behind the sub-mesh and the buffer has no memory yet, so nothing may be moved (the
// sanitizer build runs these, where even an empty move from the buffer's null data is an error).
TEST_F(MeshScriptInterfaceTest, TrianglesOnAMeshWithNoIndices)
{
    // Something to point at when no indices are passed: data() of an empty vector may be null, and
    // a null array is a case of its own, tested above. Its 0 is never read, as the count given
    // with it is 0.
    const std::int32_t none[1] = { 0 };
    const std::int32_t one[] = { 0, 1, 2 };
    const struct
    {
        const char* name;
        int vertices;
        // The settings are applied one after another to the same mesh, so the third case goes from
        // filled to empty and back.
        std::vector<std::vector<std::int32_t>> settings; // in order; each one is accepted
    } cases[] = {
        { "no triangles on a new mesh", 0, { {} } },
        { "no triangles twice on a new mesh with vertices", 3, { {}, {} } },
        { "a triangle, then none, then the triangle again", 3, { { 0, 1, 2 }, {}, { 0, 1, 2 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* mesh = Mesh_Internal_Create();
        m_Objects.push_back(mesh);
        const std::vector<Vector3f> positions = Positions(c.vertices);
        // The case with 0 vertices leaves the new mesh untouched, without even an empty vertex
        // array being set.
        if (c.vertices > 0)
            Mesh_set_vertices(*mesh, positions.data(), std::uint32_t(c.vertices));
        LogCapture log;
        for (const std::vector<std::int32_t>& triangles : c.settings)
        {
            Mesh_set_triangles(*mesh, triangles.empty() ? none : triangles.data(), std::uint32_t(triangles.size()));
            EXPECT_EQ(mesh->GetSubMeshCount(), 1);
            EXPECT_EQ(AllTriangles(*mesh), triangles);
            // Two bytes for each 16-bit index, so the buffer is exactly as long as the list and is
            // emptied again by an empty one.
            EXPECT_EQ(mesh->GetIndexBuffer().size(), triangles.size() * 2);
        }
        EXPECT_EQ(log.Count(), 0u);
    }
    // A second, empty sub-mesh behind a filled one takes no indices and moves none.
    Mesh* mesh = Mesh_Internal_Create();
    m_Objects.push_back(mesh);
    const std::vector<Vector3f> positions = Positions(3);
    Mesh_set_vertices(*mesh, positions.data(), 3);
    Mesh_set_subMeshCount(*mesh, 2);
    // The empty sub-mesh is set first, while the buffer has no memory. Filling sub-mesh 0
    // afterwards has to make room in front of an empty sub-mesh, with nothing there to move.
    Mesh_SetTriangles(*mesh, none, 0, 1);
    Mesh_SetTriangles(*mesh, one, 3, 0);
    EXPECT_EQ(ScriptTriangles(*mesh, 0), std::vector<std::int32_t>(one, one + 3));
    EXPECT_TRUE(ScriptTriangles(*mesh, 1).empty());
}

// Attaches a recording user to the mesh and compares the messages it gets for each change,
// including their order. The cases share one mesh and build on each other, so unlike the table
// above they cannot be reordered freely.
TEST_F(MeshScriptInterfaceTest, ChangesReachTheUsersAsTheMessagesSay)
{
    Mesh* mesh = MakeProbe();
    MeshUser* user = NewObjectWithLabel<MeshUser>(kMemBaseObject);
    AllocateAndRegisterInstanceID(user);
    // TearDown destroys in this order: the mesh goes first, while the user it is linked to still
    // exists.
    m_Objects.push_back(user); // after the mesh, which detaches it
    mesh->AddObjectUser(user->node);
    // The second case leaves five vertices. That is why the uv array after it has five entries and
    // index 4 is accepted, while index 9 is refused and sends nothing. The one bind pose set near
    // the end is read back after the loop.
    const struct
    {
        const char* name;
        std::function<void(Mesh&)> call;
        std::vector<std::string> messages;
    } cases[] = {
        { "same vertex count", [](Mesh& m) { const auto p = Positions(4); Mesh_set_vertices(m, p.data(), 4); }, { "OnDidModifyMesh" } },
        { "new vertex count", [](Mesh& m) { const auto p = Positions(5); Mesh_set_vertices(m, p.data(), 5); },
            { "OnDidModifyMesh", "OnDidModifyMeshBounds" } },
        { "uv", [](Mesh& m) { const std::vector<Vector2f> uv(5); Mesh_set_uv(m, uv.data(), 5); }, { "OnDidModifyMesh" } },
        { "triangles", [](Mesh& m) { const std::int32_t i[] = { 0, 1, 4 }; Mesh_SetTriangles(m, i, 3, 0); },
            { "OnDidModifyMeshBounds", "OnDidModifyMesh" } },
        { "refused triangles", [](Mesh& m) { const std::int32_t i[] = { 0, 1, 9 }; Mesh_SetTriangles(m, i, 3, 0); }, {} },
        { "bounds", [](Mesh& m) { Mesh_INTERNAL_set_bounds(m, AABB(Vector3f(1, 1, 1), Vector3f(2, 2, 2))); }, { "OnDidModifyMeshBounds" } },
        { "recalculated bounds", [](Mesh& m) { Mesh_RecalculateBounds(m); }, { "OnDidModifyMeshBounds" } },
        { "bind poses", [](Mesh& m) { const Matrix4x4f pose = Matrix4x4f::identity; Mesh_set_bindposes(m, &pose, 1); }, {} },
        { "normals", [](Mesh& m) { Mesh_RecalculateNormals(m); }, { "OnDidModifyMesh" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Takes in the error that the refused triangles log. Its contents are not checked here,
        // only the messages to the user.
        LogCapture log;
        // Cleared before each call, so the list holds what this one change sent.
        user->messages.clear();
        c.call(*mesh);
        // Compares order as well as content: new vertices report the mesh before its bounds,
        // triangles the bounds before the mesh.
        EXPECT_EQ(user->messages, c.messages);
    }
    // Setting the bind pose sent no message, so this shows that it was stored all the same.
    std::vector<Matrix4x4f> poses;
    Mesh_get_bindposes(*mesh, poses);
    EXPECT_EQ(poses.size(), 1u);
}

// The normal of a shared vertex is the normalized sum of its triangles' cross products. Their
// length is twice the area, so larger triangles weigh more without a separate factor.
TEST_F(MeshScriptInterfaceTest, RecalculateNormalsWeighsTrianglesByArea)
{
    Mesh* mesh = MakeProbe();
    // Vertex 0 is shared by a large triangle facing -z (area 8) and a small one facing +y
    // (area 0.5); vertex 5 is in no triangle.
    const std::vector<Vector3f> positions = { Vector3f(0, 0, 0), Vector3f(0, 4, 0), Vector3f(4, 0, 0), Vector3f(0, 0, 1),
        Vector3f(1, 0, 0), Vector3f(9, 9, 9) };
    // Raises the count from 4 to 6 before the triangles are set, since index 4 would be out of
    // range on the probe.
    Mesh_set_vertices(*mesh, positions.data(), 6);
    const std::int32_t triangles[] = { 0, 1, 2, 0, 3, 4 };
    Mesh_set_triangles(*mesh, triangles, 6);
    Mesh_RecalculateNormals(*mesh);
    std::vector<Vector3f> normals;
    Mesh_get_normals(*mesh, normals);
    ASSERT_EQ(normals.size(), 6u);
    // (p1 - p0) x (p2 - p0): (0, 4, 0) x (4, 0, 0) = (0, 0, -16); (0, 0, 1) x (1, 0, 0) = (0, 1, 0).
    const Vector3f expected = Normalize(Vector3f(0, 1, -16));
    // The sum (0, 1, -16) has length sqrt(257), about 16.03, giving y = 0.062 and z = -0.998. If
    // both triangles counted equally, y and z would be 0.707 and -0.707.
    EXPECT_NEAR(normals[0].y, expected.y, 1e-6f);
    EXPECT_NEAR(normals[0].z, expected.z, 1e-6f);
    // Vertices 1 and 3 belong to one triangle each, so they get its direction unchanged and can be
    // compared exactly.
    EXPECT_EQ(normals[1], Vector3f(0, 0, -1));
    EXPECT_EQ(normals[3], Vector3f(0, 1, 0));
    // The sum for this vertex is zero, and dividing it by its length would give NaN; it has to
    // stay zero.
    EXPECT_EQ(normals[5], Vector3f(0, 0, 0)) << "a vertex of no triangle keeps a zero normal";
}

// Gives two sub-meshes different vertices, moves the vertices without changing their count, and
// then compares the mesh's box and both sub-mesh boxes with ones worked out by hand.
TEST_F(MeshScriptInterfaceTest, RecalculateBoundsCoversTheMeshAndEverySubMesh)
{
    Mesh* mesh = MakeProbe();
    Mesh_set_subMeshCount(*mesh, 2);
    const std::int32_t second[] = { 1, 2, 3 };
    Mesh_SetTriangles(*mesh, second, 3, 1);
    const std::int32_t first[] = { 0, 1, 2 };
    // Sub-mesh 0 shrinks from the probe's six indices to three, leaving out vertex 3. The indices
    // of sub-mesh 1 behind it must survive the move for its box below to come out right.
    Mesh_SetTriangles(*mesh, first, 3, 0);
    // Same count: the bounds are left until asked for.
    const std::vector<Vector3f> moved = { Vector3f(-2, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(5, -3, 2) };
    Mesh_set_vertices(*mesh, moved.data(), 4);
    // Still the unit square's extent, though vertex 3 is now at (5, -3, 2). Code that moves
    // vertices without changing their number has to ask for new bounds itself.
    EXPECT_EQ(Mesh_INTERNAL_get_bounds(*mesh).GetExtent(), Vector3f(0.5f, 0.5f, 0));
    Mesh_RecalculateBounds(*mesh);
    // The box over all four vertices, with centre (1.5, -1, 1) and extent (3.5, 2, 1).
    MinMaxAABB all(Vector3f(-2, -3, 0), Vector3f(5, 1, 2));
    EXPECT_EQ(Mesh_INTERNAL_get_bounds(*mesh).GetCenter(), AABB(all).GetCenter());
    EXPECT_EQ(Mesh_INTERNAL_get_bounds(*mesh).GetExtent(), AABB(all).GetExtent());
    const AABB sub0 = mesh->GetSubMeshes()[0].localAABB, sub1 = mesh->GetSubMeshes()[1].localAABB;
    // Vertices 0, 1 and 2 span x from -2 to 1 and y from 0 to 1, so the centre is (-0.5, 0.5, 0)
    // and the extent (1.5, 0.5, 0). Vertex 3 must not widen this box.
    EXPECT_EQ(sub0.GetCenter(), Vector3f(-0.5f, 0.5f, 0));
    EXPECT_EQ(sub0.GetExtent(), Vector3f(1.5f, 0.5f, 0));
    // Vertices 1, 2 and 3 span (0, -3, 0) to (5, 1, 2). Vertex 0 at x = -2 is not among them, so
    // the box starts at x = 0.
    EXPECT_EQ(sub1.GetCenter(), Vector3f(2.5f, -1, 1));
    EXPECT_EQ(sub1.GetExtent(), Vector3f(2.5f, 2, 1));
}
