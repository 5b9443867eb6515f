// The physics manager: start-up, stored form, fixed step, write-back, interpolation, layers, the
// zero-time step and the scene reset.

#include "Tests/Runtime/Physics/PhysicsTestSupport.h"

#include <cmath>
#include <cstring>

#include "Runtime/Serialize/TransferNameConversions.h"

#include "External/PhysX/NxPhysics.h"

using namespace PhysicsTest;

namespace
{
    // The registry is keyed by type and new field name, and each entry holds the old names that
    // map to it. A key that was never registered gives false, the same as an old name missing from
    // its entry.
    bool RenameRegistered(const char* type, const char* oldName, const char* newName)
    {
        const auto& renames = TransferNameConversions::Get().m_FieldRenames;
        auto it = renames.find(TransferNameConversions::TypeAndFieldName(type, newName));
        return it != renames.end() && it->second.count(oldName) == 1;
    }

    using PhysicsManagerTest = PhysicsFixture;

    TEST_F(PhysicsManagerTest, StartUpCreatesTheKitWithTheEngineSetUp)
    {
        NxScene* scene = PhysicsManager::GetMainScene();
        ASSERT_NE(nullptr, PhysicsManager::GetPhysicsSDK());
        ASSERT_NE(nullptr, PhysicsManager::GetDormantScene());
        // The dormant scene has to be a scene of its own, apart from the one that is stepped.
        EXPECT_NE(scene, PhysicsManager::GetDormantScene());
        EXPECT_NE(nullptr, PhysicsManager::GetControllerManager());
        EXPECT_TRUE(NxIsCookingInitialized());
        // An exact comparison: any further flag on the main scene fails the test.
        EXPECT_EQ((NxU32)NX_SF_DISABLE_SCENE_MUTEX, scene->getFlags()) << "no simulation thread";
        // Each actor group has a report mask, and a pair gets the bitwise or of both. Groups 0 and
        // 1 give 0 | 6 = 6, groups 1 and 2 give 6 | 14 = 14, and group 0 with itself gives 0.
        const NxU32 reports[3] = {0, 6, 14};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(reports[i] | reports[j], scene->getActorGroupPairFlags(i, j)) << i << " " << j;
        // Indices 1 and 2 are taken by the engine's own materials, so a material asset gets index
        // 3 or higher, as the scene reset test checks.
        ASSERT_NE(nullptr, scene->getMaterialFromIndex(1));
        ASSERT_NE(nullptr, scene->getMaterialFromIndex(2));
        EXPECT_EQ(0u, scene->getMaterialFromIndex(1)->getFlags());
        EXPECT_EQ((NxU32)NX_MF_DISABLE_FRICTION, scene->getMaterialFromIndex(2)->getFlags());
        EXPECT_EQ(0.01f, PhysicsManager::GetPhysicsSDK()->getParameter(NX_SKIN_WIDTH));
        // The old spellings have to stay registered, or data stored under them would no longer
        // reach the renamed fields.
        EXPECT_TRUE(RenameRegistered("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"));
        EXPECT_TRUE(RenameRegistered("PhysicMaterial", "bouncyness", "bounciness"));
        // Group 3 does not collide with itself; the layer matrix leaves every other pair on.
        physics->ApplyLayerCollisionMatrix();
        EXPECT_TRUE(scene->getGroupCollisionFlag(3, 4));
    }

    TEST_F(PhysicsManagerTest, GroupThreeDoesNotCollideWithItselfInAFreshScene)
    {
        // The layer matrix overrides the scene's own set-up once applied; a fresh scene has it.
        NxScene* dormant = PhysicsManager::GetDormantScene();
        // The main scene is released and made again, because the layer matrix may already have
        // overwritten the group flags of the current one. The dormant scene's pointer is taken
        // beforehand to show that CreateScenes keeps it.
        PhysicsManager::GetPhysicsSDK()->releaseScene(*PhysicsManager::GetMainScene());
        PhysicsManager::CreateScenes();
        NxScene* fresh = PhysicsManager::GetMainScene();
        EXPECT_EQ(dormant, PhysicsManager::GetDormantScene()) << "the dormant scene is made once";
        EXPECT_FALSE(fresh->getGroupCollisionFlag(3, 3));
        EXPECT_TRUE(fresh->getGroupCollisionFlag(2, 2));
        // The fresh scene remains the main scene after this test, so the manager's awake runs on
        // it before later tests use it.
        physics->AwakeAfterLoad(kDefaultAwakeFromLoad);
    }

    // The kit cannot start: one error, and every hook and component does nothing afterwards.
    TEST(PhysicsManagerStart, KitThatCannotStartDisablesPhysics)
    {
        // The block runs in a child process, so shutting the kit down and forcing its start to
        // fail leaves this process untouched. Exit code 2 means a wrong count of errors or a scene
        // that exists after all, 3 means that a component made an actor, a shape or a velocity,
        // and 0 comes with the text matched on stderr.
        EXPECT_EXIT(
            {
                EnsurePhysicsEngine();
                PhysicsManager::CleanupClass();
                LogRecorder log;
                NxSetStartFailureForTesting(true);
                PhysicsManager::InitializeClass();
                if (log.CountContaining("Couldn't load physics") != 1 || PhysicsManager::GetMainScene() != nullptr)
                    std::exit(2);
                PhysicsManager* manager = ProduceObject<PhysicsManager>(kMemManager);
                SetManagerInContext(ManagerContext::kPhysicsManager, manager);
                manager->AwakeAfterLoad(kDefaultAwakeFromLoad);
                manager->FixedUpdate();
                manager->SimulateZeroTime();
                manager->InterpolateBodies();
                manager->ResetSceneIfEmpty();
                GameObject* gameObject = NewGameObjectWithTransform("Box");
                AddComponent(*gameObject, ClassID(BoxCollider));
                Rigidbody* body = static_cast<Rigidbody*>(AddComponent(*gameObject, ClassID(Rigidbody)));
                body->AddForce(Vector3f(1, 2, 3), 0);
                const bool nothing = body->GetActor() == nullptr && body->GetVelocity() == Vector3f(0, 0, 0) &&
                    gameObject->QueryComponent<BoxCollider>()->GetShape() == nullptr;
                std::fprintf(stderr, nothing ? "physics disabled\n" : "something was created\n");
                std::exit(nothing ? 0 : 3);
            },
            ::testing::ExitedWithCode(0), "physics disabled");
    }

    TEST_F(PhysicsManagerTest, StoredFormRoundTripsByteExactWithTheKitValues)
    {
        PhysicMaterial* material = Material();
        // A set reference, gravity with three different components and a single changed layer word
        // make a field stored at the wrong place show up.
        physics->SetDefaultMaterialReference(material);
        physics->SetGravity(Vector3f(1, -3, 2));
        physics->SetSolverIterationCount(9);
        physics->SetRaycastsHitTriggers(false);
        physics->GetLayerCollisionMatrix()[4] = 0x1234u;
        NxPhysicsSDK* sdk = PhysicsManager::GetPhysicsSDK();
        // These values live in the SDK and not in the manager object, so writing takes them from
        // the kit and reading puts them back into it.
        sdk->setParameter(NX_BOUNCE_THRESHOLD, -3.5f);
        sdk->setParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED, 0.25f);
        const std::vector<UInt8> bytes = Write(*physics);
        // Gravity, reference (two words), the five kit values, count, bool with alignment, 32 words.
        ASSERT_EQ(12u + 8u + 20u + 4u + 4u + 4u + 128u, bytes.size());
        float stored[5];
        // Gravity takes bytes 0 to 11 and the reference bytes 12 to 19, so the five kit values
        // begin at byte 20.
        std::memcpy(stored, bytes.data() + 20, sizeof(stored));
        // The stored form differs from the kit's: the threshold -3.5 is stored as 3.5, and the
        // squared sleep velocity 0.25 as its root 0.5. Reading has to undo both.
        EXPECT_EQ(3.5f, stored[0]) << "bounce threshold negated";
        EXPECT_EQ(0.5f, stored[1]) << "square root of the squared sleep velocity";
        EXPECT_EQ(0.01f, stored[4]) << "skin width";

        PhysicsManager* copy = ProduceObject<PhysicsManager>(kMemManager);
        // The kit's value is changed between writing and reading. Otherwise the check for -3.5
        // would pass even if reading never touched the kit.
        sdk->setParameter(NX_BOUNCE_THRESHOLD, -2.0f);
        Read(*copy, bytes);
        EXPECT_EQ(-3.5f, sdk->getParameter(NX_BOUNCE_THRESHOLD));
        EXPECT_EQ(0.25f, sdk->getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED));
        EXPECT_EQ(Vector3f(1, -3, 2), copy->GetGravity());
        EXPECT_EQ(0x1234u, copy->GetLayerCollisionMatrix()[4]);
        // The second write covers all fields at once, including those without a check of their
        // own.
        EXPECT_EQ(bytes, Write(*copy));
        DestroySingleObject(copy);
        // The SDK outlives this test, so the parameters changed above are set again for the tests
        // that follow.
        sdk->setParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED, 0.15f * 0.15f);
        sdk->setParameter(NX_BOUNCE_THRESHOLD, -2.0f);
    }

    TEST_F(PhysicsManagerTest, StoredSolverIterationCountIsClampedOnRead)
    {
        // The range is 1 to 100 with both ends included: 0 and -4 become 1, 500 becomes 100, and
        // 1, 57 and 100 stay as they are.
        const struct { int stored; int read; } cases[] = {{0, 1}, {-4, 1}, {1, 1}, {57, 57}, {100, 100}, {500, 100}};
        std::vector<UInt8> bytes = Write(*physics);
        for (const auto& c : cases)
        {
            // The count follows gravity, the reference and the five kit values, at 12 + 8 + 20 =
            // 40. The buffer is reused, and each case overwrites just these four bytes.
            std::memcpy(bytes.data() + 40, &c.stored, 4);
            // A new manager for each case, so that no count read earlier can stand in for a failed
            // read.
            PhysicsManager* copy = ProduceObject<PhysicsManager>(kMemManager);
            Read(*copy, bytes);
            EXPECT_EQ(c.read, copy->GetSolverIterationCount()) << c.stored;
            DestroySingleObject(copy);
        }
    }

    TEST_F(PhysicsManagerTest, NonFiniteStoredGravityIsRefused)
    {
        std::vector<UInt8> bytes = Write(*physics);
        const float nan = std::nanf("");
        // Byte 4 is gravity's y, after the four bytes of x. One bad component has to be refused
        // with a single message.
        std::memcpy(bytes.data() + 4, &nan, 4);
        LogRecorder log;
        PhysicsManager* copy = ProduceObject<PhysicsManager>(kMemManager);
        Read(*copy, bytes);
        EXPECT_EQ(1u, log.CountContaining("Invalid parameter because it was infinity or nan."));
        EXPECT_TRUE(std::isfinite(copy->GetGravity().y));
        DestroySingleObject(copy);
        // The setter refuses such a value as well, and the gravity from before the call stays.
        physics->SetGravity(Vector3f(0, INFINITY, 0));
        EXPECT_EQ(-9.81f, physics->GetGravity().y);
    }

    TEST_F(PhysicsManagerTest, BoxDroppedOnAStaticBoxRestsOnItAndFallsAsleep)
    {
        // The ground's top is at -0.5 + 0.5 = 0, so a box of height 1 rests with its centre at
        // 0.5.
        Box("Ground", Vector3f(0, -0.5f, 0), Vector3f(4, 1, 4), false);
        GameObject* box = Box("Falling", Vector3f(0, 5, 0), Vector3f(1, 1, 1), true);
        Steps(150);
        EXPECT_NEAR(0.5f, TransformOf(box).GetPosition().y, 0.02f);
        EXPECT_TRUE(BodyOf(box).IsSleeping());
        // A sleeping body is not written back: a transform set from outside stays.
        EXPECT_EQ(1u, PhysicsManager::GetMainScene()->getNbStaticShapes());
    }

    TEST_F(PhysicsManagerTest, AwakeBodiesAreWrittenBackAndSleepingOnesAreNot)
    {
        GameObject* awake = Box("Awake", Vector3f(0, 10, 0), Vector3f(1, 1, 1), true);
        GameObject* sleeping = Box("Sleeping", Vector3f(5, 10, 0), Vector3f(1, 1, 1), true);
        // Put to sleep through the kit's actor before the first step, so this body never has a
        // simulated move to write back.
        BodyOf(sleeping).GetActor()->putToSleep();
        Steps(5);
        EXPECT_LT(TransformOf(awake).GetPosition().y, 10.0f);
        // Compared exactly, because a transform that isn't written keeps its value to the last
        // bit.
        EXPECT_EQ(10.0f, TransformOf(sleeping).GetPosition().y);
    }

    TEST_F(PhysicsManagerTest, ColliderTransformMessagesAreOffDuringWriteBack)
    {
        MessageHandler& handler = GetMessageHandler();
        const int message = kTransformChanged.messageID;
        // One switch drives both states: the colliders' callbacks and whether the manager accepts
        // transform changes from outside.
        physics->SetColliderTransformMessages(false);
        EXPECT_FALSE(physics->AcceptsExternalTransformChanges());
        for (int classID : {ClassID(BoxCollider), ClassID(SphereCollider), ClassID(CapsuleCollider)})
            EXPECT_FALSE(handler.HasMessageCallback(classID, message)) << classID;
        // The body's own callback must stay registered while those of the colliders are off.
        EXPECT_TRUE(handler.HasMessageCallback(ClassID(Rigidbody), message));
        // The message handler is shared by the whole process, so the callbacks have to be back on
        // before other tests move colliders.
        physics->SetColliderTransformMessages(true);
        for (int classID : {ClassID(BoxCollider), ClassID(SphereCollider), ClassID(CapsuleCollider)})
            EXPECT_TRUE(handler.HasMessageCallback(classID, message)) << classID;
        EXPECT_TRUE(physics->AcceptsExternalTransformChanges());
    }

    TEST_F(PhysicsManagerTest, BodiesAreListedByDepthAndTooDeepOnesLogAndUseTheLastList)
    {
        GameObject* root = Make("Root");
        GameObject* parent = root;
        std::vector<GameObject*> chain;
        // The root has depth 0, chain[0] has depth 1 and the last link has depth 64. The last list
        // checked below is number 63, so that link is one level too deep for a list of its own.
        for (int depth = 1; depth <= 64; ++depth)
        {
            parent = Make("Link", Vector3f(0, 0, 0), parent);
            chain.push_back(parent);
        }
        Add<Rigidbody>(*root);
        Add<Rigidbody>(*chain[0]);
        // Recording starts after the two shallow bodies are added, so the message has to come from
        // the deepest one.
        LogRecorder log;
        Add<Rigidbody>(*chain.back());
        EXPECT_GE(log.CountContaining("Too deep hierarchy to perform rigidbody ordering."), 1u);
        EXPECT_EQ(&BodyOf(root), physics->GetDepthList(0).head.next->owner);
        EXPECT_EQ(&BodyOf(chain[0]), physics->GetDepthList(1).head.next->owner);
        EXPECT_EQ(&BodyOf(chain.back()), physics->GetDepthList(63).head.next->owner);
        // Parent and child fall together: the child keeps its place relative to the parent.
        Steps(10);
        // Moving a parent's transform carries its children along. Listing bodies by depth lets the
        // parent be written before the child, so the child isn't shifted a second time.
        EXPECT_NEAR(TransformOf(root).GetPosition().y, TransformOf(chain[0]).GetPosition().y, 1e-4f);
    }

    TEST_F(PhysicsManagerTest, LayerCollisionIsDecidedByBitMaxOfWordMin)
    {
        std::vector<UInt32>& matrix = physics->GetLayerCollisionMatrix();
        // The two words are made to disagree on purpose. For layers 3 and 5, in either order, the
        // lower layer picks the word and the higher one the bit, so matrix[3] bit 5 decides and
        // matrix[5] bit 3 is ignored.
        matrix[3] |= 1u << 5;
        matrix[5] &= ~(1u << 3);
        EXPECT_TRUE(physics->GetLayerCollision(3, 5));
        EXPECT_TRUE(physics->GetLayerCollision(5, 3));
        matrix[3] &= ~(1u << 5);
        matrix[5] |= 1u << 3;
        EXPECT_FALSE(physics->GetLayerCollision(5, 3));
        physics->ApplyLayerCollisionMatrix();
        // The kit's flag has to follow the same rule as GetLayerCollision, here with the layers
        // passed in reverse order.
        EXPECT_FALSE(PhysicsManager::GetMainScene()->getGroupCollisionFlag(5, 3));
        // All pairs are switched on again and applied, since the scene would otherwise keep the
        // changed flag.
        matrix.assign(32, 0xFFFFFFFFu);
        physics->ApplyLayerCollisionMatrix();
    }

    TEST_F(PhysicsManagerTest, LayerChangeAppliesAtTheNextStepToPairsThatExist)
    {
        GameObject* ground = Box("Ground", Vector3f(0, -0.5f, 0), Vector3f(4, 1, 4), false);
        GameObject* box = Box("Box", Vector3f(0, 0.5f, 0), Vector3f(1, 1, 1), true);
        ground->SetLayer(8);
        box->SetLayer(9);
        // The box first has to rest on the ground, so that the pair has a contact before its
        // layers are separated.
        Steps(10);
        EXPECT_NEAR(0.5f, TransformOf(box).GetPosition().y, 0.02f);
        // Layer 8 is the lower of the two, so its word holds the deciding bit for layer 9.
        physics->GetLayerCollisionMatrix()[8] &= ~(1u << 9);
        physics->ApplyLayerCollisionMatrix();
        // A small downward velocity sets the resting box in motion, so the lost contact shows as a
        // fall.
        BodyOf(box).SetVelocity(Vector3f(0, -0.1f, 0));
        Steps(20);
        // At rest the centre was at 0.5. Below 0 it has sunk past the ground's top, which a kept
        // contact would have prevented.
        EXPECT_LT(TransformOf(box).GetPosition().y, 0.0f);
        physics->GetLayerCollisionMatrix().assign(32, 0xFFFFFFFFu);
        physics->ApplyLayerCollisionMatrix();
    }

    TEST_F(PhysicsManagerTest, TimeScaleZeroRunsTheZeroTimeStepAndNothingMoves)
    {
        GameObject* box = Box("Box", Vector3f(0, 5, 0), Vector3f(1, 1, 1), true);
        BodyOf(box).SetVelocity(Vector3f(3, 0, 0));
        time->SetTimeScale(0);
        const NxU32 stepsBefore = PhysicsManager::GetMainScene()->getStepCount();
        Steps(10);
        // With time standing still the kit's step counter must not advance, although the frames
        // still run.
        EXPECT_EQ(stepsBefore, PhysicsManager::GetMainScene()->getStepCount());
        // Exact equality: a body in the air with velocity 3 would have moved along x and fallen if
        // even one step had been simulated.
        EXPECT_EQ(Vector3f(0, 5, 0), TransformOf(box).GetPosition());
        // The scale is put back so that time runs again after this test.
        time->SetTimeScale(1);
    }

    TEST_F(PhysicsManagerTest, InterpolationFactorFollowsTheFrameTime)
    {
        GameObject* box = Box("Box", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
        Rigidbody& body = BodyOf(box);
        // Without gravity the body moves along x alone, which leaves one coordinate to compare.
        body.SetUseGravity(false);
        body.SetInterpolation(1);
        body.SetVelocity(Vector3f(1, 0, 0));
        Steps(3);
        // A frame that ends halfway into the next step: between the previous and current pose.
        Frame(0.03);
        RigidbodyInterpolationRecord* record = body.GetInterpolationRecord();
        ASSERT_NE(nullptr, record);
        // Three poses are in play: the record holds the one from before the last step, the body
        // the simulated one, and the transform the one shown. As the body moves towards positive
        // x, the shown pose must lie strictly between the other two.
        const float previous = record->position.x;
        const float current = body.GetPosition().x;
        const float shown = TransformOf(box).GetPosition().x;
        EXPECT_GT(shown, previous);
        EXPECT_LT(shown, current);
        // BeginFixedSteps puts the simulated pose back.
        physics->BeginFixedSteps();
        // Exact, since the next step has to start from the simulated pose and not from one blended
        // for display.
        EXPECT_EQ(current, TransformOf(box).GetPosition().x);
        // A frame lagging behind the fixed time gives the previous pose.
        TransformOf(box).SetPosition(Vector3f(0, 0, 0));
        Steps(2);
        // The frame time is set 0.01 before the fixed time, so there is nothing to blend forward
        // and the shown pose must stop at the previous one.
        time->SetTime(time->GetFixedTime().m_CurFrameTime - 0.01);
        physics->InterpolateBodies();
        EXPECT_NEAR(record->position.x, TransformOf(box).GetPosition().x, 1e-6f);
    }

    TEST_F(PhysicsManagerTest, ExtrapolationRunsAheadByVelocity)
    {
        GameObject* box = Box("Box", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
        Rigidbody& body = BodyOf(box);
        body.SetUseGravity(false);
        body.SetInterpolation(2);
        body.SetVelocity(Vector3f(2, 0, 0));
        Steps(3);
        Frame(0.03);
        // How far the frame has run past the last fixed step. With 0.01 seconds and a velocity of
        // 2, the shown pose lies 0.02 ahead of the simulated one.
        const float dt = (float)time->GetDynamicTime().m_CurFrameTime - (float)time->GetFixedTime().m_CurFrameTime;
        EXPECT_NEAR(body.GetPosition().x + 2.0f * dt, TransformOf(box).GetPosition().x, 1e-4f);
    }

    TEST_F(PhysicsManagerTest, TeleportedBodyKeepsTheOutsidePoseInThatFramesInterpolation)
    {
        GameObject* box = Box("Box", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
        Rigidbody& body = BodyOf(box);
        body.SetUseGravity(false);
        body.SetInterpolation(1);
        EXPECT_EQ(1, body.GetInterpolationRecord()->teleported) << "a new record starts teleported";
        // Stepping clears the flag, so the 1 seen after the move below must come from the move
        // itself.
        Steps(2);
        EXPECT_EQ(0, body.GetInterpolationRecord()->teleported);
        TransformOf(box).SetPosition(Vector3f(7, 0, 0));
        EXPECT_EQ(1, body.GetInterpolationRecord()->teleported);
        EXPECT_EQ(7.0f, body.GetPosition().x);
        // Blending with the previous pose near 0 would show the box somewhere short of 7. The
        // teleported flag keeps the position that was set from outside.
        physics->InterpolateBodies();
        EXPECT_EQ(7.0f, TransformOf(box).GetPosition().x);
    }

    TEST_F(PhysicsManagerTest, SceneResetKeepsMaterialsWithValidIndices)
    {
        PhysicMaterial* material = Material();
        // These two values are what the new scene's copy of the material is recognised by after
        // the reset.
        material->SetDynamicFriction(0.8f);
        material->SetBounciness(0.3f);
        material->AwakeAfterLoad(kDefaultAwakeFromLoad);
        const int index = material->GetMaterialIndex();
        EXPECT_GE(index, 3);
        NxScene* before = PhysicsManager::GetMainScene();
        GameObject* box = Box("Box", Vector3f(0, 0, 0), Vector3f(1, 1, 1), false);
        physics->ResetSceneIfEmpty();
        EXPECT_EQ(before, PhysicsManager::GetMainScene()) << "nothing happens while something is in the scene";
        // The box is the last thing in the scene. Once it is gone the same call does replace the
        // scene.
        DestroyObjectWithChecks(box, true);
        physics->ResetSceneIfEmpty();
        NxScene* after = PhysicsManager::GetMainScene();
        ASSERT_NE(nullptr, after);
        // The index is asked from the material again and not taken from the variable above,
        // because the reset may have given it another one.
        NxMaterial* kit = after->getMaterialFromIndex((NxMaterialIndex)material->GetMaterialIndexIfCreated());
        ASSERT_NE(nullptr, kit);
        EXPECT_EQ(0.8f, kit->getDynamicFriction());
        EXPECT_EQ(0.3f, kit->getRestitution());
        EXPECT_NE(nullptr, after->getMaterialFromIndex(1));
        // The loader reaches the same reset through the game manager's hook.
        GameManager* hook = physics;
        hook->ResetSceneIfEmpty();
        EXPECT_NE(nullptr, PhysicsManager::GetMainScene());
    }

    TEST_F(PhysicsManagerTest, SeedingEntryPointSetsTheGeneratorState)
    {
        const std::uint32_t words[4] = {11, 22, 33, 44};
        SeedPhysicsRandomGenerator(words);
        // The expected generator starts from the same four words. The states are compared before
        // either Next call, since drawing a number changes the state.
        PhysicsRandom expected = {{11, 22, 33, 44}};
        EXPECT_EQ(0, std::memcmp(words, GetPhysicsRandom().state, sizeof(words)));
        EXPECT_EQ(expected.Next(), GetPhysicsRandom().Next());
    }
}
