/*
 * Keeps the pixel size and content orientation the engine draws with, and maps the sleep timeout
 * onto the application's idle timer. Once the factory is registered and the manager made,
 * SetNativeResolution records the surface size, which SetResolutionImmediate then uses as its
 * reference for judging requests. A change of orientation goes back through
 * SetResolutionImmediate, so the sides are reordered and the camera window rectangle updated in
 * one place.
 */
#include "PlatformDependent/iOS/ScreenManagerIPhone.h"

#include "External/iOS/UIApplication.h"
#include "PlatformDependent/iOS/SystemInfo.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

// Owners that may be absent from the program; their steps are skipped while unbound.

namespace
{
    ScreenManager* CreateScreenManagerIPhone() { return ORVEL_NEW(ScreenManagerIPhone, kMemRenderer)(); }

    std::string& CopyBuffer()
    {
        static std::string text;
        return text;
    }
}

bool ScreenManagerIPhone::SetResolutionImmediate(std::int32_t width, std::int32_t height, bool, std::int32_t)
{
    // The native size passes whatever the device supports; other sizes need render targets whose
    // sides are not powers of two.
    if ((width != m_NativeWidth || height != m_NativeHeight) && GetGraphicsCaps().npotRT == 0)
    {
        PrintConsole("NPOT RTs are not supported: ignoring SetResolution\n");
        return false;
    }
    // The orientation decides which side is long, not the order of the arguments: 640 by 960 asked
    // for in orientation 3 becomes 960 by 640.
    if (m_Orientation == 3 || m_Orientation == 4)
    {
        m_Width = std::max(width, height);
        m_Height = std::min(width, height);
    }
    else if (m_Orientation == 1 || m_Orientation == 2)
    {
        m_Width = std::min(width, height);
        m_Height = std::max(width, height);
    }
    CameraRegistrySetWindowRect(0, 0, static_cast<float>(m_Width), static_cast<float>(m_Height));
    return true;
}

ScreenResolution ScreenManagerIPhone::GetCurrentResolution() const { return { m_Width, m_Height, 60 }; }

std::int32_t ScreenManagerIPhone::GetSleepTimeout() const
{
    // The idle timer is only on or off, so a timeout of 30 set earlier reads back as 15.
    return UIApplication::sharedApplication().isIdleTimerDisabled() ? -1 : 15;
}

void ScreenManagerIPhone::SetSleepTimeout(std::int32_t timeout)
{
    UIApplication::sharedApplication().setIdleTimerDisabled(timeout == -1);
}

float ScreenManagerIPhone::GetDPI() const { return GetScreenDPI(); }

void ScreenManagerIPhone::SetCurrentOrientation(std::int32_t orientation)
{
    if (orientation < 1 || orientation > 4 || orientation == m_Orientation)
        return;
    // Stored before the resize, because SetResolutionImmediate reads it to order the sides.
    m_Orientation = orientation;
    // A requested side of -1 means none was asked for, and the current side is used.
    const std::int32_t width = m_RequestedWidth != -1 ? m_RequestedWidth : m_Width;
    const std::int32_t height = m_RequestedHeight != -1 ? m_RequestedHeight : m_Height;
    SetResolutionImmediate(width, height, true, 60);
}

void ScreenManagerIPhone::SetNativeResolution(std::int32_t width, std::int32_t height)
{
    m_NativeWidth = width;
    m_NativeHeight = height;
    m_Width = width;
    m_Height = height;
}

void InstallScreenManagerIPhone() { SetScreenManagerFactory(&CreateScreenManagerIPhone); }

ScreenManagerIPhone* GetScreenManagerIPhone() { return dynamic_cast<ScreenManagerIPhone*>(GetScreenManagerPtr()); }

void SetSystemCopyBuffer(const std::string& text) { CopyBuffer() = text; }
std::string GetSystemCopyBuffer() { return CopyBuffer(); }
