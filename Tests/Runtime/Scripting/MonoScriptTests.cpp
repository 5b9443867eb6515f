// Script assets: class lookup, script kinds, the shared per-class record and the checks of
// message methods with their script-error texts, the build on the loading thread, and the
// stored form.

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingMethod.h"
#include "Runtime/Scripting/ScriptingThreads.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Runtime/Scripting/ScriptingTestFixture.h"

namespace
{
    // The fixture scripts (Tests/Runtime/Scripting/Managed/MonoScriptFixtures), loaded into the
    // runtime beside the manager's assemblies.
    MonoImage* ScriptFixtureImage()
    {
        // Opened once per process and then reused, so class pointers from different tests can be
        // compared directly. A failed open leaves null, which SetUp reports.
        static MonoImage* image = [] {
            const std::string path = ScriptingTest::FixtureDataFolder() + "/Managed/MonoScriptFixtures.dll";
            MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), path.c_str());
            return assembly ? mono_assembly_get_image(assembly) : nullptr;
        }();
        return image;
    }

    // Null when the assembly has no such class; both NewScript and the kind test count on it. A
    // generic class is found by its metadata name with the parameter count, as in
    // "GenericBehaviour`1".
    MonoClass* ScriptClass(const char* name)
    {
        return mono_class_from_name(ScriptFixtureImage(), "ScriptFixtures", name);
    }

    // A record's method table holds the common methods first and the engine messages after them,
    // so message index 0 is at slot kCommonMessageMethodCount. The message names must have been
    // given their indices before this is called.
    int EngineMessageSlot(const char* name)
    {
        return kCommonMessageMethodCount + GetMessageHandler().MessageNameToIndex(name);
    }

    class MonoScriptTest : public ::testing::Test
    {
    protected:
        // The indices are process-wide, so they are assigned here unless another suite has already
        // done so. Without them EngineMessageSlot has no handler to ask.
        static void SetUpTestSuite()
        {
            if (GetMessageHandlerPtr() == nullptr)
                AssignMessageIDs();
        }

        void SetUp() override
        {
            ASSERT_TRUE(ScriptingTest::Startup().started);
            ASSERT_NE(ScriptFixtureImage(), nullptr);
        }

        // Destroys the scripts that are still listed. A test that destroys one itself has to take
        // it off the list first.
        void TearDown() override
        {
            for (MonoScript* script : m_Scripts)
                DestroySingleObject(script);
        }

        // A script naming the fixture class (a missing class by its plain names), not built yet.
        MonoScript* NewScript(const char* className)
        {
            MonoScript* script = NewObjectWithLabel<MonoScript>(kMemScriptManager);
            AllocateAndRegisterInstanceID(script);
            // InitFromClass takes the names from the class. A class that does not exist has
            // nothing to read, so its names are set by hand, which makes the later lookup fail in
            // the way a renamed class would.
            if (MonoClass* klass = ScriptClass(className))
                script->InitFromClass(klass);
            else
                script->Init(className, "ScriptFixtures", "MonoScriptFixtures");
            m_Scripts.push_back(script);
            return script;
        }

        // Builds on the calling thread, so script errors are logged during this call and a capture
        // must be opened before it.
        MonoScript* BuiltScript(const char* className)
        {
            MonoScript* script = NewScript(className);
            script->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
            return script;
        }

        // Owned by the fixture and destroyed in TearDown.
        std::vector<MonoScript*> m_Scripts;
    };
}

// Each unsuitable class has a kind of its own, which lets a caller tell the user what is wrong
// instead of just failing.
TEST_F(MonoScriptTest, ScriptKinds)
{
    struct Case { const char* className; int kind; };
    const Case cases[] = {
        { "PlainBehaviour", kScriptTypeMonoBehaviourDerived },
        { "Settings", kScriptTypeScriptableObjectDerived },
        { "NotAScript", kScriptTypeClassNotDerived },
        { "NoSuchScript", kScriptTypeClassNotFound },
        { "AbstractBehaviour", kScriptTypeClassIsAbstract },
        { "GenericBehaviour`1", kScriptTypeClassIsGeneric },
    };
    for (const Case& c : cases)
    {
        MonoScript* script = BuiltScript(c.className);
        EXPECT_EQ(script->GetScriptKind(), c.kind) << c.className;
        // Also covers the missing class, where both sides are null. Abstract, generic and
        // unrelated classes are still returned, so a non-null class does not mean the script can
        // be used.
        EXPECT_EQ(script->GetClass(), ScriptClass(c.className)) << c.className;
    }
    EXPECT_EQ(NewScript("PlainBehaviour")->GetScriptKind(), kScriptTypeNotInitialized) << "no record before the build";
}

TEST_F(MonoScriptTest, TheAssemblyDisplayNameFindsTheClassAgain)
{
    MonoScript* script = BuiltScript("PlainBehaviour");
    // rfind with position 0 can match at the very start alone, which makes this a test for a
    // prefix. The version number after it is left open.
    EXPECT_EQ(std::string(script->GetAssemblyName().c_str()).rfind("MonoScriptFixtures, Version=", 0), 0u)
        << script->GetAssemblyName().c_str();
    EXPECT_STREQ(script->GetScriptClassName(), "PlainBehaviour");
    EXPECT_EQ(script->GetScriptFullClassName(), "ScriptFixtures.PlainBehaviour");
    EXPECT_EQ(script->GetPropertiesHash(), 0u);
    EXPECT_NE(script->GetClass(), nullptr);

    MonoScript* unspaced = NewScript("NoSuchScript");
    // Replaces the names given by NewScript. With an empty namespace the full name is the bare
    // class name, without a leading dot.
    unspaced->Init("Lonely", "", "MonoScriptFixtures");
    EXPECT_EQ(unspaced->GetScriptFullClassName(), "Lonely");
}

// Looks at the finished record of a class that has some of the common methods. Declared ones fill
// their slots, the others stay null, and neither case is worth a log entry.
TEST_F(MonoScriptTest, CommonMessagesOfAPlainBehaviour)
{
    ScriptingTest::Capture capture;
    const MonoScriptCache* cache = BuiltScript("PlainBehaviour")->GetScriptCache();
    ASSERT_NE(cache, nullptr);
    // The table has a slot for every known method, filled or not, so a slot number is a valid
    // index for each class.
    EXPECT_EQ((int)cache->methods.size(), kCommonMessageMethodCount + GetMessageHandler().GetMessageCount());
    EXPECT_NE(cache->GetMethod(kUpdateMethod), nullptr);
    EXPECT_NE(cache->GetMethod(kAwakeMethod), nullptr);
    EXPECT_NE(cache->GetMethod(kGUIMethod), nullptr);
    EXPECT_EQ(cache->GetMethod(kLateUpdateMethod), nullptr);
    EXPECT_EQ(cache->GetMethod(kStartMethod), nullptr);
    EXPECT_NE(cache->FindMethod("ToString"), nullptr) << "base-class methods are in the name map";
    EXPECT_TRUE(capture.Entries().empty());
}

// Every refused message method leaves its slot empty and reports the script error once.
TEST_F(MonoScriptTest, RefusedMessageMethodsAndTheirErrors)
{
    // The full text is part of the expectation, since script authors read it in the log. A class
    // may appear several times with different slots.
    struct Case { const char* className; int slot; const char* error; };
    const Case cases[] = {
        { "UpdateWithParameter", kUpdateMethod, "Script error: Update() can not take parameters." },
        { "CoroutineAwake", kAwakeMethod, "Script error: Awake() can not be a coroutine." },
        { "ImageFilterWithOneParameter", kRenderImageFilterMethod,
          "Script error: OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function will be ignored." },
        { "ImageFilterOfInts", kRenderImageFilterMethod,
          "Script error: OnRenderImage.\nThe function parameters have to be of type: RenderTexture and RenderTexture.\nThe function will be ignored." },
        { "TriggerAsBoxCollider", EngineMessageSlot("OnTriggerEnter"),
          "Script error: OnTriggerEnter\nThis message parameter has to be of type: Collider\nThe message will be ignored." },
        { "CollisionAsInt", EngineMessageSlot("OnCollisionEnter"),
          "Script error: OnCollisionEnter\nThis message parameter has to be of type: Collision\nThe message will be ignored." },
        { "BadMessages", EngineMessageSlot("OnApplicationFocus"),
          "Script error: OnApplicationFocus\nThis message parameter has to be of type: \nThe message will be ignored." },
        { "BadMessages", EngineMessageSlot("OnApplicationQuit"),
          "Script error: OnApplicationQuit\nThe message may not have any parameters.\nThe message will be ignored." },
        { "BadMessages", EngineMessageSlot("OnLevelWasLoaded"),
          "Script error: OnLevelWasLoaded\nThe message must have 0 or 1 parameters.\nThe message will be ignored." },
        { "WrongAudioFilter", kAudioFilterReadMethod,
          "Script error: OnAudioFilterRead.\nThe function parameters have to be of type: Single[] and Int32.\nThe function will be ignored." },
        { "AudioFilterOfObjects", kAudioFilterReadMethod,
          "Script error: OnAudioFilterRead.\nThe function parameters have to be of type: Single[] and Int32.\nThe function will be ignored." },
        { "AudioFilterWithOneParameter", kAudioFilterReadMethod,
          "Script error: OnAudioFilterRead.\nThe function must have exactly 2 parameters.\nThe function will be ignored." },
    };
    for (const Case& c : cases)
    {
        // A new capture and a new script for each case, so that the errors of one build are not
        // counted in the next. BadMessages is built three times for this reason.
        ScriptingTest::Capture capture;
        MonoScript* script = BuiltScript(c.className);
        ASSERT_NE(script->GetScriptCache(), nullptr);
        EXPECT_EQ(script->GetScriptCache()->GetMethod(c.slot), nullptr) << c.className << " slot " << c.slot;
        int count = 0;
        // Adds 1 for an exact match and 0 otherwise. BadMessages logs several errors in one build,
        // and those of its other methods are left out of the count here.
        for (const ScriptingTest::LoggedEntry& entry : capture.Entries())
            count += entry.message == c.error;
        EXPECT_EQ(count, 1) << c.error;
    }
}

// The counterpart of the refusals: a parameter may also be a base class of what is sent, so a
// method taking Component can receive a Collider.
TEST_F(MonoScriptTest, AcceptedMessageMethods)
{
    ScriptingTest::Capture capture;
    struct Case { const char* className; int slot; };
    const Case cases[] = {
        { "TriggerAsComponent", EngineMessageSlot("OnTriggerEnter") },  // the sent Collider is a Component
        { "CollisionAsObject", EngineMessageSlot("OnCollisionEnter") },
        { "GoodMessages", EngineMessageSlot("OnApplicationPause") },
        { "GoodMessages", EngineMessageSlot("OnLevelWasLoaded") },
        { "GoodMessages", EngineMessageSlot("OnBecameVisible") },
        { "GoodMessages", EngineMessageSlot("OnControllerColliderHit") },  // any class
        { "ImageFilter", kRenderImageFilterMethod },
        { "AudioFilters", kAudioFilterReadMethod },
        { "Settings", kOnEnableMethod },
    };
    for (const Case& c : cases)
    {
        MonoScript* script = BuiltScript(c.className);
        EXPECT_NE(script->GetScriptCache()->GetMethod(c.slot), nullptr) << c.className << " slot " << c.slot;
    }
    // The capture spans all cases, so any entry logged by any of these builds fails the test, and
    // its text is shown.
    for (const ScriptingTest::LoggedEntry& entry : capture.Entries())
        ADD_FAILURE() << "unexpected entry: " << entry.message;
}

// A Start that is a coroutine must be started and not simply called, so it has a slot of its own.
// The ordinary slot stays null, or Start would run twice.
TEST_F(MonoScriptTest, CoroutineStartTakesOnlyTheCoroutineSlot)
{
    ScriptingTest::Capture capture;
    const MonoScriptCache* cache = BuiltScript("CoroutineStart")->GetScriptCache();
    EXPECT_EQ(cache->GetMethod(kStartMethod), nullptr);
    ASSERT_NE(cache->GetMethod(kCoroutineStartMethod), nullptr);
    // The method keeps its C# name; the slot alone marks it as a coroutine.
    EXPECT_STREQ(mono_method_get_name(cache->GetMethod(kCoroutineStartMethod)->monoMethod), "Start");
    EXPECT_TRUE(capture.Entries().empty());
}

// Update exists in both classes and the derived one is taken. LateUpdate comes from the base, so
// inherited methods still fill slots that the derived class leaves open.
TEST_F(MonoScriptTest, TheMostDerivedDeclarationWins)
{
    const MonoScriptCache* cache = BuiltScript("DerivedWithUpdate")->GetScriptCache();
    ASSERT_NE(cache->GetMethod(kUpdateMethod), nullptr);
    EXPECT_EQ(mono_method_get_class(cache->GetMethod(kUpdateMethod)->monoMethod), ScriptClass("DerivedWithUpdate"));
    ASSERT_NE(cache->GetMethod(kLateUpdateMethod), nullptr);
    EXPECT_EQ(mono_method_get_class(cache->GetMethod(kLateUpdateMethod)->monoMethod), ScriptClass("BaseWithUpdate"));
}

// Behaviours hold the record by reference: it outlives its script, and reading it reports nothing.
TEST_F(MonoScriptTest, TheRecordIsSharedAndOutlivesTheScript)
{
    ScriptingTest::Capture capture;
    MonoScript* script = NewScript("UpdateWithParameter");
    // Built by hand instead of through BuiltScript; the single build here is the one the error
    // count at the end refers to.
    script->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    MonoScriptCache* first = script->RetainScriptCache();
    MonoScriptCache* second = script->RetainScriptCache();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // One reference is the script's own, two come from the calls above.
    EXPECT_EQ(first->refCount, 3);

    // Taken off the list before it is destroyed, or TearDown would destroy it a second time. It
    // was the last one added, so pop_back removes the right one.
    m_Scripts.pop_back();
    DestroySingleObject(script);
    EXPECT_EQ(first->refCount, 2);
    EXPECT_EQ(first->klass, ScriptClass("UpdateWithParameter"));
    EXPECT_EQ(first->GetMethod(kUpdateMethod), nullptr);
    // The count goes from 2 to 0 with these two releases, so neither pointer may be read
    // afterwards.
    second->Release();
    first->Release();

    int errors = 0;
    for (const ScriptingTest::LoggedEntry& entry : capture.Entries())
        errors += entry.message == "Script error: Update() can not take parameters.";
    EXPECT_EQ(errors, 1) << "checked once, when the record was built";
}

// A script read on the loading thread builds its record there, on a thread attached for the
// build (the script error it reports is logged while attached) and detached again; the main
// thread's awake then keeps that record.
namespace
{
    // Filled on the loading thread and read on the main thread after join, so it needs no lock.
    std::vector<bool> gAttachedWhileLogging;

    // Notes for each script error whether the logging thread was attached to the runtime at that
    // moment. Other messages are ignored, as they say nothing about the build.
    void RecordAttachment(const char* message, const char* stackTrace, LogType type)
    {
        (void)stackTrace;
        (void)type;
        if (std::string(message).find("Script error: ") == 0)
            gAttachedWhileLogging.push_back(IsThreadAttachedToRuntime());
    }
}

TEST_F(MonoScriptTest, BuildOnTheLoadingThread)
{
    MonoScript* script = NewScript("UpdateWithParameter");
    // Both start as true, the opposite of what is expected, so the checks fail if the thread never
    // wrote them.
    bool attachedBefore = true;
    bool attachedAfter = true;
    gAttachedWhileLogging.clear();
    // The log callback is global. It is saved here and put back right after the join, before the
    // first ASSERT, which could leave the function early and keep the recording callback
    // installed.
    const LogEntryHandler previous = GetLogCallback();
    const bool previousAnyThread = GetLogCallbackAnyThread();
    // The second argument lets the callback run on threads other than the main one; the message
    // awaited here is logged by the loader.
    SetLogCallback(&RecordAttachment, true);
    std::thread loader([&] {
        attachedBefore = IsThreadAttachedToRuntime();
        // Attaches the thread, builds the record and detaches again, all within this call.
        script->ThreadAwake();
        attachedAfter = IsThreadAttachedToRuntime();
    });
    loader.join();
    SetLogCallback(previous, previousAnyThread);

    EXPECT_FALSE(attachedBefore);
    // Exactly one element: one script error was logged, and the thread was attached at the time.
    EXPECT_EQ(gAttachedWhileLogging, std::vector<bool>{ true });
    EXPECT_FALSE(attachedAfter);
    EXPECT_EQ(script->GetScriptKind(), kScriptTypeMonoBehaviourDerived);
    // The extra reference keeps this record alive through both awakes. Had it been freed, a
    // rebuilt one could get the same address and the comparison below would mislead.
    MonoScriptCache* built = script->RetainScriptCache();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->klass, ScriptClass("UpdateWithParameter"));

    // The threaded flag tells the awake that the record was already built on the loading thread.
    // The next call leaves the flag out, and the record is replaced.
    script->AwakeAfterLoad(AwakeFromLoadMode(kDidLoadFromDisk | kDidLoadThreaded));
    EXPECT_EQ(script->GetScriptCache(), built);
    script->AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_NE(script->GetScriptCache(), built) << "a main-thread load rebuilds";
    built->Release();
}

// A class without a script asset gets a script made on the spot. It has a negative instance ID, is
// not persistent, is built at once and is known to the manager.
TEST_F(MonoScriptTest, ScriptsForClassesWithoutAsset)
{
    MonoScript* script = CreateMonoScriptForClass(ScriptClass("Settings"));
    ASSERT_NE(script, nullptr);
    // The caller has to destroy the script, so it joins the fixture's list.
    m_Scripts.push_back(script);
    EXPECT_LT(script->GetInstanceID(), 0);
    EXPECT_FALSE(script->IsPersistent());
    EXPECT_EQ(script->GetScriptKind(), kScriptTypeScriptableObjectDerived);
    EXPECT_EQ(ScriptingTest::Manager().GetRegisteredScriptIDs().count(script->GetInstanceID()), 1u);
}

// Stored form: name, execution order, properties hash, three strings each padded to 4 bytes,
// the editor flag; the text-asset fields are not stored for scripts.
TEST_F(MonoScriptTest, StoredForm)
{
    // Only the script object is needed here, so it names a class that does not exist; the names to
    // store are set by the lines below.
    MonoScript* script = NewScript("NoSuchScript");
    script->SetName("S");
    script->Init("Ab", "", "Cde.dll");
    script->SetExecutionOrder(-2);
    script->SetScriptText("never stored");

    dynamic_array<UInt8> buffer(kMemSerialization);
    MemoryCacheWriter writer(buffer);
    BinaryWriteTransfer write(0);
    write.SetCachedWriter(writer);
    script->TransferWrite(write);
    // Ends the writing, which has to happen before the buffer's size and contents are compared.
    ASSERT_TRUE(write.CompleteWriting());
    // A string is a 4-byte length, lowest byte first, then its characters and zeros up to the next
    // multiple of 4. "S" takes 4 + 1 + 3 = 8 bytes, "Cde.dll" 4 + 7 + 1 = 12, and an empty string
    // just its 4-byte length. The order -2 is FE FF FF FF. The flag at the end is one byte without
    // padding, which makes 41 bytes in all.
    const std::vector<UInt8> expected = {
        1, 0, 0, 0, 'S', 0, 0, 0,
        0xFE, 0xFF, 0xFF, 0xFF,
        0, 0, 0, 0,
        2, 0, 0, 0, 'A', 'b', 0, 0,
        0, 0, 0, 0,
        7, 0, 0, 0, 'C', 'd', 'e', '.', 'd', 'l', 'l', 0,
        0 };
    EXPECT_EQ(std::vector<UInt8>(buffer.begin(), buffer.end()), expected);

    // Starts with other names than those stored, so the checks below show that reading replaced
    // them.
    MonoScript* copy = NewScript("NoSuchScript");
    MemoryCacheReader reader(buffer);
    BinaryReadTransfer read;
    read.SetCachedReader(reader, 0, buffer.size());
    copy->TransferRead(read);
    // Reading must use up exactly what was written. A field missing on one side would shift all
    // that follow it.
    EXPECT_EQ(read.EndReading(), buffer.size());
    EXPECT_STREQ(copy->GetName(), "S");
    EXPECT_STREQ(copy->GetScriptClassName(), "Ab");
    EXPECT_STREQ(copy->GetAssemblyName().c_str(), "Cde.dll");
    EXPECT_EQ(copy->GetExecutionOrder(), -2);
    EXPECT_TRUE(copy->GetScriptText().empty());

    // The type tree describes the same fields as the bytes above and in the same order; a change
    // to one has to be made in the other.
    TypeTree tree;
    TypeTreeTransfer typeTree(tree, 0, script, sizeof(MonoScript));
    script->TransferTypeTree(typeTree);
    EXPECT_STREQ(tree.m_Type.c_str(), "MonoScript");
    // The version goes with the stored layout, so changing the layout means looking at this number
    // too.
    EXPECT_EQ(tree.m_Version, 4);
    std::vector<std::string> fields;
    // Joins name, type and the lowest byte of the flags, as in "m_Name:string:1". Higher flag bits
    // are masked off and are not compared.
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str() + ":" + std::to_string(child.m_MetaFlag & 0xFF));
    const std::vector<std::string> expectedFields = { "m_Name:string:1", "m_ExecutionOrder:SInt32:16", "m_PropertiesHash:UInt32:16",
        "m_ClassName:string:16", "m_Namespace:string:16", "m_AssemblyName:string:16", "m_IsEditorScript:bool:1" };
    EXPECT_EQ(fields, expectedFields);
}
