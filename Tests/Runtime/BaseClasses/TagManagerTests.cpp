/*
 * Checks the tag and layer tables through their free functions, and the binary form in which a
 * TagManager object reads and writes them. The tables are shared by the whole test program rather
 * than held per manager, so the fixture restores the defaults before each test. The expected bytes
 * are put together by hand with the Put helpers and compared with what the transfer classes
 * consume and produce, so a change in field order, padding or count shows up as a byte difference.
 */
#include "Tests/Runtime/BaseClasses/ObjectModelTestFixtures.h"

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"

using namespace ObjectModelTest;

namespace
{
    class TagManagerTest : public ObjectModelFixture
    {
    protected:
        // Without the reset, a tag one test registers, such as 20000, would still be in the tables
        // when the next test starts.
        void SetUp() override
        {
            ObjectModelFixture::SetUp();
            RestoreDefaultTagsAndLayers();
        }
    };

    // Copies the value in the machine's own byte order, so it matches a transfer that writes
    // without swapping bytes.
    void PutInt(std::vector<UInt8>& bytes, SInt32 value)
    {
        const UInt8* p = reinterpret_cast<const UInt8*>(&value);
        bytes.insert(bytes.end(), p, p + 4);
    }

    // Writes the length, the characters without a terminator, then zeros up to a multiple of 4.
    // The padding counts from the start of the whole buffer, which works because each piece before
    // it ended aligned. "Bag" takes 4 + 3 + 1 = 8 bytes, an empty string just the 4 of its length.
    void PutString(std::vector<UInt8>& bytes, const std::string& text)
    {
        PutInt(bytes, (SInt32)text.size());
        bytes.insert(bytes.end(), text.begin(), text.end());
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }

    // A stored tag manager: the tag list, then the 32 layer names.
    std::vector<UInt8> StoredTagManager(const std::vector<std::string>& tags, const std::string (&layers)[32])
    {
        std::vector<UInt8> bytes;
        PutInt(bytes, (SInt32)tags.size());
        for (const std::string& tag : tags)
            PutString(bytes, tag);
        // No count goes before the layers: there are always 32, and a nameless one still takes its
        // 4 length bytes.
        for (int i = 0; i < 32; ++i)
            PutString(bytes, layers[i]);
        return bytes;
    }
}

TEST_F(TagManagerTest, BuiltInTagsAndLayersConvertBothWays)
{
    struct TagCase { int tag; const char* name; };
    // Number 4 is missing from the table because it has no name; it is checked on its own below.
    const TagCase tags[] = { { 0, "Untagged" }, { 1, "Respawn" }, { 2, "Finish" }, { 3, "EditorOnly" },
        { 5, "MainCamera" }, { 6, "Player" }, { 7, "GameController" } };
    for (const TagCase& c : tags)
    {
        EXPECT_EQ(c.tag, TagNumberFromName(c.name));
        EXPECT_EQ(c.name, TagNameFromNumber(c.tag));
    }
    // A number without a tag gives an empty name and an unknown name gives -1, since 0 is a real
    // tag, "Untagged".
    EXPECT_EQ("", TagNameFromNumber(4));
    EXPECT_EQ(-1, TagNumberFromName("NoSuchTag"));
    EXPECT_EQ(6, StringToTag("Player"));

    struct LayerCase { int layer; const char* name; };
    const LayerCase layers[] = { { 0, "Default" }, { 1, "TransparentFX" }, { 2, "Ignore Raycast" }, { 4, "Water" } };
    for (const LayerCase& c : layers)
    {
        EXPECT_EQ(c.layer, LayerIndexFromName(c.name));
        EXPECT_EQ(c.name, LayerNameFromIndex(c.layer));
    }
    EXPECT_EQ("", LayerNameFromIndex(3));
    EXPECT_EQ(-1, LayerIndexFromName("NoSuchLayer"));
    EXPECT_EQ(0, DefaultLayerIndex());

    LogRecorder log;
    // 32 is the first index past the layers. It gives an empty name like the nameless layer 3, and
    // is reported once in the log.
    EXPECT_EQ("", LayerNameFromIndex(32));
    EXPECT_EQ(1, log.CountContaining("Layer index out of bounds"));
}

TEST_F(TagManagerTest, StoredTagsAndLayersAreReadAndWrittenBack)
{
    std::string layers[32];
    const char* builtin[8] = { "Default", "TransparentFX", "Ignore Raycast", "", "Water", "", "", "" };
    for (int i = 0; i < 8; ++i)
        layers[i] = builtin[i];
    layers[3] = "Ignored";      // built-in slots are not read
    layers[8] = "Board";
    layers[9] = "Water";        // a project layer named like a built-in one
    const std::vector<UInt8> stored = StoredTagManager({ "Grocery", "Bag", "" }, layers);

    TagManager* manager = ProduceObject<TagManager>();
    LogRecorder log;
    {
        MemoryCacheReader reader(stored.data(), stored.size());
        BinaryReadTransfer transfer(0);
        transfer.SetCachedReader(reader, 0, stored.size());
        manager->TransferRead(transfer);
        // Reading has to use up exactly the stored bytes, so the name in slot 3 is consumed
        // although it is not taken over.
        EXPECT_EQ(stored.size(), transfer.EndReading());
    }
    // Project tags are numbered from 20000 by their place in the list, and the empty third one
    // gets 20002 like any other.
    EXPECT_EQ(20000, TagNumberFromName("Grocery"));
    EXPECT_EQ(20001, TagNumberFromName("Bag"));
    EXPECT_EQ(20002, TagNumberFromName(""));
    EXPECT_EQ("Bag", TagNameFromNumber(20001));
    // Layer 4 already holds "Water". Index 9 still gets the name, but looking the name up keeps
    // giving 4.
    EXPECT_EQ(1, log.CountContaining("Default GameObject BitMask: Water already registered"));
    EXPECT_EQ("Water", LayerNameFromIndex(9));
    EXPECT_EQ(4, LayerIndexFromName("Water"));
    EXPECT_EQ("", LayerNameFromIndex(3));
    EXPECT_EQ(8, LayerIndexFromName("Board"));
    // The manager writes slot 3 with its built-in empty name, not the "Ignored" that was read
    // past, so the expected bytes must have it empty too.
    layers[3] = "";
    layers[8] = "Board";
    // Slots 3, 5, 6 and 7 have no name either but are built in, and 8 and 9 are taken, which
    // leaves 10.
    EXPECT_EQ(10, LayerIndexFromName(""));     // the lowest project layer without a name

    dynamic_array<UInt8> written(kMemSerialization);
    {
        MemoryCacheWriter writer(written);
        BinaryWriteTransfer transfer(0);
        transfer.SetCachedWriter(writer);
        manager->TransferWrite(transfer);
        EXPECT_TRUE(transfer.CompleteWriting());
    }
    EXPECT_EQ(StoredTagManager({ "Grocery", "Bag", "" }, layers), std::vector<UInt8>(written.begin(), written.end()));

    // A project without tags writes one empty string.
    RestoreDefaultTagsAndLayers();
    dynamic_array<UInt8> empty(kMemSerialization);
    {
        MemoryCacheWriter writer(empty);
        BinaryWriteTransfer transfer(0);
        transfer.SetCachedWriter(writer);
        // Only the tables were reset since the first write, not the manager, so different bytes
        // here show that it writes the shared tables.
        manager->TransferWrite(transfer);
        EXPECT_TRUE(transfer.CompleteWriting());
    }
    std::string defaults[32];
    for (int i = 0; i < 8; ++i)
        defaults[i] = builtin[i];
    EXPECT_EQ(StoredTagManager({ "" }, defaults), std::vector<UInt8>(empty.begin(), empty.end()));

    TypeTree tree;
    TypeTreeTransfer typeTree(tree, 0, manager, sizeof(TagManager));
    manager->TransferTypeTree(typeTree);
    EXPECT_STREQ("TagManager", tree.m_Type.c_str());
    // One child for the tag list and one for each of the 32 layers, which are separate named
    // fields and not an array.
    ASSERT_EQ(33u, tree.m_Children.size());
    EXPECT_STREQ("tags", tree.m_Children.front().m_Name.c_str());
    EXPECT_EQ(0x800u, tree.m_Children.front().m_MetaFlag & 0x800u);
    // The tags are child 0, so layer n is child n + 1: child 8 is layer 7, the last built-in one,
    // and the next is layer 8, the first of the project.
    auto builtinLayer = std::next(tree.m_Children.begin(), 8);
    EXPECT_STREQ("Builtin Layer 7", builtinLayer->m_Name.c_str());
    EXPECT_EQ(0x10u, builtinLayer->m_MetaFlag & 0x10u);
    EXPECT_STREQ("User Layer 8", std::next(builtinLayer)->m_Name.c_str());
    EXPECT_EQ(0u, std::next(builtinLayer)->m_MetaFlag & 0x10u);

    RestoreDefaultTagsAndLayers();
    DestroySingleObject(manager);
}

// Name to number and number to name are separate mappings, and each one keeps its first entry. A
// call can therefore fail in one and succeed in the other.
TEST_F(TagManagerTest, DuplicateTagsKeepTheFirstMapping)
{
    LogRecorder log;
    // The name already belongs to 6, so the lookup by name stays there, but 20000 was free and
    // takes the name.
    AddTagName(20000, "Player");
    EXPECT_EQ(1, log.CountContaining("Default GameObject Tag: Player already registered"));
    EXPECT_EQ(6, TagNumberFromName("Player"));
    EXPECT_EQ("Player", TagNameFromNumber(20000));
    // Now the number is the one in use, so "Other" is turned away and 20000 stays "Player".
    AddTagName(20000, "Other");
    EXPECT_EQ(1, log.CountContaining("Default GameObject Tag for name: Other already registered"));
    EXPECT_EQ("Player", TagNameFromNumber(20000));
}
