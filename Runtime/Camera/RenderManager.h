#pragma once
// Camera rendering of a frame: the cameras that target render textures, then the on-screen ones.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Textures/CurrentCameraView.h"

void RenderCameras();
// The on-screen cameras' window rectangle in pixels (the camera registry's).
void CameraRegistrySetWindowRect(float x, float y, float width, float height);

class Behaviour;
template<class T> class ListNode;
// Appends a script's OnRenderObject node to the cameras' render-object list (the script unlinks
// the node itself).
void RenderManagerAddOnRenderObject(ListNode<Behaviour>& node);

// The camera registry's window rectangle (the back buffer); false without a registry.
bool CameraRegistryGetWindowRect(Rectf& out);

// The camera being rendered, as code below the cameras reads it (Runtime/Textures/CurrentCameraView.h);
// false when no camera is current.
bool GetCurrentCameraView(CurrentCameraView& out);
