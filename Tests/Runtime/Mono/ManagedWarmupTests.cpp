// The warm-up's lines and steps: a line leads back to the very method it was written from (nested
// classes, overloads and generic instances included), methods a line cannot name (overloads whose
// text is another's too) get none, broken lines resolve to
// nothing; a step compiles queued methods in order within its budget, at least one each step, and
// counts what did not resolve; a recording keeps what the main thread compiled, once each. Core
// library methods that nothing else in this program runs serve as the never-compiled methods.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Mono/ManagedCompileTimer.h"
#include "Runtime/Mono/ManagedWarmup.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Tests/Runtime/Scripting/ScriptingTestFixture.h"

namespace
{
    MonoMethod* CorlibMethod(const char* nameSpace, const char* className, const char* method, int parameters)
    {
        MonoClass* klass = mono_class_from_name(mono_get_corlib(), nameSpace, className);
        return klass != nullptr ? mono_class_get_method_from_name(klass, method, parameters) : nullptr;
    }

    // A method of a class nested in the given one (not generic), or null.
    MonoMethod* FirstMethodOfANestedClass(const char* nameSpace, const char* className)
    {
        MonoClass* outer = mono_class_from_name(mono_get_corlib(), nameSpace, className);
        void* nestedIterator = nullptr;
        while (MonoClass* nested = outer != nullptr ? mono_class_get_nested_types(outer, &nestedIterator) : nullptr)
        {
            if (std::string(mono_class_get_name(nested)).find('`') != std::string::npos)
                continue;
            void* methodIterator = nullptr;
            if (MonoMethod* method = mono_class_get_methods(nested, &methodIterator))
                return method;
        }
        return nullptr;
    }

    // The instance of a generic method of the class for one type argument, made through reflection
    // (MethodInfo.MakeGenericMethod and its method handle); null when any step fails.
    MonoMethod* GenericMethodInstance(MonoClass* klass, const char* name, const char* typeArgument)
    {
        MonoMethod* definition = klass != nullptr ? mono_class_get_method_from_name(klass, name, 0) : nullptr;
        MonoType* argument = mono_reflection_type_from_name(const_cast<char*>(typeArgument), mono_get_corlib());
        if (definition == nullptr || argument == nullptr)
            return nullptr;
        MonoObject* info =
            reinterpret_cast<MonoObject*>(mono_method_get_object(mono_domain_get(), definition, nullptr));
        MonoArray* types =
            mono_array_new(mono_domain_get(), mono_class_from_name(mono_get_corlib(), "System", "Type"), 1);
        mono_array_setref(types, 0, mono_type_get_object(mono_domain_get(), argument));
        const auto call = [](MonoObject* target, const char* method, void** arguments, int count) -> MonoObject* {
            MonoMethod* found = nullptr;
            for (MonoClass* at = mono_object_get_class(target); at != nullptr && found == nullptr;
                 at = mono_class_get_parent(at))
                found = mono_class_get_method_from_name(at, method, count);
            MonoObject* exception = nullptr;
            MonoObject* result = found != nullptr ? mono_runtime_invoke(found, target, arguments, &exception) : nullptr;
            return exception == nullptr ? result : nullptr;
        };
        void* arguments[] = { types };
        MonoObject* instance = call(info, "MakeGenericMethod", arguments, 1);
        MonoObject* handle = instance != nullptr ? call(instance, "get_MethodHandle", nullptr, 0) : nullptr;
        return handle != nullptr ? *static_cast<MonoMethod**>(mono_object_unbox(handle)) : nullptr;
    }

    TEST(ManagedWarmupLines, LeadBackToTheirMethodAndBrokenLinesToNothing)
    {
        ASSERT_TRUE(ScriptingTest::Startup().started);

        // Overloads of one name, a nested class, a class without a namespace's dots in its name.
        MonoClass* builder = mono_class_from_name(mono_get_corlib(), "System.Text", "StringBuilder");
        ASSERT_NE(builder, nullptr);
        std::vector<MonoMethod*> methods;
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(builder, &iterator))
            if (std::string(mono_method_get_name(method)) == "Append")
                methods.push_back(method);
        ASSERT_GT(methods.size(), 5u);
        MonoMethod* nestedMethod = FirstMethodOfANestedClass("System", "Console");
        ASSERT_NE(nestedMethod, nullptr);
        methods.push_back(nestedMethod);

        int named = 0;
        for (MonoMethod* method : methods)
        {
            const std::string line = ManagedWarmupLine(method);
            if (line.empty())
                continue;   // an overload the text cannot tell apart (none is expected to be many)
            ++named;
            EXPECT_EQ(line.rfind("mscorlib|", 0), 0u) << line;
            EXPECT_EQ(ResolveManagedWarmupLine(line), method) << line;
        }
        EXPECT_GE(named, int(methods.size()) - 1);
        EXPECT_EQ(ManagedWarmupLine(CorlibMethod("System.Text", "StringBuilder", "ToString", 0)),
            "mscorlib|System.Text.StringBuilder:ToString()");
        EXPECT_EQ(ManagedWarmupLine(nestedMethod).rfind("mscorlib|System.Console/", 0), 0u) << ManagedWarmupLine(nestedMethod);

        // Overloads that differ only in their result (Decimal's explicit conversions all take one
        // decimal) share one text, which leads to one of them: only that one gets the line, the
        // others none, so that no line compiles a method other than the one it was written from.
        MonoClass* decimalClass = mono_class_from_name(mono_get_corlib(), "System", "Decimal");
        ASSERT_NE(decimalClass, nullptr);
        int conversions = 0, conversionLines = 0;
        iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(decimalClass, &iterator))
        {
            if (std::string(mono_method_get_name(method)) != "op_Explicit" ||
                mono_signature_get_param_count(mono_method_signature(method)) != 1 ||
                mono_type_get_type(mono_class_get_type(
                    mono_class_from_mono_type(mono_signature_get_return_type(mono_method_signature(method))))) ==
                    MONO_TYPE_VALUETYPE)
                continue;
            void* parameterIterator = nullptr;
            MonoType* parameter = mono_signature_get_params(mono_method_signature(method), &parameterIterator);
            if (parameter == nullptr || mono_class_from_mono_type(parameter) != decimalClass)
                continue;
            ++conversions;
            const std::string line = ManagedWarmupLine(method);
            if (line.empty())
                continue;
            ++conversionLines;
            EXPECT_EQ(ResolveManagedWarmupLine(line), method) << line;
        }
        EXPECT_GT(conversions, 5);
        EXPECT_EQ(conversionLines, 1);

        // A generic class's instance and a generic method's instance: the definition's line and
        // the instantiation, leading back to the very instance (not the definition, not another).
        MonoType* listOfInt = mono_reflection_type_from_name(
            const_cast<char*>("System.Collections.Generic.List`1[System.Int32]"), mono_get_corlib());
        MonoType* listOfString = mono_reflection_type_from_name(
            const_cast<char*>("System.Collections.Generic.List`1[System.String]"), mono_get_corlib());
        ASSERT_NE(listOfInt, nullptr);
        ASSERT_NE(listOfString, nullptr);
        MonoMethod* add = mono_class_get_method_from_name(mono_class_from_mono_type(listOfInt), "Add", 1);
        MonoMethod* addString = mono_class_get_method_from_name(mono_class_from_mono_type(listOfString), "Add", 1);
        MonoMethod* emptyOfInt =
            GenericMethodInstance(mono_class_from_name(mono_get_corlib(), "System", "Array"), "Empty", "System.Int32");
        MonoMethod* emptyOfBuilder = GenericMethodInstance(mono_class_from_name(mono_get_corlib(), "System", "Array"),
            "Empty", "System.Text.StringBuilder");
        for (MonoMethod* instance : { add, addString, emptyOfInt, emptyOfBuilder })
        {
            ASSERT_NE(instance, nullptr);
            const std::string entry = ManagedWarmupLine(instance);
            EXPECT_EQ(entry.rfind("mscorlib|System.", 0), 0u) << entry;
            EXPECT_NE(entry.find(" @"), std::string::npos) << entry;
            EXPECT_EQ(ResolveManagedWarmupLine(entry), instance) << entry;
        }
        EXPECT_EQ(ManagedWarmupLine(add).rfind("mscorlib|System.Collections.Generic.List`1:Add(T)"
                " @type System.Collections.Generic.List`1[[System.Int32, mscorlib]]", 0), 0u)
            << ManagedWarmupLine(add);
        EXPECT_NE(ManagedWarmupLine(emptyOfBuilder).find(" @arg System.Text.StringBuilder, mscorlib"),
            std::string::npos) << ManagedWarmupLine(emptyOfBuilder);
        EXPECT_EQ(ManagedWarmupLine(nullptr), "");

        const char* const broken[] = {
            "",
            "mscorlib",
            "System.Text.StringBuilder:ToString()",
            "|System.Text.StringBuilder:ToString()",
            "NoSuchImage|System.Text.StringBuilder:ToString()",
            "mscorlib|System.Text.NoSuchClass:ToString()",
            "mscorlib|System.Text.StringBuilder:NoSuchMethod()",
            "mscorlib|System.Text.StringBuilder:ToString(int,int,int,int)",
            "mscorlib|System.Text.StringBuilder:ToString(",
            "mscorlib|System.Text.StringBuilder/NoSuchNested:ToString()",
            "mscorlib|:ToString()",
            "mscorlib|System.Text.StringBuilder",
            "mscorlib|System.Collections.Generic.List`1:Add(T) @type NoSuch.List`1[[System.Int32, mscorlib]], mscorlib",
            "mscorlib|System.Collections.Generic.List`1:Add(T) @type System.Int32, mscorlib",
            "mscorlib|System.Collections.Generic.List`1:Add(T)"
                " @kind System.Collections.Generic.List`1[[System.Int32, mscorlib]], mscorlib",
            "mscorlib|System.Collections.Generic.List`1:NoSuchMethod(T)"
                " @type System.Collections.Generic.List`1[[System.Int32, mscorlib]], mscorlib",
            "mscorlib|System.Array:Empty() @arg NoSuch.Type, mscorlib",
            "mscorlib|System.Array:Empty() @arg ",
            "mscorlib|System.Array:Empty() @arg System.Int32, mscorlib"
                " @type System.Collections.Generic.List`1[[System.Int32, mscorlib]], mscorlib",
        };
        for (const char* line : broken)
            EXPECT_EQ(ResolveManagedWarmupLine(line), nullptr) << line;
    }

    TEST(ManagedWarmupSteps, CompileInOrderWithinTheBudgetAndCountWhatDidNotResolve)
    {
        ASSERT_TRUE(ScriptingTest::Startup().started);
        ClearManagedWarmup();
        const std::string lines[] = {
            ManagedWarmupLine(CorlibMethod("System.Globalization", "JapaneseCalendar", "GetEra", 1)),
            "mscorlib|System.Globalization.NoSuchCalendar:GetEra(System.DateTime)",
            ManagedWarmupLine(CorlibMethod("System.Globalization", "ThaiBuddhistCalendar", "GetEra", 1)),
            ManagedWarmupLine(CorlibMethod("System.Globalization", "HebrewCalendar", "GetEra", 1)),
        };
        for (const std::string& line : lines)
            ASSERT_FALSE(line.empty());
        const char* const queued[] = { lines[0].c_str(), lines[1].c_str(), lines[2].c_str(), lines[3].c_str() };

        const ManagedWarmupTotals before = GetManagedWarmupTotals();
        const ManagedCompileTotals compiledBefore = GetManagedCompileTotals();
        QueueManagedWarmup(queued, 4);
        EXPECT_TRUE(HasManagedWarmupWork());

        // No budget: still one line a step, the first one first.
        RunManagedWarmupStep(0.0);
        ManagedWarmupTotals totals = GetManagedWarmupTotals();
        EXPECT_EQ(totals.queued - before.queued, 4);
        EXPECT_EQ(totals.compiled - before.compiled, 1);
        EXPECT_EQ(totals.unresolved - before.unresolved, 0);
        EXPECT_GT(GetManagedCompileTotals().mainThreadMethods, compiledBefore.mainThreadMethods);
        EXPECT_TRUE(HasManagedWarmupWork());

        RunManagedWarmupStep(0.0);
        totals = GetManagedWarmupTotals();
        EXPECT_EQ(totals.compiled - before.compiled, 1);
        EXPECT_EQ(totals.unresolved - before.unresolved, 1);

        // A budget that cannot run out: the rest at once, then nothing is left.
        RunManagedWarmupStep(10.0);
        totals = GetManagedWarmupTotals();
        EXPECT_EQ(totals.compiled - before.compiled, 3);
        EXPECT_EQ(totals.unresolved - before.unresolved, 1);
        EXPECT_FALSE(HasManagedWarmupWork());
        EXPECT_GT(totals.seconds, before.seconds);

        // What the warm-up compiled is compiled: calling for it again compiles nothing.
        const ManagedCompileTotals afterWarmup = GetManagedCompileTotals();
        for (const std::string& line : lines)
        {
            if (MonoMethod* method = ResolveManagedWarmupLine(line))
            {
                EXPECT_NE(mono_compile_method(method), nullptr);
            }
        }
        EXPECT_EQ(GetManagedCompileTotals().mainThreadMethods, afterWarmup.mainThreadMethods);

        RunManagedWarmupStep(10.0);
        EXPECT_EQ(GetManagedWarmupTotals().compiled, totals.compiled);
    }

    TEST(ManagedWarmupRecording, KeepsEachMethodTheMainThreadCompiledOnce)
    {
        ASSERT_TRUE(ScriptingTest::Startup().started);
        MonoMethod* first = CorlibMethod("System.Globalization", "UmAlQuraCalendar", "GetEra", 1);
        MonoMethod* second = CorlibMethod("System.Globalization", "PersianCalendar", "GetEra", 1);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);

        BeginManagedCompileRecording();
        ASSERT_NE(mono_compile_method(first), nullptr);
        ASSERT_NE(mono_compile_method(second), nullptr);
        ASSERT_NE(mono_compile_method(first), nullptr);
        const std::vector<std::string> recorded = EndManagedCompileRecording();
        // Compiling a method may compile others with it (its class's static constructor, which
        // runs then, and what that calls): they are recorded too. Each line once, in order.
        const auto at = [&](const std::string& line) { return std::find(recorded.begin(), recorded.end(), line) - recorded.begin(); };
        const std::ptrdiff_t firstAt = at(ManagedWarmupLine(first)), secondAt = at(ManagedWarmupLine(second));
        EXPECT_LT(firstAt, secondAt);
        EXPECT_LT(secondAt, std::ptrdiff_t(recorded.size()));
        for (const std::string& line : recorded)
        {
            EXPECT_FALSE(line.empty());
            EXPECT_EQ(std::count(recorded.begin(), recorded.end(), line), 1) << line;
        }

        // Ended: nothing more is kept.
        BeginManagedCompileRecording();
        EXPECT_TRUE(EndManagedCompileRecording().empty());
        MonoMethod* third = CorlibMethod("System.Globalization", "TaiwanLunisolarCalendar", "GetEra", 1);
        ASSERT_NE(third, nullptr);
        ASSERT_NE(mono_compile_method(third), nullptr);
        BeginManagedCompileRecording();
        EXPECT_TRUE(EndManagedCompileRecording().empty());
    }
}
