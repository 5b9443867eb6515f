#pragma once
// The application's root view controller, for the engine's platform services that present their
// own screens over the game (the frame driver owns it).

#include "Runtime/Utilities/EntryPoint.h"

class UIViewController;

// Null before the application has launched.
ORVEL_ENTRY_POINT(OrvelAppController, UIViewController*, GetAppRootViewController, ());
