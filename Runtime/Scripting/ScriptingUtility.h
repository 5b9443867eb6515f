#pragma once

// Thin functions over the runtime's class, method, object and handle interfaces, used by the
// rest of the scripting host and by the internal calls.

#include <cstdint>
#include <vector>

struct _MonoClass;
struct _MonoMethod;
struct _MonoObject;
struct _MonoType;
struct _MonoClassField;
struct _MonoReflectionType;
struct ScriptingMethod;

bool MethodIsInstance(const ScriptingMethod* method);
const char* MethodName(const ScriptingMethod* method);
int MethodParameterCount(const ScriptingMethod* method);
// Class of the return type, or null.
_MonoClass* MethodReturnClass(const ScriptingMethod* method);
// Class of the first parameter through the class cache, or null.
_MonoClass* MethodFirstParameterClass(const ScriptingMethod* method);
// True when the method carries a custom attribute of that class.
bool MethodHasAttribute(const ScriptingMethod* method, _MonoClass* attributeClass);

_MonoClass* ManagedClassParent(_MonoClass* klass);
// Records of all the class's own methods (through the method cache).
void ManagedClassMethods(_MonoClass* klass, std::vector<ScriptingMethod*>& out);
_MonoClass* ClassOfSystemType(_MonoReflectionType* type);
const char* ManagedClassName(_MonoClass* klass);
const char* ManagedClassNamespace(_MonoClass* klass);
_MonoType* ManagedFieldType(_MonoClassField* field);
// True when klass derives from (or implements) base.
bool IsManagedSubclass(_MonoClass* klass, _MonoClass* base);
bool IsManagedEnum(_MonoClass* klass);
// A generic definition or an instantiation of one.
bool IsManagedGenericClass(_MonoClass* klass);
_MonoClass* ManagedObjectClass(_MonoObject* object);
// The record of the override of method for the object's class.
ScriptingMethod* ManagedObjectVirtualMethod(_MonoObject* object, const ScriptingMethod* method);
// New instance in the current domain; no constructor runs.
_MonoObject* NewManagedObject(_MonoClass* klass);
void ManagedObjectDefaultConstruct(_MonoObject* object, _MonoObject** exceptionOut);

// Garbage-collector handles.
std::uint32_t NewPinnedHandle(_MonoObject* object);
void FreeManagedHandle(std::uint32_t handle);
// The handle's object; null when it was collected or the handle is 0.
_MonoObject* ManagedHandleTarget(std::uint32_t handle);
