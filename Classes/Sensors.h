#pragma once
// The shell's motion sensors, location and game controllers.

#include "Runtime/Utilities/EntryPoint.h"

// Loads the game-controller framework when the system has one (weakly linked on the phone).
ORVEL_ENTRY_POINT(Sensors, void, LoadGameControllerFramework, ());
// Starts the accelerometer (at the player setting's frequency), and the gyroscope and device motion
// when enabled.
ORVEL_ENTRY_POINT(Sensors, void, StartMotionUpdates, ());
ORVEL_ENTRY_POINT(Sensors, void, StopMotionUpdates, ());
// Once per frame: the motion sensors' latest samples into the input API, then the game controllers.
ORVEL_ENTRY_POINT(Sensors, void, SampleMotionSensors, ());
