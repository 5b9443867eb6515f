#include "Runtime/Camera/RenderLoopServices.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Renderable.h"
#include "Runtime/Camera/RenderSettings.h"

#include <iterator>

RenderLoopCameraView GetRenderLoopCameraView(Camera& camera)
{
    RenderLoopCameraView view;
    view.worldToCamera = camera.GetWorldToCameraMatrix();
    view.pixelRect = camera.GetRenderTargetRect();
    view.position = camera.GetPosition();
    // Transparency sort mode 2 sorts by view depth, 1 by distance, 0 as the projection suggests.
    const int sortMode = camera.GetTransparencySortMode();
    view.orthographicSorting = sortMode == 2 || (sortMode != 1 && camera.GetOrthographic());
    view.targetTexture = camera.GetCurrentTargetTexture();
    return view;
}

void ClearCameraForRenderLoop(Camera& camera)
{
    camera.Clear();
}

void ClearCameraWithSkybox(Camera& camera)
{
    camera.ClearWithSkybox();
}

ColorRGBAf GetRenderSettingsAmbient()
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetAmbientLight() : ColorRGBAf(0, 0, 0, 0);
}

void SetupRenderSettingsAmbient()
{
    if (const RenderSettings* settings = GetRenderSettings())
        settings->SetupAmbient();
}

namespace
{
    std::multimap<int, Renderable*>::const_iterator RenderableAt(int index)
    {
        return std::next(GetCameraRegistry().GetRenderables().begin(), index);
    }
}

int GetRenderQueueCallbackCount()
{
    const CameraRegistry* registry = GetCameraRegistryPtr();
    return registry != nullptr ? int(registry->GetRenderables().size()) : 0;
}

int GetRenderQueueCallbackQueue(int index)
{
    return RenderableAt(index)->first;
}

void RunRenderQueueCallback(int index, bool replacementShader)
{
    RenderableAt(index)->second->RenderRenderable(replacementShader);
}
