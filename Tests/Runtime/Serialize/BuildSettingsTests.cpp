// Level names and files of the build settings, class hashes, and their stored form.

#include "Runtime/Serialize/ObjectDataUtility.h"
#include "Runtime/Utilities/VersionNumber.h"
#include "Tests/Runtime/Serialize/PersistentTestFixtures.h"

using namespace PersistentTest;

namespace
{
    class BuildSettingsTest : public PersistentTestBase
    {
    protected:
        // Keeps the object in made for TearDown. There is room for one only, so a second call in
        // the same test would lose the first object.
        BuildSettings* Make()
        {
            made = static_cast<BuildSettings*>(Object::Produce(ClassID(BuildSettings), 0, kMemBaseObject, kCreateObjectDefault));
            return made;
        }
        void TearDown() override
        {
            // The object goes before the base fixture is torn down.
            DestroySingleObject(made);
            PersistentTestBase::TearDown();
        }
        BuildSettings* made = nullptr;
    };
}

TEST_F(BuildSettingsTest, LevelNamesAndFiles)
{
    BuildSettings& settings = *Make();
    settings.levels = {"Assets/Scenes/Menu.orvel", "Assets/Play.scene", "Last"};
    settings.AwakeAfterLoad(kDidLoadFromDisk);
    // The first level has a name of its own and later ones count from zero, so index n lives in
    // level(n - 1). Indices below 0 or past the last level give an empty name.
    EXPECT_EQ(settings.GetLevelFileName(0), "mainData");
    EXPECT_EQ(settings.GetLevelFileName(1), "level0");
    EXPECT_EQ(settings.GetLevelFileName(2), "level1");
    EXPECT_EQ(settings.GetLevelFileName(-1), "");
    EXPECT_EQ(settings.GetLevelFileName(3), "");
    // A level is found by its file name without folder or extension, and case does not matter. The
    // folder "Scenes" is therefore no match, while "Last", which has neither folder nor extension,
    // matches as it stands.
    EXPECT_EQ(settings.GetLevelIndexByName("menu"), 0);
    EXPECT_EQ(settings.GetLevelIndexByName("Last"), 2);
    EXPECT_EQ(settings.GetLevelIndexByName("Scenes"), -1);
    EXPECT_EQ(settings.GetLevelName(1), "Play");
    EXPECT_EQ(settings.GetLevelName(5), "");

    settings.levels.clear();
    // Waking with an empty list leaves one level with an empty name, so index 0 still leads to
    // mainData.
    settings.AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(settings.GetLevelCount(), 1);
    EXPECT_EQ(settings.GetLevelFileName(0), "mainData");
    EXPECT_EQ(settings.GetLevelName(0), "");
}

TEST_F(BuildSettingsTest, StoredFormKeepsFieldsAndSortsClassHashes)
{
    BuildSettings& settings = *Make();
    EXPECT_EQ(settings.GetVersionNumber(), ParseVersionString("1.6.0"));
    settings.levels = {"A"};
    settings.usesOnMouseEvents = false;
    settings.m_Version = "4.2.2f1";
    // Given out of order on purpose: 114, 1, 54 must be stored as 1, 54, 114.
    settings.runtimeClassHashes = {{114, 0xBEEF}, {1, 0x1111}, {54, 0x5454}};
    dynamic_array<UInt8> bytes(kMemSerialization);
    WriteObjectToBuffer(settings, bytes);
    // levels (4 + 4 + "A" + 3), 11 reserved + 3 flags + 2 padding, version (4 + 7 + 1), token 4,
    // then 3 pairs.
    EXPECT_EQ(bytes.size(), 12u + 16u + 12u + 4u + 4u + 24u);

    // Made without Make, because made must go on pointing to the first object. This one is
    // therefore destroyed at the end of the test.
    BuildSettings& read = *static_cast<BuildSettings*>(Object::Produce(ClassID(BuildSettings), 0, kMemBaseObject,
        kCreateObjectDefault));
    ReadObjectFromBuffer(read, bytes);
    read.AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(read.levels, std::vector<std::string>{"A"});
    EXPECT_FALSE(read.usesOnMouseEvents);
    EXPECT_TRUE(read.enableDynamicBatching);
    EXPECT_EQ(read.GetVersionNumber(), ParseVersionString("4.2.2f1"));
    EXPECT_EQ(read.runtimeClassHashes.front().first, 1) << "stored sorted by class ID";
    EXPECT_EQ(read.GetClassHash(54), 0x5454u);
    EXPECT_EQ(read.GetClassHash(114), 0xBEEFu);
    // A class without a stored hash gives 0 and not the hash of a neighbour.
    EXPECT_EQ(read.GetClassHash(55), 0u);
    DestroySingleObject(&read);
}

// The stored class-hash map names its class IDs "int" (and its hashes "UInt32"): readers compare
// these names, so "SInt32" would be another type.
TEST_F(BuildSettingsTest, ClassHashMapTypeTree)
{
    BuildSettings& settings = *Make();
    TypeTree tree;
    BuildTypeTree(settings, tree);
    const TypeTree* hashes = FindTypeTreeNode(tree, "runtimeClassHashes");
    // Stops the test here on failure, since the next check dereferences the node.
    ASSERT_NE(hashes, nullptr);
    // Each line gives name, type and byte size. A size of -1 marks a node of variable length, and
    // the pair's 8 is the sum of its two 4-byte members.
    EXPECT_EQ(TypeTreeShape(*hashes),
        "runtimeClassHashes map -1 0x0\n"
        "  Array Array -1 0x0 array\n"
        "    size SInt32 4 0x0\n"
        "    data pair 8 0x0\n"
        "      first int 4 0x0\n"
        "      second UInt32 4 0x0\n");
}
