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
#include <set>

using namespace animator_test;

namespace
{
// Fixture that gives each test its own TimeManager in the manager context and a clock it steps
// itself. Tests build through MakeAssets and MakeObject, so that TearDown can destroy what they
// made even when an ASSERT leaves the test early.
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
        // The clock starts at zero, so the first Frame call sets it to 1/60 and the steps between
        // frames stay even.
        time->SetTime(0.0);
    }
    void TearDown() override
    {
        // Objects go before assets, because their Animators refer to the avatars, controllers and
        // clips by instance ID. Some tests have already destroyed theirs, so Destroy has to accept
        // a second call on the same element.
        for (RigObject& object : objects)
            object.Destroy();
        for (RigAssets& asset : assets)
            asset.Destroy();
        // The context lets go of the TimeManager before it is destroyed, so nothing can reach a
        // dead manager through it.
        SetManagerInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(time);
        // The Animator manager is not made by the fixture and is shared by the tests. An entry
        // left in either list would point to a destroyed Animator and would also shift the manager
        // indices that later tests expect to start at 0.
        EXPECT_TRUE(GetAnimatorManager()->GetFrameList().empty());
        EXPECT_TRUE(GetAnimatorManager()->GetFixedList().empty());
    }

    template<class Rig>
    RigAssets& MakeAssets(Rig& rig)
    {
        // The rig is changed by making its assets and must outlive their use in the test, so it is
        // passed by reference and stays the caller's.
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
        // The time is computed from a whole frame count and not summed, so rounding does not build
        // up: frame 90 is set to 90/60 = 1.5 s. Tests that set the time themselves do not advance
        // this count.
        ++frame;
        time->SetTime(double(frame) / 60.0);
        // The first pass evaluates and moves the root, the second writes the pose to the
        // transforms, so their order matters. An invisible Animator gets only the first one's
        // effect.
        AnimatorManagerUpdateFirstPass();
        AnimatorManagerUpdateSecondPass();
        // Returned so that a host can be stepped with the very same float. A host stepped with its
        // own 1/60 could differ in the last bit and break the exact comparisons.
        return time->GetDeltaTime();
    }

    TimeManager* time = nullptr;
    int frame = 0;
    // Deques, because tests keep references to earlier elements while they add more. Adding at the
    // end of a deque leaves those references valid, which a vector would not.
    std::deque<RigAssets> assets;
    std::deque<RigObject> objects;
};
} // namespace

TEST_F(AnimatorRuntimeTest, GenericRigMovesTheBoundTransformsBitForBitLikeTheHost)
{
    posarin_test::GenericRig rig;
    RigAssets& rigAssets = MakeAssets(rig);
    RigObject& object = MakeObject(*rig.avatar->m_AvatarSkeleton.Get());
    // Capturing starts before the Animator is added, so the messages of its build count as well as
    // those of the 90 frames.
    LogCapture log;
    Animator* animator = object.AddAnimator(rigAssets);
    ASSERT_TRUE(animator->IsBuilt());
    EXPECT_EQ(0u, log.Count()) << (log.Count() ? log.GetMessages()[0] : "");
    EXPECT_EQ(0, animator->GetManagerIndex());
    // All three nodes of the rig found a transform, and both motion slots of the single layer got
    // a clip. The comparison below relies on this, since a node without a transform could not be
    // checked.
    EXPECT_EQ((std::vector<SInt32>{0, 1, 2}), animator->GetSkeletonNodeIndices());
    EXPECT_EQ((std::vector<SInt32>{2}), animator->GetBoundMotionCounts());

    std::unique_ptr<posarin_test::TestHost> host = rig.Host();
    ASSERT_TRUE(host->Create());
    for (int f = 1; f <= 90; ++f)
    {
        const float dt = Frame();
        host->Frame(dt);
        ASSERT_FALSE(host->written.empty());
        // The flags of all nodes are compared, also of those the host did not write, while the
        // transforms below are compared only for written nodes. A node written by one side alone
        // therefore still shows up.
        for (UInt32 n = 0; n < rig.nodes; ++n)
            EXPECT_EQ(host->output->m_NodeFlags[n], animator->GetAvatarOutput()->m_NodeFlags[n]) << f << " " << n;
        for (SInt32 node : host->written)
            ExpectTransformIsPose(*object.nodes[std::size_t(node)], host->workspace->m_SkeletonPose->m_X[node],
                host->output->m_NodeFlags[node], true, f,
                UInt32(node));
        // The root follows the accumulated root motion of the host.
        const Vector3f position = object.nodes[0]->GetPosition();
        // The host adds up the root motion by itself over the frames. Equal bits here mean that
        // each earlier step was added in the same way too, as one differing rounding would be
        // carried along.
        EXPECT_TRUE(SameBits(host->transform.t.z, position.z)) << f;
        EXPECT_TRUE(SameBits(host->transform.t.x, position.x)) << f;
        // State carries over from frame to frame, so one wrong frame would make the following ones
        // fail as well. Stopping keeps the report to the first.
        if (::testing::Test::HasFailure())
            break;
    }
    // Past the exit time the second state plays: the child turns about z, the root walks on.
    EXPECT_GT(object.nodes[0]->GetPosition().z, 1.2f);
    EXPECT_FALSE(animator->GetAvatarMemory()->m_FirstEval);
    EXPECT_EQ(0u, log.Count());
}

// Same comparison as for the generic rig, but with the exact argument false, so the pose may
// differ from the host's by rounding. Here the node flags and the root position are not compared
// separately.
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

// --- Building -------------------------------------------------------------------------------------

namespace
{
// The generic rig's controller again, its one layer masked by elements.
const posarin::ControllerConstant* MaskedController(posarin_test::GenericRig& rig,
    const std::vector<posarin::SkeletonMaskConstantElement>& elements)
{
    // Expects the rig's own controller to be there still, since its state machine is used again.
    // With states and clips unchanged, a difference in the built Animator comes from the mask
    // alone.
    posarin_test::LayerSpec layer;
    layer.hasSkeletonMask = true;
    layer.skeletonMask = elements;
    // Building puts the new constant into the rig's block, which grows. Callers must therefore
    // finish this call before they read the block's Data and Size for SetControllerConstant.
    return posarin_test::BuildController(rig.block, {layer}, {rig.controller->m_StateMachineArray[0].Get()},
        {{posarin_test::kRigParameterX, 0, posarin::kFloatType, 0}});
}
} // namespace

// Each row builds an Animator from assets or a hierarchy that are odd but acceptable: the build
// must succeed without any log line, pass the row's own check and then survive three frames.
TEST_F(AnimatorRuntimeTest, BuildTable)
{
    struct Case
    {
        const char* name;
        // Changes the assets or the hierarchy before the Animator is added.
        std::function<void(posarin_test::GenericRig&, RigAssets&, RigObject&)> setup;
        // Runs right after the build and before any frame, with the object as setup left it, so
        // setup can store in the object what the check should expect.
        std::function<void(Animator&, RigObject&)> check;
    };
    const Case cases[] = {
        {"fewer clip references than motion slots",
            [](posarin_test::GenericRig&, RigAssets& a, RigObject&) {
                // One clip for two motion slots. The bound count is then 1, and slot 1 keeps a
                // null clip and a null output, which the passes have to step over.
                a.controller->SetAnimationClips({PPtr<AnimationClip>(a.clips[0])});
            },
            [](Animator& animator, RigObject&) {
                EXPECT_EQ((std::vector<SInt32>{1}), animator.GetBoundMotionCounts());
                EXPECT_NE(nullptr, animator.GetMotionMemoryTable()->m_Layers[0][0].m_Clip);
                EXPECT_EQ(nullptr, animator.GetMotionMemoryTable()->m_Layers[0][1].m_Clip);
                EXPECT_EQ(nullptr, animator.GetMotionOutputTable()->m_Layers[0][1]);
            }},
        {"a mask keeping every node with weight 1 is dropped",
            [](posarin_test::GenericRig& rig, RigAssets& a, RigObject&) {
                // Here the root is named by ID 0, and the weight 1.5 counts as full like 1. All
                // three nodes are kept, so the mask would change nothing. The build is a statement
                // of its own because C++ does not fix the order of arguments: inside the call
                // below, the block's size could be read before it grew.
                const auto* c = MaskedController(rig, {{0, 1}, {101, 1}, {102, 1.5f}});
                a.controller->SetControllerConstant(rig.block.Data(), rig.block.Size(), c);
            },
            [](Animator& animator, RigObject&) {
                // Both copies of the controller memory are checked, the unpacked one and the one
                // inside the avatar memory, since a mask dropped from one only would still act
                // through the other.
                EXPECT_TRUE(animator.GetUnpackedControllerMemory()->m_LayerSkeletonMask[0].IsNull());
                EXPECT_TRUE(animator.GetAvatarMemory()->m_ControllerMemory->m_LayerSkeletonMask[0].IsNull());
            }},
        {"unknown mask IDs and the root by its own ID are dropped",
            [](posarin_test::GenericRig& rig, RigAssets& a, RigObject&) {
                // Of the three elements just one survives: 100 is the root's own ID, 999 belongs
                // to no node, and 102 resolves to node index 2 with its weight 0.5 kept.
                const auto* c = MaskedController(rig, {{100, 1}, {102, 0.5f}, {999, 1}});
                a.controller->SetControllerConstant(rig.block.Data(), rig.block.Size(), c);
            },
            [](Animator& animator, RigObject&) {
                const posarin::ControllerMemory* memories[2] = {
                    animator.GetUnpackedControllerMemory(), animator.GetAvatarMemory()->m_ControllerMemory.Get()};
                for (const posarin::ControllerMemory* memory : memories)
                {
                    const posarin::SkeletonMask* mask = memory->m_LayerSkeletonMask[0].Get();
                    // A failing ASSERT leaves only this lambda, not the test, so the remaining
                    // steps of the row still run. It must come before the reads below, which need
                    // a mask with at least one element.
                    ASSERT_NE(nullptr, mask);
                    ASSERT_EQ(1u, mask->m_Count);
                    EXPECT_EQ(2, mask->m_Data[0].m_Index);
                    EXPECT_EQ(0.5f, mask->m_Data[0].m_Weight);
                }
            }},
        {"a one-node skeleton binds only the own transform",
            [](posarin_test::GenericRig& rig, RigAssets& a, RigObject&) {
                // A single node with parent -1, a root without children. The controller and clips
                // still belong to the three-node rig, so their curves for the other nodes find
                // nothing to bind to, and that must stay silent.
                posarin::Skeleton* skeleton = posarin_test::BuildSkeleton(rig.block, {-1});
                posarin::AvatarConstant* one = posarin_test::BuildAvatar(rig.block, skeleton,
                    posarin_test::BuildSkeletonPose(rig.block, {posarin::xform()}), nullptr, {}, -1);
                a.avatar->SetAvatarConstant(rig.block.Data(), rig.block.Size(), one);
            },
            [](Animator& animator, RigObject& object) {
                EXPECT_EQ((std::vector<SInt32>{object.nodes[0]->GetInstanceID()}), animator.GetSkeletonTransforms());
                EXPECT_EQ((std::vector<SInt32>{0}), animator.GetSkeletonNodeIndices());
            }},
        {"the first depth-first match of a name wins",
            [](posarin_test::GenericRig&, RigAssets&, RigObject& object) {
                // A branch before the real one holds a decoy of node 2 one level down.
                GameObject* branch = NewGameObjectWithTransform("Branch");
                GameObject* decoy = NewGameObjectWithTransform("Node2");
                decoy->QueryComponent<Transform>()->SetParent(branch->QueryComponent<Transform>());
                Transform* root = object.nodes[0];
                branch->QueryComponent<Transform>()->SetParent(root);
                // Make the branch the root's first child.
                Transform* node1 = object.nodes[1];
                // SetParent adds the child at the end, so taking node 1 out and back turns the
                // order from Node1, Branch into Branch, Node1. A depth-first search then meets
                // Node2 under the branch before the real one under node 1.
                node1->SetParent(nullptr);
                node1->SetParent(root);
                // The check compares against nodes[2], so it is pointed at the decoy. The real
                // Node2 stays in the hierarchy, and binding it would fail the check.
                object.nodes[2] = decoy->QueryComponent<Transform>();
            },
            [](Animator& animator, RigObject& object) {
                ASSERT_EQ(3u, animator.GetSkeletonTransforms().size());
                EXPECT_EQ(object.nodes[2]->GetInstanceID(), animator.GetSkeletonTransforms()[2]);
            }},
        {"a missing clip reference on a generic avatar is silent",
            [](posarin_test::GenericRig&, RigAssets& a, RigObject&) {
                a.controller->SetAnimationClips({PPtr<AnimationClip>(), PPtr<AnimationClip>(a.clips[1])});
            },
            [](Animator& animator, RigObject&) {
                // The count follows the length of the clip list and not the clips that could be
                // loaded: a null and a clip give 2, while the single clip of the first row gives
                // 1. The null keeps its slot, so the second clip does not move up to slot 0.
                EXPECT_EQ((std::vector<SInt32>{2}), animator.GetBoundMotionCounts());
                EXPECT_EQ(nullptr, animator.GetMotionMemoryTable()->m_Layers[0][0].m_Clip);
                EXPECT_NE(nullptr, animator.GetMotionMemoryTable()->m_Layers[0][1].m_Clip);
            }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        posarin_test::GenericRig rig;
        RigAssets& rigAssets = MakeAssets(rig);
        RigObject& object = MakeObject(*rig.avatar->m_AvatarSkeleton.Get());
        // Setup comes after the assets and the object exist but before the Animator is added, so
        // the very first build sees its changes. The log capture starts after it, so lines logged
        // by setup itself would not count.
        c.setup(rig, rigAssets, object);
        LogCapture log;
        Animator* animator = object.AddAnimator(rigAssets);
        ASSERT_TRUE(animator->IsBuilt());
        EXPECT_EQ(0u, log.Count()) << (log.Count() ? log.GetMessages()[0] : "");
        c.check(*animator, object);
        // The passes must also cope with what was built, such as null clips, a reduced mask or a
        // skeleton of one node.
        for (int f = 0; f < 3; ++f)
            Frame();
        EXPECT_TRUE(animator->IsBuilt());
        // Taken down in each round, so that the next row's Animator is alone in the frame list and
        // no object or asset outlives the rig, which is local to the loop. The object goes before
        // its assets, as in TearDown.
        object.Destroy();
        rigAssets.Destroy();
    }
}

TEST_F(AnimatorRuntimeTest, BuildMessagesAreExactAndLoggedOncePerComponentUntilAnAssetChanges)
{
    posarin_test::GenericRig rig;
    RigAssets& rigAssets = MakeAssets(rig);
    const posarin::Skeleton& skeleton = *rig.avatar->m_AvatarSkeleton.Get();

    // A node ID without a path: an error, nothing built, tried every pass, reported once.
    std::map<UInt32, std::string> partial = {{skeleton.m_ID[1], NodeName(1)}};
    // Node 2's ID is missing from the table. This is a harder failure than a path that matches no
    // transform: without a path the whole skeleton is refused, while an unmatched path only leaves
    // its node out.
    rigAssets.avatar->SetTOS(partial);
    RigObject& object = MakeObject(skeleton);
    {
        LogCapture log;
        Animator* animator = object.AddAnimator(rigAssets);
        // Adding the Animator tries one build and each of the three passes another. All of them
        // fail, yet the capture below holds a single line.
        for (int f = 0; f < 3; ++f)
            Frame();
        EXPECT_FALSE(animator->IsBuilt());
        EXPECT_FALSE(animator->IsRuntimeReady());
        // The failed Animator stays in the frame list, and only through that list do the passes
        // reach it to try again.
        EXPECT_EQ(0, animator->GetManagerIndex());
        EXPECT_EQ((std::vector<std::string>{"Binding Skeleton to Avatar failed"}), log.GetMessages());
        // The avatar's change reaches nobody (no link is made before the skeleton binds): the
        // next pass builds from the new table.
        std::map<UInt32, std::string> full = {{skeleton.m_ID[1], NodeName(1)}, {skeleton.m_ID[2], "Missing"}};
        rigAssets.avatar->SetTOS(full);
        Frame();
        Frame();
        EXPECT_TRUE(animator->IsBuilt());
        EXPECT_EQ((std::vector<std::string>{"Binding Skeleton to Avatar failed",
                      "[posarin]: BindSkeleton: cannot find Transform 'Missing'"}),
            log.GetMessages());
        // Two of three nodes are bound, the root and node 1. Node 2 is left out, and the Animator
        // runs without it.
        EXPECT_EQ(2u, animator->GetSkeletonTransforms().size());
    }

    // Clip warnings: a clip without curves and a human clip on the generic avatar.
    AnimationClip* empty = NewAsset<AnimationClip>("Empty");
    // The empty clip joins the rig's clip list, and the test does not destroy it itself, unlike
    // the bare controller further down.
    rigAssets.clips.push_back(empty);
    rigAssets.clips[1]->SetAnimationType(AnimationClip::kHuman);
    {
        LogCapture log;
        rigAssets.controller->SetAnimationClips({PPtr<AnimationClip>(empty), PPtr<AnimationClip>(rigAssets.clips[1])});
        EXPECT_FALSE(object.animator->IsBuilt()) << "the controller's change clears the runtime";
        // The first of these passes rebuilds and logs three lines, among them the skeleton's
        // again, because the controller's change allowed each message once more. The other two
        // passes find the Animator built and add nothing.
        for (int f = 0; f < 3; ++f)
            Frame();
        EXPECT_TRUE(object.animator->IsBuilt());
        EXPECT_EQ((std::vector<std::string>{"[posarin]: BindSkeleton: cannot find Transform 'Missing'",
                      "Animatorcontroller failed to load AnimationClip Empty",
                      "Generic Animator [Rig] has a human AnimationClip [RigClip1] that cannot be applied on non-human "
                      "Animator"}),
            log.GetMessages());
        // A clip's change reaches the Animator through its controller: rebuilt, and reported again.
        rigAssets.clips[1]->NotifyModified();
        EXPECT_FALSE(object.animator->IsBuilt());
        Frame();
        // The rebuild repeats the three lines from above, so 3 + 3 = 6. Both warnings and the
        // skeleton line are thus allowed again by the change of a single clip.
        EXPECT_EQ(6u, log.Count());
    }
    // Without a controller constant: avatar records, not ready, nothing logged.
    {
        LogCapture log;
        AnimatorController* bare = NewAsset<AnimatorController>("Bare");
        object.animator->SetControllerInstanceID(bare->GetInstanceID());
        // Drops the runtime built with the old controller, so that what is checked next comes from
        // the bare one.
        object.animator->ClearObject();
        EXPECT_FALSE(object.animator->IsRuntimeReady());
        // The avatar part can stand without the controller part: its memory exists while the
        // controller memory is null. Code that finds avatar memory must not conclude that the
        // Animator is ready.
        EXPECT_NE(nullptr, object.animator->GetAvatarMemory());
        EXPECT_EQ(nullptr, object.animator->GetUnpackedControllerMemory());
        Frame();
        Frame();
        // The skeleton's line again (a good build came between), once for all those passes.
        EXPECT_EQ((std::vector<std::string>{"[posarin]: BindSkeleton: cannot find Transform 'Missing'"}), log.GetMessages());
        // The Animator gets its working controller back before the bare one is destroyed, so it is
        // not left with the ID of a dead object.
        object.animator->SetControllerInstanceID(rigAssets.controller->GetInstanceID());
        DestroySingleObject(bare);
    }
}

// An asset's change only clears the runtime at once; the new one is made in the next pass. Each
// step therefore checks IsBuilt twice, false right after the change and true after one Frame.
TEST_F(AnimatorRuntimeTest, AnAssetChangeClearsTheRuntimeAndTheNextPassBuildsFromTheChangedAsset)
{
    posarin_test::GenericRig rig;
    RigAssets& rigAssets = MakeAssets(rig);
    const posarin::Skeleton& skeleton = *rig.avatar->m_AvatarSkeleton.Get();
    RigObject& object = MakeObject(skeleton);
    Animator* animator = object.AddAnimator(rigAssets);
    ASSERT_TRUE(animator->IsBuilt());
    ASSERT_EQ(3u, animator->GetSkeletonTransforms().size());
    ASSERT_EQ(rigAssets.clips[0]->GetInstanceID(), animator->GetMotionMemoryTable()->m_Layers[0][0].m_ClipInstanceID);

    // "OnDidModifyAvatar": node 2's path now names no transform.
    LogCapture log;
    // The skeleton is bound by now, so the avatar is linked to the Animator and its change clears
    // the runtime immediately. In the test before, the failed binding had made no such link.
    rigAssets.avatar->SetTOS({{skeleton.m_ID[1], NodeName(1)}, {skeleton.m_ID[2], "Elsewhere"}});
    EXPECT_FALSE(animator->IsBuilt());
    EXPECT_EQ(0, animator->GetManagerIndex()) << "still listed";
    Frame();
    ASSERT_TRUE(animator->IsBuilt());
    EXPECT_EQ(2u, animator->GetSkeletonTransforms().size());
    EXPECT_EQ(1u, log.CountContaining("'Elsewhere'"));

    // "OnDidModifyAnimatorController": the clips swapped between the two states.
    rigAssets.controller->SetAnimationClips({PPtr<AnimationClip>(rigAssets.clips[1]), PPtr<AnimationClip>(rigAssets.clips[0])});
    EXPECT_FALSE(animator->IsBuilt());
    Frame();
    ASSERT_TRUE(animator->IsBuilt());
    // The instance ID recorded with each slot shows which clip the build took. Slot 0 held clip 0
    // before, as asserted at the start, so the swapped IDs prove that the table was really built
    // anew.
    EXPECT_EQ(rigAssets.clips[1]->GetInstanceID(), animator->GetMotionMemoryTable()->m_Layers[0][0].m_ClipInstanceID);
    EXPECT_EQ(rigAssets.clips[0]->GetInstanceID(), animator->GetMotionMemoryTable()->m_Layers[0][1].m_ClipInstanceID);
}

namespace
{
struct ReportedEntry
{
    std::string message;
    int mode;
    int instanceID;
};

// The log callback is a plain function and can capture nothing, so its entries live in this static
// vector. They outlast a test, which is why a test has to clear them before it installs the
// callback.
std::vector<ReportedEntry>& ReportedEntries()
{
    static std::vector<ReportedEntry> entries;
    return entries;
}

// Keeps just the message, mode and instance ID. The reference parameters are left untouched, so
// recording does not alter the entry being logged.
void RecordReport(const std::string& message, std::string&, std::string&, int, std::string&, int&, int mode, int instanceID)
{
    ReportedEntries().push_back(ReportedEntry{message, mode, instanceID});
}
} // namespace

TEST_F(AnimatorRuntimeTest, BuildReportsHaveTheirKindAndCarryTheInstanceIDAsDue)
{
    posarin_test::GenericRig generic;
    RigAssets& genericAssets = MakeAssets(generic);
    const posarin::Skeleton& skeleton = *generic.avatar->m_AvatarSkeleton.Get();
    // The human rig's override clip gets a curve on node 1, a human transform, while the clip
    // stays generic.
    posarin_test::HumanRig human;
    human.clips[1][0].bindings = {{1, 0}};
    RigAssets& humanAssets = MakeAssets(human);
    AnimationClip* empty = NewAsset<AnimationClip>("Empty");
    genericAssets.clips.push_back(empty);
    genericAssets.clips[1]->SetAnimationType(AnimationClip::kHuman);
    genericAssets.controller->SetAnimationClips({PPtr<AnimationClip>(empty), PPtr<AnimationClip>(genericAssets.clips[1])});

    ReportedEntries().clear();
    SetLogPreprocessCallback(&RecordReport);
    // The reports come in a fixed order. This partial table makes the first build fail with the
    // error, the full table then lets Frame build with one log line and two warnings, and adding
    // the Dancer gives the fifth report.
    genericAssets.avatar->SetTOS({{skeleton.m_ID[1], NodeName(1)}});
    RigObject& walker = MakeObject(skeleton, "Walker");
    Animator* genericAnimator = walker.AddAnimator(genericAssets);
    genericAssets.avatar->SetTOS({{skeleton.m_ID[1], NodeName(1)}, {skeleton.m_ID[2], "Missing"}});
    Frame();
    RigObject& dancer = MakeObject(*human.avatar->m_AvatarSkeleton.Get(), "Dancer");
    Animator* humanAnimator = dancer.AddAnimator(humanAssets);
    // Removed before the first ASSERT: a failing one leaves the test, and the callback would stay
    // installed for the tests that follow.
    SetLogPreprocessCallback(nullptr);
    ASSERT_TRUE(genericAnimator->IsBuilt());
    ASSERT_TRUE(humanAnimator->IsBuilt());

    struct Expected
    {
        const char* message;
        int mode;
        int instanceID;
    };
    // Listed in the order of reporting. The unmatched transform is a plain log entry with instance
    // ID 0, while the error and the warnings carry the ID of the Animator they concern.
    const Expected expected[] = {
        {"Binding Skeleton to Avatar failed", LogModeError, genericAnimator->GetInstanceID()},
        {"[posarin]: BindSkeleton: cannot find Transform 'Missing'", LogModeLog, 0},
        {"Animatorcontroller failed to load AnimationClip Empty", LogModeWarning, genericAnimator->GetInstanceID()},
        {"Generic Animator [Walker] has a human AnimationClip [RigClip1] that cannot be applied on non-human Animator",
            LogModeWarning, genericAnimator->GetInstanceID()},
        {"Human Animator [Dancer], has a generic AnimationClip [RigClip5],  with animation on human transforms, "
         "animation on those transforms will be discarded",
            LogModeWarning, humanAnimator->GetInstanceID()},
    };
    // The sizes must agree before the loop, because it runs over the reported entries and uses the
    // same index in the expected array.
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), ReportedEntries().size());
    for (std::size_t i = 0; i < ReportedEntries().size(); ++i)
    {
        const ReportedEntry& entry = ReportedEntries()[i];
        EXPECT_EQ(expected[i].message, entry.message) << i;
        // The mode is a set of bits and may hold others too, so only the three that tell the kind
        // apart are compared.
        EXPECT_EQ(expected[i].mode, entry.mode & (LogModeError | LogModeLog | LogModeWarning)) << entry.message;
        EXPECT_EQ(expected[i].instanceID, entry.instanceID) << entry.message;
    }
}

TEST_F(AnimatorRuntimeTest, HostileConstantsAreRefusedBeforeAnyRecord)
{
    posarin_test::GenericRig rig;
    RigAssets& rigAssets = MakeAssets(rig);
    RigObject& object = MakeObject(*rig.avatar->m_AvatarSkeleton.Get());
    Animator* animator = object.AddAnimator(rigAssets);
    ASSERT_TRUE(animator->IsBuilt());
    {
        // A layer naming a state machine the controller does not have.
        LogCapture log;
        posarin_test::LayerSpec layer;
        // The controller is built with a single state machine, so 0 is the only valid index and 5
        // points past the list.
        layer.machine = 5;
        const auto* bad = posarin_test::BuildController(rig.block, {layer}, {rig.controller->m_StateMachineArray[0].Get()},
            {{posarin_test::kRigParameterX, 0, posarin::kFloatType, 0}});
        // The setter itself refuses the constant and logs the one line. The earlier constant does
        // not stay in use either: the Animator is not ready in the frames below until the good one
        // is set again.
        EXPECT_FALSE(rigAssets.controller->SetControllerConstant(rig.block.Data(), rig.block.Size(), bad));
        EXPECT_EQ(1u, log.Count());
        for (int f = 0; f < 3; ++f)
            Frame();
        EXPECT_FALSE(animator->IsRuntimeReady());
        EXPECT_EQ(nullptr, animator->GetUnpackedControllerMemory());
        EXPECT_EQ(1u, log.Count());
        rigAssets.controller->SetControllerConstant(rig.block.Data(), rig.block.Size(), rig.controller);
    }
    {
        // A clip reading a channel past its curves: refused by the Animator, once.
        LogCapture log;
        AnimationClip* clip = rigAssets.clips[0];
        const SInt32 kept = rig.clipA->m_IndexArray[posarin::kClipRootSlot];
        rig.clipA->m_IndexArray[posarin::kClipRootSlot] = 999;
        // The setter accepts the clip although one of its slots is out of range. That check
        // belongs to the Animator's build, which is where the single message below comes from.
        ASSERT_TRUE(clip->SetMuscleClipBlock(rig.block.Data(), rig.block.Size(), rig.clipA));
        // The rig's own constant is mended at once, yet the frames below still refuse the clip, so
        // the asset works on its own copy of the block. It has to be set again for the mended
        // value to count.
        rig.clipA->m_IndexArray[posarin::kClipRootSlot] = kept;
        for (int f = 0; f < 3; ++f)
            Frame();
        EXPECT_FALSE(animator->IsRuntimeReady());
        EXPECT_EQ(nullptr, animator->GetUnpackedControllerMemory());
        EXPECT_EQ(nullptr, animator->GetMotionMemoryTable());
        EXPECT_EQ((std::vector<std::string>{"Posarin clip muscle constant refused: pose slot outside the clip's curves"}),
            log.GetMessages());
        // Mended: the clip's change reaches the Animator through its controller.
        ASSERT_TRUE(clip->SetMuscleClipBlock(rig.block.Data(), rig.block.Size(), rig.clipA));
        Frame();
        EXPECT_TRUE(animator->IsBuilt());
        EXPECT_EQ(1u, log.Count());
    }
}

// --- Passes ---------------------------------------------------------------------------------------

TEST_F(AnimatorRuntimeTest, WithoutRootMotionTheTransformStaysAndTheAvatarRootFollowsIt)
{
    posarin_test::GenericRig rig;
    RigAssets& rigAssets = MakeAssets(rig);
    RigObject& object = MakeObject(*rig.avatar->m_AvatarSkeleton.Get());
    object.nodes[0]->SetPosition(Vector3f(5, 0, 2));
    Animator* animator = object.AddAnimator(rigAssets);
    animator->SetApplyRootMotion(false);
    // Node 2 is posed by the clips and not by root motion, so its rotation shows that the second
    // pass writes even while the root stays put.
    const Quaternionf child = object.nodes[2]->GetLocalRotation();
    for (int f = 0; f < 10; ++f)
    {
        Frame();
        EXPECT_EQ(Vector3f(5, 0, 2), object.nodes[0]->GetPosition());
        const posarin::float4 root = animator->GetAvatarMemory()->m_AvatarX.t;
        EXPECT_EQ(Vector3f(5, 0, 2), Vector3f(root.x, root.y, root.z));
        EXPECT_GT(animator->GetDeltaPosition().z, 0.0f) << "the root motion is still evaluated";
    }
    EXPECT_NE(child, object.nodes[2]->GetLocalRotation()) << "the pose is written";
    // Moving the object reaches the avatar root at once.
    object.nodes[0]->SetPosition(Vector3f(-1, 0, 0));
    EXPECT_EQ(-1.0f, animator->GetAvatarMemory()->m_AvatarX.t.x);
}

TEST_F(AnimatorRuntimeTest, FixedStepAndFrameListsAreEvaluatedOnlyByTheirOwnPasses)
{
    posarin_test::GenericRig rig;
    RigAssets& rigAssets = MakeAssets(rig);
    RigObject& frameObject = MakeObject(*rig.avatar->m_AvatarSkeleton.Get(), "FrameRig");
    RigObject& fixedObject = MakeObject(*rig.avatar->m_AvatarSkeleton.Get(), "FixedRig");
    Animator* frameAnimator = frameObject.AddAnimator(rigAssets);
    Animator* fixedAnimator = fixedObject.AddAnimator(rigAssets, Animator::kCullingAlwaysAnimate, true);
    // Each Animator is at index 0 of a different list: the last argument true put the second one
    // into the fixed-step list instead of the frame list.
    ASSERT_EQ(0, frameAnimator->GetManagerIndex());
    ASSERT_EQ(0, fixedAnimator->GetPhysicsManagerIndex());
    Frame();
    EXPECT_GT(frameObject.nodes[0]->GetPosition().z, 0.0f);
    EXPECT_EQ(0.0f, fixedObject.nodes[0]->GetPosition().z);
    EXPECT_TRUE(fixedAnimator->GetAvatarMemory()->m_FirstEval);
    const float frameZ = frameObject.nodes[0]->GetPosition().z;
    // The fixed passes are called directly, without a Frame, so anything that moves from here on
    // was moved by them. The frame Animator's z must stay exactly as it was.
    AnimatorManagerFixedUpdateFirstPass();
    AnimatorManagerFixedUpdateSecondPass();
    // The root walks 1 unit a second, so after a single step its z equals the step's length in
    // seconds.
    EXPECT_NEAR(time->GetFixedDeltaTime(), fixedObject.nodes[0]->GetPosition().z, 1e-6f);
    EXPECT_FALSE(fixedAnimator->GetAvatarMemory()->m_FirstEval);
    EXPECT_EQ(frameZ, frameObject.nodes[0]->GetPosition().z);
}

TEST_F(AnimatorRuntimeTest, ComingIntoViewPosesAtOnceAndInvisibleAnimatorsStillMove)
{
    posarin_test::GenericRig rig;
    RigAssets& rigAssets = MakeAssets(rig);
    RigObject& object = MakeObject(*rig.avatar->m_AvatarSkeleton.Get());
    // Culling by renderers without any renderer: never visible by itself.
    Animator* animator = object.AddAnimator(rigAssets, Animator::kCullingBasedOnRenderers);
    ASSERT_FALSE(animator->IsVisible());
    const Quaternionf rest = object.nodes[2]->GetLocalRotation();
    for (int f = 0; f < 5; ++f)
        Frame();
    EXPECT_GT(object.nodes[0]->GetPosition().z, 0.0f) << "the first pass runs";
    EXPECT_EQ(rest, object.nodes[2]->GetLocalRotation()) << "no write-back while invisible";
    // The flag clears only once the pose has been written, so five first passes alone leave it
    // set. SetVisible reads from it that the first pass must run again.
    EXPECT_TRUE(animator->GetAvatarMemory()->m_FirstEval);
    const float z = object.nodes[0]->GetPosition().z;
    // In view: posed in this frame, the first pass run again because it was never evaluated fully.
    animator->SetVisible(true);
    EXPECT_NE(rest, object.nodes[2]->GetLocalRotation());
    EXPECT_GT(object.nodes[0]->GetPosition().z, z);
    EXPECT_FALSE(animator->GetAvatarMemory()->m_FirstEval);
    // Out and in again: only the write-back.
    animator->SetVisible(false);
    // The flag is clear now, so coming into view a second time does not advance the root: z stays
    // exactly the same, where the first time it grew.
    const float z2 = object.nodes[0]->GetPosition().z;
    animator->SetVisible(true);
    EXPECT_EQ(z2, object.nodes[0]->GetPosition().z);
    // Nothing at delta 0.
    time->SetTime(double(frame) / 60.0);
    animator->SetVisible(false);
    object.nodes[2]->SetLocalRotation(rest);
    animator->SetVisible(true);
    EXPECT_EQ(rest, object.nodes[2]->GetLocalRotation());
}

TEST_F(AnimatorRuntimeTest, TransformChangeMaskTwoUpdatesOnlyTheRootRotation)
{
    posarin_test::GenericRig rig;
    RigAssets& rigAssets = MakeAssets(rig);
    RigObject& object = MakeObject(*rig.avatar->m_AvatarSkeleton.Get());
    Animator* animator = object.AddAnimator(rigAssets);
    // The references bypass the setters, so the Animator hears nothing of the change. The world
    // matrices are invalidated by hand, or GetRotation below could return the old rotation.
    object.nodes[0]->GetLocalPositionRef() = Vector3f(3, 0, 0);
    object.nodes[0]->GetLocalRotationRef() = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f);
    object.nodes[0]->InvalidateWorldMatrices();
    // Mask 2 announces a rotation only. The position was changed to x = 3 as well, but the avatar
    // root must keep x = 0, since that part was not announced.
    animator->TransformChanged(2);
    const posarin::xform& root = animator->GetAvatarMemory()->m_AvatarX;
    EXPECT_EQ(0.0f, root.t.x);
    const Quaternionf expected = object.nodes[0]->GetRotation();
    EXPECT_EQ(expected.y, root.q.y);
    EXPECT_EQ(expected.w, root.q.w);
}

TEST_F(AnimatorRuntimeTest, WorkersGiveTheSameTransformsAsNoWorkers)
{
    // 64 generic Animators, and human ones among them so that the IK and retargeting jobs run on
    // the workers too.
    const int kGeneric = 64;
    const int kHuman = 4;
    posarin_test::GenericRig rig(20);
    RigAssets& rigAssets = MakeAssets(rig);
    posarin_test::HumanRig humanRig;
    RigAssets& humanAssets = MakeAssets(humanRig);
    // Set 0 runs with the scheduler and set 1 without. Both are built alike, entry for entry, so
    // index i names the same rig at the same starting place in each.
    std::vector<Animator*> lists[2];
    std::vector<RigObject*> sets[2];
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < kGeneric + kHuman; ++i)
        {
            const bool human = i >= kGeneric;
            const posarin::Skeleton& skeleton = *(human ? humanRig.avatar : rig.avatar)->m_AvatarSkeleton.Get();
            RigObject& object = MakeObject(skeleton, s == 0 ? "Threaded" : "Serial");
            // Each Animator of a set starts at its own x, so results mixed up between two
            // Animators would show. The positions repeat in the other set, which the comparison of
            // bits needs.
            object.nodes[0]->SetPosition(Vector3f(float(i), 0, 0));
            lists[s].push_back(object.AddAnimator(human ? humanAssets : rigAssets));
            ASSERT_EQ(human, lists[s].back()->IsHuman());
            sets[s].push_back(&object);
        }
    const int count = kGeneric + kHuman;
    JobScheduler scheduler(3, 4);
    for (int f = 1; f <= 12; ++f)
    {
        time->SetTime(double(f) / 60.0);
        const float dt = time->GetDeltaTime();
        // The update is called on explicit lists, as Frame would run both sets in the same way.
        // Each set finishes its first pass before its second, and both get the same delta time.
        UpdateAnimatorsWithScheduler(&scheduler, lists[0].data(), count, dt, true, false);
        UpdateAnimatorsWithScheduler(&scheduler, lists[0].data(), count, dt, false, true);
        UpdateAnimatorsWithScheduler(nullptr, lists[1].data(), count, dt, true, false);
        UpdateAnimatorsWithScheduler(nullptr, lists[1].data(), count, dt, false, true);
    }
    for (int i = 0; i < count; ++i)
        for (std::size_t n = 0; n < sets[0][i]->nodes.size(); ++n)
        {
            const Transform& a = *sets[0][i]->nodes[n];
            const Transform& b = *sets[1][i]->nodes[n];
            // Compared by bytes and not by value, so even a zero with another sign counts as a
            // difference. The spread of the work over threads must not change a single bit.
            ASSERT_EQ(0, std::memcmp(&a.GetLocalPosition(), &b.GetLocalPosition(), sizeof(Vector3f))) << i << " " << n;
            ASSERT_EQ(0, std::memcmp(&a.GetLocalRotation(), &b.GetLocalRotation(), sizeof(Quaternionf))) << i << " " << n;
        }
    // Two sets that were never posed would agree as well. The last of the 20 nodes has left the
    // identity rotation, so there was something to compare.
    EXPECT_NE(Quaternionf(), sets[0][5]->nodes[19]->GetLocalRotation());
}

TEST_F(AnimatorRuntimeTest, NestedAnimatorsSharingTransformsWriteOneAfterAnotherInListOrder)
{
    posarin_test::GenericRig rig;
    RigAssets& rigAssets = MakeAssets(rig);
    RigObject& outer = MakeObject(*rig.avatar->m_AvatarSkeleton.Get(), "Outer");
    Animator* outerAnimator = outer.AddAnimator(rigAssets);
    // The inner Animator sits on node 1 and finds node 2 under it too.
    Animator* inner = static_cast<Animator*>(AddComponent(*outer.nodes[1]->GetGameObjectPtr(), ClassID(Animator)));
    // Avatar, controller and culling mode are set before AwakeAfterLoad, so that waking finds them
    // in place. Root motion is off, so this Animator does not walk node 1 away from the outer one.
    inner->SetAvatarInstanceID(rigAssets.avatar->GetInstanceID());
    inner->SetControllerInstanceID(rigAssets.controller->GetInstanceID());
    inner->SetCullingMode(Animator::kCullingAlwaysAnimate);
    inner->SetApplyRootMotion(false);
    inner->AwakeAfterLoad(kDefaultAwakeFromLoad);
    ASSERT_TRUE(inner->IsBuilt());
    ASSERT_EQ(1, inner->GetManagerIndex());
    for (int f = 0; f < 40; ++f)
        Frame();
    // Both Animators bind transforms of the same hierarchy, so neither may write in parallel with
    // the other. Writing in turn is what makes the result depend on list order alone.
    EXPECT_TRUE(outerAnimator->WritesSerially());
    EXPECT_TRUE(inner->WritesSerially());
    // The later entry of the list wrote last.
    const posarin::xform& pose = inner->GetAvatarWorkspace()->m_SkeletonPose->m_X[2];
    // The transform holds a normalized rotation, so the pose's quaternion is normalized in the
    // same way before the exact comparison.
    const posarin::float4 q = posarin::quatNormalize(pose.q);
    EXPECT_EQ(Quaternionf(q.x, q.y, q.z, q.w), outer.nodes[2]->GetLocalRotation());
}

namespace
{
// Fails the allocation numbered failAt (0 first) and counts the blocks still held.
class FailingAllocator : public posarin::memory::Allocator
{
public:
    explicit FailingAllocator(int failAt) : m_FailAt(failAt) {}
    void* Allocate(std::size_t size, std::size_t alignment) override
    {
        // Refused calls are counted too, and only one is refused: with failAt 2 the calls 0 and 1
        // succeed, the third returns null and later ones succeed again. This also tests what a
        // build does after the failure.
        if (m_Count++ == m_FailAt)
            return nullptr;
        const std::size_t align = alignment < 16 ? 16 : alignment;
        // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 100
        // bytes at alignment 16 become (100 + 15) & ~15 = 112.
        void* block = std::aligned_alloc(align, (size + align - 1) & ~(align - 1));
        m_Live.insert(block);
        return block;
    }
    void Deallocate(void* block) override
    {
        if (block == nullptr)
            return;
        // Erasing gives 1 only for a block still held, so a second free and a foreign pointer are
        // both caught here.
        EXPECT_EQ(1u, m_Live.erase(block)) << "freed twice or not ours";
        std::free(block);
    }
    std::size_t Live() const { return m_Live.size(); }
    int Count() const { return m_Count; }

private:
    int m_FailAt;
    int m_Count = 0;
    std::set<void*> m_Live;
};
} // namespace

TEST_F(AnimatorRuntimeTest, ABuildCutShortAtAnyAllocationOrOutOfRecordRoomLeavesNothingBehind)
{
    posarin_test::HumanRig rig;
    RigAssets& rigAssets = MakeAssets(rig);
    RigObject& object = MakeObject(*rig.avatar->m_AvatarSkeleton.Get());
    Animator* animator = object.AddAnimator(rigAssets);
    ASSERT_TRUE(animator->IsBuilt());
    // The human's records outgrow the smallest record block: the build runs out of it, is
    // dropped and retried in larger ones (each a failure inside the records), then packs.
    const std::size_t grown = animator->GetRecordBlockSize();
    EXPECT_GT(grown, std::size_t(16 * 1024));
    int failAt = 0;
    // Each round refuses the next allocation. A build that makes N of them, numbered 0 to N - 1,
    // first succeeds at failAt = N, so the loop ends after each one has failed once.
    for (;; ++failAt)
    {
        // A fresh allocator for each round, so counting starts at 0 again. It lives only for the
        // round, so the Animator must be taken off it before the round ends, on both ways out.
        FailingAllocator allocator(failAt);
        animator->SetRecordAllocator(&allocator);
        animator->CreateObject();
        if (animator->IsBuilt())
        {
            EXPECT_GE(allocator.Count(), failAt);
            EXPECT_EQ(grown, animator->GetRecordBlockSize());
            // Record blocks that were too small must have been given back by now, as only the
            // final one and the packed memory are still held.
            EXPECT_EQ(2u, allocator.Live()) << "the record block and the packed avatar memory";
            // Changing the allocator makes the Animator release what it took from the old one, so
            // no block may be live afterwards.
            animator->SetRecordAllocator(nullptr);
            EXPECT_EQ(0u, allocator.Live());
            break;
        }
        EXPECT_EQ(nullptr, animator->GetAvatarMemory()) << failAt;
        EXPECT_EQ(nullptr, animator->GetUnpackedControllerMemory()) << failAt;
        animator->SetRecordAllocator(nullptr);
        ASSERT_EQ(0u, allocator.Live()) << "leak when allocation " << failAt << " fails";
    }
    // Guards against a loop that ended early: at least three different allocations must have been
    // refused for the test to mean anything.
    EXPECT_GT(failAt, 2);
    EXPECT_EQ(0, animator->GetManagerIndex());
    Frame();
    EXPECT_TRUE(animator->IsBuilt());
}

// --- Script messages ------------------------------------------------------------------------------

namespace
{
MessageRecorder* AddRecorder(GameObject& gameObject, UInt32 claimed)
{
    MessageRecorder* recorder = static_cast<MessageRecorder*>(AddComponent(gameObject, kMessageRecorderClassID));
    EXPECT_NE(nullptr, recorder);
    // The claim makes the game object refresh its supported messages. The Animator sends its
    // script messages by those bits, so a recorder that claimed nothing would not get them.
    recorder->Claim(claimed);
    return recorder;
}
} // namespace

TEST_F(AnimatorRuntimeTest, AnOnAnimatorMoveScriptOwnsTheMove)
{
    posarin_test::GenericRig rig;
    RigAssets& rigAssets = MakeAssets(rig);
    RigObject& object = MakeObject(*rig.avatar->m_AvatarSkeleton.Get());
    MessageRecorder* script = AddRecorder(*object.root, GameObject::kSupportsAnimatorMove);
    int moves = 0;
    // Messages are told apart by the address of their constants. The comparison adds 1 for a move
    // and 0 for anything else, so transform messages do not disturb the count.
    script->hook = [&](MessageRecorder&, const MessageIdentifier& message, MessagePayload&) {
        moves += &message == &kAnimatorMove;
    };
    Animator* animator = object.AddAnimator(rigAssets);
    for (int f = 0; f < 6; ++f)
        Frame();
    EXPECT_EQ(6, moves);
    // The hook only counts and applies no motion. The object therefore stays at the origin, as a
    // script that claims the move takes over the whole of it.
    EXPECT_EQ(Vector3f(0, 0, 0), object.nodes[0]->GetPosition());
    EXPECT_EQ(0.0f, animator->GetAvatarMemory()->m_AvatarX.t.z) << "the root is read back from the transform";
    // The delta is that of the last frame and not a sum: after six frames it is still 1/60 at 1
    // unit a second.
    EXPECT_NEAR(1.0f / 60.0f, animator->GetDeltaPosition().z, 1e-5f);
}

TEST_F(AnimatorRuntimeTest, IKLayersAndNotificationPoints)
{
    struct Case
    {
        bool human;
        int expectedNotifications;  // per frame, on a child of the Animator
    };
    // Human: after the first write-back and after layer 1's IK pass, not at the end; generic: at
    // the end only.
    for (const Case& c : {Case{true, 2}, Case{false, 1}})
    {
        SCOPED_TRACE(c.human ? "human" : "generic");
        // One of the two is filled, depending on the case, and keeps its rig alive until the end
        // of the round, because the skeleton pointer below points into it.
        std::unique_ptr<posarin_test::HumanRig> human;
        std::unique_ptr<posarin_test::GenericRig> generic;
        RigAssets* rigAssets = nullptr;
        const posarin::Skeleton* skeleton = nullptr;
        if (c.human)
        {
            human.reset(new posarin_test::HumanRig());
            rigAssets = &MakeAssets(*human);
            const posarin::ControllerConstant* ikOnLayerOne = IKOnLayerOne(*human);  // grows the block first
            rigAssets->controller->SetControllerConstant(human->block.Data(), human->block.Size(), ikOnLayerOne);
            skeleton = human->avatar->m_AvatarSkeleton.Get();
        }
        else
        {
            generic.reset(new posarin_test::GenericRig());
            rigAssets = &MakeAssets(*generic);
            skeleton = generic->avatar->m_AvatarSkeleton.Get();
        }
        RigObject& object = MakeObject(*skeleton);
        std::vector<std::string> events;
        MessageRecorder* script = AddRecorder(*object.root, GameObject::kSupportsAnimatorIK);
        script->hook = [&](MessageRecorder&, const MessageIdentifier& message, MessagePayload& data) {
            if (&message == &kAnimatorIK)
                events.push_back("IK " + std::to_string(data.GetInt()));
        };
        // The child claims no bits and still receives the transform messages, so these do not
        // depend on the claim. It sits on node 1 and hears of changes made above it.
        MessageRecorder* child = AddRecorder(*object.nodes[1]->GetGameObjectPtr(), 0);
        child->hook = [&](MessageRecorder&, const MessageIdentifier& message, MessagePayload& data) {
            if (&message == &kTransformChanged)
                events.push_back("changed " + std::to_string(data.GetInt()));
        };
        Animator* animator = object.AddAnimator(*rigAssets);
        ASSERT_TRUE(animator->IsBuilt());
        EXPECT_EQ(c.human, animator->IsHuman());
        for (int f = 0; f < 3; ++f)
        {
            // Cleared before each frame, so that events from adding the Animator or from the frame
            // before are not counted. Each frame must give the same list.
            events.clear();
            Frame();
            // The root motion's move in the first pass comes first (position and rotation).
            std::vector<std::string> expected;
            // In the human list the second 11 follows the IK call, so what the script sets there
            // is written and announced again. The generic script claims IK too but gets no call,
            // as its list shows.
            if (c.human)
                expected = {"changed 3", "changed 11", "IK 1", "changed 11"};
            else
                expected = {"changed 3", "changed 11"};
            EXPECT_EQ(expected, events) << "frame " << f;
        }
        // The comparison with != negates: for the human rig the flag must be false, for the
        // generic one true.
        EXPECT_TRUE(animator->GetWriteFlag() != c.human) << "the write flag stays set for the generic one only";
        // The hooks hold the event list by reference, so the object with its recorders goes before
        // that list leaves scope at the end of the round.
        object.Destroy();
        rigAssets->Destroy();
    }
}

TEST_F(AnimatorRuntimeTest, ScriptsDestroyingOrDisablingAnimatorsDuringThePassLeaveNoDanglingEntry)
{
    posarin_test::HumanRig rig;
    RigAssets& rigAssets = MakeAssets(rig);
    const posarin::Skeleton& skeleton = *rig.avatar->m_AvatarSkeleton.Get();
    RigObject& first = MakeObject(skeleton, "First");
    RigObject& second = MakeObject(skeleton, "Second");
    RigObject& third = MakeObject(skeleton, "Third");
    MessageRecorder* script = AddRecorder(*first.root, GameObject::kSupportsAnimatorMove | GameObject::kSupportsAnimatorIK);
    int moves = 0;
    int iks = 0;
    // Both counters are compared before they grow, so == 1 matches the second move and == 2 the
    // third IK call. The first frame thus passes with all three Animators alive before the list
    // changes under the running pass.
    script->hook = [&](MessageRecorder&, const MessageIdentifier& message, MessagePayload&) {
        if (&message == &kAnimatorMove && moves++ == 1)
            second.Destroy();  // another Animator, later in the list, in the first pass
        if (&message == &kAnimatorIK && iks++ == 2)
            first.animator->SetEnabled(false);  // its own, during the IK loop
    };
    first.AddAnimator(rigAssets);
    second.AddAnimator(rigAssets);
    Animator* survivor = third.AddAnimator(rigAssets);
    ASSERT_EQ(3u, GetAnimatorManager()->GetFrameList().size());
    for (int f = 0; f < 4; ++f)
        Frame();
    // Destroy cleared the root, so the fixture can call it again on this object at the end.
    EXPECT_EQ(nullptr, second.root);
    // The destroyed and the disabled Animator are both gone from the list, and the survivor's
    // index has moved from 2 to 0. Removal has to keep the stored indices in step with the list.
    EXPECT_EQ(std::vector<Animator*>{survivor}, GetAnimatorManager()->GetFrameList());
    EXPECT_EQ(0, survivor->GetManagerIndex());
    // The survivor was evaluated fully although entries before it vanished in the middle of a
    // pass, so it was not skipped for good.
    EXPECT_FALSE(survivor->GetAvatarMemory()->m_FirstEval);
    EXPECT_EQ(3, iks) << "the disabled Animator gets no further IK calls";
}
