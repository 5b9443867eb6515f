#pragma once
// Skinned meshes: the frame's skinning pass (run when the device is usable).

#include "Runtime/Utilities/EntryPoint.h"

// Skins every skinned mesh renderer for the frame; `playerLoopMode` is true from the player loop.
ORVEL_ENTRY_POINT(SkinnedMeshRenderer, void, SkinnedMeshRendererUpdateAll, (bool playerLoopMode));
