/*
 * Wraps the embedded runtime's reflection, object and handle calls so that callers may pass null
 * and get null, 0, false or an empty name back. Questions about methods go from the
 * ScriptingMethod record to its runtime signature. Functions that hand out method records, and
 * some that hand out classes, go through the caches of the MonoManager, so they depend on the
 * manager existing.
 */
#include "Runtime/Scripting/ScriptingUtility.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntimeAdditions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethod.h"
#include "Runtime/Scripting/ScriptingMethodCache.h"

bool MethodIsInstance(const ScriptingMethod* method)
{
    return method != nullptr && method->isInstance;
}

const char* MethodName(const ScriptingMethod* method)
{
    return method ? mono_method_get_name(method->monoMethod) : "";
}

int MethodParameterCount(const ScriptingMethod* method)
{
    // A null method gives a null signature, so one test below covers both cases and the count is
    // 0.
    MonoMethodSignature* signature = method ? mono_method_signature(method->monoMethod) : nullptr;
    return signature ? (int)mono_signature_get_param_count(signature) : 0;
}

MonoClass* MethodReturnClass(const ScriptingMethod* method)
{
    MonoMethodSignature* signature = method ? mono_method_signature(method->monoMethod) : nullptr;
    MonoType* type = signature ? mono_signature_get_return_type(signature) : nullptr;
    return type ? mono_class_from_mono_type(type) : nullptr;
}

MonoClass* MethodFirstParameterClass(const ScriptingMethod* method)
{
    MonoMethodSignature* signature = method ? mono_method_signature(method->monoMethod) : nullptr;
    if (signature == nullptr || mono_signature_get_param_count(signature) == 0)
        return nullptr;
    // The runtime keeps its position in the iterator; starting from null, the first call gives the
    // first parameter.
    void* iterator = nullptr;
    MonoType* type = mono_signature_get_params(signature, &iterator);
    MonoClass* klass = type ? mono_class_from_mono_type(type) : nullptr;
    MonoManager* manager = GetMonoManagerPtr();
    // Before the manager exists the runtime's own class is returned without passing through the
    // class cache.
    return manager && klass ? manager->GetClassCache().GetClassFromNative(klass) : klass;
}

bool MethodHasAttribute(const ScriptingMethod* method, MonoClass* attributeClass)
{
    if (method == nullptr || attributeClass == nullptr)
        return false;
    // The runtime allocates the attribute info, so it is freed once the answer has been copied
    // into has. Null means that there are no attributes to search.
    MonoCustomAttrInfo* info = mono_custom_attrs_from_method(method->monoMethod);
    if (info == nullptr)
        return false;
    const bool has = mono_custom_attrs_has_attr(info, attributeClass) != 0;
    mono_custom_attrs_free(info);
    return has;
}

MonoClass* ManagedClassParent(MonoClass* klass)
{
    return klass ? mono_class_get_parent(klass) : nullptr;
}

void ManagedClassMethods(MonoClass* klass, std::vector<ScriptingMethod*>& out)
{
    // Without a manager or a class nothing is added to out.
    MonoManager* manager = GetMonoManagerPtr();
    if (manager != nullptr && klass != nullptr)
        manager->GetMethodCache().AllMethodsIn(klass, out, kScriptingMethodDontSearchBaseClasses);
}

MonoClass* ClassOfSystemType(MonoReflectionType* type)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager ? manager->GetClassCache().GetClassOfSystemType(type) : nullptr;
}

const char* ManagedClassName(MonoClass* klass)
{
    return klass ? mono_class_get_name(klass) : "";
}

const char* ManagedClassNamespace(MonoClass* klass)
{
    return klass ? mono_class_get_namespace(klass) : "";
}

MonoType* ManagedFieldType(MonoClassField* field)
{
    return field ? mono_field_get_type(field) : nullptr;
}

bool IsManagedSubclass(MonoClass* klass, MonoClass* base)
{
    // The last argument makes the runtime look at interfaces too. A class also counts as a
    // subclass of itself.
    return klass != nullptr && base != nullptr && mono_class_is_subclass_of(klass, base, true);
}

bool IsManagedEnum(MonoClass* klass)
{
    return klass != nullptr && mono_class_is_enum(klass);
}

bool IsManagedGenericClass(MonoClass* klass)
{
    if (klass == nullptr)
        return false;
    // A generic instantiation is a generic-instance type; a definition has generic parameters.
    return mono_type_get_type(mono_class_get_type(klass)) == MONO_TYPE_GENERICINST || class_is_generic_or_parameter(klass);
}

MonoClass* ManagedObjectClass(MonoObject* object)
{
    return object ? mono_object_get_class(object) : nullptr;
}

ScriptingMethod* ManagedObjectVirtualMethod(MonoObject* object, const ScriptingMethod* method)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (object == nullptr || method == nullptr || manager == nullptr)
        return nullptr;
    // The runtime picks the override from the object's actual class; for a method that is not
    // virtual it gives the same method back. The cache then supplies the record for it.
    MonoMethod* resolved = mono_object_get_virtual_method(object, method->monoMethod);
    return manager->GetMethodCache().GetMethodFromNative(resolved);
}

MonoObject* NewManagedObject(MonoClass* klass)
{
    // The object belongs to the calling thread's current domain, so a thread that is not attached
    // gets null.
    MonoDomain* domain = mono_domain_get();
    return klass && domain ? mono_object_new(domain, klass) : nullptr;
}

void ManagedObjectDefaultConstruct(MonoObject* object, MonoObject** exceptionOut)
{
    InvokeDefaultConstructor(object, exceptionOut);
}

std::uint32_t NewPinnedHandle(MonoObject* object)
{
    // The argument 1 asks for a pinned handle: the object is neither collected nor moved until
    // FreeManagedHandle. Handle 0 stands for no handle in all three handle functions.
    return object ? mono_gchandle_new(object, 1) : 0;
}

void FreeManagedHandle(std::uint32_t handle)
{
    if (handle != 0)
        mono_gchandle_free(handle);
}

MonoObject* ManagedHandleTarget(std::uint32_t handle)
{
    return handle ? mono_gchandle_get_target(handle) : nullptr;
}
