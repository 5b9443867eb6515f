#include "Runtime/Mono/MonoManager.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Mono/ManagedCompileTimer.h"
#include "Runtime/Mono/MonoLiveness.h"
#include "Runtime/Mono/MonoRuntimeAdditions.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/ScriptFieldTransfer.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingClassCache.h"
#include "Runtime/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Scripting/ScriptingBindingServices.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethodCache.h"
#include "Runtime/Scripting/ScriptingMethodFactory.h"
#include "Runtime/Scripting/ScriptingThreads.h"
#include "Runtime/Scripting/ScriptingValueTypeLayouts.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{

// How long the shutdown waits for the finalisers still owed (as long as the runtime's own
// teardown allows them).
const std::uint32_t kShutdownFinalizeTimeoutMs = 2000;

// Managed code formats numbers, compares and changes the case of text in the invariant culture,
// whatever the host's locale: stored texts and game text (capitals of labels) must not change with
// the machine. Sets the process's default cultures and the main thread's.
void PinInvariantCulture()
{
    MonoClass* cultureClass = mono_class_from_name(mono_get_corlib(), "System.Globalization", "CultureInfo");
    MonoProperty* invariantProperty =
        cultureClass != nullptr ? mono_class_get_property_from_name(cultureClass, "InvariantCulture") : nullptr;
    if (invariantProperty == nullptr)
        return;
    MonoObject* exception = nullptr;
    MonoObject* invariant = mono_property_get_value(invariantProperty, nullptr, nullptr, &exception);
    if (invariant == nullptr || exception != nullptr)
        return;
    for (const char* name : { "DefaultThreadCurrentCulture", "DefaultThreadCurrentUICulture", "CurrentCulture", "CurrentUICulture" })
    {
        MonoProperty* property = mono_class_get_property_from_name(cultureClass, name);
        if (property == nullptr || mono_property_get_set_method(property) == nullptr)
            continue;
        void* arguments[1] = { invariant };
        exception = nullptr;
        mono_property_set_value(property, nullptr, arguments, &exception);
        if (exception != nullptr)
            WarningString(std::string("Could not set CultureInfo.") + name + " to the invariant culture");
    }
}
    std::vector<std::string>* gPlatformAssemblyDirectories = nullptr;
    bool gRuntimeInitialized = false;
    bool gRuntimeShutDown = false;
    // First entry of the current manager's vtable cache (read by NewWrapperForClassID).
    MonoVTable** gClassIDToVTable = nullptr;
    size_t gClassIDToVTableSize = 0;
}

// ---------------------------------------------------------------------------------------------
// Process-wide runtime

bool IsMonoRuntimeInitialized()
{
    return gRuntimeInitialized;
}

void FullManagedGarbageCollection()
{
    if (gRuntimeInitialized)
        CollectAllManagedGarbage();
}

bool InitializeMonoRuntime(const std::vector<std::string>& searchPaths, const std::string& configPath)
{
    if (gRuntimeInitialized)
        return true;
    if (gRuntimeShutDown)
    {
        ErrorString("The scripting runtime cannot be started again after its shutdown");
        return false;
    }

    delete gPlatformAssemblyDirectories;
    gPlatformAssemblyDirectories = new std::vector<std::string>();

    for (size_t i = 0; i < searchPaths.size(); ++i)
        PrintConsole("Mono path[%d] = '%s'\n", (int)i, searchPaths[i].c_str());
    PrintConsole("Mono config path = '%s'\n", configPath.c_str());

    // The system assemblies stay where the runtime was installed: only the search path gains
    // the game's folders (pointing the assembly root at them would hide the core library).
    std::string joined;
    for (size_t i = 0; i < searchPaths.size(); ++i)
    {
        if (i > 0)
            joined += ":";
        joined += searchPaths[i];
    }
    mono_set_assemblies_path(joined.empty() ? nullptr : joined.c_str());
    *gPlatformAssemblyDirectories = searchPaths;

    // The non-moving collector stops the world with signals: threads are suspended
    // preemptively, as that collector expects, not by the cooperative scheme of the other one.
    // The runtime takes this setting only from its environment, before it starts.
    setenv("MONO_THREADS_SUSPEND", "preemptive", 1);
    // The runtime's shared area, taken from the environment as well, is not made: a file in the
    // shared-memory folder holding counters for outside monitors, which only the runtime's own
    // exit handler removes. Nothing reads it here, and the player's process ends without the
    // exit handlers (EndPlayerProcess).
    setenv("MONO_DISABLE_SHARED_AREA", "1", 1);

    mono_config_parse(nullptr);
    mono_set_defaults(0, mono_parse_default_optimizations(nullptr));
    // Line numbers in managed stack traces come from the symbol files loaded beside each
    // assembly (MonoManager::LoadAssemblies).
    mono_debug_init(MONO_DEBUG_FORMAT_MONO);

    // The census walks the statics of every class set up from here on.
    InstallManagedClassRecorder();
    InstallManagedCompileTimer();
    MonoDomain* domain = mono_jit_init_version("Orvel Root Domain", "v4.0.30319");
    if (domain == nullptr)
        return false;
    mono_thread_set_main(mono_thread_current());
    PinInvariantCulture();
    // The legacy unhandled-exception policy has no setter on this runtime; an unhandled managed
    // exception reaches the engine's handler through UnhandledExceptionHandler instead.

    RegisterInstalledInternalCalls();
    RegisterRuntimeAdditionInternalCalls();
    gRuntimeInitialized = true;
    return true;
}

// The shutdown finishes what the runtime owes while it is whole: every finaliser still owed runs
// on the finalizer thread (the root domain's finalisation, which also stops the thread pool), and
// the native records those finalisers gave up are released. The runtime's own teardown is not
// run, and neither is its thread clean-up: with the non-moving collector a runtime thread that
// ends (the finalizer thread stopped by that teardown, a retired pool thread) is marked as about
// to park on the joinable list and that mark is never cleared, so both wait out their full
// two-second timeout for it ("Waiting on threads to park on joinable thread list timed out.").
// What the teardown would free goes with the process; the finalizer thread is left waiting on
// its empty queue and the collector's marker threads idle, as they do after the teardown too.
// The game's saves were written before (the quit message, the player data's flush).
void CleanupMonoRuntime()
{
    if (!gRuntimeInitialized)
        return;
    mono_runtime_set_shutting_down();
    if (!mono_domain_finalize(mono_get_root_domain(), kShutdownFinalizeTimeoutMs))
        WarningString("The scripting runtime's finalisers did not finish in time at shutdown");
    RunMainThreadReleases();
    delete gPlatformAssemblyDirectories;
    gPlatformAssemblyDirectories = nullptr;
    gRuntimeInitialized = false;
    gRuntimeShutDown = true;
}

bool IsPlatformAssembly(const char* path)
{
    std::string normalized = path ? path : "";
    for (char& c : normalized)
        if (c == '\\')
            c = '/';
    const size_t slash = normalized.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : normalized.substr(0, slash);
    bool platform = false;
    if (gPlatformAssemblyDirectories != nullptr)
        for (const std::string& entry : *gPlatformAssemblyDirectories)
            if (entry == directory)
                platform = true;
    if (platform)
        PrintConsole("Platform assembly: %s (this message is harmless)\n", path ? path : "");
    else
        PrintConsole("Non platform assembly: %s (this message is harmless)\n", path ? path : "");
    return platform;
}

static mono_bool IsPlatformAssemblyCallback(const char* path)
{
    return IsPlatformAssembly(path) ? 1 : 0;
}

MonoObject* NewWrapperForClassID(int classID)
{
    if ((unsigned)classID >= gClassIDToVTableSize || gClassIDToVTable == nullptr)
        return nullptr;
    MonoVTable* vtable = gClassIDToVTable[classID];
    return vtable ? mono_object_new_specific(vtable) : nullptr;
}

MonoMethod* FindMethodInEngineNamespaces(const char* className, const char* methodName)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || className == nullptr || methodName == nullptr)
        return nullptr;
    static const char* const kNamespaces[] = { "OrvelEngine", "OrvelEditor", "OrvelEditorInternal" };
    for (const char* nameSpace : kNamespaces)
    {
        if (MonoClass* klass = manager->FindClassInAssemblies(nameSpace, className))
            return mono_class_get_method_from_name(klass, methodName, -1);
    }
    return nullptr;
}

MonoManager* GetMonoManagerPtr()
{
    return reinterpret_cast<MonoManager*>(GetManagerPtrFromContext(ManagerContext::kMonoManager));
}

// ---------------------------------------------------------------------------------------------
// Manager

MonoManager::MonoManager(MemLabelId label)
    : ScriptingManager(label, ORVEL_NEW(ScriptingMethodFactory_Mono, kMemScriptManager), this)
{
    SetManagerInContext(ManagerContext::kMonoManager, this);
}

MonoManager::~MonoManager()
{
    if (!m_ClassIDToVTable.empty() && gClassIDToVTable == m_ClassIDToVTable.data())
    {
        gClassIDToVTable = nullptr;
        gClassIDToVTableSize = 0;
    }
    // The wrapper layout belongs to the manager in service.
    if (GetMonoManagerPtr() == this)
        SetWrapperFieldLayout(nullptr);
}

template<class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);

    std::set<MonoScriptReference> scripts;
    if constexpr (!TransferFunction::IsReading())
    {
        for (SInt32 id : m_Scripts)
        {
            MonoScriptReference reference;
            reference.m_InstanceID = id;
            scripts.insert(reference);
        }
    }
    transfer.Transfer(scripts, "m_Scripts");
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapPPtrTransfer())
    {
        m_Scripts.clear();
        for (const MonoScriptReference& reference : scripts)
            m_Scripts.insert(reference.m_InstanceID);
    }
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}

IMPLEMENT_OBJECT_SERIALIZE(MonoManager)

Object* MonoManager::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<MonoManager>(label);
}

void MonoManager::RegisterClassRecord()
{
    if (ClassIDToClassRecord(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClassRecord();
    RegisterClassWithBases(ClassID(MonoManager), sizeof(MonoManager), &MonoManager::CreateInstance);
}

void RegisterClass_MonoManager()
{
    RegisterClassCallbacks(ClassID(MonoManager), &MonoManager::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(MonoManager);

bool MonoManager::HasLoadedAssemblies() const
{
    for (MonoImage* image : m_AssemblyImages)
        if (image != nullptr)
            return true;
    return false;
}

std::string MonoManager::GetAssemblyPath(int index) const
{
    if ((unsigned)index >= m_AssemblyNames.size())
        return std::string();
    return "Managed/" + m_AssemblyNames[index];
}

SInt32 MonoManager::GetAssemblyIndexFromAssemblyName(const std::string& name) const
{
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
        if (m_AssemblyNames[i] == name)
            return (SInt32)i;
    return -1;
}

SInt32 MonoManager::GetAssemblyIndexFromImage(MonoImage* image) const
{
    if (image == nullptr)
        return -1;
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
        if (m_AssemblyImages[i] == image)
            return (SInt32)i;
    return -1;
}

std::vector<bool> MonoManager::BuildLoadableAssemblyMask() const
{
    std::vector<bool> mask(m_AssemblyNames.size(), false);
    if (!mask.empty())
        mask[kEngineAssemblyIndex] = true;
    // Every assembly the bundle lists is asked for, present or not: a missing one is named by the
    // reload and ends the start instead of leaving its scripts silently without code.
    for (size_t i = 2; i < m_AssemblyNames.size(); ++i)
        mask[i] = !m_AssemblyNames[i].empty();
    return mask;
}

void MonoManager::AfterLoad(AwakeFromLoadMode mode)
{
    (void)mode;
    // A process without the managed runtime (the data-folder builder writing a bundle) has
    // nothing to load the assemblies into.
    if (!IsMonoRuntimeInitialized())
        return;
    // A bundle that lists assemblies cannot run without one of them (the reload named it).
    if (ReloadAssembly(BuildLoadableAssemblyMask()) != kAssemblyLoadSucceeded && !m_AssemblyNames.empty())
        ReportStartupFailure("a script assembly the bundle lists could not be loaded");
}

void MonoManager::PublishVTableCache()
{
    gClassIDToVTable = m_ClassIDToVTable.empty() ? nullptr : m_ClassIDToVTable.data();
    gClassIDToVTableSize = m_ClassIDToVTable.size();
}

void MonoManager::ClearClassTablesAndHandles()
{
    m_ClassIDToManagedClass.clear();
    m_ManagedClassToClassID.clear();
    m_ClassIDToVTable.clear();
    PublishVTableCache();
    m_CommonClasses.Clear();
    SetWrapperFieldLayout(nullptr);
    ForgetScriptFieldAttributeAnswers();
}

UInt8 MonoManager::ReloadAssembly(const std::vector<bool>& mask)
{
    PrintConsole("Begin MonoManager ReloadAssembly\n");
    const auto start = std::chrono::steady_clock::now();

    // The loading thread may run script code of its own (a script asset builds its cache
    // there): every queued load completes, then the thread stops, before the wrappers and caches
    // below go. A later load starts the thread again. Without a preload manager nothing was
    // ever queued.
    if (PreloadManager* preload = GetPreloadManagerPtr())
    {
        preload->WaitForAllAsyncOperationsToComplete();
        StopPreloadManager();
    }

    if (HasLoadedAssemblies())
        ErrorString("Reload Assembly may not be called multiple times in the player");

    // Script components let go of their instances first (their wrappers are those instances),
    // then every other wrapper of the old assemblies goes.
    {
        std::vector<Object*> behaviours;
        Object::FindAllDerivedObjectPointers(ClassID(MonoBehaviour), &behaviours, false);
        for (Object* behaviour : behaviours)
            static_cast<MonoBehaviour*>(behaviour)->UnbindScriptInstance();
    }
    ReleaseAllManagedWrappers();

    m_CommonClasses.Clear();
    SetWrapperFieldLayout(nullptr);
    m_MethodCache->InvalidateCache();
    m_ClassCache->InvalidateCache();
    ForgetScriptFieldAttributeAnswers();

    // Platform-code test of the runtime's code-security layer (consulted only when that layer
    // is enabled; the runtime here runs with it off).
    mono_security_set_core_clr_platform_callback(&IsPlatformAssemblyCallback);

    LoadAssemblies(mask);

    bool failed = false;
    for (size_t i = 0; i < mask.size(); ++i)
    {
        if (!mask[i] || GetAssemblyImage((int)i) != nullptr)
            continue;
        std::string message = "Loading script assembly \"" + GetAssemblyPath((int)i) + "\" failed!";
        DebugStringToFile(message, 0, __FILE__, __LINE__, LogModeError, GetInstanceID());
        failed = true;
    }

    CollectAllManagedGarbage();

    if (m_AssemblyImages.empty())
    {
        ClearClassTablesAndHandles();
        return kAssemblyLoadFailed;
    }
    if (GetEngineImage() == nullptr)
    {
        for (MonoImage*& image : m_AssemblyImages)
            image = nullptr;
        ClearClassTablesAndHandles();
        return kAssemblyLoadFailed;
    }

    RebuildClassTables();
    SetupCommonClasses();
    // Native code reads the value types by address: a layout that differs from the engine's
    // records would corrupt every value silently.
    if (!CheckManagedValueTypeLayouts(m_CommonClasses))
    {
        for (MonoImage*& image : m_AssemblyImages)
            image = nullptr;
        ClearClassTablesAndHandles();
        return kAssemblyLoadFailed;
    }
    if (Object::FindAllDerivedObjects(ClassID(MonoBehaviour), nullptr, false) != 0)
        AssertString("Object::FindAllDerivedObjects (ClassID(MonoBehaviour), NULL) != 0");
    if (Object::FindAllDerivedObjects(ClassID(MonoScript), nullptr, false) != 0)
        AssertString("Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0");

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PrintConsole("- Completed reload, in %6.3f seconds\n", seconds);
    return failed ? kAssemblyLoadSucceededWithMissing : kAssemblyLoadSucceeded;
}

void MonoManager::LoadAssemblies(const std::vector<bool>& mask)
{
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        if (i >= mask.size() || !mask[i])
        {
            if (i < m_AssemblyImages.size())
                m_AssemblyImages[i] = nullptr;
            continue;
        }
        if (m_AssemblyImages.size() < i + 1)
            m_AssemblyImages.resize(i + 1, nullptr);
        m_AssemblyImages[i] = nullptr;

        const std::string relativePath = GetAssemblyPath((int)i);
        const EngineString absolutePath = PathToAbsolutePath(relativePath);
        std::string bytes;
        if (!ReadFileToString(absolutePath.c_str(), bytes) || bytes.empty())
            continue;

        MonoImageOpenStatus status = MONO_IMAGE_OK;
        MonoImage* image = mono_image_open_from_data_with_name(bytes.data(), (uint32_t)bytes.size(), 1, &status, 0,
            absolutePath.c_str());
        if (image == nullptr || status != MONO_IMAGE_OK)
        {
            PrintConsole("Failed loading assembly %s\n", relativePath.c_str());
            continue;
        }

        // Symbols give managed stack traces their file and line entries.
        std::string symbols;
        const std::string symbolPath = std::string(absolutePath.c_str()) + ".mdb";
        if (IsFileCreated(symbolPath) && ReadFileToString(symbolPath, symbols) && !symbols.empty())
            mono_debug_open_image_from_memory(image, reinterpret_cast<const mono_byte*>(symbols.data()), (int)symbols.size());

        PrintConsole("Loading %s into Orvel Child Domain\n", absolutePath.c_str());
        MonoAssembly* assembly = mono_assembly_load_from_full(image, absolutePath.c_str(), &status, 0);
        if (assembly == nullptr)
        {
            PrintConsole("Failed loading assembly '%s'\n", relativePath.c_str());
            mono_image_close(image);
            continue;
        }
        m_AssemblyImages[i] = mono_assembly_get_image(assembly);
        // The assembly holds its own reference to the image.
        mono_image_close(image);
    }

    CallStaticMethodByClassName("UnhandledExceptionHandler", "RegisterUECatcher", nullptr);
}

void MonoManager::RebuildClassTables()
{
    ScriptingManager::RebuildClassTables();
    m_ClassIDToVTable.assign(m_ClassIDToManagedClass.size(), nullptr);
    MonoDomain* domain = mono_domain_get();
    for (size_t i = 0; i < m_ClassIDToManagedClass.size(); ++i)
        if (m_ClassIDToManagedClass[i] != nullptr && domain != nullptr)
            m_ClassIDToVTable[i] = mono_class_vtable(domain, m_ClassIDToManagedClass[i]);
    PublishVTableCache();
}

MonoClass* MonoManager::FindManagedClass(const char* nameSpace, const char* name)
{
    return FindClassInAssemblies(nameSpace, name);
}

MonoClass* MonoManager::FindClassInAssemblies(const char* nameSpace, const char* name)
{
    if (name == nullptr)
        return nullptr;
    if (MonoImage* corlib = mono_get_corlib())
        if (MonoClass* klass = mono_class_from_name(corlib, nameSpace ? nameSpace : "", name))
            return klass;
    for (MonoImage* image : m_AssemblyImages)
        if (image != nullptr)
            if (MonoClass* klass = mono_class_from_name(image, nameSpace ? nameSpace : "", name))
                return klass;
    return nullptr;
}

MonoClass* MonoManager::GetEngineClass(const char* name, bool optional)
{
    MonoImage* engine = GetEngineImage();
    MonoClass* klass = engine ? mono_class_from_name(engine, "OrvelEngine", name) : nullptr;
    if (klass == nullptr && !optional)
    {
        std::string message = std::string("Mono Class ") + name + " couldn't be found! This might lead to random crashes later on!";
        ErrorString(message);
    }
    return klass;
}

MonoClass* MonoManager::FindClassInAssembly(const char* className, const char* nameSpace, const char* assemblyName)
{
    if (className == nullptr || assemblyName == nullptr)
        return nullptr;
    MonoImage* image = nullptr;
    const SInt32 index = GetAssemblyIndexFromAssemblyName(assemblyName);
    if (index >= 0)
        image = GetAssemblyImage(index);
    else
    {
        // A display name ("Name, Version=..."): the already loaded assembly of that name.
        MonoAssemblyName* parsed = mono_assembly_name_new(assemblyName);
        if (parsed != nullptr)
        {
            if (MonoAssembly* assembly = mono_assembly_loaded(parsed))
                image = mono_assembly_get_image(assembly);
            mono_assembly_name_free(parsed);
            mono_free(parsed);
        }
    }
    if (image == nullptr)
        return nullptr;
    return mono_class_from_name(image, nameSpace ? nameSpace : "", className);
}

void MonoManager::SetupCommonClasses()
{
    m_CommonClasses.Clear();
    ScriptingClassCache& classes = *m_ClassCache;
    ScriptingMethodCache& methods = *m_MethodCache;

    auto lookupClass = [&](char kind, const char* nameSpace, const char* name) -> MonoClass* {
        switch (kind)
        {
            case 'E':
            {
                MonoClass* klass = classes.GetClass(nameSpace, name);
                if (klass == nullptr)
                {
                    std::string message = std::string("Unable to find type ") + nameSpace + "." + name;
                    ErrorString(message);
                }
                return klass;
            }
            case 'e':
            case 'S':
                return classes.GetClass(nameSpace, name);
            case 'G':
                return GetEngineClass(name, false);
            case 'A':
                return FindClassInAssemblies(nameSpace, name);
            case 'R':
                if (std::strcmp(name, "Enum") == 0)
                    return mono_get_enum_class();
                return mono_array_class_get(mono_get_single_class(), 1);
            default:
                return nullptr;
        }
    };
    auto lookupMethod = [&](char kind, const char* nameSpace, const char* className, const char* methodName) -> ScriptingMethod* {
        ScriptingMethod* method = methods.GetMethod(nameSpace, className, methodName, kScriptingMethodAny);
        if (method == nullptr && kind == 'M')
        {
            std::string message = std::string("Unable to find method ") + methodName + " in " + className;
            ErrorString(message);
        }
        return method;
    };
    auto fill = [&](auto& slot, char kind, const char* nameSpace, const char* className, const char* methodName) {
        typedef std::remove_reference_t<decltype(slot)> Slot;
        if constexpr (std::is_same_v<Slot, ScriptingMethod*>)
            slot = lookupMethod(kind, nameSpace, className, methodName);
        else if constexpr (std::is_same_v<Slot, MonoClass*>)
            slot = lookupClass(kind, nameSpace, className);
    };
#define ORVEL_FILL_COMMON_HANDLE(kind, field, nameSpace, className, methodName) \
    fill(m_CommonClasses.field, (#kind)[0], nameSpace, className, methodName);
    ORVEL_COMMON_HANDLES(ORVEL_FILL_COMMON_HANDLE)
#undef ORVEL_FILL_COMMON_HANDLE

    SetWrapperFieldLayout(m_CommonClasses.engineObject);

    if (ScriptingMethod* setProjectFolder = m_CommonClasses.stackTraceUtility_SetProjectFolder)
    {
        if (!CheckThreadAttachedToRuntime())
            return;
        std::string folder = GetDataFolder().c_str();
        if (!folder.empty())
            folder += "/";
        void* arguments[1] = { mono_string_new(mono_domain_get(), folder.c_str()) };
        MonoObject* thrown = nullptr;
        mono_runtime_invoke(setProjectFolder->monoMethod, nullptr, arguments, &thrown);
        if (thrown != nullptr)
            LogManagedException(thrown, 0, "");
    }
}

// ---------------------------------------------------------------------------------------------
// Script set
//
// The script assets answer for their class names; until their module is part of the build the
// set holds no live scripts to match.

#if __has_include("Runtime/Scripting/MonoScript.h")
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/PlayerSteps.h"
#define ORVEL_HAS_MONO_SCRIPT 1
#else
#define ORVEL_HAS_MONO_SCRIPT 0
#endif

template<class Match>
Object* MonoManager::FindScriptMatching(Match match)
{
    for (auto it = m_Scripts.begin(); it != m_Scripts.end();)
    {
        Object* script = Object::IDToPointerNoLock(*it);
        if (script == nullptr || !script->IsDerivedFrom(ClassID(MonoScript)))
        {
            it = m_Scripts.erase(it);
            continue;
        }
        if (match(script))
            return script;
        ++it;
    }
    return nullptr;
}

Object* MonoManager::FindScriptByClassName(const char* className)
{
#if ORVEL_HAS_MONO_SCRIPT
    return FindScriptMatching([&](Object* object) {
        MonoScript* script = static_cast<MonoScript*>(object);
        return std::strcmp(script->GetScriptClassName(), className) == 0;
    });
#else
    (void)className;
    return FindScriptMatching([](Object*) { return false; });
#endif
}

Object* MonoManager::FindScriptByFullName(const char* className, const char* nameSpace, const char* assemblyName)
{
#if ORVEL_HAS_MONO_SCRIPT
    return FindScriptMatching([&](Object* object) {
        MonoScript* script = static_cast<MonoScript*>(object);
        return std::strcmp(script->GetScriptClassName(), className) == 0 &&
            std::strcmp(script->GetNameSpace().c_str(), nameSpace) == 0 &&
            std::strcmp(script->GetAssemblyName().c_str(), assemblyName) == 0;
    });
#else
    (void)className;
    (void)nameSpace;
    (void)assemblyName;
    return FindScriptMatching([](Object*) { return false; });
#endif
}

Object* MonoManager::FindScriptByClass(MonoClass* klass)
{
#if ORVEL_HAS_MONO_SCRIPT
    return FindScriptMatching([&](Object* object) {
        const MonoScriptCache* cache = static_cast<MonoScript*>(object)->GetScriptCache();
        return cache != nullptr && cache->klass == klass;
    });
#else
    (void)klass;
    return FindScriptMatching([](Object*) { return false; });
#endif
}

namespace
{
    // A replacing level change collects the managed garbage in its clean-up.
    const bool gMonoManagerLevelChangeStepRegistered =
        RegisterLevelChangeStep(kLevelChangeCollectManagedGarbage, &FullManagedGarbageCollection);
}

namespace
{
    // The player's shutdown shuts the scripting runtime down after the engine's clean-up.
    const bool gMonoManagerPlayerStepRegistered = RegisterPlayerStep(kPlayerShutDownScripting, &CleanupMonoRuntime);
}
