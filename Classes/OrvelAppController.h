#pragma once
// The application delegate: engine start and the frame driver.

#include "Runtime/Utilities/EntryPoint.h"

// The player settings target this OpenGL ES API (2 or 1).
ORVEL_ENTRY_POINT(OrvelAppController, bool, IsTargetGLESApi, (int api));

class UIView;
// Creates the engine's view for the main screen (an OrvelView); null when it cannot.
ORVEL_ENTRY_POINT(OrvelAppController, UIView*, InitOrvelView, ());

// Asks for the main screen's rendering size through the engine's screen manager.
ORVEL_ENTRY_POINT(OrvelAppController, void, RequestRenderingResolution, (int width, int height));
