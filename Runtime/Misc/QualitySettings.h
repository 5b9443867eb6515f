#pragma once

// QualitySettings: the project's graphics quality levels, lowest first, and the index of the
// current one. A global manager in manager-context slot 12, stored in "mainData" and preloaded
// before graphics start. When it is loaded the current level is taken from the player
// preference "OrvelGraphicsQuality" and its texture and level-of-detail values are pushed into
// the texture system and the level-of-detail manager; every other value is read on demand, from
// the current level, by the subsystem that needs it.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"

// One quality level. A newly constructed record is the "Fastest" level.
struct QualitySetting
{
    std::string name = "Fastest";
    int pixelLightCount = 0;
    int shadows = 0;
    int shadowResolution = 0;
    int shadowProjection = 1;
    int shadowCascades = 1;
    float shadowDistance = 15.0f;
    int blendWeights = 1;
    int textureQuality = 1;
    int anisotropicTextures = 0;
    int antiAliasing = 0;
    int vSyncCount = 0;
    bool softParticles = false;
    bool softVegetation = false;
    float lodBias = 0.3f;
    int maximumLODLevel = 0;
    int particleRaycastBudget = 4;

    // Brings every value into its range (the two bools and the ray budget are left alone).
    void Repair();

    bool operator==(const QualitySetting& other) const = default;

    static const char* GetTypeString() { return "QualitySetting"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class QualitySettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(QualitySettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The six default levels, in index order.
    enum
    {
        kFastest = 0,
        kFast = 1,
        kSimple = 2,
        kGood = 3,
        kBeautiful = 4,
        kFantastic = 5,
        kDefaultLevelCount = 6
    };

    // An empty level list; Reset or the stored data fill it.
    explicit QualitySettings(MemLabelId label);
    ~QualitySettings() override;

    // Data read from a file is first repaired (CheckConsistency; a list read empty gets the
    // default "Good" level). Then the current level is taken from the preference
    // "OrvelGraphicsQuality" (the stored index when it is absent) and ApplySettings runs.
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    // Repairs every level and the current index silently; an empty list gets one "Good" level.
    void CheckConsistency() override;
    // The six default levels, current level 3.
    void Reset() override;

    // Pushes the current level's anisotropic mode, mip skip (with a texture reload when it
    // changed), LOD bias and maximum LOD level to the texture system and the level-of-detail
    // manager. Nothing with an empty list.
    void ApplySettings();

    // The current level; with an out-of-range index the nearest level, and with an empty list
    // a default-constructed record.
    const QualitySetting& GetCurrent() const;
    int GetCurrentIndex() const { return m_CurrentQuality; }
    float GetCurrentShadowDistance() const { return GetCurrent().shadowDistance; }
    int GetQualitySettingsCount() const { return int(m_QualitySettings.size()); }

    // The six levels Reset builds; level kGood is also what repairs an empty list.
    static std::vector<QualitySetting> MakeDefaultLevels();
    static QualitySetting MakeDefaultLevel(int index);
    // The level chosen from a preference value: negative selects 0, larger than the last index
    // selects the last one (0 with an empty list).
    static int ClampQualityIndex(int index, int levelCount);
    // The maximum LOD level handed to the level-of-detail manager while playing.
    static int ComputeMaximumLODLevel(const QualitySetting& level, int strippedMaximumLODLevel);

    // Where ApplySettings sends its values. By default the texture system and the
    // level-of-detail manager, which sit above the runtime and fill their slots at start-up
    // (RegisterQualityTextureTargets, RegisterQualityLODTargets); an empty slot is reported once
    // by name and skipped. A driver (tests, tools) may redirect them. Null restores the defaults.
    struct ApplyTargets
    {
        void (*setAnisotropicFilteringMode)(int mode, bool force);
        void (*setMipSkipLevels)(int levels, bool reloadTextures);
        void (*setLODBias)(float bias);
        void (*setMaximumLODLevel)(int level);
    };
    static void SetApplyTargets(const ApplyTargets* targets);

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

    // Stored fields, in transfer order. Readers index the level list with m_CurrentQuality.
    int m_CurrentQuality;
    std::vector<QualitySetting> m_QualitySettings;
    int m_StrippedMaximumLODLevel;
};

// The owners' halves of the default targets; the tables must live as long as the program.
struct QualityTextureTargets
{
    void (*setAnisotropicFilteringMode)(int mode, bool force);
    void (*setMipSkipLevels)(int levels, bool reloadTextures);
};
bool RegisterQualityTextureTargets(const QualityTextureTargets* targets);
struct QualityLODTargets
{
    void (*setLODBias)(float bias);
    void (*setMaximumLODLevel)(int level);
};
bool RegisterQualityLODTargets(const QualityLODTargets* targets);

// The preference that holds the user's chosen level (read only).
extern const char* const kGraphicsQualityPreferenceKey;

// The loaded quality manager's current level; a default-constructed record when none is loaded.
const QualitySetting& GetCurrentQualitySetting();

void RegisterClass_QualitySettings();
