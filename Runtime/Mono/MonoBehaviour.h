#pragma once
// The script component (class 114): the native side of one script attached to a game object,
// and of a script object (a ScriptableObject instance) that has no game object.
//
// It binds a managed instance of the class its MonoScript names (the instance is the object's
// one wrapper), shares the class's MonoScriptCache for the message methods, joins the per-frame
// passes for the methods the script has, runs the lifecycle messages in their fixed order,
// delivers engine messages with typed arguments and owns the coroutines started on it.
//
// Lifecycle: unbound -> bound (SetScript / BindScriptInstance) -> awoken (Awake, from AfterLoad
// or EnterManagers) -> in the managers (lists linked, OnEnable) -> started (Start and Main once,
// at the first delayed-call pass or the first per-frame call that finds them pending) -> out of
// the managers (OnDisable) -> destroying (OnDestroy) -> destroyed. Enabling again re-enters the
// managers: OnEnable again, Start never again.
//
// Script code may destroy the component from inside any call. The managed instance's
// native-pointer field is cleared then, so every sequence below keeps the instance in a local
// and re-tests that field after each call into managed code, ending the sequence when it is
// clear, without touching the (possibly freed) component again. Main thread only.

#include <cstddef>
#include <string>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/EngineString.h"

struct _MonoObject;
struct _MonoClass;
struct ScriptingMethod;
struct MonoScriptCache;
struct LivenessState;
class Component;
class Coroutine;
class MonoScript;

class MonoBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(MonoBehaviour, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit MonoBehaviour(MemLabelId label);
    // Under the object-registry lock: unbinds the instance and stops the coroutines (handles are
    // freed, no managed code runs); then unlinks every list node.
    ~MonoBehaviour() override;

    // --- Object, Component and Behaviour operations ---
    void AwakeAfterLoad(AwakeFromLoadMode mode) override { AfterLoad(mode); }
    void CallScriptReset() override { CallResetMessage(); }
    // The game object's name; a script object's own name.
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool HasPerInstanceTypeTree() const override { return true; }
    UInt32 GetSupportedMessages() override { return GetMessageHandlingMask(); }
    void WillDestroyComponent() override { BeforeDestroy(); }
    void Deactivate(DeactivateOperation operation) override { PrepareDeactivation(operation); }
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override { EnterManagers(); }
    void RemoveFromManager() override { LeaveManagers(); }

    // --- Binding ---
    // Stores the script and binds a new instance (or the given one, a script object made by
    // managed code). Returns the script's instance ID.
    int SetScript(PPtr<MonoScript> script, _MonoObject* instance = nullptr);
    void BindScriptInstance(_MonoObject* instance);
    void UnbindScriptInstance();
    PPtr<MonoScript> GetScriptPPtr() const { return m_Script; }
    MonoScript* GetScript() const;

    // The bound instance (this object's wrapper), or null.
    _MonoObject* GetInstance() const { return static_cast<_MonoObject*>(GetCachedScriptingObject()); }
    // The instance exists and still points at its native object.
    static bool IsInstanceAlive(_MonoObject* instance, const MonoBehaviour* behaviour);
    const MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    // The cache's script kind; -1 without one.
    int GetScriptKind() const;
    _MonoClass* GetScriptClass() const;
    std::string GetScriptClassName() const;
    std::string GetScriptFullClassName() const;
    // The script's execution order; 0 without a script.
    int GetExecutionOrder() const;
    bool GetDidAwake() const { return m_DidAwake; }
    bool GetDidStart() const { return m_DidStart; }
    bool GetGUILayoutFlag() const { return m_UseGUILayout; }
    // Inside its own destruction (OnDisable or OnDestroy may be running).
    bool IsDestroying() const { return m_IsDestroying; }
    // The message method of a slot (CommonMessageMethod, or 20 + an engine message ID); null
    // when the script lacks it or the behaviour is unbound.
    ScriptingMethod* GetMethod(int slot) const;
    // The script's audio filter (the audio subsystem's handle); null when it has none. The
    // creating form makes it when the script has "OnAudioFilterRead".
    void* GetAudioFilter() const { return m_AudioFilterDSP; }
    void* GetOrCreateAudioFilter();

    // --- Lifecycle ---
    void AfterLoad(AwakeFromLoadMode mode);
    void EnterManagers();
    void LeaveManagers();
    void CallAwake();
    // Main, then Start, once (each may start a coroutine).
    void DelayedStartCall();
    // Update (0), LateUpdate (1), FixedUpdate (2): the start sequence first when still pending.
    void CallPerFrameMethod(int slot);
    void CallOnRenderObject();
    // The script's image filter: the start sequence first when still pending, then
    // OnRenderImage with the two textures' wrappers (null for the back buffer).
    void RenderImageFilter(Object* source, Object* destination);
    // OnDisable and OnDisableINTERNAL for script objects; whether the instance is still alive.
    bool CallDisableMessages();
    void BeforeDestroy();
    void PrepareDeactivation(DeactivateOperation operation);
    void CallResetMessage();

    // --- Method calls ---
    // Any method of the script class or its bases by name.
    ScriptingMethod* FindMethod(const char* name) const;
    // True when no exception was raised.
    bool InvokeMethod(ScriptingMethod* method);
    // The parameterless method of that name, base classes included; true when there was one.
    bool CallMessageIfPresent(const char* name);
    // The call behind messages by name and coroutine starts (argument conversions included).
    _MonoObject* InvokeMethodWithArgument(ScriptingMethod* method, _MonoObject* argument, _MonoObject** exception);
    // Calls the method; a method returning IEnumerator starts a coroutine over the result.
    Coroutine* CallMethodOrStartCoroutine(ScriptingMethod* method, _MonoObject* argument);
    Coroutine* HandleCoroutineReturnValue(ScriptingMethod* method, _MonoObject* result);

    // --- Engine messages ---
    static void DeliverEngineMessage(Object* receiver, int messageID, MessagePayload& data);
    static bool AcceptsEngineMessage(Object* receiver, int messageID, MessagePayload& data);
    UInt32 GetMessageHandlingMask() const;

    // --- Coroutines ---
    // Runs the first step at once; null when it could not start or already finished.
    Coroutine* CreateCoroutine(_MonoObject* enumerator, ScriptingMethod* startingMethod);
    Coroutine* StartCoroutine(const char* name, _MonoObject* argument);
    _MonoObject* StartCoroutineByNameWrapped(const char* name, _MonoObject* argument);
    _MonoObject* StartCoroutineFromEnumerator(_MonoObject* enumerator);
    // Cancels the queued continuations of coroutines started by that method name.
    void StopCoroutineByName(const char* name);
    void StopAllCoroutines();
    // The managed census from the instance and from each coroutine's managed object.
    void ContinueCensus(LivenessState* census);
    // Coroutine records still linked to this behaviour (tests and diagnostics).
    int GetCoroutineCount() const { return m_Coroutines.size(); }
    // Links a new record (Coroutine.cpp).
    void AddCoroutine(ListNode<Coroutine>& node) { m_Coroutines.push_back(node); }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();
    static void CleanupClass();

private:
    // The instance, after the start sequence when it is still pending; null without an instance
    // or when the start destroyed it.
    _MonoObject* InstanceAfterPendingStart();
    void AddToBehaviourLists();
    // The node of a per-frame slot's manager (Update, LateUpdate or FixedUpdate).
    BehaviourListNode& PerFrameNode(int slot);
    void AddRenderAndAudioFilters();
    bool HasStartMethod() const;
    // Invokes a slot's method when the script has it; false when the instance died.
    bool CallSlotIfPresent(_MonoObject* instance, int slot);
    void DetachAllCoroutines();
    // The script read by a read transfer: bound at once (the fields follow), or left to the
    // wake when there is none.
    void ApplyReadScript(PPtr<MonoScript> script);

    PPtr<MonoScript> m_Script;
    EngineString m_Name;
    // What a per-frame call reads, next to the object's first fields: the behaviour managers'
    // pass fetches the object's first two cache lines ahead of the call.
    MonoScriptCache* m_ScriptCache;
    // The cache's method array while an instance is bound.
    ScriptingMethod* const* m_Methods;
    int m_MethodCount;
    bool m_DidAwake;
    bool m_DidStart;
    List<Coroutine> m_Coroutines;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    BehaviourListNode m_GUINode;
    BehaviourListNode m_RenderObjectNode;
    void* m_AudioFilterDSP;
    bool m_UseGUILayout;
    bool m_IsDestroying;
    // Set by a read transfer: the stored script is bound when the object wakes.
    bool m_NeedsBinding;
};

// Programs that only make and store data (the data-folder builder) bind scripts without their
// messages: a behaviour bound while this is set has no message methods, so no Awake, OnEnable,
// Start, Update or OnDestroy of game code runs in such a program; constructors and field
// initializers still run, so the stored fields start from the class's own defaults. The
// alternative, keeping the built game objects inactive, lost: their stored activity would then
// have to differ from their state in memory. Main thread; set before the first script is bound.
void SetScriptMessagesSuspended(bool suspended);
bool AreScriptMessagesSuspended();

// Runs the script's disable messages before it is unloaded; true when the component is a script.
bool MonoBehaviourCallDisableMessages(Component& behaviour);

// Continues a managed census from what a script holds: its managed instance, then the managed
// object of each coroutine it runs (whose locals live in that object's fields). False for anything
// that is not a script.
bool MonoBehaviourContinueCensus(Component& behaviour, LivenessState* census);

struct AnimationEvent;

// Calls the script's method named by the event's function name, if its class has one, with at
// most one argument chosen by the method's parameter type (float, int, string, enum, Object or a
// managed AnimationEvent detached from the native event after the call), logging the animation
// event's signature error for other methods. Animation playback sets the event's firing state and
// the immediate-destroy guard around the call, and calls only scripts of active game objects.
void MonoBehaviourFireAnimationEvent(Component& behaviour, AnimationEvent& event);
// The class-list entry of class 114.
void RegisterClass_MonoBehaviour();
// The instance ID of a script behaviour's script (0 for anything else or without a script).
SInt32 MonoBehaviourGetScriptInstanceID(Component& behaviour);
// The memory of a script behaviour's managed instance: its address and its class's instance size.
// False (both zero) for anything else or without an instance.
bool MonoBehaviourGetInstanceMemory(Component& behaviour, const char** outBegin, std::size_t* outSize);
// True when the object is a script behaviour whose script class, or one of its base classes, is
// named `className` (with or without its namespace): a reference of that declared class may
// hold it.
bool MonoBehaviourIsOfScriptClass(Object& object, const char* className);
// Binds a script behaviour without a game object (a script asset) to the script (class 115): the
// SetScript of tools that make such objects. False for anything else.
bool MonoBehaviourSetScript(Object& behaviour, Object& script);
// The execution order of a script behaviour's script (0 for anything else); clones and loaded
// levels wake their scripts in this order.
int MonoBehaviourGetExecutionOrder(Object& behaviour);
