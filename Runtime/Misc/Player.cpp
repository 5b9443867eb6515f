#include "Runtime/Misc/Player.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/CursorState.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlayerSteps.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

const char* const kOrvelVersionText = "4.2.2f1 (0c3e5a7d9b21)";

namespace
{
    // The start-up table lives in zero-initialised static storage, so registrations from the
    // static initialisers of any source file find it ready.
    struct InitCleanupPair
    {
        PlayerInitFunction* initialize;
        PlayerCleanupFunction* cleanup;
    };
    InitCleanupPair gInitCleanupPairs[kMaxInitCleanupPairs];
    int gInitCleanupPairCount;

    // The main thread's heap reserve at start-up. The game's start-up up to the menu's first frame
    // uses up a reserve of 40 MB before the menu's activation; this one lasts past it.
    const size_t kMainHeapReserveBytes = size_t(64) * 1024 * 1024;

    // The shared assets of the first level (the level in "mainData").
    const char* const kFirstLevelSharedAssets = "sharedassets0.assets";

    bool gRuntimeInitialized;
    bool gCleanupRegisteredAtExit;
    bool gEngineGraphicsInitialized;

    struct PlayerState
    {
        void* hardwareStatisticsRequest = nullptr;
        int pause = kPlayerRunning;
        std::string startupFailure;  // ReportStartupFailure's first line of this start-up
    };
    PlayerState gPlayerState;

    PlayerStartTiming gStartTiming;

    // Adds the seconds of its scope to one field of the start timing.
    class StartTimer
    {
    public:
        explicit StartTimer(double& field) : m_Field(field), m_Start(std::chrono::steady_clock::now()) {}
        ~StartTimer() { m_Field += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count(); }
        StartTimer(const StartTimer&) = delete;
        StartTimer& operator=(const StartTimer&) = delete;

    private:
        double& m_Field;
        std::chrono::steady_clock::time_point m_Start;
    };

    PlayerLevelRecord& LevelRecord()
    {
        static PlayerLevelRecord record;
        return record;
    }

    // The object model's registry comes up with the runtime and goes after the last object.
    const bool gObjectRegistryRegistered = RegisterInitCleanupPair(&InitializeObjectRegistry, &CleanupObjectRegistry);

    // The runtime is the main thread's to clean up. A process ended from another thread (a library
    // ending it from a call there) leaves it as it is: the main thread may still be using it, and
    // its memory goes with the process.
    void PlayerRuntimeCleanupAtExit()
    {
        if (Thread::CurrentThreadIsMainThread())
            PlayerRuntimeCleanup();
    }

    void SendToEveryActiveGameObject(const MessageIdentifier& message, MessagePayload payload)
    {
        SendMessageToEveryActiveGameObject(message, payload);
    }

    bool HasFlag(const Object& object, UInt32 bit) { return (object.GetFlagWord() & bit) != 0; }

    // The live objects of a class, by instance ID: destroying one may destroy others, so each is
    // looked up again before it goes.
    std::vector<SInt32> LiveObjectIDs(int classID)
    {
        std::vector<SInt32> ids;
        Object::FindAllDerivedObjects(classID, &ids, true);
        return ids;
    }
}

// --- The start-up table -----------------------------------------------------------------------

bool RegisterInitCleanupPair(PlayerInitFunction* initialize, PlayerCleanupFunction* cleanup)
{
    if (gInitCleanupPairCount >= kMaxInitCleanupPairs)
    {
        ErrorString("Too many start-up and clean-up functions registered; the pair was not added.");
        return false;
    }
    gInitCleanupPairs[gInitCleanupPairCount].initialize = initialize;
    gInitCleanupPairs[gInitCleanupPairCount].cleanup = cleanup;
    ++gInitCleanupPairCount;
    return true;
}

void RunRegisteredInitializers()
{
    // The count is read each round: pairs an initialiser registers run as well.
    for (int i = 0; i < gInitCleanupPairCount; ++i)
        if (gInitCleanupPairs[i].initialize != nullptr)
            gInitCleanupPairs[i].initialize();
}

void RunRegisteredCleanups()
{
    for (int i = gInitCleanupPairCount - 1; i >= 0; --i)
        if (gInitCleanupPairs[i].cleanup != nullptr)
            gInitCleanupPairs[i].cleanup();
}

int GetRegisteredInitCleanupPairCount() { return gInitCleanupPairCount; }

// --- Process start-up and shutdown ---------------------------------------------------------

void PlayerRuntimeInitialize()
{
    if (gRuntimeInitialized)
        return;
    (void)gObjectRegistryRegistered;
    Thread::RecordMainThread();
    gRuntimeInitialized = true;
    MemoryManager::RegisterThread();
    RunRegisteredInitializers();
    if (!gCleanupRegisteredAtExit)
    {
        gCleanupRegisteredAtExit = true;
        std::atexit(&PlayerRuntimeCleanupAtExit);
    }
}

void PlayerRuntimeCleanup()
{
    if (!gRuntimeInitialized)
        return;
    gRuntimeInitialized = false;
    RunRegisteredCleanups();
    ClearDataFolder();
    GetMemoryManager().ReleaseDeferredFreeList();
    MemoryManager::UnregisterThread();
}

bool IsPlayerRuntimeInitialized() { return gRuntimeInitialized; }

bool ReserveMainThreadHeap()
{
    return LowLevelAllocator::ReserveThreadHeap(kMainHeapReserveBytes);
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder)
{
    if (!IsFileCreated(AppendPathName(dataFolder, "mainData").c_str()))
    {
        PrintConsole("No mainData file was found, quitting player!\n");
        return false;
    }
    gPlayerState.startupFailure.clear();
    // Start-up owns the persistent manager it creates. One left from earlier would carry file
    // identities and loaded streams this start-up knows nothing of, so it is refused, not reused.
    if (GetPersistentManagerPtr() != nullptr)
    {
        PrintConsole("PlayerInitEngineNoGraphics: a persistent manager already exists; "
                     "the engine is started only once, after the previous one was cleaned up\n");
        return false;
    }
    // Memory the engine frees stays with the process for its next allocations (see
    // LowLevelAllocator): set before the loading thread starts, so that its reserve is kept too.
    LowLevelAllocator::RetainFreedMemory();
    // The loading thread sets itself up (the scripting runtime, its heap) while the managers load
    // and graphics start, not in front of the first level; the graphics start waits for whatever
    // is left of it. One that cannot start now is started by the first level's load.
    GetPreloadManager().StartThread();
    // The main thread's heap is made resident at once, while the launch screen shows, for what the
    // start-up, the first level, its frames and the activation of the level it loads allocate on
    // it; grown a page at a time instead, every fresh page costs a fault inside whichever step
    // first touches it, the activation frame's texture and buffer storage among them. Its whole
    // large pages go onto large pages where the system has them. A refused reserve only costs
    // speed.
    ReserveMainThreadHeap();
    InitPersistentManager();
    SetDataFolder(dataFolder);
    RegisterBuiltinResourceFiles(applicationFolder);
    // The first level's shared assets are opened on the loading thread while the engine starts
    // and the global managers load, not in front of the first level's read.
    GetPreloadManager().OpenFileAhead(kFirstLevelSharedAssets);
    InitializeEngine();

    std::string error;
    {
        StartTimer timer(gStartTiming.globalManagersSeconds);
        error = PreloadGlobalManagers("mainData");
    }
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        // A start-up that failed leaves no thread behind.
        StopPreloadManager();
        return false;
    }
    return true;
}

void RegisterBuiltinResourceFiles(const std::string& applicationFolder)
{
    PersistentManager& manager = GetPersistentManager();
    manager.RemapPath("library/orvel default resources",
        AppendPathName(applicationFolder, "Data/orvel default resources").c_str());
    manager.RemapPath(ToLowerCopy("Resources/orvel_builtin_extra").c_str(), "Resources/orvel_builtin_extra");
}

void InitializeEngine()
{
    Thread::RecordMainThread();
    InitializeObjectRegistry();
    RegisterAllClasses();
    InitializeClassRegistry();
    AssignMessageIDs();
    GetManagerContext().InitializeClassIDs();
    RunPlayerStep(kPlayerCreateTempRenderTexturePool);
    RunPlayerStep(kPlayerCreateScreenManager);
    RunPlayerStep(kPlayerCreateGUIManager);
    CallClassInitializers();
}

void InitializeEngineGraphics()
{
    if (gEngineGraphicsInitialized)
        return;
    PrintConsole("Initialize engine version: %s\n", kOrvelVersionText);
    CreateJobScheduler();
    RunPlayerStep(kPlayerCreateGlobalShaderState);
    CallClassPostInitializers();
    ResolveMessageHandlers();
    {
        StartTimer timer(gStartTiming.builtinResourcesSeconds);
        GetBuiltinResourceManager().InitializeResources();
    }
    RunPlayerStep(kPlayerLoadDefaultShader);
    gEngineGraphicsInitialized = true;
}

bool PlayerInitEngineGraphics()
{
    InitializeEngineGraphics();
    if (gPlayerState.hardwareStatisticsRequest == nullptr)
        if (const PlayerHardwareReport* report = GetPlayerHardwareReport())
            gPlayerState.hardwareStatisticsRequest = report->post();

    std::string error;
    {
        StartTimer timer(gStartTiming.globalManagersSeconds);
        error = PlayerLoadGlobalManagers("mainData");
    }
    if (error.empty())
        error = gPlayerState.startupFailure;
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    // The engine counts as started once its loading thread is ready for the first level.
    if (PreloadManager* preload = GetPreloadManagerPtr())
    {
        if (preload->IsThreadRunning())
        {
            StartTimer timer(gStartTiming.loadingThreadWaitSeconds);
            preload->WaitForThreadSetUp();
        }
    }
    return true;
}

const PlayerStartTiming& GetPlayerStartTiming() { return gStartTiming; }

void ReportStartupFailure(const std::string& line)
{
    if (gPlayerState.startupFailure.empty())
        gPlayerState.startupFailure = line;
}

void PlayerLoadFirstLevel()
{
    StartTimer timer(gStartTiming.firstLevelSeconds);
    ResetPlayerLevelRecord(0);
    {
        AwakeQueue emptyQueue;
        LoadLevelManagers(emptyQueue);
    }
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel("mainData", kFirstLevelSharedAssets, 0,
        PreloadLevelOperation::kLoadMainData, true);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    if (operation != nullptr)
        operation->Release();
    if (TimeManager* time = GetTimeManager())
        time->ResetTime();
}

// --- Pause, background and quit ------------------------------------------------------------

int GetPlayerPause() { return gPlayerState.pause; }

void SetPlayerPause(int state)
{
    if (state == gPlayerState.pause)
        return;
    if (GetBuildSettings() == nullptr)
        return;
    RunPlayerStep(state != kPlayerRunning ? kPlayerPauseAudio : kPlayerResumeAudio);
    if (TimeManager* time = GetTimeManager())
        time->ResetTimeAfterPause();
    if (state == kPlayerPaused)
        RunPlayerStep(kPlayerTakeCursorOffScreen);
    gPlayerState.pause = state;
    SendToEveryActiveGameObject(kApplicationPause, MessagePayload::FromBool(state == kPlayerPaused));
}

bool GetRunInBackground()
{
    PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->runInBackground;
}

void SetRunInBackground(bool on)
{
    if (PlayerSettings* settings = GetPlayerSettings())
        settings->runInBackground = on;
    if (on)
        SetPlayerPause(kPlayerRunning);
}

bool NotifyPlayerQuit(bool force)
{
    if (GetPlayerSettings() == nullptr)
        return true;
    InputManager* input = GetInputManager();
    if (input != nullptr)
        input->SetShouldQuit(true);
    SendToEveryActiveGameObject(kApplicationQuit, MessagePayload());
    // Only a script clearing the flag cancels; without an input manager there is none to clear.
    if (!force && input != nullptr && !input->ShouldQuit())
        return false;

    for (int slot : { int(ManagerContext::kNetworkManager), int(ManagerContext::kMasterServerInterface) })
        if (GameManager* manager = GetGameManagerInSlot(slot))
            manager->NetworkOnApplicationQuit();
    RunPlayerStep(kPlayerTakeCursorOffScreen);
    StopPreloadManager();
    return true;
}

bool PlayerCleanup(bool cleanupEngine, bool force)
{
    gPlayerState.pause = kPlayerPaused;
    if (!NotifyPlayerQuit(force))
    {
        gPlayerState.pause = kPlayerRunning;
        return false;
    }
    DestroyPreloadManager();
    RunPlayerStep(kPlayerWritePreferences);
    if (cleanupEngine)
    {
        CleanupEngine();
        RunPlayerStep(kPlayerShutDownScripting);
    }
    RunPlayerStep(kPlayerResetTouches);
    RunPlayerStep(kPlayerStopOrientationNotifications);
    CleanupPersistentManager();
    if (gPlayerState.hardwareStatisticsRequest != nullptr)
        if (const PlayerHardwareReport* report = GetPlayerHardwareReport())
            report->free(gPlayerState.hardwareStatisticsRequest);
    gPlayerState.hardwareStatisticsRequest = nullptr;
    return true;
}

void CleanupEngine()
{
    RunPlayerStep(kPlayerWaitForGpu);
    RunPlayerStep(kPlayerDeleteTextMeshGenerators);
    DestroyAllObjects();

    CleanupMessageHandler();
    CleanupAllClasses();
    RunPlayerStep(kPlayerFreeGlobalShaderState);
    RunPlayerStep(kPlayerDestroyTempRenderTexturePool);
    RunPlayerStep(kPlayerDestroyGUIManager);
    DestroyJobScheduler();
    DestroyCursorState();
    RunPlayerStep(kPlayerDestroyScreenManager);
}

void DestroyAllObjects()
{
    // Game objects first, through the checked destruction that takes hierarchies down in order:
    // those neither kept alive nor persistent, then every one that is not persistent.
    for (SInt32 id : LiveObjectIDs(ClassID(GameObject)))
    {
        Object* object = Object::IDToPointerNoLock(id);
        if (object != nullptr && !HasFlag(*object, UInt32(Object::kDontUnloadBit) | UInt32(Object::kPersistentBit)))
            DestroyObjectWithChecks(object);
    }
    for (SInt32 id : LiveObjectIDs(ClassID(GameObject)))
    {
        Object* object = Object::IDToPointerNoLock(id);
        if (object != nullptr && !object->IsPersistent())
            DestroyObjectWithChecks(object);
    }

    // The managers' file identities are dropped before the registry is locked: the persistent
    // manager's lock comes before the registry's, as everywhere else.
    if (PersistentManager* persistent = GetPersistentManagerPtr())
        for (int slot = ManagerContext::kManagerCount - 1; slot >= 1; --slot)
            if (Object* manager = GetManagerFromContext(slot))
                persistent->MakeObjectUnpersistent(manager->GetInstanceID(), kDontDestroyFromFile);

    LockObjectRegistry();
    RunPlayerStep(kPlayerDeleteTextMeshGenerators);
    RunPlayerStep(kPlayerDestroyTempRenderTextures);
    RunPlayerStep(kPlayerForgetShadersTempRenderTextures);

    const std::vector<SInt32> all = LiveObjectIDs(ClassID(Object));
    for (int pass = 0; pass < 2; ++pass)
    {
        for (SInt32 id : all)
        {
            Object* object = Object::IDToPointerNoLock(id);
            if (object == nullptr || object->IsDerivedFrom(ClassID(GameManager)))
                continue;
            if (pass == 0 && HasFlag(*object, UInt32(Object::kDontUnloadBit)))
                continue;
            DestroyObjectUnlocked(object);
        }
    }

    for (int slot = ManagerContext::kManagerCount - 1; slot >= 1; --slot)
    {
        Object* manager = GetManagerFromContext(slot);
        if (manager == nullptr)
            continue;
        DestroyObjectUnlocked(manager);
        SetManagerInContext(slot, nullptr);
    }

    // What is left (managers no slot holds), then the player settings of slot 0, which the
    // others may still read while they go.
    for (SInt32 id : LiveObjectIDs(ClassID(Object)))
        if (Object* object = Object::IDToPointerNoLock(id))
            if (object != GetManagerFromContext(ManagerContext::kPlayerSettings))
                DestroyObjectUnlocked(object);
    DestroyObjectUnlocked(GetManagerFromContext(ManagerContext::kPlayerSettings));
    SetManagerInContext(ManagerContext::kPlayerSettings, nullptr);

    RunPlayerStep(kPlayerStopScreenCaptureThread);
    UnlockObjectRegistry();
}

// --- Levels ----------------------------------------------------------------------------------

bool IsStreamedLevelAvailable(const std::string& name)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr && manager->IsStreamLoaded("BuildPlayer-" + name);
}

bool GetLevelPaths(const std::string& name, int index, std::string& levelPath, std::string& sharedAssetsPath,
    int& levelIndex)
{
    levelPath.clear();
    sharedAssetsPath.clear();
    levelIndex = -1;

    if (index == -1 && IsStreamedLevelAvailable(name))
    {
        levelPath = "BuildPlayer-" + name;
        sharedAssetsPath = "BuildPlayer-" + name + ".sharedAssets";
        LevelRecord().pendingLevelName = name;
        return true;
    }

    BuildSettings* settings = GetBuildSettings();
    if (index == -1)
        index = settings != nullptr ? settings->GetLevelIndexByName(name) : -1;

    const std::string fileName = settings != nullptr ? settings->GetLevelFileName(index) : std::string();
    if (!fileName.empty() && IsFileCreated(PathToAbsolutePath(fileName).c_str()))
    {
        levelPath = fileName;
        levelIndex = index;
        char shared[64];
        std::snprintf(shared, sizeof(shared), "sharedassets%d.assets", index);
        sharedAssetsPath = shared;
        return true;
    }

    std::string message = "Level '" + name + "' (" + std::to_string(index)
        + ") couldn't be loaded because it has not been added to the build settings.\n"
          "To add a level to the build settings use the menu File->Build Settings...";
    ErrorString(message);
    return false;
}

void DontDestroyOnLoad(Object* object)
{
    LevelRecord().keepAlive.push_back(object != nullptr ? object->GetInstanceID() : 0);
}

int GetLoadedLevelIndex() { return LevelRecord().loadedLevelIndex; }

std::string GetLoadedLevelName()
{
    const PlayerLevelRecord& record = LevelRecord();
    if (record.loadedLevelIndex >= 0)
    {
        BuildSettings* settings = GetBuildSettings();
        return settings != nullptr ? settings->GetLevelName(record.loadedLevelIndex) : std::string();
    }
    if (record.loadedByName)
        return record.loadedLevelName;
    return std::string();
}

int GetLevelCount()
{
    BuildSettings* settings = GetBuildSettings();
    return settings != nullptr ? settings->GetLevelCount() : 0;
}

bool IsLoadingLevel()
{
    PreloadManager* manager = GetPreloadManagerPtr();
    return manager != nullptr && manager->IsLoading();
}

PlayerLevelRecord& GetPlayerLevelRecord() { return LevelRecord(); }

void ResetPlayerLevelRecord(int loadedLevelIndex)
{
    PlayerLevelRecord& record = LevelRecord();
    record.loadedLevelIndex = loadedLevelIndex;
    record.keepAlive.clear();
    record.loadedByName = false;
    record.loadedLevelName.clear();
    record.pendingLevelName.clear();
}
