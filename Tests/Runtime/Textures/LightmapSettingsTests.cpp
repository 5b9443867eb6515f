// The scene's lightmap settings: defaults, the stored form through the file writer, the derived
// texture-ID table and the append limit.

#include "Runtime/Serialize/ObjectDataUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/Textures/TextureObjectTestSupport.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
using textest::NewTexture;

// Builds scene lightmap settings and small textures, then checks the defaults, the trip through a
// serialized file and the append limit. Settings objects are produced through the object system
// and listed in m_Made, which TearDown empties by destroying them before the base class cleans up.
// A test that writes a file also sets the data folder and creates m_Manager, and TearDown undoes
// both. The texture-ID table is checked beside the lightmap list because it has one row per entry
// and must follow loading and appending.
class LightmapSettingsTest : public textest::TextureObjectTest
{
protected:
    // The object goes on m_Made, so a test that destroys it early must also take it off the list,
    // or TearDown would destroy it a second time.
    LightmapSettings* NewSettings()
    {
        LightmapSettings* settings = static_cast<LightmapSettings*>(
            Object::Produce(ClassID(LightmapSettings), 0, kMemBaseObject, kCreateObjectDefault));
        m_Made.push_back(settings);
        return settings;
    }
    // EXPECT is used here because ASSERT macros only compile in functions that return void.
    Texture2D* NewLightmap()
    {
        Texture2D* texture = NewTexture<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1));
        return texture;
    }
    // Every entry shares the same three pointers, and a count of 0 gives an empty list. The count
    // must not be negative, since the cast would turn it into a huge size.
    static std::vector<LightmapData> Entries(int count, Texture2D* main, Texture2D* indirect, Texture2D* third)
    {
        std::vector<LightmapData> entries(static_cast<std::size_t>(count));
        for (LightmapData& data : entries)
        {
            data.lightmap = main;
            data.indirectLightmap = indirect;
            data.thirdLightmap = third;
        }
        return entries;
    }
    // Settings go first, while the base class and the manager are still there. The manager is null
    // unless a test made one, and deleting null does nothing.
    void TearDown() override
    {
        for (Object* object : m_Made)
            if (object != nullptr)
                DestroySingleObject(object);
        textest::TextureObjectTest::TearDown();
        delete m_Manager;
        m_Manager = nullptr;
        ClearDataFolder();
    }
    std::vector<Object*> m_Made;
    TemporaryFolder m_Folder;
    PersistentManager* m_Manager = nullptr;
};

TEST_F(LightmapSettingsTest, DefaultsAndTheDualLightmapsRule)
{
    LightmapSettings& settings = *NewSettings();
    EXPECT_EQ(settings.GetClassID(), 157);
    EXPECT_EQ(settings.GetLightmapsMode(), 1);
    EXPECT_EQ(settings.GetBakedColorSpace(), 0);
    EXPECT_FALSE(settings.GetUseDualLightmapsInForward());
    EXPECT_TRUE(settings.GetLightmaps().empty());
    EXPECT_EQ(settings.GetTextureIDCount(), 0);
    EXPECT_EQ(settings.GetLightProbes(), nullptr);

    struct Case
    {
        SInt32 mode;
        bool inForward;
        bool dual;
    };
    // The result is true only for mode 1 with the forward flag set: modes 0 and 2 stay false even
    // with the flag on.
    const Case cases[] = { { 1, false, false }, { 1, true, true }, { 0, true, false }, { 2, true, false } };
    for (const Case& c : cases)
    {
        settings.SetLightmapsMode(c.mode);
        settings.SetUseDualLightmapsInForward(c.inForward);
        EXPECT_EQ(settings.UsesDualLightmaps(), c.dual) << c.mode << " " << c.inForward;
    }

    // Any 32-bit number fits: -2147483648 takes 11 characters plus the terminator. The checks read
    // the returned pointer, not the buffer.
    char buffer[16];
    EXPECT_STREQ(GetLightmapsModeName(0, buffer), "Single Lightmaps");
    EXPECT_STREQ(GetLightmapsModeName(3, buffer), "RNM");
    // A stored mode outside the table is named by its number, never read past the table.
    EXPECT_STREQ(GetLightmapsModeName(7, buffer), "7");
    // A negative mode needs its own check, because a test against the table's upper end alone
    // would let it through.
    EXPECT_STREQ(GetLightmapsModeName(-2, buffer), "-2");
}

TEST_F(LightmapSettingsTest, StoredFormRoundTripsThroughTheWriter)
{
    Texture2D* main = NewLightmap();
    Texture2D* indirect = NewLightmap();
    Texture2D* third = NewLightmap();
    LightmapSettings* source = NewSettings();
    source->SetLightmaps(Entries(2, main, indirect, third));
    source->SetLightmapsMode(2);
    source->SetBakedColorSpace(1);
    source->SetUseDualLightmapsInForward(true);

    // The data folder is set before the manager and the writer are used, as both are given the
    // bare file name.
    SetDataFolder(m_Folder.Path());
    m_Manager = new PathNamePersistentManager(2);
    SerializedFileWriter writer("lightmaps.assets");
    // Local ID 3 is the one looked up after the write. The third texture is left out of the file.
    ASSERT_TRUE(writer.AddObject(*main, 1) && writer.AddObject(*indirect, 2) && writer.AddObject(*source, 3) &&
        writer.WriteToFile("lightmaps.assets"));
    // The originals are destroyed before loading, so what is found below has to come from the
    // file.
    DestroySingleObject(source);
    m_Made.clear();
    DestroySingleObject(main);
    DestroySingleObject(indirect);

    // A failed load and an object of another type both end as null here.
    auto* loaded = dynamic_cast<LightmapSettings*>(
        PPtrDereference(m_Manager->GetInstanceIDFromPathAndLocalID("lightmaps.assets", 3)));
    ASSERT_NE(loaded, nullptr);
    m_Made.push_back(loaded);
    EXPECT_EQ(loaded->GetLightmapsMode(), 2);
    EXPECT_EQ(loaded->GetBakedColorSpace(), 1);
    EXPECT_TRUE(loaded->GetUseDualLightmapsInForward());
    ASSERT_EQ(loaded->GetLightmaps().size(), 2u);
    const Texture2D* loadedMain = loaded->GetLightmaps()[0].lightmap;
    ASSERT_NE(loadedMain, nullptr);
    ASSERT_EQ(loaded->GetTextureIDCount(), 2);
    // Row 1 is compared with the texture of entry 0. They must match, because both source entries
    // held the same main texture.
    const LightmapTextureIDs& ids = loaded->GetTextureIDTable()[1];
    EXPECT_EQ(ids.main, loadedMain->GetTextureID());
    EXPECT_NE(ids.indirect, 0);
    EXPECT_NE(ids.indirect, ids.main);
    EXPECT_EQ(ids.third, 0); // the third reference is never stored

    TypeTree tree;
    BuildTypeTree(*loaded, tree);
    ASSERT_NE(FindTypeTreeNode(tree, "m_LightProbes"), nullptr);
    EXPECT_STREQ(FindTypeTreeNode(tree, "m_LightProbes")->m_Type.c_str(), "PPtr<LightProbes>");
    // The path steps through the array node to its element, whose own fields are then looked up
    // relative to it.
    const TypeTree* entry = FindTypeTreeNode(tree, "m_Lightmaps/Array/data");
    ASSERT_NE(entry, nullptr) << TypeTreeToString(tree);
    EXPECT_STREQ(entry->m_Type.c_str(), "LightmapData");
    ASSERT_NE(FindTypeTreeNode(*entry, "m_IndirectLightmap"), nullptr);
    EXPECT_STREQ(FindTypeTreeNode(*entry, "m_IndirectLightmap")->m_Type.c_str(), "PPtr<Texture2D>");
    EXPECT_STREQ(FindTypeTreeNode(tree, "m_UseDualLightmapsInForward")->m_Type.c_str(), "bool");
    EXPECT_STREQ(tree.m_Type.c_str(), "LightmapSettings");
}

TEST_F(LightmapSettingsTest, AppendingStopsAtTheLightmapLimit)
{
    Texture2D* main = NewLightmap();
    Texture2D* third = NewLightmap();
    struct Case
    {
        int current;
        int appended;
        int expected;
        const char* message; // null: none
    };
    // The number kept is the smaller of the request and 254 minus the current count: 250 + 10
    // keeps 4, 254 + 3 keeps 0. Reaching 254 exactly, as 250 + 4 does, gives no message.
    const Case cases[] = {
        { 254, 3, 254, "Can't append 3 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 0 lightmaps." },
        { 250, 4, 254, nullptr },
        { 250, 10, 254, "Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 4 lightmaps." },
        { 5, 0, 5, nullptr },
        { 0, 2, 2, nullptr },
    };
    for (const Case& c : cases)
    {
        LightmapSettings& settings = *NewSettings();
        settings.SetLightmaps(Entries(c.current, main, nullptr, nullptr));
        gltest::LogMessages log;
        // Only the appended entries carry the third texture, which tells them apart from those set
        // before.
        settings.AppendLightmaps(Entries(c.appended, main, nullptr, third));
        EXPECT_EQ(int(settings.GetLightmaps().size()), c.expected) << c.current << "+" << c.appended;
        EXPECT_EQ(settings.GetTextureIDCount(), c.expected);
        if (c.message)
        {
            EXPECT_TRUE(log.Contains(c.message)) << (log.Count() ? log.Messages()[0] : "no message");
        }
        else
        {
            EXPECT_EQ(log.Count(), 0u);
        }
        // Appended entries are copied whole, the third reference with them.
        if (c.expected > c.current)
        {
            EXPECT_EQ(settings.GetTextureIDTable()[std::size_t(c.expected - 1)].third, third->GetTextureID());
        }
    }
}
} // namespace
