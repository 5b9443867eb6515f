#pragma once
// The platform's touch table, as the player calls it.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(iPhoneInput, void, ResetTouches, ());
// Closes the frame of the touch table: ages its touches and turns them into the mouse and the GUI's
// mouse events.
ORVEL_ENTRY_POINT(iPhoneInput, void, EndTouchFrame, ());
// The writer of the touch table: the touches that changed and all touches of the event (opaque
// platform objects).
ORVEL_ENTRY_POINT(iPhoneInput, void, UpdateTouches, (void* touches, void* allTouches));
// A motion vector for the input API (kind: the MotionVectorKind of the shell's table).
ORVEL_ENTRY_POINT(iPhoneInput, void, SetMotionVector, (int kind, float x, float y, float z, float w));
// One accelerometer sample into the acceleration-event queue.
ORVEL_ENTRY_POINT(iPhoneInput, void, QueueAccelerationEvent, (float x, float y, float z, double timestamp));
// The host's input script (touches and keys fed to the input queue by frame); false when it
// cannot be read.
ORVEL_ENTRY_POINT(iPhoneInput, bool, LoadInputScript, (const char* path));
