#pragma once
// The pool of temporary render textures.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(RenderBufferManager, void, InitializeTempRenderTexturePool, ());
ORVEL_ENTRY_POINT(RenderBufferManager, void, CleanupTempRenderTexturePool, ());
ORVEL_ENTRY_POINT(RenderBufferManager, void, DestroyAllTempRenderTextures, ());
// Once per frame: frees the temporary render textures unused for a while.
ORVEL_ENTRY_POINT(RenderBufferManager, void, GarbageCollectTempRenderTextures, ());

class Object;
// Hands a temporary render texture back to the pool.
ORVEL_ENTRY_POINT(RenderBufferManager, void, ReleaseTempRenderTexture, (Object& texture));
