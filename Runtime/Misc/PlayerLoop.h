#pragma once

// The player loop: one call runs one whole frame on the main thread, in the engine's fixed
// order: time, asynchronous loading, input, the fixed-step simulation, the scripts' three
// update passes with the delayed calls between them, animation, audio, particles, skinning,
// queued messages, rendering and presentation, and the end-of-frame upkeep. It refuses to run
// re-entrantly ("PlayerLoop called recursively!").

#include "Runtime/Misc/PlayerFrameTimings.h"

// Runs one frame; always true.
bool PlayerLoop();

// Renders the frame (beginning the device frame when needed); with presentNow it also ends the
// device frame and presents.
void RenderPlayerFrame(bool presentNow);
// Presents the rendered frame and zeroes the frame timings.
void PresentPlayerFrame();
// 0: present only when no frame was ever presented through this call; 1: always; other values
// never present. Then marks that this call was used.
void PresentPlayerFrameIfNeeded(int mode);
// Tells the screen manager whether the input manager's mouse position lies on the screen.
void UpdateCursorInsideWindow();

// Stores the target frame rate and hands it to the application shell; -1 until set.
void SetTargetFrameRate(int fps);
int GetTargetFrameRate();

// Incremented once per frame near its end.
int GetPlayerFrameCounter();
// True while a frame runs.
bool IsInsidePlayerLoop();
