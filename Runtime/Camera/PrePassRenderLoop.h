#pragma once
// The light pre-pass render loop (rendering path 2): the opaque range of a camera in three passes
// instead of one pass per light and object.
//
//  1. Base: every object whose shader has a pre-pass sub-shader draws its "PREPASSBASE" passes into
//     a screen-size normals buffer that shares the camera target's depth buffer, and writes stencil
//     marks saying how it is lit (the bits below).
//  2. Lighting: every visible light draws once into a screen-size light buffer, as a quad over its
//     screen rectangle or as a cube around it, limited by stencil tests to the pixels it may light.
//     A shadowed light's shadows come from the shadow code on the way.
//  3. Final: the same objects draw again with their "PREPASSFINAL" passes into the camera target,
//     reading the light buffer and adding ambient, probe and lightmap lighting.
//
// Objects without a pre-pass sub-shader are handed back as leftovers; the camera render loop draws
// them with the forward loop afterwards. Before the lighting pass the leftovers that receive the
// main directional light's shadows (all of them when the camera wants a depth texture) are drawn
// into the depth buffer and the normals buffer, in the normals buffer's own encoding, so the
// shadows collected on screen cover them too. Light culling runs as a job during the base pass;
// the lighting pass waits for it.
//
// The light buffer holds exp2(-light) in LDR (cleared to white, lights multiply into it) and light
// itself in HDR (cleared to black, lights add). "HDR_LIGHT_PREPASS_ON" tells the final pass which.
//
// Stencil byte (bit 0 is never written):
//   0x80 drawn by the base pass; 0x40 lit in real time by automatically baked lights (neither
//   lightmapped nor probe-lit); 0x20 beyond the shadow range; 0x10, 0x08, 0x04, 0x02 the object's
//   layer is in lighting-layer group 4, 3, 2 or 1.
//
// The built-in shaders "Hidden/Internal-PrePassLighting", "Hidden/Internal-PrePassCollectShadows"
// and "Internal-CombineDepthNormals.shader" are wrapped in materials on first use and kept for the
// process. Without the lighting shader no light is drawn (one error; the fallback buffer is used);
// without the collect-shadows shader directional lights draw without shadows (one error).
//
// One loop per CameraRenderLoop; main thread only.

#include "Runtime/Camera/DrawCallBatcher.h"
#include "Runtime/Camera/RenderLoopTypes.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDevice;
class Light;
class Material;
class RenderTexture;
struct DeviceStencilState;
struct VisibleLightRecord;

// Stencil bits written by the base pass.
enum
{
    kPrePassStencilDrawn = 0x80,
    kPrePassStencilRealtimeLit = 0x40,
    kPrePassStencilBeyondShadows = 0x20
};

// The lighting layers of one run: layers some listed light does not light, visited from layer 0 up;
// the first four get groups 4, 3, 2, 1 (stencil bits 0x10 .. 0x02), later ones none (-1).
struct LightingLayerTable
{
    std::uint32_t excludedLayers;
    std::int32_t layerGroup[32];
    std::int32_t groupCount;
};

void BuildLightingLayerTable(LightingLayerTable& table, std::uint32_t excludedLayers);
// The complement of the AND of the listed lights' culling masks (a mask of 0 counting as all
// layers); 0 without lights.
std::uint32_t GetExcludedLightingLayers();

// The run's draw order: queue, lightmap index (unsigned), static batch index descending, material
// instance ID, sort distance descending (nearest first).
bool ComparePrePassEntries(const RenderQueueEntry& a, const RenderQueueEntry& b);

// How a light is drawn into the light buffer: a quad over its screen rectangle for a directional
// light and for lights whose centre lies within sqrt(3) x range (+ near) of the camera plane,
// else a cube of half size range around it.
bool IsPrePassLightDrawnAsQuad(int lightType, float viewDepth, float range, float nearPlane);
// The stencil read mask of a light's pass: the base (0x80, or 0xC0 for a baked light), 0x20 for the
// second pass of a two-pass light, and the group bits of the layers the light's culling mask leaves
// out.
std::uint32_t GetPrePassLightReadMask(std::uint32_t cullingMask, const LightingLayerTable& layers, bool baked,
    bool secondPass);

struct PrePassOutputs
{
    RenderTexture* normals = nullptr;
    RenderTexture* depthNormals = nullptr;
    RenderTexture* mainLightShadows = nullptr;
    bool flag = false;
};

class PrePassRenderLoop
{
public:
    PrePassRenderLoop();
    ~PrePassRenderLoop();
    PrePassRenderLoop(const PrePassRenderLoop&) = delete;
    PrePassRenderLoop& operator=(const PrePassRenderLoop&) = delete;

    // Draws the entries' pre-pass objects and appends the others to `leftovers`.
    void Run(CameraRenderLoop& context, dynamic_array<RenderQueueEntry>& entries,
        dynamic_array<RenderQueueEntry>& leftovers, PrePassOutputs& out, bool linear);

    // The lights drawn by the last run, in drawing order (tests and diagnostics).
    const dynamic_array<const Light*>& GetDrawnLights() const { return m_DrawnLights; }
    // Whether each drawn light went out as a quad (true) or a cube.
    const dynamic_array<std::uint8_t>& GetDrawnLightShapes() const { return m_DrawnShapes; }

    // The depth-and-normals texture of the last run (null when it was not asked for or the
    // built-in shader is missing); it lives until that camera's render ended.
    const RenderTexture* GetLastDepthNormals() const { return m_LastDepthNormals; }
    // Whether light culling was still running when the last run's base pass began.
    bool WasCullingPendingDuringBase() const { return m_CullingPendingDuringBase; }

    // Forgets the kept materials and the missing-shader reports, so the next run looks the
    // built-in shaders up again.
    static void ResetMaterials();

private:
    RenderTexture* RenderBase(RenderTexture* target, const LightingLayerTable& layers, MinMaxAABB& receivers,
        dynamic_array<RenderQueueEntry>& leftovers);
    RenderTexture* RenderLighting(RenderTexture* target, RenderTexture* normals, const LightingLayerTable& layers,
        const Vector4f& fade, MinMaxAABB& receivers, RenderTexture*& mainShadows);
    RenderTexture* RenderLight(const VisibleLightRecord& record, bool final);
    void RenderFinal(RenderTexture* target, RenderTexture* lightBuffer, bool hdr, bool linear);
    void SetLightBufferActive(int flags);

    CameraRenderLoop* m_Context;
    dynamic_array<RenderQueueEntry>* m_Entries;
    DrawCallBatcher m_Batcher;
    dynamic_array<std::int32_t> m_Order;

    // State of the lighting pass of one run.
    struct LightingState
    {
        RenderTexture* target;
        RenderTexture* normals;
        RenderTexture* lightBuffer;
        const LightingLayerTable* layers;
        Vector4f fade;
        MinMaxAABB receivers;
        const DeviceStencilState* disabledStencil;
        Matrix4x4f savedView;
        Matrix4x4f savedProjection;
        int shadowsSetting;
        int lightmapMode;
        bool hdr;
        bool linear;
    } m_Lighting;

    dynamic_array<const Light*> m_DrawnLights;
    dynamic_array<std::uint8_t> m_DrawnShapes;
    bool m_CullingPendingDuringBase = false;
    const RenderTexture* m_LastDepthNormals = nullptr;
};

// Fills the camera's depth and depth-normals textures for `entries` drawn after the pre-pass (the
// leftovers of the opaque range, then the transparent range).
void RenderPrePassDepthTextures(Camera& camera, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
    const dynamic_array<RenderQueueEntry>& entries, bool prePassFlag, bool skipDepth, bool restoreFlag);

// Saves the device's aux render mode and sets another for the scope.
class AuxRenderModeScope
{
public:
    explicit AuxRenderModeScope(int mode);
    ~AuxRenderModeScope();
    AuxRenderModeScope(const AuxRenderModeScope&) = delete;
    AuxRenderModeScope& operator=(const AuxRenderModeScope&) = delete;

private:
    int m_Saved;
};

// Sources of the built-in pre-pass shaders (the data-folder builder writes them into the built-in
// resources).
const char* GetPrePassLightingShaderSource();
const char* GetPrePassCollectShadowsShaderSource();
const char* GetCombineDepthNormalsShaderSource();
