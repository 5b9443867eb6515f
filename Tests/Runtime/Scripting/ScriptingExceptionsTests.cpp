/*
 * Raises managed exceptions from native code and compares what a managed catch block saw.
 * CatchNative invokes the managed method of that name, which calls back into NativeRaise; the
 * outcome returns as "class|message", or "none" when nothing was raised. The last test skips this
 * round trip and just creates an exception object.
 */
#include <gtest/gtest.h>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Tests/Runtime/Scripting/ScriptingTestFixture.h"

using namespace ScriptingTest;

namespace
{
    // The internal call behind Fixtures.Calls.NativeRaise: raises the kind of exception asked for.
    void NativeRaise(int kind, MonoString* message)
    {
        // Converted before anything is raised; the temporary is gone before raising.
        char text[8192];
        {
            // Raising leaves this function without running C++ destructors, so a string still
            // alive at that point would leak its buffer. The plain array needs no destructor.
            std::string utf8 = ManagedStringToUTF8(message);
            std::snprintf(text, sizeof(text), "%s", utf8.c_str());
        }
        // The cases need no break, because the throwing calls do not return. An unknown kind
        // leaves normally.
        switch (kind)
        {
            case 0: ThrowNullReference("%s", text);
            case 1: ThrowSystemException("ArgumentException", "bad argument %d: %s", 3, text);
            case 2: ThrowOrvelException("Tag: %s is not defined!", text);
            case 3: ThrowIndexOutOfRange("%s", "");
            case 4: ThrowNullReferenceForWrapper();
            case 5: ThrowSecurityError("%s", text);
            case 6: ThrowManagedException("System.IO", "IOException", "%s", text);
            default: break;
        }
    }

    std::string CatchNative(int kind, const std::string& message)
    {
        static bool registered = false;
        if (!registered)
        {
            mono_add_internal_call("Fixtures.Calls::NativeRaise", reinterpret_cast<const void*>(&NativeRaise));
            registered = true;
        }
        MonoMethod* method = FixtureMethod("Calls", "CatchNative", 2);
        if (method == nullptr)
            return "<no method>";
        // Mono takes a value type as a pointer to its data and a reference type as the object
        // itself, hence the address of a local for the int and the string directly.
        int kindValue = kind;
        void* arguments[2] = { &kindValue, mono_string_new(mono_domain_get(), message.c_str()) };
        MonoObject* thrown = nullptr;
        MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &thrown);
        // Managed code is expected to catch everything, so an exception arriving here gets a
        // marker that matches no expected text.
        return thrown ? "<escaped>" : ManagedStringToUTF8(reinterpret_cast<MonoString*>(result));
    }
}

TEST(ScriptingExceptions, NativeCodeRaisesTheNamedExceptionsWithTheirMessages)
{
    EXPECT_EQ("System.NullReferenceException|(null)", CatchNative(0, "(null)"));
    EXPECT_EQ("System.ArgumentException|bad argument 3: x", CatchNative(1, "x"));
    EXPECT_EQ("OrvelEngine.OrvelException|Tag: Enemy is not defined!", CatchNative(2, "Enemy"));
    EXPECT_EQ("System.IndexOutOfRangeException|", CatchNative(3, ""));
    // Kind 4 raises without a message, so the text passed in does not show up.
    EXPECT_EQ("System.NullReferenceException|", CatchNative(4, "ignored"));
    EXPECT_EQ("System.Security.SecurityException|denied", CatchNative(5, "denied"));
    EXPECT_EQ("System.IO.IOException|disk", CatchNative(6, "disk"));
    EXPECT_EQ("none", CatchNative(99, ""));
}

TEST(ScriptingExceptions, LongMessagesAreCut)
{
    const std::string longText(6000, 'm');
    const std::string result = CatchNative(0, longText);
    const std::string prefix = "System.NullReferenceException|";
    ASSERT_EQ(0u, result.find(prefix));
    // One character of the capacity goes to the terminator. The 6000 characters fit the 8192-byte
    // buffer in NativeRaise, so the cut seen here is made by the exception code.
    EXPECT_EQ(std::string(kManagedExceptionMessageCapacity - 1, 'm'), result.substr(prefix.size()));
}

TEST(ScriptingExceptions, MissingClassFallsBackToSystemException)
{
    MonoException* exception = CreateManagedException("No.Such", "Thing", "value %d", 5);
    ASSERT_NE(nullptr, exception);
    EXPECT_STREQ("Exception", mono_class_get_name(mono_object_get_class((MonoObject*)exception)));
}
