// Internal calls of OrvelEngine.Object.

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/CloneObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Misc/Player.h"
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

    void DisableBehaviours(GameObject& gameObject)
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            if (Behaviour* behaviour = DynamicCastByClassID<Behaviour>(gameObject.GetComponentPtrAtIndex(i)))
                behaviour->SetEnabled(false);
    }

    // Scripts stop running at once when they destroy without delay: a behaviour is disabled, a
    // game object has its own and its direct children's behaviours disabled. The destruction
    // itself always waits for the delayed-call queue.
    void DestroyFromManaged(SInt32 instanceID, float delay)
    {
        Object* object = PPtrDereference(instanceID);
        if (object == nullptr)
            return;
        if (delay <= 0.0f)
        {
            if (Behaviour* behaviour = DynamicCastByClassID<Behaviour>(object))
                behaviour->SetEnabled(false);
            else if (GameObject* gameObject = DynamicCastByClassID<GameObject>(object))
            {
                DisableBehaviours(*gameObject);
                if (Transform* transform = gameObject->QueryComponent<Transform>())
                    for (int i = 0; i < transform->GetChildrenCount(); ++i)
                        if (Transform* child = transform->GetChild(i))
                            if (GameObject* childObject = child->GetGameObjectPtr())
                                DisableBehaviours(*childObject);
            }
        }
        DestroyObjectDelayed(object, delay);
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
                // A script object (a script behaviour on no game object) has no activity of its own.
                const bool scriptObject = component->GetGameObjectPtr() == nullptr && object->IsDerivedFrom(ClassID(MonoBehaviour));
                if (!scriptObject && !component->IsActive())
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

// The clone of the whole game object of a component or game object; "(Clone)" follows the name.
static MonoObject* Object_CUSTOM_Internal_CloneSingle(MonoObject* data)
{
    Object& source = *WrapperToNativeOrRaise<Object>(data);
    return GetManagedWrapper(CloneObject(source));
}

static MonoObject* Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(MonoObject* data, const float* pos, const float* rot)
{
    Object& source = *WrapperToNativeOrRaise<Object>(data);
    const Vector3f position(pos[0], pos[1], pos[2]);
    const Quaternionf rotation(rot[0], rot[1], rot[2], rot[3]);
    return GetManagedWrapper(InstantiateObject(source, position, rotation));
}

// A null or dead object is no error.
static void Object_CUSTOM_Destroy(MonoObject* obj, float t)
{
    DestroyFromManaged(WrapperInstanceID(obj), t);
}

static void Object_CUSTOM_DestroyObject(MonoObject* obj, float t)
{
    DestroyFromManaged(WrapperInstanceID(obj), t);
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

// Lists the object with those kept across level loads; a null or dead object is no error, and
// an object listed twice stays listed twice.
static void Object_CUSTOM_DontDestroyOnLoad(MonoObject* target)
{
    if (Object* object = WrapperToObject(target))
        DontDestroyOnLoad(object);
}

// "name (OrvelEngine.Class)"; "null" when the engine object is gone.
static MonoString* Object_CUSTOM_ToString(MonoObject* self)
{
    return StdStringToManagedString(ObjectToString(WrapperToObject(self)));
}

static const InternalCallEntry kOrvelEngineObject_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.Object::CompareBaseObjectsInternal", Object_CUSTOM_CompareBaseObjectsInternal),
    ORVEL_INTERNAL_CALL("OrvelEngine.Object::Internal_CloneSingle", Object_CUSTOM_Internal_CloneSingle),
    ORVEL_INTERNAL_CALL("OrvelEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle", Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle),
    ORVEL_INTERNAL_CALL("OrvelEngine.Object::Destroy", Object_CUSTOM_Destroy),
    ORVEL_INTERNAL_CALL("OrvelEngine.Object::DestroyImmediate", Object_CUSTOM_DestroyImmediate),
    ORVEL_INTERNAL_CALL("OrvelEngine.Object::FindObjectsOfType", Object_CUSTOM_FindObjectsOfType),
    ORVEL_INTERNAL_CALL("OrvelEngine.Object::get_name", Object_Get_Custom_PropName),
    ORVEL_INTERNAL_CALL("OrvelEngine.Object::set_name", Object_Set_Custom_PropName),
    ORVEL_INTERNAL_CALL("OrvelEngine.Object::DontDestroyOnLoad", Object_CUSTOM_DontDestroyOnLoad),
    ORVEL_INTERNAL_CALL("OrvelEngine.Object::DestroyObject", Object_CUSTOM_DestroyObject),
    ORVEL_INTERNAL_CALL("OrvelEngine.Object::ToString", Object_CUSTOM_ToString),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineObject, kOrvelEngineObject_Calls);
