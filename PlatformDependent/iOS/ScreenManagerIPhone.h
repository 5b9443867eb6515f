#pragma once
// The screen manager of the phone: the rendering size in pixels and the content orientation, the
// density, the sleep timeout as the application's idle timer, and the refusal of sizes the device
// cannot render. The size is the pixel space of touches, the mouse, the camera window and the
// statistics report; the shell sets it when it makes the graphics device (SetNativeResolution)
// and applies the orientation scripts request. Installed through the screen-manager factory
// (InstallScreenManagerIPhone) before the engine starts. Main thread only.
//
// Setting the orientation takes only the four real orientations (1-4): 0, negative values and the
// automatic-rotation request 5 leave it as it is, since the current orientation is what the
// content is shown in, and 5 is a request the shell resolves into one of the four.
//
// The copy buffer behind the scripts' clipboard is process-wide text here: it never reaches the
// platform's pasteboard, so nothing a script copies leaves the process.

#include "Runtime/Graphics/ScreenManager.h"

#include <string>

class ScreenManagerIPhone : public ScreenManager
{
public:
    ScreenManagerIPhone() = default;

    bool SetResolutionImmediate(std::int32_t width, std::int32_t height, bool fullScreen, std::int32_t refreshRate) override;
    ScreenResolution GetCurrentResolution() const override;
    std::int32_t GetSleepTimeout() const override;
    void SetSleepTimeout(std::int32_t timeout) override;
    std::int32_t GetWidth() const override { return m_Width; }
    std::int32_t GetHeight() const override { return m_Height; }
    float GetDPI() const override;
    std::int32_t GetCurrentOrientation() const override { return m_Orientation; }
    void SetCurrentOrientation(std::int32_t orientation) override;

    // The size the surface was made with: the native size and the current size.
    void SetNativeResolution(std::int32_t width, std::int32_t height);
    std::int32_t GetNativeWidth() const { return m_NativeWidth; }
    std::int32_t GetNativeHeight() const { return m_NativeHeight; }

private:
    std::int32_t m_NativeWidth = 0;
    std::int32_t m_NativeHeight = 0;
};

// Makes the screen manager of the engine a ScreenManagerIPhone from now on.
void InstallScreenManagerIPhone();
// The engine's screen manager when it is the phone's, else null.
ScreenManagerIPhone* GetScreenManagerIPhone();

void SetSystemCopyBuffer(const std::string& text);
std::string GetSystemCopyBuffer();
