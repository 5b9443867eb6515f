// Strong definitions of the owners' functions that fill the player loop's slots (and the preload
// steps it runs), each recording its name and arguments into the frame trace, registered into the
// loop's slots as the owners register theirs. Including the owners' headers makes the compiler
// check every definition against the owner's declaration.

#include "Tests/Runtime/Misc/FrameTrace/FrameTrace.h"

#include "Classes/OrvelAppController/FrameDriver.h"
#include "PlatformDependent/CommonWebPlugin/OrvelWebStream.h"
#include "PlatformDependent/iOS/NativeMessages.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Misc/TextMeshGenerator.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopSteps.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/NavMesh/INavMeshManager.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Scripting/SendMouseEvents.h"
#include "Runtime/Textures/ProceduralTexture.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/Texture2D.h"

namespace FrameTrace
{
    namespace
    {
        // What the probe saw last. A difference between this and the current state is how an
        // operation that cannot record itself gets into the trace.
        struct ProbeState
        {
            // Borrowed, so the watched manager must outlive the watching. While it is null only
            // the frame counter is compared.
            InputManager* input = nullptr;
            // The last value written to joystick row 1. Probe expects to see it arrive in row 0,
            // the combined row.
            float fedJoystick = 0.0f;
            float combinedJoystick = 0.0f;
            bool typed = false;
            bool keyHeld = false;
            int frameCounter = 0;
        };
        ProbeState gProbe;

        // Runs at the end of Probe, WatchInput and FeedInput. Without a new baseline after each
        // probe, the same change would be written again at every later step.
        void TakeBaseline()
        {
            gProbe.frameCounter = GetPlayerFrameCounter();
            if (gProbe.input == nullptr)
                return;
            gProbe.combinedJoystick = gProbe.input->GetJoystickAxis(0, 0);
            gProbe.typed = !gProbe.input->GetInputString().empty();
            gProbe.keyHeld = gProbe.input->GetKey(kProbeKey);
        }

        const char* Flag(bool value) { return value ? "true" : "false"; }
    }

    Lines& Trace()
    {
        // A function-local static is built on first use, so the list is ready whichever source
        // file asks for it first. It lasts for the whole process and keeps its lines until someone
        // clears it.
        static Lines trace;
        return trace;
    }

    void Probe()
    {
        const int counter = GetPlayerFrameCounter();
        if (gProbe.input != nullptr)
        {
            InputManager& input = *gProbe.input;
            const float combined = input.GetJoystickAxis(0, 0);
            // Both conditions are needed: the row must have changed, and to the value that was
            // fed. If row 0 goes from 0 to a fed 0.125 the line is written; if it later falls back
            // to 0 it is not.
            if (combined != gProbe.combinedJoystick && combined == gProbe.fedJoystick)
                Trace().push_back("InputManager.ProcessInput");
            // The baseline must have seen text, so an input string that was empty all along is not
            // taken for a cleared one.
            if (gProbe.typed && input.GetInputString().empty())
                Trace().push_back("InputManager.InputEndFrame");
            // Writes the distance and not just the fact, so two advances between steps read +2.
            // This check stands between the input checks because the order of the lines is fixed
            // by the order of the checks.
            if (counter != gProbe.frameCounter)
                Trace().push_back("frame counter +" + std::to_string(counter - gProbe.frameCounter));
            if (gProbe.keyHeld && !input.GetKey(kProbeKey))
                Trace().push_back("InputManager.ResetInput");
        }
        else if (counter != gProbe.frameCounter)
        {
            // Without an input manager the counter is still traced, in the same wording.
            Trace().push_back("frame counter +" + std::to_string(counter - gProbe.frameCounter));
        }
        TakeBaseline();
    }

    void Step(const std::string& name)
    {
        // Probing first puts changes made since the last step ahead of this step's name. In the
        // other order they would seem to follow it.
        Probe();
        Trace().push_back(name);
    }

    void WatchInput(InputManager* input)
    {
        // Clears everything remembered about the previous manager before the new pointer is set;
        // the baseline comes last because it reads through that pointer.
        gProbe = ProbeState();
        gProbe.input = input;
        TakeBaseline();
    }

    void FeedInput()
    {
        if (gProbe.input != nullptr)
        {
            // A value the combined row does not hold yet, different every frame.
            const float combined = gProbe.input->GetJoystickAxis(0, 0);
            // Moves in eighths from 0.125 to 0.875 and then wraps, so 0.75 is followed by 0.875
            // and that by 0.125. Eighths are exact in binary, which makes the equality tests here
            // and in Probe reliable. The loop ends after at most two rounds, since two successive
            // values cannot both equal the combined one.
            float next = gProbe.fedJoystick;
            do
                next = next >= 0.875f ? 0.125f : next + 0.125f;
            while (next == combined);
            gProbe.fedJoystick = next;
            // Only row 1 is written. Row 0 has to change through the input manager's own
            // processing, or the probe would have nothing to detect.
            gProbe.input->SetJoystickAxis(1, 0, gProbe.fedJoystick);
            gProbe.input->SetInputString("typed");
            // A key that is still held from an earlier frame is left as it is.
            if (!gProbe.input->GetKey(kProbeKey))
                gProbe.input->SetKeyState(kProbeKey, true);
        }
        // Taken after feeding, so the new text and key count as the starting state and their
        // disappearance can be noticed. A counter change not yet probed is absorbed here and does
        // not reach the trace.
        TakeBaseline();
    }

    // Keeps the processor busy rather than sleeping, and reads the same tick source as the frame
    // timings. A count of 0 returns at once.
    void Spin(std::uint64_t ticks)
    {
        const std::uint64_t start = GetPlayerFrameTimingTicks();
        while (GetPlayerFrameTimingTicks() - start < ticks)
        {
        }
    }

    Settings& Doubles()
    {
        // One shared instance for the whole process, so a value changed by one test stays until it
        // is set back.
        static Settings settings;
        return settings;
    }

    std::string NameOf(GameManager& manager)
    {
        // The pointer form of dynamic_cast yields null for another type instead of throwing, which
        // is what leads to the question mark.
        RecordingManager* recording = dynamic_cast<RecordingManager*>(&manager);
        return recording != nullptr ? recording->TraceName() : std::string("?");
    }
}

using FrameTrace::Step;

void ProceduralTextureIntegrateFinished() { Step("ProceduralTextureIntegrateFinished"); }
void ProceduralTextureUpdateLoad(bool force)
{
    Step(std::string("ProceduralTextureUpdateLoad(") + (force ? "true" : "false") + ")");
}
void Texture2DUploadQueuedTextures() { Step("Texture2DUploadQueuedTextures"); }
void UpdateWebStreams() { Step("UpdateWebStreams"); }
void RendererSceneSendVisibilityChanges() { Step("RendererSceneSendVisibilityChanges"); }
void GarbageCollectTempRenderTextures() { Step("GarbageCollectTempRenderTextures"); }
void TextMeshGeneratorGarbageCollect() { Step("TextMeshGeneratorGarbageCollect"); }

void AudioManagerFixedUpdate(GameManager& audio)
{
    Step("AudioManagerFixedUpdate(" + FrameTrace::NameOf(audio) + ")");
}
void AudioManagerUpdate(GameManager& audio) { Step("AudioManagerUpdate(" + FrameTrace::NameOf(audio) + ")"); }

void AnimatorManagerFixedUpdateFirstPass() { Step("AnimatorManagerFixedUpdateFirstPass"); }
void AnimatorManagerFixedUpdateSecondPass() { Step("AnimatorManagerFixedUpdateSecondPass"); }
void AnimatorManagerUpdateFirstPass() { Step("AnimatorManagerUpdateFirstPass"); }
void AnimatorManagerUpdateSecondPass() { Step("AnimatorManagerUpdateSecondPass"); }
// Fills both the fixed and the per-frame animation slot, so the two leave the same line in the
// trace and only the neighbouring steps tell them apart. The wait gives each call a measurable
// minimum time.
void AnimationManagerUpdate()
{
    Step("AnimationManagerUpdate");
    FrameTrace::Spin(FrameTrace::kStepTicks);
}

void GUIManagerDoGUIEvents()
{
    // Recorded before the text field setting changes, so the probe inside Step still sees the
    // earlier state.
    Step("GUIManagerDoGUIEvents");
    const int set = FrameTrace::Doubles().guiSetsTextFieldInput;
    // A negative setting leaves the input manager alone, 0 turns text field input off and 1 turns
    // it on. Without an input manager the setting has no effect.
    if (set >= 0 && GetInputManager() != nullptr)
        GetInputManager()->SetTextFieldInput(set == 1);
}
bool GUIManagerDidGUIUseMouse()
{
    // The query leaves a line of its own, so the trace also shows when and how often the loop
    // asks.
    Step("GUIManagerDidGUIUseMouse");
    return FrameTrace::Doubles().guiUsedMouse;
}
void GUIManagerRepaint() { Step("GUIManagerRepaint"); }
void DoSendMouseEvents(int guiUsedMouse, int mode)
{
    Step("DoSendMouseEvents(" + std::to_string(guiUsedMouse) + ", " + std::to_string(mode) + ")");
}

void ParticleSystemBeginUpdateAll() { Step("ParticleSystemBeginUpdateAll"); }
void ParticleSystemEndUpdateAll() { Step("ParticleSystemEndUpdateAll"); }
void ParticleEmitterUpdateAll() { Step("ParticleEmitterUpdateAll"); }
void UpdateAllRenderers() { Step("UpdateAllRenderers"); }
void SkinnedMeshRendererUpdateAll(bool playerLoopMode)
{
    Step(std::string("SkinnedMeshRendererUpdateAll(") + FrameTrace::Flag(playerLoopMode) + ")");
    FrameTrace::Spin(FrameTrace::kStepTicks);
}
void SendQueuedMessages() { Step("SendQueuedMessages"); }
void RenderCameras()
{
    // The name is recorded first, then the time is spent, then the callback runs; anything the
    // callback records therefore follows this line.
    Step("RenderCameras");
    FrameTrace::Spin(FrameTrace::Doubles().renderCamerasTicks);
    // An empty std::function throws when called, so the callback is optional only because of this
    // test.
    if (FrameTrace::Doubles().onRenderCameras)
        FrameTrace::Doubles().onRenderCameras();
}
void RendererSceneClearFrame() { Step("RendererSceneClearFrame"); }
void DeliverQueuedScriptEvents() { Step("DeliverQueuedScriptEvents"); }
void SetShellFrameInterval(int fps) { Step("SetShellFrameInterval(" + std::to_string(fps) + ")"); }

// The loading's steps come from the subsystems that register them; here the doubles stand in.
namespace
{
    // The upload function takes no argument, so a lambda accepts the step's bool and drops it. The
    // procedural texture function matches the slot and records the flag it is given.
    const bool gPreloadStepsRegistered =
        RegisterPreloadStep(kPreloadUploadQueuedTextures, [](bool) { Texture2DUploadQueuedTextures(); }) &&
        RegisterPreloadStep(kPreloadUpdateProceduralTextureLoad, &ProceduralTextureUpdateLoad);
}

// The frame's slots, filled by the doubles where the owners would fill them (the device and the
// screen manager are the real ones of the linked libraries; the owner of the managed releases is
// not part of this program).
namespace
{
    // Initialized before the tests run, and its purpose is the registration itself. Each call runs
    // only if those before it returned true, so one refused slot leaves all later ones empty.
    const bool gPlayerLoopStepsRegistered =
        RegisterPlayerLoopStep(kPlayerLoopIntegrateProceduralTextures, &ProceduralTextureIntegrateFinished) &&
        RegisterPlayerLoopStep(kPlayerLoopUpdateWebStreams, &UpdateWebStreams) &&
        RegisterPlayerLoopStep(kPlayerLoopSendVisibilityChanges, &RendererSceneSendVisibilityChanges) &&
        RegisterPlayerLoopStep(kPlayerLoopAdvanceTempRenderTextures, &GarbageCollectTempRenderTextures) &&
        RegisterPlayerLoopStep(kPlayerLoopCollectTextMeshGenerators, &TextMeshGeneratorGarbageCollect) &&
        RegisterPlayerLoopStep(kPlayerLoopAudioFixedUpdate, [] {
            // The slot is read each time the step runs, so a manager installed later is still
            // found. With an empty slot nothing is called and the trace gets no audio line.
            if (GameManager* audio = GetGameManagerInSlot(ManagerContext::kAudioManager))
                AudioManagerFixedUpdate(*audio);
        }) &&
        RegisterPlayerLoopStep(kPlayerLoopAnimatorFixedFirstPass, &AnimatorManagerFixedUpdateFirstPass) &&
        RegisterPlayerLoopStep(kPlayerLoopAnimationFixedUpdate, &AnimationManagerUpdate) &&
        RegisterPlayerLoopStep(kPlayerLoopAnimatorFixedSecondPass, &AnimatorManagerFixedUpdateSecondPass) &&
        RegisterPlayerLoopStep(kPlayerLoopDispatchGUIEvents, &GUIManagerDoGUIEvents) &&
        RegisterPlayerLoopStep(kPlayerLoopSendMouseEvents, [] { DoSendMouseEvents(PlayerLoopGUIUsedMouse() ? 1 : 0, 1); }) &&
        RegisterPlayerLoopStep(kPlayerLoopUpdateNavigation, [] {
            // Navigation is optional in the same way: without a manager the step passes and leaves
            // no line.
            if (INavMeshManager* navigation = GetNavMeshManager())
                navigation->Update();
        }) &&
        RegisterPlayerLoopStep(kPlayerLoopAnimatorFirstPass, &AnimatorManagerUpdateFirstPass) &&
        RegisterPlayerLoopStep(kPlayerLoopAnimationUpdate, &AnimationManagerUpdate) &&
        RegisterPlayerLoopStep(kPlayerLoopAnimatorSecondPass, &AnimatorManagerUpdateSecondPass) &&
        RegisterPlayerLoopStep(kPlayerLoopBeginParticleUpdate, &ParticleSystemBeginUpdateAll) &&
        RegisterPlayerLoopStep(kPlayerLoopAudioUpdate, [] {
            // Same lookup as in the fixed step, but it leads to the per-frame function, so the two
            // audio passes stay distinct in the trace.
            if (GameManager* audio = GetGameManagerInSlot(ManagerContext::kAudioManager))
                AudioManagerUpdate(*audio);
        }) &&
        RegisterPlayerLoopStep(kPlayerLoopUpdateParticleEmitters, &ParticleEmitterUpdateAll) &&
        RegisterPlayerLoopStep(kPlayerLoopEndParticleUpdate, &ParticleSystemEndUpdateAll) &&
        RegisterPlayerLoopStep(kPlayerLoopUpdateRendererScene, &UpdateAllRenderers) &&
        RegisterPlayerLoopStep(kPlayerLoopSkinMeshes, [] { SkinnedMeshRendererUpdateAll(true); }) &&
        RegisterPlayerLoopStep(kPlayerLoopSendQueuedMessages, &SendQueuedMessages) &&
        RegisterPlayerLoopStep(kPlayerLoopRenderCameras, &RenderCameras) &&
        RegisterPlayerLoopStep(kPlayerLoopRepaintGUI, &GUIManagerRepaint) &&
        RegisterPlayerLoopStep(kPlayerLoopClearRendererScene, &RendererSceneClearFrame) &&
        RegisterPlayerLoopStep(kPlayerLoopDeliverPluginScriptEvents, &DeliverQueuedScriptEvents) &&
        RegisterPlayerLoopGUIUsedMouse(&GUIManagerDidGUIUseMouse) &&
        RegisterPlayerLoopFrameRateHandler(&SetShellFrameInterval);
}
