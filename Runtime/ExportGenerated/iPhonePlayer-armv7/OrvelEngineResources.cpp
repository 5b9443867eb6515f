// Internal calls of OrvelEngine.Resources: assets of the resource table by path and type, every
// loaded object of a type, and unloading.
//
// Unloading frees an object's memory while its file identity stays, so that the next use loads it
// again. That is only sound for an asset loaded from a file: a game object, a component or an
// object made at run time would be freed without the destroy path (its game object would keep a
// dangling component, and nothing could bring it back). Those are refused with a log entry and
// left as they are.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/OrvelEngineAsyncOperation.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/OrvelEngineGameObject.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingClassCache.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>
#include <vector>

namespace
{
    MonoClass* ClassOfType(MonoReflectionType* type)
    {
        MonoManager* manager = GetMonoManagerPtr();
        return manager != nullptr && type != nullptr ? manager->GetClassCache().GetClassOfSystemType(type) : nullptr;
    }

    std::string LowerCaseAscii(std::string text)
    {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = (char)(c - 'A' + 'a');
        return text;
    }
}

static MonoArray* Resources_CUSTOM_FindObjectsOfTypeAll(MonoReflectionType* type)
{
    MonoClass* requested = ClassOfType(type);
    const int classID = requested != nullptr ? ClassIDForManagedClassHierarchy(requested) : -1;
    if (classID < 0)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    std::vector<Object*> objects;
    Object::FindAllDerivedObjectPointers(classID, &objects, true);
    std::vector<MonoObject*> wrappers;
    wrappers.reserve(objects.size());
    for (Object* object : objects)
    {
        MonoObject* wrapper = GetManagedWrapper(object);
        if (wrapper != nullptr && IsManagedSubclass(mono_object_get_class(wrapper), requested))
            wrappers.push_back(wrapper);
    }
    MonoArray* result = NewManagedArray(requested, wrappers.size());
    if (result == nullptr)
        return nullptr;
    for (std::size_t i = 0; i < wrappers.size(); ++i)
        mono_array_setref(result, i, wrappers[i]);
    return result;
}

static MonoObject* Resources_CUSTOM_Load(MonoString* path, MonoReflectionType* systemTypeInstance)
{
    if (systemTypeInstance == nullptr)
        ThrowNullReference("(null)");
    MonoClass* requested = ClassOfType(systemTypeInstance);
    const std::string key = LowerCaseAscii(ManagedStringToStdString(path));
    ResourceManager* resources = GetResourceManager();
    if (requested == nullptr || resources == nullptr)
        return nullptr;

    // The entries first: loading an object may touch the table.
    std::vector<SInt32> candidates;
    const ResourceManager::range range = resources->GetPathRange(key);
    for (auto entry = range.first; entry != range.second; ++entry)
        candidates.push_back(entry->second.GetInstanceID());
    for (SInt32 instanceID : candidates)
    {
        resources->PreloadDependencies(instanceID);
        Object* object = PPtrDereference(instanceID);
        MonoObject* wrapper = object != nullptr ? GetManagedWrapper(object) : nullptr;
        if (wrapper == nullptr)
            continue;
        if (IsManagedSubclass(mono_object_get_class(wrapper), requested))
            return wrapper;
        if (GameObject* gameObject = DynamicCastByClassID<GameObject>(object))
            if (MonoObject* component = GameObjectBindings::ComponentOfSystemType(*gameObject, systemTypeInstance))
                return component;
    }
    return nullptr;
}

static void Resources_CUSTOM_UnloadAsset(MonoObject* assetToUnload)
{
    Object* object = WrapperToObject(assetToUnload);
    if (object == nullptr)
        return;
    if (!object->IsPersistent() || DynamicCastByClassID<GameObject>(object) != nullptr ||
        DynamicCastByClassID<Component>(object) != nullptr)
    {
        ErrorStringObject("UnloadAsset may only be used on individual assets and can not be used on GameObject's / Components "
            "or objects that were not loaded from a file", object);
        return;
    }
    UnloadObjectLocked(object);
}

static MonoObject* Resources_CUSTOM_UnloadUnusedAssets()
{
    return NewManagedAsyncOperation(UnloadUnusedAssetsOperation::Create());
}

static const InternalCallEntry kOrvelEngineResources_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.Resources::FindObjectsOfTypeAll", Resources_CUSTOM_FindObjectsOfTypeAll),
    ORVEL_INTERNAL_CALL("OrvelEngine.Resources::Load", Resources_CUSTOM_Load),
    ORVEL_INTERNAL_CALL("OrvelEngine.Resources::UnloadAsset", Resources_CUSTOM_UnloadAsset),
    ORVEL_INTERNAL_CALL("OrvelEngine.Resources::UnloadUnusedAssets", Resources_CUSTOM_UnloadUnusedAssets),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineResources, kOrvelEngineResources_Calls);
