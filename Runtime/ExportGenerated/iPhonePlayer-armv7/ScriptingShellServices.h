#pragma once
// What the engine API's internal calls ask of the application shell above them: the frame's
// touches, the device's motion and orientation, the display link's frame interval and the
// display list. The bindings library sits below the shell, so it owns this table and the shell
// fills it at start-up (InstallScriptingShellServices in Classes/ShellServices.h, called first
// thing in PlayerInitApplication), before the first frame.
//
// A call while a service is not installed logs an error naming the service and answers the
// neutral value (no touches, no motion, the display unknown): a program without the shell shows it
// instead of quietly doing less than the player does.
//
// Installing is not synchronised: install before the runtime starts, as the shell does.

#include <cstdint>

#include "PlatformDependent/iOS/iPhoneInput.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Math/Vector3.h"

struct ScriptingShellServices
{
    // The touches of the current frame, in slot order; getTouch answers false past the count.
    std::uint32_t (*getTouchCount)() = nullptr;
    bool (*getTouch)(std::uint32_t index, Touch& touch) = nullptr;
    Vector3f (*getCurrentAcceleration)() = nullptr;
    // The device's orientation in the platform's numbering.
    std::int32_t (*getDeviceOrientation)() = nullptr;
    // The display link's frame interval for a target frame rate.
    void (*setFrameInterval)(int fps) = nullptr;
    // The display list by the handles scripts hold: false for an unknown, stale or null handle.
    bool (*displaySystemSize)(void* display, int* width, int* height) = nullptr;
    bool (*displayRenderingSize)(void* display, int* width, int* height) = nullptr;
    bool (*displayRenderingBuffers)(void* display, RenderSurfaceHandle* color, RenderSurfaceHandle* depth) = nullptr;
    bool (*displaySetRenderingResolution)(void* display, int width, int height) = nullptr;
};

// Replaces the installed table (a copy is kept). Installing an empty table uninstalls.
void InstallScriptingShellServices(const ScriptingShellServices& services);
const ScriptingShellServices& GetScriptingShellServices();

// The bindings' calls: the installed service's answer, or the neutral value after the error line.
std::uint32_t ShellTouchCount();
bool ShellTouch(std::uint32_t index, Touch& touch);
Vector3f ShellCurrentAcceleration();
std::int32_t ShellDeviceOrientation();
void SetShellFrameIntervalForScripts(int fps);
bool ShellDisplaySystemSize(void* display, int* width, int* height);
bool ShellDisplayRenderingSize(void* display, int* width, int* height);
bool ShellDisplayRenderingBuffers(void* display, RenderSurfaceHandle* color, RenderSurfaceHandle* depth);
bool ShellDisplaySetRenderingResolution(void* display, int width, int height);
