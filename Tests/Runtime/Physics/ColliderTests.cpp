// Colliders: world dimensions through the scale, capsule axes, static actors, setters, bounds,
// the stored forms, and physic materials.

#include "Tests/Runtime/Physics/PhysicsTestSupport.h"

#include <cmath>


using namespace PhysicsTest;

namespace
{
    using ColliderTest = PhysicsFixture;

    // Writes the object, reads the bytes into a fresh T and writes that again; equal bytes mean
    // that reading lost nothing that writing stores. The first bytes are returned so that callers
    // can also check the size, because a field missing from both writes would still compare equal.
    template<class T>
    std::vector<UInt8> RoundTrip(T& object)
    {
        const std::vector<UInt8> bytes = Write(object);
        T* copy = ProduceObject<T>();
        Read(*copy, bytes);
        const std::vector<UInt8> again = Write(*copy);
        DestroySingleObject(copy);
        EXPECT_EQ(bytes, again);
        return bytes;
    }

    // Each half extent is the absolute value of size times scale, halved: size (1, 2, 3) under
    // scale (2, -1, 0.5) gives (2, -2, 1.5) and so (1, 1, 0.75). A zero size stays zero; the box
    // has no minimum like the one the sphere and the capsule have.
    TEST_F(ColliderTest, BoxHalfExtentsFollowTheScale)
    {
        const struct { Vector3f size; Vector3f scale; Vector3f half; } cases[] = {
            {Vector3f(-2, 1, 1), Vector3f(1, 1, 1), Vector3f(1, 0.5f, 0.5f)},
            {Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(0, 0, 0)},
            {Vector3f(1, 2, 3), Vector3f(2, -1, 0.5f), Vector3f(1, 1, 0.75f)},
        };
        for (const auto& c : cases)
        {
            GameObject* gameObject = Make("Box");
            TransformOf(gameObject).SetLocalScale(c.scale);
            BoxCollider* box = Add<BoxCollider>(*gameObject);
            box->SetSize(c.size);
            ASSERT_NE(nullptr, box->GetShape());
            const NxVec3 half = box->GetShape()->isBox()->getDimensions();
            EXPECT_EQ(c.half, Vector3f(half.x, half.y, half.z));
        }
    }

    // A sphere takes the largest absolute scale component: 0.5 * |-3| = 1.5. A zero radius and a
    // zero scale both end at the 1e-5 minimum instead of a shape with no size.
    TEST_F(ColliderTest, SphereAndCapsuleDimensionsFollowTheScaleWithTheirMinimums)
    {
        GameObject* zeroRadius = Make("Sphere");
        Add<SphereCollider>(*zeroRadius)->SetRadius(0);
        EXPECT_EQ(1e-5f, zeroRadius->QueryComponent<SphereCollider>()->GetShape()->isSphere()->getRadius());
        GameObject* zeroScale = Make("Sphere");
        TransformOf(zeroScale).SetLocalScale(Vector3f(0, 0, 0));
        Add<SphereCollider>(*zeroScale);
        EXPECT_EQ(1e-5f, zeroScale->QueryComponent<SphereCollider>()->GetShape()->isSphere()->getRadius());
        GameObject* scaled = Make("Sphere");
        TransformOf(scaled).SetLocalScale(Vector3f(1, -3, 2));
        Add<SphereCollider>(*scaled);
        EXPECT_EQ(1.5f, scaled->QueryComponent<SphereCollider>()->GetShape()->isSphere()->getRadius());

        // Radius from x and z, height from y, whatever the direction.
        const struct { int direction; Vector3f scale; float radius; float height; } capsules[] = {
            {1, Vector3f(1, 1, 1), 0.5f, 1e-5f},
            {0, Vector3f(2, 1, 1), 1.0f, 1e-5f},
            {2, Vector3f(1, 4, 1), 0.5f, 3.0f},
            {0, Vector3f(1, 4, 3), 1.5f, 1.0f},
        };
        // The radius is 0.5 times the larger of the x and z scales, and the kit height is the
        // scaled height less both round ends. Scale (1, 4, 3) gives radius 1.5 and height 4 - 2 *
        // 1.5 = 1. Scale (2, 1, 1) would give 1 - 2 = -1, so the height is held at 1e-5.
        for (const auto& c : capsules)
        {
            GameObject* gameObject = Make("Capsule");
            TransformOf(gameObject).SetLocalScale(c.scale);
            CapsuleCollider* capsule = Add<CapsuleCollider>(*gameObject);
            capsule->SetDirection(c.direction);
            NxCapsuleShape* shape = capsule->GetShape()->isCapsule();
            EXPECT_EQ(c.radius, shape->getRadius()) << c.direction;
            EXPECT_EQ(c.height, shape->getHeight()) << c.direction;
        }
    }

    TEST_F(ColliderTest, CapsuleAxisRotationsTurnTheKitsYAxis)
    {
        // Directions 0, 1 and 2 are x, y and z; a value outside that range, such as 7, behaves as
        // y.
        const struct { int direction; Vector3f axis; } cases[] = {
            {0, Vector3f(1, 0, 0)}, {1, Vector3f(0, 1, 0)}, {2, Vector3f(0, 0, 1)}, {7, Vector3f(0, 1, 0)}};
        for (const auto& c : cases)
        {
            GameObject* gameObject = Make("Capsule", Vector3f(1, 2, 3));
            CapsuleCollider* capsule = Add<CapsuleCollider>(*gameObject);
            capsule->SetDirection(c.direction);
            const NxMat34 pose = capsule->GetShape()->getGlobalPose();
            // The second column of the rotation is where the shape's local y axis points in the
            // world.
            const NxVec3 axis(pose.M.r[0].y, pose.M.r[1].y, pose.M.r[2].y);
            // A capsule looks the same from both ends, so the sign of the axis is ignored: an
            // absolute dot product of 1 means parallel.
            EXPECT_NEAR(1.0f, std::fabs(axis.dot(NxVec3(c.axis.x, c.axis.y, c.axis.z))), 1e-6f) << c.direction;
            EXPECT_NEAR(2.0f, pose.t.y, 1e-6f);
        }
    }

    // No simulation step runs between a change and its check, so the transform and collider
    // setters must have moved the shape themselves.
    TEST_F(ColliderTest, StaticShapesFollowTheirTransformsAtOnce)
    {
        GameObject* gameObject = Box("Wall", Vector3f(0, 0, 0), Vector3f(1, 1, 1), false);
        BoxCollider* box = gameObject->QueryComponent<BoxCollider>();
        box->SetCenter(Vector3f(0, 1, 0));
        TransformOf(gameObject).SetPosition(Vector3f(5, 0, 0));
        const NxVec3 position = box->GetShape()->getGlobalPosition();
        EXPECT_EQ(5.0f, position.x);
        EXPECT_EQ(1.0f, position.y);
        // Doubling the scale doubles the half extents from 0.5 to 1 and also moves the centre
        // offset from 1 to 2.
        TransformOf(gameObject).SetLocalScale(Vector3f(2, 2, 2));
        EXPECT_EQ(1.0f, box->GetShape()->isBox()->getDimensions().x);
        EXPECT_EQ(2.0f, box->GetShape()->getGlobalPosition().y) << "the centre is a local point";
        const AABB bounds = box->GetBounds();
        EXPECT_NEAR(1.0f, bounds.GetExtent().x, 1e-5f);
        EXPECT_NEAR(2.0f, bounds.GetCenter().y, 1e-5f);
    }

    TEST_F(ColliderTest, EnableTriggerAndMaterialSetters)
    {
        GameObject* gameObject = Box("Box", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
        BoxCollider* box = gameObject->QueryComponent<BoxCollider>();
        // Kept for the identity check below and not used after the collider is disabled, since
        // disabling removes the shape; later checks ask the collider for its current one.
        NxShape* shape = box->GetShape();
        box->SetEnabled(true);
        EXPECT_EQ(shape, box->GetShape()) << "the same state does not rebuild";
        box->SetEnabled(false);
        EXPECT_EQ(nullptr, box->GetShape());
        box->SetEnabled(true);
        ASSERT_NE(nullptr, box->GetShape());
        // Set before the collider becomes a trigger, because the setting decides whether the
        // trigger's shape is hidden from raycasts. Turning the trigger off clears the flag even
        // though the setting is still false.
        physics->SetRaycastsHitTriggers(false);
        box->SetIsTrigger(true);
        EXPECT_TRUE(box->GetShape()->isTrigger());
        EXPECT_TRUE(box->GetShape()->getFlag(NX_SF_DISABLE_RAYCASTING));
        box->SetIsTrigger(false);
        EXPECT_FALSE(box->GetShape()->getFlag(NX_SF_DISABLE_RAYCASTING));
        // Puts the manager's setting back before the material checks.
        physics->SetRaycastsHitTriggers(true);
        PhysicMaterial* material = Material();
        box->SetMaterial(material);
        EXPECT_GE(box->GetShape()->getMaterial(), 3) << "a material gets its kit material on first use";
        EXPECT_EQ(material->GetMaterialIndexIfCreated(), box->GetShape()->getMaterial());
        // With no material the shape falls back to index 0, the scene's default material.
        box->SetMaterial(PPtr<PhysicMaterial>());
        EXPECT_EQ(0, box->GetShape()->getMaterial());
    }

    TEST_F(ColliderTest, ColliderWokenBeforeItsMaterialStillGetsIt)
    {
        PhysicMaterial* material = Material();
        // An index of -1 means that no kit material exists yet. The collider must cause one to be
        // made before it hands an index to the kit, both in the setter and in the rebuild that
        // follows.
        ASSERT_EQ(-1, material->GetMaterialIndexIfCreated());
        GameObject* gameObject = Make("Box");
        BoxCollider* box = Add<BoxCollider>(*gameObject);
        LogRecorder log;
        box->SetMaterial(material);
        box->ReCreate();
        EXPECT_EQ(0u, log.CountContaining("illegal parameters"));
        ASSERT_NE(nullptr, box->GetShape());
        EXPECT_EQ(material->GetMaterialIndexIfCreated(), box->GetShape()->getMaterial());
    }

    // One bad component is enough to refuse the whole vector, with one message from each setter.
    // The size stays at (1, 1, 1), so the shape keeps its half extent of 0.5.
    TEST_F(ColliderTest, NonFiniteDimensionsAreRefused)
    {
        GameObject* gameObject = Make("Box");
        BoxCollider* box = Add<BoxCollider>(*gameObject);
        LogRecorder log;
        box->SetSize(Vector3f(std::nanf(""), 1, 1));
        box->SetCenter(Vector3f(0, INFINITY, 0));
        EXPECT_EQ(2u, log.CountContaining("Invalid parameter because it was infinity or nan."));
        EXPECT_EQ(Vector3f(1, 1, 1), box->GetSize());
        EXPECT_EQ(0.5f, box->GetShape()->isBox()->getDimensions().x);
    }

    // A reset brings back radius 0.5 and height 1 but leaves the direction alone, so code that
    // needs a default direction has to set it separately.
    TEST_F(ColliderTest, CallScriptResetWithoutBoundsGivesTheResetValues)
    {
        GameObject* gameObject = Make("Capsule");
        CapsuleCollider* capsule = Add<CapsuleCollider>(*gameObject);
        capsule->SetDirection(2);
        capsule->SetRadius(3);
        capsule->CallScriptReset();
        EXPECT_EQ(0.5f, capsule->GetRadius());
        EXPECT_EQ(1.0f, capsule->GetHeight());
        EXPECT_EQ(2, capsule->GetDirection()) << "the direction stays";
        CapsuleColliderSetHeight(*capsule, 2.0f);
        EXPECT_EQ(2.0f, capsule->GetHeight());
    }

    // Along its axis the capsule reaches half its height, 3 / 2 = 1.5, and across it the radius,
    // 0.5. Direction 0 puts the long side on x.
    TEST_F(ColliderTest, CapsuleAndSphereBounds)
    {
        GameObject* gameObject = Make("Capsule", Vector3f(1, 1, 1));
        CapsuleCollider* capsule = Add<CapsuleCollider>(*gameObject);
        capsule->SetHeight(3);
        capsule->SetDirection(0);
        const AABB bounds = capsule->GetBounds();
        EXPECT_NEAR(1.5f, bounds.GetExtent().x, 1e-5f);
        EXPECT_NEAR(0.5f, bounds.GetExtent().y, 1e-5f);
        GameObject* ball = Make("Ball", Vector3f(0, 2, 0));
        SphereCollider* sphere = Add<SphereCollider>(*ball);
        sphere->SetCenter(Vector3f(0, 1, 0));
        // The local centre is added to the object's position: 2 + 1 = 3 on y.
        EXPECT_EQ(Vector3f(0, 3, 0), sphere->GetBounds().GetCenter());
        EXPECT_EQ(Vector3f(0.5f, 0.5f, 0.5f), sphere->GetBounds().GetExtent());
    }

    // The child has no body of its own, so its box becomes a shape of the root's actor. The two
    // boxes weigh the same, which puts the centre of mass halfway between them: (0 + 2) / 2 = 1,
    // then (0 + 4) / 2 = 2 after the move.
    TEST_F(ColliderTest, ChildColliderMoveChangesItsPoseAndTheMassDistribution)
    {
        GameObject* root = Box("Root", Vector3f(0, 5, 0), Vector3f(1, 1, 1), true);
        GameObject* child = Make("Child", Vector3f(2, 5, 0), root);
        Add<BoxCollider>(*child);
        Rigidbody& body = BodyOf(root);
        EXPECT_NEAR(1.0f, body.GetActor()->getCMassLocalPose().t.x, 1e-5f);
        TransformOf(child).SetLocalPosition(Vector3f(4, 0, 0));
        EXPECT_NEAR(2.0f, body.GetActor()->getCMassLocalPose().t.x, 1e-5f);
        EXPECT_NEAR(4.0f, child->QueryComponent<BoxCollider>()->GetShape()->getLocalPose().t.x, 1e-5f);
    }

    // The exact sizes guard the stored layout: adding, dropping or widening a field changes them,
    // and data already stored would no longer line up. Values other than the defaults are set
    // first, so a field that is not read back shows up as a difference.
    TEST_F(ColliderTest, StoredFormsRoundTripByteExact)
    {
        GameObject* gameObject = Make("Shapes");
        BoxCollider* box = Add<BoxCollider>(*gameObject);
        box->SetSize(Vector3f(1, 2, 3));
        box->SetCenter(Vector3f(4, 5, 6));
        box->SetIsTrigger(true);
        // Game object, material, two bools and alignment, size, centre.
        EXPECT_EQ(8u + 8u + 4u + 24u, RoundTrip(*box).size());
        SphereCollider* sphere = Add<SphereCollider>(*gameObject);
        sphere->SetRadius(2.5f);
        // The last 16 bytes are the radius, 4, and the centre, 12.
        EXPECT_EQ(8u + 8u + 4u + 16u, RoundTrip(*sphere).size());
        CapsuleCollider* capsule = Add<CapsuleCollider>(*gameObject);
        capsule->SetDirection(2);
        capsule->SetHeight(4);
        // The last 24 bytes are radius, height and direction at 4 bytes each, and the centre at
        // 12.
        EXPECT_EQ(8u + 8u + 4u + 24u, RoundTrip(*capsule).size());
        PhysicMaterial* material = Material();
        material->SetBounciness(0.75f);
        material->SetFrictionCombine(3);
        material->SetFrictionDirection2(Vector3f(0, 2, 0));
        RoundTrip(*material);
    }

    TEST_F(ColliderTest, ACombineModeTheKitLacksIsRefusedAndTheMaterialKeepsItsValues)
    {
        for (int stored : { 4, -1, 1090519040 })
        {
            PhysicMaterial* material = Material();
            material->SetFrictionCombine(3);
            // The kit material has to exist with valid values before the bad mode is set,
            // otherwise there would be nothing to keep. Mode 3 maps to NX_CM_MAX.
            ASSERT_NE(nullptr, material->GetKitMaterial());
            ASSERT_EQ(NX_CM_MAX, material->GetKitMaterial()->getFrictionCombineMode());
            LogRecorder log;
            material->SetBounceCombine(stored);
            EXPECT_EQ(1u, log.CountContaining("illegal parameters")) << stored;
            // The component still holds the refused mode, so its descriptor stays invalid while
            // the kit material keeps its older values. One bad field blocks the whole update.
            EXPECT_FALSE(material->MakeDescriptor().isValid()) << stored;
            EXPECT_EQ(NX_CM_MAX, material->GetKitMaterial()->getFrictionCombineMode()) << "the previous values stay";
        }
    }

    TEST_F(ColliderTest, MaterialsApplyTheirFieldsToTheKit)
    {
        // Bounciness is clamped to 0..1 on its way to the kit: 1.5 becomes 1 and -0.2 becomes 0.
        const struct { float bounciness; float restitution; } clamps[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}};
        for (const auto& c : clamps)
        {
            PhysicMaterial* material = Material();
            material->SetBounciness(c.bounciness);
            ASSERT_NE(nullptr, material->GetKitMaterial());
            EXPECT_EQ(c.restitution, material->GetKitMaterial()->getRestitution()) << c.bounciness;
        }
        PhysicMaterial* material = Material();
        // A direction this short counts as none: the anisotropic flag stays off and the kit gets a
        // zero vector. A longer one is normalised, so (0, 2, 0) arrives as (0, 1, 0).
        material->SetFrictionDirection2(Vector3f(0.05f, 0, 0));
        EXPECT_EQ(0u, material->GetKitMaterial()->getFlags() & NX_MF_ANISOTROPIC);
        EXPECT_EQ(0.0f, material->GetKitMaterial()->getDirOfAnisotropy().x);
        material->SetFrictionDirection2(Vector3f(0, 2, 0));
        EXPECT_NE(0u, material->GetKitMaterial()->getFlags() & NX_MF_ANISOTROPIC);
        EXPECT_EQ(1.0f, material->GetKitMaterial()->getDirOfAnisotropy().y);

        // The default material is copied into kit material 0, also when it changes.
        physics->SetDefaultMaterialReference(material);
        physics->ApplyDefaultMaterial();
        material->SetDynamicFriction(0.9f);
        // Waking the material again after the change is what this test relies on to refresh the
        // copy at index 0.
        material->AwakeAfterLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(0.9f, PhysicsManager::GetMainScene()->getMaterialFromIndex(0)->getDynamicFriction());
        // Clearing the reference and applying it brings back the built-in friction of 0.6, which
        // also keeps this test's 0.9 from staying in the scene's default material.
        physics->SetDefaultMaterialReference(PPtr<PhysicMaterial>());
        physics->ApplyDefaultMaterial();
        EXPECT_EQ(0.6f, PhysicsManager::GetMainScene()->getMaterialFromIndex(0)->getDynamicFriction());
    }
}
