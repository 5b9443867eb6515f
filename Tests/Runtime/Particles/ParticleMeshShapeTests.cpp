// The mesh emission shape: placement on vertices, edges and triangles, the vertex-colour tint,
// strips, meshes without triangles, hostile indices, and the mesh's change and delete messages
// reaching a live system.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Particles/LookModules.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/Particles/ParticleTestScene.h"

using namespace particletest;

namespace
{
    const float kFrame = 1.0f / 60.0f;

    // Owns one mesh for a test. The tests declare it after the scene, so the mesh is destroyed
    // first, while the systems that use it are still alive.
    class TestMesh
    {
    public:
        TestMesh()
        {
            m_Mesh = NewObjectWithLabel<Mesh>(kMemDefault);
            // A PPtr finds its object by instance ID, so the mesh needs one before a ShapeModule
            // can be given it.
            AllocateAndRegisterInstanceID(m_Mesh);
        }
        ~TestMesh()
        {
            if (m_Mesh != nullptr)
                DestroySingleObject(m_Mesh);
        }
        // For tests in which the mesh goes early. The pointer is cleared so the destructor does
        // not destroy it twice, and no mesh method may be called through this object afterwards.
        void Destroy()
        {
            DestroySingleObject(m_Mesh);
            m_Mesh = nullptr;
        }
        Mesh* operator->() const { return m_Mesh; }
        Mesh* Get() const { return m_Mesh; }

    private:
        Mesh* m_Mesh;
    };

    // Two separate triangles in the y = 0 plane facing +Y: area 3 (x from 0 to 3) and area 1 (x
    // from 10 to 12), with a colour per vertex.
    void MakeTwoTriangles(Mesh& mesh)
    {
        // Half of 3 × 2 and half of 2 × 1 give the areas; the wide gap between them lets a test
        // tell by x alone which triangle a particle came from.
        const Vector3f vertices[] = { { 0, 0, 0 }, { 0, 0, 2 }, { 3, 0, 0 }, { 10, 0, 0 }, { 10, 0, 1 }, { 12, 0, 0 } };
        const Vector3f normals[] = { { 0, 1, 0 }, { 0, 1, 0 }, { 0, 1, 0 }, { 0, 1, 0 }, { 0, 1, 0 }, { 0, 1, 0 } };
        const ColorRGBA colors[] = { { 255, 0, 0, 255 }, { 0, 255, 0, 255 }, { 0, 0, 255, 255 },
                                     { 255, 255, 0, 255 }, { 0, 255, 255, 255 }, { 128, 128, 128, 128 } };
        mesh.SetVertices(vertices, 6);
        mesh.SetNormals(normals, 6);
        mesh.SetColors32(colors, 6);
        const std::int32_t triangles[] = { 0, 1, 2, 3, 4, 5 };
        ASSERT_TRUE(mesh.SetTriangles(triangles, 6, 0));
    }

    ParticleSystem* MakeMeshSystem(ParticleTestScene& scene, Mesh* mesh, int placement)
    {
        return scene.Make([&](ParticleSystem& p) {
            Quiet(p);
            // Must stay above the 4000 that the area test emits, or the count it asserts would be
            // cut short.
            p.GetInitialModule().SetMaxNumParticles(5000);
            ShapeModule& shape = p.GetShapeModule();
            shape.SetEnabled(true);
            shape.SetType(kShapeMesh);
            shape.SetPlacementMode(placement);
            shape.SetMesh(PPtr<Mesh>(mesh));
            p.GetReadOnlyState().moveWithTransform = false;
        });
    }

    // Cross product of two edges, so twice the area in size; the caller uses only its sign, which
    // tells the side of the line ab that p is on. A point inside a triangle has the same sign for
    // the three edges taken in order.
    float Cross2(const Vector3f& a, const Vector3f& b, const Vector3f& p)
    {
        // Signed area in the XZ plane of (a, b, p).
        return (b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x);
    }

    // Projects p on the line and holds t in 0 to 1, so past an end the distance is to the corner:
    // (4, 0, 0) against (0, 0, 0) to (3, 0, 0) gives 1. The ends must differ, or the division is
    // by zero.
    float DistanceToSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b)
    {
        const Vector3f ab = b - a;
        const float t = std::clamp(Dot(p - a, ab) / Dot(ab, ab), 0.0f, 1.0f);
        return Magnitude(p - (a + ab * t));
    }
}

TEST(ParticleMeshShape, TriangleChoiceFollowsAreaAndPointsLieInside)
{
    ParticleTestScene scene;
    TestMesh mesh;
    MakeTwoTriangles(*mesh.Get());
    ParticleSystem* s = MakeMeshSystem(scene, mesh.Get(), kMeshPlacementTriangle);
    const ShapeModule& shape = s->GetShapeModule();
    ASSERT_EQ(shape.GetResolvedMesh(), mesh.Get());
    ASSERT_EQ(shape.GetTriangleCache().size(), 2u);
    EXPECT_FLOAT_EQ(shape.GetTriangleCache()[0].area, 3.0f) << "largest first";
    EXPECT_FLOAT_EQ(shape.GetTriangleCache()[1].area, 1.0f);
    EXPECT_FLOAT_EQ(shape.GetTotalArea(), 4.0f);

    const int count = 4000;
    s->Emit(count);
    ASSERT_EQ(s->GetParticleCount(), count);
    const ParticleSystemParticles& ps = s->GetParticlesStore();
    int onLarge = 0;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& p = ps.position[std::size_t(i)];
        ASSERT_NEAR(p.y, 0.0f, 1e-5f);
        const bool large = p.x < 5.0f;
        onLarge += large;
        const Vector3f a = large ? Vector3f(0, 0, 0) : Vector3f(10, 0, 0);
        const Vector3f b = large ? Vector3f(0, 0, 2) : Vector3f(10, 0, 1);
        const Vector3f c = large ? Vector3f(3, 0, 0) : Vector3f(12, 0, 0);
        // Same winding sign for all three edges (with a little slack for rounding).
        const float e0 = Cross2(a, b, p), e1 = Cross2(b, c, p), e2 = Cross2(c, a, p);
        ASSERT_TRUE((e0 <= 1e-4f && e1 <= 1e-4f && e2 <= 1e-4f) || (e0 >= -1e-4f && e1 >= -1e-4f && e2 >= -1e-4f))
            << "particle " << i << " outside its triangle";
        // Only the direction matters, so the velocity is normalised; that needs a speed above
        // zero.
        const Vector3f v = ps.velocity[std::size_t(i)];
        ASSERT_LT(Magnitude(v / Magnitude(v) - Vector3f(0, 1, 0)), 1e-4f) << "leaves along the mesh normal";
    }
    // The larger triangle holds 3 of the 4 units of area. With 4000 draws the standard deviation
    // of the share is about 0.007, so 0.03 leaves more than four of them.
    EXPECT_NEAR(double(onLarge) / count, 0.75, 0.03);
}

TEST(ParticleMeshShape, EdgePlacementReachesEveryEdgeAndStaysOnThem)
{
    ParticleTestScene scene;
    TestMesh mesh;
    const Vector3f corners[] = { { 0, 0, 0 }, { 0, 0, 2 }, { 3, 0, 0 } };
    mesh->SetVertices(corners, 3);
    const std::int32_t triangle[] = { 0, 1, 2 };
    ASSERT_TRUE(mesh->SetTriangles(triangle, 3, 0));
    ParticleSystem* s = MakeMeshSystem(scene, mesh.Get(), kMeshPlacementEdge);
    // An average of 200 per edge; the bound of 100 below leaves room for chance and for an uneven
    // split.
    s->Emit(600);
    std::array<int, 3> perEdge{};
    const ParticleSystemParticles& ps = s->GetParticlesStore();
    for (std::size_t i = 0; i < ps.array_size(); ++i)
    {
        const Vector3f& p = ps.position[i];
        // Entry i is the edge opposite corner i. Near a corner two distances are almost equal, and
        // the particle is then counted for just one of the edges.
        const float d[3] = { DistanceToSegment(p, corners[1], corners[2]), DistanceToSegment(p, corners[0], corners[2]),
                             DistanceToSegment(p, corners[0], corners[1]) };
        const int nearest = int(std::min_element(d, d + 3) - d);
        ASSERT_LT(d[nearest], 1e-4f) << "particle " << i << " is off every edge";
        ++perEdge[std::size_t(nearest)];
    }
    for (int edge = 0; edge < 3; ++edge)
        EXPECT_GT(perEdge[std::size_t(edge)], 100) << "edge " << edge;
}

TEST(ParticleMeshShape, VertexPlacementTintsWithTheVertexColour)
{
    ParticleTestScene scene;
    TestMesh mesh;
    MakeTwoTriangles(*mesh.Get());
    ParticleSystem* s = MakeMeshSystem(scene, mesh.Get(), kMeshPlacementVertex);
    const ParticleSystemParticles& before = s->GetParticlesStore();
    s->Emit(200);
    ASSERT_EQ(before.array_size(), 200u);
    const auto& cache = s->GetShapeModule().GetVertexCache();
    ASSERT_EQ(cache.size(), 6u);
    std::array<bool, 6> seen{};
    // The initial module's start colour is opaque white, so the tint is the vertex colour.
    for (std::size_t i = 0; i < before.array_size(); ++i)
    {
        const Vector3f& p = before.position[i];
        std::size_t v = 0;
        // Looks for the vertex at the particle's position; ending at cache.size() means there is
        // none. The bound is tested first so that the cache is not read past its end.
        while (v < cache.size() && Magnitude(cache[v].position - p) > 1e-5f)
            ++v;
        ASSERT_LT(v, cache.size()) << "particle " << i << " is on no vertex";
        seen[v] = true;
        // Vertex 5 has an alpha of 128, so alpha is tinted too and not only the colour channels.
        const ColorRGBA expected = ModulateColor(cache[v].color, ColorRGBA(255, 255, 255, 255));
        const ColorRGBA got = before.color[i];
        EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << "vertex " << v;
    }
    // With 200 draws over six vertices, missing one by chance is practically impossible if the
    // choice is even.
    for (std::size_t v = 0; v < seen.size(); ++v)
        EXPECT_TRUE(seen[v]) << "vertex " << v << " never chosen";
}

TEST(ParticleMeshShape, MeshWithoutColoursOrNormalsLeavesColourAndStopsMotion)
{
    ParticleTestScene scene;
    TestMesh mesh;
    const Vector3f corners[] = { { 0, 0, 0 }, { 0, 0, 1 }, { 1, 0, 0 } };
    mesh->SetVertices(corners, 3);
    const std::int32_t triangle[] = { 0, 1, 2 };
    ASSERT_TRUE(mesh->SetTriangles(triangle, 3, 0));
    ParticleSystem* s = MakeMeshSystem(scene, mesh.Get(), kMeshPlacementTriangle);
    s->Emit(20);
    const ParticleSystemParticles& ps = s->GetParticlesStore();
    for (std::size_t i = 0; i < ps.array_size(); ++i)
    {
        const ColorRGBA white(255, 255, 255, 255);
        EXPECT_EQ(std::memcmp(&ps.color[i], &white, sizeof white), 0);
        EXPECT_EQ(Magnitude(ps.velocity[i]), 0.0f) << "no normals: zero direction";
    }
}

TEST(ParticleMeshShape, StripsAndMeshesWithoutTrianglesOrWithBadIndices)
{
    ParticleTestScene scene;
    {
        // A strip with a repeated index: (0,1,2) (1,2,2) degenerate, (2,2,3) degenerate, (2,3,4).
        TestMesh mesh;
        const Vector3f vertices[] = { { 0, 0, 0 }, { 0, 0, 1 }, { 1, 0, 0 }, { 1, 0, 1 }, { 2, 0, 0 } };
        mesh->SetVertices(vertices, 5);
        const std::int32_t strip[] = { 0, 1, 2, 2, 3, 4 };
        ASSERT_TRUE(mesh->SetTriangles(strip, 6, 0, kPrimitiveTriangleStrip));
        // The mesh goes at the end of this block while the scene keeps the system, so the system
        // has to outlive the mesh it was given.
        ParticleSystem* s = MakeMeshSystem(scene, mesh.Get(), kMeshPlacementTriangle);
        const auto& triangles = s->GetShapeModule().GetTriangleCache();
        ASSERT_FALSE(triangles.empty());
        for (const MeshTriangleSample& t : triangles)
            EXPECT_GT(t.area, 0.0f) << "degenerate strip triangles are not emitted from";
    }
    {
        // Vertices but no triangles: nothing comes from the mesh, whatever the placement.
        TestMesh mesh;
        // Away from the origin, so a particle at the origin cannot have come from this vertex.
        const Vector3f vertex[] = { { 5, 5, 5 } };
        mesh->SetVertices(vertex, 1);
        ParticleSystem* s = MakeMeshSystem(scene, mesh.Get(), kMeshPlacementVertex);
        s->Emit(10);
        const ParticleSystemParticles& ps = s->GetParticlesStore();
        for (std::size_t i = 0; i < ps.array_size(); ++i)
            EXPECT_EQ(Magnitude(ps.position[i]), 0.0f) << "stays where the initial module put it";
    }
    {
        // A line mesh is no surface.
        TestMesh mesh;
        const Vector3f vertices[] = { { 0, 0, 0 }, { 1, 0, 0 } };
        mesh->SetVertices(vertices, 2);
        const std::int32_t line[] = { 0, 1 };
        ASSERT_TRUE(mesh->SetTriangles(line, 2, 0, kPrimitiveLines));
        ParticleSystem* s = MakeMeshSystem(scene, mesh.Get(), kMeshPlacementTriangle);
        // The mesh does not even resolve when its submesh holds lines, and the cache has nothing
        // to emit from.
        EXPECT_EQ(s->GetShapeModule().GetResolvedMesh(), nullptr);
        EXPECT_TRUE(s->GetShapeModule().GetTriangleCache().empty());
    }
    {
        // Stored indices past the vertex count (as a hostile file may hold) drop their triangle.
        TestMesh mesh;
        MakeTwoTriangles(*mesh.Get());
        // SetTriangles is bypassed here: the 16-bit indices are changed directly in the buffer,
        // which sends no change message, so the system has to be made afterwards to see them.
        std::uint16_t* indices = reinterpret_cast<std::uint16_t*>(mesh->GetIndexBuffer().data() + mesh->GetSubMeshes()[0].firstByte);
        // The second triangle becomes 3, 4000, 5 in a mesh of six vertices; the first stays whole,
        // which leaves an area of 3.
        indices[4] = 4000;
        // Started before the system is made, since the message is logged while the triangles are
        // collected.
        LogCapture log;
        ParticleSystem* s = MakeMeshSystem(scene, mesh.Get(), kMeshPlacementTriangle);
        ASSERT_EQ(s->GetShapeModule().GetTriangleCache().size(), 1u);
        EXPECT_FLOAT_EQ(s->GetShapeModule().GetTotalArea(), 3.0f);
        EXPECT_EQ(log.CountContaining("vertices the mesh does not have"), 1u);
        s->Emit(100);
        for (std::size_t i = 0; i < s->GetParticlesStore().array_size(); ++i)
            ASSERT_LT(s->GetParticlesStore().position[i].x, 5.0f);
    }
}

TEST(ParticleMeshShape, FollowsTheMeshChangingAndBeingDestroyedUnderALiveSystem)
{
    ParticleTestScene scene;
    TestMesh mesh;
    MakeTwoTriangles(*mesh.Get());
    ParticleSystem* s = MakeMeshSystem(scene, mesh.Get(), kMeshPlacementVertex);
    ShapeModule& shape = s->GetShapeModule();
    ASSERT_TRUE(shape.IsBoundToMesh());

    // A change to the mesh rebuilds the caches in place.
    const Vector3f moved[] = { { 0, 7, 0 }, { 0, 7, 2 }, { 3, 7, 0 }, { 10, 7, 0 }, { 10, 7, 1 }, { 12, 7, 0 } };
    // Setting the vertices is enough; the shape is told through the mesh and nothing here asks it
    // to refresh.
    mesh->SetVertices(moved, 6);
    ASSERT_EQ(shape.GetVertexCache().size(), 6u);
    EXPECT_EQ(shape.GetVertexCache()[0].position.y, 7.0f);
    s->Emit(10);
    for (std::size_t i = 0; i < s->GetParticlesStore().array_size(); ++i)
        EXPECT_EQ(s->GetParticlesStore().position[i].y, 7.0f);

    // The mesh goes while the system keeps running: no pointer is kept, and particles start as the
    // initial module made them (at the emitter, along +Z).
    mesh.Destroy();
    EXPECT_EQ(shape.GetResolvedMesh(), nullptr);
    EXPECT_FALSE(shape.IsBoundToMesh());
    // Drops the ten particles from the old mesh, so the loop below sees only ones emitted without
    // it.
    s->GetParticlesStore().array_resize(0);
    s->Emit(10);
    scene.Frame(kFrame);
    const ParticleSystemParticles& ps = s->GetParticlesStore();
    ASSERT_EQ(ps.array_size(), 10u);
    for (std::size_t i = 0; i < ps.array_size(); ++i)
    {
        const Vector3f v = ps.velocity[i];
        ASSERT_GT(Magnitude(v), 0.0f);
        EXPECT_LT(Magnitude(v / Magnitude(v) - Vector3f(0, 0, 1)), 1e-4f);
        // z is left out because the particles may already have moved along it during the frame.
        EXPECT_LT(std::fabs(ps.position[i].x) + std::fabs(ps.position[i].y), 1e-4f);
    }
    EXPECT_EQ(shape.GetVertexCache().size(), 6u) << "the caches stay until the module is bound again";
}

TEST(ParticleMeshShape, ADestroyedSystemLeavesTheMeshsOtherUsersInformed)
{
    ParticleTestScene scene;
    TestMesh mesh;
    MakeTwoTriangles(*mesh.Get());
    ParticleSystem* survivor = MakeMeshSystem(scene, mesh.Get(), kMeshPlacementVertex);
    ParticleSystem* gone = MakeMeshSystem(scene, mesh.Get(), kMeshPlacementVertex);
    ASSERT_TRUE(gone->GetShapeModule().IsBoundToMesh());
    GameObject* goneObject = &gone->GetGameObject();
    // The scene must let go of the object first, or it would destroy it again at the end of the
    // test.
    scene.Forget(goneObject);
    // Jobs may still be working on the system's particles, so they are finished before it is
    // destroyed.
    ParticleSystem::SyncJobs();
    DestroyObjectWithChecks(goneObject, true);
    // The destroyed system unlinked itself; the mesh still tells the survivor.
    const Vector3f vertices[] = { { 1, 4, 0 }, { 0, 0, 2 }, { 3, 0, 0 }, { 10, 0, 0 }, { 10, 0, 1 }, { 12, 0, 0 } };
    // A link left behind by the destroyed system would be followed when this message goes out, and
    // a lost link to the survivor would leave its y at 0 instead of 4.
    mesh->SetVertices(vertices, 6);
    ASSERT_TRUE(survivor->GetShapeModule().IsBoundToMesh());
    EXPECT_EQ(survivor->GetShapeModule().GetVertexCache()[0].position.y, 4.0f);
}
