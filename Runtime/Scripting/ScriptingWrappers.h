#pragma once

// Managed wrappers of engine objects and the conversions every internal call uses.
//
// A wrapper (an instance of OrvelEngine.Object or a class derived from it) keeps the engine
// object's instance ID in its first declared field and the native object's address in its
// second. The offsets are read from the loaded engine assembly's declared fields, never assumed.
// An engine object has at most one wrapper: it is made lazily from the class registered for
// the object's class ID and bound under the object-registry lock, and kept alive by a pinned
// handle until the object is destroyed (its address field is cleared then; the ID stays).

#include "Runtime/Utilities/EntryPoint.h"
#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

struct _MonoObject;
struct _MonoString;
struct _MonoClass;
struct _MonoArray;

// Reads the instance-ID and native-pointer offsets from the declared fields of the engine's
// object class (null forgets them: every wrapper then reads as unbound).
void SetWrapperFieldLayout(_MonoClass* engineObjectClass);
bool HasWrapperFieldLayout();
int GetWrapperInstanceIDOffset();
int GetWrapperNativePointerOffset();

// The wrapper's instance ID; 0 for null.
ORVEL_ENTRY_POINT(ScriptingWrappers, SInt32, WrapperInstanceID, (_MonoObject* wrapper));
// The wrapper's native address field; null for null.
Object* WrapperNativePointer(_MonoObject* wrapper);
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

// The object's one wrapper, made on first use; null for null and for a script behaviour
// (class 114) that has no wrapper yet.
_MonoObject* GetManagedWrapper(Object* object);
// Binds the managed object as the engine object's wrapper unless it already has one; returns
// the wrapper now bound.
_MonoObject* AttachManagedWrapper(_MonoObject* wrapper, Object* object);
// Unbinds the object's wrapper: clears its address field and frees the handle.
void ReleaseManagedWrapper(Object* object);
// ReleaseManagedWrapper for every live object with a wrapper (assembly reload).
void ReleaseAllManagedWrappers();

// The one wrapper of a native value that is not an engine object (an animation state): the
// value keeps a handle to it; a collected wrapper is replaced by a new object of the class
// (no constructor runs) whose first field holds the value's address.
_MonoObject* WrapperViaHandle(void* nativeValue, std::uint32_t& handle, _MonoClass* klass);

// Strings. Short ASCII strings (at most 256 units, all below 128) are copied unit by unit;
// everything else goes through the runtime's UTF-8 conversion. Null gives "".
std::string ManagedStringToStdString(_MonoString* text);
// A new managed string in the current domain; "" where the runtime refuses the text.
_MonoString* CStringToManagedString(const char* text);
_MonoString* StdStringToManagedString(const std::string& text);
inline _MonoString* StringToManagedString(const char* text) { return CStringToManagedString(text); }

// Class ID of the nearest base in namespace "OrvelEngine" that is a registered engine class
// ("ScriptableObject" counts as "MonoBehaviour"); -1 when none.
int ClassIDForManagedClassHierarchy(_MonoClass* klass);

// A managed array in the current domain (filled by the caller).
_MonoArray* NewManagedArray(_MonoClass* elementClass, std::size_t count);
