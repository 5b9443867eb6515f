#pragma once
// Cameras: what the layers below rendering ask of them before the class exists.

#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Utilities/EntryPoint.h"

class Object;

// The camera's target colour buffer is `color` or its target depth buffer is `depth`.
ORVEL_ENTRY_POINT(Camera, bool, CameraRendersIntoBuffers, (Object& camera, RenderSurfaceHandle color, RenderSurfaceHandle depth));
// Camera::SetTargetTexture with none: the camera renders to the screen again.
ORVEL_ENTRY_POINT(Camera, void, CameraClearTargetTexture, (Object& camera));

class Behaviour;
// Adds a script's image filter (its OnRenderImage) to the camera, with the method's two
// attribute flags; removes it again.
ORVEL_ENTRY_POINT(Camera, void, CameraAddImageFilter, (Object& camera, Behaviour& behaviour, bool transformsToLDR, bool opaque));
ORVEL_ENTRY_POINT(Camera, void, CameraRemoveImageFilter, (Object& camera, Behaviour& behaviour));
