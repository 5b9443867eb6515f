#pragma once
// Camera rendering of a frame: the cameras that target render textures, then the on-screen ones.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(RenderManager, void, RenderCameras, ());
// The on-screen cameras' window rectangle in pixels (the camera registry's).
ORVEL_ENTRY_POINT(RenderManager, void, CameraRegistrySetWindowRect, (float x, float y, float width, float height));
