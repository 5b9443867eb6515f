#pragma once
// A phone for touch tests: the phone's screen manager at a rendering size, a 320 x 480-point view,
// an input manager in the manager context, fingers played as the system plays them, and the GUI
// events the mouse emulation hands over.

#include "External/iOS/UITouch.h"
#include "External/iOS/UIView.h"
#include "PlatformDependent/iOS/ScreenManagerIPhone.h"
#include "PlatformDependent/iOS/iPhoneInput.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

// Every event the emulation handed to the GUI since the last Clear.
std::vector<InputEvent>& HandedOverGUIEvents();

class TouchScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallScreenManagerIPhone();
        CreateScreenManager();
        GetScreenManagerIPhone()->SetNativeResolution(384, 576);
        input = std::make_unique<InputManager>(kMemManager);
        SetManagerInContext(ManagerContext::kInputManager, input.get());
        ResetTouches();
        HandedOverGUIEvents().clear();
    }
    void TearDown() override
    {
        // Lift what is still down so the next test starts with free slots.
        for (auto& finger : fingers)
        {
            if (finger->phase() != UITouchPhaseEnded && finger->phase() != UITouchPhaseCancelled)
                Send(*finger, UITouchPhaseCancelled, finger->locationInView(&view));
        }
        EndFrame();
        EndFrame();
        SetManagerInContext(ManagerContext::kInputManager, nullptr);
        DestroyScreenManager();
    }

    UITouch& NewFinger()
    {
        fingers.push_back(std::make_unique<UITouch>());
        fingers.back()->setView(&view);
        return *fingers.back();
    }

    // One touch event of one finger; the event's full set is every finger still down.
    void Send(UITouch& finger, UITouchPhase phase, CGPoint at, double time = -1)
    {
        clock = time >= 0 ? time : clock + 0.01;
        if (phase == UITouchPhaseBegan)
        {
            finger.placeAt(at);
            down.push_back(&finger);
        }
        else
            finger.moveTo(at);
        finger.setPhase(phase);
        finger.setTimestamp(clock);
        UIEvent event;
        event.setAllTouches(down);
        UITouchSet changed{ &finger };
        UpdateTouches(&changed, &event);
        if (phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled)
            down.erase(std::remove(down.begin(), down.end(), &finger), down.end());
    }

    // The frame driver's close of the touch frame, then the engine frame's end of the input frame.
    void EndFrame()
    {
        if (input)
            input->InputEndFrame();
        EndTouchFrame();
    }

    std::vector<Touch> Touches()
    {
        std::vector<Touch> result(GetTouchCount());
        for (std::uint32_t i = 0; i < result.size(); ++i)
            EXPECT_TRUE(GetTouch(i, result[i]));
        return result;
    }

    UIView view{ CGRect{ { 0, 0 }, { 320, 480 } } };
    std::unique_ptr<InputManager> input;
    std::vector<std::unique_ptr<UITouch>> fingers;
    UITouchSet down;
    double clock = 1.0;
};
