#include "Runtime/Misc/PlayerLoop.h"

#include <cmath>
#include <ctime>

#include "Classes/OrvelAppController/FrameDriver.h"
#include "PlatformDependent/CommonWebPlugin/OrvelWebStream.h"
#include "PlatformDependent/iOS/NativeMessages.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/TextMeshGenerator.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/NavMesh/INavMeshManager.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/SendMouseEvents.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Textures/ProceduralTexture.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Utilities/LogAssert.h"

// Owners that may be absent from the program; their steps are skipped while unbound.
ORVEL_ENTRY_POINT_WEAK_BINDING(AnimationManagerUpdate);
ORVEL_ENTRY_POINT_WEAK_BINDING(AnimatorManagerFixedUpdateFirstPass);
ORVEL_ENTRY_POINT_WEAK_BINDING(AnimatorManagerFixedUpdateSecondPass);
ORVEL_ENTRY_POINT_WEAK_BINDING(AnimatorManagerUpdateFirstPass);
ORVEL_ENTRY_POINT_WEAK_BINDING(AnimatorManagerUpdateSecondPass);
ORVEL_ENTRY_POINT_WEAK_BINDING(AudioManagerFixedUpdate);
ORVEL_ENTRY_POINT_WEAK_BINDING(AudioManagerUpdate);
ORVEL_ENTRY_POINT_WEAK_BINDING(DeliverQueuedScriptEvents);
ORVEL_ENTRY_POINT_WEAK_BINDING(DoSendMouseEvents);
ORVEL_ENTRY_POINT_WEAK_BINDING(GUIManagerDidGUIUseMouse);
ORVEL_ENTRY_POINT_WEAK_BINDING(GUIManagerDoGUIEvents);
ORVEL_ENTRY_POINT_WEAK_BINDING(GUIManagerRepaint);
ORVEL_ENTRY_POINT_WEAK_BINDING(GarbageCollectTempRenderTextures);
ORVEL_ENTRY_POINT_WEAK_BINDING(GetGfxDevice);
ORVEL_ENTRY_POINT_WEAK_BINDING(GetScreenManagerPtr);
ORVEL_ENTRY_POINT_WEAK_BINDING(ParticleEmitterUpdateAll);
ORVEL_ENTRY_POINT_WEAK_BINDING(ParticleSystemBeginUpdateAll);
ORVEL_ENTRY_POINT_WEAK_BINDING(ParticleSystemEndUpdateAll);
ORVEL_ENTRY_POINT_WEAK_BINDING(ProceduralTextureIntegrateFinished);
ORVEL_ENTRY_POINT_WEAK_BINDING(RenderCameras);
ORVEL_ENTRY_POINT_WEAK_BINDING(RendererSceneClearFrame);
ORVEL_ENTRY_POINT_WEAK_BINDING(RunMainThreadReleases);
ORVEL_ENTRY_POINT_WEAK_BINDING(RendererSceneSendVisibilityChanges);
ORVEL_ENTRY_POINT_WEAK_BINDING(SendQueuedMessages);
ORVEL_ENTRY_POINT_WEAK_BINDING(SetShellFrameInterval);
ORVEL_ENTRY_POINT_WEAK_BINDING(SkinnedMeshRendererUpdateAll);
ORVEL_ENTRY_POINT_WEAK_BINDING(TextMeshGeneratorGarbageCollect);
ORVEL_ENTRY_POINT_WEAK_BINDING(UpdateAllRenderers);
ORVEL_ENTRY_POINT_WEAK_BINDING(UpdateWebStreams);

namespace
{
    bool gInsideLoop = false;
    bool gFramePending = false;
    bool gPresentedOnce = false;
    int gPlayerFrameCounter = 0;
    int gTargetFrameRate = -1;
    PlayerFrameTimings gTimings = {};
    std::uint64_t gParticleStepTicks = 0;

    GfxDevice* Device()
    {
        return ORVEL_ENTRY_BOUND(GetGfxDevice) ? GetGfxDevice() : nullptr;
    }

    // Adds the time spent in its scope to a sum: a field of the timing record, or the particle steps.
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

std::uint64_t GetPlayerParticleStepTicks() { return gParticleStepTicks; }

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
    if (ORVEL_ENTRY_BOUND(SetShellFrameInterval))
        SetShellFrameInterval(fps);
}

int GetTargetFrameRate()
{
    return gTargetFrameRate;
}

void UpdateCursorInsideWindow()
{
    if (!ORVEL_ENTRY_BOUND(GetScreenManagerPtr))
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
    if (ORVEL_ENTRY_BOUND(RenderCameras))
        RenderCameras();
    if (ORVEL_ENTRY_BOUND(GUIManagerRepaint))
        GUIManagerRepaint();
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

    if (ORVEL_ENTRY_BOUND(ProceduralTextureIntegrateFinished))
        ProceduralTextureIntegrateFinished();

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

    if (ORVEL_ENTRY_BOUND(UpdateWebStreams))
        UpdateWebStreams();
    GetPreloadManager().UpdatePreloading();
    if (ORVEL_ENTRY_BOUND(RendererSceneSendVisibilityChanges))
        RendererSceneSendVisibilityChanges();
    if (ORVEL_ENTRY_BOUND(GarbageCollectTempRenderTextures))
        GarbageCollectTempRenderTextures();
    if (ORVEL_ENTRY_BOUND(TextMeshGeneratorGarbageCollect))
        TextMeshGeneratorGarbageCollect();

    InputManager* input = GetInputManager();
    if (input != nullptr)
        input->ProcessInput();

    RunDelayedCallsTimed(DelayedCallManager::kRunStartupFrame);

    GameManager* physics = GetGameManagerInSlot(ManagerContext::kPhysicsManager);
    if (physics != nullptr && time != nullptr && std::fabs(time->GetTimeScale()) < 1e-6f)
        physics->SimulateZeroTime();

    GameManager* audio = GetGameManagerInSlot(ManagerContext::kAudioManager);
    int fixedSteps = 0;
    while (time != nullptr && time->StepFixedTime())
    {
        if (fixedSteps == 0 && physics != nullptr)
            physics->BeginFixedSteps();
        if (audio != nullptr && ORVEL_ENTRY_BOUND(AudioManagerFixedUpdate))
            AudioManagerFixedUpdate(*audio);
        {
            TimedScope timed(gTimings.fixedBehaviourTime);
            GetFixedBehaviourManager().Update();
        }
        if (ORVEL_ENTRY_BOUND(AnimatorManagerFixedUpdateFirstPass))
            AnimatorManagerFixedUpdateFirstPass();
        if (ORVEL_ENTRY_BOUND(AnimationManagerUpdate))
        {
            TimedScope timed(gTimings.animationTime);
            AnimationManagerUpdate();
        }
        if (physics != nullptr)
        {
            TimedScope timed(gTimings.physicsTime);
            physics->FixedUpdate();
        }
        if (ORVEL_ENTRY_BOUND(AnimatorManagerFixedUpdateSecondPass))
            AnimatorManagerFixedUpdateSecondPass();
        RunDelayedCallsTimed(DelayedCallManager::kRunFixedFrameRate);
        ++fixedSteps;
    }
    gTimings.fixedStepCount = fixedSteps;

    if (physics != nullptr)
        physics->InterpolateBodies();

    const bool textFieldInputBefore = input != nullptr && input->GetTextFieldInput();

    if (ORVEL_ENTRY_BOUND(GUIManagerDoGUIEvents))
        GUIManagerDoGUIEvents();
    const BuildSettings* buildSettings = GetBuildSettings();
    if (buildSettings != nullptr && buildSettings->usesOnMouseEvents && ORVEL_ENTRY_BOUND(DoSendMouseEvents))
    {
        const bool guiUsedMouse = ORVEL_ENTRY_BOUND(GUIManagerDidGUIUseMouse) && GUIManagerDidGUIUseMouse();
        DoSendMouseEvents(guiUsedMouse ? 1 : 0, 1);
    }
    if (INavMeshManager* navigation = GetNavMeshManager())
        navigation->Update();

    {
        TimedScope timed(gTimings.behaviourTime);
        GetBehaviourManager().Update();
    }
    RunDelayedCallsTimed(DelayedCallManager::kRunDynamicFrameRate);

    {
        TimedScope timed(gTimings.animationTime);
        if (ORVEL_ENTRY_BOUND(AnimatorManagerUpdateFirstPass))
            AnimatorManagerUpdateFirstPass();
        if (ORVEL_ENTRY_BOUND(AnimationManagerUpdate))
            AnimationManagerUpdate();
    }
    if (ORVEL_ENTRY_BOUND(AnimatorManagerUpdateSecondPass))
        AnimatorManagerUpdateSecondPass();

    if (GameManager* network = GetGameManagerInSlot(ManagerContext::kNetworkManager))
        network->NetworkUpdate();
    if (GameManager* masterServer = GetGameManagerInSlot(ManagerContext::kMasterServerInterface))
        masterServer->NetworkUpdate();

    if (ORVEL_ENTRY_BOUND(ParticleSystemBeginUpdateAll))
    {
        TimedScope timed(gParticleStepTicks);
        ParticleSystemBeginUpdateAll();
    }

    {
        TimedScope timed(gTimings.behaviourTime);
        GetLateBehaviourManager().Update();
    }
    RunDelayedCallsTimed(DelayedCallManager::kRunDynamicFrameRate);

    if (audio != nullptr && ORVEL_ENTRY_BOUND(AudioManagerUpdate))
        AudioManagerUpdate(*audio);
    if (ORVEL_ENTRY_BOUND(ParticleEmitterUpdateAll))
        ParticleEmitterUpdateAll();
    const bool deviceUsable = device != nullptr && device->IsDeviceUsable();
    if (deviceUsable && physics != nullptr)
        physics->SimulateClothScenes();
    if (ORVEL_ENTRY_BOUND(ParticleSystemEndUpdateAll))
    {
        TimedScope timed(gParticleStepTicks);
        ParticleSystemEndUpdateAll();
    }
    if (ORVEL_ENTRY_BOUND(UpdateAllRenderers))
        UpdateAllRenderers();
    if (deviceUsable && ORVEL_ENTRY_BOUND(SkinnedMeshRendererUpdateAll))
    {
        TimedScope timed(gTimings.skinningTime);
        SkinnedMeshRendererUpdateAll(true);
    }
    if (ORVEL_ENTRY_BOUND(SendQueuedMessages))
        SendQueuedMessages();

    GetUpdateManager().Update();

    // Rendering is timed up to the presentation: the device's present hook reads the record while
    // it presents and the presentation zeroes it, so the present's own time cannot be part of the
    // record it reports.
    const std::uint64_t renderStart = GetPlayerFrameTimingTicks();
    RenderPlayerFrame(false);
    RunDelayedCalls(DelayedCallManager::kEndOfFrame);
    if (device != nullptr)
        device->EndFrame();
    gTimings.renderTime += GetPlayerFrameTimingTicks() - renderStart;
    PresentPlayerFrameIfNeeded(presentsImmediately ? 1 : 0);

    if (ORVEL_ENTRY_BOUND(RendererSceneClearFrame))
        RendererSceneClearFrame();

    if (ScreenManager* screen = ORVEL_ENTRY_BOUND(GetScreenManagerPtr) ? GetScreenManagerPtr() : nullptr)
        screen->Update();

    if (input != nullptr)
        input->InputEndFrame();

    ++gPlayerFrameCounter;

    if (input != nullptr && !textFieldInputBefore && input->GetTextFieldInput())
        input->ResetInput();

    if (ORVEL_ENTRY_BOUND(DeliverQueuedScriptEvents))
        DeliverQueuedScriptEvents();

    if (presentsImmediately && device != nullptr)
        device->ClearDrawStats();

    // Native records that managed finalisers gave up since the last frame.
    if (ORVEL_ENTRY_BOUND(RunMainThreadReleases))
        RunMainThreadReleases();

    gInsideLoop = false;
    return true;
}
