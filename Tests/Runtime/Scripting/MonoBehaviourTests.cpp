// The script component's host half: the binding problems and their texts, the argument
// conversions of calls by name, the per-frame methods' judgement for batch calls, and the
// reference counts of coroutine records and of the asynchronous-operation holder, driven from
// native code over C# fixture scripts (Tests/Runtime/Scripting/Managed/BehaviourFixtures).

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationClipCurves.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScriptServices.h"
#include "Runtime/Mono/ScriptBatchCalls.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/AsyncOperation.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/Scripting/ScriptingTestFixture.h"

namespace
{
    // The assembly is opened at the first call and the result kept for the process, a failure
    // included: a null image stays null, and SetUp's assertion then stops each test of this
    // fixture.
    MonoImage* BehaviourFixtureImage()
    {
        static MonoImage* image = [] {
            const std::string path = ScriptingTest::FixtureDataFolder() + "/Managed/BehaviourFixtures.dll";
            MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), path.c_str());
            return assembly ? mono_assembly_get_image(assembly) : nullptr;
        }();
        return image;
    }

    // Gives null for a name the assembly does not have. The "Missing" binding case depends on that
    // to build a script without a class.
    MonoClass* FixtureScriptClass(const char* name)
    {
        return mono_class_from_name(BehaviourFixtureImage(), "BehaviourFixtures", name);
    }

    // Looks the field up on the object's own class, so the name must exist there; the result of
    // the lookup is not checked. The runtime writes the string reference into value, which is then
    // copied out, so the returned text does not depend on the managed object.
    std::string StringField(MonoObject* object, const char* name)
    {
        MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name);
        MonoString* value = nullptr;
        mono_field_get_value(object, field, &value);
        return ManagedStringToStdString(value);
    }

    // The runtime copies the field's raw bytes into value, so the C# field has to be a 32-bit
    // integer.
    std::int32_t IntField(MonoObject* object, const char* name)
    {
        MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name);
        std::int32_t value = 0;
        mono_field_get_value(object, field, &value);
        return value;
    }

    // A clock that stands still at 100, so that time does not depend on how fast the tests run.
    double gClock = 100.0;
    double ReadClock() { return gClock; }

    class MonoBehaviourTest : public ::testing::Test
    {
    protected:
        // Coroutines and delayed calls need these managers, which are process-wide. They are made
        // when no delayed call manager exists yet and are left in place afterwards for later
        // suites.
        static void SetUpTestSuite()
        {
            if (GetDelayedCallManager() == nullptr)
            {
                // Set before the time manager is created, so that it reads the fixed clock from
                // its start.
                TimeManager::SetRealtimeSource(&ReadClock);
                SetManagerInContext(ManagerContext::kTimeManager, NewObjectWithLabel<TimeManager>(kMemManager));
                SetManagerInContext(ManagerContext::kDelayedCallManager, NewObjectWithLabel<DelayedCallManager>(kMemManager));
            }
        }

        void SetUp() override
        {
            // An ASSERT that fails in SetUp makes the test framework skip the test body, so the
            // bodies can use the runtime and the image without checking again.
            ASSERT_TRUE(ScriptingTest::Startup().started);
            ASSERT_NE(BehaviourFixtureImage(), nullptr);
        }

        // The game object goes first, taking its components with it, since those still refer to
        // the scripts destroyed after it. Tests that made no component leave m_GameObject null.
        void TearDown() override
        {
            if (m_GameObject != nullptr)
                DestroyObjectWithChecks(m_GameObject);
            for (MonoScript* script : m_Scripts)
                DestroySingleObject(script);
        }

        // A script asset over the fixture class (null: a script whose class was not found).
        MonoScript* MakeScript(const char* className, bool build = true)
        {
            // Registered under an instance ID before anything else, then named by class, namespace
            // and assembly. With build false the names are set but no class is looked up, which is
            // the state the "not yet initialized" case needs. The fixture owns the script and
            // destroys it in TearDown, so a test must not destroy it as well.
            MonoScript* script = NewObjectWithLabel<MonoScript>(kMemScriptManager);
            AllocateAndRegisterInstanceID(script);
            script->Init(className, "BehaviourFixtures", "BehaviourFixtures");
            script->SetName(className);
            if (build)
                script->RebuildCache(FixtureScriptClass(className));
            m_Scripts.push_back(script);
            return script;
        }

        // The first call makes the game object and later calls add to the same one, so two scripts
        // in one test are siblings. A null script is passed on as it is, which gives a component
        // whose script is missing. Binding happens inside AddComponentInternal, so a log capture
        // has to be open before this call.
        MonoBehaviour& AddScript(MonoScript* script)
        {
            if (m_GameObject == nullptr)
                m_GameObject = NewGameObjectWithTransform("Holder");
            Component* component = AddComponentInternal(*m_GameObject, ClassID(MonoBehaviour), script);
            return *static_cast<MonoBehaviour*>(component);
        }

        // Made by the first AddScript and destroyed in TearDown.
        GameObject* m_GameObject = nullptr;
        std::vector<MonoScript*> m_Scripts;
    };

    // One way in which binding a script to its component can fail, with the exact text and
    // severity of its report.
    struct BindingCase
    {
        const char* className;   // null: no script at all
        // Without effect when className is null, as no script is made then.
        bool buildCache;
        bool warning;
        const char* message;
    };

    class MonoBehaviourBindingTest : public MonoBehaviourTest, public ::testing::WithParamInterface<BindingCase> {};

    // Each case expects the same end state: one report of the right severity, no managed instance,
    // no update method, no entry in the behaviour manager and no awake.
    TEST_P(MonoBehaviourBindingTest, AProblemIsReportedOnceAndLeavesTheComponentInert)
    {
        const BindingCase& c = GetParam();
        MonoScript* script = c.className ? MakeScript(c.className, c.buildCache) : nullptr;
        // Taken before the component is added, because other behaviours may be registered already;
        // the later comparison is with this count, not with zero.
        const int updatesBefore = GetBehaviourManager().GetRegisteredCount();
        ScriptingTest::Capture capture;
        MonoBehaviour& behaviour = AddScript(script);

        int reports = 0;
        // Counts exact matches and does not stop at the first, so a repeated report fails the
        // test. Entries with other texts are passed over.
        for (const ScriptingTest::LoggedEntry& entry : capture.Entries())
            if (entry.message == c.message)
            {
                ++reports;
                EXPECT_EQ(entry.type, c.warning ? LogType_Warning : LogType_Error);
            }
        EXPECT_EQ(reports, 1) << c.message;
        EXPECT_EQ(behaviour.GetInstance(), nullptr);
        EXPECT_EQ(behaviour.GetMethod(kUpdateMethod), nullptr);
        EXPECT_EQ(GetBehaviourManager().GetRegisteredCount(), updatesBefore);
        EXPECT_FALSE(behaviour.GetDidAwake());
    }

    // The cases differ in where binding stops. "Missing" builds its record from a null class,
    // "AbstractScript" and "NotAScript" from classes that exist but are unsuitable. "Receiver" is
    // a usable class, as the other tests show, and fails here because its record was never built.
    INSTANTIATE_TEST_SUITE_P(Texts, MonoBehaviourBindingTest, ::testing::Values(
        BindingCase{nullptr, false, true, "The referenced script on this Behaviour is missing!"},
        BindingCase{"AbstractScript", true, false,
            "The class in script file named 'AbstractScript' is abstract. Change script to be not abstract!"},
        BindingCase{"Missing", true, false, "The class defined in script file named 'Missing' does not match the file name!"},
        BindingCase{"NotAScript", true, false,
            "The class defined in the script file named 'NotAScript' is not derived from MonoBehaviour or ScriptableObject!"},
        BindingCase{"Receiver", false, false, "The class in script file named 'Receiver' is not yet initialized!"}));

    // The managed instance and the component point at each other: the wrapper holds the native
    // pointer and the instance ID, and the component holds the instance. Unbinding has to cut both
    // directions, or script code still holding the instance could reach a component that no longer
    // knows it.
    TEST_F(MonoBehaviourTest, ABoundScriptIsTheObjectsWrapperAndUnbindingClearsBothFields)
    {
        MonoBehaviour& behaviour = AddScript(MakeScript("Receiver"));
        MonoObject* instance = behaviour.GetInstance();
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(WrapperNativePointer(instance), &behaviour);
        EXPECT_EQ(WrapperInstanceID(instance), behaviour.GetInstanceID());
        EXPECT_TRUE(behaviour.GetDidAwake());
        EXPECT_EQ(GetManagedWrapper(&behaviour), instance);

        // The local variable instance still refers to the managed object afterwards, which is how
        // its cleared fields can be read.
        behaviour.UnbindScriptInstance();
        EXPECT_EQ(behaviour.GetInstance(), nullptr);
        EXPECT_EQ(WrapperNativePointer(instance), nullptr);
        EXPECT_EQ(WrapperInstanceID(instance), 0);
    }

    // Over an engine assembly without the batches' managed side (this fixture's), a script
    // class's per-frame methods are judged once, at their first call, to be called the ordinary
    // way, and are so called from then on; no batch call is ever held.
    TEST_F(MonoBehaviourTest, WithoutTheBatchesManagedSidePerFrameMethodsAreJudgedOnceAndCalledAsEver)
    {
        EXPECT_EQ(GetScriptBatchCallCount(), 0);
        MonoBehaviour& plain = AddScript(MakeScript("Counting"));
        MonoBehaviour& returning = AddScript(MakeScript("CountingWithResult"));
        // 0 means not judged yet. After the first call the value is -1, called the ordinary way.
        EXPECT_EQ(plain.GetScriptCache()->perFrameBatchMethods[kUpdateMethod], 0);
        EXPECT_EQ(returning.GetScriptCache()->perFrameBatchMethods[kUpdateMethod], 0);
        // Three rounds, so that calls after the judgement are covered too: each script must have
        // counted all 3 updates, neither losing the judging call nor running it twice.
        for (int i = 0; i < 3; ++i)
        {
            plain.Update();
            returning.Update();
        }
        EXPECT_EQ(IntField(plain.GetInstance(), "updates"), 3);
        EXPECT_EQ(IntField(returning.GetInstance(), "updates"), 3);
        EXPECT_EQ(plain.GetScriptCache()->perFrameBatchMethods[kUpdateMethod], -1);
        EXPECT_EQ(returning.GetScriptCache()->perFrameBatchMethods[kUpdateMethod], -1);
        EXPECT_EQ(GetScriptBatchCallCount(), 0);
    }

    // The first call is the regular one and happens before the capture opens, so the error found
    // must come from the second.
    TEST_F(MonoBehaviourTest, BeforeDestroyTwiceLogsTheDestroyImmediateError)
    {
        MonoBehaviour& behaviour = AddScript(MakeScript("Receiver"));
        behaviour.WillDestroyComponent();
        ScriptingTest::Capture capture;
        behaviour.WillDestroyComponent();
        EXPECT_TRUE(capture.HasEntry("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour"));
    }

    // One argument passed to one method of Receiver. The method appends what it received to its
    // "got" field, so that text shows both which overload of the conversion ran and the value that
    // arrived.
    struct ConversionCase
    {
        const char* method;
        char kind;          // 'i' int, 'f' float, 'd' double, 's' string
        // The number to pass, cast to the type that kind names. For 's' it is unused, as the
        // string is fixed to "text".
        double value;
        const char* got;    // the receiver's record afterwards
        bool raised;        // the reflection fallback raised (and nothing was called)
    };

    class MonoBehaviourConversionTest : public MonoBehaviourTest, public ::testing::WithParamInterface<ConversionCase> {};

    // The argument is boxed exactly as managed code would pass it, then handed to a method whose
    // parameter type may differ. Either it is converted and the method runs, or an exception comes
    // back and "got" stays empty.
    TEST_P(MonoBehaviourConversionTest, ArgumentsConvertOrGoThroughReflection)
    {
        const ConversionCase& c = GetParam();
        MonoBehaviour& behaviour = AddScript(MakeScript("Receiver"));
        MonoDomain* domain = mono_domain_get();
        MonoObject* argument = nullptr;
        std::int32_t asInt = (std::int32_t)c.value;
        float asFloat = (float)c.value;
        double asDouble = c.value;
        switch (c.kind)
        {
            case 'i': argument = mono_value_box(domain, mono_get_int32_class(), &asInt); break;
            case 'f': argument = mono_value_box(domain, mono_get_single_class(), &asFloat); break;
            case 'd': argument = mono_value_box(domain, mono_get_double_class(), &asDouble); break;
            default: argument = reinterpret_cast<MonoObject*>(CStringToManagedString("text")); break;
        }
        // Receives the managed exception; it stays null when the call went through.
        MonoObject* thrown = nullptr;
        behaviour.InvokeMethodWithArgument(behaviour.FindMethod(c.method), argument, &thrown);
        // Checked together with "got": a case that raises must also leave no trace of a call, so
        // its expected text is empty.
        EXPECT_EQ(thrown != nullptr, c.raised);
        EXPECT_EQ(StringField(behaviour.GetInstance(), "got"), c.got);
    }

    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInfinity = std::numeric_limits<double>::infinity();

    // Conversions to int drop the fraction towards zero: 2.75 gives 2 and -2.75 gives -2, where
    // rounding down would give -3. 3.0e10 lies above the largest 32-bit int, 2147483647, and so
    // must raise instead of wrapping round. A string for an int and an int for a behaviour have no
    // conversion at all.
    INSTANTIATE_TEST_SUITE_P(Table, MonoBehaviourConversionTest, ::testing::Values(
        ConversionCase{"TakeInt", 'i', 7, "int:7;", false},
        ConversionCase{"TakeInt", 'f', 2.75, "int:2;", false},
        ConversionCase{"TakeInt", 'd', -2.75, "int:-2;", false},
        ConversionCase{"TakeFloat", 'i', 3, "float:3;", false},
        ConversionCase{"TakeFloat", 'd', 0.5, "float:0.5;", false},
        ConversionCase{"TakeDouble", 'i', 4, "double:4;", false},
        ConversionCase{"TakeDouble", 'f', 1.25, "double:1.25;", false},
        ConversionCase{"TakeString", 's', 0, "string:text;", false},
        // No int form: NaN, infinities and values outside the 32-bit range are no direct
        // argument; the binder refuses them.
        ConversionCase{"TakeInt", 'd', kNaN, "", true},
        ConversionCase{"TakeInt", 'd', kInfinity, "", true},
        ConversionCase{"TakeInt", 'd', 3.0e10, "", true},
        ConversionCase{"TakeInt", 'f', -kInfinity, "", true},
        ConversionCase{"TakeInt", 's', 0, "", true},
        ConversionCase{"TakeBehaviour", 'i', 1, "", true}));

    // Counts are compared before any conversion. One argument to a method of two parameters and no
    // argument to a method of one are both refused with a log entry and a null result.
    TEST_F(MonoBehaviourTest, AWrongParameterCountIsTheTwoLineErrorAndNoCall)
    {
        MonoBehaviour& behaviour = AddScript(MakeScript("Receiver"));
        std::int32_t one = 1;
        MonoObject* argument = mono_value_box(mono_domain_get(), mono_get_int32_class(), &one);
        ScriptingTest::Capture capture;
        MonoObject* thrown = nullptr;
        EXPECT_EQ(behaviour.InvokeMethodWithArgument(behaviour.FindMethod("TakeTwo"), argument, &thrown), nullptr);
        // A null argument counts as no parameters here, not as one parameter whose value is null;
        // the second expected text says so.
        EXPECT_EQ(behaviour.InvokeMethodWithArgument(behaviour.FindMethod("TakeInt"), nullptr, &thrown), nullptr);
        EXPECT_TRUE(capture.HasEntry("Failed to call function TakeTwo of class Receiver\n"
                                     "Calling function TakeTwo with 1 parameter but the function requires 2."));
        EXPECT_TRUE(capture.HasEntry("Failed to call function TakeInt of class Receiver\n"
                                     "Calling function TakeInt with no parameters but the function requires 1."));
        // Neither method ran, as each would have added to the record.
        EXPECT_EQ(StringField(behaviour.GetInstance(), "got"), "");
    }

    // Follows the count of a waiting coroutine from start to stop, and checks that a coroutine
    // without a yield leaves nothing behind.
    TEST_F(MonoBehaviourTest, CoroutineCountsFollowTheirContinuationsAndEndAtZero)
    {
        MonoBehaviour& behaviour = AddScript(MakeScript("Receiver"));
        // Both counts are static and shared by all behaviours, so the test compares with their
        // values at the start.
        const int active = Coroutine::GetActiveCount();
        const int allocated = Coroutine::GetAllocatedCount();

        // The first step ran inside the start; one continuation is queued.
        Coroutine* coroutine = behaviour.StartCoroutine("YieldNullTwice", nullptr);
        ASSERT_NE(coroutine, nullptr);
        // The one reference belongs to the queued continuation. The returned pointer adds none, so
        // it is not to be used once the continuation is gone.
        EXPECT_EQ(coroutine->GetRefCount(), 1);
        EXPECT_TRUE(coroutine->IsInList());
        EXPECT_EQ(behaviour.GetCoroutineCount(), 1);
        EXPECT_EQ(Coroutine::GetActiveCount(), active + 1);

        // Finishing in its first step: no record survives the start.
        EXPECT_EQ(behaviour.StartCoroutine("Finishes", nullptr), nullptr);
        // The one extra record is that of YieldNullTwice, still waiting; "Finishes" has added
        // none.
        EXPECT_EQ(Coroutine::GetAllocatedCount(), allocated + 1);

        // Stopping removes the continuation and with it the last reference. No managed object
        // holds this record, so it is freed as well, and coroutine dangles from here on.
        behaviour.StopAllCoroutines();
        EXPECT_EQ(Coroutine::GetActiveCount(), active);
        EXPECT_EQ(Coroutine::GetAllocatedCount(), allocated);
        EXPECT_EQ(behaviour.GetCoroutineCount(), 0);
        // "step0;" was written by YieldNullTwice before its first yield and "finished;" by the
        // other coroutine. Later steps are absent because it was stopped while waiting.
        EXPECT_EQ(StringField(behaviour.GetInstance(), "got"), "step0;finished;");
    }

    // A record can be finished and still allocated, as long as a managed object refers to it. A
    // release in that state would push the count below zero, so it must be logged and otherwise
    // ignored.
    TEST_F(MonoBehaviourTest, AReleaseOfAFinishedRecordIsRefusedAndChangesNothing)
    {
        MonoBehaviour& behaviour = AddScript(MakeScript("Receiver"));
        const int allocated = Coroutine::GetAllocatedCount();
        Coroutine* coroutine = behaviour.StartCoroutine("YieldNullTwice", nullptr);
        ASSERT_NE(coroutine, nullptr);
        // The managed object keeps the record allocated beyond its last reference without adding
        // to the reference count, which is 0 after the stop.
        MonoObject* holder = CreateManagedCoroutineObject(coroutine);
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(NativeValuePointer(holder), coroutine);

        behaviour.StopAllCoroutines();
        // Done, but kept for the managed object.
        EXPECT_TRUE(coroutine->IsDone());
        EXPECT_EQ(coroutine->GetRefCount(), 0);
        EXPECT_EQ(Coroutine::GetAllocatedCount(), allocated + 1);
        {
            ScriptingTest::Capture capture;
            Coroutine::Release(coroutine);
            EXPECT_TRUE(capture.HasEntry("A coroutine was released after it had finished; the release is ignored"));
        }
        EXPECT_EQ(coroutine->GetRefCount(), 0);
        EXPECT_EQ(Coroutine::GetAllocatedCount(), allocated + 1);

        // The call that ends the managed side's hold. With no references left it frees the record,
        // and the allocated count returns to where it began.
        Coroutine::CleanupFromManaged(coroutine);
        EXPECT_EQ(Coroutine::GetAllocatedCount(), allocated);
    }

    // An operation that counts its own end.
    class CountedOperation : public AsyncOperation
    {
    public:
        // Keeps a reference to the caller's counter, so the counter must outlive the operation.
        explicit CountedOperation(int& deleted) : m_Deleted(deleted) {}
        ~CountedOperation() override { ++m_Deleted; }
        bool IsDone() override { return false; }
        float GetProgress() override { return 0.0f; }

    private:
        int& m_Deleted;
    };

    // Calls the registered native function directly, as the managed class would. The first call
    // releases the operation and clears the holder's pointer; the second finds null and must leave
    // the count alone.
    TEST_F(MonoBehaviourTest, ASecondInternalDestroyOfAnOperationHolderDoesNothing)
    {
        typedef void (*Destroy)(MonoObject*);
        Destroy destroy = ScriptingTest::FindInternalCall<Destroy>("OrvelEngine.AsyncOperation::InternalDestroy");
        ASSERT_NE(destroy, nullptr);
        int deleted = 0;
        CountedOperation* operation = new CountedOperation(deleted);
        // The test's own reference. It keeps the operation alive through the first destroy, so
        // that its count can still be read; without it the operation would already be deleted
        // there.
        operation->Retain();
        MonoClass* holderClass = mono_class_from_name(ScriptingTest::Manager().GetEngineImage(), "OrvelEngine", "AsyncOperation");
        ASSERT_NE(holderClass, nullptr);
        MonoObject* holder = NewManagedObject(holderClass);
        // Puts the native pointer into the holder by hand, since no engine call produced this
        // holder.
        SetNativeValuePointer(holder, operation);

        destroy(holder);
        EXPECT_EQ(NativeValuePointer(holder), nullptr);
        EXPECT_EQ(operation->GetRetainCount(), 1);
        destroy(holder);
        EXPECT_EQ(operation->GetRetainCount(), 1);
        EXPECT_EQ(deleted, 0);
        // Drops the test's reference, the last one, and the destructor runs exactly once.
        operation->Release();
        EXPECT_EQ(deleted, 1);
    }

    // Three refusals from one function, told apart by their texts: no class, a class without a
    // registered script, and a class with a script of the wrong base.
    TEST_F(MonoBehaviourTest, ScriptObjectRefusalsNameTheClass)
    {
        ScriptingTest::Capture capture;
        EXPECT_EQ(GetScriptForCreateInstance(nullptr), nullptr);
        EXPECT_EQ(GetScriptForCreateInstance(FixtureScriptClass("NotAScript")), nullptr);
        // Registration lets the lookup succeed, so that the check of the base class is reached.
        // Without it Receiver would be refused with the same text as NotAScript.
        ScriptingTest::Manager().RegisterScript(*MakeScript("Receiver"));
        EXPECT_EQ(GetScriptForCreateInstance(FixtureScriptClass("Receiver")), nullptr);
        EXPECT_TRUE(capture.HasEntry("Instance couldn't be created because type was null."));
        EXPECT_TRUE(capture.HasEntry("Instance of NotAScript couldn't be created because there is no script with that name."));
        EXPECT_TRUE(capture.HasEntry("Instance of Receiver couldn't be created. The the script class needs to derive from ScriptableObject."));
    }

    // Sends a bool and an int payload straight to the component, and reads from the receiver's
    // record that each arrived with its value and in order.
    TEST_F(MonoBehaviourTest, EngineMessagesReachScriptsWithTheirArgumentKinds)
    {
        MonoBehaviour& behaviour = AddScript(MakeScript("Receiver"));
        MessagePayload pause = MessagePayload::FromBool(true);
        behaviour.SendMessageAny(kApplicationPause, pause);
        MessagePayload level = MessagePayload::FromInt(3);
        behaviour.SendMessageAny(kLevelWasLoaded, level);
        // A disabled script still gets messages without the do-not-send-to-disabled option.
        behaviour.SetEnabled(false);
        MessagePayload resume = MessagePayload::FromBool(false);
        behaviour.SendMessageAny(kApplicationPause, resume);
        EXPECT_EQ(StringField(behaviour.GetInstance(), "got"), "pause:True;level:3;pause:False;");
    }

    // Behaviours are queued by hand and woken together. Each appends its class name to a shared
    // static string, which then shows the order of their awakes.
    TEST_F(MonoBehaviourTest, TheAwakeQueueWakesScriptsByExecutionOrderThenInstanceID)
    {
        struct Made
        {
            const char* className;
            int order;
        };
        // Listed from late to early, the reverse of the expected result, so a queue that merely
        // kept the order of adding would fail.
        const Made made[] = { {"WokenLate", 100}, {"WokenMiddle", 0}, {"WokenEarly", -100} };
        AwakeQueue queue;
        std::vector<MonoBehaviour*> behaviours;
        for (const Made& m : made)
        {
            MonoScript* script = MakeScript(m.className);
            script->SetExecutionOrder(m.order);
            // Made without a game object, so TearDown does not reach these behaviours and the test
            // destroys them itself at its end.
            MonoBehaviour* behaviour = NewObjectWithLabel<MonoBehaviour>(kMemBaseObject);
            AllocateAndRegisterInstanceID(behaviour);
            // Set after the execution order, which the queue then reads through the script.
            behaviour->SetScript(PPtr<MonoScript>(script));
            EXPECT_EQ(MonoBehaviourGetExecutionOrder(*behaviour), m.order);
            queue.Add(*behaviour);
            behaviours.push_back(behaviour);
        }
        MonoClassField* field = mono_class_get_field_from_name(FixtureScriptClass("Woken"), "order");
        MonoVTable* vtable = mono_class_vtable(mono_domain_get(), FixtureScriptClass("Woken"));
        MonoString* empty = CStringToManagedString("");
        // Emptied before waking, so that text from an earlier run cannot be counted in. For a
        // reference field the runtime takes the string itself here, while the getter below takes
        // the address of a variable.
        mono_field_static_set_value(vtable, field, empty);

        queue.AwakeAll(kDefaultAwakeFromLoad);
        MonoString* order = nullptr;
        mono_field_static_get_value(vtable, field, &order);
        EXPECT_EQ(ManagedStringToStdString(order), "WokenEarly;WokenMiddle;WokenLate;");
        for (MonoBehaviour* behaviour : behaviours)
            DestroySingleObject(behaviour);
    }

    // Animation events reach the script with the argument its method's parameter type asks for;
    // a method of two parameters is refused with the event's message.
    TEST_F(MonoBehaviourTest, AnimationEventsPassTheParameterTheMethodTakes)
    {
        // One event carries a float, an int, a string and an object at once, and the same event is
        // fired at each method. Which of them arrives therefore depends on the method's parameter
        // type alone.
        MonoBehaviour& behaviour = AddScript(MakeScript("Receiver"));
        AnimationEvent event;
        event.floatParameter = 1.5f;
        event.intParameter = 7;
        event.data = "note";
        // The component refers to itself by instance ID, so TakeBehaviour receives an existing
        // object.
        event.objectReferenceParameter.instanceID = behaviour.GetInstanceID();
        for (const char* function : {"TakeFloat", "TakeInt", "TakeString", "TakeBehaviour", "NoSuchMethod"})
        {
            event.functionName = function;
            MonoBehaviourFireAnimationEvent(behaviour, event);
        }
        // Four entries for five events: NoSuchMethod adds nothing and does not disturb the others.
        EXPECT_EQ(StringField(behaviour.GetInstance(), "got"), "float:1.5;int:7;string:note;behaviour;");

        LogCapture log;
        event.functionName = "TakeTwo";
        MonoBehaviourFireAnimationEvent(behaviour, event);
        // Unchanged, so the refused method was not called.
        EXPECT_EQ(StringField(behaviour.GetInstance(), "got"), "float:1.5;int:7;string:note;behaviour;");
        EXPECT_EQ(log.CountContaining("Failed to call AnimationEvent TakeTwo of class Receiver.\nThe function must have either 0 "
                                      "or 1 parameters and the parameter can only be: string, float, int, enum, Object and "
                                      "AnimationEvent."),
            1u);
    }
}
