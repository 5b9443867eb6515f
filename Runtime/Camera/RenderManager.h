#pragma once
// Camera rendering of a frame: the cameras that target render textures, then the on-screen ones.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(RenderManager, void, RenderCameras, ());
