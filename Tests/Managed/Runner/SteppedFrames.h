#pragma once
// What the runner's probe files share with the runner itself: the real player-loop frames over its
// stepped clock, and the input manager scripts read.

class InputManager;

// Runs `count` player-loop frames, advancing the stepped clock by `seconds` before each; a given
// `beforeEachFrame` runs after the clock moved and before the frame (the shell's input step).
void RunSteppedFrames(int count, float seconds, void (*beforeEachFrame)());

// The input manager in the manager context, made on first use.
InputManager& ProbeInputManager();
