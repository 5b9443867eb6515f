#include "Runtime/BaseClasses/BaseObject.h"

#include <algorithm>
#include <atomic>

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/Serialize/FileReference.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

InstanceIDMap* Object::ms_IDToPointer = nullptr;

namespace
{
    // Constant-initialised: usable before any other static initialiser runs.
    Mutex gObjectRegistryLock;
    SInt32 gNextInstanceID = kFirstRunTimeInstanceIDCounter;
    bool gImmediateDestroyForbidden = false;
    std::atomic<ScriptingWrapperUnbind*> gScriptingWrapperUnbind(nullptr);

    InstanceIDMap& GetOrCreateMap()
    {
        if (Object::GetInstanceIDMap() == nullptr)
            Object::InitializeInstanceIDMap();
        return *Object::GetInstanceIDMap();
    }
}

// ---------------------------------------------------------------------------------------------
// The registry lock and the map

void LockObjectRegistry()
{
    gObjectRegistryLock.Lock();
}

void UnlockObjectRegistry()
{
    gObjectRegistryLock.Unlock();
}

void* InstanceIDTableMemory::Allocate(size_t bytes)
{
    if (bytes >= LowLevelAllocator::kLargePageSize)
        return LowLevelAllocator::AllocateLargePages(bytes);
    return LabeledMalloc(bytes, kDefaultMemoryAlignment, kMemSTL, kAllocateOptionNone, "STL", 0);
}

void InstanceIDTableMemory::Free(void* table, size_t bytes)
{
    if (bytes >= LowLevelAllocator::kLargePageSize)
        LowLevelAllocator::FreeLargePages(table, bytes);
    else
        LabeledFree(table, kMemSTL);
}

InstanceIDMap* Object::NewInstanceIDMap()
{
    InstanceIDMap* map = ORVEL_NEW(InstanceIDMap, kMemSTL)(kInstanceIDMapSizingHint);
    map->set_empty_key(kInstanceIDMapEmptyKey);
    map->set_deleted_key(kInstanceIDMapDeletedKey);
    return map;
}

void Object::EraseFromInstanceIDMap(InstanceIDMap& map, SInt32 instanceID)
{
    if (map.erase(instanceID) == 0)
        return;
    // An erase makes the table consider shrinking at the next insert, and with few objects left
    // it would halve itself down to 32 buckets, so the next level load would grow it again step
    // by step. Setting the growth factor again clears that pending consideration (it recomputes
    // the thresholds). A minimum load factor of 0 would forbid shrinking as well, but then every
    // rehash that purges erased keys doubles the table, which grows without bound under churn.
    map.max_load_factor(map.max_load_factor());
}

void Object::InitializeInstanceIDMap()
{
    if (ms_IDToPointer == nullptr)
        ms_IDToPointer = NewInstanceIDMap();
}

void Object::CleanupInstanceIDMap()
{
    ORVEL_DELETE(ms_IDToPointer, kMemSTL);
    ms_IDToPointer = nullptr;
}

void InitializeObjectRegistry()
{
    Object::InitializeInstanceIDMap();
    EventManager::StaticInitialize();
}

void CleanupObjectRegistry()
{
    EventManager::StaticDestroy();
    Object::CleanupInstanceIDMap();
}

// ---------------------------------------------------------------------------------------------
// Object

Object::Object(MemLabelId label)
    : m_InstanceID(0)
    , m_Flags((UInt32)label & kMemLabelMask)
    , m_EventList(nullptr)
    , m_WrapperHandle(0)
    , m_CachedScriptingObject(nullptr)
{
}

Object::~Object()
{
    if (m_CachedScriptingObject != nullptr)
        SetCachedScriptingObject(nullptr);
}

void Object::SetHideFlags(int flags)
{
    m_Flags = (m_Flags & ~(UInt32)kHideFlagsMask) | (((UInt32)flags & 0xF) << kHideFlagsShift);
}

const char* Object::GetClassName() const
{
    return ClassIDToString(GetCachedClassID());
}

void Object::RegisterInstanceID(Object* object)
{
    GetOrCreateMap()[object->m_InstanceID] = object;
}

void Object::RegisterInstanceIDLocked(Object* object)
{
    ObjectRegistryAutoLock lock;
    RegisterInstanceID(object);
}

void Object::RegisterExistingInstanceID(Object* object)
{
    object->CacheClassID();
    RegisterInstanceID(object);
}

void Object::UnregisterInstanceID(Object* object)
{
    // The callbacks may add or remove events of this object (their own or others'): detach the
    // list first and walk the detached copy, so nothing they do can change the list being walked.
    EventNode* events = object->m_EventList;
    if (events != nullptr)
    {
        object->m_EventList = nullptr;
        for (EventNode* node = events; node != nullptr; node = node->next)
            node->callback(node->userData, object, kWillDestroyEvent);
        EventManager& manager = EventManager::Get();
        manager.RemoveAllEvents(events);
        // Events added by the callbacks to the dying object go as well.
        manager.RemoveAllEvents(object->m_EventList);
        object->m_EventList = nullptr;
    }

    if (ms_IDToPointer != nullptr)
        EraseFromInstanceIDMap(*ms_IDToPointer, object->m_InstanceID);
    object->m_InstanceID = 0;
}

Object* Object::IDToPointer(SInt32 instanceID)
{
    ObjectRegistryAutoLock lock;
    return FindInMap(instanceID);
}


namespace
{
    template<class Output>
    int CollectDerivedObjects(int classID, Output* out, bool sorted)
    {
        InstanceIDMap* map = Object::GetInstanceIDMap();
        if (map == nullptr)
            return 0;
        int count = 0;
        for (InstanceIDMap::const_iterator it = map->begin(); it != map->end(); ++it)
        {
            Object* object = it->second;
            if (object == nullptr || !IsDerivedFrom(object->GetCachedClassID(), classID))
                continue;
            ++count;
            if (out == nullptr)
                continue;
            if constexpr (std::is_same_v<Output, std::vector<SInt32> >)
                out->push_back(it->first);
            else
                out->push_back(object);
        }
        if (out != nullptr && sorted)
        {
            if constexpr (std::is_same_v<Output, std::vector<SInt32> >)
                std::sort(out->begin(), out->end());
            else
                std::sort(out->begin(), out->end(),
                    [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
        }
        return count;
    }
}

int Object::FindAllDerivedObjects(int classID, std::vector<SInt32>* out, bool sorted)
{
    return CollectDerivedObjects(classID, out, sorted);
}

int Object::FindAllDerivedObjectPointers(int classID, std::vector<Object*>* out, bool sorted)
{
    return CollectDerivedObjects(classID, out, sorted);
}

Object* Object::Produce(int classID, SInt32 instanceID, MemLabelId label, ObjectCreationMode mode)
{
    const ClassRecord* record = ClassIDToClassRecord(classID);
    if (record == nullptr || record->factory == nullptr)
        return nullptr;
    Object* object = record->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    if (instanceID == 0)
    {
        if (mode == kCreateObjectDefaultNoLock)
            AllocateAndRegisterInstanceIDNoLock(object);
        else
            AllocateAndRegisterInstanceID(object);
        return object;
    }

    object->m_InstanceID = instanceID;
    object->CacheClassID();
    if (mode == kCreateObjectDefault)
        RegisterInstanceIDLocked(object);
    else if (mode == kCreateObjectDefaultNoLock)
        RegisterInstanceID(object);
    // kCreateObjectFromNonMainThread: the main thread registers it when it integrates it.
    return object;
}

// ---------------------------------------------------------------------------------------------
// Events

void Object::AddEvent(ObjectEventCallback* callback, void* userData)
{
    EventNode* node = EventManager::Get().AllocateNode();
    if (node == nullptr)
        return;
    node->userData = userData;
    node->callback = callback;
    node->next = m_EventList;
    m_EventList = node;
}

void Object::RemoveEvent(ObjectEventCallback* callback, void* userData)
{
    EventNode** link = &m_EventList;
    while (*link != nullptr)
    {
        EventNode* node = *link;
        if (node->callback == callback && node->userData == userData)
        {
            *link = node->next;
            EventManager::Get().FreeNode(node);
            return;
        }
        link = &node->next;
    }
}

bool Object::HasEvent(ObjectEventCallback* callback, const void* userData) const
{
    for (const EventNode* node = m_EventList; node != nullptr; node = node->next)
        if (node->callback == callback && node->userData == userData)
            return true;
    return false;
}

void Object::InvokeEvent(int eventCode)
{
    // The next link is read before the call, so a callback may remove its own node.
    EventNode* node = m_EventList;
    while (node != nullptr)
    {
        EventNode* next = node->next;
        node->callback(node->userData, this, eventCode);
        node = next;
    }
}

// ---------------------------------------------------------------------------------------------
// Managed wrapper

void SetScriptingWrapperUnbind(ScriptingWrapperUnbind* unbind)
{
    gScriptingWrapperUnbind.store(unbind, std::memory_order_release);
}

void Object::SetCachedScriptingObject(ScriptingObjectPtr wrapper, UInt32 pinnedHandle)
{
    if (m_CachedScriptingObject != nullptr)
    {
        ScriptingObjectPtr bound = m_CachedScriptingObject;
        const UInt32 handle = m_WrapperHandle;
        m_CachedScriptingObject = nullptr;
        m_WrapperHandle = 0;
        if (ScriptingWrapperUnbind* unbind = gScriptingWrapperUnbind.load(std::memory_order_acquire))
            unbind(bound, this, handle);
    }
    m_CachedScriptingObject = wrapper;
    m_WrapperHandle = wrapper != nullptr ? pinnedHandle : 0;
}

// ---------------------------------------------------------------------------------------------
// Instance IDs

Object* AllocateAndRegisterInstanceIDNoLock(Object* object)
{
    gNextInstanceID -= 2;
    object->m_InstanceID = gNextInstanceID;
    object->CacheClassID();
    Object::RegisterInstanceID(object);
    return object;
}

Object* AllocateAndRegisterInstanceID(Object* object)
{
    ObjectRegistryAutoLock lock;
    return AllocateAndRegisterInstanceIDNoLock(object);
}

void ReserveLowInstanceIDs()
{
    ObjectRegistryAutoLock lock;
    if (gNextInstanceID > kReservedLowInstanceIDCounter + 1)
        gNextInstanceID = kReservedLowInstanceIDCounter;
}

SInt32 GetRunTimeInstanceIDCounter()
{
    ObjectRegistryAutoLock lock;
    return gNextInstanceID;
}

void ZeroLoadedInstanceIDs(SInt32* instanceIDs, int count)
{
    InstanceIDMap* map = Object::GetInstanceIDMap();
    if (map == nullptr || instanceIDs == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        if (instanceIDs[i] != 0 && map->find(instanceIDs[i]) != map->end())
            instanceIDs[i] = 0;
}

// ---------------------------------------------------------------------------------------------
// Lookup with loading

Object* LoadPersistentObject(SInt32 instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    // Objects are read from files by the persistent manager; without one no positive ID has a
    // file behind it.
    return PersistentManagerReadObject(instanceID);
}

namespace
{
    // A lookup off the main thread: under the lock, and a miss read as the loading thread reads,
    // so that this thread never enters an object into the map the main thread reads without it.
    Object* InstanceIDToObjectOffMainThread(SInt32 instanceID)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object != nullptr)
            return object;
        return PersistentManagerReadObjectThreaded(instanceID);
    }
}

Object* PPtrDereference(SInt32 instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (__builtin_expect(Object::ReadsMapUnderLock(), 0))
        return InstanceIDToObjectOffMainThread(instanceID);
    Object* object = Object::FindInMap(instanceID);
    if (object != nullptr)
        return object;
    return LoadPersistentObject(instanceID);
}

Object* InstanceIDToObjectThreadSafe(SInt32 instanceID)
{
    if (Thread::CurrentThreadIsMainThread())
        return PPtrDereference(instanceID);
    if (instanceID == 0)
        return nullptr;
    return InstanceIDToObjectOffMainThread(instanceID);
}

bool IsObjectLoadedOrLoadable(SInt32 instanceID)
{
    if (instanceID == 0)
        return false;
    if (Object::IDToPointerNoLock(instanceID) != nullptr)
        return true;
    // Loadable only when the persistent manager holds a file with the object.
    return PersistentManagerIsObjectAvailable(instanceID);
}

void InstanceIDToFileAndPathID(SInt32 instanceID, FileReference& outReference)
{
    outReference = instanceID == 0 ? FileReference() : PersistentManagerInstanceIDToFileReference(instanceID);
}

void FileAndPathIDToInstanceID(const FileReference& reference, SInt32& outInstanceID)
{
    outInstanceID = reference.pathID == 0 ? 0 : PersistentManagerFileReferenceToInstanceID(reference);
}

// ---------------------------------------------------------------------------------------------
// Destruction

namespace
{
    // Drops the object's (file, local ID) identity in the persistent manager; the stored
    // object stays in its file.
    void MakeObjectUnpersistent(Object* object)
    {
        PersistentManagerMakeObjectUnpersistent(object->GetInstanceID(), 0);
        object->SetIsPersistent(false);
    }
}

void DeleteObjectMemory(Object* object)
{
    if (object == nullptr)
        return;
    const MemLabelId label = object->GetMemoryLabel();
    void* memory = dynamic_cast<void*>(object);
    object->~Object();
    LabeledFree(memory, label);
}

void DestroyObjectUnlocked(Object* object)
{
    if (object == nullptr)
        return;
    // The label is read before the destructor runs.
    const MemLabelId label = object->GetMemoryLabel();
    void* memory = dynamic_cast<void*>(object);
    Object::UnregisterInstanceID(object);
    object->~Object();
    LabeledFree(memory, label);
}

void DestroyObjectLocked(Object* object)
{
    if (object == nullptr)
        return;
    ObjectRegistryAutoLock lock;
    DestroyObjectUnlocked(object);
}

void DestroySingleObject(Object* object)
{
    if (object == nullptr)
        return;
    if (object->IsPersistent())
        MakeObjectUnpersistent(object);
    ObjectRegistryAutoLock lock;
    DestroyObjectUnlocked(object);
}

void DestroyObjectByInstanceID(SInt32 instanceID)
{
    if (instanceID == 0)
        return;
    // The file identity goes first, whether the object is loaded or not, so that nothing loads
    // it again under this ID; the persistent manager leaves a loaded object that is not
    // persistent alone.
    PersistentManagerMakeObjectUnpersistent(instanceID, 0);
    Object* object = Object::IDToPointerNoLock(instanceID);
    if (object == nullptr)
        return;
    object->SetIsPersistent(false);
    ObjectRegistryAutoLock lock;
    DestroyObjectUnlocked(object);
}

void UnloadObjectLocked(Object* object)
{
    if (object == nullptr)
        return;
    ObjectRegistryAutoLock lock;
    DestroyObjectUnlocked(object);
}

void ResetAndAwakeObject(Object& object)
{
    object.Reset();
    object.CallScriptReset();
    object.AwakeAfterLoad(kDefaultAwakeFromLoad);
}

void SetImmediateDestroyForbidden(bool forbidden)
{
    gImmediateDestroyForbidden = forbidden;
}

bool IsImmediateDestroyForbidden()
{
    return gImmediateDestroyForbidden;
}
