// The engine's additions to the managed runtime: the class queries over fixture classes
// (Tests/Runtime/Scripting/Managed/LivenessFixtures), and the core library's calls. The installed
// core library declares none of those calls, so their natives are called directly.

#include <string>

#include <gtest/gtest.h>

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/OrvelEngineOrvelLogWriter.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntimeAdditions.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Tests/Runtime/Mono/LivenessFixtureImage.h"
#include "Tests/Runtime/Scripting/ScriptingTestFixture.h"

namespace
{
    // Gives null when the image has no such class; the tests check the image and each queried
    // class before relying on them.
    MonoClass* Fixture(const char* name) { return mono_class_from_name(LivenessFixtureImage(), "LivenessFixtures", name); }

    // The class of a field's declared type.
    MonoClass* FieldClass(MonoClass* owner, const char* field)
    {
        // Accepts a null owner, so a missing fixture class ends in one null that the caller
        // checks. Going through a field is how the test gets a closed generic instance or a type
        // parameter, neither of which can be looked up by name.
        MonoClassField* found = owner ? mono_class_get_field_from_name(owner, field) : nullptr;
        return found ? mono_class_from_mono_type(mono_field_get_type(found)) : nullptr;
    }

    TEST(RuntimeAdditions, ClassQueriesTellGenericsAndAbstractClasses)
    {
        ASSERT_NE(LivenessFixtureImage(), nullptr);
        // In metadata a generic type's name ends in a backtick and its number of type parameters,
        // here one.
        MonoClass* definition = Fixture("Holder`1");
        // Remains null if the outer class is missing or has no nested type, and the fatal check in
        // the loop below then catches it.
        MonoClass* nested = nullptr;
        void* iterator = nullptr;
        MonoClass* outer = Fixture("Outer`1");
        // Mono keeps its place in the iterator, which must start as null and be passed again on
        // each call until null is returned. The last nested type found is the one used.
        for (MonoClass* inner = outer ? mono_class_get_nested_types(outer, &iterator) : nullptr; inner != nullptr;
             inner = mono_class_get_nested_types(outer, &iterator))
            nested = inner;
        const struct
        {
            const char* name;
            MonoClass* klass;
            bool generic;
            bool abstract;
        } cases[] = {
            { "a plain class", Fixture("Wrapper"), false, false },
            { "an abstract class", Fixture("AbstractBase"), false, true },
            { "a static class (abstract and sealed)", Fixture("Statics"), false, true },
            { "a generic definition", definition, true, false },
            { "a class nested in a generic one", nested, true, false },
            { "a closed generic instance", FieldClass(Fixture("Statics"), "GenericField"), false, false },
            { "a generic parameter of a type", FieldClass(definition, "Shared"), true, false },
            { "an array class", mono_array_class_get(Fixture("Wrapper"), 1), false, false },
            { "a value type", Fixture("Pair"), false, false },
        };
        for (const auto& query : cases)
        {
            // Adds the case name to any failure below, since all cases share the same check lines.
            SCOPED_TRACE(query.name);
            ASSERT_NE(query.klass, nullptr);
            EXPECT_EQ(class_is_generic_or_parameter(query.klass), query.generic);
            EXPECT_EQ(class_is_abstract(query.klass), query.abstract);
        }
        // Null is a valid question for both queries and is answered with false.
        EXPECT_FALSE(class_is_generic_or_parameter(nullptr));
        EXPECT_FALSE(class_is_abstract(nullptr));
        // Script classes share the queries: a generic instance is refused as a script too.
        EXPECT_TRUE(IsManagedGenericClass(FieldClass(Fixture("Statics"), "GenericField")));
        // The script query is wider than the one in the table: a closed instance is not generic
        // there, yet IsManagedGenericClass says true for it. A plain class is still accepted.
        EXPECT_FALSE(IsManagedGenericClass(Fixture("Wrapper")));
    }

    TEST(RuntimeAdditions, TheEmbeddingHostIsMonoAndSocketSecurityStartsOff)
    {
        // The return value is not needed; the call makes sure the shared manager is up before
        // managed strings are made.
        ScriptingTest::Manager();
        EXPECT_EQ(ManagedStringToStdString(Environment_get_EmbeddingHostName()), "mono");
        // Compares object pointers, not text: equal contents in two separate strings.
        EXPECT_NE(Environment_get_EmbeddingHostName(), Environment_get_EmbeddingHostName()) << "a new string each call";
        EXPECT_FALSE(Environment_get_SocketSecurityEnabled()) << "the start-up sets the switch to 0";
        set_socket_security_enabled(true);
        EXPECT_TRUE(Environment_get_SocketSecurityEnabled());
        // Switched off again because the setting outlives this test and the first check expects it
        // off.
        set_socket_security_enabled(false);
        EXPECT_FALSE(Environment_get_SocketSecurityEnabled());
    }

    TEST(RuntimeAdditions, TheLogWriterPrintsTextVerbatim)
    {
        ScriptingTest::Manager();
        ScriptingTest::Capture capture;
        // The percent signs matter: used as a format string, this text would make %s and %d read
        // arguments that were never passed.
        OrvelLogWriter_CUSTOM_WriteStringToOrvelLog(mono_string_new(mono_domain_get(), "100% of %s and %d\n"));
        OrvelLogWriter_CUSTOM_WriteStringToOrvelLog(nullptr);
        // An exact comparison, so it also shows that the null string before it printed nothing and
        // that no line break was added.
        EXPECT_EQ(capture.Console(), "100% of %s and %d\n");
    }
}
