// Quality settings: the six default levels, stored layout, consistency repair, the quality
// preference, the repair of a level list read empty, and what ApplySettings pushes.

#include <cstring>
#include <string>
#include <vector>

#include "PlatformDependent/iOS/PlatformServicesIPhone.h"
#include "PlatformDependent/iOS/PlayerPrefs.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/ObjectDataUtility.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/BaseClasses/BehaviourTestSupport.h"
#include "Tests/Runtime/Misc/ResourceTestSupport.h"

namespace
{
    // The settings read the quality preference through the table the platform installs at start-up.
    [[maybe_unused]] const bool gPlatformServicesInstalled = (InstallIPhonePlatformServices(), true);

    // The recorders are plain function pointers and can carry no state, so the log they share
    // lives here as a function-local static, built on first use. It keeps its entries from one
    // test to the next unless something clears it, which RecordedApply does on construction.
    std::vector<std::string>& Pushed()
    {
        static std::vector<std::string> pushed;
        return pushed;
    }
    // Mode 2 without force logs "aniso 2". The expected lists in the tests contain no " forced",
    // so they also check that ApplySettings passes force as false.
    void RecordAnisotropic(int mode, bool force)
    {
        Pushed().push_back("aniso " + std::to_string(mode) + (force ? " forced" : ""));
    }
    // The " reload" suffix makes the flag part of the comparison: a push of the same level count
    // with reload false would fail the tests.
    void RecordMipSkip(int levels, bool reload)
    {
        Pushed().push_back("mipskip " + std::to_string(levels) + (reload ? " reload" : ""));
    }
    void RecordLODBias(float bias)
    {
        char text[32];
        // Two fixed decimals turn a float such as 0.3f, which has no exact binary form, into the
        // stable text "bias 0.30" that the tests compare.
        std::snprintf(text, sizeof(text), "bias %.2f", bias);
        Pushed().push_back(text);
    }
    void RecordMaximumLOD(int level)
    {
        Pushed().push_back("maxlod " + std::to_string(level));
    }
    // The initialiser is positional, so the order here must follow the members of ApplyTargets.
    // The table has static storage because SetApplyTargets is handed its address and ApplySettings
    // calls through it later.
    const QualitySettings::ApplyTargets kRecordingTargets = {
        &RecordAnisotropic, &RecordMipSkip, &RecordLODBias, &RecordMaximumLOD,
    };

    // For one test: no quality preference, and the pushed values recorded instead of sent.
    struct RecordedApply
    {
        // The preference is removed first because a key left behind would override the stored
        // level in AwakeAfterLoad. The log is cleared so that a test's expected list starts from
        // nothing.
        RecordedApply()
        {
            PlayerPrefs::DeleteKey(kGraphicsQualityPreferenceKey);
            QualitySettings::SetApplyTargets(&kRecordingTargets);
            Pushed().clear();
        }
        // Both changes are process-wide, so they are undone here: a null pointer brings back the
        // default targets, and a preference set by the test is dropped before the next one runs.
        ~RecordedApply()
        {
            QualitySettings::SetApplyTargets(nullptr);
            PlayerPrefs::DeleteKey(kGraphicsQualityPreferenceKey);
        }
    };

    // Settings objects are made through Make or MakeReset, which note them in made for
    // destruction. The recorded member is constructed before the test body and destroyed after
    // TearDown, so the recording targets are still installed while the objects are destroyed.
    class QualitySettingsTest : public ObjectModelTest::ObjectModelFixture
    {
    protected:
        void TearDown() override
        {
            // The vector holds raw pointers, so without this loop the objects would outlive the
            // test. Tests must not destroy an object they got from Make themselves.
            for (Object* object : made)
                DestroySingleObject(object);
        }
        // Made by the factory: an empty level list until Reset or a read.
        QualitySettings* Make()
        {
            QualitySettings* settings = ProduceObject<QualitySettings>();
            made.push_back(settings);
            return settings;
        }
        // Gives the usual starting point: six default levels with index 3 current.
        QualitySettings* MakeReset()
        {
            QualitySettings* settings = Make();
            settings->Reset();
            return settings;
        }
        RecordedApply recorded;
        std::vector<Object*> made;
    };

    dynamic_array<UInt8> Write(Object& object)
    {
        dynamic_array<UInt8> buffer(kMemSerialization);
        WriteObjectToBuffer(object, buffer);
        return buffer;
    }

    // Copying the bytes avoids reading an integer through a UInt8 pointer, with its alignment and
    // aliasing rules. Nothing checks the range, so offset + 4 must not exceed the buffer's size.
    SInt32 WordAt(const dynamic_array<UInt8>& buffer, std::size_t offset)
    {
        SInt32 word = 0;
        std::memcpy(&word, buffer.data() + offset, 4);
        return word;
    }

    // Looks at direct children only and returns the first match, or nullptr if there is none. The
    // result points into the tree passed in, so it is valid only while that tree lives and its
    // child list is unchanged.
    const TypeTree* Child(const TypeTree& node, const char* name)
    {
        for (const TypeTree& child : node.m_Children)
            if (std::strcmp(child.m_Name.c_str(), name) == 0)
                return &child;
        return nullptr;
    }
}

TEST_F(QualitySettingsTest, ClassListRegistersTheManagerWithItsCode)
{
    // Comparing function addresses shows that the entry under this class ID is this class's own
    // registration function, not just that some entry exists.
    EXPECT_EQ(GetRegisterClassCallback(ClassID(QualitySettings)), &QualitySettings::RegisterClassRecord);
    const ClassRecord* record = ClassIDToClassRecord(ClassID(QualitySettings));
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->name, "QualitySettings");
    EXPECT_EQ(record->factory, &QualitySettings::CreateInstance);
    EXPECT_EQ(GetSuperClassID(ClassID(QualitySettings)), ClassID(GlobalGameManager));
}

TEST_F(QualitySettingsTest, ResetBuildsTheSixDefaultLevels)
{
    QualitySettings& settings = *MakeReset();
    // A fatal check, because the loop below indexes levels 0 to 5 directly.
    ASSERT_EQ(settings.GetQualitySettingsCount(), 6);
    EXPECT_EQ(settings.GetCurrentIndex(), 3);

    // One row per field, one column per level (Fastest to Fantastic).
    const std::vector<std::string> names = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    // The accessor widens ints, bools and floats to double, so one table and one loop can cover
    // fields of different types. Lambdas without captures convert to the plain function pointer
    // used here.
    struct Field
    {
        const char* name;
        double (*value)(const QualitySetting&);
        double levels[6];
    };
    const Field fields[] = {
        {"pixelLightCount", [](const QualitySetting& l) { return double(l.pixelLightCount); }, {0, 0, 1, 2, 3, 4}},
        {"shadows", [](const QualitySetting& l) { return double(l.shadows); }, {0, 0, 1, 2, 2, 2}},
        {"shadowResolution", [](const QualitySetting& l) { return double(l.shadowResolution); }, {0, 0, 0, 1, 2, 2}},
        {"shadowProjection", [](const QualitySetting& l) { return double(l.shadowProjection); }, {1, 1, 1, 1, 1, 1}},
        {"shadowCascades", [](const QualitySetting& l) { return double(l.shadowCascades); }, {1, 1, 1, 2, 2, 4}},
        {"shadowDistance", [](const QualitySetting& l) { return double(l.shadowDistance); }, {15, 20, 20, 40, 70, 150}},
        {"blendWeights", [](const QualitySetting& l) { return double(l.blendWeights); }, {1, 2, 2, 2, 4, 4}},
        {"textureQuality", [](const QualitySetting& l) { return double(l.textureQuality); }, {1, 0, 0, 0, 0, 0}},
        {"anisotropicTextures", [](const QualitySetting& l) { return double(l.anisotropicTextures); }, {0, 0, 1, 1, 2, 2}},
        {"antiAliasing", [](const QualitySetting& l) { return double(l.antiAliasing); }, {0, 0, 0, 0, 2, 2}},
        {"softParticles", [](const QualitySetting& l) { return double(l.softParticles); }, {0, 0, 0, 0, 1, 1}},
        {"softVegetation", [](const QualitySetting& l) { return double(l.softVegetation); }, {0, 0, 0, 1, 1, 1}},
        {"vSyncCount", [](const QualitySetting& l) { return double(l.vSyncCount); }, {0, 0, 0, 1, 1, 1}},
        {"lodBias", [](const QualitySetting& l) { return double(l.lodBias); }, {0.3f, 0.4f, 0.7f, 1.0f, 1.5f, 2.0f}},
        {"maximumLODLevel", [](const QualitySetting& l) { return double(l.maximumLODLevel); }, {0, 0, 0, 0, 0, 0}},
        {"particleRaycastBudget", [](const QualitySetting& l) { return double(l.particleRaycastBudget); },
            {4, 16, 64, 256, 1024, 4096}},
    };
    // Exact comparison works for the float fields because float to double is lossless and the
    // expected lodBias values are float literals too. Writing 0.3 instead of 0.3f in the table
    // would fail, as the two widen to different doubles.
    for (int i = 0; i < 6; ++i)
    {
        const QualitySetting& level = settings.m_QualitySettings[std::size_t(i)];
        EXPECT_EQ(level.name, names[std::size_t(i)]);
        for (const Field& field : fields)
            EXPECT_EQ(field.value(level), field.levels[i]) << names[std::size_t(i)] << " " << field.name;
    }
    // Index 3 picks the fourth column of the table, where shadowDistance is 40.
    EXPECT_EQ(settings.GetCurrentShadowDistance(), 40.0f);
    EXPECT_EQ(settings.GetCurrent().name, "Good");
    // A new record is the fastest level.
    EXPECT_EQ(QualitySetting(), settings.m_QualitySettings[0]);
}

TEST_F(QualitySettingsTest, DefaultsWrittenAndReadBackGiveTheSameLevels)
{
    QualitySettings& written = *MakeReset();
    // A value other than 0 makes the last word of the buffer recognisable, and shows below that
    // the field survives the round trip.
    written.m_StrippedMaximumLODLevel = 2;
    const dynamic_array<UInt8> buffer = Write(written);
    // Current index, count, then the first record: "Fastest" (4 + 7 + 1) and 60 bytes of values.
    EXPECT_EQ(WordAt(buffer, 0), 3);
    // The words run: index at 0, level count at 4, name length at 8, seven characters at 12 to 18,
    // one padding byte at 19. The values of the first record therefore start at 20.
    EXPECT_EQ(WordAt(buffer, 4), 6);
    EXPECT_EQ(WordAt(buffer, 8), 7);
    EXPECT_EQ(std::string(buffer.begin() + 12, buffer.begin() + 19), "Fastest");
    EXPECT_EQ(WordAt(buffer, 20), 0);                       // pixelLightCount
    // Values are addressed as 20 + 4 * position. shadowCascades is the fifth value, position 4, so
    // it sits at offset 36.
    EXPECT_EQ(WordAt(buffer, 20 + 4 * 4), 1);                // shadowCascades
    float distance = 0.0f;
    std::memcpy(&distance, buffer.data() + 20 + 5 * 4, 4);
    EXPECT_EQ(distance, 15.0f);
    // Position 10 holds softParticles and softVegetation in one word. Because they share it, the
    // later values sit one position earlier than their place in the field list:
    // particleRaycastBudget is the sixteenth value but is at position 14, offset 76.
    EXPECT_EQ(WordAt(buffer, 20 + 10 * 4), 0);               // the two bools, padded
    EXPECT_EQ(WordAt(buffer, 20 + 14 * 4), 4);               // particleRaycastBudget
    EXPECT_EQ(WordAt(buffer, buffer.size() - 4), 2);         // m_StrippedMaximumLODLevel

    // Starts from an empty list, so the levels compared below can only have come from the buffer.
    QualitySettings& read = *Make();
    ReadObjectFromBuffer(read, buffer);
    EXPECT_EQ(read.m_QualitySettings, QualitySettings::MakeDefaultLevels());
    EXPECT_EQ(read.m_CurrentQuality, 3);
    EXPECT_EQ(read.m_StrippedMaximumLODLevel, 2);
    // Writing the object again and comparing raw bytes also covers the padding and any stored
    // field the checks above do not name.
    const dynamic_array<UInt8> again = Write(read);
    EXPECT_EQ(std::vector<UInt8>(again.begin(), again.end()), std::vector<UInt8>(buffer.begin(), buffer.end()));
}

TEST_F(QualitySettingsTest, TypeTreeDescribesTheStoredLayout)
{
    QualitySettings& settings = *MakeReset();
    TypeTree tree;
    BuildTypeTree(settings, tree);
    EXPECT_STREQ(tree.m_Type.c_str(), "QualitySettings");
    EXPECT_EQ(tree.m_Version, 5);
    // Fatal, because the iterator below steps through three children without testing for the end.
    ASSERT_EQ(tree.m_Children.size(), 3u);

    // Walking with an iterator instead of searching by name also fixes the order in which the
    // three fields are stored.
    auto field = tree.m_Children.begin();
    const TypeTree& current = *field++;
    EXPECT_STREQ(current.m_Name.c_str(), "m_CurrentQuality");
    EXPECT_EQ(current.m_MetaFlag, 0x800u);
    const TypeTree& levels = *field++;
    EXPECT_STREQ(levels.m_Name.c_str(), "m_QualitySettings");
    EXPECT_STREQ(levels.m_Type.c_str(), "vector");
    // The child-alignment flag is masked out, so this line checks the remaining flags whether or
    // not that one is set.
    EXPECT_EQ(levels.m_MetaFlag & ~UInt32(kAnyChildAligns), 0x800u);
    const TypeTree& stripped = *field;
    EXPECT_STREQ(stripped.m_Name.c_str(), "m_StrippedMaximumLODLevel");
    EXPECT_EQ(stripped.m_MetaFlag, 0u);

    // The vector is described by an Array node holding a size and one data node. The data node
    // describes the element type once, however many levels the list contains.
    const TypeTree* array = Child(levels, "Array");
    ASSERT_NE(array, nullptr);
    ASSERT_NE(Child(*array, "size"), nullptr);
    const TypeTree* data = Child(*array, "data");
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data->m_Type.c_str(), "QualitySetting");
    EXPECT_EQ(data->m_Version, 2);

    std::vector<std::string> names;
    for (const TypeTree& field : data->m_Children)
        names.push_back(field.m_Name.c_str());
    // The order matters as much as the names: it is the order of the values in the stored record,
    // on which the byte offsets in the round-trip test depend.
    EXPECT_EQ(names, (std::vector<std::string>{"name", "pixelLightCount", "shadows", "shadowResolution",
        "shadowProjection", "shadowCascades", "shadowDistance", "blendWeights", "textureQuality",
        "anisotropicTextures", "antiAliasing", "softParticles", "softVegetation", "vSyncCount", "lodBias",
        "maximumLODLevel", "particleRaycastBudget"}));
    const TypeTree* vegetation = Child(*data, "softVegetation");
    // The alignment flag is checked separately on the next line. It is what pads the two one-byte
    // bools to a full word, so that vSyncCount starts on a four-byte boundary.
    EXPECT_EQ(vegetation->m_MetaFlag & ~UInt32(kAlignBytesAfter), 0x801u);
    EXPECT_NE(vegetation->m_MetaFlag & kAlignBytesAfter, 0u);
    EXPECT_NE(Child(*data, "particleRaycastBudget")->m_MetaFlag & kAlignBytesAfter, 0u);
    EXPECT_STREQ(Child(*data, "lodBias")->m_Type.c_str(), "float");
}

TEST_F(QualitySettingsTest, CheckConsistencyRepairsEveryLevel)
{
    // A pointer to member lets one loop store to and read back any int field. The field string is
    // only for the failure message.
    struct IntCase { const char* field; int QualitySetting::*member; int stored; int repaired; };
    // Most fields are clamped to a range, for example shadows 5 to 2. Cascades, blend weights and
    // anti-aliasing go down to the nearest allowed step instead: cascades 3 gives 2 and 9 gives 4,
    // anti-aliasing 5 gives 4 and 1 gives 0. particleRaycastBudget is not repaired, so -7 stays.
    const IntCase intCases[] = {
        {"pixelLightCount", &QualitySetting::pixelLightCount, -3, 0},
        {"pixelLightCount", &QualitySetting::pixelLightCount, 9, 9},
        {"shadows", &QualitySetting::shadows, -1, 0},
        {"shadows", &QualitySetting::shadows, 5, 2},
        {"shadowResolution", &QualitySetting::shadowResolution, 4, 3},
        {"shadowProjection", &QualitySetting::shadowProjection, 2, 1},
        {"shadowCascades", &QualitySetting::shadowCascades, 3, 2},
        {"shadowCascades", &QualitySetting::shadowCascades, 0, 1},
        {"shadowCascades", &QualitySetting::shadowCascades, 9, 4},
        {"blendWeights", &QualitySetting::blendWeights, 3, 2},
        {"blendWeights", &QualitySetting::blendWeights, 0, 1},
        {"antiAliasing", &QualitySetting::antiAliasing, 1, 0},
        {"antiAliasing", &QualitySetting::antiAliasing, -4, 0},
        {"antiAliasing", &QualitySetting::antiAliasing, 2, 2},
        {"antiAliasing", &QualitySetting::antiAliasing, 3, 2},
        {"antiAliasing", &QualitySetting::antiAliasing, 5, 4},
        {"antiAliasing", &QualitySetting::antiAliasing, 8, 8},
        {"antiAliasing", &QualitySetting::antiAliasing, 16, 8},
        {"textureQuality", &QualitySetting::textureQuality, 11, 10},
        {"anisotropicTextures", &QualitySetting::anisotropicTextures, 4, 3},
        {"vSyncCount", &QualitySetting::vSyncCount, 3, 2},
        {"maximumLODLevel", &QualitySetting::maximumLODLevel, 8, 7},
        {"maximumLODLevel", &QualitySetting::maximumLODLevel, -1, 0},
        {"particleRaycastBudget", &QualitySetting::particleRaycastBudget, -7, -7},
    };
    struct FloatCase { const char* field; float QualitySetting::*member; float stored; float repaired; };
    const FloatCase floatCases[] = {
        {"lodBias", &QualitySetting::lodBias, -1.0f, 0.0f},
        {"lodBias", &QualitySetting::lodBias, 0.0f, 0.0f},
        {"lodBias", &QualitySetting::lodBias, 0.5f, 0.5f},
        {"shadowDistance", &QualitySetting::shadowDistance, -2.0f, 0.0f},
        {"shadowDistance", &QualitySetting::shadowDistance, 300.0f, 300.0f},
    };

    // Each case is stored in the second of two levels.
    QualitySettings& settings = *MakeReset();
    // Using the second of two levels shows that the repair goes past the first element. The
    // current index is still 3 from Reset here, and the first CheckConsistency call brings it into
    // range.
    settings.m_QualitySettings.resize(2);
    for (const IntCase& entry : intCases)
    {
        // A fresh record for each case keeps an earlier case's value from affecting this one, so
        // only the tested field differs from the defaults.
        settings.m_QualitySettings[1] = QualitySetting();
        // The member access in entry.member binds tighter than .*, so this needs no parentheses.
        settings.m_QualitySettings[1].*entry.member = entry.stored;
        settings.CheckConsistency();
        EXPECT_EQ(settings.m_QualitySettings[1].*entry.member, entry.repaired) << entry.field << " " << entry.stored;
    }
    for (const FloatCase& entry : floatCases)
    {
        settings.m_QualitySettings[1] = QualitySetting();
        settings.m_QualitySettings[1].*entry.member = entry.stored;
        settings.CheckConsistency();
        EXPECT_EQ(settings.m_QualitySettings[1].*entry.member, entry.repaired) << entry.field << " " << entry.stored;
    }
    // The bools are left alone.
    settings.m_QualitySettings[1].softParticles = true;
    settings.CheckConsistency();
    EXPECT_TRUE(settings.m_QualitySettings[1].softParticles);
    EXPECT_EQ(settings.GetQualitySettingsCount(), 2);

    // With two levels the valid indices are 0 and 1. Negative values go to 0, and 2 or 99 go to
    // the last index, 1.
    const struct { int stored; int repaired; } indexCases[] = {{-3, 0}, {0, 0}, {1, 1}, {2, 1}, {99, 1}};
    for (const auto& entry : indexCases)
    {
        settings.m_CurrentQuality = entry.stored;
        settings.CheckConsistency();
        EXPECT_EQ(settings.m_CurrentQuality, entry.repaired) << entry.stored;
    }
}

TEST_F(QualitySettingsTest, EmptyListIsRepairedToTheGoodLevel)
{
    // An empty list has no valid index, so the repair must add a level before it limits the index:
    // 4 then becomes 0, the last index of a one-level list.
    QualitySettings& repaired = *Make();
    repaired.m_CurrentQuality = 4;
    repaired.CheckConsistency();
    ASSERT_EQ(repaired.GetQualitySettingsCount(), 1);
    EXPECT_EQ(repaired.m_QualitySettings[0], QualitySettings::MakeDefaultLevels()[QualitySettings::kGood]);
    EXPECT_EQ(repaired.m_CurrentQuality, 0);

    // A list stored empty and read back is repaired before anything indexes it.
    QualitySettings& empty = *Make();
    empty.m_CurrentQuality = 2;
    const dynamic_array<UInt8> buffer = Write(empty);
    // Three words of four bytes: the current index, a count of zero and the stripped maximum. An
    // empty list stores no record bytes.
    EXPECT_EQ(buffer.size(), 12u);
    // The target already holds six levels, so the count of 0 after the read shows that reading
    // replaces the list. It also shows that the repair happens in AwakeAfterLoad and not during
    // the read.
    QualitySettings& read = *MakeReset();
    ReadObjectFromBuffer(read, buffer);
    EXPECT_EQ(read.GetQualitySettingsCount(), 0);
    read.AwakeAfterLoad(kDidLoadFromDisk);
    ASSERT_EQ(read.GetQualitySettingsCount(), 1);
    EXPECT_EQ(read.m_QualitySettings[0].name, "Good");
    EXPECT_EQ(read.GetCurrentIndex(), 0);
    EXPECT_EQ(read.GetCurrentShadowDistance(), 40.0f);
    // The log has not been cleared since the test began, so exactly four entries also means that
    // Reset, CheckConsistency, writing and reading push nothing themselves.
    EXPECT_EQ(Pushed(), (std::vector<std::string>{"aniso 1", "mipskip 0 reload", "bias 1.00", "maxlod 0"}));

    // Applying or reading an empty list touches nothing.
    QualitySettings& fresh = *Make();
    Pushed().clear();
    fresh.ApplySettings();
    EXPECT_TRUE(Pushed().empty());
    // With no level to ask, the getter falls back to the value of a new record, which is 15.
    EXPECT_EQ(fresh.GetCurrentShadowDistance(), QualitySetting().shadowDistance);

    // An empty list made by code is given the same level when woken.
    fresh.m_CurrentQuality = 3;
    fresh.AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    ASSERT_EQ(fresh.GetQualitySettingsCount(), 1);
    EXPECT_EQ(fresh.GetCurrent().name, "Good");
    EXPECT_EQ(fresh.GetCurrentIndex(), 0);
}

TEST_F(QualitySettingsTest, PreferenceSelectsTheLevelWithoutBeingWritten)
{
    // A preference beats the stored level and is limited to 0..5: -1 gives 0 and 99 gives 5. In
    // the last row, preference 5 wins over stored level 0.
    const struct { bool set; int preference; int stored; int chosen; } cases[] = {
        {false, 0, 4, 4},   // absent: the stored level
        {false, 0, 9, 5},   // absent: the stored level, capped
        {true, -1, 4, 0},
        {true, 99, 4, 5},
        {true, 2, 4, 2},
        {true, 5, 0, 5},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(std::to_string(entry.set) + " " + std::to_string(entry.preference) + " " +
            std::to_string(entry.stored));
        // The cases share one process-wide store, so the key from the previous row must go before
        // a row that expects it to be absent.
        PlayerPrefs::DeleteKey(kGraphicsQualityPreferenceKey);
        if (entry.set)
            PlayerPrefs::SetInt(kGraphicsQualityPreferenceKey, entry.preference);
        QualitySettings& settings = *MakeReset();
        settings.m_CurrentQuality = entry.stored;
        settings.AwakeAfterLoad(kDidLoadFromDisk);
        EXPECT_EQ(settings.GetCurrentIndex(), entry.chosen);
        // Checks both directions: loading must not create a key that was absent, nor remove one
        // that was set.
        EXPECT_EQ(PlayerPrefs::HasKey(kGraphicsQualityPreferenceKey), entry.set);
        if (entry.set)
        {
            // The fallback 1000 matches no preference in the table, so a lost key cannot pass. For
            // the row with 99 this also shows that the limited index 5 is not written back.
            EXPECT_EQ(PlayerPrefs::GetInt(kGraphicsQualityPreferenceKey, 1000), entry.preference);
        }
    }

    // A preference that holds no number counts as absent.
    PlayerPrefs::DeleteKey(kGraphicsQualityPreferenceKey);
    // The key exists here but holds text, so a test for presence alone would not be enough. The
    // stored level 1 has to survive.
    PlayerPrefs::SetString(kGraphicsQualityPreferenceKey, "high");
    QualitySettings& settings = *MakeReset();
    settings.m_CurrentQuality = 1;
    settings.AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(settings.GetCurrentIndex(), 1);
}

TEST_F(QualitySettingsTest, ApplySettingsPushesTheCurrentLevelInOrder)
{
    QualitySettings& settings = *MakeReset();
    settings.m_CurrentQuality = QualitySettings::kBeautiful;
    settings.ApplySettings();
    // Level 4 has anisotropicTextures 2, textureQuality 0, lodBias 1.5 and maximumLODLevel 0,
    // pushed in that order. The comparison covers the order as well as the values.
    EXPECT_EQ(Pushed(), (std::vector<std::string>{"aniso 2", "mipskip 0 reload", "bias 1.50", "maxlod 0"}));

    // The stripped maximum raises the level's maximum LOD level, never lowers it.
    Pushed().clear();
    settings.m_QualitySettings[QualitySettings::kBeautiful].maximumLODLevel = 1;
    settings.m_StrippedMaximumLODLevel = 2;
    settings.ApplySettings();
    // The larger of level maximum 1 and stripped maximum 2 is pushed. back() is enough because the
    // maximum LOD level is the last of the four pushes.
    EXPECT_EQ(Pushed().back(), "maxlod 2");
    Pushed().clear();
    settings.m_QualitySettings[QualitySettings::kBeautiful].maximumLODLevel = 5;
    settings.ApplySettings();
    EXPECT_EQ(Pushed().back(), "maxlod 5");

    // The same rule called directly, without an object: 1 against 2 gives 2, and 1 against 0 gives
    // 1.
    QualitySetting level;
    level.maximumLODLevel = 1;
    EXPECT_EQ(QualitySettings::ComputeMaximumLODLevel(level, 2), 2);
    EXPECT_EQ(QualitySettings::ComputeMaximumLODLevel(level, 0), 1);

    // Loading applies the level the preference chose.
    Pushed().clear();
    // The object still has level 4 current and a stripped maximum of 2. Preference 0 switches it
    // to Fastest, whose textureQuality of 1 becomes the mip skip, while its maximumLODLevel of 0
    // is raised to 2.
    PlayerPrefs::SetInt(kGraphicsQualityPreferenceKey, 0);
    settings.AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(Pushed(), (std::vector<std::string>{"aniso 0", "mipskip 1 reload", "bias 0.30", "maxlod 2"}));
}

TEST_F(QualitySettingsTest, DefaultTargetsSkipSubsystemsThatAreNotLinked)
{
    // This program links neither the texture system nor the level-of-detail manager.
    QualitySettings::SetApplyTargets(nullptr);
    // The fixture installed the recorders, but the null targets set above replace them. The empty
    // log shows that neither an explicit apply nor a load reaches them, and the index shows that
    // loading still completes.
    QualitySettings& settings = *MakeReset();
    settings.ApplySettings();
    settings.AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_TRUE(Pushed().empty());
    EXPECT_EQ(settings.GetCurrentIndex(), 3);
}

namespace
{
    class QualitySettingsFileTest : public ResourceTest::ResourceFixture
    {
    protected:
        // Dereferencing the instance ID reads the object from the file and wakes it, so the level
        // is chosen and pushed before this returns. Preferences must be set, and the log cleared,
        // before the call. The result may be null and needs checking.
        QualitySettings* Load(SInt32 localID)
        {
            const SInt32 id = manager->GetInstanceIDFromPathAndLocalID("globalgamemanagers", localID);
            Own(id);
            return DynamicCastByClassID<QualitySettings>(PPtrDereference(id));
        }
        RecordedApply recorded;
    };
}

TEST_F(QualitySettingsFileTest, LevelsReadFromAFileAreChosenAndApplied)
{
    QualitySettings* full = ProduceObject<QualitySettings>();
    full->Reset();
    full->m_CurrentQuality = 5;
    full->m_StrippedMaximumLODLevel = 1;
    // The repaired value 2 is Beautiful's own default for both fields, so after loading the whole
    // list can be compared with the default levels.
    full->m_QualitySettings[QualitySettings::kBeautiful].shadowCascades = 3; // repaired to 2 on load
    full->m_QualitySettings[QualitySettings::kBeautiful].antiAliasing = 3;   // repaired to 2 on load
    // A file that somehow stores no level at all.
    QualitySettings* empty = ProduceObject<QualitySettings>();
    empty->m_CurrentQuality = 3;
    WriteAndForget("globalgamemanagers", "globalgamemanagers", {{full, 1}, {empty, 2}});

    // Set before Load because the choice is made while the object is loaded. It differs from the
    // stored index 5, so the result tells which of the two was used.
    PlayerPrefs::SetInt(kGraphicsQualityPreferenceKey, 4);
    QualitySettings* read = Load(1);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_QualitySettings, QualitySettings::MakeDefaultLevels());
    EXPECT_EQ(read->GetCurrentIndex(), 4) << "the preference wins over the stored level";
    // Level 4 has a maximumLODLevel of 0, and the stripped maximum of 1 stored in the file raises
    // it, giving "maxlod 1".
    EXPECT_EQ(Pushed(), (std::vector<std::string>{"aniso 2", "mipskip 0 reload", "bias 1.50", "maxlod 1"}));

    Pushed().clear();
    // The preference is still 4, but the repaired list has a single level, so the chosen index is
    // limited to 0.
    QualitySettings* repaired = Load(2);
    ASSERT_NE(repaired, nullptr);
    ASSERT_EQ(repaired->GetQualitySettingsCount(), 1);
    EXPECT_EQ(repaired->GetCurrent(), QualitySettings::MakeDefaultLevel(QualitySettings::kGood));
    EXPECT_EQ(repaired->GetCurrentIndex(), 0);
    EXPECT_EQ(Pushed(), (std::vector<std::string>{"aniso 1", "mipskip 0 reload", "bias 1.00", "maxlod 0"}));
}
