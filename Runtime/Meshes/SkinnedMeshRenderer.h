#pragma once
// Skinned meshes: the frame's skinning pass (run when the device is usable) and the blend-shape
// weights animation writes.

#include "Runtime/Utilities/EntryPoint.h"

class Component;

// Skins every skinned mesh renderer for the frame; `playerLoopMode` is true from the player loop.
ORVEL_ENTRY_POINT(SkinnedMeshRenderer, void, SkinnedMeshRendererUpdateAll, (bool playerLoopMode));
// The number of blend-shape weights the renderer holds.
ORVEL_ENTRY_POINT(SkinnedMeshRenderer, int, SkinnedMeshRendererGetBlendShapeWeightCount, (Component& renderer));
// Sets blend-shape weight `index`; an index at or beyond the count sets nothing.
ORVEL_ENTRY_POINT(SkinnedMeshRenderer, void, SkinnedMeshRendererSetBlendShapeWeight, (Component& renderer, int index, float weight));
