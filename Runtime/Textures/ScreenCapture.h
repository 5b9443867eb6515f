#pragma once
// Screen captures asked for by scripts, taken from the bound framebuffer at present, and the
// capture writer thread.

#include "Runtime/Utilities/EntryPoint.h"

// A capture is waiting for the next present.
ORVEL_ENTRY_POINT(ScreenCapture, bool, IsScreenshotRequested, ());
// Takes the waiting capture from the bound framebuffer, if there is one.
ORVEL_ENTRY_POINT(ScreenCapture, void, CaptureScreenshotIfRequested, ());
// Stops the capture writer thread (engine clean-up).
ORVEL_ENTRY_POINT(ScreenCapture, void, StopScreenCaptureThread, ());
