#include "Runtime/Misc/PlayerSteps.h"

#include "Runtime/Misc/SubsystemSteps.h"

namespace
{
    constexpr const char* kPlayerStepNames[kPlayerStepCount] = {
        "create the temporary render-texture pool",
        "create the screen manager",
        "create the GUI manager",
        "create the global shader state",
        "load the default shader",
        "pause all audio",
        "resume all audio",
        "mark the cursor outside the screen and the screen inactive",
        "write the player preferences",
        "wait for the GPU to finish",
        "delete the cached text-mesh generators",
        "destroy the temporary render textures",
        "make the shaders forget the temporary render textures",
        "stop the screen-capture thread",
        "free the global shader state",
        "destroy the temporary render-texture pool",
        "destroy the GUI manager",
        "destroy the screen manager",
        "shut down the scripting runtime",
        "reset the touch table",
        "stop the orientation notifications",
    };
    constinit SubsystemSteps<PlayerStepFunction*, kPlayerStepCount> gPlayerSteps("start-up and shutdown",
        kPlayerStepNames);

    constexpr const char* kHardwareReportName[1] = { "post the hardware-statistics report" };
    constinit SubsystemSteps<const PlayerHardwareReport*, 1> gHardwareReport("start-up and shutdown",
        kHardwareReportName);
}

bool RegisterPlayerStep(PlayerStep step, PlayerStepFunction* function) { return gPlayerSteps.Register(step, function); }

const char* GetPlayerStepName(int step) { return gPlayerSteps.GetName(step); }

bool RegisterPlayerHardwareReport(const PlayerHardwareReport* report) { return gHardwareReport.Register(0, report); }

const char* GetPlayerHardwareReportName() { return gHardwareReport.GetName(0); }

void RunPlayerStep(PlayerStep step)
{
    if (PlayerStepFunction* function = gPlayerSteps.Get(step))
        function();
}

const PlayerHardwareReport* GetPlayerHardwareReport() { return gHardwareReport.Get(0); }
