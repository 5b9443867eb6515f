// Player settings: stored layout in the four transfer families, the targetResolution
// conversion, consistency clamps, colour-space choice, orientation flags, audio session options,
// the field renames and the default cursor.

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/CursorState.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/ObjectDataUtility.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/BaseClasses/BehaviourTestSupport.h"
#include "Tests/Runtime/Misc/ResourceTestSupport.h"

namespace
{
    using ObjectModelTest::LogRecorder;

    // Owns the objects a test creates. Make produces a settings object with its default values and
    // notes it in the list; tests that create other objects push them there themselves, and
    // TearDown destroys the whole list.
    class PlayerSettingsTest : public ObjectModelTest::ObjectModelFixture
    {
    protected:
        PlayerSettings* Make()
        {
            PlayerSettings* settings = ProduceObject<PlayerSettings>();
            made.push_back(settings);
            return settings;
        }
        void TearDown() override
        {
            // The slot is emptied before the objects go, so that it never points at a destroyed
            // settings object, even when a failed assertion ended the test early.
            if (GetManagerFromContext(ManagerContext::kPlayerSettings) != nullptr)
                SetManagerInContext(ManagerContext::kPlayerSettings, nullptr);
            for (Object* object : made)
                DestroySingleObject(object);
        }
        // Raw pointers that this fixture owns. An object must be listed once only, since TearDown
        // destroys each entry, and a test must not destroy a listed object itself.
        std::vector<Object*> made;
    };

    // Stands for a texture: reports the Texture2D class.
    class FakeTexture : public Object
    {
    public:
        explicit FakeTexture(MemLabelId label) : Object(label) {}
        // The reported class is all that sets this object apart from the game object which the
        // cursor test expects to be refused; it carries no image data.
        int GetClassID() const override { return ClassID(Texture2D); }
    };

    // Little-endian words of the expected stream.
    struct ByteStream
    {
        std::vector<UInt8> bytes;
        // Appends the four bytes as they lie in memory, so the result is little-endian on a
        // little-endian host. The append methods return the stream itself so that a layout can be
        // written as one chain.
        ByteStream& Int(SInt32 value)
        {
            UInt8 word[4];
            std::memcpy(word, &value, 4);
            bytes.insert(bytes.end(), word, word + 4);
            return *this;
        }
        ByteStream& Float(float value)
        {
            // Goes through the bit pattern, not a numeric conversion: 1.0f becomes 0x3F800000 and
            // is appended as 00 00 80 3F.
            SInt32 word;
            std::memcpy(&word, &value, 4);
            return Int(word);
        }
        ByteStream& Bytes(std::initializer_list<UInt8> values)
        {
            bytes.insert(bytes.end(), values);
            return *this;
        }
    };

    // Runs a real write transfer. The object is taken by non-const reference because writing can
    // change it: an older targetResolution code is converted in the object as a side effect.
    dynamic_array<UInt8> WriteSettings(Object& object)
    {
        dynamic_array<UInt8> buffer(kMemSerialization);
        WriteObjectToBuffer(object, buffer);
        return buffer;
    }

    std::vector<UInt8> SettingsToBytes(const dynamic_array<UInt8>& buffer)
    {
        return std::vector<UInt8>(buffer.begin(), buffer.end());
    }

    // Looks at direct children only and returns the first one with that name, or null when there
    // is none, so callers test the result before using it where a missing field should fail
    // cleanly.
    const TypeTree* SettingsChild(const TypeTree& node, const char* name)
    {
        for (const TypeTree& child : node.m_Children)
            if (std::strcmp(child.m_Name.c_str(), name) == 0)
                return &child;
        return nullptr;
    }

    // Lists the names of the direct children in stored order, without descending, so that a whole
    // level of the tree can be compared at once.
    std::vector<std::string> ChildNames(const TypeTree& node)
    {
        std::vector<std::string> names;
        for (const TypeTree& child : node.m_Children)
            names.push_back(child.m_Name.c_str());
        return names;
    }

    // Records each ID that a remap pass offers and swaps a single one: from becomes to, and other
    // IDs come back unchanged. Left at its defaults it maps 0 to 0 and so alters nothing, which
    // suits tests that only need the pass to run.
    class SettingsRecordingFunctor : public GenerateIDFunctor
    {
    public:
        SInt32 GenerateInstanceID(SInt32 oldInstanceID, UInt32) override
        {
            seen.push_back(oldInstanceID);
            return oldInstanceID == from ? to : oldInstanceID;
        }
        SInt32 from = 0;
        SInt32 to = 0;
        std::vector<SInt32> seen;
    };
}

TEST_F(PlayerSettingsTest, DefaultsWrittenAndReadBackKeepEveryValue)
{
    PlayerSettings& written = *Make();
    // The sizes in the next comment add up as 24 bytes to the end of the first ints, 48 after the
    // hotspot, 72, 76, 88 and 96 after the 7 bools, 116, 128, 136, 152, 156, 160, 176 after the
    // rect, 184 after the ratios and 212 at the end. A new or resized field moves every later
    // offset used in these tests.
    const dynamic_array<UInt8> buffer = WriteSettings(written);
    // 4 + 5 ints, two empty strings, reference, hotspot, 6 ints, 2 bools + pad, 3 ints, 7 bools
    // + pad, 17 bools + pad, 2 words + bool + pad, 2 ints, colour, int, empty string, rect,
    // aspect ratios + pad, the bundle identifier (4 + 23 + 1).
    EXPECT_EQ(buffer.size(), 212u);

    // The start of the stream, word by word.
    ByteStream expected;
    // This prefix covers bytes 0 to 95. Fields from there up to the aspect ratios at byte 176 are
    // not compared word by word; the read-back below samples them.
    expected.Bytes({0, 0, 0, 0})                        // AndroidProfiler, align
        .Int(0).Int(2).Int(1).Int(0).Int(60)           // orientation, device, GLES, resolution, accelerometer
        .Int(0).Int(0)                                 // companyName, productName
        .Int(0).Int(0)                                 // defaultCursor
        .Float(0.0f).Float(0.0f)                       // cursorHotspot
        .Int(1024).Int(768).Int(960).Int(600)          // screen sizes
        .Int(1).Int(0)                                 // rendering path, colour space
        .Bytes({1, 0, 0, 0})                           // m_MTRendering, m_UseDX11, align
        .Int(-1).Int(-1).Int(1)                        // activity indicators, resolution dialog
        .Bytes({1, 1, 1, 1, 1, 1, 0, 0});              // autorotation x4, OS autorotation, 32-bit, 24-bit, align
    // Fatal on purpose: the next line copies that many bytes from the buffer and would run past
    // its end if the stream were shorter.
    ASSERT_GE(buffer.size(), expected.bytes.size());
    EXPECT_EQ(std::vector<UInt8>(buffer.begin(), buffer.begin() + expected.bytes.size()), expected.bytes);

    // The last 36 bytes: aspect ratios (4:3, 5:4, 16:10, 16:9, Others, align) and the identifier.
    ByteStream tail;
    tail.Bytes({1, 1, 1, 1, 1, 0, 0, 0}).Int(23);
    // 36 is 8 bytes of ratios with padding, 4 of string length, 23 characters and 1 padding byte,
    // which puts the tail at 212 - 36 = 176. The characters therefore start 12 bytes in and end at
    // 35.
    const std::size_t tailStart = buffer.size() - 36;
    EXPECT_EQ(std::vector<UInt8>(buffer.begin() + tailStart, buffer.begin() + tailStart + 12), tail.bytes);
    EXPECT_EQ(std::string(buffer.begin() + tailStart + 12, buffer.begin() + tailStart + 35), "com.Company.ProductName");

    // Read into an object whose every field differs.
    PlayerSettings& read = *Make();
    // Values unlike the defaults make the test meaningful: a field that the read skipped would
    // keep its odd value here, while in a fresh object it would pass unnoticed.
    read.targetDevice = 7;
    read.accelerometerFrequency = 0;
    read.companyName = "Someone";
    read.cursorHotspot = Vector2f(3.0f, 4.0f);
    read.defaultScreenHeightWeb = 1;
    read.m_MTRendering = false;
    read.iosShowActivityIndicatorOnLoading = 3;
    read.use24BitDepthBuffer = true;
    read.runInBackground = true;
    read.gpuSkinning = false;
    read.macFullscreenMode = 0;
    read.xboxSpeechDB = 9;
    read.wiiHio2Usage = 5;
    read.wiiLoadingScreenBackground = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    read.wiiLoadingScreenPeriod = 1;
    read.wiiLoadingScreenRect = Rectf(1.0f, 2.0f, 3.0f, 4.0f);
    read.m_SupportedAspectRatios.aspect16by9 = false;
    read.m_SupportedAspectRatios.others = false;
    read.iPhoneBundleIdentifier = "x";
    ReadObjectFromBuffer(read, buffer);

    EXPECT_EQ(read.targetDevice, 2);
    EXPECT_EQ(read.accelerometerFrequency, 60);
    EXPECT_EQ(read.companyName, "");
    EXPECT_EQ(read.cursorHotspot, Vector2f(0.0f, 0.0f));
    EXPECT_EQ(read.defaultScreenHeightWeb, 600);
    EXPECT_TRUE(read.m_MTRendering);
    EXPECT_EQ(read.iosShowActivityIndicatorOnLoading, -1);
    EXPECT_FALSE(read.use24BitDepthBuffer);
    EXPECT_FALSE(read.runInBackground);
    EXPECT_TRUE(read.gpuSkinning);
    EXPECT_EQ(read.macFullscreenMode, 2);
    EXPECT_EQ(read.xboxSpeechDB, 0u);
    EXPECT_EQ(read.wiiHio2Usage, -1);
    EXPECT_EQ(read.wiiLoadingScreenBackground, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(read.wiiLoadingScreenPeriod, 1000);
    EXPECT_EQ(read.wiiLoadingScreenRect, Rectf());
    EXPECT_TRUE(read.m_SupportedAspectRatios.aspect16by9);
    EXPECT_TRUE(read.m_SupportedAspectRatios.others);
    EXPECT_EQ(read.iPhoneBundleIdentifier, "com.Company.ProductName");
    EXPECT_EQ(read.absoluteURL, "");
    EXPECT_EQ(read.srcValue, "");

    // And the same bytes again when written once more.
    EXPECT_EQ(SettingsToBytes(WriteSettings(read)), SettingsToBytes(buffer));
}

TEST_F(PlayerSettingsTest, AspectRatiosAreStoredInTheirOrder)
{
    PlayerSettings& settings = *Make();
    AspectRatios& ratios = settings.m_SupportedAspectRatios;
    // The pattern is lopsided so that a reversed order shows: these flags are stored as 0 1 0 0 1,
    // and backwards they would read 1 0 0 1 0.
    ratios.aspect4by3 = false;
    ratios.aspect5by4 = true;
    ratios.aspect16by10 = false;
    ratios.aspect16by9 = false;
    ratios.others = true;
    const dynamic_array<UInt8> buffer = WriteSettings(settings);
    // The distance from the end holds only while the bundle identifier keeps its 23-character
    // default, because that string is stored after the ratios.
    const std::size_t start = buffer.size() - 36;
    EXPECT_EQ(std::vector<UInt8>(buffer.begin() + start, buffer.begin() + start + 8),
        (std::vector<UInt8>{0, 1, 0, 0, 1, 0, 0, 0}));

    PlayerSettings& read = *Make();
    ReadObjectFromBuffer(read, buffer);
    EXPECT_FALSE(read.m_SupportedAspectRatios.aspect4by3);
    EXPECT_TRUE(read.m_SupportedAspectRatios.aspect5by4);
    EXPECT_FALSE(read.m_SupportedAspectRatios.aspect16by10);
    EXPECT_FALSE(read.m_SupportedAspectRatios.aspect16by9);
    EXPECT_TRUE(read.m_SupportedAspectRatios.others);
}

TEST_F(PlayerSettingsTest, TargetResolutionOlderCodesAreConvertedInEveryTransfer)
{
    // Only two codes change: 1 becomes 6 and 2 becomes 0. All others pass through, including -1
    // and 12, which lie outside the listed run. As 6 and 0 map to themselves, converting an object
    // a second time does no harm.
    const struct { int stored; int converted; } cases[] = {
        {0, 0}, {1, 6}, {2, 0}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {-1, -1}, {12, 12},
    };
    // The padded AndroidProfiler flag takes 4 bytes and orientation, device and GLES level take 12
    // more, so the resolution is the word at 16.
    const std::size_t kTargetResolutionOffset = 16;
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.stored);
        PlayerSettings& written = *Make();
        written.targetResolution = entry.stored;
        const dynamic_array<UInt8> buffer = WriteSettings(written);
        SInt32 stored = 0;
        std::memcpy(&stored, buffer.data() + kTargetResolutionOffset, 4);
        // The order inside the transfer matters: the value goes out first and is converted
        // afterwards. For code 1 the buffer holds 1 while the object ends up with 6, so a reader
        // has to convert too, as the check on the second object shows.
        EXPECT_EQ(stored, entry.stored) << "a write stores the value it found";
        EXPECT_EQ(written.targetResolution, entry.converted) << "and leaves the object converted";

        PlayerSettings& read = *Make();
        ReadObjectFromBuffer(read, buffer);
        EXPECT_EQ(read.targetResolution, entry.converted);
    }

    // The type-tree and remap passes convert as well.
    PlayerSettings& settings = *Make();
    settings.targetResolution = 1;
    TypeTree tree;
    // The tree is built from a live object, which is why a pass that only describes the layout can
    // still change the object's targetResolution.
    TypeTreeTransfer typeTree(tree, 0, &settings, sizeof(settings));
    settings.TransferTypeTree(typeTree);
    EXPECT_EQ(settings.targetResolution, 6);

    // Starts from 2 this time, as the type-tree pass has left 6, a code that conversion does not
    // alter and that would prove nothing.
    settings.targetResolution = 2;
    PPtrRemapTransfer remap(0, true);
    SettingsRecordingFunctor functor;
    remap.SetGenerateIDFunctor(&functor);
    settings.TransferRemap(remap);
    EXPECT_EQ(settings.targetResolution, 0);
}

TEST_F(PlayerSettingsTest, TypeTreeDescribesTheStoredLayout)
{
    PlayerSettings& settings = *Make();
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &settings, sizeof(settings));
    settings.TransferTypeTree(transfer);

    EXPECT_STREQ(tree.m_Name.c_str(), "Base");
    EXPECT_STREQ(tree.m_Type.c_str(), "PlayerSettings");
    EXPECT_EQ(tree.m_Version, 2);
    const std::vector<std::string> names = ChildNames(tree);
    // Fatal because the fixed indexes below, up to 54, would otherwise read past the end of the
    // list. The count covers top-level fields only; the five ratios are children of one of them.
    ASSERT_EQ(names.size(), 56u);
    EXPECT_EQ(names.front(), "AndroidProfiler");
    EXPECT_EQ(names[8], "defaultCursor");
    // These two stored names contain spaces and differ from the members overrideIPodMusic and
    // prepareIOSForRecording. They are what the type tree records, so renaming a member must not
    // change them.
    EXPECT_EQ(names[32], "Override IPod Music");
    EXPECT_EQ(names[33], "Prepare IOS For Recording");
    EXPECT_EQ(names[54], "m_SupportedAspectRatios");
    EXPECT_EQ(names.back(), "iPhoneBundleIdentifier");

    // Alignment follows exactly the fields the layout pads after (strings align themselves).
    std::vector<std::string> aligned;
    // Strings are left out by type, so the list shows just the places where the layout itself asks
    // for padding.
    for (const TypeTree& child : tree.m_Children)
        if ((child.m_MetaFlag & kAlignBytesAfter) != 0 && std::strcmp(child.m_Type.c_str(), "string") != 0)
            aligned.push_back(child.m_Name.c_str());
    // accelerometerFrequency ends at byte 24, already a multiple of 4, so its flag adds no bytes;
    // the tree must carry it all the same. The others follow runs of bools, such as the 7 that are
    // padded to 8.
    EXPECT_EQ(aligned, (std::vector<std::string>{"AndroidProfiler", "accelerometerFrequency", "m_UseDX11",
        "use24BitDepthBuffer", "xboxEnableFitness", "xboxEnableHeadOrientation"}));

    const TypeTree* cursor = SettingsChild(tree, "defaultCursor");
    ASSERT_NE(cursor, nullptr);
    EXPECT_STREQ(cursor->m_Type.c_str(), "PPtr<Texture2D>");
    EXPECT_EQ(ChildNames(*cursor), (std::vector<std::string>{"m_FileID", "m_PathID"}));

    const TypeTree* hotspot = SettingsChild(tree, "cursorHotspot");
    ASSERT_NE(hotspot, nullptr);
    EXPECT_STREQ(hotspot->m_Type.c_str(), "Vector2f");
    EXPECT_EQ(hotspot->m_MetaFlag & 0x200000u, 0x200000u);

    const TypeTree* background = SettingsChild(tree, "wiiLoadingScreenBackground");
    ASSERT_NE(background, nullptr);
    EXPECT_STREQ(background->m_Type.c_str(), "ColorRGBA");
    EXPECT_EQ(background->m_ByteSize, 16);
    EXPECT_STREQ(SettingsChild(tree, "xboxSpeechDB")->m_Type.c_str(), "UInt32");

    const TypeTree* ratios = SettingsChild(tree, "m_SupportedAspectRatios");
    ASSERT_NE(ratios, nullptr);
    EXPECT_STREQ(ratios->m_Type.c_str(), "AspectRatios");
    EXPECT_EQ(ChildNames(*ratios), (std::vector<std::string>{"4:3", "5:4", "16:10", "16:9", "Others"}));
    for (const TypeTree& ratio : ratios->m_Children)
        EXPECT_STREQ(ratio.m_Type.c_str(), "bool");
    // The flag sits on the last ratio and not on the parent node, which is why
    // m_SupportedAspectRatios is absent from the aligned list above. Five bools plus 3 padding
    // bytes give the 8 bytes seen in the stream.
    EXPECT_NE(ratios->m_Children.back().m_MetaFlag & kAlignBytesAfter, 0u);
}

TEST_F(PlayerSettingsTest, RemapVisitsOnlyTheDefaultCursor)
{
    PlayerSettings& settings = *Make();
    settings.defaultCursor.SetInstanceID(40);
    SettingsRecordingFunctor functor;
    functor.from = 40;
    functor.to = 88;
    PPtrRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    settings.TransferRemap(remap);
    // Exactly one ID may be offered. A second reference field in the settings would add an entry
    // here, and the new ID 88 shows that the functor's answer is written back into the object.
    EXPECT_EQ(functor.seen, std::vector<SInt32>{40});
    EXPECT_EQ(settings.defaultCursor.GetInstanceID(), 88);
}

TEST_F(PlayerSettingsTest, CheckConsistencyClampsRenderingPathAndColorSpace)
{
    // The rendering path is held to 0..2 and the colour space to 0..1, each at its nearest end: -5
    // gives 0, 9 gives 2, 7 gives 1 and -1 gives 0. The last three rows pair in-range values,
    // which must stay, with one more excess.
    const struct { int path; int pathAfter; int space; int spaceAfter; } cases[] = {
        {-5, 0, 7, 1}, {9, 2, -1, 0}, {0, 0, 0, 0}, {2, 2, 1, 1}, {1, 1, 3, 1},
    };
    PlayerSettings& settings = *Make();
    LogRecorder log;
    for (const auto& entry : cases)
    {
        // Both fields are set anew in each round, so sharing one object carries nothing over from
        // the previous row.
        settings.m_RenderingPath = entry.path;
        settings.m_ActiveColorSpace = entry.space;
        settings.CheckConsistency();
        EXPECT_EQ(settings.m_RenderingPath, entry.pathAfter) << entry.path;
        EXPECT_EQ(settings.m_ActiveColorSpace, entry.spaceAfter) << entry.space;
    }
    EXPECT_TRUE(log.GetMessages().empty()) << "repairs are silent";
}

TEST_F(PlayerSettingsTest, ColorSpaceNeedsSRGBSupportAndIsDecidedOnce)
{
    // Linear, 1, is granted only with sRGB support; without it the choice falls back to gamma, 0,
    // whatever the settings ask for.
    EXPECT_EQ(PlayerSettings::ChooseColorSpace(1, true), 1);
    EXPECT_EQ(PlayerSettings::ChooseColorSpace(0, true), 0);
    EXPECT_EQ(PlayerSettings::ChooseColorSpace(1, false), 0);

    // The active colour space is shared by the whole process, so it is saved here and put back at
    // the end for the tests that follow.
    const int previous = GetActiveColorSpace();
    PlayerSettings& settings = *Make();
    settings.m_ActiveColorSpace = 1;
    // This program has no graphics device: gamma.
    EXPECT_EQ(settings.GetDesiredColorSpace(), 0);

    // The uninitialized marker is what lets the awake call decide. With a value already in the
    // slot the call would keep it and the check would say nothing about the choice.
    SetActiveColorSpace(kUninitializedColorSpace);
    settings.AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(GetActiveColorSpace(), 0);

    // Once decided, a later awake leaves the slot alone.
    SetActiveColorSpace(kLinearColorSpace);
    // The settings now ask for gamma, and there is no device either, so a fresh decision would
    // give 0. Finding 1 afterwards proves that the slot was left alone.
    settings.m_ActiveColorSpace = 0;
    settings.AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(GetActiveColorSpace(), 1);
    SetActiveColorSpace(previous);
}

TEST_F(PlayerSettingsTest, AutorotationFlagsByOrientation)
{
    PlayerSettings& settings = *Make();
    // Index 0 is portrait, 1 upside down, 2 landscape right and 3 landscape left. Right and left
    // get different values so that swapping those two indexes would fail.
    settings.allowedAutorotateToPortrait = true;
    settings.allowedAutorotateToPortraitUpsideDown = false;
    settings.allowedAutorotateToLandscapeRight = false;
    settings.allowedAutorotateToLandscapeLeft = true;
    LogRecorder log;
    EXPECT_TRUE(settings.GetAutorotationAllowed(0));
    EXPECT_FALSE(settings.GetAutorotationAllowed(1));
    EXPECT_FALSE(settings.GetAutorotationAllowed(2));
    EXPECT_TRUE(settings.GetAutorotationAllowed(3));
    EXPECT_EQ(log.CountContaining("orientation out of range"), 0);

    settings.allowedAutorotateToLandscapeRight = true;
    EXPECT_TRUE(settings.GetAutorotationAllowed(2));
    // An index outside 0..3 is answered with false and one logged message, hence two messages for
    // 4 and -1. The in-range queries before them logged none.
    EXPECT_FALSE(settings.GetAutorotationAllowed(4));
    EXPECT_FALSE(settings.GetAutorotationAllowed(-1));
    EXPECT_EQ(log.CountContaining("orientation out of range"), 2);
}

TEST_F(PlayerSettingsTest, AudioSessionAndGraphicsLevelQueries)
{
    PlayerSettings& settings = *Make();
    // Recording decides first and gives category 4 whether or not music is overridden; without it
    // the override picks 2 over 1. Mixing with others ignores recording and is simply the opposite
    // of the override, so the last row yields 4 and no mixing.
    const struct { bool recording; bool overrideMusic; int category; } cases[] = {
        {false, false, 1}, {false, true, 2}, {true, false, 4}, {true, true, 4},
    };
    for (const auto& entry : cases)
    {
        settings.prepareIOSForRecording = entry.recording;
        settings.overrideIPodMusic = entry.overrideMusic;
        EXPECT_EQ(settings.GetAudioSessionCategory(), entry.category);
        EXPECT_EQ(settings.GetForceMixWithOthers(), !entry.overrideMusic);
    }

    // The two settings are probed from both sides, since each enables one level and must refuse
    // the other: 0 goes with level 1 and 3 with level 2.
    settings.targetGlesGraphics = 0;
    EXPECT_TRUE(settings.UsesGlesGraphicsLevel(1));
    EXPECT_FALSE(settings.UsesGlesGraphicsLevel(2));
    settings.targetGlesGraphics = 3;
    EXPECT_FALSE(settings.UsesGlesGraphicsLevel(1));
    EXPECT_TRUE(settings.UsesGlesGraphicsLevel(2));
}

TEST_F(PlayerSettingsTest, ManagerIsFoundInItsSlotOnly)
{
    EXPECT_EQ(GetPlayerSettingsPtr(), nullptr);
    PlayerSettings& settings = *Make();
    SetManagerInContext(ManagerContext::kPlayerSettings, &settings);
    EXPECT_EQ(GetPlayerSettingsPtr(), &settings);
    // The settings object is still alive after this, held by the fixture's list, so the null that
    // follows shows the lookup depends on the slot and not on whether such an object exists.
    SetManagerInContext(ManagerContext::kPlayerSettings, nullptr);
    EXPECT_EQ(GetPlayerSettingsPtr(), nullptr);
}

TEST_F(PlayerSettingsTest, ClassListRegistersTheManagerWithItsCode)
{
    // The callback is compared by address, so the class list must name this very function. The
    // record is then looked up by class ID, which ties the ID to the name, the factory and the
    // base class.
    EXPECT_EQ(GetRegisterClassCallback(ClassID(PlayerSettings)), &PlayerSettings::RegisterClassRecord);
    const ClassRecord* record = ClassIDToClassRecord(ClassID(PlayerSettings));
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->name, "PlayerSettings");
    EXPECT_EQ(record->factory, &PlayerSettings::CreateInstance);
    EXPECT_EQ(GetSuperClassID(ClassID(PlayerSettings)), ClassID(GlobalGameManager));
}

TEST_F(PlayerSettingsTest, ClassInitializeRegistersTheWebScreenSizeRenames)
{
    PlayerSettings::InitializeClass();
    const auto& renames = TransferNameConversions::Get().m_FieldRenames;
    // Renames are keyed by class and current field name, and the entry holds the older names. Data
    // stored under defaultWebScreenWidth can thus be matched to defaultScreenWidthWeb.
    const auto width = renames.find({"PlayerSettings", "defaultScreenWidthWeb"});
    ASSERT_NE(width, renames.end());
    EXPECT_EQ(width->second.count("defaultWebScreenWidth"), 1u);
    const auto height = renames.find({"PlayerSettings", "defaultScreenHeightWeb"});
    ASSERT_NE(height, renames.end());
    EXPECT_EQ(height->second.count("defaultWebScreenHeight"), 1u);
}

TEST_F(PlayerSettingsTest, PostInitializeSetsTheDefaultCursorWhenItResolves)
{
    // Drops any state left by an earlier test, because the checks below rely on the changed flag
    // starting out false. The calls then remove one obstacle at a time: no settings, a null
    // cursor, an object of the wrong class and at last a texture.
    DestroyCursorState();
    PlayerSettings::PostInitializeClass(); // no settings yet: nothing
    EXPECT_FALSE(GetCursorState().changed);

    PlayerSettings& settings = *Make();
    SetManagerInContext(ManagerContext::kPlayerSettings, &settings);
    settings.cursorHotspot = Vector2f(2.0f, 5.0f);
    PlayerSettings::PostInitializeClass(); // null cursor: untouched
    EXPECT_FALSE(GetCursorState().changed);

    GameObject* notATexture = ObjectModelTest::MakeGameObject("NotATexture");
    made.push_back(notATexture);
    settings.defaultCursor.SetInstanceID(notATexture->GetInstanceID());
    PlayerSettings::PostInitializeClass(); // another class: untouched
    EXPECT_FALSE(GetCursorState().changed);

    FakeTexture* texture = NewObjectWithLabel<FakeTexture>(kMemBaseObject);
    // The cursor reference stores an instance ID, so the object has to be registered under one
    // before the settings can refer to it and the reference can resolve.
    AllocateAndRegisterInstanceID(texture);
    made.push_back(texture);
    settings.defaultCursor.SetInstanceID(texture->GetInstanceID());
    PlayerSettings::PostInitializeClass();
    const CursorState& cursor = GetCursorState();
    EXPECT_TRUE(cursor.changed);
    // Both the default and the current cursor are set, so the chosen texture takes effect at once
    // and also remains the one to return to.
    EXPECT_EQ(cursor.current.textureInstanceID, texture->GetInstanceID());
    EXPECT_EQ(cursor.defaultCursor.textureInstanceID, texture->GetInstanceID());
    EXPECT_EQ(cursor.defaultCursor.hotspotX, 2.0f);
    EXPECT_EQ(cursor.defaultCursor.hotspotY, 5.0f);
    // The state still holds the texture's ID, and the fixture is about to destroy that texture.
    DestroyCursorState();
}

namespace
{
    // Fixture for settings that go through a real file. Its TearDown empties the manager slot and
    // drops the cursor state before the base fixture cleans up, so neither still refers to objects
    // from the file by then.
    class PlayerSettingsFileTest : public ResourceTest::ResourceFixture
    {
    protected:
        void TearDown() override
        {
            SetManagerInContext(ManagerContext::kPlayerSettings, nullptr);
            DestroyCursorState();
            ResourceFixture::TearDown();
        }
    };
}

TEST_F(PlayerSettingsFileTest, SettingsReadFromAGlobalManagersFileKeepTheirValuesAndCursor)
{
    factories.Asset<ClassID(Texture2D)>();
    ResourceTest::StandInAsset* texture = ResourceTest::MakeAsset(ClassID(Texture2D), 7);
    PlayerSettings* written = ProduceObject<PlayerSettings>();
    written->defaultCursor.SetInstanceID(texture->GetInstanceID());
    written->cursorHotspot = Vector2f(1.5f, 2.5f);
    // An older code and, below, a path and a colour space out of range are written on purpose, to
    // show that loading converts and repairs what the file holds.
    written->targetResolution = 1;
    written->m_RenderingPath = 9;
    written->m_ActiveColorSpace = 7;
    written->runInBackground = true;
    written->productName = "Groceries";
    written->m_SupportedAspectRatios.aspect5by4 = false;
    written->iPhoneBundleIdentifier = "com.example.bagging";
    // The numbers are local IDs within the file: 1 for the settings and 2 for the texture. The
    // lookups by path further down depend on them.
    WriteAndForget("globalgamemanagers", "globalgamemanagers", {{written, 1}, {texture, 2}});

    const int previousColorSpace = GetActiveColorSpace();
    // Must come before the dereference, which loads and awakes the settings; otherwise the load
    // would find the colour space already decided.
    SetActiveColorSpace(kUninitializedColorSpace);
    const SInt32 id = manager->GetInstanceIDFromPathAndLocalID("globalgamemanagers", 1);
    Own(id);
    PlayerSettings* read = DynamicCastByClassID<PlayerSettings>(PPtrDereference(id));
    const int loadedColorSpace = GetActiveColorSpace();
    // Restored before the fatal check below, so that a failed load cannot leave the uninitialized
    // marker behind for other tests.
    SetActiveColorSpace(previousColorSpace);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->targetResolution, 6);
    // Out-of-range stored values are repaired when loaded; without a graphics device the
    // colour space decided at load is gamma.
    EXPECT_EQ(read->m_RenderingPath, 2);
    // The repaired setting asks for linear, 7 having been cut to 1, while the active space is 0.
    // The field keeps the request and the slot holds what could be granted.
    EXPECT_EQ(read->m_ActiveColorSpace, 1);
    EXPECT_EQ(loadedColorSpace, 0);
    EXPECT_TRUE(read->runInBackground);
    EXPECT_EQ(read->productName, "Groceries");
    EXPECT_FALSE(read->m_SupportedAspectRatios.aspect5by4);
    EXPECT_TRUE(read->m_SupportedAspectRatios.others);
    EXPECT_EQ(read->iPhoneBundleIdentifier, "com.example.bagging");
    EXPECT_EQ(read->accelerometerFrequency, 60);

    // The cursor reference names the texture of the same file.
    const SInt32 textureID = manager->GetInstanceIDFromPathAndLocalID("globalgamemanagers", 2);
    Own(textureID);
    // The stored reference is turned back into an instance ID on load, so it must equal the ID
    // found for local ID 2 in the same file.
    EXPECT_EQ(read->defaultCursor.GetInstanceID(), textureID);
    SetManagerInContext(ManagerContext::kPlayerSettings, read);
    // Clears the cursor state after the load, so that the change seen next can only come from the
    // post-initialize call, which finds the settings through the slot filled above.
    DestroyCursorState();
    PlayerSettings::PostInitializeClass();
    EXPECT_TRUE(GetCursorState().changed);
    EXPECT_EQ(GetCursorState().defaultCursor.textureInstanceID, textureID);
    EXPECT_EQ(GetCursorState().defaultCursor.hotspotX, 1.5f);
}
