#include "Runtime/Scripting/ScriptingWrappers.h"

#include <cstring>
#include <vector>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    int g_InstanceIDOffset = -1;
    int g_NativePointerOffset = -1;

    template<class T>
    T& FieldAt(MonoObject* wrapper, int offset)
    {
        return *reinterpret_cast<T*>(reinterpret_cast<char*>(wrapper) + offset);
    }

    // Run by the object when it unbinds its wrapper (on release and in its destructor): the
    // object itself holds the pinned handle, so nothing here is keyed by an address that a
    // later object could be given.
    void UnbindWrapper(void* boundWrapper, Object* object, std::uint32_t pinnedHandle)
    {
        MonoObject* wrapper = static_cast<MonoObject*>(boundWrapper);
        if (wrapper != nullptr && g_NativePointerOffset >= 0 && FieldAt<Object*>(wrapper, g_NativePointerOffset) == object)
            FieldAt<Object*>(wrapper, g_NativePointerOffset) = nullptr;
        FreeManagedHandle(pinnedHandle);
    }
}

void SetWrapperFieldLayout(MonoClass* engineObjectClass)
{
    g_InstanceIDOffset = -1;
    g_NativePointerOffset = -1;
    if (engineObjectClass == nullptr)
        return;
    int found = 0;
    int offsets[2] = { -1, -1 };
    int types[2] = { 0, 0 };
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(engineObjectClass, &iterator))
    {
        if (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC)
            continue;
        offsets[found] = (int)mono_field_get_offset(field);
        types[found] = mono_type_get_type(mono_field_get_type(field));
        if (++found == 2)
            break;
    }
    if (found < 2 || types[0] != MONO_TYPE_I4 || (types[1] != MONO_TYPE_I && types[1] != MONO_TYPE_U && types[1] != MONO_TYPE_PTR))
    {
        ErrorString("OrvelEngine.Object must declare the instance ID (int) and the native pointer (IntPtr) as its first two fields");
        return;
    }
    g_InstanceIDOffset = offsets[0];
    g_NativePointerOffset = offsets[1];
}

bool HasWrapperFieldLayout()
{
    return g_InstanceIDOffset >= 0 && g_NativePointerOffset >= 0;
}

int GetWrapperInstanceIDOffset()
{
    return g_InstanceIDOffset;
}

int GetWrapperNativePointerOffset()
{
    return g_NativePointerOffset;
}

SInt32 WrapperInstanceID(MonoObject* wrapper)
{
    if (wrapper == nullptr || g_InstanceIDOffset < 0)
        return 0;
    return FieldAt<SInt32>(wrapper, g_InstanceIDOffset);
}

Object* WrapperNativePointer(MonoObject* wrapper)
{
    if (wrapper == nullptr || g_NativePointerOffset < 0)
        return nullptr;
    return FieldAt<Object*>(wrapper, g_NativePointerOffset);
}

Object* WrapperToObject(MonoObject* wrapper)
{
    if (Object* cached = WrapperNativePointer(wrapper))
        return cached;
    return wrapper ? PPtrDereference(WrapperInstanceID(wrapper)) : nullptr;
}

MonoObject* AttachManagedWrapper(MonoObject* wrapper, Object* object)
{
    if (wrapper == nullptr || object == nullptr)
        return nullptr;
    SetScriptingWrapperUnbind(&UnbindWrapper);
    ObjectRegistryAutoLock lock;
    if (MonoObject* bound = static_cast<MonoObject*>(object->GetCachedScriptingObject()))
        return bound;
    if (HasWrapperFieldLayout())
    {
        FieldAt<SInt32>(wrapper, g_InstanceIDOffset) = object->GetInstanceID();
        FieldAt<Object*>(wrapper, g_NativePointerOffset) = object;
    }
    object->SetCachedScriptingObject(wrapper, NewPinnedHandle(wrapper));
    return wrapper;
}

void ReleaseManagedWrapper(Object* object)
{
    if (object != nullptr)
        object->SetCachedScriptingObject(nullptr);
}

void ReleaseAllManagedWrappers()
{
    std::vector<Object*> objects;
    Object::FindAllDerivedObjectPointers(ClassID(Object), &objects, false);
    for (Object* object : objects)
        if (object->GetCachedScriptingObject() != nullptr)
            ReleaseManagedWrapper(object);
}

MonoObject* GetManagedWrapper(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (MonoObject* bound = static_cast<MonoObject*>(object->GetCachedScriptingObject()))
        return bound;
    const int classID = object->GetCachedClassID();
    if (classID == ClassID(MonoBehaviour))
        return nullptr;
    MonoObject* wrapper = NewWrapperForClassID(classID);
    if (wrapper == nullptr)
        return nullptr;
    return AttachManagedWrapper(wrapper, object);
}

MonoObject* WrapperViaHandle(void* nativeValue, std::uint32_t& handle, MonoClass* klass)
{
    if (nativeValue == nullptr)
        return nullptr;
    if (MonoObject* target = ManagedHandleTarget(handle))
        return target;
    FreeManagedHandle(handle);
    handle = 0;
    MonoObject* wrapper = NewManagedObject(klass);
    if (wrapper == nullptr)
        return nullptr;
    // The native value's address is the first field, right after the object header.
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        if (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC)
            continue;
        FieldAt<void*>(wrapper, (int)mono_field_get_offset(field)) = nativeValue;
        break;
    }
    handle = NewPinnedHandle(wrapper);
    return wrapper;
}

std::string ManagedStringToStdString(MonoString* text)
{
    if (text == nullptr)
        return std::string();
    const int length = mono_string_length(text);
    const mono_unichar2* units = mono_string_chars(text);
    if (length <= 256)
    {
        bool ascii = true;
        for (int i = 0; i < length && ascii; ++i)
            ascii = units[i] < 128;
        if (ascii)
        {
            std::string result((size_t)length, '\0');
            for (int i = 0; i < length; ++i)
                result[i] = (char)units[i];
            return result;
        }
    }
    MonoError error;
    char* utf8 = mono_string_to_utf8_checked(text, &error);
    if (!mono_error_ok(&error))
    {
        mono_error_cleanup(&error);
        return std::string();
    }
    std::string result(utf8 ? utf8 : "");
    mono_free(utf8);
    return result;
}

MonoString* CStringToManagedString(const char* text)
{
    MonoDomain* domain = mono_domain_get();
    if (domain == nullptr)
        return nullptr;
    // The runtime answers null for text that is not valid UTF-8.
    MonoString* result = mono_string_new(domain, text ? text : "");
    return result ? result : mono_string_new(domain, "");
}

MonoString* StdStringToManagedString(const std::string& text)
{
    MonoDomain* domain = mono_domain_get();
    if (domain == nullptr)
        return nullptr;
    MonoString* result = mono_string_new_len(domain, text.data(), (unsigned)text.size());
    return result ? result : mono_string_new(domain, "");
}

int ClassIDForManagedClassHierarchy(MonoClass* klass)
{
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        if (std::strcmp(mono_class_get_namespace(current), "OrvelEngine") != 0)
            continue;
        const char* name = mono_class_get_name(current);
        if (std::strcmp(name, "ScriptableObject") == 0)
            return ClassID(MonoBehaviour);
        const int classID = StringToClassID(name);
        if (classID >= 0)
            return classID;
    }
    return -1;
}

MonoArray* NewManagedArray(MonoClass* elementClass, std::size_t count)
{
    MonoDomain* domain = mono_domain_get();
    if (domain == nullptr || elementClass == nullptr)
        return nullptr;
    return mono_array_new(domain, elementClass, (uintptr_t)count);
}
