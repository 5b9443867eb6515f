/*
 * Holds the state that textures of every type share: sampler settings, the device texture ID, the
 * list of texture environments that show the texture, and the process-wide quality values. The
 * sampling setters store a changed value and then call ApplySettings, which hands the settings to
 * the device; mip bias and UV scale also go to the user environments. The quality functions store
 * their values first and then walk the live textures, so the uploads and sampler calls they cause
 * read the new values. Static initialisers at the end connect the quality settings and the
 * device's reload hook to these functions.
 */
#include "Runtime/Textures/Texture.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "Runtime/Shaders/TexEnv.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/ProceduralTexture.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Misc/QualitySettings.h"

#include <algorithm>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceUpperServices.h"
#include "Runtime/Textures/TextureUpperServices.h"

// The shader library owns the texture environments; without it a texture has no users.

namespace
{
struct QualityState
{
    // Mip levels to leave out on upload. Texture2D caps it at its mip count less one, so one level
    // remains.
    int masterTextureLimit = 0;
    int anisoMode = 1; // 0 disable, 1 enable, 2 force enable
    // These limits are what EffectiveAniso reads. A change of the filtering mode rewrites both,
    // replacing limits set earlier through SetAnisoLimits.
    int userMinAniso = 1;
    int userMaxAniso = 16;
};

QualityState gQuality;

// Every live texture's instance ID, optionally sorted.
std::vector<SInt32> LiveTextures(bool sorted)
{
    // Collects IDs instead of pointers; the callers look each one up again and test the result for
    // null before use.
    std::vector<SInt32> ids;
    Object::FindAllDerivedObjects(ClassID(Texture), &ids, sorted);
    return ids;
}

Texture* TextureOf(SInt32 instanceID)
{
    return DynamicCastByClassID<Texture>(Object::IDToPointer(instanceID));
}
} // namespace

// ------------------------------------------------------------------------------------------------
// GLTextureSettings

std::int32_t GLTextureSettings::EffectiveAniso() const
{
    // Tested before the limits, so a forced minimum does not raise these two cases. With limits 9
    // to 16 and bilinear filtering, level 0 gives 1, level 4 gives 9 and level 12 gives 12.
    if (m_Aniso == 0 || m_FilterMode == 0)
        return 1;
    if (m_Aniso < gQuality.userMinAniso)
        return gQuality.userMinAniso;
    return std::min(gQuality.userMaxAniso, m_Aniso);
}

void GLTextureSettings::Apply(std::int32_t textureID, std::int32_t dimension, bool hasMipMap, std::int32_t colorSpace) const
{
    if (GfxDevice* device = GetGfxDeviceOrOverride())
        device->SetSamplerParams(textureID, dimension, m_FilterMode, m_WrapMode, EffectiveAniso(), hasMipMap, colorSpace);
}

// ------------------------------------------------------------------------------------------------
// Texture

Texture::Texture(MemLabelId label)
    : NamedObject(label), m_TexID(0), m_UVScale(1.0f, 1.0f), m_TexelSize(1.0f, 1.0f)
{
    // Without a device the ID stays 0, which the release and reload functions treat as having no
    // device texture.
    if (GfxDevice* device = GetGfxDeviceOrOverride())
        m_TexID = device->NewTextureID();
}

Texture::~Texture()
{
    // A derived destructor may have released already; the zeroed ID and the emptied user list then
    // leave nothing to do here.
    Texture::ReleaseMainThreadResources();
}

void Texture::AttachTexEnv(TexEnv* env)
{
    // The size before the append is the index the new user will have: with two users present, the
    // third is told 2.
    env->SetTextureLink(this, std::int32_t(m_TexEnvUsers.size()));
    m_TexEnvUsers.push_back(env);
}

void Texture::DetachTexEnv(TexEnv* env, int index)
{
    // An index out of range, or one that holds another environment, is ignored, so the list and
    // the indices stored in the environments stay in step.
    if (index < 0 || index >= int(m_TexEnvUsers.size()) || m_TexEnvUsers[std::size_t(index)] != env)
        return;
    // Removal without shifting, at the price of the order: detaching A at index 0 from A, B, C
    // leaves C, B, and C is told its new index 0.
    TexEnv* last = m_TexEnvUsers.back();
    m_TexEnvUsers[std::size_t(index)] = last;
    last->SetTextureLink(this, index);
    m_TexEnvUsers.pop_back();
    // Must come last: when the detached environment is itself the last user, its link was written
    // again just above.
    env->SetTextureLink(nullptr, -1);
}

void Texture::DropTexEnvUsers()
{
    // The links are cleared while the list still names the users; otherwise they would keep
    // pointing at a released texture.
    for (TexEnv* env : m_TexEnvUsers)
        env->SetTextureLink(nullptr, -1);
    m_TexEnvUsers.clear();
}

void Texture::PushMipBiasToUsers()
{
    if (m_TexEnvUsers.empty())
        return;
    if (auto setMipBias = TEXTURE_UPPER_SERVICE(setTexEnvMipBias))
        for (TexEnv* env : m_TexEnvUsers)
            setMipBias(env, m_TextureSettings.m_MipBias);
}

void Texture::PushUVScaleToUsers()
{
    if (m_TexEnvUsers.empty())
        return;
    if (auto setUVScale = TEXTURE_UPPER_SERVICE(setTexEnvUVScale))
        for (TexEnv* env : m_TexEnvUsers)
            setUVScale(env, m_UVScale.x, m_UVScale.y);
}

void Texture::SetUVScale(float u, float v)
{
    // Unlike the sampling setters there is no test for an equal value, so the scale is pushed on
    // every call.
    m_UVScale = Vector2f(u, v);
    PushUVScaleToUsers();
}

void Texture::SetMipBias(float bias)
{
    if (bias == m_TextureSettings.m_MipBias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
    PushMipBiasToUsers();
}

bool Texture::ReleaseMainThreadResources()
{
    DropTexEnvUsers();
    if (m_TexID != 0)
    {
        if (GfxDevice* device = GetGfxDeviceOrOverride())
            device->ReleaseTextureID(m_TexID);
        // Zeroing the ID makes a repeated release harmless; it is forgotten even when no device is
        // there to take it back.
        m_TexID = 0;
    }
    return true;
}

void Texture::CheckConsistency()
{
    // Brings stored values into the known modes, for example filter mode 7 becomes 2 and wrap mode
    // -1 becomes 0.
    m_TextureSettings.m_FilterMode = std::clamp(m_TextureSettings.m_FilterMode, 0, 2);
    m_TextureSettings.m_WrapMode = std::clamp(m_TextureSettings.m_WrapMode, 0, 1);
}

void Texture::Reset()
{
    // The sampling settings are not reset here; Texture2D::Reset does that for its own type.
    NamedObject::Reset();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

int Texture::GetActiveTextureColorSpace() const
{
    return GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : 0;
}

void Texture::ApplySettings()
{
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), GetActiveTextureColorSpace());
}

void Texture::SetFilterMode(int mode)
{
    if (mode == m_TextureSettings.m_FilterMode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (mode == m_TextureSettings.m_WrapMode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (level == m_TextureSettings.m_Aniso)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetLightmapFormat(int format)
{
    if (format == m_LightmapFormat)
        return;
    m_LightmapFormat = format;
    ApplySettings();
}

void Texture::SetColorSpace(int colorSpace)
{
    if (colorSpace == m_ColorSpace)
        return;
    m_ColorSpace = colorSpace;
    ApplySettings();
}

int Texture::GetMipSkipLevels()
{
    return gQuality.masterTextureLimit;
}

void Texture::SetMipSkipLevels(int levels, bool reloadTextures)
{
    if (levels == gQuality.masterTextureLimit)
        return;
    // Stored before the reload, because UploadTexture reads it through GetMipSkipLevels.
    gQuality.masterTextureLimit = levels;
    if (!reloadTextures)
        return;
    for (SInt32 id : LiveTextures(false))
        if (Texture* texture = TextureOf(id))
        {
            // Passing false lets a texture that cannot be reloaded keep its device copy.
            texture->UnloadFromGfxDevice(false);
            texture->UploadToGfxDevice();
        }
    if (auto reloadProcedural = TEXTURE_UPPER_SERVICE(reloadProceduralMaterials))
        reloadProcedural(true, true);
}

int Texture::GetAnisotropicFilteringMode()
{
    return gQuality.anisoMode;
}

void Texture::SetAnisotropicFilteringMode(int mode, bool force)
{
    // With force, an unchanged mode still resets the limits and applies the settings to every live
    // texture.
    if (mode == gQuality.anisoMode && !force)
        return;
    gQuality.anisoMode = mode;
    if (mode == 2)
        SetAnisoLimits(9, 16);
    else if (mode == 0)
        SetAnisoLimits(1, 1);
    else
        SetAnisoLimits(1, 16);
    // The stored levels do not change, but EffectiveAniso now gives other results, so the samplers
    // have to be set again.
    for (SInt32 id : LiveTextures(false))
        if (Texture* texture = TextureOf(id))
            texture->ApplySettings();
}

void Texture::SetAnisoLimits(int minimum, int maximum)
{
    // Bad limits are reported and then clamped, not refused: 0 and 32 give two errors and are kept
    // as 1 and 16.
    if (minimum <= 0)
        ErrorString("gUserMinAniso < 1");
    if (maximum > 16)
        ErrorString("gUserMaxAniso > 16");
    gQuality.userMinAniso = std::clamp(minimum, 1, 16);
    gQuality.userMaxAniso = std::clamp(maximum, 1, 16);
}

void Texture::GetAnisoLimits(int& minimum, int& maximum)
{
    minimum = gQuality.userMinAniso;
    maximum = gQuality.userMaxAniso;
}

void Texture::ReloadAllTexturesOnDevice(bool unload, bool reload, bool forceUnloadAll)
{
    for (SInt32 id : LiveTextures(true))
        // A texture made without a device has no texture ID and no device copy to remake.
        if (Texture* texture = TextureOf(id); texture != nullptr && texture->GetTextureID() != 0)
        {
            if (unload)
                texture->UnloadFromGfxDevice(forceUnloadAll);
            if (reload)
                texture->UploadToGfxDevice();
        }
    // Runs after the plain textures have been handled, with the same unload and reload choice.
    if (auto reloadProcedural = TEXTURE_UPPER_SERVICE(reloadProceduralMaterials))
        reloadProcedural(unload, reload);
}

void Texture::ResetQualityState()
{
    gQuality = QualityState();
}

void Texture::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(Texture), sizeof(Texture), nullptr);
}

void UploadDirtyTextures() {}
void UnloadAllTextures() {}
void ReloadAllTextures() {}

void TextureSetAnisotropicFilteringMode(int mode, bool forceUpdate)
{
    Texture::SetAnisotropicFilteringMode(mode, forceUpdate);
}

void TextureSetMipSkipLevels(int levels, bool forceUpdate)
{
    Texture::SetMipSkipLevels(levels, forceUpdate);
}

void TextureReloadAllTexturesOnDevice(bool unload, bool reload, bool forceUnloadAll)
{
    Texture::ReloadAllTexturesOnDevice(unload, reload, forceUnloadAll);
}

void RegisterClass_Texture()
{
    RegisterClassCallbacks(ClassID(Texture), &Texture::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(Texture);

namespace
{
    // The quality level sets the textures' anisotropic filtering and mip skip levels.
    const QualityTextureTargets kQualityTargets = { &TextureSetAnisotropicFilteringMode, &TextureSetMipSkipLevels };
    // The constant exists for its initialiser, which registers the targets during static
    // initialisation.
    const bool gTextureQualityTargetsRegistered = RegisterQualityTextureTargets(&kQualityTargets);

    // A lost context takes every texture with it: the device has them uploaded again.
    const bool gTextureGfxDeviceServicesFilled = [] {
        GetGfxDeviceUpperServices().reloadAllTexturesOnDevice = &TextureReloadAllTexturesOnDevice;
        return true;
    }();
}
