/*
 * Drives an Animation component through the frame pass of its manager and checks the poses, state
 * weights, queue, clip list, culling and stored form that result. The fixture registers a
 * TimeManager and an AnimationManager in the manager context, then builds a root object with the
 * component and one child. Tests add clips, start states with Play, Blend or CrossFade, and move
 * the clock with Frame, which takes absolute seconds. Some call Sample instead, which poses the
 * objects without moving the clock. Teardown destroys the objects first, then the clips, and the
 * managers last.
 */
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/ObjectDataUtility.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/Animation/AnimationTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The component sits on Root, so an empty curve path means Root itself and "Arm" means its child.
class AnimationComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AnimationTest::EnsureEngineClasses();
        manager = AnimationTest::MakeObject<AnimationManager>();
        time = AnimationTest::MakeObject<TimeManager>();
        time->ResetTime();
        // Both managers are in the context before the component is added, so everything the
        // component does from then on can find them.
        SetManagerInContext(ManagerContext::kTimeManager, time);
        SetManagerInContext(ManagerContext::kAnimationManager, manager);
        root = NewGameObjectWithTransform("Root");
        child = NewGameObjectWithTransform("Arm");
        // Parenting makes the path "Arm" resolve, and it also lets TearDown remove both objects by
        // destroying the root.
        child->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>());
        animation = static_cast<Animation*>(AddComponent(*root, ClassID(Animation)));
        ASSERT_NE(nullptr, animation);
    }
    void TearDown() override
    {
        // The objects go first, while the clips and managers they refer to still exist.
        DestroyObjectWithChecks(root, true);
        for (AnimationClip* clip : clips)
            DestroySingleObject(clip);
        // The context slots are emptied before the managers are destroyed, so they never hold
        // pointers to deleted objects.
        SetManagerInContext(ManagerContext::kAnimationManager, nullptr);
        SetManagerInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(manager);
        DestroySingleObject(time);
    }

    // A clip named `name` animating `attribute` of the transform at `path` along `curve`.
    AnimationClip* MakeClip(const char* name, int wrapMode, const char* path, const char* attribute, const AnimationCurve& curve)
    {
        AnimationClip* clip = AnimationTest::MakeObject<AnimationClip>();
        clip->SetName(name);
        clip->SetWrapMode(wrapMode);
        clip->SetCurve(EngineString(path), ClassID(Transform), 0, EngineString(attribute), &curve);
        // Recorded for teardown only. The clip is not attached to the component, so the caller
        // still has to pass it to AddClip.
        clips.push_back(clip);
        return clip;
    }
    AnimationClip* AddConstant(const char* name, const char* attribute, float value, int layer = 0)
    {
        // Equal keys in a looping clip give the same value at whatever time it is sampled, so
        // tests of weights and layers do not depend on the clock.
        AnimationClip* clip = MakeClip(name, kWrapModeLoop, "", attribute, AnimationTest::Ramp(0, value, 1, value));
        animation->AddClip(*clip);
        // The state carries the clip's name and exists only once AddClip has run, so the layer has
        // to be set after it.
        animation->GetState(EngineString(name))->SetLayer(layer);
        return clip;
    }
    // Moves the clock to t and runs the frame pass of the manager.
    void Frame(double t)
    {
        // The clock must move first, because the update reads the current time from it.
        time->SetTime(t);
        AnimationManagerUpdate();
    }
    // One frame later: weight fades asked for by Blend take effect in the update.
    void NextFrame() { Frame(time->GetCurTime() + 1.0 / 60.0); }
    Transform& RootTransform() { return *root->QueryComponent<Transform>(); }
    EngineString Name(const char* name) { return EngineString(name); }

    AnimationManager* manager = nullptr;
    TimeManager* time = nullptr;
    GameObject* root = nullptr;
    GameObject* child = nullptr;
    Animation* animation = nullptr;
    // Clips to destroy in TearDown. A test that gets a copy out of AddClip has to add that copy
    // here itself.
    std::vector<AnimationClip*> clips;
};
}

TEST_F(AnimationComponentTest, LoopingClipPlaysThroughTheManagerAtSixtyFramesPerSecond)
{
    AnimationClip* clip = MakeClip("walk", kWrapModeLoop, "", "m_LocalPosition.x", AnimationTest::Ramp(0, 0, 1, 10));
    animation->AddClip(*clip);
    EXPECT_EQ(1, animation->GetClipCount());
    EXPECT_TRUE(animation->Play(Name("walk"), Animation::kStopSameLayer));
    // Playing puts the component on the manager's frame list, and from then on Frame reaches it.
    EXPECT_EQ(1, manager->GetFrameAnimations().size());
    for (int frame = 1; frame <= 30; ++frame)
        Frame(frame / 60.0);
    // Thirty frames at 1/60 s make 0.5 s, halfway along a ramp from 0 to 10, hence 5.
    EXPECT_NEAR(5.0f, RootTransform().GetLocalPosition().x, 1e-4f);
    // One wrap later the loop gives the same pose.
    for (int frame = 31; frame <= 90; ++frame)
        Frame(frame / 60.0);
    // At 1.5 s the one-second loop is again 0.5 s into the clip. The tolerance is wider because
    // the state time has been added up over 90 steps.
    EXPECT_NEAR(5.0f, RootTransform().GetLocalPosition().x, 1e-3f);
    ASSERT_EQ(1u, animation->GetAffectedTransforms().size());
    EXPECT_EQ(&RootTransform(), animation->GetAffectedTransforms()[0]);
    // Only the position is animated, so the mask holds a single bit.
    EXPECT_EQ(1, animation->GetTransformChangeMask());
}

TEST_F(AnimationComponentTest, CrossFadeMixesHalfwayThenStopsTheOldState)
{
    AddConstant("a", "m_LocalPosition.x", 0.0f);
    AddConstant("b", "m_LocalPosition.x", 10.0f);
    animation->Play(Name("a"), Animation::kStopSameLayer);
    Frame(0.0);
    EXPECT_NEAR(0.0f, RootTransform().GetLocalPosition().x, 1e-5f);
    animation->CrossFade(Name("b"), 0.3f, Animation::kStopSameLayer);
    // Half of the 0.3 s fade has passed, so both weights are 0.5 and the position is 0 * 0.5 + 10
    // * 0.5 = 5.
    Frame(0.15);
    EXPECT_NEAR(0.5f, animation->GetState(Name("a"))->GetWeight(), 1e-4f);
    EXPECT_NEAR(0.5f, animation->GetState(Name("b"))->GetWeight(), 1e-4f);
    EXPECT_NEAR(5.0f, RootTransform().GetLocalPosition().x, 1e-3f);
    // Just past the end of the fade: the old state must be stopped outright, not left playing at
    // weight zero.
    Frame(0.31);
    EXPECT_FALSE(animation->IsPlayingByName(Name("a")));
    EXPECT_TRUE(animation->IsPlayingByName(Name("b")));
    // The pose is read one frame later, when "b" is the only state still playing.
    Frame(0.35);
    EXPECT_NEAR(10.0f, RootTransform().GetLocalPosition().x, 1e-4f);
}

TEST_F(AnimationComponentTest, WeightsNormalisePerChannelAndByLayer)
{
    // Same layer, weights 0.3 and 0.1: 75 % and 25 %.
    AddConstant("a", "m_LocalPosition.x", 4.0f);
    AddConstant("b", "m_LocalPosition.x", 8.0f);
    // A fade length of zero asks for the full target weight at once, but it still takes an update
    // to apply it.
    animation->Blend(Name("a"), 0.3f, 0.0f);
    animation->Blend(Name("b"), 0.1f, 0.0f);
    NextFrame();
    // The weights add up to 0.4, so the shares are 0.75 and 0.25, and 4 * 0.75 + 8 * 0.25 = 5.
    // Without normalising, the result would be 2.
    EXPECT_NEAR(5.0f, RootTransform().GetLocalPosition().x, 1e-4f);

    // A layer-1 state hides layer 0 on the channel both animate (the position); the scale,
    // animated only on layer 0, still applies fully.
    animation->Stop();
    AnimationClip* lower = MakeClip("lower", kWrapModeLoop, "", "m_LocalPosition.x", AnimationTest::Ramp(0, 1, 1, 1));
    const AnimationCurve y = AnimationTest::Ramp(0, 7, 1, 7);
    lower->SetCurve(EngineString(""), ClassID(Transform), 0, EngineString("m_LocalScale.y"), &y);
    animation->AddClip(*lower);
    // "upper" animates the position only. At full weight on the higher layer it leaves nothing of
    // that channel to "lower", so x is 3 and not a mix with 1.
    AddConstant("upper", "m_LocalPosition.x", 3.0f, 1);
    animation->Blend(Name("lower"), 1.0f, 0.0f);
    animation->Blend(Name("upper"), 1.0f, 0.0f);
    NextFrame();
    EXPECT_NEAR(3.0f, RootTransform().GetLocalPosition().x, 1e-4f);
    EXPECT_NEAR(7.0f, RootTransform().GetLocalScale().y, 1e-4f);
}

TEST_F(AnimationComponentTest, OppositeQuaternionsBlendAndAdditiveWeightIsLimitedToOne)
{
    // With z and w both at sqrt(0.5) the quaternion has length 1, so no rescaling disturbs the
    // comparison below.
    const float s = std::sqrt(0.5f);
    AddConstant("q", "m_LocalRotation.z", s);
    AddConstant("negq", "m_LocalRotation.z", -s);
    for (const char* name : {"q", "negq"})
    {
        AnimationClip* clip = animation->GetState(Name(name))->GetClip();
        // AddConstant supplied only z, so w is added to the clip that is already attached. The
        // first letter picks the sign: 'q' for "q", 'n' for "negq".
        const AnimationCurve w = AnimationTest::Ramp(0, name[0] == 'q' ? s : -s, 1, name[0] == 'q' ? s : -s);
        clip->SetCurve(EngineString(""), ClassID(Transform), 0, EngineString("m_LocalRotation.w"), &w);
    }
    animation->Blend(Name("q"), 0.5f, 0.0f);
    animation->Blend(Name("negq"), 0.5f, 0.0f);
    NextFrame();
    const Quaternionf r = RootTransform().GetLocalRotation();
    // This is the absolute dot product with q, which is 1 for both q and -q. Adding the two at
    // equal weight without aligning their signs would give zero.
    EXPECT_NEAR(1.0f, std::fabs(r.z * s + r.w * s), 1e-4f) << "q and -q cancelled";

    // An additive x offset of +2 (curve 0 -> 2) at weight 2 acts as weight 1.
    animation->Stop();
    AddConstant("base", "m_LocalPosition.x", 1.0f);
    AnimationClip* offset = MakeClip("offset", kWrapModeClampForever, "", "m_LocalPosition.x", AnimationTest::Ramp(0, 0, 1, 2));
    animation->AddClip(*offset);
    // kStopAll clears the other states, so "base" alone provides the pose that the offset is added
    // to.
    animation->Play(Name("base"), Animation::kStopAll);
    AnimationState* additive = animation->GetState(Name("offset"));
    additive->SetBlendMode(AnimationState::kAdditive);
    additive->SetLayer(1);
    animation->Blend(Name("offset"), 2.0f, 0.0f);
    // The clip is moved to its end, where the offset is 2. ClampForever holds it there while
    // NextFrame moves the clock on.
    additive->SetTime(1.0f);
    NextFrame();
    // The base of 1 plus the offset of 2 at weight 1 gives 3. An unlimited weight of 2 would give
    // 5.
    EXPECT_NEAR(3.0f, RootTransform().GetLocalPosition().x, 1e-4f);
}

TEST_F(AnimationComponentTest, ThirtyThreeStatesEqualTheMaskedBlend)
{
    // Thirty-three states are one more than a 32-bit mask can hold.
    for (int i = 0; i < 33; ++i)
        AddConstant(("s" + std::to_string(i)).c_str(), "m_LocalPosition.x", float(i));
    for (int i = 0; i < 33; ++i)
        animation->Blend(Name(("s" + std::to_string(i)).c_str()), 1.0f, 0.0f);
    NextFrame();
    const float general = RootTransform().GetLocalPosition().x;
    // Equal weights give the mean of 0 to 32, which is 528 / 33 = 16.
    EXPECT_NEAR(16.0f, general, 1e-3f);
    // Drop one state to fall back to the masked path: the mean of the others.
    animation->Stop();
    // State "s32" stays attached but is not started again, so 32 states play and the mean is 496 /
    // 32 = 15.5.
    for (int i = 0; i < 32; ++i)
        animation->Blend(Name(("s" + std::to_string(i)).c_str()), 1.0f, 0.0f);
    NextFrame();
    EXPECT_NEAR(15.5f, RootTransform().GetLocalPosition().x, 1e-3f);
}

TEST_F(AnimationComponentTest, StateEndingInAnUpdateLeavesItsEndPose)
{
    AnimationClip* clip = MakeClip("once", kWrapModeOnce, "", "m_LocalPosition.x", AnimationTest::Ramp(0, 0, 1, 10));
    animation->AddClip(*clip);
    animation->Play(Name("once"), Animation::kStopSameLayer);
    Frame(0.5);
    EXPECT_NEAR(5.0f, RootTransform().GetLocalPosition().x, 1e-4f);
    // The clock jumps past the one-second clip within a single update. The state stops in that
    // update, and the value of its last key must still be written, or the object would stay at the
    // 5 of the previous frame.
    Frame(1.2);
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_NEAR(10.0f, RootTransform().GetLocalPosition().x, 1e-4f);
}

TEST_F(AnimationComponentTest, QueuedPlaysStartByTheRemainingTimeRule)
{
    animation->AddClip(*MakeClip("once", kWrapModeOnce, "", "m_LocalPosition.x", AnimationTest::Ramp(0, 0, 1, 10)));
    animation->AddClip(*MakeClip("next", kWrapModeLoop, "", "m_LocalPosition.x", AnimationTest::Ramp(0, 20, 1, 20)));
    animation->Play(Name("once"), Animation::kStopSameLayer);
    Frame(0.5);
    // Queueing plays a clone of the state, so "next" itself stays free to be played or queued
    // again, as the second call does.
    AnimationState* wide = animation->QueueCrossFade(Name("next"), 0.5f, Animation::kCompleteOthers, Animation::kStopSameLayer);
    ASSERT_NE(nullptr, wide);
    EXPECT_STREQ("next - Queued Clone", wide->GetName().c_str());
    AnimationState* narrow = animation->QueueCrossFade(Name("next"), 0.2f, Animation::kCompleteOthers, Animation::kStopSameLayer);
    EXPECT_EQ(2u, animation->GetQueued().size());
    // 0.5 s left: the 0.5 s fade starts at the next update; the 0.2 one waits behind the looping clone.
    Frame(0.5);
    // The clock has not moved since the last frame, so the queue is handled even in an update with
    // no time step.
    EXPECT_TRUE(wide->IsEnabled());
    EXPECT_FALSE(narrow->IsEnabled());
    EXPECT_EQ(1u, animation->GetQueued().size());
    // The clone is found under the name of the state it was made from, although its own name
    // carries the " - Queued Clone" suffix.
    EXPECT_TRUE(animation->IsPlayingByName(Name("next")));
    // Stopping the started clone deletes it at the next update.
    animation->StopByName(Name("next"));
    // Stopping by name also drops the entry that was still waiting, and does so before the next
    // update.
    EXPECT_TRUE(animation->GetQueued().empty());
    // Taken after the stop, when the started clone still counts as a state. The update below must
    // remove exactly that one.
    const int before = animation->GetStateCount();
    Frame(0.6);
    EXPECT_EQ(before - 1, animation->GetStateCount());
}

TEST_F(AnimationComponentTest, ScriptEnabledQueuedCloneTakesItsQueueEntryWhenDeleted)
{
    animation->AddClip(*MakeClip("loop", kWrapModeLoop, "", "m_LocalPosition.x", AnimationTest::Ramp(0, 0, 1, 10)));
    animation->AddClip(*MakeClip("next", kWrapModeLoop, "", "m_LocalPosition.x", AnimationTest::Ramp(0, 20, 1, 20)));
    animation->Play(Name("loop"), Animation::kStopSameLayer);
    // "loop" never ends, so the queue would not start this clone by itself. It can only become
    // enabled through the call below.
    AnimationState* clone = animation->QueueCrossFade(Name("next"), 0.0f, Animation::kCompleteOthers, Animation::kStopSameLayer);
    ASSERT_NE(nullptr, clone);
    clone->SetEnabled(true);
    clone->Stop();  // an enabled queued clone: destroy pending
    Frame(0.1);
    // The queue entry must go together with the clone, or the queue would keep a pointer to a
    // deleted state.
    EXPECT_TRUE(animation->GetQueued().empty());
    // The clone has been deleted by now, so its address is only compared and never followed.
    for (int i = 0; i < animation->GetStateCount(); ++i)
        EXPECT_NE(clone, animation->GetStateAtIndex(i));
}

TEST_F(AnimationComponentTest, SyncLayerAveragesNormalisedTimes)
{
    animation->AddClip(*MakeClip("short", kWrapModeLoop, "", "m_LocalPosition.x", AnimationTest::Ramp(0, 0, 1, 1)));
    animation->AddClip(*MakeClip("long", kWrapModeLoop, "", "m_LocalPosition.y", AnimationTest::Ramp(0, 0, 2, 1)));
    animation->Blend(Name("short"), 1.0f, 0.0f);
    animation->Blend(Name("long"), 1.0f, 0.0f);
    // The weights have to be in effect before the layer is synced, because the average covers the
    // states that are blending.
    NextFrame();
    animation->GetState(Name("short"))->SetTime(0.0f);
    animation->GetState(Name("long"))->SetTime(1.0f);  // normalised 0.5; short is at 0
    animation->SyncLayer(0);
    // The update gets the current time again, so the clips do not advance and the times below come
    // from the sync alone.
    animation->UpdateAnimation(time->GetCurTime());
    // The normalised times 0 and 0.5 average to 0.25 at equal weight. That is 0.25 s in the
    // one-second clip and 0.5 s in the two-second one.
    EXPECT_NEAR(0.25, animation->GetState(Name("short"))->GetTime(), 1e-4);
    EXPECT_NEAR(0.5, animation->GetState(Name("long"))->GetTime(), 1e-4);
    // In clip lengths per second the two run at 1 and 0.5, which average to 0.75. For the
    // one-second clip this is also its speed, and the speed set by the user stays at 1.
    EXPECT_NEAR(0.75f, animation->GetState(Name("short"))->GetSyncedSpeed(), 1e-4f);
    EXPECT_NEAR(1.0f, animation->GetState(Name("short"))->GetSpeed(), 1e-6f);
}

TEST_F(AnimationComponentTest, DestroyedTargetRebindsAndTheRestKeepAnimating)
{
    AnimationClip* clip = MakeClip("both", kWrapModeLoop, "", "m_LocalPosition.x", AnimationTest::Ramp(0, 1, 1, 1));
    const AnimationCurve arm = AnimationTest::Ramp(0, 2, 1, 2);
    clip->SetCurve(EngineString("Arm"), ClassID(Transform), 0, EngineString("m_LocalPosition.x"), &arm);
    animation->AddClip(*clip);
    animation->Play(Name("both"), Animation::kStopSameLayer);
    animation->Sample();
    // One bound curve for the root and one for the arm. Destroying the arm must make the component
    // bind again, not write to the old target.
    EXPECT_EQ(2u, animation->GetBoundCurves().size());
    DestroyObjectWithChecks(child, true);
    child = nullptr;
    // Moves the root away from the animated value, so the 1 checked below can only come from the
    // new Sample call.
    RootTransform().SetLocalPosition(Vector3f(0, 0, 0));
    animation->Sample();
    EXPECT_EQ(1u, animation->GetBoundCurves().size());
    EXPECT_NEAR(1.0f, RootTransform().GetLocalPosition().x, 1e-5f);
}

TEST_F(AnimationComponentTest, BindingListsOnlyTopMostTransformsAndBindsEnabledAsBool)
{
    AnimationClip* clip = MakeClip("mixed", kWrapModeLoop, "", "m_LocalPosition.x", AnimationTest::Ramp(0, 1, 1, 1));
    const AnimationCurve arm = AnimationTest::Ramp(0, 0, 1, 1);
    clip->SetCurve(EngineString("Arm"), ClassID(Transform), 0, EngineString("m_LocalRotation.x"), &arm);
    clip->SetCurve(EngineString("Arm"), ClassID(Transform), 0, EngineString("m_LocalScale.y"), &arm);
    // The component animates its own enabled flag here, which covers a bool target besides the
    // transform channels.
    clip->SetCurve(EngineString(""), ClassID(Animation), 0, EngineString("m_Enabled"), &arm);
    clip->SetCurve(EngineString("Gone"), ClassID(Transform), 0, EngineString("m_LocalScale.y"), &arm);
    animation->AddClip(*clip);
    animation->Play(Name("mixed"), Animation::kStopSameLayer);
    // Halfway along the arm ramp the value is 0.5, and the bool binding takes that as true, so the
    // component stays enabled.
    animation->GetState(Name("mixed"))->SetTime(0.5f);
    animation->Sample();
    // Root position, arm rotation and scale, the enabled flag; the missing path is dropped.
    ASSERT_EQ(4u, animation->GetBoundCurves().size());
    EXPECT_EQ(BoundCurve::kBool, animation->GetBoundCurves()[3].GetKind());
    EXPECT_TRUE(animation->GetEnabled());
    // The arm is animated too, but it lies below the root, which is already listed, so it gets no
    // entry of its own.
    ASSERT_EQ(1u, animation->GetAffectedTransforms().size());
    EXPECT_EQ(&RootTransform(), animation->GetAffectedTransforms()[0]);
    // The mask joins the changes of both transforms: position on the root, rotation and scale on
    // the arm.
    EXPECT_EQ(1 | 2 | 8, animation->GetTransformChangeMask());
}

TEST_F(AnimationComponentTest, ClipListAddCopyReplaceRemoveAndDefaultClip)
{
    LogCapture log;
    AnimationClip* clip = MakeClip("run", kWrapModeLoop, "", "m_LocalPosition.x", AnimationTest::Ramp(0, 0, 2, 10));
    // Empty clip list: no states, never in a manager list.
    EXPECT_EQ(0, animation->GetStateCount());
    EXPECT_FALSE(animation->GetAnimationManagerNode().IsInList());

    animation->AddClip(*clip);
    // Giving a name and a frame range makes a new clip and leaves the source as it was. Frames 0
    // to 60 cover one second, half of the two-second source.
    animation->AddClip(*clip, Name("run half"), 0, 60, false);
    ASSERT_EQ(2, animation->GetStateCount());
    AnimationClip* copy = animation->GetState(Name("run half"))->GetClip();
    ASSERT_NE(clip, copy);
    // The copy was made inside AddClip and not by MakeClip, so it is added to the teardown list by
    // hand.
    clips.push_back(copy);
    EXPECT_STREQ("run", clip->GetName());
    EXPECT_FLOAT_EQ(1.0f, copy->GetRange().second);

    // A second clip under an existing name replaces entry and state.
    AnimationClip* other = MakeClip("run", kWrapModeLoop, "", "m_LocalPosition.y", AnimationTest::Ramp(0, 0, 1, 1));
    animation->AddClip(*other);
    EXPECT_EQ(2, animation->GetClipCount());
    // The name now leads to the new clip, and the count stays at two. The old clip is detached but
    // not destroyed, so it can still be used below.
    EXPECT_EQ(other, animation->GetState(Name("run"))->GetClip());

    // Removing a clip that is not in the list changes nothing; the copy goes with its state.
    animation->RemoveClip(*clip);
    EXPECT_EQ(2, animation->GetStateCount());
    // Removing the copy takes out its list entry and its state together. The clip object itself is
    // left for TearDown.
    animation->RemoveClip(*copy);
    EXPECT_EQ(1, animation->GetClipCount());
    EXPECT_EQ(nullptr, animation->GetState(Name("run half")));

    // The default clip must have a state.
    EXPECT_FALSE(animation->PlayDefaultAnimation(0));
    // This is the first "run" clip, which has been replaced. A state of that name exists, yet
    // playing fails, so the default clip is looked up by the clip itself and not by its name.
    animation->SetClip(clip);
    EXPECT_FALSE(animation->PlayDefaultAnimation(0));
    EXPECT_TRUE(log.CountContaining("Default clip could not be found in attached animations list.") > 0);
    animation->SetClip(other);
    EXPECT_TRUE(animation->PlayDefaultAnimation(0));
    EXPECT_TRUE(animation->IsPlayingByName(Name("run")));

    // Non-legacy clips are refused with a warning; unknown names log two lines.
    AnimationClip* human = MakeClip("human", kWrapModeLoop, "", "m_LocalPosition.x", AnimationTest::Ramp(0, 0, 1, 1));
    // The type has to be set before AddClip, which checks it and leaves the clip list unchanged on
    // refusal.
    human->SetAnimationType(AnimationClip::kHuman);
    animation->AddClip(*human);
    EXPECT_EQ(1, animation->GetClipCount());
    EXPECT_TRUE(log.CountContaining("The AnimationClip 'human' used by the Animation component 'Root' must be marked as Legacy.") > 0);
    // An unknown name starts nothing. The first line reports the missing state and the second
    // tells the user to attach a clip.
    animation->CrossFade(Name("nothing"), 0.2f, 0);
    EXPECT_TRUE(log.CountContaining("The animation state nothing could not be played because it couldn't be found!") > 0);
    EXPECT_TRUE(log.CountContaining("Please attach an animation clip with the name 'nothing' or call this function only for existing animations.") > 0);
}

TEST_F(AnimationComponentTest, CullingFreezesAndCatchesUpWhenVisible)
{
    AnimationClip* clip = MakeClip("walk", kWrapModeLoop, "", "m_LocalPosition.x", AnimationTest::Ramp(0, 0, 1, 10));
    animation->AddClip(*clip);
    animation->Play(Name("walk"), 0);
    Frame(0.1);
    EXPECT_NEAR(1.0f, RootTransform().GetLocalPosition().x, 1e-3f);
    // The older yes/no setting maps to culling type 1. The object has not been marked visible, so
    // the component leaves the manager list at once.
    animation->SetAnimateOnlyIfVisible(true);
    EXPECT_EQ(1, animation->GetCullingType());
    EXPECT_FALSE(animation->GetAnimationManagerNode().IsInList());
    // The clock goes on while the component is out of the list, so the pose stays at the value of
    // 0.1 s.
    Frame(0.3);
    EXPECT_NEAR(1.0f, RootTransform().GetLocalPosition().x, 1e-3f) << "off screen it must freeze";
    // No Frame call follows. SetVisible itself must update the pose, and the time spent hidden
    // counts: at 0.3 s the ramp gives 3.
    animation->SetVisible(true);
    EXPECT_TRUE(animation->GetAnimationManagerNode().IsInList());
    EXPECT_NEAR(3.0f, RootTransform().GetLocalPosition().x, 1e-3f) << "visible again it catches up at once";

    // localBounds switches to user bounds; the same type again changes nothing; back to 0 re-adds.
    AABB box(Vector3f(1, 2, 3), Vector3f(1, 1, 1));
    animation->SetVisible(false);
    // Setting a box also changes the culling type to 3, so the caller need not switch the type
    // separately.
    animation->SetLocalAABB(box);
    EXPECT_EQ(3, animation->GetCullingType());
    EXPECT_EQ(box.GetCenter(), animation->GetLocalAABB().GetCenter());
    animation->SetCullingType(3);
    EXPECT_FALSE(animation->GetAnimationManagerNode().IsInList());
    animation->SetCullingType(2);
    // After the change to type 2 the box set above is no longer reported, and the extent is zero.
    EXPECT_EQ(Vector3f(0, 0, 0), animation->GetLocalAABB().GetExtent());
    // Type 0 does not depend on visibility, so the component returns to the list although it is
    // still hidden.
    animation->SetCullingType(0);
    EXPECT_TRUE(animation->GetAnimationManagerNode().IsInList());
}

TEST_F(AnimationComponentTest, StoredFormIsVersionThreeWithTheRenames)
{
    TypeTree tree;
    BuildTypeTree(*animation, tree);
    // The version and the field list below go together: readers use the version to decide how to
    // treat older data.
    EXPECT_EQ(3, tree.m_Version);
    std::vector<std::string> names;
    for (const TypeTree& field : tree.m_Children)
        names.push_back(field.m_Name.c_str());
    const std::vector<std::string> expected = {"m_GameObject", "m_Enabled", "m_Animation", "m_Animations", "m_WrapMode",
        "m_PlayAutomatically", "m_AnimatePhysics", "m_CullingType", "m_UserAABB"};
    // The comparison covers order as well as names, because binary data without a type tree is
    // read in field order.
    EXPECT_EQ(expected, names);

    const TransferNameConversions::FieldRenames& renames = TransferNameConversions::Get().m_FieldRenames;
    const auto physics = renames.find(TransferNameConversions::TypeAndFieldName("Animation", "m_AnimatePhysics"));
    ASSERT_NE(renames.end(), physics);
    EXPECT_EQ(1u, physics->second.count("m_PlayFixedFrameRate"));
    // This field is not in the list above, so it is no longer written. Its rename must stay
    // registered for older data that used the earlier name.
    const auto visible = renames.find(TransferNameConversions::TypeAndFieldName("Animation", "m_AnimateOnlyIfVisible"));
    ASSERT_NE(renames.end(), visible);
    EXPECT_EQ(1u, visible->second.count("m_AnimateIfVisible"));
}
