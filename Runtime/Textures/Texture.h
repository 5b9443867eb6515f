#pragma once
// Texture (class 27): the abstract base of every image the graphics device can sample. It owns
// what all of them share: the sampling settings stored as GLTextureSettings, the device texture
// ID (taken from the device at construction, given back when released), the colour-space and
// lightmap-format words, texel size and UV scale. It also holds the process-wide quality state
// (mip levels skipped on upload, anisotropic filtering mode and its limits) that the quality
// settings push through the two functions at the end of this file.
//
// Main thread only; the quality state is unguarded, as the quality settings change it only
// between frames. Every texture environment (a material's or a built-in name's view of a
// texture) that shows the texture is in its user list, so a change of the mip bias or the UV
// scale reaches all of them; a released or destroyed texture drops its users' links.
//
// The limits kept for anisotropy never leave 1..16, even when asked for others (which is
// reported): the device would otherwise be handed levels it cannot take.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>
#include <vector>

class ImageView;
class TexEnv;

// Sampling settings of a texture as stored in files ("GLTextureSettings", 16 bytes).
struct GLTextureSettings
{
    std::int32_t m_FilterMode = 1; // 0 point, 1 bilinear, 2 trilinear
    std::int32_t m_Aniso = 1;      // 0: none
    float m_MipBias = 0.0f;
    std::int32_t m_WrapMode = 0;   // 0 repeat, 1 clamp

    static const char* GetTypeString() { return "GLTextureSettings"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }

    void Reset() { *this = GLTextureSettings(); }
    // The anisotropy handed to the device: 1 for none or point filtering, else clamped to the
    // user limits.
    std::int32_t EffectiveAniso() const;
    void Apply(std::int32_t textureID, std::int32_t dimension, bool hasMipMap, std::int32_t colorSpace) const;
};

class Texture : public NamedObject
{
    DECLARE_OBJECT_CLASS(Texture, NamedObject)
public:
    explicit Texture(MemLabelId label);
    ~Texture() override;

    // Texture operations in slot order.
    virtual int GetDimension() const = 0;
    virtual bool ExtractImage(ImageView& destination, int face) const = 0;
    virtual std::int32_t GetUnscaledTextureID() const { return m_TexID; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMap() const = 0;
    virtual int CountMipmaps() const = 0;
    virtual void ApplySettings();
    virtual void UnloadFromGfxDevice(bool forceUnloadAll) = 0;
    virtual void UploadToGfxDevice() = 0;

    bool ReleaseMainThreadResources() override;
    void CheckConsistency() override;
    void Reset() override;
    bool HasNoObjectReferences() const override { return true; }

    std::int32_t GetTextureID() const { return m_TexID; }
    // For textures whose device name is set from outside (the shell's off-screen target).
    void SetTextureID(std::int32_t textureID) { m_TexID = textureID; }

    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettings() { return m_TextureSettings; }
    void SetFilterMode(int mode);
    void SetWrapMode(int mode);
    void SetAnisoLevel(int level);
    void SetLightmapFormat(int format);
    void SetColorSpace(int colorSpace);
    void SetStoredColorSpace(int colorSpace) { m_ColorSpace = colorSpace; }
    int GetLightmapFormat() const { return m_LightmapFormat; }
    int GetStoredColorSpace() const { return m_ColorSpace; }
    // The colour-space word handed to the device: the stored one in linear rendering, else 0.
    int GetActiveTextureColorSpace() const;

    const Vector2f& GetTexelSize() const { return m_TexelSize; }
    void SetTexelSize(float u, float v) { m_TexelSize = Vector2f(u, v); }
    const Vector2f& GetUVScale() const { return m_UVScale; }
    // Stores the part of the texture in use and hands it to every user environment.
    void SetUVScale(float u, float v);
    float GetMipBias() const { return m_TextureSettings.m_MipBias; }
    void SetMipBias(float bias);

    // The texture environments showing this texture. Attach appends and writes (this, index)
    // into the environment; Detach moves the last user into the freed index and clears the
    // detached environment's link.
    void AttachTexEnv(TexEnv* env);
    void DetachTexEnv(TexEnv* env, int index);
    int GetTexEnvUserCount() const { return int(m_TexEnvUsers.size()); }
    TexEnv* GetTexEnvUser(int index) const { return m_TexEnvUsers[std::size_t(index)]; }
    void PushMipBiasToUsers();
    void PushUVScaleToUsers();

    // Process-wide quality state.
    static int GetMipSkipLevels();
    static void SetMipSkipLevels(int levels, bool reloadTextures);
    static int GetAnisotropicFilteringMode();
    static void SetAnisotropicFilteringMode(int mode, bool force);
    static void SetAnisoLimits(int minimum, int maximum);
    static void GetAnisoLimits(int& minimum, int& maximum);
    // Device resource re-creation: every live texture in instance-ID order.
    static void ReloadAllTexturesOnDevice(bool unload, bool reload, bool forceUnloadAll);
    // Program start values (tests).
    static void ResetQualityState();

    static void RegisterClassRecord();

protected:
    GLTextureSettings m_TextureSettings;
    std::int32_t m_TexID;
    std::int32_t m_LightmapFormat = 0;
    std::int32_t m_ColorSpace = 0;
    Vector2f m_UVScale;
    Vector2f m_TexelSize;
    std::vector<TexEnv*> m_TexEnvUsers;

private:
    void DropTexEnvUsers();
};

// The texture-list hooks the player calls; no texture type registers in the list, so they have
// nothing to do.
void UploadDirtyTextures();
void UnloadAllTextures();
void ReloadAllTextures();

// The quality settings push their anisotropic-filtering mode and mip skip levels to every texture.
void TextureSetAnisotropicFilteringMode(int mode, bool forceUpdate);
void TextureSetMipSkipLevels(int levels, bool forceUpdate);
// After the GL context was lost: every texture drops and re-creates its device copy.
void TextureReloadAllTexturesOnDevice(bool unload, bool reload, bool forceUnloadAll);
// The class-list entries of the texture classes.
void RegisterClass_Texture();
