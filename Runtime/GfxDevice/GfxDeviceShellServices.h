#pragma once
// What the graphics device needs of the application shell and its platform layer. The shell sits
// above the engine, so it hands these in at start-up (tests install their own); a service left
// null is skipped.

#include <cstdint>

class GfxDevice;

struct GfxDeviceShellServices
{
    // Sets the screen size and viewport of the shell's GL context and creates the device for the
    // context's API; null when no device can be made.
    GfxDevice* (*createGfxDeviceForShell)() = nullptr;
    // The present hook of PresentFrame: gathers the frame's figures and presents the main display.
    void (*presentFrameToDisplay)() = nullptr;
    // True when the main display surface is multisampled, resolving is supported and the
    // framebuffer is not one of the display's own.
    bool (*mainSurfaceNeedsMSAAResolve)(std::uint32_t framebuffer) = nullptr;
    // Device generation number from the hardware model.
    std::int32_t (*getDeviceGeneration)() = nullptr;
    // The operating system version is at least low and below high.
    bool (*compareSystemVersion)(const char* low, const char* high) = nullptr;
    // Physical memory in megabytes.
    std::int32_t (*getPhysicalMemoryMB)() = nullptr;
};

GfxDeviceShellServices& GetGfxDeviceShellServices();
