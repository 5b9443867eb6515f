// The input script's keyboard, controller and location lines played through the feeder on a manual
// run-loop clock, into the shell's keyboard controller, game-controller polling and location
// delegate.

#include "Classes/OrvelAppController/Orientation.h"
#include "Classes/Sensors.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "External/iOS/DeviceProfile.h"
#include "External/iOS/GameController.h"
#include "External/iOS/NSRunLoop.h"
#include "External/iOS/UIDevice.h"
#include "External/iOS/UIKeyboard.h"
#include "PlatformDependent/iOS/LocationService.h"
#include "PlatformDependent/iOS/iPhoneInput.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"

#include "Tests/Common/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

namespace
{
    // Gives each test a fresh input manager and a run loop whose time is the member now, so script
    // lines fire at exact times without real waiting. The loop, keyboard, controllers, device
    // profile and location service are process-wide, which is why they are reset around each test.
    class ScriptedDevice : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            input = std::make_unique<InputManager>(kMemManager);
            SetManagerInContext(ManagerContext::kInputManager, input.get());
            NSRunLoop& loop = NSRunLoop::mainRunLoop();
            loop.resetForTesting();
            // Both callbacks capture this: the loop reads now as its clock and moves it forward
            // instead of sleeping. They must be removed before the fixture dies, which TearDown
            // does.
            loop.setClockForTesting([this] { return now; }, [this](double t) { now = t; });
            KeyboardDelegate::DestroyForTesting();
            UIKeyboard::resetForTesting();
            // Headings depend on the content orientation, so every test starts from the same one.
            SetContentOrientation(1);
        }
        void TearDown() override
        {
            NSRunLoop& loop = NSRunLoop::mainRunLoop();
            loop.resetForTesting();
            loop.setClockForTesting(nullptr, nullptr);
            KeyboardDelegate::DestroyForTesting();
            UIKeyboard::resetForTesting();
            GCController::disconnectAllForTesting();
            // A default profile undoes the system version that the controller tests set.
            UIDevice::setProfileForTesting(DeviceProfile());
            DestroyShellLocationManager();
            ResetLocationService();
            // Has to happen while input is still alive, since the member is destroyed only after
            // TearDown and the context would otherwise hold a dangling pointer.
            SetManagerInContext(ManagerContext::kInputManager, nullptr);
            std::remove(path.c_str());
        }

        void Load(const std::string& text)
        {
            // The temporary stream is closed at the end of this statement, so the whole text is on
            // disk before the script is loaded.
            std::ofstream(path, std::ios::binary) << text;
            ASSERT_TRUE(LoadInputScript(path.c_str()));
        }

        // Runs the loop up to `time` on the manual clock.
        void RunUntil(double time)
        {
            // The loop takes a duration, not a moment, hence the subtraction. Setting now
            // afterwards pins the clock to the requested time even if the loop came back earlier.
            NSRunLoop::mainRunLoop().runInMode(NSDefaultRunLoopMode, time - now, false);
            now = time;
        }

        bool JoystickKey(int joystick, int button)
        {
            // Goes through the key name, for example "joystick 1 button 14", so the name lookup is
            // exercised too. Joysticks count from 1 here and buttons from 0.
            return input->GetKey(KeyNameToKeyCode("joystick " + std::to_string(joystick) + " button " + std::to_string(button)));
        }

        double now = 0;
        std::unique_ptr<InputManager> input;
        const std::string path = ::testing::TempDir() + "orvel_device_input_script.txt";
    };

    std::string KeyboardText()
    {
        std::string text;
        KeyboardGetText(text);
        return text;
    }
}

TEST_F(ScriptedDevice, KeyboardLinesTypeAndFinishTheShownKeyboard)
{
    // The blank after "Hello," belongs to the typed text and must survive parsing, as the joined
    // result shows. The checks run at times between two script lines, such as 0.25, so it is clear
    // which lines have taken effect.
    Load("0.1 keyboard type Hello, \n"
         "0.2 keyboard type w\xc3\xb6rld\n"
         "0.3 keyboard done\n"
         "0.5 keyboard type again\n"
         "0.6 keyboard cancel\n"
         "0.8 keyboard offscreen\n");
    KeyboardShow(0, true, false, false, false, "", nullptr);
    RunUntil(0.25);
    EXPECT_EQ(KeyboardText(), "Hello, w\xc3\xb6rld");
    EXPECT_FALSE(KeyboardIsDone());
    RunUntil(0.35);
    EXPECT_TRUE(KeyboardIsDone());
    EXPECT_FALSE(KeyboardWasCanceled());
    EXPECT_EQ(KeyboardText(), "Hello, w\xc3\xb6rld");

    // Typing adds to the initial text, and cancelling brings that text back: "start" becomes
    // "startagain", then "start" again.
    KeyboardShow(0, true, true, false, false, "start", nullptr);
    RunUntil(0.55);
    EXPECT_EQ(KeyboardText(), "startagain");
    RunUntil(0.65);
    EXPECT_TRUE(KeyboardWasCanceled());
    EXPECT_EQ(KeyboardText(), "start");

    // Moving the keyboard off screen ends it without counting as done.
    KeyboardShow(0, true, false, false, false, "x", nullptr);
    RunUntil(0.85);
    EXPECT_FALSE(KeyboardIsActive());
    EXPECT_FALSE(KeyboardIsDone());
}

TEST_F(ScriptedDevice, KeyboardLineWithoutAKeyboardIsReportedAndSkipped)
{
    // Capturing starts before the script is loaded, so messages from loading would be counted as
    // well.
    LogCapture log;
    Load("0.1 keyboard type lost\n0.2 keyboard done\n");
    RunUntil(0.3);
    EXPECT_EQ(log.CountContaining(path + ":1: no keyboard is shown"), 1u);
    EXPECT_EQ(log.CountContaining(path + ":2: no keyboard is shown"), 1u);
    // A skipped line must not create the keyboard delegate as a side effect.
    EXPECT_EQ(KeyboardDelegate::Existing(), nullptr);
}

TEST_F(ScriptedDevice, ControllerLinesReachTheJoysticks)
{
    DeviceProfile profile;
    profile.systemVersion = "7.0";
    UIDevice::setProfileForTesting(profile);
    // Comes after the profile is set, so that the framework is loaded with system version 7.0 in
    // place.
    LoadGameControllerFramework();
    // Lines sharing a time rely on file order: a controller must be connected before its buttons
    // and sticks can move. The names "pad" and "old" only tie the lines together; the joystick
    // numbers 1 and 2 follow the order of connection.
    Load("0.1 controller pad connect extended\n"
         "0.1 controller pad button a down\n"
         "0.1 controller pad left-stick 0.5 -0.25\n"
         "0.1 controller old connect standard\n"
         "0.1 controller old dpad -1 0\n"
         "0.2 controller pad button a up\n"
         "0.2 controller pad pause\n"
         "0.3 controller old disconnect\n");
    RunUntil(0.15);
    PollGameControllers();
    // Button a of the extended controller arrives as joystick button 14. The stick's vertical
    // value changes sign on the way, from -0.25 to 0.25, while the horizontal one is kept.
    EXPECT_TRUE(JoystickKey(1, 14));
    EXPECT_FLOAT_EQ(input->GetJoystickAxis(1, 0), 0.5f);
    EXPECT_FLOAT_EQ(input->GetJoystickAxis(1, 1), 0.25f);
    EXPECT_FLOAT_EQ(input->GetJoystickAxis(2, 0), -1.0f);
    // Pushing the d-pad left shows up twice on the standard controller, as axis 0 at -1 and as
    // button 7.
    EXPECT_TRUE(JoystickKey(2, 7));

    // The pause press reaches the handler installed by the first poll: button 0 for one frame.
    input->InputEndFrame();
    RunUntil(0.25);
    PollGameControllers();
    EXPECT_FALSE(JoystickKey(1, 14));
    EXPECT_TRUE(JoystickKey(1, 0));
    // Ending the frame and polling again, with no new script line, must release the pause button.
    input->InputEndFrame();
    PollGameControllers();
    EXPECT_FALSE(JoystickKey(1, 0));

    RunUntil(0.35);
    EXPECT_EQ(GCController::controllers().size(), 1u);
}

TEST_F(ScriptedDevice, ControllerLinesBeforeSystemSevenDoNothing)
{
    LogCapture log;
    DeviceProfile profile;
    profile.systemVersion = "6.1";
    UIDevice::setProfileForTesting(profile);
    Load("0.1 controller pad connect extended\n0.1 controller pad button a down\n0.2 controller pad pause\n");
    RunUntil(0.3);
    EXPECT_TRUE(GCController::controllers().empty());
    // Unlike keyboard lines without a keyboard, these lines are dropped silently.
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(ScriptedDevice, LocationLinesReachTheLocationRecord)
{
    // Both services are started before the script plays, so its lines have running updates to
    // feed.
    StartLocationUpdates();
    StartHeadingUpdates();
    SetContentOrientation(4);
    Load("0.1 location 59.33 18.06 28 65 10\n"
         "0.2 heading 10 20 1 2 3\n"
         "0.3 location-failure\n");
    RunUntil(0.15);
    EXPECT_EQ(GetLocationStatus(), kLocationServiceRunning);
    EXPECT_FLOAT_EQ(GetLastLocation().latitude, 59.33f);
    EXPECT_FLOAT_EQ(GetLastLocation().verticalAccuracy, 10.0f);
    // The timestamp is the time of the script line, 0.1, and not 0.15, when the record is read.
    EXPECT_DOUBLE_EQ(GetLastLocation().timestamp, 0.1);
    RunUntil(0.25);
    EXPECT_EQ(GetHeadingStatus(), kLocationServiceRunning);
    // Orientation 4 shifts both headings by 270 degrees: 10 becomes 280 and 20 becomes 290.
    EXPECT_FLOAT_EQ(GetLastHeading().magneticHeading, 280.0f);
    EXPECT_FLOAT_EQ(GetLastHeading().trueHeading, 290.0f);
    RunUntil(0.35);
    // One failure line stops both services, not just the location one.
    EXPECT_EQ(GetLocationStatus(), kLocationServiceFailed);
    EXPECT_EQ(GetHeadingStatus(), kLocationServiceFailed);
}
