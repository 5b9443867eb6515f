// The built-in primitive meshes as the player gets them: generated, written into the built-in
// resource file and read back. Their counts, exact bounds, unit normals, UVs and that every
// triangle faces outward (clockwise seen from outside, the device's front faces).

#include "Runtime/Meshes/MeshScriptInterface.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/Meshes/BuiltinPrimitiveFile.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace meshtest;

namespace
{
// Checks the built-in shapes after a full round trip: SetUp writes the primitive file and the
// tests load meshes back by name through m_File. The first test runs one table of shapes through
// counts, bounds, normals, UVs and winding; the others compare the older names with the current
// ones and look at the cube face by face. The file is written before and closed after each test.
class PrimitiveMeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureEngine();
        // A fatal failure in here makes googletest skip the test body, so the tests need no check
        // of their own.
        m_File.Write();
    }
    void TearDown() override { m_File.Close(); }
    BuiltinPrimitiveFile m_File;
};

} // namespace

TEST_F(PrimitiveMeshTest, EveryShapeLoadsWithItsCountsExactBoundsAndOutwardFaces)
{
    // Counts follow from the grids: the plane's 11 x 11 points give 121 vertices and 10 x 10 x 2 =
    // 200 triangles, the sphere's bands 16 x 24 x 2 - 2 x 24 = 720, and the capsule's extra band
    // adds 48 for 768.
    const struct
    {
        const char* name;
        int vertices;
        int triangles;
        Vector3f extent;
        // Flat shapes: the one direction every face points to; round and boxy ones face away
        // from the centre.
        Vector3f facing;
    } cases[] = {
        { "Cube.fbx", 24, 12, Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0, 0, 0) },
        { "Quad.fbx", 4, 2, Vector3f(0.5f, 0.5f, 0), Vector3f(0, 0, -1) },
        { "New-Plane.fbx", 121, 200, Vector3f(5, 0, 5), Vector3f(0, 1, 0) },
        { "Plane.fbx", 121, 200, Vector3f(5, 0, 5), Vector3f(0, 1, 0) },
        // 17 rings of 25 (the seam repeated), 16 bands of 24 quads less one triangle per quad
        // at each pole.
        { "New-Sphere.fbx", 425, 720, Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0, 0, 0) },
        { "Sphere.fbx", 425, 720, Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0, 0, 0) },
        // The sphere's rings with the equator twice, joined by the straight side.
        { "New-Capsule.fbx", 450, 768, Vector3f(0.5f, 1, 0.5f), Vector3f(0, 0, 0) },
        { "Capsule.fbx", 450, 768, Vector3f(0.5f, 1, 0.5f), Vector3f(0, 0, 0) },
        // Side of 2 x 25 vertices and two caps of a centre and 24 rim vertices.
        { "New-Cylinder.fbx", 100, 96, Vector3f(0.5f, 1, 0.5f), Vector3f(0, 0, 0) },
        { "Cylinder.fbx", 100, 96, Vector3f(0.5f, 1, 0.5f), Vector3f(0, 0, 0) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Mesh* mesh = m_File.Load(c.name);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(log.Count(), 0u) << Joined(log);
        EXPECT_EQ(std::string(mesh->GetName()), c.name);
        EXPECT_TRUE(mesh->IsReadable());
        EXPECT_EQ(mesh->GetMeshCompression(), 0);
        EXPECT_EQ(mesh->GetStreamCompression(), 0);
        EXPECT_EQ(mesh->GetAvailableChannels(), kVertexChannelMaskVertex | kVertexChannelMaskNormal | kVertexChannelMaskTexCoord0);
        // Fatal, as the loops below index the arrays by these counts.
        ASSERT_EQ(Mesh_get_vertexCount(*mesh), c.vertices);
        ASSERT_EQ(mesh->GetSubMeshCount(), 1);

        EXPECT_EQ(mesh->GetLocalAABB().GetCenter(), Vector3f(0, 0, 0));
        // Compared exactly, without tolerance: the extents are values a float holds exactly.
        EXPECT_EQ(mesh->GetLocalAABB().GetExtent(), c.extent);
        EXPECT_EQ(mesh->GetSubMeshes()[0].localAABB.GetExtent(), c.extent);
        EXPECT_EQ(mesh->GetSubMeshes()[0].firstVertex, 0u);
        EXPECT_EQ(mesh->GetSubMeshes()[0].vertexCount, std::uint32_t(c.vertices));

        std::vector<Vector3f> positions, normals;
        std::vector<Vector2f> uv;
        std::vector<std::int32_t> triangles;
        Mesh_get_vertices(*mesh, positions);
        Mesh_get_normals(*mesh, normals);
        Mesh_get_uv(*mesh, uv);
        Mesh_get_triangles(*mesh, triangles);
        ASSERT_EQ(int(triangles.size()), c.triangles * 3);
        // Counted and compared once per shape, so a broken mesh reports four numbers and not
        // hundreds of failures.
        int badNormals = 0, badUVs = 0, inward = 0, disagreeing = 0;
        for (int i = 0; i < c.vertices; ++i)
        {
            badNormals += std::fabs(Magnitude(normals[std::size_t(i)]) - 1.0f) > 1e-5f;
            badUVs += uv[std::size_t(i)].x < 0 || uv[std::size_t(i)].x > 1 || uv[std::size_t(i)].y < 0 || uv[std::size_t(i)].y > 1;
        }
        for (std::size_t t = 0; t < triangles.size(); t += 3)
        {
            const Vector3f p0 = positions[std::size_t(triangles[t])], p1 = positions[std::size_t(triangles[t + 1])],
                           p2 = positions[std::size_t(triangles[t + 2])];
            // Length is twice the triangle's area and the direction is the outward side for
            // clockwise winding; for (-0.5, -0.5, -0.5), (-0.5, 0.5, -0.5), (0.5, 0.5, -0.5) it is
            // (0, 0, -1).
            const Vector3f face = Cross(p1 - p0, p2 - p0);
            const Vector3f centroid = (p0 + p1 + p2) / 3.0f;
            const bool flat = SqrMagnitude(c.facing) > 0;
            // The plane of a flat shape passes through the origin, so the centre test says nothing
            // there and the face is held to the given direction within about 2.6 degrees. For the
            // others, convex around the origin, a positive product with the centroid means
            // outward; a triangle without area gives 0 and counts as inward.
            inward += flat ? Dot(Normalize(face), c.facing) < 0.999f : Dot(face, centroid) <= 0;
            for (int k = 0; k < 3; ++k)
                disagreeing += Dot(face, normals[std::size_t(triangles[t + std::size_t(k)])]) <= 0;
        }
        EXPECT_EQ(badNormals, 0);
        EXPECT_EQ(badUVs, 0);
        EXPECT_EQ(inward, 0) << "faces that do not point outward";
        EXPECT_EQ(disagreeing, 0) << "faces whose winding disagrees with their vertices' normals";
    }
}

TEST_F(PrimitiveMeshTest, OlderNamesHoldTheSameShapes)
{
    const std::pair<const char*, const char*> pairs[] = { { "New-Sphere.fbx", "Sphere.fbx" },
        { "New-Capsule.fbx", "Capsule.fbx" }, { "New-Cylinder.fbx", "Cylinder.fbx" }, { "New-Plane.fbx", "Plane.fbx" } };
    for (const auto& [current, older] : pairs)
    {
        SCOPED_TRACE(older);
        Mesh* a = m_File.Load(current);
        Mesh* b = m_File.Load(older);
        ASSERT_TRUE(a != nullptr && b != nullptr);
        std::vector<Vector3f> va, vb;
        Mesh_get_vertices(*a, va);
        Mesh_get_vertices(*b, vb);
        EXPECT_EQ(va, vb);
        std::vector<std::int32_t> ta, tb;
        Mesh_get_triangles(*a, ta);
        Mesh_get_triangles(*b, tb);
        EXPECT_EQ(ta, tb);
    }
    // A name outside the known shapes yields no field object instead of a default shape.
    EXPECT_FALSE(PrimitiveMeshFields("Torus.fbx").is_object());
}

TEST_F(PrimitiveMeshTest, CubeFacesHaveTheirOwnNormalsAndAUnitUVSquare)
{
    Mesh* cube = m_File.Load("Cube.fbx");
    ASSERT_NE(cube, nullptr);
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uv;
    Mesh_get_vertices(*cube, positions);
    Mesh_get_normals(*cube, normals);
    Mesh_get_uv(*cube, uv);
    // Four vertices per face, each on the face's plane with its normal, the corners of 0..1.
    for (int face = 0; face < 6; ++face)
    {
        Vector2f uvSum(0, 0);
        for (int k = 0; k < 4; ++k)
        {
            const std::size_t i = std::size_t(face * 4 + k);
            EXPECT_EQ(normals[i], normals[std::size_t(face * 4)]);
            // The product is the distance of the face's plane from the centre, exactly half the
            // edge length of 1.
            EXPECT_EQ(Dot(positions[i], normals[i]), 0.5f);
            uvSum = uvSum + uv[i];
        }
        // The corners (0, 0), (1, 0), (0, 1) and (1, 1) add up to (2, 2) in whatever order the
        // face lists them.
        EXPECT_EQ(uvSum, Vector2f(2, 2)) << "face " << face;
    }
}
