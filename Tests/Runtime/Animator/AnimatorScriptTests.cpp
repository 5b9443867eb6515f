// The Animator's script messages delivered to real managed scripts on the player loop: the
// engine API and a fixture assembly of scripts run in the embedded runtime, and each frame is one
// PlayerLoop over a test clock. A script with "OnAnimatorMove" owns the move; one without leaves
// it to the Animator; "OnAnimatorIK" arrives with the layer whose IK pass is on; scripts that
// destroy or disable Animators in these messages leave the manager's lists sound.

#include "Tests/Runtime/Animator/AnimatorTestScene.h"
#include "TestPaths.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Tests/Runtime/Scripting/ScriptingTestEnvironment.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

using namespace animator_test;

namespace
{
// Set once by StartAnimatorScriptRuntime and shared by all tests; the helpers below look up
// fixture classes in it by name, with an empty namespace.
MonoImage* gScripts = nullptr;

// Brings up the managed runtime once per process. Later calls return the stored result, so a
// failed start is not tried again and each following test fails at once in SetUp.
bool StartAnimatorScriptRuntime()
{
    static bool started = false;
    static bool ok = false;
    if (started)
        return ok;
    // Set before the work, so that an early return below still counts as the one attempt and
    // leaves ok false.
    started = true;
    StartAnimatorTestClasses();
    if (!ScriptingTest::StartRuntime(ORVEL_ANIMATOR_SCRIPT_DATA))
        return false;
    MonoManager* manager =
        ScriptingTest::CreateMonoManager({"OrvelEngine.dll", "OrvelEngine.dll", "Assembly-AnimatorScripts.dll"});
    manager->ReloadAssembly(manager->BuildLoadableAssemblyMask());
    // Index 2 is the position of Assembly-AnimatorScripts.dll in the list given to
    // CreateMonoManager; changing that list means changing this index.
    gScripts = manager->GetAssemblyImage(2);
    ok = gScripts != nullptr;
    return ok;
}

// Finds a static field and, through vtable, the class data that the Mono static accessors need. An
// unknown class gives null for both; an unknown field gives a null field, which is what callers
// test.
MonoClassField* StaticField(const char* className, const char* fieldName, MonoVTable*& vtable)
{
    MonoClass* klass = mono_class_from_name(gScripts, "", className);
    vtable = klass != nullptr ? mono_class_vtable(mono_domain_get(), klass) : nullptr;
    return klass != nullptr ? mono_class_get_field_from_name(klass, fieldName) : nullptr;
}

// Reads a managed static string as UTF-8. A null managed string comes back empty, the same as an
// empty one; a missing field also returns empty but fails the test.
std::string GetStaticString(const char* className, const char* fieldName)
{
    MonoVTable* vtable = nullptr;
    MonoClassField* field = StaticField(className, fieldName, vtable);
    if (field == nullptr)
    {
        ADD_FAILURE() << className << "." << fieldName << " not found";
        return std::string();
    }
    MonoString* value = nullptr;
    mono_field_static_get_value(vtable, field, &value);
    if (value == nullptr)
        return std::string();
    char* text = mono_string_to_utf8(value);
    // Copied before the release below, because mono_string_to_utf8 returns a buffer that the
    // caller must free with mono_free.
    std::string result(text);
    mono_free(text);
    return result;
}

void SetStaticString(const char* className, const char* fieldName, const std::string& text)
{
    MonoVTable* vtable = nullptr;
    MonoClassField* field = StaticField(className, fieldName, vtable);
    // A fatal assertion leaves only this helper: the test is marked failed, but the calling test
    // body goes on.
    ASSERT_NE(nullptr, field) << className << "." << fieldName;
    // For a reference type the setter takes the object itself, whereas the getter above takes the
    // address of a pointer to fill.
    mono_field_static_set_value(vtable, field, mono_string_new(mono_domain_get(), text.c_str()));
}

class AnimatorScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartAnimatorScriptRuntime()) << "the fixture assemblies did not load";
        loop.Start();
        // The log is a managed static and outlives a test, so text from the previous one would
        // otherwise still be in it.
        SetStaticString("AnimatorCalls", "log", "");
    }
    // Game objects go first, then the assets their Animators use, then the scripts their
    // components were made from. Some tests have already destroyed objects or assets by then, so
    // Destroy has to accept a second call.
    void TearDown() override
    {
        for (RigObject& object : objects)
            object.Destroy();
        for (RigAssets& asset : assets)
            asset.Destroy();
        for (MonoScript* script : scripts)
            DestroySingleObject(script);
        loop.Stop();
        // With all objects gone, an Animator still listed here would be one that did not take
        // itself off the manager's list.
        EXPECT_TRUE(GetAnimatorManager()->GetFrameList().empty());
    }

    // One frame of the player loop, 1/60 s later; its delta time.
    float Frame() { return loop.Frame(); }
    template<class Rig>
    RigAssets& MakeAssets(Rig& rig)
    {
        assets.emplace_back();
        assets.back().Make(rig);
        return assets.back();
    }
    RigObject& MakeObject(const posarin::Skeleton& skeleton, const char* name)
    {
        objects.emplace_back();
        objects.back().Make(skeleton, name);
        return objects.back();
    }
    // A script component of the fixture class on the game object, awake like a loaded one.
    MonoBehaviour& AddScript(GameObject& gameObject, const char* className)
    {
        MonoScript* script = NewObjectWithLabel<MonoScript>(kMemScriptManager);
        AllocateAndRegisterInstanceID(script);
        script->Init(className, "", "Assembly-AnimatorScripts.dll");
        script->SetName(className);
        script->RebuildCache(mono_class_from_name(gScripts, "", className));
        scripts.push_back(script);
        Component* component = AddComponentInternal(gameObject, ClassID(MonoBehaviour), script);
        EXPECT_NE(nullptr, component) << className;
        MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(component);
        EXPECT_NE(nullptr, behaviour.GetInstance()) << className;
        return behaviour;
    }
    static std::string Log() { return GetStaticString("AnimatorCalls", "log"); }
    static std::string Repeat(const std::string& text, int count)
    {
        std::string all;
        for (int i = 0; i < count; ++i)
            all += text;
        return all;
    }

    LoopManagers loop;
    // Deques, because the tests hold references returned by MakeAssets and MakeObject while adding
    // more; emplace_back on a vector could move the elements and leave those references dangling.
    std::deque<RigAssets> assets;
    std::deque<RigObject> objects;
    std::vector<MonoScript*> scripts;
};
} // namespace

TEST_F(AnimatorScriptTest, AnOnAnimatorMoveScriptOwnsTheMoveAndOthersLeaveItToTheAnimator)
{
    struct Case
    {
        const char* script;
        bool applyRootMotion;
        UInt32 supported;        // the game object's bits for the two Animator messages
        const char* perFrame;    // what the script records each frame
        float xPerFrame;         // the script's own move
        bool rootMotionApplied;  // along z at 1 unit per second
    };
    // The two MoveOwner rows expect the same result, so applyRootMotion makes no difference once a
    // script owns the move. For Bystander the flag alone decides whether z changes.
    const Case cases[] = {
        {"MoveOwner", true, GameObject::kSupportsAnimatorMove, "move;", 0.25f, false},
        {"MoveOwner", false, GameObject::kSupportsAnimatorMove, "move;", 0.25f, false},
        {"Bystander", true, 0, "update;", 0.0f, true},
        {"Bystander", false, 0, "update;", 0.0f, false},
    };
    posarin_test::GenericRig rig;
    RigAssets& rigAssets = MakeAssets(rig);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.script) + (c.applyRootMotion ? " with root motion" : " without root motion"));
        RigObject& object = MakeObject(*rig.avatar->m_AvatarSkeleton.Get(), "Walker");
        AddScript(*object.root, c.script);
        // Checked before the Animator is added, so the bits come from the script alone. Masking
        // with both flags also shows that MoveOwner does not claim the IK message.
        EXPECT_EQ(c.supported,
            object.root->GetSupportedMessages() & (GameObject::kSupportsAnimatorMove | GameObject::kSupportsAnimatorIK));
        object.AddAnimator(rigAssets);
        object.animator->SetApplyRootMotion(c.applyRootMotion);
        ASSERT_TRUE(object.animator->IsBuilt());
        // Cleared after setup, so only messages from the counted frames are compared.
        SetStaticString("AnimatorCalls", "log", "");
        const int kFrames = 6;
        float played = 0;
        for (int f = 0; f < kFrames; ++f)
            played += Frame();
        EXPECT_EQ(Repeat(c.perFrame, kFrames), Log());
        const Vector3f position = object.nodes[0]->GetPosition();
        // For MoveOwner this is 0.25 * 6 = 1.5, and for Bystander 0.
        EXPECT_NEAR(c.xPerFrame * kFrames, position.x, 1e-5f);
        // At 1 unit per second z should match the time played: six frames of 1/60 s give about
        // 0.1. Without root motion z must be exactly zero.
        if (c.rootMotionApplied)
            EXPECT_NEAR(played, position.z, 2e-3f);
        else
            EXPECT_EQ(0.0f, position.z);
        // Whoever moved the transform, the avatar root is read back from it every frame.
        const posarin::float4& root = object.animator->GetAvatarMemory()->m_AvatarX.t;
        EXPECT_EQ(position.x, root.x);
        EXPECT_EQ(position.z, root.z);
        // All scripts write to one log, so this object must be gone before the next case runs its
        // frames.
        object.Destroy();
    }
}

TEST_F(AnimatorScriptTest, OnAnimatorIKArrivesOnceAFrameWithTheLayerOfTheIKPass)
{
    struct Case
    {
        bool human;
        const char* perFrame;
    };
    // The human controller has the IK pass on layer 1 only; a generic Animator runs no IK.
    for (const Case& c : {Case{true, "ik 1;"}, Case{false, ""}})
    {
        SCOPED_TRACE(c.human ? "human" : "generic");
        // Declared outside the branches so that the rig lasts for the whole iteration; the object
        // and the assets made from it are destroyed at the end, before the rig is.
        std::unique_ptr<posarin_test::HumanRig> human;
        std::unique_ptr<posarin_test::GenericRig> generic;
        RigAssets* rigAssets = nullptr;
        const posarin::Skeleton* skeleton = nullptr;
        if (c.human)
        {
            human.reset(new posarin_test::HumanRig());
            rigAssets = &MakeAssets(*human);
            const posarin::ControllerConstant* ikOnLayerOne = IKOnLayerOne(*human);
            // Replaces the controller data that MakeAssets set up, and does so before AddAnimator
            // so that the Animator is built with the IK layer.
            rigAssets->controller->SetControllerConstant(human->block.Data(), human->block.Size(), ikOnLayerOne);
            skeleton = human->avatar->m_AvatarSkeleton.Get();
        }
        else
        {
            generic.reset(new posarin_test::GenericRig());
            rigAssets = &MakeAssets(*generic);
            skeleton = generic->avatar->m_AvatarSkeleton.Get();
        }
        RigObject& object = MakeObject(*skeleton, "Reacher");
        AddScript(*object.root, "IKRecorder");
        // Holds for the generic rig too, because the bit comes from the script. The empty log
        // expected there is therefore due to the Animator and not to a script that cannot receive
        // the message.
        EXPECT_EQ(UInt32(GameObject::kSupportsAnimatorIK), object.root->GetSupportedMessages() & GameObject::kSupportsAnimatorIK);
        object.AddAnimator(*rigAssets);
        ASSERT_TRUE(object.animator->IsBuilt());
        SetStaticString("AnimatorCalls", "log", "");
        for (int f = 0; f < 4; ++f)
            Frame();
        EXPECT_EQ(Repeat(c.perFrame, 4), Log());
        object.Destroy();
        rigAssets->Destroy();
    }
}

// Three Animators share the frame list, and only First carries a script. That script destroys one
// neighbour and later disables its own Animator, so entries leave the list while the manager is
// working through its passes.
TEST_F(AnimatorScriptTest, ScriptsDestroyingAndDisablingAnimatorsInTheirMessagesLeaveTheListsSound)
{
    posarin_test::HumanRig rig;
    RigAssets& rigAssets = MakeAssets(rig);
    const posarin::ControllerConstant* ikOnLayerOne = IKOnLayerOne(rig);
    rigAssets.controller->SetControllerConstant(rig.block.Data(), rig.block.Size(), ikOnLayerOne);
    const posarin::Skeleton& skeleton = *rig.avatar->m_AvatarSkeleton.Get();
    RigObject& first = MakeObject(skeleton, "First");
    RigObject& second = MakeObject(skeleton, "Second");
    RigObject& third = MakeObject(skeleton, "Third");
    AddScript(*first.root, "AnimatorSaboteur");
    // The victim is given by game object name and must match the name passed to MakeObject above.
    SetStaticString("AnimatorSaboteur", "victim", "Second");
    first.AddAnimator(rigAssets);
    // Taken while the object is alive; afterwards the ID can still be looked up, but the pointer
    // must not be followed.
    const SInt32 secondRoot = second.root->GetInstanceID();
    second.AddAnimator(rigAssets);
    Animator* survivor = third.AddAnimator(rigAssets);
    ASSERT_EQ(3u, GetAnimatorManager()->GetFrameList().size());
    SetStaticString("AnimatorCalls", "log", "");
    for (int f = 0; f < 5; ++f)
        Frame();
    // Second went in the first pass of the second frame; First disabled its own Animator in the
    // IK loop of the third and got no message after.
    EXPECT_EQ(nullptr, Object::IDToPointer(secondRoot));
    // The pointer still holds the address of the destroyed object, and TearDown calls Destroy on
    // this entry.
    second.root = nullptr;
    EXPECT_FALSE(first.animator->GetEnabled());
    EXPECT_EQ(std::vector<Animator*>{survivor}, GetAnimatorManager()->GetFrameList());
    // The manager index follows the position in the frame list: the survivor, added third, is now
    // at 0, and the disabled Animator has -1 for not being listed.
    EXPECT_EQ(0, survivor->GetManagerIndex());
    EXPECT_EQ(-1, first.animator->GetManagerIndex());
    EXPECT_FALSE(survivor->GetAvatarMemory()->m_FirstEval);
    // Five frames ran but only the first three delivered the message to First, one entry each.
    EXPECT_EQ("ik 1;ik 1;ik 1;", Log());
}

TEST_F(AnimatorScriptTest, TransformsDestroyedByAnIKScriptAreNotWrittenLaterInThePass)
{
    posarin_test::HumanRig rig;
    RigAssets& rigAssets = MakeAssets(rig);
    const posarin::ControllerConstant* ikOnLayerOne = IKOnLayerOne(rig);
    rigAssets.controller->SetControllerConstant(rig.block.Data(), rig.block.Size(), ikOnLayerOne);
    RigObject& object = MakeObject(*rig.avatar->m_AvatarSkeleton.Get(), "Breaker");
    AddScript(*object.root, "ChildBreaker");
    Animator* animator = object.AddAnimator(rigAssets);
    ASSERT_TRUE(animator->IsBuilt());
    SetStaticString("AnimatorCalls", "log", "");
    Frame();
    EXPECT_EQ("break 1;", Log());
    // The write-backs after the message see the subtree gone: its entries resolve to nothing,
    // the others to their live transforms.
    const std::vector<SInt32>& bound = animator->GetSkeletonTransforms();
    // Runs parallel to the bound instance IDs: entry i here is the transform that ID i resolves
    // to, which is why the sizes must match first.
    const std::vector<Transform*>& resolved = animator->GetResolvedTransforms();
    ASSERT_EQ(bound.size(), resolved.size());
    int gone = 0;
    for (std::size_t i = 1; i < bound.size(); ++i)
    {
        Object* live = Object::IDToPointer(bound[i]);
        // Checks both directions: a destroyed transform must resolve to null, and a live one to
        // the very object its ID names.
        EXPECT_EQ(live, static_cast<Object*>(resolved[i])) << "entry " << i;
        gone += live == nullptr ? 1 : 0;
    }
    // Without this the loop would also pass if the script had destroyed nothing.
    EXPECT_GT(gone, 0);
    // The list holds plain transform pointers, some of them now to destroyed objects, so it is
    // emptied before anything can use them.
    object.nodes.clear();
    for (int f = 0; f < 3; ++f)
        Frame();
    // Still a single entry after four frames in all, while the Animator stays on the frame list
    // and runs with part of its skeleton missing.
    EXPECT_EQ("break 1;", Log());
    EXPECT_EQ(std::vector<Animator*>{animator}, GetAnimatorManager()->GetFrameList());
}
