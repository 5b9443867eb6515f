#pragma once

// Object: the root of every engine object (game objects, components, assets, managers).
//
// Every live object has a process-wide instance ID and sits in the instance-ID map, so that
// references held in files, in scripts and in other objects are IDs that turn back into
// pointers. Run-time objects get negative even IDs (-12, -14, ... from a counter at -10), objects
// read from files positive even IDs from the persistent manager; 0 means "no object".
//
// Objects are made only through the class registry (Object::Produce, or a class's factory plus
// AllocateAndRegisterInstanceID) and destroyed only through the destroy functions below, which
// unregister the object, run its destructor and free it under the memory label it was
// allocated with.
//
// The instance-ID map and the ID counter are guarded by the object-registry lock, a recursive
// mutex. Every change to the map takes it, and only the main thread changes the map while other
// threads run (objects read on the loading thread are registered when the main thread integrates
// them). So the main thread's lookups (IDToPointerNoLock, PPtrDereference, LazyObjectRef) need no
// lock, while the same lookups on any other thread take it: an insert on the main thread may
// rehash the map and free the storage a reader on another thread is walking.

#include <cstdint>
#include <vector>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Threads/Thread.h"

typedef std::int8_t SInt8;
typedef std::uint8_t UInt8;
typedef std::int16_t SInt16;
typedef std::uint16_t UInt16;
typedef std::int32_t SInt32;
typedef std::uint32_t UInt32;

class Object;
class BinaryWriteTransfer;
class BinaryReadTransfer;
class PPtrRemapTransfer;
class TypeTreeTransfer;
struct EventNode;

// The managed twin of an object (a managed-runtime object pointer).
typedef void* ScriptingObjectPtr;

// AwakeAfterLoad modes, a bit set chosen by the callers.
enum AwakeFromLoadMode
{
    kDefaultAwakeFromLoad = 0,                      // plain Reset at creation
    kDidLoadFromDisk = 1 << 0,                      // just read from a serialized file
    kDidLoadThreaded = 1 << 1,                      // that read ran on the loading thread
    kInstantiateOrCreateFromCodeAwakeFromLoad = 1 << 2, // created or copied by code
    kActivateAwakeFromLoad = 1 << 3                 // woken by activation of its game object
};

// Codes of the per-object events.
enum ObjectEventCode
{
    kBecameVisibleEvent = 0,
    kBecameInvisibleEvent = 1,
    kWillDestroyEvent = 2
};

typedef void ObjectEventCallback(void* userData, Object* sender, int eventCode);

// Robert Jenkins' 32-bit integer mix, the hash of the instance-ID map.
struct InstanceIDHash
{
    std::size_t operator()(SInt32 key) const
    {
        UInt32 a = (UInt32)key;
        a = (a + 0x7ed55d16) + (a << 12);
        a = (a ^ 0xc761c23c) ^ (a >> 19);
        a = (a + 0x165667b1) + (a << 5);
        a = (a + 0xd3a2646c) ^ (a << 9);
        a = (a + 0xfd7046c5) + (a << 3);
        a = (a ^ 0xb55a4f09) ^ (a >> 16);
        return a;
    }
};

// The instance-ID map's table is megabytes that every lookup reads at a random place: a table of
// whole large pages or more lies on large pages (LowLevelAllocator::AllocateLargePages), so that
// the lookups of a load or a frame do not each walk the page tables; smaller ones come from the
// label's allocator.
struct InstanceIDTableMemory
{
    static void* Allocate(size_t bytes);
    static void Free(void* table, size_t bytes);
};

template<class T>
class InstanceIDTableAllocator : public stl_allocator<T, kMemSTL>
{
public:
    template<class U>
    struct rebind { typedef InstanceIDTableAllocator<U> other; };

    InstanceIDTableAllocator() noexcept {}
    template<class U>
    InstanceIDTableAllocator(const InstanceIDTableAllocator<U>&) noexcept {}

    T* allocate(size_t count)
    {
        if (count > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        void* p = InstanceIDTableMemory::Allocate(count * sizeof(T));
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t count) noexcept { InstanceIDTableMemory::Free(p, count * sizeof(T)); }

    template<class U>
    bool operator==(const InstanceIDTableAllocator<U>&) const noexcept { return true; }
    template<class U>
    bool operator!=(const InstanceIDTableAllocator<U>&) const noexcept { return false; }
};

typedef google::dense_hash_map<SInt32, Object*, InstanceIDHash, std::equal_to<SInt32>,
    InstanceIDTableAllocator<std::pair<const SInt32, Object*> > > InstanceIDMap;

enum
{
    kInstanceIDMapEmptyKey = -1,
    kInstanceIDMapDeletedKey = -2,
    kInstanceIDMapInitialBuckets = 131072,
    // The map holds this many objects before it first grows (half of its buckets are in use).
    kInstanceIDMapObjectsBeforeGrowth = kInstanceIDMapInitialBuckets / 2,
    // What to ask the map's constructor for: sparsehash sizes a new table so that the expected
    // count stays strictly below half of its buckets, while an insert grows it only once more
    // than half would be in use. Asking for kInstanceIDMapObjectsBeforeGrowth would give twice
    // the buckets; one object fewer gives exactly kInstanceIDMapInitialBuckets.
    kInstanceIDMapSizingHint = kInstanceIDMapObjectsBeforeGrowth - 1,
    kFirstRunTimeInstanceIDCounter = -10,
    kReservedLowInstanceIDCounter = -10000
};

// Class declaration helpers. Every engine class states its class ID, name and base:
//   class GameObject : public EditorExtension { DECLARE_OBJECT_CLASS(GameObject, EditorExtension) ... };
#define DECLARE_OBJECT_CLASS(Name, Parent)                                         \
public:                                                                            \
    typedef Parent Super;                                                          \
    static int GetClassIDStatic() { return ClassID(Name); }                        \
    static const char* GetClassStringStatic() { return #Name; }                    \
    static const char* GetTypeString() { return #Name; }                           \
    int GetClassID() const override { return ClassID(Name); }

// The four transfer operations of a class, each running the class's one templated body.
// IMPLEMENT_OBJECT_SERIALIZE (ObjectSerialize.h) defines them in the class's source file.
#define DECLARE_OBJECT_SERIALIZE()                                                 \
public:                                                                            \
    void TransferWrite(BinaryWriteTransfer& transfer) override;                    \
    void TransferRead(BinaryReadTransfer& transfer) override;                      \
    void TransferRemap(PPtrRemapTransfer& transfer) override;                      \
    void TransferTypeTree(TypeTreeTransfer& transfer) override;                    \
    template<class TransferFunction>                                               \
    void Transfer(TransferFunction& transfer);

class Object
{
public:
    // Flag-word layout.
    enum
    {
        kMemLabelBits = 14,
        kMemLabelMask = (1 << kMemLabelBits) - 1,       // bits 0-13
        kHideFlagsShift = 15,
        kHideFlagsMask = 0xF << kHideFlagsShift,       // bits 15-18
        kPersistentBit = 1 << 19,
        kClassIDShift = 20,                            // bits 20-31
        kClassIDMask = 0xFFFu << kClassIDShift
    };
    // Hide flag of value 4 (flag-word bit 17): the object survives level changes and the
    // unloading of unused assets.
    enum
    {
        kHideFlagDontUnload = 4,
        kDontUnloadBit = kHideFlagDontUnload << kHideFlagsShift
    };

    explicit Object(MemLabelId label);

    // Slot order of the virtual operations is part of the engine's design; keep it.
    virtual ~Object();
    virtual bool ReleaseMainThreadResources() { return false; }
    virtual void AwakeAfterLoad(AwakeFromLoadMode mode) { (void)mode; }
    virtual void ThreadAwake() {}
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual void CallScriptReset() {}
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* name) { (void)name; }
    virtual bool HasNoObjectReferences() const { return false; }
    virtual void SetHideFlags(int flags);
    virtual int GetMemoryUsage() const { return 0; }
    virtual int GetClassID() const { return ClassID(Object); }
    virtual bool HasPerInstanceTypeTree() const { return false; }
    virtual void TransferWrite(BinaryWriteTransfer& transfer) { (void)transfer; }
    virtual void TransferRead(BinaryReadTransfer& transfer) { (void)transfer; }
    virtual void TransferRemap(PPtrRemapTransfer& transfer) { (void)transfer; }
    virtual void TransferTypeTree(TypeTreeTransfer& transfer) { (void)transfer; }

    static int GetClassIDStatic() { return ClassID(Object); }
    static const char* GetClassStringStatic() { return "Object"; }
    // Object stores no fields; derived bodies call Super::Transfer first all the same.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { (void)transfer; }
    static const char* GetTypeString() { return "Object"; }

    SInt32 GetInstanceID() const { return m_InstanceID; }
    MemLabelId GetMemoryLabel() const { return (MemLabelId)(m_Flags & kMemLabelMask); }
    int GetHideFlags() const { return (int)((m_Flags & kHideFlagsMask) >> kHideFlagsShift); }
    bool IsPersistent() const { return (m_Flags & kPersistentBit) != 0; }
    void SetIsPersistent(bool persistent)
    {
        m_Flags = persistent ? (m_Flags | kPersistentBit) : (m_Flags & ~(UInt32)kPersistentBit);
    }
    int GetCachedClassID() const { return (int)(m_Flags >> kClassIDShift); }
    // The registered name of the cached class ID.
    const char* GetClassName() const;
    UInt32 GetFlagWord() const { return m_Flags; }

    // True when the object's class is classID or derives from it (cached class ID, matrix bit).
    bool IsDerivedFrom(int classID) const { return ::IsDerivedFrom(GetCachedClassID(), classID); }

    // --- Registration (the caller holds the registry lock unless the name says Locked) ---
    static void RegisterInstanceID(Object* object);
    static void RegisterInstanceIDLocked(Object* object);
    // Caches the class ID and inserts under the ID the object already has.
    static void RegisterExistingInstanceID(Object* object);
    // Raises event 2, empties the event list, erases the ID from the map, sets the ID to 0.
    static void UnregisterInstanceID(Object* object);

    // --- Lookup ---
    // Map lookup under the registry lock; never loads.
    static Object* IDToPointer(SInt32 instanceID);
    // Map lookup without the lock on the main thread, under it on any other thread; never loads.
    static Object* IDToPointerNoLock(SInt32 instanceID)
    {
        if (__builtin_expect(ReadsMapUnderLock(), 0))
            return IDToPointer(instanceID);
        return FindInMap(instanceID);
    }
    // The bare map lookup: for the main thread, or a caller that holds the registry lock.
    static Object* FindInMap(SInt32 instanceID)
    {
        InstanceIDMap* map = ms_IDToPointer;
        if (__builtin_expect(map == nullptr, 0))
            return nullptr;
        InstanceIDMap::const_iterator it = map->find(instanceID);
        return it == map->end() ? nullptr : it->second;
    }
    // True on a thread other than the main thread, once start-up has named the main thread:
    // there a lookup must take the registry lock. Before the main thread is named (programs
    // that never start the engine's threads) every thread reads as the main thread does.
    static bool ReadsMapUnderLock() { return Thread::CurrentThreadIsOtherThanMainThread(); }

    // Every live object whose cached class ID derives from classID; with out null only counts.
    // Main thread; walks the map without the lock.
    static int FindAllDerivedObjects(int classID, std::vector<SInt32>* out, bool sorted);
    static int FindAllDerivedObjectPointers(int classID, std::vector<Object*>* out, bool sorted);

    // Creates an object of classID through its factory (null for an unknown class, a class
    // without a factory and abstract classes). instanceID 0 gives a new run-time ID.
    static Object* Produce(int classID, SInt32 instanceID, MemLabelId label, ObjectCreationMode mode);

    // --- Events (main thread only) ---
    // The new node becomes the head: events are raised newest first.
    void AddEvent(ObjectEventCallback* callback, void* userData);
    // Unlinks the first node matching both; nothing when none does.
    void RemoveEvent(ObjectEventCallback* callback, void* userData);
    bool HasEvent(ObjectEventCallback* callback, const void* userData) const;
    // Calls every node's callback (user data, this, code), newest first.
    void InvokeEvent(int eventCode);

    // --- Managed wrapper ---
    // With a wrapper: binds it together with the pinned handle the scripting host took for it;
    // the object owns the handle from here on (a wrapper already bound is unbound first). With
    // null: when a wrapper is bound, the host clears the wrapper's native pointer and frees the
    // handle, and both fields are cleared. The destructor unbinds.
    void SetCachedScriptingObject(ScriptingObjectPtr wrapper, UInt32 pinnedHandle = 0);
    ScriptingObjectPtr GetCachedScriptingObject() const { return m_CachedScriptingObject; }
    UInt32 GetScriptingObjectHandle() const { return m_WrapperHandle; }

    // The instance-ID map (tests and benchmarks read it directly).
    static InstanceIDMap* GetInstanceIDMap() { return ms_IDToPointer; }
    // Creates the map (131072 buckets) when it does not exist yet. Registration creates it on
    // first use as well, so start-up may call it or not.
    static void InitializeInstanceIDMap();
    // A new, empty map as start-up makes it (buckets, keys), under kMemSTL; the caller frees it
    // with ORVEL_DELETE(map, kMemSTL).
    static InstanceIDMap* NewInstanceIDMap();
    // Erases instanceID from map without letting the map shrink: its buckets follow the peak
    // number of objects and never fall below the initial 131072.
    static void EraseFromInstanceIDMap(InstanceIDMap& map, SInt32 instanceID);
    // Frees the map at process exit; no object may be registered any more.
    static void CleanupInstanceIDMap();

protected:
    // Give the object an ID without registering it (creation on the loading thread).
    void SetInstanceIDUnregistered(SInt32 instanceID) { m_InstanceID = instanceID; }
    void CacheClassID() { SetCachedClassID(GetClassID()); }

private:
    friend Object* AllocateAndRegisterInstanceIDNoLock(Object* object);

    void SetCachedClassID(int classID)
    {
        m_Flags = (m_Flags & ~(UInt32)kClassIDMask) | ((UInt32)classID << kClassIDShift);
    }

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    SInt32 m_InstanceID;
    UInt32 m_Flags;
    EventNode* m_EventList;
    UInt32 m_WrapperHandle;
    ScriptingObjectPtr m_CachedScriptingObject;

    static InstanceIDMap* ms_IDToPointer;
};

// The scripting host's half of unbinding a wrapper: clear the wrapper's native pointer when it
// still names object, then free the pinned handle. The object model sits below the host and
// cannot call it, so the host installs this before it binds its first wrapper; no handle can
// exist before that.
typedef void ScriptingWrapperUnbind(ScriptingObjectPtr wrapper, Object* object, UInt32 pinnedHandle);
void SetScriptingWrapperUnbind(ScriptingWrapperUnbind* unbind);

// Process start-up initializer of the object registry: the instance-ID map (131072 buckets)
// and the event-node pool, in that order. Cleanup frees them after the last object is gone.
void InitializeObjectRegistry();
void CleanupObjectRegistry();

// --- The object-registry lock ---
void LockObjectRegistry();
void UnlockObjectRegistry();

class ObjectRegistryAutoLock
{
public:
    ObjectRegistryAutoLock() { LockObjectRegistry(); }
    ~ObjectRegistryAutoLock() { UnlockObjectRegistry(); }
    ObjectRegistryAutoLock(const ObjectRegistryAutoLock&) = delete;
    ObjectRegistryAutoLock& operator=(const ObjectRegistryAutoLock&) = delete;
};

// Gives the object the next run-time ID (counter decremented by 2 first), caches its class ID
// and enters it into the map; under the lock, or with the lock already held by the caller.
Object* AllocateAndRegisterInstanceID(Object* object);
Object* AllocateAndRegisterInstanceIDNoLock(Object* object);
// Moves the counter to -10000 unless it is already below -9999.
void ReserveLowInstanceIDs();
// The counter's current value (the last ID handed out, or -10 before the first).
SInt32 GetRunTimeInstanceIDCounter();
// Sets to 0 every ID of the array that is present in the map; the caller holds the lock.
void ZeroLoadedInstanceIDs(SInt32* instanceIDs, int count);

// --- Lookup with loading ---
// 0 gives null; a map hit the object; otherwise LoadPersistentObject. On a thread other than the
// main thread exactly InstanceIDToObjectThreadSafe: the lookup takes the lock and a miss is read
// as the loading thread reads, left for the main thread to register.
Object* PPtrDereference(SInt32 instanceID);
// Null for IDs <= 0; otherwise what the persistent manager reads for the ID.
Object* LoadPersistentObject(SInt32 instanceID);
// Main thread: PPtrDereference. Other threads: locked lookup, then the loading-thread read.
Object* InstanceIDToObjectThreadSafe(SInt32 instanceID);
// In the map with a non-null object, or loadable by the persistent manager.
bool IsObjectLoadedOrLoadable(SInt32 instanceID);

// --- Destruction ---
// Null does nothing. A persistent object first loses its file identity.
void DestroySingleObject(Object* object);
void DestroyObjectByInstanceID(SInt32 instanceID);
void DestroyObjectLocked(Object* object);
// Unregister, destruct and free under the object's label; the caller holds the lock.
void DestroyObjectUnlocked(Object* object);
// Destructor and free without touching the map (never registered or already unregistered).
void DeleteObjectMemory(Object* object);
// Unloads an object from memory under the lock; its file identity stays.
void UnloadObjectLocked(Object* object);

void SetImmediateDestroyForbidden(bool forbidden);
bool IsImmediateDestroyForbidden();

// Reset, CallScriptReset, then AwakeAfterLoad with mode 0.
void ResetAndAwakeObject(Object& object);

// Allocates an instance of T under label and constructs it with (label, args...): the body of
// every class factory.
template<class T, class... Args>
inline T* NewObjectWithLabel(MemLabelId label, Args&&... args)
{
    void* memory = NewWithLabel(sizeof(T), label, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    return new (memory) T(label, static_cast<Args&&>(args)...);
}

// Class test by the derived-from matrix: the object when its class is T or derives from it.
template<class T>
inline T* DynamicCastByClassID(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(T::GetClassIDStatic()) ? static_cast<T*>(object) : nullptr;
}

template<class T>
inline const T* DynamicCastByClassID(const Object* object)
{
    return object != nullptr && object->IsDerivedFrom(T::GetClassIDStatic()) ? static_cast<const T*>(object) : nullptr;
}

// Produces an object of class T with a new run-time ID (registered under the lock).
template<class T>
inline T* ProduceObject(MemLabelId label = kMemBaseObject)
{
    return static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, label, kCreateObjectDefault));
}

// A one-word reference: null, an object pointer (low bit 0), or an instance ID with the low bit
// set, replaced by the pointer (null when the object is gone) the first time it is read.
class LazyObjectRef
{
public:
    LazyObjectRef() : m_Word(0) {}
    explicit LazyObjectRef(Object* object) : m_Word((uintptr_t)object) {}

    void SetObject(Object* object) { m_Word = (uintptr_t)object; }
    // Stores the ID tagged with the low bit (0 stores null).
    void SetInstanceID(SInt32 instanceID)
    {
        m_Word = instanceID == 0 ? 0 : (((uintptr_t)(UInt32)instanceID) | 1u);
    }
    bool IsNull() const { return m_Word == 0; }
    bool HoldsInstanceID() const { return (m_Word & 1u) != 0; }

    // The instance ID the reference names (resolving nothing).
    SInt32 GetInstanceID() const
    {
        if (m_Word & 1u)
            return (SInt32)(UInt32)(m_Word & ~(uintptr_t)1);
        return m_Word ? reinterpret_cast<Object*>(m_Word)->GetInstanceID() : 0;
    }

    Object* Resolve()
    {
        if (m_Word & 1u)
        {
            const SInt32 instanceID = (SInt32)(UInt32)(m_Word & ~(uintptr_t)1);
            m_Word = (uintptr_t)PPtrDereference(instanceID);
        }
        return reinterpret_cast<Object*>(m_Word);
    }

    // The pointer when already resolved, else null (no loading).
    Object* GetPointerIfResolved() const
    {
        return (m_Word & 1u) ? nullptr : reinterpret_cast<Object*>(m_Word);
    }

private:
    uintptr_t m_Word;
};
