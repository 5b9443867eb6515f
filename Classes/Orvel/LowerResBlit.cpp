// The present's blit of the reduced-resolution target over the screen. It draws through the
// cameras' registry and blit, which come with every program that links the shell whole (the
// player, the shell's tests); it sits in a file of its own so that a program linking the shell
// without them (the platform tests) does not pull it in.

#include "Classes/Orvel/LowerResBlitTexture.h"

#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDevice.h"

void BlitLowerResolutionTarget(std::uint32_t texture, std::uint32_t width, std::uint32_t height,
    std::uint32_t systemWidth, std::uint32_t systemHeight)
{
    CameraRegistry* registry = GetCameraRegistryPtr();
    GfxDevice* device = GetGfxDevice();
    if (registry == nullptr || device == nullptr)
        return;
    // Drawn over the whole system framebuffer: the window and its viewport are the system size
    // meanwhile (going back to the back buffer takes its viewport from them).
    const Rectf savedWindow = registry->GetWindowRect();
    const RectInt savedViewport = registry->GetCurrentViewport();
    const Rectf system(0.0f, 0.0f, float(systemWidth), float(systemHeight));
    registry->SetWindowRect(system);
    registry->SetCurrentViewport(RectfToRectInt(system));

    static LowerResBlitTexture* blitTexture = nullptr;
    if (blitTexture == nullptr)
    {
        blitTexture = CreateLowerResBlitTexture(4);
        if (blitTexture != nullptr)
            blitTexture->SetHideFlags(13);
    }
    if (blitTexture != nullptr)
    {
        RegisterExternalRenderTexture(*blitTexture, texture, int(width), int(height));
        const float clear[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        device->Clear(kGfxClearColor, clear, 1.0f, 0);
        GraphicsBlit(blitTexture, nullptr);
    }

    registry->SetWindowRect(savedWindow);
    registry->SetCurrentViewport(savedViewport);
}
