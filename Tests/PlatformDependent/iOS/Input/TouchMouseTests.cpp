#include "Tests/PlatformDependent/iOS/Input/TouchScene.h"

#include "Runtime/IMGUI/GUIManager.h"

#include <limits>

// The GUI's queue, as a recording double: what the mouse emulation hands over.
std::vector<InputEvent>& HandedOverGUIEvents()
{
    static std::vector<InputEvent> events;
    return events;
}

void GUIManagerQueueEvent(const InputEvent& event) { HandedOverGUIEvents().push_back(event); }

namespace
{
    using TouchMouse = TouchScene;

    enum { kDown = 0, kUp = 1, kMove = 2, kDrag = 3 };

    std::vector<InputEvent> TakeEvents()
    {
        std::vector<InputEvent> events = HandedOverGUIEvents();
        HandedOverGUIEvents().clear();
        return events;
    }
}

TEST_F(TouchMouse, OneFingerPressesMouseZero)
{
    Send(NewFinger(), UITouchPhaseBegan, { 160, 120 });
    EndFrame();
    EXPECT_TRUE(input->GetMouseButtonDown(0));
    EXPECT_FALSE(input->GetMouseButton(1));
    EXPECT_FLOAT_EQ(input->GetMousePosition().x, 192.0f);
    EXPECT_FLOAT_EQ(input->GetMousePosition().y, 432.0f);
    const auto events = TakeEvents();
    ASSERT_FALSE(events.empty());
    const InputEvent& press = events.back();
    EXPECT_EQ(press.type, kDown);
    EXPECT_EQ(press.button, 0);
    // The GUI's y runs down from the top.
    EXPECT_FLOAT_EQ(press.mousePosition.y, 144.0f);
    EXPECT_FLOAT_EQ(press.pressure, 1.0f);
    EXPECT_EQ(press.clickCount, 1);
}

TEST_F(TouchMouse, TwoFingersHoldBothButtonsAtTheirMidpoint)
{
    Send(NewFinger(), UITouchPhaseBegan, { 100, 100 });
    Send(NewFinger(), UITouchPhaseBegan, { 200, 300 });
    EndFrame();
    EXPECT_TRUE(input->GetMouseButton(0));
    EXPECT_TRUE(input->GetMouseButton(1));
    EXPECT_FALSE(input->GetMouseButton(2));
    EXPECT_FLOAT_EQ(input->GetMousePosition().x, 150.0f * 1.2f);
    EXPECT_FLOAT_EQ(input->GetMousePosition().y, 576.0f - 200.0f * 1.2f);
    int presses = 0;
    for (const InputEvent& event : TakeEvents())
        presses += event.type == kDown;
    EXPECT_EQ(presses, 2);
}

TEST_F(TouchMouse, LiftingTheLastFingerReleasesAtItsPlaceThenFarAway)
{
    UITouch& finger = NewFinger();
    Send(finger, UITouchPhaseBegan, { 100, 100 });
    EndFrame();
    Send(finger, UITouchPhaseMoved, { 120, 100 });
    EndFrame();
    TakeEvents();
    Send(finger, UITouchPhaseEnded, { 140, 100 });
    EndFrame();
    EXPECT_FLOAT_EQ(input->GetMousePosition().x, 140.0f * 1.2f);
    EXPECT_TRUE(input->GetMouseButtonUp(0));
    EXPECT_FALSE(input->GetMouseButton(0));
    const auto events = TakeEvents();
    ASSERT_GE(events.size(), 2u);
    const InputEvent& release = events[events.size() - 2];
    EXPECT_EQ(release.type, kUp);
    EXPECT_EQ(release.button, 0);
    EXPECT_FLOAT_EQ(release.mousePosition.x, 140.0f * 1.2f);
    const InputEvent& away = events.back();
    EXPECT_EQ(away.type, kUp);
    EXPECT_EQ(away.mousePosition.x, std::numeric_limits<float>::max());
    EXPECT_EQ(away.mousePosition.y, std::numeric_limits<float>::max());
    EXPECT_EQ(away.clickCount, 0);
    EXPECT_EQ(away.pressure, 0.0f);
}

TEST_F(TouchMouse, StillFingerSendsNoMoveAndMovingOneDrags)
{
    UITouch& finger = NewFinger();
    Send(finger, UITouchPhaseBegan, { 100, 100 });
    EndFrame();
    EndFrame();
    TakeEvents();
    EndFrame();
    EXPECT_TRUE(TakeEvents().empty());
    Send(finger, UITouchPhaseMoved, { 110, 100 });
    EndFrame();
    const auto events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, kDrag);
    EXPECT_EQ(events[0].button, 0);
    EXPECT_FLOAT_EQ(events[0].delta.x, 12.0f);
}

TEST_F(TouchMouse, SecondTapOfADoubleTapCarriesClickCountTwo)
{
    UITouch& first = NewFinger();
    Send(first, UITouchPhaseBegan, { 100, 100 });
    Send(first, UITouchPhaseEnded, { 100, 100 });
    EndFrame();
    EndFrame();
    EndFrame();
    TakeEvents();
    UITouch& second = NewFinger();
    second.setTapCount(2);
    Send(second, UITouchPhaseBegan, { 100, 100 });
    EndFrame();
    Send(second, UITouchPhaseMoved, { 120, 100 });
    EndFrame();
    Send(second, UITouchPhaseEnded, { 120, 100 });
    EndFrame();
    const auto events = TakeEvents();
    int checked = 0;
    for (const InputEvent& event : events)
    {
        if (event.mousePosition.x == std::numeric_limits<float>::max())
            continue;
        const int expected = event.type == kUp ? 1 : 2;
        EXPECT_EQ(event.clickCount, expected) << "event type " << event.type;
        ++checked;
    }
    EXPECT_GE(checked, 3);
}
