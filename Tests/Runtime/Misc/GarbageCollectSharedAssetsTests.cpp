/*
 * Builds small object graphs, runs UnloadUnusedAssets on them and checks which instance IDs
 * survive, what the statistics hold and what is printed. The test classes expose their references
 * through TransferRemap, where the collector's walk picks them up. The fixture shields objects
 * that existed before the test, and its factories note the ID of what they create in m_Owned so
 * that TearDown can destroy the rest. IDs of objects expected to go are read before the
 * collection, because their pointers dangle afterwards while an ID can still be looked up.
 */
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapTransfer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestFixtures.h"
#include "Tests/Runtime/Utilities/ConsoleCapture.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

// The script component's disable messages, which this build does not contain: a double installed
// in the collection's table records which behaviour was asked and whether it was still registered.
namespace
{
    // Each entry pairs an instance ID with whether that ID still led to the same object during the
    // call. The list is global and grows with every recorded call, so a test that compares it has
    // to clear it first.
    std::vector<std::pair<SInt32, bool>> gDisableMessageCalls;

    bool RecordDisableMessages(Component& behaviour)
    {
        const SInt32 id = behaviour.GetInstanceID();
        gDisableMessageCalls.emplace_back(id, Object::IDToPointerNoLock(id) == &behaviour);
        return true;
    }

    // The bool exists only to make the assignment run during static initialisation, before a test
    // can start a collection.
    const bool gDisableMessagesInstalled = [] {
        GetGarbageCollectScriptServices().callDisableMessages = &RecordDisableMessages;
        return true;
    }();
}

namespace
{
    // Class IDs no engine class uses.
    const int kCollectorAssetClassID = 216;
    // A component class of the object-model test bring-up (derives from Component).
    const int kSceneComponentClassID = ObjectModelTest::kRecordingComponentClassID;

    // An asset holding references; it reports the class ID it is made with (a leaf class, an
    // asset bundle, or its own test class).
    class CollectorAsset : public Object
    {
    public:
        CollectorAsset(MemLabelId label, int reportedClassID) : Object(label), m_ClassID(reportedClassID) {}
        // The collector sees this ID and not the C++ type, so an asset made with
        // ClassID(Texture2D) is treated as a texture though it is still a CollectorAsset. Objects
        // from Create report kCollectorAssetClassID.
        int GetClassID() const override { return m_ClassID; }

        // Hands over the references first and then runs the hook, which lets a test act in the
        // middle of the marking phase. An empty hook is skipped.
        void TransferRemap(PPtrRemapTransfer& transfer) override
        {
            transfer.Transfer(references, "m_References");
            if (onRemap)
                onRemap();
        }

        static Object* Create(MemLabelId label, ObjectCreationMode)
        {
            return NewObjectWithLabel<CollectorAsset>(label, kCollectorAssetClassID);
        }

        std::vector<PPtr<Object>> references;
        std::function<void()> onRemap;

    private:
        int m_ClassID;
    };

    // A component with one reference, walked through its remap transfer.
    class CollectorComponent : public Component
    {
    public:
        CollectorComponent(MemLabelId label, int reportedClassID) : Component(label), m_ClassID(reportedClassID) {}
        int GetClassID() const override { return m_ClassID; }

        // Reports the owning game object as well as the reference, so the walk can also go from a
        // component up to its owner. The owner's ID is passed as a local copy, so a value written
        // back by the transfer would not reach the component.
        void TransferRemap(PPtrRemapTransfer& transfer) override
        {
            SInt32 gameObjectID = GetGameObjectInstanceID();
            transfer.TransferPPtr(gameObjectID);
            transfer.Transfer(reference, "m_Reference");
        }

        // Registers under a given ID (positive IDs stand for objects read from files).
        void RegisterUnder(SInt32 instanceID)
        {
            // The ID has to be set before registration, which enters the object under the ID it
            // already carries. The lock covers only the registry change and is released at the end
            // of the scope.
            SetInstanceIDUnregistered(instanceID);
            ObjectRegistryAutoLock lock;
            Object::RegisterExistingInstanceID(this);
        }

        PPtr<Object> reference;

    private:
        int m_ClassID;
    };

    // SetUp calls this before each test, while the class may be registered only once per process;
    // the static flag turns later calls into no-ops.
    void RegisterCollectorTestClasses()
    {
        static bool registered = false;
        if (registered)
            return;
        registered = true;
        RegisterClass(kCollectorAssetClassID, ClassID(Object), "CollectorAsset", (int)sizeof(CollectorAsset),
            &CollectorAsset::Create, false);
    }

    // userData must point to a std::vector<int> that lives as long as the event stays attached to
    // the object.
    void RecordDestroyEvent(void* userData, Object*, int eventCode)
    {
        static_cast<std::vector<int>*>(userData)->push_back(eventCode);
    }

    // Every object alive before a test is kept through hide-flag value 4 while the test runs, so
    // a collection only ever judges the test's own objects; the flags are restored afterwards.
    class UnloadUnusedAssetsTest : public ObjectModelTest::ObjectModelFixture
    {
    protected:
        void SetUp() override
        {
            ObjectModelFixture::SetUp();
            RegisterCollectorTestClasses();
            const ClassRecord* record = ClassIDToClassRecord(kCollectorAssetClassID);
            // Comparing the factory as well as the record catches an engine class that already
            // holds this ID. Otherwise Produce would build a foreign object, which MakeAsset would
            // then cast to CollectorAsset.
            ASSERT_TRUE(record != nullptr && record->factory == &CollectorAsset::Create)
                << "class " << kCollectorAssetClassID << " is taken";
            m_PreviousAccess = GetTransformHierarchyAccess();
            SetTransformHierarchyAccess(&Transform::GetHierarchyAccess());

            for (const auto& entry : *Object::GetInstanceIDMap())
            {
                // The old flags are saved before bit 4 is added. Flags of 1 are stored as 1 and
                // become 5 for the test, and TearDown writes the 1 back.
                m_Protected.emplace_back(entry.first, entry.second->GetHideFlags());
                entry.second->SetHideFlags(entry.second->GetHideFlags() | 4);
            }
        }

        void TearDown() override
        {
            // Runs backwards, so what was created last goes first: for a game object from
            // MakeGameObject that means component, transform, then the game object itself. IDs
            // that the collection already deleted look up to null.
            for (std::size_t i = m_Owned.size(); i-- > 0;)
                DestroySingleObject(Object::IDToPointerNoLock(m_Owned[i]));
            m_Owned.clear();
            // Game objects hand their flags to their components, so they go first.
            for (int pass = 0; pass < 2; ++pass)
                for (const auto& entry : m_Protected)
                    if (Object* object = Object::IDToPointerNoLock(entry.first))
                        if ((object->GetCachedClassID() == ClassID(GameObject)) == (pass == 0))
                            object->SetHideFlags(entry.second);
            SetTransformHierarchyAccess(m_PreviousAccess);
        }

        template<class T>
        T* Own(T* object)
        {
            m_Owned.push_back(object->GetInstanceID());
            return object;
        }

        // A run-time asset, or one registered under a positive ID as if read from a file.
        CollectorAsset* MakeAsset(int reportedClassID = kCollectorAssetClassID, SInt32 fileInstanceID = 0)
        {
            CollectorAsset* asset;
            // The file branch goes through the registered factory, so reportedClassID has no
            // effect there and the asset reports kCollectorAssetClassID.
            if (fileInstanceID != 0)
            {
                asset = static_cast<CollectorAsset*>(
                    Object::Produce(kCollectorAssetClassID, fileInstanceID, kMemBaseObject, kCreateObjectDefault));
                asset->SetIsPersistent(true);
            }
            else
            {
                asset = NewObjectWithLabel<CollectorAsset>(kMemBaseObject, reportedClassID);
                AllocateAndRegisterInstanceID(asset);
            }
            return Own(asset);
        }

        // A game object with a transform (and optionally a referencing component); persistent
        // ones stand for a prefab's objects.
        GameObject* MakeGameObject(bool persistent, Object* referenced = nullptr, int componentClassID = kSceneComponentClassID)
        {
            GameObject* gameObject = Own(ProduceObject<GameObject>());
            gameObject->Reset();
            Transform* transform = Own(ProduceObject<Transform>());
            transform->Reset();
            // The transform is added first and so sits at index 0, with the referencing component
            // at index 1. Tests rely on both positions.
            gameObject->AddComponentEntry(*transform);
            if (referenced != nullptr)
                gameObject->AddComponentEntry(*MakeComponent(referenced, componentClassID));
            // Persistence is set last, when the component list is complete, so that the loop
            // reaches the referencing component too.
            if (persistent)
            {
                gameObject->SetIsPersistent(true);
                transform->SetIsPersistent(true);
                for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                    gameObject->GetComponentPtrAtIndex(i)->SetIsPersistent(true);
            }
            return gameObject;
        }

        CollectorComponent* MakeComponent(Object* referenced, int classID = kSceneComponentClassID, SInt32 fileInstanceID = 0)
        {
            // The component belongs to no game object until the caller adds it to one. Tests also
            // use it loose: with the scene component class it still acts as a root, with the
            // MonoBehaviour class it does not.
            CollectorComponent* component = NewObjectWithLabel<CollectorComponent>(kMemBaseObject, classID);
            if (fileInstanceID != 0)
            {
                component->RegisterUnder(fileInstanceID);
                component->SetIsPersistent(true);
            }
            else
                AllocateAndRegisterInstanceID(component);
            component->reference = referenced;
            return Own(component);
        }

        static Transform* TransformOf(GameObject* gameObject)
        {
            return static_cast<Transform*>(gameObject->QueryComponentExactClassID(ClassID(Transform)));
        }

        // Parent and child hold each other as unresolved instance IDs, as after loading.
        static void LinkLoaded(GameObject* parent, GameObject* child)
        {
            Transform* parentTransform = TransformOf(parent);
            Transform* childTransform = TransformOf(child);
            // The new entry gets only an ID and no pointer, so the collector has to resolve the
            // link itself to get from parent to child.
            parentTransform->GetChildrenInternal().emplace_back();
            parentTransform->GetChildrenInternal().back().SetInstanceID(childTransform->GetInstanceID());
            childTransform->SetParentInternal(parentTransform);
        }

        static bool Alive(SInt32 instanceID) { return Object::IDToPointerNoLock(instanceID) != nullptr; }

        // IDs in creation order. Tests that obtain objects without the factories add their IDs by
        // hand.
        std::vector<SInt32> m_Owned;

    private:
        std::vector<std::pair<SInt32, int>> m_Protected;
        const TransformHierarchyAccess* m_PreviousAccess = nullptr;
    };
}

TEST_F(UnloadUnusedAssetsTest, UnreferencedRunTimeAssetIsDeletedUnlessItsHideFlagsKeepIt)
{
    struct Case { int hideFlags; bool survives; };
    // Bit 4 alone decides: 1 | 2 | 8 is 11, which lacks it, so the asset goes, while 4 | 1 is 5,
    // which has it, so the asset stays.
    const Case cases[] = { { 0, false }, { 4, true }, { 1 | 2 | 8, false }, { 4 | 1, true } };
    for (const Case& c : cases)
    {
        CollectorAsset* asset = MakeAsset();
        asset->SetHideFlags(c.hideFlags);
        std::vector<int> events;
        asset->AddEvent(&RecordDestroyEvent, &events);
        const SInt32 id = asset->GetInstanceID();

        UnloadUnusedAssets(true);

        EXPECT_EQ(c.survives, Alive(id)) << "hide flags " << c.hideFlags;
        EXPECT_EQ(c.survives ? std::vector<int>() : std::vector<int>{ kWillDestroyEvent }, events);
        // Survivors of earlier rounds are still loaded but keep their flag 4, so the count covers
        // this round's asset alone.
        EXPECT_EQ(c.survives ? 0 : 1, GetLastUnloadUnusedAssetsStatistics().deletedCount);
        // The events vector dies at the end of this round, while a surviving asset is destroyed
        // only in TearDown. Left attached, the callback would then write into a dead vector.
        if (c.survives)
            asset->RemoveEvent(&RecordDestroyEvent, &events);
    }
}

TEST_F(UnloadUnusedAssetsTest, SceneReferencesKeepAssetsAndWhatTheyReferenceButLeavesStopTheWalk)
{
    // scene component -> material -> {texture (leaf) -> behind texture, shader -> shader include}
    CollectorAsset* behindLeaf = MakeAsset();
    // The texture class ID makes this a leaf: it is kept itself, but its references are not
    // followed. behindLeaf has no other referrer and therefore goes.
    CollectorAsset* leaf = MakeAsset(ClassID(Texture2D));
    leaf->references.push_back(behindLeaf);
    CollectorAsset* include = MakeAsset();
    CollectorAsset* shader = MakeAsset();
    shader->references.push_back(include);
    CollectorAsset* material = MakeAsset();
    material->references = { leaf, shader };
    // A reference cycle among unused assets goes as a whole.
    CollectorAsset* cycleA = MakeAsset();
    CollectorAsset* cycleB = MakeAsset();
    cycleA->references.push_back(cycleB);
    cycleB->references.push_back(cycleA);

    GameObject* scene = MakeGameObject(false, material);
    const std::vector<SInt32> unusedIDs = { behindLeaf->GetInstanceID(), cycleA->GetInstanceID(), cycleB->GetInstanceID() };
    // Taken after the whole graph is built, so it must equal the collector's own count at the
    // start. The three that go are behindLeaf and the two members of the cycle.
    const int loadedBefore = (int)Object::GetInstanceIDMap()->size();

    UnloadUnusedAssets(true);

    for (Object* kept : std::vector<Object*>{ material, leaf, shader, include, scene })
        EXPECT_TRUE(Alive(kept->GetInstanceID())) << kept->GetInstanceID();
    EXPECT_TRUE(Alive(TransformOf(scene)->GetInstanceID()));
    for (SInt32 id : unusedIDs)
        EXPECT_FALSE(Alive(id)) << id;
    const UnloadUnusedAssetsStatistics& statistics = GetLastUnloadUnusedAssetsStatistics();
    EXPECT_EQ(3, statistics.deletedCount);
    EXPECT_EQ(loadedBefore, statistics.loadedBefore);
    EXPECT_EQ(loadedBefore - 3, statistics.loadedAfter);
}

TEST_F(UnloadUnusedAssetsTest, PrefabReachedFromTheSceneKeepsItsWholeHierarchyThroughUnresolvedLinks)
{
    CollectorAsset* childAsset = MakeAsset();
    GameObject* prefab = MakeGameObject(true);
    GameObject* child = MakeGameObject(true, childAsset);
    LinkLoaded(prefab, child);
    // The prefab's component list names its transform by ID, as a freshly read file does.
    prefab->GetComponentContainerInternal()[0].second.SetInstanceID(TransformOf(prefab)->GetInstanceID());
    // This loose component is the only link from the scene to the prefab. The walk has to get from
    // the prefab to its transform, on to the child's transform, and from there to the child's
    // component and asset.
    CollectorComponent* sceneComponent = MakeComponent(prefab);
    const std::vector<SInt32> prefabIDs = { prefab->GetInstanceID(), TransformOf(prefab)->GetInstanceID(),
        child->GetInstanceID(), TransformOf(child)->GetInstanceID(),
        child->GetComponentPtrAtIndex(1)->GetInstanceID(), childAsset->GetInstanceID() };

    UnloadUnusedAssets(true);

    for (SInt32 id : prefabIDs)
        EXPECT_TRUE(Alive(id)) << id;
    EXPECT_EQ(0, GetLastUnloadUnusedAssetsStatistics().deletedCount);
    // Resolved links were stored back.
    EXPECT_NE(nullptr, prefab->GetComponentContainer()[0].second.GetPointerIfResolved());
    // A pointer here shows that the collector wrote the resolved link back into the object and did
    // not merely look the ID up for itself.
    EXPECT_NE(nullptr, TransformOf(prefab)->GetChildrenInternal()[0].GetPointerIfResolved());

    // Without the scene's reference the prefab goes with every component and its asset.
    sceneComponent->reference = nullptr;
    // The scene component survived the first run, so clearing its reference is enough to free the
    // prefab. Six objects go: two game objects, two transforms, the child's component and its
    // asset.
    UnloadUnusedAssets(true);
    for (SInt32 id : prefabIDs)
        EXPECT_FALSE(Alive(id)) << id;
    EXPECT_EQ((int)prefabIDs.size(), GetLastUnloadUnusedAssetsStatistics().deletedCount);
}

TEST_F(UnloadUnusedAssetsTest, ScriptInstancesAreRootsOnlyOnAGameObject)
{
    CollectorAsset* heldByAttached = MakeAsset();
    CollectorAsset* heldByLoose = MakeAsset();
    // The component reports the MonoBehaviour class ID, and being attached to a scene object is
    // what makes it a root. The loose one below has the same class but no game object, so it goes
    // together with the asset it holds.
    GameObject* scene = MakeGameObject(false, heldByAttached, ClassID(MonoBehaviour));
    const SInt32 looseID = MakeComponent(heldByLoose, ClassID(MonoBehaviour))->GetInstanceID();
    const SInt32 heldByLooseID = heldByLoose->GetInstanceID();
    gDisableMessageCalls.clear();

    UnloadUnusedAssets(true);

    EXPECT_TRUE(Alive(scene->GetComponentPtrAtIndex(1)->GetInstanceID()));
    EXPECT_TRUE(Alive(heldByAttached->GetInstanceID()));
    EXPECT_FALSE(Alive(looseID));
    EXPECT_FALSE(Alive(heldByLooseID));
    // Only the script instance that went was asked for its disable messages, while it was alive.
    EXPECT_EQ((std::vector<std::pair<SInt32, bool>>{ { looseID, true } }), gDisableMessageCalls);
}

TEST_F(UnloadUnusedAssetsTest, AssetBundlesAreRootsWhoseReferencesAreNotFollowed)
{
    // Both values are tried because persistence normally matters: a persistent prefab is kept only
    // while something reaches it, whereas a bundle stays either way.
    for (bool persistentBundle : { false, true })
    {
        CollectorAsset* asset = MakeAsset();
        CollectorAsset* bundle = MakeAsset(ClassID(AssetBundle));
        bundle->SetIsPersistent(persistentBundle);
        bundle->references.push_back(asset);
        const SInt32 assetID = asset->GetInstanceID();

        UnloadUnusedAssets(true);

        EXPECT_TRUE(Alive(bundle->GetInstanceID())) << persistentBundle;
        EXPECT_FALSE(Alive(assetID)) << persistentBundle;
        // Removes the surviving bundle so that the next round starts without it. Its ID stays in
        // m_Owned and looks up to null in TearDown.
        DestroySingleObject(bundle);
    }
}

TEST_F(UnloadUnusedAssetsTest, HighestFileIDChoosesTheDenseTableOrTheHashMap)
{
    struct Case { SInt32 highestID; bool dense; };
    const Case cases[] = { { 63998, true }, { 64000, false }, { 200000, false } };
    for (const Case& c : cases)
    {
        // scene -> highest (file) -> low file asset -> run-time asset; two unused assets.
        CollectorAsset* runTime = MakeAsset();
        CollectorAsset* low = MakeAsset(kCollectorAssetClassID, 60000);
        low->references.push_back(runTime);
        CollectorAsset* highest = MakeAsset(kCollectorAssetClassID, c.highestID);
        highest->references.push_back(low);
        const SInt32 unusedFileID = MakeAsset(kCollectorAssetClassID, 50000)->GetInstanceID();
        // The expected hash map sizes follow from the five assets. The two run-time ones give 2
        // beside the dense table; the three with file IDs join them without it, giving 5. The
        // scene component is not part of the count.
        const SInt32 unusedRunTimeID = MakeAsset()->GetInstanceID();
        CollectorComponent* scene = MakeComponent(highest);

        UnloadUnusedAssets(true);

        const UnloadUnusedAssetsStatistics& statistics = GetLastUnloadUnusedAssetsStatistics();
        EXPECT_EQ(c.dense, statistics.usedDenseTable) << c.highestID;
        // The table is indexed by ID from 0, hence the extra element: a highest ID of 63998 needs
        // 63999 entries. The switch to the hash map lies between that and 64000.
        EXPECT_EQ(c.dense ? c.highestID + 1 : 0, statistics.denseTableLength) << c.highestID;
        // Run-time IDs always go into the hash map; file IDs only without the dense table.
        EXPECT_EQ(c.dense ? 2 : 5, statistics.hashMapEntries) << c.highestID;
        for (Object* kept : std::vector<Object*>{ runTime, low, highest })
            EXPECT_TRUE(Alive(kept->GetInstanceID())) << c.highestID;
        EXPECT_FALSE(Alive(unusedFileID)) << c.highestID;
        EXPECT_FALSE(Alive(unusedRunTimeID)) << c.highestID;
        // The next round registers IDs 60000 and 50000 again, so the kept objects must be gone by
        // then. The unused asset at 50000 was already collected.
        for (Object* object : std::vector<Object*>{ scene, highest, low, runTime })
            DestroySingleObject(object);
    }
}

TEST_F(UnloadUnusedAssetsTest, ReportsWhatItUnloadedAndASecondRunUnloadsNothing)
{
    MakeAsset();
    MakeAsset();
    MakeGameObject(false, MakeAsset());

    ConsoleCapture console;
    UnloadUnusedAssets(true);
    UnloadUnusedAssets(true);

    const std::vector<CapturedConsoleLine> lines = console.GetLines();
    ASSERT_EQ(4u, lines.size());
    // Read after both runs, yet valid for the first report too, because the second run deletes
    // nothing.
    const int loadedNow = (int)Object::GetInstanceIDMap()->size();
    // regex_match compares the entire text, so the double space before DeleteObjects, the six
    // decimals and the closing empty line are all part of the expected output.
    const std::regex timing("Total: [0-9]+\\.[0-9]{6} ms \\(FindLiveObjects: [0-9]+\\.[0-9]{6} ms "
                            "CreateObjectMapping: [0-9]+\\.[0-9]{6} ms MarkObjects: [0-9]+\\.[0-9]{6} ms  "
                            "DeleteObjects: [0-9]+\\.[0-9]{6} ms\\)\n\n");
    EXPECT_EQ("\nUnloading 2 unused Assets to reduce memory usage. Loaded Objects now: " +
        std::to_string(loadedNow) + ".\n", lines[0].text);
    EXPECT_TRUE(std::regex_match(lines[1].text, timing)) << lines[1].text;
    EXPECT_EQ("\nUnloading 0 unused Assets to reduce memory usage. Loaded Objects now: " +
        std::to_string(loadedNow) + ".\n", lines[2].text);
    EXPECT_TRUE(std::regex_match(lines[3].text, timing)) << lines[3].text;
    EXPECT_EQ(0, GetLastUnloadUnusedAssetsStatistics().deletedCount);
}

TEST_F(UnloadUnusedAssetsTest, ObjectsLoadedWhileMarkingAreReportedAndKept)
{
    const SInt32 unusedID = MakeAsset()->GetInstanceID();
    CollectorAsset* loading = MakeAsset();
    SInt32 loadedID = 0;
    // Runs from TransferRemap while the collector is marking. The check on loadedID limits it to
    // one new asset, however often the transfer is called, which keeps the counts below exact.
    loading->onRemap = [&]() {
        if (loadedID == 0)
            loadedID = MakeAsset()->GetInstanceID();
    };
    MakeComponent(loading);

    ObjectModelTest::LogRecorder log;
    ConsoleCapture console;
    UnloadUnusedAssets(true);

    EXPECT_EQ(1, log.CountContaining(
        "UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes."));
    ASSERT_NE(0, loadedID);
    // Nothing references the new asset, yet it survives the run in which it appeared.
    EXPECT_TRUE(Alive(loadedID));
    EXPECT_FALSE(Alive(unusedID));
    // The count is the difference of loaded objects: one deleted, one appeared.
    EXPECT_TRUE(console.Contains("\nUnloading 0 unused Assets to reduce memory usage."));
    EXPECT_EQ(1, GetLastUnloadUnusedAssetsStatistics().deletedCount);
}

TEST_F(UnloadUnusedAssetsTest, PrefabReadFromAFileIsUnloadedButStaysLoadable)
{
    ASSERT_EQ(nullptr, GetPersistentManagerPtr());
    // The loaded objects go before the manager and the data folder, whatever the outcome.
    struct DataFolderScope
    {
        explicit DataFolderScope(std::vector<SInt32>& owned) : owned(owned)
        {
            SetDataFolder(folder.Path());
            manager = new PathNamePersistentManager(2);
        }
        // Also runs when an ASSERT leaves the test early. The fixture's TearDown would come too
        // late, after the manager is gone, so the objects are destroyed here and the list is
        // emptied. The temporary folder, being a member, is removed after this body.
        ~DataFolderScope()
        {
            for (std::size_t i = owned.size(); i-- > 0;)
                DestroySingleObject(Object::IDToPointerNoLock(owned[i]));
            owned.clear();
            delete manager;
            ClearDataFolder();
        }
        std::vector<SInt32>& owned;
        TemporaryFolder folder;
        PersistentManager* manager = nullptr;
    } scope(m_Owned);
    PersistentManager* manager = scope.manager;
    {
        // These objects serve only to write the file. They are not recorded in m_Owned because
        // they are destroyed at the end of the block, so that the prefab tested later really comes
        // from disk.
        GameObject* gameObject = ProduceObject<GameObject>();
        gameObject->Reset();
        gameObject->SetName("Crate");
        Transform* transform = ProduceObject<Transform>();
        transform->Reset();
        gameObject->AddComponentEntry(*transform);
        SerializedFileWriter writer("prefabs.assets");
        ASSERT_TRUE(writer.AddObject(*gameObject, 1));
        ASSERT_TRUE(writer.AddObject(*transform, 2));
        ASSERT_TRUE(writer.WriteToFile("prefabs.assets"));
        DestroySingleObject(transform);
        DestroySingleObject(gameObject);
    }
    const SInt32 prefabID = manager->GetInstanceIDFromPathAndLocalID("prefabs.assets", 1);
    const SInt32 transformID = manager->GetInstanceIDFromPathAndLocalID("prefabs.assets", 2);
    // Noted before anything is loaded, so that the scope cleans up even if a check below fails.
    m_Owned.push_back(transformID);
    m_Owned.push_back(prefabID);
    GameObject* loaded = DynamicCastByClassID<GameObject>(PPtrDereference(prefabID));
    ASSERT_NE(nullptr, loaded);
    ASSERT_TRUE(loaded->IsPersistent());
    // Only the game object was dereferenced; its transform has to come along with it.
    ASSERT_TRUE(Alive(transformID));

    ConsoleCapture console;
    UnloadUnusedAssets(true);

    EXPECT_FALSE(Alive(prefabID));
    EXPECT_FALSE(Alive(transformID));
    EXPECT_EQ(2, GetLastUnloadUnusedAssetsStatistics().deletedCount);
    // The persistent manager's report comes before the collector's own lines.
    const std::vector<CapturedConsoleLine> lines = console.GetLines();
    // One line comes from the persistent manager and two from the collector, its summary and its
    // timing.
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(0u, lines[0].text.find("Unloading 1 Unused Serialized files")) << lines[0].text;
    EXPECT_EQ(0u, lines[1].text.find("\nUnloading 2 unused Assets")) << lines[1].text;

    // Unloading keeps the file identity: the same ID reads the prefab again.
    GameObject* reloaded = DynamicCastByClassID<GameObject>(PPtrDereference(prefabID));
    // The object comes back under an ID already in m_Owned, so the scope destroys it as well. The
    // name checked next was stored only in the file.
    ASSERT_NE(nullptr, reloaded);
    EXPECT_STREQ("Crate", reloaded->GetName());
}
