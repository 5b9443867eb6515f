#pragma once
// Camera culling: the scene pass of one camera into its visible nodes. The culling context is the
// camera's own (created on its first cull): it guards against a recursive cull of the same camera
// and collects the renderers whose game objects want "OnWillRenderObject".

#include <vector>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class IntermediateRenderer;

struct SceneCullingContext
{
    dynamic_array<VisibleRendererNode>* output = nullptr;
    std::vector<BaseRenderer*> willRenderObject;
    bool busy = false;
};

SceneCullingContext* NewSceneCullingContext();
void DeleteSceneCullingContext(SceneCullingContext* context);

// Culls the renderer scene for the parameters into visibleNodes (emptied first), sends
// "OnWillRenderObject", then copies each visible renderer's transform information into its node.
// Renderers removed from the scene by the callbacks of this cull are dropped from the output.
void CullScene(SceneCullingContext& context, CullingParameters& parameters,
    const dynamic_array<IntermediateRenderer*>* cameraIntermediates, dynamic_array<VisibleRendererNode>& visibleNodes);

// The camera-independent part of filling culling parameters (the shadow code uses it too).
void SetupCullingParametersFromCamera(Camera& camera, CullingParameters& parameters, bool useOcclusion,
    const Plane* planes, int planeCount);
