// The parts of the shadow culling record that are read from the camera.

#include "Runtime/Camera/ShadowCulling.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Math/FrustumGeometry.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Misc/QualitySettings.h"

#include <algorithm>
#include <limits>

namespace
{
    Vector3f Column(const Matrix4x4f& m, int c) { return Vector3f(m.Get(0, c), m.Get(1, c), m.Get(2, c)); }
}

float GetShadowRange(Camera& camera)
{
    return std::min(GetCurrentQualitySetting().shadowDistance, camera.GetFar());
}

bool CalculateShadowSphere(Camera& camera, Vector3f& center, float& radius)
{
    if (GetCurrentQualitySetting().shadowProjection == 0)
        return false;
    const float range = std::min(camera.GetFar(), GetCurrentQualitySetting().shadowDistance);
    const float offset = GetShadowSphereOffsetFactor(camera.GetFov());
    Matrix4x4f cameraToWorld;
    camera.GetCameraToWorldMatrix(cameraToWorld);
    // Column 2 of the camera matrix points backwards, so subtracting it moves the centre ahead.
    // Offset and radius add up to the range, so the sphere ends at the range straight ahead: with
    // a 60 degree field of view and a range of 100, the centre lies 26.7 ahead and the radius is
    // 73.3.
    center = camera.GetPosition() - Column(cameraToWorld, 2) * (offset * range);
    radius = (1.0f - offset) * range;
    return true;
}

void PrepareShadowCullData(Camera& camera, const Vector3f& cameraPosition, ShadowCullData& out)
{
    out.shadowRange = GetShadowRange(camera);
    const Rectf viewport = camera.GetPixelViewport(false);
    Matrix4x4f cameraToWorld;
    camera.GetCameraToWorldMatrix(cameraToWorld);
    const Vector3f forward = -Column(cameraToWorld, 2);
    const float length = Magnitude(forward);
    // A collapsed camera axis gives a zero direction instead of a division by almost zero.
    out.viewDirection = length > 1e-5f ? forward / length : Vector3f(0, 0, 0);

    out.camera = &camera;
    out.cameraPosition = cameraPosition;
    out.projectionNear = camera.GetProjectionNear();
    out.projectionFar = camera.GetProjectionFar();
    out.rangeToFarRatio = out.projectionFar != 0.0f ? out.shadowRange / out.projectionFar : 0.0f;
    out.viewWidth = viewport.width;
    out.viewHeight = viewport.height;

    out.cameraWorldToClip = camera.GetWorldToClipMatrix();
    InvertMatrix4x4Full(out.cameraWorldToClip, out.clipToWorld);

    // A projection that is not a perspective seen from the camera position (an oblique or custom
    // one) is replaced by the camera's own for the shadow planes.
    Vector3f corners[8];
    GetFrustumCorners(out.clipToWorld, corners);
    // A near distance of zero skips the test below, which divides by it, and takes the fallback.
    bool perspective = out.projectionNear != 0.0f;
    for (int i = 0; i < 4 && perspective; ++i)
    {
        // Seen from the camera position, a far corner is the near corner pushed out by far / near,
        // 1000 times for 0.3 and 300. The squared limit of 0.01 allows a miss of 10 % of the
        // corner's distance.
        const Vector3f predicted =
            cameraPosition + (corners[i] - cameraPosition) * (out.projectionFar / out.projectionNear);
        if (SqrMagnitude(predicted - corners[i + 4]) > 0.01f * SqrMagnitude(corners[i + 4] - cameraPosition))
            perspective = false;
    }
    if (perspective)
    {
        out.cullingWorldToClip = out.cameraWorldToClip;
    }
    else
    {
        Matrix4x4f projection;
        camera.CalculateProjectionMatrix(camera.GetNear(), camera.GetFar(), projection);
        MultiplyMatrices4x4(&projection, &camera.GetWorldToCameraMatrix(), &out.cullingWorldToClip);
        // clipToWorld has to follow the culling matrix, while cameraWorldToClip keeps the camera's
        // actual projection.
        InvertMatrix4x4Full(out.cullingWorldToClip, out.clipToWorld);
    }

    ExtractProjectionPlanes(out.cullingWorldToClip, out.shadowPlanes);
    camera.CalculateFarNearPlanes(out.shadowPlanes, out.cullingWorldToClip, out.shadowRange, out.viewPlaneOffset, false);
    for (int i = 0; i < 6; ++i)
        out.cameraPlanes[i] = out.shadowPlanes[i];
    // The two plane sets differ in the distance of plane 5: the shadow set ends at the shadow
    // range, this one at the camera's far distance.
    out.cameraPlanes[5].distance = camera.GetFar() + out.viewPlaneOffset;

    // CalculateShadowSphere leaves these alone when it returns false, so a record that is filled
    // again needs them reset first. The square of 1e15 still fits a float.
    out.sphereCenter = Vector3f(0, 0, 0);
    out.sphereRadius = 1e15f;
    out.useSphere = CalculateShadowSphere(camera, out.sphereCenter, out.sphereRadius);
    out.sphereRadiusSq = out.sphereRadius * out.sphereRadius;

    const float* distances = camera.GetLayerCullDistances();
    for (int i = 0; i < 32; ++i)
        out.layerCullDistances[i] = distances[i];
    out.layerCullSpherical = camera.GetLayerCullSpherical();
    out.replacementShader = nullptr;
    out.replacementTag.clear();
}

void CalculateShadowFadeValues(Camera& camera, float strength, Vector4f& fade, Vector4f& centerAndType)
{
    const float range = GetShadowRange(camera);
    Vector3f center = camera.GetPosition();
    float radius = range;
    const bool sphere = CalculateShadowSphere(camera, center, radius);
    fade.x = 1.0f - strength;
    // The radius is at least 0.6 of a positive range, so this test also guards the divisions by
    // range.
    if (radius > 0.0f)
    {
        // Shadows fade out over the last fifth of the range.
        fade.y = camera.GetFar() / range;
        fade.z = 1.0f / (radius - (radius - 0.2f * range));
        // Distance * z + w runs from 0 to 1 across the fade: with no sphere and a range of 100, z
        // is 0.05 and w is -4, giving 0 at 80 and 1 at 100.
        fade.w = -(radius - 0.2f * range) * fade.z;
    }
    else
    {
        fade.y = std::numeric_limits<float>::infinity();
        fade.z = 0.0f;
        fade.w = 1.0f;
    }
    centerAndType = Vector4f(center.x, center.y, center.z, sphere ? 1.0f : 0.0f);
}
