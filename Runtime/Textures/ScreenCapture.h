#pragma once
// Screen captures asked for by scripts, taken from the bound framebuffer at present, and the
// capture writer thread.

#include "Runtime/Utilities/EntryPoint.h"

// Asks for a capture of the frame being rendered, written as a PNG file at `path` at the next
// present; super size 0..16 (0 and 1: the screen's size). A second request before the capture
// replaces the first.
ORVEL_ENTRY_POINT(ScreenCapture, void, QueueScreenshot, (const char* path, int superSize));
// A capture is waiting for the next present.
ORVEL_ENTRY_POINT(ScreenCapture, bool, IsScreenshotRequested, ());
// Takes the waiting capture from the bound framebuffer, if there is one.
ORVEL_ENTRY_POINT(ScreenCapture, void, CaptureScreenshotIfRequested, ());
// Stops the capture writer thread (engine clean-up).
ORVEL_ENTRY_POINT(ScreenCapture, void, StopScreenCaptureThread, ());
