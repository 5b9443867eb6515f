/*
 * Connects engine components with their managed scripts in both directions. Messages by name run
 * from a game object through its script components to a managed method, and may continue down or
 * up the transform hierarchy. Delayed invokes queue a copied method name with one shared callback,
 * which is also the key used to cancel or query them. Further functions find the script asset
 * behind a managed class and give a script object made with new its engine object. The last part
 * fills a table of functions that the component code uses to ask about scripts, and that table
 * must be installed before it can be used.
 */
#include "Runtime/Mono/MonoScriptServices.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

// Formats in two passes, first to measure and then to write. A format that yields "A.B" measures
// 3, so the string gets 3 characters and the second pass is given 4 to include the terminator. An
// encoding error gives a negative length and returns an empty string.
std::string FormatScriptText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass consumes its argument list, so it works on a copy and leaves the first
    // list intact for the writing pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? (size_t)length : 0, '\0');
    if (length > 0)
        std::vsnprintf(&text[0], (size_t)length + 1, format, args);
    va_end(args);
    return text;
}

// ---------------------------------------------------------------------------------------------
// Messages by name

namespace
{
    // Looks the component up again just before use. Null means that it was destroyed, is no script
    // component, or no longer belongs to the expected game object.
    MonoBehaviour* ResolveReceiver(SInt32 instanceID, SInt32 gameObjectID)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr || !object->IsDerivedFrom(ClassID(MonoBehaviour)))
            return nullptr;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
        return behaviour->GetGameObjectInstanceID() == gameObjectID ? behaviour : nullptr;
    }

    // Result of one game object's delivery.
    struct Delivery
    {
        bool received = false;
        // When set, the reference passed to the delivery is dangling and the caller must not touch
        // the game object again.
        bool gameObjectDestroyed = false;
    };

    // Calls the named method on each script component of one active game object. An inactive
    // object receives nothing, and components without a managed instance or without such a method
    // are skipped.
    Delivery DeliverToGameObject(GameObject& gameObject, const char* name, MonoObject* argument)
    {
        Delivery delivery;
        if (!gameObject.IsActive())
            return delivery;
        const SInt32 gameObjectID = gameObject.GetInstanceID();
        // Called scripts may add, remove or destroy components, so the receivers are fixed
        // beforehand as instance IDs instead of pointers. A component added during the delivery
        // does not get this message.
        std::vector<SInt32> receivers;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            if (gameObject.GetComponentClassIDAtIndex(i) == ClassID(MonoBehaviour))
                if (Component* component = gameObject.GetComponentPtrAtIndex(i))
                    receivers.push_back(component->GetInstanceID());

        for (SInt32 receiverID : receivers)
        {
            MonoBehaviour* behaviour = ResolveReceiver(receiverID, gameObjectID);
            if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
                continue;
            ScriptingMethod* method = behaviour->FindMethod(name);
            if (method == nullptr)
                continue;
            // Set before the call, so the message counts as received even when the method destroys
            // its own object.
            delivery.received = true;
            behaviour->CallMethodOrStartCoroutine(method, argument);
            // The ID is the only way to ask whether the object survived, since the reference may
            // already be invalid.
            if (Object::IDToPointer(gameObjectID) == nullptr)
            {
                delivery.gameObjectDestroyed = true;
                return delivery;
            }
        }
        return delivery;
    }

    Transform* TransformOf(GameObject& gameObject)
    {
        return static_cast<Transform*>(gameObject.QueryComponentExactClassID(ClassID(Transform)));
    }

    // Delivers to the object first and then, depth first, to its descendants. It takes an ID
    // because a script called for one child may destroy its siblings; such an ID no longer
    // resolves and simply returns false.
    bool Broadcast(SInt32 gameObjectID, const char* name, MonoObject* argument)
    {
        GameObject* gameObject = DynamicCastByClassID<GameObject>(Object::IDToPointer(gameObjectID));
        if (gameObject == nullptr)
            return false;
        const Delivery delivery = DeliverToGameObject(*gameObject, name, argument);
        // The object can only have been destroyed by a method that was called, so the message was
        // received. Its transform is gone too, so there are no children to visit.
        if (delivery.gameObjectDestroyed)
            return true;
        bool received = delivery.received;
        // Collected after the object's own delivery, so children its scripts just added are
        // included. An inactive object still gets here, and its children are visited.
        std::vector<SInt32> children;
        if (Transform* transform = TransformOf(*gameObject))
            for (int i = 0; i < transform->GetChildrenCount(); ++i)
                if (Transform* child = transform->GetChild(i))
                    children.push_back(child->GetGameObjectInstanceID());
        // The compound assignment does not short-circuit: every child gets the message even after
        // an earlier one received it.
        for (SInt32 child : children)
            received |= Broadcast(child, name, argument);
        return received;
    }
}

bool SendMessageToMonoBehaviours(GameObject& gameObject, const char* name, MonoObject* argument)
{
    return DeliverToGameObject(gameObject, name, argument).received;
}

bool BroadcastMessageToMonoBehaviours(GameObject& gameObject, const char* name, MonoObject* argument)
{
    return Broadcast(gameObject.GetInstanceID(), name, argument);
}

// Walks from the object to the root and does not stop at the first receiver. The result is true
// when any object on the way received the message.
bool SendMessageUpwardsToMonoBehaviours(GameObject& gameObject, const char* name, MonoObject* argument)
{
    bool received = false;
    SInt32 current = gameObject.GetInstanceID();
    while (GameObject* target = DynamicCastByClassID<GameObject>(Object::IDToPointer(current)))
    {
        const Delivery delivery = DeliverToGameObject(*target, name, argument);
        received |= delivery.received;
        if (delivery.gameObjectDestroyed)
            return true;
        // The parent is read after the delivery, so a script that moves its object to another
        // parent redirects the rest of the walk.
        Transform* transform = TransformOf(*target);
        Transform* parent = transform ? transform->GetParent() : nullptr;
        if (parent == nullptr)
            break;
        current = parent->GetGameObjectInstanceID();
    }
    return received;
}

// ---------------------------------------------------------------------------------------------
// Delayed invokes

namespace
{
    // Runs when a delayed call is due; the user data is the name copied by InvokeDelayed. The call
    // does nothing when the object or its managed instance is gone.
    void InvokeDelayedCallback(Object* object, void* userData)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
        if (behaviour != nullptr && behaviour->GetInstance() != nullptr)
            behaviour->CallMessageIfPresent(static_cast<const char*>(userData));
    }

    // Must stay paired with the strdup in InvokeDelayed, which allocates with malloc.
    void FreeInvokeName(void* userData)
    {
        std::free(userData);
    }

    // Compares the name stored with a queued call to the requested one; 1 is a match.
    int MatchesInvokeName(void* callUserData, void* name)
    {
        return std::strcmp(static_cast<const char*>(callUserData), static_cast<const char*>(name)) == 0 ? 1 : 0;
    }
}

void CheckInvokeRepeatRate(float rate)
{
    // Zero is accepted, as is 0.5, while 0.000001 and negative rates throw. The negated comparison
    // also rejects NaN, which a plain "less or equal" test would let through.
    if (rate != 0.0f && !(rate > 0.00001f))
        ThrowOrvelException("Invoke repeat rate has to be larger than 0.00001F)");
}

void InvokeDelayed(MonoBehaviour& behaviour, const char* name, float delay, float rate)
{
    // Checked before the name is copied, so a rejected rate leaves no allocation behind.
    CheckInvokeRepeatRate(rate);
    // The caller's string need not outlive this function. The queued call owns the copy and
    // releases it through FreeInvokeName.
    char* copy = strdup(name ? name : "");
    CallDelayed(&InvokeDelayedCallback, PPtr<Object>(&behaviour), delay, copy, rate, &FreeInvokeName,
        DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate);
}

void CancelInvokeByName(MonoBehaviour& behaviour, const char* name)
{
    // A null name is replaced just as in InvokeDelayed, so the matcher never hands null to strcmp.
    // It does not mean every call here; CancelAllInvokes does that.
    if (DelayedCallManager* delayed = GetDelayedCallManager())
        delayed->CancelCallDelayed(PPtr<Object>(&behaviour), &InvokeDelayedCallback, &MatchesInvokeName,
            const_cast<char*>(name ? name : ""));
}

void CancelAllInvokes(MonoBehaviour& behaviour)
{
    // Without a matcher, names are not compared; the behaviour and the shared callback alone
    // select the calls.
    if (DelayedCallManager* delayed = GetDelayedCallManager())
        delayed->CancelCallDelayed(PPtr<Object>(&behaviour), &InvokeDelayedCallback, nullptr, nullptr);
}

bool IsInvokePending(MonoBehaviour& behaviour, const char* name)
{
    DelayedCallManager* delayed = GetDelayedCallManager();
    // Unlike in CancelInvokeByName, a null name here drops the matcher and asks whether any invoke
    // of this behaviour is pending.
    return delayed != nullptr && delayed->HasDelayedCall(PPtr<Object>(&behaviour), &InvokeDelayedCallback,
        name ? &MatchesInvokeName : nullptr, const_cast<char*>(name));
}

// ---------------------------------------------------------------------------------------------
// Script objects made by managed code

MonoScript* GetScriptForCreateInstance(MonoClass* klass)
{
    // Each failed check logs its own reason and returns null, so callers need not report anything.
    // This one comes first because the later messages need the class's name.
    if (klass == nullptr)
    {
        ErrorString("Instance couldn't be created because type was null.");
        return nullptr;
    }
    MonoManager* manager = GetMonoManagerPtr();
    MonoScript* script = manager ? static_cast<MonoScript*>(manager->FindScriptByClass(klass)) : nullptr;
    const char* name = mono_class_get_name(klass);
    if (script == nullptr)
    {
        ErrorString(FormatScriptText("Instance of %s couldn't be created because there is no script with that name.", name));
        return nullptr;
    }
    // Finding a script asset is not enough: its kind must be one of the two derived from
    // ScriptableObject, so a component script is refused here.
    const int kind = script->GetScriptKind();
    if (kind != kScriptTypeScriptableObjectDerived && kind != kScriptTypeEditorScriptableObjectDerived)
    {
        ErrorString(FormatScriptText("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", name));
        return nullptr;
    }
    if (script->GetClass() == nullptr)
    {
        ErrorString(FormatScriptText("Instance of %s couldn't be created. All script needs to successfully compile first!", name));
        return nullptr;
    }
    return script;
}

// Gives an engine object to a managed instance that was constructed directly. An instance whose
// wrapper already holds an instance ID is left alone, as is null.
void CreateScriptableObjectFromNew(MonoObject* instance)
{
    if (instance == nullptr || WrapperInstanceID(instance) != 0)
        return;
    MonoClass* klass = mono_object_get_class(instance);
    const char* nameSpace = mono_class_get_namespace(klass);
    const char* name = mono_class_get_name(klass);
    // The dot is printed only after a non-empty namespace: "Game" and "Item" give "Game.Item", a
    // class without a namespace just "Item". The warning precedes the lookup, so it appears even
    // when no object can be made.
    WarningString(FormatScriptText("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
        nameSpace, *nameSpace ? "." : "", name, name));

    MonoScript* script = GetScriptForCreateInstance(klass);
    if (script == nullptr)
        return;
    MonoBehaviour* behaviour = NewObjectWithLabel<MonoBehaviour>(kMemBaseObject);
    AllocateAndRegisterInstanceID(behaviour);
    // Hands over the instance that managed code already holds, so the new behaviour is tied to
    // that object. It comes before the script's Reset, which needs an instance to run on.
    behaviour->SetScript(PPtr<MonoScript>(script), instance);
    behaviour->Reset();
    behaviour->CallScriptReset();
    // Awake comes last, when the ID, the script and the reset values are in place.
    behaviour->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// ---------------------------------------------------------------------------------------------
// The core's component rules

namespace
{
    // An unchecked cast: callers test for MonoScript first.
    MonoScript& AsScript(Object& script)
    {
        return static_cast<MonoScript&>(script);
    }

    bool IsScriptBehaviour(Component& component)
    {
        return component.IsDerivedFrom(ClassID(MonoBehaviour));
    }

    // This and the next helpers accept any object; one that is not a script gives a neutral answer
    // instead of a bad cast.
    int ScriptKind(Object& script)
    {
        return script.IsDerivedFrom(ClassID(MonoScript)) ? AsScript(script).GetScriptKind() : kScriptTypeNotInitialized;
    }

    bool IsEditorScript(Object& script)
    {
        return script.IsDerivedFrom(ClassID(MonoScript)) && AsScript(script).IsEditorScript();
    }

    std::string ScriptClassName(Object& script)
    {
        return script.IsDerivedFrom(ClassID(MonoScript)) ? std::string(AsScript(script).GetScriptClassName()) : std::string();
    }

    std::string ScriptFullClassName(Object& script)
    {
        return script.IsDerivedFrom(ClassID(MonoScript)) ? AsScript(script).GetScriptFullClassName() : std::string();
    }

    // Classes cross this interface as untyped pointers, so its users need no runtime headers.
    void* ScriptManagedClass(Object& script)
    {
        return script.IsDerivedFrom(ClassID(MonoScript)) ? AsScript(script).GetClass() : nullptr;
    }

    // AttributeHelperEngine.GetRequiredComponents of the script class's System.Type.
    void RequiredComponents(Object& script, std::vector<RequiredComponentType>& out)
    {
        MonoManager* manager = GetMonoManagerPtr();
        MonoClass* klass = static_cast<MonoClass*>(ScriptManagedClass(script));
        if (manager == nullptr || klass == nullptr)
            return;
        ScriptingMethod* method = manager->GetCommonClasses().attributeHelperEngine_GetRequiredComponents;
        if (method == nullptr)
            return;
        void* arguments[1] = { mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)) };
        MonoArray* types = reinterpret_cast<MonoArray*>(InvokeMethodLogged(method->monoMethod, arguments, nullptr));
        // Null covers both a method that returned nothing and a failed call; in either case the
        // output stays as it was.
        if (types == nullptr)
            return;
        for (uintptr_t i = 0; i < mono_array_length(types); ++i)
        {
            MonoReflectionType* type = mono_array_get(types, MonoReflectionType*, i);
            MonoClass* required = type ? mono_class_from_mono_type(mono_reflection_type_get_type(type)) : nullptr;
            // An entry is added for every array element, even a null one, which leaves
            // managedClass null. Callers must therefore check that field before using the class.
            RequiredComponentType entry;
            entry.managedClass = required;
            if (required != nullptr)
            {
                entry.namespaceName = mono_class_get_namespace(required);
                entry.name = mono_class_get_name(required);
            }
            out.push_back(entry);
        }
    }

    Object* ScriptForManagedClass(void* klass)
    {
        MonoManager* manager = GetMonoManagerPtr();
        return manager ? manager->FindScriptByClass(static_cast<MonoClass*>(klass)) : nullptr;
    }

    Object* ScriptByClassName(const std::string& name)
    {
        MonoManager* manager = GetMonoManagerPtr();
        return manager ? manager->FindScriptByClassName(name.c_str()) : nullptr;
    }

    void SetScriptOfComponent(Component& component, Object* script)
    {
        // Other components are ignored silently. A null script is passed on as an empty reference.
        if (IsScriptBehaviour(component))
            static_cast<MonoBehaviour&>(component).SetScript(PPtr<MonoScript>(static_cast<MonoScript*>(script)));
    }

    Object* ScriptOfComponent(Component& component)
    {
        return IsScriptBehaviour(component) ? static_cast<MonoBehaviour&>(component).GetScript() : nullptr;
    }

    void* ManagedClassOfComponent(Component& component)
    {
        // All script components share one engine class ID, so the class must come from the script
        // itself. For other components the manager's table by class ID is enough.
        if (IsScriptBehaviour(component))
            return static_cast<MonoBehaviour&>(component).GetScriptClass();
        MonoManager* manager = GetMonoManagerPtr();
        return manager ? manager->GetManagedClassForClassID(component.GetClassID()) : nullptr;
    }

    bool IsSubclassOf(void* klass, void* base)
    {
        return klass != nullptr && base != nullptr && IsManagedSubclass(static_cast<MonoClass*>(klass), static_cast<MonoClass*>(base));
    }

    bool IsInsideDestruction(Component& component)
    {
        return IsScriptBehaviour(component) && static_cast<MonoBehaviour&>(component).IsDestroying();
    }

    // Filled by position, so the order must follow the members of ComponentScriptingServices.
    // ScriptClassName and ScriptFullClassName have the same signature, and swapping them would
    // compile unnoticed.
    const ComponentScriptingServices kServices = {
        &ScriptKind, &IsEditorScript, &ScriptClassName, &ScriptFullClassName, &ScriptManagedClass, &RequiredComponents,
        &ScriptForManagedClass, &ScriptByClassName, &SetScriptOfComponent, &ScriptOfComponent, &ManagedClassOfComponent,
        &IsSubclassOf, &IsInsideDestruction, &MonoBehaviourGetExecutionOrder,
    };
}

void InstallComponentScriptingServices()
{
    // Only the address is passed; the table has static storage, so it stays valid after this call.
    SetComponentScriptingServices(&kServices);
}
