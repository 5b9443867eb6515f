// Internal calls of OrvelEngine.GameObject.
//
// The script messages (SendMessage, SendMessageUpwards, BroadcastMessage) join this table with
// the script component. Sampling a clip belongs to animation playback: while that subsystem is
// not part of the program the call converts its arguments and then does nothing.

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/OrvelEngineGameObject.h"

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/SampleAnimation.h"
#include "Runtime/Misc/CreatePrimitive.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptServices.h"
#include "Runtime/Scripting/ScriptingClassCache.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

// Owners that may be absent from the program; their steps are skipped while unbound.

namespace
{
    // Class IDs of components this system never registers: their accessors always find nothing.
    enum
    {
        kLightClassID = 108,
        kConstantForceClassID = 75,
        kGUITextClassID = 132,
        kNetworkViewClassID = 148,
        kHingeJointClassID = 59,
        kParticleEmitterClassID = 88
    };

    // What a System.Type stands for when components are searched.
    struct ComponentType
    {
        int classID = -1;               // an engine class, or -1
        MonoClass* scriptClass = nullptr; // else a script class
    };

    // Has three outcomes: an engine class sets classID, any other class sets scriptClass, and a
    // null type, an absent manager or an unknown class leaves both at their defaults. Callers that
    // must tell "no such type" from "no match" test both fields.
    ComponentType ResolveComponentType(MonoReflectionType* type)
    {
        ComponentType resolved;
        MonoManager* manager = GetMonoManagerPtr();
        if (manager == nullptr || type == nullptr)
            return resolved;
        MonoClass* klass = manager->GetClassCache().GetClassOfSystemType(type);
        if (klass == nullptr)
            return resolved;
        // A negative ID means the managed class stands for no engine class, so it is kept as a
        // script class. At most one of the two fields is ever set.
        resolved.classID = manager->GetClassIDForManagedClass(klass);
        if (resolved.classID < 0)
            resolved.scriptClass = klass;
        return resolved;
    }

    // Tests one component slot against a resolved type. Engine types are compared by class ID
    // alone, without touching the component; script types need the component itself.
    bool MatchesComponentType(GameObject& gameObject, int index, const ComponentType& type)
    {
        const int componentClassID = gameObject.GetComponentClassIDAtIndex(index);
        if (type.classID >= 0)
        {
            // These three match only their own class ID. CachedComponent treats them as exact too,
            // so a search by type and the property agree on them.
            if (type.classID == ClassID(Transform) || type.classID == ClassID(Camera) || type.classID == ClassID(Animation))
                return componentClassID == type.classID;
            // Other engine types also accept derived classes: a search for Collider matches a
            // component of any class derived from Collider.
            return IsDerivedFrom(componentClassID, type.classID);
        }
        // Script components all carry the MonoBehaviour class ID, so the ID can only rule out the
        // other components. Which script it is depends on the managed class checked below.
        if (componentClassID != ClassID(MonoBehaviour))
            return false;
        // A slot can have a class ID and yet give no component pointer; such a slot does not
        // match.
        Component* component = gameObject.GetComponentPtrAtIndex(index);
        return component != nullptr && IsComponentOfManagedClass(*component, type.scriptClass);
    }

    Component* FindComponent(GameObject& gameObject, const ComponentType& type)
    {
        // Slots are tried in index order and the first match wins, so with two matching components
        // the one at the lower index is returned.
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            // A matching slot without a component pointer does not end the search; the loop goes
            // on to the next slot.
            if (MatchesComponentType(gameObject, i, type))
                if (Component* component = gameObject.GetComponentPtrAtIndex(i))
                    return component;
        }
        return nullptr;
    }

    // Appends matches to out and never clears it, which lets the recursion share one list. The
    // order is depth first: an object's own components, then those of its first child and that
    // child's subtree, then the next child.
    void CollectComponents(GameObject& gameObject, const ComponentType& type, bool recursive, bool includeInactive,
        std::vector<Component*>& out)
    {
        // An inactive object ends the walk for its whole subtree. The test applies only to
        // recursive searches: a plain search on an inactive object still returns its components,
        // whatever includeInactive says.
        if (recursive && !includeInactive && !gameObject.IsActive())
            return;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (MatchesComponentType(gameObject, i, type))
                if (Component* component = gameObject.GetComponentPtrAtIndex(i))
                    out.push_back(component);
        }
        if (!recursive)
            return;
        // Children are reached through the hierarchy access table and the object's Transform. If
        // either is absent, the result holds just this object's own components.
        const TransformHierarchyAccess* hierarchy = GetTransformHierarchyAccess();
        Component* transform = gameObject.QueryComponentExactClassID(ClassID(Transform));
        if (hierarchy == nullptr || transform == nullptr)
            return;
        const int childCount = hierarchy->getChildCount(*transform);
        for (int i = 0; i < childCount; ++i)
        {
            // A child without a game object is skipped along with whatever lies below it. The
            // flags are passed on unchanged, so the activity test is repeated at each level.
            if (GameObject* child = hierarchy->getChildGameObject(*transform, i))
                CollectComponents(*child, type, true, includeInactive, out);
        }
    }

    // With exact set, only a component of that very class is found; otherwise a component of a
    // derived class will do as well.
    MonoObject* ComponentWrapper(GameObject& gameObject, int classID, bool exact)
    {
        Component* component = exact ? gameObject.QueryComponentExactClassID(classID) : gameObject.QueryComponentDerivedFrom(classID);
        return GetManagedWrapper(component);
    }

    // Builds a managed array with one wrapper per object, in the same order. An empty list gives
    // an array of length zero, not null; null is returned only when the array could not be made.
    MonoArray* WrapperArray(MonoClass* elementClass, const std::vector<Object*>& objects)
    {
        MonoArray* result = NewManagedArray(elementClass, objects.size());
        if (result == nullptr)
            return nullptr;
        // Elements are stored through mono_array_setref because the array holds managed
        // references, and the collector must be told of such writes.
        for (size_t i = 0; i < objects.size(); ++i)
            mono_array_setref(result, i, GetManagedWrapper(objects[i]));
        return result;
    }

    // Gives the element class for arrays of game objects, or null while there is no manager.
    MonoClass* GameObjectClass()
    {
        MonoManager* manager = GetMonoManagerPtr();
        return manager ? manager->GetManagedClassForClassID(ClassID(GameObject)) : nullptr;
    }
}

namespace GameObjectBindings
{
    // These functions take a native game object that has already been converted. They are outside
    // the unnamed namespace, so they can be shared with other bindings, while the calls below add
    // the check of the managed self.
    MonoObject* ComponentOfSystemType(GameObject& gameObject, MonoReflectionType* type)
    {
        return GetManagedWrapper(FindComponent(gameObject, ResolveComponentType(type)));
    }

    MonoString* GetTag(GameObject& gameObject)
    {
        // An empty name means that the object's tag number has no entry among the tags. That
        // raises an exception, so a script does not get an empty string as a tag.
        const std::string& name = TagToString(gameObject.GetTag());
        if (name.empty())
            ThrowOrvelException("GameObject has undefined tag!");
        return StdStringToManagedString(name);
    }

    // Shared by the component properties below. Despite the name, it searches the object's
    // components on each call and stores nothing.
    MonoObject* CachedComponent(GameObject& gameObject, int classID)
    {
        // For these four classes the component must be of the class itself. For the rest, such as
        // Renderer or Collider, the property returns a component of a derived class too.
        const bool exact = classID == ClassID(Transform) || classID == ClassID(Camera) || classID == kLightClassID ||
            classID == ClassID(Animation);
        return ComponentWrapper(gameObject, classID, exact);
    }
}

// Types 0..5 give the named object with the components whose classes exist; others null.
static MonoObject* GameObject_CUSTOM_CreatePrimitive(SInt32 type)
{
    return GetManagedWrapper(CreatePrimitive(type));
}

// A null or dead self raises before the type is looked at. The first matching component in index
// order is returned.
static MonoObject* GameObject_CUSTOM_GetComponent(MonoObject* self, MonoReflectionType* type)
{
    GameObject& gameObject = *WrapperToNativeOrRaise<GameObject>(self);
    return GameObjectBindings::ComponentOfSystemType(gameObject, type);
}

// An engine class by name. The fallback to the first script component of the named script
// class is not built yet (script components are not built): any other name gives null.
static MonoObject* GameObject_CUSTOM_GetComponentByName(MonoObject* self, MonoString* type)
{
    GameObject& gameObject = *WrapperToNativeOrRaise<GameObject>(self);
    // A negative ID means the name is no engine class. For a known class the lookup accepts
    // derived classes, Transform and Camera included, unlike the search by type.
    const int classID = StringToClassID(ManagedStringToStdString(type));
    if (classID < 0)
        return nullptr;
    return GetManagedWrapper(gameObject.QueryComponentDerivedFrom(classID));
}

static ScriptingBool GameObject_Get_Custom_PropIsStatic(MonoObject* self)
{
    // The converted object is not used; the call is made for its check, so that a null or dead
    // object raises even though the answer is constant.
    WrapperToNativeOrRaise<GameObject>(self);
    return 0;
}

// The value is dropped, so get_isStatic still gives 0 after a script has set it to true. Only the
// check of self has an effect.
static void GameObject_Set_Custom_PropIsStatic(MonoObject* self, ScriptingBool value)
{
    (void)value;
    WrapperToNativeOrRaise<GameObject>(self);
}

static ScriptingBool GameObject_Get_Custom_PropIsStaticBatchable(MonoObject* self)
{
    // As with get_isStatic, the conversion is only there to raise on a null or dead object.
    WrapperToNativeOrRaise<GameObject>(self);
    return 0;
}

// Serves the plain and the recursive component searches. The result is an array of Component
// unless the caller asks for one of the searched type, so the managed side must set the flag that
// fits its cast.
static MonoArray* GameObject_CUSTOM_GetComponentsInternal(MonoObject* self, MonoReflectionType* type,
    ScriptingBool useSearchTypeAsArrayReturnType, ScriptingBool recursive, ScriptingBool includeInactive)
{
    GameObject& gameObject = *WrapperToNativeOrRaise<GameObject>(self);
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* componentClass = manager ? manager->GetCommonClasses().component : nullptr;
    const ComponentType resolved = ResolveComponentType(type);
    std::vector<Object*> found;
    // A type that could not be resolved skips the walk and gives an empty array of Component, even
    // when the caller asked for an array of the searched type.
    if (resolved.classID >= 0 || resolved.scriptClass != nullptr)
    {
        std::vector<Component*> components;
        CollectComponents(gameObject, resolved, recursive != 0, includeInactive != 0, components);
        // A vector of Component pointers does not convert to a vector of Object pointers, so the
        // elements are copied and upcast one by one for WrapperArray.
        found.assign(components.begin(), components.end());
    }
    else
        return WrapperArray(componentClass, found);
    MonoClass* elementClass = componentClass;
    // The manager needs no null test here: ResolveComponentType finds a class only when there is a
    // manager, and unresolved types have already returned.
    if (useSearchTypeAsArrayReturnType)
        elementClass = manager->GetClassCache().GetClassOfSystemType(type);
    return WrapperArray(elementClass, found);
}

static MonoObject* GameObject_Get_Custom_PropTransform(MonoObject* self)
{
    // Self is converted first, so a null or dead object raises instead of giving null as a missing
    // component would. The other component properties follow the same pattern.
    return GameObjectBindings::CachedComponent(*WrapperToNativeOrRaise<GameObject>(self), ClassID(Transform));
}

static MonoObject* GameObject_Get_Custom_PropRigidbody(MonoObject* self)
{
    return GameObjectBindings::CachedComponent(*WrapperToNativeOrRaise<GameObject>(self), ClassID(Rigidbody));
}

static MonoObject* GameObject_Get_Custom_PropCamera(MonoObject* self)
{
    return GameObjectBindings::CachedComponent(*WrapperToNativeOrRaise<GameObject>(self), ClassID(Camera));
}

static MonoObject* GameObject_Get_Custom_PropLight(MonoObject* self)
{
    // The light ID is in the exact list of CachedComponent, but no component is registered under
    // it, so the search comes up empty.
    return GameObjectBindings::CachedComponent(*WrapperToNativeOrRaise<GameObject>(self), kLightClassID);
}

static MonoObject* GameObject_Get_Custom_PropAnimation(MonoObject* self)
{
    return GameObjectBindings::CachedComponent(*WrapperToNativeOrRaise<GameObject>(self), ClassID(Animation));
}

static MonoObject* GameObject_Get_Custom_PropConstantForce(MonoObject* self)
{
    return GameObjectBindings::CachedComponent(*WrapperToNativeOrRaise<GameObject>(self), kConstantForceClassID);
}

static MonoObject* GameObject_Get_Custom_PropRenderer(MonoObject* self)
{
    // Matches derived classes, so a script gets whichever kind of renderer the object has.
    return GameObjectBindings::CachedComponent(*WrapperToNativeOrRaise<GameObject>(self), ClassID(Renderer));
}

static MonoObject* GameObject_Get_Custom_PropAudio(MonoObject* self)
{
    return GameObjectBindings::CachedComponent(*WrapperToNativeOrRaise<GameObject>(self), ClassID(AudioSource));
}

static MonoObject* GameObject_Get_Custom_PropGuiText(MonoObject* self)
{
    return GameObjectBindings::CachedComponent(*WrapperToNativeOrRaise<GameObject>(self), kGUITextClassID);
}

static MonoObject* GameObject_Get_Custom_PropNetworkView(MonoObject* self)
{
    return GameObjectBindings::CachedComponent(*WrapperToNativeOrRaise<GameObject>(self), kNetworkViewClassID);
}

static MonoObject* GameObject_Get_Custom_PropGuiElement(MonoObject* self)
{
    // Accepts a component of any class derived from GUIElement, while get_guiTexture below asks
    // for GUITexture.
    return GameObjectBindings::CachedComponent(*WrapperToNativeOrRaise<GameObject>(self), ClassID(GUIElement));
}

static MonoObject* GameObject_Get_Custom_PropGuiTexture(MonoObject* self)
{
    return GameObjectBindings::CachedComponent(*WrapperToNativeOrRaise<GameObject>(self), ClassID(GUITexture));
}

static MonoObject* GameObject_Get_Custom_PropCollider(MonoObject* self)
{
    return GameObjectBindings::CachedComponent(*WrapperToNativeOrRaise<GameObject>(self), ClassID(Collider));
}

static MonoObject* GameObject_Get_Custom_PropHingeJoint(MonoObject* self)
{
    return GameObjectBindings::CachedComponent(*WrapperToNativeOrRaise<GameObject>(self), kHingeJointClassID);
}

static MonoObject* GameObject_Get_Custom_PropParticleEmitter(MonoObject* self)
{
    return GameObjectBindings::CachedComponent(*WrapperToNativeOrRaise<GameObject>(self), kParticleEmitterClassID);
}

static MonoObject* GameObject_Get_Custom_PropParticleSystem(MonoObject* self)
{
    return GameObjectBindings::CachedComponent(*WrapperToNativeOrRaise<GameObject>(self), ClassID(ParticleSystem));
}

static SInt32 GameObject_Get_Custom_PropLayer(MonoObject* self)
{
    return (SInt32)WrapperToNativeOrRaise<GameObject>(self)->GetLayer();
}

static void GameObject_Set_Custom_PropLayer(MonoObject* self, SInt32 value)
{
    // The managed int is passed on as unsigned without a range check here: -1 reaches SetLayer as
    // 4294967295.
    WrapperToNativeOrRaise<GameObject>(self)->SetLayer((UInt32)value);
}

static ScriptingBool GameObject_Get_Custom_PropActive(MonoObject* self)
{
    // Reads the same state as get_activeInHierarchy, not the object's own flag, which
    // get_activeSelf reports through IsSelfActive. Reading active back after setting it can
    // therefore differ from the value that was set.
    return WrapperToNativeOrRaise<GameObject>(self)->IsActive() ? 1 : 0;
}

// The one path for both the active property and SetActive, which keeps the two the same. It
// changes this object through Activate or Deactivate, while SetActiveRecursively goes to a
// separate native call.
static void SetGameObjectActive(GameObject& gameObject, bool active)
{
    if (active)
        gameObject.Activate();
    else
        gameObject.Deactivate(kNormalDeactivate);
}

static void GameObject_Set_Custom_PropActive(MonoObject* self, ScriptingBool value)
{
    SetGameObjectActive(*WrapperToNativeOrRaise<GameObject>(self), value != 0);
}

static void GameObject_CUSTOM_SetActive(MonoObject* self, ScriptingBool value)
{
    SetGameObjectActive(*WrapperToNativeOrRaise<GameObject>(self), value != 0);
}

static ScriptingBool GameObject_Get_Custom_PropActiveSelf(MonoObject* self)
{
    return WrapperToNativeOrRaise<GameObject>(self)->IsSelfActive() ? 1 : 0;
}

static ScriptingBool GameObject_Get_Custom_PropActiveInHierarchy(MonoObject* self)
{
    return WrapperToNativeOrRaise<GameObject>(self)->IsActive() ? 1 : 0;
}

static void GameObject_CUSTOM_SetActiveRecursively(MonoObject* self, ScriptingBool state)
{
    WrapperToNativeOrRaise<GameObject>(self)->SetActiveRecursively(state != 0);
}

static MonoString* GameObject_Get_Custom_PropTag(MonoObject* self)
{
    return GameObjectBindings::GetTag(*WrapperToNativeOrRaise<GameObject>(self));
}

static void GameObject_Set_Custom_PropTag(MonoObject* self, MonoString* value)
{
    GameObject& gameObject = *WrapperToNativeOrRaise<GameObject>(self);
    // The object is converted before the tag, so on a dead object with an undefined tag the dead
    // object is the error, the reverse of CompareTag. The tag number is then narrowed to 16 bits.
    gameObject.SetTag((UInt16)ManagedStringToTag(value));
}

// The tag is checked before the object: an undefined tag is the error even on a dead object.
static ScriptingBool GameObject_CUSTOM_CompareTag(MonoObject* self, MonoString* tag)
{
    const int number = ManagedStringToTag(tag);
    // Tags are compared as numbers; the object's tag name is never looked up, so this does not
    // raise for an object whose own tag is undefined, as get_tag does.
    return WrapperToNativeOrRaise<GameObject>(self)->GetTag() == number ? 1 : 0;
}

static MonoObject* GameObject_CUSTOM_FindGameObjectWithTag(MonoString* tag)
{
    // The name becomes a number before the search, so an undefined tag raises instead of looking
    // like a search that found nothing.
    const int number = ManagedStringToTag(tag);
    return GetManagedWrapper(FindGameObjectWithTag((UInt16)number));
}

static MonoArray* GameObject_CUSTOM_FindGameObjectsWithTag(MonoString* tag)
{
    const int number = ManagedStringToTag(tag);
    // One scratch list for every call, emptied at the start of each.
    static std::vector<GameObject*> s_Found;
    // Clearing keeps the vector's capacity, so later calls can reuse the memory. Pointers from the
    // previous call remain in it until here and may be stale by then; they are dropped without
    // being read.
    s_Found.clear();
    FindGameObjectsWithTag((UInt16)number, s_Found);
    // Copied into a list of Object pointers, the form WrapperArray takes. The copy also leaves the
    // shared list out of the step that makes the wrappers.
    std::vector<Object*> objects(s_Found.begin(), s_Found.end());
    return WrapperArray(GameObjectClass(), objects);
}

// The refusal text of a failed add is logged against the game object; the result is null.
static MonoObject* AddedComponentOrLog(GameObject& gameObject, Component* component, const std::string& error)
{
    if (component == nullptr)
    {
        // The text goes out as an ordinary log message, not an error or exception; the instance ID
        // ties it to the game object. A script learns of the failure only from the null result.
        LogMessage(error.c_str(), 0, "", 0, LogModeLog, gameObject.GetInstanceID());
        return nullptr;
    }
    return GetManagedWrapper(component);
}

static MonoObject* GameObject_CUSTOM_AddComponent(MonoObject* self, MonoString* className)
{
    GameObject& gameObject = *WrapperToNativeOrRaise<GameObject>(self);
    std::string error;
    // The error string is filled by the add itself and is used only when no component comes back.
    Component* component = AddComponentByClassName(gameObject, ManagedStringToStdString(className), &error);
    return AddedComponentOrLog(gameObject, component, error);
}

// An engine class is added by its class ID; any other class as a script component bound to the
// script of that class (made for it when it has no script asset).
static MonoObject* GameObject_CUSTOM_Internal_AddComponentWithType(MonoObject* self, MonoReflectionType* componentType)
{
    GameObject& gameObject = *WrapperToNativeOrRaise<GameObject>(self);
    const ComponentType resolved = ResolveComponentType(componentType);
    std::string error;
    Component* component = nullptr;
    if (resolved.classID >= 0)
        component = AddComponent(gameObject, resolved.classID, nullptr, &error);
    else if (resolved.scriptClass != nullptr)
    {
        MonoManager* manager = GetMonoManagerPtr();
        // A script already known for the class is reused; a new one is made only when the lookup
        // gives none.
        Object* script = manager ? manager->FindScriptByClass(resolved.scriptClass) : nullptr;
        if (script == nullptr)
            script = CreateMonoScriptForClass(resolved.scriptClass);
        // The class ID is MonoBehaviour for every script component, so the script argument is what
        // says which class to create. Engine classes pass null there.
        component = AddComponent(gameObject, ClassID(MonoBehaviour), script, &error);
    }
    else
        return nullptr;
    return AddedComponentOrLog(gameObject, component, error);
}

// The managed object under construction becomes the new game object's wrapper.
static void GameObject_CUSTOM_Internal_CreateGameObject(MonoObject* mono, MonoString* name)
{
    GameObject* gameObject;
    // A null name is passed on as a null pointer, which keeps "no name given" distinct from an
    // empty name. In the other branch the temporary string lives until the call returns, so its
    // c_str pointer must not be kept longer.
    if (name == nullptr)
        gameObject = NewGameObjectWithTransform(nullptr);
    else
        gameObject = NewGameObjectWithTransform(ManagedStringToStdString(name).c_str());
    // When no game object was made, the managed object stays without a native one. On success the
    // script's own object is attached, so no second wrapper is created.
    if (gameObject != nullptr)
        AttachManagedWrapper(mono, gameObject);
}

// A name or a "/"-separated path; a leading "/" starts at the roots.
static MonoObject* GameObject_CUSTOM_Find(MonoString* name)
{
    Transform* found = FindTransformWithAbsolutePath(ManagedStringToStdString(name).c_str());
    // The path search yields a Transform, but scripts expect the game object, so its owner is
    // returned. A path that leads nowhere gives null.
    return found ? GetManagedWrapper(found->GetGameObjectPtr()) : nullptr;
}

// Both wrappers are converted first (null or dead raises); the clip is sampled with its own wrap
// mode by animation playback when it is part of the program, and nothing happens otherwise.
static void GameObject_CUSTOM_SampleAnimation(MonoObject* self, MonoObject* clip, float time)
{
    GameObject& gameObject = *WrapperToNativeOrRaise<GameObject>(self);
    Object& animationClip = *WrapperToNativeOrRaise<Object>(clip);
    SampleAnimation(gameObject, animationClip, time, AnimationClipGetWrapMode(animationClip));
}

static void GameObject_CUSTOM_PlayAnimation(MonoObject* self, MonoObject* animation)
{
    (void)animation;
    // Only reports an error against the object; nothing is played and the animation argument is
    // ignored.
    ErrorStringObject("gameObject.PlayAnimation(); is not supported anymore. Use animation.Stop();", WrapperInstanceID(self));
}

static void GameObject_CUSTOM_StopAnimation(MonoObject* self)
{
    ErrorStringObject("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();", WrapperInstanceID(self));
}

// Messages by method name to the game object's scripts. The options have no effect: a message
// that no script receives is no error.
static void GameObject_CUSTOM_SendMessageUpwards(MonoObject* self, MonoString* methodName, MonoObject* value, SInt32 options)
{
    (void)options;
    GameObject& gameObject = *WrapperToNativeOrRaise<GameObject>(self);
    // Self is converted before the method name, so a null or dead object raises before any message
    // is sent. The value is handed on as a managed object, without conversion.
    SendMessageUpwardsToMonoBehaviours(gameObject, ManagedStringToStdString(methodName).c_str(), value);
}

static void GameObject_CUSTOM_SendMessage(MonoObject* self, MonoString* methodName, MonoObject* value, SInt32 options)
{
    (void)options;
    GameObject& gameObject = *WrapperToNativeOrRaise<GameObject>(self);
    SendMessageToMonoBehaviours(gameObject, ManagedStringToStdString(methodName).c_str(), value);
}

static void GameObject_CUSTOM_BroadcastMessage(MonoObject* self, MonoString* methodName, MonoObject* parameter, SInt32 options)
{
    (void)options;
    GameObject& gameObject = *WrapperToNativeOrRaise<GameObject>(self);
    // Differs from the two calls above only in the native function, which decides which objects
    // get the message.
    BroadcastMessageToMonoBehaviours(gameObject, ManagedStringToStdString(methodName).c_str(), parameter);
}

// Each row pairs the managed name, class and method joined by "::", with its function. The get_
// and set_ rows are property accessors. A new call needs its own row here, and its parameters must
// match the managed declaration, because a managed call carries its arguments by position.
static const InternalCallEntry kOrvelEngineGameObject_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::CreatePrimitive", GameObject_CUSTOM_CreatePrimitive),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::GetComponent", GameObject_CUSTOM_GetComponent),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::GetComponentByName", GameObject_CUSTOM_GetComponentByName),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::get_isStatic", GameObject_Get_Custom_PropIsStatic),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::set_isStatic", GameObject_Set_Custom_PropIsStatic),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::get_isStaticBatchable", GameObject_Get_Custom_PropIsStaticBatchable),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::GetComponentsInternal", GameObject_CUSTOM_GetComponentsInternal),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::get_transform", GameObject_Get_Custom_PropTransform),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::get_rigidbody", GameObject_Get_Custom_PropRigidbody),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::get_camera", GameObject_Get_Custom_PropCamera),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::get_light", GameObject_Get_Custom_PropLight),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::get_animation", GameObject_Get_Custom_PropAnimation),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::get_constantForce", GameObject_Get_Custom_PropConstantForce),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::get_renderer", GameObject_Get_Custom_PropRenderer),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::get_audio", GameObject_Get_Custom_PropAudio),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::get_guiText", GameObject_Get_Custom_PropGuiText),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::get_networkView", GameObject_Get_Custom_PropNetworkView),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::get_guiElement", GameObject_Get_Custom_PropGuiElement),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::get_guiTexture", GameObject_Get_Custom_PropGuiTexture),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::get_collider", GameObject_Get_Custom_PropCollider),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::get_hingeJoint", GameObject_Get_Custom_PropHingeJoint),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::get_particleEmitter", GameObject_Get_Custom_PropParticleEmitter),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::get_particleSystem", GameObject_Get_Custom_PropParticleSystem),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::get_layer", GameObject_Get_Custom_PropLayer),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::set_layer", GameObject_Set_Custom_PropLayer),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::get_active", GameObject_Get_Custom_PropActive),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::set_active", GameObject_Set_Custom_PropActive),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::SetActive", GameObject_CUSTOM_SetActive),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::get_activeSelf", GameObject_Get_Custom_PropActiveSelf),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::get_activeInHierarchy", GameObject_Get_Custom_PropActiveInHierarchy),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::SetActiveRecursively", GameObject_CUSTOM_SetActiveRecursively),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::get_tag", GameObject_Get_Custom_PropTag),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::set_tag", GameObject_Set_Custom_PropTag),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::CompareTag", GameObject_CUSTOM_CompareTag),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::FindGameObjectWithTag", GameObject_CUSTOM_FindGameObjectWithTag),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::FindGameObjectsWithTag", GameObject_CUSTOM_FindGameObjectsWithTag),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::AddComponent", GameObject_CUSTOM_AddComponent),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::Internal_AddComponentWithType", GameObject_CUSTOM_Internal_AddComponentWithType),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::Internal_CreateGameObject", GameObject_CUSTOM_Internal_CreateGameObject),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::SendMessageUpwards", GameObject_CUSTOM_SendMessageUpwards),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::SendMessage", GameObject_CUSTOM_SendMessage),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::BroadcastMessage", GameObject_CUSTOM_BroadcastMessage),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::SampleAnimation", GameObject_CUSTOM_SampleAnimation),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::PlayAnimation", GameObject_CUSTOM_PlayAnimation),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::StopAnimation", GameObject_CUSTOM_StopAnimation),
    ORVEL_INTERNAL_CALL("OrvelEngine.GameObject::Find", GameObject_CUSTOM_Find),
};
// Publishes the table under the group name. The call functions are static, so this group is their
// only way out to the code that registers them.
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineGameObject, kOrvelEngineGameObject_Calls);
