#pragma once
// What the render loops ask of shadows before any light can cast one: whether the device and the
// quality level allow shadows at all, the shadow keywords of the global keyword set, and the
// cascade split distances.
//
// The keywords are the fixed built-in indices of the keyword registry (SHADOWS_OFF, _DEPTH,
// _SCREEN, _CUBE, _SOFT, _SPLIT_SPHERES, _NATIVE). A pass that draws without shadows sees
// SHADOWS_OFF alone.

#include "Runtime/Utilities/EntryPoint.h"

#include <cstdint>

class Light;
class Material;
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

// The shadows of one light drawn by the light pre-pass: the light's shadow map for the receivers
// within `receiverBounds` with its receiver constants and keywords, and for a directional light the
// shadows collected in screen space with `collectMaterial` (blurred when soft). Answers the texture
// the lighting pass samples as "_ShadowMapTexture" (the caller hands it back to the pool), or null
// when no map could be made; the caller then draws the light without shadows.
ORVEL_ENTRY_POINT(Shadows, RenderTexture*, RenderPrePassLightShadows, (const ShadowCullData& cullData,
    const MinMaxAABB& receiverBounds, Light& light, int shadowType, Material* collectMaterial));
