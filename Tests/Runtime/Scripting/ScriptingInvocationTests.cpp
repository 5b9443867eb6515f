/*
 * Exercises calls from native into managed code: pushing arguments, checking them against the
 * method, invoking, and reading results or exceptions. Most tests fill a ScriptingInvocation and
 * then call Check and Invoke, or InvokeChecked, which does both. The static fixture methods leave
 * a text of what they received, read through CallsLast, so a test can compare what arrived on the
 * managed side. Refusals and logged exceptions are read from a Capture.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethodCache.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Runtime/Scripting/ScriptingTestFixture.h"

using namespace ScriptingTest;

namespace
{
    ScriptingMethod* CallsMethod(const char* name)
    {
        return Manager().GetMethodCache().GetMethod("Fixtures", "Calls", name);
    }

    // Fills the array in list order; { 1, 2, 3 } reaches TakeArray as "array:3:6", its length and
    // its sum.
    MonoArray* IntArray(std::initializer_list<int> values)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
        int i = 0;
        for (int value : values)
            mono_array_set(array, int, i++, value);
        return array;
    }

    // mono_object_new only allocates zeroed memory. The init call runs the parameterless
    // constructor, which gives InstanceValue the 7 that later tests expect.
    MonoObject* NewCalls()
    {
        MonoObject* object = mono_object_new(mono_domain_get(), FixtureClass("Calls"));
        mono_runtime_object_init(object);
        return object;
    }
}

TEST(ScriptingInvocation, EachArgumentKindReachesTheMethod)
{
    struct Case
    {
        const char* method;
        // A function that pushes, not a stored value, so the managed objects are created while
        // their case runs and go straight into the invocation.
        void (*push)(InvocationArguments&);
        const char* expected;
    };
    static const Case cases[] = {
        { "TakeBool", [](InvocationArguments& a) { a.PushBool(true); }, "bool:True" },
        { "TakeInt", [](InvocationArguments& a) { a.PushInt(-123456); }, "int:-123456" },
        { "TakeFloat", [](InvocationArguments& a) { a.PushFloat(2.5f); }, "float:2.5" },
        { "TakeString", [](InvocationArguments& a) { a.PushString("h\xC3\xA9llo"); }, "string:h\xC3\xA9llo" },
        // Text that is not UTF-8 arrives as the empty string.
        { "TakeString", [](InvocationArguments& a) { a.PushString("\xFF\xFE"); }, "string:" },
        { "TakeObject", [](InvocationArguments& a) { a.PushObject(nullptr); }, "object:null" },
        { "TakeObject", [](InvocationArguments& a) { a.PushObject(NewCalls()); }, "object:Calls" },
        { "TakeArray", [](InvocationArguments& a) { a.PushArray(IntArray({ 1, 2, 3 })); }, "array:3:6" },
    };
    for (const Case& c : cases)
    {
        // Clears the text of the previous case, so a call that does not reach its method cannot
        // pass on an old result.
        ResetCallsLast();
        ScriptingInvocation invocation(CallsMethod(c.method));
        c.push(invocation.arguments);
        // Checked first, so a mismatch ends the test with the method's name before anything is
        // invoked.
        ASSERT_TRUE(invocation.Check()) << c.method;
        invocation.Invoke();
        EXPECT_EQ(nullptr, invocation.exception);
        EXPECT_EQ(c.expected, CallsLast()) << c.method;
    }
}

TEST(ScriptingInvocation, TenArgumentsAndTheLimit)
{
    ScriptingInvocation invocation("Fixtures", "Calls", "TakeTen");
    ASSERT_NE(nullptr, invocation.method);
    InvocationArguments& a = invocation.arguments;
    // The pushes follow the parameter order of TakeTen, and Check below compares them with its
    // signature.
    a.PushBool(false);
    a.PushInt(2);
    a.PushFloat(0.25f);
    a.PushString("four");
    a.PushObject(NewCalls());
    a.PushArray(IntArray({ 9, 9 }));
    a.PushInt(7);
    a.PushInt(8);
    a.PushInt(9);
    a.PushInt(10);
    EXPECT_EQ(10, a.Count());
    {
        Capture capture;
        a.PushInt(11);
        // The eleventh argument is refused with a log entry and the ten before it stay as they
        // were, which the invocation below confirms.
        EXPECT_EQ(10, a.Count());
        EXPECT_TRUE(capture.HasEntry("Too many arguments for a managed call (at most 10)"));
    }
    ASSERT_TRUE(invocation.Check());
    invocation.Invoke();
    // The sixth value is the array's length: { 9, 9 } shows as 2.
    EXPECT_EQ("False,2,0.25,four,Calls,2,7,8,9,10", CallsLast());
}

TEST(ScriptingInvocation, ResultsAndExceptions)
{
    EXPECT_TRUE(ScriptingInvocation(CallsMethod("ReturnTrue")).InvokeAndReturnBool());
    EXPECT_FALSE(ScriptingInvocation(CallsMethod("ReturnFalse")).InvokeAndReturnBool());

    Capture capture;
    ScriptingInvocation throwing(CallsMethod("ThrowBool"));
    // A call that throws counts as false, so the result alone cannot tell it from ReturnFalse; the
    // exception field can.
    EXPECT_FALSE(throwing.InvokeAndReturnBool());
    ASSERT_NE(nullptr, throwing.exception);
    EXPECT_STREQ("InvalidOperationException", mono_class_get_name(mono_object_get_class(throwing.exception)));
    ASSERT_EQ(1u, capture.Entries().size());
    EXPECT_EQ("InvalidOperationException: bool failed", capture.Entries()[0].message);
    EXPECT_EQ(LogType_Exception, capture.Entries()[0].type);

    // With logging off the exception is only stored.
    ScriptingInvocation quiet(CallsMethod("Throw"));
    quiet.logException = false;
    EXPECT_EQ(nullptr, quiet.Invoke());
    EXPECT_NE(nullptr, quiet.exception);
    // Still the one entry from ThrowBool, so the quiet call added none.
    EXPECT_EQ(1u, capture.Entries().size());

    // An instance call returns its boxed result.
    ScriptingInvocation instance(Manager().GetMethodCache().GetMethod("Fixtures", "Calls", "GetInstanceValue"));
    instance.object = NewCalls();
    MonoObject* result = instance.InvokeChecked();
    ASSERT_NE(nullptr, result);
    // The int comes back boxed and has to be unboxed before it is read. The 7 was set by the
    // constructor that NewCalls ran.
    EXPECT_EQ(7, *static_cast<int*>(mono_object_unbox(result)));
}

TEST(ScriptingInvocation, CheckRefusesMismatchedCalls)
{
    Capture capture;
    ScriptingInvocation none;
    EXPECT_FALSE(none.Check());
    EXPECT_TRUE(capture.HasEntry("Failed to call function because it was null"));

    ScriptingInvocation staticWithObject(CallsMethod("ReturnTrue"));
    staticWithObject.object = NewCalls();
    // ReturnTrue gives a non-null boxed result when it runs, so null here means the failed check
    // kept it from being invoked.
    EXPECT_EQ(nullptr, staticWithObject.InvokeChecked());
    EXPECT_TRUE(capture.HasEntry("Failed to call static function ReturnTrue because an object was provided"));

    ScriptingInvocation instanceWithout(CallsMethod("GetInstanceValue"));
    EXPECT_FALSE(instanceWithout.Check());
    EXPECT_TRUE(capture.HasEntry("Failed to call instance function GetInstanceValue because the no object was provided"));

    // Argument count and object classes.
    ScriptingInvocation wrongCount(CallsMethod("TakeInt"));
    EXPECT_FALSE(wrongCount.Check());
    wrongCount.arguments.PushInt(1);
    wrongCount.arguments.PushInt(2);
    // Cuts the pushed arguments down to what the method takes: two ints for TakeInt become one,
    // and the same invocation then passes.
    wrongCount.TrimArgumentsToMethod();
    EXPECT_TRUE(wrongCount.Check());

    ScriptingInvocation wrongClass(CallsMethod("TakeCalls"));
    // Allocated without running a constructor, which is enough here because the check looks at the
    // object's class and nothing is invoked.
    wrongClass.arguments.PushObject(mono_object_new(mono_domain_get(), FixtureClass("BaseScript")));
    EXPECT_FALSE(wrongClass.Check());
    ScriptingInvocation rightClass(CallsMethod("TakeCalls"));
    rightClass.arguments.PushObject(NewCalls());
    EXPECT_TRUE(rightClass.Check());
    ScriptingInvocation nullObject(CallsMethod("TakeCalls"));
    nullObject.arguments.PushObject(nullptr);
    // Null has no class to compare and is accepted for a reference parameter.
    EXPECT_TRUE(nullObject.Check());
}

TEST(ScriptingInvocation, NumericArgumentConversions)
{
    struct Case
    {
        double value;
        bool converts;
        int expected;
    };
    // The fraction is dropped toward zero before the range counts: -2147483648.9 becomes the
    // lowest int and converts, while 2147483648.0 is one past the highest and fails. The lowest
    // int is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
    static const Case cases[] = {
        { 3.99, true, 3 },
        { -3.99, true, -3 },
        { 2147483647.0, true, 2147483647 },
        { -2147483648.9, true, -2147483647 - 1 },
        { 2147483648.0, false, 0 },
        { -2147483649.0, false, 0 },
        { 1e300, false, 0 },
        { std::numeric_limits<double>::quiet_NaN(), false, 0 },
        { std::numeric_limits<double>::infinity(), false, 0 },
    };
    for (const Case& c : cases)
    {
        // A value that no case expects, so a refused conversion can be seen to leave the output
        // alone.
        int out = 12345;
        EXPECT_EQ(c.converts, ConvertDoubleToIntArgument(c.value, out)) << c.value;
        EXPECT_EQ(c.converts ? c.expected : 12345, out) << c.value;
    }

    double big = 1e20;
    // For boxed numbers a failed conversion is a null result, not a boxed zero.
    EXPECT_EQ(nullptr, ConvertNumericArgument(mono_value_box(mono_domain_get(), mono_get_double_class(), &big), MONO_TYPE_I4));
    float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(nullptr, ConvertNumericArgument(mono_value_box(mono_domain_get(), mono_get_single_class(), &nan), MONO_TYPE_I4));
    // 7.75 is exact in binary, so the widened double can be compared for equality below, while the
    // int conversion cuts it to 7.
    float value = 7.75f;
    MonoObject* asInt = ConvertNumericArgument(mono_value_box(mono_domain_get(), mono_get_single_class(), &value), MONO_TYPE_I4);
    ASSERT_NE(nullptr, asInt);
    EXPECT_EQ(7, *static_cast<int*>(mono_object_unbox(asInt)));
    MonoObject* asDouble = ConvertNumericArgument(mono_value_box(mono_domain_get(), mono_get_single_class(), &value), MONO_TYPE_R8);
    ASSERT_NE(nullptr, asDouble);
    EXPECT_EQ(7.75, *static_cast<double*>(mono_object_unbox(asDouble)));
    // Strings are not numbers.
    EXPECT_EQ(nullptr, ConvertNumericArgument((MonoObject*)mono_string_new(mono_domain_get(), "1"), MONO_TYPE_I4));
}

TEST(ScriptingInvocation, CallsByNameAndConstructors)
{
    Capture capture;
    // The class lookup fails first here; in the call after it the class is known and the method
    // lookup fails. Both return null and log their own text.
    EXPECT_EQ(nullptr, CallStaticMethodByClassName("NoSuchClass", "Run", nullptr));
    EXPECT_TRUE(capture.HasEntry("Couldn't call method Run because the class NoSuchClass couldn't be found."));
    EXPECT_EQ(nullptr, CallStaticMethodOfClass(FixtureClass("Calls"), "NoSuchMethod", nullptr));
    EXPECT_TRUE(capture.HasEntry("Couldn't call method NoSuchMethod in class Calls because it wasn't found."));
    MonoObject* result = CallStaticMethodOfClass(FixtureClass("Calls"), "ReturnTrue", nullptr);
    ASSERT_NE(nullptr, result);
    EXPECT_TRUE(*static_cast<MonoBoolean*>(mono_object_unbox(result)));

    // The constructor runs on an object made without one.
    MonoObject* calls = mono_object_new(mono_domain_get(), FixtureClass("Calls"));
    MonoObject* thrown = nullptr;
    InvokeDefaultConstructor(calls, &thrown);
    EXPECT_EQ(nullptr, thrown);
    MonoClassField* field = mono_class_get_field_from_name(FixtureClass("Calls"), "InstanceValue");
    int value = 0;
    mono_field_get_value(calls, field, &value);
    // Fresh memory holds zero, so the 7 shows that the constructor ran.
    EXPECT_EQ(7, value);
    // No parameterless constructor: nothing runs, no exception.
    MonoObject* other = mono_object_new(mono_domain_get(), FixtureClass("NoDefaultConstructor"));
    InvokeDefaultConstructor(other, &thrown);
    EXPECT_EQ(nullptr, thrown);
    // A throwing constructor is logged by the logging form.
    const size_t before = capture.Entries().size();
    InvokeDefaultConstructorAndLog(mono_object_new(mono_domain_get(), FixtureClass("ThrowingConstructor")));
    // Counted from before the call, because the failed lookups above already left entries in this
    // Capture.
    ASSERT_EQ(before + 1, capture.Entries().size());
    EXPECT_EQ("InvalidOperationException: constructor failed", capture.Entries().back().message);
}
