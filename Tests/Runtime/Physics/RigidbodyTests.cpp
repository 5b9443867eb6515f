// Rigid bodies: forces, kinematic bodies, sleep, constraints, compound actors, the dormant scene,
// the stored form and destruction.

#include "Tests/Runtime/Physics/PhysicsTestSupport.h"

#include <cmath>

#include "Runtime/Animation/RootMotionRecord.h"
#include "Runtime/BaseClasses/Messages.h"


using namespace PhysicsTest;

namespace
{
    using RigidbodyTest = PhysicsFixture;

    // With gravity off, one step of 0.02 s from rest (the kit's force modes).
    TEST_F(RigidbodyTest, ForceModesGiveTheKitsVelocityChanges)
    {
        const float dt = 0.02f, mass = 2.0f;
        const Vector3f force(4, 0, 0), torque(0, 0, 0.5f);
        struct Case { int mode; float linear; bool torqueThroughInertia; };
        // The expected x velocities are 4 * 0.02 / 2 = 0.04 for mode 0, 4 * 0.02 = 0.08 for mode
        // 5, 4 / 2 = 2 for mode 1 and 4 for mode 2. Modes 0 and 5 scale with the step, modes 0 and
        // 1 divide by the mass.
        const Case cases[] = {{0, 4 * dt / mass, true}, {5, 4 * dt, false}, {1, 4 / mass, true}, {2, 4, false}};
        for (const Case& c : cases)
        {
            GameObject* box = Box("Box", Vector3f(0, 10, 0), Vector3f(1, 1, 1), true);
            Rigidbody& body = BodyOf(box);
            body.SetUseGravity(false);
            // Angular drag would take away part of the spin within the step and spoil the
            // comparison.
            body.SetAngularDrag(0);
            body.SetMass(mass);
            // A unit cube of mass m: I = m / 6 about every axis.
            const float inertia = mass / 6.0f;
            body.AddForce(force, c.mode);
            body.AddTorque(torque, c.mode);
            // The velocities are read only after a step, because that is when the time-scaled
            // modes have had their effect.
            Steps(1);
            EXPECT_NEAR(c.linear, body.GetVelocity().x, 1e-5f) << "mode " << c.mode;
            const float torqueScale = c.mode == 0 || c.mode == 5 ? dt : 1.0f;
            // With mass 2 the inertia is 1/3, so the spin is 0.5 * 0.02 * 3 = 0.03 for mode 0,
            // 0.01 for mode 5, 1.5 for mode 1 and 0.5 for mode 2.
            const float expectedSpin = c.torqueThroughInertia ? 0.5f * torqueScale / inertia : 0.5f * torqueScale;
            EXPECT_NEAR(expectedSpin, body.GetAngularVelocity().z, 1e-4f) << "mode " << c.mode;
            // The next case puts its box in the same place, so this one has to be gone or the two
            // would collide.
            DestroyObjectWithChecks(box, true);
        }
    }

    TEST_F(RigidbodyTest, KinematicBodyIgnoresForcesFollowsItsTransformAndIsNotWrittenBack)
    {
        GameObject* box = Box("Platform", Vector3f(0, 0, 0), Vector3f(2, 0.2f, 2), true);
        Rigidbody& body = BodyOf(box);
        body.SetIsKinematic(true);
        body.AddForce(Vector3f(0, 1000, 0), 1);
        Steps(2);
        EXPECT_EQ(Vector3f(0, 0, 0), body.GetVelocity());
        // Gravity was left on and a large upward push was given, so an unmoved height shows that
        // neither acts on a kinematic body.
        EXPECT_EQ(0.0f, TransformOf(box).GetPosition().y);
        TransformOf(box).SetPosition(Vector3f(0, 1, 0));
        // Moving the transform makes it the source of the pose; the body takes the new position
        // over in the step that follows.
        EXPECT_TRUE(body.IsTransformDriven());
        Steps(1);
        EXPECT_NEAR(1.0f, body.GetPosition().y, 1e-5f);
        // Compared exactly, because the transform must still hold the very value that was set and
        // not one copied back from the body.
        EXPECT_EQ(Vector3f(0, 1, 0), TransformOf(box).GetPosition());
        // Velocity is passed to the kit all the same.
        body.SetVelocity(Vector3f(1, 0, 0));
        EXPECT_EQ(1.0f, body.GetVelocity().x);
    }

    TEST_F(RigidbodyTest, SettingVelocityWakesASleepingBodyAndGravityWakesForTheSleepInterval)
    {
        GameObject* box = Box("Box", Vector3f(0, 3, 0), Vector3f(1, 1, 1), true);
        Rigidbody& body = BodyOf(box);
        // Puts the actor to sleep directly through the kit, so that the wake-up seen below can
        // only come from the setter under test.
        body.GetActor()->putToSleep();
        ASSERT_TRUE(body.IsSleeping());
        body.SetVelocity(Vector3f(0, 1, 0));
        EXPECT_FALSE(body.IsSleeping());
        body.GetActor()->putToSleep();
        // Gravity has to go off first, so that turning it on is a real change.
        body.SetUseGravity(false);
        body.SetUseGravity(true);
        EXPECT_FALSE(body.IsSleeping());
        // No frame runs after the wake-up, so the counter still holds the whole interval and has
        // not begun to count down.
        EXPECT_NEAR(0.4f, body.GetActor()->getWakeUpCounter(), 1e-6f);
    }

    TEST_F(RigidbodyTest, GroceryConstraintsHoldAfterAnOffCentreHit)
    {
        GameObject* grocery = Box("Grocery", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
        Rigidbody& body = BodyOf(grocery);
        body.SetUseGravity(false);
        // 56 is 8 + 16 + 32. The checks below show what these bits hold: the position along z and
        // the rotation about x and y, while x and the turn about z stay free.
        body.SetConstraints(56);
        EXPECT_EQ(56, body.GetConstraints());
        // The ball meets the cube's face off centre in both y and z and drifts along z as well, so
        // it pushes against each held axis too. It has 2.25 units to cover before contact, at 10
        // per second about 12 of the 40 steps.
        GameObject* ball = Make("Ball", Vector3f(-3, 0.4f, 0.3f));
        Add<SphereCollider>(*ball)->SetRadius(0.25f);
        Rigidbody* ballBody = Add<Rigidbody>(*ball);
        ballBody->SetUseGravity(false);
        ballBody->SetVelocity(Vector3f(10, 0, 0.5f));
        Steps(40);
        const Quaternionf rotation = TransformOf(grocery).GetRotation();
        EXPECT_EQ(0.0f, TransformOf(grocery).GetPosition().z);
        EXPECT_NEAR(0.0f, rotation.x, 1e-6f);
        EXPECT_NEAR(0.0f, rotation.y, 1e-6f);
        // Without these two checks the test would also pass if the ball missed.
        EXPECT_GT(TransformOf(grocery).GetPosition().x, 0.05f) << "the hit moved it";
        EXPECT_GT(std::fabs(rotation.z), 1e-3f) << "and turned it about z";
    }

    TEST_F(RigidbodyTest, ConstraintsAreMaskedAndMassHasAFloor)
    {
        GameObject* box = Box("Box", Vector3f(0, 3, 0), Vector3f(1, 1, 1), true);
        Rigidbody& body = BodyOf(box);
        // 0xFF is cut to 0x7E, which drops bits 0 and 7. The two flag checks show that the extra
        // bits do not reach the actor as kinematic or gravity flags.
        body.SetConstraints(0xFF);
        EXPECT_EQ(0x7E, body.GetConstraints());
        EXPECT_FALSE(body.GetActor()->readBodyFlag(NX_BF_KINEMATIC));
        EXPECT_FALSE(body.GetActor()->readBodyFlag(NX_BF_DISABLE_GRAVITY));
        // Zero, a negative mass and one under the floor all become 1e-7, while 3 is kept. The
        // valid case comes last, so the body has mass 3 when the non-finite values are tried.
        const struct { float mass; float kept; } cases[] = {{0, 1e-7f}, {-5, 1e-7f}, {1e-9f, 1e-7f}, {3, 3}};
        for (const auto& c : cases)
        {
            body.SetMass(c.mass);
            body.CheckConsistency();
            EXPECT_EQ(c.kept, body.GetMass()) << c.mass;
        }
        LogRecorder log;
        body.SetMass(std::nanf(""));
        body.SetVelocity(Vector3f(INFINITY, 0, 0));
        body.AddForce(Vector3f(0, std::nanf(""), 0), 0);
        // One message for each of the three refused calls; the mass still being 3 shows that the
        // NaN was not stored.
        EXPECT_EQ(3u, log.CountContaining("Invalid parameter because it was infinity or nan."));
        EXPECT_EQ(3.0f, body.GetMass());
        // A non-finite value that had slipped into the simulation would show in the position after
        // one step.
        Steps(1);
        EXPECT_TRUE(std::isfinite(TransformOf(box).GetPosition().y));
    }

    TEST_F(RigidbodyTest, AddingABodyMakesOneCompoundActorOfTheChildColliders)
    {
        GameObject* root = Make("Root", Vector3f(0, 5, 0));
        Add<BoxCollider>(*root);
        GameObject* left = Make("Left", Vector3f(-1, 5, 0), root);
        Add<BoxCollider>(*left);
        GameObject* right = Make("Right", Vector3f(3, 5, 0), root);
        Add<BoxCollider>(*right)->SetIsTrigger(true);
        // Without a body each of the three colliders, the trigger included, has a static shape of
        // its own.
        ASSERT_EQ(3u, PhysicsManager::GetMainScene()->getNbStaticShapes());
        Rigidbody* body = Add<Rigidbody>(*root);
        ASSERT_NE(nullptr, body->GetActor());
        EXPECT_EQ(3u, body->GetActor()->getNbShapes());
        // The shapes have moved to the body's actor; static ones left over would mean that a
        // collider exists twice in the scene.
        EXPECT_EQ(0u, PhysicsManager::GetMainScene()->getNbStaticShapes());
        EXPECT_EQ(body, left->QueryComponent<BoxCollider>()->GetRigidbody());
        // The trigger stays out of the mass: centre halfway between root and left.
        EXPECT_NEAR(-0.5f, body->GetActor()->getCMassLocalPose().t.x, 1e-5f);
        // Re-parenting a collider under another body moves its shape there.
        GameObject* other = Box("Other", Vector3f(10, 5, 0), Vector3f(1, 1, 1), true);
        TransformOf(left).SetParent(&TransformOf(other));
        EXPECT_EQ(&BodyOf(other), left->QueryComponent<BoxCollider>()->GetRigidbody());
        // The first body keeps the shapes of root and right, and the other one now has its own box
        // and left.
        EXPECT_EQ(2u, body->GetActor()->getNbShapes());
        EXPECT_EQ(2u, BodyOf(other).GetActor()->getNbShapes());
    }

    TEST_F(RigidbodyTest, BodyOfAnInactiveObjectWaitsDormantAndKeepsItsVelocity)
    {
        GameObject* box = Box("Box", Vector3f(0, 5, 0), Vector3f(1, 1, 1), true);
        Rigidbody& body = BodyOf(box);
        body.SetUseGravity(false);
        // Interpolation is switched on so that the body has a record to lose on deactivation and
        // to get back on activation.
        body.SetInterpolation(1);
        body.SetVelocity(Vector3f(2, 0, 0));
        box->Deactivate(kNormalDeactivate);
        // The actor is moved to another scene and not destroyed, which is how it can keep its
        // velocity. The collider, by contrast, gives up its shape.
        EXPECT_EQ(PhysicsManager::GetDormantScene(), &body.GetActor()->getScene());
        EXPECT_FALSE(body.IsInMainScene());
        EXPECT_EQ(nullptr, body.GetInterpolationRecord());
        EXPECT_EQ(nullptr, box->QueryComponent<BoxCollider>()->GetShape());
        const float x = TransformOf(box).GetPosition().x;
        Steps(5);
        EXPECT_EQ(x, TransformOf(box).GetPosition().x) << "the dormant scene is not simulated";
        box->Activate();
        EXPECT_EQ(PhysicsManager::GetMainScene(), &body.GetActor()->getScene());
        EXPECT_EQ(2.0f, body.GetVelocity().x);
        ASSERT_NE(nullptr, body.GetInterpolationRecord());
        // The new record is marked as teleported, as the body has just come back into the main
        // scene.
        EXPECT_EQ(1, body.GetInterpolationRecord()->teleported);
        EXPECT_EQ(&body, box->QueryComponent<BoxCollider>()->GetRigidbody());
        Steps(5);
        // At 2 units per second, five steps cover about 0.2, so the limit of 0.1 leaves room for
        // some drag.
        EXPECT_GT(TransformOf(box).GetPosition().x, x + 0.1f);
    }

    TEST_F(RigidbodyTest, DestroyingABodyGivesTheCollidersThatStayStaticShapes)
    {
        GameObject* root = Make("Root", Vector3f(0, 5, 0));
        GameObject* child = Make("Child", Vector3f(1, 5, 0), root);
        Add<BoxCollider>(*child);
        Rigidbody* body = Add<Rigidbody>(*root);
        ASSERT_EQ(body, child->QueryComponent<BoxCollider>()->GetRigidbody());
        // Destroys only the component; root stays and is cleaned up by the fixture. The body
        // pointer must not be used after this call.
        DestroyObjectWithChecks(body, true);
        BoxCollider* collider = child->QueryComponent<BoxCollider>();
        // The child's shape was part of the destroyed body's actor, so the collider needs a new
        // one, now static and with no body.
        ASSERT_NE(nullptr, collider->GetShape()) << "the child's collider keeps a shape";
        EXPECT_EQ(nullptr, collider->GetRigidbody());
        EXPECT_EQ(1u, PhysicsManager::GetMainScene()->getNbStaticShapes());
    }

    TEST_F(RigidbodyTest, StoredFormRoundTripsByteExact)
    {
        GameObject* box = Box("Box", Vector3f(0, 5, 0), Vector3f(1, 1, 1), true);
        Rigidbody& body = BodyOf(box);
        body.SetMass(2.5f);
        body.SetDrag(0.25f);
        body.SetAngularDrag(0.5f);
        body.SetUseGravity(false);
        body.SetInterpolation(2);
        // The mask is applied before storing, so the bytes hold 0x7E and not 0xFF.
        body.SetConstraints(0xFF);
        body.SetCollisionDetectionMode(1);
        const std::vector<UInt8> buffer = Write(body);
        // Game-object reference, three floats, two bools and a byte, alignment, two ints.
        ASSERT_EQ(8u + 12u + 3u + 1u + 8u, buffer.size());
        std::int32_t constraints;
        // The constraints follow 8 + 12 + 3 + 1 = 24 bytes. They are copied out because the byte
        // buffer cannot simply be read as an int.
        std::memcpy(&constraints, buffer.data() + 24, 4);
        EXPECT_EQ(0x7E, constraints);

        Rigidbody* copy = ProduceObject<Rigidbody>();
        Read(*copy, buffer);
        EXPECT_EQ(2.5f, copy->GetMass());
        EXPECT_EQ(2, copy->GetInterpolation());
        EXPECT_FALSE(copy->GetUseGravity());
        // Writing the copy again also covers the fields not checked one by one, such as the two
        // drags and the collision mode.
        EXPECT_EQ(buffer, Write(*copy));
        // The copy is in neither of the fixture's lists, so it has to be destroyed here.
        DestroySingleObject(copy);
    }

    TEST_F(RigidbodyTest, CollisionDetectionModeRebuildsShapesOnlyWhenItChanges)
    {
        GameObject* box = Box("Box", Vector3f(0, 5, 0), Vector3f(1, 1, 1), true);
        Rigidbody& body = BodyOf(box);
        NxShape* before = box->QueryComponent<BoxCollider>()->GetShape();
        // A new body is already in mode 0, so this call changes nothing and the collider must keep
        // the very same shape.
        body.SetCollisionDetectionMode(0);
        EXPECT_EQ(before, box->QueryComponent<BoxCollider>()->GetShape());
        body.SetCollisionDetectionMode(2);
        NxShape* after = box->QueryComponent<BoxCollider>()->GetShape();
        ASSERT_NE(nullptr, after);
        // The skeleton is checked instead of comparing the pointer with the earlier one, because a
        // rebuilt shape may land at the same address.
        EXPECT_NE(nullptr, after->getCCDSkeleton());
        EXPECT_TRUE(after->getFlag(NX_SF_DYNAMIC_DYNAMIC_CCD));
        // A box has 8 corners, and its 6 faces of two triangles each make 12.
        EXPECT_EQ(8u, after->getCCDSkeleton()->getNbVertices());
        EXPECT_EQ(12u, after->getCCDSkeleton()->getNbTriangles());
    }

    // An animator's root motion, sent as it sends it. The dynamic case's velocity is the animator's
    // horizontally in the body's axes and mixes the simulated vertical one by the gravity weight;
    // the gravity the weight takes away is countered by a force, so one step later it shows.
    MessagePayload RootMotionPayload(RootMotionRecord& record)
    {
        MessagePayload payload;
        payload.kind = kMessageKindAnimatorMove;
        // The payload carries only the record's address, so the record must outlive the send; the
        // receiver reports back by setting handled in it.
        payload.data = (std::intptr_t)&record;
        return payload;
    }

    TEST_F(RigidbodyTest, RootMotionSetsTheDynamicBodysVelocityOnceAndCountersGravityByItsWeight)
    {
        struct Case { float gravityWeight; bool useGravity; };
        // Weight 0.5 without gravity tests the mixing alone, weight 0 under gravity the full
        // countering force, and weight 1 the case with nothing to counter.
        for (const Case& c : {Case{0.5f, false}, Case{0.0f, true}, Case{1.0f, true}})
        {
            GameObject* box = Box("Walker", Vector3f(0, 10, 0), Vector3f(1, 1, 1), true);
            Rigidbody& body = BodyOf(box);
            body.SetUseGravity(c.useGravity);
            body.SetDrag(0);
            const Quaternionf facing = AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f);
            TransformOf(box).SetRotation(facing);
            // This step gives the loop a delta of 0.02 s, hence the inverse of 50 below. Gravity
            // may change the velocity in it, so a known one is set right after.
            Steps(1);
            body.SetVelocity(Vector3f(0, -2, 0));
            const float inv = time->GetInvDeltaTime();
            ASSERT_NEAR(50.0f, inv, 1e-3f);

            RootMotionRecord record{Vector3f(0.1f, 0.2f, 0.04f), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f),
                c.gravityWeight, 0};
            MessagePayload payload = RootMotionPayload(record);
            box->SendMessageAny(kAnimatorMoveBuiltin, payload);
            EXPECT_EQ(1, record.handled);

            // Facing +90 degrees about y: local x is world -z, local z is world x.
            const Quaternionf inverse = Conjugate(facing);
            // The motion becomes the world velocity (5, 10, 2), which is (-2, 10, 5) in the body's
            // axes. With weight 0.5 the vertical part is 0.5 * -2 + 0.5 * 10 = 4, so the result in
            // the world is (5, 4, 2); weight 0 gives y = 10 and weight 1 gives y = -2.
            const Vector3f d = RotateVectorByQuat(inverse, record.positionDelta * inv);
            const Vector3f u = RotateVectorByQuat(inverse, Vector3f(0, -2, 0));
            const float g = c.gravityWeight;
            const Vector3f expected =
                RotateVectorByQuat(facing, Vector3f(d.x, g * u.y + (1 - g) * d.y, d.z));
            const Vector3f velocity = body.GetVelocity();
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(expected[axis], velocity[axis], 1e-4f) << "weight " << g << " axis " << axis;
            const Quaternionf rotation = body.GetRotation();
            // A quaternion and its negative are the same rotation, so the absolute value of the
            // dot product is compared with 1. The body takes the record's rotation as it is and
            // does not add it to its own.
            EXPECT_NEAR(1.0f, std::fabs(Dot(rotation, record.rotation)), 1e-5f);

            // A handled record moves nothing more.
            body.SetVelocity(Vector3f(0, velocity.y, 0));
            // The same record is sent again with handled still 1. The horizontal velocity was
            // cleared first, so a second use would bring back 5 and 2.
            box->SendMessageAny(kAnimatorMoveBuiltin, payload);
            EXPECT_EQ(Vector3f(0, velocity.y, 0), body.GetVelocity());

            // Weight 0 under gravity: the countering force leaves the vertical velocity alone for
            // the step; weight 1 lets gravity act in full.
            const float before = body.GetVelocity().y;
            // The countering force was added by the first message and is used up in this step;
            // setting the velocity since then has not removed it.
            Steps(1);
            // Under weight 1 the change is the full gravity times 0.02, under weight 0 it is zero,
            // and in the first case gravity is off.
            const float gravityStep = c.useGravity ? physics->GetGravity().y * 0.02f * c.gravityWeight : 0.0f;
            EXPECT_NEAR(before + gravityStep, body.GetVelocity().y, 1e-4f) << "weight " << g;
            DestroyObjectWithChecks(box, true);
        }
    }

    TEST_F(RigidbodyTest, RootMotionMovesAKinematicBodyWhichIsThenWrittenBack)
    {
        GameObject* box = Box("Lift", Vector3f(1, 2, 3), Vector3f(1, 1, 1), true);
        Rigidbody& body = BodyOf(box);
        body.SetIsKinematic(true);
        // Setting the position it already has is enough to make the transform drive the body,
        // which is the state that the message must end.
        TransformOf(box).SetPosition(Vector3f(1, 2, 3));
        ASSERT_TRUE(body.IsTransformDriven());
        RootMotionRecord record{Vector3f(0.5f, 0, -1), AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.25f), 1.0f, 0};
        MessagePayload payload = RootMotionPayload(record);
        box->SendMessageAny(kAnimatorMoveBuiltin, payload);
        EXPECT_EQ(1, record.handled);
        // The message makes the body the source of the pose again. Otherwise the next step would
        // take the old position from the transform and the motion would be lost.
        EXPECT_FALSE(body.IsTransformDriven());
        const Vector3f moved = body.GetPosition();
        // For a kinematic body the motion is added directly, with no division by time: (1, 2, 3) +
        // (0.5, 0, -1) = (1.5, 2, 2). The body has it before any step runs.
        EXPECT_NEAR(1.5f, moved.x, 1e-5f);
        EXPECT_NEAR(2.0f, moved.y, 1e-5f);
        EXPECT_NEAR(2.0f, moved.z, 1e-5f);
        Steps(1);
        const Vector3f written = TransformOf(box).GetPosition();
        EXPECT_NEAR(1.5f, written.x, 1e-4f);
        EXPECT_NEAR(2.0f, written.z, 1e-4f);

        // Non-finite motion is refused and leaves the record for another receiver.
        RootMotionRecord bad{Vector3f(NAN, 0, 0), Quaternionf(0, 0, 0, 1), 1.0f, 0};
        MessagePayload badPayload = RootMotionPayload(bad);
        box->SendMessageAny(kAnimatorMoveBuiltin, badPayload);
        EXPECT_EQ(0, bad.handled);
        // The body is still where the first record put it, so the NaN has not reached its pose.
        EXPECT_NEAR(1.5f, body.GetPosition().x, 1e-5f);
    }
}
