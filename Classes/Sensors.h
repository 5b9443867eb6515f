#pragma once
// The shell's motion sensors, location and game controllers.

// Loads the game-controller framework when the system has one (weakly linked on the phone).
void LoadGameControllerFramework();
// Starts the accelerometer (at the player setting's frequency), and the gyroscope and device motion
// when enabled.
void StartMotionUpdates();
void StopMotionUpdates();
// Once per frame: the motion sensors' latest samples into the input API, then the game controllers.
void SampleMotionSensors();
// Once per frame, after the touch frame closed: the connected game controllers into the input
// manager's joystick axes and buttons.
void PollGameControllers();

struct CMQuaternion;
class CMMotionManager;
class CLLocationManager;

// A vector of the device turned into the content's orientation (1-4; others unchanged).
void CorrectForContentOrientation(int orientation, float& x, float& y, float& z);
// The attitude q turned into the content's orientation: q times the orientation's correction for
// 2-4, else q.
void RotateAttitudeToContentOrientation(int orientation, float q[4]);
// Sets the keys "joystick <n> button <b>" and "joystick button <b>".
void SetJoystickButtonKeys(int joystick, int button, bool pressed);
// StartMotionUpdates with the accelerometer at `frequency` samples a second (0: no updates).
void StartMotionUpdatesAtFrequency(int frequency);
// The shell's motion manager, null before StartMotionUpdates and after StopMotionUpdates.
CMMotionManager* GetShellMotionManager();

// Location and heading through the shell's location manager (made on first use, with the desired
// accuracy, one kilometre at start, and the distance filter, 500 metres at start). The delegate
// writes the engine's last-location and last-heading records, turned into the content orientation.
void StartLocationUpdates();
void StopLocationUpdates();
void StartHeadingUpdates();
void StopHeadingUpdates();
void SetDesiredLocationAccuracy(float metres);
void SetLocationDistanceFilter(float metres);
// Null before the first start and after DestroyShellLocationManager.
CLLocationManager* GetShellLocationManager();
void DestroyShellLocationManager();
// A heading in degrees turned into the content orientation, in [0, 360).
float CorrectHeadingForContentOrientation(int orientation, float heading);
