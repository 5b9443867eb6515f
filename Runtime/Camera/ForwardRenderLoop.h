#pragma once
// The forward render loop: draws one queue range of one camera. For every entry it picks the
// sub-shader and the passes that suit the forward path, asks the light manager for the object's
// lights, sorts all passes of all objects into one draw order, and issues the draws through the
// draw-call batcher.
//
// Consecutive passes with an equal draw state (ForwardDrawState) skip the lighting set-up and the
// pass application and go straight to the batcher. Objects with more than one usable pass,
// additive passes and renderers with their own property block are never batched.
//
// One loop per CameraRenderLoop, reused for every range of every frame; its arrays keep their
// capacity between runs. Main thread only.

#include "Runtime/Camera/DrawCallBatcher.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoopTypes.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class GfxDevice;
class Light;
class RenderTexture;
struct ShadowCullData;

struct ForwardObjectData
{
    float invScale;
    float lodFade;
    std::int32_t lightsOffset;
    std::int32_t subShaderIndex;
};

struct ForwardPass
{
    enum
    {
        kPassIndexMask = 0xFF,
        kLightModeShift = 8,
        kFirstPassBit = 1u << 24,
        kMultiPassBit = 1u << 25
    };

    std::int32_t objectIndex;
    std::uint32_t flags;

    int GetPassIndex() const { return int(flags & kPassIndexMask); }
    int GetLightMode() const { return int((flags >> kLightModeShift) & 0xFF); }
};

// A local light whose shadow some receivers of the range take: the bounds of those receivers and,
// once rendered, its shadow map (released at the end of the run).
struct ForwardShadowLight
{
    Matrix4x4f worldToShadow;
    MinMaxAABB bounds;
    Light* light;
    RenderTexture* shadowMap;
    // The map is a screen-space (collected) shadow.
    bool collected;
};

// One receiver drawn by the screen-space shadow collection.
struct ShadowCollectorItem
{
    std::uint32_t key;
    std::uint32_t hash;
    std::int32_t objectIndex;
};

class ForwardRenderLoop
{
public:
    ForwardRenderLoop();

    // Prepares, sorts and draws the entries of the context's current range. `opaque` picks the
    // opaque sort order; `clearCamera` clears the camera's target before the first draw.
    void Run(CameraRenderLoop& context, const dynamic_array<RenderQueueEntry>& entries, bool opaque,
        bool noDynamicBatching, RenderTexture* prePassShadowTexture, bool linear, bool clearCamera);

    const dynamic_array<ForwardPass>& GetPasses() const { return m_Passes; }
    // The objects in the shadow receiving range, the main shadow light and its receivers' bounds,
    // and the local shadow lights of the last run.
    const dynamic_array<std::int32_t>& GetReceivers() const { return m_Receivers; }
    Light* GetMainShadowLight() const { return m_MainShadowLight; }
    const MinMaxAABB& GetReceiverBounds() const { return m_ReceiverBounds; }
    const dynamic_array<ForwardShadowLight>& GetShadowLights() const { return m_ShadowLights; }

    // The light's shadow map for the receivers in the bounds (with its world-to-shadow matrices in
    // m_ShadowMatrices, the first also in outMatrix); on a device with a shadow-collector pass a
    // directional light's map is collected into a screen-space shadow texture instead. Null when
    // the light gets no shadow.
    RenderTexture* RenderLightShadowMap(ShadowCullData& data, Light& light, Matrix4x4f& outMatrix,
        const MinMaxAABB& receiverBounds, bool softShadows, bool dualLightmaps);
    // Draws the receivers' collector passes into a screen-size texture sampling the map (which
    // goes back to the pool), blurred for soft shadows. Null, with the map released, when no
    // texture can be had.
    RenderTexture* CollectScreenShadows(RenderTexture* shadowMap, Light& light, const Matrix4x4f& worldToShadow,
        ShadowCullData& data, bool softShadows, bool noFade);
    // The collector items of the receivers whose shader has a collector pass, sorted by the pass
    // state hash and then the key; the count.
    int SortCollectorReceivers(dynamic_array<ShadowCollectorItem>& items);

private:
    void DrawPasses(bool clearCamera);
    void RenderShadowMaps(bool& shadowsActive);
    void ReleaseShadowMaps();
    void AddShadowReceiver(const ObjectLightBlock& block, const VisibleRendererNode& node, bool additiveShadows,
        float shadowDistance, const ShadowCullData& data);
    ForwardShadowLight* FindShadowLight(const Light* light);

    CameraRenderLoop* m_Context;
    const dynamic_array<RenderQueueEntry>* m_Entries;
    dynamic_array<ForwardObjectData> m_Objects;
    LightBlockBuffer m_LightData;
    dynamic_array<LightImportanceEntry> m_LightScratch;
    dynamic_array<ForwardPass> m_Passes;
    dynamic_array<std::int32_t> m_Receivers;
    dynamic_array<ForwardShadowLight> m_ShadowLights;
    dynamic_array<ShadowCollectorItem> m_CollectorItems;
    MinMaxAABB m_ReceiverBounds;
    Light* m_MainShadowLight;
    RenderTexture* m_MainShadowMap;
    RenderTexture* m_PrePassShadowTexture;
    // The main shadow map is a screen-space (collected) shadow.
    bool m_MainShadowCollected;
    Matrix4x4f m_MainShadowMatrix;
    Matrix4x4f m_ShadowMatrices[4];
    DrawCallBatcher m_Batcher;
    bool m_NoDynamicBatching;
    bool m_ShadowsOn;
    bool m_SoftShadows;
};

// The forward path can use a pass with these options and light mode.
bool IsForwardPassUsable(std::uint32_t availableOptions, std::uint32_t requiredOptions, int lightMode,
    bool lightmapped, bool rgbmLightmaps, bool vertexLitFallback, bool hasAdditionalLights);

// sRGB to linear for r, g and b (alpha unchanged) when `linear`.
ColorRGBAf ConvertColorToActiveSpace(const ColorRGBAf& color, bool linear);

// Binds one light's shadow for the following draws: the map and matrix, the point light's
// position and range, the fade values ("_LightShadowData" without its fade terms when noFade)
// and the four sampling offsets of half a texel.
void SetupShadowReceiving(Camera& camera, const Light& light, RenderTexture* shadowMap, const Matrix4x4f& worldToShadow,
    bool noFade);

// The object's inverse scale and LOD fade in the built-in object-scale vector, and
// ENABLE_LOD_FADE unless the fade is exactly that of a fully visible level (0.999).
void SetupObjectScaleAndFade(GfxDevice& device, float lodFade, float invScale);
