/*
 * Ties engine objects to the managed objects that stand for them, and converts strings, class
 * identities and arrays between the two sides. SetWrapperFieldLayout has to succeed first: it
 * finds the offsets of the instance ID and native pointer, and until then reads of them give 0 or
 * null and writes do nothing. A bound pair refers both ways: the wrapper holds the ID and pointer,
 * the object holds the wrapper and its pinned handle, and unbinding goes through UnbindWrapper.
 * Plain holders of a native value work differently: the value sits in their first instance field
 * and the caller keeps the handle.
 */
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UTF8.h"

namespace
{
    // Byte offsets from the start of the managed object, header included, so FieldAt adds them to
    // the object's address directly. -1 means that the layout is not known.
    int gInstanceIDOffset = -1;
    int gNativePointerOffset = -1;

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
        // The pointer is cleared only if it still names this object; a wrapper that has since been
        // given another native pointer keeps it. The handle is freed in either case.
        if (wrapper != nullptr && gNativePointerOffset >= 0 && FieldAt<Object*>(wrapper, gNativePointerOffset) == object)
            FieldAt<Object*>(wrapper, gNativePointerOffset) = nullptr;
        FreeManagedHandle(pinnedHandle);
    }
}

void SetWrapperFieldLayout(MonoClass* engineObjectClass)
{
    // Reset first, so that a failed call leaves no offsets from an earlier class in use.
    gInstanceIDOffset = -1;
    gNativePointerOffset = -1;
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
        // Stopping at two keeps found inside the two-element arrays; later fields of the class do
        // not matter.
        if (++found == 2)
            break;
    }
    // Order and type both count: a class that declares the pointer before the int gives the types
    // in the wrong order and is refused. Accepting it would make each access read the wrong bytes.
    if (found < 2 || types[0] != MONO_TYPE_I4 || (types[1] != MONO_TYPE_I && types[1] != MONO_TYPE_U && types[1] != MONO_TYPE_PTR))
    {
        ErrorString("OrvelEngine.Object must declare the instance ID (int) and the native pointer (IntPtr) as its first two fields");
        return;
    }
    gInstanceIDOffset = offsets[0];
    gNativePointerOffset = offsets[1];
}

bool HasWrapperFieldLayout()
{
    return gInstanceIDOffset >= 0 && gNativePointerOffset >= 0;
}

int GetWrapperInstanceIDOffset()
{
    return gInstanceIDOffset;
}

int GetWrapperNativePointerOffset()
{
    return gNativePointerOffset;
}

SInt32 WrapperInstanceID(MonoObject* wrapper)
{
    if (wrapper == nullptr || gInstanceIDOffset < 0)
        return 0;
    return FieldAt<SInt32>(wrapper, gInstanceIDOffset);
}

Object* WrapperNativePointer(MonoObject* wrapper)
{
    if (wrapper == nullptr || gNativePointerOffset < 0)
        return nullptr;
    return FieldAt<Object*>(wrapper, gNativePointerOffset);
}

// Leaves out only the null test on the wrapper, so the caller must pass a real object. The layout
// is still checked.
Object* WrapperNativePointerUnchecked(MonoObject* wrapper)
{
    return gNativePointerOffset >= 0 ? FieldAt<Object*>(wrapper, gNativePointerOffset) : nullptr;
}

void SetWrapperNativePointer(MonoObject* wrapper, Object* object)
{
    if (wrapper != nullptr && gNativePointerOffset >= 0)
        FieldAt<Object*>(wrapper, gNativePointerOffset) = object;
}

void SetWrapperInstanceID(MonoObject* wrapper, SInt32 instanceID)
{
    if (wrapper != nullptr && gInstanceIDOffset >= 0)
        FieldAt<SInt32>(wrapper, gInstanceIDOffset) = instanceID;
}

bool CompareWrappedObjects(MonoObject* lhs, MonoObject* rhs)
{
    // Wrappers without a live engine object equal each other and null, but no live one. Null
    // against a destroyed object gives true, null against a live one false, and two live ones are
    // decided by instance ID.
    const bool leftDead = WrapperToObject(lhs) == nullptr;
    const bool rightDead = WrapperToObject(rhs) == nullptr;
    if (leftDead || rightDead)
        return leftDead && rightDead;
    return WrapperInstanceID(lhs) == WrapperInstanceID(rhs);
}

Object* WrapperToObject(MonoObject* wrapper)
{
    // The cached pointer is the quick path. When it is null, the instance ID may still lead to an
    // object, for instance after the wrapper was unbound, because unbinding clears the pointer but
    // not the ID.
    if (Object* cached = WrapperNativePointer(wrapper))
        return cached;
    return wrapper ? PPtrDereference(WrapperInstanceID(wrapper)) : nullptr;
}

MonoObject* AttachManagedWrapper(MonoObject* wrapper, Object* object)
{
    if (wrapper == nullptr || object == nullptr)
        return nullptr;
    // Set before the first binding, so that no object can hold a pinned handle without the
    // callback that frees it.
    SetScriptingWrapperUnbind(&UnbindWrapper);
    ObjectRegistryAutoLock lock;
    // GetManagedWrapper looks for a bound wrapper before it takes this lock, so two threads may
    // each have created one. The second to arrive gets the first one's wrapper here, and its own
    // stays unbound.
    if (MonoObject* bound = static_cast<MonoObject*>(object->GetCachedScriptingObject()))
        return bound;
    if (HasWrapperFieldLayout())
    {
        FieldAt<SInt32>(wrapper, gInstanceIDOffset) = object->GetInstanceID();
        FieldAt<Object*>(wrapper, gNativePointerOffset) = object;
    }
    // The pinned handle keeps the wrapper alive and at a fixed address while the object is bound,
    // which is what lets the object store a raw pointer to it.
    object->SetCachedScriptingObject(wrapper, NewPinnedHandle(wrapper));
    return wrapper;
}

void ReleaseManagedWrapper(Object* object)
{
    // Passing null makes the object unbind, which runs UnbindWrapper and so frees the handle.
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
    // Script classes share this class ID, so it does not tell which managed class to create. Such
    // an object has a wrapper only if one was already bound to it.
    if (classID == ClassID(MonoBehaviour))
        return nullptr;
    MonoObject* wrapper = NewWrapperForClassID(classID);
    if (wrapper == nullptr)
        return nullptr;
    return AttachManagedWrapper(wrapper, object);
}

MonoObject* ManagedWrapperForInstanceID(SInt32 instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return GetManagedWrapper(PPtrDereference(instanceID));
}

MonoObject* ManagedWrapperForInstanceIDThreadSafe(SInt32 instanceID, bool threadSafe)
{
    if (!threadSafe)
        return ManagedWrapperForInstanceID(instanceID);
    if (instanceID == 0)
        return nullptr;
    {
        // Recursive: GetManagedWrapper binds under the same lock.
        ObjectRegistryAutoLock lock;
        // The lookup and the binding happen under one hold of the lock. The block closes before
        // the call further down, so this function does not hold the registry lock while an object
        // is read from a file.
        if (Object* object = Object::IDToPointerNoLock(instanceID))
            return GetManagedWrapper(object);
    }
    // Read through the loading thread's own path: an object of the file being loaded is then the
    // one its integration entry holds (or is read now), never a second copy read beside it.
    return GetManagedWrapper(InstanceIDToObjectThreadSafe(instanceID));
}

namespace
{
    // Offset of the first instance field of the holder's class, remembered for the last class
    // asked about on each thread (a holder's calls come in runs of one class).
    int FirstInstanceFieldOffset(MonoClass* klass)
    {
        // Being per thread, the pair needs no lock, and class and offset cannot come from
        // different threads.
        thread_local MonoClass* s_Class = nullptr;
        thread_local int s_Offset = -1;
        if (klass == s_Class)
            return s_Offset;
        // The first declared instance field of the class or, for a holder class that adds no
        // field of its own (an animation state over its handle base), of its nearest base.
        int offset = -1;
        // The walk starts at the class itself, so a field it declares wins over those of its
        // bases. If no class in the chain has an instance field, the offset stays -1 and that
        // answer is remembered too.
        for (MonoClass* declaring = klass; declaring != nullptr && offset < 0; declaring = mono_class_get_parent(declaring))
        {
            void* iterator = nullptr;
            while (MonoClassField* field = mono_class_get_fields(declaring, &iterator))
            {
                if (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC)
                    continue;
                offset = (int)mono_field_get_offset(field);
                break;
            }
        }
        s_Class = klass;
        s_Offset = offset;
        return offset;
    }
}

// The holder must not be null, since its class is read at once; the same goes for the two
// functions that follow.
void* NativeValuePointer(MonoObject* holder)
{
    const int offset = FirstInstanceFieldOffset(mono_object_get_class(holder));
    return offset >= 0 ? FieldAt<void*>(holder, offset) : nullptr;
}

void SetNativeValuePointer(MonoObject* holder, void* value)
{
    const int offset = FirstInstanceFieldOffset(mono_object_get_class(holder));
    if (offset >= 0)
        FieldAt<void*>(holder, offset) = value;
}

void* TakeNativeValuePointer(MonoObject* holder)
{
    const int offset = FirstInstanceFieldOffset(mono_object_get_class(holder));
    // Read and clear are one atomic step: if two threads take from the same holder, one gets the
    // value and the other null, so the value is handed out once.
    return offset >= 0 ? __atomic_exchange_n(&FieldAt<void*>(holder, offset), nullptr, __ATOMIC_ACQ_REL) : nullptr;
}

MonoObject* WrapperViaHandle(void* nativeValue, std::uint32_t& handle, MonoClass* klass)
{
    if (nativeValue == nullptr)
        return nullptr;
    // An existing wrapper is returned as it is; neither its stored value nor its class is compared
    // with the arguments.
    if (MonoObject* target = ManagedHandleTarget(handle))
        return target;
    // Reached with handle 0, which is ignored, or with a handle that has no target. Setting it to
    // 0 before the allocation means that a failure leaves the caller with no handle rather than a
    // freed one.
    FreeManagedHandle(handle);
    handle = 0;
    MonoObject* wrapper = NewManagedObject(klass);
    if (wrapper == nullptr)
        return nullptr;
    SetNativeValuePointer(wrapper, nativeValue);
    handle = NewPinnedHandle(wrapper);
    return wrapper;
}

namespace
{
    // The unloading of unused assets marks the engine objects the managed heap's wrappers hold.
    const bool gScriptingWrappersGarbageCollectServicesFilled = [] {
        GetGarbageCollectScriptServices().wrapperInstanceID = &WrapperInstanceID;
        return true;
    }();
}

void ReleaseWrapperViaHandle(std::uint32_t& handle)
{
    if (handle == 0)
        return;
    // Managed code may still hold the wrapper after the handle is gone, so its native value is
    // cleared first and later reads give null.
    if (MonoObject* wrapper = ManagedHandleTarget(handle))
        SetNativeValuePointer(wrapper, nullptr);
    FreeManagedHandle(handle);
    handle = 0;
}

bool IsUTF16Ascii(const std::uint16_t* units, int count)
{
    for (int i = 0; i < count; ++i)
        if (units[i] >= 128)
            return false;
    return true;
}

// Checks and narrows in one pass, so on false the characters before the first non-ASCII one have
// already been written. The destination needs room for count characters, and no terminator is
// added.
bool CopyUTF16Ascii(char* destination, const std::uint16_t* units, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (units[i] >= 128)
            return false;
        destination[i] = (char)units[i];
    }
    return true;
}

int ManagedStringLength(MonoString* text)
{
    return text != nullptr ? mono_string_length(text) : 0;
}

namespace
{
    // Calls sink(bytes, length) with the string's UTF-8 text: short ASCII strings are narrowed
    // on the stack, the rest through the runtime's conversion (heap, freed after the sink).
    template<class Sink>
    void WithUTF8(MonoString* text, Sink sink)
    {
        if (text == nullptr)
        {
            sink("", 0);
            return;
        }
        const int length = mono_string_length(text);
        const std::uint16_t* units = reinterpret_cast<const std::uint16_t*>(mono_string_chars(text));
        // A string of exactly the limit still fits, because the buffer holds no terminator and the
        // sink is given the length.
        if (length <= kShortASCIIStringUnits)
        {
            char buffer[kShortASCIIStringUnits];
            if (CopyUTF16Ascii(buffer, units, length))
            {
                sink(buffer, (size_t)length);
                return;
            }
        }
        MonoError error;
        char* utf8 = mono_string_to_utf8_checked(text, &error);
        // Text that the runtime cannot convert reaches the sink as an empty string, so callers
        // cannot tell it from one that was empty.
        if (!mono_error_ok(&error))
        {
            mono_error_cleanup(&error);
            sink("", 0);
            return;
        }
        // The bytes are valid only during the call, on this path and on the stack path, so a sink
        // has to copy what it keeps.
        sink(utf8 ? utf8 : "", utf8 ? std::strlen(utf8) : 0);
        mono_free(utf8);
    }
}

std::string ManagedStringToStdString(MonoString* text)
{
    std::string result;
    WithUTF8(text, [&](const char* bytes, size_t length) { result.assign(bytes, length); });
    return result;
}

EngineString ManagedStringToEngineString(MonoString* text)
{
    EngineString result;
    WithUTF8(text, [&](const char* bytes, size_t length) { result.assign(std::string_view(bytes, length)); });
    return result;
}

namespace
{
// A managed string of UTF-8 text, or the empty string for text that is not UTF-8. The runtime's
// own reader lets some malformed sequences through as other characters (a bad continuation byte
// swallowed, Latin-1 read as a syllable), so text beyond ASCII is converted by the engine's own
// conversion: a malformed sequence anywhere, or one cut off by the end, refuses it.
MonoString* NewManagedString(MonoDomain* domain, const char* text, size_t length)
{
    // Pure ASCII needs no validation and goes straight to the runtime. One byte of 0x80 or more
    // sends the whole text, from its start, through the engine's conversion.
    size_t ascii = 0;
    while (ascii < length && static_cast<unsigned char>(text[ascii]) < 0x80)
        ++ascii;
    if (ascii == length)
        return mono_string_new_len(domain, text, static_cast<unsigned>(length));
    // One unit per byte is always enough: a 2-byte or 3-byte sequence becomes one unit, and a
    // 4-byte sequence becomes two.
    std::vector<std::uint16_t> units(length);
    size_t count = 0;
    if (!ConvertUTF8ToUTF16(text, length, units.data(), count))
        return mono_string_new(domain, "");
    return mono_string_new_utf16(domain, units.data(), static_cast<std::int32_t>(count));
}
} // namespace

MonoString* CStringToManagedString(const char* text)
{
    MonoDomain* domain = mono_domain_get();
    if (domain == nullptr)
        return nullptr;
    // Null text gives an empty managed string; a null result is kept for a thread without a
    // domain.
    MonoString* result = text != nullptr ? NewManagedString(domain, text, std::strlen(text)) : nullptr;
    return result ? result : mono_string_new(domain, "");
}

MonoString* CStringToManagedStringWithLength(const char* text, size_t byteLength)
{
    MonoDomain* domain = mono_domain_get();
    if (domain == nullptr)
        return nullptr;
    // The length comes from the caller, so the text needs no terminator and may be a part of a
    // longer buffer.
    MonoString* result = text != nullptr ? NewManagedString(domain, text, byteLength) : nullptr;
    return result ? result : mono_string_new(domain, "");
}

MonoString* UTF16ToManagedString(const std::uint16_t* units, int count)
{
    MonoDomain* domain = mono_domain_get();
    if (domain == nullptr)
        return nullptr;
    // A negative count is treated like null units and gives the empty string.
    MonoString* result = units != nullptr && count >= 0 ? mono_string_new_utf16(domain, units, count) : nullptr;
    return result ? result : mono_string_new(domain, "");
}

MonoString* StdStringToManagedString(const std::string& text)
{
    return CStringToManagedStringWithLength(text.data(), text.size());
}

int ManagedStringToTag(MonoString* name)
{
    MonoException* refusal = nullptr;
    int tag;
    {
        const std::string text = ManagedStringToStdString(name);
        tag = StringToTag(text);
        // The exception is created inside the block because its message reads text, which ends
        // with the block.
        if (tag < 0)
            refusal = CreateManagedException("OrvelEngine", "OrvelException", "Tag: %s is not defined!", text.c_str());
    }
    // Raised only once the engine string is gone.
    if (refusal != nullptr)
        RaiseManagedException(refusal);
    return tag;
}

bool IsBoxedTrue(MonoObject* object)
{
    if (object == nullptr)
        return false;
    MonoClass* klass = mono_object_get_class(object);
    // The type is tested before unboxing, since reading another boxed type as a boolean would look
    // only at its first byte: an int of 256 would read as false on a little-endian machine.
    if (mono_type_get_type(mono_class_get_type(klass)) != MONO_TYPE_BOOLEAN)
        return false;
    return *static_cast<const MonoBoolean*>(mono_object_unbox(object)) != 0;
}

MonoClassField* GetListElementType(int typeCode, MonoType* type)
{
    if (typeCode != MONO_TYPE_GENERICINST || type == nullptr)
        return nullptr;
    MonoClass* klass = mono_class_from_mono_type(type);
    // Both the name and the core library are required, so a generic class called List in another
    // assembly is not taken for the runtime's own.
    if (klass == nullptr || std::strcmp(mono_class_get_name(klass), "List`1") != 0 ||
        mono_class_get_image(klass) != mono_get_corlib())
        return nullptr;
    void* iterator = nullptr;
    // This call only moves the iterator past the first field; the result is the second one the
    // runtime lists, or null if there is none. Static fields are not skipped here.
    mono_class_get_fields(klass, &iterator);
    return mono_class_get_fields(klass, &iterator);
}

bool IsEngineAssemblyNonBehaviourClass(MonoClass* klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (klass == nullptr || manager == nullptr || manager->GetEngineImage() == nullptr)
        return false;
    if (mono_class_get_image(klass) != manager->GetEngineImage())
        return false;
    MonoClass* behaviour = manager->GetCommonClasses().monoBehaviour;
    // Without a MonoBehaviour handle there is nothing to compare with, and each class of the
    // engine assembly counts as a non-behaviour.
    return behaviour == nullptr || !IsManagedSubclass(klass, behaviour);
}

int ClassIDForManagedClassHierarchy(MonoClass* klass)
{
    // The nearest engine ancestor that has a class ID decides. A script class outside the
    // OrvelEngine namespace is passed over and its parent is tried; an engine class whose name has
    // no ID is passed over too.
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        if (std::strcmp(mono_class_get_namespace(current), "OrvelEngine") != 0)
            continue;
        const char* name = mono_class_get_name(current);
        // Tested before the name lookup, because script assets are kept under the same class ID as
        // behaviours.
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
    // A count of 0 gives an empty array, not null, so callers can tell it from a missing domain or
    // class.
    return mono_array_new(domain, elementClass, (uintptr_t)count);
}
