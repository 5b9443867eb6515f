// The quad writers and the mesh path, read from the chunks the draw hands to the device: corner
// positions of each quad mode, the sheet's texture coordinates, normals, mesh copies with their
// colours, the mesh choice and the mesh chunks' size.

#include "Tests/Runtime/ParticleDrawing/ParticleDrawingTestSupport.h"

#include <cmath>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Particles/ParticleRenderData.h"
#include "Runtime/Particles/Rendering/ParticleMeshGeometry.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"
#include "Tests/Common/NearMatchers.h"

using namespace particledraw;

namespace
{
const float kPi = 3.14159265f;

class ParticleGeometryTest : public ParticleDrawTest
{
protected:
    // The single quad chunk of one frame.
    std::vector<ParticleVertex> DrawOnce()
    {
        RenderFrame();
        EXPECT_EQ(Chunks().size(), 1u);
        return Chunks().empty() ? std::vector<ParticleVertex>() : Vertices(Chunks()[0]);
    }
    Mesh& MakeMesh(const std::vector<meshtest::Vertex>& vertices, const std::vector<std::uint16_t>& indices)
    {
        Mesh* mesh = meshtest::NewMesh();
        meshtest::SetGeometry(*mesh, vertices, { indices });
        m_Meshes.push_back(mesh);
        return *mesh;
    }
    void TearDown() override
    {
        ParticleDrawTest::TearDown();
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
    }
    std::vector<Mesh*> m_Meshes;
};

TEST_F(ParticleGeometryTest, BillboardCornersTurnClockwiseWithTheRotation)
{
    MakeCamera();
    ParticleRecord p = Particle(Vector3f(1, 2, 0), 2.0f);
    p.rotation = kPi / 2;
    MakeSystem({ p });
    const std::vector<ParticleVertex> v = DrawOnce();
    ASSERT_EQ(v.size(), 4u);
    // Camera space: the particle sits at (1, 2, -10); h = 1; vertex 0 moves to the top right.
    ExpectVector3Near(v[0].position, Vector3f(2, 3, -10), 1e-4f, "vertex 0");
    ExpectVector3Near(v[1].position, Vector3f(2, 1, -10), 1e-4f, "vertex 1");
    ExpectVector3Near(v[2].position, Vector3f(0, 1, -10), 1e-4f, "vertex 2");
    ExpectVector3Near(v[3].position, Vector3f(0, 3, -10), 1e-4f, "vertex 3");
    EXPECT_FLOAT_EQ(v[0].uv[0], 0.0f);
    EXPECT_FLOAT_EQ(v[0].uv[1], 1.0f);
    EXPECT_FLOAT_EQ(v[2].uv[0], 1.0f);
    EXPECT_FLOAT_EQ(v[2].uv[1], 0.0f);
}

TEST_F(ParticleGeometryTest, StretchedQuadsTrailBehindTheMotion)
{
    struct Case
    {
        const char* name;
        Vector3f velocity;
        float velocityScale;
        float lengthScale;
        Vector3f tail;   // camera-space centre of vertices 1 and 2
        Vector3f width;  // half-width direction times h
    };
    const Case cases[] = {
        // Moving along +x at 3: velocity scale 0, length scale 2 -> twice the size behind the head.
        { "length scale 2", Vector3f(3, 0, 0), 0.0f, 2.0f, Vector3f(-2, 0, -10), Vector3f(0, 0.5f, 0) },
        { "speed does not matter", Vector3f(30, 0, 0), 0.0f, 2.0f, Vector3f(-2, 0, -10), Vector3f(0, 0.5f, 0) },
        { "velocity scale", Vector3f(0, 2, 0), 0.5f, 0.0f, Vector3f(0, -1, -10), Vector3f(-0.5f, 0, 0) },
        // At rest: a zero-length quad of width s along camera x.
        { "at rest", Vector3f(0, 0, 0), 1.0f, 2.0f, Vector3f(0, 0, -10), Vector3f(0.5f, 0, 0) },
    };
    MakeCamera();
    for (const Case& c : cases)
    {
        ParticleRecord p = Particle(Vector3f(0, 0, 0), 1.0f);
        p.velocity = c.velocity;
        ParticleSystem& system = MakeSystem({ p }, kRenderStretched);
        RendererOf(system).SetVelocityScale(c.velocityScale);
        RendererOf(system).SetLengthScale(c.lengthScale);
        const std::vector<ParticleVertex> v = DrawOnce();
        ASSERT_EQ(v.size(), 4u) << c.name;
        const Vector3f head = (v[0].position + v[3].position) * 0.5f;
        const Vector3f tail = (v[1].position + v[2].position) * 0.5f;
        ExpectVector3Near(head, Vector3f(0, 0, -10), 1e-4f, c.name);
        ExpectVector3Near(tail, c.tail, 1e-4f, c.name);
        const Vector3f halfWidth = (v[0].position - v[3].position) * 0.5f;
        EXPECT_NEAR(std::fabs(halfWidth.x), std::fabs(c.width.x), 1e-4f) << c.name;
        EXPECT_NEAR(std::fabs(halfWidth.y), std::fabs(c.width.y), 1e-4f) << c.name;
        // The head takes u0, the tail u1.
        EXPECT_FLOAT_EQ(v[0].uv[0], 0.0f) << c.name;
        EXPECT_FLOAT_EQ(v[1].uv[0], 1.0f) << c.name;
        DestroySystem(system);
    }
}

TEST_F(ParticleGeometryTest, HorizontalAndVerticalQuadsSeenFromAboveAreSquaresOnTheWorldDiagonals)
{
    // A camera straight above looking down: world X and Z span the view.
    Camera& camera = MakeCamera(0.0f, Vector3f(0, 10, 0));
    Transform& transform = *camera.GetGameObject().QueryComponent<Transform>();
    transform.SetRotation(Quaternionf(std::sin(kPi / 4), 0, 0, std::cos(kPi / 4)));
    const float size = 2.0f;
    MakeSystem({ Particle(Vector3f(0, 0, 0), size) }, kRenderHorizontal);
    const std::vector<ParticleVertex> v = DrawOnce();
    ASSERT_EQ(v.size(), 4u);
    Matrix4x4f cameraToWorld;
    camera.GetCameraToWorldMatrix(cameraToWorld);
    for (int k = 0; k < 4; ++k)
    {
        const Vector3f world = cameraToWorld.MultiplyPoint3(v[k].position);
        // Corners at distance h from the centre on a diagonal of X and Z, in the ground plane.
        EXPECT_NEAR(world.y, 0.0f, 1e-4f) << k;
        EXPECT_NEAR(std::fabs(world.x), std::fabs(world.z), 1e-4f) << k;
        EXPECT_NEAR(Magnitude(world), size * 0.5f, 1e-4f) << k;
    }
    // Side s x 0.70710677.
    EXPECT_NEAR(Magnitude(v[1].position - v[0].position), size * 0.70710677f, 1e-4f);
}

TEST_F(ParticleGeometryTest, AVerticalQuadStandsUpright)
{
    MakeCamera();
    MakeSystem({ Particle(Vector3f(0, 0, 0), 2.0f) }, kRenderVertical);
    const std::vector<ParticleVertex> v = DrawOnce();
    ASSERT_EQ(v.size(), 4u);
    // A level camera along +z: axis A is camera x, axis B camera y; the quad faces the camera.
    for (const ParticleVertex& vertex : v)
        EXPECT_NEAR(vertex.position.z, -10.0f, 1e-4f);
    EXPECT_NEAR(v[0].position.x, -v[2].position.x, 1e-4f);
    EXPECT_NEAR(Magnitude(v[0].position - Vector3f(0, 0, -10)), 1.0f, 1e-4f);
}

TEST_F(ParticleGeometryTest, ASheetOfFourByTwoGivesTheFrameTheAgeSelects)
{
    MakeCamera();
    ParticleSystem& system = MakeSystem({ Particle(Vector3f(0, 0, 0), 1.0f) });
    UVModule& sheet = system.GetUVModule();
    sheet.SetEnabled(true);
    sheet.SetTiles(4, 2);
    // frames = 0.4 at any age.
    sheet.GetFrameOverTime().SetScalar(0.4f);
    const std::vector<ParticleVertex> v = DrawOnce();
    ASSERT_EQ(v.size(), 4u);
    // f = 3.2: frame 3 (row 0, column 3), next frame 4 (row 1, column 0), blend 0.2.
    EXPECT_FLOAT_EQ(v[0].uv[0], 0.75f);
    EXPECT_FLOAT_EQ(v[0].uv[1], 1.0f);
    EXPECT_FLOAT_EQ(v[2].uv[0], 1.0f);
    EXPECT_FLOAT_EQ(v[2].uv[1], 0.5f);
    EXPECT_FLOAT_EQ(v[0].tangent[0], 0.0f);
    EXPECT_FLOAT_EQ(v[0].tangent[1], 0.5f);
    EXPECT_FLOAT_EQ(v[2].tangent[0], 0.25f);
    EXPECT_FLOAT_EQ(v[2].tangent[1], 0.0f);
    EXPECT_NEAR(v[0].tangent[2], 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(v[0].tangent[3], 0.0f);
}

TEST_F(ParticleGeometryTest, NormalsFaceTheCameraOrBendToTheCorners)
{
    MakeCamera();
    ParticleSystem& system = MakeSystem({ Particle(Vector3f(0, 0, 0), 1.0f) });
    RenderFrame();
    std::vector<ParticleVertex> v = Vertices(Chunks()[0]);
    // The camera's backward axis in world space: -z for a camera looking along +z.
    for (const ParticleVertex& vertex : v)
        ExpectVector3Near(vertex.normal, Vector3f(0, 0, -1), 1e-4f, "direction 1");

    RendererOf(system).SetNormalDirection(0.0f);
    v = DrawOnce();
    ASSERT_EQ(v.size(), 4u);
    // Fully bent: outward from the centre along the corner, unit length for a billboard.
    ExpectVector3Near(v[0].normal, Vector3f(-0.70710677f, 0.70710677f, 0), 1e-4f, "top-left");
    ExpectVector3Near(v[2].normal, Vector3f(0.70710677f, -0.70710677f, 0), 1e-4f, "bottom-right");
}

TEST_F(ParticleGeometryTest, MeshParticlesAreTurnedAboutTheirAxisAndTintedByTheParticle)
{
    MakeCamera();
    // A small upright quad with an orange vertex colour.
    std::vector<meshtest::Vertex> quad = { { { 1, 0, 0 }, { 255, 128, 0, 255 }, { 0, 0 } }, { { 1, 1, 0 }, { 255, 128, 0, 255 }, { 1, 0 } },
        { { 0, 1, 0 }, { 255, 128, 0, 255 }, { 1, 1 } } };
    Mesh& mesh = MakeMesh(quad, { 0, 1, 2 });
    ParticleRecord p = Particle(Vector3f(0, 0, 0), 2.0f, ColorRGBA(100, 100, 100, 255));
    p.rotation = kPi / 2;  // about the zero axis, so (0, 1, 0)
    ParticleSystem& system = MakeSystem({ p }, kRenderMesh);
    RendererOf(system).SetMesh(0, PPtr<Mesh>(&mesh));
    RendererOf(system).UpdateCachedMeshes();
    RenderFrame();
    ASSERT_EQ(Chunks().size(), 1u);
    const RecordedChunk& chunk = Chunks()[0];
    EXPECT_EQ(chunk.mode, kDrawIndexedTriangles);
    EXPECT_EQ(chunk.channelMask, 0x0Du);
    ASSERT_EQ(chunk.vertices, 3u);
    ASSERT_EQ(chunk.indices, 3u);
    const std::size_t stride = GetDynamicVertexStride(chunk.channelMask);
    ASSERT_EQ(stride, 24u);
    Vector3f first;
    std::memcpy(&first, chunk.vertexBytes.data(), sizeof(first));
    // (1, 0, 0) turned a quarter about +y lands on -z, scaled by the size 2.
    ExpectVector3Near(first, Vector3f(0, 0, -2), 1e-4f, "vertex 0");
    ColorRGBA color;
    std::memcpy(&color, chunk.vertexBytes.data() + 12, sizeof(color));
    EXPECT_EQ(color.r, 100);
    EXPECT_EQ(color.g, 50);
    EXPECT_EQ(color.b, 0);
    EXPECT_EQ(color.a, 255);
}

TEST_F(ParticleGeometryTest, AThousandVertexMeshPutsSixtyFiveParticlesInAChunk)
{
    MakeCamera();
    std::vector<meshtest::Vertex> vertices(1000, meshtest::Vertex{ { 0, 0, 0 }, { 255, 255, 255, 255 }, { 0, 0 } });
    std::vector<std::uint16_t> indices(300);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = std::uint16_t(i);
    Mesh& mesh = MakeMesh(vertices, indices);
    ParticleSystem& system = MakeSystem(std::vector<ParticleRecord>(70, Particle(Vector3f(0, 0, 0), 0.1f)), kRenderMesh);
    RendererOf(system).SetMesh(0, PPtr<Mesh>(&mesh));
    RendererOf(system).UpdateCachedMeshes();
    RenderFrame();
    ASSERT_EQ(Chunks().size(), 2u);
    EXPECT_EQ(Chunks()[0].vertices, 65000u);
    EXPECT_EQ(Chunks()[0].indices, 65u * 300);
    EXPECT_EQ(Chunks()[1].vertices, 5000u);
    // The second particle's indices are offset by the first's vertices.
    EXPECT_EQ(Chunks()[0].indexBytes[300], 1000);
}

TEST_F(ParticleGeometryTest, ABatchedMeshEntryTakesNoQuadsOfTheSharedChunk)
{
    MakeCamera();
    std::vector<meshtest::Vertex> tri = { { { 0, 0, 0 }, { 255, 255, 255, 255 }, { 0, 0 } }, { { 1, 0, 0 }, { 255, 255, 255, 255 }, { 0, 0 } },
        { { 0, 1, 0 }, { 255, 255, 255, 255 }, { 0, 0 } } };
    Mesh& mesh = MakeMesh(tri, { 0, 1, 2 });
    MakeSystem(std::vector<ParticleRecord>(100, Particle(Vector3f(0, 0, 0), 0.1f)));
    ParticleSystem& meshes = MakeSystem(std::vector<ParticleRecord>(50, Particle(Vector3f(0, 0, 0), 0.1f)), kRenderMesh);
    RendererOf(meshes).SetMesh(0, PPtr<Mesh>(&mesh));
    RendererOf(meshes).UpdateCachedMeshes();
    MakeSystem(std::vector<ParticleRecord>(200, Particle(Vector3f(0, 0, 0), 0.1f)));
    RenderFrame();
    std::uint32_t quadVertices = 0, meshVertices = 0;
    for (const RecordedChunk& chunk : Chunks())
        (chunk.mode == kDrawQuads ? quadVertices : meshVertices) += chunk.vertices;
    EXPECT_EQ(quadVertices, 300u * 4);
    EXPECT_EQ(meshVertices, 50u * 3);
}

TEST(ParticleMeshChoice, SeedsSpreadOverTheMeshesAndColoursMultiplyPerByte)
{
    // Two meshes: seeds land on both halves.
    int seen[2] = { 0, 0 };
    for (std::uint32_t seed = 0; seed < 200; ++seed)
        ++seen[ChooseParticleMesh(seed, 2)];
    EXPECT_GT(seen[0], 50);
    EXPECT_GT(seen[1], 50);
    EXPECT_EQ(ChooseParticleMesh(12345, 1), 0);
    EXPECT_EQ(MultiplyParticleMeshColor(ColorRGBA(100, 100, 100, 255).GetUInt32(), ColorRGBA(255, 128, 0, 255).GetUInt32()),
        ColorRGBA(100, 50, 0, 255).GetUInt32());
}
} // namespace
