// Internal calls of OrvelEngine.Object.
//
// Cloning, instantiation, delayed destruction and the list of objects kept across level loads
// need the engine's clone, delayed-call and level services; their calls join this table when
// those services exist (until then the runtime raises its missing-method exception).

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingClassCache.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // A wrapper counts as null when it is the null reference or its engine object is gone.
    bool IsDeadWrapper(MonoObject* wrapper)
    {
        return wrapper == nullptr || WrapperToObject(wrapper) == nullptr;
    }

    // Objects of the requested managed type that scripts may see, sorted by instance ID.
    MonoArray* FindSceneObjectsOfType(MonoReflectionType* systemType)
    {
        MonoManager* manager = GetMonoManagerPtr();
        MonoClass* requested = manager != nullptr && systemType != nullptr
            ? manager->GetClassCache().GetClassOfSystemType(systemType) : nullptr;
        if (requested == nullptr)
        {
            ErrorString("FindAllObjectsOfType: Invalid Type");
            return nullptr;
        }
        const int classID = ClassIDForManagedClassHierarchy(requested);
        if (classID < 0)
        {
            std::string message = std::string("FindAllObjectsOfType: The type has to be derived from OrvelEngine.Object. Type is ") +
                mono_class_get_name(requested) + ".";
            ErrorString(message);
            return nullptr;
        }

        std::vector<Object*> objects;
        Object::FindAllDerivedObjectPointers(classID, &objects, true);
        std::vector<MonoObject*> wrappers;
        wrappers.reserve(objects.size());
        for (Object* object : objects)
        {
            if (object->GetHideFlags() & 4)
                continue;
            if (object->IsPersistent())
                continue;
            if (GameObject* gameObject = DynamicCastByClassID<GameObject>(object))
            {
                if (!gameObject->IsActive())
                    continue;
            }
            else if (Component* component = DynamicCastByClassID<Component>(object))
            {
                if (!component->IsActive())
                    continue;
            }
            MonoObject* wrapper = GetManagedWrapper(object);
            if (wrapper == nullptr)
                continue;
            if ((object->IsDerivedFrom(ClassID(MonoBehaviour)) || object->IsDerivedFrom(ClassID(Cubemap))) &&
                !IsManagedSubclass(mono_object_get_class(wrapper), requested))
                continue;
            wrappers.push_back(wrapper);
        }

        MonoArray* result = NewManagedArray(requested, wrappers.size());
        if (result == nullptr)
            return nullptr;
        for (size_t i = 0; i < wrappers.size(); ++i)
            mono_array_setref(result, i, wrappers[i]);
        return result;
    }
}

static ScriptingBool Object_CUSTOM_CompareBaseObjectsInternal(MonoObject* lhs, MonoObject* rhs)
{
    const bool leftDead = IsDeadWrapper(lhs);
    if (rhs == nullptr)
        return leftDead;
    const bool rightDead = IsDeadWrapper(rhs);
    if (leftDead || rightDead)
        return leftDead && rightDead;
    return WrapperInstanceID(lhs) == WrapperInstanceID(rhs);
}

// Destroys at once with the engine's refusals; a null or dead object does nothing. Whether
// assets may be destroyed is not decided here (the flag is accepted and unused).
static void Object_CUSTOM_DestroyImmediate(MonoObject* obj, ScriptingBool allowDestroyingAssets)
{
    (void)allowDestroyingAssets;
    if (Object* object = WrapperToObject(obj))
        DestroyObjectWithChecks(object, false);
}

static MonoArray* Object_CUSTOM_FindObjectsOfType(MonoReflectionType* type)
{
    return FindSceneObjectsOfType(type);
}

static MonoString* Object_Get_Custom_PropName(MonoObject* self)
{
    Object& object = *WrapperToNativeOrRaise<Object>(self);
    return CStringToManagedString(object.GetName());
}

static void Object_Set_Custom_PropName(MonoObject* self, MonoString* value)
{
    Object& object = *WrapperToNativeOrRaise<Object>(self);
    object.SetName(ManagedStringToStdString(value).c_str());
}

// "name (OrvelEngine.Class)"; "null" when the engine object is gone.
static MonoString* Object_CUSTOM_ToString(MonoObject* self)
{
    return StdStringToManagedString(ObjectToString(WrapperToObject(self)));
}

static const InternalCallEntry kOrvelEngineObject_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.Object::CompareBaseObjectsInternal", Object_CUSTOM_CompareBaseObjectsInternal),
    ORVEL_INTERNAL_CALL("OrvelEngine.Object::DestroyImmediate", Object_CUSTOM_DestroyImmediate),
    ORVEL_INTERNAL_CALL("OrvelEngine.Object::FindObjectsOfType", Object_CUSTOM_FindObjectsOfType),
    ORVEL_INTERNAL_CALL("OrvelEngine.Object::get_name", Object_Get_Custom_PropName),
    ORVEL_INTERNAL_CALL("OrvelEngine.Object::set_name", Object_Set_Custom_PropName),
    ORVEL_INTERNAL_CALL("OrvelEngine.Object::ToString", Object_CUSTOM_ToString),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineObject, kOrvelEngineObject_Calls);
