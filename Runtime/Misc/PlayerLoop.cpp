/*
 * Runs a frame by calling the registered steps and the engine's managers in a fixed order, adding
 * the time of the timed phases to one shared record. A device that presents immediately shows the
 * rendered frame at the end of the same PlayerLoop call. With other devices the frame stays
 * pending until the next call begins, apart from the first one, which is shown at once.
 * Presentation zeroes the record, so the sums must be complete before it. Absent steps, managers,
 * device or screen are passed over.
 */
#include "Runtime/Misc/PlayerLoop.h"

#include <cmath>
#include <ctime>

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoopSteps.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // The device's table while a device exists, else null.
    const PlayerLoopDevice* Device()
    {
        const PlayerLoopDevice* device = GetPlayerLoopDevice();
        return device != nullptr && device->exists() ? device : nullptr;
    }

    bool gInsideLoop = false;
    // Set when a frame has been rendered but not yet presented; the next PlayerLoop call shows
    // that frame before it starts its own work.
    bool gFramePending = false;
    // Set by the first PresentPlayerFrameIfNeeded call whatever its mode, even when nothing was
    // presented.
    bool gPresentedOnce = false;
    int gPlayerFrameCounter = 0;
    int gTargetFrameRate = -1;
    PlayerFrameTimings gTimings = {};
    std::uint64_t gParticleStepTicks = 0;

    // Adds the time spent in its scope to a sum: a field of the timing record, or the particle steps.
    class TimedScope
    {
    public:
        // Scopes on the same field add up: three fixed steps of 2 ms each leave 6 ms in it.
        // Copying is deleted because a copy's destructor would add the time again.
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

std::uint64_t GetPlayerParticleStepTicks() { return gParticleStepTicks; }

std::uint64_t GetPlayerFrameTimingTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The cast comes first so that the product is computed in 64 bits: 2 s and 5 ns give
    // 2000000005.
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
    // Stored before the handler runs, so a handler that calls GetTargetFrameRate sees the new
    // value. Without a handler the value is only kept.
    gTargetFrameRate = fps;
    if (PlayerLoopFrameRateFunction* handler = GetPlayerLoopFrameRateHandler())
        handler(fps);
}

int GetTargetFrameRate()
{
    return gTargetFrameRate;
}

void UpdateCursorInsideWindow()
{
    const PlayerLoopScreen* screen = GetPlayerLoopScreen();
    InputManager* input = GetInputManager();
    int width = 0;
    int height = 0;
    if (screen == nullptr || input == nullptr || !screen->getSize(width, height))
        return;
    const Vector2f& mouse = input->GetMousePosition();
    // Both edges count as inside: at width 800, x = 800 passes and x = 800.5 does not.
    const bool inside = mouse.x >= 0.0f && mouse.x <= (float)width && mouse.y >= 0.0f && mouse.y <= (float)height;
    screen->setCursorInsideWindow(inside);
}

void PresentPlayerFrame()
{
    if (const PlayerLoopDevice* device = Device())
        device->presentFrame();
    gFramePending = false;
    ResetPlayerFrameTimings();
}

void PresentPlayerFrameIfNeeded(int mode)
{
    // Mode 0 shows the first frame at once instead of one call late; after that the pending check
    // in PlayerLoop does the presenting.
    if (mode == 1 || (mode == 0 && !gPresentedOnce))
        PresentPlayerFrame();
    gPresentedOnce = true;
}

void RenderPlayerFrame(bool presentNow)
{
    const PlayerLoopDevice* device = Device();
    if (device == nullptr)
        return;
    if (!device->isInsideFrame())
        device->beginFrame();
    // An unusable device skips the cameras and the GUI and leaves gFramePending as it was, so this
    // call adds no frame to present.
    if (!device->isUsable())
    {
        DebugStringToFile("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0,
            __FILE__, __LINE__, LogModeLog);
        device->onDeviceUnusable();
        return;
    }
    RunPlayerLoopStep(kPlayerLoopRenderCameras);
    RunPlayerLoopStep(kPlayerLoopRepaintGUI);
    gFramePending = true;
    if (presentNow)
    {
        device->endFrame();
        device->presentFrame();
        gFramePending = false;
    }
}

bool PlayerLoop()
{
    // The refused call leaves gInsideLoop set, because the flag belongs to the outer call, which
    // clears it at its end.
    if (gInsideLoop)
    {
        ErrorString("PlayerLoop called recursively!");
        return true;
    }
    gInsideLoop = true;

    RunPlayerLoopStep(kPlayerLoopIntegrateProceduralTextures);

    UpdateCursorInsideWindow();

    const PlayerLoopDevice* device = Device();
    // No device counts as immediate, which keeps the branch below from using a null pointer and
    // selects mode 1 at the end of the frame.
    const bool presentsImmediately = device == nullptr || device->presentsImmediately();
    if (!presentsImmediately)
    {
        // The previous frame is presented before this frame's timed work starts, so the sums of
        // two frames do not mix.
        if (gFramePending)
            PresentPlayerFrame();
        device->clearDrawStats();
    }

    TimeManager* time = GetTimeManager();
    if (time != nullptr)
        time->Update();

    RunPlayerLoopStep(kPlayerLoopUpdateWebStreams);
    GetPreloadManager().UpdatePreloading();
    RunPlayerLoopStep(kPlayerLoopSendVisibilityChanges);
    RunPlayerLoopStep(kPlayerLoopAdvanceTempRenderTextures);
    RunPlayerLoopStep(kPlayerLoopCollectTextMeshGenerators);

    InputManager* input = GetInputManager();
    if (input != nullptr)
        input->ProcessInput();

    RunDelayedCallsTimed(DelayedCallManager::kRunStartupFrame);

    GameManager* physics = GetGameManagerInSlot(ManagerContext::kPhysicsManager);
    // A scale of 0, or one as small as 0.0000005 of either sign, counts as stopped time.
    if (physics != nullptr && time != nullptr && std::fabs(time->GetTimeScale()) < 1e-6f)
        physics->SimulateZeroTime();

    int fixedSteps = 0;
    // The time manager decides how many steps run, possibly none. BeginFixedSteps is called once
    // ahead of the first step, and not at all in a frame without steps.
    while (time != nullptr && time->StepFixedTime())
    {
        if (fixedSteps == 0 && physics != nullptr)
            physics->BeginFixedSteps();
        RunPlayerLoopStep(kPlayerLoopAudioFixedUpdate);
        {
            TimedScope timed(gTimings.fixedBehaviourTime);
            GetFixedBehaviourManager().Update();
        }
        RunPlayerLoopStep(kPlayerLoopAnimatorFixedFirstPass);
        {
            TimedScope timed(gTimings.animationTime);
            RunPlayerLoopStep(kPlayerLoopAnimationFixedUpdate);
        }
        if (physics != nullptr)
        {
            TimedScope timed(gTimings.physicsTime);
            physics->FixedUpdate();
        }
        RunPlayerLoopStep(kPlayerLoopAnimatorFixedSecondPass);
        RunDelayedCallsTimed(DelayedCallManager::kRunFixedFrameRate);
        ++fixedSteps;
    }
    gTimings.fixedStepCount = fixedSteps;

    if (physics != nullptr)
        physics->InterpolateBodies();

    // Sampled before the GUI events and the scripts run, since these may turn text input on; the
    // end of the frame compares against it.
    const bool textFieldInputBefore = input != nullptr && input->GetTextFieldInput();

    RunPlayerLoopStep(kPlayerLoopDispatchGUIEvents);
    const BuildSettings* buildSettings = GetBuildSettings();
    if (buildSettings != nullptr && buildSettings->usesOnMouseEvents)
        RunPlayerLoopStep(kPlayerLoopSendMouseEvents);
    RunPlayerLoopStep(kPlayerLoopUpdateNavigation);

    {
        TimedScope timed(gTimings.behaviourTime);
        GetBehaviourManager().Update();
    }
    RunDelayedCallsTimed(DelayedCallManager::kRunDynamicFrameRate);

    {
        TimedScope timed(gTimings.animationTime);
        RunPlayerLoopStep(kPlayerLoopAnimatorFirstPass);
        RunPlayerLoopStep(kPlayerLoopAnimationUpdate);
    }
    RunPlayerLoopStep(kPlayerLoopAnimatorSecondPass);

    if (GameManager* network = GetGameManagerInSlot(ManagerContext::kNetworkManager))
        network->NetworkUpdate();
    if (GameManager* masterServer = GetGameManagerInSlot(ManagerContext::kMasterServerInterface))
        masterServer->NetworkUpdate();

    {
        // The particle jobs start before LateUpdate and are finished after the emitter update.
        // Only the two calls are summed, not the work between them.
        TimedScope timed(gParticleStepTicks);
        RunPlayerLoopStep(kPlayerLoopBeginParticleUpdate);
    }

    {
        TimedScope timed(gTimings.behaviourTime);
        GetLateBehaviourManager().Update();
    }
    RunDelayedCallsTimed(DelayedCallManager::kRunDynamicFrameRate);

    RunPlayerLoopStep(kPlayerLoopAudioUpdate);
    RunPlayerLoopStep(kPlayerLoopUpdateParticleEmitters);
    // One answer governs both cloth and skinning in this frame; RenderPlayerFrame asks the device
    // again.
    const bool deviceUsable = device != nullptr && device->isUsable();
    if (deviceUsable && physics != nullptr)
        physics->SimulateClothScenes();
    {
        TimedScope timed(gParticleStepTicks);
        RunPlayerLoopStep(kPlayerLoopEndParticleUpdate);
    }
    RunPlayerLoopStep(kPlayerLoopUpdateRendererScene);
    if (deviceUsable)
    {
        TimedScope timed(gTimings.skinningTime);
        RunPlayerLoopStep(kPlayerLoopSkinMeshes);
    }
    RunPlayerLoopStep(kPlayerLoopSendQueuedMessages);

    GetUpdateManager().Update();

    // Rendering is timed up to the presentation: the device's present hook reads the record while
    // it presents and the presentation zeroes it, so the present's own time cannot be part of the
    // record it reports.
    const std::uint64_t renderStart = GetPlayerFrameTimingTicks();
    RenderPlayerFrame(false);
    // The untimed variant is used because this pass lies inside the renderTime span; adding it to
    // delayedCallTime as well would count it twice.
    RunDelayedCalls(DelayedCallManager::kEndOfFrame);
    if (device != nullptr)
        device->endFrame();
    gTimings.renderTime += GetPlayerFrameTimingTicks() - renderStart;
    PresentPlayerFrameIfNeeded(presentsImmediately ? 1 : 0);

    RunPlayerLoopStep(kPlayerLoopClearRendererScene);
    RunPlayerLoopStep(kPlayerLoopApplyScreenRequests);

    if (input != nullptr)
        input->InputEndFrame();

    ++gPlayerFrameCounter;

    // Acts only in the frame in which text input went from off to on; a field that stays active
    // does not reset the input again.
    if (input != nullptr && !textFieldInputBefore && input->GetTextFieldInput())
        input->ResetInput();

    RunPlayerLoopStep(kPlayerLoopDeliverPluginScriptEvents);

    // Kept until after the present; devices that present later have theirs cleared at the start of
    // the next call, after the pending frame is shown.
    if (presentsImmediately && device != nullptr)
        device->clearDrawStats();

    // Native records that managed finalisers gave up since the last frame.
    RunPlayerLoopStep(kPlayerLoopRunMainThreadReleases);

    gInsideLoop = false;
    return true;
}
