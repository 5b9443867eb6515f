// Mesh colliders: shared and own cooked meshes, mirroring, deletion of the mesh, the enabled
// state, convex switches, texture coordinates of hits, hostile geometry, and the memory stream.

#include "Tests/Runtime/Physics/PhysicsTestSupport.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <cmath>
#include <limits>

#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsQueries.h"

using namespace PhysicsTest;

namespace
{
    // The helpers build a mesh, hang it on a collider and reach through the collider's shape to
    // the kit mesh, so that tests can compare kit meshes by pointer, reference count and winding.
    class MeshColliderTest : public PhysicsFixture
    {
    protected:
        // A 10 x 10 floor in the XZ plane facing up, UV 0..1 over it.
        Mesh* Floor()
        {
            Mesh* mesh = meshtest::NewMesh();
            // The ID goes on the fixture's list of assets. A test that deletes the mesh itself has
            // to take the ID off again, as the reparenting test does.
            assets.push_back(mesh->GetInstanceID());
            // Texture coordinates follow the position: u is (x + 5) / 10 and v is (z + 5) / 10.
            // The corner (5, 0, -5) therefore has (1, 0).
            std::vector<meshtest::Vertex> v = {{{-5, 0, -5}, {255, 255, 255, 255}, {0, 0}},
                {{5, 0, -5}, {255, 255, 255, 255}, {1, 0}}, {{5, 0, 5}, {255, 255, 255, 255}, {1, 1}},
                {{-5, 0, 5}, {255, 255, 255, 255}, {0, 1}}};
            // The winding makes the floor face up: for 0, 2, 1 the edges are (10, 0, 10) and (10,
            // 0, 0), and their cross product has y = 10 * 10 = 100.
            meshtest::SetGeometry(*mesh, v, {{0, 2, 1, 0, 3, 2}});
            return mesh;
        }
        // Vertices and indices pass through without a check here, which lets the hostile cases
        // hand over an index past the end or empty lists.
        Mesh* Geometry(const std::vector<meshtest::Vertex>& vertices, const std::vector<std::uint16_t>& indices)
        {
            Mesh* mesh = meshtest::NewMesh();
            assets.push_back(mesh->GetInstanceID());
            meshtest::SetGeometry(*mesh, vertices, {indices});
            return mesh;
        }
        // The mesh is assigned last, when the object already has its position. A null mesh is
        // allowed and leaves the collider without a shape.
        MeshCollider* Collider(const char* name, Mesh* mesh, const Vector3f& position = Vector3f(0, 0, 0))
        {
            GameObject* gameObject = Make(name, position);
            MeshCollider* collider = Add<MeshCollider>(*gameObject);
            collider->SetSharedMesh(mesh);
            return collider;
        }
        // Gives null both for a collider without a shape and for one whose shape is not a triangle
        // mesh, such as a convex one.
        static NxTriangleMesh* KitMesh(MeshCollider* collider)
        {
            NxShape* shape = collider->GetShape();
            return shape != nullptr && shape->isTriangleMesh() ? &shape->isTriangleMesh()->getTriangleMesh() : nullptr;
        }
        // The sign tells which way the first triangle faces in the mesh's own space: above 0 is
        // up, below 0 is down, and 0 is an upright or degenerate triangle.
        static float FirstTriangleNormalY(const NxTriangleMesh& mesh)
        {
            const NxU32* t = mesh.getTriangles();
            const NxVec3* v = mesh.getVertices();
            return (v[t[1]] - v[t[0]]).cross(v[t[2]] - v[t[0]]).y;
        }
    };

    TEST_F(MeshColliderTest, UnscaledCollidersShareOneCookedMeshAndScaledOnesCookTheirOwn)
    {
        NxPhysicsSDK& sdk = *PhysicsManager::GetPhysicsSDK();
        // The count covers the meshes of the whole SDK, so the test compares differences from this
        // starting value and not absolute numbers.
        const NxU32 before = sdk.getNbTriangleMeshes();
        Mesh* floor = Floor();
        MeshCollider* a = Collider("A", floor);
        MeshCollider* b = Collider("B", floor, Vector3f(20, 0, 0));
        ASSERT_NE(nullptr, KitMesh(a));
        EXPECT_EQ(KitMesh(a), KitMesh(b));
        EXPECT_TRUE(a->UsesSharedKitMesh());
        // One reference for each of the two shapes, while the SDK's mesh count rises by just one.
        EXPECT_EQ(2u, KitMesh(a)->getReferenceCount());
        EXPECT_EQ(before + 1, sdk.getNbTriangleMeshes());
        EXPECT_GT(FirstTriangleNormalY(*KitMesh(a)), 0.0f);

        // Mirrored: its own mesh, triangles flipped so that they still face up.
        GameObject* mirroredObject = Make("Mirrored", Vector3f(-20, 0, 0));
        // Negating z alone would turn the first triangle's normal from y = 100 to y = -100, so the
        // cooking has to swap the winding to keep the floor facing up. The scale is set before the
        // collider exists, so the first cooking already sees it.
        TransformOf(mirroredObject).SetLocalScale(Vector3f(1, 1, -1));
        MeshCollider* mirrored = Add<MeshCollider>(*mirroredObject);
        mirrored->SetSharedMesh(floor);
        ASSERT_NE(nullptr, KitMesh(mirrored));
        EXPECT_FALSE(mirrored->UsesSharedKitMesh());
        EXPECT_NE(KitMesh(a), KitMesh(mirrored));
        EXPECT_GT(FirstTriangleNormalY(*KitMesh(mirrored)), 0.0f);
        EXPECT_EQ(before + 2, sdk.getNbTriangleMeshes());

        // A scaled one is found where its scaled triangles are; its mesh goes with it.
        TransformOf(mirroredObject).SetLocalScale(Vector3f(3, 1, 1));
        RaycastHitRecord hit;
        // The ray comes down 12 units from the collider's centre at x = -20. The unscaled floor
        // ends 5 units out and the scaled one 15 units out, so a hit proves that the new scale was
        // cooked. Floor A starts at x = -5 and can't be what the ray at x = -8 finds.
        EXPECT_TRUE(physics->Raycast(Ray(Vector3f(-20 + 12, 5, 0), Vector3f(0, -1, 0)), 10, hit, -1));
        EXPECT_EQ(mirrored, hit.collider);
        // Still two more than at the start: the mesh cooked for the new scale replaced the
        // mirrored one and did not add to it.
        EXPECT_EQ(before + 2, sdk.getNbTriangleMeshes());
        DestroyObjectWithChecks(mirroredObject, true);
        EXPECT_EQ(before + 1, sdk.getNbTriangleMeshes());

        // Destroying one sharer leaves the other's shape and the shared mesh.
        DestroyObjectWithChecks(a->GetGameObjectPtr(), true);
        ASSERT_NE(nullptr, KitMesh(b));
        EXPECT_EQ(1u, KitMesh(b)->getReferenceCount());
        EXPECT_TRUE(physics->Raycast(Ray(Vector3f(20, 5, 0), Vector3f(0, -1, 0)), 10, hit, -1));
    }

    // The collider cooks its mesh with the transform's scale in the transform's own axes: a child
    // scaled (3, 1, 1) under a parent turned 90 degrees about y has the scale matrix diag(3, 1, 1),
    // and its floor stretches along the world's z (the child's x), not along the world's x.
    TEST_F(MeshColliderTest, AScaledChildOfARotatedParentCooksItsScaleInItsOwnAxes)
    {
        GameObject* parent = Make("Turned parent");
        // A quarter turn about y carries the child's x axis onto the world's z axis. Its sign
        // doesn't matter here, since the floor is symmetric about its centre.
        TransformOf(parent).SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f * float(M_PI)));
        GameObject* child = Make("Stretched child", Vector3f(0, 0, 0), parent);
        // With no rotation of its own the child has exactly the parent's world rotation, so the
        // scale matrix below has no off-diagonal terms.
        TransformOf(child).SetLocalRotation(Quaternionf::identity());
        TransformOf(child).SetLocalScale(Vector3f(3, 1, 1));

        Matrix4x4f scale;
        const int type = TransformOf(child).GetWorldScaleMatrix(scale);
        EXPECT_EQ(Transform::kNonUniformScale, type);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
            {
                // The expected matrix is diag(3, 1, 1, 1): 3 in the first diagonal cell, 1 in the
                // others and 0 elsewhere.
                const float expected = row != column ? 0.0f : row == 0 ? 3.0f : 1.0f;
                EXPECT_NEAR(expected, scale.Get(row, column), 1e-5f) << row << "," << column;
            }

        MeshCollider* collider = Add<MeshCollider>(*child);
        collider->SetSharedMesh(Floor());
        EXPECT_FALSE(collider->UsesSharedKitMesh());
        RaycastHitRecord hit;
        // The three rays tell the two readings of the scale apart. Stretched along the child's x,
        // the floor reaches 15 along the world's z and 5 along its x, so (0, 12) hits, (12, 0)
        // misses and (4, 0) hits. A scale applied in world axes would swap the first two results.
        EXPECT_TRUE(physics->Raycast(Ray(Vector3f(0, 5, 12), Vector3f(0, -1, 0)), 10, hit, -1)) << "inside 15 along z";
        EXPECT_EQ(collider, hit.collider);
        EXPECT_NEAR(5.0f, hit.distance, 1e-4f);
        EXPECT_FALSE(physics->Raycast(Ray(Vector3f(12, 5, 0), Vector3f(0, -1, 0)), 10, hit, -1)) << "outside 5 along x";
        EXPECT_TRUE(physics->Raycast(Ray(Vector3f(4, 5, 0), Vector3f(0, -1, 0)), 10, hit, -1));
    }

    TEST_F(MeshColliderTest, ReparentingReusesTheCookedMeshAndDeletingTheMeshLeavesNoShape)
    {
        NxPhysicsSDK& sdk = *PhysicsManager::GetPhysicsSDK();
        Mesh* floor = Floor();
        GameObject* parent = Make("Parent", Vector3f(0, 3, 0));
        MeshCollider* collider = Collider("Floor", floor);
        NxTriangleMesh* cooked = KitMesh(collider);
        const NxU32 meshes = sdk.getNbTriangleMeshes();
        // The parent is only moved, not scaled, so the collider's world scale is unchanged and the
        // cooked mesh still fits. The same pointer and the same count show that nothing was cooked
        // again.
        TransformOf(collider->GetGameObjectPtr()).SetParent(&TransformOf(parent), Transform::kWorldPositionStays);
        EXPECT_EQ(cooked, KitMesh(collider));
        EXPECT_EQ(meshes, sdk.getNbTriangleMeshes());

        // The ID is read first because the mesh pointer can't be used once the object is
        // destroyed.
        const SInt32 meshID = floor->GetInstanceID();
        DestroyObjectByInstanceID(meshID);
        // Taken off the list so that the fixture doesn't handle a mesh that is already gone.
        assets.erase(std::find(assets.begin(), assets.end(), meshID));
        EXPECT_EQ(nullptr, collider->GetShape());
        EXPECT_EQ(meshes - 1, sdk.getNbTriangleMeshes()) << "the shared mesh went with its mesh";
        // A step with the shapeless collider in the scene has to run through before a new mesh
        // gives it a shape again.
        Steps(1);
        collider->SetSharedMesh(Floor());
        EXPECT_NE(nullptr, collider->GetShape());
    }

    TEST_F(MeshColliderTest, TheEnabledStateHoldsExceptWhenAMeshIsAssigned)
    {
        MeshCollider* collider = Collider("Floor", nullptr);
        EXPECT_EQ(nullptr, collider->GetShape());
        collider->SetEnabled(false);
        collider->SetSharedMesh(Floor());
        EXPECT_NE(nullptr, collider->GetShape()) << "assigning a mesh builds a shape, enabled or not";
        // The collider is already disabled at this point, so it is enabled first to make the
        // following disable a real change of state, which is what removes the shape.
        collider->SetEnabled(true);
        collider->SetEnabled(false);
        EXPECT_EQ(nullptr, collider->GetShape());
        TransformOf(collider->GetGameObjectPtr()).SetPosition(Vector3f(1, 2, 3));
        EXPECT_EQ(nullptr, collider->GetShape()) << "a disabled collider gets no shape from moving";
        // Changing the kind without a shape only stores it.
        collider->SetConvex(true);
        EXPECT_EQ(nullptr, collider->GetShape());
        EXPECT_TRUE(collider->GetConvex());
    }

    TEST_F(MeshColliderTest, ConvexAndSmoothSphereSwitchesRebuildAndBodiesTakeOnlyConvexMeshes)
    {
        MeshCollider* collider = Collider("Floor", Floor());
        ASSERT_NE(nullptr, collider->GetShape());
        collider->SetSmoothSphereCollisions(true);
        // Compared for equality, so the smooth sphere flag has to be the sole flag on the shape
        // after the switch.
        EXPECT_EQ((NxU32)NX_MESH_SMOOTH_SPHERE_COLLISIONS, collider->GetShape()->isTriangleMesh()->getMeshFlags());

        // A flat mesh has no convex hull: cooking refuses it and the collider has no shape.
        {
            // The four corners of the floor all have y = 0, so a hull around them would have no
            // volume. The refusal must log exactly one line with the cooking prefix.
            LogRecorder log;
            collider->SetConvex(true);
            EXPECT_EQ(nullptr, collider->GetShape());
            EXPECT_EQ(1u, log.CountContaining("cooking:"));
        }

        std::vector<meshtest::Vertex> box;
        // Each bit of i picks the sign of one axis: 0 gives (-0.5, -0.5, -0.5) and 5, with bits 0
        // and 2 set, gives (0.5, -0.5, 0.5).
        for (int i = 0; i < 8; ++i)
            box.push_back({{(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f}, {0, 0, 0, 255}, {0, 0}});
        // Four triangles cover just the two faces at z = -0.5 and z = 0.5, but between them they
        // name all eight corners, and those corners are what the hull is built from.
        Mesh* cube = Geometry(box, {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7});
        GameObject* bodyObject = Make("Body", Vector3f(0, 3, 0));
        MeshCollider* onBody = Add<MeshCollider>(*bodyObject);
        // Convex is set before the mesh, so the first shape built is already a hull and can stay
        // when the body is added.
        onBody->SetConvex(true);
        onBody->SetSharedMesh(cube);
        Add<Rigidbody>(*bodyObject);
        ASSERT_NE(nullptr, onBody->GetShape());
        EXPECT_EQ(NX_SHAPE_CONVEX, onBody->GetShape()->getType());
        EXPECT_EQ(&BodyOf(bodyObject), onBody->GetRigidbody());
        {
            LogRecorder log;
            onBody->SetConvex(false);
            EXPECT_EQ(nullptr, onBody->GetShape()) << "a body takes no triangle mesh";
            EXPECT_GE(log.Count(), 1u);
        }
        onBody->SetConvex(true);
        EXPECT_EQ(nullptr, onBody->GetShape()) << "without a shape the kind is only stored";
        // Enabling a collider that is already enabled would change nothing, so it is disabled
        // first. The enable then builds the shape from the stored convex setting.
        onBody->SetEnabled(false);
        onBody->SetEnabled(true);
        ASSERT_NE(nullptr, onBody->GetShape());
        // The convex body falls onto the (triangle) floor of another collider and rests there.
        MeshCollider* ground = Collider("Ground", Floor(), Vector3f(0, -0.01f, 20));
        (void)ground;
        // The ground covers z from 15 to 25, and the body is put above its middle. Half the cube's
        // height of 1 puts its centre near 0.5 at rest, or 0.49 with the ground lowered by 0.01,
        // both within the tolerance.
        TransformOf(bodyObject).SetPosition(Vector3f(0, 2, 20));
        Steps(150);
        EXPECT_NEAR(0.5f, TransformOf(bodyObject).GetPosition().y, 0.06f);
    }

    TEST_F(MeshColliderTest, HitsOnMeshesGiveTheirTextureCoordinates)
    {
        MeshCollider* collider = Collider("Floor", Floor());
        RaycastHitRecord hit;
        // The point is off the diagonal shared by the two triangles, so the face is unambiguous.
        // Its coordinates follow from the floor's layout: u = (2.5 + 5) / 10 = 0.75 and v = (-2.5
        // + 5) / 10 = 0.25.
        ASSERT_TRUE(physics->Raycast(Ray(Vector3f(2.5f, 3, -2.5f), Vector3f(0, -1, 0)), 10, hit, -1));
        EXPECT_EQ(collider, hit.collider);
        EXPECT_NEAR(3.0f, hit.distance, 1e-4f);
        const Vector2f uv = CalculateRaycastTexCoord(hit.collider, hit.barycentric, hit.point, hit.faceID, 0);
        EXPECT_NEAR(0.75f, uv.x, 1e-4f);
        EXPECT_NEAR(0.25f, uv.y, 1e-4f);
        EXPECT_EQ(uv.x, CalculateRaycastTexCoord(hit.collider, hit.barycentric, hit.point, hit.faceID, 1).x)
            << "no second set: the first";
        // The floor has faces 0 and 1. A face past the end, like a null collider below, gives (0,
        // 0) and not a read outside the mesh.
        EXPECT_EQ(Vector2f(0, 0), CalculateRaycastTexCoord(hit.collider, hit.barycentric, hit.point, 7, 0)) << "no such face";
        EXPECT_EQ(Vector2f(0, 0), CalculateRaycastTexCoord(nullptr, hit.barycentric, hit.point, 0, 0));
        // The collider's own cast finds the same point.
        RaycastHitRecord own;
        ASSERT_TRUE(collider->Raycast(Ray(Vector3f(2.5f, 3, -2.5f), Vector3f(0, -1, 0)), 10, own));
        EXPECT_EQ(hit.faceID, own.faceID);
    }

    TEST_F(MeshColliderTest, HostileGeometryCooksToNoShape)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const std::vector<meshtest::Vertex> triangle = {{{0, 0, 0}, {0, 0, 0, 255}, {0, 0}},
            {{1, 0, 0}, {0, 0, 0, 255}, {0, 0}}, {{0, 0, 1}, {0, 0, 0, 255}, {0, 0}}};
        std::vector<meshtest::Vertex> notFinite = triangle;
        // Only the y of the second vertex is bad; one such component is enough to refuse the whole
        // mesh.
        notFinite[1].position[1] = nan;
        // In the first case index 9 is past three vertices. In the third, both triangles (0, 0, 1)
        // and (2, 2, 2) repeat an index, so nothing is left to cook.
        const struct
        {
            const char* name;
            std::vector<meshtest::Vertex> vertices;
            std::vector<std::uint16_t> indices;
        } cases[] = {
            {"index past the vertices", triangle, {0, 1, 9}},
            {"vertex not finite", notFinite, {0, 1, 2}},
            {"only degenerate triangles", triangle, {0, 0, 1, 2, 2, 2}},
            {"no triangles", triangle, {}},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            // The messages are not asserted on, as the cases are judged by the missing shape
            // alone.
            LogRecorder log;
            MeshCollider* collider = Collider("Hostile", Geometry(c.vertices, c.indices));
            EXPECT_EQ(nullptr, collider->GetShape());
        }
        MeshCollider* empty = Collider("Empty", Geometry({}, {}));
        EXPECT_EQ(nullptr, empty->GetShape());
        // One triangle alone cooks.
        EXPECT_NE(nullptr, Collider("One", Geometry(triangle, {0, 2, 1}))->GetShape());
    }

    TEST(MemoryStreamTest, ReadsStopAtTheStoredBytesAndStoresGrowTheBuffer)
    {
        // With no bytes passed in, the stream starts empty on a buffer of its own: capacity 8,
        // nothing stored, read position 0.
        MemoryStream stream(nullptr, 8);
        EXPECT_EQ(8u, stream.GetCapacity());
        stream.storeDword(0x01020304u);
        EXPECT_EQ(0x01020304u, stream.readDword());
        // Nothing stored beyond: the destination stays untouched and typed reads give 0.
        unsigned char destination[4] = {9, 9, 9, 9};
        stream.readBuffer(destination, 4);
        EXPECT_EQ(9, destination[0]);
        EXPECT_EQ(0u, stream.readDword());
        EXPECT_EQ(0.0f, stream.readFloat());
        EXPECT_EQ(0.0, stream.readDouble());
        // Reads that run past the stored bytes don't move the position. It stays at 4, which is
        // why the 5 stored next is read back correctly.
        EXPECT_EQ(4u, stream.GetReadPosition());
        // Storing exactly up to the capacity grows it (by 4096 for small stores).
        stream.storeDword(5);
        // Four stored bytes plus four reach the capacity of 8. Filling it exactly is enough to
        // trigger growth, to 8 + 4096 = 4104.
        EXPECT_EQ(8u + 4096u, stream.GetCapacity());
        EXPECT_EQ(5u, stream.readDword());
        std::vector<unsigned char> large(10000, 7);
        stream.storeBuffer(large.data(), (NxU32)large.size());
        // The 10000 bytes don't fit in 4104, and the buffer grows by twice the size of the store,
        // to 24104. The stored size counts the two words and the large block.
        EXPECT_EQ(8u + 4096u + 20000u, stream.GetCapacity());
        EXPECT_EQ(8u + 10000u, stream.GetStoredSize());

        // Over a caller's bytes: those bytes are the stored ones.
        unsigned char bytes[6] = {1, 0, 0, 0, 2, 0};
        MemoryStream reader(bytes, 6);
        // The bytes 1, 0, 0, 0 read as 1 in little-endian order and 2, 0 as 2. That uses up all
        // six, so the byte read after them gives 0.
        EXPECT_EQ(1u, reader.readDword());
        EXPECT_EQ(2, reader.readWord());
        EXPECT_EQ(0, reader.readByte());
    }
}
