/*
 * Carries the program from one set of loaded objects to the next. At start-up the manager slots
 * are filled from a file; later an integration function takes a queue of loaded objects, registers
 * their IDs, installs managers where the mode calls for it, and wakes the objects. A replacing
 * load first removes the old level, sparing what the keep-alive list reaches, and ends with
 * clean-up, a message to the game objects and reseeding. The functions share the manager context,
 * the player's level record, one timing record and two tables of functions that subsystems
 * register. Objects are mostly held by instance ID and looked up again, since destroying one may
 * take others along.
 */
#include "Runtime/Misc/SaveAndLoadHelper.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/SubsystemSteps.h"
#include "Runtime/Particles/XorShiftRandom.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Serialize/ObjectDataUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    // Indexed by LevelChangeStep, so the order here must follow the enum.
    constexpr const char* kLevelChangeStepNames[kLevelChangeStepCount] = {
        "hide the on-screen keyboard",
        "delete the cached text-mesh generators",
        "release the render textures' surfaces",
        "forget the graphics device's cached state",
        "collect the managed garbage",
        "update the particle systems",
        "update the particle emitters",
        "update the renderers' scene registration",
    };
    // Initialised at compile time, so a static initialiser in another source file can register its
    // step whatever order the files are initialised in.
    constinit SubsystemSteps<LevelChangeStepFunction*, kLevelChangeStepCount> gLevelChangeSteps("level change",
        kLevelChangeStepNames);

    constexpr const char* kLevelRandomGeneratorNames[kLevelRandomGeneratorCount] = {
        "seed the physics random generator",
        "seed the first particle random generator",
        "seed the second particle random generator",
        "seed the third particle random generator",
        "seed the fourth particle random generator",
    };
    constinit SubsystemSteps<LevelRandomSeedFunction*, kLevelRandomGeneratorCount> gLevelRandomGenerators("level change",
        kLevelRandomGeneratorNames);

    void RunLevelChangeStep(LevelChangeStep step)
    {
        // A step with no function is skipped, so a program built without that subsystem still
        // completes the level change.
        if (LevelChangeStepFunction* function = gLevelChangeSteps.Get(step))
            function();
    }
}

bool RegisterLevelChangeStep(LevelChangeStep step, LevelChangeStepFunction* function)
{
    return gLevelChangeSteps.Register(step, function);
}

const char* GetLevelChangeStepName(int step) { return gLevelChangeSteps.GetName(step); }

bool RegisterLevelRandomGenerator(LevelRandomGenerator generator, LevelRandomSeedFunction* function)
{
    return gLevelRandomGenerators.Register(generator, function);
}

const char* GetLevelRandomGeneratorName(int generator) { return gLevelRandomGenerators.GetName(generator); }

const int kPreloadedManagerSlots[5] = {
    ManagerContext::kPlayerSettings, ManagerContext::kInputManager, ManagerContext::kBuildSettings,
    ManagerContext::kGraphicsSettings, ManagerContext::kQualitySettings };

namespace
{
    AssetBundleFileListFunction* gBundleFileList = nullptr;
    LevelIntegrationTiming gLastIntegration;

    double SecondsSince(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // Times one integration into the record.
    class IntegrationTimer
    {
    public:
        explicit IntegrationTimer(const AwakeQueue& queue) : m_Start(std::chrono::steady_clock::now())
        {
            // Starts from zeros because FinishLevelFile adds to awakeSeconds. The objects are
            // counted now, since LoadLevelManagers later empties the managers queue.
            gLastIntegration = LevelIntegrationTiming();
            for (int category = 0; category < AwakeQueue::kMaxQueues; ++category)
                gLastIntegration.objectCount += int(queue.GetCount(category));
        }
        // Written when the integrating function's scope ends; until then integrateSeconds reads 0.
        ~IntegrationTimer() { gLastIntegration.integrateSeconds = SecondsSince(m_Start); }
        IntegrationTimer(const IntegrationTimer&) = delete;
        IntegrationTimer& operator=(const IntegrationTimer&) = delete;

    private:
        std::chrono::steady_clock::time_point m_Start;
    };


    // The mark goes into the object's own flag word only: a game object's SetHideFlags hands its
    // whole hide flags to its components, which would overwrite their own flags and clear marks
    // they carried before the level change.
    void SetKeepAliveMark(Object& object, bool on)
    {
        const int flags = object.GetHideFlags();
        // The qualified call bypasses any override. Switching off clears this one bit and leaves
        // the other hide flags alone.
        object.Object::SetHideFlags(on ? flags | int(Object::kHideFlagDontUnload) : flags & ~int(Object::kHideFlagDontUnload));
    }

    const AwakeFromLoadMode kLoadedFromDiskThreaded = AwakeFromLoadMode(kDidLoadFromDisk | kDidLoadThreaded);

    int SlotClassID(int slot) { return GetManagerContext().m_ManagerClassIDs[slot]; }

    // A slot whose class has no code in this build holds no manager: the subsystem owning the
    // class is not part of the program, so nothing can produce, load or need it.
    bool SlotClassHasCode(int slot)
    {
        const int classID = SlotClassID(slot);
        if (classID < 0)
            return false;
        const ClassRecord* record = ClassIDToClassRecord(classID);
        // A class without a factory, or an abstract one, counts as having no code because no
        // default manager could be produced for it.
        return record != nullptr && record->factory != nullptr && !record->isAbstract;
    }

    Object* ProduceDefaultManager(int classID)
    {
        Object* manager = Object::Produce(classID, 0, kMemManager, kCreateObjectDefault);
        if (manager == nullptr)
            return nullptr;
        // No file data stands behind this object, so Reset comes before the awake call, which then
        // sees the reset state.
        manager->Reset();
        manager->AwakeAfterLoad(kDefaultAwakeFromLoad);
        manager->SetName(ClassIDToString(classID));
        return manager;
    }

    // Unloads the file of a level unless it is a stream the caller keeps, then wakes every
    // loaded object.
    void FinishLevelFile(const std::string& path, AwakeQueue& queue)
    {
        PersistentManager& manager = GetPersistentManager();
        if (!manager.IsStreamLoaded(path))
            manager.UnloadStream(path);
        const auto start = std::chrono::steady_clock::now();
        // After LoadLevelManagers the managers queue is empty, so managers are not woken twice; in
        // an additive load they are still queued and wake here.
        queue.AwakeAll(kLoadedFromDiskThreaded);
        // Covers this AwakeAll call; the time LoadLevelManagers spends waking managers counts in
        // integrateSeconds alone.
        gLastIntegration.awakeSeconds += SecondsSince(start);
    }

    void AwakePhysicsManagerAfterLoad()
    {
        if (Object* physics = GetManagerFromContext(ManagerContext::kPhysicsManager))
            physics->AwakeAfterLoad(kDefaultAwakeFromLoad);
    }

    void RunDelayedCallsAfterLevelLoad()
    {
        if (DelayedCallManager* delayed = GetDelayedCallManager())
            delayed->Update(DelayedCallManager::kAfterLoadingCompleted);
    }

    void ApplyQualitySettings()
    {
        if (QualitySettings* quality = GetQualitySettings())
            quality->ApplySettings();
    }

    void CleanupAfterLevelReplace()
    {
        // Runs once the new level's objects are awake, so what they use is in place when unused
        // assets are looked for.
        UnloadUnusedAssets(true);
        // Starts at the second step, since the keyboard step has already run before the unload. A
        // step added to the enum after kLevelChangeUpdateRenderers would not be reached by this
        // loop.
        for (int step = kLevelChangeFlushTextMeshGenerators; step <= kLevelChangeUpdateRenderers; ++step)
            RunLevelChangeStep(LevelChangeStep(step));
        AwakePhysicsManagerAfterLoad();
        RunDelayedCallsAfterLevelLoad();
        ApplyQualitySettings();
    }

    void ReseedRandomGenerators()
    {
        for (int generator = 0; generator < kLevelRandomGeneratorCount; ++generator)
        {
            std::uint32_t words[4];
            // The seeds are the constants 1 to 5, not a clock value, so each replacing level
            // change puts the registered generators back into the same states.
            ComputeRandomSeedWords(std::uint32_t(generator + 1), words);
            if (LevelRandomSeedFunction* seed = gLevelRandomGenerators.Get(generator))
                seed(words);
        }
    }

    void DestroyLevelManagersInSlots()
    {
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        {
            // Goes by the slots, not by all live managers: a level manager that was never
            // installed is not touched. Global managers fail the class test and stay.
            Object* manager = GetManagerFromContext(slot);
            if (manager != nullptr && manager->IsDerivedFrom(ClassID(LevelGameManager)))
                DestroySingleObject(manager);
        }
    }
}

const LevelIntegrationTiming& GetLastLevelIntegrationTiming() { return gLastIntegration; }

void ComputeRandomSeedWords(std::uint32_t seed, std::uint32_t out[4])
{
    XorShiftRandom::ComputeSeedWords(seed, out);
}

std::string PreloadGlobalManagers(const std::string& file)
{
    PersistentManager& persistent = GetPersistentManager();
    for (int slot : kPreloadedManagerSlots)
    {
        if (!SlotClassHasCode(slot))
            continue;
        // Managers are stored by position: slot 0 is the object with local ID 1, slot 4 the one
        // with local ID 5.
        Object* manager = PPtrDereference(persistent.GetInstanceIDFromPathAndLocalID(file, slot + 1));
        // An object of another class never stays in the slot: its accessor would hand it out
        // as the slot's class.
        if (manager != nullptr && !manager->IsDerivedFrom(SlotClassID(slot)))
            manager = nullptr;
        // Stored even when null, so a failed load leaves the slot empty instead of holding an
        // earlier manager. Slots filled before the failure keep theirs.
        SetManagerInContext(slot, manager);
        if (manager == nullptr)
            return FormatString("Could not preload global game manager #%i", slot).c_str();
    }
    return std::string();
}

// Works in two passes: the first loads or produces a manager per global slot by file position, the
// second empties the slots and fills them again from the live managers, which exposes missing and
// duplicate ones.
std::string PlayerLoadGlobalManagers(const std::string& file)
{
    PersistentManager& persistent = GetPersistentManager();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        if (!SlotClassHasCode(slot))
        {
            SetManagerInContext(slot, nullptr);
            continue;
        }
        const int slotClassID = SlotClassID(slot);
        const int storedClassID = persistent.GetClassIDFromPathAndLocalID(file, slot + 1);
        Object* manager = nullptr;
        // The stored class is checked before anything is loaded. With no global manager stored at
        // this position the slot gets a default; a stored one that fails to load or does not fit
        // the slot's class ends the whole load with an error.
        if (storedClassID != -1 && IsDerivedFrom(storedClassID, ClassID(GlobalGameManager)))
        {
            manager = PPtrDereference(persistent.GetInstanceIDFromPathAndLocalID(file, slot + 1));
            if (manager == nullptr || !manager->IsDerivedFrom(slotClassID))
                return FormatString("Could not load global game manager #%i\n", slot).c_str();
        }
        else
        {
            manager = ProduceDefaultManager(slotClassID);
        }
        SetManagerInContext(slot, manager);
    }

    // Every slot must now be served by exactly one live manager of its class.
    std::string errors;
    // Cleared up front so that a slot without exactly one match ends up null.
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        SetManagerInContext(slot, nullptr);
    std::vector<GameManager*> managers;
    GameManager::FindLiveManagers(managers);
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        if (!SlotClassHasCode(slot))
            continue;
        std::vector<GameManager*> found;
        // Derived classes count here, so a manager of the slot's class plus one of a subclass
        // makes two and is reported as too many.
        for (GameManager* manager : managers)
            if (manager->IsDerivedFrom(SlotClassID(slot)))
                found.push_back(manager);
        if (found.size() == 1)
            SetManagerInContext(slot, found[0]);
        else if (slot < ManagerContext::kGlobalManagerCount)
        {
            errors += found.empty() ? " Missing " : " Too many instances of ";
            errors += ClassIDToString(SlotClassID(slot));
        }
    }
    if (!errors.empty())
        return "PlayerLoadGlobalManagers: " + errors + "\n";

    // File IDs from 10000 on, run-time IDs from -10000 down.
    persistent.ReserveInstanceIDsAfterGlobalManagers();
    return std::string();
}

// Callers register the queue's instance IDs first and call FinishLevelFile afterwards, so the
// level's other objects wake with the manager slots already filled.
void LoadLevelManagers(AwakeQueue& queue)
{
    queue.AwakeCategoryByInstanceID(AwakeQueue::kManagersQueue, kLoadedFromDiskThreaded);
    // Keeps the later AwakeAll from waking the same managers again.
    queue.Clear(AwakeQueue::kManagersQueue);

    std::vector<GameManager*> managers;
    // Finds the global managers that were already running as well as the new ones, so the loop
    // below can put them back after clearing their slots.
    GameManager::FindLiveManagers(managers);

    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        SetManagerInContext(slot, nullptr);
        if (!SlotClassHasCode(slot))
            continue;
        const int classID = SlotClassID(slot);
        // Of several managers of the slot's exact class the first in memory is used.
        Object* manager = nullptr;
        int candidates = 0;
        for (GameManager* candidate : managers)
        {
            if (candidate->GetCachedClassID() != classID)
                continue;
            ++candidates;
            // std::less orders unrelated pointers consistently, which the built-in operator does
            // not promise.
            if (manager == nullptr || std::less<Object*>()(candidate, manager))
                manager = candidate;
        }
        // The chosen manager is still installed after the report, and the surplus ones are left
        // alive.
        if (candidates > 1)
            ErrorString(std::string("Multiple managers are loaded of type: ") + ClassIDToString(classID));
        else if (candidates == 0)
            manager = ProduceDefaultManager(classID);
        SetManagerInContext(slot, manager);
    }
}

void UnloadLevelObjects()
{
    const auto start = std::chrono::steady_clock::now();

    std::vector<SInt32> ids;
    // IDs are kept instead of pointers, because destroying a root also destroys children further
    // down this list.
    Object::FindAllDerivedObjects(ClassID(GameObject), &ids, true);
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                  [](SInt32 id) {
                      Object* object = Object::IDToPointerNoLock(id);
                      // Spares persistent objects and those carrying the mark that
                      // IntegrateLevelReplace sets before calling.
                      return object == nullptr || (object->GetFlagWord() & (UInt32(Object::kDontUnloadBit) | UInt32(Object::kPersistentBit))) != 0;
                  }),
        ids.end());

    // Roots first: their destruction takes their children along.
    for (SInt32 id : ids)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointerNoLock(id));
        if (gameObject == nullptr)
            continue;
        Transform* transform = gameObject->QueryComponent<Transform>();
        // A game object without a transform has no parent to take it along, so it is treated as a
        // root.
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyObjectWithChecks(gameObject);
    }
    // Catches what the first pass left, such as an unmarked child whose parent was spared and
    // which therefore was neither a root nor destroyed with one.
    for (SInt32 id : ids)
        if (Object* gameObject = Object::IDToPointerNoLock(id))
            DestroyObjectWithChecks(gameObject);

    // Follows the game objects, so the level managers still exist while those are being destroyed.
    DestroyLevelManagersInSlots();

    // Has to wait until the level's objects are gone, since the reset applies to an empty scene.
    if (GameManager* physics = GetGameManagerInSlot(ManagerContext::kPhysicsManager))
        physics->ResetSceneIfEmpty();

    const double milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    PrintConsole("UnloadTime: %f ms\n", milliseconds);
}

// A negative levelIndex means the level was requested by name; the caller must then have put the
// name into the record's pendingLevelName.
void IntegrateLevelReplace(int levelIndex, const std::string& levelPath, AwakeQueue& queue)
{
    IntegrationTimer timer(queue);
    RunLevelChangeStep(kLevelChangeHideOnScreenKeyboard);

    // Everything the kept objects reach through strong references survives the change.
    PlayerLevelRecord& record = GetPlayerLevelRecord();
    std::set<SInt32> keep;
    for (std::size_t i = 0; i < record.keepAlive.size();)
    {
        Object* object = Object::IDToPointerNoLock(record.keepAlive[i]);
        if (object == nullptr)
        {
            // Removes a dead entry by moving the last one into its place, so i must not advance:
            // with 5, 7, 9 and 7 dead, the list becomes 5, 9 and index 1 is examined again. The
            // order of the list is not preserved.
            record.keepAlive[i] = record.keepAlive.back();
            record.keepAlive.pop_back();
            continue;
        }
        CollectReferencedObjects(*object, keep);
        ++i;
    }
    std::vector<SInt32> marked;
    for (SInt32 id : keep)
    {
        Object* object = Object::IDToPointerNoLock(id);
        // Objects that already carry the mark are left out of the list, so the loop after the
        // unload does not strip a mark that was there before the level change.
        if (object == nullptr || (object->GetFlagWord() & UInt32(Object::kDontUnloadBit)) != 0)
            continue;
        marked.push_back(id);
        SetKeepAliveMark(*object, true);
    }

    UnloadLevelObjects();

    // The marks last for this unload only; the next level change works out afresh what to keep.
    for (SInt32 id : marked)
        if (Object* object = Object::IDToPointerNoLock(id))
            SetKeepAliveMark(*object, false);

    // Updated before any new object wakes, so awake code already reads the new level. For index -1
    // and pending name "Arena", loadedByName is true and loadedLevelName is "Arena". A load by
    // index leaves the old loadedLevelName in place, so readers must check loadedByName first.
    record.loadedLevelIndex = levelIndex;
    record.loadedByName = false;
    if (levelIndex < 0)
    {
        record.loadedByName = true;
        record.loadedLevelName = record.pendingLevelName;
        record.pendingLevelName.clear();
    }

    // Waits until the old level is gone: UnloadLevelObjects destroys the unmarked game objects it
    // finds, and the new ones must not be among them.
    queue.RegisterObjectInstanceIDs();
    LoadLevelManagers(queue);
    FinishLevelFile(levelPath, queue);
    CleanupAfterLevelReplace();

    MessagePayload payload = MessagePayload::FromInt(levelIndex);
    // Sent after waking and clean-up, so receivers meet a complete level. The payload is the index
    // as passed in, negative for a level loaded by name.
    SendMessageToEveryActiveGameObject(kLevelWasLoaded, payload);

    // Follows the message, so random numbers drawn by its receivers do not advance the freshly
    // seeded sequences.
    ReseedRandomGenerators();
    if (TimeManager* time = GetTimeManager())
        time->DidFinishLoadingLevel();
}

// Leaves the existing objects, the manager slots and the level record as they are, and sends no
// level-loaded message.
void IntegrateLevelAdditive(const std::string& levelPath, AwakeQueue& queue)
{
    IntegrationTimer timer(queue);
    queue.RegisterObjectInstanceIDs();
    FinishLevelFile(levelPath, queue);

    // The only level manager an additive load reads is its LightmapSettings. Merging its
    // lightmaps into the current settings belongs to the lightmap code; the loaded manager
    // itself never replaces the current one.
    const dynamic_array<AwakeQueue::Item>& managers = queue.GetItems(AwakeQueue::kManagersQueue);
    for (const AwakeQueue::Item& item : managers)
    {
        if (item.classID != ClassID(LightmapSettings))
            continue;
        Object* loaded = Object::IDToPointerNoLock(item.instanceID);
        // The comparison protects the installed settings; a separately loaded copy has been woken
        // with the rest and is dropped here.
        if (loaded != nullptr && loaded != GetManagerFromContext(ManagerContext::kLightmapSettings))
            DestroyObjectWithChecks(loaded);
        break;
    }
}

void IntegrateMainData(AwakeQueue& queue)
{
    IntegrationTimer timer(queue);
    // If the old level managers stayed alive, LoadLevelManagers would find two of a class and
    // might install the old one.
    DestroyLevelManagersInSlots();
    queue.RegisterObjectInstanceIDs();
    LoadLevelManagers(queue);
    FinishLevelFile("mainData", queue);
    // From here on it matches the end of the replacing clean-up, without unloading unused assets
    // or running the subsystem steps.
    AwakePhysicsManagerAfterLoad();
    RunDelayedCallsAfterLevelLoad();
    ApplyQualitySettings();
}

void UnloadAllObjectsOfFile(const std::string& path)
{
    PersistentManager& persistent = GetPersistentManager();
    std::set<SInt32> ids;
    // Collected while the file's mappings still exist; they are removed at the end.
    persistent.GetLoadedInstanceIDsAtPath(path, ids);
    {
        // One lock spans the lookups and the destruction, and the inner scope releases it before
        // the mappings are removed. The lookup per ID skips objects that went with an earlier one.
        ObjectRegistryAutoLock lock;
        for (SInt32 id : ids)
            if (Object* object = Object::IDToPointerNoLock(id))
                DestroyObjectUnlocked(object);
    }
    persistent.RemoveFileMappings(path);
}

void SetAssetBundleFileListFunction(AssetBundleFileListFunction* function) { gBundleFileList = function; }

void UnloadAssetBundleFiles(Object* bundle, bool unloadAllObjects)
{
    if (bundle == nullptr)
        return;
    // Remembered now because the bundle object may be destroyed in the loop below, after which the
    // pointer must not be used.
    const SInt32 bundleID = bundle->GetInstanceID();
    PreloadManager& preload = GetPreloadManager();
    // Holds off level integration while files and objects disappear. No scope guard releases it,
    // so each return after this point has to call UnlockIntegration itself.
    preload.LockIntegration();

    std::vector<std::string> files;
    // With no function registered, the bundle is treated like one that has already been unloaded.
    if (gBundleFileList == nullptr || !gBundleFileList(*bundle, files))
    {
        ErrorString("Resource file has already been unloaded.");
        preload.UnlockIntegration();
        return;
    }
    PersistentManager& persistent = GetPersistentManager();
    for (const std::string& file : files)
    {
        // Without unloadAllObjects the loaded objects stay alive and just lose their link to the
        // file.
        if (unloadAllObjects)
            UnloadAllObjectsOfFile(file);
        else
            persistent.RemoveFileMappings(file);
    }
    // The bundle usually lives in one of its own files and may already be gone with them.
    if (Object* alive = Object::IDToPointerNoLock(bundleID))
        DestroySingleObject(alive);
    // Streams close last, after the objects and mappings have been dealt with. The names come from
    // the local copy, so the bundle's destruction does not matter here.
    for (const std::string& file : files)
        persistent.UnloadStream(file);

    preload.UnlockIntegration();
}
