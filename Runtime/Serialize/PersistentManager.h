#pragma once
// The persistent manager: the owner of every serialized file and the authority that ties stored
// objects to instance IDs. It turns paths into file indices, keeps the two-way map between
// instance IDs and (file index, local ID), opens files on demand, reads single objects on the
// main thread and batches on the loading thread, hands loading-thread objects to the main
// thread for integration within a time budget, converts object references for the transfer
// families, accepts files that live in memory, and unloads files.
//
// The engine core (Runtime/BaseClasses) reaches the manager only through the entry points at
// the end of this header. They call through a table that the manager fills when it is created
// and empties when it is destroyed, so the core does not link the serialization library and
// answers "no file" while no manager exists.
//
// Lock order: the main lock, then the integration lock, then the object-registry lock. The
// loading thread holds the main lock for a whole batch; main-thread integration takes only the
// integration lock and never waits for it.

#include "Runtime/Serialize/FileReference.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/WakeupEvent.h"
#include "Runtime/Utilities/EngineString.h"

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class Object;
class SerializedFile;
class AwakeQueue;

// What the caller of a batch load hands in to follow its progress.
struct LoadProgress
{
    float* progress = nullptr;
    float maximum = 1.0f;
    float total = 0.0f;
    float done = 0.0f;

    // One more object processed.
    void ItemProcessed()
    {
        done = done + 1 > total ? total : done + 1;
        // Other threads read the value while the loading thread writes it.
        if (progress != nullptr)
            std::atomic_ref<float>(*progress).store(total == 0 ? 1.0f : done * maximum / total, std::memory_order_relaxed);
    }
};

enum
{
    // MakeObjectUnpersistent modes.
    kDontDestroyFromFile = 0,
    kDestroyFromFile = 1,
    // LoadFileThreaded results.
    kLoadFileSuccess = 0,
    kLoadFileCouldNotOpen = 1
};

class PersistentManager
{
public:
    explicit PersistentManager(int cacheCount = 2);
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    SInt32 PathToFileIndex(const EngineString& path, bool create) { return PathToFileIndex(std::string(path.c_str()), create); }
    virtual SInt32 PathToFileIndex(const std::string& path, bool create) = 0;
    virtual std::string FileIndexToPath(int index) const = 0;
    EngineString FileIndexToPathEngine(int index) const { return EngineString(FileIndexToPath(index)); }

    // --- Paths and files ---
    // An empty replacement removes the entry.
    void RemapPath(const std::string& path, const std::string& replacement);
    bool IsFileOpen(const std::string& path);
    // Registers the path and opens the file; the caller holds the main lock.
    SerializedFile* FileForPath(const std::string& path);
    // The file of a registered index, opened on demand; null when it cannot be opened.
    SerializedFile* GetSerializedFile(int fileIndex);
    // The file occupies [start, end) of the caller's 102400-byte blocks, which stay alive while
    // the file is loaded.
    bool LoadFileFromMemory(const std::string& path, unsigned char** blocks, std::size_t start, std::size_t end);
    bool IsStreamLoaded(const std::string& path);
    void UnloadStream(const std::string& path);
    void UnloadUnusedFiles();
    // Closes one file and forgets its reference tables; its ID pairs stay, so it reopens on
    // demand. The writer calls it after writing a file.
    void CloseFile(int fileIndex);
    // Puts an empty file in the slot for the writer, which collects the external references
    // that writing references adds; EndWritingFile closes it again.
    SerializedFile* BeginWritingFile(int fileIndex);
    void EndWritingFile(int fileIndex) { CloseFile(fileIndex); }
    bool RemoveFileMappings(const std::string& path);
    void Lock() { m_Mutex.Lock(); }
    void Unlock() { m_Mutex.Unlock(); }
    int GetOpenFileCount();

    // --- Identity ---
    SInt32 GetInstanceIDFromPathAndLocalID(const std::string& path, SInt32 localID);
    int GetClassIDFromPathAndLocalID(const std::string& path, SInt32 localID);
    // Under the main lock: the local IDs of the file's stored objects in file order, with the
    // stored class ID of each (parallel arrays). False when the file cannot be opened.
    bool GetStoredObjectsAtPath(const std::string& path, std::vector<SInt32>& localIDs, std::vector<int>& classIDs);
    // (file index, local ID) of an instance ID; false when it belongs to no file.
    bool InstanceIDToFileAndLocalID(SInt32 instanceID, FileObjectID& out);
    FileReference InstanceIDToFileReference(SInt32 instanceID);
    SInt32 FileReferenceToInstanceID(const FileReference& reference);
    void MakeObjectUnpersistent(SInt32 instanceID, int mode);
    // Ties an object made by code to (path, local ID), so that writing references to it and
    // loading it later use that identity.
    void MakeObjectPersistent(SInt32 instanceID, const std::string& path, SInt32 localID);
    bool IsObjectAvailable(SInt32 instanceID);
    void GetLoadedInstanceIDsAtPath(const std::string& path, std::set<SInt32>& out);
    void ReserveInstanceIDsAfterGlobalManagers();
    Remapper& GetRemapper() { return m_Remapper; }

    // The file whose references are being converted (innermost last).
    void PushActiveFile(int fileIndex) { m_ActiveFiles.push_back(fileIndex); }
    void PopActiveFile() { if (!m_ActiveFiles.empty()) m_ActiveFiles.pop_back(); }
    int GetActiveFile() const { return m_ActiveFiles.empty() ? -1 : m_ActiveFiles.back(); }

    // --- Loading ---
    Object* ReadObject(SInt32 instanceID);
    bool ReloadFromDisk(Object* object);
    Object* ReadObjectThreaded(SInt32 instanceID);
    void LoadObjectsThreaded(const SInt32* instanceIDs, int count, LoadProgress* progress);
    int LoadFileThreaded(const std::string& path, const SInt32* localIDs, SInt32* outInstanceIDs, int count,
        bool preallocate, LoadProgress* progress);
    // Allows integration and waits until the main thread has integrated every object read so
    // far (loading thread). Woken by the loading wake-up when the list empties; pollSeconds
    // bounds each wait, so a missed wake-up costs at most that long.
    void AllowIntegrationAndWait();
    void AllowIntegrationAndWait(double pollSeconds);
    void IntegrateWithinBudget(double seconds);
    void IntegrateAllThreaded();
    void MoveIntegrationListToAwakeQueue(AwakeQueue& queue);
    static void AwakeQueueObjects(AwakeQueue& queue);
    bool HasPendingIntegration();
    // True when integration is allowed and the first object of the list is ready for it: what
    // IntegrateWithinBudget would integrate now.
    bool HasIntegrableObjects();
    // Test and diagnostics view of the allow-integration flag.
    bool IsIntegrationAllowed();

protected:
    struct FileSlot
    {
        SerializedFile* file = nullptr;
        SInt32 highestLocalID = 0;
        bool openFailureReported = false;         // a file that cannot be opened is named once
        std::map<SInt32, SInt32> globalToLocal;   // global file index -> file ID in this file
        std::map<SInt32, SInt32> localToGlobal;   // file ID in this file -> global file index
    };

    // Adds the slot of a newly registered index.
    void AddFileSlot();
    // Opens the file of a slot when it is not open; the caller holds the main lock.
    SerializedFile* OpenFile(int fileIndex);
    void RegisterFileReferences(int fileIndex, SerializedFile& file);
    void DeleteFileOfSlot(int fileIndex);
    std::string ResolvePath(const std::string& registeredPath);

    std::vector<FileSlot> m_Files;
    Mutex m_Mutex;   // the main lock

private:
    struct IntegrationEntry
    {
        SInt32 instanceID = 0;
        Object* object = nullptr;
        bool didChangeLayout = false;
        bool completed = false;
        bool removed = false;   // taken out of the middle; skipped and dropped when it reaches the front
    };
    // The objects read on the loading thread, in the order they were read (see the .cpp).
    struct IntegrationTables;

    // Creates the integration entry, reads the object with creation mode 1 and marks the entry
    // completed; the caller holds the main lock and has pushed the file. With skipKnown, an ID
    // that is loading or listed already is left alone (null).
    Object* ReadAndActivateThreaded(SInt32 instanceID, SerializedFile& file, SInt32 localID, bool persistent,
        bool skipKnown = false);
    // Takes an entry out of the list and the map; the caller holds the integration lock.
    void RemoveEntry(SInt32 instanceID);
    // The first entry still in the list, or null when it is empty; the caller holds the
    // integration lock.
    IntegrationEntry* FrontEntry();
    // Registers the object in the instance-ID map and wakes it with mode 3; a second object for
    // an ID that is already taken is discarded instead.
    static void IntegrateObject(SInt32 instanceID, Object* object);

    // FileReferenceToInstanceID for a caller that holds the main lock.
    SInt32 FileReferenceToInstanceIDLocked(const FileReference& reference);

    Remapper m_Remapper;
    std::map<std::string, std::string> m_PathRemap;   // lower-cased path -> replacement
    int m_CacheCount;
    std::vector<int> m_ActiveFiles;
    std::set<std::string> m_MemoryFiles;
    Mutex m_IntegrationMutex;
    Mutex m_StreamMutex;
    bool m_AllowIntegration = false;
    std::unique_ptr<IntegrationTables> m_Integration;   // guarded by m_IntegrationMutex
};

// The manager that resolves files by path name.
class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(int cacheCount = 2) : PersistentManager(cacheCount) {}
    ~PathNamePersistentManager() override;

    using PersistentManager::PathToFileIndex;
    SInt32 PathToFileIndex(const std::string& path, bool create) override;
    std::string FileIndexToPath(int index) const override;

private:
    std::map<std::string, SInt32> m_PathToIndex;   // ASCII-lower-cased path -> index
    std::vector<std::string> m_Paths;              // as first registered
};

PersistentManager& GetPersistentManager();

// The one wake-up of level and asset loading: signalled when objects become ready for
// integration or the integration list empties, and by the preload manager when operations are
// queued, published to the main thread, finished or stopped.
WakeupEvent& GetLoadingWakeup();
// Creates the process's manager (engine start-up) and destroys it (shutdown).
void InitPersistentManager();
void CleanupPersistentManager();

// ---------------------------------------------------------------------------------------------
// The entry points of the engine core. Each answers "no file" while no manager exists.

struct PersistentManagerEntryPoints
{
    Object* (*readObject)(SInt32 instanceID);
    Object* (*readObjectThreaded)(SInt32 instanceID);
    bool (*isObjectAvailable)(SInt32 instanceID);
    FileReference (*instanceIDToFileReference)(SInt32 instanceID);
    SInt32 (*fileReferenceToInstanceID)(const FileReference& reference);
    void (*makeObjectUnpersistent)(SInt32 instanceID, int mode);
};

namespace PersistentManagerDetail
{
    inline PersistentManager*& Instance()
    {
        static PersistentManager* instance = nullptr;
        return instance;
    }
    inline const PersistentManagerEntryPoints*& EntryPoints()
    {
        static const PersistentManagerEntryPoints* entryPoints = nullptr;
        return entryPoints;
    }
}

// The process-wide manager, or null while none exists.
inline PersistentManager* GetPersistentManagerPtr() { return PersistentManagerDetail::Instance(); }
// Installs (or, with null, removes) the process's manager; the manager's constructor and
// destructor call it.
void SetPersistentManager(PersistentManager* manager);

inline FileReference PersistentManagerInstanceIDToFileReference(SInt32 instanceID)
{
    const PersistentManagerEntryPoints* entry = PersistentManagerDetail::EntryPoints();
    return entry ? entry->instanceIDToFileReference(instanceID) : FileReference();
}
inline SInt32 PersistentManagerFileReferenceToInstanceID(const FileReference& reference)
{
    const PersistentManagerEntryPoints* entry = PersistentManagerDetail::EntryPoints();
    return entry ? entry->fileReferenceToInstanceID(reference) : 0;
}
inline Object* PersistentManagerReadObject(SInt32 instanceID)
{
    const PersistentManagerEntryPoints* entry = PersistentManagerDetail::EntryPoints();
    return entry ? entry->readObject(instanceID) : nullptr;
}
inline Object* PersistentManagerReadObjectThreaded(SInt32 instanceID)
{
    const PersistentManagerEntryPoints* entry = PersistentManagerDetail::EntryPoints();
    return entry ? entry->readObjectThreaded(instanceID) : nullptr;
}
inline bool PersistentManagerIsObjectAvailable(SInt32 instanceID)
{
    const PersistentManagerEntryPoints* entry = PersistentManagerDetail::EntryPoints();
    return entry ? entry->isObjectAvailable(instanceID) : false;
}
inline void PersistentManagerMakeObjectUnpersistent(SInt32 instanceID, int mode)
{
    const PersistentManagerEntryPoints* entry = PersistentManagerDetail::EntryPoints();
    if (entry)
        entry->makeObjectUnpersistent(instanceID, mode);
}
