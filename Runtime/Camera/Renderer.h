#pragma once
// Renderers and the renderer scene, as the runtime below the rendering library calls them.

#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/EntryPoint.h"

class Component;
class GameObject;

// Takes every renderer off the pending scene-update list and updates its scene registration.
ORVEL_ENTRY_POINT(Renderer, void, UpdateAllRenderers, ());
// Sends the became-visible and became-invisible messages of renderers whose visibility changed
// in the previous frame.
ORVEL_ENTRY_POINT(Renderer, void, RendererSceneSendVisibilityChanges, ());
// Clears the renderer scene's per-frame list at the end of a frame.
ORVEL_ENTRY_POINT(Renderer, void, RendererSceneClearFrame, ());
// Sets material slot `index` of a renderer component to the material of that instance ID.
ORVEL_ENTRY_POINT(Renderer, void, RendererSetMaterialAt, (Component& renderer, int materialInstanceID, int index));
// The bounds that size a new box, sphere or capsule collider, in the game object's local space:
// the renderer's bounds, else the mesh filter mesh's; false when there is neither.
ORVEL_ENTRY_POINT(Renderer, bool, CalculateLocalBoundsForCollider, (GameObject& gameObject, AABB& bounds));
