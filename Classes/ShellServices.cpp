/*
 * Fills two tables of function pointers through which the engine calls back into the shell, so
 * that it reaches the display, input and device queries without naming the shell's functions. The
 * graphics table is a shared object edited in place, while the scripting table is built locally
 * and handed over in one call.
 */
#include "Classes/ShellServices.h"

#include "Classes/EngineInterface.h"
#include "Classes/Orvel/DisplayManager.h"
#include "Classes/Orvel/GlesHelper.h"
#include "Classes/OrvelAppController/FrameDriver.h"
#include "PlatformDependent/iOS/SystemInfo.h"
#include "PlatformDependent/iOS/iPhoneInput.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/RegisterAllInternalCalls.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/ScriptingShellServices.h"
#include "Runtime/GfxDevice/GfxDeviceShellServices.h"

void InstallGfxDeviceShellServices()
{
    // Bound by reference, so the assignments land in the shared table; a copy would be lost on
    // return.
    GfxDeviceShellServices& services = GetGfxDeviceShellServices();
    services.createGfxDeviceForShell = &CreateGfxDeviceForShell;
    services.presentFrameToDisplay = &PresentFrameToDisplay;
    services.mainSurfaceNeedsMSAAResolve = &MainSurfaceNeedsMSAAResolve;
    services.getDeviceGeneration = &GetIOSDeviceGeneration;
    services.compareSystemVersion = &CompareSystemVersion;
    services.getPhysicalMemoryMB = &GetPhysicalMemoryMB;
}

void InstallScriptingServices()
{
    InstallScriptingBindings();
    // Every field is filled before the hand-over below, so a new one belongs above that call.
    ScriptingShellServices services;
    services.getTouchCount = &GetTouchCount;
    services.getTouch = &GetTouch;
    services.getCurrentAcceleration = &GetCurrentAcceleration;
    services.getDeviceOrientation = &GetDeviceOrientation;
    services.setFrameInterval = &SetShellFrameInterval;
    services.displaySystemSize = &DisplayHandleSystemSize;
    services.displayRenderingSize = &DisplayHandleRenderingSize;
    services.displayRenderingBuffers = &DisplayHandleRenderingBuffers;
    services.displaySetRenderingResolution = &DisplayHandleSetRenderingResolution;
    InstallScriptingShellServices(services);
}
