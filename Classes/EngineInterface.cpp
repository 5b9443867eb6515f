/*
 * Starts, steps, pauses and shuts down the engine for the application shell, and passes settings,
 * screen state and input between the two. Start installs the platform services, then brings up the
 * managed runtime, the engine, the graphics device and the engine's graphics, stopping at the
 * first failure; the first level is a separate call. PlayerLoopStep then runs frames until a
 * script's quit or PlayerShutdown, whichever comes first, cleans up. Plain file-level flags
 * without locks carry this state between calls. The engine's managers may be null, so the queries
 * and input calls that use them check first.
 */
#include "Classes/EngineInterface.h"

#include "Classes/MenuWarmup.h"

#include "Classes/Orvel/DisplayManager.h"
#include "Classes/Orvel/GlesHelper.h"
#include "Classes/OrvelAppController.h"
#include "Classes/OrvelAppController/Orientation.h"
#include "Classes/OrvelView.h"
#include "Classes/Sensors.h"
#include "Classes/ShellFlags.h"
#include "Classes/ShellServices.h"
#include "External/iOS/EAGL.h"
#include "External/iOS/NSRunLoop.h"
#include "External/iOS/NSUserDefaults.h"
#include "External/iOS/UIApplication.h"
#include "External/Plugins/ServicePluginUpperServices.h"
#include "PlatformDependent/iOS/PlatformServicesIPhone.h"
#include "PlatformDependent/iOS/ScreenManagerIPhone.h"
#include "PlatformDependent/iOS/SystemInfo.h"
#include "PlatformDependent/iOS/iPhoneInput.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Mono/ManagedAssemblyList.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <algorithm>
#include <chrono>

namespace
{
    // Set after the first level's load returns. Until then GetRequestedMSAASamples hands back the
    // sample count it was given.
    bool gFirstLevelLoaded = false;
    // True only after every start phase has succeeded. PlayerShutdown passes it on to decide
    // whether PlayerCleanup runs.
    bool gEngineInitialized = false;
    // Set before the clean-up begins, by a script's quit or by PlayerShutdown, so the clean-up
    // runs once. Nothing resets it: no engine frame can run in this process afterwards.
    bool gEngineQuit = false;
    float gScreenScale = 1.0f;
    long long gEngineFrames = 0;
    void (*gPresentObserver)() = nullptr;
    void (*gFrameObserver)(bool starting) = nullptr;
    bool (*gImageRequest)() = nullptr;
    double gPresentStartSeconds = 0;
    bool gProcessEndsAfterShutdown = false;
    ShellStartTiming gStartTiming;

    // Adds the seconds of its scope to one phase of the start timing.
    class StartPhase
    {
    public:
        explicit StartPhase(double& phase) : m_Phase(phase), m_Start(std::chrono::steady_clock::now()) {}
        // Adding in the destructor means that a phase left by an early return is timed too. The
        // time is added to the phase's total, not stored over it.
        ~StartPhase() { m_Phase += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count(); }
        // A copy would add the same scope's time a second time.
        StartPhase(const StartPhase&) = delete;
        StartPhase& operator=(const StartPhase&) = delete;

    private:
        double& m_Phase;
        std::chrono::steady_clock::time_point m_Start;
    };

    void NotifyMainDisplayPresented()
    {
        if (gPresentObserver)
            gPresentObserver();
    }

    // The settings and the screen manager are looked up on each use and may be null, so callers
    // test the result.
    const PlayerSettings* Settings() { return GetPlayerSettingsPtr(); }
    ScreenManager* Screen() { return GetScreenManagerPtr(); }

    // The start-up failure: its fixed line (three leading blanks, spelled as the player always has).
    bool StartFailed(const char* line)
    {
        // Returns false so that a start phase can print its line and fail in one return statement.
        PrintConsole("%s", line);
        return false;
    }

    void ApplyOrientationSettings()
    {
        // Called right after the engine's start without graphics. If either object is null, the
        // screen manager keeps the orientations it has.
        const PlayerSettings* settings = Settings();
        ScreenManager* screen = Screen();
        if (!settings || !screen)
            return;
        screen->SetAllowedOrientation(kAllowPortrait, settings->allowedAutorotateToPortrait);
        screen->SetAllowedOrientation(kAllowPortraitUpsideDown, settings->allowedAutorotateToPortraitUpsideDown);
        screen->SetAllowedOrientation(kAllowLandscapeRight, settings->allowedAutorotateToLandscapeRight);
        screen->SetAllowedOrientation(kAllowLandscapeLeft, settings->allowedAutorotateToLandscapeLeft);
        screen->SetRequestedOrientation(EngineOrientationForDefaultScreenOrientation(settings->defaultScreenOrientation));
    }

    void SendTouches(void* touches, void* event)
    {
        // The event is the platform's; its allTouches is the set the touch table reads.
        UpdateTouches(touches, event);
    }

    // The three-axis kinds leave w at 0; only the attitude passes all four components.
    void StoreMotionVector(MotionVectorKind kind, float x, float y, float z, float w = 0)
    {
        SetMotionVector(kind, x, y, z, w);
    }
}

int StartupFrameInterval(int targetFrameRate)
{
    // Clamped to 1..60 before the division, which then drops its fraction: a target of 0 becomes
    // 30 and gives 2, 25 gives 2.4 and so 2, 45 gives 1.33 and so 1. The resulting rate is
    // therefore never below the clamped target.
    const int fps = targetFrameRate < 1 ? 30 : std::min(targetFrameRate, 60);
    const int interval = static_cast<int>(60.0 / fps);
    AssertMsg(interval >= 1, "animationFrameInterval >= 1");
    return std::max(interval, 1);
}

int ScriptFrameInterval(int targetFrameRate)
{
    // There is no upper limit here, so a target of 120 gives 0.5, which truncates to 0 and is
    // raised to 1. A target of 20 gives 3, and 0 is taken as 60 and gives 1.
    const int fps = targetFrameRate < 1 ? 60 : targetFrameRate;
    return std::max(static_cast<int>(60.0 / fps), 1);
}

int EngineOrientationForDefaultScreenOrientation(int setting)
{
    switch (setting)
    {
        case 0: return 1;
        case 1: return 2;
        // The two numberings do not run in step: 2 becomes 4 while 3 stays 3, so adding one to the
        // setting would not do.
        case 2: return 4;
        case 3: return 3;
        case 4: return 5;
        default: return 0;
    }
}

bool IsFirstLevelLoaded() { return gFirstLevelLoaded; }
long long GetShellEngineFrameCount() { return gEngineFrames; }

// --- Start, frames and shutdown ------------------------------------------------------------

bool PlayerInitApplication(const char* bundlePath)
{
    // A null path is treated as an empty one, since a std::string cannot be built from null.
    const std::string bundle = bundlePath ? bundlePath : "";
    const std::string dataFolder = AppendPathName(bundle, "Data").c_str();
    const std::string managedFolder = AppendPathName(dataFolder, "Managed").c_str();
    // The core's folders and preferences come from the platform layer.
    InstallIPhonePlatformServices();
    InstallGfxDeviceShellServices();
    InstallScriptingServices();
    // The engine's screen manager is the phone's, and its allowed-orientation changes reach the
    // shell's orientation refresh.
    InstallScreenManagerIPhone();
    ScreenManager::SetOrientationRefreshCallback(&RequestOrientationRefresh);

    {
        StartPhase phase(gStartTiming.managedRuntime);
        // A managed file that differs from the bundle's list never reaches the runtime.
        const std::vector<std::string> damaged = FindDamagedManagedFiles(managedFolder);
        // Every damaged file is listed before the start gives up, and the failure line is the same
        // as for a runtime that does not start.
        for (const std::string& line : damaged)
            PrintConsole("%s\n", line.c_str());
        if (!damaged.empty())
            return StartFailed("   mono intialization failed\n");
        if (!InitializeMonoRuntime({ managedFolder }, managedFolder))
            return StartFailed("   mono intialization failed\n");
    }
    {
        // Each phase has its own block because the timing is added when the StartPhase goes out of
        // scope.
        StartPhase phase(gStartTiming.engineWithoutGraphics);
        if (!PlayerInitEngineNoGraphics(dataFolder, bundle))
            return StartFailed("   engine intialization failed\n");
        ApplyOrientationSettings();
    }
    {
        StartPhase phase(gStartTiming.deviceAndSurface);
        // The device reports its own failure line ("   gfx device intialization failed\n").
        if (!InitializeGraphicsDevice())
            return false;
        // Runs only once the device exists, and its time counts in the same phase.
        InitMainGLESSurface();
    }
    {
        StartPhase phase(gStartTiming.engineGraphics);
        if (!PlayerInitEngineGraphics())
            return StartFailed("   gfx intialization failed\n");
    }
    // Reached only when every phase passed. After a failed start the flag stays false, and
    // PlayerShutdown then skips PlayerCleanup.
    gEngineInitialized = true;
    StartMotionUpdates();
    ResetTouches();
    return true;
}

const ShellStartTiming& GetShellStartTiming() { return gStartTiming; }

void PlayerLoadFirstLevelForShell()
{
    StartPhase phase(gStartTiming.firstLevel);
    // Queued first: the boot scene's read is the warm-up's first chance.
    StartMenuWarmup();
    PlayerLoadFirstLevel();
    // Set last, so anything that asks during the load is still told that no level is loaded.
    gFirstLevelLoaded = true;
}

void UpdateInputForFrame()
{
    // While the player is paused the sensors are not sampled and the touch frame is not ended.
    if (GetPlayerPause() != kPlayerRunning)
        return;
    SampleMotionSensors();
    EndTouchFrame();
}

namespace
{
    // The engine's clean-up, then the displays, then the runtime's: the displays' surfaces are
    // held in engine memory, which the runtime's clean-up retires (a block freed after it stays
    // allocated for the rest of the process).
    void CleanUpEngineAndDisplays(bool engineStarted)
    {
        // Nothing is compiled for a menu that will not show.
        StopMenuWarmup();
        // False when the process is terminated before the start completed; the displays and the
        // runtime are still taken down.
        if (engineStarted)
            PlayerCleanup(true, true);
        // Has to come before the displays are destroyed, because it changes how their teardown
        // treats the driver's contexts.
        if (gProcessEndsAfterShutdown)
            EAGLContext::leaveDriverContextsToProcessEnd();
        DisplayManager::Destroy();
        PlayerRuntimeCleanup();
    }
}

void PlayerLoopStep()
{
    // Nothing before the engine runs (a rotation during launch) or after it was cleaned up.
    if (gEngineQuit || !IsPlayerRuntimeInitialized() || GetPlayerPause() != kPlayerRunning)
        return;
    if (gFrameObserver)
        gFrameObserver(true);
    MenuWarmupFrameStarts();
    PlayerLoop();
    // What is left of the menu's warm-up goes on at the end of the frame, counted in it.
    MenuWarmupFrameEnds();
    // The pointer is read again, so an observer set or removed during PlayerLoop takes effect for
    // the end of that same frame.
    if (gFrameObserver)
        gFrameObserver(false);
    // Counted after the end notification: during the first frame both observer calls still see a
    // count of 0. The frame in which a script quits is counted as well.
    ++gEngineFrames;
    InputManager* input = GetInputManager();
    if (input && input->ShouldQuit())
    {
        // Honoured whatever the clean-up answers; main returns after the application loop ends.
        gEngineQuit = true;
        CleanUpEngineAndDisplays(true);
        // Asked for only after the clean-up. The application loop is given exit status 0, and the
        // main run loop is stopped too.
        UIApplication::sharedApplication().exitApplicationLoop(0);
        NSRunLoop::mainRunLoop().stop();
    }
}

bool IsEngineQuit() { return gEngineQuit; }
void SetMainDisplayPresentObserver(void (*observer)()) { gPresentObserver = observer; }
PlayerLoopStepObserver SetPlayerLoopStepObserver(PlayerLoopStepObserver observer)
{
    // The caller gets the replaced observer back and can put it in place again when it is done.
    const PlayerLoopStepObserver previous = gFrameObserver;
    gFrameObserver = observer;
    return previous;
}
void SetMainDisplayImageRequest(bool (*wanted)()) { gImageRequest = wanted; }
double GetMainDisplayPresentStartSeconds() { return gPresentStartSeconds; }
void SetProcessEndsAfterShutdown(bool ends) { gProcessEndsAfterShutdown = ends; }

void PlayerShutdown()
{
    // After a script's quit the clean-up has already run, so a later terminate call ends here, as
    // does a second shutdown.
    if (gEngineQuit)
        return;
    gEngineQuit = true;
    // Terminated before the engine started (a signal during launch): only the runtime goes.
    CleanUpEngineAndDisplays(gEngineInitialized);
}

void PlayerPauseForShell(bool paused)
{
    // A resume while the application is inactive (a movie view going away as the application
    // resigns) would run frames in the background: the next activation resumes instead.
    if (!paused && appInactive)
        return;
    SetPlayerPause(paused ? kPlayerPaused : kPlayerRunning);
    // Preferences are written out on each pause and on each resume that is let through.
    NSUserDefaults::standardUserDefaults().synchronize();
}

namespace
{
    // The native plug-ins below the shell (a full-screen advert) pause and resume the engine.
    const bool gServicePluginServicesFilled = [] {
        // The constant exists for the side effect of its initializer, which hands the pause
        // function to the plug-ins during static initialization, without any call from the start
        // code.
        GetServicePluginUpperServices().pauseEngine = &PlayerPauseForShell;
        return true;
    }();
}

void FinishGfxRendering()
{
    // Without a device there is nothing to wait for, so this may be called before the graphics
    // start.
    if (GfxDevice* device = GetGfxDevice())
        device->WaitForGpu();
}

GfxDevice* CreateGfxDeviceForShell()
{
    UIWindow* window = nullptr;
    int width = 0, height = 0, api = 0;
    // On failure no size has been passed on yet, so the screen manager and the camera window
    // rectangle keep their values.
    if (!PrepareMainGLESContext(&window, &width, &height, &api))
        return nullptr;
    // The phone's manager takes the size as its native resolution; any other screen manager is
    // only told the screen size.
    if (ScreenManagerIPhone* screen = GetScreenManagerIPhone())
        screen->SetNativeResolution(width, height);
    else if (ScreenManager* other = Screen())
        other->SetScreenSize(width, height);
    CameraRegistrySetWindowRect(0, 0, static_cast<float>(width), static_cast<float>(height));
    // Only 1 and 2 have a device here; any other api value returns null, after the screen size and
    // window rectangle were already set.
    if (api == 2)
        return NewGfxDeviceGLES20();
    if (api == 1)
        return NewGfxDeviceGLES();
    return nullptr;
}

void PresentFrameToDisplay()
{
    // A skipped frame leaves the start time as it was, and the present observer is not called.
    if (surfaceRecreationInProgress || appInactive)
        return;
    // Taken before the present and stored in steady-clock seconds, so the observer can subtract it
    // from its own reading of that clock.
    gPresentStartSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (DisplayConnection* main = DisplayManager::Instance().mainDisplay())
    {
        // The callback is tested last, so it is asked only when there is a layer to read from. The
        // request applies to the next present and so has to precede the one below.
        if (gImageRequest && main->surface().layer && gImageRequest())
            main->surface().layer->requestImageOfNextPresent();
        main->present();
    }
    NotifyMainDisplayPresented();
}

// --- Settings and queries ------------------------------------------------------------------

bool IsTargetGLESApi(int api)
{
    const PlayerSettings* settings = Settings();
    // Until the settings are read the player targets OpenGL ES 2.0.
    if (!settings)
        return api == 2;
    // The range is checked first, so UsesGlesGraphicsLevel is never asked about a value other than
    // 1 or 2.
    return (api == 1 || api == 2) && settings->UsesGlesGraphicsLevel(api);
}

bool QueryGLExtension(const char* name) { return name && IsGLExtensionSupported(name); }
// While the settings are null, each of these five getters answers with its own default: the 32-bit
// display buffer and OS autorotation are on, the 24-bit depth buffer is off, and the two numbers
// are 0.
int GetTargetResolutionSetting() { return Settings() ? Settings()->targetResolution : 0; }
bool GetUse32BitDisplayBuffer() { return Settings() ? Settings()->use32BitDisplayBuffer : true; }
bool GetUse24BitDepthBuffer() { return Settings() ? Settings()->use24BitDepthBuffer : false; }
bool GetUseOSAutorotation() { return Settings() ? Settings()->useOSAutorotation : true; }
int GetAccelerometerFrequency() { return Settings() ? Settings()->accelerometerFrequency : 0; }

int GetRequestedMSAASamples(int currentSamples)
{
    if (!gFirstLevelLoaded)
        return currentSamples;
    const QualitySettings* quality = GetQualitySettings();
    const int samples = quality ? quality->GetCurrent().antiAliasing : 0;
    // A quality level asking for 8 samples gets 4, and a negative value gets 0. Values in between
    // pass through unchanged, and with no quality settings the answer is 0.
    return std::clamp(samples, 0, 4);
}

int GetShellTargetFrameRate()
{
    const int fps = GetTargetFrameRate();
    // The same limits as in StartupFrameInterval, so the rate reported here matches the one behind
    // the start-up interval.
    return fps < 1 ? 30 : std::min(fps, 60);
}

int GetDeviceGenerationForShell() { return GetIOSDeviceGeneration(); }
void SetScreenScale(float scale) { gScreenScale = scale; }
float GetScreenScale() { return gScreenScale; }
// Without a screen manager no orientation is allowed.
bool IsOrientationAllowed(int orientationBit) { return Screen() && Screen()->GetIsOrientationEnabled(orientationBit); }

void SetScreenOrientation(int orientation)
{
    if (ScreenManager* screen = Screen())
        screen->SetCurrentOrientation(orientation);
}

// The fallback of 1 is the engine orientation that setting 0 maps to.
int GetRequestedScreenOrientation() { return Screen() ? Screen()->GetRequestedOrientation() : 1; }

void RequestRenderingResolution(int width, int height)
{
    // Printed even when there is no screen manager to take the request.
    PrintConsole("Requesting Resolution: %ux%u\n", static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (ScreenManager* screen = Screen())
        screen->RequestResolution(width, height, true, -1);
}

void GetRenderingSurfaceSize(int* width, int* height)
{
    // Either pointer may be null when the caller wants one dimension only. Without a screen
    // manager the sizes are 0.
    ScreenManager* screen = Screen();
    if (width)
        *width = screen ? screen->GetWidth() : 0;
    if (height)
        *height = screen ? screen->GetHeight() : 0;
}

float GetScreenDPIForShell() { return GetScreenDPI(); }

// --- Input ---------------------------------------------------------------------------------

void SetGyroRotationRate(int, float x, float y, float z) { StoreMotionVector(kMotionGyroRotationRate, x, y, z); }
// The first parameter of these motion setters is ignored: there is one stored vector per kind, and
// the latest call replaces it.
void SetGyroRotationRateUnbiased(int, float x, float y, float z) { StoreMotionVector(kMotionGyroRotationRateUnbiased, x, y, z); }
void SetGravity(int, float x, float y, float z) { StoreMotionVector(kMotionGravity, x, y, z); }
void SetUserAcceleration(int, float x, float y, float z) { StoreMotionVector(kMotionUserAcceleration, x, y, z); }
void SetAttitude(int, float x, float y, float z, float w) { StoreMotionVector(kMotionAttitude, x, y, z, w); }

void SetJoystickAxis(int joystick, int axis, float value)
{
    // Axis and key changes that arrive while there is no input manager are dropped, not kept for
    // later.
    if (InputManager* input = GetInputManager())
        input->SetJoystickAxis(joystick, axis, value);
}

void SetKeyStateForShell(int keyCode, bool pressed)
{
    if (InputManager* input = GetInputManager())
        input->SetKeyState(keyCode, pressed);
}

// A null name gives 0 without reaching the name lookup.
int GetKeyCodeForName(const char* name) { return name ? KeyNameToKeyCode(name) : 0; }

// All four touch calls take the same path and do not pass on which of them was made, so the phase
// of a touch has to come from the platform objects themselves.
void SendTouchesBegan(void* touches, void* event) { SendTouches(touches, event); }
void SendTouchesEnded(void* touches, void* event) { SendTouches(touches, event); }
void SendTouchesCancelled(void* touches, void* event) { SendTouches(touches, event); }
void SendTouchesMoved(void* touches, void* event) { SendTouches(touches, event); }
