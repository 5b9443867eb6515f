/*
 * Carries motion samples, location fixes, headings and game-controller states from the platform's
 * frameworks to the engine's input and location records. Accelerometer, location and heading data
 * arrive through callbacks, while gyroscope, device motion and controllers are read when the
 * per-frame functions ask for them. Directions, attitudes and compass angles are turned from the
 * device's axes to the content orientation on the way. The managers are file-wide pointers:
 * starting motion creates one and stopping drops it, and the location manager is made on first
 * use. Controllers are polled once LoadGameControllerFramework has found the framework.
 */
#include "Classes/Sensors.h"

#include "Classes/EngineInterface.h"
#include "Classes/OrvelAppController/Orientation.h"
#include "Classes/ShellFlags.h"
#include "External/iOS/CoreLocation.h"
#include "External/iOS/CoreMotion.h"
#include "External/iOS/GameController.h"
#include "PlatformDependent/iOS/LocationService.h"
#include "PlatformDependent/iOS/iPhoneInput.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
    // The motion manager is handed this queue as a raw pointer, so the queue has to outlive the
    // manager's updates.
    std::unique_ptr<NSOperationQueue> gMotionQueue;
    // Null also means "not started"; the start, stop and sample functions all test it.
    std::unique_ptr<CMMotionManager> gMotionManager;
    float gGyroUpdateInterval = 0;
    bool gControllersLoaded = false;
    // Set by a controller's pause handler, seen as button 0 for one frame.
    bool gPausePressed[4] = {};

    // Location and heading have separate states, and each turns to running when its own first
    // sample arrives, not when the service is started.
    class LocationServiceDelegate : public CLLocationManagerDelegate
    {
    public:
        void didUpdateToLocation(CLLocationManager&, const CLLocation& location, const CLLocation*) override
        {
            SetLocationStatus(kLocationServiceRunning);
            LastLocation last;
            last.timestamp = location.timestamp;
            last.latitude = static_cast<float>(location.latitude);
            last.longitude = static_cast<float>(location.longitude);
            last.altitude = static_cast<float>(location.altitude);
            last.horizontalAccuracy = static_cast<float>(location.horizontalAccuracy);
            last.verticalAccuracy = static_cast<float>(location.verticalAccuracy);
            SetLastLocation(last);
        }

        void didUpdateHeading(CLLocationManager&, const CLHeading& heading) override
        {
            SetHeadingStatus(kLocationServiceRunning);
            const int orientation = GetContentOrientation();
            LastHeading last;
            // The angles are turned by an offset in degrees, while the raw field vector below is
            // turned like any other device vector.
            last.magneticHeading = CorrectHeadingForContentOrientation(orientation, static_cast<float>(heading.magneticHeading));
            last.trueHeading = CorrectHeadingForContentOrientation(orientation, static_cast<float>(heading.trueHeading));
            last.x = static_cast<float>(heading.x);
            last.y = static_cast<float>(heading.y);
            last.z = static_cast<float>(heading.z);
            CorrectForContentOrientation(orientation, last.x, last.y, last.z);
            last.timestamp = heading.timestamp;
            SetLastHeading(last);
        }

        bool shouldDisplayHeadingCalibration(CLLocationManager&) override { return false; }

        void didFailWithError(CLLocationManager&, int) override
        {
            // The failure does not tell which service it concerns, so both are marked as failed.
            SetLocationStatus(kLocationServiceFailed);
            SetHeadingStatus(kLocationServiceFailed);
        }
    };

    // Declared before the manager that points to it: statics are destroyed in reverse order, so
    // the delegate outlives the manager.
    LocationServiceDelegate gLocationDelegate;
    std::unique_ptr<CLLocationManager> gLocationManager;
    // Accuracy and filter are kept outside the manager, so values set while there is none reach
    // the next one made.
    float gDesiredAccuracy = static_cast<float>(kCLLocationAccuracyKilometer);
    float gDistanceFilter = 500;

    CLLocationManager& LocationManager()
    {
        if (!gLocationManager)
        {
            gLocationManager = std::make_unique<CLLocationManager>();
            // Set before any caller can start updates, so the first callback already finds its
            // delegate.
            gLocationManager->setDelegate(&gLocationDelegate);
        }
        gLocationManager->setDesiredAccuracy(gDesiredAccuracy);
        gLocationManager->setDistanceFilter(gDistanceFilter);
        return *gLocationManager;
    }

    void StartGyroAndDeviceMotion()
    {
        // With the gyroscope switched off, device motion stays off too, and the accelerometer is
        // the one motion sensor left running.
        if (!enableGyroscope || !gMotionManager)
            return;
        if (gMotionManager->isGyroAvailable())
        {
            gMotionManager->startGyroUpdates();
            gMotionManager->setGyroUpdateInterval(gGyroUpdateInterval);
        }
        if (gMotionManager->isDeviceMotionAvailable())
        {
            gMotionManager->setDeviceMotionUpdateInterval(gGyroUpdateInterval);
            gMotionManager->startDeviceMotionUpdates();
        }
    }

    // A null sample still queues an event, with a zero vector and time 0.
    void OnAccelerometerSample(const CMAccelerometerData* data)
    {
        float x = 0, y = 0, z = 0;
        double timestamp = 0;
        if (data != nullptr)
        {
            x = static_cast<float>(data->acceleration.x);
            y = static_cast<float>(data->acceleration.y);
            z = static_cast<float>(data->acceleration.z);
            timestamp = data->timestamp;
        }
        CorrectForContentOrientation(GetContentOrientation(), x, y, z);
        QueueAccelerationEvent(x, y, z, timestamp);
    }

    void Corrected(int orientation, double inX, double inY, double inZ, float out[3])
    {
        out[0] = static_cast<float>(inX);
        out[1] = static_cast<float>(inY);
        out[2] = static_cast<float>(inZ);
        CorrectForContentOrientation(orientation, out[0], out[1], out[2]);
    }

    void PollExtended(int joystick, GCExtendedGamepad& pad)
    {
        SetJoystickAxis(joystick, 0, pad.leftThumbstick.x);
        // The stick's y changes sign on its way to the axis: 0.5 arrives as -0.5. The right stick
        // is treated the same.
        SetJoystickAxis(joystick, 1, -pad.leftThumbstick.y);
        SetJoystickAxis(joystick, 2, pad.rightThumbstick.x);
        SetJoystickAxis(joystick, 3, -pad.rightThumbstick.y);
        SetJoystickButtonKeys(joystick, 10, pad.leftTrigger.pressed);
        SetJoystickButtonKeys(joystick, 11, pad.rightTrigger.pressed);
        SetJoystickButtonKeys(joystick, 4, pad.dpad.up());
        SetJoystickButtonKeys(joystick, 5, pad.dpad.right());
        SetJoystickButtonKeys(joystick, 6, pad.dpad.down());
        SetJoystickButtonKeys(joystick, 7, pad.dpad.left());
    }

    // The button numbers do not follow the letters: Y, B, A and X are 12 to 15. Together with 4 to
    // 7 for the pad's directions, 10 and 11 for the triggers and 0 for pause, no number is used
    // twice.
    void PollButtons(int joystick, GCGamepad& pad)
    {
        SetJoystickButtonKeys(joystick, 14, pad.buttonA.pressed);
        SetJoystickButtonKeys(joystick, 13, pad.buttonB.pressed);
        SetJoystickButtonKeys(joystick, 12, pad.buttonY.pressed);
        SetJoystickButtonKeys(joystick, 15, pad.buttonX.pressed);
        SetJoystickButtonKeys(joystick, 8, pad.leftShoulder.pressed);
        SetJoystickButtonKeys(joystick, 9, pad.rightShoulder.pressed);
    }
}

void CorrectForContentOrientation(int orientation, float& x, float& y, float& z)
{
    // Copies, because x is overwritten before y is worked out. Orientation 3 turns (1, 0) into (0,
    // 1), orientation 4 turns it into (0, -1) and orientation 2 into (-1, 0). z is the axis of the
    // turn and stays.
    const float inX = x, inY = y;
    switch (orientation)
    {
        case 2: x = -inX; y = -inY; break;
        case 3: x = -inY; y = inX; break;
        case 4: x = inY; y = -inX; break;
        default: break;
    }
    (void)z;
}

void RotateAttitudeToContentOrientation(int orientation, float q[4])
{
    // Turns about z as x, y, z, w for orientations 2, 3 and 4: 180, -90 and +90 degrees. A
    // quaternion and its negative are the same turn, so the negative w values do no harm.
    static const float kCorrections[3][4] = {
        { 0, 0, 1, 0 },
        { 0, 0, 0.70710677f, -0.70710677f },
        { 0, 0, -0.70710677f, -0.70710677f },
    };
    // Also keeps the index below within the table's three rows.
    if (orientation < 2 || orientation > 4)
        return;
    const float* r = kCorrections[orientation - 2];
    // q is overwritten in place, so the product needs the old values.
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // The quaternion product q times r. The order matters: with the correction on the right, it
    // acts in the device's own axes. The identity (0, 0, 0, 1) in orientation 3 gives the table's
    // second row unchanged.
    q[0] = w * r[0] + x * r[3] + y * r[2] - z * r[1];
    q[1] = w * r[1] - x * r[2] + y * r[3] + z * r[0];
    q[2] = w * r[2] + x * r[1] - y * r[0] + z * r[3];
    q[3] = w * r[3] - x * r[0] - y * r[1] - z * r[2];
}

void SetJoystickButtonKeys(int joystick, int button, bool pressed)
{
    char name[64];
    std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    SetKeyStateForShell(GetKeyCodeForName(name), pressed);
    std::snprintf(name, sizeof(name), "joystick button %d", button);
    SetKeyStateForShell(GetKeyCodeForName(name), pressed);
}

CMMotionManager* GetShellMotionManager() { return gMotionManager.get(); }

void StartMotionUpdates() { StartMotionUpdatesAtFrequency(GetAccelerometerFrequency()); }

void StartMotionUpdatesAtFrequency(int frequency)
{
    if (!gMotionQueue)
        gMotionQueue = std::make_unique<NSOperationQueue>();
    // A further call while running restarts gyroscope and device motion and leaves the
    // accelerometer alone. A different frequency therefore takes effect after StopMotionUpdates
    // and a new start.
    if (gMotionManager)
    {
        StartGyroAndDeviceMotion();
        return;
    }
    gMotionManager = std::make_unique<CMMotionManager>();
    StartGyroAndDeviceMotion();
    // The test for a frequency above 0 also keeps the division below from dividing by zero; 60
    // gives an interval of a sixtieth of a second.
    if (gMotionManager->isAccelerometerAvailable() && frequency > 0)
    {
        gMotionManager->startAccelerometerUpdatesToQueue(gMotionQueue.get(), &OnAccelerometerSample);
        gMotionManager->setAccelerometerUpdateInterval(1.0 / frequency);
    }
}

void StopMotionUpdates()
{
    if (gMotionManager)
    {
        gMotionManager->stopGyroUpdates();
        gMotionManager->stopDeviceMotionUpdates();
        gMotionManager->stopAccelerometerUpdates();
    }
    // The manager goes first because it was given the queue's address.
    gMotionManager.reset();
    gMotionQueue.reset();
}

// Every value starts neutral and all setters run each time, so a missing manager or sample
// overwrites the last reading with zeros instead of leaving it in place.
void SampleMotionSensors()
{
    const int orientation = GetContentOrientation();
    float gyro[3] = { 0, 0, 0 }, unbiased[3] = { 0, 0, 0 }, user[3] = { 0, 0, 0 }, gravity[3] = { 0, 0, 0 };
    // The identity attitude. It is still turned below, so without a sample in orientation 2 the
    // engine gets (0, 0, 1, 0).
    float attitude[4] = { 0, 0, 0, 1 };
    if (gMotionManager)
    {
        if (const CMGyroData* data = gMotionManager->gyroData())
            Corrected(orientation, data->rotationRate.x, data->rotationRate.y, data->rotationRate.z, gyro);
        if (const CMDeviceMotion* motion = gMotionManager->deviceMotion())
        {
            attitude[0] = static_cast<float>(motion->attitude.x);
            attitude[1] = static_cast<float>(motion->attitude.y);
            attitude[2] = static_cast<float>(motion->attitude.z);
            attitude[3] = static_cast<float>(motion->attitude.w);
            Corrected(orientation, motion->rotationRate.x, motion->rotationRate.y, motion->rotationRate.z, unbiased);
            Corrected(orientation, motion->userAcceleration.x, motion->userAcceleration.y, motion->userAcceleration.z, user);
            Corrected(orientation, motion->gravity.x, motion->gravity.y, motion->gravity.z, gravity);
        }
    }
    RotateAttitudeToContentOrientation(orientation, attitude);
    SetGyroRotationRate(0, gyro[0], gyro[1], gyro[2]);
    SetGyroRotationRateUnbiased(0, unbiased[0], unbiased[1], unbiased[2]);
    SetUserAcceleration(0, user[0], user[1], user[2]);
    SetGravity(0, gravity[0], gravity[1], gravity[2]);
    SetAttitude(0, attitude[0], attitude[1], attitude[2], attitude[3]);
}

void LoadGameControllerFramework()
{
    if (gControllersLoaded)
        return;
    // While the framework is not there the flag stays false, and a later call asks again.
    gControllersLoaded = GCController::frameworkLoaded();
}

void PollGameControllers()
{
    if (!gControllersLoaded)
        return;
    const std::vector<GCController*>& controllers = GCController::controllers();
    // The first four controllers become joysticks 1 to 4 by their place in the list; further ones
    // are ignored.
    for (std::size_t position = 0; position < controllers.size() && position < 4; ++position)
    {
        GCController& controller = *controllers[position];
        const int joystick = static_cast<int>(position) + 1;
        // The handler is installed when a controller is first seen without one. It captures
        // nothing and finds its flag through the player index, which may lie outside 0 to 3 when
        // no player is assigned.
        if (!controller.hasPauseHandler())
        {
            controller.setControllerPausedHandler([](GCController& paused) {
                const int index = paused.playerIndex();
                if (index >= 0 && index < 4)
                    gPausePressed[index] = !gPausePressed[index];
            });
        }
        if (GCExtendedGamepad* extended = controller.extendedGamepad())
            PollExtended(joystick, *extended);
        else
        {
            GCGamepad& pad = *controller.gamepad();
            // Without thumbsticks the directional pad drives axes 0 and 1 as well as its four
            // button keys.
            SetJoystickAxis(joystick, 0, pad.dpad.x);
            SetJoystickAxis(joystick, 1, -pad.dpad.y);
            SetJoystickButtonKeys(joystick, 4, pad.dpad.up());
            SetJoystickButtonKeys(joystick, 5, pad.dpad.right());
            SetJoystickButtonKeys(joystick, 6, pad.dpad.down());
            SetJoystickButtonKeys(joystick, 7, pad.dpad.left());
        }
        PollButtons(joystick, *controller.gamepad());
        // The pause flag goes by player index, while the joystick number goes by place in the
        // list; the two need not agree.
        const int index = controller.playerIndex();
        if (index >= 0 && index < 4)
        {
            SetJoystickButtonKeys(joystick, 0, gPausePressed[index]);
            // Cleared once written, so the next poll reports button 0 as released unless the
            // handler has run again.
            gPausePressed[index] = false;
        }
    }
}

float CorrectHeadingForContentOrientation(int orientation, float heading)
{
    float offset = 0;
    switch (orientation)
    {
        case 2: offset = -180; break;
        case 3: offset = -270; break;
        case 4: offset = -90; break;
        default: break;
    }
    // Adding 360 first keeps the sum positive for ordinary headings: 10 in orientation 3 gives 10
    // + 360 - 270 = 100, and 350 in orientation 1 gives 710, which comes back to 350.
    float corrected = std::fmod(heading + 360.0f + offset, 360.0f);
    // A heading below -360 (the platform reports -1 for an unknown one) still lands in [0, 360).
    if (corrected < 0)
        corrected += 360.0f;
    return corrected;
}

void StartLocationUpdates() { LocationManager().startUpdatingLocation(); }

// Does not create a manager just to stop it, but the state becomes stopped either way.
void StopLocationUpdates()
{
    if (gLocationManager)
        gLocationManager->stopUpdatingLocation();
    SetLocationStatus(kLocationServiceStopped);
}

void StartHeadingUpdates() { LocationManager().startUpdatingHeading(); }

void StopHeadingUpdates()
{
    if (gLocationManager)
        gLocationManager->stopUpdatingHeading();
    SetHeadingStatus(kLocationServiceStopped);
}

// The value is stored even without a manager; LocationManager applies it at the next start.
void SetDesiredLocationAccuracy(float metres)
{
    gDesiredAccuracy = metres;
    if (gLocationManager)
        gLocationManager->setDesiredAccuracy(metres);
}

void SetLocationDistanceFilter(float metres)
{
    gDistanceFilter = metres;
    if (gLocationManager)
        gLocationManager->setDistanceFilter(metres);
}

CLLocationManager* GetShellLocationManager() { return gLocationManager.get(); }

// Puts accuracy and filter back to their starting values too, so the next manager begins like the
// first.
void DestroyShellLocationManager()
{
    gLocationManager.reset();
    gDesiredAccuracy = static_cast<float>(kCLLocationAccuracyKilometer);
    gDistanceFilter = 500;
}
