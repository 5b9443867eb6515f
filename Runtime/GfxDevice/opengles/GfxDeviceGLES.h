#pragma once
// The OpenGL ES 1.1 device, as the shell creates it for a context of API 1.

#include "Runtime/Utilities/EntryPoint.h"

class GfxDevice;

// A new ES 1.1 device on the current context; null when it cannot be made.
ORVEL_ENTRY_POINT(GfxDeviceGLES, GfxDevice*, NewGfxDeviceGLES, ());
