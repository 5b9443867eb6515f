// The collision data of meshes: what extraction keeps of a mesh (strips unrolled without their
// degenerate triangles, non-triangle meshes refused, positions welded, one triangle cooked twice),
// rays against cooked triangle and convex meshes, loading-thread cooking turned into kit meshes at
// the awake, and meshes edited after their shared cooking.

#include "Tests/Runtime/Physics/PhysicsTestSupport.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include "Runtime/Meshes/CollisionMeshData.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsQueries.h"

using namespace PhysicsTest;

namespace
{
    class CollisionMeshDataTest : public PhysicsFixture
    {
    protected:
        Mesh* MakeMesh(const std::vector<Vector3f>& positions, const std::vector<std::vector<std::int32_t>>& subMeshes,
            const std::vector<int>& topologies)
        {
            Mesh* mesh = meshtest::NewMesh();
            assets.push_back(mesh->GetInstanceID());
            mesh->SetVertices(positions.data(), std::uint32_t(positions.size()));
            mesh->SetSubMeshCount(std::uint32_t(subMeshes.size()));
            for (std::size_t i = 0; i < subMeshes.size(); ++i)
                mesh->SetTriangles(subMeshes[i].data(), std::uint32_t(subMeshes[i].size()), int(i), topologies[i]);
            return mesh;
        }
        // A 10 x 10 floor facing up, two triangles.
        Mesh* Floor()
        {
            return MakeMesh({ { -5, 0, -5 }, { 5, 0, -5 }, { 5, 0, 5 }, { -5, 0, 5 } }, { { 0, 2, 1, 0, 3, 2 } }, { kPrimitiveTriangles });
        }
        // A unit cube's eight corners as a point cloud over one triangle list.
        Mesh* Cube()
        {
            std::vector<Vector3f> corners;
            for (int i = 0; i < 8; ++i)
                corners.emplace_back(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
            return MakeMesh(corners, { { 0, 1, 2, 3, 4, 5, 6, 7, 0 } }, { kPrimitiveTriangles });
        }
    };
}

TEST_F(CollisionMeshDataTest, ExtractionCases)
{
    // Triangles and a strip in one mesh: one triangle list, the strip's degenerate joins dropped.
    Mesh* mixed = MakeMesh({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 0, 1 }, { 2, 0, 0 }, { 3, 0, 0 }, { 2, 0, 1 }, { 3, 0, 1 }, { 4, 0, 0 } },
        { { 0, 2, 1 }, { 3, 5, 4, 6, 6, 7 } }, { kPrimitiveTriangles, kPrimitiveTriangleStrip });
    NxTriangleMesh* cooked = GetSharedCollisionTriangleMesh(*mixed);
    ASSERT_NE(cooked, nullptr);
    EXPECT_EQ(cooked->getNbTriangles(), 3u) << "one listed, two from the strip";

    // Two of four positions equal: three welded vertices, the triangles renumbered through the weld.
    Mesh* welded = MakeMesh({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 0, 1 }, { 1, 0, 0 } }, { { 0, 2, 1, 0, 2, 3 } }, { kPrimitiveTriangles });
    cooked = GetSharedCollisionTriangleMesh(*welded);
    ASSERT_NE(cooked, nullptr);
    EXPECT_EQ(cooked->getNbVertices(), 3u);
    ASSERT_EQ(cooked->getNbTriangles(), 2u);
    EXPECT_EQ(cooked->getTriangles()[2], cooked->getTriangles()[5]) << "vertex 3 is vertex 1";

    // One triangle is cooked twice.
    Mesh* single = MakeMesh({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 0, 1 } }, { { 0, 2, 1 } }, { kPrimitiveTriangles });
    cooked = GetSharedCollisionTriangleMesh(*single);
    ASSERT_NE(cooked, nullptr);
    EXPECT_EQ(cooked->getNbTriangles(), 2u);

    // Quads are refused with their message and give no kit mesh.
    Mesh* quads = MakeMesh({ { 0, 0, 0 }, { 1, 0, 0 }, { 1, 0, 1 }, { 0, 0, 1 } }, { { 0, 1, 2, 3 } }, { kPrimitiveQuads });
    LogCapture log;
    EXPECT_EQ(GetSharedCollisionTriangleMesh(*quads), nullptr);
    EXPECT_EQ(log.CountContaining("Failed to extract collision data: non-triangle mesh."), 1u) << meshtest::Joined(log);
}

TEST_F(CollisionMeshDataTest, RaysHitCookedTriangleAndConvexMeshes)
{
    GameObject* floorObject = Make("Floor", Vector3f(0, 0, 0));
    Add<MeshCollider>(*floorObject)->SetSharedMesh(Floor());
    GameObject* cubeObject = Make("Cube", Vector3f(20, 0, 0));
    MeshCollider* cube = Add<MeshCollider>(*cubeObject);
    cube->SetConvex(true);
    cube->SetSharedMesh(Cube());
    ASSERT_NE(cube->GetShape(), nullptr);
    ASSERT_NE(cube->GetShape()->isConvexMesh(), nullptr);
    RaycastHitRecord hit;
    ASSERT_TRUE(physics->Raycast(Ray(Vector3f(1, 5, 1), Vector3f(0, -1, 0)), 10, hit, -1));
    EXPECT_EQ(hit.collider->GetGameObjectPtr(), floorObject);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
    ASSERT_TRUE(physics->Raycast(Ray(Vector3f(20, 5, 0), Vector3f(0, -1, 0)), 10, hit, -1));
    EXPECT_EQ(hit.collider, cube);
    EXPECT_NEAR(hit.point.y, 1.0f, 0.05f) << "the hull's top face, within the kit's collision margin";
    EXPECT_FALSE(physics->Raycast(Ray(Vector3f(40, 5, 0), Vector3f(0, -1, 0)), 10, hit, -1));
}

TEST_F(CollisionMeshDataTest, LoadingThreadStreamsBecomeKitMeshesAtTheLoadingAwakeOnly)
{
    NxPhysicsSDK& sdk = *PhysicsManager::GetPhysicsSDK();
    Mesh* mesh = Floor();
    const NxU32 before = sdk.getNbTriangleMeshes();
    CollisionMeshDataPrepare(*mesh, 4);
    EXPECT_EQ(sdk.getNbTriangleMeshes(), before) << "the loading thread only cooks streams";

    // An awake that did not follow a loading-thread load leaves the streams pending.
    CollisionMeshDataAwake(*mesh, 0);
    EXPECT_EQ(sdk.getNbTriangleMeshes(), before);
    EXPECT_FALSE(SharedCollisionDataChanged(*mesh));

    CollisionMeshDataAwake(*mesh, 2);
    EXPECT_EQ(sdk.getNbTriangleMeshes(), before + 1);
    NxTriangleMesh* shared = GetSharedCollisionTriangleMesh(*mesh);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(sdk.getNbTriangleMeshes(), before + 1) << "the awake's mesh is the shared one";
    EXPECT_EQ(shared->getNbTriangles(), 2u);

    // A mesh released with streams still pending frees them without making kit meshes.
    Mesh* pending = Floor();
    CollisionMeshDataPrepare(*pending, 4);
    DestroyObjectByInstanceID(pending->GetInstanceID());
    EXPECT_EQ(sdk.getNbTriangleMeshes(), before + 1);
}

TEST_F(CollisionMeshDataTest, AnEditedMeshMakesLaterCollidersCookTheirOwn)
{
    Mesh* floor = Floor();
    MeshCollider* first = Add<MeshCollider>(*Make("First", Vector3f(0, 0, 0)));
    first->SetSharedMesh(floor);
    EXPECT_TRUE(first->UsesSharedKitMesh());
    std::vector<Vector3f> raised = { { -5, 1, -5 }, { 5, 1, -5 }, { 5, 1, 5 }, { -5, 1, 5 } };
    floor->SetVertices(raised.data(), 4);
    EXPECT_TRUE(SharedCollisionDataChanged(*floor));
    MeshCollider* second = Add<MeshCollider>(*Make("Second", Vector3f(30, 0, 0)));
    second->SetSharedMesh(floor);
    EXPECT_FALSE(second->UsesSharedKitMesh());
    RaycastHitRecord hit;
    ASSERT_TRUE(physics->Raycast(Ray(Vector3f(30, 5, 0), Vector3f(0, -1, 0)), 10, hit, -1));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f) << "the second collider has the edited positions";
}

TEST_F(CollisionMeshDataTest, TheRaycasterIsWithdrawnFirstAtShutdownAndInstalledAgainAtStart)
{
    IRaycast* installed = GetPhysXRaycast();
    ASSERT_NE(installed, nullptr) << "installed while physics starts";
    DestroyPhysXRaycast();  // the first step of the physics shutdown
    EXPECT_EQ(GetPhysXRaycast(), nullptr);
    CreatePhysXRaycast();
    EXPECT_NE(GetPhysXRaycast(), nullptr);
}
