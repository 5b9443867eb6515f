// The scripting host's wrapper and string services and the value-type layout check.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingValueTypeLayouts.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Tests/Runtime/Scripting/ScriptingTestFixture.h"

using namespace ScriptingTest;

namespace
{
    class ScriptingServicesTest : public ::testing::Test
    {
    protected:
        void SetUp() override { ASSERT_TRUE(Startup().started); }
    };

    MonoString* Managed(const std::u16string& text)
    {
        return mono_string_new_utf16(mono_domain_get(), reinterpret_cast<const mono_unichar2*>(text.data()), (int)text.size());
    }
}

TEST_F(ScriptingServicesTest, StringsTakeTheShortASCIIPathOrTheRuntimesConversionWithTheSameBytes)
{
    struct Case
    {
        std::u16string text;
        std::string utf8;
    };
    const std::u16string ascii257(257, u'a');
    const std::u16string ascii300(300, u'z');
    const Case cases[] = {
        { u"", "" },
        { u"Crate", "Crate" },
        { std::u16string(256, u'q'), std::string(256, 'q') },
        { ascii257, std::string(257, 'a') },
        { ascii300, std::string(300, 'z') },
        { u"Gr\u00fc\u00dfe", "Gr\xc3\xbc\xc3\x9f" "e" },
        { u"\u20ac" + std::u16string(299, u'x'), "\xe2\x82\xac" + std::string(299, 'x') },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.utf8.size());
        MonoString* managed = Managed(c.text);
        EXPECT_EQ(c.utf8, ManagedStringToStdString(managed));
        EXPECT_EQ(c.utf8, std::string(ManagedStringToEngineString(managed).c_str()));
        EXPECT_EQ((int)c.text.size(), ManagedStringLength(managed));
        EXPECT_EQ(c.utf8, ManagedStringToStdString(StdStringToManagedString(c.utf8))) << "round trip";
        EXPECT_EQ(c.utf8, ManagedStringToStdString(UTF16ToManagedString(reinterpret_cast<const std::uint16_t*>(c.text.data()),
            (int)c.text.size())));
    }
    EXPECT_EQ("", ManagedStringToStdString(nullptr));
    EXPECT_EQ(0, ManagedStringLength(nullptr));
}

TEST_F(ScriptingServicesTest, TextTheRuntimeRefusesBecomesTheEmptyString)
{
    const char invalid[] = "a\xff\xfe" "b";
    MonoString* fromInvalid = CStringToManagedString(invalid);
    ASSERT_NE(nullptr, fromInvalid);
    EXPECT_EQ(0, mono_string_length(fromInvalid));
    MonoString* withLength = CStringToManagedStringWithLength("abcdef", 3);
    EXPECT_EQ("abc", ManagedStringToStdString(withLength));
    MonoString* nullText = CStringToManagedStringWithLength(nullptr, 4);
    ASSERT_NE(nullptr, nullText);
    EXPECT_EQ(0, mono_string_length(nullText));
    const std::uint16_t lone[] = { 0xD800, 'x' };
    EXPECT_NE(nullptr, UTF16ToManagedString(lone, 2));
}

TEST_F(ScriptingServicesTest, AsciiTestsStopAtTheFirstWideUnit)
{
    const std::uint16_t units[] = { 'a', 'b', 0x80, 'c' };
    EXPECT_TRUE(IsUTF16Ascii(units, 2));
    EXPECT_FALSE(IsUTF16Ascii(units, 4));
    char out[4] = { 0, 0, 0, 0 };
    EXPECT_FALSE(CopyUTF16Ascii(out, units, 4));
    EXPECT_EQ('a', out[0]);
    EXPECT_EQ('b', out[1]);
    EXPECT_EQ(0, out[2]) << "nothing past the refusal";
    EXPECT_TRUE(CopyUTF16Ascii(out, units, 2));
}

TEST_F(ScriptingServicesTest, BoxedTrueIsABooleanHoldingNonZero)
{
    MonoDomain* domain = mono_domain_get();
    MonoBoolean yes = 1, no = 0;
    std::int32_t one = 1;
    EXPECT_TRUE(IsBoxedTrue(mono_value_box(domain, mono_get_boolean_class(), &yes)));
    EXPECT_FALSE(IsBoxedTrue(mono_value_box(domain, mono_get_boolean_class(), &no)));
    EXPECT_FALSE(IsBoxedTrue(mono_value_box(domain, mono_get_int32_class(), &one)));
    EXPECT_FALSE(IsBoxedTrue(nullptr));
}

TEST_F(ScriptingServicesTest, ListElementTypeIsTheItemArrayOfTheCoreLibrarysList)
{
    MonoClass* generic = mono_class_from_name(mono_get_corlib(), "System.Collections.Generic", "List`1");
    ASSERT_NE(nullptr, generic);
    MonoType* listOfInt = mono_reflection_type_from_name(const_cast<char*>("System.Collections.Generic.List`1[System.Int32]"),
        mono_get_corlib());
    ASSERT_NE(nullptr, listOfInt);
    MonoClassField* items = GetListElementType(mono_type_get_type(listOfInt), listOfInt);
    ASSERT_NE(nullptr, items);
    EXPECT_EQ(MONO_TYPE_SZARRAY, mono_type_get_type(mono_field_get_type(items)));
    EXPECT_EQ(nullptr, GetListElementType(MONO_TYPE_CLASS, mono_class_get_type(mono_get_string_class())));
    MonoType* dictionary = mono_reflection_type_from_name(
        const_cast<char*>("System.Collections.Generic.Dictionary`2[System.Int32,System.Int32]"), mono_get_corlib());
    ASSERT_NE(nullptr, dictionary);
    EXPECT_EQ(nullptr, GetListElementType(mono_type_get_type(dictionary), dictionary));
}

TEST_F(ScriptingServicesTest, EngineClassesThatAreNotBehaviours)
{
    EXPECT_TRUE(IsEngineAssemblyNonBehaviourClass(Manager().GetEngineClass("Transform")));
    EXPECT_FALSE(IsEngineAssemblyNonBehaviourClass(Manager().GetEngineClass("MonoBehaviour")));
    EXPECT_FALSE(IsEngineAssemblyNonBehaviourClass(FixtureClass("MyBehaviour")));
    EXPECT_FALSE(IsEngineAssemblyNonBehaviourClass(FixtureClass("Calls"))) << "another assembly";
    EXPECT_FALSE(IsEngineAssemblyNonBehaviourClass(nullptr));
}

TEST_F(ScriptingServicesTest, WrappersByInstanceIDFromAnyThreadAndTheComparison)
{
    GameObject* first = ProduceObject<GameObject>();
    GameObject* second = ProduceObject<GameObject>();
    MonoObject* wrapper = ManagedWrapperForInstanceID(first->GetInstanceID());
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(wrapper, GetManagedWrapper(first));
    EXPECT_EQ(wrapper, ManagedWrapperForInstanceIDThreadSafe(first->GetInstanceID(), true));
    EXPECT_EQ(wrapper, ManagedWrapperForInstanceIDThreadSafe(first->GetInstanceID(), false));
    EXPECT_EQ(nullptr, ManagedWrapperForInstanceID(0));
    EXPECT_EQ(nullptr, ManagedWrapperForInstanceIDThreadSafe(0, true));
    EXPECT_EQ(nullptr, ManagedWrapperForInstanceIDThreadSafe(-123456788, true));

    MonoObject* other = GetManagedWrapper(second);
    EXPECT_FALSE(CompareWrappedObjects(wrapper, other));
    EXPECT_TRUE(CompareWrappedObjects(wrapper, wrapper));
    EXPECT_FALSE(CompareWrappedObjects(wrapper, nullptr));
    DestroySingleObject(first);
    EXPECT_TRUE(CompareWrappedObjects(wrapper, nullptr)) << "a destroyed object's wrapper equals null";
    DestroySingleObject(second);
    EXPECT_TRUE(CompareWrappedObjects(wrapper, other)) << "two dead wrappers are equal";
    EXPECT_EQ(nullptr, WrapperNativePointerUnchecked(wrapper));
}

TEST_F(ScriptingServicesTest, ValueTypeLayoutsAreHeldAgainstTheEngineRecords)
{
    // The fixture engine API has none of the value types: nothing to hold, nothing refused.
    EXPECT_TRUE(CheckManagedValueTypeLayouts(Manager().GetCommonClasses()));

    static const std::size_t kTwoFloats[] = { 0, 4 };
    static const std::size_t kThreeFloats[] = { 0, 4, 8 };
    const ValueTypeRecordLayout twoFloats = { "Vector2", 8, kTwoFloats, 2 };
    const ValueTypeRecordLayout threeFloats = { "Vector3", 12, kThreeFloats, 3 };
    std::string error;
    // Same size, other fields: a 64-bit integer is one field where the record has two.
    EXPECT_FALSE(ManagedValueTypeMatchesRecord(mono_get_int64_class(), twoFloats, &error));
    EXPECT_NE(std::string::npos, error.find("1 fields instead of 2")) << error;
    EXPECT_FALSE(ManagedValueTypeMatchesRecord(mono_get_double_class(), threeFloats, &error));
    EXPECT_NE(std::string::npos, error.find("8 bytes instead of 12")) << error;
    EXPECT_FALSE(ManagedValueTypeMatchesRecord(mono_get_string_class(), threeFloats, &error));

    static const std::size_t kOneInt[] = { 0 };
    const ValueTypeRecordLayout oneInt = { "LayerMask", 4, kOneInt, 1 };
    EXPECT_TRUE(ManagedValueTypeMatchesRecord(mono_get_int32_class(), oneInt, &error)) << error;
    static const std::size_t kShifted[] = { 4 };
    const ValueTypeRecordLayout shifted = { "LayerMask", 4, kShifted, 1 };
    EXPECT_FALSE(ManagedValueTypeMatchesRecord(mono_get_int32_class(), shifted, &error));
    EXPECT_NE(std::string::npos, error.find("at 0 instead of 4")) << error;
}

TEST_F(ScriptingServicesTest, RecordsHoldingReferencesAreReadByFieldName)
{
    // The fixture engine API declares none of them: nothing is looked up, nothing refused.
    EXPECT_EQ(EngineValueTypeClass("RenderBuffer"), nullptr);
    EXPECT_TRUE(CheckManagedRecordFields());

    // Offsets count from the unboxed value; statics, reference types and unknown names give -1.
    EXPECT_EQ(ManagedRecordFieldOffset(mono_get_int32_class(), "m_value"), 0);
    EXPECT_EQ(ManagedRecordFieldOffset(mono_get_int32_class(), "MaxValue"), -1);
    EXPECT_EQ(ManagedRecordFieldOffset(mono_get_int32_class(), "no_such_field"), -1);
    EXPECT_EQ(ManagedRecordFieldOffset(mono_get_string_class(), "m_stringLength"), -1);
    EXPECT_EQ(ManagedRecordFieldOffset(nullptr, "m_value"), -1);
}
