// The state-machine animation component: its stored form, its membership in the manager's two
// lists, culling by the renderers of its hierarchy, and the passes on an Animator whose assets
// this program cannot resolve.

#include "Runtime/Animator/Animator.h"
#include "Runtime/Animator/AnimatorManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/ObjectDataUtility.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Common/EngineClasses.h"
#include "Tests/Runtime/Animator/AnimatorTestScene.h"
#include "Tests/Common/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
class AnimatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        animator_test::StartAnimatorTestClasses();
        ASSERT_NE(nullptr, GetAnimatorManager()) << "the class initialisation creates the manager";
        time = NewObjectWithLabel<TimeManager>(kMemAnimation);
        AllocateAndRegisterInstanceID(time);
        time->ResetTime();
        SetManagerInContext(ManagerContext::kTimeManager, time);
        // Any two live objects stand for the references: their classes are not the asset classes.
        avatarStandIn = NewGameObjectWithTransform("AvatarRef");
        controllerStandIn = NewGameObjectWithTransform("ControllerRef");
    }
    void TearDown() override
    {
        for (GameObject* object : objects)
            DestroyObjectWithChecks(object, true);
        DestroyObjectWithChecks(avatarStandIn, true);
        DestroyObjectWithChecks(controllerStandIn, true);
        // Taken out of the context before it is destroyed, so the context never holds a dangling
        // pointer.
        SetManagerInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(time);
        // Checked last, when every listed object is gone: an entry still here belongs to an
        // Animator that did not leave its list.
        EXPECT_TRUE(GetAnimatorManager()->GetFrameList().empty());
        EXPECT_TRUE(GetAnimatorManager()->GetFixedList().empty());
    }

    // TearDown destroys every object made here, so a test that destroys one itself must also
    // remove it from objects, as MembershipTable does.
    GameObject* NewObject(const char* name)
    {
        GameObject* object = NewGameObjectWithTransform(name);
        objects.push_back(object);
        return object;
    }
    // An Animator on a new game object; references set before it is awoken, like a load.
    Animator* NewAnimator(const char* name, bool avatar = true, bool controller = true, bool physics = false)
    {
        GameObject* object = NewObject(name);
        Animator* animator = static_cast<Animator*>(AddComponent(*object, ClassID(Animator)));
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does
        // not compile in a function that returns one.
        EXPECT_NE(nullptr, animator);
        Configure(*animator, avatar, controller, physics);
        return animator;
    }
    void Configure(Animator& animator, bool avatar, bool controller, bool physics)
    {
        // Instance ID 0 means no reference, which is how the tests make an Animator that lacks an
        // avatar or a controller.
        animator.SetAvatarInstanceID(avatar ? avatarStandIn->GetInstanceID() : 0);
        animator.SetControllerInstanceID(controller ? controllerStandIn->GetInstanceID() : 0);
        animator.SetAnimatePhysics(physics);
        // Waking comes last because the lists are expected to reflect the references and the
        // physics flag right after this call. A reference changed later needs
        // SyncManagerMembership.
        animator.AwakeAfterLoad(kDefaultAwakeFromLoad);
    }
    // Checks the back indices against the lists: entry i must hold i as its index for the list it
    // is in and -1 for the other. After a swap removal of slot 1 from four entries, the moved
    // entry must say 1 and no longer 3. Animators outside both lists are not looked at.
    static void ExpectIndicesTrue()
    {
        const AnimatorManager& manager = *GetAnimatorManager();
        for (std::size_t i = 0; i < manager.GetFrameList().size(); ++i)
        {
            EXPECT_EQ(SInt32(i), manager.GetFrameList()[i]->GetManagerIndex());
            EXPECT_EQ(-1, manager.GetFrameList()[i]->GetPhysicsManagerIndex());
        }
        for (std::size_t i = 0; i < manager.GetFixedList().size(); ++i)
        {
            EXPECT_EQ(SInt32(i), manager.GetFixedList()[i]->GetPhysicsManagerIndex());
            EXPECT_EQ(-1, manager.GetFixedList()[i]->GetManagerIndex());
        }
    }

    TimeManager* time = nullptr;
    GameObject* avatarStandIn = nullptr;
    GameObject* controllerStandIn = nullptr;
    std::vector<GameObject*> objects;
};

std::vector<UInt8> Bytes(const dynamic_array<UInt8>& buffer)
{
    return std::vector<UInt8>(buffer.begin(), buffer.end());
}
} // namespace

TEST_F(AnimatorTest, StoredFormFieldsTypesAndDefaults)
{
    Animator* animator = NewAnimator("Stored", false, false);
    TypeTree tree;
    BuildTypeTree(*animator, tree);
    // Only direct children are collected, so each reference counts as one field here and its two
    // parts are checked separately below. The vectors compare in order, so a reordered field fails
    // as well as a renamed one.
    std::vector<std::pair<std::string, std::string>> fields;
    for (const TypeTree& field : tree.m_Children)
        fields.emplace_back(field.m_Name.c_str(), field.m_Type.c_str());
    const std::vector<std::pair<std::string, std::string>> expected = {{"m_GameObject", "PPtr<GameObject>"},
        {"m_Enabled", "UInt8"}, {"m_Avatar", "PPtr<Avatar>"}, {"m_Controller", "PPtr<AnimatorController>"},
        {"m_CullingMode", "int"}, {"m_ApplyRootMotion", "bool"}, {"m_AnimatePhysics", "bool"}};
    EXPECT_EQ(expected, fields);
    const TypeTree* avatar = FindTypeTreeChild(tree, "m_Avatar");
    ASSERT_NE(nullptr, avatar);
    ASSERT_EQ(2u, avatar->m_Children.size());
    EXPECT_STREQ("m_FileID", avatar->m_Children.front().m_Name.c_str());
    EXPECT_STREQ("m_PathID", avatar->m_Children.back().m_Name.c_str());

    // Each field gets a value other than its default, so Reset has to change all three for the
    // checks to pass.
    animator->SetCullingMode(0);
    animator->SetApplyRootMotion(false);
    animator->SetAnimatePhysics(true);
    animator->Reset();
    EXPECT_EQ(1, animator->GetCullingMode());
    EXPECT_TRUE(animator->GetApplyRootMotion());
    EXPECT_FALSE(animator->GetAnimatePhysics());
}

TEST_F(AnimatorTest, BinaryFormEndsWithTheTwoBoolsAndRoundTrips)
{
    Animator* source = NewAnimator("Source", false, false);
    // An unusual mode shows that the value is stored as it is, not clamped. The two bools differ
    // from each other so that swapped fields would be noticed.
    source->SetCullingMode(7);
    source->SetApplyRootMotion(false);
    source->SetAnimatePhysics(true);
    dynamic_array<UInt8> buffer(kMemTempAlloc);
    WriteObjectToBuffer(*source, buffer);
    const std::vector<UInt8> bytes = Bytes(buffer);
    ASSERT_GE(bytes.size(), 6u);
    // The data before the bools ends on a 4-byte boundary, so two one-byte bools leave a remainder
    // of 2, where padding would make it 0.
    EXPECT_EQ(2u, bytes.size() % 4) << "no padding after the two bools";
    EXPECT_EQ(0u, bytes[bytes.size() - 2]) << "m_ApplyRootMotion";
    EXPECT_EQ(1u, bytes[bytes.size() - 1]) << "m_AnimatePhysics";
    SInt32 culling = 0;
    // The mode fills the four bytes before the bools: in a buffer of 38 bytes it lies at 32 to 35
    // and the bools at 36 and 37. Copying avoids reading an int through a byte pointer.
    std::memcpy(&culling, &bytes[bytes.size() - 6], 4);
    EXPECT_EQ(7, culling);

    // The target starts from the defaults, so all three values must come out of the buffer.
    Animator* target = NewAnimator("Target", false, false);
    ReadObjectFromBuffer(*target, buffer);
    EXPECT_EQ(7, target->GetCullingMode());
    EXPECT_FALSE(target->GetApplyRootMotion());
    EXPECT_TRUE(target->GetAnimatePhysics());
    dynamic_array<UInt8> again(kMemTempAlloc);
    WriteObjectToBuffer(*target, again);
    EXPECT_EQ(bytes.size(), again.size());
}

TEST_F(AnimatorTest, RemapVisitsTheBehaviourThenBothReferencesWithoutFlags)
{
    // Logs each visited ID with its flags in visit order and shifts it by 1000, so an ID of 52
    // comes back as 1052. The ID in keep passes unchanged.
    struct Recorder : GenerateIDFunctor
    {
        std::vector<std::pair<SInt32, UInt32>> visits;
        SInt32 keep = 0;
        SInt32 GenerateInstanceID(SInt32 id, UInt32 flags) override
        {
            visits.emplace_back(id, flags);
            return id == keep ? id : id + 1000;
        }
    };
    Animator* animator = NewAnimator("Refs");
    const SInt32 avatar = avatarStandIn->GetInstanceID();
    const SInt32 controller = controllerStandIn->GetInstanceID();
    Recorder recorder;
    // The component's own game object keeps its ID, since the Animator is still used through that
    // object after the remap.
    recorder.keep = animator->GetGameObject().GetInstanceID();
    PPtrRemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&recorder);
    animator->TransferRemap(transfer);
    // The link to the game object comes from the base class and is visited before the avatar and
    // the controller, the same order as in the stored form.
    ASSERT_EQ(3u, recorder.visits.size());
    EXPECT_EQ(animator->GetGameObject().GetInstanceID(), recorder.visits[0].first);
    EXPECT_EQ(std::make_pair(avatar, 0u), recorder.visits[1]);
    EXPECT_EQ(std::make_pair(controller, 0u), recorder.visits[2]);
    EXPECT_EQ(avatar + 1000, animator->GetAvatarInstanceID()) << "the remap writes the new IDs back";
    EXPECT_EQ(controller + 1000, animator->GetControllerInstanceID());
    // Restore what the test's game object and the manager rely on.
    PPtrRemapTransfer undo(0, true);
    struct Undo : GenerateIDFunctor
    {
        SInt32 keep = 0;
        SInt32 GenerateInstanceID(SInt32 id, UInt32) override { return id == keep ? id : id - 1000; }
    } back;
    // The kept ID must be the same as in the first remap; the game object was not shifted then and
    // would otherwise end up 1000 too low.
    back.keep = recorder.keep;
    undo.SetGenerateIDFunctor(&back);
    animator->TransferRemap(undo);
    EXPECT_EQ(avatar, animator->GetAvatarInstanceID());
}

TEST_F(AnimatorTest, MembershipTable)
{
    // The five conditions of a row, followed by the number of entries expected in the frame list
    // and in the fixed list.
    struct Case
    {
        bool enabled, active, avatar, controller, physics;
        int frame, fixed;
    };
    // An Animator is listed only when it is enabled, its object is active and both references are
    // set; the physics flag then picks the list. The first two rows meet all conditions and differ
    // in that flag alone, and each later row breaks at least one condition.
    const Case cases[] = {
        {true, true, true, true, false, 1, 0},
        {true, true, true, true, true, 0, 1},
        {false, true, true, true, false, 0, 0},
        {true, false, true, true, false, 0, 0},
        {true, true, false, true, false, 0, 0},
        {true, true, true, false, true, 0, 0},
        {true, true, false, false, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.enabled << c.active << c.avatar << c.controller << c.physics);
        // Created before the Animator, so a message logged while it is added or woken counts too.
        LogCapture log;
        GameObject* object = NewObject("Member");
        // The object is inactive before the component is added, so the Animator never sees it
        // active.
        if (!c.active)
            object->Deactivate(kNormalDeactivate);
        Animator* animator = static_cast<Animator*>(AddComponent(*object, ClassID(Animator)));
        ASSERT_NE(nullptr, animator);
        animator->SetEnabled(c.enabled);
        Configure(*animator, c.avatar, c.controller, c.physics);
        const AnimatorManager& manager = *GetAnimatorManager();
        EXPECT_EQ(std::size_t(c.frame), manager.GetFrameList().size());
        EXPECT_EQ(std::size_t(c.fixed), manager.GetFixedList().size());
        // Compares two truths: the index is 0 exactly when the row expects membership. It can only
        // be 0 because the lists are empty when a row starts.
        EXPECT_EQ(c.frame == 1, animator->GetManagerIndex() == 0);
        EXPECT_EQ(c.fixed == 1, animator->GetPhysicsManagerIndex() == 0);
        // Unresolvable references build nothing, and say nothing.
        EXPECT_FALSE(animator->IsRuntimeReady());
        EXPECT_FALSE(animator->IsBuilt());
        EXPECT_EQ(0u, log.Count());
        DestroyObjectWithChecks(object, true);
        // NewObject put the object at the back of the list; without this TearDown would destroy it
        // a second time.
        objects.pop_back();
        EXPECT_TRUE(manager.GetFrameList().empty());
        EXPECT_TRUE(manager.GetFixedList().empty());
    }
}

TEST_F(AnimatorTest, SwapRemovalKeepsIndicesAndBehaviourDrivesMembership)
{
    std::vector<Animator*> frame;
    for (int i = 0; i < 4; ++i)
        frame.push_back(NewAnimator("Frame"));
    // Kept apart from the four others: it sits in the fixed list and must stay untouched by the
    // removals from the frame list.
    Animator* fixed = NewAnimator("Fixed", true, true, true);
    const AnimatorManager& manager = *GetAnimatorManager();
    ASSERT_EQ(4u, manager.GetFrameList().size());
    ASSERT_EQ(1u, manager.GetFixedList().size());
    ExpectIndicesTrue();

    // The list goes from 0, 1, 2, 3 to 0, 3, 2: the last entry moves into slot 1 and its stored
    // index has to follow.
    frame[1]->SetEnabled(false);
    EXPECT_EQ(-1, frame[1]->GetManagerIndex());
    EXPECT_EQ(frame[3], manager.GetFrameList()[1]) << "the last entry takes the freed slot";
    ExpectIndicesTrue();

    // Deactivating the object removes the component just as disabling it does. Entry 2 moves into
    // slot 0, which leaves 2, 3.
    frame[0]->GetGameObject().Deactivate(kNormalDeactivate);
    EXPECT_EQ(-1, frame[0]->GetManagerIndex());
    EXPECT_EQ(2u, manager.GetFrameList().size());
    ExpectIndicesTrue();

    frame[0]->GetGameObject().Activate();
    frame[1]->SetEnabled(true);
    EXPECT_EQ(4u, manager.GetFrameList().size());
    ExpectIndicesTrue();

    // A component moved between the lists only by a remove and a new add.
    fixed->SetEnabled(false);
    // The flag changes while the component is in neither list, so enabling it again adds it to the
    // frame list, which grows from 4 to 5.
    fixed->SetAnimatePhysics(false);
    fixed->SetEnabled(true);
    EXPECT_EQ(5u, manager.GetFrameList().size());
    EXPECT_TRUE(manager.GetFixedList().empty());
    ExpectIndicesTrue();

    // Destroying the component removes it.
    DestroyObjectWithChecks(frame[2], true);
    // Only the component was destroyed; its game object is still in objects and goes in TearDown.
    EXPECT_EQ(4u, manager.GetFrameList().size());
    ExpectIndicesTrue();

    // A cleared reference leaves the list at the next synchronisation.
    frame[3]->SetControllerInstanceID(0);
    // The controller ID is cleared without waking the Animator again, so this call is what brings
    // the list into line. The three left are frame[0], frame[1] and fixed.
    frame[3]->SyncManagerMembership();
    EXPECT_EQ(-1, frame[3]->GetManagerIndex());
    EXPECT_EQ(3u, manager.GetFrameList().size());
    ExpectIndicesTrue();
}

TEST_F(AnimatorTest, PassesOnUnbuiltAnimatorsRunNothingAndLogNothing)
{
    Animator* frame = NewAnimator("Frame");
    Animator* fixed = NewAnimator("Fixed", true, true, true);
    LogCapture log;
    time->SetTime(0.0);
    // The second setting puts a sixtieth of a second between the two times, so the passes do not
    // run on a clock that stands still.
    time->SetTime(1.0 / 60.0);
    // Each first pass is followed by its second pass, as a pair. Several rounds show that repeated
    // passes neither build anything nor start logging.
    for (int i = 0; i < 3; ++i)
    {
        AnimatorManagerUpdateFirstPass();
        AnimatorManagerUpdateSecondPass();
        AnimatorManagerFixedUpdateFirstPass();
        AnimatorManagerFixedUpdateSecondPass();
    }
    EXPECT_EQ(0u, log.Count());
    // Membership depends on the references being set, not on a finished build, so both Animators
    // keep their slots.
    EXPECT_EQ(0, frame->GetManagerIndex());
    EXPECT_EQ(0, fixed->GetPhysicsManagerIndex());
    EXPECT_FALSE(frame->IsBuilt());
    EXPECT_EQ(Vector3f(0, 0, 0), frame->GetDeltaPosition());
}

TEST_F(AnimatorTest, CullingWatchesRenderersDepthFirst)
{
    GameObject* root = NewObject("Root");
    GameObject* a = NewGameObjectWithTransform("A");
    GameObject* a1 = NewGameObjectWithTransform("A1");
    GameObject* b = NewGameObjectWithTransform("B");
    // A is attached before B, which fixes the child order the walk is expected to follow.
    a->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>());
    a1->QueryComponent<Transform>()->SetParent(a->QueryComponent<Transform>());
    b->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>());
    // B's renderer is made before A1's, so the expected order of A1 and then B can only come from
    // walking the hierarchy, not from the order of creation.
    Renderer* rb = static_cast<Renderer*>(AddComponent(*b, ClassID(MeshRenderer)));
    Renderer* ra1 = static_cast<Renderer*>(AddComponent(*a1, ClassID(MeshRenderer)));
    ASSERT_NE(nullptr, rb);
    ASSERT_NE(nullptr, ra1);

    Animator* animator = static_cast<Animator*>(AddComponent(*root, ClassID(Animator)));
    ASSERT_NE(nullptr, animator);
    Configure(*animator, true, true, false);
    ASSERT_EQ(1, animator->GetCullingMode());
    const std::vector<Component*> order = {ra1, rb};
    EXPECT_EQ(order, animator->GetVisibilityRenderers()) << "parent before children, children in order";
    EXPECT_FALSE(animator->IsVisible());

    // The Animator is visible while at least one watched renderer is. Turning B on, then A1 on and
    // B off leaves A1, so the answer changes only when A1 goes off as well.
    rb->RendererBecameVisible();
    EXPECT_TRUE(animator->IsVisible());
    ra1->RendererBecameVisible();
    rb->RendererBecameInvisible();
    EXPECT_TRUE(animator->IsVisible()) << "another watched renderer is still seen";
    ra1->RendererBecameInvisible();
    EXPECT_FALSE(animator->IsVisible());

    // A renderer added to the own game object is collected first.
    Renderer* own = static_cast<Renderer*>(AddComponent(*root, ClassID(MeshRenderer)));
    ASSERT_NE(nullptr, own);
    // Nothing calls SetupCulling here: adding the renderer is enough to make the Animator collect
    // again.
    const std::vector<Component*> recollected = {own, ra1, rb};
    EXPECT_EQ(recollected, animator->GetVisibilityRenderers());

    // A destroyed renderer is swapped out and visibility recomputed from the rest.
    rb->RendererBecameVisible();
    EXPECT_TRUE(animator->IsVisible());
    // This is the last entry and the only visible one, so its removal leaves the order of the
    // others alone and must turn visibility off.
    DestroyObjectWithChecks(rb, true);
    const std::vector<Component*> remaining = {own, ra1};
    EXPECT_EQ(remaining, animator->GetVisibilityRenderers());
    EXPECT_FALSE(animator->IsVisible());

    // Mode 0 is always visible and watches nothing.
    animator->SetCullingMode(0);
    // Applies the new mode, which has to drop the two renderers still watched.
    animator->SetupCulling();
    EXPECT_TRUE(animator->GetVisibilityRenderers().empty());
    EXPECT_TRUE(animator->IsVisible());
}

TEST_F(AnimatorTest, CullingModeOneWithoutRenderersIsNeverVisible)
{
    Animator* animator = NewAnimator("Bare");
    EXPECT_TRUE(animator->GetVisibilityRenderers().empty());
    // Mode 1 gets its visibility from watched renderers alone, so with none there is nothing that
    // could turn it on.
    EXPECT_FALSE(animator->IsVisible());
    animator->SetCullingMode(0);
    // Waking the Animator applies a changed culling mode too, without a direct call to
    // SetupCulling.
    animator->AwakeAfterLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(animator->IsVisible());
}

TEST_F(AnimatorTest, MessagesBeforeABuildChangeNothing)
{
    Animator* animator = NewAnimator("Messages");
    animator->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(1, 2, 3));
    // Calls the handler directly, to show that it copes with an Animator that has no runtime and
    // does not start a build.
    animator->TransformChanged(3);
    EXPECT_FALSE(animator->IsBuilt());
    animator->ClearObject();
    EXPECT_EQ(0, animator->GetManagerIndex()) << "clearing the runtime keeps the membership";
}
