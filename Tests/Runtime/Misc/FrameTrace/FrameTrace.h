#pragma once

// The frame trace: every double of this program (the entry points the player loop calls, the
// managers in its slots, the behaviours of its passes, the delayed calls, the navigation manager,
// the screen manager and the graphics device) writes its name, with its arguments, into one list.
//
// The input manager's per-frame operations are not virtual, so they are seen through the state
// they change: before each recorded step the trace compares the input manager and the frame
// counter with what it saw last and writes the operations whose effect has appeared since.
//   ProcessInput    - the combined joystick row took the value fed into joystick row 1
//   InputEndFrame   - the typed characters were cleared
//   frame counter   - GetPlayerFrameCounter moved on
//   ResetInput      - the held probe key was released
// Operations that land between the same two recorded steps are written in that order.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Misc/PlayerFrameTimings.h"

class InputManager;

namespace FrameTrace
{
    typedef std::vector<std::string> Lines;

    Lines& Trace();
    // Runs the input and frame-counter probe, then appends the step.
    void Step(const std::string& name);
    // Runs the probe only (after the frame's last step).
    void Probe();
    // Watches an input manager (null stops); the probe's baseline is taken from its state now.
    void WatchInput(InputManager* input);
    // Feeds the input manager for the next frame (a fresh joystick value, typed characters, the
    // probe key held) and takes the probe's baseline.
    void FeedInput();
    const int kProbeKey = 97;

    // Busy-waits for the given number of timing ticks, so a timed step has a known lower bound.
    void Spin(std::uint64_t ticks);
    const std::uint64_t kStepTicks = 20000;

    // How the entry-point doubles answer and act.
    struct Settings
    {
        bool guiUsedMouse = true;
        // GUIManagerDoGUIEvents gives the text field keyboard input (or takes it away).
        int guiSetsTextFieldInput = -1;   // -1 leaves it, 0 clears it, 1 sets it
        std::uint64_t renderCamerasTicks = kStepTicks;
        std::function<void()> onRenderCameras;
    };
    Settings& Doubles();

    // A game manager recording its player-loop hooks as "<name>.<hook>".
    class RecordingManager : public GlobalGameManager
    {
    public:
        RecordingManager(MemLabelId label, int classID, const char* name)
            : GlobalGameManager(label), m_ClassID(classID), m_Name(name) {}
        int GetClassID() const override { return m_ClassID; }
        const std::string& TraceName() const { return m_Name; }

        void BeginFixedSteps() override { Step(m_Name + ".BeginFixedSteps"); }
        void SimulateClothScenes() override { Step(m_Name + ".SimulateClothScenes"); }
        void FixedUpdate() override
        {
            Step(m_Name + ".FixedUpdate");
            Spin(kStepTicks);
        }
        void InterpolateBodies() override { Step(m_Name + ".InterpolateBodies"); }
        void SimulateZeroTime() override { Step(m_Name + ".SimulateZeroTime"); }
        void NetworkUpdate() override { Step(m_Name + ".NetworkUpdate"); }

    private:
        int m_ClassID;
        std::string m_Name;
    };

    // The name a recording manager goes by, "?" for any other game manager.
    std::string NameOf(GameManager& manager);
}
