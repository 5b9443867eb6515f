/*
 * Keeps a level's lightmap references and lighting options, together with a list of texture IDs
 * derived from them. Loading, SetLightmaps and AppendLightmaps each finish by rebuilding that
 * list, so entry i of m_TextureIDs belongs to entry i of m_Lightmaps. Transfer only fills the
 * references; the IDs follow in AwakeAfterLoad, and new code that changes m_Lightmaps has to call
 * UpdateTextureIDs too.
 */
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>

namespace
{
const char* const kLightmapsModeNames[4] = { "Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps", "RNM" };

// A reference that resolves to no texture gives 0, so its place in the triple is kept.
std::int32_t TextureIDOf(const PPtr<Texture2D>& reference)
{
    const Texture2D* texture = reference;
    return texture != nullptr ? texture->GetTextureID() : 0;
}
} // namespace

const char* GetLightmapsModeName(int mode, char (&buffer)[16])
{
    if (mode >= 0 && mode < 4)
        return kLightmapsModeNames[mode];
    // Mode 7 gives "7" in the caller's buffer, so that result lives only as long as the buffer.
    // The longest int, "-2147483648", needs 12 bytes with its terminator and fits.
    std::snprintf(buffer, sizeof(buffer), "%d", mode);
    return buffer;
}

LightmapSettings::LightmapSettings(MemLabelId label)
    : LevelGameManager(label), m_LightmapsMode(1), m_BakedColorSpace(0), m_UseDualLightmapsInForward(false)
{
}

LightmapSettings::~LightmapSettings() = default;

template<class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Transfer(m_BakedColorSpace, "m_BakedColorSpace");
    transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
    transfer.Align();
    // Applies to reading only, so saving does not alter the object.
    if constexpr (TransferFunction::IsReading())
    {
        // The third reference is never stored.
        for (LightmapData& data : m_Lightmaps)
            data.thirdLightmap = PPtr<Texture2D>();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)

void LightmapSettings::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    UpdateTextureIDs();
}

Object* LightmapSettings::GetLightProbes() const
{
    return Object::IDToPointerNoLock(m_LightProbes.GetInstanceID());
}

void LightmapSettings::SetLightmaps(const std::vector<LightmapData>& lightmaps)
{
    m_Lightmaps = lightmaps;
    UpdateTextureIDs();
}

void LightmapSettings::UpdateTextureIDs()
{
    // Rebuilt from scratch, so repeated calls never pile up entries.
    m_TextureIDs.clear();
    m_TextureIDs.reserve(m_Lightmaps.size());
    for (const LightmapData& data : m_Lightmaps)
        m_TextureIDs.push_back({ TextureIDOf(data.lightmap), TextureIDOf(data.indirectLightmap), TextureIDOf(data.thirdLightmap) });
}

void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& source)
{
    const int n = int(m_Lightmaps.size());
    int k = int(source.size());
    if (n + k > kMaxLightmaps)
    {
        // With room for 2 and 5 offered, the first 2 are taken. SetLightmaps accepts lists of any
        // length, so n may exceed the limit; max turns that negative room into 0.
        const int allowed = std::max(kMaxLightmaps - n, 0);
        char message[256];
        std::snprintf(message, sizeof(message),
            "Can't append %i lightmaps, since that would exceed the %i lightmaps limit. Appending only %i lightmaps. "
            "Objects that use lightmaps past that limit won't get proper lightmaps.",
            k, kMaxLightmaps, allowed);
        ErrorString(message);
        k = allowed;
    }
    if (k < 1)
        return;
    m_Lightmaps.insert(m_Lightmaps.end(), source.begin(), source.begin() + k);
    UpdateTextureIDs();
}

Object* LightmapSettings::CreateInstance(MemLabelId label, ObjectCreationMode)
{
    return NewObjectWithLabel<LightmapSettings>(label);
}

void LightmapSettings::RegisterClassRecord()
{
    // The base record must exist before this class registers, and the test keeps it from being
    // registered twice.
    if (ClassIDToClassRecord(ClassID(LevelGameManager)) == nullptr)
        LevelGameManager::RegisterClassRecord();
    RegisterClassWithBases(ClassID(LightmapSettings), int(sizeof(LightmapSettings)), &LightmapSettings::CreateInstance);
}

void RegisterClass_LightmapSettings()
{
    RegisterClassCallbacks(ClassID(LightmapSettings), &LightmapSettings::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(LightmapSettings);
