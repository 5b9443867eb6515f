#pragma once
// The player's shell set up as `orvel-player -batchmode` sets it up, for benchmarks that drive it
// in their own process: the bundle and home folders, the run loop and the engine's real-time
// clock on the benchmark's manual clock, the phone's screen manager, the player's runtime and the
// scripting modules. Call once per process, before the delegate is launched.

#include <string>

#include "Classes/OrvelMain.h"
#include "Classes/RegisterMonoModules.h"
#include "External/iOS/NSBundle.h"
#include "External/iOS/NSRunLoop.h"
#include "PlatformDependent/iOS/ApplicationPaths.h"
#include "PlatformDependent/iOS/ScreenManagerIPhone.h"
#include "Runtime/Input/TimeManager.h"

// `clock` answers the manual clock's seconds, for the run loop and the engine alike.
inline void PrepareHeadlessShell(const std::string& bundle, const std::string& home, double (*clock)())
{
    NSBundle::mainBundle().setBundlePath(bundle);
    SetApplicationHomePath(home);
    NSRunLoop::mainRunLoop().setClockForTesting(clock, nullptr);
    TimeManager::SetRealtimeSource(clock);
    InstallScreenManagerIPhone();
    // The engine keeps the argument vector for the process, as it keeps main's.
    static const char* arguments[] = { "orvel-player", "-batchmode" };
    PlayerPreInitialize(2, const_cast<char**>(arguments));
    RegisterMonoModules();
}
