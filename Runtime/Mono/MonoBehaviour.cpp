/*
 * Ties a native component to the managed object of its script and carries the engine's calls to
 * that object. Binding holds the script's cache, makes or takes over the instance and points the
 * method table at the cache; a slot without a method is simply passed over. Entering the managers
 * joins the per-frame lists, schedules the start and sends awake and enable messages, and leaving
 * takes this back. Managed code can destroy the behaviour in the middle of a call, so code that
 * goes on afterwards first compares the instance it remembered through IsInstanceAlive.
 */
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <cstring>

#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoLiveness.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptServices.h"
#include "Runtime/Mono/ScriptBatchCalls.h"
#include "Runtime/Mono/ScriptFieldTransfer.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingBindingServices.h"
#include "Runtime/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethodCache.h"
#include "Runtime/Scripting/ScriptingThreads.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/AsyncOperation.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    const int kCameraClassID = 20;

    // Read only while binding: a behaviour bound while this is set gets its instance but no
    // methods, and one bound earlier keeps its table.
    bool gScriptMessagesSuspended = false;

    const CommonScriptingClasses* BehaviourCommonClasses()
    {
        // There are no common classes before the manager exists or after it has gone, so callers
        // test for null.
        MonoManager* manager = GetMonoManagerPtr();
        return manager ? &manager->GetCommonClasses() : nullptr;
    }

    bool IsScriptObjectKind(int kind)
    {
        // Objects of these kinds get their enable and disable messages from AfterLoad,
        // CallDisableMessages and BeforeDestroy rather than from the managers.
        return kind == kScriptTypeScriptableObjectDerived || kind == kScriptTypeEditorScriptableObjectDerived;
    }

    void DelayedStartCallback(Object* object, void*)
    {
        // The call was registered through a PPtr and may come after the object has gone.
        if (object != nullptr)
            static_cast<MonoBehaviour*>(object)->DelayedStartCall();
    }

    // Logs a binding problem with the behaviour as context.
    void ReportBinding(const std::string& message, const MonoBehaviour& behaviour, bool warning)
    {
        DebugStringToFile(message, 0, __FILE__, __LINE__, warning ? LogModeWarning : LogModeError,
            behaviour.GetInstanceID());
    }

    // Says why a script's kind leaves its behaviour without an instance; nothing for a kind that
    // binds one.
    void ReportBindingProblem(int kind, MonoScript* script, const MonoScriptCache* cache,
        const MonoBehaviour& behaviour)
    {
        // The abstract case reads the cache without a test because its kind can only have come
        // from a cache. The kind for "not initialized" also stands for a script without a cache,
        // so that case tests it.
        switch (kind)
        {
            case kScriptTypeMonoBehaviourMissing:
                ReportBinding("The referenced script on this Behaviour is missing!", behaviour, true);
                break;
            case kScriptTypeClassIsAbstract:
                ReportBinding(FormatScriptText("The class in script file named '%s' is abstract. "
                    "Change script to be not abstract!", cache->className), behaviour, false);
                break;
            case kScriptTypeClassNotFound:
                ReportBinding(FormatScriptText("The class defined in script file named '%s' does not match the "
                    "file name!", script->GetName()), behaviour, false);
                break;
            case kScriptTypeClassNotDerived:
                ReportBinding(FormatScriptText("The class defined in the script file named '%s' is not derived "
                    "from MonoBehaviour or ScriptableObject!", script->GetName()), behaviour, false);
                break;
            case kScriptTypeNotInitialized:
                ReportBinding(FormatScriptText("The class in script file named '%s' is not yet initialized!",
                    cache ? cache->className : script->GetScriptClassName()), behaviour, false);
                break;
            default:
                break;
        }
    }

    int ManagedTypeCode(MonoClass* klass)
    {
        // Gives the code of the class's own type, MONO_TYPE_I4 for a boxed Int32, ready to compare
        // with a parameter's code. The 0 for a null class matches none of the codes tested in
        // InvokeMethodWithArgument.
        return klass ? (int)mono_type_get_type(mono_class_get_type(klass)) : 0;
    }
}

MonoBehaviour::MonoBehaviour(MemLabelId label)
    : Behaviour(label), m_Name(label), m_ScriptCache(nullptr), m_Methods(nullptr), m_MethodCount(0), m_DidAwake(false),
      m_DidStart(false), m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this), m_GUINode(this),
      m_RenderObjectNode(this), m_AudioFilterDSP(nullptr), m_UseGUILayout(true), m_IsDestroying(false),
      m_NeedsBinding(false)
{
}

MonoBehaviour::~MonoBehaviour()
{
    {
        // Nothing here calls managed code: unbinding clears two fields, frees a handle and empties
        // the batch calls' entries, and stopping the coroutines frees their handles and records.
        ObjectRegistryAutoLock lock;
        UnbindScriptInstance();
        StopAllCoroutines();
    }
    if (m_AudioFilterDSP != nullptr)
        DestroyScriptAudioFilter(m_AudioFilterDSP);
    m_AudioFilterDSP = nullptr;
    // The nodes are members of this object: one left in a list would leave a manager walking into
    // freed memory.
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
    DetachAllCoroutines();
}

// ---------------------------------------------------------------------------------------------
// Queries

bool MonoBehaviour::IsInstanceAlive(MonoObject* instance, const MonoBehaviour* behaviour)
{
    // Unbinding clears the wrapper's native pointer, so the comparison fails once the behaviour is
    // destroyed or has another instance. The behaviour's address is only compared, never followed,
    // so it may already be stale.
    return instance != nullptr && WrapperNativePointer(instance) == behaviour;
}

MonoScript* MonoBehaviour::GetScript() const
{
    return m_Script.GetObject();
}

int MonoBehaviour::GetScriptKind() const
{
    // Without a cache the answer is the same as for a script whose class is not initialized.
    return m_ScriptCache ? m_ScriptCache->scriptKind : kScriptTypeNotInitialized;
}

MonoClass* MonoBehaviour::GetScriptClass() const
{
    return m_ScriptCache ? m_ScriptCache->klass : nullptr;
}

std::string MonoBehaviour::GetScriptClassName() const
{
    MonoScript* script = GetScript();
    return script ? std::string(script->GetScriptClassName()) : std::string();
}

std::string MonoBehaviour::GetScriptFullClassName() const
{
    MonoScript* script = GetScript();
    return script ? script->GetScriptFullClassName() : std::string();
}

int MonoBehaviour::GetExecutionOrder() const
{
    MonoScript* script = GetScript();
    return script ? script->GetExecutionOrder() : 0;
}

ScriptingMethod* MonoBehaviour::GetMethod(int slot) const
{
    // The unsigned comparison also refuses negative slots: -1 becomes the largest unsigned value.
    // While nothing is bound the count is 0, so every slot reads as null.
    return (unsigned)slot < (unsigned)m_MethodCount ? m_Methods[slot] : nullptr;
}

bool MonoBehaviour::HasStartMethod() const
{
    // Either slot is enough, since DelayedStartCall runs both.
    return GetMethod(kCoroutineStartMethod) != nullptr || GetMethod(kCoroutineMainMethod) != nullptr;
}

const char* MonoBehaviour::GetName() const
{
    // m_Name speaks only for a behaviour without a game object, though Transfer stores it for any.
    if (GetGameObjectPtr() != nullptr)
        return Component::GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (GetGameObjectPtr() != nullptr)
        Component::SetName(name);
    else
        m_Name.assign(name ? name : "");
}

// ---------------------------------------------------------------------------------------------
// Binding

int MonoBehaviour::SetScript(PPtr<MonoScript> script, MonoObject* instance)
{
    // Setting the same script again keeps the current instance and does not look at the one passed
    // in. With no script on either side, the only effect is the warning.
    if (script.GetInstanceID() == m_Script.GetInstanceID())
    {
        if (script.GetInstanceID() != 0)
            return script.GetInstanceID();
        ReportBinding("The referenced script on this Behaviour is missing!", *this, true);
        return 0;
    }
    m_Script = script;
    // The binding happens right here; a flag left set would make AfterLoad bind again and replace
    // the instance.
    m_NeedsBinding = false;
    const bool wasAdded = IsAddedToManager();
    // The managers are left while the old instance and methods are still bound, so the disable
    // messages reach the old script. They are entered again only when the new one is in place.
    if (wasAdded)
        LeaveManagers();
    BindScriptInstance(instance);
    if (wasAdded)
        EnterManagers();
    return m_Script.GetInstanceID();
}

void MonoBehaviour::UnbindScriptInstance()
{
    // The batch calls hold the instance: they go with it.
    ReleaseScriptBatchCall(m_UpdateNode);
    ReleaseScriptBatchCall(m_LateUpdateNode);
    ReleaseScriptBatchCall(m_FixedUpdateNode);
    if (MonoObject* instance = GetInstance())
    {
        // From here on the wrapper names no object, for managed code that still holds a reference
        // to it.
        SetWrapperInstanceID(instance, 0);
        // Clears the native-pointer field and frees the pinned handle.
        SetCachedScriptingObject(nullptr);
    }
    // The table lies inside the cache, so the pointer has to be dropped before the cache's
    // reference is given up.
    m_Methods = nullptr;
    m_MethodCount = 0;
    if (m_ScriptCache != nullptr)
    {
        m_ScriptCache->Release();
        m_ScriptCache = nullptr;
    }
}

void MonoBehaviour::BindScriptInstance(MonoObject* instance)
{
    // Starting from the unbound state releases the previous cache and handle, so binding again
    // holds each of them once.
    UnbindScriptInstance();

    MonoScript* script = GetScript();
    int kind = kScriptTypeMonoBehaviourMissing;
    if (script != nullptr)
    {
        // This reference is given back by UnbindScriptInstance, even when no instance is made
        // below.
        m_ScriptCache = script->RetainScriptCache();
        kind = m_ScriptCache ? m_ScriptCache->scriptKind : kScriptTypeNotInitialized;
    }

    // A script whose stored data the reader refused has been named by it: the behaviours that use
    // the script say nothing more about it.
    if (script == nullptr || !IsStoredDataRefused(script->GetInstanceID()))
        ReportBindingProblem(kind, script, m_ScriptCache, *this);
    // Relies on the kinds that can have an instance standing next to each other in the
    // enumeration. For any other kind the cache stays, so GetScriptKind can still tell why there
    // is no instance.
    if (kind < kScriptTypeMonoBehaviourDerived || kind > kScriptTypeEditorScriptableObjectDerived)
        return;
    // Managed objects can be made only on a thread the runtime knows. ApplyReadScript attaches a
    // loading thread before it gets here.
    if (!CheckThreadAttachedToRuntime())
        return;

    if (instance != nullptr)
        AttachManagedWrapper(instance, this);
    else
    {
        MonoObject* created = NewManagedObject(m_ScriptCache->klass);
        if (created == nullptr)
        {
            ReportBinding(FormatScriptText("The script behaviour '%s' could not be instantiated!", m_ScriptCache->className), *this, false);
            return;
        }
        // The wrapper is attached before the constructor runs, so a constructor or field
        // initializer that uses the component already reaches this behaviour. An exception from it
        // is logged, and the instance stays bound.
        AttachManagedWrapper(created, this);
        MonoObject* thrown = nullptr;
        InvokeDefaultConstructor(created, &thrown);
        if (thrown != nullptr)
            LogManagedException(thrown, GetInstanceID(), "");
    }
    if (gScriptMessagesSuspended)
        return;
    // Points straight into the cache's vector. The reference held in m_ScriptCache keeps it alive,
    // and the vector must not grow while a behaviour is bound to it.
    m_Methods = m_ScriptCache->methods.data();
    m_MethodCount = (int)m_ScriptCache->methods.size();
}

void SetScriptMessagesSuspended(bool suspended) { gScriptMessagesSuspended = suspended; }

bool AreScriptMessagesSuspended() { return gScriptMessagesSuspended; }

// ---------------------------------------------------------------------------------------------
// Lifecycle

bool MonoBehaviour::CallSlotIfPresent(MonoObject* instance, int slot)
{
    // The result says whether the caller may go on using the behaviour, not whether the method
    // succeeded: it is true when the slot is empty, and also after an exception that left the
    // behaviour alive.
    if (ScriptingMethod* method = GetMethod(slot))
    {
        InvokeMethod(method);
        return IsInstanceAlive(instance, this);
    }
    return true;
}

void MonoBehaviour::AfterLoad(AwakeFromLoadMode mode)
{
    // Makes up for a read that found no script: ApplyReadScript only set the flag, and binding now
    // reports the missing script.
    if (m_NeedsBinding)
    {
        m_NeedsBinding = false;
        BindScriptInstance(nullptr);
    }
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetSupportedMessagesDirty();

    MonoObject* instance = GetInstance();
    // This branch serves what will not enter the managers now. A disabled script on an active game
    // object still gets its awake message, without an enable message; script objects get both; a
    // component on an inactive game object waits for its awake.
    if (instance == nullptr || !GetEnabled() || !IsActive())
    {
        if (instance != nullptr && !m_DidAwake)
        {
            const bool scriptObject = IsScriptObjectKind(GetScriptKind());
            if (IsActive() || scriptObject)
            {
                CallAwake();
                // The object may be gone here, so not even the base class's part may run.
                if (!IsInstanceAlive(instance, this))
                    return;
            }
            if (scriptObject && !CallSlotIfPresent(instance, kOnEnableMethod))
                return;
        }
    }
    Behaviour::AwakeAfterLoad(mode);
}

void MonoBehaviour::CallAwake()
{
    // Set before the call, so an activation caused from within the awake method does not run it a
    // second time.
    m_DidAwake = true;
    if (ScriptingMethod* method = GetMethod(kAwakeMethod))
    {
        MonoObject* instance = GetInstance();
        // InvokeMethod is false when the method threw or its arguments were refused; a script that
        // failed to wake is disabled if it still exists.
        if (!InvokeMethod(method) && IsInstanceAlive(instance, this))
            SetEnabled(false);
    }
}

void MonoBehaviour::EnterManagers()
{
    MonoObject* instance = GetInstance();
    if (instance == nullptr)
        return;
    // Scheduled on each entry, also after the script has started: DelayedStartCall then returns at
    // once through m_DidStart, and LeaveManagers cancels a call that is still waiting.
    if (HasStartMethod())
        CallDelayed(&DelayedStartCallback, PPtr<Object>(this), -10.0f, nullptr, 0.0f, nullptr,
            DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate |
                DelayedCallManager::kRunStartupFrame);
    AddToBehaviourLists();
    if (!m_DidAwake)
    {
        CallAwake();
        // The awake method can destroy or disable the behaviour; the enable message and the
        // filters are then left out. The same test follows the enable message.
        if (!IsInstanceAlive(instance, this) || !GetEnabled())
            return;
    }
    if (GetMethod(kOnEnableMethod) != nullptr && IsActive())
    {
        InvokeMethod(GetMethod(kOnEnableMethod));
        if (!IsInstanceAlive(instance, this) || !GetEnabled())
            return;
    }
    AddRenderAndAudioFilters();
}

void MonoBehaviour::AddToBehaviourLists()
{
    // A node joins a list only when the script has the method for it, so the managers do not visit
    // scripts that have nothing to run. The execution order places it among the others.
    const int order = GetExecutionOrder();
    if (GetMethod(kUpdateMethod) != nullptr)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (GetMethod(kFixedUpdateMethod) != nullptr)
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (GetMethod(kLateUpdateMethod) != nullptr)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    if (GetMethod(kRenderObjectMethod) != nullptr)
        AddScriptToOnRenderObject(m_RenderObjectNode);
    if (GetMethod(kGUIMethod) != nullptr)
        AddScriptToGUI(m_GUINode);
}

void MonoBehaviour::AddRenderAndAudioFilters()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (ScriptingMethod* filter = GetMethod(kRenderImageFilterMethod); filter != nullptr && gameObject != nullptr)
    {
        // An image filter needs a camera on the same game object; without one nothing is
        // registered, and LeaveManagers makes the same lookup to remove it.
        Component* camera = gameObject->QueryComponentExactClassID(kCameraClassID);
        const CommonScriptingClasses* common = BehaviourCommonClasses();
        if (camera != nullptr && common != nullptr)
            AddScriptImageFilter(*camera, *this, MethodHasAttribute(filter, common->imageEffectTransformsToLDR),
                MethodHasAttribute(filter, common->imageEffectOpaque));
    }
    // The filter is made once and then kept: leaving the managers only bypasses it, entering lifts
    // the bypass, and the destructor frees it.
    if (m_AudioFilterDSP == nullptr && GetMethod(kAudioFilterReadMethod) != nullptr && IsActive())
        m_AudioFilterDSP = CreateScriptAudioFilter(*this);
    if (m_AudioFilterDSP != nullptr)
        SetScriptAudioFilterBypass(m_AudioFilterDSP, false);
}

void* MonoBehaviour::GetOrCreateAudioFilter()
{
    // Unlike AddRenderAndAudioFilters, this does not ask whether the behaviour is active and
    // leaves the bypass alone. Null means that the script has no audio filter method.
    if (m_AudioFilterDSP == nullptr && GetMethod(kAudioFilterReadMethod) != nullptr)
        m_AudioFilterDSP = CreateScriptAudioFilter(*this);
    return m_AudioFilterDSP;
}

void MonoBehaviour::LeaveManagers()
{
    // The nodes leave the lists before any message is sent, so no manager still holds them if the
    // disable method destroys the behaviour.
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();

    MonoObject* instance = GetInstance();
    if (instance != nullptr && GetMethod(kRenderImageFilterMethod) != nullptr)
    {
        GameObject* gameObject = GetGameObjectPtr();
        Component* camera = gameObject ? gameObject->QueryComponentExactClassID(kCameraClassID) : nullptr;
        if (camera != nullptr)
            RemoveScriptImageFilter(*camera, *this);
    }
    // A script that never woke gets no disable message. The test also covers a null instance.
    if (!IsInstanceAlive(instance, this) || !m_DidAwake)
        return;
    if (!CallSlotIfPresent(instance, kOnDisableMethod) || !CallSlotIfPresent(instance, kOnDisableInternalMethod))
        return;
    // A script disabled before it started must not start while disabled; EnterManagers schedules
    // the call anew.
    if (HasStartMethod())
        if (DelayedCallManager* delayed = GetDelayedCallManager())
            delayed->CancelCallDelayed(PPtr<Object>(this), &DelayedStartCallback, nullptr, nullptr);
    if (m_AudioFilterDSP != nullptr)
        SetScriptAudioFilterBypass(m_AudioFilterDSP, true);
}

void MonoBehaviour::DelayedStartCall()
{
    if (m_DidStart)
        return;
    // Set before the methods run, so a call that comes back here from within them cannot start the
    // script twice.
    m_DidStart = true;
    MonoObject* instance = GetInstance();
    // The main method goes first and may be a coroutine, as the start method may. If it destroys
    // the behaviour, the start method is not called.
    if (ScriptingMethod* main = GetMethod(kCoroutineMainMethod))
    {
        CallMethodOrStartCoroutine(main, nullptr);
        if (!IsInstanceAlive(instance, this))
            return;
    }
    if (ScriptingMethod* start = GetMethod(kCoroutineStartMethod))
        CallMethodOrStartCoroutine(start, nullptr);
}

MonoObject* MonoBehaviour::InstanceAfterPendingStart()
{
    // Makes sure the start method has run before the first per-frame or render call, even when the
    // scheduled call has not come yet. The result is null when there is no instance or when
    // starting destroyed the behaviour, so callers need one test.
    MonoObject* instance = GetInstance();
    if (instance == nullptr || m_DidStart)
        return instance;
    DelayedStartCall();
    return IsInstanceAlive(instance, this) ? instance : nullptr;
}

void MonoBehaviour::CallPerFrameMethod(int slot)
{
    MonoObject* instance = InstanceAfterPendingStart();
    if (instance == nullptr)
        return;
    // The slot and the active state are read after the pending start, which can change both.
    ScriptingMethod* method = GetMethod(slot);
    if (method == nullptr || !IsActive())
        return;
    if (ScriptingDirectCallThunk direct = m_ScriptCache->perFrameCalls[slot])
    {
        // Ready for the pass's batches from here on; this call is made the same way, so that it
        // behaves (and an exception in it is logged) exactly as the batched ones.
        BehaviourListNode& node = PerFrameNode(slot);
        EnsureScriptBatchCall(node, instance, *m_ScriptCache, slot);
        // True means that the batch call has made this call, so the direct one must not follow.
        if (CallScriptBatchCall(node, this))
            return;
        // The ID is taken before the call, because the script may destroy the behaviour and the
        // exception still needs a context to be logged with.
        const int context = GetInstanceID();
        void* thrown = nullptr;
        direct(instance, &thrown);
        if (thrown != nullptr)
            LogManagedException(static_cast<MonoObject*>(thrown), context, "");
        return;
    }
    InvokeMethod(method);
}

BehaviourListNode& MonoBehaviour::PerFrameNode(int slot)
{
    // Any slot but the first two falls through to the fixed-update node, so only the three
    // per-frame slots may be passed.
    return slot == kUpdateMethod ? m_UpdateNode : slot == kLateUpdateMethod ? m_LateUpdateNode : m_FixedUpdateNode;
}

void MonoBehaviour::Update()
{
    CallPerFrameMethod(kUpdateMethod);
}

void MonoBehaviour::LateUpdate()
{
    CallPerFrameMethod(kLateUpdateMethod);
}

void MonoBehaviour::FixedUpdate()
{
    CallPerFrameMethod(kFixedUpdateMethod);
}

void MonoBehaviour::CallOnRenderObject()
{
    // Rendering can reach a script before its scheduled start, so the pending start is run here
    // too.
    if (InstanceAfterPendingStart() == nullptr)
        return;
    if (ScriptingMethod* method = GetMethod(kRenderObjectMethod); method != nullptr && IsActive())
        InvokeMethod(method);
}

void MonoBehaviour::RenderImageFilter(Object* source, Object* destination)
{
    if (InstanceAfterPendingStart() == nullptr)
        return;
    ScriptingMethod* method = GetMethod(kRenderImageFilterMethod);
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.object = GetInstance();
    invocation.logContext = this;
    invocation.arguments.PushObject(GetManagedWrapper(source));
    invocation.arguments.PushObject(GetManagedWrapper(destination));
    invocation.Invoke();
}

bool MonoBehaviour::CallDisableMessages()
{
    MonoObject* instance = GetInstance();
    if (GetScript() == nullptr || instance == nullptr)
        return true;
    // Only script objects are sent messages here; components get theirs from LeaveManagers. The &&
    // leaves out the second message when the first destroyed the behaviour.
    if (IsScriptObjectKind(GetScriptKind()))
        CallSlotIfPresent(instance, kOnDisableMethod) && CallSlotIfPresent(instance, kOnDisableInternalMethod);
    return IsInstanceAlive(instance, this);
}

void MonoBehaviour::BeforeDestroy()
{
    // Reached when one of the messages below destroys the object again. The second request is
    // logged and dropped, so the messages go out once.
    if (m_IsDestroying)
    {
        ErrorStringObject("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour", this);
        return;
    }
    m_IsDestroying = true;
    MonoObject* instance = GetInstance();
    // A script that never woke is not told of its destruction either.
    if (instance == nullptr || !m_DidAwake)
        return;
    if (IsScriptObjectKind(GetScriptKind()))
        if (!CallSlotIfPresent(instance, kOnDisableMethod) || !CallSlotIfPresent(instance, kOnDisableInternalMethod))
            return;
    CallSlotIfPresent(instance, kOnDestroyMethod);
}

void MonoBehaviour::PrepareDeactivation(DeactivateOperation operation)
{
    if ((int)operation != 1)
        StopAllCoroutines();
    Behaviour::Deactivate(operation);
}

void MonoBehaviour::CallResetMessage()
{
    // The player always plays: Reset is an editor message.
}

// ---------------------------------------------------------------------------------------------
// Method calls

ScriptingMethod* MonoBehaviour::FindMethod(const char* name) const
{
    // Without an instance there is nothing to call a method on, so every name counts as not found.
    return m_ScriptCache && GetInstance() ? m_ScriptCache->FindMethod(name) : nullptr;
}

bool MonoBehaviour::InvokeMethod(ScriptingMethod* method)
{
    ScriptingInvocation invocation(method);
    invocation.object = GetInstance();
    invocation.logContext = this;
    invocation.TrimArgumentsToMethod();
    // A refused check returns false without running the method, so a caller cannot tell it from an
    // exception.
    if (!invocation.Check())
        return false;
    invocation.Invoke();
    // The invocation is a local, so its exception can be read even if the method destroyed this
    // behaviour.
    return invocation.exception == nullptr;
}

bool MonoBehaviour::CallMessageIfPresent(const char* name)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = GetScriptClass();
    if (manager == nullptr || klass == nullptr || GetInstance() == nullptr)
        return false;
    // Looks the name up through the manager's cache, so it also finds methods that have no slot.
    // Only an instance method without parameters will do.
    ScriptingMethod* method = manager->GetMethodCache().GetMethodOfClass(klass, name, kScriptingMethodNoParameters);
    if (method == nullptr || !method->isInstance)
        return false;
    InvokeMethod(method);
    // True says the method was found and called, even if it threw.
    return true;
}

MonoObject* MonoBehaviour::InvokeMethodWithArgument(ScriptingMethod* method, MonoObject* argument, MonoObject** exception)
{
    *exception = nullptr;
    // The exception is cleared before any return, so callers may test it after every outcome.
    MonoObject* instance = GetInstance();
    if (method == nullptr || instance == nullptr || !CheckThreadAttachedToRuntime())
        return nullptr;
    const int parameterCount = MethodParameterCount(method);
    // An argument given to a method without parameters is dropped.
    if (parameterCount == 0)
        return CallMethodRaw(method, instance, nullptr, exception);

    if (parameterCount == 1 && argument != nullptr)
    {
        MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
        void* iterator = nullptr;
        MonoType* parameterType = mono_signature_get_params(signature, &iterator);
        MonoClass* parameterClass = mono_class_from_mono_type(parameterType);
        const int parameterCode = (int)mono_type_get_type(parameterType);
        MonoClass* argumentClass = mono_object_get_class(argument);
        const int argumentCode = ManagedTypeCode(argumentClass);

        // Stays null when no rule below fits the argument to the parameter. mono_runtime_invoke
        // wants a pointer to the raw value for a value type, hence the unboxing, and the object
        // itself for a reference type.
        void* direct = nullptr;
        // Mono's codes from BOOLEAN to R8 are contiguous and cover bool, char and all integer and
        // floating types of fixed size. A boxed Int32 for a float parameter has code I4 against
        // R4, so it goes through ConvertNumericArgument.
        if (parameterCode >= MONO_TYPE_BOOLEAN && parameterCode <= MONO_TYPE_R8)
        {
            if (argumentCode == parameterCode)
                direct = mono_object_unbox(argument);
            else if (MonoObject* converted = ConvertNumericArgument(argument, parameterCode))
                direct = mono_object_unbox(converted);
        }
        else if (parameterCode == MONO_TYPE_STRING)
            direct = argumentCode == MONO_TYPE_STRING ? argument : nullptr;
        else if (parameterCode == MONO_TYPE_OBJECT)
            direct = argument;
        else if (parameterCode == MONO_TYPE_VALUETYPE)
            direct = argumentClass == parameterClass ? mono_object_unbox(argument) : nullptr;
        else if (parameterCode == MONO_TYPE_CLASS)
            direct = IsManagedSubclass(argumentClass, parameterClass) ? argument : nullptr;

        if (direct != nullptr)
        {
            void* arguments[1] = { direct };
            return mono_runtime_invoke(method->monoMethod, instance, arguments, exception);
        }
        // Arguments that fit no simple rule, an array parameter for example, are left to a managed
        // helper that calls the method by name. The helper is static, so the instance travels as
        // its first argument and the target is null.
        const CommonScriptingClasses* common = BehaviourCommonClasses();
        if (common == nullptr || common->setupCoroutine_InvokeMember == nullptr)
            return nullptr;
        void* arguments[3] = { instance, CStringToManagedString(MethodName(method)), argument };
        return mono_runtime_invoke(common->setupCoroutine_InvokeMember->monoMethod, nullptr, arguments, exception);
    }

    // Reached with more than one parameter, or with one parameter and no argument. The method is
    // not called.
    std::string message = FormatScriptText("Failed to call function %s of class %s\n", MethodName(method), GetScriptClassName().c_str());
    if (argument != nullptr)
        message += FormatScriptText("Calling function %s with 1 parameter but the function requires %d.", MethodName(method), parameterCount);
    else
        message += FormatScriptText("Calling function %s with no parameters but the function requires %d.", MethodName(method), parameterCount);
    ErrorStringObject(message, this);
    return nullptr;
}

Coroutine* MonoBehaviour::CallMethodOrStartCoroutine(ScriptingMethod* method, MonoObject* argument)
{
    // Taken before the call, while the behaviour surely still exists.
    const int context = GetInstanceID();
    MonoObject* instance = GetInstance();
    MonoObject* thrown = nullptr;
    MonoObject* result = InvokeMethodWithArgument(method, argument, &thrown);
    if (thrown != nullptr)
    {
        LogManagedException(thrown, context, "");
        return nullptr;
    }
    // A null result is a method that returns nothing or returned null: there is nothing to
    // continue. A destroyed behaviour cannot own a coroutine.
    if (result == nullptr || !IsInstanceAlive(instance, this))
        return nullptr;
    return HandleCoroutineReturnValue(method, result);
}

Coroutine* MonoBehaviour::HandleCoroutineReturnValue(ScriptingMethod* method, MonoObject* result)
{
    const CommonScriptingClasses* common = BehaviourCommonClasses();
    // The declared return type must be IEnumerator itself. A method declared to return a class
    // that implements it starts no coroutine.
    if (common == nullptr || common->iEnumerator == nullptr || MethodReturnClass(method) != common->iEnumerator)
        return nullptr;
    return CreateCoroutine(result, method);
}

// ---------------------------------------------------------------------------------------------
// Engine messages

void MonoBehaviour::DeliverEngineMessage(Object* receiver, int messageID, MessagePayload& data)
{
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(receiver);
    MonoObject* instance = behaviour.GetInstance();
    // The table holds the common methods first and the engine messages after them, so message 3 is
    // at kCommonMessageMethodCount + 3.
    ScriptingMethod* method = behaviour.GetMethod(kCommonMessageMethodCount + messageID);
    if (instance == nullptr || method == nullptr)
        return;
    const MessageIdentifier& message = GetMessageHandler().GetMessageIdentifier(messageID);
    // A disabled script still receives messages that do not carry this option.
    if (!behaviour.GetEnabled() && (message.options & MessageIdentifier::kDontSendToDisabled) != 0)
        return;

    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.logContext = &behaviour;
    switch (data.kind)
    {
        case kMessageKindNone:
            break;
        case kMessageKindInt:
            invocation.arguments.PushInt(data.GetInt());
            break;
        case kMessageKindBool:
            invocation.arguments.PushBool(data.GetBool());
            break;
        case kMessageKindFloat:
            invocation.arguments.PushFloat(data.GetFloat());
            break;
        case kMessageKindControllerColliderHit:
        {
            MonoObject* object = static_cast<MonoObject*>(data.scriptObject);
            // A handler without parameters expects no class, so it passes the test and the hit is
            // trimmed away below. A parameter the hit cannot be assigned to is reported and the
            // call dropped.
            MonoClass* expected = MethodParameterCount(method) > 0 ? MethodFirstParameterClass(method) : nullptr;
            if (object != nullptr && expected != nullptr && !IsManagedSubclass(mono_object_get_class(object), expected))
            {
                ErrorStringObject(FormatScriptText("%s couldn't be called because the expected parameter %s doesn't match %s.",
                    MethodName(method), mono_class_get_name(expected), mono_class_get_name(mono_object_get_class(object))),
                    &behaviour);
                return;
            }
            invocation.arguments.PushObject(object);
            break;
        }
        // The conversion is skipped for a handler that takes no parameter, as its result would be
        // thrown away.
        case kMessageKindCollision:
            // A fresh managed collision for each receiving script, as its side sees the record.
            invocation.arguments.PushObject(
                MethodParameterCount(method) > 0 ? ConvertInstalledCollisionToManaged(*static_cast<const ContactRecord*>(data.GetPointer())) : nullptr);
            break;
        case kMessageKindCollision2D:
            // No 2D physics in this engine: nothing sends it.
            return;
        // Any other kind carries an engine object, which is passed as its managed wrapper.
        default:
            invocation.arguments.PushObject(GetManagedWrapper(data.GetObject()));
            break;
    }
    // Drops what the method does not declare, so a handler may be written with or without the
    // parameter.
    invocation.TrimArgumentsToMethod();
    MonoObject* result = invocation.Invoke();
    // A message handler can itself be a coroutine. The behaviour is used again only if the handler
    // left it alive.
    if (invocation.exception == nullptr && result != nullptr && IsInstanceAlive(instance, &behaviour))
        behaviour.HandleCoroutineReturnValue(method, result);
}

bool MonoBehaviour::AcceptsEngineMessage(Object* receiver, int messageID, MessagePayload&)
{
    const MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(receiver);
    // The same instance and slot tests as in DeliverEngineMessage, without regard to the enabled
    // state, which is looked at on delivery.
    return behaviour.GetInstance() != nullptr && behaviour.GetMethod(kCommonMessageMethodCount + messageID) != nullptr;
}

UInt32 MonoBehaviour::GetMessageHandlingMask() const
{
    if (GetInstance() == nullptr)
        return 0;
    // The test for a negative ID is needed: -1 would give the slot just below the first message,
    // which belongs to a common method, and a script having that method would seem to handle the
    // message.
    auto has = [this](const MessageIdentifier& message) {
        return message.messageID >= 0 && GetMethod(kCommonMessageMethodCount + message.messageID) != nullptr;
    };
    // Some messages share a bit. A script with a collision-enter method and an animator-move
    // method gets 2 | 64 = 66; adding a collision-exit method changes nothing.
    UInt32 mask = 0;
    if (has(kOnCollisionStay))
        mask |= 1;
    if (has(kOnCollisionEnter) || has(kOnCollisionExit))
        mask |= 2;
    if (has(kOnWillRenderObject))
        mask |= 16;
    if (has(kAnimatorMove))
        mask |= 64;
    if (has(kAnimatorIK))
        mask |= 128;
    if (has(kOnCollision2DEnter) || has(kOnCollision2DExit) || has(kOnCollision2DStay))
        mask |= 256;
    return mask;
}

// ---------------------------------------------------------------------------------------------
// Coroutines

Coroutine* MonoBehaviour::CreateCoroutine(MonoObject* enumerator, ScriptingMethod* startingMethod)
{
    const CommonScriptingClasses* common = BehaviourCommonClasses();
    ScriptingMethod* moveNext = nullptr;
    ScriptingMethod* current = nullptr;
    if (common != nullptr && enumerator != nullptr && common->iEnumerator_MoveNext && common->iEnumerator_Current)
    {
        // The interface methods are resolved to the enumerator's own ones once and kept in the
        // coroutine, which need not look them up at each step.
        moveNext = ManagedObjectVirtualMethod(enumerator, common->iEnumerator_MoveNext);
        current = ManagedObjectVirtualMethod(enumerator, common->iEnumerator_Current);
    }
    // Also taken for a null enumerator or when the common classes are not there, as both pointers
    // are then still null.
    if (moveNext == nullptr || current == nullptr)
    {
        if (startingMethod != nullptr)
            LogStringObject(FormatScriptText("Coroutine '%s' couldn't be started!", MethodName(startingMethod)), this);
        else
            LogStringObject("Coroutine couldn't be started!", this);
        return nullptr;
    }

    Coroutine* coroutine = new Coroutine();
    coroutine->m_Enumerator = enumerator;
    // The pinned handle keeps the enumerator alive and in place, so the raw pointer in
    // m_Enumerator stays valid while native code alone refers to it.
    coroutine->m_Handle = NewPinnedHandle(enumerator);
    coroutine->m_StartingMethod = startingMethod;
    coroutine->m_MoveNext = moveNext;
    coroutine->m_Current = current;
    coroutine->m_Behaviour = this;
    // The coroutine must be in the list before it runs, so that a first step that stops all
    // coroutines finds it there.
    AddCoroutine(coroutine->m_ListNode);

    Coroutine::Run(coroutine);
    // Read before Release, which may free the record. A count of 1 means only the reference given
    // up here was left, so the coroutine has ended or been stopped and null is returned; with 2
    // something still waits to continue it, and the pointer stays good.
    const int count = coroutine->m_RefCount;
    Coroutine::Release(coroutine);
    return count < 2 ? nullptr : coroutine;
}

Coroutine* MonoBehaviour::StartCoroutine(const char* name, MonoObject* argument)
{
    if (!IsActive())
    {
        ErrorStringObject(FormatScriptText("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name,
            GetName()), this);
        return nullptr;
    }
    // Finds nothing when the behaviour has no instance, so that case ends in the same message as
    // an unknown name.
    ScriptingMethod* method = FindMethod(name);
    if (method == nullptr)
    {
        ErrorStringObject(FormatScriptText("Coroutine '%s' couldn't be started!", name), this);
        return nullptr;
    }
    return CallMethodOrStartCoroutine(method, argument);
}

MonoObject* MonoBehaviour::StartCoroutineByNameWrapped(const char* name, MonoObject* argument)
{
    return CreateManagedCoroutineObject(StartCoroutine(name, argument));
}

MonoObject* MonoBehaviour::StartCoroutineFromEnumerator(MonoObject* enumerator)
{
    if (!IsActive())
    {
        ErrorStringObject(FormatScriptText("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName()), this);
        return nullptr;
    }
    // There is no starting method to record, so a failure is logged without a name.
    return CreateManagedCoroutineObject(CreateCoroutine(enumerator, nullptr));
}

void MonoBehaviour::StopCoroutineByName(const char* name)
{
    // The comparison function and the name limit the cancelling to matching continuations. The
    // cast only suits the parameter's type.
    if (DelayedCallManager* delayed = GetDelayedCallManager())
        delayed->CancelCallDelayed(PPtr<Object>(this), &Coroutine::ContinueCoroutine, &Coroutine::CompareMethodName,
            const_cast<char*>(name));
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_Coroutines.empty())
        return;
    if (DelayedCallManager* delayed = GetDelayedCallManager())
    {
        // Cancelled before the loop, so continuations waiting for time or a frame are dealt with
        // by the manager and the loop finds only the other waits.
        delayed->CancelCallDelayed(PPtr<Object>(this), &Coroutine::ContinueCoroutine, nullptr, nullptr);
        WWW::CancelCoroutineCallbacks(*this);
    }
    // What is left waits for another coroutine or for an operation.
    while (!m_Coroutines.empty())
    {
        Coroutine* coroutine = m_Coroutines.front()->GetData();
        // Taking the front coroutine out of the list before anything else makes the loop end,
        // whatever the clean-up below does.
        coroutine->m_ListNode.RemoveFromList();
        coroutine->m_Behaviour = nullptr;
        // The link is cut on both sides before the release. Otherwise the awaited coroutine would,
        // on ending, continue a waiter whose record may be freed.
        if (Coroutine* awaited = coroutine->m_Awaited)
        {
            awaited->m_Waiter = nullptr;
            coroutine->m_Awaited = nullptr;
            Coroutine::Release(coroutine);
        }
        else if (coroutine->m_AsyncOperation != nullptr && coroutine->m_AsyncOperation->HasCoroutineCallback())
        {
            // Runs the registration's clean-up: the coroutine's one release.
            coroutine->m_AsyncOperation->CleanupCoroutine();
        }
    }
}

// Only cuts the ties to this behaviour: no reference is released, and a record that something else
// still holds lives on without an owner.
void MonoBehaviour::DetachAllCoroutines()
{
    while (!m_Coroutines.empty())
    {
        Coroutine* coroutine = m_Coroutines.front()->GetData();
        coroutine->m_ListNode.RemoveFromList();
        coroutine->m_Behaviour = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Serialization and registration

// The native header (the Behaviour part, "m_Script", "m_Name", alignment), then the fields of
// the managed instance when there is one.
template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsReading())
    {
        // Read into a local so that ApplyReadScript can compare it with the script still bound.
        PPtr<MonoScript> script;
        transfer.Transfer(script, "m_Script");
        std::string name;
        transfer.Transfer(name, "m_Name", kHiddenField);
        transfer.Align();
        m_Name.assign(name.c_str());
        // Must come before the script's fields are read, since they are written into the managed
        // instance that this makes.
        ApplyReadScript(script);
        if (MonoObject* instance = GetInstance())
            ReadScriptFields(transfer, instance, GetScriptClass());
        else if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
        {
            // Without an instance the script's fields cannot be read, and the binding has said why
            // (a missing script, a class not found, a script the reader refused): the stored fields
            // are passed over, so the read ends where the stored bytes end instead of reporting a
            // layout fault that only follows from it.
            CachedStreamReader& reader = transfer.GetCachedReader();
            reader.Skip(reader.GetRemainingBytes());
        }
    }
    else if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // Works on a copy, so a changed reference shows up against m_Script and leads to a proper
        // binding through SetScript instead of a silently replaced ID.
        PPtr<MonoScript> script = m_Script;
        transfer.Transfer(script, "m_Script");
        if (transfer.IsWritingBack() && script.GetInstanceID() != m_Script.GetInstanceID())
            SetScript(script);
        // Asked for after the possible change of script, so the remapping works on the new
        // instance.
        if (MonoObject* instance = GetInstance())
            RemapScriptFieldReferences(transfer, instance, GetScriptClass());
    }
    else
    {
        // Script, name, alignment and then fields: the order has to stay the same as in the
        // reading branch above.
        transfer.Transfer(m_Script, "m_Script");
        std::string name(m_Name.c_str());
        transfer.Transfer(name, "m_Name", kHiddenField);
        transfer.Align();
        // Without an instance only the header is written, as the fields' values live in the
        // managed object.
        if (MonoObject* instance = GetInstance())
        {
            // The remaining transfers only describe the layout: they build the type tree of the
            // same fields.
            if constexpr (TransferFunction::IsWriting())
                WriteScriptFields(transfer, instance, GetScriptClass());
            else
                BuildScriptFieldsTypeTree(transfer, instance, GetScriptClass());
        }
    }
}

void MonoBehaviour::ApplyReadScript(PPtr<MonoScript> script)
{
    if (script.GetInstanceID() == 0)
    {
        // No script: the missing script is reported when the object wakes, as for any unbound one.
        if (m_Script.GetInstanceID() != 0)
            UnbindScriptInstance();
        m_Script = script;
        // Only noted here; AfterLoad does the binding and the report.
        m_NeedsBinding = true;
        return;
    }
    // Binding makes the managed instance, also on a loading thread.
    ScriptingThreadAttachScope attach(GetCurrentScriptingDomain());
    // Reading the same script again keeps a living instance, so the stored fields are written into
    // the object that managed code already refers to.
    if (script.GetInstanceID() != m_Script.GetInstanceID())
        SetScript(script);
    else if (GetInstance() == nullptr)
        BindScriptInstance(nullptr);
}

IMPLEMENT_OBJECT_SERIALIZE(MonoBehaviour)

Object* MonoBehaviour::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<MonoBehaviour>(label);
}

void MonoBehaviour::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(MonoBehaviour), sizeof(MonoBehaviour), &MonoBehaviour::CreateInstance);
}

namespace
{
    int ExecutionOrderOfBehaviour(Object& behaviour)
    {
        return MonoBehaviourGetExecutionOrder(behaviour);
    }
}

void MonoBehaviour::InitializeClass()
{
    // Code that does not know this class reaches it through the functions handed over here:
    // message delivery with its acceptance test, the execution order for the awake queue and the
    // runner for batched per-frame calls.
    RegisterAllMessagesHandler(ClassID(MonoBehaviour), &MonoBehaviour::DeliverEngineMessage,
        &MonoBehaviour::AcceptsEngineMessage);
    AwakeQueue::SetExecutionOrderFunction(&ExecutionOrderOfBehaviour);
    InstallComponentScriptingServices();
    SetBehaviourBatchRunner(&RunScriptBatchCalls);
}

void MonoBehaviour::CleanupClass()
{
    // Takes the two hooks back, so neither the behaviour managers nor the awake queue calls into
    // the class after its clean-up.
    SetBehaviourBatchRunner(nullptr);
    AwakeQueue::SetExecutionOrderFunction(nullptr);
}

void RegisterClass_MonoBehaviour()
{
    RegisterClassCallbacks(ClassID(MonoBehaviour), &MonoBehaviour::RegisterClassRecord, &MonoBehaviour::InitializeClass,
        nullptr, &MonoBehaviour::CleanupClass);
}
ORVEL_CLASS_REGISTRATION(MonoBehaviour);

// The result tells whether the component is a script at all, not how its messages went.
bool MonoBehaviourCallDisableMessages(Component& behaviour)
{
    if (!behaviour.IsDerivedFrom(ClassID(MonoBehaviour)))
        return false;
    static_cast<MonoBehaviour&>(behaviour).CallDisableMessages();
    return true;
}

void MonoBehaviour::ContinueCensus(LivenessState* census)
{
    if (MonoObject* instance = GetInstance())
        liveness_from_root(instance, census);
    // Enumerators are held by native coroutine records through handles, so a walk from the script
    // instance need not meet them. Each is taken as a root of its own, or what only a waiting
    // coroutine uses would be missed.
    for (ListNode<Coroutine>* node = m_Coroutines.front(); node != m_Coroutines.end(); node = node->GetNext())
        if (MonoObject* enumerator = node->GetData()->m_Enumerator)
            liveness_from_root(enumerator, census);
}

bool MonoBehaviourContinueCensus(Component& behaviour, LivenessState* census)
{
    if (!behaviour.IsDerivedFrom(ClassID(MonoBehaviour)))
        return false;
    static_cast<MonoBehaviour&>(behaviour).ContinueCensus(census);
    return true;
}

namespace
{
    // The unloading of unused assets runs a going script's disable messages and takes the census
    // on from each script instance it marks.
    const bool gMonoBehaviourGarbageCollectServicesFilled = [] {
        // The initializer fills the table while static objects are set up; the constant exists
        // only to make it run.
        GarbageCollectScriptServices& services = GetGarbageCollectScriptServices();
        services.callDisableMessages = &MonoBehaviourCallDisableMessages;
        services.continueCensus = &MonoBehaviourContinueCensus;
        return true;
    }();
}

SInt32 MonoBehaviourGetScriptInstanceID(Component& behaviour)
{
    // 0 stands for a component that is no script as well as for a script behaviour without a
    // script.
    if (!behaviour.IsDerivedFrom(ClassID(MonoBehaviour)))
        return 0;
    return static_cast<MonoBehaviour&>(behaviour).GetScriptPPtr().GetInstanceID();
}

bool MonoBehaviourGetInstanceMemory(Component& behaviour, const char** outBegin, std::size_t* outSize)
{
    *outBegin = nullptr;
    *outSize = 0;
    // Both outputs are cleared before the tests, so a caller that gets false finds null and 0.
    if (!behaviour.IsDerivedFrom(ClassID(MonoBehaviour)))
        return false;
    MonoBehaviour& script = static_cast<MonoBehaviour&>(behaviour);
    MonoObject* instance = script.GetInstance();
    // The class is taken from the object itself, so the size matches the memory that really lies
    // there. It covers the instance alone, not the objects it refers to.
    MonoClass* klass = instance != nullptr ? mono_object_get_class(instance) : nullptr;
    if (klass == nullptr)
        return false;
    *outBegin = reinterpret_cast<const char*>(instance);
    *outSize = std::size_t(mono_class_instance_size(klass));
    return true;
}

int MonoBehaviourGetExecutionOrder(Object& behaviour)
{
    // Objects that are no scripts get 0, the same order as a behaviour without a script.
    if (!behaviour.IsDerivedFrom(ClassID(MonoBehaviour)))
        return 0;
    return static_cast<MonoBehaviour&>(behaviour).GetExecutionOrder();
}
