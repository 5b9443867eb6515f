#pragma once
// The frame's steps that belong to subsystems above the player runtime, and the few services the
// frame asks of them (the graphics device, the screen manager, the GUI, the shell's frame timer).
//
// The runtime cannot call up, so the loop owns these tables, one slot per step in the order the
// frame runs them, and each subsystem fills its slot when the program starts: a registration
// beside the step's code in the subsystem's own file (a static initialiser), so a program holds a
// step exactly when it holds that code. The player links every library whole and fills every slot.
//
// A slot nobody filled is reported as an error naming it, once per slot and process, and its step
// is not run (Runtime/Misc/SubsystemSteps.h): a program that lacks a subsystem says what its frames
// do not do instead of quietly doing less than the player. A later registration replaces the
// earlier one (tests install doubles); registering null empties the slot.

// The steps, in frame order. The steps of the fixed-step loop run once per fixed step; the
// animation's list is one function registered twice (the fixed steps' list and the frame's).
enum PlayerLoopSlot
{
    kPlayerLoopIntegrateProceduralTextures,
    kPlayerLoopUpdateWebStreams,
    kPlayerLoopSendVisibilityChanges,
    kPlayerLoopAdvanceTempRenderTextures,
    kPlayerLoopCollectTextMeshGenerators,
    // The fixed-step loop.
    kPlayerLoopAudioFixedUpdate,
    kPlayerLoopAnimatorFixedFirstPass,
    kPlayerLoopAnimationFixedUpdate,
    kPlayerLoopAnimatorFixedSecondPass,
    // After the fixed steps.
    kPlayerLoopDispatchGUIEvents,
    kPlayerLoopSendMouseEvents,       // only when the build settings use mouse events
    kPlayerLoopUpdateNavigation,
    kPlayerLoopAnimatorFirstPass,
    kPlayerLoopAnimationUpdate,
    kPlayerLoopAnimatorSecondPass,
    kPlayerLoopBeginParticleUpdate,
    kPlayerLoopAudioUpdate,
    kPlayerLoopUpdateParticleEmitters,
    kPlayerLoopEndParticleUpdate,
    kPlayerLoopUpdateRendererScene,
    kPlayerLoopSkinMeshes,            // only while the device is usable
    kPlayerLoopSendQueuedMessages,
    // Inside the frame's rendering, while the device is usable.
    kPlayerLoopRenderCameras,
    kPlayerLoopRepaintGUI,
    // After the presentation.
    kPlayerLoopClearRendererScene,
    kPlayerLoopApplyScreenRequests,
    kPlayerLoopDeliverPluginScriptEvents,
    kPlayerLoopRunMainThreadReleases,
    kPlayerLoopStepCount
};
typedef void PlayerLoopStepFunction();
// Returns true (for the registering file's static initialiser).
bool RegisterPlayerLoopStep(PlayerLoopSlot step, PlayerLoopStepFunction* function);
// The step's name as the report gives it; null outside the table.
const char* GetPlayerLoopStepName(int step);

// The graphics device as the frame drives it. exists answers whether a device has been made; the
// others are called only when it has.
struct PlayerLoopDevice
{
    bool (*exists)();
    bool (*presentsImmediately)();
    bool (*isInsideFrame)();
    bool (*isUsable)();
    void (*beginFrame)();
    void (*endFrame)();
    void (*presentFrame)();
    void (*clearDrawStats)();
    void (*onDeviceUnusable)();
};
// The table must live as long as the program (a static of the registering file).
bool RegisterPlayerLoopDevice(const PlayerLoopDevice* device);

// The screen manager as the frame asks it whether the cursor is on the screen.
struct PlayerLoopScreen
{
    // The screen's size in pixels; false while no screen manager exists.
    bool (*getSize)(int& width, int& height);
    void (*setCursorInsideWindow)(bool inside);
};
bool RegisterPlayerLoopScreen(const PlayerLoopScreen* screen);

// Whether the GUI used the mouse in its last event dispatch, for the mouse events sent to scripts.
typedef bool PlayerLoopGUIUsedMouseFunction();
bool RegisterPlayerLoopGUIUsedMouse(PlayerLoopGUIUsedMouseFunction* function);
// The GUI's answer; false (after the report) in a program without it.
bool PlayerLoopGUIUsedMouse();

// Hands the target frame rate to the application shell, which sets its frame timer from it.
typedef void PlayerLoopFrameRateFunction(int fps);
bool RegisterPlayerLoopFrameRateHandler(PlayerLoopFrameRateFunction* function);

// The names of the services' slots, for the reports and the tests.
enum PlayerLoopService
{
    kPlayerLoopServiceDevice,
    kPlayerLoopServiceScreen,
    kPlayerLoopServiceGUIUsedMouse,
    kPlayerLoopServiceFrameRate,
    kPlayerLoopServiceCount
};
const char* GetPlayerLoopServiceName(int service);

// For the loop (and a super-sampled screen capture, which renders the frame's cameras and GUI
// again): runs a step's callback (the report instead when its slot is empty), and the services'
// tables (null, after the report, when nobody filled them).
void RunPlayerLoopStep(PlayerLoopSlot step);
const PlayerLoopDevice* GetPlayerLoopDevice();
const PlayerLoopScreen* GetPlayerLoopScreen();
PlayerLoopFrameRateFunction* GetPlayerLoopFrameRateHandler();
