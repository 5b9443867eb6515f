#pragma once
// LightmapSettings: the scene's baked lightmaps (one LightmapData per lightmap index), its
// light-probe set, the lightmaps mode and the baked colour space. A level manager (manager-context
// slot 20) stored under class 157. The render loops read the texture-ID table it derives after
// load and after an additive level appended its lightmaps; the table holds device texture IDs, so
// a lookup per draw needs no reference resolution.
//
// Main thread only. The third texture reference of an entry is never stored: it carries a value
// only when AppendLightmaps copies whole entries from another scene's settings.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Animation/AnimationClipCurves.h"
#include "Runtime/Textures/Texture2D.h"

#include <vector>

namespace LightmapTypeNames
{
inline const char* const kLightProbesReference = "PPtr<LightProbes>";
}
typedef StoredReference<LightmapTypeNames::kLightProbesReference> LightProbesReference;

struct LightmapData
{
    PPtr<Texture2D> lightmap;
    PPtr<Texture2D> indirectLightmap;
    PPtr<Texture2D> thirdLightmap; // never stored

    static const char* GetTypeString() { return "LightmapData"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(lightmap, "m_Lightmap");
        transfer.Transfer(indirectLightmap, "m_IndirectLightmap");
    }
};

// Texture IDs of one lightmap index: main, indirect and third lightmap (0 = none).
struct LightmapTextureIDs
{
    std::int32_t main;
    std::int32_t indirect;
    std::int32_t third;
};

class LightmapSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(LightmapSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    static const int kMaxLightmaps = 254;

    explicit LightmapSettings(MemLabelId label);
    ~LightmapSettings() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;

    bool UsesDualLightmaps() const { return m_LightmapsMode == 1 && m_UseDualLightmapsInForward; }
    // The light-probe set: the live object of the reference, null when it does not resolve (no
    // light-probe class is registered in this engine).
    Object* GetLightProbes() const;
    // Appends whole entries of another scene's settings, at most up to the 254-lightmap limit.
    void AppendLightmaps(const std::vector<LightmapData>& source);
    // Rebuilds the texture-ID table from the references.
    void UpdateTextureIDs();

    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    void SetLightmaps(const std::vector<LightmapData>& lightmaps);
    // The table: one entry per lightmap.
    const std::vector<LightmapTextureIDs>& GetTextureIDTable() const { return m_TextureIDs; }
    int GetTextureIDCount() const { return int(m_TextureIDs.size()); }
    SInt32 GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(SInt32 mode) { m_LightmapsMode = mode; }
    SInt32 GetBakedColorSpace() const { return m_BakedColorSpace; }
    void SetBakedColorSpace(SInt32 space) { m_BakedColorSpace = space; }
    bool GetUseDualLightmapsInForward() const { return m_UseDualLightmapsInForward; }
    void SetUseDualLightmapsInForward(bool use) { m_UseDualLightmapsInForward = use; }
    LightProbesReference& GetLightProbesReference() { return m_LightProbes; }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:
    std::vector<LightmapTextureIDs> m_TextureIDs;
    LightProbesReference m_LightProbes;
    std::vector<LightmapData> m_Lightmaps;
    SInt32 m_LightmapsMode;
    SInt32 m_BakedColorSpace;
    bool m_UseDualLightmapsInForward;
};

// Names of the lightmaps modes 0-3 for the level loader's messages; a stored mode outside 0-3 is
// named by its number (the buffer holds it).
const char* GetLightmapsModeName(int mode, char (&buffer)[16]);

void RegisterClass_LightmapSettings();
