#pragma once
// What the render loops ask of shadows before any light can cast one: whether the device and the
// quality level allow shadows at all, the shadow keywords of the global keyword set, and the
// cascade split distances.
//
// The keywords are the fixed built-in indices of the keyword registry (SHADOWS_OFF, _DEPTH,
// _SCREEN, _CUBE, _SOFT, _SPLIT_SPHERES, _NATIVE). A pass that draws without shadows sees
// SHADOWS_OFF alone.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/EntryPoint.h"

#include <cstdint>

class Light;
class MinMaxAABB;
class RenderTexture;
struct ShadowCullData;

// Shadow types of a light (0 none, 1 hard, 2 soft).
enum ShadowType
{
    kShadowNone = 0,
    kShadowHard = 1,
    kShadowSoft = 2
};

// The light kinds shadows distinguish (the numbering of the light component).
enum ShadowLightKind
{
    kShadowLightSpot = 0,
    kShadowLightDirectional = 1,
    kShadowLightPoint = 2
};

// The device renders into textures, has shader level 20 or more, a depth render-texture format,
// render-to-cube-map and some non-power-of-two render-texture support.
bool IsShadowCapable();
// The device does not rule soft shadows out, the quality level asks for soft shadows (2) and its
// shadow distance is above 0.
bool IsSoftShadowsEnabled();

// SHADOWS_OFF on, the other six off.
void SetNoShadowsKeywords();
// The keywords of a receiver or caster of a light of `kind` with shadow type `shadowType`;
// `collecting` selects the screen-space variant, `softAllowed` lets SHADOWS_SOFT on.
void SetShadowsKeywords(int kind, int shadowType, bool collecting, bool softAllowed);

// Split distances (d[0] = near, d[count] = far) and fractions of the shadow range for 1, 2 or 4
// cascades; entries past `count` are left alone.
void CalculateShadowCascadeSplits(float nearPlane, float farPlane, int count, float distances[5], float fractions[5]);

// --- The light pre-pass --------------------------------------------------------------------------
class Camera;
struct DeviceStencilState;
class Material;
struct RenderSurfaceBase;

// What the light pre-pass hands over for the shadow of one light it draws.
struct PrePassLightShadowRequest
{
    Camera* camera = nullptr;
    ShadowCullData* cullData = nullptr;
    const MinMaxAABB* receiverBounds = nullptr;
    Light* light = nullptr;
    // The light's shadow type as the pass draws it (0: no shadow).
    int shadowType = 0;
    // "Hidden/Internal-PrePassCollectShadows" (a directional light's shadow is collected into a
    // screen-size texture with it; without it the light is drawn unshadowed) and the lighting
    // material, which receives "_ShadowMapTexture".
    Material* collectMaterial = nullptr;
    Material* lightingMaterial = nullptr;
    // Set while the map is drawn.
    const DeviceStencilState* disabledStencil = nullptr;
    // The light buffer made active again afterwards, with the camera target's depth surface.
    RenderTexture* lightBuffer = nullptr;
    RenderSurfaceBase* depthSurface = nullptr;
    int width = 0;
    int height = 0;
    // The lighting pass's view and projection, set again afterwards.
    Matrix4x4f view;
    Matrix4x4f projection;
};

// Renders the light's shadow for the lighting pass: the shadow map (and for a directional light
// its screen-space collection, blurred for soft shadows), the receivers' matrices, offsets and
// keywords, then the light buffer and the pass's matrices again. The light's shadow texture,
// which the caller returns to the pool; null (shadow keywords off) when the light draws
// unshadowed.
ORVEL_ENTRY_POINT(Shadows, RenderTexture*, RenderPrePassLightShadows, (PrePassLightShadowRequest& request));
