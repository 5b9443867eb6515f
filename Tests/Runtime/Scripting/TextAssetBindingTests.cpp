// The internal calls behind text assets and the engine API's root classes, called through the
// registered table with real wrappers: text and bytes, wrapper equality before and after the
// engine object is destroyed, names, the scene-object search, the console writer and the
// unhandled-exception handler's native half.

#include <csignal>
#include <cstring>
#include <thread>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/RegisterAllInternalCalls.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Runtime/Scripting/ScriptingTestFixture.h"

namespace
{
    // The calls are looked up by a string, so the compiler can't compare these signatures with the
    // registered functions; they have to be kept in step by hand.
    typedef MonoString* (*StringGetter)(MonoObject*);
    typedef MonoArray* (*ArrayGetter)(MonoObject*);
    typedef ScriptingBool (*Comparison)(MonoObject*, MonoObject*);
    typedef MonoArray* (*TypeSearch)(MonoReflectionType*);
    typedef void (*Writer)(MonoString*);

    // Gives each test a registered text asset named "T" and its managed wrapper. A test that
    // destroys the asset itself has to go through DestroyAsset, or TearDown would destroy it a
    // second time.
    class TextAssetBindingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(ScriptingTest::Startup().started);
            m_Asset = NewObjectWithLabel<TextAsset>(kMemTextAsset);
            AllocateAndRegisterInstanceID(m_Asset);
            m_Asset->SetName("T");
            m_Wrapper = GetManagedWrapper(m_Asset);
            ASSERT_NE(m_Wrapper, nullptr);
        }
        void TearDown() override
        {
            // Null after DestroyAsset, and also when the startup assertion in SetUp fails:
            // GoogleTest then skips the test body but still runs TearDown.
            if (m_Asset != nullptr)
                DestroySingleObject(m_Asset);
        }

        void DestroyAsset()
        {
            DestroySingleObject(m_Asset);
            m_Asset = nullptr;
        }

        TextAsset* m_Asset = nullptr;
        // DestroyAsset leaves this pointer set, because the tests go on to examine the wrapper of
        // a destroyed asset.
        MonoObject* m_Wrapper = nullptr;
    };
}

TEST_F(TextAssetBindingTest, TextEndsAtTheFirstZeroByteButBytesKeepEverything)
{
    StringGetter getText = ScriptingTest::FindInternalCall<StringGetter>("OrvelEngine.TextAsset::get_text");
    ArrayGetter getBytes = ScriptingTest::FindInternalCall<ArrayGetter>("OrvelEngine.TextAsset::get_bytes");
    ASSERT_NE(getText, nullptr);
    ASSERT_NE(getBytes, nullptr);

    // The explicit length of 3 is needed: built from the bare literal, the string would end before
    // the zero byte and hold just "a".
    m_Asset->SetScriptText(std::string("a\0b", 3));
    EXPECT_EQ(ManagedStringToUTF8(getText(m_Wrapper)), "a");
    MonoArray* bytes = getBytes(m_Wrapper);
    ASSERT_NE(bytes, nullptr);
    // Fatal on a mismatch, since the next check reads exactly three bytes from the array.
    ASSERT_EQ(mono_array_length(bytes), 3u);
    EXPECT_EQ(std::string(mono_array_addr(bytes, char, 0), 3), std::string("a\0b", 3));
    // Comparing the contents can't tell a Byte array from another array with one-byte elements, so
    // the element class is checked by name.
    EXPECT_STREQ(mono_class_get_name(mono_class_get_element_class(mono_object_get_class((MonoObject*)bytes))), "Byte");

    m_Asset->SetScriptText("");
    bytes = getBytes(m_Wrapper);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(mono_array_length(bytes), 0u) << "an empty text gives an empty array, not null";
}

// Walks the comparison through its states: both objects alive, one destroyed, both destroyed. A
// wrapper whose object is gone equals null on either side but still differs from a live wrapper.
TEST_F(TextAssetBindingTest, DestroyedObjectsCompareEqualToNull)
{
    Comparison compare = ScriptingTest::FindInternalCall<Comparison>("OrvelEngine.Object::CompareBaseObjectsInternal");
    StringGetter toString = ScriptingTest::FindInternalCall<StringGetter>("OrvelEngine.Object::ToString");
    ASSERT_NE(compare, nullptr);
    ASSERT_NE(toString, nullptr);

    TextAsset* other = NewObjectWithLabel<TextAsset>(kMemTextAsset);
    AllocateAndRegisterInstanceID(other);
    MonoObject* otherWrapper = GetManagedWrapper(other);
    // Read now because the asset no longer exists when the wrapper's ID is compared with it.
    const SInt32 id = m_Asset->GetInstanceID();

    EXPECT_FALSE(compare(m_Wrapper, nullptr));
    EXPECT_TRUE(compare(nullptr, nullptr));
    EXPECT_TRUE(compare(m_Wrapper, m_Wrapper));
    EXPECT_FALSE(compare(m_Wrapper, otherWrapper));
    EXPECT_EQ(GetManagedWrapper(m_Asset), m_Wrapper) << "one wrapper per engine object";
    EXPECT_EQ(ManagedStringToUTF8(toString(m_Wrapper)), "T (OrvelEngine.TextAsset)");

    DestroyAsset();
    EXPECT_EQ(WrapperNativePointer(m_Wrapper), nullptr) << "destruction clears the pointer field";
    EXPECT_EQ(WrapperInstanceID(m_Wrapper), id) << "the ID stays";
    EXPECT_TRUE(compare(m_Wrapper, nullptr));
    EXPECT_TRUE(compare(nullptr, m_Wrapper));
    EXPECT_FALSE(compare(m_Wrapper, otherWrapper));
    EXPECT_EQ(ManagedStringToUTF8(toString(m_Wrapper)), "null");

    DestroySingleObject(other);
    // The two wrappers belonged to objects with different IDs, so this equality can't come from
    // comparing IDs.
    EXPECT_TRUE(compare(m_Wrapper, otherWrapper)) << "two dead wrappers are equal";
}

TEST_F(TextAssetBindingTest, NamesThroughTheWrapper)
{
    StringGetter getName = ScriptingTest::FindInternalCall<StringGetter>("OrvelEngine.Object::get_name");
    typedef void (*StringSetter)(MonoObject*, MonoString*);
    StringSetter setName = ScriptingTest::FindInternalCall<StringSetter>("OrvelEngine.Object::set_name");
    ASSERT_NE(getName, nullptr);
    ASSERT_NE(setName, nullptr);
    // The name makes a round trip: UTF-8 bytes become a managed string, the setter stores them in
    // the asset as UTF-8, and the getter builds a managed string again. The two-byte first
    // character would show a conversion that handles plain ASCII alone.
    setName(m_Wrapper, mono_string_new(mono_domain_get(), "\xC3\xA9tiquette"));
    EXPECT_STREQ(m_Asset->GetName(), "\xC3\xA9tiquette");
    EXPECT_EQ(ManagedStringToUTF8(getName(m_Wrapper)), "\xC3\xA9tiquette");
}

// The scene-object search leaves out objects that are not saved and objects stored in files.
TEST_F(TextAssetBindingTest, FindObjectsOfTypeFilters)
{
    TypeSearch find = ScriptingTest::FindInternalCall<TypeSearch>("OrvelEngine.Object::FindObjectsOfType");
    ASSERT_NE(find, nullptr);
    // The search is made for the root engine class, so the result may hold other objects too; the
    // lambda below therefore looks for this one wrapper by identity instead of counting.
    MonoClass* objectClass = ScriptingTest::Manager().GetCommonClasses().engineObject;
    ASSERT_NE(objectClass, nullptr);
    MonoReflectionType* type = mono_type_get_object(mono_domain_get(), mono_class_get_type(objectClass));

    auto found = [&] {
        MonoArray* all = find(type);
        // ASSERT_NE can't be used in a lambda that returns bool, because it expands to a return
        // without a value. The check is non-fatal, so the loop condition tests for null again.
        EXPECT_NE(all, nullptr);
        for (uintptr_t i = 0; all != nullptr && i < mono_array_length(all); ++i)
            if (mono_array_get(all, MonoObject*, i) == m_Wrapper)
                return true;
        return false;
    };
    EXPECT_TRUE(found());
    // Each exclusion is switched on alone and undone before the next, so a failed check points to
    // a single filter.
    m_Asset->SetHideFlags(4);
    EXPECT_FALSE(found());
    m_Asset->SetHideFlags(0);
    m_Asset->SetIsPersistent(true);
    EXPECT_FALSE(found());
    m_Asset->SetIsPersistent(false);

    ScriptingTest::Capture capture;
    EXPECT_EQ(find(nullptr), nullptr);
    EXPECT_TRUE(capture.HasEntry("FindAllObjectsOfType: Invalid Type"));
}

TEST_F(TextAssetBindingTest, TheConsoleWriterPrintsTextAsItIs)
{
    Writer write = ScriptingTest::FindInternalCall<Writer>("OrvelEngine.OrvelLogWriter::WriteStringToOrvelLog");
    ASSERT_NE(write, nullptr);
    ScriptingTest::Capture capture;
    // The percent signs would be taken as conversions if the text were used as a format string;
    // the output must match byte for byte. The null write after it must add nothing.
    write(mono_string_new(mono_domain_get(), "100% %s %d\n"));
    write(nullptr);
    EXPECT_EQ(capture.Console(), "100% %s %d\n");
}

namespace
{
    // Owns copies of the strings, because the callback receives them as references that need not
    // outlive the call.
    struct LoggedCall
    {
        std::string message;
        std::string file;
        int line;
        int mode;
        int instanceID;
    };
    // Global because the callback is a plain function pointer and has no argument through which a
    // test could pass its own list.
    std::vector<LoggedCall> gLoggedCalls;

    void RecordLogCall(const std::string& message, std::string&, std::string&, int, std::string& file, int& line,
        int mode, int instanceID)
    {
        gLoggedCalls.push_back(LoggedCall{ message, file, line, mode, instanceID });
    }
}

// Script log entries carry their level's mode, the binding's own location and the context.
TEST_F(TextAssetBindingTest, DebugLogEntriesCarryModeLocationAndContext)
{
    typedef void (*Log)(SInt32, MonoString*, MonoObject*);
    Log log = ScriptingTest::FindInternalCall<Log>("OrvelEngine.Debug::Internal_Log");
    ASSERT_NE(log, nullptr);
    // The list outlives a single test run, so entries from a repeated run would otherwise upset
    // the count of four.
    gLoggedCalls.clear();
    SetLogPreprocessCallback(&RecordLogCall);
    MonoDomain* domain = mono_domain_get();
    log(0, mono_string_new(domain, "plain"), nullptr);
    log(1, mono_string_new(domain, "warned"), m_Wrapper);
    log(2, mono_string_new(domain, "failed"), m_Wrapper);
    // Level 7 lies outside the 0 to 2 used above and is expected to be logged like level 2, with
    // mode 0x4100.
    log(7, mono_string_new(domain, "also failed"), nullptr);
    // Removed before the first assertion: a fatal failure returns from the test at once and would
    // leave the recorder installed for later tests.
    SetLogPreprocessCallback(nullptr);

    ASSERT_EQ(gLoggedCalls.size(), 4u);
    // The three arrays are read by the same index, in the order of the log calls. All modes share
    // 0x4000; the other bit separates log (0x400), warning (0x200) and error (0x100).
    const int modes[4] = { 0x4400, 0x4200, 0x4100, 0x4100 };
    const int contexts[4] = { 0, m_Asset->GetInstanceID(), m_Asset->GetInstanceID(), 0 };
    const LogType types[4] = { LogType_Log, LogType_Warning, LogType_Error, LogType_Error };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(gLoggedCalls[i].mode, modes[i]) << i;
        EXPECT_EQ(LogTypeFromMode(gLoggedCalls[i].mode), types[i]) << i;
        EXPECT_EQ(gLoggedCalls[i].instanceID, contexts[i]) << i;
        EXPECT_EQ(gLoggedCalls[i].file, "Runtime/ExportGenerated/iPhonePlayer-armv7/OrvelEngineDebug");
        // File and line are the same for all four entries, so they don't depend on the level or
        // the caller. Moving the logged location in the binding means changing this number too.
        EXPECT_EQ(gLoggedCalls[i].line, 54);
    }
    EXPECT_EQ(gLoggedCalls[3].message, "also failed");
}

// An unhandled managed exception ends the process when it reaches the handler on the main
// thread; on another thread the handler returns.
TEST(UnhandledExceptionHandlerBinding, EndsTheProcessOnlyOnTheMainThread)
{
    typedef void (*Handler)(MonoObject*, MonoObject*);
    Handler handle = ScriptingTest::FindInternalCall<Handler>("OrvelEngine.UnhandledExceptionHandler::HandleUnhandledException");
    ASSERT_NE(handle, nullptr);
    bool returned = false;
    std::thread worker([&] {
        handle(nullptr, nullptr);
        // Reached only if the handler returns. The flag needs no lock, since the test reads it
        // after join.
        returned = true;
    });
    worker.join();
    EXPECT_TRUE(returned);

    // The death test runs the call in a child process, so the abort ends the child and the test
    // program goes on. An ordinary exit would not satisfy KilledBySignal.
    EXPECT_EXIT(handle(nullptr, nullptr), ::testing::KilledBySignal(SIGABRT), "");
}
