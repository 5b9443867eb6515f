/*
 * Keeps the list of graphics quality levels, repairs what was loaded into it, and sends the
 * current level's texture and level-of-detail values to their subsystems. On a load, Transfer
 * fills the fields, then AwakeAfterLoad repairs them, picks the index and calls ApplySettings,
 * which goes through a table of function pointers shared by the whole program. The default table
 * forwards to two registration slots that the subsystems fill themselves, so this code needs no
 * link to them. The remaining values are pulled through GetCurrent. Changing the index or the list
 * afterwards sends nothing until ApplySettings is called again.
 */
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Misc/SubsystemSteps.h"
#include "Runtime/Utilities/PlatformServices.h"

// A namespace-scope const is normally private to its source file; the extern declaration in the
// included header is what lets other files link to this one.
const char* const kGraphicsQualityPreferenceKey = "OrvelGraphicsQuality";

namespace
{
    template<class T>
    T Clamp(T value, T lowest, T highest)
    {
        return value < lowest ? lowest : (value > highest ? highest : value);
    }

    constexpr const char* kTextureTargetsName[1] = { "apply the quality level to the textures" };
    // constinit makes the compiler reject a run-time constructor here. The slot is therefore ready
    // before any other file's static initialiser registers into it, and no later initialisation
    // can wipe that registration.
    constinit SubsystemSteps<const QualityTextureTargets*, 1> gTextureTargets("quality settings", kTextureTargetsName);
    constexpr const char* kLODTargetsName[1] = { "apply the quality level to the level-of-detail manager" };
    constinit SubsystemSteps<const QualityLODTargets*, 1> gLODTargets("quality settings", kLODTargetsName);

    // The slot is looked up at each call instead of once, so a table registered after the first
    // call is still picked up. The three functions below work the same way.
    void DefaultSetAnisotropicFilteringMode(int mode, bool force)
    {
        if (const QualityTextureTargets* targets = gTextureTargets.Get(0))
            targets->setAnisotropicFilteringMode(mode, force);
    }

    void DefaultSetMipSkipLevels(int levels, bool reloadTextures)
    {
        if (const QualityTextureTargets* targets = gTextureTargets.Get(0))
            targets->setMipSkipLevels(levels, reloadTextures);
    }

    void DefaultSetLODBias(float bias)
    {
        if (const QualityLODTargets* targets = gLODTargets.Get(0))
            targets->setLODBias(bias);
    }

    void DefaultSetMaximumLODLevel(int level)
    {
        if (const QualityLODTargets* targets = gLODTargets.Get(0))
            targets->setMaximumLODLevel(level);
    }

    const QualitySettings::ApplyTargets kDefaultApplyTargets = {
        &DefaultSetAnisotropicFilteringMode,
        &DefaultSetMipSkipLevels,
        &DefaultSetLODBias,
        &DefaultSetMaximumLODLevel,
    };

    // Never null: it starts at the defaults and SetApplyTargets turns null back into them, which
    // is why ApplySettings calls through it unchecked.
    const QualitySettings::ApplyTargets* gApplyTargets = &kDefaultApplyTargets;

    // Multisample counts 0, 2, 4 or 8.
    int RepairAntiAliasing(int samples)
    {
        // Rounds down to a supported count, so a bad value never costs more than was asked for: 1
        // and negatives give 0, 3 gives 2, 6 gives 4 and 16 gives 8.
        if (samples <= 1)
            return 0;
        if (samples < 4)
            return 2;
        if (samples < 8)
            return 4;
        return 8;
    }

    // 1, 2 or 4.
    int RepairOneTwoOrFour(int value)
    {
        // Clamping first leaves 3 as the one value still to fix, and it rounds down: 0 gives 1, 3
        // gives 2, 9 gives 4.
        value = Clamp(value, 1, 4);
        return value == 3 ? 2 : value;
    }
}

// ---------------------------------------------------------------------------------------------
// QualitySetting

template<class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored order and differs from the member order in the
    // struct, where vSyncCount comes before the two bools. Moving a call changes the data layout
    // even though the names stay the same.
    transfer.SetVersion(2);
    transfer.Transfer(name, "name", kDebugOnlyField);
    transfer.Transfer(pixelLightCount, "pixelLightCount");
    transfer.Transfer(shadows, "shadows");
    transfer.Transfer(shadowResolution, "shadowResolution");
    transfer.Transfer(shadowProjection, "shadowProjection");
    transfer.Transfer(shadowCascades, "shadowCascades");
    transfer.Transfer(shadowDistance, "shadowDistance");
    transfer.Transfer(blendWeights, "blendWeights");
    transfer.Transfer(textureQuality, "textureQuality");
    transfer.Transfer(anisotropicTextures, "anisotropicTextures");
    transfer.Transfer(antiAliasing, "antiAliasing");
    transfer.Transfer(softParticles, "softParticles");
    transfer.Transfer(softVegetation, "softVegetation", kDebugOnlyField | kHiddenField);
    // The two bools before this leave the position off a four-byte boundary; aligning here puts
    // the next int back on one. Reading and writing share this function, so both skip the same
    // padding.
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount");
    transfer.Transfer(lodBias, "lodBias");
    transfer.Transfer(maximumLODLevel, "maximumLODLevel");
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget");
    transfer.Align();
}

void QualitySetting::Repair()
{
    if (pixelLightCount < 0)
        pixelLightCount = 0;
    shadows = Clamp(shadows, 0, 2);
    shadowResolution = Clamp(shadowResolution, 0, 3);
    shadowProjection = Clamp(shadowProjection, 0, 1);
    shadowCascades = RepairOneTwoOrFour(shadowCascades);
    antiAliasing = RepairAntiAliasing(antiAliasing);
    // NaN becomes 0 as well.
    if (!(shadowDistance >= 0.0f))
        shadowDistance = 0.0f;
    blendWeights = RepairOneTwoOrFour(blendWeights);
    textureQuality = Clamp(textureQuality, 0, 10);
    anisotropicTextures = Clamp(anisotropicTextures, 0, 3);
    vSyncCount = Clamp(vSyncCount, 0, 2);
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up as
    // 0. There is no upper limit.
    if (!(lodBias > 0.0f))
        lodBias = 0.0f;
    maximumLODLevel = Clamp(maximumLODLevel, 0, 7);
}

// ---------------------------------------------------------------------------------------------
// QualitySettings

QualitySettings::QualitySettings(MemLabelId label)
    : GlobalGameManager(label), m_CurrentQuality(0), m_StrippedMaximumLODLevel(0)
{
}

QualitySettings::~QualitySettings() {}

namespace
{
    // The six default levels, one row each, in index order.
    struct DefaultLevelRow
    {
        // The rows below are filled by position, so the order of these fields must match the
        // table's columns. Swapping two ints here would still compile and silently exchange their
        // values.
        const char* name;
        int pixelLightCount, shadows, shadowResolution, shadowProjection, shadowCascades;
        float shadowDistance;
        int blendWeights, textureQuality, anisotropicTextures, antiAliasing;
        bool softParticles, softVegetation;
        int vSyncCount;
        float lodBias;
        int maximumLODLevel, particleRaycastBudget;
    };

    // The first row repeats the member initialisers of QualitySetting, and the two must be changed
    // together: MakeDefaultLevel returns the plain record for a bad index. A row missing at the
    // end would still compile but leave a null name, which must not be assigned to a std::string.
    const DefaultLevelRow kDefaultLevels[QualitySettings::kDefaultLevelCount] = {
        //            lights shadows res proj cascades distance blend texQ aniso AA  softP  softV  vSync bias  maxLOD budget
        {"Fastest",   0,     0,      0,  1,   1,       15.0f,   1,    1,   0,    0,  false, false, 0,    0.3f, 0,     4},
        {"Fast",      0,     0,      0,  1,   1,       20.0f,   2,    0,   0,    0,  false, false, 0,    0.4f, 0,     16},
        {"Simple",    1,     1,      0,  1,   1,       20.0f,   2,    0,   1,    0,  false, false, 0,    0.7f, 0,     64},
        {"Good",      2,     2,      1,  1,   2,       40.0f,   2,    0,   1,    0,  false, true,  1,    1.0f, 0,     256},
        {"Beautiful", 3,     2,      2,  1,   2,       70.0f,   4,    0,   2,    2,  true,  true,  1,    1.5f, 0,     1024},
        {"Fantastic", 4,     2,      2,  1,   4,       150.0f,  4,    0,   2,    2,  true,  true,  1,    2.0f, 0,     4096},
    };
}

// A bad index is not moved to the nearest level as ClampQualityIndex would do: 9 gives "Fastest"
// here, not "Fantastic".
QualitySetting QualitySettings::MakeDefaultLevel(int index)
{
    // Out of range: a newly constructed record (the "Fastest" level).
    QualitySetting level;
    if (index < 0 || index >= kDefaultLevelCount)
        return level;
    const DefaultLevelRow& row = kDefaultLevels[index];
    level.name = row.name;
    level.pixelLightCount = row.pixelLightCount;
    level.shadows = row.shadows;
    level.shadowResolution = row.shadowResolution;
    level.shadowProjection = row.shadowProjection;
    level.shadowCascades = row.shadowCascades;
    level.shadowDistance = row.shadowDistance;
    level.blendWeights = row.blendWeights;
    level.textureQuality = row.textureQuality;
    level.anisotropicTextures = row.anisotropicTextures;
    level.antiAliasing = row.antiAliasing;
    level.softParticles = row.softParticles;
    level.softVegetation = row.softVegetation;
    level.vSyncCount = row.vSyncCount;
    level.lodBias = row.lodBias;
    level.maximumLODLevel = row.maximumLODLevel;
    level.particleRaycastBudget = row.particleRaycastBudget;
    return level;
}

std::vector<QualitySetting> QualitySettings::MakeDefaultLevels()
{
    std::vector<QualitySetting> levels;
    levels.reserve(kDefaultLevelCount);
    for (int i = 0; i < kDefaultLevelCount; ++i)
        levels.push_back(MakeDefaultLevel(i));
    return levels;
}

int QualitySettings::ClampQualityIndex(int index, int levelCount)
{
    // With six levels, -3 gives 0 and 9 gives 5. The 0 returned for an empty list is not a usable
    // index, so callers that index with the result must rule out an empty list first.
    if (index < 0 || levelCount <= 0)
        return 0;
    return index > levelCount - 1 ? levelCount - 1 : index;
}

// Takes the larger of the two: a level asking for 0 in a build stripped up to 2 gets 2, while one
// asking for 3 keeps 3.
int QualitySettings::ComputeMaximumLODLevel(const QualitySetting& level, int strippedMaximumLODLevel)
{
    // The player always plays: levels stripped from the build are never selected.
    return level.maximumLODLevel > strippedMaximumLODLevel ? level.maximumLODLevel : strippedMaximumLODLevel;
}

bool RegisterQualityTextureTargets(const QualityTextureTargets* targets) { return gTextureTargets.Register(0, targets); }

bool RegisterQualityLODTargets(const QualityLODTargets* targets) { return gLODTargets.Register(0, targets); }

// Only the pointer is kept, so the table must outlive its use. Values already sent to the previous
// targets are not sent again to the new ones.
void QualitySettings::SetApplyTargets(const ApplyTargets* targets)
{
    gApplyTargets = targets != nullptr ? targets : &kDefaultApplyTargets;
}

void QualitySettings::Reset()
{
    // Leaves m_StrippedMaximumLODLevel as it was and applies nothing; the new levels reach the
    // subsystems at the next ApplySettings.
    Super::Reset();
    m_QualitySettings = MakeDefaultLevels();
    m_CurrentQuality = kGood;
}

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kDebugOnlyField);
    transfer.Transfer(m_QualitySettings, "m_QualitySettings", kDebugOnlyField);
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

void QualitySettings::CheckConsistency()
{
    // The list is filled before the index is clamped, so the index is valid afterwards: an empty
    // list with stored index 3 becomes one level and index 0.
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeDefaultLevel(kGood));
    for (QualitySetting& level : m_QualitySettings)
        level.Repair();
    m_CurrentQuality = ClampQualityIndex(m_CurrentQuality, GetQualitySettingsCount());
}

void QualitySettings::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    // The loader does not repair what it reads: data read from a file is repaired here before
    // anything indexes it (a list read empty gets the "Good" level). An empty list made by code
    // gets the same level.
    if ((mode & kDidLoadFromDisk) != 0)
        CheckConsistency();
    else if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeDefaultLevel(kGood));
    // The stored index serves as the fallback, so it counts only when the preference is absent.
    // The chosen value replaces it in m_CurrentQuality.
    const int preferred = PlatformPreferenceInt(kGraphicsQualityPreferenceKey, m_CurrentQuality);
    // Clamped again because the preference may come from a longer list: 5 with three levels
    // selects 2. This also covers an index set by code, which skipped CheckConsistency above.
    m_CurrentQuality = ClampQualityIndex(preferred, GetQualitySettingsCount());
    ApplySettings();
}

// The result refers into the level list, so it must not be kept across a change to that list. The
// index is clamped on every read because m_CurrentQuality is public and can be set to anything.
const QualitySetting& QualitySettings::GetCurrent() const
{
    if (m_QualitySettings.empty())
    {
        // Static, because the function returns a reference that must stay valid after it returns.
        static const QualitySetting kNoLevel;
        return kNoLevel;
    }
    return m_QualitySettings[std::size_t(ClampQualityIndex(m_CurrentQuality, GetQualitySettingsCount()))];
}

const QualitySetting& GetCurrentQualitySetting()
{
    static const QualitySetting kNoSettings;
    const QualitySettings* settings = GetQualitySettings();
    return settings != nullptr ? settings->GetCurrent() : kNoSettings;
}

void QualitySettings::ApplySettings()
{
    // Without this check GetCurrent would supply its stand-alone default record, and the "Fastest"
    // values, such as a LOD bias of 0.3, would be pushed as if they had been chosen.
    if (m_QualitySettings.empty())
        return;
    const QualitySetting& level = GetCurrent();
    gApplyTargets->setAnisotropicFilteringMode(level.anisotropicTextures, false);
    gApplyTargets->setMipSkipLevels(level.textureQuality, true);
    gApplyTargets->setLODBias(level.lodBias);
    gApplyTargets->setMaximumLODLevel(ComputeMaximumLODLevel(level, m_StrippedMaximumLODLevel));
}

Object* QualitySettings::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<QualitySettings>(label);
}

void QualitySettings::RegisterClassRecord()
{
    // The base class gets its record first, and only if it has none yet, so the order in which
    // classes register does not matter here.
    if (ClassIDToClassRecord(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClassRecord();
    RegisterClassWithBases(ClassID(QualitySettings), int(sizeof(QualitySettings)), &QualitySettings::CreateInstance);
}

void RegisterClass_QualitySettings()
{
    // Hands over the function instead of running it, so the class record is made when the registry
    // calls RegisterClassRecord. The other three callbacks are unused by this class.
    RegisterClassCallbacks(ClassID(QualitySettings), &QualitySettings::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(QualitySettings);
