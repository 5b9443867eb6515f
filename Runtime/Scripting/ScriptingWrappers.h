#pragma once

// Managed wrappers of engine objects and the conversions every internal call uses.
//
// A wrapper (an instance of OrvelEngine.Object or a class derived from it) keeps the engine
// object's instance ID in its first declared field and the native object's address in its
// second. The offsets are read from the loaded engine assembly's declared fields, never assumed.
// An engine object has at most one wrapper: it is made lazily from the class registered for
// the object's class ID and bound under the object-registry lock, and kept alive by a pinned
// handle until the object is destroyed (its address field is cleared then; the ID stays).

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Utilities/EngineString.h"

struct _MonoObject;
struct _MonoString;
struct _MonoClass;
struct _MonoArray;
struct _MonoClassField;
struct _MonoType;

// Reads the instance-ID and native-pointer offsets from the declared fields of the engine's
// object class (null forgets them: every wrapper then reads as unbound).
void SetWrapperFieldLayout(_MonoClass* engineObjectClass);
bool HasWrapperFieldLayout();
int GetWrapperInstanceIDOffset();
int GetWrapperNativePointerOffset();

// The wrapper's instance ID; 0 for null.
SInt32 WrapperInstanceID(_MonoObject* wrapper);
// The wrapper's native address field; null for null.
Object* WrapperNativePointer(_MonoObject* wrapper);
// The same read for callers that name it so (the animation bindings).
inline Object* WrapperNativePointerAlt(_MonoObject* wrapper) { return WrapperNativePointer(wrapper); }
// The address field of a wrapper known not to be null.
Object* WrapperNativePointerUnchecked(_MonoObject* wrapper);
// Writes the fields the engine owns (binding and unbinding go through AttachManagedWrapper and
// ReleaseManagedWrapper; these are for the script instances the host binds itself).
void SetWrapperNativePointer(_MonoObject* wrapper, Object* object);
void SetWrapperInstanceID(_MonoObject* wrapper, SInt32 instanceID);
// The native object: the address field when set, else the object of its instance ID (loaded
// when needed); null when there is none.
Object* WrapperToObject(_MonoObject* wrapper);

// WrapperToObject with a class test against T when the object had to be looked up.
template<class T>
T* WrapperToNative(_MonoObject* wrapper)
{
    if (Object* cached = WrapperNativePointer(wrapper))
        return static_cast<T*>(cached);
    if (wrapper == nullptr)
        return nullptr;
    return DynamicCastByClassID<T>(PPtrDereference(WrapperInstanceID(wrapper)));
}

// WrapperToNative, raising the empty NullReferenceException when it gives null.
template<class T>
T* WrapperToNativeOrRaise(_MonoObject* wrapper)
{
    T* native = WrapperToNative<T>(wrapper);
    if (native == nullptr)
        ThrowNullReferenceForWrapper();
    return native;
}

// A wrapper counts as null when it is the null reference or its engine object cannot be
// resolved; two live wrappers are equal when their instance IDs are.
bool CompareWrappedObjects(_MonoObject* lhs, _MonoObject* rhs);

// The object's one wrapper, made on first use; null for null and for a script behaviour
// (class 114) that has no wrapper yet.
_MonoObject* GetManagedWrapper(Object* object);
// Binds the managed object as the engine object's wrapper unless it already has one; returns
// the wrapper now bound.
_MonoObject* AttachManagedWrapper(_MonoObject* wrapper, Object* object);
// The wrapper of the object with that ID (loaded from its file when needed); null for 0 and for
// IDs without an object.
_MonoObject* ManagedWrapperForInstanceID(SInt32 instanceID);
// With threadSafe, from any attached thread: the ID is looked up under the object-registry lock
// without loading; an object not in memory is read by the persistent manager on the calling
// thread, outside the lock. Without, ManagedWrapperForInstanceID.
_MonoObject* ManagedWrapperForInstanceIDThreadSafe(SInt32 instanceID, bool threadSafe);
// Unbinds the object's wrapper: clears its address field and frees the handle.
void ReleaseManagedWrapper(Object* object);
// ReleaseManagedWrapper for every live object with a wrapper (assembly reload).
void ReleaseAllManagedWrappers();

// The one wrapper of a native value that is not an engine object (an animation state): the
// value keeps a handle to it; a collected wrapper is replaced by a new object of the class
// (no constructor runs) whose first field holds the value's address.
_MonoObject* WrapperViaHandle(void* nativeValue, std::uint32_t& handle, _MonoClass* klass);
// The value is going: its wrapper (when there is one) keeps a zero address, so scripts holding it
// see it as null, and the handle is freed and set to 0.
void ReleaseWrapperViaHandle(std::uint32_t& handle);

// The native-value address in the first instance field of a holder that is not an engine
// object (a rect offset, an animation state's wrapper); the holder must not be null.
void* NativeValuePointer(_MonoObject* holder);
void SetNativeValuePointer(_MonoObject* holder, void* value);
// Takes the address out of the holder, leaving null, in one atomic exchange: a finaliser's release
// and a main-thread call can race for it and only one of them gets the record.
void* TakeNativeValuePointer(_MonoObject* holder);

// Strings. Short ASCII strings (at most 256 units, all below 128) are copied unit by unit;
// everything else goes through the runtime's UTF-8 conversion. Null gives "".
enum { kShortASCIIStringUnits = 256 };
std::string ManagedStringToStdString(_MonoString* text);
// The same text as an engine string.
EngineString ManagedStringToEngineString(_MonoString* text);
// UTF-16 units; 0 for null.
int ManagedStringLength(_MonoString* text);
// All units below 128.
bool IsUTF16Ascii(const std::uint16_t* units, int count);
// Copies units to bytes while they are below 128; false at the first one that is not (the
// bytes before it are written).
bool CopyUTF16Ascii(char* destination, const std::uint16_t* units, int count);
// New managed strings in the current domain; "" where the runtime refuses the text (invalid
// UTF-8 or UTF-16), never null while the runtime runs.
_MonoString* CStringToManagedString(const char* text);
_MonoString* CStringToManagedStringWithLength(const char* text, std::size_t byteLength);
_MonoString* UTF16ToManagedString(const std::uint16_t* units, int count);
_MonoString* StdStringToManagedString(const std::string& text);
inline _MonoString* StringToManagedString(const char* text) { return CStringToManagedString(text); }
inline _MonoString* StringToManagedString(const EngineString& text) { return CStringToManagedStringWithLength(text.c_str(), text.size()); }

// The tag number of a defined tag name; raises OrvelException "Tag: %s is not defined!" for any
// other name (after the converted name is released).
int ManagedStringToTag(_MonoString* name);

// A boxed bool holding true.
bool IsBoxedTrue(_MonoObject* object);
// The item array field of the core library's List<T> for a generic instance of it (runtime type
// code 21): the class's second declared field; null for any other type. The script-field
// serialization reads a list's items through it.
_MonoClassField* GetListElementType(int typeCode, _MonoType* type);
// A class of the engine API assembly that does not derive from MonoBehaviour (added as an
// engine component by name, not as a script).
bool IsEngineAssemblyNonBehaviourClass(_MonoClass* klass);

// Class ID of the nearest base in namespace "OrvelEngine" that is a registered engine class
// ("ScriptableObject" counts as "MonoBehaviour"); -1 when none.
int ClassIDForManagedClassHierarchy(_MonoClass* klass);

// A managed array in the current domain (filled by the caller).
_MonoArray* NewManagedArray(_MonoClass* elementClass, std::size_t count);
