#pragma once
// The vertex-lit render loop: draws one queue range of a camera whose rendering path is
// vertex-lit (chosen where the device cannot run the forward path, as on OpenGL ES 1.1). It is the
// forward loop's simpler sibling: only the vertex-lit light modes ("ALWAYS", "VERTEX",
// "VERTEXLM", "VERTEXLMRGBM") draw, lighting is per vertex from the light manager, there are no
// shadows and no additive passes, and every draw goes through the draw-call batcher.
//
// While it draws, vertex-lit stage caching is on (VertexLitStageCaching.h): nothing else touches
// the texture units, so the ES 1.1 device may skip a repeated texture-stage setup. It is off while
// render-queue callbacks run, since they may draw anything.
//
// One loop per CameraRenderLoop; its arrays keep their capacity between runs. Main thread only.

#include "Runtime/Camera/DrawCallBatcher.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoopTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct VertexLitObjectData
{
    float invScale;
    float lodFade;
    std::int32_t lightsOffset; // byte offset of the object's vertex-lights list, -1 without lights
    std::int32_t subShaderIndex;
};

struct VertexLitPass
{
    enum
    {
        kPassIndexMask = 0xFF,
        kFirstPassBit = 1u << 16,
        kMultiPassBit = 1u << 17
    };

    std::int32_t objectIndex;
    std::uint32_t flags;

    int GetPassIndex() const { return int(flags & kPassIndexMask); }
};

class VertexLitRenderLoop
{
public:
    VertexLitRenderLoop();

    // Prepares, sorts and draws the entries of the context's current range. `opaque` picks the
    // opaque sort order; `clearCamera` clears the camera's target before the first draw.
    void Run(CameraRenderLoop& context, const dynamic_array<RenderQueueEntry>& entries, bool opaque, bool linear,
        bool clearCamera);

    const dynamic_array<VertexLitPass>& GetPasses() const { return m_Passes; }

private:
    void DrawPasses(bool clearCamera, bool srgb);

    CameraRenderLoop* m_Context;
    const dynamic_array<RenderQueueEntry>* m_Entries;
    dynamic_array<VertexLitObjectData> m_Objects;
    LightBlockBuffer m_LightData;
    dynamic_array<LightImportanceEntry> m_LightScratch;
    dynamic_array<VertexLitPass> m_Passes;
    DrawCallBatcher m_Batcher;
};

// A pass the vertex-lit path can use: every required option available, light mode 0 always, 1
// unlightmapped, 2 lightmapped without RGBM, 3 lightmapped with RGBM; FORWARDBASE and the modes
// above never.
bool IsVertexLitPassUsable(std::uint32_t availableOptions, std::uint32_t requiredOptions, int lightMode,
    bool lightmapped, bool rgbmLightmaps);
