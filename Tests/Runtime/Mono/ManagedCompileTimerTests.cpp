// The compile timer's sums: a method compiled for the first time counts once, on the side of the
// thread that compiled it, with the time it took; compiling it again counts nothing. Core-library
// methods that nothing else in this program runs serve as the never-compiled methods.

#include <thread>

#include <gtest/gtest.h>

#include "Runtime/Mono/ManagedCompileTimer.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingThreads.h"
#include "Tests/Runtime/Scripting/ScriptingTestFixture.h"

namespace
{
    MonoMethod* CalendarEraMethod(const char* calendar)
    {
        MonoClass* klass = mono_class_from_name(mono_get_corlib(), "System.Globalization", calendar);
        return klass != nullptr ? mono_class_get_method_from_name(klass, "GetEra", 1) : nullptr;
    }

    TEST(ManagedCompileTimer, CountsEachFirstCompilationOnceOnTheThreadThatCompiledIt)
    {
        ASSERT_TRUE(ScriptingTest::Startup().started);
        MonoMethod* onMain = CalendarEraMethod("TaiwanCalendar");
        MonoMethod* onOther = CalendarEraMethod("KoreanCalendar");
        ASSERT_NE(onMain, nullptr);
        ASSERT_NE(onOther, nullptr);

        const ManagedCompileTotals before = GetManagedCompileTotals();
        ASSERT_NE(mono_compile_method(onMain), nullptr);
        const ManagedCompileTotals afterMain = GetManagedCompileTotals();
        EXPECT_GE(afterMain.mainThreadMethods, before.mainThreadMethods + 1);
        EXPECT_GT(afterMain.mainThreadSeconds, before.mainThreadSeconds);
        EXPECT_EQ(afterMain.otherThreadMethods, before.otherThreadMethods);

        // Already compiled: nothing more is counted.
        ASSERT_NE(mono_compile_method(onMain), nullptr);
        const ManagedCompileTotals again = GetManagedCompileTotals();
        EXPECT_EQ(again.mainThreadMethods, afterMain.mainThreadMethods);
        EXPECT_EQ(again.mainThreadSeconds, afterMain.mainThreadSeconds);

        bool compiled = false;
        std::thread other([&] {
            ScriptingThreadAttachScope attach;
            compiled = attach.IsAttached() && mono_compile_method(onOther) != nullptr;
        });
        other.join();
        ASSERT_TRUE(compiled);
        const ManagedCompileTotals afterOther = GetManagedCompileTotals();
        EXPECT_GE(afterOther.otherThreadMethods, again.otherThreadMethods + 1);
        EXPECT_GT(afterOther.otherThreadSeconds, again.otherThreadSeconds);
        EXPECT_EQ(afterOther.mainThreadMethods, again.mainThreadMethods);
    }
}
