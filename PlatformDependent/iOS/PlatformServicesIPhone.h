#pragma once
// Installs this platform's answers to what the engine core asks of it
// (Runtime/Utilities/PlatformServices.h): the application's folders (ApplicationPaths.h) and the
// player's preferences (PlayerPrefs.h). The shell calls it first thing at start-up; tests that
// reach those services through the core call it in their set-up.

void InstallIPhonePlatformServices();
