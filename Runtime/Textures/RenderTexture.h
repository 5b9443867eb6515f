#pragma once
// RenderTexture (class 84): a texture the device renders into. It owns the description of the
// target (size, anti-aliasing, colour and depth formats, dimension, mip maps, sRGB) and, once
// created, up to three device render surfaces: the colour surface, a resolve surface for
// multisampled targets the device cannot resolve by itself, and the depth surface. A second
// texture ID lets the depth buffer be sampled as a texture.
//
// Creation is lazy: a described texture gets its surfaces when it is first made active (or by an
// explicit Create). While created, the size, formats, anti-aliasing, dimension and sRGB mode are
// locked; the setters refuse with a message. Releasing drops the surfaces and returns to the
// described state, which is what the device does to every render texture after a lost context:
// the next activation builds the surfaces again in the new context.
//
// Every awoken render texture is in one process-wide list (an intrusive circular list: entering
// and leaving are constant time, and the walk over all of them is only for releases). The device
// keeps a running byte total of live surfaces; the estimate is computed in 64 bits, so stored
// sizes that would overflow 32 bits saturate the total instead of wrapping it.
//
// Main thread only; nothing is locked.

#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Textures/Texture.h"

#include <cstdint>

// Bytes per pixel of a colour format as the memory estimate counts them (0 for unknown codes).
int RenderTextureFormatBytesPerPixel(int format);
// The memory a render texture of this description takes (a colour format the device renders as a
// native depth texture has no colour bytes).
std::int64_t EstimateRenderTextureMemoryBytes(int width, int height, int colorFormat, int depthFormat, int dimension,
    int volumeDepth, bool mipMap, int antiAliasing);
inline bool IsDepthRenderTargetFormat(int format) { return format == kRTFormatDepth || format == kRTFormatShadowMap; }

class RenderTexture : public Texture
{
    DECLARE_OBJECT_CLASS(RenderTexture, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit RenderTexture(MemLabelId label);
    ~RenderTexture() override;

    // Texture slots.
    int GetDimension() const override { return m_Dimension; }
    bool ExtractImage(ImageView&, int) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override { return 1; }
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    int GetMemoryUsage() const override;
    // The memory estimate in 64 bits (GetMemoryUsage saturates it to the int slot).
    std::int64_t EstimateMemoryBytes() const;

    // Creates the device surfaces; false (after the first failing check's error) leaves the
    // texture described. A size the device refuses is halved (down to 4 x 4) and stored back.
    bool Create();
    bool IsCreated() const { return m_ColorHandle != nullptr || m_DepthHandle != nullptr; }
    void ReleaseSurfaces();
    void DiscardContents() { DiscardContents(true, true); }
    void DiscardContents(bool color, bool depth);
    void ResolveAntiAliasedSurface();
    // Copies a rectangle of the current framebuffer into the colour surface (creating the texture
    // first); a negative corner shrinks the rectangle. False when there is no surface to copy into.
    bool CopyFromFramebuffer(int x, int y, int width, int height);
    // Sampled upside down (texel height negative) unless flipped, on devices with a top-left
    // texture origin; nothing on the GL devices.
    void SetFlipped(bool flipped);

    // Setters refused while created (with their messages).
    void SetWidth(int width);
    void SetHeight(int height);
    void SetAntiAliasing(int samples);
    void SetDepthFormat(int format);
    void SetColorFormat(int format);
    void SetDimension(int dimension);
    // Stores StoredSRGB(sRGB, the colour format).
    void SetSRGB(bool sRGB);
    // The sRGB mode a texture of that colour format keeps when asked for sRGB: only in linear
    // colour space, and never for the device's HDR format.
    static bool StoredSRGB(bool sRGB, int colorFormat);
    void SetVolumeDepth(int depth) { m_VolumeDepth = depth; }
    void SetDiscardable(bool discardable) { m_Discardable = discardable; }
    void SetDepthSurfaceFlag(bool on) { m_DepthSurfaceFlag = on; }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    int GetDepthFormat() const { return m_DepthFormat; }
    int GetColorFormat() const { return m_ColorFormat; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    bool GetMipMap() const { return m_MipMap; }
    void SetMipMap(bool on) { m_MipMap = on; }
    bool GetSRGB() const { return m_SRGB; }
    bool GetDiscardable() const { return m_Discardable; }
    bool GetDepthSurfaceFlag() const { return m_DepthSurfaceFlag; }
    bool IsDepthTextureInUse() const { return m_DepthTextureInUse; }
    std::int32_t GetDepthTextureID() const { return m_DepthTextureID; }
    RenderSurfaceHandle GetColorSurfaceHandle() const { return m_ColorHandle; }
    RenderSurfaceHandle GetResolveSurfaceHandle() const { return m_ResolveHandle; }
    RenderSurfaceHandle GetDepthSurfaceHandle() const { return m_DepthHandle; }

    static bool IsSupported();
    // Makes the texture (created on demand; the back buffer when creation fails) or the back
    // buffer (null) the device's target. face: cube face, -1 for none. flags bit 0 keeps the
    // viewport, bit 1 forces the resolve of the previous target, bits 2-3 go to the device.
    static bool SetActiveTexture(RenderTexture* texture, int face = -1, int flags = 0);
    static bool SetActive(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface,
        RenderTexture* texture, int width, int height, int face, int flags);
    static RenderTexture* GetActive();
    static void SetSRGBWrite(RenderTexture* texture);
    // Back buffer active, then every listed render texture releases its surfaces.
    static void ReleaseAllSurfaces();
    // The list of all awoken render textures, in the order they entered it.
    static int CountAll();
    template<class Visit>
    static void ForEach(Visit visit)
    {
        for (ListNode* node = s_Head.next; node != &s_Head;)
        {
            ListNode* next = node->next;
            visit(*node->owner);
            node = next;
        }
    }

    // A new registered render texture (made by code: reset, not awoken).
    static RenderTexture* CreateFromCode();
    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:
    struct ListNode
    {
        ListNode* prev = this;
        ListNode* next = this;
        RenderTexture* owner = nullptr;
    };
    static ListNode s_Head;

    void EnterList();
    void LeaveList();
    void ResetSizeDerivedState();
    void DestroySurfaces();
    bool IsNativeDepth() const;

    std::int32_t m_Width = 256;
    std::int32_t m_Height = 256;
    std::int32_t m_AntiAliasing = 1;
    std::int32_t m_VolumeDepth = 1;
    std::int32_t m_ColorFormat = kRTFormatARGB32;
    std::int32_t m_DepthFormat = 2;
    std::int32_t m_Dimension = 2;
    bool m_MipMap = false;
    bool m_SRGB = false;
    bool m_Discardable = false;
    bool m_DepthSurfaceFlag = false;
    bool m_DepthTextureInUse = false;
    std::int32_t m_DepthTextureID = 0;
    // The byte count added to the device total at creation (subtracted again at release).
    std::int64_t m_CountedBytes = 0;
    RenderSurfaceHandle m_ColorHandle = nullptr;
    RenderSurfaceHandle m_ResolveHandle = nullptr;
    RenderSurfaceHandle m_DepthHandle = nullptr;
    ListNode m_ListNode;
};

// Render textures: their device surfaces are released when a level is replaced and after a lost
// context.
void RenderTextureReleaseAllSurfaces();
// Registers RenderTexture (class 84) with its code.
void RegisterClass_RenderTexture();
