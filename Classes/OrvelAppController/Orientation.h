#pragma once
// The shell's orientation tracking.

#include "Runtime/Utilities/EntryPoint.h"

// Stops the device-orientation notifications (player clean-up).
ORVEL_ENTRY_POINT(Orientation, void, StopOrientationNotifications, ());
