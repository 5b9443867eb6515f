#include "Runtime/Misc/ResourceManager.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Misc/ResourceTestSupport.h"

#include <string>
#include <vector>

namespace
{
    using namespace ResourceTest;

    // Serves both as the path the file is registered under and as its output path; AssetID must
    // ask with the same path or it would name a different object.
    const char* const kAssets = "sharedassets0.assets";
    const char* const kManagers = "globalmanagers";

    // Local IDs of the assets in the shared-assets file.
    enum
    {
        // The values run without gaps because WriteAndReadManager loops from kCrateTexture to
        // kPrefabTransform to own every asset. A new ID outside that span would not be destroyed
        // at tear-down. Zero stays unused, since the FindResource cases take it to mean null.
        kCrateTexture = 1,
        kCrateMaterial = 2,
        kBarrelMesh = 3,
        kShaderA = 4,
        kShaderB = 5,
        kLonely = 6,
        kPrefab = 7,
        kPrefabTransform = 8
    };

    class ResourceManagerTest : public ResourceFixture
    {
    protected:
        void SetUp() override
        {
            // Must come first: it prepares the object model, and installing a factory asserts that
            // the class record exists.
            ResourceFixture::SetUp();
            // The persistent manager needs a factory to create an object of a class while reading.
            // The base tear-down takes these four away again.
            factories.Asset<ClassID(Texture2D)>();
            factories.Asset<ClassID(Material)>();
            factories.Asset<ClassID(Mesh)>();
            factories.Asset<ClassID(Shader)>();
        }

        // Asking for the ID does not load the asset, so it can be combined with IsLoaded without
        // disturbing the result.
        SInt32 AssetID(SInt32 localID) { return manager->GetInstanceIDFromPathAndLocalID(kAssets, localID); }
        // Looks only at objects already in memory. Dereferencing a PPtr here would load the asset
        // and make the check meaningless.
        static bool IsLoaded(SInt32 instanceID) { return Object::IDToPointerNoLock(instanceID) != nullptr; }

        // Writes the shared assets and a resource manager that refers to them, then reads the
        // manager back from its file (the assets stay on disk). Stored orders:
        //   container: "props/crate" -> material, texture; "props/barrel" -> mesh, prefab;
        //              "Props/Upper" -> texture (a key holding upper-case letters)
        //   records:   written from the highest asset instance ID down; material -> texture, shader A;
        //              shader A -> shader B; shader B -> shader A (a cycle)
        ResourceManager* WriteAndReadManager()
        {
            Object* texture = MakeAsset(ClassID(Texture2D), kCrateTexture);
            Object* material = MakeAsset(ClassID(Material), kCrateMaterial);
            Object* mesh = MakeAsset(ClassID(Mesh), kBarrelMesh);
            Object* shaderA = MakeAsset(ClassID(Shader), kShaderA);
            Object* shaderB = MakeAsset(ClassID(Shader), kShaderB);
            Object* lonely = MakeAsset(ClassID(Texture2D), kLonely);
            GameObject* prefab = CreateGameObjectWithComponents("Barrel", "Transform", static_cast<const char*>(nullptr));
            // The transform is written as an object of its own, with its own local ID, so the
            // tests can name it as an expected result.
            Object* prefabTransform = prefab->QueryComponentExactClassID(ClassID(Transform));

            ResourceManager* resources = NewObjectWithLabel<ResourceManager>(kMemBaseObject);
            // The ID is needed before Write, which notes it so that Forget can find and destroy
            // the object.
            AllocateAndRegisterInstanceID(resources);
            ResourceManager::Container& container = resources->GetContainer();
            // Material goes in before texture although its local ID is higher (2 before 1), so a
            // container that ordered equal keys by ID would fail the stored-order checks.
            container.emplace("props/crate", PPtr<Object>(material));
            container.emplace("props/crate", PPtr<Object>(texture));
            container.emplace("props/barrel", PPtr<Object>(mesh));
            container.emplace("props/barrel", PPtr<Object>(prefab));
            container.emplace("Props/Upper", PPtr<Object>(texture));

            auto record = [](Object* asset, std::vector<Object*> dependencies) {
                ResourceManager::Dependency dependency;
                dependency.m_Object = asset;
                for (Object* d : dependencies)
                    dependency.m_Dependencies.push_back(PPtr<Object>(d));
                return dependency;
            };
            // Reading hands out instance IDs in the order references are met: the container
            // first, so these records come back in descending ID order unless the read sorts.
            resources->GetDependentAssets() = {
                record(shaderB, {shaderA}),
                record(shaderA, {shaderB}),
                record(material, {texture, shaderA}),
            };

            // Each local ID given here is the one AssetID later asks for. Everything the manager
            // refers to has to be in this list, or the reference would have no stored object to
            // lead to.
            Write(kAssets, kAssets,
                {{texture, kCrateTexture}, {material, kCrateMaterial}, {mesh, kBarrelMesh}, {shaderA, kShaderA},
                    {shaderB, kShaderB}, {lonely, kLonely}, {prefab, kPrefab}, {prefabTransform, kPrefabTransform}});
            Write(kManagers, kManagers, {{resources, 1}});
            // Comes after both writes, because the manager's references are stored by file
            // identity and the assets lose theirs when destroyed.
            Forget();
            // Nothing of either file is in memory now.
            EXPECT_FALSE(IsLoaded(AssetID(kCrateMaterial)));

            const SInt32 managerID = manager->GetInstanceIDFromPathAndLocalID(kManagers, 1);
            // Owning an ID whose object is not loaded is fine, as tear-down skips IDs with no live
            // object. It runs backwards through the list: local ID 8, the transform, leads to its
            // game object and destroys both, after which ID 7 finds nothing left to do.
            Own(managerID);
            for (SInt32 localID = kCrateTexture; localID <= kPrefabTransform; ++localID)
                Own(AssetID(localID));
            // This dereference is what loads the manager from its file. A failed load or an object
            // of another type gives null, which is why each caller asserts on the result first.
            return dynamic_cast<ResourceManager*>(PPtrDereference(managerID));
        }

        // Collects the IDs in range order without dereferencing the entries, so the assets stay
        // unloaded. A path with no entries gives an empty vector.
        std::vector<SInt32> RangeIDs(const ResourceManager& resources, const std::string& path)
        {
            std::vector<SInt32> ids;
            const ResourceManager::range range = resources.GetPathRange(path);
            for (auto it = range.first; it != range.second; ++it)
                ids.push_back(it->second.GetInstanceID());
            return ids;
        }
    };

    TEST_F(ResourceManagerTest, PathsAreFoundInAnyCaseWithEqualKeysInStoredOrder)
    {
        ResourceManager* resources = WriteAndReadManager();
        ASSERT_NE(resources, nullptr);
        EXPECT_EQ(resources->GetClassID(), 147);

        const std::vector<SInt32> crate = {AssetID(kCrateMaterial), AssetID(kCrateTexture)};
        EXPECT_EQ(RangeIDs(*resources, "props/crate"), crate);
        // The asked path is lowered before the search, so "Props/CRATE" becomes "props/crate"; the
        // stored keys are left as they are.
        EXPECT_EQ(RangeIDs(*resources, "Props/CRATE"), crate);
        EXPECT_EQ(RangeIDs(*resources, "props/barrel"), (std::vector<SInt32>{AssetID(kBarrelMesh), AssetID(kPrefab)}));
        // A stored key with upper-case letters is never found, whatever the spelling asked.
        EXPECT_TRUE(RangeIDs(*resources, "Props/Upper").empty());
        EXPECT_TRUE(RangeIDs(*resources, "props/upper").empty());
        // A folder name is no match: only a whole key counts, not the start of one.
        EXPECT_TRUE(RangeIDs(*resources, "props").empty());
        // Two crate entries, two barrel entries and "Props/Upper": the last is kept in the
        // container even though no lookup reaches it.
        EXPECT_EQ(resources->GetContainer().size(), 5u);
        // Reading the manager loads none of the assets it names.
        EXPECT_FALSE(IsLoaded(AssetID(kCrateMaterial)));
        EXPECT_FALSE(IsLoaded(AssetID(kPrefab)));
    }

    TEST_F(ResourceManagerTest, RecordsAreSortedAfterReadingSoEveryAssetIsFound)
    {
        ResourceManager* resources = WriteAndReadManager();
        ASSERT_NE(resources, nullptr);
        const ResourceManager::DependencyContainer& records = resources->GetDependentAssets();
        ASSERT_EQ(records.size(), 3u);
        // The comparison is strict, so two records for the same asset would fail as well as a
        // wrong order.
        for (std::size_t i = 1; i < records.size(); ++i)
            EXPECT_LT(records[i - 1].m_Object.GetInstanceID(), records[i].m_Object.GetInstanceID());

        for (SInt32 localID : {kCrateMaterial, kShaderA, kShaderB})
        {
            SCOPED_TRACE(localID);
            const ResourceManager::Dependency* record = resources->FindDependencyRecord(AssetID(localID));
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->m_Object.GetInstanceID(), AssetID(localID));
        }
        // Cannot be null here, as the loop above has already asserted that this record is found.
        const ResourceManager::Dependency* material = resources->FindDependencyRecord(AssetID(kCrateMaterial));
        ASSERT_EQ(material->m_Dependencies.size(), 2u);
        // Only the records are sorted; the dependencies inside one keep their stored order,
        // texture before shader A.
        EXPECT_EQ(material->m_Dependencies[0].GetInstanceID(), AssetID(kCrateTexture));
        EXPECT_EQ(material->m_Dependencies[1].GetInstanceID(), AssetID(kShaderA));
        // The texture is in the container and is a dependency of the material, but has no record
        // of its own, so the answer is null.
        EXPECT_EQ(resources->FindDependencyRecord(AssetID(kCrateTexture)), nullptr);
        EXPECT_EQ(resources->FindDependencyRecord(0), nullptr);
    }

    TEST_F(ResourceManagerTest, PreloadDependenciesLoadsWhatTheAssetNeedsThroughCycles)
    {
        ResourceManager* resources = WriteAndReadManager();
        ASSERT_NE(resources, nullptr);

        // Follows the records from the material to the texture and shader A, from A to shader B,
        // and from B back to A, where it has to stop rather than go round again.
        resources->PreloadDependencies(AssetID(kCrateMaterial));
        EXPECT_TRUE(IsLoaded(AssetID(kCrateTexture)));
        EXPECT_TRUE(IsLoaded(AssetID(kShaderA)));
        EXPECT_TRUE(IsLoaded(AssetID(kShaderB)));   // through shader A, whose record closes a cycle
        // The asset itself is the caller's to load; unrelated assets stay on disk.
        EXPECT_FALSE(IsLoaded(AssetID(kCrateMaterial)));
        EXPECT_FALSE(IsLoaded(AssetID(kLonely)));
        EXPECT_FALSE(IsLoaded(AssetID(kBarrelMesh)));

        // An asset without a record, and an unknown ID, load nothing.
        resources->PreloadDependencies(AssetID(kLonely));
        resources->PreloadDependencies(123456);
        EXPECT_FALSE(IsLoaded(AssetID(kLonely)));
    }

    TEST_F(ResourceManagerTest, FindResourceTakesTheFirstEntryOfTheClassInStoredOrder)
    {
        ResourceManager* resources = WriteAndReadManager();
        ASSERT_NE(resources, nullptr);

        // The cases share one manager and run in order, so objects loaded by an earlier row are
        // still in memory for later ones. The checks after the loop depend on this: shader B is in
        // no container entry and can only arrive as a dependency of the material.
        const struct
        {
            const char* path;
            int classID;
            SInt32 expectedLocalID;   // 0: null
        } cases[] = {
            {"Props/Crate", ClassID(Object), kCrateMaterial},        // the first entry of the path
            {"props/crate", ClassID(Texture2D), kCrateTexture},      // the first of the class
            {"props/crate", ClassID(Texture), kCrateTexture},        // by derivation
            {"props/crate", ClassID(Mesh), 0},
            {"props/barrel", ClassID(GameObject), kPrefab},
            {"props/barrel", ClassID(Transform), kPrefabTransform},  // a game object's component
            {"props/barrel", ClassID(Component), kPrefabTransform},
            {"props/barrel", ClassID(Mesh), kBarrelMesh},
            {"Props/Upper", ClassID(Texture2D), 0},
            {"props/none", ClassID(Object), 0},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.path) + " " + ClassIDToString(c.classID));
            Object* found = resources->FindResource(c.path, c.classID);
            if (c.expectedLocalID == 0)
            {
                EXPECT_EQ(found, nullptr);
                // Skips the checks below, which require an object.
                continue;
            }
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->GetInstanceID(), AssetID(c.expectedLocalID));
        }
        // Loading the material brought its dependencies along.
        EXPECT_TRUE(IsLoaded(AssetID(kShaderB)));
        // Takes the prefab the loop has loaded, without loading it here. The original was
        // destroyed after writing, so the name must have come from the file.
        GameObject* prefab = dynamic_cast<GameObject*>(Object::IDToPointerNoLock(AssetID(kPrefab)));
        ASSERT_NE(prefab, nullptr);
        EXPECT_STREQ(prefab->GetName(), "Barrel");
    }

    // Notes each ID it is asked to remap and answers with that ID plus 1000. Old IDs of 10 to 80
    // become 1010 to 1080, so a reference that was not rewritten is easy to tell from one that
    // was.
    class RecordingFunctor : public GenerateIDFunctor
    {
    public:
        SInt32 GenerateInstanceID(SInt32 oldInstanceID, UInt32) override
        {
            visited.push_back(oldInstanceID);
            return oldInstanceID + 1000;
        }
        std::vector<SInt32> visited;
    };

    TEST_F(ResourceManagerTest, RemapVisitsContainerThenEachRecordInOrder)
    {
        ResourceManager* resources = NewObjectWithLabel<ResourceManager>(kMemBaseObject);
        AllocateAndRegisterInstanceID(resources);
        Own(resources);
        // These IDs have no objects behind them; remapping works on the numbers alone. Keys go in
        // as b, a, b, yet "a" is visited first because the container is ordered by key, giving 10,
        // 20, 30.
        resources->GetContainer().emplace("b", PPtr<Object>(20, 0));
        resources->GetContainer().emplace("a", PPtr<Object>(10, 0));
        resources->GetContainer().emplace("b", PPtr<Object>(30, 0));
        ResourceManager::Dependency first;
        first.m_Object = PPtr<Object>(40, 0);
        first.m_Dependencies = {PPtr<Object>(50, 0), PPtr<Object>(60, 0)};
        ResourceManager::Dependency second;
        second.m_Object = PPtr<Object>(70, 0);
        second.m_Dependencies = {PPtr<Object>(80, 0)};
        resources->GetDependentAssets() = {first, second};

        RecordingFunctor functor;
        PPtrRemapTransfer transfer(0, true);
        transfer.SetGenerateIDFunctor(&functor);
        resources->TransferRemap(transfer);
        // Within a record the asset comes before its dependencies: 40, then 50 and 60, and only
        // then the second record with 70 and 80.
        EXPECT_EQ(functor.visited, (std::vector<SInt32>{10, 20, 30, 40, 50, 60, 70, 80}));
        // The visit order alone would not show that the new IDs are stored, so one reference group
        // from the container and one from the records are read back.
        EXPECT_EQ(RangeIDs(*resources, "b"), (std::vector<SInt32>{1020, 1030}));
        EXPECT_EQ(resources->GetDependentAssets()[1].m_Dependencies[0].GetInstanceID(), 1080);
    }

    TEST_F(ResourceManagerTest, TypeTreeNamesTheStoredLayout)
    {
        ResourceManager* resources = NewObjectWithLabel<ResourceManager>(kMemBaseObject);
        AllocateAndRegisterInstanceID(resources);
        Own(resources);
        TypeTree tree;
        TypeTreeTransfer transfer(tree, 0, resources, sizeof(ResourceManager));
        resources->TransferTypeTree(transfer);

        const TypeTree& root = tree;
        EXPECT_EQ(root.m_Name.View(), "Base");
        EXPECT_EQ(root.m_Type.View(), "ResourceManager");
        EXPECT_EQ(root.m_Version, 1);
        // Paths are followed by node name from the root. Maps and vectors hold their elements
        // under an "Array" node, whose "data" child describes one element.
        const struct
        {
            const char* path;
            const char* type;
        } nodes[] = {
            {"m_Container", "map"},
            {"m_Container/Array", "Array"},
            {"m_Container/Array/size", "SInt32"},
            {"m_Container/Array/data", "pair"},
            {"m_Container/Array/data/first", "string"},
            {"m_Container/Array/data/second", "PPtr<Object>"},
            {"m_DependentAssets", "vector"},
            {"m_DependentAssets/Array/data", "ResourceManager_Dependency"},
            {"m_DependentAssets/Array/data/m_Object", "PPtr<Object>"},
            {"m_DependentAssets/Array/data/m_Dependencies", "vector"},
            {"m_DependentAssets/Array/data/m_Dependencies/Array/data", "PPtr<Object>"},
        };
        for (const auto& node : nodes)
        {
            SCOPED_TRACE(node.path);
            const TypeTree* found = FindTypeTreeNode(root, node.path);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->m_Type.View(), node.type);
        }
        // The table only proves that the listed nodes exist; this count catches an additional
        // top-level field, and the next check fixes which one comes first.
        ASSERT_EQ(root.m_Children.size(), 2u);
        EXPECT_EQ(root.m_Children.front().m_Name.View(), "m_Container");
    }
}
