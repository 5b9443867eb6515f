/*
 * Keeps one table of function pointers filled by the application shell and wraps each pointer in a
 * function that the bindings can call at any time. A wrapper first passes its pointer to
 * Installed, which logs the service's name when it is null, and then either forwards the call or
 * answers a neutral value. The table is a plain global without a lock, so its readers depend on
 * the installation having finished before them.
 */
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/ScriptingShellServices.h"

#include <string>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
ScriptingShellServices gServices;

// True when installed; otherwise logs the error naming the service.
template<class Function>
bool Installed(Function function, const char* service)
{
    // The test runs on every wrapper call, so a missing service logs again each time it is asked
    // for.
    if (function != nullptr)
        return true;
    ErrorString(std::string("Scripting shell service ") + service +
        " is not installed: the shell installs it at start-up (InstallScriptingShellServices)");
    return false;
}
} // namespace

void InstallScriptingShellServices(const ScriptingShellServices& services)
{
    // The whole table is overwritten, not merged: a pointer left null in the new table also
    // removes the one installed before.
    gServices = services;
}

const ScriptingShellServices& GetScriptingShellServices()
{
    // This refers to the live table, so a later installation shows through a reference already
    // held.
    return gServices;
}

std::uint32_t ShellTouchCount()
{
    return Installed(gServices.getTouchCount, "getTouchCount") ? gServices.getTouchCount() : 0;
}

bool ShellTouch(std::uint32_t index, Touch& touch)
{
    // The && stops before the call when the service is missing, so touch then keeps what the
    // caller had in it.
    return Installed(gServices.getTouch, "getTouch") && gServices.getTouch(index, touch);
}

Vector3f ShellCurrentAcceleration()
{
    return Installed(gServices.getCurrentAcceleration, "getCurrentAcceleration") ? gServices.getCurrentAcceleration()
                                                                                 : Vector3f(0.0f, 0.0f, 0.0f);
}

std::int32_t ShellDeviceOrientation()
{
    return Installed(gServices.getDeviceOrientation, "getDeviceOrientation") ? gServices.getDeviceOrientation() : 0;
}

void SetShellFrameIntervalForScripts(int fps)
{
    if (Installed(gServices.setFrameInterval, "setFrameInterval"))
        gServices.setFrameInterval(fps);
}

bool ShellDisplaySystemSize(void* display, int* width, int* height)
{
    // On a missing service neither width nor height is written, so callers must test the result
    // before they read them.
    return Installed(gServices.displaySystemSize, "displaySystemSize") && gServices.displaySystemSize(display, width, height);
}

bool ShellDisplayRenderingSize(void* display, int* width, int* height)
{
    return Installed(gServices.displayRenderingSize, "displayRenderingSize") &&
        gServices.displayRenderingSize(display, width, height);
}

bool ShellDisplayRenderingBuffers(void* display, RenderSurfaceHandle* color, RenderSurfaceHandle* depth)
{
    return Installed(gServices.displayRenderingBuffers, "displayRenderingBuffers") &&
        gServices.displayRenderingBuffers(display, color, depth);
}

bool ShellDisplaySetRenderingResolution(void* display, int width, int height)
{
    return Installed(gServices.displaySetRenderingResolution, "displaySetRenderingResolution") &&
        gServices.displaySetRenderingResolution(display, width, height);
}
