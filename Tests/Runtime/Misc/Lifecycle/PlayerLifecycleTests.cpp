// The player's whole life in one process, driven the way the application shell drives it:
// runtime initialisation, engine start-up without and with graphics on a written data folder,
// the first level, frames, a replacing and an additive level load, a cancelled and a real
// quit, engine clean-up and runtime clean-up. Start-up happens once per process, so the run is
// one ordered test; start-ups that fail run in child processes (death tests).

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "PlatformDependent/iOS/PlatformServicesIPhone.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Runtime/Misc/Lifecycle/TestDataFolder.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

namespace
{
    // The engine starts here as the shell starts it: with the platform's folders and preferences.
    [[maybe_unused]] const bool gPlatformServicesInstalled = (InstallIPhonePlatformServices(), true);
    using namespace LifecycleTest;

    std::vector<std::string>& Journal()
    {
        static std::vector<std::string> journal;
        return journal;
    }

    // Two start-up pairs registered while static data is initialised, as engine modules do.
    void InitializeFirst() { Journal().push_back("init first"); }
    void CleanupFirst() { Journal().push_back("cleanup first"); }
    void InitializeThird() { Journal().push_back("init third"); }
    void InitializeSecond()
    {
        Journal().push_back("init second");
        RegisterInitCleanupPair(&InitializeThird, nullptr);
    }
    void CleanupSecond() { Journal().push_back("cleanup second"); }
    const bool gFirstRegistered = RegisterInitCleanupPair(&InitializeFirst, &CleanupFirst);
    const bool gSecondRegistered = RegisterInitCleanupPair(&InitializeSecond, &CleanupSecond);

    // What the console and the log receive.
    std::string& Console()
    {
        static std::string text;
        return text;
    }
    void CaptureConsole(int, const char* format, va_list args)
    {
        char buffer[4096];
        std::vsnprintf(buffer, sizeof(buffer), format, args);
        Console() += buffer;
    }
    void ConsoleToStandardError(int, const char* format, va_list args) { std::vfprintf(stderr, format, args); }

    std::vector<std::string>& LoggedErrors()
    {
        static std::vector<std::string> errors;
        return errors;
    }
    void CaptureLog(const char* message, const char*, LogType type)
    {
        if (type == LogType_Error)
            LoggedErrors().push_back(message);
    }
    bool LoggedErrorContaining(const std::string& text)
    {
        for (const std::string& error : LoggedErrors())
            if (error.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::vector<UInt8> ReadFileBytes(const std::string& path)
    {
        std::vector<UInt8> bytes;
        if (FILE* file = std::fopen(path.c_str(), "rb"))
        {
            UInt8 buffer[4096];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
                bytes.insert(bytes.end(), buffer, buffer + n);
            std::fclose(file);
        }
        return bytes;
    }

    std::size_t Occurrences(const std::string& text, const std::string& part)
    {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    // A component that records the messages the player sends to game objects; it can cancel a
    // quit as a script would.
    const int kRecorderClassID = 213;
    bool gCancelQuit = false;

    class MessageRecorder : public Component
    {
    public:
        explicit MessageRecorder(MemLabelId label) : Component(label) {}
        int GetClassID() const override { return kRecorderClassID; }
        std::vector<std::string> messages;
    };

    void RecordMessage(Object* receiver, int messageID, MessagePayload& data)
    {
        const std::string name = GetMessageHandler().MessageIDToName(messageID);
        static_cast<MessageRecorder*>(receiver)->messages.push_back(name + " " + std::to_string(data.data));
        if (name == "OnApplicationQuit" && gCancelQuit)
            GetInputManager()->SetShouldQuit(false);
    }
    void RegisterRecorderClass()
    {
        RegisterClass(kRecorderClassID, ClassID(Component), "MessageRecorder", int(sizeof(MessageRecorder)), nullptr, false);
    }
    void InitializeRecorderClass()
    {
        RegisterMessageHandler(kRecorderClassID, kApplicationPause, &RecordMessage, kMessageKindBool);
        RegisterMessageHandler(kRecorderClassID, kApplicationQuit, &RecordMessage, 0);
        RegisterMessageHandler(kRecorderClassID, kLevelWasLoaded, &RecordMessage, kMessageKindInt);
    }

    MessageRecorder* AttachRecorder(GameObject& gameObject)
    {
        MessageRecorder* recorder = NewObjectWithLabel<MessageRecorder>(kMemBaseObject);
        AllocateAndRegisterInstanceID(recorder);
        gameObject.AttachComponent(*recorder);
        return recorder;
    }

    int CountLevelObjects(int buildIndex, int objectsPerLevel)
    {
        int count = 0;
        for (int k = 0; k < objectsPerLevel; ++k)
            count += FindGameObject(LevelObjectName(buildIndex, k)) != nullptr ? 1 : 0;
        return count;
    }

    // Frames until the operation is done (bounded).
    bool RunFramesUntilDone(AsyncOperation& operation)
    {
        for (int frame = 0; frame < 2000 && !operation.IsDone(); ++frame)
        {
            PlayerLoop();
            Thread::Sleep(0.001);
        }
        return operation.IsDone();
    }

    // A failing start-up as the shell runs it: console lines on standard error, status 1.
    void StartUpOrExit(const std::string& folder, void (*betweenStartUps)() = nullptr)
    {
        SetConsoleCallback(&ConsoleToStandardError);
        PlayerRuntimeInitialize();
        if (!PlayerInitEngineNoGraphics(folder, folder))
            _exit(1);
        if (betweenStartUps != nullptr)
            betweenStartUps();
        if (!PlayerInitEngineGraphics())
            _exit(1);
        _exit(0);
    }

    // A whole start-up up to the first level, in a child process; a failed start-up ends it
    // with status 1.
    void StartUpToFirstLevelOrExit(const std::string& folder)
    {
        SetConsoleCallback(&ConsoleToStandardError);
        PlayerRuntimeInitialize();
        if (!PlayerInitEngineNoGraphics(folder, folder) || !PlayerInitEngineGraphics())
            _exit(1);
        PlayerLoadFirstLevel();
    }

    // The calling thread's page faults so far.
    long MainThreadPageFaults()
    {
        rusage usage{};
        return getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_minflt + usage.ru_majflt : 0;
    }

    TestDataFolderOptions SmallFolder()
    {
        TestDataFolderOptions options;
        options.objectsPerLevel = 8;
        options.groupSize = 4;
        return options;
    }

    class PlayerStartupFailure : public ::testing::Test
    {
    protected:
        void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
        TemporaryFolder folder;
    };

    // A whole start-up in a child process, for checks that need a fresh process of their own.
    using PlayerInChildProcess = PlayerStartupFailure;

    // --- The teardown recorder ------------------------------------------------------------
    // Every live object gets a will-destroy event before the engine is cleaned up; the event
    // appends the object's instance ID, so the journal is the order in which the objects went.
    // What each object was (class, flags, manager slot) is noted when the event is attached.

    // Where an object belongs in the teardown; objects must go in non-decreasing phase order.
    enum TeardownPhase
    {
        kPhaseComponent = -1,             // goes with its game object; not ordered on its own
        kPhaseSceneGameObject = 0,        // neither kept nor persistent
        kPhaseKeptGameObject = 1,         // kept (bit 17), not persistent
        kPhaseOtherObject = 2,            // not a manager, not kept (persistent game objects too)
        kPhaseKeptOtherObject = 3,        // not a manager, kept
        kPhaseSlotManagers = 4,           // slot 21 in phase 4 ... slot 1 in phase 24
        kPhaseUnslottedManager = 4 + 21,  // a manager that no slot holds
        kPhasePlayerSettings = 4 + 22     // the manager of slot 0, last of all
    };

    struct TeardownSubject
    {
        std::string description;
        int phase = 0;
    };

    std::map<SInt32, TeardownSubject>& TeardownSubjects()
    {
        static std::map<SInt32, TeardownSubject> subjects;
        return subjects;
    }

    std::vector<SInt32>& TeardownJournal()
    {
        static std::vector<SInt32> journal;
        return journal;
    }

    void RecordDestruction(void*, Object* sender, int eventCode)
    {
        if (eventCode == kWillDestroyEvent)
            TeardownJournal().push_back(sender->GetInstanceID());
    }

    int TeardownPhaseOf(Object& object)
    {
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            if (GetManagerFromContext(slot) == &object)
                return slot == 0 ? int(kPhasePlayerSettings) : int(kPhaseSlotManagers) + (21 - slot);
        if (object.IsDerivedFrom(ClassID(GameManager)))
            return kPhaseUnslottedManager;
        if (object.IsDerivedFrom(ClassID(Component)))
            return kPhaseComponent;
        const bool kept = (object.GetFlagWord() & UInt32(Object::kDontUnloadBit)) != 0;
        if (object.IsDerivedFrom(ClassID(GameObject)) && !object.IsPersistent())
            return kept ? kPhaseKeptGameObject : kPhaseSceneGameObject;
        return kept ? kPhaseKeptOtherObject : kPhaseOtherObject;
    }

    void AttachTeardownRecorder()
    {
        std::vector<Object*> objects;
        Object::FindAllDerivedObjectPointers(ClassID(Object), &objects, true);
        for (Object* object : objects)
        {
            TeardownSubject& subject = TeardownSubjects()[object->GetInstanceID()];
            subject.phase = TeardownPhaseOf(*object);
            subject.description = std::string(object->GetClassName()) + " " + std::to_string(object->GetInstanceID())
                + " '" + object->GetName() + "' phase " + std::to_string(subject.phase);
            object->AddEvent(&RecordDestruction, nullptr);
        }
        TeardownJournal().reserve(objects.size() * 2);
    }

    // Empty when the journal keeps the order; otherwise why not, with the journal.
    std::string CheckTeardownJournal()
    {
        const std::vector<SInt32>& journal = TeardownJournal();
        std::string problems;
        std::set<SInt32> seen;
        std::set<int> phases;
        int lastPhase = kPhaseSceneGameObject;
        for (std::size_t i = 0; i < journal.size(); ++i)
        {
            auto subject = TeardownSubjects().find(journal[i]);
            if (subject == TeardownSubjects().end())
            {
                problems += "object " + std::to_string(journal[i]) + " was not live before the teardown\n";
                continue;
            }
            if (!seen.insert(journal[i]).second)
                problems += subject->second.description + " destroyed twice\n";
            const int phase = subject->second.phase;
            if (phase == kPhaseComponent)
                continue;
            phases.insert(phase);
            if (phase < lastPhase)
                problems += subject->second.description + " destroyed after an object of phase " + std::to_string(lastPhase) + "\n";
            lastPhase = std::max(lastPhase, phase);
        }
        if (seen.size() != TeardownSubjects().size())
            problems += std::to_string(TeardownSubjects().size() - seen.size()) + " objects were never destroyed\n";
        if (journal.empty() || TeardownSubjects()[journal.back()].phase != kPhasePlayerSettings)
            problems += "the player settings did not go last\n";
        // The set must hold every kind, or the order above proves little.
        for (int phase : { int(kPhaseSceneGameObject), int(kPhaseKeptGameObject), int(kPhaseOtherObject),
                 int(kPhaseKeptOtherObject), int(kPhaseUnslottedManager), int(kPhasePlayerSettings) })
            if (phases.count(phase) == 0)
                problems += "no object of phase " + std::to_string(phase) + " in the set\n";
        int slotManagers = 0;
        for (int phase : phases)
            slotManagers += phase >= kPhaseSlotManagers && phase < kPhaseUnslottedManager ? 1 : 0;
        if (slotManagers < 2)
            problems += "fewer than two slot managers in the set\n";
        if (!problems.empty())
            for (SInt32 id : journal)
                problems += "  " + TeardownSubjects()[id].description + "\n";
        return problems;
    }

    // Beside the first level: kept and persistent game objects, objects that are no game
    // objects (kept and not), and a manager that no slot holds, with an ID above every other.
    void BuildTeardownSet()
    {
        GameObject* kept = NewGameObjectWithTransform("Kept");
        kept->SetHideFlags(Object::kHideFlagDontUnload);
        GameObject* keptChild = NewGameObjectWithTransform("Kept Child");
        keptChild->QueryComponent<Transform>()->SetParent(kept->QueryComponent<Transform>());
        keptChild->SetHideFlags(Object::kHideFlagDontUnload);

        GameObject* stored = NewGameObjectWithTransform("Stored");
        stored->SetIsPersistent(true);
        stored->QueryComponent<Transform>()->SetIsPersistent(true);
        GameObject* storedKept = NewGameObjectWithTransform("Stored Kept");
        storedKept->SetIsPersistent(true);
        storedKept->SetHideFlags(Object::kHideFlagDontUnload);

        ProduceObject<PreloadData>()->SetName("Plain Asset");
        PreloadData* keptAsset = ProduceObject<PreloadData>();
        keptAsset->SetName("Kept Asset");
        keptAsset->SetHideFlags(Object::kHideFlagDontUnload);

        Object::Produce(ClassID(TimeManager), 0x7FFFFFF0, kMemManager, kCreateObjectDefault);
    }
}

TEST_F(PlayerStartupFailure, WithoutMainDataPrintsAndFails)
{
    EXPECT_EXIT(StartUpOrExit(folder.Path()), ::testing::ExitedWithCode(1),
        "No mainData file was found, quitting player!\n");
}

// The object of the wrong class is not left in the slot, where the slot's accessor would hand
// it out as an input manager.
TEST_F(PlayerStartupFailure, PreloadedSlotHoldingAnotherClassFails)
{
    TestDataFolderOptions options = SmallFolder();
    options.slotClassOverrides[ManagerContext::kInputManager] = ClassID(TagManager);
    ASSERT_TRUE(WriteTestDataFolderInChildProcess(folder.Path(), options));
    EXPECT_EXIT(
        {
            SetConsoleCallback(&ConsoleToStandardError);
            PlayerRuntimeInitialize();
            const bool started = PlayerInitEngineNoGraphics(folder.Path(), folder.Path());
            std::fprintf(stderr, "input manager slot %s\n",
                GetManagerFromContext(ManagerContext::kInputManager) == nullptr ? "empty" : "filled");
            _exit(started ? 0 : 1);
        },
        ::testing::ExitedWithCode(1),
        "PlayerInitEngineNoGraphics settings: Could not preload global game manager #1\n.*input manager slot empty");
}

// A damaged "mainData" ends start-up with the preload line, not a crash.
TEST_F(PlayerStartupFailure, TruncatedMainDataFails)
{
    ASSERT_TRUE(WriteTestDataFolderInChildProcess(folder.Path(), SmallFolder()));
    const std::vector<UInt8> bytes = ReadFileBytes(folder / "mainData");
    ASSERT_GT(bytes.size(), 64u);
    FILE* file = std::fopen((folder / "mainData").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size() / 2, file);
    std::fclose(file);
    EXPECT_EXIT(StartUpOrExit(folder.Path()), ::testing::ExitedWithCode(1),
        "PlayerInitEngineNoGraphics settings: Could not preload global game manager #0\n");
}

TEST_F(PlayerStartupFailure, LoadedSlotHoldingAnotherManagerFails)
{
    TestDataFolderOptions options = SmallFolder();
    options.slotClassOverrides[ManagerContext::kTagManager] = ClassID(TimeManager);
    ASSERT_TRUE(WriteTestDataFolderInChildProcess(folder.Path(), options));
    EXPECT_EXIT(StartUpOrExit(folder.Path()), ::testing::ExitedWithCode(1),
        "PlayerInitEngineGraphics: Could not load global game manager #2\n");
}

TEST_F(PlayerStartupFailure, SecondLiveManagerOfASlotClassFails)
{
    ASSERT_TRUE(WriteTestDataFolderInChildProcess(folder.Path(), SmallFolder()));
    EXPECT_EXIT(StartUpOrExit(folder.Path(), [] { ProduceObject<TimeManager>(kMemManager); }),
        ::testing::ExitedWithCode(1),
        "PlayerInitEngineGraphics: PlayerLoadGlobalManagers:  Too many instances of TimeManager\n");
}

// Slots whose class is registered without code (its subsystem is not part of this program) hold
// no manager and raise no error; every slot whose class has code holds one. As subsystems land
// their slots move from the first group to the second by themselves.
TEST_F(PlayerStartupFailure, ManagerSlotIsFilledExactlyWhenItsClassHasCode)
{
    ASSERT_TRUE(WriteTestDataFolderInChildProcess(folder.Path(), SmallFolder()));
    auto check = [] {
        // This program links physics, as the player does: its slot must be filled.
        if (!ClassHasCode(ClassID(PhysicsManager)) || GetManagerFromContext(ManagerContext::kPhysicsManager) == nullptr)
        {
            std::fprintf(stderr, "physics manager missing\n");
            _exit(3);
        }
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        {
            const bool hasCode = ClassHasCode(GetManagerContext().m_ManagerClassIDs[slot]);
            if (hasCode != (GetManagerFromContext(slot) != nullptr))
            {
                std::fprintf(stderr, "slot %d: class has code %d, manager %p\n", slot, int(hasCode),
                    (void*)GetManagerFromContext(slot));
                _exit(2);
            }
        }
        std::fprintf(stderr, "all slots agree\n");
        _exit(0);
    };
    EXPECT_EXIT(
        {
            StartUpToFirstLevelOrExit(folder.Path());
            check();
        },
        ::testing::ExitedWithCode(0), "all slots agree");
}

// Start-up makes its own persistent manager; without "mainData" it makes none.
TEST_F(PlayerInChildProcess, StartUpCreatesItsOwnPersistentManager)
{
    ASSERT_TRUE(WriteTestDataFolderInChildProcess(folder.Path(), SmallFolder()));
    EXPECT_EXIT(
        {
            SetConsoleCallback(&ConsoleToStandardError);
            PlayerRuntimeInitialize();
            TemporaryFolder empty;
            const bool withoutMainData = PlayerInitEngineNoGraphics(empty.Path(), empty.Path());
            std::fprintf(stderr, "without mainData: %s, manager %s\n", withoutMainData ? "started" : "refused",
                GetPersistentManagerPtr() == nullptr ? "none" : "made");
            const bool started = PlayerInitEngineNoGraphics(folder.Path(), folder.Path());
            PersistentManager* manager = GetPersistentManagerPtr();
            FileObjectID identity;
            const bool ownsSettings = manager != nullptr && GetBuildSettings() != nullptr
                && manager->InstanceIDToFileAndLocalID(GetBuildSettings()->GetInstanceID(), identity);
            std::fprintf(stderr, "with mainData: %s, manager %s\n", started ? "started" : "refused",
                ownsSettings ? "holds the build settings" : "missing");
            // The loading thread is started with the engine, before any level is queued.
            PreloadManager* preload = GetPreloadManagerPtr();
            std::fprintf(stderr, "loading thread %s, %d queued\n",
                preload != nullptr && preload->IsThreadRunning() ? "running" : "not running",
                preload != nullptr ? preload->GetQueuedOperationCount() : -1);
            _exit(started ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "without mainData: refused, manager none\n.*with mainData: started, manager holds the build settings\n"
        "loading thread running, 0 queued\n");
}

// A persistent manager left from before is neither reused nor replaced: start-up refuses with
// its console line, starts nothing and leaves that manager as it was.
TEST_F(PlayerStartupFailure, ExistingPersistentManagerIsRefused)
{
    ASSERT_TRUE(WriteTestDataFolderInChildProcess(folder.Path(), SmallFolder()));
    EXPECT_EXIT(
        {
            SetConsoleCallback(&ConsoleToStandardError);
            PlayerRuntimeInitialize();
            InitPersistentManager();
            PersistentManager* earlier = GetPersistentManagerPtr();
            const bool started = PlayerInitEngineNoGraphics(folder.Path(), folder.Path());
            std::fprintf(stderr, "manager %s, build settings %s\n",
                GetPersistentManagerPtr() == earlier ? "kept" : "changed",
                GetBuildSettings() == nullptr ? "absent" : "loaded");
            _exit(started ? 0 : 1);
        },
        ::testing::ExitedWithCode(1),
        "PlayerInitEngineNoGraphics: a persistent manager already exists; the engine is started only once, "
        "after the previous one was cleaned up\n.*manager kept, build settings absent\n");
}

// The engine's clean-up destroys in phases: scene game objects, kept game objects, the other
// objects (kept ones last), the slot managers from slot 21 down to 1, what is left, and the
// player settings last of all.
TEST_F(PlayerInChildProcess, TeardownDestroysInItsOrder)
{
    ASSERT_TRUE(WriteTestDataFolderInChildProcess(folder.Path(), SmallFolder()));
    EXPECT_EXIT(
        {
            StartUpToFirstLevelOrExit(folder.Path());
            BuildTeardownSet();
            AttachTeardownRecorder();
            if (!PlayerCleanup(true, true))
                _exit(1);
            const std::string problems = CheckTeardownJournal();
            std::fprintf(stderr, "%s", problems.c_str());
            if (!problems.empty())
                _exit(2);
            std::fprintf(stderr, "teardown order holds for %d objects\n", int(TeardownJournal().size()));
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "teardown order holds for [0-9]+ objects\n");
}

// Start-up leaves the main thread a resident heap: what the first level's frames and the
// activation of the level after it allocate there (texture, buffer and read storage) is written
// without a fault per page, and what is freed on the way serves again. Without the reserve the
// first 16 MB of fresh blocks fault 4096 pages.
TEST_F(PlayerInChildProcess, StartUpLeavesTheMainThreadAResidentHeap)
{
    ASSERT_TRUE(WriteTestDataFolderInChildProcess(folder.Path(), SmallFolder()));
    // Two rounds of 16 blocks of 1 MB, each written and then freed; the faults of each round.
    const auto touchTwice = [] {
        const size_t kBlock = 1024 * 1024;
        std::vector<long> faults;
        for (int round = 0; round < 2; ++round)
        {
            std::vector<char*> blocks;
            const long before = MainThreadPageFaults();
            for (int i = 0; i < 16; ++i)
            {
                char* block = static_cast<char*>(std::malloc(kBlock));
                if (block == nullptr)
                    _exit(1);
                std::memset(block, 0x5a, kBlock);
                blocks.push_back(block);
            }
            faults.push_back(MainThreadPageFaults() - before);
            for (char* block : blocks)
                std::free(block);
        }
        std::fprintf(stderr, "page faults for 16 MB: %ld, then %ld\n", faults[0], faults[1]);
        _exit(faults[0] < 512 && faults[1] < 512 ? 0 : 2);
    };
    EXPECT_EXIT(
        {
            StartUpToFirstLevelOrExit(folder.Path());
            touchTwice();
        },
        ::testing::ExitedWithCode(0), "page faults for 16 MB: [0-9]+, then [0-9]+\n");
}

TEST(PlayerLifecycle, RunsFromDataFolderThroughLevelsToCleanup)
{
    ASSERT_TRUE(gFirstRegistered && gSecondRegistered);
    TemporaryFolder folder;
    TestDataFolderOptions options = SmallFolder();
    // The delayed-call manager is left out of "mainData": start-up produces a default one.
    options.slotClassOverrides[ManagerContext::kDelayedCallManager] = -1;
    ASSERT_TRUE(WriteTestDataFolderInChildProcess(folder.Path(), options));

    SetConsoleCallback(&CaptureConsole);
    SetLogCallback(&CaptureLog);
    RegisterClassCallbacks(kRecorderClassID, &RegisterRecorderClass, &InitializeRecorderClass, nullptr, nullptr);

    // --- Runtime initialisation: once, in registration order; the table has a hard capacity.
    PlayerRuntimeInitialize();
    PlayerRuntimeInitialize();
    EXPECT_EQ(Journal(), (std::vector<std::string>{ "init first", "init second", "init third" }));
    while (RegisterInitCleanupPair(nullptr, nullptr)) {}
    EXPECT_EQ(GetRegisteredInitCleanupPairCount(), int(kMaxInitCleanupPairs));
    EXPECT_FALSE(LoggedErrors().empty());
    LoggedErrors().clear();

    // --- Engine without graphics: the preloaded managers come from "mainData".
    ASSERT_TRUE(PlayerInitEngineNoGraphics(folder.Path(), folder.Path()));
    ASSERT_TRUE(InstallBuiltinTextureStandIn());
    ASSERT_NE(GetBuildSettings(), nullptr);
    EXPECT_GT(GetBuildSettings()->GetInstanceID(), 0);
    EXPECT_EQ(GetLevelCount(), 4);
    ASSERT_NE(GetInputManager(), nullptr);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kTimeManager), nullptr) << "not a preloaded slot";

    // --- Engine with graphics: every global manager, one version banner.
    ASSERT_TRUE(PlayerInitEngineGraphics());
    InitializeEngineGraphics();
    EXPECT_EQ(Occurrences(Console(), "Initialize engine version: 4.2.2f1 (0c3e5a7d9b21)\n"), 1u);
    ASSERT_NE(GetTimeManager(), nullptr);
    EXPECT_GT(GetTimeManager()->GetInstanceID(), 0) << "read from mainData";
    ASSERT_NE(GetDelayedCallManager(), nullptr);
    EXPECT_LT(GetDelayedCallManager()->GetInstanceID(), 0) << "produced as a default";
    EXPECT_STREQ(GetDelayedCallManager()->GetName(), "DelayedCallManager");
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kNetworkManager), nullptr) << "slot without class";
    EXPECT_FALSE(GetRunInBackground());
    EXPECT_LE(GetRunTimeInstanceIDCounter(), -10000) << "low run-time IDs reserved";

    // --- Built-in resources: looked up by name, read from the application folder's file.
    {
        Object* texture = GetBuiltinResourceManager().GetResource(ClassID(Texture2D), kBuiltinTextureName);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(static_cast<BuiltinTextureStandIn*>(texture)->number, kBuiltinTextureNumber);
        EXPECT_EQ(texture->GetInstanceID(),
            GetPersistentManager().GetInstanceIDFromPathAndLocalID(kBuiltinResourceFileName, kBuiltinTextureLocalID));
        EXPECT_TRUE(texture->IsPersistent());
    }

    // --- Level paths: by name in the build settings, past the end, and a streamed level.
    std::string levelPath, sharedPath;
    int levelIndex = 0;
    ASSERT_TRUE(GetLevelPaths("menu", -1, levelPath, sharedPath, levelIndex));
    EXPECT_EQ(levelPath, "level2");
    EXPECT_EQ(sharedPath, "sharedassets3.assets");
    EXPECT_EQ(levelIndex, 3);
    EXPECT_FALSE(GetLevelPaths("", 7, levelPath, sharedPath, levelIndex));
    EXPECT_TRUE(levelPath.empty() && sharedPath.empty());
    EXPECT_EQ(levelIndex, -1);
    EXPECT_TRUE(LoggedErrorContaining("Level '' (7) couldn't be loaded because it has not been added to the build "
                                      "settings.\nTo add a level to the build settings use the menu File->Build Settings..."));
    {
        static unsigned char block[102400];
        const std::vector<UInt8> bytes = ReadFileBytes(folder / "level2");
        ASSERT_FALSE(bytes.empty());
        ASSERT_LE(bytes.size(), sizeof(block));
        std::copy(bytes.begin(), bytes.end(), block);
        unsigned char* blocks[1] = { block };
        ASSERT_TRUE(GetPersistentManager().LoadFileFromMemory("BuildPlayer-Menu", blocks, 0, bytes.size()));
        EXPECT_TRUE(IsStreamedLevelAvailable("Menu"));
        ASSERT_TRUE(GetLevelPaths("Menu", -1, levelPath, sharedPath, levelIndex));
        EXPECT_EQ(levelPath, "BuildPlayer-Menu");
        EXPECT_EQ(sharedPath, "BuildPlayer-Menu.sharedAssets");
        EXPECT_EQ(levelIndex, -1);
        EXPECT_EQ(GetPlayerLevelRecord().pendingLevelName, "Menu");
        GetPersistentManager().UnloadStream("BuildPlayer-Menu");
        EXPECT_FALSE(IsStreamedLevelAvailable("Menu"));
    }

    // --- First level, then a replacing load of level 1 on the preload thread.
    PlayerLoadFirstLevel();
    EXPECT_EQ(GetLoadedLevelIndex(), 0);
    EXPECT_EQ(GetLoadedLevelName(), "Start");
    EXPECT_EQ(CountLevelObjects(0, options.objectsPerLevel), options.objectsPerLevel);
    {
        // Level 0 shares "mainData" with the global managers and still arrives as a live scene.
        GameObject* first = FindGameObject(LevelObjectName(0, 0));
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->IsActive());
        EXPECT_FALSE(first->IsPersistent());
    }
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(PlayerLoop());

    PreloadLevelOperation* replace = PreloadLevelOperation::LoadLevel("level0", "sharedassets1.assets", 1,
        PreloadLevelOperation::kLoadLevel, false);
    ASSERT_TRUE(RunFramesUntilDone(*replace));
    replace->Release();
    EXPECT_EQ(GetLoadedLevelIndex(), 1);
    EXPECT_EQ(GetLoadedLevelName(), "Market");
    EXPECT_EQ(CountLevelObjects(0, options.objectsPerLevel), 0);
    EXPECT_EQ(CountLevelObjects(1, options.objectsPerLevel), options.objectsPerLevel);
    EXPECT_GE(FindGameObject(LevelObjectName(1, 0))->GetInstanceID(), 10000) << "file IDs above the reserved range";
    EXPECT_NE(Console().find("UnloadTime: "), std::string::npos);

    GameObject* keptRoot = FindGameObject(LevelObjectName(1, 0));
    ASSERT_NE(keptRoot, nullptr);
    ASSERT_TRUE(keptRoot->IsActive());
    MessageRecorder* recorder = AttachRecorder(*keptRoot);
    const SInt32 recorderID = recorder->GetInstanceID();
    // A component's own hide flags outlast the keep-alive marking of its game object: here
    // hide-in-inspector (2) and the keep-alive mark itself (4, bit 17), carried before the change.
    const int kRecorderHideFlags = 2 | 4;
    recorder->SetHideFlags(kRecorderHideFlags);
    DontDestroyOnLoad(keptRoot);
    DontDestroyOnLoad(nullptr);
    GameObject* doomed = FindGameObject(LevelObjectName(1, 4));
    ASSERT_NE(doomed, nullptr);
    DontDestroyOnLoad(doomed);
    DestroyObjectWithChecks(doomed);

    // --- Pause: one notification per change; run-in-background resumes.
    SetPlayerPause(kPlayerPaused);
    SetPlayerPause(kPlayerPaused);
    EXPECT_EQ(GetPlayerPause(), int(kPlayerPaused));
    SetRunInBackground(true);
    EXPECT_TRUE(GetRunInBackground());
    EXPECT_EQ(GetPlayerPause(), int(kPlayerRunning));
    EXPECT_EQ(recorder->messages, (std::vector<std::string>{ "OnApplicationPause 1", "OnApplicationPause 0" }));
    recorder->messages.clear();

    // --- Replacing load of level 3: the kept hierarchy survives with what it references.
    PreloadLevelOperation* menu = PreloadLevelOperation::LoadLevel("level2", "sharedassets3.assets", 3,
        PreloadLevelOperation::kLoadLevel, false);
    ASSERT_TRUE(RunFramesUntilDone(*menu));
    menu->Release();
    EXPECT_EQ(GetLoadedLevelIndex(), 3);
    EXPECT_EQ(GetLoadedLevelName(), "Menu");
    EXPECT_EQ(CountLevelObjects(3, options.objectsPerLevel), options.objectsPerLevel);
    for (int k = 0; k < options.objectsPerLevel; ++k)
        EXPECT_EQ(FindGameObject(LevelObjectName(1, k)) != nullptr, k < 4) << "level 1 object " << k;
    ASSERT_EQ(Object::IDToPointer(recorderID), recorder);
    EXPECT_EQ(recorder->messages, (std::vector<std::string>{ "OnLevelWasLoaded 3" }));
    EXPECT_EQ(keptRoot->GetFlagWord() & (1u << 17), 0u) << "keep-alive mark cleared";
    EXPECT_EQ(recorder->GetHideFlags(), kRecorderHideFlags);
    EXPECT_EQ(keptRoot->GetHideFlags(), 0);
    EXPECT_EQ(FindGameObject(LevelObjectName(1, 1))->GetFlagWord() & (1u << 17), 0u);
    EXPECT_EQ(GetPlayerLevelRecord().keepAlive, (std::vector<SInt32>{ keptRoot->GetInstanceID() }))
        << "dead entries dropped";
    recorder->messages.clear();

    // --- Additive load of level 2: nothing is unloaded, the loaded level stays level 3.
    PreloadLevelOperation* additive = PreloadLevelOperation::LoadLevel("level1", "sharedassets2.assets", 2,
        PreloadLevelOperation::kLoadAdditiveLevel, false);
    ASSERT_TRUE(RunFramesUntilDone(*additive));
    additive->Release();
    EXPECT_EQ(CountLevelObjects(3, options.objectsPerLevel), options.objectsPerLevel);
    EXPECT_EQ(CountLevelObjects(2, options.objectsPerLevel), options.objectsPerLevel);
    EXPECT_EQ(GetLoadedLevelIndex(), 3);
    EXPECT_TRUE(recorder->messages.empty());

    // --- Files of a bundle: mappings dropped (objects stay) or every object destroyed.
    {
        const std::string shared2 = "sharedassets2.assets";
        std::set<SInt32> loaded;
        GetPersistentManager().GetLoadedInstanceIDsAtPath(shared2, loaded);
        ASSERT_EQ(loaded.size(), 1u) << "the additive load read its shared assets";
        const SInt32 assetID = *loaded.begin();
        // Each bundle hands out its files once; afterwards it counts as unloaded.
        static std::vector<std::string> bundleFiles;
        SetAssetBundleFileListFunction([](Object&, std::vector<std::string>& files) {
            if (bundleFiles.empty())
                return false;
            files.swap(bundleFiles);
            bundleFiles.clear();
            return true;
        });
        bundleFiles = { shared2 };
        PreloadData* bundle = ProduceObject<PreloadData>();
        const SInt32 bundleID = bundle->GetInstanceID();
        UnloadAssetBundleFiles(bundle, false);
        EXPECT_EQ(Object::IDToPointer(bundleID), nullptr);
        EXPECT_NE(Object::IDToPointer(assetID), nullptr);
        loaded.clear();
        GetPersistentManager().GetLoadedInstanceIDsAtPath(shared2, loaded);
        EXPECT_TRUE(loaded.empty());
        DestroySingleObject(Object::IDToPointer(assetID));

        // A bundle that is itself an object of its file goes with the file's objects, once.
        const std::string shared3 = "sharedassets3.assets";
        const SInt32 inFileID = GetPersistentManager().GetInstanceIDFromPathAndLocalID(shared3, 1);
        Object* inFile = PPtrDereference(inFileID);
        ASSERT_NE(inFile, nullptr);
        bundleFiles = { shared3 };
        UnloadAssetBundleFiles(inFile, true);
        EXPECT_EQ(Object::IDToPointer(inFileID), nullptr);
        loaded.clear();
        GetPersistentManager().GetLoadedInstanceIDsAtPath(shared3, loaded);
        EXPECT_TRUE(loaded.empty());

        PreloadData* second = ProduceObject<PreloadData>();
        UnloadAssetBundleFiles(second, true);
        EXPECT_TRUE(LoggedErrorContaining("Resource file has already been unloaded."));
        DestroySingleObject(second);
        SetAssetBundleFileListFunction(nullptr);

        const SInt32 shared0ID = GetPersistentManager().GetInstanceIDFromPathAndLocalID("sharedassets0.assets", 1);
        ASSERT_NE(PPtrDereference(shared0ID), nullptr);
        UnloadAllObjectsOfFile("sharedassets0.assets");
        EXPECT_EQ(Object::IDToPointer(shared0ID), nullptr);
        loaded.clear();
        GetPersistentManager().GetLoadedInstanceIDsAtPath("sharedassets0.assets", loaded);
        EXPECT_TRUE(loaded.empty());
    }

    // --- A script cancels the quit: the player keeps running.
    gCancelQuit = true;
    EXPECT_FALSE(NotifyPlayerQuit(false));
    ASSERT_NE(GetPreloadManagerPtr(), nullptr);
    EXPECT_TRUE(GetPreloadManagerPtr()->IsThreadRunning());
    EXPECT_FALSE(PlayerCleanup(true, false));
    EXPECT_EQ(GetPlayerPause(), int(kPlayerRunning));
    EXPECT_EQ(recorder->messages, (std::vector<std::string>{ "OnApplicationQuit 0", "OnApplicationQuit 0" }));
    EXPECT_TRUE(PlayerLoop());

    // --- Forced quit and engine clean-up: nothing is left.
    EXPECT_TRUE(PlayerCleanup(true, true));
    EXPECT_EQ(Object::FindAllDerivedObjects(ClassID(Object), nullptr, false), 0);
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        EXPECT_EQ(GetManagerFromContext(slot), nullptr) << "slot " << slot;
    EXPECT_EQ(GetPersistentManagerPtr(), nullptr);
    EXPECT_EQ(GetPreloadManagerPtr(), nullptr);

    // --- Runtime clean-up: reverse order, once.
    Journal().clear();
    PlayerRuntimeCleanup();
    PlayerRuntimeCleanup();
    EXPECT_EQ(Journal(), (std::vector<std::string>{ "cleanup second", "cleanup first" }));
    EXPECT_FALSE(IsPlayerRuntimeInitialized());
    SetLogCallback(nullptr);
    SetConsoleCallback(nullptr);
}
