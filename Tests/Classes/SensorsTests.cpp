/*
 * Drives the shell's motion, controller and location code through the simulated iOS classes and
 * checks what reaches the engine. The tests follow one path: start a service or load the
 * controller framework, inject a sample through the platform class, then read the result back
 * through an engine getter or the input manager. Samples are turned by the current content
 * orientation, and controllers become joysticks when polled. Much of this state is process-wide,
 * so the fixture sets it up before a test and puts it back afterwards.
 */
#include "Classes/OrvelAppController/Orientation.h"
#include "Classes/Sensors.h"
#include "Classes/ShellFlags.h"
#include "External/iOS/CoreLocation.h"
#include "External/iOS/CoreMotion.h"
#include "External/iOS/DeviceProfile.h"
#include "External/iOS/GameController.h"
#include "External/iOS/UIDevice.h"
#include "PlatformDependent/iOS/LocationService.h"
#include "PlatformDependent/iOS/iPhoneInput.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"

#include "Tests/Common/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
    class Sensors : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The fixture owns the manager and the context receives a bare pointer, so this object
            // has to outlive its registration.
            input = std::make_unique<InputManager>(kMemManager);
            SetManagerInContext(ManagerContext::kInputManager, input.get());
            // Orientation 1 leaves samples unturned, which gives tests that set no orientation a
            // neutral start.
            SetContentOrientation(1);
            ResetTouches();
        }
        void TearDown() override
        {
            // Motion and location managers, connected controllers, the device profile and the
            // orientation are reached through free or static functions, so they would carry over
            // into the next test if left as they are.
            StopMotionUpdates();
            DestroyShellLocationManager();
            ResetLocationService();
            GCController::disconnectAllForTesting();
            UIDevice::setProfileForTesting(DeviceProfile());
            SetContentOrientation(1);
            // Cleared while the input manager still exists; the unique_ptr frees it only when the
            // fixture is destroyed, so the context is not left with a dangling pointer.
            SetManagerInContext(ManagerContext::kInputManager, nullptr);
        }

        // Replaces the whole device profile: fields other than the version take their defaults.
        // The tests call it before loading the controller framework, whose availability depends on
        // the version.
        void UseSystemVersion(const char* version)
        {
            DeviceProfile profile;
            profile.systemVersion = version;
            UIDevice::setProfileForTesting(profile);
        }

        // Goes through the key name, so joystick 1 and button 14 look up "joystick 1 button 14".
        // Joysticks count from 1, buttons from 0.
        bool JoystickKey(int joystick, int button)
        {
            return input->GetKey(KeyNameToKeyCode("joystick " + std::to_string(joystick) + " button " + std::to_string(button)));
        }

        std::unique_ptr<InputManager> input;
    };
}

TEST_F(Sensors, AccelerometerFollowsTheFrequencySetting)
{
    // A frequency of 0 still creates the motion manager but leaves the accelerometer off; stopping
    // then removes the manager.
    StartMotionUpdatesAtFrequency(0);
    ASSERT_NE(GetShellMotionManager(), nullptr);
    EXPECT_FALSE(GetShellMotionManager()->isAccelerometerActive());
    StopMotionUpdates();
    EXPECT_EQ(GetShellMotionManager(), nullptr);

    StartMotionUpdatesAtFrequency(60);
    ASSERT_TRUE(GetShellMotionManager()->isAccelerometerActive());
    EXPECT_DOUBLE_EQ(GetShellMotionManager()->accelerometerUpdateInterval(), 1.0 / 60.0);
}

TEST_F(Sensors, SamplesAreTurnedIntoTheContentOrientation)
{
    StartMotionUpdatesAtFrequency(60);
    // Each row holds the expected result for the same sample (1, 0, 0.5). Orientation 2 negates it
    // to (-1, 0), while 3 and 4 move it onto y as +1 and -1; z stays 0.5.
    const struct { int orientation; float x, y, z; } cases[] = {
        { 1, 1, 0, 0 }, { 2, -1, 0, 0 }, { 3, 0, 1, 0 }, { 4, 0, -1, 0 },
    };
    for (const auto& c : cases)
    {
        SetContentOrientation(c.orientation);
        CMMotionManager::deliverAccelerometerSample(1, 0, 0.5, 3.0);
        const Vector3f a = GetCurrentAcceleration();
        EXPECT_FLOAT_EQ(a.x, c.x) << c.orientation;
        EXPECT_FLOAT_EQ(a.y, c.y) << c.orientation;
        EXPECT_FLOAT_EQ(a.z, 0.5f) << c.orientation;
    }
}

TEST_F(Sensors, AttitudeProductForTheTurnedOrientations)
{
    // The attitude (0.1, 0.2, 0.3, 0.9) times each orientation's correction.
    const float s = 0.70710677f;
    // The rows are the quaternion product attitude * (0, 0, z, w), with (z, w) being (0, 1), (1,
    // 0), (s, -s) and (-s, -s) for orientations 1 to 4. For orientation 3, x is 0.1 * -s + 0.2 *
    // s, about 0.0707.
    const struct { int orientation; float x, y, z, w; } cases[] = {
        { 1, 0.1f, 0.2f, 0.3f, 0.9f },
        { 2, 0.2f, -0.1f, 0.9f, -0.3f },
        { 3, -0.1f * s + 0.2f * s, -0.2f * s - 0.1f * s, 0.9f * s - 0.3f * s, -0.9f * s - 0.3f * s },
        { 4, -0.1f * s - 0.2f * s, -0.2f * s + 0.1f * s, -0.9f * s - 0.3f * s, -0.9f * s + 0.3f * s },
    };
    for (const auto& c : cases)
    {
        // Rebuilt for each case because the rotation overwrites the array in place.
        float q[4] = { 0.1f, 0.2f, 0.3f, 0.9f };
        RotateAttitudeToContentOrientation(c.orientation, q);
        EXPECT_NEAR(q[0], c.x, 1e-6f) << c.orientation;
        EXPECT_NEAR(q[1], c.y, 1e-6f) << c.orientation;
        EXPECT_NEAR(q[2], c.z, 1e-6f) << c.orientation;
        EXPECT_NEAR(q[3], c.w, 1e-6f) << c.orientation;
    }
}

TEST_F(Sensors, GyroscopeAndDeviceMotionStayOffWithoutTheFlag)
{
    ASSERT_FALSE(enableGyroscope);
    StartMotionUpdates();
    CMMotionManager* manager = GetShellMotionManager();
    EXPECT_FALSE(manager->isGyroActive());
    EXPECT_FALSE(manager->isDeviceMotionActive());
    manager->setGyroRate(CMRotationRate{ 1, 2, 3 });
    // Puts a stale value in the gravity slot: sampling with the flag off has to reset it to zero,
    // not merely skip it.
    SetMotionVector(2, 5, 5, 5, 5);
    SampleMotionSensors();
    const MotionVector gyro = GetMotionVector(0);
    EXPECT_EQ(gyro.x, 0.0f);
    EXPECT_EQ(gyro.z, 0.0f);
    const MotionVector gravity = GetMotionVector(2);
    EXPECT_EQ(gravity.x, 0.0f);
    const MotionVector attitude = GetMotionVector(4);
    EXPECT_EQ(attitude.x, 0.0f);
    // The attitude falls back to the identity rotation, hence w is 1 and not 0.
    EXPECT_EQ(attitude.w, 1.0f);
}

TEST_F(Sensors, PausePressIsButtonZeroForOneFrame)
{
    UseSystemVersion("7.0");
    LoadGameControllerFramework();
    GCController* controller = GCController::connect(true);
    ASSERT_NE(controller, nullptr);
    PollGameControllers();
    EXPECT_TRUE(controller->hasPauseHandler());
    controller->pressPause();
    // The press becomes visible at the next poll, both on joystick 1 and under the name without a
    // joystick number.
    PollGameControllers();
    EXPECT_TRUE(JoystickKey(1, 0));
    EXPECT_TRUE(input->GetKey(KeyNameToKeyCode("joystick button 0")));
    // Ending the frame before polling again lets the button read as released, with no release
    // event from the controller.
    input->InputEndFrame();
    PollGameControllers();
    EXPECT_FALSE(JoystickKey(1, 0));
}

TEST_F(Sensors, ProfilesMapToAxesAndButtons)
{
    UseSystemVersion("7.1");
    LoadGameControllerFramework();
    GCController* extended = GCController::connect(true);
    // Connection order decides the joystick number: the extended pad reads as joystick 1, this one
    // as joystick 2.
    GCController* standard = GCController::connect(false);
    ASSERT_NE(extended, nullptr);
    ASSERT_NE(standard, nullptr);
    GCExtendedGamepad& pad = *extended->extendedGamepad();
    pad.leftThumbstick = GCDirectionPad{ 0.25f, 0.5f };
    pad.rightThumbstick = GCDirectionPad{ -0.75f, -1.0f };
    pad.buttonA.pressed = true;
    pad.rightTrigger.pressed = true;
    EXPECT_EQ(standard->extendedGamepad(), nullptr);
    GCGamepad& simple = *standard->gamepad();
    simple.dpad = GCDirectionPad{ 1.0f, 1.0f };
    simple.buttonX.pressed = true;
    PollGameControllers();

    EXPECT_FLOAT_EQ(input->GetJoystickAxis(1, 0), 0.25f);
    // Vertical axes change sign on the way in: stick y 0.5 reads as -0.5, and -1 on the right
    // stick reads as 1.
    EXPECT_FLOAT_EQ(input->GetJoystickAxis(1, 1), -0.5f);
    EXPECT_FLOAT_EQ(input->GetJoystickAxis(1, 2), -0.75f);
    EXPECT_FLOAT_EQ(input->GetJoystickAxis(1, 3), 1.0f);
    EXPECT_TRUE(JoystickKey(1, 14));
    EXPECT_TRUE(JoystickKey(1, 11));
    EXPECT_FALSE(JoystickKey(1, 13));
    // The directional pad feeds both axes 0 and 1 and buttons: (1, 1) gives 1 and -1, with buttons
    // 4 and 5 held.
    EXPECT_FLOAT_EQ(input->GetJoystickAxis(2, 0), 1.0f);
    EXPECT_FLOAT_EQ(input->GetJoystickAxis(2, 1), -1.0f);
    EXPECT_TRUE(JoystickKey(2, 4));
    EXPECT_TRUE(JoystickKey(2, 5));
    EXPECT_TRUE(JoystickKey(2, 15));
    EXPECT_FALSE(JoystickKey(2, 6));
}

TEST_F(Sensors, NoControllersBeforeSystemSeven)
{
    // Capturing starts before the framework load, so a message from loading, connecting or polling
    // would be counted.
    LogCapture log;
    UseSystemVersion("6.1");
    LoadGameControllerFramework();
    EXPECT_EQ(GCController::connect(true), nullptr);
    PollGameControllers();
    EXPECT_FALSE(JoystickKey(1, 0));
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(Sensors, LocationUpdatesReachTheEngineRecord)
{
    EXPECT_EQ(GetLocationStatus(), kLocationServiceStopped);
    StartLocationUpdates();
    CLLocationManager* manager = GetShellLocationManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_DOUBLE_EQ(manager->desiredAccuracy(), kCLLocationAccuracyKilometer);
    EXPECT_DOUBLE_EQ(manager->distanceFilter(), 500.0);
    EXPECT_FALSE(manager->delegate()->shouldDisplayHeadingCalibration(*manager));

    CLLocation location;
    location.timestamp = 1.5e9;
    location.latitude = 59.33;
    location.longitude = 18.06;
    location.altitude = 28;
    location.horizontalAccuracy = 65;
    location.verticalAccuracy = 10;
    CLLocationManager::deliverLocation(location);
    EXPECT_EQ(GetLocationStatus(), kLocationServiceRunning);
    EXPECT_EQ(GetHeadingStatus(), kLocationServiceStopped);
    const LastLocation& last = GetLastLocation();
    EXPECT_DOUBLE_EQ(last.timestamp, 1.5e9);
    // Coordinates are compared at float precision, whereas the timestamp is checked as a double.
    EXPECT_FLOAT_EQ(last.latitude, 59.33f);
    EXPECT_FLOAT_EQ(last.longitude, 18.06f);
    EXPECT_FLOAT_EQ(last.altitude, 28.0f);
    EXPECT_FLOAT_EQ(last.horizontalAccuracy, 65.0f);
    EXPECT_FLOAT_EQ(last.verticalAccuracy, 10.0f);

    // Headings are not delivered until heading updates start; a failure stops both.
    CLHeading heading;
    heading.magneticHeading = 10;
    CLLocationManager::deliverHeading(heading);
    EXPECT_EQ(GetHeadingStatus(), kLocationServiceStopped);
    CLLocationManager::deliverFailure(kCLErrorDenied);
    EXPECT_EQ(GetLocationStatus(), kLocationServiceFailed);
    // The heading status becomes failed even though heading updates were never started here.
    EXPECT_EQ(GetHeadingStatus(), kLocationServiceFailed);
    StopLocationUpdates();
    EXPECT_EQ(GetLocationStatus(), kLocationServiceStopped);
}

TEST_F(Sensors, HeadingsAreTurnedIntoTheContentOrientation)
{
    StartHeadingUpdates();
    // Magnetic headings gain 0, 180, 90 or 270 degrees for orientations 1 to 4, wrapped into one
    // turn: 350 + 270 = 620 becomes 260. The vector (1, 2) turns too, becoming (-2, 1) for 3 and
    // (2, -1) for 4.
    const struct { int orientation; float magnetic, expected; float x, y; } cases[] = {
        { 1, 10, 10, 1, 2 }, { 2, 10, 190, -1, -2 }, { 3, 10, 100, -2, 1 }, { 4, 10, 280, 2, -1 },
        { 4, 350, 260, 2, -1 }, { 1, 359.5f, 359.5f, 1, 2 },
    };
    for (const auto& c : cases)
    {
        SetContentOrientation(c.orientation);
        CLHeading heading;
        heading.magneticHeading = c.magnetic;
        heading.trueHeading = c.magnetic + 5;
        heading.x = 1;
        heading.y = 2;
        heading.z = 3;
        heading.timestamp = 7;
        CLLocationManager::deliverHeading(heading);
        const LastHeading& last = GetLastHeading();
        EXPECT_EQ(GetHeadingStatus(), kLocationServiceRunning);
        EXPECT_FLOAT_EQ(last.magneticHeading, c.expected) << c.orientation << " " << c.magnetic;
        // The true heading wraps separately from the magnetic one: in the last row 359.5 stays as
        // it is, while 364.5 becomes 4.5.
        EXPECT_FLOAT_EQ(last.trueHeading, std::fmod(c.expected + 5, 360.0f)) << c.orientation;
        EXPECT_FLOAT_EQ(last.x, c.x) << c.orientation;
        EXPECT_FLOAT_EQ(last.y, c.y) << c.orientation;
        EXPECT_FLOAT_EQ(last.z, 3.0f);
        EXPECT_DOUBLE_EQ(last.timestamp, 7.0);
    }
    // The unknown heading of the platform (-1) still lands inside a turn.
    EXPECT_FLOAT_EQ(CorrectHeadingForContentOrientation(3, -1), 89.0f);
}
