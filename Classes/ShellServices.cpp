#include "Classes/ShellServices.h"

#include "Classes/EngineInterface.h"
#include "Classes/Orvel/GlesHelper.h"
#include "PlatformDependent/iOS/SystemInfo.h"
#include "Runtime/GfxDevice/GfxDeviceShellServices.h"

void InstallGfxDeviceShellServices()
{
    GfxDeviceShellServices& services = GetGfxDeviceShellServices();
    services.createGfxDeviceForShell = &CreateGfxDeviceForShell;
    services.presentFrameToDisplay = &PresentFrameToDisplay;
    services.mainSurfaceNeedsMSAAResolve = &MainSurfaceNeedsMSAAResolve;
    services.getDeviceGeneration = &GetIOSDeviceGeneration;
    services.compareSystemVersion = &CompareSystemVersion;
    services.getPhysicalMemoryMB = &GetPhysicalMemoryMB;
}
