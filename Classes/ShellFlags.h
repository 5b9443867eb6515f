#pragma once
// Flags of the application shell that several of its parts read. The operating-system flags are
// written once by PreInitializeShell and the build switches by RegisterMonoModules, both before
// the application loop starts; nothing changes them afterwards. Main thread.

extern bool ios43OrNewer;
extern bool ios50OrNewer;
extern bool ios60OrNewer;
extern bool ios70OrNewer;

// Build switch: gyroscope and device-motion updates are started only when true (false here).
extern bool enableGyroscope;

// Frame-driver state: the application is not active; the engine has started; a surface rebuild
// is redrawing the frame.
extern bool appInactive;
extern bool engineStarted;
extern bool surfaceRecreationInProgress;
