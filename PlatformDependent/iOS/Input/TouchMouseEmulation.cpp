// The touches as a mouse: the pointer at the average of the frame's touches, button i held while
// at least i + 1 fingers are down, and the GUI's press, release, move and drag events.

#include "PlatformDependent/iOS/iPhoneInput.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"

#include <limits>

namespace
{
    enum
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kEmulatedButtons = 3
    };

    struct EmulationState
    {
        // Live fingers at the end of the previous call, so that the next call can tell which
        // buttons have just lost their finger.
        std::uint32_t previousLiveCount = 0;
        Vector2f lastAverage = Vector2f(0, 0);
        // What the GUI was last told about buttons 0 and 1. Comparing it with the input manager's
        // state yields the press and release events.
        bool buttonDown[2] = { false, false };
    };
    EmulationState gEmulation;

    void HandOver(const InputEvent& event)
    {
        GUIManagerQueueEvent(event);
    }

    void MakeMouseEventFromInput(const InputManager& input, InputEvent& event)
    {
        ScreenManager* screen = GetScreenManagerPtr();
        const float height = screen ? static_cast<float>(screen->GetHeight()) : 0.0f;
        const Vector2f& position = input.GetMousePosition();
        const Vector3f& delta = input.GetMouseDelta();
        // Touch positions have y up and GUI events y down: with a screen 960 high, y 200 becomes
        // 760.
        event.mousePosition = Vector2f(position.x, height - position.y);
        event.delta = Vector2f(delta.x, delta.y);
        event.pressure = 1.0f;
        event.clickCount = 1;
        const std::uint32_t live = GetActiveTouchCount();
        for (std::uint32_t i = 0; i < live; ++i)
        {
            Touch touch;
            // The click count starts at 1 and rises to the highest tap count among the touches
            // read, so a double tap gives 2.
            if (GetTouch(i, touch) && touch.tapCount > event.clickCount)
                event.clickCount = touch.tapCount;
        }
    }

    bool ButtonHeld(const InputManager& input, int button)
    {
        return input.GetMouseButton(button) || input.GetMouseButtonDown(button);
    }

    // Queues a press as one event and a release as two: the release at the pointer first, so the
    // control under it gets its click, then the one far away.
    void HandOverButton(const InputManager& input, int button, bool down)
    {
        InputEvent event;
        MakeMouseEventFromInput(input, event);
        event.button = button;
        event.type = down ? kMouseDown : kMouseUp;
        HandOver(event);
        if (!down)
        {
            // The pointer leaves: a release far away from every control.
            InputEvent away;
            away.type = kMouseUp;
            away.button = 0;
            const float far = std::numeric_limits<float>::max();
            away.mousePosition = Vector2f(far, far);
            HandOver(away);
        }
    }
}

// EndTouchFrame calls this after advancing the frame counter, because GetTouchCount and GetTouch
// read the frame before the counter's value.
void UpdateTouchMouseEmulation()
{
    InputManager* input = GetInputManager();
    if (input == nullptr)
        return;

    for (int i = 0; i < kEmulatedButtons; ++i)
    {
        const std::uint32_t live = GetActiveTouchCount();
        // Going from 3 fingers to 1 keeps button 0 down and releases 1 and 2. A button above both
        // counts is left alone, so its key state is not rewritten.
        if (static_cast<std::uint32_t>(i) < live)
            input->SetKeyState(kMouseButtonKeyCode + i, true);
        else if (static_cast<std::uint32_t>(i) < gEmulation.previousLiveCount)
            input->SetKeyState(kMouseButtonKeyCode + i, false);
    }
    gEmulation.previousLiveCount = GetActiveTouchCount();

    // This count includes touches that ended in the frame, unlike the live count above, so the
    // pointer still reaches the point where the last finger lifted.
    const std::uint32_t count = GetTouchCount();
    if (count > 0)
    {
        Vector2f sum(0, 0);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            Touch touch;
            if (GetTouch(i, touch))
                sum += touch.position;
        }
        const Vector2f average(sum.x / static_cast<float>(count), sum.y / static_cast<float>(count));
        input->SetMousePosition(average);
        // The delta follows the average, not a finger: with one finger resting at x 100, a second
        // landing at x 300 moves the average to 200 and gives a delta of 100.
        input->SetMouseDelta(Vector3f(average.x - gEmulation.lastAverage.x, average.y - gEmulation.lastAverage.y, 0));
        gEmulation.lastAverage = average;
    }

    const Vector3f& delta = input->GetMouseDelta();
    if (delta.x * delta.x + delta.y * delta.y + delta.z * delta.z > 1e-6f)
    {
        InputEvent event;
        MakeMouseEventFromInput(*input, event);
        event.type = kMouseMove;
        event.button = 0;
        // A drag needs a press the GUI already knows of. In the frame of the press this sends a
        // plain move, and the loop below then queues the press at the new position.
        if (ButtonHeld(*input, 0) && gEmulation.buttonDown[0])
            event.type = kMouseDrag;
        if (ButtonHeld(*input, 1) && gEmulation.buttonDown[1])
        {
            event.type = kMouseDrag;
            event.button |= 1;
        }
        HandOver(event);
    }
    for (int button = 0; button < 2; ++button)
    {
        const bool held = ButtonHeld(*input, button);
        if (held != gEmulation.buttonDown[button])
        {
            HandOverButton(*input, button, held);
            gEmulation.buttonDown[button] = held;
        }
    }
}
