#include "Runtime/Misc/PlayerLoop.h"

#include <cmath>
#include <ctime>

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Utilities/LogAssert.h"

// The graphics device, the screen manager and the application shell are separate libraries that
// the player links; they are referenced weakly so the runtime links without them, and a step
// whose owner is not part of the program is skipped. Their objects are reached through virtual
// calls only.
GfxDevice* GetGfxDevice() __attribute__((weak));
ScreenManager* GetScreenManagerPtr() __attribute__((weak));
void SendQueuedMessages() __attribute__((weak));
void DeliverQueuedScriptEvents() __attribute__((weak));
void SetShellFrameInterval(int fps) __attribute__((weak));
void UpdateAllRenderers() __attribute__((weak));

namespace
{
    bool gInsideLoop = false;
    bool gFramePending = false;
    bool gPresentedOnce = false;
    int gPlayerFrameCounter = 0;
    int gTargetFrameRate = -1;
    PlayerFrameTimings gTimings = {};

    GfxDevice* Device()
    {
        return &GetGfxDevice != nullptr ? GetGfxDevice() : nullptr;
    }

    // Adds the time spent in its scope to one field of the timing record.
    class TimedScope
    {
    public:
        explicit TimedScope(std::uint64_t& field) : m_Field(field), m_Start(GetPlayerFrameTimingTicks()) {}
        ~TimedScope() { m_Field += GetPlayerFrameTimingTicks() - m_Start; }
        TimedScope(const TimedScope&) = delete;
        TimedScope& operator=(const TimedScope&) = delete;

    private:
        std::uint64_t& m_Field;
        std::uint64_t m_Start;
    };

    void RunDelayedCalls(int mask)
    {
        if (DelayedCallManager* delayed = GetDelayedCallManager())
            delayed->Update(mask);
    }

    void RunDelayedCallsTimed(int mask)
    {
        TimedScope timed(gTimings.delayedCallTime);
        RunDelayedCalls(mask);
    }
}

std::uint64_t GetPlayerFrameTimingTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (std::uint64_t)now.tv_sec * 1000000000ull + (std::uint64_t)now.tv_nsec;
}

const PlayerFrameTimings& GetPlayerFrameTimings()
{
    return gTimings;
}

void ResetPlayerFrameTimings()
{
    gTimings = PlayerFrameTimings();
}

int GetPlayerFrameCounter()
{
    return gPlayerFrameCounter;
}

bool IsInsidePlayerLoop()
{
    return gInsideLoop;
}

void SetTargetFrameRate(int fps)
{
    gTargetFrameRate = fps;
    if (&SetShellFrameInterval != nullptr)
        SetShellFrameInterval(fps);
}

int GetTargetFrameRate()
{
    return gTargetFrameRate;
}

void UpdateCursorInsideWindow()
{
    if (&GetScreenManagerPtr == nullptr)
        return;
    ScreenManager* screen = GetScreenManagerPtr();
    InputManager* input = GetInputManager();
    if (screen == nullptr || input == nullptr)
        return;
    const Vector2f& mouse = input->GetMousePosition();
    const bool inside = mouse.x >= 0.0f && mouse.x <= (float)screen->GetWidth() && mouse.y >= 0.0f &&
        mouse.y <= (float)screen->GetHeight();
    screen->SetCursorInsideWindow(inside);
}

void PresentPlayerFrame()
{
    if (GfxDevice* device = Device())
        device->PresentFrame();
    gFramePending = false;
    ResetPlayerFrameTimings();
}

void PresentPlayerFrameIfNeeded(int mode)
{
    if (mode == 1 || (mode == 0 && !gPresentedOnce))
        PresentPlayerFrame();
    gPresentedOnce = true;
}

void RenderPlayerFrame(bool presentNow)
{
    GfxDevice* device = Device();
    if (device == nullptr)
        return;
    if (!device->IsInsideFrame())
        device->BeginFrame();
    if (!device->IsDeviceUsable())
    {
        DebugStringToFile("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0,
            __FILE__, __LINE__, LogModeLog);
        device->OnDeviceUnusable();
        return;
    }
    // Camera rendering and the GUI repaint belong to the rendering and GUI code, which are not
    // part of this program yet.
    gFramePending = true;
    if (presentNow)
    {
        device->EndFrame();
        device->PresentFrame();
        gFramePending = false;
    }
}

bool PlayerLoop()
{
    if (gInsideLoop)
    {
        ErrorString("PlayerLoop called recursively!");
        return true;
    }
    gInsideLoop = true;

    // Procedural textures: integrating finished work belongs to that system (absent here).

    UpdateCursorInsideWindow();

    GfxDevice* device = Device();
    const bool presentsImmediately = device == nullptr || device->PresentsImmediately();
    if (!presentsImmediately)
    {
        if (gFramePending)
            PresentPlayerFrame();
        device->ClearDrawStats();
    }

    TimeManager* time = GetTimeManager();
    if (time != nullptr)
        time->Update();

    // Web streams belong to a subsystem not part of this program yet.
    GetPreloadManager().UpdatePreloading();
    // Renderer visibility messages, the temporary render-texture pool and the text-mesh cache
    // belong to subsystems not part of this program yet.

    InputManager* input = GetInputManager();
    if (input != nullptr)
        input->ProcessInput();

    RunDelayedCallsTimed(DelayedCallManager::kRunStartupFrame);

    GameManager* physics = GetGameManagerInSlot(ManagerContext::kPhysicsManager);
    if (physics != nullptr && time != nullptr && std::fabs(time->GetTimeScale()) < 1e-6f)
        physics->SimulateZeroTime();

    int fixedSteps = 0;
    while (time != nullptr && time->StepFixedTime())
    {
        if (fixedSteps == 0 && physics != nullptr)
            physics->BeginFixedSteps();
        // Audio's fixed update: the audio manager is not part of this program yet.
        {
            TimedScope timed(gTimings.fixedBehaviourTime);
            GetFixedBehaviourManager().Update();
        }
        // The animator's fixed passes and the animation manager are not part of this program yet.
        if (physics != nullptr)
        {
            TimedScope timed(gTimings.physicsTime);
            physics->FixedUpdate();
        }
        RunDelayedCallsTimed(DelayedCallManager::kRunFixedFrameRate);
        ++fixedSteps;
    }
    gTimings.fixedStepCount = fixedSteps;

    if (physics != nullptr)
        physics->InterpolateBodies();

    const bool textFieldInputBefore = input != nullptr && input->GetTextFieldInput();

    // The GUI manager's queued events and the managed mouse-event dispatch (when the build
    // settings use mouse events) belong to the GUI and the managed engine API; the navigation
    // manager's update to navigation. None is part of this program yet.

    {
        TimedScope timed(gTimings.behaviourTime);
        GetBehaviourManager().Update();
    }
    RunDelayedCallsTimed(DelayedCallManager::kRunDynamicFrameRate);

    // Animation and animators: not part of this program yet.

    if (GameManager* network = GetGameManagerInSlot(ManagerContext::kNetworkManager))
        network->NetworkUpdate();
    if (GameManager* masterServer = GetGameManagerInSlot(ManagerContext::kMasterServerInterface))
        masterServer->NetworkUpdate();

    // Particle jobs start here once particles are part of the program.

    {
        TimedScope timed(gTimings.behaviourTime);
        GetLateBehaviourManager().Update();
    }
    RunDelayedCallsTimed(DelayedCallManager::kRunDynamicFrameRate);

    // Audio update, the older particle emitters: not part of this program yet.
    if (device != nullptr && device->IsDeviceUsable() && physics != nullptr)
        physics->SimulateClothScenes();
    // End of the particle jobs: not part of this program yet.
    if (&UpdateAllRenderers != nullptr)
        UpdateAllRenderers();
    // Skinning of the skinned meshes (when the device is usable) belongs to the mesh code, not
    // part of this program yet.
    if (&SendQueuedMessages != nullptr)
        SendQueuedMessages();

    GetUpdateManager().Update();

    // Rendering is timed up to the presentation, which hands the record to the device's present
    // hook and then zeroes it.
    const std::uint64_t renderStart = GetPlayerFrameTimingTicks();
    RenderPlayerFrame(false);
    RunDelayedCalls(DelayedCallManager::kEndOfFrame);
    if (device != nullptr)
        device->EndFrame();
    gTimings.renderTime += GetPlayerFrameTimingTicks() - renderStart;
    PresentPlayerFrameIfNeeded(presentsImmediately ? 1 : 0);

    // Clearing the renderer scene's per-frame list belongs to the rendering code.

    if (&GetScreenManagerPtr != nullptr)
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->Update();

    if (input != nullptr)
        input->InputEndFrame();

    ++gPlayerFrameCounter;

    if (input != nullptr && !textFieldInputBefore && input->GetTextFieldInput())
        input->ResetInput();

    if (&DeliverQueuedScriptEvents != nullptr)
        DeliverQueuedScriptEvents();

    if (presentsImmediately && device != nullptr)
        device->ClearDrawStats();

    // Native records that managed finalisers gave up since the last frame.
    if (ORVEL_ENTRY_BOUND(RunMainThreadReleases))
        RunMainThreadReleases();

    gInsideLoop = false;
    return true;
}
