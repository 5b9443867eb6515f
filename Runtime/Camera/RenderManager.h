#pragma once
// Camera rendering of a frame: the cameras that target render textures, then the on-screen ones.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(RenderManager, void, RenderCameras, ());
// The on-screen cameras' window rectangle in pixels (the camera registry's).
ORVEL_ENTRY_POINT(RenderManager, void, CameraRegistrySetWindowRect, (float x, float y, float width, float height));

class Behaviour;
template<class T> class ListNode;
// Appends a script's OnRenderObject node to the cameras' render-object list (the script unlinks
// the node itself).
ORVEL_ENTRY_POINT(RenderManager, void, RenderManagerAddOnRenderObject, (ListNode<Behaviour>& node));
