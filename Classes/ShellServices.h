#pragma once
// What the shell hands the engine at start-up: the graphics device's creation for the main
// screen's context, its present hook, and the device facts and surface queries the device asks
// for (GfxDeviceShellServices); and what the engine API's internal calls ask of it.

void InstallGfxDeviceShellServices();

// Installs the internal calls' services (InstallScriptingBindings: their registration and what
// the scripting host asks of the libraries above it) and the shell's own table for them
// (ScriptingShellServices: the touch table, motion, orientation, the frame interval, the display
// list). Called by PlayerInitApplication before the managed runtime starts, and by programs that
// start the runtime over the shell without it.
void InstallScriptingServices();
