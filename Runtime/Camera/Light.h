#pragma once
// The light record every piece of lighting code reads (the light manager, the forward constants,
// the shadow code), and the small per-light operations on it: attenuation, validity, keyword,
// pixel-light constants, light texture matrix, the cached fixed-function light and the scissor
// rectangle of a light.
//
// The record is a Behaviour: a light takes part in rendering while it is enabled and its game
// object active, which is exactly while it is in the light manager's list. The component that
// stores lights and keeps the derived fields (world matrices, final colour, spot cotangent and
// range factor, texture projection, keyword) in step with its stored ones derives from this class.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class GfxDevice;
class Texture;
struct FlareAsset;
struct ShadowCullData;

// LightKind: the device's light types (spot 0, directional 1, point 2) and the area light.
enum LightKind
{
    kLightArea = 3
};

enum LightRenderMode
{
    kLightRenderAuto = 0,
    kLightRenderImportant = 1,
    kLightRenderNotImportant = 2
};

enum LightBakeMode
{
    kLightBakeRealtimeOnly = 0,
    kLightBakeAuto = 1,
    kLightBakeBakedOnly = 2
};

enum LightTextureProjection
{
    kLightProjectionPerspective = 0,
    kLightProjectionRangeScaled = 1,
    kLightProjectionTiled = 2
};

// The record the device's fixed-function lights take.
struct FixedFunctionLight
{
    Vector4f position = Vector4f(0, 0, 0, 1);
    Vector4f spotDirection = Vector4f(1, 0, 0, 0);
    ColorRGBAf color = ColorRGBAf(0, 0, 0, 0);
    float range = 0.0f;
    float quadAtten = 0.0f;
    float spotAngle = -1.0f;
    std::int32_t type = 0;
};

// A light's quadratic attenuation makes its intensity fall to 1/26 at its range.
const float kLightAttenuationFactor = 25.0f;

class Light : public Behaviour
{
public:
    explicit Light(MemLabelId label);
    ~Light() override;

    // Joins and leaves the light manager's list.
    void AddToManager() override;
    void RemoveFromManager() override;

    static float GetQuadraticAttenuation(float range) { return kLightAttenuationFactor / (range * range); }
    float GetAttenuationAtSquaredDistance(float squaredDistance) const
    {
        return 1.0f / (1.0f + squaredDistance * GetQuadraticAttenuation(range));
    }
    bool IsValidForLighting() const;
    // The own setting, or the current quality level's when it is -1.
    int GetShadowResolution() const;
    // Clears the five light keywords and sets this light's.
    void SetLightKeyword() const;
    // "_LightColor0" = final colour x scale; the light texture (when set) becomes "_LightTexture0".
    void SetLightColorAndTexture(float scale, GfxDevice& device) const;
    // P x worldToLight for the light's texture projection; untouched for another projection value.
    void ComputeLightTextureMatrix(const Matrix4x4f& worldToLightMatrix, Matrix4x4f& out) const;
    void FillFixedFunctionLight(FixedFunctionLight& out) const;
    // Fills the cached record once, then hands it to the device's light `index`.
    void SetAsFixedFunctionLight(int index, GfxDevice& device);
    void InvalidateFixedFunctionLight() { fixedFunctionLightValid = false; }

    // Keeps the light's halo in the halo manager in step with the light: added while the light
    // draws a halo and is enabled on an active game object, removed otherwise.
    void UpdateHalo();
    // Removes the light's halo (if it has one) from the halo manager.
    void ReleaseHalo();
    // Keeps the light's flare entry in step with the light: taken while the light has a flare
    // asset and is enabled on an active game object (a directional light's flare lies along its
    // +z), released otherwise.
    void UpdateFlare();
    // Releases the light's flare entry (if it has one).
    void ReleaseFlare();

    // Light-to-world matrix without scale (the inverse of the world-to-light matrix).
    Matrix4x4f GetLightToWorldMatrix() const;
    bool HasCookie() const { return cookie != nullptr; }

    ListNode<Light>& GetListNode() { return m_ListNode; }

    // The record (derived fields kept by the owning component).
    Matrix4x4f worldToLight = Matrix4x4f(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    Vector3f worldPosition = Vector3f(0, 0, 0);
    std::int32_t shadowType = 0;
    std::int32_t shadowResolution = -1;
    float shadowStrength = 1.0f;
    float shadowBias = 0.05f;
    float shadowSoftness = 4.0f;
    float shadowSoftnessFade = 1.0f;
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    ColorRGBAf finalColor = ColorRGBAf(0, 0, 0, 0);
    Texture* cookie = nullptr;
    std::uint32_t cullingMask = 0xFFFFFFFFu;
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    float cookieSize = 10.0f;
    float spotCotangent = 1.0f;
    float spotRangeFactor = 1.0f;
    std::int32_t renderMode = kLightRenderAuto;
    std::int32_t lightmapping = kLightBakeAuto;
    std::int32_t type = kLightPoint;
    bool drawHalo = false;
    bool actuallyLightmapped = false;
    Texture* lightTexture = nullptr;
    std::int32_t textureProjection = kLightProjectionRangeScaled;
    std::int32_t keyword = 3;
    std::int32_t haloHandle = 0;
    FlareAsset* flare = nullptr;
    std::int32_t flareHandle = -1;
    FixedFunctionLight fixedFunctionLight;
    bool fixedFunctionLightValid = false;
    Rectf screenRect;

private:
    ListNode<Light> m_ListNode;
};

// The light's rectangle in the camera viewport's pixels becomes the device's scissor rectangle.
void SetLightScissorRect(const Rectf& screenRect, const Rectf& viewport, bool viewportIsRelative, GfxDevice& device);
// Sets `rect` again when the scissor test was on, else switches it off.
void RestoreScissorRect(bool wasEnabled, const int rect[4], GfxDevice& device);

// Apex, then the four far corners of a spot light's pyramid, from its light-to-world matrix.
void CalculateSpotLightCorners(const Light& light, const Matrix4x4f& lightToWorld, Vector3f out[5]);
// The light's rectangle on screen in 0..1 viewport units: (0, 0, 1, 1) for a directional light;
// point and spot lights project their cube or pyramid clipped against a plane just beyond the
// near plane (a shape wholly behind it gives a rectangle of negative infinite size).
Rectf CalculateLightScreenRect(const ShadowCullData& data, const Light& light, const Matrix4x4f& lightToWorld);
