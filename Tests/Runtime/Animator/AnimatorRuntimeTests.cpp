// The Animator's runtime on real assets: building it (skeleton, clips, masks, warnings), the two
// passes on frames of 1/60 s against the tests' host of the evaluation steps, root motion,
// workers against none, and builds cut short by a failing allocator.

#include "Tests/Runtime/Animator/AnimatorTestScene.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Posarin/AvatarEvaluation.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Common/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>

using namespace animator_test;

namespace
{
class AnimatorRuntimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartAnimatorTestClasses();
        time = NewObjectWithLabel<TimeManager>(kMemAnimation);
        AllocateAndRegisterInstanceID(time);
        time->ResetTime();
        SetManagerInContext(ManagerContext::kTimeManager, time);
        time->SetTime(0.0);
    }
    void TearDown() override
    {
        for (RigObject& object : objects)
            object.Destroy();
        for (RigAssets& asset : assets)
            asset.Destroy();
        SetManagerInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(time);
        EXPECT_TRUE(GetAnimatorManager()->GetFrameList().empty());
        EXPECT_TRUE(GetAnimatorManager()->GetFixedList().empty());
    }

    template<class Rig>
    RigAssets& MakeAssets(Rig& rig)
    {
        assets.emplace_back();
        assets.back().Make(rig);
        return assets.back();
    }
    RigObject& MakeObject(const posarin::Skeleton& skeleton, const char* name = "Rig", GameObject* parent = nullptr)
    {
        objects.emplace_back();
        objects.back().Make(skeleton, name, parent);
        return objects.back();
    }
    // One frame of the player loop's Animator passes at 1/60 s.
    float Frame()
    {
        ++frame;
        time->SetTime(double(frame) / 60.0);
        AnimatorManagerUpdateFirstPass();
        AnimatorManagerUpdateSecondPass();
        return time->GetDeltaTime();
    }

    TimeManager* time = nullptr;
    int frame = 0;
    std::deque<RigAssets> assets;
    std::deque<RigObject> objects;
};

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// The components of node's bound transform that its flags say are written, against the host's
// evaluated pose of that node.
void ExpectTransformIsPose(const Transform& transform, const posarin::xform& pose, UInt32 flags, bool exact, int frame,
    UInt32 node)
{
    const posarin::float4 q = posarin::quatNormalize(pose.q);
    const Vector3f& p = transform.GetLocalPosition();
    const Quaternionf& r = transform.GetLocalRotation();
    const float expected[7] = {pose.t.x, pose.t.y, pose.t.z, q.x, q.y, q.z, q.w};
    const float actual[7] = {p.x, p.y, p.z, r.x, r.y, r.z, r.w};
    for (int i = 0; i < 7; ++i)
    {
        if ((flags & (i < 3 ? 0x7000u : 0xF0000u)) == 0)
            continue;
        if (exact)
            EXPECT_TRUE(SameBits(expected[i], actual[i]))
                << "frame " << frame << " node " << node << " component " << i << ": " << expected[i] << " vs " << actual[i];
        else
            EXPECT_NEAR(expected[i], actual[i], 2e-4f) << "frame " << frame << " node " << node << " component " << i;
    }
}
} // namespace

TEST_F(AnimatorRuntimeTest, GenericRigMovesTheBoundTransformsBitForBitLikeTheHost)
{
    posarin_test::GenericRig rig;
    RigAssets& rigAssets = MakeAssets(rig);
    RigObject& object = MakeObject(*rig.avatar->m_AvatarSkeleton.Get());
    LogCapture log;
    Animator* animator = object.AddAnimator(rigAssets);
    ASSERT_TRUE(animator->IsBuilt());
    EXPECT_EQ(0u, log.Count()) << (log.Count() ? log.GetMessages()[0] : "");
    EXPECT_EQ(0, animator->GetManagerIndex());
    EXPECT_EQ((std::vector<SInt32>{0, 1, 2}), animator->GetSkeletonNodeIndices());
    EXPECT_EQ((std::vector<SInt32>{2}), animator->GetBoundMotionCounts());

    std::unique_ptr<posarin_test::TestHost> host = rig.Host();
    ASSERT_TRUE(host->Create());
    for (int f = 1; f <= 90; ++f)
    {
        const float dt = Frame();
        host->Frame(dt);
        ASSERT_FALSE(host->written.empty());
        for (UInt32 n = 0; n < rig.nodes; ++n)
            EXPECT_EQ(host->output->m_NodeFlags[n], animator->GetAvatarOutput()->m_NodeFlags[n]) << f << " " << n;
        for (SInt32 node : host->written)
            ExpectTransformIsPose(*object.nodes[std::size_t(node)], host->workspace->m_SkeletonPose->m_X[node],
                host->output->m_NodeFlags[node], true, f,
                UInt32(node));
        // The root follows the accumulated root motion of the host.
        const Vector3f position = object.nodes[0]->GetPosition();
        EXPECT_TRUE(SameBits(host->transform.t.z, position.z)) << f;
        EXPECT_TRUE(SameBits(host->transform.t.x, position.x)) << f;
        if (::testing::Test::HasFailure())
            break;
    }
    // Past the exit time the second state plays: the child turns about z, the root walks on.
    EXPECT_GT(object.nodes[0]->GetPosition().z, 1.2f);
    EXPECT_FALSE(animator->GetAvatarMemory()->m_FirstEval);
    EXPECT_EQ(0u, log.Count());
}

TEST_F(AnimatorRuntimeTest, HumanRigFollowsTheHost)
{
    posarin_test::HumanRig rig;
    RigAssets& rigAssets = MakeAssets(rig);
    RigObject& object = MakeObject(*rig.avatar->m_AvatarSkeleton.Get());
    Animator* animator = object.AddAnimator(rigAssets);
    ASSERT_TRUE(animator->IsBuilt());
    EXPECT_TRUE(animator->IsHuman());
    EXPECT_EQ(3u, animator->GetLayerCount());
    std::unique_ptr<posarin_test::TestHost> host = rig.Host();
    ASSERT_TRUE(host->Create());
    // The Animator runs retargeting again for each IK layer, scripts or not.
    host->ikCallback = [](posarin_test::TestHost&, UInt32) {};
    for (int f = 1; f <= 20; ++f)
    {
        const float dt = Frame();
        host->Frame(dt);
        ASSERT_FALSE(host->written.empty());
        for (SInt32 node : host->written)
            ExpectTransformIsPose(*object.nodes[std::size_t(node)], host->workspace->m_SkeletonPose->m_X[node],
                host->output->m_NodeFlags[node], false, f,
                UInt32(node));
        if (::testing::Test::HasFailure())
            break;
    }
}
