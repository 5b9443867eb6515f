// Messages that native code queues for named game objects, delivered by the frame to the scripts
// of those objects (C# receivers in Tests/Runtime/Scripting/Managed/NativeMessageFixtures).

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "PlatformDependent/iOS/NativeMessageQueue.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Tests/Runtime/Scripting/ScriptingTestFixture.h"

namespace
{
    // The assembly is opened on the first call and its image kept in a function-local static. A
    // failed open is kept too: the null stays for the rest of the run, and SetUp stops on it
    // instead of passing it on to the class lookups.
    MonoImage* ListenerImage()
    {
        static MonoImage* image = [] {
            const std::string path = ScriptingTest::FixtureDataFolder() + "/Managed/NativeMessageFixtures.dll";
            MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), path.c_str());
            return assembly ? mono_assembly_get_image(assembly) : nullptr;
        }();
        return image;
    }

    // Managed fixture code reaches this through the internal call registered in SetUp. The three
    // converted strings are temporaries that live until the end of the statement, so their
    // pointers hold just for the duration of SendNativeMessage.
    void QueueFromScript(MonoString* objectName, MonoString* methodName, MonoString* text)
    {
        SendNativeMessage(ManagedStringToStdString(objectName).c_str(), ManagedStringToStdString(methodName).c_str(),
            ManagedStringToStdString(text).c_str());
    }

    // Invokes a static method without parameters: the lookup asks for zero arguments and no object
    // is passed. The last null means there is no slot to hand back a managed exception, so the
    // listener methods called here are expected not to throw.
    MonoObject* CallListener(const char* method)
    {
        MonoClass* listener = mono_class_from_name(ListenerImage(), "NativeMessageFixtures", "Listener");
        return mono_runtime_invoke(mono_class_get_method_from_name(listener, method, 0), nullptr, nullptr, nullptr);
    }

    std::string Journal()
    {
        return ManagedStringToStdString(reinterpret_cast<MonoString*>(CallListener("Journal")));
    }

    // Each test starts with an empty queue and journal and builds its own objects through
    // Listening, which records them for TearDown. The journal is static managed state shared by
    // all the tests, so expectations on its whole text depend on that reset.
    class NativeMessagesTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
            // runtime or an image that failed to load.
            ASSERT_TRUE(ScriptingTest::Startup().started);
            static bool registered = false;
            if (!registered)
            {
                registered = true;
                // Mono resolves internal calls by this "Namespace.Class::Method" name, so the
                // registration must come before managed code first calls QueueNative. The static
                // flag keeps it to once per process although SetUp runs for each test.
                mono_add_internal_call("NativeMessageFixtures.Listener::QueueNative", (const void*)&QueueFromScript);
            }
            ASSERT_NE(ListenerImage(), nullptr);
            CallListener("ClearJournal");
            SendQueuedMessages();  // nothing left over from another test
            // Delivering the leftovers may itself have written to the journal, hence the second
            // clearing.
            CallListener("ClearJournal");
        }

        void TearDown() override
        {
            // Newest first: a child is recorded after the parent it was given, so with Root and
            // Child the child goes before the object that holds it.
            for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
                DestroyObjectWithChecks(*it);
            // The scripts go after the objects, because the components on those objects were
            // created from them.
            for (MonoScript* script : m_Scripts)
                DestroySingleObject(script);
            // The delivery override is global. Left in place, the discarding one from the echo
            // test would swallow the messages of later tests.
            SetNativeMessageDeliveryForTesting(nullptr);
        }

        // An active game object with a listener script of that class, under the parent when given.
        GameObject* Listening(const char* name, const char* className = "Listener", GameObject* parent = nullptr)
        {
            MonoScript* script = NewObjectWithLabel<MonoScript>(kMemScriptManager);
            AllocateAndRegisterInstanceID(script);
            script->Init(className, "NativeMessageFixtures", "NativeMessageFixtures");
            script->SetName(className);
            // The script is bound directly to the class in the fixture image, so this has to be
            // done before the component is added from it.
            script->RebuildCache(mono_class_from_name(ListenerImage(), "NativeMessageFixtures", className));
            m_Scripts.push_back(script);
            GameObject* gameObject = NewGameObjectWithTransform(name);
            m_Objects.push_back(gameObject);
            if (parent != nullptr)
                gameObject->QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>());
            AddComponentInternal(*gameObject, ClassID(MonoBehaviour), script);
            return gameObject;
        }

        std::vector<GameObject*> m_Objects;
        std::vector<MonoScript*> m_Scripts;
    };
}

TEST_F(NativeMessagesTest, MessagesFromTwoThreadsArriveInTheNextFrameInArrivalOrder)
{
    Listening("Manager");
    std::thread first([] { SendNativeMessage("Manager", "OnNative", "one"); });
    // Joining before the second thread starts fixes the arrival order. With both threads running
    // at once, "one" and "two" could arrive either way round.
    first.join();
    std::thread second([] { SendNativeMessage("Manager", "OnNative", "two"); });
    second.join();
    SendNativeMessage("Manager", "OnNative", "three");
    // Still empty after three sends: queueing alone runs no script, whichever thread it comes
    // from.
    EXPECT_EQ("", Journal());
    EXPECT_EQ(3, GetQueuedNativeMessageCount());
    SendQueuedMessages();
    EXPECT_EQ("Listener:one;Listener:two;Listener:three;", Journal());
    EXPECT_EQ(0, GetQueuedNativeMessageCount());
}

TEST_F(NativeMessagesTest, APathReachesTheChildWithOrWithoutALeadingSlash)
{
    GameObject* root = Listening("Root");
    Listening("Child", "ChildListener", root);
    SendNativeMessage("Root/Child", "OnNative", "a");
    SendNativeMessage("/Root/Child", "OnNative", "b");
    SendNativeMessage("Root", "OnNative", "c");
    SendQueuedMessages();
    // Delivery follows the queue, not the hierarchy: the root's message was sent last and arrives
    // last. The prefix tells which script class received it.
    EXPECT_EQ("ChildListener:a;ChildListener:b;Listener:c;", Journal());
}

TEST_F(NativeMessagesTest, AnInactiveOrUnknownObjectAndAMissingMethodAreReported)
{
    GameObject* sleeping = Listening("Sleeping");
    // Deactivated after the listener is attached, so the receiver exists and it is the inactive
    // state alone that makes the lookup fail.
    sleeping->SetActiveRecursively(false);
    Listening("Awake");
    ScriptingTest::Capture capture;
    SendNativeMessage("Sleeping", "OnNative", "x");
    SendNativeMessage("Nobody", "OnNative", "x");
    SendNativeMessage(nullptr, "OnNative", "x");
    SendNativeMessage("Awake", "NoSuchMethod", "x");
    SendQueuedMessages();
    EXPECT_EQ("", Journal());
    const std::string& console = capture.Console();
    EXPECT_NE(std::string::npos, console.find("SendMessage: object Sleeping not found!\n"));
    EXPECT_NE(std::string::npos, console.find("SendMessage: object Nobody not found!\n"));
    // A null name is reported as an empty one, which leaves two spaces in the text.
    EXPECT_NE(std::string::npos, console.find("SendMessage: object  not found!\n"));
    EXPECT_NE(std::string::npos, console.find("SendMessage: object Awake does not have receiver for function NoSuchMethod!\n"));
    // Messages that could not be delivered are consumed as well, not kept for another frame.
    EXPECT_EQ(0, GetQueuedNativeMessageCount());
}

TEST_F(NativeMessagesTest, AMessageQueuedByAReceiverArrivesInTheSameFrame)
{
    Listening("First");
    Listening("Second", "ChildListener");
    // The text names the next receiver: handling Relay journals "relay;" and queues "relayed" for
    // Second, which the same SendQueuedMessages call then delivers.
    SendNativeMessage("First", "Relay", "Second");
    SendQueuedMessages();
    EXPECT_EQ("relay;ChildListener:relayed;", Journal());
    EXPECT_EQ(0, GetQueuedNativeMessageCount());
}

TEST_F(NativeMessagesTest, AReceiverThatAlwaysAnswersItselfCannotHoldTheFrame)
{
    Listening("Echoes");
    SendNativeMessage("Echoes", "Echo", "x");
    SendQueuedMessages();
    // One echo is delivered per round and queues the next, so the journal holds one 'e' for each
    // allowed round and the last echo stays queued.
    EXPECT_EQ(std::string(kMaxDeliveryRounds, 'e'), Journal());
    EXPECT_EQ(1, GetQueuedNativeMessageCount());
    CallListener("ClearJournal");
    SendQueuedMessages();
    // The leftover echo opens the next call, which has its full number of rounds again.
    EXPECT_EQ(std::string(kMaxDeliveryRounds, 'e'), Journal());
    // The test's own clean-up: drop the last echo undelivered.
    SetNativeMessageDeliveryForTesting([](const QueuedMessage&) {});
    // The replacement delivery runs no script, so nothing new is queued and one call empties the
    // queue.
    SendQueuedMessages();
    EXPECT_EQ(0, GetQueuedNativeMessageCount());
}

TEST_F(NativeMessagesTest, ValuesConvertByKindAndDeepNestingGivesNull)
{
    Listening("Values");
    auto integer = [](int v) { MessageValue value; value.kind = MessageValue::kInteger; value.integerValue = v; return value; };
    auto number = [](float v) { MessageValue value; value.kind = MessageValue::kFloat; value.floatValue = v; return value; };
    auto text = [](const char* v) { MessageValue value; value.kind = MessageValue::kText; value.text = MessageString(v); return value; };
    auto list = [](std::vector<MessageValue> items) { MessageValue value; value.kind = MessageValue::kList; value.items = std::move(items); return value; };
    MessageValue unknown;
    // A number that matches none of the kinds built above.
    unknown.kind = 9;

    // Eleven levels of lists: the innermost conversion is the eleventh, beyond the limit.
    MessageValue deep = integer(7);
    for (int level = 0; level < 10; ++level)
        deep = list({ deep });
    MessageValue shallow = integer(7);
    // Nine lists around the 7 put the integer at level ten, the deepest that still converts. One
    // more list, as in deep, turns it into null.
    for (int level = 0; level < 9; ++level)
        shallow = list({ shallow });

    const struct
    {
        MessageValue value;
        const char* expected;
    } cases[] = {
        { integer(-12), "int -12;" },
        { number(2.5f), "float 2.5;" },
        { text("words"), "string words;" },
        { list({ integer(1), text("two"), list({ number(3.0f) }) }), "[int 1,string two,[float 3]];" },
        { unknown, "" },  // no argument: a one-parameter receiver is not called
        { shallow, "[[[[[[[[[int 7]]]]]]]]];" },
        { deep, "[[[[[[[[[[null]]]]]]]]]];" },
    };
    for (const auto& c : cases)
    {
        // The journal accumulates, so without this a case would also see the text of the cases
        // before it.
        CallListener("ClearJournal");
        QueuedMessage message;
        message.objectName = MessageString("Values");
        message.methodName = MessageString("OnValue");
        // The message is filled in by hand because SendNativeMessage takes its value as plain
        // text, while these cases need typed ones.
        message.value = c.value;
        QueueNativeMessage(std::move(message));
        SendQueuedMessages();
        EXPECT_EQ(c.expected, Journal());
    }
}

TEST(MessageStrings, CopyTheirTextAndTreatEmptyAsAbsent)
{
    const MessageString measured("hello");
    EXPECT_EQ(5, measured.length());
    EXPECT_STREQ("hello", measured.c_str());
    // Five characters are taken from the longer text and the copy is terminated after them, so
    // c_str() reads "hello" and not the rest.
    const MessageString counted("hello world", 5);
    EXPECT_STREQ("hello", counted.c_str());
    const MessageString empty("");
    EXPECT_EQ(nullptr, empty.data());
    EXPECT_EQ(0, empty.length());
    const MessageString absent(nullptr);
    EXPECT_EQ(nullptr, absent.data());
    MessageString copy = measured;
    // Different buffers: a copy stays valid when its source is changed or destroyed.
    EXPECT_NE(copy.data(), measured.data());
    copy = counted;
    EXPECT_STREQ("hello", copy.c_str());

    MessageValue outer;
    outer.kind = MessageValue::kList;
    outer.items.resize(2);
    outer.items[1].text = MessageString("inner");
    MessageValue duplicate = outer;
    // Copying a value copies its nested items in depth, down to the text of an item inside the
    // list.
    EXPECT_NE(duplicate.items[1].text.data(), outer.items[1].text.data());
    EXPECT_STREQ("inner", duplicate.items[1].text.c_str());
}
