#include "Classes/OrvelMain.h"

#include "Classes/Orvel/DisplayManager.h"
#include "Classes/RegisterMonoModules.h"
#include "Classes/Sensors.h"
#include "Classes/ShellFlags.h"
#include "External/iOS/NSLog.h"
#include "External/iOS/UIDevice.h"
#include "PlatformDependent/iOS/ConsoleHook.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Utilities/Argv.h"

#include <cstdio>
#include <cstring>

namespace
{
    // Its address is what the registration line prints; it means nothing else.
    const int kRegistrationMarker = 0;
}

SystemVersionFlags SystemVersionFlagsFor(const char* systemVersion)
{
    const std::string version = systemVersion ? systemVersion : "";
    auto atLeast = [&](const char* lowest) { return NSStringCompareNumeric(version, lowest) != NSOrderedAscending; };
    return { atLeast("4.3"), atLeast("5.0"), atLeast("6.0"), atLeast("7.0") };
}

void PreInitializeShell()
{
    const SystemVersionFlags flags = SystemVersionFlagsFor(UIDevice::currentDevice().systemVersion().c_str());
    ios43OrNewer = flags.ios43OrNewer;
    ios50OrNewer = flags.ios50OrNewer;
    ios60OrNewer = flags.ios60OrNewer;
    ios70OrNewer = flags.ios70OrNewer;

    fputc('\n', stdout);
    InstallConsoleHookUnlessFile(stdout);

    LoadGameControllerFramework();
}

int PlayerPreInitialize(int argc, char** argv)
{
    PlayerRuntimeInitialize();
    ParseCommandLine(argc, argv);
    return 1;
}

void UseDeviceProfileFromCommandLine(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (strcmp(argv[i], "-device-profile") == 0)
            UIDevice::useProfileFile(argv[i + 1]);
}

int OrvelMain(int argc, char** argv, ApplicationLoop applicationLoop)
{
    UseDeviceProfileFromCommandLine(argc, argv);
    PreInitializeShell();
    if (PlayerPreInitialize(argc, argv) != 1)
        return -1;
    RegisterMonoModules();
    SystemLog("-> registered mono modules %p\n", static_cast<const void*>(&kRegistrationMarker));
    if (applicationLoop)
        applicationLoop(argc, argv);
    // The displays and the motion sensors go while what they are registered with still stands,
    // whichever way the loop ended (terminate, or the engine's own quit): the application keeps
    // its delegate to the end of the process, after those registries.
    DisplayManager::Destroy();
    StopMotionUpdates();
    return 0;
}
