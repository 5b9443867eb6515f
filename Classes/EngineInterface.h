#pragma once
// The engine side of the shell <-> engine interface: plain functions with C linkage through which
// the application shell starts, drives and stops the engine and asks it for settings, so the shell
// needs no engine class and the engine no shell class (platform objects cross as opaque pointers).
// The shell side (GetAppRootViewController, GetAppGLView, SetShellFrameInterval) is the frame
// driver's. Every function runs on the main thread.
//
// Engine start (PlayerInitApplication) reports its failures with their fixed console lines and
// answers false; the application delegate then ends the process with status 1. A quit asked for by
// a script is honoured by PlayerLoopStep right after that frame's PlayerLoop: the engine is cleaned
// up and the application loop is asked to end with status 0, so main returns instead of the
// process ending inside the frame.

#include <cstdint>

class GfxDevice;

extern "C"
{
    // Engine start from the bundle folder (holding "Data", and "Data/Managed" with the assemblies).
    bool PlayerInitApplication(const char* bundlePath);
    void PlayerLoadFirstLevelForShell();
    void UpdateInputForFrame();
    // Unless paused: one PlayerLoop with rendering; then the quit check.
    void PlayerLoopStep();
    void PlayerShutdown();
    void PlayerPauseForShell(bool paused);
    void FinishGfxRendering();
    GfxDevice* CreateGfxDeviceForShell();
    void PresentFrameToDisplay();

    bool QueryGLExtension(const char* name);
    int GetTargetResolutionSetting();
    bool GetUse32BitDisplayBuffer();
    bool GetUse24BitDepthBuffer();
    bool GetUseOSAutorotation();
    int GetAccelerometerFrequency();
    int GetRequestedMSAASamples(int currentSamples);
    // The script-set target frame rate for start-up pacing: below 1 gives 30, above 60 gives 60.
    int GetShellTargetFrameRate();
    int GetDeviceGenerationForShell();
    void SetScreenScale(float scale);
    float GetScreenScale();
    bool IsOrientationAllowed(int orientationBit);
    void SetScreenOrientation(int orientation);
    int GetRequestedScreenOrientation();
    void GetRenderingSurfaceSize(int* width, int* height);
    float GetScreenDPIForShell();

    void SetGyroRotationRate(int index, float x, float y, float z);
    void SetGyroRotationRateUnbiased(int index, float x, float y, float z);
    void SetGravity(int index, float x, float y, float z);
    void SetUserAcceleration(int index, float x, float y, float z);
    void SetAttitude(int index, float x, float y, float z, float w);
    void SetJoystickAxis(int joystick, int axis, float value);
    void SetKeyStateForShell(int keyCode, bool pressed);
    int GetKeyCodeForName(const char* name);
    void SendTouchesBegan(void* touches, void* event);
    void SendTouchesEnded(void* touches, void* event);
    void SendTouchesCancelled(void* touches, void* event);
    void SendTouchesMoved(void* touches, void* event);
}

// The motion vectors the input API keeps (the kind passed to the input owner).
enum MotionVectorKind
{
    kMotionGyroRotationRate = 0,
    kMotionGyroRotationRateUnbiased = 1,
    kMotionGravity = 2,
    kMotionUserAcceleration = 3,
    kMotionAttitude = 4
};

// The frame interval of the display link at start-up for a target frame rate: a target of 0 or
// less means 30 frames per second, more than 60 means 60.
int StartupFrameInterval(int targetFrameRate);
// The frame interval when a script sets the target frame rate: below 1 means every refresh.
int ScriptFrameInterval(int targetFrameRate);

// "defaultScreenOrientation" of the player settings as an engine orientation (0 for unknown codes).
int EngineOrientationForDefaultScreenOrientation(int setting);

// How long the phases of engine start took, in seconds (zero before they ran): the managed
// runtime, the engine without graphics, the graphics device with the main surface, the engine's
// graphics start, and the first level.
struct ShellStartTiming
{
    double managedRuntime = 0;
    double engineWithoutGraphics = 0;
    double deviceAndSurface = 0;
    double engineGraphics = 0;
    double firstLevel = 0;
};
const ShellStartTiming& GetShellStartTiming();

// Set once the engine was cleaned up (a script's quit or the terminate path); no frame runs after.
bool IsEngineQuit();
// Called after each present of the main display (the host's screen captures); null for none.
void SetMainDisplayPresentObserver(void (*observer)());
// Called as each engine frame starts (true) and ends (false), the frames of the launch's own
// run-loop turn included (start-up benchmarks time them one by one); null for none. Returns the
// observer it replaces.
using PlayerLoopStepObserver = void (*)(bool starting);
PlayerLoopStepObserver SetPlayerLoopStepObserver(PlayerLoopStepObserver observer);
// Asked before each present of the main display whether that frame's pixels are wanted (the host's
// screen captures); when it answers true the layer reads that present back into its image. Null
// (the default): no present reads anything back.
void SetMainDisplayImageRequest(bool (*wanted)());
// When the main display's present that the present observer is told of started: seconds of the
// steady clock since its epoch (0 before the first present).
double GetMainDisplayPresentStartSeconds();

// The process ends right after the engine's clean-up (the player's host says so before the run;
// tests that start and stop the engine in one process do not): the displays' teardown then leaves
// the driver's contexts to the process's end (EAGLContext::leaveDriverContextsToProcessEnd).
void SetProcessEndsAfterShutdown(bool ends);

// Set once the first level is loaded.
bool IsFirstLevelLoaded();
// Engine frames the shell has run (PlayerLoopStep calls that ran PlayerLoop).
long long GetShellEngineFrameCount();
