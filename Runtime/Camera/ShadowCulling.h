#pragma once
// The per-camera record every shadow operation reads, filled at the start of a camera's render,
// with the shadow range, the optional bounding sphere of the shadowed region and the receiver
// test. The render loop owns one per camera; the replacement shader and tag of the render travel
// in it too.

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>
#include <string>

class Camera;
class Shader;

struct ShadowCullData
{
    Camera* camera = nullptr;
    Matrix4x4f clipToWorld;
    Matrix4x4f cullingWorldToClip;
    Matrix4x4f cameraWorldToClip;
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    Vector3f viewDirection = Vector3f(0, 0, 0);
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    float layerCullDistances[32] = {};
    bool layerCullSpherical = false;
    float viewPlaneOffset = 0.0f;
    Plane cameraPlanes[6];
    Plane shadowPlanes[6];
    Vector3f sphereCenter = Vector3f(0, 0, 0);
    float sphereRadius = 1e15f;
    float sphereRadiusSq = 1e30f;
    bool useSphere = false;
    float shadowRange = 0.0f;
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
    float rangeToFarRatio = 0.0f;
    Shader* replacementShader = nullptr;
    std::string replacementTag;
    std::int32_t cascadeCount = 1;
    float splitDistances[5] = {};
    float splitFractions[5] = {};
    Vector4f splitSpheres[4];
    std::int32_t resolutionShift = 0;
};

// Fills the record for the camera seen from `cameraPosition`.
void PrepareShadowCullData(Camera& camera, const Vector3f& cameraPosition, ShadowCullData& out);

// min(quality shadow distance, camera far clip).
float GetShadowRange(Camera& camera);
// 0.4 * clamp(1 - fieldOfView / 180, 0, 1).
float GetShadowSphereOffsetFactor(float fieldOfView);
// The stable-fit sphere of the shadowed region; false (outputs untouched) when the quality
// level's "shadowProjection" is 0.
bool CalculateShadowSphere(Camera& camera, Vector3f& center, float& radius);
// The box receives shadows: inside the sphere when the sphere fit is in use, else in front of the
// far plane at the shadow range.
bool IsInShadowRange(const ShadowCullData& data, const AABB& box);
// The shadow fade vector (1 - strength, far / range, and the scale and offset that fade shadows
// out over the last fifth of the range; +infinity, 0, 1 without a shadow range) and the fade
// centre with 1 when the stable-fit sphere is in use.
void CalculateShadowFadeValues(Camera& camera, float strength, Vector4f& fade, Vector4f& centerAndType);
