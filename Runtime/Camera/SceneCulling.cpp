/*
 * Turns a camera's settings into culling parameters and runs the cull that fills its list of
 * visible nodes. Camera::CalculateCullingParameters builds the planes and layer distances;
 * CullScene passes such parameters to the renderer scene, which reports nodes back through
 * AddVisibleNode. SceneCullingContext carries the output list, the renderers to notify and the
 * busy flag between these steps. Their order matters: traverse, notify with the scene locked, drop
 * removed renderers, then copy transforms, so that changes made by the callbacks reach the output.
 */
#include "Runtime/Camera/SceneCulling.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    bool AddVisibleNode(void* userData, const SceneNode& node, const AABB& bounds)
    {
        (void)bounds;
        SceneCullingContext& context = *static_cast<SceneCullingContext*>(userData);
        // Collected here and notified after the traversal, so these handlers do not run while the
        // scene walks its nodes.
        if (node.wantsOnWillRenderObject)
            context.willRenderObject.push_back(node.renderer);
        VisibleRendererNode visible;
        // Zeroed because transformInfo is filled in later, by the last loop of CullScene.
        std::memset(&visible, 0, sizeof(visible));
        visible.renderer = node.renderer;
        // A node in no level-of-detail group is fully visible.
        LODGroupManager* lodGroups = GetLODGroupManager();
        visible.lodFade = lodGroups != nullptr ? lodGroups->GetLODFade(node.lodGroupIndex, node.lodMask) : kLODFadeFullyVisible;
        context.output->push_back(visible);
        return true;
    }

    // Renderer components are the only scene drawables that receive script messages.
    Renderer* AsRendererComponent(BaseRenderer* renderer)
    {
        return dynamic_cast<Renderer*>(renderer);
    }
}

SceneCullingContext* NewSceneCullingContext()
{
    return new SceneCullingContext();
}

void DeleteSceneCullingContext(SceneCullingContext* context)
{
    delete context;
}

void CullScene(SceneCullingContext& context, CullingParameters& parameters,
    const dynamic_array<IntermediateRenderer*>* cameraIntermediates, dynamic_array<VisibleRendererNode>& visibleNodes)
{
    // A handler may start a cull of the same camera. That would clear willRenderObject while the
    // loop below iterates over it, so it is turned away with its visibleNodes untouched.
    if (context.busy)
    {
        ErrorString("Recursive culling with the same camera is not possible");
        return;
    }
    context.busy = true;
    context.output = &visibleNodes;
    context.willRenderObject.clear();
    visibleNodes.clear();

    RendererScene& scene = GetRendererScene();
    const std::size_t removalsBefore = scene.GetDeferredRemovalCount();
    if (parameters.cullingMask != 0)
        scene.CullRenderers(parameters, &AddVisibleNode, &context, cameraIntermediates);

    scene.SetLocked(true);
    for (BaseRenderer* renderer : context.willRenderObject)
    {
        // A renderer removed by an earlier handler of this loop is not called.
        if (scene.WasRemovedWhileDeferred(renderer, removalsBefore))
            continue;
        if (Renderer* component = AsRendererComponent(renderer))
        {
            MessagePayload none;
            component->SendMessageAny(kOnWillRenderObject, none);
        }
    }
    scene.SetLocked(false);

    // Renderers removed (disabled or destroyed) by this cull's callbacks leave the output before
    // anything reads them.
    if (scene.GetDeferredRemovalCount() != removalsBefore)
    {
        // Compacts in place and keeps the order: with nodes 1 and 3 of 5 removed, nodes 0, 2 and 4
        // end in slots 0, 1 and 2.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < visibleNodes.size(); ++i)
            if (!scene.WasRemovedWhileDeferred(visibleNodes[i].renderer, removalsBefore))
                visibleNodes[kept++] = visibleNodes[i];
        visibleNodes.resize_uninitialized(kept);
    }

    for (VisibleRendererNode& node : visibleNodes)
    {
        BaseRenderer* renderer = node.renderer;
        // Runs after the callbacks, so a renderer moved by a handler hands over its new transform,
        // though its visibility was decided before the move.
        if (renderer->IsTransformDirty() || renderer->IsBoundsDirty())
        {
            renderer->UpdateTransformInfo();
            renderer->ClearDirtyFlags();
        }
        node.transformInfo = renderer->GetTransformInfo();
    }
    context.busy = false;
}

// Resets layerCullType to none and does not write layerCullDistances, so a caller that wants layer
// distances sets the type after this call, as CalculateCullingParameters does.
void SetupCullingParametersFromCamera(Camera& camera, CullingParameters& parameters, bool useOcclusion,
    const Plane* planes, int planeCount)
{
    parameters.lodCameraPosition = camera.GetPosition();
    parameters.lodFieldOfView = camera.GetFov();
    parameters.lodOrthoSize = camera.GetOrthographicSize();
    parameters.lodCameraPixelHeight = camera.GetPixelViewport(false).height;
    if (planeCount > kMaxCullingPlanes)
        planeCount = kMaxCullingPlanes;
    for (int i = 0; i < planeCount; ++i)
        parameters.planes[i] = planes[i];
    parameters.planeCount = planeCount;
    parameters.cullingMask = camera.GetCullingMask();
    parameters.layerCullType = kLayerCullNone;
    parameters.isOrthographic = camera.GetOrthographic();
    parameters.useOcclusionCulling = useOcclusion;
    parameters.lodMasks = nullptr;
    parameters.occlusionBuffer = nullptr;
}

void Camera::CalculateFarNearPlanes(Plane planes[6], const Matrix4x4f& worldToClip, float farDistance,
    float& viewPlaneOffset, bool fromTransform)
{
    ExtractProjectionPlanes(worldToClip, planes);
    if (!m_ImplicitWorldToCamera && !fromTransform)
    {
        // What is left of the far plane's distance without farDistance; -along in the other branch
        // is the same quantity.
        viewPlaneOffset = planes[5].distance - farDistance;
        return;
    }
    Matrix4x4f cameraToWorld;
    GetCameraToWorldMatrix(cameraToWorld);
    Vector3f forward = cameraToWorld.GetAxisZ();
    const float length = Magnitude(forward);
    forward = length > 0.00001f ? forward / length : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f position = cameraToWorld.GetPosition();
    const float along = Dot(forward, position);
    // The signs suit a Z axis that points against the view. With axis (0, 0, -1), position z 10,
    // near 1 and far 100, along is -10 and the planes keep z from 11 to 110.
    planes[4] = Plane(-forward, along - m_NearClip);
    planes[5] = Plane(forward, farDistance - along);
    viewPlaneOffset = -along;
}

void Camera::CalculateCullingParameters(CullingParameters& parameters, bool useOcclusion)
{
    parameters.worldToClip = GetWorldToClipMatrix();
    parameters.cameraPosition = GetPosition();
    Plane planes[6];
    float viewPlaneOffset = 0.0f;
    CalculateFarNearPlanes(planes, parameters.worldToClip, m_FarClip, viewPlaneOffset, false);
    SetupCullingParametersFromCamera(*this, parameters, useOcclusion, planes, 6);
    if (m_LayerCullSpherical)
    {
        std::memcpy(parameters.layerCullDistances, m_LayerCullDistances, sizeof(m_LayerCullDistances));
        parameters.layerCullType = kLayerCullSpherical;
    }
    else
    {
        for (int layer = 0; layer < kLayerCount; ++layer)
        {
            // A layer distance of 0 means the far clip. Adding viewPlaneOffset makes it a plane
            // distance: offset 10 and layer distance 50 give 60. The spherical branch copies zeros
            // as they are.
            const float d = m_LayerCullDistances[layer] != 0.0f ? m_LayerCullDistances[layer] : m_FarClip;
            parameters.layerCullDistances[layer] = viewPlaneOffset + d;
        }
        parameters.layerCullType = kLayerCullPlanar;
    }
}
