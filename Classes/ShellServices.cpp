#include "Classes/ShellServices.h"

#include "Classes/Orvel/GlesHelper.h"
#include "PlatformDependent/iOS/SystemInfo.h"
#include "Runtime/GfxDevice/GfxDeviceShellServices.h"

void InstallGfxDeviceShellServices()
{
    GfxDeviceShellServices& services = GetGfxDeviceShellServices();
    services.mainSurfaceNeedsMSAAResolve = &MainSurfaceNeedsMSAAResolve;
    services.getDeviceGeneration = &GetIOSDeviceGeneration;
    services.compareSystemVersion = &CompareSystemVersion;
    services.getPhysicalMemoryMB = &GetPhysicalMemoryMB;
}
