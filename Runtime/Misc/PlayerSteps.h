#pragma once
// The steps of the engine's start-up, pause, quit and shutdown that belong to subsystems above the
// player runtime (the screen manager, the GUI, the shaders, the render textures, audio, the
// scripting runtime, the platform's preferences, the shell's touches, orientation and hardware
// report). The runtime cannot call up, so it owns this table, one slot per step in the order the
// start-up and the shutdown run them, and each subsystem fills its slot when the program starts,
// beside the step's code in its own file (Runtime/Misc/SubsystemSteps.h: a slot nobody filled is
// reported once by name and not run).

enum PlayerStep
{
    // InitializeEngine, after the class registry and the message IDs.
    kPlayerCreateTempRenderTexturePool,
    kPlayerCreateScreenManager,
    kPlayerCreateGUIManager,
    // InitializeEngineGraphics: the shader state after the job scheduler, the default shader last.
    kPlayerCreateGlobalShaderState,
    kPlayerLoadDefaultShader,
    // SetPlayerPause and NotifyPlayerQuit.
    kPlayerPauseAudio,
    kPlayerResumeAudio,
    kPlayerTakeCursorOffScreen,
    // PlayerCleanup, before the engine's clean-up.
    kPlayerWritePreferences,
    // CleanupEngine, with the teardown of the objects inside it.
    kPlayerWaitForGpu,
    kPlayerDeleteTextMeshGenerators,
    kPlayerDestroyTempRenderTextures,
    kPlayerForgetShadersTempRenderTextures,
    kPlayerStopScreenCaptureThread,
    kPlayerFreeGlobalShaderState,
    kPlayerDestroyTempRenderTexturePool,
    kPlayerDestroyGUIManager,
    kPlayerDestroyScreenManager,
    // PlayerCleanup, after the engine's clean-up.
    kPlayerShutDownScripting,
    kPlayerResetTouches,
    kPlayerStopOrientationNotifications,
    kPlayerStepCount
};
typedef void PlayerStepFunction();
// Returns true (for the registering file's static initialiser). Null empties the slot.
bool RegisterPlayerStep(PlayerStep step, PlayerStepFunction* function);
// The step's name as the report gives it; null outside the table.
const char* GetPlayerStepName(int step);

// The shell's hardware-statistics report: posted once graphics are up, its pending request freed
// at shutdown. The table must live as long as the program.
struct PlayerHardwareReport
{
    void* (*post)();
    void (*free)(void* request);
};
bool RegisterPlayerHardwareReport(const PlayerHardwareReport* report);
// "post the hardware-statistics report".
const char* GetPlayerHardwareReportName();

// For the player runtime: runs a step's callback (the report instead when its slot is empty), and
// the hardware report's table (null, after the report, when nobody filled it).
void RunPlayerStep(PlayerStep step);
const PlayerHardwareReport* GetPlayerHardwareReport();
