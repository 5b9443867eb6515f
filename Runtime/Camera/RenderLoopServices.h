#pragma once
// What the render loops need of the camera, the camera registry and the render settings, in one
// place: the loops are written against these few operations.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class RenderTexture;

struct RenderLoopCameraView
{
    Matrix4x4f worldToCamera;
    Rectf pixelRect;
    Vector3f position;
    bool orthographicSorting;
    RenderTexture* targetTexture;
};

// The camera's matrices and placement at the start of its render loop.
RenderLoopCameraView GetRenderLoopCameraView(Camera& camera);
// Clears the camera's target as its clear flags say.
void ClearCameraForRenderLoop(Camera& camera);
// Draws the skybox when the camera clears with one.
void ClearCameraWithSkybox(Camera& camera);

// The render settings' ambient light (black without render settings) and its device set-up.
ColorRGBAf GetRenderSettingsAmbient();
void SetupRenderSettingsAmbient();

// The camera registry's render-queue callbacks, ordered by queue.
int GetRenderQueueCallbackCount();
int GetRenderQueueCallbackQueue(int index);
void RunRenderQueueCallback(int index, bool replacementShader);
