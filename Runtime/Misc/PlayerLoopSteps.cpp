/*
 * Holds the tables through which subsystems plug into the player loop: one slot per frame step,
 * and single slots for the device, the screen, the GUI's mouse question and the frame rate
 * handler. The Register functions fill the slots, and the loop reads them while it runs a frame.
 * An empty slot is a normal state: a step is skipped, the mouse question answers false, and the
 * service getters give null, which their callers check.
 */
#include "Runtime/Misc/PlayerLoopSteps.h"

#include "Runtime/Misc/SubsystemSteps.h"

namespace
{
    // The names stand in the order in which PlayerLoop runs the steps, and position alone ties a
    // name to its slot. A new slot needs its name at the same index; one name too few would still
    // compile and leave a null pointer at the end of the array.
    constexpr const char* kPlayerLoopStepNames[kPlayerLoopStepCount] = {
        "integrate the finished procedural textures",
        "update the web streams",
        "send the renderers' visibility changes",
        "advance the temporary render-texture pool",
        "drop the unused text-mesh generators",
        "run the audio's fixed update",
        "run the animators' first fixed pass",
        "animate the fixed-step list",
        "run the animators' second fixed pass",
        "dispatch the GUI's queued events",
        "send the mouse events to scripts",
        "update the navigation",
        "run the animators' first frame pass",
        "animate the frame list",
        "run the animators' second frame pass",
        "start the particle jobs",
        "run the audio's frame update",
        "update the particle emitters",
        "finish the particle jobs",
        "update the renderers' scene registration",
        "skin the skinned meshes",
        "deliver the queued messages",
        "render the cameras",
        "repaint the GUI",
        "clear the renderer scene's frame list",
        "apply the screen manager's requests",
        "deliver the plug-ins' script events",
        "release what managed finalisers gave up",
    };
    // With constinit the table is set up before dynamic initialisation begins, so static
    // initialisers in other source files can register into it whatever order they run in.
    constinit SubsystemSteps<PlayerLoopStepFunction*, kPlayerLoopStepCount> gPlayerLoopSteps("frame",
        kPlayerLoopStepNames);

    constexpr const char* kDeviceName[1] = { "reach the graphics device" };
    constinit SubsystemSteps<const PlayerLoopDevice*, 1> gDevice("frame", kDeviceName);
    constexpr const char* kScreenName[1] = { "reach the screen manager" };
    constinit SubsystemSteps<const PlayerLoopScreen*, 1> gScreen("frame", kScreenName);
    constexpr const char* kGUIUsedMouseName[1] = { "ask whether the GUI used the mouse" };
    constinit SubsystemSteps<PlayerLoopGUIUsedMouseFunction*, 1> gGUIUsedMouse("frame", kGUIUsedMouseName);
    constexpr const char* kFrameRateName[1] = { "hand the target frame rate to the shell" };
    constinit SubsystemSteps<PlayerLoopFrameRateFunction*, 1> gFrameRate("frame", kFrameRateName);

}

bool RegisterPlayerLoopStep(PlayerLoopSlot step, PlayerLoopStepFunction* function)
{
    return gPlayerLoopSteps.Register(step, function);
}

const char* GetPlayerLoopStepName(int step) { return gPlayerLoopSteps.GetName(step); }

// The slot keeps only the pointer, so the object passed in must outlive the frames that use it.
bool RegisterPlayerLoopDevice(const PlayerLoopDevice* device) { return gDevice.Register(0, device); }
bool RegisterPlayerLoopScreen(const PlayerLoopScreen* screen) { return gScreen.Register(0, screen); }

bool RegisterPlayerLoopGUIUsedMouse(PlayerLoopGUIUsedMouseFunction* function)
{
    return gGUIUsedMouse.Register(0, function);
}

bool PlayerLoopGUIUsedMouse()
{
    PlayerLoopGUIUsedMouseFunction* function = gGUIUsedMouse.Get(0);
    return function != nullptr && function();
}

bool RegisterPlayerLoopFrameRateHandler(PlayerLoopFrameRateFunction* function)
{
    return gFrameRate.Register(0, function);
}

const char* GetPlayerLoopServiceName(int service)
{
    // Each service has its own table of one entry, hence index 0 throughout; the service number
    // only selects the table.
    switch (service)
    {
    case kPlayerLoopServiceDevice: return gDevice.GetName(0);
    case kPlayerLoopServiceScreen: return gScreen.GetName(0);
    case kPlayerLoopServiceGUIUsedMouse: return gGUIUsedMouse.GetName(0);
    case kPlayerLoopServiceFrameRate: return gFrameRate.GetName(0);
    default: return nullptr;
    }
}

void RunPlayerLoopStep(PlayerLoopSlot step)
{
    if (PlayerLoopStepFunction* function = gPlayerLoopSteps.Get(step))
        function();
}

const PlayerLoopDevice* GetPlayerLoopDevice() { return gDevice.Get(0); }
const PlayerLoopScreen* GetPlayerLoopScreen() { return gScreen.Get(0); }
PlayerLoopFrameRateFunction* GetPlayerLoopFrameRateHandler() { return gFrameRate.Get(0); }
