#pragma once
// What the shell hands the engine at start-up: the graphics device's creation for the main
// screen's context, its present hook, and the device facts and surface queries the device asks
// for (GfxDeviceShellServices).

void InstallGfxDeviceShellServices();
