#pragma once
// What the render loops ask of shadows before any light can cast one: whether the device and the
// quality level allow shadows at all, the shadow keywords of the global keyword set, and the
// cascade split distances.
//
// The keywords are the fixed built-in indices of the keyword registry (SHADOWS_OFF, _DEPTH,
// _SCREEN, _CUBE, _SOFT, _SPLIT_SPHERES, _NATIVE). A pass that draws without shadows sees
// SHADOWS_OFF alone.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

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

// --- Shadow maps -------------------------------------------------------------------------------
// One shadow map per shadow-casting light per camera: its size follows the light's size on screen
// and the quality level's resolution, bounded by the device's limits and by 30 % of the video
// memory left; it is a temporary render texture of the pool, handed to the caller, who returns it.
// Point lights render the six faces of a colour cube map (distance to the light, encoded by the
// caster pass), spot lights one perspective depth map, directional lights 1, 2 or 4 cascades as
// tiles of one depth map.


class Light;
class MinMaxAABB;
class RenderTexture;
struct Rectf;
struct ShadowCullData;
struct ShadowCasterCollection;

// The size, format and dimension of a light's shadow map.
struct ShadowMapDescription
{
    int width = 0;
    int height = 0;
    int format = 0;
    bool cube = false;
};

// The quality setting or the light's own shadow resolution (0 low .. 3 very high) as the shift
// that divides the map size; a value from a file outside 0..3 counts as the nearest end.
int GetShadowResolutionShift(int resolution);
// The map for a light of `kind` whose screen rectangle is `rect` (viewport units) on the view of
// the cull data (its viewport size, resolution shift and cascade count are read); false when the
// light gets no map (a point light without render-to-cube-map).
bool CalculateShadowMapDescription(const ShadowCullData& data, int kind, const Rectf& rect, ShadowMapDescription& out);
// Halves the map while its memory estimate is not below 30 % of the video memory left after
// `usedBytes`; false when that leaves fewer than 5 texels on a side.
bool FitShadowMapToMemoryBudget(ShadowMapDescription& map, float videoMemoryMB, double usedBytes);
// The cascade count of the light on the current device and quality level, and the split tables
// of the cull data filled for it (entries past the count continue at 1.1 times the previous).
int PrepareShadowCascades(ShadowCullData& data, const Light& light);

// Renders the light's shadow map for the receivers in `receiverBounds`; the world-to-shadow
// matrices of its cascades (spot lights: the first; point lights: none) go to outMatrices, the
// rest are zero. Null, with nothing taken from the pool, when the light gets no map.
RenderTexture* RenderShadowMap(ShadowCullData& data, const MinMaxAABB& receiverBounds, bool excludeLightmapped,
    Light& light, Matrix4x4f* outMatrices);

// Draws the collected casters whose cascade mask has `bit` into the current target.
void RenderShadowCasters(int bit, ShadowCasterCollection& collection);
// Fits and draws the cascades of a directional light into the acquired map.
void RenderDirectionalShadowCascades(ShadowCullData& data, Light& light, RenderTexture& shadowMap,
    const MinMaxAABB& receiverBounds, ShadowCasterCollection& collection, Matrix4x4f* outMatrices);

// Clip space to texture space: x, y and z from -1..1 to 0..1.
Matrix4x4f GetShadowTextureBiasMatrix();
// "_ShadowOffsets0".."3": the four half-texel sampling offsets of a w x h shadow texture.
void SetShadowSamplingOffsets(float width, float height);
// Texture space of the whole map to the tile of one cascade.
Matrix4x4f GetCascadeTileMatrix(int column, int row, int columns, int rows);
// The cascade matrices 1..3, split distances and split spheres for receivers.
void SetCascadedShadowReceiverParams(const Matrix4x4f* matrices, const float splitDistances[5], const Vector4f splitSpheres[4]);

// The depth key of a shadow caster or collector receiver: z / w of the point under the matrix,
// in 14 bits (0 at or before the near plane, 16383 beyond the far plane).
std::uint32_t QuantizeShadowSortDepth(const Matrix4x4f& worldToClip, const Vector3f& point);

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
RenderTexture* RenderPrePassLightShadows(PrePassLightShadowRequest& request);
