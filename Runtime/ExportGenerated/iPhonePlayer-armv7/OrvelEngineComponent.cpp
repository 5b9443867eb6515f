// Internal calls of OrvelEngine.Component: the game object's calls applied to the component's
// game object. A component without one raises OrvelException "The component is not attached
// to any game object!".

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/OrvelEngineGameObject.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScriptServices.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
    // Tells two failures apart: a null or dead component raises the null reference error, and a
    // live component without a game object raises the exception below. Callers get a reference and
    // need no test of their own, which relies on both throws not returning.
    GameObject& GetGameObjectOrRaise(MonoObject* self)
    {
        Component& component = *WrapperToNativeOrRaise<Component>(self);
        GameObject* gameObject = component.GetGameObjectPtr();
        if (gameObject == nullptr)
            ThrowOrvelException("The component is not attached to any game object!");
        return *gameObject;
    }
}

static MonoObject* Component_CUSTOM_InternalGetTransform(MonoObject* self)
{
    GameObject& gameObject = GetGameObjectOrRaise(self);
    // The component getters from here to the collider share this path and differ only in the class
    // ID. The lookup goes through the game object, so every component on one object asks the same
    // owner.
    return GameObjectBindings::CachedComponent(gameObject, ClassID(Transform));
}

static MonoObject* Component_Get_Custom_PropRigidbody(MonoObject* self)
{
    return GameObjectBindings::CachedComponent(GetGameObjectOrRaise(self), ClassID(Rigidbody));
}

static MonoObject* Component_Get_Custom_PropRenderer(MonoObject* self)
{
    return GameObjectBindings::CachedComponent(GetGameObjectOrRaise(self), ClassID(Renderer));
}

static MonoObject* Component_Get_Custom_PropGuiTexture(MonoObject* self)
{
    return GameObjectBindings::CachedComponent(GetGameObjectOrRaise(self), ClassID(GUITexture));
}

// Reads the collider of the owning game object, so it can be called on a component that is not
// itself a collider.
static MonoObject* Component_Get_Custom_PropCollider(MonoObject* self)
{
    return GameObjectBindings::CachedComponent(GetGameObjectOrRaise(self), ClassID(Collider));
}

// The exception among these bindings: it does not use GetGameObjectOrRaise, so a live component
// without a game object raises nothing here and the null pointer goes on to GetManagedWrapper.
// Only a null or dead component raises.
static MonoObject* Component_CUSTOM_InternalGetGameObject(MonoObject* self)
{
    Component& component = *WrapperToNativeOrRaise<Component>(self);
    return GetManagedWrapper(component.GetGameObjectPtr());
}

static MonoObject* Component_CUSTOM_GetComponent(MonoObject* self, MonoReflectionType* type)
{
    // The owner is resolved before the type is looked at, so an unattached component raises
    // whatever type was asked for.
    return GameObjectBindings::ComponentOfSystemType(GetGameObjectOrRaise(self), type);
}

static MonoString* Component_Get_Custom_PropTag(MonoObject* self)
{
    return GameObjectBindings::GetTag(GetGameObjectOrRaise(self));
}

static void Component_Set_Custom_PropTag(MonoObject* self, MonoString* value)
{
    // Resolved before the name is converted, so a component that is unattached reports that first,
    // even if the tag name is bad too.
    GameObject& gameObject = GetGameObjectOrRaise(self);
    // Tags are held on the game object as 16-bit numbers, not as text; the tag therefore changes
    // for every component on that object.
    gameObject.SetTag((UInt16)ManagedStringToTag(value));
}

// The options argument is accepted to fit the managed signature but has no effect: the message
// goes out the same way for any value.
static void Component_CUSTOM_SendMessage(MonoObject* self, MonoString* methodName, MonoObject* value, SInt32 options)
{
    (void)options;
    GameObject& gameObject = GetGameObjectOrRaise(self);
    // The temporary string lives until the end of this full statement, so the character pointer
    // stays valid during the call. Keeping that pointer in a variable for a later line would leave
    // it dangling.
    SendMessageToMonoBehaviours(gameObject, ManagedStringToStdString(methodName).c_str(), value);
}

static void Component_CUSTOM_BroadcastMessage(MonoObject* self, MonoString* methodName, MonoObject* parameter, SInt32 options)
{
    (void)options;
    GameObject& gameObject = GetGameObjectOrRaise(self);
    // Same string lifetime as in SendMessage; the difference lies in the function called, which
    // broadcasts from this game object instead of messaging it alone.
    BroadcastMessageToMonoBehaviours(gameObject, ManagedStringToStdString(methodName).c_str(), parameter);
}

// The names here belong to Component although most of the work is done on the game object, so a
// change in the GameObject bindings also changes what these calls return.
static const InternalCallEntry kOrvelEngineComponent_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.Component::InternalGetTransform", Component_CUSTOM_InternalGetTransform),
    ORVEL_INTERNAL_CALL("OrvelEngine.Component::get_rigidbody", Component_Get_Custom_PropRigidbody),
    ORVEL_INTERNAL_CALL("OrvelEngine.Component::get_renderer", Component_Get_Custom_PropRenderer),
    ORVEL_INTERNAL_CALL("OrvelEngine.Component::get_guiTexture", Component_Get_Custom_PropGuiTexture),
    ORVEL_INTERNAL_CALL("OrvelEngine.Component::get_collider", Component_Get_Custom_PropCollider),
    ORVEL_INTERNAL_CALL("OrvelEngine.Component::InternalGetGameObject", Component_CUSTOM_InternalGetGameObject),
    ORVEL_INTERNAL_CALL("OrvelEngine.Component::GetComponent", Component_CUSTOM_GetComponent),
    ORVEL_INTERNAL_CALL("OrvelEngine.Component::get_tag", Component_Get_Custom_PropTag),
    ORVEL_INTERNAL_CALL("OrvelEngine.Component::set_tag", Component_Set_Custom_PropTag),
    ORVEL_INTERNAL_CALL("OrvelEngine.Component::SendMessage", Component_CUSTOM_SendMessage),
    ORVEL_INTERNAL_CALL("OrvelEngine.Component::BroadcastMessage", Component_CUSTOM_BroadcastMessage),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineComponent, kOrvelEngineComponent_Calls);
