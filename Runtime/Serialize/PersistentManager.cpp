/*
 * Turns paths and stored objects into instance IDs, opens files on demand, and reads objects
 * either directly or in batches on a loading thread. A path gets a file index, the index selects a
 * slot with the open file and its reference tables, and the remapper ties each pair of file index
 * and local ID to an instance ID. Objects read for the loading thread wait in a list until the
 * main thread registers and wakes them. The main lock covers paths, slots and remapper and is held
 * for a whole read; the integration lock covers the list and nests inside it, so integration can
 * proceed during a read. References resolve against the active file, so every read is bracketed by
 * a push and a pop.
 */
#include "Runtime/Serialize/PersistentManager.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <chrono>
#include <deque>

#include <sparsehash/dense_hash_map>
#include <sparsehash/dense_hash_set>

namespace
{
    // Path lookups compare lower-cased keys, so "Data/Level0" and "data/level0" meet in the same
    // table entry. The argument stays untouched because callers still need the original spelling.
    std::string ToLowerASCII(const std::string& text)
    {
        std::string lower(text);
        for (char& c : lower)
            c = ToLower(c);
        return lower;
    }

    // Compares the whole path, not a suffix: a leading directory makes the answer false. OpenFile
    // therefore passes the registered path, since a resolved or remapped one would no longer
    // match.
    bool IsBuiltinResourcePath(const std::string& path)
    {
        const std::string lower = ToLowerASCII(path);
        return lower == "library/orvel default resources" || lower == "library/orvel_web_old";
    }

    // The engine core's entry points, bound to the installed manager.
    Object* EntryReadObject(SInt32 instanceID) { return GetPersistentManager().ReadObject(instanceID); }
    Object* EntryReadObjectThreaded(SInt32 instanceID) { return GetPersistentManager().ReadObjectThreaded(instanceID); }
    bool EntryIsObjectAvailable(SInt32 instanceID) { return GetPersistentManager().IsObjectAvailable(instanceID); }
    FileReference EntryInstanceIDToFileReference(SInt32 instanceID)
    {
        return GetPersistentManager().InstanceIDToFileReference(instanceID);
    }
    SInt32 EntryFileReferenceToInstanceID(const FileReference& reference)
    {
        return GetPersistentManager().FileReferenceToInstanceID(reference);
    }
    void EntryMakeObjectUnpersistent(SInt32 instanceID, int mode)
    {
        GetPersistentManager().MakeObjectUnpersistent(instanceID, mode);
    }

    // Filled by position, so the order has to follow the declaration of
    // PersistentManagerEntryPoints. The first two functions have the same signature: swapping them
    // would still compile and would send main-thread reads down the threaded path.
    const PersistentManagerEntryPoints kEntryPoints = {
        &EntryReadObject,
        &EntryReadObjectThreaded,
        &EntryIsObjectAvailable,
        &EntryInstanceIDToFileReference,
        &EntryFileReferenceToInstanceID,
        &EntryMakeObjectUnpersistent,
    };

    // The steady clock does not jump when the system time is changed, so the difference of two
    // calls is a reliable duration. A single value has no meaning as a time of day.
    double Now()
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
}

// The entry points are non-null exactly when a manager is installed. Each of them dereferences the
// manager through GetPersistentManager, so clearing one without the other would leave the engine
// core calling through a null pointer.
void SetPersistentManager(PersistentManager* manager)
{
    PersistentManagerDetail::Instance() = manager;
    PersistentManagerDetail::EntryPoints() = manager != nullptr ? &kEntryPoints : nullptr;
}

// A manager must be installed before this is called; code that may run earlier or later asks
// GetPersistentManagerPtr and tests the result.
PersistentManager& GetPersistentManager()
{
    return *PersistentManagerDetail::Instance();
}

// The new object is not stored here because the base constructor installs it through
// SetPersistentManager. A manager that is already installed is kept, so a second call does
// nothing.
void InitPersistentManager()
{
    if (GetPersistentManagerPtr() == nullptr)
        new PathNamePersistentManager(2);
}

// The destructor uninstalls the manager it destroys, so a repeated call deletes a null pointer,
// which does nothing, and InitPersistentManager can create a new one afterwards.
void CleanupPersistentManager()
{
    delete GetPersistentManagerPtr();
}

// ---------------------------------------------------------------------------------------------
// Construction

// A level adds an entry here for every object it reads, so nothing in these tables allocates per
// object: the list grows in blocks at its end and shrinks from its front (an entry's address
// stays the same while other entries come and go, which the reader relies on), an entry taken
// out of the middle is only marked and dropped when it reaches the front, and the two ID tables
// are open-addressed, sized once per batch.
struct PersistentManager::IntegrationTables
{
    typedef google::dense_hash_map<SInt32, IntegrationEntry*, InstanceIDHash, std::equal_to<SInt32>,
        stl_allocator<std::pair<const SInt32, IntegrationEntry*>, kMemSerialization> > EntryMap;
    typedef google::dense_hash_set<SInt32, InstanceIDHash, std::equal_to<SInt32>,
        stl_allocator<SInt32, kMemSerialization> > IDSet;

    // A dense hash table needs its empty key before the first insertion and its deleted key before
    // the first erase. Both values are reserved by that: neither can be stored as an instance ID.
    IntegrationTables()
    {
        map.set_empty_key(kInstanceIDMapEmptyKey);
        map.set_deleted_key(kInstanceIDMapDeletedKey);
        loading.set_empty_key(kInstanceIDMapEmptyKey);
        loading.set_deleted_key(kInstanceIDMapDeletedKey);
    }

    // Asks the live count rather than the list, since entries marked as removed may still sit in
    // the list behind a live one.
    bool Empty() const { return liveCount == 0; }
    bool IsKnown(SInt32 instanceID) const { return map.find(instanceID) != map.end(); }
    IntegrationEntry* Find(SInt32 instanceID) const
    {
        auto found = map.find(instanceID);
        return found == map.end() ? nullptr : found->second;
    }
    // Leaves the loading set alone: a batch under way still needs it to tell which IDs it has
    // read, including those integrated since. The batch clears the set itself when it ends.
    void Clear()
    {
        list.clear();
        map.clear();
        liveCount = 0;
    }

    std::deque<IntegrationEntry> list;   // in the order the objects were read
    std::size_t liveCount = 0;           // entries of the list not marked removed
    EntryMap map;                        // instance ID -> its (latest) entry in the list
    IDSet loading;                       // IDs read by the batch under way, integrated or not
};

// The cache count is handed to every file opened from disk. Installing itself is the last step, so
// the entry points do not reach the manager before its tables exist.
PersistentManager::PersistentManager(int cacheCount) : m_CacheCount(cacheCount), m_Integration(new IntegrationTables())
{
    SerializedFile::RegisterTypeNameConversions();
    if (GetPersistentManagerPtr() != nullptr)
        ErrorString("A second persistent manager replaces the first");
    SetPersistentManager(this);
}

PersistentManager::~PersistentManager()
{
    {
        // The main lock comes first and the integration lock second, the same order as in the
        // reads. Taking them the other way round could deadlock with a loading thread.
        Mutex::AutoLock lock(m_Mutex);
        for (std::size_t i = 0; i < m_Files.size(); ++i)
            DeleteFileOfSlot(int(i));
        // Objects read on the loading thread that were never integrated belong to nobody else.
        Mutex::AutoLock integration(m_IntegrationMutex);
        for (IntegrationEntry& entry : m_Integration->list)
            if (!entry.removed)
                DeleteObjectMemory(entry.object);
        m_Integration->Clear();
    }
    ClearNameConversions();
    // A manager that was replaced while alive must not uninstall its successor. If A is created,
    // then B, deleting A leaves B installed, and deleting B clears the pointer.
    if (GetPersistentManagerPtr() == this)
        SetPersistentManager(nullptr);
}

PathNamePersistentManager::~PathNamePersistentManager() {}

// Finds the index of a path, ignoring case, and registers the path on request. If "Data/Level0"
// was registered as index 4, "data/LEVEL0" also gives 4 and the first spelling is the one kept. An
// unknown path gives -1 when create is false. Callers here often hold the main lock already, so
// the mutex must allow the same thread to lock it again.
SInt32 PathNamePersistentManager::PathToFileIndex(const std::string& path, bool create)
{
    Mutex::AutoLock lock(m_Mutex);
    const std::string key = ToLowerASCII(path);
    auto found = m_PathToIndex.find(key);
    if (found != m_PathToIndex.end())
        return found->second;
    if (!create)
        return -1;
    // The new index is the current number of paths. Path list and slot list must grow together,
    // one slot per path, because the same index is used for both.
    const SInt32 index = SInt32(m_Paths.size());
    m_PathToIndex.emplace(key, index);
    m_Paths.push_back(path);
    AddFileSlot();
    return index;
}

// An empty string stands for an index out of range, and OpenFile treats it as a file that cannot
// be opened. No lock is taken here; the calls from the manager's own methods are made under the
// main lock.
std::string PathNamePersistentManager::FileIndexToPath(int index) const
{
    if (index < 0 || std::size_t(index) >= m_Paths.size())
        return std::string();
    return m_Paths[std::size_t(index)];
}

// ---------------------------------------------------------------------------------------------
// Files

void PersistentManager::AddFileSlot()
{
    m_Files.emplace_back();
}

// Changes where a registered path is looked for on disk, while its file index and its instance IDs
// stay the same. It affects the next opening; a file already open in the slot remains in use until
// it is closed.
void PersistentManager::RemapPath(const std::string& path, const std::string& replacement)
{
    Mutex::AutoLock lock(m_Mutex);
    const std::string key = ToLowerASCII(path);
    if (replacement.empty())
        m_PathRemap.erase(key);
    else
        m_PathRemap[key] = replacement;
}

std::string PersistentManager::ResolvePath(const std::string& registeredPath)
{
    // The replacement is returned as it was given, without being made absolute; PathToAbsolutePath
    // applies to paths that have no remapping.
    auto remapped = m_PathRemap.find(ToLowerASCII(registeredPath));
    if (remapped != m_PathRemap.end())
        return remapped->second;
    return std::string(PathToAbsolutePath(registeredPath).c_str());
}

// Returns the open file of a slot, opening it from disk at the first demand, or null for a bad
// index or a file that cannot be read. The caller must hold the main lock. The slot keeps the
// file, so the pointer is good until the slot is closed, unloaded or rewritten.
SerializedFile* PersistentManager::OpenFile(int fileIndex)
{
    if (fileIndex < 0 || std::size_t(fileIndex) >= m_Files.size())
        return nullptr;
    FileSlot& slot = m_Files[std::size_t(fileIndex)];
    if (slot.file != nullptr)
        return slot.file;

    const std::string registered = FileIndexToPath(fileIndex);
    if (registered.empty())
        return nullptr;
    const std::string path = ResolvePath(registered);
    // A file that cannot be opened is asked for again at every demand: it is named once.
    auto reportOnce = [&](const std::string& problem) {
        if (!slot.openFailureReported)
            ErrorString("Could not open the asset file '" + path + "': " + problem + "; its objects are not loaded");
        slot.openFailureReported = true;
    };
    if (!IsFileCreated(path))
    {
        reportOnce("it does not exist");
        return nullptr;
    }

    const bool builtin = IsBuiltinResourcePath(registered);
    static const char* const kImageExtensions[kResourceImageCount] = {"resG", "res", "resS"};
    ResourceImage* images[kResourceImageCount] = {nullptr, nullptr, nullptr};
    // The companion files are optional and named by adding to the full file name: for /data/level0
    // it looks for /data/level0.resG, /data/level0.res and /data/level0.resS. A missing one leaves
    // a null in its position, and the positions matter because they are the image indices.
    for (int i = 0; i < kResourceImageCount; ++i)
    {
        const std::string imagePath = path + "." + kImageExtensions[i];
        if (IsFileCreated(imagePath))
            images[i] = new ResourceImage(imagePath, i == kStreamingResourceImage);
    }

    SerializedFile* file = new SerializedFile();
    if (!file->InitializeFromFile(path, images, kSerializedFileBlockSize, std::size_t(m_CacheCount),
            builtin ? UInt32(kSerializedFileIsBuiltinResources) : 0u, 0))
    {
        // A refused header says why; a file whose metadata could not be read said so itself.
        if (!file->GetHeaderProblem().empty())
            reportOnce(file->GetHeaderProblem());
        delete file;
        return nullptr;
    }
    // The file goes into the slot before its references are registered, because that registration
    // may add slots and leave the slot reference used here dangling. Nothing after the next call
    // may touch it.
    slot.file = file;
    RegisterFileReferences(fileIndex, *file);
    return file;
}

// Builds both directions between the file's own numbering of files and the manager's indices.
// Number 0 is the file itself and external n is number n + 1. If file 5 names two externals
// registered as 7 and 2, localToGlobal becomes 0 to 5, 1 to 7 and 2 to 2. Externals are registered
// by path but not opened.
void PersistentManager::RegisterFileReferences(int fileIndex, SerializedFile& file)
{
    // Paths registered here may grow m_Files: take the slot again afterwards.
    std::vector<std::pair<SInt32, SInt32>> pairs;
    for (int n = 0; n < file.GetExternalCount(); ++n)
    {
        const SInt32 global = PathToFileIndex(std::string(file.GetExternalReference(n).pathName.c_str()), true);
        pairs.emplace_back(global, n + 1);
    }
    FileSlot& slot = m_Files[std::size_t(fileIndex)];
    for (const auto& pair : pairs)
    {
        slot.globalToLocal[pair.first] = pair.second;
        slot.localToGlobal[pair.second] = pair.first;
    }
    slot.globalToLocal[fileIndex] = 0;
    slot.localToGlobal[0] = fileIndex;
    // The highest local ID only rises: MakeObjectPersistent may have assigned one above anything
    // the stored file contains, and reopening must not lower it.
    if (slot.highestLocalID < file.GetHighestLocalID())
        slot.highestLocalID = file.GetHighestLocalID();
}

// Empties the slot but keeps it, since its index is still used by the path table and the remapper.
// Instance IDs therefore survive, and the next read opens the file again. The reference tables go
// with the file because their numbering belongs to its list of externals.
void PersistentManager::DeleteFileOfSlot(int fileIndex)
{
    FileSlot& slot = m_Files[std::size_t(fileIndex)];
    delete slot.file;
    slot.file = nullptr;
    slot.globalToLocal.clear();
    slot.localToGlobal.clear();
}

SerializedFile* PersistentManager::GetSerializedFile(int fileIndex)
{
    Mutex::AutoLock lock(m_Mutex);
    return OpenFile(fileIndex);
}

// Registers an unknown path as a side effect, even if the file then fails to open. The caller must
// hold the main lock, as OpenFile requires.
SerializedFile* PersistentManager::FileForPath(const std::string& path)
{
    return OpenFile(PathToFileIndex(path, true));
}

// Looks the path up without creating it, so asking about a file does not add a slot for it.
bool PersistentManager::IsFileOpen(const std::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    const SInt32 index = PathToFileIndex(path, false);
    return index != -1 && m_Files[std::size_t(index)].file != nullptr;
}

int PersistentManager::GetOpenFileCount()
{
    Mutex::AutoLock lock(m_Mutex);
    int count = 0;
    for (const FileSlot& slot : m_Files)
        count += slot.file != nullptr;
    return count;
}

bool PersistentManager::LoadFileFromMemory(const std::string& path, unsigned char** blocks, std::size_t start, std::size_t end)
{
    Mutex::AutoLock lock(m_Mutex);
    const SInt32 index = PathToFileIndex(path, true);
    // The start is narrowed to 32 bits further down: 0x100000010 would silently become 0x10. The
    // test stands before the slot is emptied, so a bad range leaves a file that is already open as
    // it was.
    if (start > end || start > 0xFFFFFFFFu)
        return false;
    // The previous file is gone even if the new data is refused. The slot is then empty, and a
    // later demand tries to open the path from disk.
    DeleteFileOfSlot(index);
    SerializedFile* file = new SerializedFile();
    const UInt32 options = IsBuiltinResourcePath(path) ? 0x1000100u : 0x100u;
    if (!file->InitializeFromMemory(path, blocks, end, UInt32(start), options))
    {
        delete file;
        return false;
    }
    m_Files[std::size_t(index)].file = file;
    RegisterFileReferences(index, *file);
    // The stream lock is taken inside the main lock, as in UnloadStream. IsStreamLoaded takes the
    // stream lock alone, so it does not have to wait for a long read that holds the main lock.
    Mutex::AutoLock streams(m_StreamMutex);
    m_MemoryFiles.insert(path);
    return true;
}

bool PersistentManager::IsStreamLoaded(const std::string& path)
{
    Mutex::AutoLock streams(m_StreamMutex);
    return m_MemoryFiles.count(path) != 0;
}

void PersistentManager::UnloadStream(const std::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    const SInt32 index = PathToFileIndex(path, false);
    if (index == -1 || m_Files[std::size_t(index)].file == nullptr)
        return;
    DeleteFileOfSlot(index);
    Mutex::AutoLock streams(m_StreamMutex);
    m_MemoryFiles.erase(path);
}

void PersistentManager::CloseFile(int fileIndex)
{
    Mutex::AutoLock lock(m_Mutex);
    if (fileIndex >= 0 && std::size_t(fileIndex) < m_Files.size())
        DeleteFileOfSlot(fileIndex);
}

// Replaces whatever the slot held with an empty file for writing, without opening the old one. The
// slot owns the result, so the caller must not delete it. Registering the references gives the
// file its own entry under number 0, which InstanceIDToFileReference needs for references within
// the file.
SerializedFile* PersistentManager::BeginWritingFile(int fileIndex)
{
    Mutex::AutoLock lock(m_Mutex);
    if (fileIndex < 0 || std::size_t(fileIndex) >= m_Files.size())
        return nullptr;
    DeleteFileOfSlot(fileIndex);
    SerializedFile* file = new SerializedFile();
    file->InitializeForWriting(FileIndexToPath(fileIndex), 0);
    m_Files[std::size_t(fileIndex)].file = file;
    RegisterFileReferences(fileIndex, *file);
    return file;
}

void PersistentManager::UnloadUnusedFiles()
{
    Mutex::AutoLock lock(m_Mutex);
    int unloaded = 0;
    int kept = 0;
    for (std::size_t i = 0; i < m_Files.size(); ++i)
    {
        SerializedFile* file = m_Files[i].file;
        if (file == nullptr)
            continue;
        // A file in memory may have no copy on disk to be opened from later, so it stays. The
        // others are dropped, and OpenFile brings them back at the next demand.
        if (file->IsMemoryFileOrKept())
        {
            ++kept;
            continue;
        }
        DeleteFileOfSlot(int(i));
        ++unloaded;
    }
    PrintConsole("Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized files: %d)\n",
        unloaded, kept, 0);
}

bool PersistentManager::RemoveFileMappings(const std::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    const SInt32 index = PathToFileIndex(path, false);
    if (index == -1)
        return false;
    // Forgets which instance IDs belong to the file's objects, but the path keeps its index and an
    // open file stays open. False means the path was never registered.
    m_Remapper.RemoveFile(index);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Identity

SInt32 PersistentManager::GetInstanceIDFromPathAndLocalID(const std::string& path, SInt32 localID)
{
    // The file is not opened and the local ID is not checked, so an ID can be given out for an
    // object that does not exist. IsObjectAvailable is the call that looks into the file.
    Mutex::AutoLock lock(m_Mutex);
    FileObjectID id;
    id.serializedFileIndex = PathToFileIndex(path, true);
    id.localIdentifierInFile = localID;
    return m_Remapper.GetOrCreateInstanceID(id);
}

int PersistentManager::GetClassIDFromPathAndLocalID(const std::string& path, SInt32 localID)
{
    // -1 covers both a file that cannot be opened and a local ID the file does not have.
    Mutex::AutoLock lock(m_Mutex);
    SerializedFile* file = FileForPath(path);
    if (file == nullptr || !file->IsAvailable(localID))
        return -1;
    return file->GetClassID(localID);
}

bool PersistentManager::GetStoredObjectsAtPath(const std::string& path, std::vector<SInt32>& localIDs, std::vector<int>& classIDs)
{
    // Both lists are emptied before anything can fail, so a false result leaves them empty. On
    // success they run in parallel: classIDs[i] is the class of localIDs[i].
    localIDs.clear();
    classIDs.clear();
    Mutex::AutoLock lock(m_Mutex);
    SerializedFile* file = FileForPath(path);
    if (file == nullptr)
        return false;
    file->GetAllLocalIDs(localIDs);
    classIDs.reserve(localIDs.size());
    for (SInt32 localID : localIDs)
        classIDs.push_back(file->GetClassID(localID));
    return true;
}

bool PersistentManager::InstanceIDToFileAndLocalID(SInt32 instanceID, FileObjectID& out)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Remapper.InstanceIDToFileAndLocalID(instanceID, out);
}

namespace
{
    // The manager whose whole-file read runs on this thread, holding its main lock: the
    // references its objects read are converted without taking that lock once more per
    // reference.
    thread_local const PersistentManager* t_ReadingWholeFile = nullptr;

    class WholeFileReadScope
    {
    public:
        // Remembers the previous value and puts it back at the end, so a nested scope does not
        // switch off the shortcut for the read around it. The thread must hold the manager's main
        // lock for the whole life of the scope.
        explicit WholeFileReadScope(const PersistentManager& manager) : m_Outer(t_ReadingWholeFile)
        {
            t_ReadingWholeFile = &manager;
        }
        ~WholeFileReadScope() { t_ReadingWholeFile = m_Outer; }
        WholeFileReadScope(const WholeFileReadScope&) = delete;
        WholeFileReadScope& operator=(const WholeFileReadScope&) = delete;

    private:
        const PersistentManager* m_Outer;
    };
}

SInt32 PersistentManager::FileReferenceToInstanceID(const FileReference& reference)
{
    // A path ID of 0 is the null reference and is answered without any lock.
    if (reference.pathID == 0)
        return 0;
    // Comparing with this manager, not just testing for null, matters: a read by another manager
    // on this thread says nothing about this one's lock.
    if (t_ReadingWholeFile == this)
        return FileReferenceToInstanceIDLocked(reference);
    Mutex::AutoLock lock(m_Mutex);
    return FileReferenceToInstanceIDLocked(reference);
}

SInt32 PersistentManager::FileReferenceToInstanceIDLocked(const FileReference& reference)
{
    // The file number in a reference has a meaning only inside the file that contains it, so it is
    // resolved through the active file. If file 5 is active and its first external is file 7,
    // reference (1, 40) means object 40 of file 7 and (0, 40) means object 40 of file 5. With no
    // active file, or an unknown number, the result is 0.
    const int active = GetActiveFile();
    if (active < 0)
        return 0;
    FileObjectID id;
    id.localIdentifierInFile = reference.pathID;
    if (reference.fileID == 0)
    {
        id.serializedFileIndex = active;
    }
    else
    {
        const FileSlot& slot = m_Files[std::size_t(active)];
        auto found = slot.localToGlobal.find(reference.fileID);
        if (found == slot.localToGlobal.end())
            return 0;
        id.serializedFileIndex = found->second;
    }
    return m_Remapper.GetOrCreateInstanceID(id);
}

FileReference PersistentManager::InstanceIDToFileReference(SInt32 instanceID)
{
    // The reverse of FileReferenceToInstanceID, again relative to the active file. An ID of 0, an
    // ID without a stored place and a call without an active file all give a default reference.
    FileReference reference;
    if (instanceID == 0)
        return reference;
    Mutex::AutoLock lock(m_Mutex);
    FileObjectID id;
    if (!m_Remapper.InstanceIDToFileAndLocalID(instanceID, id))
        return reference;
    const int active = GetActiveFile();
    if (active < 0)
        return reference;
    FileSlot& slot = m_Files[std::size_t(active)];
    auto found = slot.globalToLocal.find(id.serializedFileIndex);
    SInt32 fileID;
    if (found != slot.globalToLocal.end())
    {
        fileID = found->second;
    }
    else
    {
        if (slot.file == nullptr)
            return reference;
        // The active file does not mention the target file yet, so it gets a new external. Both
        // tables are updated at once: the next reference to the same target reuses the number
        // instead of adding a second external, and reading the number back finds the same file.
        FileIdentifier external;
        external.pathName = EngineString(FileIndexToPath(id.serializedFileIndex));
        fileID = slot.file->AddExternalReference(external);
        slot.globalToLocal[id.serializedFileIndex] = fileID;
        slot.localToGlobal[fileID] = id.serializedFileIndex;
    }
    reference.fileID = fileID;
    reference.pathID = id.localIdentifierInFile;
    return reference;
}

void PersistentManager::MakeObjectUnpersistent(SInt32 instanceID, int mode)
{
    // A loaded object that is not persistent has nothing to undo and returns before the main lock.
    // An ID with no loaded object still goes on, because its mapping has to be removed too.
    Object* object = Object::IDToPointer(instanceID);
    if (object != nullptr && !object->IsPersistent())
        return;
    Mutex::AutoLock lock(m_Mutex);
    FileObjectID id;
    if (m_Remapper.InstanceIDToFileAndLocalID(instanceID, id))
    {
        // The file is told before the mapping is removed, although the local ID was copied
        // already; modes other than kDestroyFromFile leave the stored object in place and do not
        // open the file.
        if (mode == kDestroyFromFile)
        {
            SerializedFile* file = OpenFile(id.serializedFileIndex);
            if (file != nullptr)
                file->MarkRemoved(id.localIdentifierInFile);
        }
        m_Remapper.RemoveInstanceID(instanceID);
    }
    if (object != nullptr)
        object->SetIsPersistent(false);
}

void PersistentManager::MakeObjectPersistent(SInt32 instanceID, const std::string& path, SInt32 localID)
{
    Mutex::AutoLock lock(m_Mutex);
    FileObjectID id;
    id.serializedFileIndex = PathToFileIndex(path, true);
    id.localIdentifierInFile = localID;
    m_Remapper.SetupRemapping(instanceID, id);
    // The slot is looked up after PathToFileIndex, which may have added slots. The highest local
    // ID is raised to cover the new object: with 20 recorded, a local ID of 25 makes it 25, while
    // 12 changes nothing.
    FileSlot& slot = m_Files[std::size_t(id.serializedFileIndex)];
    if (slot.highestLocalID < localID)
        slot.highestLocalID = localID;
    if (Object* object = Object::IDToPointer(instanceID))
        object->SetIsPersistent(true);
}

bool PersistentManager::IsObjectAvailable(SInt32 instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    {
        Mutex::AutoLock integration(m_IntegrationMutex);
        // An object already read, or being read by the batch, counts as available without looking
        // at the file. The integration lock is released before the file may have to be opened
        // below.
        if (m_Integration->IsKnown(instanceID) || m_Integration->loading.count(instanceID) != 0)
            return true;
    }
    FileObjectID id;
    if (!m_Remapper.InstanceIDToFileAndLocalID(instanceID, id))
        return false;
    SerializedFile* file = OpenFile(id.serializedFileIndex);
    if (file == nullptr || !file->IsAvailable(id.localIdentifierInFile))
        return false;
    // Being present in the file is not enough: an unknown class, one without a factory or an
    // abstract one could not be turned into an object.
    const ClassRecord* record = ClassIDToClassRecord(file->GetClassID(id.localIdentifierInFile));
    return record != nullptr && record->factory != nullptr && !record->isAbstract;
}

void PersistentManager::GetLoadedInstanceIDsAtPath(const std::string& path, std::set<SInt32>& out)
{
    Mutex::AutoLock lock(m_Mutex);
    const SInt32 index = PathToFileIndex(path, false);
    if (index == -1)
        return;
    std::vector<SInt32> ids;
    m_Remapper.GetInstanceIDsOfFile(index, ids);
    // The registry is locked once for the whole loop, which is why the lookup without a lock is
    // used. Results are added to the set; what it already holds stays.
    ObjectRegistryAutoLock registry;
    for (SInt32 id : ids)
        if (Object::IDToPointerNoLock(id) != nullptr)
            out.insert(id);
}

void PersistentManager::ReserveInstanceIDsAfterGlobalManagers()
{
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Remapper.RaiseHighestInstanceID(10000);
    }
    ReserveLowInstanceIDs();
}

// ---------------------------------------------------------------------------------------------
// Main-thread reads

Object* PersistentManager::ReadObject(SInt32 instanceID)
{
    // Looks in three places, in this order: the integration list, the registry, the file. The list
    // has to come first because its objects are not registered yet, and going to the file would
    // make a second object for the ID.
    Mutex::AutoLock lock(m_Mutex);
    {
        Mutex::AutoLock integration(m_IntegrationMutex);
        if (IntegrationEntry* found = m_Integration->Find(instanceID))
        {
            IntegrationEntry& entry = *found;
            if (entry.completed)
            {
                // The pointer is copied before RemoveEntry, which may drop the entry from the list
                // and leave the reference to it dangling.
                Object* object = entry.object;
                RemoveEntry(instanceID);
                IntegrateObject(instanceID, object);
                return object;
            }
            // The object is still being read on the loading thread (this can only be that
            // thread itself, since it holds the main lock while it reads). A fresh read would
            // make a second object for the same ID: hand out what the entry has instead, and
            // let the integration register it once it is complete.
            ErrorString("Internal thread activation error. Activating object that has not been fully thread loaded.");
            return entry.object;
        }
    }

    // An object that is already registered under the ID is the object.
    if (Object* existing = Object::IDToPointer(instanceID))
        return existing;

    FileObjectID id;
    if (!m_Remapper.InstanceIDToFileAndLocalID(instanceID, id))
        return nullptr;
    SerializedFile* file = OpenFile(id.serializedFileIndex);
    if (file == nullptr)
        return nullptr;

    Object* object = nullptr;
    // The active file must be this one while the object reads, or its references would be resolved
    // against another file's externals. Reads triggered from inside push their own file and pop it
    // again, so this is a stack.
    PushActiveFile(id.serializedFileIndex);
    file->ReadObject(id.localIdentifierInFile, instanceID, kCreateObjectDefault, true, nullptr, object);
    PopActiveFile();
    if (object != nullptr)
        object->AwakeAfterLoad(kDidLoadFromDisk);
    return object;
}

bool PersistentManager::ReloadFromDisk(Object* object)
{
    if (object == nullptr)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    FileObjectID id;
    if (!m_Remapper.InstanceIDToFileAndLocalID(object->GetInstanceID(), id))
    {
        ErrorString("Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    SerializedFile* file = OpenFile(id.serializedFileIndex);
    if (file == nullptr)
    {
        ErrorString("Trying to reload asset but can't find object on disk");
        return false;
    }
    PushActiveFile(id.serializedFileIndex);
    // The existing object is passed in, so the stored data is read into it and pointers to it
    // remain valid. This differs from ReadObject, which starts with null and lets the file supply
    // the object.
    file->ReadObject(id.localIdentifierInFile, object->GetInstanceID(), kCreateObjectDefault, true, nullptr, object);
    PopActiveFile();
    object->AwakeAfterLoad(kDidLoadFromDisk);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Loading-thread reads

Object* PersistentManager::ReadAndActivateThreaded(SInt32 instanceID, SerializedFile& file, SInt32 localID, bool persistent,
    bool skipKnown)
{
    // An object the batch has read already (a reference read it while an earlier object was
    // read) is left alone before anything is made for it. The loading set changes only under the
    // main lock, which the caller holds, so it is looked at without the integration lock.
    if (skipKnown && m_Integration->loading.count(instanceID) != 0)
        return nullptr;
    // The entry holds the object from its making on, before it is read: a reference that leads
    // back to it while it reads (a script field naming a behaviour whose own fields name this
    // one) then finds this object, as a main-thread read finds a registered one, instead of
    // nothing. The object is made first and listed with its entry under one lock (nothing reads
    // it in between: the caller holds the main lock, which every other read takes).
    // The record is found once for both steps: the caller's main lock keeps the table as it is.
    const SerializedObjectRecord* record = file.FindObjectRecord(localID);
    // With no record for the local ID the object stays null, yet an entry is still listed and
    // completed. That way the batch does not try the ID again, and the integration simply drops
    // the entry.
    Object* object = record != nullptr ? file.ProduceObject(*record, instanceID, kCreateObjectFromNonMainThread) : nullptr;
    IntegrationEntry* entry = nullptr;
    {
        Mutex::AutoLock integration(m_IntegrationMutex);
        IntegrationTables& tables = *m_Integration;
        // Listed by an earlier batch and not integrated yet: the whole-file read drops such IDs
        // before its loop, so this only guards against a caller that did not.
        if (!skipKnown || !tables.IsKnown(instanceID))
        {
            tables.list.emplace_back();
            entry = &tables.list.back();
            entry->instanceID = instanceID;
            entry->object = object;
            ++tables.liveCount;
            tables.map[instanceID] = entry;
            tables.loading.insert(instanceID);
        }
    }
    if (entry == nullptr)
    {
        // The copy made here was never seen.
        DeleteObjectMemory(object);
        return nullptr;
    }
    bool didChangeLayout = false;
    if (object != nullptr)
        file.ReadObject(*record, instanceID, kCreateObjectFromNonMainThread, persistent, &didChangeLayout, object);
    // This part of the waking runs on the reading thread. AwakeAfterLoad follows later, once the
    // object is registered through the integration.
    if (object != nullptr)
        object->ThreadAwake();
    bool ready;
    {
        Mutex::AutoLock integration(m_IntegrationMutex);
        // Only the integration reads the layout flag, and only of a completed entry.
        entry->didChangeLayout = didChangeLayout;
        // Marks the point after which ReadObject and IntegrateWithinBudget may take the entry, so
        // everything written to the object or the entry has to come before it.
        entry->completed = true;
        // The main thread integrates from the front only: a wake-up for any other entry would
        // find nothing new to do.
        ready = m_AllowIntegration && FrontEntry() == entry;
    }
    if (ready)
        GetLoadingWakeup().Signal();
    return object;
}

Object* PersistentManager::ReadObjectThreaded(SInt32 instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    {
        Mutex::AutoLock integration(m_IntegrationMutex);
        // The object is returned even if its entry is not complete yet. This is how two objects
        // that refer to each other resolve: while the first one reads, the second finds its
        // pointer here, though its fields may be only partly filled.
        if (IntegrationEntry* found = m_Integration->Find(instanceID))
            return found->object;
    }
    FileObjectID id;
    if (!m_Remapper.InstanceIDToFileAndLocalID(instanceID, id))
        return nullptr;
    SerializedFile* file = OpenFile(id.serializedFileIndex);
    if (file == nullptr)
        return nullptr;
    // IDs from a preallocated range are read as not persistent, the others as persistent.
    // LoadFileThreaded uses the same rule, so an object gets the same treatment whether the loop
    // or a reference reaches it first.
    const bool persistent = !m_Remapper.IsPreallocated(instanceID);
    PushActiveFile(id.serializedFileIndex);
    Object* object = ReadAndActivateThreaded(instanceID, *file, id.localIdentifierInFile, persistent);
    PopActiveFile();
    return object;
}

void PersistentManager::LoadObjectsThreaded(const SInt32* instanceIDs, int count, LoadProgress* progress)
{
    if (instanceIDs == nullptr || count <= 0)
        return;
    Mutex::AutoLock lock(m_Mutex);
    // Works on a copy, in which an ID that needs no reading is set to 0; the caller's array is
    // left as it is.
    std::vector<SInt32> ids(instanceIDs, instanceIDs + count);
    {
        Mutex::AutoLock integration(m_IntegrationMutex);
        for (SInt32& id : ids)
            if (m_Integration->IsKnown(id))
                id = 0;
    }
    {
        ObjectRegistryAutoLock registry;
        ZeroLoadedInstanceIDs(ids.data(), int(ids.size()));
    }
    for (SInt32 id : ids)
    {
        if (id == 0)
            continue;
        // Checked again for every ID because the loop itself changes the answer: reading one
        // object can pull in others through references, and the array may name an ID twice. Such
        // an ID is not read again but still counts as progress.
        bool loading;
        {
            Mutex::AutoLock integration(m_IntegrationMutex);
            loading = m_Integration->loading.count(id) != 0;
        }
        if (!loading)
        {
            FileObjectID fileID;
            if (m_Remapper.InstanceIDToFileAndLocalID(id, fileID))
            {
                if (SerializedFile* file = OpenFile(fileID.serializedFileIndex))
                {
                    PushActiveFile(fileID.serializedFileIndex);
                    ReadAndActivateThreaded(id, *file, fileID.localIdentifierInFile, true);
                    PopActiveFile();
                }
            }
        }
        if (progress != nullptr)
            progress->ItemProcessed();
    }
    Mutex::AutoLock integration(m_IntegrationMutex);
    // The set describes one batch. Left filled, it would make a later whole-file read skip these
    // IDs even after their objects had been destroyed.
    m_Integration->loading.clear();
}

int PersistentManager::LoadFileThreaded(const std::string& path, const SInt32* localIDs, SInt32* outInstanceIDs, int count,
    bool preallocate, LoadProgress* progress)
{
    Mutex::AutoLock lock(m_Mutex);
    const SInt32 fileIndex = PathToFileIndex(path, true);
    SerializedFile* file = OpenFile(fileIndex);
    if (file == nullptr)
        return kLoadFileCouldNotOpen;

    std::vector<SInt32> allLocalIDs;
    std::vector<SInt32> temporaryOut;
    // Without a list the whole file is read. The IDs then go to a temporary array, so the caller's
    // output array is not written, and the progress total grows by the number of objects, which
    // was unknown until now.
    if (count == -1 || localIDs == nullptr)
    {
        file->GetAllLocalIDs(allLocalIDs);
        localIDs = allLocalIDs.data();
        count = int(allLocalIDs.size());
        if (progress != nullptr)
            progress->total += float(count);
        temporaryOut.resize(allLocalIDs.size());
        outInstanceIDs = temporaryOut.data();
    }
    if (count <= 0)
        return kLoadFileSuccess;

    bool usesRange = false;
    if (preallocate)
    {
        // The range has to reach the highest local ID, not the number of objects: for local IDs 3,
        // 12 and 7 the remapper is asked for 12. Whether it granted the range is read back from
        // the file it names, as it decides if there is a range to clear at the end.
        SInt32 highest = 0;
        for (int i = 0; i < count; ++i)
            highest = localIDs[i] > highest ? localIDs[i] : highest;
        m_Remapper.PreallocateRange(fileIndex, highest);
        usesRange = m_Remapper.GetPreallocatedFile() == fileIndex;
    }
    // Every object gets its instance ID before the first one is read. A negative local ID gives 0
    // and is not read.
    for (int i = 0; i < count; ++i)
    {
        FileObjectID id;
        id.serializedFileIndex = fileIndex;
        id.localIdentifierInFile = localIDs[i];
        outInstanceIDs[i] = localIDs[i] < 0 ? 0 : m_Remapper.GetOrCreateInstanceID(id);
    }
    // IDs from the range are new; the others (every ID without a range, and inside a range the
    // objects of the file that were mentioned before, such as the global managers beside the first
    // level in the main data file) may be loaded or on their way already.
    std::vector<SInt32> toRead(outInstanceIDs, outInstanceIDs + count);
    {
        std::vector<SInt32> known;
        for (SInt32 id : toRead)
            if (id != 0 && !m_Remapper.IsPreallocated(id))
                known.push_back(id);
        if (!known.empty())
        {
            {
                Mutex::AutoLock integration(m_IntegrationMutex);
                for (SInt32& id : known)
                    if (m_Integration->IsKnown(id))
                        id = 0;
            }
            {
                ObjectRegistryAutoLock registry;
                ZeroLoadedInstanceIDs(known.data(), int(known.size()));
            }
            // Zeroes in toRead what was zeroed in known. With known IDs 5, 8 and 9, of which 8 is
            // loaded, known becomes 5, 0, 9, so 8 is missing from the set and its place in toRead
            // turns 0. The output array still holds 8, so the caller learns the ID of an object
            // that was not read again. A set keeps this quick for large files.
            std::unordered_set<SInt32> stillToRead(known.begin(), known.end());
            for (SInt32& id : toRead)
                if (id != 0 && !m_Remapper.IsPreallocated(id) && stillToRead.count(id) == 0)
                    id = 0;
        }
    }

    {
        // The read adds an entry per object: the tables are sized for the whole file at once
        // instead of rehashing as they fill.
        Mutex::AutoLock integration(m_IntegrationMutex);
        // The count is added to what the tables already hold, since entries of earlier batches may
        // still wait for integration.
        m_Integration->map.resize(m_Integration->map.size() + std::size_t(count));
        m_Integration->loading.resize(m_Integration->loading.size() + std::size_t(count));
    }
    PushActiveFile(fileIndex);
    const WholeFileReadScope reading(*this);
    for (int i = 0; i < count; ++i)
    {
        // An object already loading or listed is skipped under the lock that lists the others.
        const SInt32 id = toRead[std::size_t(i)];
        if (id != 0)
            ReadAndActivateThreaded(id, *file, localIDs[i], !m_Remapper.IsPreallocated(id), true);
        if (progress != nullptr)
            progress->ItemProcessed();
    }
    PopActiveFile();
    {
        Mutex::AutoLock integration(m_IntegrationMutex);
        m_Integration->loading.clear();
    }
    // The range may go only after the loop, which asks IsPreallocated for each object. A range
    // that was not granted to this file is left alone.
    if (usesRange)
        m_Remapper.ClearPreallocatedRange();
    return kLoadFileSuccess;
}

// ---------------------------------------------------------------------------------------------
// Integration on the main thread

void PersistentManager::RemoveEntry(SInt32 instanceID)
{
    // The caller holds the integration lock. With A, B and C listed, removing B just marks it, so
    // A and C keep their places; removing A afterwards drops A and B together and leaves C in
    // front. Pointers to the removed entry must not be used after this call.
    IntegrationTables& tables = *m_Integration;
    auto found = tables.map.find(instanceID);
    if (found == tables.map.end())
        return;
    found->second->removed = true;
    --tables.liveCount;
    tables.map.erase(found);
    FrontEntry();
}

// Drops removed entries until a live one is in front, so it changes the list even when used as a
// question. The caller must hold the integration lock, and the result may be null.
PersistentManager::IntegrationEntry* PersistentManager::FrontEntry()
{
    IntegrationTables& tables = *m_Integration;
    while (!tables.list.empty() && tables.list.front().removed)
        tables.list.pop_front();
    return tables.list.empty() ? nullptr : &tables.list.front();
}

void PersistentManager::IntegrateObject(SInt32 instanceID, Object* object)
{
    if (object == nullptr)
        return;
    {
        // Checking the ID and registering the object happen under one hold of the registry lock,
        // so no other object can take the ID in between. A different object already there wins and
        // the newly read one is destroyed. The same object already there is no clash.
        ObjectRegistryAutoLock registry;
        Object* existing = Object::IDToPointerNoLock(instanceID);
        if (existing != nullptr && existing != object)
        {
            ErrorString("An object loaded on the loading thread was discarded because its instance ID is already taken");
            DeleteObjectMemory(object);
            return;
        }
        Object::RegisterExistingInstanceID(object);
    }
    // Runs after the registry lock is released and the object is registered, so the object can be
    // found by its ID while it wakes.
    object->AwakeAfterLoad(AwakeFromLoadMode(kDidLoadFromDisk | kDidLoadThreaded));
}

void PersistentManager::AllowIntegrationAndWait()
{
    AllowIntegrationAndWait(0.1);
}

void PersistentManager::AllowIntegrationAndWait(double pollSeconds)
{
    {
        // Meant for the loading thread: it opens the integration and blocks until the main thread
        // has emptied the list. The main thread must keep integrating meanwhile, or this does not
        // return.
        Mutex::AutoLock integration(m_IntegrationMutex);
        m_AllowIntegration = true;
    }
    WakeupEvent& wakeup = GetLoadingWakeup();
    // Objects completed before integration was allowed are integrable now.
    wakeup.Signal();
    for (;;)
    {
        // The ticket is taken before the list is examined. A signal that arrives between the
        // examination and the wait is then newer than the ticket and is not lost.
        const WakeupEvent::Ticket ticket = wakeup.GetTicket();
        bool empty;
        {
            Mutex::AutoLock integration(m_IntegrationMutex);
            empty = m_Integration->Empty();
            // Switched off under the same lock that found the list empty, so objects added by the
            // next batch are not integrated before a new permission.
            if (empty)
                m_AllowIntegration = false;
        }
        if (empty)
            return;
        wakeup.WaitAfter(ticket, pollSeconds);
    }
}

bool PersistentManager::HasIntegrableObjects()
{
    Mutex::AutoLock integration(m_IntegrationMutex);
    if (!m_AllowIntegration)
        return false;
    // Looks at the front alone, because IntegrateWithinBudget stops there too: a completed object
    // behind an unfinished one has to wait its turn.
    const IntegrationEntry* first = FrontEntry();
    return first != nullptr && first->completed;
}

bool PersistentManager::IsIntegrationAllowed()
{
    Mutex::AutoLock integration(m_IntegrationMutex);
    return m_AllowIntegration;
}

void PersistentManager::IntegrateWithinBudget(double seconds)
{
    // The main thread does not wait here: if the loading thread holds the lock, integration is
    // left for the next call.
    if (!m_IntegrationMutex.TryLock())
        return;
    if (!m_AllowIntegration)
    {
        m_IntegrationMutex.Unlock();
        return;
    }
    const double start = Now();
    while (IntegrationEntry* front = FrontEntry())
    {
        IntegrationEntry& first = *front;
        if (!first.completed)
        {
            ErrorString("Stalling Integration because ThreadAwake for object is not completed");
            break;
        }
        // ID and pointer are copied first, since RemoveEntry destroys the front entry. The lock is
        // released before the object wakes, so a slow awake does not stop the loading thread from
        // listing more objects.
        const SInt32 instanceID = first.instanceID;
        Object* object = first.object;
        RemoveEntry(instanceID);
        m_IntegrationMutex.Unlock();
        IntegrateObject(instanceID, object);
        // Time is checked after each object, so at least one completed object is integrated even
        // with a budget of 0. With 0.004 seconds and objects taking 0.003 each, the second one is
        // still started and the call ends at about 0.006.
        if (Now() - start > seconds || !m_IntegrationMutex.TryLock())
        {
            // The list may have emptied with this object: a loading thread waiting for that
            // looks again.
            GetLoadingWakeup().Signal();
            return;
        }
        if (!m_AllowIntegration)
            break;
    }
    // Read while the lock is still held; after the unlock the loading thread may add entries. The
    // signal lets AllowIntegrationAndWait return without waiting for its poll time.
    const bool emptied = m_Integration->Empty();
    m_IntegrationMutex.Unlock();
    if (emptied)
        GetLoadingWakeup().Signal();
}

void PersistentManager::MoveIntegrationListToAwakeQueue(AwakeQueue& queue)
{
    // Hands the whole list over at once, in reading order, without registering or waking anything.
    // Neither the permission nor the completed flag is looked at, so no threaded read may be under
    // way when this is called.
    Mutex::AutoLock integration(m_IntegrationMutex);
    IntegrationTables& tables = *m_Integration;
    queue.Reserve(tables.liveCount);
    // One hold of the registry for the whole list instead of one per object.
    ObjectRegistryAutoLock registry;
    for (IntegrationEntry& entry : tables.list)
    {
        if (entry.removed || entry.object == nullptr)
            continue;
        Object* existing = Object::IDToPointerNoLock(entry.instanceID);
        // The same rule as in IntegrateObject: the object registered first keeps the ID. The
        // destroyed one is not added to the queue, and its entry disappears with the clearing of
        // the tables.
        if (existing != nullptr && existing != entry.object)
        {
            ErrorString("An object loaded on the loading thread was discarded because its instance ID is already taken");
            DeleteObjectMemory(entry.object);
            continue;
        }
        queue.Add(*entry.object);
    }
    tables.Clear();
    GetLoadingWakeup().Signal();
}

void PersistentManager::AwakeQueueObjects(AwakeQueue& queue)
{
    // Uses the same mode flags as IntegrateObject, so objects are told the same thing about their
    // origin whichever way they are integrated.
    queue.AwakeAllByInstanceID(AwakeFromLoadMode(kDidLoadFromDisk | kDidLoadThreaded));
}

void PersistentManager::IntegrateAllThreaded()
{
    // All objects are registered before the first one wakes, so an object can find any other of
    // the list by ID while it wakes. IntegrateWithinBudget works one at a time and gives no such
    // promise for objects further back.
    AwakeQueue queue(kMemTempAlloc);
    MoveIntegrationListToAwakeQueue(queue);
    queue.RegisterObjectInstanceIDs();
    AwakeQueueObjects(queue);
}

bool PersistentManager::HasPendingIntegration()
{
    // Counts entries still being read as well as completed ones, and ignores the permission;
    // HasIntegrableObjects tells whether something can be done right now.
    Mutex::AutoLock integration(m_IntegrationMutex);
    return !m_Integration->Empty();
}

WakeupEvent& GetLoadingWakeup()
{
    // Never destroyed: the process may end (on any thread) while the loading thread still waits
    // on it, and a condition destroyed under a waiter waits for ever.
    static WakeupEvent& wakeup = *new WakeupEvent;
    return wakeup;
}
