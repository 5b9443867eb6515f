#pragma once
// Render textures: their device surfaces are released when a level is replaced.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(RenderTexture, void, RenderTextureReleaseAllSurfaces, ());
