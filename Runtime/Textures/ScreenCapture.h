#pragma once
// The screen-capture writer thread.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(ScreenCapture, void, StopScreenCaptureThread, ());
