/*
 * Checks a table that maps a resource name and class to an object in the built-in resource file.
 * Filling the table computes instance IDs from path and local ID without loading; reading is left
 * to the lookup. The fixture writes a small file of six objects and maps the registered path to
 * it. With that the tests tell three outcomes apart: an object comes back, an unknown key gives
 * null in silence, and an entry whose object cannot be used gives null with one message. The table
 * starts empty, and a lookup made before InitializeResources finds nothing.
 */
#include "Runtime/Misc/BuiltinResourceManager.h"

#include "Tests/Runtime/Misc/ResourceTestSupport.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace
{
    using namespace ResourceTest;

    // Differs from the table's own path only in the case of the first letter, which lets the tests
    // show that both spellings lead to the same objects.
    const char* const kRegisteredPath = "library/orvel default resources";
    const char* const kCouldNotLoad = " could not be loaded from the resource file!";

    class BuiltinResourceTest : public ResourceFixture
    {
    protected:
        // Scans the entries directly and never loads, unlike Get. The pointer refers to an entry
        // of the table, so use it before the table is cleared or filled again.
        const BuiltinResourceManager::Resource* Find(const char* name, int classID) const
        {
            for (const auto& resource : table.GetResources())
                if (resource.classID == classID && std::strcmp(resource.name, name) == 0)
                    return &resource;
            return nullptr;
        }

        // The built-in resource file as the engine registers it (lower-case path) with the
        // default font's three parts, a mesh whose class has no code, and an object of the
        // wrong class where the GUI skin's box image belongs. Factories stand in for the font,
        // material and texture code.
        void WriteBuiltinFile()
        {
            // Mesh gets no factory here on purpose: the mesh stored under 10202 then fails to
            // load, which the test of reported entries needs.
            factories.Asset<ClassID(Font)>();
            factories.Asset<ClassID(Material)>();
            factories.Asset<ClassID(Texture2D)>();
            factories.Asset<ClassID(Cubemap)>();
            WriteAndForget(kRegisteredPath, "orvel default resources",
                {{MakeAsset(ClassID(Material), 1), 10100},
                    {MakeAsset(ClassID(Font), 2), 10102},
                    {MakeAsset(ClassID(Texture2D), 3), 10103},
                    {MakeAsset(ClassID(Cubemap), 4), 10001},
                    {MakeAsset(ClassID(Mesh), 5), 10202},
                    {MakeAsset(ClassID(Font), 6), 11001}});
            // The table knows only the registered path, so this mapping is what leads a lookup to
            // the file in the test folder.
            manager->RemapPath(kRegisteredPath, folder / "orvel default resources");
        }

        // Loaded objects are destroyed at tear-down.
        Object* Get(int classID, const std::string& name)
        {
            // The lookup comes first, then every ID of the table is handed to Own, whether or not
            // it was loaded. That also covers an object that was read but refused for its class,
            // where the caller gets null and has no pointer to release.
            Object* object = table.GetResource(classID, name);
            for (const auto& resource : table.GetResources())
                Own(resource.instanceID);
            return object;
        }

        BuiltinResourceManager table;
    };

    TEST_F(BuiltinResourceTest, TableHoldsEveryResourceSortedWithIDsOfTheResourceFileAndLoadsNothing)
    {
        table.InitializeResources();
        ASSERT_TRUE(table.IsReady());
        EXPECT_EQ(table.GetResourcePath(), "Library/orvel default resources");

        const auto& resources = table.GetResources();
        ASSERT_EQ(resources.size(), 64u);
        EXPECT_TRUE(std::is_sorted(resources.begin(), resources.end(),
            [](const BuiltinResourceManager::Resource& a, const BuiltinResourceManager::Resource& b) {
                const int order = std::strcmp(a.name, b.name);
                // The class ID breaks ties because one name can occur several times, as Arial.ttf
                // does.
                return order != 0 ? order < 0 : a.classID < b.classID;
            }));

        // Sets drop duplicates, so a size of 64 for 64 entries proves that no two entries share an
        // ID.
        std::set<SInt32> localIDs;
        std::set<SInt32> instanceIDs;
        for (const auto& resource : resources)
        {
            SCOPED_TRACE(resource.name);
            EXPECT_NE(resource.classID, -1);
            localIDs.insert(resource.localID);
            instanceIDs.insert(resource.instanceID);
            // Both spellings of the file name are one file to the persistent manager.
            EXPECT_EQ(resource.instanceID, manager->GetInstanceIDFromPathAndLocalID(kRegisteredPath, resource.localID));
            EXPECT_EQ(resource.instanceID, manager->GetInstanceIDFromPathAndLocalID("Library/orvel default resources", resource.localID));
            EXPECT_EQ(Object::IDToPointerNoLock(resource.instanceID), nullptr);
        }
        EXPECT_EQ(localIDs.size(), 64u);
        EXPECT_EQ(instanceIDs.size(), 64u);

        // The default font's three parts sort by class ID; byte order puts upper case first.
        const auto arial = std::find_if(resources.begin(), resources.end(),
            [](const BuiltinResourceManager::Resource& r) { return std::strcmp(r.name, "Arial.ttf") == 0; });
        // Guards the three indexed reads below. The local IDs then run 10100, 10103, 10102, which
        // shows that the class and not the local ID orders entries of equal name.
        ASSERT_LE(arial + 3, resources.end());
        EXPECT_EQ(arial[0].classID, ClassID(Material));
        EXPECT_EQ(arial[0].localID, 10100);
        EXPECT_EQ(arial[1].classID, ClassID(Texture2D));
        EXPECT_EQ(arial[1].localID, 10103);
        EXPECT_EQ(arial[2].classID, ClassID(Font));
        EXPECT_EQ(arial[2].localID, 10102);
        // Names are compared byte for byte, so the odd spacing is part of the key and has to match
        // the table exactly.
        ASSERT_NE(Find("GameSkin/slidert humb hover.png", ClassID(Texture2D)), nullptr);
        EXPECT_EQ(Find("GameSkin/slidert humb hover.png", ClassID(Texture2D))->localID, 11012);
        ASSERT_NE(Find("GameSkin/GameSkin.guiskin", ClassID(MonoBehaviour)), nullptr);
        ASSERT_NE(Find("Terrain", ClassID(MonoScript)), nullptr);
        EXPECT_EQ(Find("Terrain", ClassID(MonoScript))->localID, 12000);
    }

    TEST_F(BuiltinResourceTest, LookupBeforeTheTableIsFilledIsNull)
    {
        // The file is in place, so the null below can only come from the empty table and not from
        // a missing file.
        WriteBuiltinFile();
        ObjectModelTest::LogRecorder log;
        EXPECT_EQ(table.GetResource(ClassID(Font), "Arial.ttf"), nullptr);
        EXPECT_TRUE(log.GetMessages().empty());
        EXPECT_EQ(manager->GetOpenFileCount(), 0);
    }

    TEST_F(BuiltinResourceTest, ResourcesLoadByNameAndClassFromTheFileRegisteredInLowerCase)
    {
        WriteBuiltinFile();
        table.InitializeResources();
        ObjectModelTest::LogRecorder log;

        // One name leads to three objects, and only the class selects among them. The numbers 1, 2
        // and 3 given in WriteBuiltinFile show which one was read.
        Object* material = Get(ClassID(Material), "Arial.ttf");
        Object* font = Get(ClassID(Font), "Arial.ttf");
        Object* texture = Get(ClassID(Texture2D), "Arial.ttf");
        ASSERT_NE(material, nullptr);
        ASSERT_NE(font, nullptr);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(static_cast<StandInAsset*>(material)->number, 1);
        EXPECT_EQ(static_cast<StandInAsset*>(font)->number, 2);
        EXPECT_EQ(static_cast<StandInAsset*>(texture)->number, 3);
        EXPECT_EQ(font->GetInstanceID(), manager->GetInstanceIDFromPathAndLocalID(kRegisteredPath, 10102));
        // A repeated lookup returns the same pointer, not a second copy of the font.
        EXPECT_EQ(Get(ClassID(Font), "Arial.ttf"), font);

        // An object of a class derived from the entry's class is accepted.
        Object* soft = Get(ClassID(Texture2D), "Soft.psd");
        ASSERT_NE(soft, nullptr);
        EXPECT_EQ(soft->GetClassID(), ClassID(Cubemap));
        EXPECT_TRUE(log.GetMessages().empty());
    }

    TEST_F(BuiltinResourceTest, UnknownNamesAndClassesAreNullWithoutAMessage)
    {
        WriteBuiltinFile();
        table.InitializeResources();
        ObjectModelTest::LogRecorder log;

        const struct
        {
            int classID;
            // A std::string rather than a C string, so that one case can carry a zero byte. Its 11
            // characters are the nine of Arial.ttf, the zero and an x; a comparison that stopped
            // at the zero would wrongly find the font.
            std::string name;
        } cases[] = {
            {ClassID(Shader), "Arial.ttf"},     // a name the table holds, under another class
            {ClassID(Font), "arial.ttf"},       // names are case-sensitive
            {ClassID(Texture), "Soft.psd"},     // the class must be the entry's own
            {ClassID(Font), "Arial"},
            {ClassID(Font), std::string("Arial.ttf\0x", 11)},
            {ClassID(Font), ""},
            {ClassID(Mesh), "Zz-NotAResource.fbx"},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(Get(c.classID, c.name), nullptr);
        }
        // Silence separates a key the table does not hold from an entry whose object fails to
        // load, which is reported.
        EXPECT_TRUE(log.GetMessages().empty());
        // Nothing was read for them.
        EXPECT_EQ(Object::IDToPointerNoLock(manager->GetInstanceIDFromPathAndLocalID(kRegisteredPath, 10102)), nullptr);
    }

    TEST_F(BuiltinResourceTest, EntryWhoseObjectCannotBeLoadedOrHasTheWrongClassIsReported)
    {
        WriteBuiltinFile();
        table.InitializeResources();

        const struct
        {
            int classID;
            const char* name;
        } cases[] = {
            {ClassID(Mesh), "Cube.fbx"},                     // stored, but meshes have no code here
            {ClassID(Mesh), "Quad.fbx"},                     // not in the file at all
            {ClassID(Texture2D), "GameSkin/box.png"},        // a font where a texture belongs
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            // A new recorder for each case keeps the count of one tied to that entry alone.
            ObjectModelTest::LogRecorder log;
            EXPECT_EQ(Get(c.classID, c.name), nullptr);
            EXPECT_EQ(log.CountContaining(std::string("The resource ") + c.name + kCouldNotLoad), 1);
        }
    }

    TEST_F(BuiltinResourceTest, MissingResourceFileReportsEveryLookup)
    {
        // No file is written here, yet the table fills; the missing file shows only when an entry
        // is looked up.
        table.InitializeResources();
        ObjectModelTest::LogRecorder log;
        EXPECT_EQ(Get(ClassID(Font), "Arial.ttf"), nullptr);
        EXPECT_EQ(log.CountContaining(std::string("The resource Arial.ttf") + kCouldNotLoad), 1);
    }

    TEST_F(BuiltinResourceTest, ClearEmptiesTheTableAndTheProcessTableIsOne)
    {
        table.InitializeResources();
        table.Clear();
        EXPECT_FALSE(table.IsReady());
        EXPECT_TRUE(table.GetResources().empty());
        EXPECT_EQ(table.GetResource(ClassID(Font), "Arial.ttf"), nullptr);
        // Compares the addresses from two calls, so both must return the same object. The
        // fixture's table is a separate one.
        EXPECT_EQ(&GetBuiltinResourceManager(), &GetBuiltinResourceManager());
    }
}
