#pragma once
// The shell's frame driver, as the engine below it calls it.

#include "Runtime/Utilities/EntryPoint.h"

// Sets the display link's frame interval for a target frame rate.
ORVEL_ENTRY_POINT(FrameDriver, void, SetShellFrameInterval, (int fps));
