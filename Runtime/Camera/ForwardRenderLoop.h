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
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDevice;
class RenderTexture;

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

class ForwardRenderLoop
{
public:
    ForwardRenderLoop();

    // Prepares, sorts and draws the entries of the context's current range. `opaque` picks the
    // opaque sort order; `clearCamera` clears the camera's target before the first draw.
    void Run(CameraRenderLoop& context, const dynamic_array<RenderQueueEntry>& entries, bool opaque,
        bool noDynamicBatching, RenderTexture* prePassShadowTexture, bool linear, bool clearCamera);

    const dynamic_array<ForwardPass>& GetPasses() const { return m_Passes; }

private:
    void DrawPasses(bool clearCamera);

    CameraRenderLoop* m_Context;
    const dynamic_array<RenderQueueEntry>* m_Entries;
    dynamic_array<ForwardObjectData> m_Objects;
    LightBlockBuffer m_LightData;
    dynamic_array<LightImportanceEntry> m_LightScratch;
    dynamic_array<ForwardPass> m_Passes;
    dynamic_array<std::int32_t> m_Receivers;
    DrawCallBatcher m_Batcher;
    bool m_NoDynamicBatching;
    bool m_ShadowsOn;
};

// The forward path can use a pass with these options and light mode.
bool IsForwardPassUsable(std::uint32_t availableOptions, std::uint32_t requiredOptions, int lightMode,
    bool lightmapped, bool rgbmLightmaps, bool vertexLitFallback, bool hasAdditionalLights);

// sRGB to linear for r, g and b (alpha unchanged) when `linear`.
ColorRGBAf ConvertColorToActiveSpace(const ColorRGBAf& color, bool linear);

// The object's inverse scale and LOD fade in the built-in object-scale vector, and
// ENABLE_LOD_FADE unless the fade is exactly that of a fully visible level (0.999).
void SetupObjectScaleAndFade(GfxDevice& device, float lodFade, float invScale);
