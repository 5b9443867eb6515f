#include "Tests/Runtime/BaseClasses/ObjectModelTestFixtures.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/PPtr.h"

using namespace ObjectModelTest;

namespace
{
    class BaseObjectTest : public ObjectModelFixture {};

    struct EventRecord
    {
        std::vector<std::string> calls;
        bool foundDuringCallback = true;
    };

    void RecordA(void* userData, Object* sender, int code)
    {
        EventRecord* record = static_cast<EventRecord*>(userData);
        record->calls.push_back("A" + std::to_string(code));
        record->foundDuringCallback = record->foundDuringCallback &&
            Object::IDToPointer(sender->GetInstanceID()) == sender;
    }

    void RecordB(void* userData, Object* sender, int code)
    {
        EventRecord* record = static_cast<EventRecord*>(userData);
        record->calls.push_back("B" + std::to_string(code));
        record->foundDuringCallback = record->foundDuringCallback &&
            Object::IDToPointer(sender->GetInstanceID()) == sender;
    }

    // Removes itself and the other callback, and adds a new one, while the object dies.
    void RemoveEverything(void* userData, Object* sender, int code)
    {
        EventRecord* record = static_cast<EventRecord*>(userData);
        record->calls.push_back("R" + std::to_string(code));
        sender->RemoveEvent(&RemoveEverything, userData);
        sender->RemoveEvent(&RecordA, userData);
        sender->AddEvent(&RecordB, userData);
    }

    void RemoveSelf(void* userData, Object* sender, int code)
    {
        static_cast<EventRecord*>(userData)->calls.push_back("S" + std::to_string(code));
        sender->RemoveEvent(&RemoveSelf, userData);
    }
}

namespace
{
    // Exits with 0 when the first run-time IDs of a fresh process are the engine's.
    void CheckRunTimeIDSequenceAndExit()
    {
        EnsureObjectModel();
        const SInt32 expected[] = { -12, -14, -16 };
        bool ok = true;
        for (SInt32 id : expected)
            ok = ok && ProduceObject<GameObject>()->GetInstanceID() == id;
        ReserveLowInstanceIDs();
        ok = ok && ProduceObject<GameObject>()->GetInstanceID() == -10002;
        ReserveLowInstanceIDs();    // already below -9999: no change
        ok = ok && ProduceObject<GameObject>()->GetInstanceID() == -10004;
        std::exit(ok ? 0 : 1);
    }
}

// In a fresh process, so the run-time ID counter starts where the engine starts it.
TEST(BaseObjectIDs, RunTimeIDsCountDownFromMinusTenAndJumpAfterReservingLowIDs)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckRunTimeIDSequenceAndExit(), ::testing::ExitedWithCode(0), "");
}

TEST_F(BaseObjectTest, MapHasTheEngineKeysBucketsAndHash)
{
    InstanceIDMap* map = Object::GetInstanceIDMap();
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(-1, map->empty_key());
    EXPECT_EQ(-2, map->deleted_key());
    EXPECT_EQ(131072u, map->bucket_count()) << "the live map never shrinks below its initial buckets";
    // Jenkins' 32-bit mix of a few keys (the hash the map is built with).
    InstanceIDHash hash;
    EXPECT_EQ(0x6b4ed927u, (UInt32)hash(0));
    EXPECT_EQ(0xb48681b6u, (UInt32)hash(1));
    EXPECT_EQ(0x8a5e3b9bu, (UInt32)hash(-12));
}

// A map as start-up builds it: 131072 buckets, which hold 65536 objects; the 65537th grows it.
TEST(InstanceIDMap, StartsWith131072BucketsAndGrowsAfterThe65536thObject)
{
    InstanceIDMap* map = Object::NewInstanceIDMap();
    EXPECT_EQ(131072u, map->bucket_count());
    EXPECT_EQ(kInstanceIDMapEmptyKey, map->empty_key());
    EXPECT_EQ(kInstanceIDMapDeletedKey, map->deleted_key());
    for (SInt32 i = 1; i <= 65536; ++i)
        (*map)[-2 * i - 10] = nullptr;
    EXPECT_EQ(65536u, map->size());
    EXPECT_EQ(131072u, map->bucket_count()) << "grew before it held more than 65536 objects";
    (*map)[-2 * 65537 - 10] = nullptr;
    EXPECT_EQ(262144u, map->bucket_count());
    ORVEL_DELETE(map, kMemSTL);
}

// Every lookup reads the map's table at a random place: the engine's table (131072 buckets, 2 MB)
// and any larger one it grows into lie on whole large pages, a small one comes from the label's
// allocator.
TEST(InstanceIDMap, TablesOfALargePageOrMoreLieOnLargePages)
{
    InstanceIDTableAllocator<std::pair<const SInt32, Object*> > allocator;
    for (size_t buckets : { size_t(131072), size_t(262144) })
    {
        std::pair<const SInt32, Object*>* table = allocator.allocate(buckets);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(table) % LowLevelAllocator::kLargePageSize) << buckets;
        EXPECT_FALSE(GetMemoryManager().GetAllocator(kMemSTL)->Contains(table)) << buckets;
        std::memset(static_cast<void*>(table), 0xff, buckets * sizeof(*table));
        allocator.deallocate(table, buckets);
    }
    std::pair<const SInt32, Object*>* small = allocator.allocate(32);
    EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemSTL)->Contains(small));
    allocator.deallocate(small, 32);
    // A count whose bytes do not fit in a size is refused, not wrapped into a small block.
    EXPECT_THROW(allocator.allocate(size_t(-1) / sizeof(std::pair<const SInt32, Object*>) + 1), std::bad_alloc);
}

// Objects come and go all the time: the map keeps its buckets instead of shrinking to a few
// dozen after the first destruction and growing again through every power of two, and churn of
// new IDs (they are never reused) does not make it grow either.
TEST(InstanceIDMap, ErasingNeverShrinksTheMapNorDoesChurnGrowIt)
{
    InstanceIDMap* map = Object::NewInstanceIDMap();
    SInt32 next = -12;
    for (int round = 0; round < 300000; ++round)
    {
        (*map)[next] = nullptr;
        Object::EraseFromInstanceIDMap(*map, next);
        next -= 2;
        ASSERT_EQ(131072u, map->bucket_count()) << "after " << round + 1 << " objects came and went";
    }
    EXPECT_EQ(0u, map->size());
    Object::EraseFromInstanceIDMap(*map, 4);   // not in the map: nothing happens
    EXPECT_EQ(131072u, map->bucket_count());
    ORVEL_DELETE(map, kMemSTL);
}

TEST_F(BaseObjectTest, RegisteredObjectsAreFoundUntilDestroyed)
{
    GameObject* gameObject = MakeGameObject("Found");
    const SInt32 id = gameObject->GetInstanceID();
    EXPECT_LT(id, 0);
    EXPECT_EQ(0, id & 1);
    EXPECT_EQ(gameObject, Object::IDToPointer(id));
    EXPECT_EQ(gameObject, Object::IDToPointerNoLock(id));
    EXPECT_EQ(gameObject, PPtrDereference(id));
    EXPECT_TRUE(IsObjectLoadedOrLoadable(id));
    Object* fromOtherThread = nullptr;
    std::thread([&] { fromOtherThread = InstanceIDToObjectThreadSafe(id); }).join();
    EXPECT_EQ(gameObject, fromOtherThread);

    DestroySingleObject(gameObject);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(nullptr, PPtrDereference(id));
    EXPECT_FALSE(IsObjectLoadedOrLoadable(id));

    EXPECT_EQ(nullptr, PPtrDereference(0));
    EXPECT_EQ(nullptr, LoadPersistentObject(-4));
    EXPECT_EQ(nullptr, LoadPersistentObject(0));
    DestroySingleObject(nullptr);
    DestroyObjectLocked(nullptr);
    DestroyObjectByInstanceID(0);
}

TEST_F(BaseObjectTest, ProduceWithAGivenIDRegistersAsTheModeSays)
{
    const SInt32 ids[] = { 2000000, 2000002, 2000004 };
    const ObjectCreationMode modes[] = { kCreateObjectDefault, kCreateObjectFromNonMainThread, kCreateObjectDefaultNoLock };
    for (int i = 0; i < 3; ++i)
    {
        if (modes[i] == kCreateObjectDefaultNoLock)
            LockObjectRegistry();
        Object* object = Object::Produce(ClassID(GameObject), ids[i], kMemBaseObject, modes[i]);
        if (modes[i] == kCreateObjectDefaultNoLock)
            UnlockObjectRegistry();
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(ids[i], object->GetInstanceID());
        EXPECT_EQ(ClassID(GameObject), object->GetCachedClassID());
        const bool registered = modes[i] != kCreateObjectFromNonMainThread;
        EXPECT_EQ(registered ? object : nullptr, Object::IDToPointer(ids[i])) << i;
        if (registered)
        {
            DestroySingleObject(object);
        }
        else
        {
            Object::RegisterInstanceIDLocked(object);   // what integration on the main thread does
            EXPECT_EQ(object, Object::IDToPointer(ids[i]));
            DestroySingleObject(object);
        }
    }
}

TEST_F(BaseObjectTest, FlagWordKeepsLabelHideFlagsPersistentBitAndClassID)
{
    GameObject* gameObject = NewObjectWithLabel<GameObject>(kMemTransform);
    EXPECT_EQ(kMemTransform, gameObject->GetMemoryLabel());
    EXPECT_EQ(0, gameObject->GetCachedClassID());
    AllocateAndRegisterInstanceID(gameObject);
    EXPECT_EQ((UInt32)kMemTransform | (1u << 20), gameObject->GetFlagWord());
    gameObject->SetHideFlags(0x1D);     // only the low four bits are kept
    EXPECT_EQ(0xD, gameObject->GetHideFlags());
    gameObject->SetIsPersistent(true);
    EXPECT_TRUE(gameObject->IsPersistent());
    EXPECT_EQ((UInt32)kMemTransform | (0xDu << 15) | (1u << 19) | (1u << 20), gameObject->GetFlagWord());
    // A persistent object loses its file identity when destroyed.
    DestroySingleObject(gameObject);
}

TEST_F(BaseObjectTest, DestroyRaisesEventsNewestFirstWhileTheObjectIsStillRegistered)
{
    GameObject* gameObject = MakeGameObject("Events");
    const SInt32 id = gameObject->GetInstanceID();
    EventRecord record;
    gameObject->AddEvent(&RecordA, &record);
    gameObject->AddEvent(&RecordB, &record);
    gameObject->AddEvent(&RecordA, &record);
    gameObject->RemoveEvent(&RecordA, &record);     // removes one of the two A nodes
    gameObject->RemoveEvent(&RecordB, nullptr);     // no such pair: nothing
    EXPECT_TRUE(gameObject->HasEvent(&RecordA, &record));

    gameObject->InvokeEvent(kBecameVisibleEvent);
    EXPECT_EQ((std::vector<std::string>{ "B0", "A0" }), record.calls);

    record.calls.clear();
    LockObjectRegistry();
    DestroyObjectUnlocked(gameObject);
    UnlockObjectRegistry();
    EXPECT_EQ((std::vector<std::string>{ "B2", "A2" }), record.calls);
    EXPECT_TRUE(record.foundDuringCallback);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
}

TEST_F(BaseObjectTest, DestroyCallbacksMayRemoveAndAddEventsOfTheDyingObject)
{
    GameObject* gameObject = MakeGameObject("SelfRemoving");
    EventRecord record;
    gameObject->AddEvent(&RecordA, &record);
    gameObject->AddEvent(&RemoveEverything, &record);
    gameObject->AddEvent(&RemoveSelf, &record);
    DestroySingleObject(gameObject);
    // Every node of the list as it was when destruction began is called once.
    EXPECT_EQ((std::vector<std::string>{ "S2", "R2", "A2" }), record.calls);

    // The pool is intact: new nodes come and go normally.
    GameObject* other = MakeGameObject("After");
    EventRecord second;
    other->AddEvent(&RecordB, &second);
    other->AddEvent(&RemoveSelf, &second);
    other->InvokeEvent(kBecameInvisibleEvent);
    EXPECT_FALSE(other->HasEvent(&RemoveSelf, &second));
    DestroySingleObject(other);
    EXPECT_EQ((std::vector<std::string>{ "S1", "B1", "B2" }), second.calls);
}

TEST_F(BaseObjectTest, LazyReferenceToADestroyedObjectResolvesToNullAndStaysNull)
{
    GameObject* gameObject = MakeGameObject("Lazy");
    const SInt32 id = gameObject->GetInstanceID();
    LazyObjectRef live;
    live.SetInstanceID(id);
    EXPECT_TRUE(live.HoldsInstanceID());
    EXPECT_EQ(id, live.GetInstanceID());
    EXPECT_EQ(gameObject, live.Resolve());
    EXPECT_FALSE(live.HoldsInstanceID());

    LazyObjectRef dead;
    dead.SetInstanceID(id);
    DestroySingleObject(gameObject);
    EXPECT_EQ(nullptr, dead.Resolve());
    EXPECT_TRUE(dead.IsNull());
    EXPECT_EQ(nullptr, dead.Resolve());

    PPtr<GameObject> reference(id, 0);
    EXPECT_EQ(nullptr, reference.GetObject());
    EXPECT_STREQ("PPtr<GameObject>", PPtr<GameObject>::GetTypeString());
}

TEST_F(BaseObjectTest, FindAllDerivedObjectsCountsAndSortsByInstanceID)
{
    GameObject* a = MakeGameObject("A");
    GameObject* b = MakeGameObject("B");
    RecordingComponent* component = MakeRecordingComponent("C");

    EXPECT_EQ((int)Object::GetInstanceIDMap()->size(), Object::FindAllDerivedObjects(0, nullptr, false));
    std::vector<SInt32> gameObjects;
    const int count = Object::FindAllDerivedObjects(ClassID(GameObject), &gameObjects, true);
    EXPECT_EQ(count, (int)gameObjects.size());
    EXPECT_TRUE(std::is_sorted(gameObjects.begin(), gameObjects.end()));
    EXPECT_NE(gameObjects.end(), std::find(gameObjects.begin(), gameObjects.end(), a->GetInstanceID()));
    EXPECT_NE(gameObjects.end(), std::find(gameObjects.begin(), gameObjects.end(), b->GetInstanceID()));
    EXPECT_EQ(gameObjects.end(), std::find(gameObjects.begin(), gameObjects.end(), component->GetInstanceID()));

    std::vector<Object*> components;
    Object::FindAllDerivedObjectPointers(ClassID(Component), &components, true);
    EXPECT_NE(components.end(), std::find(components.begin(), components.end(), component));

    SInt32 ids[] = { a->GetInstanceID(), 123456, b->GetInstanceID() };
    LockObjectRegistry();
    ZeroLoadedInstanceIDs(ids, 3);
    UnlockObjectRegistry();
    EXPECT_EQ(0, ids[0]);
    EXPECT_EQ(123456, ids[1]);
    EXPECT_EQ(0, ids[2]);

    DestroySingleObject(a);
    DestroySingleObject(b);
    DestroySingleObject(component);
}
