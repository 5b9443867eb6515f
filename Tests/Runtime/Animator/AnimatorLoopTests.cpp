// Animators on the real player loop, headless, with the physics of the program: the generic rig
// poses its transforms bit for bit, and the human rig (IK and retargeting) within rounding, as
// the tests' host of the evaluation steps does with the loop's delta times, and a Rigidbody on the animated object takes the root motion, the Animator
// then leaving the transform to it.

#include "Tests/Runtime/Animator/AnimatorTestScene.h"
#include "Tests/Runtime/Physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <cmath>
#include <memory>
#include <set>

using namespace animator_test;

namespace
{
class AnimatorLoopTest : public PhysicsTest::PhysicsFixture
{
protected:
    void SetUp() override
    {
        StartAnimatorTestClasses();
        // The passes' job groups on the engine's workers, as in the player.
        ownsScheduler = GetJobScheduler() == nullptr;
        if (ownsScheduler)
            CreateJobScheduler();
        PhysicsTest::PhysicsFixture::SetUp();
    }
    void TearDown() override
    {
        for (RigObject& object : rigObjects)
            object.Destroy();
        rigAssets.Destroy();
        PhysicsTest::PhysicsFixture::TearDown();
        EXPECT_TRUE(GetAnimatorManager()->GetFrameList().empty());
        if (ownsScheduler)
            DestroyJobScheduler();
    }

    // The rig under an Animator on the loop beside its host run with the loop's delta times, for
    // frames frames: every node the host writes is the host's pose, bit for bit when exact; the
    // Animator's root walks with the host's. The object.
    template<class Rig>
    RigObject& PoseLikeTheHost(Rig& rig, const char* name, bool exact, int frames)
    {
        rigAssets.Make(rig);
        rigObjects.emplace_back();
        RigObject& object = rigObjects.back();
        object.Make(*rig.avatar->m_AvatarSkeleton.Get(), name);
        Animator* animator = object.AddAnimator(rigAssets);
        EXPECT_TRUE(animator->IsBuilt());
        std::unique_ptr<posarin_test::TestHost> host = rig.Host();
        EXPECT_TRUE(host->Create());
        // The Animator runs retargeting again for each IK layer, scripts or not.
        host->ikCallback = [](posarin_test::TestHost&, UInt32) {};
        for (int f = 1; f <= frames && !::testing::Test::HasFailure(); ++f)
        {
            Frame(1.0 / 60.0);
            host->Frame(time->GetDeltaTime());
            EXPECT_FALSE(host->written.empty()) << f;
            for (SInt32 node : host->written)
                ExpectTransformIsPose(*object.nodes[std::size_t(node)], host->workspace->m_SkeletonPose->m_X[node],
                    host->output->m_NodeFlags[node], exact, f, UInt32(node));
            if (exact)
            {
                EXPECT_TRUE(SameBits(host->transform.t.z, object.nodes[0]->GetPosition().z)) << f;
            }
        }
        EXPECT_FALSE(animator->GetAvatarMemory()->m_FirstEval);
        return object;
    }

    RigAssets rigAssets;
    std::deque<RigObject> rigObjects;
    bool ownsScheduler = false;
};
} // namespace

TEST_F(AnimatorLoopTest, ARigidbodyTakesTheRootMotionOnTheLoop)
{
    posarin_test::GenericRig rig;
    rigAssets.Make(rig);
    const posarin::Skeleton& skeleton = *rig.avatar->m_AvatarSkeleton.Get();
    rigObjects.emplace_back();
    RigObject& plain = rigObjects.back();
    plain.Make(skeleton, "Plain");
    rigObjects.emplace_back();
    RigObject& body = rigObjects.back();
    body.Make(skeleton, "Body");
    body.nodes[0]->SetPosition(Vector3f(10, 0, 0));
    Add<BoxCollider>(*body.root);
    Rigidbody* rigidbody = Add<Rigidbody>(*body.root);
    rigidbody->SetUseGravity(false);
    plain.AddAnimator(rigAssets);
    body.AddAnimator(rigAssets);
    ASSERT_TRUE(body.animator->IsBuilt());

    const Quaternionf rest = plain.nodes[2]->GetLocalRotation();
    for (int f = 0; f < 30; ++f)
        Frame(1.0 / 60.0);
    // Without a body the Animator moves the transform by the root motion (1 unit per second).
    EXPECT_NEAR(0.5f, plain.nodes[0]->GetPosition().z, 0.02f);
    EXPECT_NE(rest, plain.nodes[2]->GetLocalRotation());
    // With one the body is given the motion as its velocity and the simulation moves it.
    EXPECT_NEAR(1.0f, rigidbody->GetVelocity().z, 1e-3f);
    EXPECT_NEAR(0.0f, rigidbody->GetVelocity().x, 1e-3f);
    EXPECT_GT(body.nodes[0]->GetPosition().z, 0.3f);
    EXPECT_NEAR(10.0f, body.nodes[0]->GetPosition().x, 1e-3f);
    // The avatar root follows the transform the body moved.
    EXPECT_EQ(body.nodes[0]->GetPosition().z, body.animator->GetAvatarMemory()->m_AvatarX.t.z);
}

TEST_F(AnimatorLoopTest, TheGenericRigOnThePlayerLoopPosesBitForBitLikeTheHost)
{
    posarin_test::GenericRig rig;
    RigObject& object = PoseLikeTheHost(rig, "Walker", true, 75);
    EXPECT_GT(object.nodes[0]->GetPosition().z, 1.0f) << "into the second state, walking on";
}

TEST_F(AnimatorLoopTest, TheHumanRigOnThePlayerLoopFollowsTheHost)
{
    posarin_test::HumanRig rig;
    RigObject& object = PoseLikeTheHost(rig, "Human", false, 30);
    EXPECT_TRUE(object.animator->IsHuman());
    EXPECT_EQ(3u, object.animator->GetLayerCount());
}

TEST_F(AnimatorLoopTest, AnAnimatorThatAnimatesPhysicsMovesInEachFixedStepTheOtherOnceAFrame)
{
    posarin_test::GenericRig rig;
    rigAssets.Make(rig);
    const posarin::Skeleton& skeleton = *rig.avatar->m_AvatarSkeleton.Get();
    rigObjects.emplace_back();
    RigObject& byFrame = rigObjects.back();
    byFrame.Make(skeleton, "ByFrame");
    rigObjects.emplace_back();
    RigObject& byStep = rigObjects.back();
    byStep.Make(skeleton, "ByStep");
    byFrame.AddAnimator(rigAssets);
    byStep.AddAnimator(rigAssets, Animator::kCullingAlwaysAnimate, true);
    ASSERT_EQ(0, byFrame.animator->GetManagerIndex());
    ASSERT_EQ(0, byStep.animator->GetPhysicsManagerIndex());
    // Frames of 0.03 s hold one or two fixed steps of 0.02 s; the root walks 1 unit a second.
    int steps = 0;
    std::set<int> stepsPerFrame;
    for (int f = 1; f <= 20; ++f)
    {
        const double fixedBefore = time->GetFixedTime().m_CurFrameTime;
        const float frameZ = byFrame.nodes[0]->GetPosition().z;
        const float stepZ = byStep.nodes[0]->GetPosition().z;
        Frame(0.03);
        const int stepped = int(std::lround((time->GetFixedTime().m_CurFrameTime - fixedBefore) / 0.02));
        steps += stepped;
        stepsPerFrame.insert(stepped);
        EXPECT_NEAR(time->GetDeltaTime(), byFrame.nodes[0]->GetPosition().z - frameZ, 1e-4f) << f;
        EXPECT_NEAR(0.02f * float(stepped), byStep.nodes[0]->GetPosition().z - stepZ, 1e-4f) << f;
    }
    EXPECT_EQ((std::set<int>{1, 2}), stepsPerFrame);
    EXPECT_NEAR(30, steps, 1);
    EXPECT_FALSE(byStep.animator->GetAvatarMemory()->m_FirstEval);
}
