#pragma once
// Rendering below the screen's resolution: the engine draws into the surface's target texture and
// at present the shell draws that texture over the whole screen, through an engine texture that
// stands for the shell's GL texture.
//
// LowerResBlitTexture is that engine texture: a Texture with no pixels of its own, whose texture
// ID names the shell's GL texture and whose size the shell sets. It answers as a plain 2D texture
// whose device size is its data size; it uploads, reads back and applies nothing (the GL texture
// belongs to the shell). One is made on first use and kept for the life of the process. Main
// thread only.

#include "Runtime/Textures/Texture.h"

#include <cstdint>

class LowerResBlitTexture : public Texture
{
public:
    explicit LowerResBlitTexture(MemLabelId label);
    ~LowerResBlitTexture() override;

    int GetDimension() const override { return 2; }
    bool ExtractImage(ImageView&, int) const override { return false; }
    int GetDataWidth() const override { return m_DataWidth; }
    int GetDataHeight() const override { return m_DataHeight; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void ApplySettings() override {}
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    void SetDataSize(int width, int height);

private:
    std::int32_t m_DataWidth = 0;
    std::int32_t m_DataHeight = 0;
};

// A new blit texture under `label` with an instance ID, reset and awoken with `awakeMode` (the
// shell uses awake mode 4 and then hide flags 13).
LowerResBlitTexture* CreateLowerResBlitTexture(int awakeMode, MemLabelId label = kMemTexture);

// Maps the texture's ID to the GL texture `glName` in the device's texture-name table (adding or
// replacing the entry) and sets its size and texel size (1 / width, 1 / height).
void RegisterExternalRenderTexture(LowerResBlitTexture& texture, std::uint32_t glName, int width, int height);

// Draws the GL texture `texture` (width x height) over the bound framebuffer of the system size,
// with the camera registry's window set to the system size meanwhile.
void BlitLowerResolutionTarget(std::uint32_t texture, std::uint32_t width, std::uint32_t height,
    std::uint32_t systemWidth, std::uint32_t systemHeight);
