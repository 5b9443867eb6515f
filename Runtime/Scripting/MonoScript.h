#pragma once

// MonoScript (class 115): the stored asset naming one script class by class name, namespace
// and assembly. When it loads it finds the class in the loaded assemblies and builds the
// class's MonoScriptCache: the record every behaviour of the script shares, holding the class,
// its script kind, the class's methods by name and the message methods, checked once, that
// behaviours call directly by index. Building the record is where unusable message methods are
// reported ("Script error: ...").
//
// A script loaded on the loading thread builds its record there (ThreadAwake): the thread is
// attached to the managed runtime for the build and detached afterwards.

#include <map>
#include <string>

#include "Runtime/Scripting/ScriptingMethod.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Utilities/dynamic_array.h"

struct _MonoClass;
struct ScriptingMethod;
class MonoScript;

// Script kinds.
enum MonoScriptType
{
    kScriptTypeMonoBehaviourDerived = 0,
    kScriptTypeScriptableObjectDerived = 1,
    kScriptTypeEditorScriptableObjectDerived = 2,
    kScriptTypeNotInitialized = -1,
    kScriptTypeClassNotDerived = -2,
    kScriptTypeClassNotFound = -3,
    kScriptTypeClassIsAbstract = -4,
    kScriptTypeClassIsGeneric = -6,
    kScriptTypeMonoBehaviourMissing = -7
};

// Slots of the messages every script may implement; engine message i follows in slot 20 + i.
enum CommonMessageMethod
{
    kUpdateMethod = 0,
    kLateUpdateMethod = 1,
    kFixedUpdateMethod = 2,
    kAwakeMethod = 3,
    kStartMethod = 4,           // Start as a plain method only
    kMainMethod = 5,            // Main as a plain method only
    kRenderObjectMethod = 6,
    kOnEnableMethod = 7,
    kOnDisableMethod = 8,
    kOnDisableInternalMethod = 9,
    kCoroutineStartMethod = 10, // Start in either form
    kCoroutineMainMethod = 11,  // Main in either form
    kRenderImageFilterMethod = 12,
    kDrawGizmosMethod = 13,
    kGUIMethod = 14,
    kValidatePropertiesMethod = 15,
    kSerializeNetViewMethod = 16,
    kNetworkInstantiateMethod = 17,
    kOnDestroyMethod = 18,
    kAudioFilterReadMethod = 19,
    kCommonMessageMethodCount = 20
};

// The message name of a common slot.
const char* GetCommonMessageMethodName(int slot);

struct MonoScriptCache
{
    typedef std::map<std::string, ScriptingMethod*> MethodsByName;

    volatile SInt32 refCount = 1;
    _MonoClass* klass = nullptr;
    dynamic_array<ScriptingMethod*> methods{kMemScriptManager};
    MethodsByName methodsByName;
    SInt32 scriptKind = kScriptTypeNotInitialized;
    const char* className = "";
    // Direct native entry points of Update, LateUpdate and FixedUpdate (slots 0 to 2), made once
    // per class: the per-frame passes call them without the runtime's invoke. Null where the
    // script lacks the method or the runtime gives no entry point.
    ScriptingDirectCallThunk perFrameCalls[3] = {nullptr, nullptr, nullptr};
    // How the per-frame passes may call those methods in batches, decided at the first call
    // (ScriptBatchCalls.h): 0 undecided, -1 not in batches, else the managed side's number.
    SInt32 perFrameBatchMethods[3] = {0, 0, 0};

    void Retain();
    // Frees the record when the last reference goes.
    void Release();

    ScriptingMethod* GetMethod(int slot) const
    {
        return (unsigned)slot < methods.size() ? methods[slot] : nullptr;
    }
    // Any method of the class or its bases by name (the most derived declaration); null when none.
    ScriptingMethod* FindMethod(const char* name) const;
};

// A new record (one reference) for the class; the script, when given, is the context of the
// errors it reports.
MonoScriptCache* BuildMonoScriptCache(_MonoClass* klass, const Object* script);

// Checks the parameters of a message method against the expected classes and reports the
// script error when they differ. expectedNames names the expected classes in the error.
bool ValidateMessageMethodParameters(ScriptingMethod* method, _MonoClass* const* expected,
    const char* const* expectedNames, int count, const Object* script);

class MonoScript : public TextAsset
{
    DECLARE_OBJECT_CLASS(MonoScript, TextAsset)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit MonoScript(MemLabelId label);
    ~MonoScript() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override { AfterLoad(mode); }
    void ThreadAwake() override { AfterLoadRebuild(); }
    const char* GetScriptClassName() const override { return m_ClassName.c_str(); }

    // The text-asset part, then Rebuild unless the loading thread already did it.
    void AfterLoad(AwakeFromLoadMode mode);
    void AfterLoadRebuild() { Rebuild(); }
    // Finds the class in the loaded assemblies and rebuilds the record.
    void Rebuild();
    // Replaces the record by one built for the class.
    void RebuildCache(_MonoClass* klass);
    // Names the class (its assembly by full display name) with default hash and flags.
    void InitFromClass(_MonoClass* klass);
    // Names a class without looking it up.
    void Init(const char* className, const char* nameSpace, const char* assemblyName);

    _MonoClass* GetClass() const;
    // The record's kind; -1 without a record.
    int GetScriptKind() const;
    const MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    // A new reference to the record (null without one).
    MonoScriptCache* RetainScriptCache();

    UInt32 GetPropertiesHash() const { return m_PropertiesHash; }
    SInt32 GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(SInt32 order) { m_ExecutionOrder = order; }
    bool IsEditorScript() const { return m_IsEditorScript; }
    const EngineString& GetNameSpace() const { return m_Namespace; }
    const EngineString& GetAssemblyName() const { return m_AssemblyName; }
    // "Namespace.Class", or the class name alone without a namespace.
    std::string GetScriptFullClassName() const;

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:
    void ReleaseScriptCache();

    SInt32 m_ExecutionOrder;
    UInt32 m_PropertiesHash;
    MonoScriptCache* m_ScriptCache;
    EngineString m_ClassName;
    EngineString m_Namespace;
    EngineString m_AssemblyName;
    bool m_IsEditorScript;
};

// A new run-time script for a class that has no script asset: named from the class,
// registered in the manager's script set and awoken (which builds its record).
MonoScript* CreateMonoScriptForClass(_MonoClass* klass);

// The class-list entry of class 115.
void RegisterClass_MonoScript();
