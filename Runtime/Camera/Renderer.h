#pragma once
// Renderers and the renderer scene, as the runtime below the rendering library calls them.

#include "Runtime/Utilities/EntryPoint.h"

class Component;

// Takes every renderer off the pending scene-update list and updates its scene registration.
ORVEL_ENTRY_POINT(Renderer, void, UpdateAllRenderers, ());
// Sends the became-visible and became-invisible messages of renderers whose visibility changed
// in the previous frame.
ORVEL_ENTRY_POINT(Renderer, void, RendererSceneSendVisibilityChanges, ());
// Clears the renderer scene's per-frame list at the end of a frame.
ORVEL_ENTRY_POINT(Renderer, void, RendererSceneClearFrame, ());
// Sets material slot `index` of a renderer component to the material of that instance ID.
ORVEL_ENTRY_POINT(Renderer, void, RendererSetMaterialAt, (Component& renderer, int materialInstanceID, int index));
