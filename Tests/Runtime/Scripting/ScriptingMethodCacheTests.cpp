#include <gtest/gtest.h>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingClassCache.h"
#include "Runtime/Scripting/ScriptingMethodCache.h"
#include "Runtime/Scripting/ScriptingMethodFactory.h"
#include "Tests/Runtime/Scripting/ScriptingTestFixture.h"

using namespace ScriptingTest;

namespace
{
    // Counts the factory's lookups, to tell cache answers from runtime searches.
    class CountingFactory : public ScriptingMethodFactory_Mono
    {
    public:
        ScriptingMethod* GetMethod(MonoClass* klass, const char* name, int flags) override
        {
            ++lookups;
            return ScriptingMethodFactory_Mono::GetMethod(klass, name, flags);
        }
        int lookups = 0;
    };

    struct CacheFixture
    {
        CountingFactory factory;
        ScriptingClassCache classes{ &Manager() };
        ScriptingMethodCache methods{ &factory, &classes };
    };
}

TEST(ScriptingMethodCache, BaseClassMethodIsFoundAndCachedUnderTheDerivedClass)
{
    CacheFixture f;
    MonoClass* derived = FixtureClass("DerivedScript");
    ScriptingMethod* first = f.methods.GetMethodOfClass(derived, "OnlyInBase");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(FixtureClass("BaseScript"), mono_method_get_class(first->monoMethod));
    EXPECT_TRUE(first->isInstance);
    const int lookups = f.factory.lookups;
    EXPECT_EQ(first, f.methods.GetMethodOfClass(derived, "OnlyInBase"));
    EXPECT_EQ(lookups, f.factory.lookups);
    // The base class got its own entry on the way.
    EXPECT_EQ(first, f.methods.GetMethodOfClass(FixtureClass("BaseScript"), "OnlyInBase"));
    EXPECT_EQ(lookups, f.factory.lookups);
    // Flag 8 keeps the search in the class itself.
    EXPECT_EQ(nullptr, f.methods.GetMethodOfClass(derived, "OnlyInBase", kScriptingMethodDontSearchBaseClasses));
    // An override is found in the derived class.
    ScriptingMethod* overridden = f.methods.GetMethodOfClass(derived, "Overridden");
    ASSERT_NE(nullptr, overridden);
    EXPECT_EQ(derived, mono_method_get_class(overridden->monoMethod));
}

TEST(ScriptingMethodCache, SearchFlags)
{
    CacheFixture f;
    MonoClass* derived = FixtureClass("DerivedScript");
    ScriptingMethod* staticBoth = f.methods.GetMethodOfClass(derived, "Both", kScriptingMethodStaticOnly);
    ASSERT_NE(nullptr, staticBoth);
    EXPECT_FALSE(staticBoth->isInstance);
    ScriptingMethod* instanceBoth = f.methods.GetMethodOfClass(derived, "Both", kScriptingMethodInstanceOnly);
    ASSERT_NE(nullptr, instanceBoth);
    EXPECT_TRUE(instanceBoth->isInstance);
    EXPECT_EQ(staticBoth, f.methods.GetMethodOfClass(derived, "Both", kScriptingMethodNoParameters));
    EXPECT_EQ(nullptr, f.methods.GetMethodOfClass(derived, "Own", kScriptingMethodStaticOnly));
}

TEST(ScriptingMethodCache, AMissAnswersOnlyLookupsWithTheSameFlags)
{
    CacheFixture f;
    MonoClass* derived = FixtureClass("DerivedScript");
    // No static "Own": the miss is cached...
    EXPECT_EQ(nullptr, f.methods.GetMethodOfClass(derived, "Own", kScriptingMethodStaticOnly));
    const int lookups = f.factory.lookups;
    EXPECT_EQ(nullptr, f.methods.GetMethodOfClass(derived, "Own", kScriptingMethodStaticOnly));
    EXPECT_EQ(lookups, f.factory.lookups);
    // ...but does not hide the instance method from a lookup with other flags.
    ScriptingMethod* own = f.methods.GetMethodOfClass(derived, "Own", kScriptingMethodInstanceOnly);
    ASSERT_NE(nullptr, own);
    EXPECT_STREQ("Own", mono_method_get_name(own->monoMethod));
    EXPECT_EQ(own, f.methods.GetMethodOfClass(derived, "Own"));
}

TEST(ScriptingMethodCache, NamesAndNativeRecordsAndInvalidation)
{
    CacheFixture f;
    ScriptingMethod* byName = f.methods.GetMethod("Fixtures", "DerivedScript", "Own");
    ASSERT_NE(nullptr, byName);
    EXPECT_EQ(byName, f.methods.GetMethodFromNative(byName->monoMethod));
    EXPECT_EQ(nullptr, f.methods.GetMethod("Fixtures", "NoSuchClass", "Own"));
    EXPECT_EQ(nullptr, f.methods.GetMethod("Fixtures", "DerivedScript", "NoSuchMethod"));

    std::vector<ScriptingMethod*> own;
    f.methods.AllMethodsIn(FixtureClass("DerivedScript"), own, kScriptingMethodDontSearchBaseClasses | kScriptingMethodInstanceOnly);
    std::vector<ScriptingMethod*> all;
    f.methods.AllMethodsIn(FixtureClass("DerivedScript"), all, kScriptingMethodInstanceOnly);
    EXPECT_GT(all.size(), own.size()); // the base classes' methods follow
    for (ScriptingMethod* method : own)
        EXPECT_TRUE(method->isInstance);

    f.methods.InvalidateCache();
    const int lookups = f.factory.lookups;
    EXPECT_NE(nullptr, f.methods.GetMethod("Fixtures", "DerivedScript", "Own"));
    EXPECT_EQ(lookups + 1, f.factory.lookups);
}

TEST(ScriptingClassCache, MissesAreCachedUntilInvalidated)
{
    ScriptingClassCache classes(&Manager());
    EXPECT_EQ(FixtureClass("Calls"), classes.GetClass("Fixtures", "Calls"));
    EXPECT_EQ(nullptr, classes.GetClass("Fixtures", "Missing"));
    EXPECT_EQ(2u, classes.GetCachedNameCount());
    EXPECT_EQ(nullptr, classes.GetClass("Fixtures", "Missing"));
    EXPECT_EQ(2u, classes.GetCachedNameCount());
    classes.InvalidateCache();
    EXPECT_EQ(0u, classes.GetCachedNameCount());

    MonoReflectionType* type = mono_type_get_object(mono_domain_get(), mono_class_get_type(FixtureClass("Calls")));
    EXPECT_EQ(FixtureClass("Calls"), classes.GetClassOfSystemType(type));
    EXPECT_EQ(nullptr, classes.GetClassOfSystemType(nullptr));
}
