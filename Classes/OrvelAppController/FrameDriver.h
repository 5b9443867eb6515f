#pragma once
// The shell's frame driver, as the engine below it calls it.

// Sets the display link's frame interval for a target frame rate.
void SetShellFrameInterval(int fps);
