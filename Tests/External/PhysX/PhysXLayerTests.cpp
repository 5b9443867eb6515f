// The physics kit layer on its own: the kit's observable results over Bullet.

#include "External/PhysX/NxPhysics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
    // Keeps the errors the layer reports so that tests can count them: the non-finite test expects
    // six, and the moved static shape test expects none. Printed text is dropped, and a violated
    // assertion returns "continue" without adding an entry, so neither changes the count.
    class RecordingStream : public NxUserOutputStream
    {
    public:
        void reportError(NxErrorCode code, const char* message, const char*, int) override
        {
            // The code is an enum and goes in as its number, so an entry reads as the number, a
            // space and the message.
            errors.push_back(std::to_string(code) + " " + message);
        }
        NxAssertResponse reportAssertViolation(const char*, const char*, int) override { return NX_AR_CONTINUE; }
        void print(const char*) override {}
        std::vector<std::string> errors;
    };

    // A copy of one contact notification. The callback gets its pair by reference, so the tests
    // read these copied values after the step. The actor pointers are for comparing identity and
    // do not keep an actor alive once it is released.
    struct ContactEvent
    {
        NxActor* actors[2];
        NxU32 events;
        NxVec3 preSolverVelocity[2];
    };
    class RecordingContacts : public NxUserContactReport
    {
    public:
        void onContactNotify(NxContactPair& pair, NxU32 events) override
        {
            events_.push_back({{pair.actors[0], pair.actors[1]}, events, {pair.preSolverVelocity[0], pair.preSolverVelocity[1]}});
        }
        // Oldest first. Tests index it by arrival order and clear it before a new phase, so an
        // entry's index counts from the last clear.
        std::vector<ContactEvent> events_;
    };

    // One trigger notification. The shapes are kept by address, because the tests compare them
    // with what getShapes() returns for the actor.
    struct TriggerEvent
    {
        NxShape* trigger;
        NxShape* other;
        NxTriggerFlag status;
    };
    class RecordingTriggers : public NxUserTriggerReport
    {
    public:
        void onTrigger(NxShape& trigger, NxShape& other, NxTriggerFlag status) override { events.push_back({&trigger, &other, status}); }
        std::vector<TriggerEvent> events;
    };

    // Gives each test its own SDK and scene, built in SetUp and dropped in TearDown, so material
    // indices, group tables and step counts start fresh. Boxes made by the helpers go into this
    // scene, and Run advances it.
    class PhysXLayer : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The fixture's stream is handed over here, which is how refused calls in the tests
            // end up in stream.errors.
            sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &stream);
            ASSERT_NE(sdk, nullptr);
            NxSceneDesc desc;
            desc.gravity.set(0, -9.81f, 0);
            desc.flags = NX_SF_DISABLE_SCENE_MUTEX;
            scene = sdk->createScene(desc);
            ASSERT_NE(scene, nullptr);
            // The resting heights in the tests allow 0.02, twice this width, so a larger skin
            // could push correct results out of tolerance.
            sdk->setParameter(NX_SKIN_WIDTH, 0.01f);
        }
        void TearDown() override { sdk->release(); }

        // With no body in the descriptor the actor is static. Position is the box's centre and the
        // extents are halves: centre y -0.5 with half height 0.5 puts the top face at y = 0, the
        // floor level most resting heights are measured from. The descriptor holds the address of
        // the local box, which therefore has to live until createActor returns.
        NxActor* StaticBox(const NxVec3& position, const NxVec3& halfExtents, NxCollisionGroup group = 0)
        {
            NxBoxShapeDesc box;
            box.dimensions = halfExtents;
            box.group = group;
            NxActorDesc actor;
            actor.globalPose.t = position;
            actor.shapes.push_back(&box);
            return scene->createActor(actor);
        }
        // Makes a box of mass 1 with its centre at the given position. Returns null when the scene
        // refuses the descriptor, so callers check the pointer before using it.
        NxActor* DynamicBox(const NxVec3& position, const NxVec3& halfExtents, NxCollisionGroup group = 0,
            NxMaterialIndex material = 0)
        {
            NxBoxShapeDesc box;
            box.dimensions = halfExtents;
            box.group = group;
            box.materialIndex = material;
            NxBodyDesc body;
            body.mass = 1;
            // The solver iteration tests rely on this value: bodies whose count they leave alone
            // are expected to give 6.
            body.solverIterationCount = 6;
            NxActorDesc actor;
            actor.globalPose.t = position;
            actor.body = &body;
            actor.shapes.push_back(&box);
            // The mass properties are then taken from the shape with density 0 and total mass 1,
            // so the mass stays 1 and the inertia fits the box's size. Tests that need other
            // values set them afterwards.
            NxActor* made = scene->createActor(actor);
            if (made)
                made->updateMassFromShapes(0, 1);
            return made;
        }
        // Advances the fixture's scene by whole steps and waits for the results of each, so
        // positions and reports can be read as soon as it returns. At the default step, 50 steps
        // are one second.
        void Run(int steps, float dt = 0.02f)
        {
            for (int i = 0; i < steps; ++i)
            {
                scene->simulate(dt);
                scene->flushStream();
                // The second argument makes the call block until the step is done. Without the
                // wait, the next simulate or a read by the test could come before the results.
                scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
            }
        }

        // The SDK holds a pointer to this stream. As a member it outlives TearDown, where the SDK
        // is released.
        RecordingStream stream;
        NxPhysicsSDK* sdk = nullptr;
        NxScene* scene = nullptr;
    };

    // Does without the fixture, because it checks creation itself and needs to start with no SDK
    // in place.
    TEST(PhysXLayerStart, RefusesWrongVersionAndTheTestSwitch)
    {
        NxSDKCreateError error = NXCE_NO_ERROR;
        EXPECT_EQ(nullptr, NxCreatePhysicsSDK(0x02070000, nullptr, nullptr, NxPhysicsSDKDesc(), &error));
        EXPECT_EQ(NXCE_WRONG_VERSION, error);
        // The switch stays on until it is turned off, so it is cleared again below; left on, it
        // would fail the creation that follows and the SetUp of later tests in the same process.
        NxSetStartFailureForTesting(true);
        EXPECT_EQ(nullptr, NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr, NxPhysicsSDKDesc(), &error));
        EXPECT_EQ(NXCE_PHYSX_NOT_FOUND, error);
        NxSetStartFailureForTesting(false);
        NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr, NxPhysicsSDKDesc(), &error);
        ASSERT_NE(nullptr, sdk);
        EXPECT_EQ(sdk, NxGetPhysicsSDK());
        sdk->release();
        // Release also clears the global pointer, which shows that the accessor does not hand out
        // a released SDK.
        EXPECT_EQ(nullptr, NxGetPhysicsSDK());
    }

    TEST_F(PhysXLayer, BoxDroppedOnStaticBoxRestsWithinSkinWidthAndSleeps)
    {
        StaticBox(NxVec3(0, -0.5f, 0), NxVec3(2, 0.5f, 2));
        NxActor* box = DynamicBox(NxVec3(0, 5, 0), NxVec3(0.5f, 0.5f, 0.5f));
        ASSERT_NE(box, nullptr);
        // The box falls 4.5 m, from centre height 5 to 0.5, in a little under one second (about 48
        // steps). The 150 steps leave two more seconds to settle, and the next 50 give it time to
        // fall asleep.
        Run(150);
        EXPECT_NEAR(0.5f, box->getGlobalPosition().y, 0.02f);
        Run(50);
        EXPECT_TRUE(box->isSleeping());
        // Compared exactly: a sleeping body has a counter of zero, not merely a small one.
        EXPECT_EQ(0.0f, box->getWakeUpCounter());
    }

    // With gravity off, one step of dt from rest: the kit's meaning of each force mode.
    TEST_F(PhysXLayer, ForceModesChangeVelocityAsTheKitDefinesThem)
    {
        // With these numbers the expected speeds along x are 0.01 for NX_FORCE (2 * 0.02 / 4),
        // 0.04 for NX_ACCELERATION, 0.5 for the impulse modes and 2 for the velocity changes. They
        // lie far enough apart that a mixed-up mode cannot pass the 1e-5 tolerance.
        const float dt = 0.02f, mass = 4.0f, force = 2.0f;
        struct Case { NxForceMode mode; float expected; };
        const Case cases[] = {
            {NX_FORCE, force * dt / mass}, {NX_ACCELERATION, force * dt}, {NX_IMPULSE, force / mass},
            {NX_VELOCITY_CHANGE, force}, {NX_SMOOTH_IMPULSE, force / mass}, {NX_SMOOTH_VELOCITY_CHANGE, force}};
        for (const Case& c : cases)
        {
            // A new box for each mode starts from rest, and it is released at the end of the pass
            // so that the next one does not overlap it at the same spot.
            NxActor* box = DynamicBox(NxVec3(0, 10, 0), NxVec3(0.5f, 0.5f, 0.5f));
            box->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
            box->setAngularDamping(0);
            box->setMass(mass);
            // Three different moments make a mix-up of axes visible. The torque acts about z, so
            // the 5 is the one that counts.
            box->setMassSpaceInertiaTensor(NxVec3(2, 3, 5));
            box->addForce(NxVec3(force, 0, 0), c.mode);
            box->addTorque(NxVec3(0, 0, force), c.mode);
            Run(1, dt);
            EXPECT_NEAR(c.expected, box->getLinearVelocity().x, 1e-5f) << "mode " << c.mode;
            // Modes that ignore mass also ignore inertia, so the spin equals the linear result.
            // For the others the mass is multiplied back out and the z moment divided in: NX_FORCE
            // gives 0.01 * 4 / 5 = 0.008, the same as 2 * 0.02 / 5.
            const float expectedSpin = c.mode == NX_ACCELERATION || c.mode == NX_VELOCITY_CHANGE ||
                    c.mode == NX_SMOOTH_VELOCITY_CHANGE
                ? c.expected
                : c.expected * mass / 5.0f;
            EXPECT_NEAR(expectedSpin, box->getAngularVelocity().z, 1e-5f) << "mode " << c.mode;
            scene->releaseActor(*box);
        }
    }

    // The box first rests on the floor so that a contact pair exists, and then the table is
    // changed under it. This covers a pair already found, while the next test covers pairs not yet
    // met.
    TEST_F(PhysXLayer, GroupTableChangeDropsExistingPairs)
    {
        StaticBox(NxVec3(0, -0.5f, 0), NxVec3(2, 0.5f, 2), 1);
        NxActor* box = DynamicBox(NxVec3(0, 0.5f, 0), NxVec3(0.5f, 0.5f, 0.5f), 3);
        Run(20);
        EXPECT_NEAR(0.5f, box->getGlobalPosition().y, 0.02f);
        scene->setGroupCollisionFlag(3, 1, false);
        // Set as (3, 1) and read as (1, 3): the table is symmetric, and the order of the groups
        // does not matter.
        EXPECT_FALSE(scene->getGroupCollisionFlag(1, 3));
        // The box may have come to rest, and a sleeping body would stay in place even without its
        // floor. Awake, it falls about 0.8 m in the 20 steps, from 0.5 to about -0.3.
        box->wakeUp();
        Run(20);
        EXPECT_LT(box->getGlobalPosition().y, 0.0f) << "the resting pair must be dropped at once";
        // Back on: a fresh box on the floor rests again.
        scene->setGroupCollisionFlag(1, 3, true);
        // Placed at x and z of 1 with half size 0.25, it starts at 0.75 and so clears the first
        // box, which reaches 0.5.
        NxActor* second = DynamicBox(NxVec3(1, 0.6f, 1), NxVec3(0.25f, 0.25f, 0.25f), 3);
        Run(30);
        EXPECT_NEAR(0.25f, second->getGlobalPosition().y, 0.02f);
    }

    // The table as it stands when two actors meet decides, whichever of them was made first and
    // whichever way round Bullet hands the pair over: boxes above floors of either creation order.
    TEST_F(PhysXLayer, GroupTableChangedBeforeActorsMeetDecidesTheirPair)
    {
        // Made before both floors, while fallsLast is made after them, so the two pairs have
        // opposite creation orders. The boxes start 0.75 m above the floors, so no pair is
        // touching when the table changes.
        NxActor* fallsFirst = DynamicBox(NxVec3(-4, 1, 0), NxVec3(0.25f, 0.25f, 0.25f), 2);
        NxActor* floors[2] = {StaticBox(NxVec3(-4, -0.5f, 0), NxVec3(1, 0.5f, 1), 1), StaticBox(NxVec3(4, -0.5f, 0), NxVec3(1, 0.5f, 1), 1)};
        NxActor* fallsLast = DynamicBox(NxVec3(4, 1, 0), NxVec3(0.25f, 0.25f, 0.25f), 2);
        // The control: groups 0 and 0 are untouched by the change, so this box has to land as
        // usual.
        NxActor* kept = DynamicBox(NxVec3(0, 1, 0), NxVec3(0.25f, 0.25f, 0.25f), 0);
        NxActor* keptFloor = StaticBox(NxVec3(0, -0.5f, 0), NxVec3(1, 0.5f, 1), 0);
        ASSERT_TRUE(fallsFirst && floors[0] && floors[1] && fallsLast && kept && keptFloor);
        scene->setGroupCollisionFlag(2, 1, false);
        Run(60);
        // The floors reach down to y = -1, so a centre below that has passed right through. An
        // unhindered fall of 1.2 s covers about 7 m.
        EXPECT_LT(fallsFirst->getGlobalPosition().y, -1.0f);
        EXPECT_LT(fallsLast->getGlobalPosition().y, -1.0f);
        EXPECT_NEAR(0.25f, kept->getGlobalPosition().y, 0.02f);
        // Back on before the next two arrive.
        scene->setGroupCollisionFlag(1, 2, true);
        NxActor* again = DynamicBox(NxVec3(4, 1, 0), NxVec3(0.25f, 0.25f, 0.25f), 2);
        Run(60);
        EXPECT_NEAR(0.25f, again->getGlobalPosition().y, 0.02f);
    }

    TEST_F(PhysXLayer, ShapeGroupChangeAppliesToExistingPairs)
    {
        // Switched off while no shape is in group 5, so it has no effect until the box's shape is
        // moved there. The first 20 steps therefore form an ordinary resting pair in group 0.
        scene->setGroupCollisionFlag(5, 0, false);
        StaticBox(NxVec3(0, -0.5f, 0), NxVec3(2, 0.5f, 2), 0);
        NxActor* box = DynamicBox(NxVec3(0, 0.5f, 0), NxVec3(0.5f, 0.5f, 0.5f), 0);
        Run(20);
        box->getShapes()[0]->setGroup(5);
        box->wakeUp();
        Run(20);
        EXPECT_LT(box->getGlobalPosition().y, 0.0f);
    }

    // The floor keeps the default material and one box gets a bouncy one that asks for the larger
    // value. The bounce height then tells which combine mode won.
    TEST_F(PhysXLayer, RestitutionCombinesByTheStrongerMode)
    {
        NxMaterialDesc bouncy;
        bouncy.restitution = 1.0f;
        bouncy.restitutionCombineMode = NX_CM_MAX;
        NxMaterial* material = scene->createMaterial(bouncy);
        ASSERT_NE(material, nullptr);
        // Index 0 belongs to the scene's default material, so the first one created gets 1.
        EXPECT_EQ(1, material->getMaterialIndex());
        StaticBox(NxVec3(0, -0.5f, 0), NxVec3(4, 0.5f, 4));
        NxActor* dull = DynamicBox(NxVec3(-2, 2, 0), NxVec3(0.25f, 0.25f, 0.25f), 0, 0);
        NxActor* bouncing = DynamicBox(NxVec3(2, 2, 0), NxVec3(0.25f, 0.25f, 0.25f), 0, material->getMaterialIndex());
        float highestDull = 0, highestBounce = 0;
        bool landed = false;
        for (int i = 0; i < 100; ++i)
        {
            Run(1);
            // Heights count only once the box is moving up again. Otherwise the starting height of
            // 2 would be the maximum for both boxes. They fall from the same height, so the dull
            // one has landed too by then.
            if (bouncing->getLinearVelocity().y > 0.5f)
                landed = true;
            if (landed)
            {
                highestBounce = std::fmax(highestBounce, bouncing->getGlobalPosition().y);
                highestDull = std::fmax(highestDull, dull->getGlobalPosition().y);
            }
        }
        EXPECT_TRUE(landed);
        // Full restitution brings the centre back towards 2. A restitution of 0.5, the average of
        // 1 and 0, would return a quarter of the 1.75 m drop and reach only about 0.7, so this
        // limit separates the two modes.
        EXPECT_GT(highestBounce, 1.2f);
        EXPECT_LT(highestDull, 0.35f);
    }

    // The material a contact combines is the one the shape holds at the step: set after the
    // shape was made, and the scene's default once the shape's material is released.
    TEST_F(PhysXLayer, ContactsUseTheShapesCurrentMaterial)
    {
        NxMaterialDesc slippery;
        slippery.dynamicFriction = 0;
        slippery.staticFriction = 0;
        // The smaller value wins, so zero friction holds whatever coefficient the floor has.
        slippery.frictionCombineMode = NX_CM_MIN;
        NxMaterial* material = scene->createMaterial(slippery);
        ASSERT_NE(material, nullptr);
        StaticBox(NxVec3(0, -0.5f, 0), NxVec3(20, 0.5f, 20));
        NxActor* sliding = DynamicBox(NxVec3(-5, 0.25f, 0), NxVec3(0.25f, 0.25f, 0.25f));
        NxActor* braking = DynamicBox(NxVec3(-5, 0.25f, 5), NxVec3(0.25f, 0.25f, 0.25f));
        ASSERT_TRUE(sliding != nullptr && braking != nullptr);
        // The shape was created with material 0, and its sliding must follow the new index
        // although neither shape nor body is made again.
        sliding->getShapes()[0]->setMaterial(material->getMaterialIndex());
        sliding->setLinearVelocity(NxVec3(2, 0, 0));
        braking->setLinearVelocity(NxVec3(2, 0, 0));
        Run(30);
        EXPECT_GT(sliding->getLinearVelocity().x, 1.9f);
        // To drop from 2 to below 1 in 0.6 s, friction has to slow the box by at least 1.7 m/s², a
        // coefficient of about 0.17 or more. The slippery box may lose no more than 0.1 in the
        // same time.
        EXPECT_LT(braking->getLinearVelocity().x, 1.0f);

        scene->releaseMaterial(*material);
        // The speed is restored so that the same limit applies as for the braking box. The shape
        // was given no other material; releasing the one it used is what must bring the friction
        // back.
        sliding->setLinearVelocity(NxVec3(2, 0, 0));
        Run(30);
        EXPECT_LT(sliding->getLinearVelocity().x, 1.0f);
    }

    // The pair filter reads the actor's collision flag and shape groups from its Bullet body:
    // changes made after creation must reach it.
    TEST_F(PhysXLayer, CollisionFlagAndShapeGroupsSetAfterCreationDecidePairs)
    {
        // The floor is in group 1 and the boxes start in group 0, a pairing the table still
        // allows. So what differs between the three boxes is the change made to each before the
        // first step.
        StaticBox(NxVec3(0, -0.5f, 0), NxVec3(20, 0.5f, 20), 1);
        scene->setGroupCollisionFlag(1, 3, false);
        NxActor* ghost = DynamicBox(NxVec3(-4, 1, 0), NxVec3(0.25f, 0.25f, 0.25f));
        NxActor* restored = DynamicBox(NxVec3(0, 1, 0), NxVec3(0.25f, 0.25f, 0.25f));
        NxActor* regrouped = DynamicBox(NxVec3(4, 1, 0), NxVec3(0.25f, 0.25f, 0.25f));
        ASSERT_TRUE(ghost != nullptr && restored != nullptr && regrouped != nullptr);
        ghost->raiseActorFlag(NX_AF_DISABLE_COLLISION);
        restored->raiseActorFlag(NX_AF_DISABLE_COLLISION);
        // Set and cleared again without a step between, which checks that clearing the flag undoes
        // it in full. This box has to land while the ghost falls through.
        restored->clearActorFlag(NX_AF_DISABLE_COLLISION);
        regrouped->getShapes()[0]->setGroup(3);
        Run(60);
        EXPECT_LT(ghost->getGlobalPosition().y, -1.0f);
        EXPECT_GT(restored->getGlobalPosition().y, 0.2f);
        EXPECT_LT(regrouped->getGlobalPosition().y, -1.0f);
    }

    TEST_F(PhysXLayer, MaterialIndicesAreReusedAfterRelease)
    {
        NxMaterialDesc desc;
        NxMaterial* a = scene->createMaterial(desc);
        NxMaterial* b = scene->createMaterial(desc);
        EXPECT_EQ(1, a->getMaterialIndex());
        EXPECT_EQ(2, b->getMaterialIndex());
        // The lowest index becomes free while 2 is still taken. The lookup gives null until the
        // next creation takes 1 again, so an index kept across a release can come to name another
        // material.
        scene->releaseMaterial(*a);
        EXPECT_EQ(nullptr, scene->getMaterialFromIndex(1));
        EXPECT_EQ(1, scene->createMaterial(desc)->getMaterialIndex());
        // A restitution above 1 makes the descriptor invalid, and creation returns null.
        desc.restitution = 1.5f;
        EXPECT_EQ(nullptr, scene->createMaterial(desc));
    }

    // Two equal cubes at local x of -1 and 3 put the centre of mass at (-1 + 3) / 2 = 1, away from
    // the actor's origin. The actor pose has to stay where it was set, at x = 10, while the centre
    // of mass lies at 11 and the right cube at 13.
    TEST_F(PhysXLayer, ActorPoseStaysApartFromTheCentreOfMass)
    {
        NxBoxShapeDesc left, right;
        left.dimensions.set(0.5f, 0.5f, 0.5f);
        left.localPose.t.set(-1, 0, 0);
        right.dimensions.set(0.5f, 0.5f, 0.5f);
        right.localPose.t.set(3, 0, 0);
        NxBodyDesc body;
        body.mass = 2;
        NxActorDesc desc;
        desc.body = &body;
        desc.globalPose.t.set(10, 20, 30);
        desc.shapes = {&left, &right};
        NxActor* actor = scene->createActor(desc);
        ASSERT_NE(actor, nullptr);
        ASSERT_TRUE(actor->updateMassFromShapes(0, 2));
        EXPECT_NEAR(1.0f, actor->getCMassLocalPose().t.x, 1e-5f);
        const NxVec3 position = actor->getGlobalPosition();
        EXPECT_NEAR(10.0f, position.x, 1e-5f);
        EXPECT_NEAR(20.0f, position.y, 1e-5f);
        EXPECT_NEAR(11.0f, actor->getCMassGlobalPosition().x, 1e-5f);
        EXPECT_NEAR(13.0f, actor->getShapes()[1]->getGlobalPose().t.x, 1e-5f);
        // Principal inertia: the long axis (x) has the smallest moment.
        const NxVec3 inertia = actor->getMassSpaceInertiaTensor();
        // With 1 kg in each cube, the moment about x is about 0.33. About y each cube adds its
        // mass times the squared distance of 2 to the centre, which gives about 8.3.
        EXPECT_GT(inertia.y, inertia.x);
        // A trigger shape adds nothing to the mass properties.
        actor->getShapes()[1]->setFlag(NX_TRIGGER_ENABLE, true);
        // The mass properties change when this is called, not when the flag is set. Only the left
        // cube counts now, so the centre of mass moves to its position, -1.
        actor->updateMassFromShapes(0, 2);
        EXPECT_NEAR(-1.0f, actor->getCMassLocalPose().t.x, 1e-5f);
    }

    TEST_F(PhysXLayer, FrozenAxesHoldAfterAnOffCentreHit)
    {
        NxActor* box = DynamicBox(NxVec3(0, 1, 0), NxVec3(0.5f, 0.5f, 0.5f));
        box->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
        box->raiseBodyFlag((NxBodyFlag)(NX_BF_FROZEN_POS_Z | NX_BF_FROZEN_ROT_X | NX_BF_FROZEN_ROT_Y));
        // The point lies (0.3, 0.4, 0.2) from the centre, so the impulse has a moment of (1.6,
        // -0.9, -0.6). It would turn the box about all three axes and push it along z at 5 m/s if
        // nothing were frozen.
        box->addForceAtPos(NxVec3(3, 2, 5), NxVec3(0.3f, 1.4f, 0.2f), NX_IMPULSE);
        Run(50);
        const NxQuat q = box->getGlobalOrientationQuat();
        // Exact zero: a frozen position must not pick up even a rounding error, whereas the frozen
        // rotation axes get a small tolerance.
        EXPECT_EQ(0.0f, box->getGlobalPosition().z);
        EXPECT_NEAR(0.0f, q.x, 1e-6f);
        EXPECT_NEAR(0.0f, q.y, 1e-6f);
        EXPECT_GT(std::fabs(q.z), 0.01f) << "rotation about z stays free";
        // An impulse of 3 on a mass of 1 gives 3 m/s, about 3 m in the second simulated, so this
        // shows that the free axis still moves.
        EXPECT_GT(box->getGlobalPosition().x, 1.0f);
    }

    // Calls simulate directly, since Run would also fetch results. Neither the velocity nor
    // gravity may act, which is why the positions are compared exactly, and an empty step is not
    // counted.
    TEST_F(PhysXLayer, ZeroTimeStepMovesNothing)
    {
        NxActor* box = DynamicBox(NxVec3(0, 3, 0), NxVec3(0.5f, 0.5f, 0.5f));
        box->setLinearVelocity(NxVec3(1, 2, 3));
        for (int i = 0; i < 10; ++i)
            scene->simulate(0);
        EXPECT_EQ(3.0f, box->getGlobalPosition().y);
        EXPECT_EQ(0.0f, box->getGlobalPosition().x);
        EXPECT_EQ(0u, scene->getStepCount());
    }

    TEST_F(PhysXLayer, NonFiniteValuesAreRefusedAndChangeNothing)
    {
        NxActor* box = DynamicBox(NxVec3(0, 3, 0), NxVec3(0.5f, 0.5f, 0.5f));
        const float nan = std::nanf("");
        const float inf = INFINITY;
        box->setLinearVelocity(NxVec3(nan, 0, 0));
        box->addForce(NxVec3(0, inf, 0));
        box->setGlobalPosition(NxVec3(0, nan, 0));
        box->setMass(inf);
        box->getShapes()[0]->isBox()->setDimensions(NxVec3(nan, 1, 1));
        scene->setGravity(NxVec3(0, -inf, 0));
        // One report for each refused call above: velocity, force, position, mass, dimensions and
        // gravity.
        EXPECT_EQ(6u, stream.errors.size());
        // A step follows because a bad force or gravity that had been stored would reach the pose
        // only when it is integrated.
        Run(1);
        EXPECT_TRUE(box->getGlobalPose().isFinite());
        EXPECT_EQ(1.0f, box->getMass());
        EXPECT_EQ(0.5f, box->getShapes()[0]->isBox()->getDimensions().x);
    }

    // A static shape moved to a new world pose every step (a collider carried along by a moving,
    // spinning parent without a body of its own) stays where it is put, with its actor's pose a
    // rotation: the actor's pose must not drift with each move until it is not finite.
    TEST_F(PhysXLayer, StaticShapeMovedEveryStepKeepsAFinitePose)
    {
        NxActor* actor = StaticBox(NxVec3(0, 0, 0), NxVec3(0.5f, 0.5f, 0.5f));
        ASSERT_NE(actor, nullptr);
        NxShape* shape = actor->getShapes()[0];
        for (int step = 0; step < 300; ++step)
        {
            const float angle = 0.05f * float(step);
            // This axis has length 1 (0.36 + 0.4096 + 0.2304 = 1). Scaled by the sine of the half
            // angle, with the cosine as the last component, it gives a unit quaternion and so a
            // pure rotation.
            const NxVec3 axis(0.6f, 0.64f, 0.48f);
            const float s = std::sin(angle * 0.5f);
            NxMat34 pose;
            pose.M.fromQuat(NxQuat(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)));
            pose.t = NxVec3(0.5f, 0.2f * float(step), -0.1f);
            shape->setGlobalPose(pose);
            const NxMat34 placed = shape->getGlobalPose();
            ASSERT_TRUE(placed.isFinite()) << "step " << step;
            ASSERT_TRUE(actor->getGlobalPose().isFinite()) << "step " << step;
            for (int row = 0; row < 3; ++row)
            {
                // The rows of a rotation have length 1. A scale creeping in with each move shows
                // here long before the numbers stop being finite, so this finds the drift early.
                EXPECT_NEAR(actor->getGlobalPose().M.r[row].magnitude(), 1.0f, 1e-3f) << "step " << step;
                for (int column = 0; column < 3; ++column)
                    EXPECT_NEAR(placed.M.r[row][column], pose.M.r[row][column], 1e-3f) << "step " << step;
                EXPECT_NEAR(placed.t[row], pose.t[row], 1e-3f) << "step " << step;
            }
            // An EXPECT does not leave the loop by itself. Stopping after the first bad step
            // avoids repeating its failures for the remaining steps.
            if (::testing::Test::HasFailure())
                break;
        }
        // The message part of a gtest check is evaluated only when the check fails, so front() is
        // not called on an empty vector.
        EXPECT_TRUE(stream.errors.empty()) << stream.errors.front();
    }

    TEST_F(PhysXLayer, KinematicActorFollowsItsTargetAndPushes)
    {
        // Starts as an ordinary dynamic box and becomes kinematic through the flag. Its top face
        // is at 0.1, exactly where the rider's lower face starts (0.35 - 0.25).
        NxActor* platform = DynamicBox(NxVec3(0, 0, 0), NxVec3(1, 0.1f, 1));
        platform->raiseBodyFlag(NX_BF_KINEMATIC);
        NxActor* rider = DynamicBox(NxVec3(0, 0.35f, 0), NxVec3(0.25f, 0.25f, 0.25f));
        for (int i = 1; i <= 25; ++i)
        {
            // The target moves 0.02 per step of 0.02 s, a steady 1 m/s, and reaches 0.5 after 25
            // steps. A rider carried along would then be at about 0.5 + 0.1 + 0.25 = 0.85; one
            // left behind would stay below 0.75.
            platform->moveGlobalPosition(NxVec3(0, 0.02f * i, 0));
            Run(1);
        }
        EXPECT_NEAR(0.5f, platform->getGlobalPosition().y, 1e-5f);
        EXPECT_GT(rider->getGlobalPosition().y, 0.75f);
        // On a mass of 1 this would mean 1000 m/s. The platform must stay put, because forces do
        // not move a kinematic body.
        platform->addForce(NxVec3(0, 1000, 0), NX_IMPULSE);
        Run(1);
        EXPECT_NEAR(0.5f, platform->getGlobalPosition().y, 1e-5f);
    }

    TEST_F(PhysXLayer, SolverIterationsAreTheLargestAmongAwakeBodies)
    {
        NxActor* a = DynamicBox(NxVec3(0, 3, 0), NxVec3(0.5f, 0.5f, 0.5f));
        NxActor* b = DynamicBox(NxVec3(3, 3, 0), NxVec3(0.5f, 0.5f, 0.5f));
        a->setSolverIterationCount(3);
        b->setSolverIterationCount(11);
        Run(1);
        // The two boxes do not touch each other, so the count is a maximum over the awake bodies
        // of the scene and not something each body or contact gets for itself.
        EXPECT_EQ(11u, scene->getLastSolverIterationCount());
        b->putToSleep();
        Run(1);
        EXPECT_EQ(3u, scene->getLastSolverIterationCount());
    }

    // The step's iteration count comes from the bodies Bullet moves, however their counts came
    // to be: changed, made kinematic and back, released.
    TEST_F(PhysXLayer, SolverIterationsFollowCountChangesKinematicBodiesAndRelease)
    {
        NxActor* a = DynamicBox(NxVec3(0, 3, 0), NxVec3(0.5f, 0.5f, 0.5f));
        NxActor* b = DynamicBox(NxVec3(3, 3, 0), NxVec3(0.5f, 0.5f, 0.5f));
        NxActor* c = DynamicBox(NxVec3(6, 3, 0), NxVec3(0.5f, 0.5f, 0.5f));
        ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
        // The high count is set before the body becomes kinematic, so 30 would show up at once if
        // kinematic bodies were counted.
        c->setSolverIterationCount(30);
        c->raiseBodyFlag(NX_BF_KINEMATIC);
        struct Case
        {
            const char* what;
            std::function<void()> change;
            NxU32 iterations;
        };
        // The cases build on one another and have to run in this order. Body c is left alone after
        // its release, and lowering a to 2 still gives 6 because b holds that count until the last
        // case.
        const Case cases[] = {
            {"every body at the descriptor's count", [] {}, 6},
            {"a kinematic body's count does not count", [] {}, 6},
            {"one body raised", [&] { b->setSolverIterationCount(9); }, 9},
            {"lowered back", [&] { b->setSolverIterationCount(6); }, 6},
            {"the kinematic body moved by Bullet again", [&] { c->clearBodyFlag(NX_BF_KINEMATIC); }, 30},
            {"released", [&] { scene->releaseActor(*c); }, 6},
            {"below the others", [&] { a->setSolverIterationCount(2); }, 6},
            {"all at one count again", [&] { b->setSolverIterationCount(2); }, 2},
        };
        for (const Case& step : cases)
        {
            step.change();
            Run(1);
            EXPECT_EQ(step.iterations, scene->getLastSolverIterationCount()) << step.what;
        }
    }

    // A kinematic target or a smooth impulse waits for the next step; an actor released before it
    // takes its wait along and leaves the others' in place.
    TEST_F(PhysXLayer, WorkWaitingForTheStepSurvivesAReleasedActor)
    {
        // Made first and given its target first, so when it is released its wait is older than
        // those of the other two actors.
        NxActor* released = DynamicBox(NxVec3(0, 0, 0), NxVec3(1, 0.1f, 1));
        NxActor* platform = DynamicBox(NxVec3(5, 0, 0), NxVec3(1, 0.1f, 1));
        NxActor* pushed = DynamicBox(NxVec3(10, 5, 0), NxVec3(0.5f, 0.5f, 0.5f));
        ASSERT_TRUE(released != nullptr && platform != nullptr && pushed != nullptr);
        released->raiseBodyFlag(NX_BF_KINEMATIC);
        platform->raiseBodyFlag(NX_BF_KINEMATIC);
        pushed->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
        released->moveGlobalPosition(NxVec3(0, 1, 0));
        platform->moveGlobalPosition(NxVec3(5, 1, 0));
        // Gravity is off for this body, so any speed it has comes from this push: 1 m/s if the
        // push is taken once, 2 if the next step took it again.
        pushed->addForce(NxVec3(1, 0, 0), NX_SMOOTH_VELOCITY_CHANGE);
        scene->releaseActor(*released);
        Run(1);
        EXPECT_NEAR(1.0f, platform->getGlobalPosition().y, 1e-5f);
        EXPECT_NEAR(1.0f, pushed->getLinearVelocity().x, 1e-5f);
        // Taken once: the next step neither moves the platform nor pushes again.
        Run(1);
        EXPECT_NEAR(1.0f, platform->getGlobalPosition().y, 1e-5f);
        EXPECT_NEAR(1.0f, pushed->getLinearVelocity().x, 1e-5f);
    }

    // Contacts between shapes of the scene's default material are combined by Bullet from
    // per-body coefficients, all others by the layer's material callback. Both must give the same
    // coefficients: a box thrown spinning onto a floor, every shape of the default material in
    // one scene and of a material with the same values in the other, moves identically, also
    // after the values change in mid-flight.
    TEST_F(PhysXLayer, DefaultMaterialContactsCombineAsAnyOtherMaterial)
    {
        // The values loaded into a material. Static and dynamic friction are separate, so the
        // cases can cover both equal and unequal pairs.
        struct Values
        {
            float dynamicFriction, staticFriction, restitution;
            NxCombineMode frictionMode, restitutionMode;
            NxU32 flags;
        };
        struct Case
        {
            const char* what;
            Values before, after;
        };
        const Case cases[] = {
            {"the engine's default, then bouncier", {0.6f, 0.6f, 0, NX_CM_AVERAGE, NX_CM_AVERAGE, 0},
                {0.6f, 0.6f, 0.7f, NX_CM_AVERAGE, NX_CM_AVERAGE, 0}},
            {"multiplied and the larger, then slippery", {0.37f, 0.37f, 0.3f, NX_CM_MULTIPLY, NX_CM_MAX, 0},
                {0.05f, 0.05f, 0.3f, NX_CM_MIN, NX_CM_MAX, 0}},
            {"static apart from dynamic, then equal", {0.3f, 0.9f, 0.2f, NX_CM_AVERAGE, NX_CM_AVERAGE, 0},
                {0.45f, 0.45f, 0.2f, NX_CM_AVERAGE, NX_CM_AVERAGE, 0}},
            {"equal, then friction disabled", {0.8f, 0.8f, 0.1f, NX_CM_MAX, NX_CM_MIN, 0},
                {0.8f, 0.8f, 0.1f, NX_CM_MAX, NX_CM_MIN, NX_MF_DISABLE_FRICTION}},
        };
        // Starts from a fresh descriptor and fills in each of the values, so nothing from an
        // earlier load carries over. It works on an existing material, which lets the values
        // change under shapes that already use it.
        const auto load = [](NxMaterial& material, const Values& v) {
            NxMaterialDesc desc;
            desc.dynamicFriction = v.dynamicFriction;
            desc.staticFriction = v.staticFriction;
            desc.restitution = v.restitution;
            desc.frictionCombineMode = v.frictionMode;
            desc.restitutionCombineMode = v.restitutionMode;
            desc.flags = v.flags;
            material.loadFromDesc(desc);
        };
        for (const Case& c : cases)
        {
            // Each case gets two new scenes beside the fixture's, so the fixture's default
            // material stays as it was and no state passes from one case to the next.
            NxSceneDesc desc;
            desc.gravity.set(0, -9.81f, 0);
            NxScene* scenes[2] = {sdk->createScene(desc), sdk->createScene(desc)};
            ASSERT_TRUE(scenes[0] != nullptr && scenes[1] != nullptr);
            // The whole difference between the two scenes: the first uses the default material at
            // index 0, the second a created one. Everything else below is built from the same
            // numbers, so a difference in motion must come from how the contacts are combined.
            NxMaterial* materials[2] = {scenes[0]->getMaterialFromIndex(0), scenes[1]->createMaterial(NxMaterialDesc())};
            ASSERT_NE(nullptr, materials[1]);
            NxActor* boxes[2];
            for (int i = 0; i < 2; ++i)
            {
                load(*materials[i], c.before);
                NxBoxShapeDesc floorShape;
                floorShape.dimensions.set(20, 0.5f, 20);
                floorShape.materialIndex = materials[i]->getMaterialIndex();
                NxActorDesc floor;
                floor.globalPose.t.set(0, -0.5f, 0);
                floor.shapes.push_back(&floorShape);
                ASSERT_NE(nullptr, scenes[i]->createActor(floor));
                NxBoxShapeDesc boxShape;
                boxShape.dimensions.set(0.5f, 0.25f, 0.4f);
                boxShape.materialIndex = materials[i]->getMaterialIndex();
                NxBodyDesc body;
                body.mass = 1;
                body.linearVelocity.set(3, -1, 1);
                body.angularVelocity.set(2, 5, -1);
                NxActorDesc box;
                box.globalPose.t.set(0, 1.5f, 0);
                box.body = &body;
                box.shapes.push_back(&boxShape);
                boxes[i] = scenes[i]->createActor(box);
                ASSERT_NE(nullptr, boxes[i]);
            }
            for (int step = 0; step < 120; ++step)
            {
                if (step == 60)
                    for (int i = 0; i < 2; ++i)
                        load(*materials[i], c.after);
                // Run steps the fixture's scene, so these two are stepped here, in turn and with
                // the same step length.
                for (NxScene* scene : scenes)
                {
                    scene->simulate(0.02f);
                    scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
                }
                const NxVec3 p0 = boxes[0]->getGlobalPosition(), p1 = boxes[1]->getGlobalPosition();
                const NxVec3 v0 = boxes[0]->getAngularVelocity(), v1 = boxes[1]->getAngularVelocity();
                // Compared exactly and after each step. Equal coefficients lead to the same
                // arithmetic and so the same bits, while a tolerance would hide a small difference
                // until it had grown. The assertion stops at the first step that differs.
                ASSERT_TRUE(p0.x == p1.x && p0.y == p1.y && p0.z == p1.z && v0.x == v1.x && v0.y == v1.y && v0.z == v1.z)
                    << c.what << ", step " << step << ": (" << p0.x << ", " << p0.y << ", " << p0.z << ") against (" << p1.x
                    << ", " << p1.y << ", " << p1.z << ")";
            }
            // Guards against an empty success, since two boxes that never touched the floor would
            // also move identically. The largest half extent is 0.5, so a box lying on any of its
            // faces has its centre at or below that.
            EXPECT_LT(boxes[0]->getGlobalPosition().y, 0.55f) << c.what << ": the box must have landed";
            for (NxScene* scene : scenes)
                sdk->releaseScene(*scene);
        }
    }

    // Contact reports name the touching shapes whichever way the pair's coefficients were
    // combined: an actor of one shape of the default material on another, and a compound of two
    // shapes of another material.
    TEST_F(PhysXLayer, ContactReportsNameTheTouchingShapes)
    {
        struct Touch
        {
            NxActor* actors[2];
            NxShape* shapes[2];
        };
        struct Recorder : NxUserContactReport
        {
            void onContactNotify(NxContactPair& pair, NxU32) override
            {
                // One notification covers a pair of actors and can hold several shape pairs. Each
                // becomes its own entry, so the compound's two shapes can be counted separately.
                for (NxU32 i = 0; i < pair.stream.pairCount; ++i)
                    touches.push_back({{pair.actors[0], pair.actors[1]}, {pair.stream.pairs[i].shapes[0], pair.stream.pairs[i].shapes[1]}});
            }
            std::vector<Touch> touches;
        } reports;
        scene->setUserContactReport(&reports);
        scene->setActorGroupPairFlags(0, 0, NX_NOTIFY_ON_TOUCH);
        NxMaterial* other = scene->createMaterial(NxMaterialDesc());
        ASSERT_NE(nullptr, other);
        NxActor* floor = StaticBox(NxVec3(0, -0.5f, 0), NxVec3(10, 0.5f, 10));
        // The lower face is at -0.01, slightly inside the floor, so the contact exists in the very
        // first step. The compound is placed at the same height.
        NxActor* plain = DynamicBox(NxVec3(-3, 0.49f, 0), NxVec3(0.5f, 0.5f, 0.5f));
        NxBoxShapeDesc left, right;
        left.dimensions.set(0.5f, 0.5f, 0.5f);
        left.localPose.t.set(-0.6f, 0, 0);
        left.materialIndex = other->getMaterialIndex();
        // The copy takes over the size and the material, leaving the position to be changed. At x
        // of -0.6 and 0.6 the cubes have a gap of 0.2 between them, so each one touches the floor
        // by itself.
        right = left;
        right.localPose.t.set(0.6f, 0, 0);
        NxBodyDesc body;
        body.mass = 1;
        NxActorDesc compoundDesc;
        compoundDesc.globalPose.t.set(3, 0.49f, 0);
        compoundDesc.body = &body;
        compoundDesc.shapes.push_back(&left);
        compoundDesc.shapes.push_back(&right);
        NxActor* compound = scene->createActor(compoundDesc);
        ASSERT_TRUE(plain != nullptr && compound != nullptr);
        // A single step, because the touch flag reports again in each step that the contact lasts,
        // and the counts below expect exactly one.
        Run(1);
        int plainTouches = 0, compoundTouches[2] = {0, 0};
        for (const Touch& touch : reports.touches)
        {
            for (int side = 0; side < 2; ++side)
            {
                NxActor* actor = touch.actors[side];
                NxShape* shape = touch.shapes[side];
                ASSERT_NE(nullptr, shape);
                // The actor and shape arrays have to agree by index: side 0 of one belongs to side
                // 0 of the other. The sides themselves may come in either order, which is why both
                // are checked.
                EXPECT_EQ(actor, &shape->getActor());
                if (actor == floor)
                    EXPECT_EQ(floor->getShapes()[0], shape);
                else if (actor == plain)
                    plainTouches += shape == plain->getShapes()[0];
                else if (actor == compound)
                    ++compoundTouches[shape == compound->getShapes()[0] ? 0 : 1];
            }
        }
        EXPECT_EQ(1, plainTouches);
        EXPECT_EQ(1, compoundTouches[0]);
        EXPECT_EQ(1, compoundTouches[1]);
    }

    // Between steps, queries meet the bodies where the last step left them: a body thrown back
    // by a bounce ends the step outside the box the broad phase gave it for the step, one that
    // creeps stays inside it.
    TEST_F(PhysXLayer, QueriesBetweenStepsMeetBodiesWhereTheStepLeftThem)
    {
        NxMaterialDesc bouncy;
        bouncy.restitution = 1;
        bouncy.restitutionCombineMode = NX_CM_MAX;
        NxMaterial* material = scene->createMaterial(bouncy);
        ASSERT_NE(nullptr, material);
        StaticBox(NxVec3(0, -0.5f, 0), NxVec3(50, 0.5f, 50));
        // The box falls 4.75 m and lands at over 9 m/s after about 49 steps, so the bounce happens
        // within the 60 steps below.
        NxActor* bouncing = DynamicBox(NxVec3(-5, 5, 0), NxVec3(0.25f, 0.25f, 0.25f), 0, material->getMaterialIndex());
        NxActor* creeping = DynamicBox(NxVec3(5, 2, 0), NxVec3(0.25f, 0.25f, 0.25f));
        ASSERT_TRUE(bouncing != nullptr && creeping != nullptr);
        creeping->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
        creeping->setLinearVelocity(NxVec3(0.5f, 0, 0));
        bool bounced = false;
        for (int step = 0; step < 60; ++step)
        {
            Run(1);
            bounced = bounced || bouncing->getLinearVelocity().y > 5;
            for (NxActor* body : {bouncing, creeping})
            {
                // Rays across the body near its upper face and just ahead of it.
                const NxVec3 at = body->getGlobalPosition();
                NxRaycastHit hit;
                // The half height is 0.25, so this ray passes 0.05 below the upper face and the
                // next one 0.05 above it. At 9 m/s a body moves 0.18 m in a step, so a query using
                // the position of an earlier step would get one of them wrong. Both start 5 m
                // before the body and reach 10 m.
                const NxRay top(at + NxVec3(0, 0.2f, -5), NxVec3(0, 0, 1));
                EXPECT_EQ(body->getShapes()[0], scene->raycastClosestShape(top, NX_DYNAMIC_SHAPES, hit, 0xFFFFFFFFu, 10))
                    << (body == bouncing ? "bouncing" : "creeping") << ", step " << step;
                const NxRay above(at + NxVec3(0, 0.3f, -5), NxVec3(0, 0, 1));
                EXPECT_EQ(nullptr, scene->raycastClosestShape(above, NX_DYNAMIC_SHAPES, hit, 0xFFFFFFFFu, 10)) << "step " << step;
            }
        }
        EXPECT_TRUE(bounced);
        // At 0.5 m/s for 1.2 s the box covers 0.6 m, so it really was moving while the rays were
        // cast.
        EXPECT_GT(creeping->getGlobalPosition().x, 5.5f);
    }

    // A body's Bullet shapes are remade when a shape is resized, added or released; each
    // collides as it stands afterwards.
    TEST_F(PhysXLayer, ShapesResizedAddedAndReleasedCollideAsTheyStand)
    {
        StaticBox(NxVec3(0, -0.5f, 0), NxVec3(20, 0.5f, 20));
        NxActor* box = DynamicBox(NxVec3(0, 2, 0), NxVec3(0.5f, 0.5f, 0.5f));
        ASSERT_NE(nullptr, box);
        struct Case
        {
            const char* what;
            std::function<void()> change;
            float restingHeight;
        };
        NxShape* first = box->getShapes()[0];
        // The changes add up from case to case, so the order matters. The resting height is the
        // distance from the actor's origin to its lowest point: for the sphere 1.25 + 0.5 = 1.75,
        // which stays the same once the box above it is gone. The first shape is not used after
        // its release.
        const Case cases[] = {
            {"as made", [] {}, 0.5f},
            {"resized", [&] { first->isBox()->setDimensions(NxVec3(0.5f, 0.25f, 0.5f)); }, 0.25f},
            {"resized again", [&] { first->isBox()->setDimensions(NxVec3(0.5f, 0.75f, 0.5f)); }, 0.75f},
            {"a lower sphere added", [&] {
                 NxSphereShapeDesc sphere;
                 sphere.radius = 0.5f;
                 sphere.localPose.t.set(0, -1.25f, 0);
                 // A fatal check returns from this lambda only, so the loop goes on and the height
                 // check below reports as well.
                 ASSERT_NE(nullptr, box->createShape(sphere));
             }, 1.75f},
            {"the box released", [&] { box->releaseShape(*first); }, 1.75f},
        };
        for (const Case& c : cases)
        {
            c.change();
            // Resets what the last case left behind: the rotation first, then the height, then
            // both velocities. The wake-up is needed because the body may have fallen asleep at
            // rest.
            box->setGlobalPose(NxMat34());
            box->setGlobalPosition(NxVec3(0, 3, 0));
            box->setLinearVelocity(NxVec3(0, 0, 0));
            box->setAngularVelocity(NxVec3(0, 0, 0));
            box->wakeUp();
            Run(100);
            EXPECT_NEAR(c.restingHeight, box->getGlobalPosition().y, 0.03f) << c.what;
        }
    }

    TEST_F(PhysXLayer, WakeCounterCountsDownToSleep)
    {
        NxActor* box = DynamicBox(NxVec3(0, 3, 0), NxVec3(0.5f, 0.5f, 0.5f));
        // Without gravity the box has no motion that could keep it awake, so the counter alone
        // decides when it sleeps.
        box->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
        box->wakeUp(1.0f);
        EXPECT_NEAR(1.0f, box->getWakeUpCounter(), 1e-6f);
        // 45 steps are 0.9 s, still short of the counter's 1 s. The 10 steps after them bring it
        // to 1.1 s, past the end.
        Run(45);
        EXPECT_FALSE(box->isSleeping());
        Run(10);
        EXPECT_TRUE(box->isSleeping());
        // Giving a sleeping body a velocity wakes it with no separate call.
        box->setLinearVelocity(NxVec3(1, 0, 0));
        EXPECT_FALSE(box->isSleeping());
    }

    TEST_F(PhysXLayer, FlatBoxIsLegal)
    {
        // A half height of 0 leaves a flat plate at y = 0. The box still has to land on it, with
        // its centre at 0.5.
        StaticBox(NxVec3(0, 0, 0), NxVec3(2, 0, 2));
        NxActor* box = DynamicBox(NxVec3(0, 1, 0), NxVec3(0.5f, 0.5f, 0.5f));
        Run(100);
        EXPECT_NEAR(0.5f, box->getGlobalPosition().y, 0.02f);
        NxBounds3 bounds;
        box->getShapes()[0]->getWorldBounds(bounds);
        // The tolerance is a tenth of the skin width, so the bounds must be those of the shape
        // itself, without a collision margin added.
        EXPECT_NEAR(1.0f, bounds.max.x - bounds.min.x, 1e-3f);
    }

    // Contacts are reported by the groups the actors are in now and the pair flags as they stand,
    // however the groups and flags came to be: set at creation, changed later, changed back.
    TEST_F(PhysXLayer, ContactReportsFollowGroupChangesAndPairFlags)
    {
        RecordingContacts reports;
        scene->setUserContactReport(&reports);
        const NxU32 all = NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH | NX_NOTIFY_ON_END_TOUCH;
        scene->setActorGroupPairFlags(0, 1, all);
        NxActor* floor = StaticBox(NxVec3(0, -0.5f, 0), NxVec3(5, 0.5f, 5));
        // Overlaps the floor by 0.01, so the contact lasts from the first step on, and what
        // changes below is whether it gets reported.
        NxActor* box = DynamicBox(NxVec3(0, 0.49f, 0), NxVec3(0.5f, 0.5f, 0.5f));
        Run(5);
        EXPECT_TRUE(reports.events_.empty()) << "groups 0 and 0 ask for nothing";

        box->setGroup(1);
        Run(1);
        ASSERT_EQ(1u, reports.events_.size());
        // The contact is several steps old, but it counts as starting in the first step in which
        // the pair asks for reports. That step also carries the touch flag, while the one after it
        // has the touch flag alone.
        EXPECT_EQ(NxU32(NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH), reports.events_[0].events);
        Run(1);
        ASSERT_EQ(2u, reports.events_.size());
        EXPECT_EQ(NxU32(NX_NOTIFY_ON_TOUCH), reports.events_[1].events);

        // Back in group 0 the pair asks for nothing, its end included.
        box->setGroup(0);
        Run(3);
        EXPECT_EQ(2u, reports.events_.size());

        // A pair flag for groups 0 and 0 makes the same pair start again.
        scene->setActorGroupPairFlags(0, 0, NX_NOTIFY_ON_START_TOUCH);
        Run(2);
        // Two steps were run but just one event was added, because the pair asked for the start
        // and not for lasting touches.
        ASSERT_EQ(3u, reports.events_.size());
        EXPECT_EQ(NxU32(NX_NOTIFY_ON_START_TOUCH), reports.events_[2].events);
        // Silences the resting box again, so that events after this point come from the falling
        // one.
        scene->setActorGroupPairFlags(0, 0, 0);

        // A box dropped in group 1 starts touching with the speed it fell at, before the solver.
        NxActor* falling = DynamicBox(NxVec3(3, 2, 0), NxVec3(0.5f, 0.5f, 0.5f));
        falling->setGroup(1);
        reports.events_.clear();
        // Stops at the first report, after a fall of about 28 steps. The limit of 100 ends the
        // loop if no report comes.
        for (int step = 0; step < 100 && reports.events_.empty(); ++step)
            Run(1);
        ASSERT_FALSE(reports.events_.empty());
        const ContactEvent& start = reports.events_[0];
        EXPECT_EQ(NxU32(NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH), start.events);
        // Which actor comes first in the pair is not fixed, so the index is looked up and then
        // used for the velocity as well.
        const int fallingIndex = start.actors[0] == falling ? 0 : 1;
        EXPECT_EQ(floor, start.actors[1 - fallingIndex]);
        // A fall of 1.5 m gives about -5.4 m/s. After the solver the speed would be near zero, so
        // this limit tells the two apart.
        EXPECT_LT(start.preSolverVelocity[fallingIndex].y, -1.0f);

        // Released, the reporting boxes leave the counts: the floor alone reports nothing.
        scene->releaseActor(*falling);
        scene->releaseActor(*box);
        reports.events_.clear();
        Run(3);
        EXPECT_TRUE(reports.events_.empty());
    }

    // A trigger is found whether its shape was made one at creation or afterwards, and stops
    // when it is one no more or its actor is gone.
    TEST_F(PhysXLayer, TriggersMadeAndUnmadeAfterCreationReportAsTheyStand)
    {
        RecordingTriggers reports;
        scene->setUserTriggerReport(&reports);
        NxActor* zone = StaticBox(NxVec3(0, 0, 0), NxVec3(2, 2, 2));
        NxShape* zoneShape = zone->getShapes()[0];
        NxActor* visitor = DynamicBox(NxVec3(10, 0, 0), NxVec3(0.5f, 0.5f, 0.5f));
        visitor->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
        Run(1);

        // The zone is made a trigger before the visitor is put inside it. As a solid box it would
        // push the visitor out again.
        zoneShape->setFlag(NX_TRIGGER_ENABLE, true);
        visitor->setGlobalPosition(NxVec3(0, 0, 0));
        Run(2);
        // Two steps give two events: entering in the first and staying in the second.
        ASSERT_EQ(2u, reports.events.size());
        EXPECT_EQ(zoneShape, reports.events[0].trigger);
        EXPECT_EQ(visitor->getShapes()[0], reports.events[0].other);
        EXPECT_EQ(NX_TRIGGER_STATUS_ENTER, reports.events[0].status);
        EXPECT_EQ(NX_TRIGGER_STATUS_STAY, reports.events[1].status);

        visitor->setGlobalPosition(NxVec3(10, 0, 0));
        Run(1);
        ASSERT_EQ(3u, reports.events.size());
        EXPECT_EQ(NX_TRIGGER_STATUS_LEAVE, reports.events[2].status);

        zoneShape->setFlag(NX_TRIGGER_ENABLE, false);
        Run(1);
        EXPECT_EQ(3u, reports.events.size()) << "no trigger any more";

        // A second trigger made at creation around the visitor; the first made one again and
        // released before the step.
        NxBoxShapeDesc box;
        box.dimensions.set(2, 2, 2);
        // Added with an "or" so that the descriptor's default shape flags stay set.
        box.shapeFlags |= NX_TRIGGER_ENABLE;
        NxActorDesc desc;
        desc.globalPose.t = visitor->getGlobalPosition();
        desc.shapes.push_back(&box);
        NxActor* second = scene->createActor(desc);
        ASSERT_NE(second, nullptr);
        zoneShape->setFlag(NX_TRIGGER_ENABLE, true);
        scene->releaseActor(*zone);
        reports.events.clear();
        Run(1);
        // The visitor has been inside the second trigger since it was created, and this counts as
        // entering in its first step. The released zone adds nothing, although it was a trigger
        // again when it went.
        ASSERT_EQ(1u, reports.events.size());
        EXPECT_EQ(second->getShapes()[0], reports.events[0].trigger);
        EXPECT_EQ(NX_TRIGGER_STATUS_ENTER, reports.events[0].status);
        scene->releaseActor(*second);
        reports.events.clear();
        Run(1);
        // The visitor was still inside when the trigger was released, and no leave event follows
        // for it.
        EXPECT_TRUE(reports.events.empty());
    }
}
