#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Tests/Runtime/Scripting/ScriptingTestFixture.h"

using namespace ScriptingTest;

namespace
{
    template<class T>
    T FieldOf(MonoObject* object, const char* name)
    {
        T value{};
        MonoClass* objectClass = mono_class_from_name(Manager().GetEngineImage(), "OrvelEngine", "Object");
        mono_field_get_value(object, mono_class_get_field_from_name(objectClass, name), &value);
        return value;
    }
}

TEST(ScriptingWrappers, OneWrapperPerObjectBoundToItsIDAndAddress)
{
    ASSERT_TRUE(HasWrapperFieldLayout());
    GameObject* object = ProduceObject<GameObject>();
    ASSERT_NE(nullptr, object);
    MonoObject* wrapper = GetManagedWrapper(object);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_STREQ("GameObject", mono_class_get_name(mono_object_get_class(wrapper)));
    EXPECT_EQ(object->GetInstanceID(), FieldOf<int>(wrapper, "m_InstanceID"));
    EXPECT_EQ((void*)object, FieldOf<void*>(wrapper, "m_CachedPtr"));
    EXPECT_EQ(object->GetInstanceID(), WrapperInstanceID(wrapper));
    EXPECT_EQ(wrapper, GetManagedWrapper(object));
    EXPECT_EQ(object, WrapperToNative<GameObject>(wrapper));

    // Destroying the object empties the address; the ID stays, and the wrapper converts to null.
    const int id = object->GetInstanceID();
    DestroySingleObject(object);
    EXPECT_EQ(nullptr, FieldOf<void*>(wrapper, "m_CachedPtr"));
    EXPECT_EQ(id, FieldOf<int>(wrapper, "m_InstanceID"));
    EXPECT_EQ(nullptr, WrapperToNative<GameObject>(wrapper));
    EXPECT_EQ(nullptr, WrapperToNative<GameObject>(nullptr));
    EXPECT_EQ(0, WrapperInstanceID(nullptr));
}

TEST(ScriptingWrappers, UnboundWrapperFindsItsObjectByIDWithAClassTest)
{
    GameObject* object = ProduceObject<GameObject>();
    MonoObject* unbound = NewWrapperForClassID(ClassID(GameObject));
    ASSERT_NE(nullptr, unbound);
    EXPECT_EQ(nullptr, WrapperToNative<GameObject>(unbound)); // ID 0, no address
    int id = object->GetInstanceID();
    mono_field_set_value(unbound, mono_class_get_field_from_name(
        mono_class_from_name(Manager().GetEngineImage(), "OrvelEngine", "Object"), "m_InstanceID"), &id);
    EXPECT_EQ(object, WrapperToNative<GameObject>(unbound));
    EXPECT_EQ(nullptr, WrapperToNative<Component>(unbound)); // not a component

    // A second wrapper offered for a bound object gives back the first.
    MonoObject* first = GetManagedWrapper(object);
    EXPECT_EQ(first, AttachManagedWrapper(NewWrapperForClassID(ClassID(GameObject)), object));
    DestroySingleObject(object);
}

// The object holds its wrapper's pinned handle and frees it when it goes, also when it dies
// without ever being registered; a later object given the same memory starts unbound.
TEST(ScriptingWrappers, ObjectOwnsThePinnedHandleOfItsWrapper)
{
    GameObject* object = ProduceObject<GameObject>();
    MonoObject* wrapper = GetManagedWrapper(object);
    const std::uint32_t handle = object->GetScriptingObjectHandle();
    ASSERT_NE(0u, handle);
    EXPECT_EQ(wrapper, mono_gchandle_get_target(handle));
    DestroySingleObject(object);
    EXPECT_EQ(nullptr, mono_gchandle_get_target(handle));

    // Made for the loading thread and freed without registration: no destroy event reaches it.
    Object* loose = Object::Produce(ClassID(GameObject), 2000000000, kMemBaseObject, kCreateObjectFromNonMainThread);
    ASSERT_NE(nullptr, loose);
    MonoObject* looseWrapper = AttachManagedWrapper(NewWrapperForClassID(ClassID(GameObject)), loose);
    const std::uint32_t looseHandle = loose->GetScriptingObjectHandle();
    ASSERT_NE(0u, looseHandle);
    void* const looseAddress = loose;
    DeleteObjectMemory(loose);
    EXPECT_EQ(nullptr, mono_gchandle_get_target(looseHandle));
    EXPECT_EQ(nullptr, FieldOf<void*>(looseWrapper, "m_CachedPtr"));

    // The allocator hands the freed block out again; its new object has no wrapper or handle.
    std::vector<GameObject*> made;
    GameObject* reused = nullptr;
    for (int i = 0; i < 64 && reused == nullptr; ++i)
    {
        made.push_back(ProduceObject<GameObject>());
        if (static_cast<void*>(made.back()) == looseAddress)
            reused = made.back();
    }
    ASSERT_NE(nullptr, reused) << "the freed block was not handed out again";
    EXPECT_EQ(nullptr, reused->GetCachedScriptingObject());
    EXPECT_EQ(0u, reused->GetScriptingObjectHandle());
    ReleaseAllManagedWrappers();
    MonoObject* fresh = GetManagedWrapper(reused);
    ASSERT_NE(nullptr, fresh);
    EXPECT_NE(looseWrapper, fresh);
    EXPECT_EQ(fresh, mono_gchandle_get_target(reused->GetScriptingObjectHandle()));
    for (GameObject* gameObject : made)
        DestroySingleObject(gameObject);
}

TEST(ScriptingWrappers, StringConversions)
{
    EXPECT_EQ("", ManagedStringToStdString(nullptr));
    const std::string ascii300(300, 'a');
    const std::string mixed = "gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC";
    for (const std::string& text : { std::string("short"), ascii300, mixed, std::string() })
    {
        MonoString* managed = StdStringToManagedString(text);
        ASSERT_NE(nullptr, managed);
        EXPECT_EQ(text, ManagedStringToStdString(managed));
        EXPECT_EQ(ManagedStringToUTF8(managed), ManagedStringToStdString(managed));
    }
    EXPECT_EQ(3, mono_string_length(CStringToManagedString("abc")));
    EXPECT_EQ(0, mono_string_length(CStringToManagedString("\xC3"))); // not UTF-8

    // Text that is not UTF-8 is the empty string in every form; what the engine's conversion
    // reads as one character (a surrogate or a code point past U+10FFFF) is that character.
    const struct
    {
        std::string bytes;
        std::u16string managed;
    } texts[] = {
        { "a\xC3(", u"" },                       // a bad continuation byte
        { "caf\xE9 ok", u"" },                   // Latin-1
        { "ok \xE2\x82", u"" },                  // cut off by the end
        { "\xC0\xAF", u"" },                     // overlong
        { "\xF8\x88\x80\x80\x80", u"" },          // five bytes
        { "\xED\xA0\x80z", u"\uFFFDz" },          // a surrogate written in UTF-8
        { "\xF4\x90\x80\x80", u"\uFFFD" },         // past U+10FFFF
        { "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80", u"\u00E9t\u00E9 \U0001F600" },
        { std::string("a\0b", 3), std::u16string(u"a\0b", 3) }, // a counted text keeps its zero byte
    };
    for (const auto& text : texts)
    {
        MonoString* counted = StdStringToManagedString(text.bytes);
        ASSERT_NE(nullptr, counted) << text.bytes;
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(mono_string_chars(counted)),
                mono_string_length(counted)),
            text.managed)
            << text.bytes;
        if (text.bytes.find('\0') != std::string::npos)
            continue;
        MonoString* terminated = CStringToManagedString(text.bytes.c_str());
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(mono_string_chars(terminated)),
                mono_string_length(terminated)),
            text.managed)
            << text.bytes;
    }
}

TEST(ScriptingWrappers, ClassIDOfAManagedClassHierarchy)
{
    EXPECT_EQ(ClassID(MonoBehaviour), ClassIDForManagedClassHierarchy(FixtureClass("MyBehaviour")));
    MonoImage* engine = Manager().GetEngineImage();
    EXPECT_EQ(ClassID(MonoBehaviour), ClassIDForManagedClassHierarchy(mono_class_from_name(engine, "OrvelEngine", "ScriptableObject")));
    EXPECT_EQ(ClassID(Transform), ClassIDForManagedClassHierarchy(mono_class_from_name(engine, "OrvelEngine", "Transform")));
    EXPECT_EQ(-1, ClassIDForManagedClassHierarchy(FixtureClass("Calls")));
}

TEST(ScriptingWrappers, NativeValueKeepsOneWrapperThroughItsHandle)
{
    int value = 0;
    std::uint32_t handle = 0;
    MonoClass* holder = FixtureClass("ValueHolder");
    MonoObject* wrapper = WrapperViaHandle(&value, handle, holder);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_NE(0u, handle);
    void* stored = nullptr;
    mono_field_get_value(wrapper, mono_class_get_field_from_name(holder, "m_Ptr"), &stored);
    EXPECT_EQ(&value, stored);
    EXPECT_EQ(wrapper, WrapperViaHandle(&value, handle, holder));
    EXPECT_EQ(nullptr, WrapperViaHandle(nullptr, handle, holder));

    mono_gchandle_free(handle);
}
