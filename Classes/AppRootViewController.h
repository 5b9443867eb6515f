#pragma once
// The application's root view controller, for the engine's platform services that present their
// own screens over the game (the frame driver owns it).

class UIViewController;

// Null before the application has launched.
UIViewController* GetAppRootViewController();
