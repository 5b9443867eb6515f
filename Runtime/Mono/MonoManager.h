#pragma once

// MonoManager: the scripting host (class 116, manager-context slot 5). It starts the embedded
// runtime once per process (InitializeMonoRuntime), loads the game's assemblies when the manager
// is read with the global managers, keeps the tables between engine class IDs and managed
// classes, finds script classes, and holds the common managed handles. Main thread only.
//
// On this machine the runtime runs its JIT with the "v4.0.30319" runtime, the system assembly
// root stays as installed and the data folder's Managed is added to the assembly search path.

#include "Runtime/Mono/MonoManagerEntryPoints.h"
#include <string>
#include <vector>

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingClassCache.h"
#include "Runtime/Scripting/ScriptingManager.h"

struct _MonoImage;
struct MonoVTable;
struct _MonoMethod;

// Result of MonoManager::ReloadAssembly.
enum AssemblyLoadResult
{
    kAssemblyLoadSucceeded = 0,
    kAssemblyLoadSucceededWithMissing = 1,
    kAssemblyLoadFailed = 2
};

// Index 0 of the assembly list is the engine API; index 1 is never loaded in the player.
enum { kEngineAssemblyIndex = 0, kEditorAssemblyIndex = 1 };

// A stored reference to a script asset: the "PPtr<MonoScript>" entries of the script set.
struct MonoScriptReference
{
    mutable SInt32 m_InstanceID = 0;

    static const char* GetTypeString() { return "PPtr<MonoScript>"; }
    SInt32 GetInstanceID() const { return m_InstanceID; }
    // Const so that transfers can rewrite references held in a set.
    void SetInstanceID(SInt32 instanceID) const { m_InstanceID = instanceID; }
    bool operator<(const MonoScriptReference& other) const { return m_InstanceID < other.m_InstanceID; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferPPtr(*this); }
};

class MonoManager : public ScriptingManager, public IScriptingTypeProvider
{
    DECLARE_OBJECT_CLASS(MonoManager, ScriptingManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Registers itself in context slot 5.
    explicit MonoManager(MemLabelId label);
    ~MonoManager() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override { AfterLoad(mode); }
    const char* GetName() const override { return "MonoManager"; }

    // Computes the loadable-assembly mask and reloads.
    void AfterLoad(AwakeFromLoadMode mode);
    // One bit per entry of the assembly list: 0 always, 1 never, others when the file exists.
    std::vector<bool> BuildLoadableAssemblyMask() const;
    // 0 success, 1 success with a requested assembly missing, 2 failure. First completes every
    // queued asynchronous load and stops the loading thread.
    UInt8 ReloadAssembly(const std::vector<bool>& mask);

    // ScriptingManager
    void RebuildClassTables() override;
    _MonoClass* FindManagedClass(const char* nameSpace, const char* name) override;
    void SetupCommonClasses() override;

    // IScriptingTypeProvider
    _MonoClass* GetScriptingClass(const char* nameSpace, const char* name) override { return FindManagedClass(nameSpace, name); }

    // The core library first, then every loaded image in index order.
    _MonoClass* FindClassInAssemblies(const char* nameSpace, const char* name);
    _MonoClass* FindClassInAssembly(const char* className, const char* nameSpace, const char* assemblyName);
    // A class of namespace "OrvelEngine" in the engine API image; logs when missing and not optional.
    _MonoClass* GetEngineClass(const char* name, bool optional = false);

    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonClasses; }

    // Script set.
    void RegisterScript(const Object& script) { m_Scripts.insert(script.GetInstanceID()); }
    Object* FindScriptByClassName(const char* className);
    Object* FindScriptByFullName(const char* className, const char* nameSpace, const char* assemblyName);
    Object* FindScriptByClass(_MonoClass* klass);

    // Assembly list.
    void SetAssemblyNames(const std::vector<std::string>& names) { m_AssemblyNames = names; }
    const std::vector<std::string>& GetAssemblyNames() const { return m_AssemblyNames; }
    SInt32 GetAssemblyIndexFromAssemblyName(const std::string& name) const;
    SInt32 GetAssemblyIndexFromImage(_MonoImage* image) const;
    // "Managed/" + the assembly's file name.
    std::string GetAssemblyPath(int index) const;
    _MonoImage* GetAssemblyImage(int index) const
    {
        return (unsigned)index < m_AssemblyImages.size() ? m_AssemblyImages[index] : nullptr;
    }
    _MonoImage* GetEngineImage() const { return GetAssemblyImage(kEngineAssemblyIndex); }
    bool HasLoadedAssemblies() const;

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:
    void LoadAssemblies(const std::vector<bool>& mask);
    void ClearClassTablesAndHandles();
    void PublishVTableCache();
    template<class Match>
    Object* FindScriptMatching(Match match);

    CommonScriptingClasses m_CommonClasses;
    std::vector<_MonoImage*> m_AssemblyImages;
    std::vector<std::string> m_AssemblyNames;
    std::vector<MonoVTable*> m_ClassIDToVTable;
};


// The manager in slot 5, or null when the slot is empty.
MonoManager* GetMonoManagerPtr();

// Process-wide start of the runtime: console lines, directories and search path, configuration,
// root domain "Orvel Root Domain", main thread, then every internal call. False only when the
// root domain cannot be created. A second call answers true without starting anything again.
bool InitializeMonoRuntime(const std::vector<std::string>& searchPaths, const std::string& configPath);
bool IsMonoRuntimeInitialized();

// Platform-code test for the runtime: the file's folder is one of the search paths.
bool IsPlatformAssembly(const char* path);

// A new, uninitialised wrapper (no constructor runs) of the managed class of an engine class.
_MonoObject* NewWrapperForClassID(int classID);

// First method named methodName of the class in namespace "OrvelEngine", "OrvelEditor" or
// "OrvelEditorInternal", whatever its parameter count.
_MonoMethod* FindMethodInEngineNamespaces(const char* className, const char* methodName);
