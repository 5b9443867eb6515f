#pragma once
// What the shell hands the engine at start-up: the device facts and surface queries the graphics
// device asks for (GfxDeviceShellServices). The device creation and present hooks are the frame
// driver's and are left as they are.

void InstallGfxDeviceShellServices();
