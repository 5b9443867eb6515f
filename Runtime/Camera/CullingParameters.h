#pragma once
// What one cull is asked (CullingParameters) and what it answers (VisibleRendererNode). Camera
// culling fills the parameters from the camera; the shadow code fills its own copies with up to
// ten planes. The render loops, the light manager and shadows read only the visible nodes, whose
// transform information culling copied out of each renderer in one block.

#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Vector3.h"

enum { kMaxCullingPlanes = 10, kCameraCullingPlaneCount = 6, kLayerCount = 32 };

enum LayerCullType
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2
};

struct CullingParameters
{
    Vector3f lodCameraPosition;
    float lodFieldOfView;
    float lodOrthoSize;
    float lodCameraPixelHeight;
    // Left, right, bottom, top, near, far, then the shadow code's extra planes.
    Plane planes[kMaxCullingPlanes];
    std::int32_t planeCount;
    std::uint32_t cullingMask;
    float layerCullDistances[kLayerCount];
    std::int32_t layerCullType;
    bool isOrthographic;
    bool useOcclusionCulling;
    // Active-LOD masks per level-of-detail group during one cull; null without groups.
    const std::uint8_t* lodMasks;
    // The occlusion kit's working buffer during one occlusion cull, else null.
    void* occlusionBuffer;
    Matrix4x4f worldToClip;
    Vector3f cameraPosition;
};

// One visible renderer as the render loops consume it: 120 bytes on 64-bit builds.
struct VisibleRendererNode
{
    TransformInfo transformInfo;
    BaseRenderer* renderer;
    float lodFade;
};
