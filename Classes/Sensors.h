#pragma once
// The shell's motion sensors, location and game controllers.

#include "Runtime/Utilities/EntryPoint.h"

// Loads the game-controller framework when the system has one (weakly linked on the phone).
ORVEL_ENTRY_POINT(Sensors, void, LoadGameControllerFramework, ());
